/*
 * Keeps one track's events in time order and owns them through unique_ptr. Append ignores the
 * order, so SortByTime has to follow it when events arrive unsorted; Insert, Remove and
 * FixEndOfTrack rely on a sorted list, as their searches stop at the first tick that settles the
 * answer.
 */
#include "song/CTrk.h"

#include "song/SmfResult.h"

#include <algorithm>

namespace {

std::uint32_t TimeOf(const CEvnt& event)
{
    std::uint32_t time = 0;
    event.GetTime(time);
    return time;
}

} // namespace

void CTrk::Clear()
{
    m_events.clear();
}

std::int32_t CTrk::Append(std::unique_ptr<CEvnt> event)
{
    if (!event)
        return smf::Fail(1);
    m_events.push_back(std::move(event));
    return 0;
}

void CTrk::SortByTime()
{
    // An empty entry sorts as tick 0, so the comparison never reads through a null pointer.
    const auto byTime = [](const std::unique_ptr<CEvnt>& a, const std::unique_ptr<CEvnt>& b) {
        return (a ? TimeOf(*a) : 0) < (b ? TimeOf(*b) : 0);
    };
    // A track read in order is sorted already; the sort would still move every event.
    if (!std::is_sorted(m_events.begin(), m_events.end(), byTime))
        std::stable_sort(m_events.begin(), m_events.end(), byTime);
}

std::int32_t CTrk::Insert(std::unique_ptr<CEvnt> event)
{
    if (!event)
        return smf::Fail(1);
    const std::uint32_t time = TimeOf(*event);
    auto at = m_events.end();
    // Searching from the back puts the event behind those of equal time and is quick for events
    // that arrive in order: 10 into 0, 10, 20 steps over 20 only.
    while (at != m_events.begin()) {
        const auto& before = *(at - 1);
        if (!before)
            return smf::Fail(3);
        if (TimeOf(*before) <= time)
            break;
        --at;
    }
    m_events.insert(at, std::move(event));
    return 0;
}

// The event is recognised by its address, not its contents, and must still exist because its time
// is read first. That time ends the search early.
std::int32_t CTrk::Remove(const CEvnt* event)
{
    if (event == nullptr)
        return smf::Fail(1);
    const std::uint32_t time = TimeOf(*event);
    for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (!*it)
            return smf::Fail(2);
        const std::uint32_t t = TimeOf(**it);
        if (t > time)
            return smf::Fail(4);
        if (t == time && it->get() == event) {
            m_events.erase(it);
            return 0;
        }
    }
    return 0;
}

// other must be a different track, since Insert changes the list this loop would be walking. A
// failure leaves the copies made so far.
std::int32_t CTrk::AppendCopies(const CTrk& other)
{
    for (const auto& event : other.m_events) {
        if (!event)
            continue;
        if (const std::int32_t r = Insert(std::make_unique<CEvnt>(*event)); r != 0)
            return r;
    }
    return 0;
}

std::int32_t CTrk::FixEndOfTrack()
{
    // Pointers are copied because Remove erases from m_events during the walk.
    std::vector<const CEvnt*> walk;
    walk.reserve(m_events.size());
    for (const auto& event : m_events)
        walk.push_back(event.get());

    std::uint32_t end = 0;
    for (const CEvnt* event : walk) {
        if (event == nullptr)
            continue;
        std::uint8_t status = 0, type = 0;
        std::uint32_t eventEnd = 0, noteLength = 0;
        event->GetStatus(status);
        event->GetMetaType(type);
        event->GetTime(eventEnd);
        if (status == 0x90) {
            event->GetNoteLength(noteLength);
            eventEnd += noteLength;
        }
        // Taken before the removal, so an old end of track later than the last note still counts.
        end = std::max(end, eventEnd);
        if (status == 0xFF && type == 0x2F) {
            if (const std::int32_t r = Remove(event); r != 0)
                return smf::Nest(r, 1);
        }
    }

    auto endOfTrack = std::make_unique<CEvnt>();
    endOfTrack->SetStatus(0xFF);
    endOfTrack->SetMetaType(0x2F);
    endOfTrack->SetTime(end);
    if (const std::int32_t r = Insert(std::move(endOfTrack)); r != 0)
        return smf::Nest(r, 2);
    return 0;
}
