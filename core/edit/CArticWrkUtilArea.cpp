/*
 * Deletes or shifts the controller, packed-parameter and pitch-bend events of a closed time
 * window. Each list function supplies a match test to one shared walk, which either removes the
 * matching event or rewrites its value in place. The block versions for packed parameters run the
 * list step first and, for RPN 0/0, apply the same window to the block's pitch-bend range
 * conditions. The walk relies on time order, so a list left unsorted by the wipe at the end must
 * be sorted before it is used here again.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

namespace {

using EvntList = CArticWrkUtil::EvntList;

bool IsPbRangeRpn(std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb)
{
    return kind == 0x20 && msb == 0 && lsb == 0;
}

// The record that selects the conditions in DelCondPos and ShiftCondPos; this function sets
// nothing but the status.
_WRK_EVNT PbRangeRecord()
{
    _WRK_EVNT rec;
    rec.Status = 0x20;
    return rec;
}

// Visits the events of [t1, t2] of a time-ordered list that match takes; the walk stops at the
// first event later than t2. visit returns true to remove and destroy the event.
template <class Match, class Visit>
int WindowWalk(EvntList* list, std::int64_t t1, std::int64_t t2, Match match, Visit visit)
{
    if (!list) return 1;
    bool ordered = false;
    for (qv::Position pos = qv::edit::TimeStart(list, t1, &ordered); pos;) {
        // GetNext moves pos on before the event is looked at, so removing the event at here does
        // not invalidate the walk.
        const qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        // A window with t1 later than t2 matches nothing and still gives 0.
        if (e->GetTime() > t2) break;
        if (e->GetTime() < t1 || !match(e)) continue;
        if (visit(e)) qv::edit::RemoveAndDelete(list, here);
    }
    return 0;
}

template <class Match>
int DelWindow(EvntList* list, std::int64_t t1, std::int64_t t2, Match match)
{
    return WindowWalk(list, t1, t2, match, [](CArticWrkEvnt*) { return true; });
}

// Adds delta to the value field of the matching events, clamped to 0..127.
template <class Match>
int ShiftWindow(EvntList* list, std::int64_t t1, std::int64_t t2, short delta, std::uint8_t _WRK_EVNT::*field,
                Match match)
{
    return WindowWalk(list, t1, t2, match, [delta, field](CArticWrkEvnt* e) {
        _WRK_EVNT rec;
        e->Get(rec);
        // The byte is promoted to int before the sum, so nothing wraps before the clamp: 100 + 40
        // gives 127 and 10 - 20 gives 0.
        rec.*field = static_cast<std::uint8_t>(std::clamp(rec.*field + delta, 0, 127));
        e->Set(rec);
        return false;
    });
}

} // namespace

int CArticWrkUtilArea::DelContCcTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t controller)
{
    return DelWindow(list, t1, t2, [controller](const CArticWrkEvnt* e) {
        return e->GetStatus() == 0xB0 && e->GetPost1() == controller;
    });
}

int CArticWrkUtilArea::DelPackedTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                         std::uint8_t msb, std::uint8_t lsb)
{
    return DelWindow(list, t1, t2, [=](const CArticWrkEvnt* e) {
        return e->GetStatus() == kind && e->GetPost1() == msb && e->GetPost2() == lsb;
    });
}

int CArticWrkUtilArea::DelPbTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2)
{
    return DelWindow(list, t1, t2, [](const CArticWrkEvnt* e) { return e->GetStatus() == 0xE0; });
}

int CArticWrkUtilArea::DelPackedTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                         std::uint8_t msb, std::uint8_t lsb)
{
    if (!blk) return 1;
    const int r = DelPackedTimeArea(blk->GetEvntList(), t1, t2, kind, msb, lsb);
    // A failed list step returns here and leaves the conditions untouched, as does any parameter
    // other than RPN 0/0.
    if (r != 0 || !IsPbRangeRpn(kind, msb, lsb)) return r;
    return blk->DelCondPos(PbRangeRecord(), t1, t2);
}

int CArticWrkUtilArea::ShiftPbEvnt(EvntList* list, std::int64_t t1, std::int64_t t2, short delta)
{
    return WindowWalk(list, t1, t2, [](const CArticWrkEvnt* e) { return e->GetStatus() == 0xE0; },
                      [delta](CArticWrkEvnt* e) {
                          _WRK_EVNT rec;
                          e->Get(rec);
                          // The sum is an int held to the signed 14-bit bend range, so 8000 + 500
                          // ends at 8191.
                          CArticWrkUtil::SetPitchBend(rec, static_cast<short>(std::clamp(
                                                               CArticWrkUtil::GetPitchBend(rec) + delta, -8192, 8191)));
                          e->Set(rec);
                          return false;
                      });
}

int CArticWrkUtilArea::ShiftCcEvnt(EvntList* list, std::uint8_t controller, std::int64_t t1, std::int64_t t2,
                                   short delta)
{
    return ShiftWindow(list, t1, t2, delta, &_WRK_EVNT::Post2, [controller](const CArticWrkEvnt* e) {
        return e->GetStatus() == 0xB0 && e->GetPost1() == controller;
    });
}

int CArticWrkUtilArea::ShiftPackedEvnt(CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
                                       std::int64_t t1, std::int64_t t2, short delta)
{
    if (!blk) return 1;
    const int r = ShiftPackedEvnt(blk->GetEvntList(), kind, msb, lsb, t1, t2, delta);
    if (r != 0 || !IsPbRangeRpn(kind, msb, lsb)) return r;
    return blk->ShiftCondPos(PbRangeRecord(), t1, t2, delta);
}

// Walks back from the tail and gives 0 even without a block, work or list. Note-ons are skipped
// before the time tests, so the walk ends at the first other event earlier than t1. With the
// window 100 to 200, a controller at 150 behind a note at 120 moves to 100 but keeps its place
// behind the note.
int CArticWrkUtilArea::WipeContDataTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2)
{
    EvntList* list = (blk && blk->GetWrk()) ? blk->GetEvntList() : nullptr;
    if (!list) return 0;
    for (qv::Position pos = list->GetTailPosition(); pos;) {
        CArticWrkEvnt* e = list->GetPrev(pos);
        if (!e || e->GetStatus() == 0x90 || e->GetTime() > t2) continue;
        if (e->GetTime() < t1) break;
        e->SetTime(t1, 0);
    }
    return 0;
}
