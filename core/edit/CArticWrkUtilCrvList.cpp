/*
 * Reshapes lists of controller and pitch-bend events: scales their values, stretches or shifts
 * their times, repeats a pattern and adds events at the edges. Value changes pass through
 * ScaleEvnt, which takes the record out of the event, lets ScaleRecord change it and writes it
 * back. Functions that use the head or tail as the first or last event rely on the list being in
 * time order. RepEvntList and ExpsEvntList measure times from 0, whereas TimeMagEvntList measures
 * from the first event. Repetition replaces the list's contents with new copies, so event pointers
 * held from before must not be used afterwards.
 */
#include "edit/CArticWrkUtil.h"

#include "base/Numbers.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

using EvntList = CArticWrkUtil::EvntList;

// The low nibble is ignored, so 0xB0 to 0xBF all count; IsPatternEvnt below compares the whole
// status instead.
bool IsCcStatus(std::uint8_t s) { return (s & 0xF0) == 0xB0; }
bool IsPbStatus(std::uint8_t s) { return (s & 0xF0) == 0xE0; }

// a + f x v rounded half away from zero (up for controllers in plain mode), clamped.
void ScaleRecord(_WRK_EVNT& rec, double f, int a, std::uint8_t mode)
{
    // A record that is neither controller nor pitch bend passes through unchanged.
    if (IsCcStatus(rec.Status)) {
        if (mode == 1) {
            // Scaling works on the distance from 64, so 64 itself stays put when a is 0: Post2 32
            // with f 1.5 gives -32, then -48, then 16. The clamp comes before the cast to a byte,
            // which would otherwise wrap.
            const int d = rec.Post2 - 64;
            const double w = a + (d >= 0 ? std::trunc(f * d + 0.5) : std::trunc(f * d - 0.5));
            rec.Post2 = static_cast<std::uint8_t>(qv::Numbers::TruncToInt32(std::clamp(w, -64.0, 63.0)) + 64);
        } else {
            const double w = a + std::trunc(f * rec.Post2 + 0.5);
            rec.Post2 = static_cast<std::uint8_t>(qv::Numbers::TruncToInt32(std::clamp(w, 0.0, 127.0)));
        }
    } else if (IsPbStatus(rec.Status)) {
        const int p = CArticWrkUtil::GetPitchBend(rec);
        const double w = a + (p >= 0 ? std::trunc(f * p + 0.5) : std::trunc(f * p - 0.5));
        CArticWrkUtil::SetPitchBend(rec, static_cast<short>(qv::Numbers::TruncToInt32(std::clamp(w, -8192.0, 8191.0))));
    }
}

void ScaleEvnt(CArticWrkEvnt* e, double f, int a, std::uint8_t mode)
{
    if (!e) return;
    _WRK_EVNT rec;
    e->Get(rec);
    ScaleRecord(rec, f, a, mode);
    e->Set(rec);
}

// A copy of src without owner, number or list position.
CArticWrkEvnt* Copy(const CArticWrkEvnt* src)
{
    CArticWrkEvnt* e = new (std::nothrow) CArticWrkEvnt();
    if (e) *e = *src;
    return e;
}

// The controller number counts only for status 0xB0. e must not be null; both callers test it
// first.
bool IsPatternEvnt(const CArticWrkEvnt* e, std::uint8_t status, std::uint8_t controller)
{
    return e->GetStatus() == status && (status != 0xB0 || e->GetPost1() == controller);
}

// Pattern repetition; scale gives each repetition's factor. *cut: the event bound stopped it.
template <class Scale>
void Repeat(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t1, std::int64_t t2,
            std::uint8_t mode, Scale scale, bool* cut)
{
    if (cut) *cut = false;
    if (!list || t2 <= t1) return;
    EvntList pattern;
    // The matching events are copied before the list is emptied, so the pattern outlives the
    // originals and events of other kinds drop out. With no match the list ends up empty.
    for (CArticWrkEvnt* e : *list)
        if (e && IsPatternEvnt(e, status, controller))
            if (CArticWrkEvnt* c = Copy(e)) pattern.AddTail(c);
    CArticWrkUtil::DelEvntList(list);
    list->RemoveAll();
    if (pattern.IsEmpty()) return;
    // The last pattern event's time is the period. A period of 0 would put each pass at the same
    // times and stop only at the event bound, so it produces no repetition.
    const std::int64_t period = pattern.GetTail()->GetTime();
    const std::int64_t length = t2 - t1;
    const bool joined = pattern.GetHead()->GetTime() == 0;
    bool more = period > 0;
    for (std::int64_t k = 0; more; ++k) {
        // When the pattern starts at 0, the first event of a pass falls on the last event of the
        // previous one, which gives way to it. Times 0, 240, 480 over a length of 1000 become 0,
        // 240, 480, 720, 960.
        if (joined && !list->IsEmpty()) delete list->RemoveTail();
        const double f = scale();
        for (CArticWrkEvnt* p : pattern) {
            // Results count from 0, not from t1; t1 and t2 only give the length. An event exactly
            // at the length is kept.
            const std::int64_t t = WrkTime::Add(p->GetTime(), k * period);
            if (t > length) {
                more = false;
                break;
            }
            if (static_cast<std::uint64_t>(list->GetCount()) >= CArticWrkUtil::kMaxStepEvnt) {
                if (cut) *cut = true;
                more = false;
                break;
            }
            CArticWrkEvnt* c = Copy(p);
            if (!c) {
                more = false;
                break;
            }
            c->SetTime(t, 1);
            if (f != 1.0) ScaleEvnt(c, f, 0, mode);
            list->AddTail(c);
        }
    }
    // The pattern holds its own copies, separate from those put in the list, so they are deleted
    // here.
    CArticWrkUtil::DelEvntList(&pattern);
    pattern.RemoveAll();
}

} // namespace

// Post2 holds the upper seven bits around a centre of 64, Post1 the lower seven: 64 and 0 give 0,
// 0 and 0 give -8192, 127 and 127 give 8191.
short CArticWrkUtilCrvList::GetPitchBend(const _WRK_EVNT& rec)
{
    return static_cast<short>((rec.Post2 - 64) * 128 + (rec.Post1 & 0x7F));
}

// The inverse of GetPitchBend: -1 is stored as Post1 127 and Post2 63. value must lie in
// -8192..8191, since 8192 would wrap to -8192.
void CArticWrkUtilCrvList::SetPitchBend(_WRK_EVNT& rec, short value)
{
    rec.Post1 = static_cast<std::uint8_t>(value & 0x7F);
    rec.Post2 = static_cast<std::uint8_t>(((value >> 7) + 64) & 0x7F);
}

// The level is a signed 16-bit number with its high byte in Post2, so bytes 255 and 254 read as
// -2.
short CArticWrkUtilCrvList::GetEvntLevel(const _WRK_EVNT& rec)
{
    return static_cast<short>(static_cast<std::uint16_t>(rec.Post2 << 8 | rec.Post3));
}

void CArticWrkUtilCrvList::SetEvntLevel(_WRK_EVNT& rec, short level)
{
    const auto u = static_cast<std::uint16_t>(level);
    rec.Post2 = static_cast<std::uint8_t>(u >> 8);
    rec.Post3 = static_cast<std::uint8_t>(u & 0xFF);
}

void CArticWrkUtilCrvList::ClearEvntLevel(_WRK_EVNT& rec)
{
    rec.Post2 = 0;
    rec.Post3 = 0;
}

// Moves flag bits to other positions: 0x05 becomes 0x08 + 0x04 = 0x0C. Bits without a line here,
// such as 0x02, are dropped.
int CArticWrkUtilCrvList::ResetPbType(std::uint8_t type)
{
    int r = 0;
    if (type & 0x01) r += 0x08;
    if (type & 0x04) r += 0x04;
    if (type & 0x08) r += 0x10;
    if (type & 0x10) r += 0x20;
    return r;
}

int CArticWrkUtilCrvList::ResetCcType(std::uint8_t type)
{
    return ResetPbType(type) + ((type & 0x20) ? 0x40 : 0);
}

void CArticWrkUtilCrvList::MagEvntList(EvntList* list, std::uint16_t percent, std::uint8_t mode)
{
    if (!list || percent == 100) return;
    for (CArticWrkEvnt* e : *list) ScaleEvnt(e, percent / 100.0, 0, mode);
}

void CArticWrkUtilCrvList::MagEvntList(EvntList* list, std::uint16_t percent, std::uint16_t spread, std::uint8_t mode)
{
    if (!list || (percent == 100 && spread == 0)) return;
    // One draw serves the whole list, so the curve keeps its proportions apart from rounding and
    // clamping. With percent 80 and spread 50, a draw of 1 gives 1.5 x 0.8 = 1.2.
    const double f = (CArticUtil::Rand1() * spread / 100.0 + 1.0) * percent / 100.0;
    for (CArticWrkEvnt* e : *list) ScaleEvnt(e, f, 0, mode);
}

void CArticWrkUtilCrvList::MagEvnt(CArticWrkEvnt* e, double factor, std::uint8_t mode)
{
    if (factor == 1.0) return;
    ScaleEvnt(e, factor, 0, mode);
}

void CArticWrkUtilCrvList::MagAddEvntList(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint16_t percent,
                                          short add, std::uint8_t mode)
{
    if (!list || (percent == 100 && add == 0)) return;
    // Both ends of the time window are included. add comes after the scaling: a controller value
    // of 100 at 50 percent with add 10 becomes 60 in plain mode.
    for (CArticWrkEvnt* e : *list)
        if (e && t1 <= e->GetTime() && e->GetTime() <= t2) ScaleEvnt(e, percent / 100.0, add, mode);
}

// controller only picks the mode and does not filter: add reaches the controller and pitch-bend
// events of the whole list, whatever their number.
int CArticWrkUtilCrvList::MagAddEvntList(EvntList* list, std::uint8_t controller, std::int8_t add)
{
    MagAddEvntList(list, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 100,
                   add, controller == 10 ? 1 : 0);
    return 0;
}

void CArticWrkUtilCrvList::TimeMagEvntList(EvntList* list, std::uint16_t percent, std::int64_t t1, std::int64_t t2)
{
    if (!list || list->IsEmpty()) return;
    qv::Position pos = list->GetHeadPosition();
    CArticWrkEvnt* first = list->GetNext(pos);
    if (!first) return;
    const std::int64_t origin = first->GetTime();
    const double span = static_cast<double>(t2) - static_cast<double>(t1);
    while (pos) {
        // The position is kept before GetNext moves on, so the event can be removed without losing
        // the walk.
        const qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        const double off = std::trunc((static_cast<double>(e->GetTime()) - origin) * percent / 100.0 + 0.5);
        // The first event stays in place and the rest keep their scaled distance from it. From
        // origin 100, an event at 500 with 150 percent moves to 700, provided t2 - t1 is at least
        // 600. Otherwise it leaves the list, and is deleted only if it has no owner.
        if (off <= span) {
            e->SetTime(origin + static_cast<std::int64_t>(off), 1);
        } else {
            list->RemoveAt(here);
            if (!e->GetOwner()) delete e;
        }
    }
}

void CArticWrkUtilCrvList::ExpsEvntList(EvntList* list, std::int64_t t1, std::int64_t t2)
{
    if (!list || list->IsEmpty() || !list->GetTail()) return;
    const std::int64_t last = list->GetTail()->GetTime();
    // The tail's time is the divisor below, so it must be positive. With the tail at 960 and a
    // span of 480, an event at 240 moves to 120.
    if (last <= 0) return;
    const double factor = (static_cast<double>(t2) - static_cast<double>(t1)) / static_cast<double>(last);
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        const double t = std::trunc(factor * static_cast<double>(e->GetTime()) + 0.5);
        // Casting a double beyond the 64-bit range is undefined, so large times are capped first.
        e->SetTime(t < 0.0 ? 0 : t >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(t), 1);
    }
}

void CArticWrkUtilCrvList::ShiftTimeEvntList(EvntList* list, std::int64_t offset)
{
    if (!list) return;
    // Times that would fall below 0 stop at 0, so several events can end up there together.
    for (CArticWrkEvnt* e : *list)
        if (e) e->SetTime(std::max<std::int64_t>(WrkTime::Add(e->GetTime(), offset), 0), 1);
}

// Holds the last value until t, or with reset returns to neutral there: 0 or 64 for a controller,
// 0 for pitch bend. t should not precede the tail if the list is to stay in time order.
void CArticWrkUtilCrvList::DupLastEvntList(EvntList* list, std::int64_t t, int reset, int centre)
{
    if (!list || list->IsEmpty() || !list->GetTail()) return;
    CArticWrkEvnt* e = Copy(list->GetTail());
    if (!e) return;
    e->SetTime(t, 1);
    if (reset) {
        _WRK_EVNT rec;
        e->Get(rec);
        if (IsCcStatus(rec.Status)) rec.Post2 = centre ? 64 : 0;
        else if (IsPbStatus(rec.Status)) SetPitchBend(rec, 0);
        e->Set(rec);
    }
    e->SetCreate(1);
    list->AddTail(e);
}

// Repeats the first event's value at t in front of the list, so t should not be later than the
// head's time.
void CArticWrkUtilCrvList::AddInitEvntList(EvntList* list, std::int64_t t)
{
    if (!list || list->IsEmpty() || !list->GetHead()) return;
    CArticWrkEvnt* e = Copy(list->GetHead());
    if (!e) return;
    e->SetTime(t, 1);
    list->AddHead(e);
}

void CArticWrkUtilCrvList::RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t1,
                                       std::int64_t t2, bool* cut)
{
    Repeat(list, status, controller, t1, t2, 0, [] { return 1.0; }, cut);
}

void CArticWrkUtilCrvList::RepEvntList(EvntList* list, std::uint8_t status, std::uint8_t controller, std::uint8_t mode,
                                       std::uint16_t percent, std::uint16_t spread, std::int64_t t1, std::int64_t t2,
                                       bool* cut)
{
    // Repeat calls this once per pass, so each repetition gets its own random factor.
    Repeat(list, status, controller, t1, t2, mode,
           [=] { return (CArticUtil::Rand1() * spread / 100.0 + 1.0) * percent / 100.0; }, cut);
}

// Makes sure an event of this kind exists at t, carrying the value in force there. With controller
// values 90 at 0 and 40 at 480, t = 240 inserts 90 between them. 0 also when one is already at t;
// 1 for a null list or failed allocation.
int CArticWrkUtilCrvList::CreateWrkEvnt(EvntList* list, std::uint8_t status, std::uint8_t controller, std::int64_t t)
{
    if (!list) return 1;
    // Used when no matching event precedes t.
    int value = status == 0xB0 ? CArticUtil::GetDefaultContVal(controller) : 0;
    qv::Position later = nullptr;
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        const qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e || !IsPatternEvnt(e, status, controller)) continue;
        if (e->GetTime() == t) return 0;
        // The scan ends at the first later match, so matching events must be in time order; the
        // new event goes directly before that one.
        if (e->GetTime() > t) {
            later = here;
            break;
        }
        _WRK_EVNT rec;  // the value bytes only
        rec.Post1 = e->GetPost1();
        rec.Post2 = e->GetPost2();
        value = status == 0xE0 ? GetPitchBend(rec) : rec.Post2;
    }
    CArticWrkEvnt* e = new (std::nothrow) CArticWrkEvnt();
    if (!e) return 1;
    _WRK_EVNT rec;
    rec.Status = status;
    rec.Time = t;
    if (status == 0xB0) {
        rec.Post1 = controller;
        rec.Post2 = static_cast<std::uint8_t>(value);
    } else if (status == 0xE0) {
        SetPitchBend(rec, static_cast<short>(value));
    }
    e->Set(rec);
    e->SetTime(t, 1);
    if (later) list->InsertBefore(later, e);
    else list->AddTail(e);
    return 0;
}
