// Tone-generator maps: per MIDI output port, the identifier of the tone generator each of its
// sixteen channels addresses.
//
// The application object owns one ToneMapList; at exit each map takes over the channel records
// of the output port of its name. Nothing adds a map in this system, so the list stays empty.
#pragma once

#include "base/ByteString.h"
#include "base/Guid.h"

#include <memory>
#include <vector>

namespace qv {
class Archive;
}
class CMidiPortMap;

// Persistent system data of the application.
class CSystemData {
public:
    virtual void Serialize(qv::Archive& ar) = 0;

protected:
    CSystemData() = default;
    ~CSystemData() = default;
};

class CTGMapData final : public CSystemData {
public:
    explicit CTGMapData(const qv::ByteString& name) : m_name(name) {}
    CTGMapData(const CTGMapData& other) = default;
    CTGMapData& operator=(const CTGMapData&) = delete;
    ~CTGMapData() = default;

    const qv::ByteString& GetName() const { return m_name; }
    int GetSize() const { return static_cast<int>(m_ids.size()); }
    // FALSE when index is not below the size.
    bool GetGUID(int index, qv::Guid& out) const;
    // Grows the array to index + 1 when needed; a negative index does nothing.
    void SetGUID(int index, const qv::Guid& id);
    // Same byte length, equal without regard to ASCII case, two-byte characters whole.
    bool IsName(const qv::ByteString& name) const;

    // Name, then the count and 16 bytes per identifier. A count larger than the bytes left
    // raises the end-of-file error before anything is allocated.
    void Serialize(qv::Archive& ar) override;

private:
    qv::ByteString m_name;
    std::vector<qv::Guid> m_ids;
};

class ToneMapList {
public:
    ToneMapList() = default;
    ToneMapList(const ToneMapList&) = delete;
    ToneMapList& operator=(const ToneMapList&) = delete;

    const qv::ByteString& GetName() const { return m_name; }
    const std::vector<std::unique_ptr<CTGMapData>>& GetMaps() const { return m_maps; }
    void Add(std::unique_ptr<CTGMapData> map) { m_maps.push_back(std::move(map)); }

    // Every map takes the sixteen channel records of each port whose name it accepts.
    void UpdateFromPorts(const CMidiPortMap& ports);
    // Keeps nothing.
    int Save(const qv::ByteString& key) const;

private:
    qv::ByteString m_name = "Tone Map";
    std::vector<std::unique_ptr<CTGMapData>> m_maps;
};
