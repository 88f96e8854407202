// The three engine times of a selection's events: the earliest note-on, the earliest event and
// the latest end (a note-on ends after its gate).
//
// The editor manager gathers them over the selected blocks or events; the conversion driver
// gathers them over the selected blocks in its selection scan, which reads those blocks whole,
// and hands them to the manager, so that the blocks are not walked again for them. Each time
// fails at the first event it cannot place, and a failed time keeps its initial value (the
// largest time for the two earliest, -1 for the latest end).
#pragma once

#include "work/MpRecords.h"
#include "work/WrkTime.h"

#include <cstdint>

class CArticSelSpan {
public:
    // The times' places in Result's array.
    enum class Want { FirstNoteOn, FirstEvent, LastEvent };
    static constexpr int kAllFailed = 7;

    // An event's engine start and end; false when a time does not convert.
    static bool EventSpan(const tagMPEVENT& e, std::int64_t blockStart, std::int64_t& start, std::int64_t& end);

    // Takes an event of a block that starts at blockStart; false once every time failed.
    bool Take(const tagMPEVENT& e, std::int64_t blockStart);
    // Fails every time (a host call failed).
    void FailAll() { m_failed = kAllFailed; }
    bool AllFailed() const { return m_failed == kAllFailed; }
    // The times by Want; a bit (1 << Want) per failed time.
    int Result(std::int64_t (&out)[3]) const;

private:
    static constexpr std::int64_t kInitial[3] = {WrkTime::kMax, WrkTime::kMax, -1};
    std::int64_t m_best[3] = {kInitial[0], kInitial[1], kInitial[2]};
    int m_failed = 0;
};
