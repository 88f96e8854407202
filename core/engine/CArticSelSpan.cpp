/*
 * Gathers three times over a run of events: the earliest note-on start, the earliest event start
 * and the latest event end. Take feeds in one event at a time, and Result hands out the times with
 * a mask of those that failed.
 */
#include "engine/CArticSelSpan.h"

#include "engine/CArticEditorUtil.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kNoteOn = 0x40;

bool EngineTime(std::int64_t time, _MPTIME_FORMAT format, std::int64_t& out)
{
    return CArticEditorUtil::TimeConvert(time, format, 0, &out, MPTF_TICKS, 0) == 1;
}

int Bit(CArticSelSpan::Want w) { return 1 << static_cast<int>(w); }

} // namespace

// Event times count from their block: block start 960, time 480 and gate 240 in ticks give 1440 to
// 1680. Events other than note-ons end where they start.
bool CArticSelSpan::EventSpan(const tagMPEVENT& e, std::int64_t blockStart, std::int64_t& start, std::int64_t& end)
{
    std::int64_t t = 0;
    if (!EngineTime(e.time, e.timeFormat, t)) return false;
    start = WrkTime::Add(blockStart, t);
    end = start;
    if (e.type == kNoteOn) {
        std::int64_t gate = 0;
        if (!EngineTime(e.shortMsg.gate, e.timeFormat, gate)) return false;
        end = WrkTime::Add(start, gate);
    }
    return true;
}

bool CArticSelSpan::Take(const tagMPEVENT& e, std::int64_t blockStart)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!EventSpan(e, blockStart, start, end)) {
        // An unconvertible event spoils the first-note result only if it is a note-on.
        m_failed |= Bit(Want::FirstEvent) | Bit(Want::LastEvent) | (e.type == kNoteOn ? Bit(Want::FirstNoteOn) : 0);
        return !AllFailed();
    }
    std::int64_t& firstNoteOn = m_best[static_cast<int>(Want::FirstNoteOn)];
    std::int64_t& firstEvent = m_best[static_cast<int>(Want::FirstEvent)];
    std::int64_t& lastEvent = m_best[static_cast<int>(Want::LastEvent)];
    if (e.type == kNoteOn) firstNoteOn = std::min(firstNoteOn, start);
    firstEvent = std::min(firstEvent, start);
    lastEvent = std::max(lastEvent, end);
    return true;
}

int CArticSelSpan::Result(std::int64_t (&out)[3]) const
{
    // Failure bits stay set, so a failed time yields its initial value even if later events
    // converted.
    for (int w = 0; w < 3; ++w) out[w] = (m_failed & (1 << w)) ? kInitial[w] : m_best[w];
    return m_failed;
}
