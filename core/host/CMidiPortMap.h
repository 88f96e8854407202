// A map of MIDI ports by port id (1, 2, ...), owning its ports.
//
// The application object keeps an input and an output map; every document copies them. The
// counting operation counts every entry; the indexing operations count only the ports active
// for a kind mask, in ascending order of their ids.
#pragma once

#include "base/Object.h"
#include "host/CMidiPort.h"

#include <cstdint>
#include <map>
#include <memory>

class CMidiPortMap : public qv::Object {
    QV_DECLARE_CLASS(CMidiPortMap)
public:
    CMidiPortMap() = default;
    CMidiPortMap(const CMidiPortMap&) = delete;
    CMidiPortMap& operator=(const CMidiPortMap&) = delete;

    int GetCount() const { return static_cast<int>(m_ports.size()); }
    CMidiPort* Lookup(std::uint32_t id) const;

    bool IsPortActive(std::uint32_t id, std::uint32_t mask) const;
    int CountActive(std::uint32_t mask) const;
    // The id of the index-th active port (from 0); 0 when there is none.
    std::uint32_t GetPortIdByIndex(int index, std::uint32_t mask) const;
    // The number of active ports with a lower id; FALSE when the port is missing or inactive.
    bool GetIndexOfPortId(std::uint32_t id, std::uint32_t mask, int& index) const;
    // Copies the index-th active port's record; its id, or 0 when there is none.
    std::uint32_t GetInfoByIndex(int index, std::uint32_t mask, MidiPortInfo& out) const;
    bool GetInfo(std::uint32_t id, MidiPortInfo& out) const;

    // Takes the port over: a device port replaces the port of the same name (exact bytes)
    // under its id; otherwise the port takes the lowest free id. The id, or 0 (port destroyed)
    // when memory runs out or no id is free.
    std::uint32_t AddPort(std::unique_ptr<CMidiPort> port);
    // Clears the port's available flag; with del also removes and destroys it. FALSE when
    // there is no such port.
    bool RemovePort(std::uint32_t id, bool del);
    void RemoveAll() { m_ports.clear(); }
    // A copy of each port of other under the same id (a port already under that id goes).
    void CopyFrom(const CMidiPortMap& other);
    // Device ports lose both flags; then a copy of each port of other is added with AddPort.
    void MergeFrom(const CMidiPortMap& other);

    const std::map<std::uint32_t, std::unique_ptr<CMidiPort>>& GetPorts() const { return m_ports; }

private:
    // The index-th port active for mask, or the end.
    std::map<std::uint32_t, std::unique_ptr<CMidiPort>>::const_iterator FindActive(int index,
                                                                                 std::uint32_t mask) const;

    std::map<std::uint32_t, std::unique_ptr<CMidiPort>> m_ports;  // id -> owned port
};
