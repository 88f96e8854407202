// One MIDI port of the song host, as a record: no port is ever opened.
//
// Port maps (CMidiPortMap) own their ports. Tracks name ports by port id, the SMF reader and
// writer turn port ids into a file's port index and back, and the engine learns the output
// ports through the port-list service of CPluginManager.
#pragma once

#include "base/ByteString.h"
#include "base/Guid.h"
#include "base/Object.h"

#include <cstdint>

inline constexpr std::int32_t kPortDevice = 1;  // a device port
inline constexpr std::int32_t kPortAdded = 2;   // a port added through the services

struct MidiPortInfo {
    std::int32_t kind = kPortDevice;
    qv::ByteString name;  // also the key that matches ports across maps
    std::int32_t device = 0;
    std::int32_t second = 0;
    std::int32_t enabled = 0;
    std::int32_t available = 0;
    qv::Guid channels[16] = {};  // per channel the tone-generator map assigned to it
    qv::Guid driverId;

    // The kind shares a bit with mask and the port is both enabled and available.
    bool IsActive(std::uint32_t mask) const
    {
        return (static_cast<std::uint32_t>(kind) & mask) != 0 && enabled != 0 && available != 0;
    }
};

class CMidiPort : public qv::Object {
    QV_DECLARE_CLASS(CMidiPort)
public:
    CMidiPort() = default;
    explicit CMidiPort(const MidiPortInfo& info) : m_info(info) {}

    MidiPortInfo& Info() { return m_info; }
    const MidiPortInfo& Info() const { return m_info; }
    void SetName(const qv::ByteString& name) { m_info.name = name; }

    // FALSE for a channel above 15 (a negative one included), out untouched.
    bool GetChannelInfo(std::uint32_t channel, qv::Guid& out) const;
    // The four 32-bit words of the channel's 16-byte record, in memory order.
    bool SetChannelInfo(std::uint32_t channel, std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                        std::uint32_t w3);

    // Kind, name, device and second number, the two flags (0 for a device port), the driver id
    // as braced text. Loading clears the channel records; a driver id that does not parse is 0.
    void Serialize(qv::Archive& ar) override;

private:
    MidiPortInfo m_info;
};
