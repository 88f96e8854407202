// One track of the program's song model: a time-ordered list of owned events.
//
// After reading and after every Insert the list is in non-decreasing time order, events of equal
// time in the order they arrived. CSmf owns its tracks; the song operations walk the list through
// GetEvents.
#pragma once

#include "song/CEvnt.h"

#include <cstdint>
#include <memory>
#include <vector>

class CTrk {
public:
    using EventList = std::vector<std::unique_ptr<CEvnt>>;

    CTrk() = default;
    CTrk(const CTrk&) = delete;
    CTrk& operator=(const CTrk&) = delete;
    virtual ~CTrk() = default;

    EventList& GetEvents() { return m_events; }
    const EventList& GetEvents() const { return m_events; }

    void Clear();
    // Adds the event at the end whatever its time (the reader sorts afterwards); 0x80000001 for
    // a null event.
    std::int32_t Append(std::unique_ptr<CEvnt> event);
    // Stable sort by time.
    void SortByTime();
    // Time-ordered insertion behind every event of the same time; 0x80000001 for a null event,
    // 0x80000003 for a list entry without an event.
    std::int32_t Insert(std::unique_ptr<CEvnt> event);
    // Removes and deletes this very event. 0x80000001 for a null event, 0x80000002 for a list
    // entry without an event, 0x80000004 when a later event is reached first; 0 also when the
    // list ends without it.
    std::int32_t Remove(const CEvnt* event);
    // Inserts a copy of each event of other, in other's order.
    std::int32_t AppendCopies(const CTrk& other);
    // Leaves exactly one end-of-track event, at the largest end of any event (note-ons with
    // their note length), behind every other event of that time.
    std::int32_t FixEndOfTrack();

private:
    EventList m_events;
};
