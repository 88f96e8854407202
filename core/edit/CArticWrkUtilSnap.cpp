// Note-time snapping and event tests of the editing toolkit.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <cstring>

namespace {

using qv::edit::CountSteps;

// The null test comes first so walks can pass entries straight in, and the whole status byte must
// match, so 0x91 does not count as a note.
bool SnapIsNote(const CArticWrkEvnt* e) { return e && e->GetStatus() == 0x90; }

// Distance of a candidate at d from t under mode; false when the mode does not accept it.
bool Accept(std::uint8_t mode, std::int64_t d, std::int64_t* dist)
{
    // d is candidate minus t, so a negative d lies before t. dist is written even on refusal (mode
    // 1 with d = 5 stores -5), so callers may read it only after true.
    switch (mode) {
    case 0: *dist = d < 0 ? -d : d; return true;
    case 1: *dist = -d; return d <= 0;
    case 2:
    case 3: *dist = d; return d >= 0;
    case 10: *dist = d < 0 ? -d : d; return d != 0;
    case 11: *dist = -d; return d < 0;
    case 12:
    case 13: *dist = d; return d > 0;
    default: return false;
    }
}

// Note starts of a block's own time-ordered list: the nearest start accepted by any mode is the
// last start before t, a start at t or the first start after t, so only the notes next to t are
// looked at (from the block's time index); the later of equals wins, as in the whole walk.
// False in *ordered when the list cannot answer so.
bool NearestStartInOrder(CArticWrkUtil::EvntList* list, std::int64_t t, std::uint8_t mode, std::int64_t* out,
                         bool* ordered)
{
    // first splits the list: entries before it are taken as earlier than t, entries from it on as
    // at or after t. A null first means nothing lies at or after t, so the backward walk starts at
    // the tail.
    const qv::Position first = qv::edit::TimeStart(list, t, ordered);
    if (!*ordered) return false;
    std::int64_t visited = 0;
    std::int64_t candidates[3];
    int count = 0;
    qv::Position pos = first;
    // GetPrev returns the entry at pos and then steps back; the discarded result is first itself,
    // which belongs to the forward walk.
    if (pos) list->GetPrev(pos);
    else pos = list->GetTailPosition();
    while (pos) {
        const CArticWrkEvnt* e = list->GetPrev(pos);
        ++visited;
        if (!SnapIsNote(e)) continue;
        candidates[count++] = e->GetTime();
        break;
    }
    bool atT = false;
    for (pos = first; pos;) {
        const CArticWrkEvnt* e = list->GetNext(pos);
        ++visited;
        if (!SnapIsNote(e)) continue;
        if (e->GetTime() == t) {
            // Notes sharing time t add one candidate between them. With one start before t and one
            // after, that keeps count within the three slots.
            if (!atT) candidates[count++] = t;
            atT = true;
            // The walk goes on past t because modes 10, 12 and 13 refuse a distance of 0 and need
            // the next later start.
            continue;
        }
        candidates[count++] = e->GetTime();
        break;
    }
    CountSteps(list, visited);
    bool found = false;
    std::int64_t best = 0;
    for (int i = 0; i < count; ++i) {
        std::int64_t dist = 0;
        if (!Accept(mode, candidates[i] - t, &dist)) continue;
        // Candidates were gathered in ascending time, so <= lets the later one win a tie: starts
        // 100 and 300 seen from 200 under mode 0 are both 100 away, and 300 is taken.
        if (!found || dist <= best) {
            found = true;
            best = dist;
            *out = candidates[i];
        }
    }
    return found;
}

// The nearest note start (ends: end) accepted by mode, walking from the tail so that the later
// of equals wins; false when there is none.
bool Nearest(CArticWrkUtil::EvntList* list, std::int64_t t, std::uint8_t mode, bool ends, std::int64_t* out)
{
    // Accept treats 3 and 13 like 2 and 12, so end searches have to turn them away here.
    if (ends && (mode == 3 || mode == 13)) return false;  // start modes only
    if (!ends) {
        bool ordered = false;
        const bool found = NearestStartInOrder(list, t, mode, out, &ordered);
        // An ordered answer is final even when nothing was found. End searches never take this
        // shortcut, since gate times differ and ends need not follow the order of starts.
        if (ordered) return found;
    }
    bool found = false;
    std::int64_t best = 0;
    CountSteps(list, list->GetCount());
    for (qv::Position pos = list->GetTailPosition(); pos;) {
        const CArticWrkEvnt* e = list->GetPrev(pos);
        if (!SnapIsNote(e)) continue;
        const std::int64_t at = ends ? e->GetTime() + e->GetGateTime() : e->GetTime();
        std::int64_t dist = 0;
        if (!Accept(mode, at - t, &dist)) continue;
        // Here the walk runs from the tail, so a strict < is what keeps the later of two equals.
        if (!found || dist < best) {
            found = true;
            best = dist;
            *out = at;
        }
    }
    return found;
}

} // namespace

std::int64_t CArticWrkUtilSnap::GetNearNoteOnTime(EvntList* list, std::int64_t t, std::uint8_t mode)
{
    int found = 0;
    return GetNearNoteOnTime2(list, t, mode, &found);
}

std::int64_t CArticWrkUtilSnap::GetNearNoteOnTime2(EvntList* list, std::int64_t t, std::uint8_t mode, int* found)
{
    if (!list) return t;
    std::int64_t at = 0;
    if (Nearest(list, t, mode, false, &at)) {
        if (found) *found = 1;
        return at;
    }
    // With notes 100-200 and 300-400, mode 2 at 350 has no later start and gives the end 400. Mode
    // 12 also passes 2, so an end exactly at t is accepted; if no end fits either, the result is
    // t.
    if (mode == 2 || mode == 12) return GetNearNoteOffTime2(list, t, 2, found);
    if (mode == 3 || mode == 13) return kNoTime;
    return t;
}

std::int64_t CArticWrkUtilSnap::GetNearNoteOffTime(EvntList* list, std::int64_t t, std::uint8_t mode)
{
    int found = 0;
    return GetNearNoteOffTime2(list, t, mode, &found);
}

std::int64_t CArticWrkUtilSnap::GetNearNoteOffTime2(EvntList* list, std::int64_t t, std::uint8_t mode, int* found)
{
    if (!list) return t;
    std::int64_t at = 0;
    if (Nearest(list, t, mode, true, &at)) {
        if (found) *found = 1;
        return at;
    }
    // The strict search failed, so an end exactly at t may still serve: an end at 400 is refused
    // by mode 12 at t = 400 but taken by mode 2. Mode 2 does not recurse again.
    if (mode == 12) return GetNearNoteOffTime2(list, t, 2, found);
    return t;
}

int CArticWrkUtilSnap::GetNearNoteTime(CArticWrkBlk* blk, std::uint8_t mode, std::int64_t* t)
{
    int found = 0;
    return GetNearNoteTime2(blk, mode, t, &found);
}

int CArticWrkUtilSnap::GetNearNoteTime2(CArticWrkBlk* blk, std::uint8_t mode, std::int64_t* t, int* found)
{
    int dummy = 0;
    if (!found) found = &dummy;
    *found = 0;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list || !t) return 1;
    // mode % 100: which search (start or end) with which start / end mode.
    struct Snap {
        bool ends;
        std::uint8_t mode;
    };
    Snap snap{};
    switch (mode % 100) {
    case 0: snap = {false, 0}; break;
    case 1: snap = {false, 2}; break;
    case 2: snap = {true, 0}; break;
    case 3: snap = {false, 3}; break;
    case 4: snap = {true, 2}; break;
    case 10: snap = {false, 10}; break;
    case 11: snap = {false, 12}; break;
    case 12: snap = {true, 10}; break;
    case 13: snap = {false, 13}; break;
    case 14: snap = {true, 12}; break;
    // An unlisted remainder leaves before the condition step too, so mode 105 keeps t and reports
    // found 0.
    default: return 0;
    }
    *t = snap.ends ? GetNearNoteOffTime2(list, *t, snap.mode, found)
                   : GetNearNoteOnTime2(list, *t, snap.mode, found);
    // From here only the condition counts; a note taken above no longer sets found. The search
    // starts at the snapped time, so the result can lie before the caller's t: mode 102 at 2000
    // snaps to the end 400 and then finds a condition at 1920.
    if (mode / 100 != 0) {
        *found = 0;
        _WRK_EVNT expr;
        expr.Status = 0xB0;
        expr.Post1 = 11;
        std::int32_t time = 0;
        if (blk->GetNextCondPos(expr, *t, nullptr, &time) == 0) {
            *t = time < 0 ? 0 : time;
            *found = 1;
        } else {
            *t = kNoTime;
        }
    }
    return 0;
}

int CArticWrkUtilSnap::CheckNoteEvnt(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, int reset, int* flags)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list || !flags) return 1;
    // Without a reset the bits accumulate, which lets CheckNoteWrkEvnt gather them over many
    // blocks.
    if (reset != 0) *flags = 0;
    for (const CArticWrkEvnt* e : *list) {
        if (!e) continue;
        // This relies on time order, and it also gives bit 1 its upper limit: a start past t2
        // never reaches the test below.
        if (e->GetTime() > t2) break;
        if (!SnapIsNote(e)) continue;
        const std::int64_t start = e->GetTime();
        // The end is limited to the greatest time, so a note starting 100 before it with gate 1000
        // does not wrap round to an early end.
        const std::int64_t end = WrkTime::End(start, e->GetGateTime());
        if (start >= t1) *flags |= 1;
        if (t1 <= end && end <= t2) *flags |= 2;
        // Both comparisons are strict: a note 0-960 over the window 240-480 sets 4, while one
        // starting exactly at 240 and ending at 960 sets only 1.
        if (start < t1 && end > t2) *flags |= 4;
    }
    return 0;
}

int CArticWrkUtilSnap::CheckNoteWrkEvnt(CArticWrk* wrk, std::int64_t t1, std::int64_t t2, int* flags)
{
    if (flags) *flags = 0;
    CArticWrk::TrkList* tracks = wrk ? wrk->GetTrkList() : nullptr;
    if (!tracks || !flags) return 1;
    // Stays 1 when no selected track holds a block, with flags left at 0.
    int result = 1;
    for (CArticWrkTrk* trk : *tracks) {
        if (!trk || trk->GetSelTrk() == 0) continue;
        for (int i = 0; i < trk->GetCount(); ++i)
            if (CArticWrkBlk* blk = trk->Get(i)) result = CheckNoteEvnt(blk, t1, t2, 0, flags);
    }
    return result;
}

namespace {

// The shared walk of the three list checks: the first entry must be a registered note-on;
// every further non-null entry must be one too and pass same(first, entry).
template <class Same>
int CheckNotes(CArticWrk* wrk, CArticWrkUtil::EvntList* list, Same same)
{
    if (!wrk || !list || list->IsEmpty()) return 1;
    CArticWrkEvnt* first = list->GetHead();
    // Registration is tested before the status, so an entry's fields are read only once wrk knows
    // it. The loop below keeps the same order.
    if (!first || !wrk->IsEvntPos(first) || !SnapIsNote(first)) return 1;
    for (CArticWrkEvnt* e : *list) {
        if (!e || e == first) continue;
        if (!wrk->IsEvntPos(e) || !SnapIsNote(e) || !same(first, e)) return 1;
    }
    return 0;
}

} // namespace

int CArticWrkUtilSnap::CheckSameNoteNo(CArticWrk* wrk, EvntList* list)
{
    return CheckNotes(wrk, list, [](CArticWrkEvnt* a, CArticWrkEvnt* b) { return a->GetPost1() == b->GetPost1(); });
}

int CArticWrkUtilSnap::CheckSameBlk(CArticWrk* wrk, EvntList* list)
{
    return CheckNotes(wrk, list, [](CArticWrkEvnt* a, CArticWrkEvnt* b) { return a->GetOwner() == b->GetOwner(); });
}

int CArticWrkUtilSnap::CheckAllNoteEvnt(CArticWrk* wrk, EvntList* list)
{
    if (!wrk || !list) return 1;
    // Null entries alone do not pass: at least one note must be seen. Unlike CheckNotes, a null
    // first entry is simply skipped.
    bool any = false;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (!wrk->IsEvntPos(e) || !SnapIsNote(e)) return 1;
        any = true;
    }
    return any ? 0 : 1;
}

int CArticWrkUtilSnap::CheckSameWrkBlk(EvntList* list, int notesOnly)
{
    if (!list || list->IsEmpty()) return 1;
    const CArticWrkBlk* blk = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e || (notesOnly != 0 && !SnapIsNote(e))) return 1;
        // The first entry's owner becomes the reference for the rest; an entry without an owner
        // fails.
        if (!blk) blk = e->GetOwner();
        if (!blk || e->GetOwner() != blk) return 1;
    }
    return 0;
}

int CArticWrkUtilSnap::CompareEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b)
{
    if (!a || !b) return 1;
    if (a->GetTime() != b->GetTime()) return 1;
    const bool post12 = a->GetPost1() == b->GetPost1() && a->GetPost2() == b->GetPost2();
    switch (a->GetStatus()) {
    case 0x10:
    case 0x20:
    case 0xB0:
    case 0xD0:
    case 0xE0: return post12 ? 0 : 1;
    case 0x30: return post12 && a->GetPost3() == b->GetPost3() ? 0 : 1;
    case 0x90: return post12 && a->GetGateTime() == b->GetGateTime() ? 0 : 1;
    // Post2 is left out here, so two 0xC0 events with Post1 5 and Post2 1 and 2 compare as equal.
    case 0xA0:
    case 0xC0: return a->GetPost1() == b->GetPost1() ? 0 : 1;
    case 0xF0:
    case 0xFF: {
        std::uint8_t typeA = 0;
        std::uint8_t typeB = 0;
        std::uint8_t* dataA = nullptr;
        std::uint8_t* dataB = nullptr;
        const std::uint32_t lenA = a->GetMeta(&typeA, &dataA);
        const std::uint32_t lenB = b->GetMeta(&typeB, &dataB);
        // Lengths must agree before the memcmp, which reads lenA bytes from both. Missing data on
        // either side counts as different.
        if (!dataA || !dataB || typeA != typeB || lenA != lenB) return 1;
        return std::memcmp(dataA, dataB, lenA) == 0 ? 0 : 1;
    }
    // A status not listed compares as different, even for an event against itself.
    default: return 1;
    }
}

int CArticWrkUtilSnap::IsCopyEvnt(CArticWrkEvnt* e, std::uint32_t part, std::uint32_t port)
{
    if (!e) return 0;
    const std::uint8_t status = e->GetStatus();
    if ((status >= 0x10 && status <= 0x3F) || (status >= 0xB0 && status <= 0xCF)) return 1;
    if (status != 0xF0) return 0;
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetSys(&data);
    // Seven bytes are required although only the first five are read, so a six-byte message is
    // refused even if its head and part match.
    if (!data || len < 7) return 0;
    const bool head = data[0] == 0x43 && data[1] == 0x10 && data[2] == 0x4C && (data[3] == 0x08 || data[3] == 0x0A);
    // Part and port share one byte: part 2 on port 1 gives 2 + 16 = 0x12, so a message carrying
    // 0x12 does not match part 2 on port 0.
    return head && data[4] == static_cast<std::uint8_t>(part + 16 * port) ? 1 : 0;
}
