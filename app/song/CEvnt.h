// One event of the program's song model: a channel message, a system-exclusive message or a meta
// event at an absolute tick (the song's own division). Channel messages keep the status without
// the channel, the channel and two data bytes; system-exclusive and meta events keep their bytes
// after the count as an owned payload. A CTrk owns its events.
//
// The accessors return 0; only the payload operations can fail.
#pragma once

#include <cstdint>
#include <memory>

class CEvnt {
public:
    CEvnt() = default;
    CEvnt(const CEvnt& other);
    CEvnt& operator=(const CEvnt& other);
    virtual ~CEvnt() = default;

    std::int32_t SetStatus(std::uint8_t status);
    std::int32_t GetStatus(std::uint8_t& status) const;
    std::int32_t SetChannel(std::uint8_t channel);
    std::int32_t GetChannel(std::uint8_t& channel) const;
    std::int32_t SetMetaType(std::uint8_t type);
    std::int32_t GetMetaType(std::uint8_t& type) const;
    std::int32_t SetTime(std::uint32_t time);
    std::int32_t GetTime(std::uint32_t& time) const;
    std::int32_t GetNoteLength(std::uint32_t& length) const;
    std::int32_t SetData(const std::uint8_t (&data)[4]);
    std::int32_t GetData(std::uint8_t (&data)[4]) const;
    std::int32_t GetPayloadLength(std::uint32_t& length) const;

    // Replaces the payload by a copy of n bytes; a null source with n > 0 gives 0x80000001, a
    // block that cannot be allocated 0x80000003. n = 0 empties the payload.
    std::int32_t SetPayload(const std::uint8_t* bytes, std::uint32_t n);
    // Copies the payload into buffer, which holds GetPayloadLength bytes; 0x80000001 for a null
    // buffer.
    std::int32_t GetPayload(std::uint8_t* buffer, std::uint32_t& n) const;

private:
    std::uint8_t m_status = 0;
    std::uint8_t m_channel = 0;
    std::uint8_t m_metaType = 0;
    std::uint32_t m_time = 0;
    // Added to a note-on's time by the end-of-track repair; nothing sets it.
    std::uint32_t m_noteLength = 0;
    std::uint8_t m_data[4] = {0, 0, 0, 0};
    std::uint32_t m_payloadLength = 0;
    std::unique_ptr<std::uint8_t[]> m_payload;
};
