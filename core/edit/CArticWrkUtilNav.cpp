/*
 * Finds notes, pitch bends and controller changes around a given event. Block queries walk the
 * event's own block and stay on its string; number queries walk the model's event numbers across
 * tracks, over selected notes or over all of them. Both come down to a few shared templates that
 * take a predicate or a sink, and the public methods mostly just choose direction, scope and
 * filter. Area queries collect what lies between two times, limits included, either outward from
 * an event or straight from a block. Those that work by event number and stop early need the
 * numbers to follow time order.
 */
#include "edit/CArticWrkUtil.h"

#include "base/CacheAudit.h"
#include "edit/WrkBlockWalk.h"
#include "edit/WrkNumberWalk.h"

#include "work/CArticFngrInfo.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

using EvntList = CArticWrkUtil::EvntList;
using NoteSink = CArticWrkUtil::NoteSink;
using qv::edit::WalkBlock;
using qv::edit::WalkNumbers;

// One note test for all the walks here; being a plain function pointer, it can also be passed on
// as the accept argument.
constexpr auto NavIsNote = &CArticWrkOrder::IsNoteOn;

// An event without finger info counts as string 0, so such notes match each other and those whose
// string really is 0.
std::uint8_t StringOf(const CArticWrkEvnt* e)
{
    const CArticFngrInfo* f = e->GetFngrInfo();
    return f ? f->GetGen() : 0;
}

// A set counts as fired when its probability is above zero. The cast would turn a negative set
// into a huge index, so callers turn negative sets away first.
bool HasProb(const CArticWrkEvnt* e, int set)
{
    return e->GetProb(static_cast<std::uint32_t>(set)) > 0.0;
}

// No note of e's block can have fired set: a negative set, or none of the block's events fired it.
bool NoneFired(const CArticWrkEvnt* e, int set)
{
    if (set < 0) return true;
    const CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    // Without an event or a block this is false, meaning only that nothing is known; the walk that
    // follows then decides.
    const bool none = blk && blk->GetFiredCount().NoneFired(static_cast<std::uint32_t>(set));
    // With auditing on, a due share of the "none" answers is checked against a scan of the whole
    // block. The use counter is per thread, so threads do not disturb each other's count.
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (none && qv::audit::Due(uses, qv::audit::kEvery)) {
            const CArticWrkBlk::EvntList& list = *blk->GetElemList();
            if (std::any_of(list.begin(), list.end(), [set](const CArticWrkEvnt* ev) { return ev && HasProb(ev, set); }))
                qv::audit::Mismatch("CArticWrkFiredCount", "whether any event of a block fired a set");
        }
    }
    return none;
}

// First note of e's block in a direction on e's string that accept takes.
template <class Accept>
CArticWrkEvnt* BlockNeighbour(CArticWrkEvnt* e, bool forward, Accept accept)
{
    if (!e) return nullptr;
    const std::uint8_t gen = StringOf(e);
    CArticWrkEvnt* found = nullptr;
    WalkBlock(e, forward, [&](CArticWrkEvnt* ev) {
        // The walk ends when the visitor returns false, which happens as soon as found is set, so
        // the nearest match wins.
        if (NavIsNote(ev) && StringOf(ev) == gen && accept(ev)) found = ev;
        return !found;
    });
    return found;
}

// The list forms of the neighbour queries append through this.
class ListSink final : public NoteSink {
public:
    explicit ListSink(EvntList* list) : list_(list) {}
    void Add(CArticWrkEvnt* e) override { list_->AddTail(e); }

private:
    EvntList* list_;
};

// Returns 0 only when count notes were found. On 1 the sink may still have received the fewer
// notes that exist, so callers must not take 1 to mean empty.
int BlockNeighbours(CArticWrkEvnt* e, bool forward, int count, NoteSink* sink)
{
    if (!e || !sink || count <= 0) return 1;
    const std::uint8_t gen = StringOf(e);
    int found = 0;
    // Written in place when the sink has room for them all.
    CArticWrkEvnt** room = sink->Room(count);
    const bool walked = WalkBlock(e, forward, [&](CArticWrkEvnt* ev) {
        if (NavIsNote(ev) && StringOf(ev) == gen) {
            // Without room the notes go through Add one by one; with it they are written directly
            // and the sink learns their number from Took afterwards.
            if (room) room[found] = ev; else sink->Add(ev);
            ++found;
        }
        return found < count;
    });
    if (room) sink->Took(found);
    return walked && found == count ? 0 : 1;
}

// The k-th (k >= 1) event in number order that accept takes.
template <class Accept>
CArticWrkEvnt* NumberNeighbour(CArticWrkEvnt* e, bool forward, bool selOnly, int k, Accept accept)
{
    // seen starts at 0 and is raised before it is compared, so a k of zero or less could never
    // match and would cost a full walk.
    if (k <= 0) return nullptr;
    CArticWrkEvnt* found = nullptr;
    int seen = 0;
    WalkNumbers(e, forward, selOnly, [&](CArticWrkEvnt* ev) {
        // seen rises only for accepted events: with k = 3, two accepted notes are passed and the
        // third ends the walk.
        if (accept(ev) && ++seen == k) found = ev;
        return !found;
    });
    return found;
}

// The model of e when it has its event-position array.
CArticWrk* NumberedWrk(CArticWrkEvnt* e)
{
    CArticWrk* wrk = e && e->GetOwner() ? e->GetWrk() : nullptr;
    return wrk && wrk->GetEvntPosArray() ? wrk : nullptr;
}

// Up to count selected note-ons from number *at on (forward) or down, as the model's index hands
// them over; -1 (*at kept) when it cannot.
int SelNotesNear(CArticWrk& wrk, std::int64_t* at, bool forward, int count, CArticWrkEvnt** out)
{
    // Asking for nothing is answered with 0 here, so it is not mistaken for the -1 that means the
    // index cannot serve.
    return count > 0 ? wrk.GetSelNotesNear(at, forward, count, out) : 0;
}

// Works in two stages. Selected notes come in runs from the model's index; if that declines, or
// all notes are wanted, the walk over event numbers supplies the rest. Both stages share at and
// found, so no note is delivered twice or left out at the changeover.
int NumberNeighbours(CArticWrkEvnt* e, bool forward, bool selOnly, int count, NoteSink* sink)
{
    if (!e || !sink || count <= 0) return 1;
    CArticWrk* wrk = NumberedWrk(e);
    if (!wrk) return 1;
    int found = 0;
    // Signed and 64 bits wide, so stepping down from event 0 gives -1 instead of wrapping round to
    // a large number.
    std::int64_t at = static_cast<std::int64_t>(e->GetEvntNo()) + (forward ? 1 : -1);
    if (selOnly) {
        // The model's index hands the selected note-ons over a few at a time.
        constexpr int kChunk = 16;
        CArticWrkEvnt* near[kChunk];
        for (;;) {
            // A count of 40 is asked for as 16, 16 and 8, so near never has to hold more than
            // kChunk entries.
            const int want = std::min(count - found, kChunk);
            CArticWrkEvnt** room = sink->Room(want);
            const int got = SelNotesNear(*wrk, &at, forward, want, room ? room : near);
            if (room)
                sink->Took(std::max(got, 0));
            if (got < 0) break;  // no index: the plain walk goes on from at
            if (!room) sink->AddRun(near, got);
            found += got;
            // Fewer notes than wanted means the index has come to the end in this direction, so
            // the plain walk could add nothing.
            if (got < want || found == count) return found == count ? 0 : 1;
        }
    }
    qv::edit::WalkNumbersFrom(*wrk, at, forward, selOnly, [&](CArticWrkEvnt* ev) {
        if (NavIsNote(ev)) {
            sink->Add(ev);
            ++found;
        }
        return found < count;
    });
    return found == count ? 0 : 1;
}

CArticWrkEvnt* ProbNeighbour(CArticWrkEvnt* e, bool forward, bool selOnly, int set)
{
    // A negative set matches nothing, and it must not reach the unsigned cast in HasProb.
    if (set < 0) return nullptr;
    return NumberNeighbour(e, forward, selOnly, 1,
                           [set](CArticWrkEvnt* ev) { return NavIsNote(ev) && HasProb(ev, set); });
}

// The area walk around e over all tracks: e itself, then forward up to t2, then backward down
// to t1 (backward finds go to the head of the list). notesOnly restricts the walk to notes.
// hit returns false to end the whole walk. 1 when e has no block or model.
template <class Wanted, class Hit>
int AreaWalk(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, bool notesOnly, Wanted wanted, Hit hit)
{
    if (!e->GetOwner() || !e->GetWrk()) return 1;
    // e is tested on its own, as it may lie outside the window itself while its neighbours lie
    // inside.
    if (wanted(e) && t1 <= e->GetTime() && e->GetTime() <= t2 && !hit(e, false)) return 0;
    bool stopped = false;
    WalkNumbers(e, true, false, [&](CArticWrkEvnt* ev) {
        // This test comes before the time test, so with notesOnly only a note can end the walk; a
        // controller change past t2 is simply passed over.
        if (notesOnly && !NavIsNote(ev)) return true;
        // Ending at the first late event is right only while event numbers follow time. Events
        // before t1 are passed without a hit, which covers an e that stands before the window.
        if (ev->GetTime() > t2) return false;
        if (wanted(ev) && ev->GetTime() >= t1 && !hit(ev, false)) stopped = true;
        return !stopped;
    });
    // A hit that asked to stop ends the backward half as well.
    if (stopped) return 0;
    WalkNumbers(e, false, false, [&](CArticWrkEvnt* ev) {
        if (notesOnly && !NavIsNote(ev)) return true;
        if (ev->GetTime() < t1) return false;
        // When e stands after t2, the events between it and the window are walked over here
        // without being reported.
        return !(wanted(ev) && ev->GetTime() <= t2 && !hit(ev, true));
    });
    return 0;
}

template <class Wanted>
int AreaList(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list, bool notesOnly, Wanted wanted)
{
    // A missing event or list gives 1, but an event without block or model gives 0 and leaves the
    // list as it was, because the result of the walk is not passed on.
    if (!e || !list) return 1;
    AreaWalk(e, t1, t2, notesOnly, wanted, [list](CArticWrkEvnt* ev, bool atHead) {
        // Backward finds arrive latest first, so adding them at the head restores the order: from
        // e at 480, finds at 240 and then 120 give 120, 240, 480.
        if (atHead) list->AddHead(ev); else list->AddTail(ev);
        return true;
    });
    return 0;
}

template <class Wanted>
int AreaExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found, Wanted wanted)
{
    // Cleared before the checks, so the caller reads 0 even when the call fails. Unlike the list
    // form, this one passes on the 1 for an event without block or model.
    if (found) *found = 0;
    if (!e || !found) return 1;
    return AreaWalk(e, t1, t2, false, wanted, [found](CArticWrkEvnt*, bool) {
        *found = 1;
        // One hit answers the question, so the whole walk ends here.
        return false;
    });
}

} // namespace

[[gnu::hot]] CArticWrkEvnt* CArticWrkUtilNav::GetNextNoteEvnt(CArticWrkEvnt* e)
{
    return BlockNeighbour(e, true, [](CArticWrkEvnt*) { return true; });
}

[[gnu::hot]] CArticWrkEvnt* CArticWrkUtilNav::GetPrevNoteEvnt(CArticWrkEvnt* e)
{
    return BlockNeighbour(e, false, [](CArticWrkEvnt*) { return true; });
}

CArticWrkEvnt* CArticWrkUtilNav::GetNextProbNote(CArticWrkEvnt* e, int set)
{
    // Saves walking a whole block when its count already shows that no event fired the set. A null
    // e gets past this and is caught in BlockNeighbour.
    if (NoneFired(e, set)) return nullptr;
    return BlockNeighbour(e, true, [set](CArticWrkEvnt* ev) { return HasProb(ev, set); });
}

CArticWrkEvnt* CArticWrkUtilNav::GetPrevProbNote(CArticWrkEvnt* e, int set)
{
    if (NoneFired(e, set)) return nullptr;
    return BlockNeighbour(e, false, [set](CArticWrkEvnt* ev) { return HasProb(ev, set); });
}

int CArticWrkUtilNav::GetNextNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    // The list has to be checked here: the sink on the stack is never null, so the check inside
    // BlockNeighbours would not notice a missing list. The other list forms do the same.
    if (!list) return 1;
    ListSink sink(list);
    return BlockNeighbours(e, true, count, &sink);
}

int CArticWrkUtilNav::GetNextNote(CArticWrkEvnt* e, int count, NoteSink* sink)
{
    return BlockNeighbours(e, true, count, sink);
}

int CArticWrkUtilNav::GetPrevNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    if (!list) return 1;
    ListSink sink(list);
    return BlockNeighbours(e, false, count, &sink);
}

[[gnu::hot]] int CArticWrkUtilNav::GetPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink)
{
    return BlockNeighbours(e, false, count, sink);
}

// The Wrk queries pass selOnly as true and see selected notes alone; the All queries further down
// pass false. Neither kind looks at the string, unlike the block queries above.
CArticWrkEvnt* CArticWrkUtilNav::GetWrkNextNoteEvnt(CArticWrkEvnt* e)
{
    return NumberNeighbour(e, true, true, 1, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetWrkPrevNoteEvnt(CArticWrkEvnt* e)
{
    return NumberNeighbour(e, false, true, 1, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetWrkNextNumNote(CArticWrkEvnt* e, int k)
{
    return NumberNeighbour(e, true, true, k, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetWrkPrevNumNote(CArticWrkEvnt* e, int k)
{
    return NumberNeighbour(e, false, true, k, NavIsNote);
}

int CArticWrkUtilNav::GetWrkNextNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    if (!list) return 1;
    ListSink sink(list);
    return NumberNeighbours(e, true, true, count, &sink);
}

[[gnu::hot]] int CArticWrkUtilNav::GetWrkNextNote(CArticWrkEvnt* e, int count, NoteSink* sink)
{
    return NumberNeighbours(e, true, true, count, sink);
}

int CArticWrkUtilNav::GetWrkPrevNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    if (!list) return 1;
    ListSink sink(list);
    return NumberNeighbours(e, false, true, count, &sink);
}

[[gnu::hot]] int CArticWrkUtilNav::GetWrkPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink)
{
    return NumberNeighbours(e, false, true, count, sink);
}

// Hands the index's answer straight on: the number of notes written to out, or -1 when the index
// cannot serve. There is no fallback to the plain walk here, so the caller has to deal with -1
// itself. An event without a numbered model gives 0.
[[gnu::hot]] int CArticWrkUtilNav::GetWrkNotesNear(CArticWrkEvnt* e, bool forward, int count, CArticWrkEvnt** out)
{
    CArticWrk* wrk = NumberedWrk(e);
    if (!wrk || !out) return 0;
    std::int64_t at = static_cast<std::int64_t>(e->GetEvntNo()) + (forward ? 1 : -1);
    return SelNotesNear(*wrk, &at, forward, count, out);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllNextNoteEvnt(CArticWrkEvnt* e)
{
    return NumberNeighbour(e, true, false, 1, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllPrevNoteEvnt(CArticWrkEvnt* e)
{
    return NumberNeighbour(e, false, false, 1, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllNextNumNote(CArticWrkEvnt* e, int k)
{
    CArticWrk* wrk = e ? e->GetWrk() : nullptr;
    CArticWrk::PosArray* cells = wrk ? wrk->GetEvntPosArray() : nullptr;
    // There cannot be more notes than position cells, so a k this large is refused before a
    // pointless walk over the whole model.
    if (!cells || k >= cells->GetSize()) return nullptr;
    return NumberNeighbour(e, true, false, k, NavIsNote);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllPrevNumNote(CArticWrkEvnt* e, int k)
{
    return NumberNeighbour(e, false, false, k, NavIsNote);
}

int CArticWrkUtilNav::GetAllNextNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    if (!list) return 1;
    ListSink sink(list);
    return NumberNeighbours(e, true, false, count, &sink);
}

int CArticWrkUtilNav::GetAllPrevNote(CArticWrkEvnt* e, int count, EvntList* list)
{
    if (!list) return 1;
    ListSink sink(list);
    return NumberNeighbours(e, false, false, count, &sink);
}

// The fired count used by the block queries is kept per block, so it cannot cut short this search,
// which crosses blocks.
CArticWrkEvnt* CArticWrkUtilNav::GetWrkNextProbNote(CArticWrkEvnt* e, int set)
{
    return ProbNeighbour(e, true, true, set);
}

CArticWrkEvnt* CArticWrkUtilNav::GetWrkPrevProbNote(CArticWrkEvnt* e, int set)
{
    return ProbNeighbour(e, false, true, set);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllNextProbNote(CArticWrkEvnt* e, int set)
{
    return ProbNeighbour(e, true, false, set);
}

CArticWrkEvnt* CArticWrkUtilNav::GetAllPrevProbNote(CArticWrkEvnt* e, int set)
{
    return ProbNeighbour(e, false, false, set);
}

// With an earlier note ending at 400 and e starting at 480 there is a rest; an end at 480 or 500
// gives 0. A first note with nothing before it gives 0 as well, so 0 does not prove that the notes
// touch.
std::int64_t CArticWrkUtilNav::GetPrevRest(CArticWrkEvnt* e)
{
    if (!e || !NavIsNote(e)) return 0;
    CArticWrkBlk* blk = e->GetOwner();
    std::int64_t end = 0;
    // The latest end of the earlier notes decides: at or after e's start there is no rest.
    if (!blk || !blk->GetPrevNoteEnd(e, &end) || end >= e->GetTime()) return 0;
    return WrkTime::Sub(e->GetTime(), end);
}

[[gnu::hot]] std::int64_t CArticWrkUtilNav::GetWrkPrevRest(CArticWrkEvnt* e)
{
    if (!e || !NavIsNote(e) || !e->GetOwner()) return 0;
    CArticWrk* wrk = e->GetWrk();
    if (!wrk) return 0;
    // Preset to 0, which stands if the model writes no rest; its return value is not looked at.
    std::int64_t rest = 0;
    wrk->GetWrkPrevRestInEvntPosArray(e->GetEvntNo(), &rest);
    return rest;
}

// Returns 0 on every path, even for a null event or list, so the list alone tells whether anything
// was found.
int CArticWrkUtilNav::GetSameMeasNote(CArticWrkEvnt* e, EvntList* list)
{
    if (!e || !list) return 0;
    CArticWrkBlk* blk = e->GetOwner();
    EvntList* events = blk ? blk->GetEvntList() : nullptr;
    if (!events) return 0;
    std::uint32_t meas = 0;
    e->GetMeas(&meas, nullptr, nullptr);
    // Every note of the block counts, wherever it stands: the block need not be in order.
    for (CArticWrkEvnt* ev : *events) {
        if (!ev || !NavIsNote(ev)) continue;
        std::uint32_t m = 0;
        ev->GetMeas(&m, nullptr, nullptr);
        // When e is a note it matches its own measure and is therefore in the result.
        if (m == meas) list->AddTail(ev);
    }
    return 0;
}

// Covers the whole model instead of one block, and unlike the block form it reports a missing
// event, list, block or model with 1.
int CArticWrkUtilNav::GetSameWrkMeasNote(CArticWrkEvnt* e, EvntList* list)
{
    if (!e || !list || !e->GetOwner()) return 1;
    CArticWrk* wrk = e->GetWrk();
    if (!wrk) return 1;
    std::uint32_t meas = 0;
    e->GetMeas(&meas, nullptr, nullptr);
    wrk->GetSameMeasWrkEvntInEvntPosArray(meas, 1, list);
    return 0;
}

namespace {

// Appends the notes of blk (of note number key unless key < 0; exclude left out) with
// t1 <= time <= t2 in block order. A block known to be in time order is entered at t1 and left
// after t2; otherwise every event is looked at.
int AreaNotes(CArticWrkBlk* blk, CArticWrkEvnt* exclude, std::int64_t t1, std::int64_t t2, int key, EvntList* list)
{
    EvntList* events = blk ? blk->GetEvntList() : nullptr;
    if (!blk || !list) return 1;
    // A block without a list is merely empty and gives 0, while a missing block or result list is
    // an error.
    if (!events) return 0;
    int ordered = 0;
    // GetNext moves p on before any test, so each continue below already stands at the next event.
    for (qv::Position p = blk->GetTimePos(t1, &ordered); p;) {
        CArticWrkEvnt* ev = events->GetNext(p);
        if (!ev) continue;
        if (ev->GetTime() > t2) {
            // In a block not known to be ordered, an event inside the window may still follow a
            // late one, so only that one is skipped.
            if (ordered) break;
            continue;
        }
        // The lower limit is tested again because an unordered block may hold earlier events
        // anywhere.
        if (ev != exclude && NavIsNote(ev) && (key < 0 || ev->GetPost1() == key) && ev->GetTime() >= t1)
            list->AddTail(ev);
    }
    return 0;
}

} // namespace

int CArticWrkUtilNav::GetAreaNote(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* list)
{
    // Key -1 switches the note number filter off.
    return AreaNotes(blk, nullptr, t1, t2, -1, list);
}

int CArticWrkUtilNav::GetAreaNote(CArticWrkBlk* blk, CArticWrkEvnt* exclude, std::int64_t t1, std::int64_t t2,
                                  std::uint8_t note, EvntList* list)
{
    // The unsigned note widens to a non-negative int, so it can never be taken for the -1 that
    // means any key.
    return AreaNotes(blk, exclude, t1, t2, note, list);
}

// Searches by event number across tracks, whereas GetAreaNote reads a single block. An e inside
// the window is listed too if its status is exactly 0x90.
int CArticWrkUtilNav::GetAreaNoteByEvnt(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list)
{
    return AreaList(e, t1, t2, list, true, [](CArticWrkEvnt* ev) { return ev->GetStatus() == 0x90; });
}

int CArticWrkUtilNav::GetAreaPb(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list)
{
    return AreaList(e, t1, t2, list, false, [](CArticWrkEvnt* ev) { return ev->GetStatus() == 0xE0; });
}

int CArticWrkUtilNav::GetAreaCc(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                EvntList* list)
{
    return AreaList(e, t1, t2, list, false, [controller](CArticWrkEvnt* ev) {
        return ev->GetStatus() == 0xB0 && ev->GetPost1() == controller;
    });
}

int CArticWrkUtilNav::GetAreaPbExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found)
{
    return AreaExist(e, t1, t2, found, [](CArticWrkEvnt* ev) { return ev->GetStatus() == 0xE0; });
}

// Stops at the first matching change, so it costs less than collecting a list just to see whether
// it is empty.
int CArticWrkUtilNav::GetAreaCcExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                     int* found)
{
    return AreaExist(e, t1, t2, found, [controller](CArticWrkEvnt* ev) {
        return ev->GetStatus() == 0xB0 && ev->GetPost1() == controller;
    });
}
