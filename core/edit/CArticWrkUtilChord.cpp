// Chord and harmony queries of the toolkit: overlap tests, chord partners, the event after a
// chord, chord collection and the notes sounding during a note.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkBlockWalk.h"
#include "edit/WrkListWalk.h"

#include "base/Numbers.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using EvntList = CArticWrkUtil::EvntList;
using qv::edit::WalkBlock;

constexpr auto ChordIsNote = &CArticWrkOrder::IsNoteOn;

std::int64_t EndOf(const CArticWrkEvnt* e)
{
    return WrkTime::End(e->GetTime(), e->GetGateTime());
}

// The length of time both notes sound. It is 0 when they just touch and negative across a gap: 0
// to 100 against 150 to 200 gives -50.
std::int64_t Overlap(const CArticWrkEvnt* a, const CArticWrkEvnt* b)
{
    return WrkTime::Sub(std::min(EndOf(a), EndOf(b)), std::max(a->GetTime(), b->GetTime()));
}

// A note with a block, the start of every chord query.
bool IsBlockNote(const CArticWrkEvnt* e)
{
    return e && ChordIsNote(e) && e->GetOwner();
}

// The chord limit: max(start, end - margin), at least 0.
std::int64_t ChordLimit(const CArticWrkEvnt* e, std::int64_t margin)
{
    // A note from 100 to 200 with margin 30 gives 170; with margin 150 the result would fall
    // before the note, so its start, 100, is used.
    const std::int64_t limit = std::max(e->GetTime(), WrkTime::Sub(EndOf(e), margin));
    return std::max<std::int64_t>(limit, 0);
}

// e belongs to wrk through its block and track.
bool InModel(CArticWrk* wrk, const CArticWrkEvnt* e)
{
    return e->GetOwner() && e->GetWrk() == wrk;
}

// Visits the events with the numbers after e's, over all tracks, until a number has none or
// visit returns false.
template <class Visit>
void WalkFollowingNumbers(CArticWrk* wrk, const CArticWrkEvnt* e, Visit visit)
{
    // The counter is 64 bits wide so that it can pass UINT32_MAX and end the loop instead of
    // wrapping to 0.
    for (std::uint64_t no = std::uint64_t{e->GetEvntNo()} + 1; no <= UINT32_MAX; ++no) {
        CArticWrkEvnt* ev = wrk->GetEvntByEvntNo(static_cast<std::uint32_t>(no));
        if (!ev || !visit(ev)) return;
    }
}

} // namespace

// The overlap must exceed minOverlap, so with 0 two notes that merely touch are not a chord. A
// null note gives 0.
int CArticWrkUtilChord::GetIsChordWrkEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t minOverlap)
{
    return a && b && Overlap(a, b) > minOverlap ? 1 : 0;
}

// Expects b to start no earlier than a, since the shared time is counted from b's start. For a
// from 0 to 480 and b from 20 to 500, with gap 30, ratio 0.5 and maxLen 240, the shared 460 is
// compared with 120 and the result is 1.
int CArticWrkUtilChord::IsChord(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t maxStartGap, double ratio,
                                std::int64_t maxLen)
{
    if (!a || !b) return 0;
    if (b->GetTime() > WrkTime::Add(a->GetTime(), maxStartGap)) return 0;
    const std::int64_t len = std::min({maxLen, a->GetGateTime(), b->GetGateTime()});
    const std::int64_t shared = WrkTime::Sub(std::min(EndOf(a), EndOf(b)), b->GetTime());
    // Tested separately because a ratio of 0 would otherwise accept notes that share no time.
    if (shared <= 0) return 0;
    return shared >= qv::Numbers::TruncToInt64(static_cast<double>(len) * ratio) ? 1 : 0;
}

// Gives 1 both when e cannot start a query and when no partner is found; out is null in either
// case.
int CArticWrkUtilChord::GetPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    if (!IsBlockNote(e)) return 1;
    const std::int64_t start = e->GetTime();
    const std::int64_t end = EndOf(e);
    CArticWrkEvnt* found = nullptr;
    WalkBlock(e, false, [&](CArticWrkEvnt* p) {
        if (ChordIsNote(p) && p->GetTime() <= start) {
            const std::int64_t pEnd = EndOf(p);
            // p starts no later than e here, so the shared part begins at e's start. A note that
            // ended earlier counts as 0, not as a negative overlap.
            const std::int64_t overlap = pEnd >= start ? WrkTime::Sub(std::min(pEnd, end), start) : 0;
            if (overlap > minOverlap) found = p;
        }
        return !found;
    });
    if (out) *out = found;
    return found ? 0 : 1;
}

int CArticWrkUtilChord::GetNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    if (!IsBlockNote(e)) return 1;
    const std::int64_t start = e->GetTime();
    const std::int64_t end = EndOf(e);
    CArticWrkEvnt* found = nullptr;
    WalkBlock(e, true, [&](CArticWrkEvnt* p) {
        const std::int64_t t = p->GetTime();
        // A partner must start within e, both ends included. A note that fails the test does not
        // stop the walk, since a later one may still overlap long enough.
        if (ChordIsNote(p) && start <= t && t <= end && WrkTime::Sub(std::min(EndOf(p), end), t) > minOverlap) found = p;
        return !found;
    });
    if (out) *out = found;
    return found ? 0 : 1;
}

// Searches the whole work by event number instead of the block. Unlike GetPrevChordWrkEvnt it
// gives 0 even when there is no partner, so callers must test out; GetWrkNextChordWrkEvnt behaves
// the same way.
int CArticWrkUtilChord::GetWrkPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    CArticWrk* wrk = IsBlockNote(e) ? e->GetWrk() : nullptr;
    if (!wrk) return 1;
    CArticWrkEvnt* found = wrk->GetWrkPrevChordInEvntPosArray(e->GetEvntNo(), minOverlap);
    if (out) *out = found;
    return 0;
}

int CArticWrkUtilChord::GetWrkNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    CArticWrk* wrk = IsBlockNote(e) ? e->GetWrk() : nullptr;
    if (!wrk) return 1;
    CArticWrkEvnt* found = wrk->GetWrkNextChordInEvntPosArray(e->GetEvntNo(), minOverlap);
    if (out) *out = found;
    return 0;
}

// Finds the first event of the block that starts after the chord limit. For a note from 100 to 200
// with margin 30 that is an event at 171 or later.
int CArticWrkUtilChord::GetNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    if (!IsBlockNote(e)) return 1;
    const std::int64_t limit = ChordLimit(e, margin);
    EvntList* list = e->GetOwner()->GetEvntList();
    // At the largest time nothing can follow, and limit + 1 below would overflow.
    if (!list || limit == WrkTime::kMax) return 1;
    // An ordered block is entered at the first event after the limit.
    bool ordered = false;
    for (qv::Position pos = qv::edit::TimeStart(list, limit + 1, &ordered); pos;) {
        CArticWrkEvnt* ev = list->GetNext(pos);
        // The time is tested again, so an event at or before the limit is passed over wherever the
        // walk begins.
        if (!ev || ev->GetTime() <= limit || (notesOnly && !ChordIsNote(ev))) continue;
        if (out) *out = ev;
        return 0;
    }
    return 1;
}

int CArticWrkUtilChord::GetWrkNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    CArticWrk* wrk = IsBlockNote(e) ? e->GetWrk() : nullptr;
    if (!wrk) return 1;
    CArticWrkEvnt* found = wrk->GetNextTimeInEvntPosArray(ChordLimit(e, margin), notesOnly);
    if (out) *out = found;
    return found ? 0 : 1;
}

// Collects the notes numbered after e that start soon enough and overlap e itself long enough;
// they are not compared with each other. Each goes to the head, so the latest comes first and e
// last. The list is not cleared beforehand.
int CArticWrkUtilChord::GetChordEvnt(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap, double ratio,
                                     double maxLen)
{
    if (!wrk || !list || !e || !InModel(wrk, e)) return 1;
    list->AddHead(e);
    // With gate 480, maxLen 240 and ratio 0.5 the overlap must be at least 120.
    const std::int64_t least = qv::Numbers::TruncToInt64(ratio * std::min(static_cast<double>(e->GetGateTime()), maxLen));
    const std::int64_t latest = WrkTime::Add(e->GetTime(), qv::Numbers::TruncToInt64(maxStartGap));
    WalkFollowingNumbers(wrk, e, [&](CArticWrkEvnt* n) {
        if (n->GetStatus() != 0x90) return true;
        // Other events are passed over, but the first note that fails ends the chord.
        if (n->GetTime() > latest || Overlap(e, n) < least) return false;
        list->AddHead(n);
        return true;
    });
    return 0;
}

// Stricter than GetChordEvnt: a note joins when it forms a chord with every member so far, and the
// first that does not ends the search. Followers go to the tail, so they stand in number order.
int CArticWrkUtilChord::GetChordEvnt3(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap,
                                      double ratio, double maxLen)
{
    if (!wrk || !list || !e || !InModel(wrk, e)) return 1;
    list->AddHead(e);
    const std::int64_t gap = qv::Numbers::TruncToInt64(maxStartGap);
    const std::int64_t len = qv::Numbers::TruncToInt64(maxLen);
    // Kept apart from list, whose earlier contents must not take part in the comparison.
    std::vector<CArticWrkEvnt*> members{e};
    WalkFollowingNumbers(wrk, e, [&](CArticWrkEvnt* n) {
        if (n->GetStatus() != 0x90) return true;
        for (CArticWrkEvnt* m : members)
            if (!IsChord(m, n, gap, ratio, len)) return false;
        members.push_back(n);
        list->AddTail(n);
        return true;
    });
    return 0;
}

// Collects the notes found between e's start plus margin and its end minus margin: 160 to 520 for
// a note from 100 to 580 with margin 60.
int CArticWrkUtilChord::GetWrkHarmoNote(CArticWrkEvnt* e, std::int64_t margin, EvntList* list)
{
    CArticWrk* wrk = e && e->GetOwner() ? e->GetWrk() : nullptr;
    if (!list || !wrk || !wrk->GetEvntPosArray()) return 1;
    // Cleared before the note test, so a start event that is not a note leaves an empty list,
    // while the failures above leave it unchanged.
    list->RemoveAll();
    if (!ChordIsNote(e)) return 1;
    const std::int64_t end = EndOf(e);
    const std::int64_t a = WrkTime::Add(e->GetTime(), margin);
    const std::int64_t b = end <= margin ? 0 : WrkTime::Sub(end, margin);
    // The margins meet or cross in a short note; that gives an empty list and counts as success.
    if (b < a) return 0;
    wrk->GetWrkHarmoInEvntPosArray(a, b, list);
    return 0;
}
