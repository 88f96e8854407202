/*
 * Keeps ports in a map ordered by id and serves them by id or by their index among the active
 * ones. FindActive turns an index into a port, and GetIndexOfPortId goes the other way by counting
 * active ports with lower ids. An index can therefore shift whenever a port is added, removed or
 * switched, while an id stays. AddPort numbers from 1, which leaves 0 to mean no port.
 */
#include "host/CMidiPortMap.h"

#include <new>

namespace {
// Limits only the ids that AddPort picks; CopyFrom takes ids over as they are.
constexpr std::uint32_t kMaxPortId = 0xFFFF;
}

CMidiPort* CMidiPortMap::Lookup(std::uint32_t id) const
{
    auto it = m_ports.find(id);
    return it == m_ports.end() ? nullptr : it->second.get();
}

bool CMidiPortMap::IsPortActive(std::uint32_t id, std::uint32_t mask) const
{
    const CMidiPort* port = Lookup(id);
    return port && port->Info().IsActive(mask);
}

int CMidiPortMap::CountActive(std::uint32_t mask) const
{
    int count = 0;
    for (const auto& [id, port] : m_ports)
        if (port->Info().IsActive(mask)) ++count;
    return count;
}

std::map<std::uint32_t, std::unique_ptr<CMidiPort>>::const_iterator CMidiPortMap::FindActive(int index,
                                                                                          std::uint32_t mask) const
{
    if (index < 0) return m_ports.end();
    for (auto it = m_ports.begin(); it != m_ports.end(); ++it) {
        if (!it->second->Info().IsActive(mask)) continue;
        // Only active ports count down: with 1 and 3 active and 2 not, index 1 passes over 2 and
        // returns 3.
        if (index-- == 0) return it;
    }
    return m_ports.end();
}

std::uint32_t CMidiPortMap::GetPortIdByIndex(int index, std::uint32_t mask) const
{
    auto it = FindActive(index, mask);
    return it == m_ports.end() ? 0 : it->first;
}

bool CMidiPortMap::GetIndexOfPortId(std::uint32_t id, std::uint32_t mask, int& index) const
{
    // Tested first, so index stays untouched on failure.
    if (!IsPortActive(id, mask)) return false;
    int below = 0;
    for (const auto& [key, port] : m_ports) {
        if (key >= id) break;
        if (port->Info().IsActive(mask)) ++below;
    }
    index = below;
    return true;
}

std::uint32_t CMidiPortMap::GetInfoByIndex(int index, std::uint32_t mask, MidiPortInfo& out) const
{
    auto it = FindActive(index, mask);
    if (it == m_ports.end()) return 0;
    out = it->second->Info();
    return it->first;
}

bool CMidiPortMap::GetInfo(std::uint32_t id, MidiPortInfo& out) const
{
    const CMidiPort* port = Lookup(id);
    if (!port) return false;
    out = port->Info();
    return true;
}

std::uint32_t CMidiPortMap::AddPort(std::unique_ptr<CMidiPort> port)
{
    if (!port) return 0;
    if (port->Info().kind == kPortDevice) {
        for (auto& [id, old] : m_ports) {
            if (old->Info().name != port->Info().name) continue;
            // Destroys the old port, so a pointer to it from Lookup is dead afterwards. The old
            // port's kind is not compared: a device port also replaces an added port of its name.
            old = std::move(port);
            return id;
        }
    }
    std::uint32_t id = 1;
    while (m_ports.count(id) != 0) ++id;
    if (id > kMaxPortId) return 0;
    try {
        m_ports.emplace(id, std::move(port));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return id;
}

bool CMidiPortMap::RemovePort(std::uint32_t id, bool del)
{
    auto it = m_ports.find(id);
    if (it == m_ports.end()) return false;
    // Without del the port keeps its id and still counts in GetCount, but no longer as active.
    it->second->Info().available = 0;
    if (del) m_ports.erase(it);
    return true;
}

void CMidiPortMap::CopyFrom(const CMidiPortMap& other)
{
    try {
        // C++17 evaluates the right side of an assignment first, so a copy that fails leaves no id
        // with a null port.
        for (const auto& [id, port] : other.m_ports) m_ports[id] = std::make_unique<CMidiPort>(port->Info());
    } catch (const std::bad_alloc&) {
        // The ports copied so far stay.
    }
}

void CMidiPortMap::MergeFrom(const CMidiPortMap& other)
{
    // Must come before the adding: device ports that other lacks then stay listed but off, while
    // matching ones are replaced with other's flags.
    for (auto& [id, port] : m_ports) {
        if (port->Info().kind != kPortDevice) continue;
        port->Info().enabled = 0;
        port->Info().available = 0;
    }
    // If new yields null, AddPort turns it away and the merge goes on with the next port.
    for (const auto& [id, port] : other.m_ports) AddPort(std::unique_ptr<CMidiPort>(new (std::nothrow) CMidiPort(port->Info())));
}
