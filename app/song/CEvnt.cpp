#include "song/CEvnt.h"

#include "song/SmfResult.h"

#include <algorithm>
#include <new>

CEvnt::CEvnt(const CEvnt& other)
{
    *this = other;
}

CEvnt& CEvnt::operator=(const CEvnt& other)
{
    if (this == &other)
        return *this;
    m_status = other.m_status;
    m_channel = other.m_channel;
    m_metaType = other.m_metaType;
    m_time = other.m_time;
    m_noteLength = other.m_noteLength;
    std::copy(std::begin(other.m_data), std::end(other.m_data), m_data);
    m_payload.reset();
    m_payloadLength = 0;
    if (other.m_payloadLength > 0) {
        m_payload = std::make_unique<std::uint8_t[]>(other.m_payloadLength);
        std::copy(other.m_payload.get(), other.m_payload.get() + other.m_payloadLength, m_payload.get());
        m_payloadLength = other.m_payloadLength;
    }
    return *this;
}

std::int32_t CEvnt::SetStatus(std::uint8_t status)
{
    m_status = status;
    return 0;
}

std::int32_t CEvnt::GetStatus(std::uint8_t& status) const
{
    status = m_status;
    return 0;
}

std::int32_t CEvnt::SetChannel(std::uint8_t channel)
{
    m_channel = channel;
    return 0;
}

std::int32_t CEvnt::GetChannel(std::uint8_t& channel) const
{
    channel = m_channel;
    return 0;
}

std::int32_t CEvnt::SetMetaType(std::uint8_t type)
{
    m_metaType = type;
    return 0;
}

std::int32_t CEvnt::GetMetaType(std::uint8_t& type) const
{
    type = m_metaType;
    return 0;
}

std::int32_t CEvnt::SetTime(std::uint32_t time)
{
    m_time = time;
    return 0;
}

std::int32_t CEvnt::GetTime(std::uint32_t& time) const
{
    time = m_time;
    return 0;
}

std::int32_t CEvnt::GetNoteLength(std::uint32_t& length) const
{
    length = m_noteLength;
    return 0;
}

std::int32_t CEvnt::SetData(const std::uint8_t (&data)[4])
{
    std::copy(std::begin(data), std::end(data), m_data);
    return 0;
}

std::int32_t CEvnt::GetData(std::uint8_t (&data)[4]) const
{
    std::copy(std::begin(m_data), std::end(m_data), data);
    return 0;
}

std::int32_t CEvnt::GetPayloadLength(std::uint32_t& length) const
{
    length = m_payloadLength;
    return 0;
}

std::int32_t CEvnt::SetPayload(const std::uint8_t* bytes, std::uint32_t n)
{
    if (n == 0) {
        m_payload.reset();
        m_payloadLength = 0;
        return 0;
    }
    if (bytes == nullptr)
        return smf::Fail(1);
    m_payload.reset();
    m_payloadLength = 0;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[n]);
    if (!block)
        return smf::Fail(3);
    std::copy(bytes, bytes + n, block.get());
    m_payload = std::move(block);
    m_payloadLength = n;
    return 0;
}

std::int32_t CEvnt::GetPayload(std::uint8_t* buffer, std::uint32_t& n) const
{
    if (buffer == nullptr)
        return smf::Fail(1);
    if (m_payloadLength > 0)
        std::copy(m_payload.get(), m_payload.get() + m_payloadLength, buffer);
    n = m_payloadLength;
    return 0;
}
