/*
 * Reads a song event's fields into one plain struct and copies its payload into a vector that the
 * caller owns; the XG System On check looks at the status first, so other events cost no copy.
 */
#include "song/EventFields.h"

#include "song/SysExRecognisers.h"

EventFields EventFields::Of(const CEvnt& event)
{
    EventFields f;
    event.GetStatus(f.kind);
    event.GetChannel(f.channel);
    event.GetMetaType(f.metaType);
    event.GetTime(f.time);
    event.GetData(f.data);
    return f;
}

std::vector<std::uint8_t> PayloadOf(const CEvnt& event)
{
    std::uint32_t length = 0;
    event.GetPayloadLength(length);
    std::vector<std::uint8_t> payload(length);
    // The data pointer of an empty vector may be null, so an event without payload skips the copy.
    if (length > 0)
        event.GetPayload(payload.data(), length);
    return payload;
}

bool IsXgSystemOnEvent(const CEvnt& event)
{
    std::uint8_t kind = 0;
    event.GetStatus(kind);
    if (kind != 0xF0)
        return false;
    const std::vector<std::uint8_t> payload = PayloadOf(event);
    return IsXgSystemOn(payload.data(), payload.size());
}
