/*
 * Answers which controller value, pitch bend, bend range or voice is in force at a time, and how a
 * curve runs over a span. Some answers come from the conditions of a block, others from the events
 * themselves. Event queries either scan a time-ordered list or start at a given event and walk
 * event numbers, forward first and then back. The span queries collect their events through
 * CArticWrkUtil and begin with the value in force at t1, so a span without events still has a
 * level.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"
#include "edit/WrkNumberWalk.h"

#include "base/Numbers.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

using EvntList = CArticWrkUtil::EvntList;
using qv::edit::LastBefore;
using qv::edit::WalkNumbers;

bool IsCc(const CArticWrkEvnt* e, std::uint8_t controller)
{
    return e->GetStatus() == 0xB0 && e->GetPost1() == controller;
}

bool IsPb(const CArticWrkEvnt* e) { return e->GetStatus() == 0xE0; }

// Joins two 7-bit halves, the low one in Post1, and moves the centre to 0. Post1 0 with Post2 64
// gives 8192 - 8192 = 0; 127 with 127 gives 8191, and 0 with 0 gives -8192.
short PbValue(const CArticWrkEvnt* e)
{
    return static_cast<short>(((e->GetPost2() & 0x7F) << 7 | (e->GetPost1() & 0x7F)) - 8192);
}

// The part parameter message 43 1n 4C 08 pp xx vv; null when e is none.
const std::uint8_t* PartSysEx(const CArticWrkEvnt* e, bool anyDevice)
{
    if (e->GetStatus() != 0xF0) return nullptr;
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetSys(&data);
    // The length check covers data[5] and data[6], which callers read without a check of their
    // own.
    if (!data || len < 7 || data[0] != 0x43 || data[2] != 0x4C || data[3] != 0x08) return nullptr;
    // With anyDevice the low half of the second byte is ignored, so 10 to 1F pass; otherwise only
    // 10 does.
    if (anyDevice ? (data[1] & 0xF0) != 0x10 : data[1] != 0x10) return nullptr;
    return data;
}

// Search around e in event-number order: e itself, then forward while events lie before t
// (the last match wins), else backward to the first match before it. atOrBefore lets e itself
// and the backward match lie exactly at t; forward, an event at t always ends the walk.
template <class Match>
CArticWrkEvnt* AroundEvnt(CArticWrkEvnt* e, std::int64_t t, bool atOrBefore, Match match)
{
    if (!e || !e->GetOwner() || !e->GetOwner()->GetEvntList() || !e->GetWrk()) return nullptr;
    auto before = [t, atOrBefore](const CArticWrkEvnt* ev) {
        return atOrBefore ? ev->GetTime() <= t : ev->GetTime() < t;
    };
    // With matches at 0, 10 and 20 and e at 10, t = 25 moves on to 20. For t = 5, e is too late
    // and the forward walk ends at 20, so the backward walk returns the match at 0.
    CArticWrkEvnt* found = (match(e) && before(e)) ? e : nullptr;
    WalkNumbers(e, true, false, [&](CArticWrkEvnt* ev) {
        if (ev->GetTime() >= t) return false;
        if (match(ev)) found = ev;
        return true;
    });
    // A match at e or after it lies nearer to t than one before e, so the backward walk runs only
    // when there is none.
    if (found) return found;
    WalkNumbers(e, false, false, [&](CArticWrkEvnt* ev) {
        if (match(ev) && before(ev)) found = ev;
        return !found;
    });
    return found;
}

short Cents(CArticWrkEvnt* e)
{
    // The range is read at the bend's own time, not at the time of the query. With a range of 2
    // semitones, a bend of 4096 gives 2 * 0.5 * 100 = 100 cents.
    const double range = CArticWrkUtil::GetPbRangeWrk(e->GetOwner(), e->GetTime());
    return static_cast<short>(qv::Numbers::TruncToInt32(range * (PbValue(e) / 8192.0) * 100.0));
}

} // namespace

std::int32_t CArticWrkUtilLevel::GetPbRange(CArticWrkBlk* blk, std::int64_t t)
{
    if (!blk) return 2;
    _WRK_EVNT rec;
    rec.Status = 0x20;
    // Preset so that the default of 2 stands when no condition supplies a range.
    std::int32_t range = 2;
    blk->GetCondPos(rec, t, &range, nullptr, nullptr);
    return range;
}

std::int32_t CArticWrkUtilLevel::GetPitchSft(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones)
{
    if (!blk) return 0;
    const std::int32_t r = GetPbRange(blk, t);
    // A range of 0 cannot express a shift, and the division below needs a non-zero r.
    if (r == 0) return 0;
    // Upward bends reach 8191 and downward ones -8192, hence two factors; the half rounds away
    // from zero. With r = 2, +2 gives 8191, -2 gives -8192 and +1 gives 4096, while +3 gives
    // 12287, beyond what a bend event can hold.
    const double v = semitones >= 0 ? std::trunc(8191.0 / r * semitones + 0.5) : std::trunc(8192.0 / r * semitones - 0.5);
    return qv::Numbers::TruncToInt32(v);
}

void CArticWrkUtilLevel::GetVoice(CArticWrkBlk* blk, std::int64_t t, std::uint8_t* msb, std::uint8_t* lsb,
                                  std::uint8_t* program)
{
    std::int32_t v[3] = {0, 0, 0};
    if (blk) {
        _WRK_EVNT rec;
        rec.Status = 0x30;
        blk->GetCondPos(rec, t, &v[0], &v[1], &v[2]);
    }
    if (msb) *msb = static_cast<std::uint8_t>(v[0]);
    if (lsb) *lsb = static_cast<std::uint8_t>(v[1]);
    if (program) *program = static_cast<std::uint8_t>(v[2]);
}

std::int64_t CArticWrkUtilLevel::GetEndTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t status,
                                            std::uint8_t controller)
{
    if (!blk || status != 0xB0 || controller != 11 || !blk->GetCond()) return kNoTime;
    CArticWrkEvnt* next = nullptr;
    if (blk->GetCond()->GetNextEvntExpr(t, &next) != 0 || !next) return kNoTime;
    // The condition's own tick already belongs to the next section: one at 480 gives 479. The
    // lower bound keeps a condition at 0 from giving -1.
    return std::max<std::int64_t>(next->GetTime() - 1, 0);
}

short CArticWrkUtilLevel::GetPbRangeWrk(CArticWrkBlk* blk, std::int64_t t)
{
    short range = 2;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return range;
    // 127/127 selects no parameter, so a data entry before any selection leaves the range alone.
    std::uint8_t rpnMsb = 127;
    std::uint8_t rpnLsb = 127;
    bool nrpn = false;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        // Leaving the loop here relies on the list being in time order; events exactly at t still
        // count.
        if (e->GetTime() > t) break;
        const std::uint8_t status = e->GetStatus();
        if (status == 0xB0) {
            switch (e->GetPost1()) {
            // Controllers 101 and 100 select a registered parameter and 99 and 98 a non-registered
            // one, and data entry goes to whichever kind was selected last. After 101 = 0 and 100
            // = 0, a 6 = 12 sets the range to 12; after a following 99, a 6 = 5 leaves it at 12.
            case 101: rpnMsb = e->GetPost2(); nrpn = false; break;
            case 100: rpnLsb = e->GetPost2(); nrpn = false; break;
            case 98:
            case 99: nrpn = true; break;
            case 6:
                if (rpnMsb == 0 && rpnLsb == 0 && !nrpn) range = e->GetPost2();
                break;
            default: break;
            }
        } else if (status == 0x20 && e->GetPost1() == 0 && e->GetPost2() == 0) {
            // The packed event carries the parameter number and the value together, so it neither
            // needs nor changes the selection tracked above.
            range = e->GetPost3();
        } else if (const std::uint8_t* data = PartSysEx(e, false); data && data[5] == 0x23) {
            // The value byte is centred on 64: 76 means 12 semitones.
            range = static_cast<short>(data[6] - 64);
        }
    }
    return range;
}

short CArticWrkUtilLevel::GetPbRangeWrk(CArticWrkEvnt* e, std::int64_t t)
{
    return GetPbRangeWrk(e ? e->GetOwner() : nullptr, t);
}

short CArticWrkUtilLevel::GetPbLevel(EvntList* list, std::int64_t t)
{
    if (!list) return 0;
    const CArticWrkEvnt* last = LastBefore(list, t, true, IsPb);
    return last ? PbValue(last) : 0;
}

short CArticWrkUtilLevel::GetPbLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t inCents)
{
    CArticWrkEvnt* found = AroundEvnt(e, t, true, IsPb);
    if (!found) return 0;
    // Both forms describe the same event; the cents also depend on the range in its block.
    return inCents ? Cents(found) : PbValue(found);
}

short CArticWrkUtilLevel::GetContCcLevel(EvntList* list, std::int64_t t, std::uint8_t controller)
{
    const CArticWrkEvnt* last =
        list ? LastBefore(list, t, true, [controller](const CArticWrkEvnt* e) { return IsCc(e, controller); })
             : nullptr;
    return last ? last->GetPost2() : CArticUtil::GetDefaultContVal(controller);
}

std::uint8_t CArticWrkUtilLevel::GetContCcLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller)
{
    // Goes through the strict search, so a change exactly at t does not count here, whereas the
    // list overload counts it.
    const CArticWrkEvnt* found = GetFrontContCcEvnt(e, t, controller);
    return found ? found->GetPost2() : CArticUtil::GetDefaultContVal(controller);
}

CArticWrkEvnt* CArticWrkUtilLevel::GetFrontContCcEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller)
{
    CArticWrkEvnt* found = nullptr;
    GetFrontContCcEvnts(e, t, &controller, 1, &found);
    return found;
}

void CArticWrkUtilLevel::GetFrontContCcEvnts(CArticWrkEvnt* e, std::int64_t t, const std::uint8_t* controllers,
                                             int count, CArticWrkEvnt** out)
{
    // AroundEvnt for every controller at once: the forward walk stops at the same event for
    // all; the backward part comes from the model's index of controller changes.
    for (int i = 0; i < count; ++i) out[i] = nullptr;
    if (!e || !e->GetOwner() || !e->GetOwner()->GetEvntList() || !e->GetWrk()) return;
    auto take = [&](CArticWrkEvnt* ev) {
        if (ev->GetStatus() != 0xB0) return;
        // The loop runs on after a match, so a controller listed twice fills both of its slots.
        for (int i = 0; i < count; ++i)
            if (ev->GetPost1() == controllers[i]) out[i] = ev;
    };
    // e is taken before the walk, so any later change below t overwrites it.
    if (e->GetTime() < t) take(e);
    WalkNumbers(e, true, false, [&](CArticWrkEvnt* ev) {
        if (ev->GetTime() >= t) return false;
        take(ev);
        return true;
    });
    // Only slots still empty look backward, since a change found at e or after it takes precedence
    // over an earlier one.
    for (int i = 0; i < count; ++i)
        if (!out[i]) out[i] = e->GetWrk()->GetPrevCcInEvntPosArray(e->GetEvntNo(), t, controllers[i]);
}

std::uint8_t CArticWrkUtilLevel::GetFrontContVal(EvntList* list, std::int64_t t, std::uint8_t controller)
{
    // A null list gives 0, whereas a list without a match gives the controller's default.
    if (!list) return 0;
    const CArticWrkEvnt* last =
        LastBefore(list, t, false, [controller](const CArticWrkEvnt* e) { return IsCc(e, controller); });
    return last ? last->GetPost2() : CArticUtil::GetDefaultContVal(controller);
}

std::uint8_t CArticWrkUtilLevel::GetFrontPackedVal(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                                   std::uint8_t lsb)
{
    if (!list) return 0;
    const CArticWrkEvnt* last = LastBefore(list, t, false, [=](const CArticWrkEvnt* e) {
        // Post1 and Post2 together name the parameter and Post3 holds its value, so all three of
        // kind, msb and lsb must agree.
        return e->GetStatus() == kind && e->GetPost1() == msb && e->GetPost2() == lsb;
    });
    return last ? last->GetPost3() : CArticUtil::GetDefaultPackedVal(kind, msb, lsb);
}

CArticWrkEvnt* CArticWrkUtilLevel::GetFrontVoiceEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t which)
{
    return AroundEvnt(e, t, false, [which](const CArticWrkEvnt* ev) {
        switch (ev->GetStatus()) {
        case 0xB0: return (which == 0 && ev->GetPost1() == 0) || (which == 1 && ev->GetPost1() == 32);
        // A packed voice event sets bank and program at once, so it answers each of the three
        // questions.
        case 0x30: return which <= 2;
        case 0xC0: return which == 2;
        default: break;
        }
        const std::uint8_t* data = PartSysEx(ev, true);
        // The parameter byte is 1 for the bank MSB, 2 for the LSB and 3 for the program, one above
        // which.
        return data && which <= 2 && data[5] == which + 1;
    });
}

int CArticWrkUtilLevel::CheckSameTimeEvnt(EvntList* list, std::int64_t t, std::uint8_t status, std::uint8_t key,
                                          std::int32_t* level, CArticWrkEvnt** out)
{
    if (!list) return 0;
    // This is the level reported when no matching event comes before t; only controllers have a
    // default other than 0.
    std::int32_t value = status == 0xB0 ? CArticUtil::GetDefaultContVal(key) : 0;
    CArticWrkEvnt* same = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e || e->GetStatus() != status || e->GetPost1() != key) continue;
        if (e->GetTime() > t) break;
        if (e->GetTime() == t) {
            // Stops before value is updated, so *level stays the value before t. With 100 at 0 and
            // 50 at 480, a query at 480 returns 1, *level 100 and the event at 480.
            same = e;
            break;
        }
        value = status == 0xE0 ? PbValue(e) : e->GetPost2();
    }
    if (level) *level = value;
    if (out) *out = same;
    return same ? 1 : 0;
}

int CArticWrkUtilLevel::CheckSameTimeMetaEvnt(EvntList* list, std::int64_t t, std::uint8_t status,
                                              std::uint8_t metaType, CArticWrkEvnt** out)
{
    if (!list) return 0;
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e || e->GetStatus() != status || e->GetMetaType() != metaType) continue;
        if (e->GetTime() > t) break;
        // Kept even when it lies before t, so *out may be set although the result is 0; the caller
        // must look at the result to tell the two apart.
        last = e;
        if (e->GetTime() == t) break;
    }
    if (out) *out = last;
    return last && last->GetTime() == t ? 1 : 0;
}

int CArticWrkUtilLevel::GetAreaCcMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                        int* found, double* max, double* min)
{
    int f = 0;
    // Without a block or model these stay as they are: the result is 1 and the maximum lies below
    // the minimum.
    double hi = -1.0;
    double lo = 128.0;
    int r = 1;
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    if (blk && e->GetWrk()) {
        // Starting from the value at t1 makes the extent include what the span inherits. A level
        // of 100 followed by 80 and 120 gives 80 to 120; with no events both ends are 100 and
        // *found is 0.
        hi = lo = GetContCcLevel(blk->GetEvntList(), t1, controller);
        EvntList area;
        CArticWrkUtil::GetAreaCc(e, t1, t2, controller, &area);
        for (CArticWrkEvnt* ev : area) {
            f = 1;
            hi = std::max<double>(hi, ev->GetPost2());
            lo = std::min<double>(lo, ev->GetPost2());
        }
        r = (hi > 127.0 || lo < 0.0) ? 1 : 0;
    }
    if (found) *found = f;
    if (max) *max = hi;
    if (min) *min = lo;
    return r;
}

int CArticWrkUtilLevel::GetAreaPbMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found, double* max,
                                        double* min)
{
    int f = 0;
    double hi = -25.0;
    double lo = 25.0;
    int r = 1;
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    if (blk && e->GetWrk()) {
        // GetPbLevel returns whole cents, so the starting value is in hundredths of a semitone,
        // while the events below keep their full fraction.
        hi = lo = GetPbLevel(e, t1, 1) / 100.0;
        EvntList area;
        CArticWrkUtil::GetAreaPb(e, t1, t2, &area);
        for (CArticWrkEvnt* ev : area) {
            f = 1;
            // Uses the range at the event's own time and block: 4096 under a range of 12 is 6
            // semitones.
            const double v = PbValue(ev) / 8192.0 * GetPbRangeWrk(ev->GetOwner(), ev->GetTime());
            hi = std::max(hi, v);
            lo = std::min(lo, v);
        }
        // The accepted span is 24 semitones either way, so a full downward bend under a range of
        // 48 gives 1, with the extent still filled in.
        r = (hi > 24.0 || lo < -24.0) ? 1 : 0;
    }
    if (found) *found = f;
    if (max) *max = hi;
    if (min) *min = lo;
    return r;
}

namespace {

// Direction of a curve from its value at t1 through the collected events (sorted by time).
template <class Value>
int Direction(EvntList& area, double previous, int* direction, Value value)
{
    // 3 means no movement yet; the first change fixes 1 or 2, and a later opposite step turns it
    // into 0. From 64, the values 64, 70, 70, 80 give 1, because equal neighbours change nothing,
    // and a further 75 gives 0.
    int d = 3;
    for (CArticWrkEvnt* ev : area) {
        const double v = value(ev);
        if (d == 3) {
            if (v > previous) d = 1;
            else if (v < previous) d = 2;
        } else if ((d == 1 && v < previous) || (d == 2 && v > previous)) {
            d = 0;
        }
        // Once both directions have been seen, no later event can alter the answer.
        if (d == 0) break;
        previous = v;
    }
    if (direction) *direction = d;
    return 0;
}

} // namespace

int CArticWrkUtilLevel::GetAreaPbNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* direction)
{
    if (direction) *direction = 3;
    EvntList area;
    int r = CArticWrkUtil::GetAreaPb(e, t1, t2, &area);
    // Direction compares neighbours, so events gathered from several tracks must first be in time
    // order.
    if (r == 0) r = SortByTime(&area);
    // On failure *direction stays 3, the same as for a flat curve, so only the result tells them
    // apart.
    if (r != 0) return r;
    // Each bend counts at the range of its own block (the area spans every track).
    CArticWrkBlk* blk = e->GetOwner();
    // The range comes from the block's conditions here, unlike GetAreaPbMaxMin, which derives it
    // from the events. Scaling both sides to semitones makes bends under different ranges
    // comparable: 8191 under 2 is lower than 4096 under 12.
    const double start = GetPbLevel(blk ? blk->GetEvntList() : nullptr, t1) * (GetPbRange(blk, t1) / 8192.0);
    return Direction(area, start, direction, [](const CArticWrkEvnt* ev) {
        return PbValue(ev) * (GetPbRange(ev->GetOwner(), ev->GetTime()) / 8192.0);
    });
}

int CArticWrkUtilLevel::GetAreaCcNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                          int* direction)
{
    if (direction) *direction = 3;
    EvntList area;
    int r = CArticWrkUtil::GetAreaCc(e, t1, t2, controller, &area);
    if (r == 0) r = SortByTime(&area);
    if (r != 0) return r;
    CArticWrkBlk* blk = e->GetOwner();
    // A change exactly at t1 is already part of this starting value, so meeting it again in the
    // span counts as no movement if it is the only one there.
    const double start = GetContCcLevel(blk ? blk->GetEvntList() : nullptr, t1, controller);
    return Direction(area, start, direction, [](const CArticWrkEvnt* ev) { return double(ev->GetPost2()); });
}
