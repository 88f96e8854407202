// One event of the program's song model: a channel message, a system-exclusive message or a meta
// event at an absolute tick (the song's own division). Channel messages keep the status without
// the channel, the channel and two data bytes; system-exclusive and meta events keep their bytes
// after the count as an owned payload. A CTrk owns its events.
//
// The accessors return 0; only the payload operations can fail.
//
// A song's events are made and deleted together, so they come from a store of their own
// (operator new and delete below, CEvnt.cpp): freed events are kept for the next song instead
// of going back to the system, and reading the next song touches no fresh pages for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

class CEvnt {
public:
    CEvnt() = default;
    CEvnt(const CEvnt& other);
    CEvnt& operator=(const CEvnt& other);
    virtual ~CEvnt() = default;

    // From the event store; an object of a derived class of another size is a heap block.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // The accessors are inline: the song's readers and writers call them for every event.
    std::int32_t SetStatus(std::uint8_t status) { m_status = status; return 0; }
    std::int32_t GetStatus(std::uint8_t& status) const { status = m_status; return 0; }
    std::int32_t SetChannel(std::uint8_t channel) { m_channel = channel; return 0; }
    std::int32_t GetChannel(std::uint8_t& channel) const { channel = m_channel; return 0; }
    std::int32_t SetMetaType(std::uint8_t type) { m_metaType = type; return 0; }
    std::int32_t GetMetaType(std::uint8_t& type) const { type = m_metaType; return 0; }
    std::int32_t SetTime(std::uint32_t time) { m_time = time; return 0; }
    std::int32_t GetTime(std::uint32_t& time) const { time = m_time; return 0; }
    std::int32_t GetNoteLength(std::uint32_t& length) const { length = m_noteLength; return 0; }
    std::int32_t SetData(const std::uint8_t (&data)[4])
    {
        std::copy(std::begin(data), std::end(data), m_data);
        return 0;
    }
    std::int32_t GetData(std::uint8_t (&data)[4]) const
    {
        std::copy(std::begin(m_data), std::end(m_data), data);
        return 0;
    }
    std::int32_t GetPayloadLength(std::uint32_t& length) const { length = m_payloadLength; return 0; }
    // The payload's bytes, GetPayloadLength of them; null when it is empty.
    const std::uint8_t* PayloadData() const { return m_payload.get(); }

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
