/*
 * Gives checked access to a port's channel records and moves the port through an archive.
 * Serialize reads the fields in the order it writes them, so its two branches must change
 * together.
 */
#include "host/CMidiPort.h"

#include "base/Archive.h"

bool CMidiPort::GetChannelInfo(std::uint32_t channel, qv::Guid& out) const
{
    if (channel > 15) return false;
    out = m_info.channels[channel];
    return true;
}

bool CMidiPort::SetChannelInfo(std::uint32_t channel, std::uint32_t w0, std::uint32_t w1, std::uint32_t w2,
                               std::uint32_t w3)
{
    if (channel > 15) return false;
    qv::Guid& g = m_info.channels[channel];
    g.data1 = w0;
    // The low half of w1 comes first, then the high half; w2 and w3 follow with their lowest byte
    // first.
    g.data2 = static_cast<std::uint16_t>(w1);
    g.data3 = static_cast<std::uint16_t>(w1 >> 16);
    for (int i = 0; i < 4; ++i) {
        g.data4[i] = static_cast<std::uint8_t>(w2 >> (8 * i));
        g.data4[4 + i] = static_cast<std::uint8_t>(w3 >> (8 * i));
    }
    return true;
}

void CMidiPort::Serialize(qv::Archive& ar)
{
    if (ar.IsStoring()) {
        const bool device = m_info.kind == kPortDevice;
        // A device port still writes both flags, as 32-bit zeros, so the stream has one layout for
        // both kinds.
        ar << m_info.kind << m_info.name << m_info.device << m_info.second
           << (device ? std::int32_t{0} : m_info.enabled) << (device ? std::int32_t{0} : m_info.available);
        ar << m_info.driverId.ToString();
        return;
    }
    qv::ByteString text;
    ar >> m_info.kind >> m_info.name >> m_info.device >> m_info.second >> m_info.enabled >> m_info.available >> text;
    if (!qv::Guid::FromString(text, m_info.driverId)) m_info.driverId = qv::Guid{};
    for (qv::Guid& g : m_info.channels) g = qv::Guid{};
}
