// One output port of the song host, as the port-separation preferences see it.
//
// CArticPrefSep keeps one per host port: its name, host port id, the device it belongs to and
// its rank within that device (by name); UpdatePortName and UpdatePortDevice fill them.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <cstdint>

class CArticPortInfo : public qv::Object {
    QV_DECLARE_CLASS(CArticPortInfo)

public:
    CArticPortInfo() = default;
    CArticPortInfo(const CArticPortInfo&) = default;
    CArticPortInfo& operator=(const CArticPortInfo&) = default;
    ~CArticPortInfo() override = default;

    const qv::ByteString& GetName() const { return m_name; }
    void SetName(const qv::ByteString& name) { m_name = name; }
    std::uint32_t GetPortID() const { return m_portId; }
    void SetPortID(std::uint32_t id) { m_portId = id; }
    std::uint32_t GetDevice() const { return m_device; }
    void SetDevice(std::uint32_t device) { m_device = device; }
    std::uint32_t GetRank() const { return m_rank; }
    void SetRank(std::uint32_t rank) { m_rank = rank; }

private:
    qv::ByteString m_name;
    std::uint32_t m_portId = 0;
    std::uint32_t m_device = 0;
    std::uint32_t m_rank = 0;
};
