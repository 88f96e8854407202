// Song preparation for conversion: an XG System On at tick 0 and a lead-in of at least 50 ms plus
// 60 ticks (at 960 per quarter note) before the first set-up event.
#include "song/CSmf.h"

#include "song/EventFields.h"
#include "song/SmfResult.h"

#include <limits>

namespace {

// Tick-0 events that stay where they are when the lead-in is made.
bool IsFixedAtStart(const CEvnt& event, const EventFields& f, bool endOfTrackToo)
{
    // Text, track name, tempo and time signature (01, 03, 51, 58) keep tick 0 in both kinds of
    // lead-in. End of track (2F) stays only when single events are shifted; when whole measures
    // are inserted it has to move too, or it would land ahead of the events pushed past it.
    if (f.kind == 0xFF) {
        switch (f.metaType) {
        case 0x01: case 0x03: case 0x51: case 0x58:
            return true;
        case 0x2F:
            return endOfTrackToo;
        default:
            return false;
        }
    }
    return IsXgSystemOnEvent(event);
}

// Stops at the last tick instead of wrapping, so late events cannot jump to the start: 0xFFFFFF00
// plus 1920 gives 0xFFFFFFFF.
std::uint32_t AddSaturated(std::uint32_t tick, std::uint64_t add)
{
    const std::uint64_t sum = tick + add;
    return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint32_t>(sum);
}

} // namespace

// XG System On is settled first, because the lead-in leaves it in place once it is at tick 0. The
// ticks passed on are still those measured before that step. A failing step adds its number as a
// further hex digit: 0x80000015 from MakeLeadIn comes back as 0x80000152.
std::int32_t CSmf::PrepareForConversion(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                                        std::uint8_t denominator, std::uint32_t firstEventTick,
                                        std::uint32_t firstNoteTick, std::uint32_t xgSystemOnTick,
                                        bool hasXgSystemOn)
{
    if (hasXgSystemOn) {
        if (const std::int32_t r = MoveXgSystemOn(xgSystemOnTick); r != 0)
            return smf::Nest(r, 3);
    } else if (const std::int32_t r = InsertXgSystemOn(); r != 0) {
        return smf::Nest(r, 4);
    }
    if (const std::int32_t r =
            MakeLeadIn(division, tempo, numerator, denominator, firstEventTick, firstNoteTick, xgSystemOnTick);
        r != 0)
        return smf::Nest(r, 2);
    return 0;
}

// Works on image in place: Save writes it as the last step, after the lead-in has succeeded. XG
// System On is neither inserted nor moved here.
std::int32_t CSmf::NormalizeSong(QByteArray& image)
{
    if (const std::int32_t r = Load(image); r != 0)
        return smf::Nest(r, 1);
    std::uint16_t division = 0;
    std::int32_t tempo = 0;
    std::uint8_t numerator = 0, denominator = 0;
    std::uint32_t firstEvent = 0, firstNote = 0, xgTick = 0;
    bool hasXg = false;
    // Only a negative result stops the work; a positive one still goes on to the lead-in.
    if (const std::int32_t r = GetSongInfo(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick, hasXg);
        r < 0)
        return smf::Nest(r, 2);
    if (const std::int32_t r = MakeLeadIn(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick); r != 0)
        return smf::Nest(r, 3);
    if (const std::int32_t r = Save(&image); r != 0)
        return smf::Nest(r, 4);
    return 0;
}

std::int32_t CSmf::InsertXgSystemOn()
{
    if (m_tracks.empty())
        return smf::Fail(5);
    if (!m_tracks.front())
        return smf::Fail(6);
    CTrk::EventList& events = m_tracks.front()->GetEvents();

    // In front of the first event after tick 0 or of the third event; in a shorter track of
    // tick-0 events in front of its end-of-track, or at the end when it has none.
    std::size_t at = events.size();
    // The place is an index because CTrk::Insert would put the event behind the other tick-0
    // events. What lies in front of it is at tick 0, so the time order holds: with tempo, time
    // signature and name at 0 it becomes index 2.
    for (std::size_t i = 0; i < events.size(); ++i) {
        std::uint32_t t = 0;
        events[i]->GetTime(t);
        if (t != 0 || i == 2) {
            at = i;
            break;
        }
    }
    if (at == events.size()) {
        for (std::size_t i = 0; i < events.size(); ++i) {
            const EventFields f = EventFields::Of(*events[i]);
            if (f.kind == 0xFF && f.metaType == 0x2F) {
                at = i;
                break;
            }
        }
    }

    static constexpr std::uint8_t kXgSystemOn[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    auto event = std::make_unique<CEvnt>();
    event->SetStatus(0xF0);
    if (const std::int32_t r = event->SetPayload(kXgSystemOn, sizeof kXgSystemOn); r != 0)
        return r;
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), std::move(event));
    return 0;
}

// Deletes each track's non-meta events before xgSystemOnTick and brings the message itself to tick
// 0. With the message at 240, a program at 0 goes, a tempo at 100 stays and a controller at 240
// keeps its tick.
std::int32_t CSmf::MoveXgSystemOn(std::uint32_t xgSystemOnTick)
{
    for (const auto& track : m_tracks) {
        // The pointers are copied because Remove erases from the list being walked. Going
        // backwards keeps the last of several XG System On events at that tick and deletes the
        // earlier ones.
        std::vector<CEvnt*> walk;
        walk.reserve(track->GetEvents().size());
        for (const auto& event : track->GetEvents())
            walk.push_back(event.get());
        bool kept = false;
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            CEvnt* event = *it;
            const EventFields f = EventFields::Of(*event);
            if (f.kind == 0xFF)
                continue;
            if (f.time < xgSystemOnTick) {
                track->Remove(event);
            } else if (f.time == xgSystemOnTick && IsXgSystemOnEvent(*event)) {
                if (kept) {
                    track->Remove(event);
                } else {
                    event->SetTime(0);
                    kept = true;
                }
            }
        }
        // The kept event has tick 0 but still its old place; the stable sort puts it behind the
        // tick-0 events that were in front of it.
        track->SortByTime();
    }
    return 0;
}

// A dry run first tells whether the shifted set-up events stay below the first note; only then
// does the same walk change ticks. Otherwise nothing has been touched yet and the song is pushed
// back by whole measures.
std::int32_t CSmf::MakeLeadIn(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                              std::uint8_t denominator, std::uint32_t firstEventTick, std::uint32_t firstNoteTick,
                              std::uint32_t xgSystemOnTick)
{
    if (division == 0)
        division = 960;
    if (tempo == 0)
        tempo = 500000;
    const double scale = 960.0 / division;
    // In 64 bits: at divisions below 960 a large first tick scales beyond 32 bits, and then the
    // song already has its gap.
    const auto first960 = static_cast<std::uint64_t>(firstEventTick * scale);
    // 50 ms is 50000 µs, and 50000 × 960 = 48000000, so dividing by the µs per quarter note gives
    // ticks at 960. Tempo 500000 needs 96 + 60 = 156.
    const std::uint32_t need = 48000000u / static_cast<std::uint32_t>(tempo) + 60;
    if (first960 >= need)
        return 0;
    // Back in the song's own ticks, rounded down: at division 480 with the first event at 0 this
    // is 156 / 2 = 78.
    const auto shift = static_cast<std::uint32_t>((need - first960) / scale);

    std::vector<CEvnt*> list;
    if (const std::int32_t r = CollectEvents(list, 0, firstNoteTick); r != 0)
        return smf::Nest(r, 2);
    bool fits = false;
    if (const std::int32_t r =
            ShiftSetupEvents(list, shift, firstEventTick, firstNoteTick, xgSystemOnTick, false, fits);
        r != 0)
        return smf::Nest(r, 3);
    if (fits) {
        if (const std::int32_t r =
                ShiftSetupEvents(list, shift, firstEventTick, firstNoteTick, xgSystemOnTick, true, fits);
            r != 0)
            return smf::Nest(r, 4);
        return 0;
    }
    const auto leadIn = static_cast<std::uint32_t>(need / scale);
    if (const std::int32_t r = InsertLeadInMeasures(division, tempo, numerator, denominator, leadIn); r != 0)
        return smf::Nest(r, 5);
    return 0;
}

// The list must be in time order, since the walk ends at the first note or at the first event that
// the moved ones do not reach. Shift 78 takes events at 0, 50 and 100 to 78, 128 and 178; one at
// 200 lies beyond 178 and stays.
std::int32_t CSmf::ShiftSetupEvents(const std::vector<CEvnt*>& list, std::uint32_t shift,
                                    std::uint32_t firstEventTick, std::uint32_t firstNoteTick,
                                    std::uint32_t xgSystemOnTick, bool apply, bool& fits)
{
    fits = true;
    if (shift > firstNoteTick) {
        fits = false;
        return 0;
    }
    bool moved = false;
    // Where the events moved so far end up; in 64 bits so that it cannot wrap below the first
    // note.
    std::uint64_t reach = 0;
    for (CEvnt* event : list) {
        const EventFields f = EventFields::Of(*event);
        const std::uint32_t t = f.time;
        if (t >= firstNoteTick)
            break;
        if (moved && t > firstEventTick && t > reach)
            break;
        if (t == 0 && IsFixedAtStart(*event, f, true))
            continue;
        if (t < firstEventTick)
            continue;
        // Ahead of XG System On only meta events may move; the others keep their tick.
        if (t < xgSystemOnTick && f.kind != 0xFF)
            continue;
        reach = static_cast<std::uint64_t>(t) + shift;
        if (apply)
            event->SetTime(static_cast<std::uint32_t>(reach));
        moved = true;
        if (reach >= firstNoteTick) {
            fits = false;
            break;
        }
    }
    if (moved && apply)
        for (const auto& track : m_tracks)
            track->SortByTime();
    return 0;
}

std::int32_t CSmf::InsertLeadInMeasures(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                                        std::uint8_t denominator, std::uint32_t leadIn)
{
    // n × D × 4 / 2^p; a power so large that the quotient is 0 gives 0.
    const std::uint64_t whole = static_cast<std::uint64_t>(numerator) * division * 4;
    // Shifting a 64-bit value by 64 or more is undefined, hence the guard. For 4/4 at division
    // 480, 4 × 480 × 4 = 7680, and shifting by 2 gives 1920.
    const std::uint32_t measure = denominator >= 64 ? 0 : static_cast<std::uint32_t>(whole >> denominator);
    // A measure of 0 has to stop here, before an event is changed, because the count below divides
    // by it.
    if (measure * static_cast<std::uint32_t>(tempo) == 0)
        return smf::Fail(1);
    // The fewest whole measures, at least one, that cover the lead-in.
    const std::uint64_t count = leadIn <= measure ? 1 : (static_cast<std::uint64_t>(leadIn) + measure - 1) / measure;
    const std::uint64_t add = count * measure;

    for (const auto& track : m_tracks) {
        for (const auto& event : track->GetEvents()) {
            const EventFields f = EventFields::Of(*event);
            if (f.time == 0 && IsFixedAtStart(*event, f, false))
                continue;
            event->SetTime(AddSaturated(f.time, add));
        }
        track->SortByTime();
    }
    return 0;
}
