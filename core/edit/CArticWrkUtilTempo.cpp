// Tempo edits of the toolkit: the tempo in force, scaling tempo events, absolute and relative
// tempo from a point up to the next tempo condition, relative tempo over an area, the tempo
// curve, and copying a phrase at the song's tempo.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>

namespace {

using EvntList = CArticWrkUtil::EvntList;

// Edits tempo by rewriting tempo meta events of a block in place. The section edits share one
// path: EnsureTempo puts an event carrying the tempo already in force at the edit point,
// SectionEnd or the caller's end bounds the range, and ScaleRange divides the values in it by a
// percentage. The curve instead collects the block's events, samples percentages and merges both
// lists by time. The values are durations, so a smaller percentage gives a larger number and a
// slower tempo. The event at the edit point has to exist before the scaling, because a range
// without tempo events has nothing to carry the change.
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kTempoType = 0x51;
constexpr std::uint32_t kMaxBody = 0xFFFFFF;
// The end of a section without a later tempo condition.
constexpr std::int64_t kOpenEnd = std::numeric_limits<std::int64_t>::max() - 1;

// Tolerates null, so lists may hold null entries. The status is tested first, and the meta type is
// asked for only on a meta event.
bool IsTempo(const CArticWrkEvnt* e) { return e && e->GetStatus() == kMeta && e->GetMetaType() == kTempoType; }

// The tempo of e; a body shorter than 3 bytes reads as the default tempo.
std::uint32_t ReadTempo(const CArticWrkEvnt* e)
{
    std::uint8_t* data = nullptr;
    // The length is checked before the bytes are decoded. A full body of three zero bytes still
    // reads as 0, which is why callers that divide by a song tempo test for 0 first.
    if (e->GetMeta(nullptr, &data) < 3 || !data) return CArticUtil::GetDefaultTempo();
    std::uint32_t us = 0;
    CArticUtil::GetTempo(data, &us);
    return us;
}

// Stores the value high byte first and without the lower limit of WriteTempo, so a curve sample of
// 0 % survives as 0. A sample of 150 % is stored as the bytes 0, 0, 0x96.
void WriteBody(CArticWrkEvnt* e, std::uint32_t value)
{
    const std::uint8_t body[3] = {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value)};
    e->SetMeta(kTempoType, body, 3);
}

// A tempo written as the edits write it: limited to 1..0xFFFFFF.
void WriteTempo(CArticWrkEvnt* e, std::uint32_t us)
{
    std::uint8_t body[3] = {};
    CArticUtil::SetTempo(body, us);
    e->SetMeta(kTempoType, body, 3);
}

// trunc(us x 100 / percent + 0.5), saturated into 1..0xFFFFFF before it becomes an integer; a
// percentage of 0 (or below) gives 0xFFFFFF.
std::uint32_t Scaled(long double us, long double percent)
{
    // Written as a negated comparison so that a NaN percentage also ends here and never reaches
    // the division.
    if (!(percent > 0)) return kMaxBody;
    // 500000 at 150 % is 333333.33, plus 0.5 and truncated 333333; at 300 % it is 166666.67 and
    // becomes 166667. The limits are applied while the value is still floating point, because
    // converting an out-of-range value to an integer is undefined: 500000 at 1 % would be 50000000
    // and is held at 0xFFFFFF.
    const long double v = std::trunc(us * 100.0L / percent + 0.5L);
    if (!(v >= 1)) return 1;
    if (v >= kMaxBody) return kMaxBody;
    return static_cast<std::uint32_t>(v);
}

int ScaleList(EvntList* list, long double percent)
{
    if (!list) return 1;
    // Stays 1 until a tempo event has been rewritten, so callers can tell an empty range or a list
    // of other events from a successful scaling.
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        if (!IsTempo(e)) continue;
        WriteTempo(e, Scaled(ReadTempo(e), percent));
        result = 0;
    }
    return result;
}

// A new tempo event of blk at t carrying us, not yet in the block; null when it cannot be made.
CArticWrkEvnt* NewTempo(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint32_t us)
{
    CArticWrkEvnt* e = nullptr;
    // A non-zero return means failure here. On success the caller owns the event until a block
    // accepts it.
    if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return nullptr;
    e->SetStatus(kMeta);
    e->SetTime(t, 1);
    WriteTempo(e, us);
    return e;
}

// The tempo event of blk exactly at t; else a new one carrying the tempo in force at t, inserted
// in time order (marked created with created).
int EnsureTempo(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, bool created, CArticWrkEvnt** out)
{
    CArticWrkEvnt* at = nullptr;
    at = blk->GetTempoAt(t);  // as CheckSameTimeMetaEvnt(list, t, kMeta, kTempoType)
    // GetTempoAt also yields an earlier event that is still in force, so the time must be
    // compared. With an event at 0 and t = 960 the lookup succeeds, but its event only supplies
    // the value for the new one.
    if (at && at->GetTime() == t) {
        *out = at;
        return 0;
    }
    // Copying the tempo in force makes the insertion neutral: playback speed is unchanged until
    // the caller scales the new event.
    CArticWrkEvnt* e = NewTempo(wrk, blk, t, at ? ReadTempo(at) : CArticUtil::GetDefaultTempo());
    if (!e) return 1;
    // A zero result means the block did not take the event, so it is still owned here and has to
    // be deleted.
    if (!blk->Sort(e, 1)) {
        delete e;
        return 1;
    }
    if (created) e->SetCreate(1);
    *out = e;
    return 0;
}

// One tick before the next tempo condition after t (the condition's time when it is 0 or 1).
std::int64_t SectionEnd(CArticWrkCond* cond, std::int64_t t)
{
    CArticWrkEvnt* next = nullptr;
    // Only a tempo condition ends the section; plain tempo events on the way are inside it and are
    // scaled along. A next condition at 1920 gives the end 1919, which leaves the condition's own
    // event untouched.
    if (cond->GetNextEvntTempo(t, &next) != 0 || !next) return kOpenEnd;
    const std::int64_t n = next->GetTime();
    return n > 1 ? n - 1 : n;
}

// Scales the tempo events of blk in [t1, t2].
int ScaleRange(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, long double percent)
{
    EvntList section;
    // The section list refers to the block's own events, so scaling through it changes the block
    // directly. Both ends are included, and callers that must spare the event at the end pass one
    // tick less.
    CArticWrkUtil::CopyMetaEvntList(blk->GetEvntList(), &section, kMeta, kTempoType, t1, t2);
    return ScaleList(&section, percent);
}

// Edits that look up or set tempo conditions pass cond as true. The area edit and the curve have
// explicit ends and work without a condition list.
bool Usable(CArticWrk* wrk, CArticWrkBlk* blk, bool cond)
{
    return wrk && blk && blk->GetEvntList() && (!cond || blk->GetCond());
}

void ReportCurve()
{
    CArticWrkUtil::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilTempoCrvMsg,
                                  "CArticWrkUtil::CreTempoRelCrv", {});
}

} // namespace

std::uint32_t CArticWrkUtilTempo::GetCurrentTempo(EvntList* list, std::int64_t t)
{
    CArticWrkEvnt* e = nullptr;
    // The lookup leaves e null when no tempo event lies at or before t, and that case gives the
    // default.
    CArticWrkUtil::CheckSameTimeMetaEvnt(list, t, kMeta, kTempoType, &e);
    return e ? ReadTempo(e) : CArticUtil::GetDefaultTempo();
}

std::uint32_t CArticWrkUtilTempo::GetCurrentTempo(CArticWrkBlk* blk, std::int64_t t)
{
    const CArticWrkEvnt* e = blk ? blk->GetTempoAt(t) : nullptr;
    return e ? ReadTempo(e) : CArticUtil::GetDefaultTempo();
}

// The percentage is either a 16-bit integer or a double. A plain int argument converts equally
// well to both and does not compile, so callers have to give the type.
int CArticWrkUtilTempo::CalcTempoEvntList(EvntList* list, std::uint16_t percent)
{
    return ScaleList(list, percent);
}

int CArticWrkUtilTempo::CalcTempoEvntList(EvntList* list, double percent)
{
    return ScaleList(list, percent);
}

int CArticWrkUtilTempo::TempoAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t resolution,
                                 std::uint16_t bpm)
{
    if (!Usable(wrk, blk, true)) return 1;
    CArticWrkEvnt* at = nullptr;
    if (const int r = EnsureTempo(wrk, blk, t, true, &at)) return r;
    const std::uint32_t old = ReadTempo(at);
    // The requested tempo goes through a body and back, so it is compared and divided in the same
    // rounded form that an event would hold.
    std::uint8_t body[3] = {};
    CArticUtil::SetTempo(body, resolution, bpm);
    std::uint32_t now = 0;
    CArticUtil::GetTempo(body, &now);
    // The percentage is old over new because Scaled divides by it. From 500000 to 1000000 it is
    // 50, so the event at t becomes 1000000 and a later 400000 in the section becomes 800000,
    // keeping their proportion.
    if (old != now) ScaleRange(blk, t, SectionEnd(blk->GetCond(), t), static_cast<double>(old) / now * 100.0);
    // Made a condition last, once the event carries its new value. This also happens when the
    // tempo was already right and nothing was scaled.
    return blk->SetCondPos(at);
}

int CArticWrkUtilTempo::TempoAbsRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t)
{
    if (!Usable(wrk, blk, true)) return 1;
    CArticWrkEvnt* at = nullptr;
    if (const int r = EnsureTempo(wrk, blk, t, true, &at)) return r;
    const std::uint32_t here = ReadTempo(at);
    CArticWrkEvnt* prev = nullptr;
    // Looks strictly before t, so a condition that TempoAbs set at t itself is passed over.
    // Otherwise the tempo would be compared with itself and nothing would be undone.
    const std::uint32_t song = blk->GetCond()->GetPrevEvntTempo(t, &prev) == 0 && prev ? ReadTempo(prev)
                                                                                       : CArticUtil::GetDefaultTempo();
    if (here == song) return 0;
    // A condition of tempo 0 (a malformed body) scales by 0 %: the slowest tempo.
    const double percent = song ? static_cast<double>(here) / song * 100.0 : 0.0;
    return ScaleRange(blk, t, SectionEnd(blk->GetCond(), t), percent);
}

int CArticWrkUtilTempo::TempoRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t percent)
{
    // Tested before anything else, so 100 % inserts no event at t and returns 0 even for a null
    // model or block.
    if (percent == 100) return 0;
    if (!Usable(wrk, blk, true)) return 1;
    CArticWrkEvnt* at = nullptr;
    if (const int r = EnsureTempo(wrk, blk, t, true, &at)) return r;
    return ScaleRange(blk, t, SectionEnd(blk->GetCond(), t), percent);
}

int CArticWrkUtilTempo::TempoRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                        std::uint16_t percent)
{
    if (percent == 100) return 0;
    if (!Usable(wrk, blk, false)) return 1;
    CArticWrkEvnt* at = nullptr;
    if (const int r = EnsureTempo(wrk, blk, t1, true, &at)) return r;
    // The event at t2 has to be made before the scaling. It copies the tempo in force there, and
    // after the scaling that would be the changed one, so the edit would leak past the area.
    if (const int r = EnsureTempo(wrk, blk, t2, false, &at)) return r;
    // With t1 equal to t2, say 960, the range is 960 to 959. It is empty and the result is 1,
    // although the event at 960 may have been created.
    return ScaleRange(blk, t1, t2 > 1 ? t2 - 1 : t2, percent);
}

int CArticWrkUtilTempo::CreTempoRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                       std::uint16_t start, std::uint16_t end, std::int8_t curve, std::uint16_t step)
{
    if (!Usable(wrk, blk, false)) {
        ReportCurve();
        return 1;
    }
    if (t1 >= t2) return 1;
    // Runs before the first step because CreTempoOrigWrkEvntList already inserts boundary events
    // into the block; a refusal here leaves the block as it was.
    if (CArticWrkUtil::CheckStepCount(t1, t2, step)) {
        ReportCurve();
        return 1;
    }
    EvntList orig;
    qv::edit::crv::CurveList samples;
    int r = CreTempoOrigWrkEvntList(wrk, blk, &orig, t1, t2);
    if (!r) r = CreTempoCrvWrkEvntList(wrk, blk, &orig, &samples.list, t1, t2, start, end, curve, step);
    if (!r) r = AddTempoCrvEvnt(wrk, blk, &orig, &samples.list, t2);
    if (r) ReportCurve();
    return r;
}

int CArticWrkUtilTempo::CreTempoOrigWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                                std::int64_t t2)
{
    if (!Usable(wrk, blk, false) || !list) return 1;
    // before follows the last tempo ahead of t1, latest the last one up to t2. With 500000 at 0,
    // 400000 at 480 and the range 240 to 960, the boundary at 240 gets 500000 and the one at 960
    // gets 400000.
    std::uint32_t before = CArticUtil::GetDefaultTempo();
    std::uint32_t latest = before;
    bool atStart = false;
    bool atEnd = false;
    for (CArticWrkEvnt* e : *blk->GetEvntList()) {
        if (!IsTempo(e)) continue;
        const std::int64_t t = e->GetTime();
        // Relies on the block's list being in time order.
        if (t > t2) break;
        latest = ReadTempo(e);
        if (t < t1) {
            before = latest;
            continue;
        }
        list->AddTail(e);
        atStart = atStart || t == t1;
        atEnd = atEnd || t == t2;
    }
    // Called after the walk, so the block's list is not changed while it is iterated. Adding t1 at
    // the head and t2 at the tail keeps the collected list in time order, which the sampling and
    // the merge depend on.
    const auto boundary = [&](std::int64_t t, std::uint32_t us, bool head) {
        CArticWrkEvnt* e = NewTempo(wrk, blk, t, us);
        if (!e) return false;
        if (!blk->Sort(e, 1)) {
            delete e;
            return false;
        }
        if (head) list->AddHead(e);
        else list->AddTail(e);
        return true;
    };
    if (!atStart && !boundary(t1, before, true)) return 1;
    if (!atEnd && !boundary(t2, latest, false)) return 1;
    return 0;
}

int CArticWrkUtilTempo::CreTempoCrvWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv,
                                               std::int64_t t1, std::int64_t t2, std::uint16_t start, std::uint16_t end,
                                               std::int8_t curve, std::uint16_t step)
{
    if (!wrk || !blk || !orig || !crv || t1 >= t2 || CArticWrkUtil::CheckStepCount(t1, t2, step)) return 1;
    const std::int64_t len = t2 - t1;
    // A sample holds its percentage in its body until the merge.
    const auto sample = [&](std::int64_t t) {
        // The arguments are the offset into the range, its length, the signed change and the start
        // value. From 100 to 50 over 500 ticks with curve 0, the offset 240 gives 76.
        std::int32_t p = CArticWrkUtil::CalcTempoCrvMag(t - t1, len, std::int32_t{end} - start, start, curve);
        if (p < 0) p = 0;
        CArticWrkEvnt* e = nullptr;
        if (CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return false;
        e->SetStatus(kMeta);
        e->SetTime(t, 1);
        WriteBody(e, static_cast<std::uint32_t>(p) > kMaxBody ? kMaxBody : static_cast<std::uint32_t>(p));
        e->SetCreate(1);
        crv->AddTail(e);
        return true;
    };
    // Samples at the listed events strictly inside the range that lie before t.
    qv::Position o = orig->GetHeadPosition();
    // The position o is kept between calls, so the listed events are walked once in total while
    // the steps advance. The ends are left out because the main loop samples them.
    const auto inner = [&](std::int64_t t) {
        for (; o; orig->GetNext(o)) {
            const CArticWrkEvnt* e = orig->GetAt(o);
            if (!e) continue;
            const std::int64_t et = e->GetTime();
            if (et >= t) break;
            if (et > t1 && et < t2 && !sample(et)) return false;
        }
        return true;
    };
    for (std::int64_t t = t1;;) {
        if (!inner(t) || !sample(t)) return 1;
        if (t == t2) return 0;
        // Comparing the remaining distance keeps t from passing t2. With t2 = 500 and a step of
        // 240 the loop stops at 480, and the last line adds the sample at 500.
        if (t2 - t < step) break;
        t += step;
    }
    return inner(t2) && sample(t2) ? 0 : 1;
}

int CArticWrkUtilTempo::AddTempoCrvEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv, std::int64_t)
{
    if (!wrk || !blk || !orig || !crv) return 1;
    const auto percent = [](const CArticWrkEvnt* e) {
        std::uint8_t* data = nullptr;
        if (e->GetMeta(nullptr, &data) < 3 || !data) return 0u;
        return (std::uint32_t(data[0]) << 16) | (std::uint32_t(data[1]) << 8) | data[2];
    };
    // Holds the unscaled tempo in force, taken from an existing event before it is rewritten. New
    // events are scaled from it, so percentages do not multiply up along the curve.
    std::uint32_t tempo = CArticUtil::GetDefaultTempo();
    std::uint32_t mag = 100;
    qv::Position o = orig->GetHeadPosition();
    qv::Position c = crv->GetHeadPosition();
    while (c) {
        CArticWrkEvnt* oe = o ? orig->GetAt(o) : nullptr;
        if (o && !oe) {
            orig->GetNext(o);
            continue;
        }
        CArticWrkEvnt* ce = crv->GetAt(c);
        const std::uint32_t p = percent(ce);
        if (oe && oe->GetTime() == ce->GetTime()) {
            tempo = ReadTempo(oe);
            WriteTempo(oe, Scaled(tempo, p));
            mag = p;
            orig->GetNext(o);
            // The position is advanced before its entry is removed, since a removed position can
            // no longer be followed.
            const qv::Position here = c;
            crv->GetNext(c);
            crv->RemoveAt(here);
            delete ce;
        } else if (!oe || ce->GetTime() < oe->GetTime()) {
            // A sample between events becomes a tempo event itself. After an original 400000 at
            // 120, a sample of 150 % at 240 is written as 266667.
            WriteTempo(ce, Scaled(tempo, p));
            mag = p;
            crv->GetNext(c);
        } else {
            // Not reached from the curve: every listed event has a sample at its time.
            tempo = ReadTempo(oe);
            WriteTempo(oe, Scaled(tempo, mag));
            orig->GetNext(o);
        }
    }
    // What is left in crv now holds tempos instead of percentages. Insertion waits until here so
    // that no bare percentage enters the block.
    while (!crv->IsEmpty())
        if (!qv::edit::crv::InsertNew(blk, crv->RemoveHead())) return 1;
    return 0;
}

int CArticWrkUtilTempo::CopyEvntListByTempo(CArticWrk* wrk, std::int64_t t, EvntList* src, EvntList* dst)
{
    if (!wrk || !src || !dst) return 0;
    CArticWrkTrk* trk = wrk->ByIndex(0);
    if (!trk) return 0;
    const std::uint32_t song = GetCurrentTempo(trk->ByIndex(0), t);
    const std::uint32_t phrase = GetCurrentTempo(src, t);
    // A song tempo of 0 (a malformed body) leaves the times as they are.
    const double ratio = song ? static_cast<double>(phrase) / song : 1.0;
    const auto scaled = [ratio](std::int64_t v) {
        // Times are scaled from tick 0, not from t, and rounded to the nearest tick; a negative
        // result becomes 0.
        const std::int64_t r = qv::Numbers::TruncToInt64(static_cast<double>(v) * ratio + 0.5);
        return r < 0 ? 0 : r;
    };
    for (CArticWrkEvnt* e : *src) {
        if (!e) continue;
        auto* copy = new (std::nothrow) CArticWrkEvnt();
        if (!copy) continue;
        _WRK_EVNT rec;
        e->Get(rec);
        rec.Time = scaled(rec.Time);
        // Note-ons alone have their gate scaled. The bodies of copied tempo events are not changed
        // either.
        if (rec.Status == 0x90) rec.Gate = scaled(rec.Gate);
        copy->Set(rec);
        dst->AddTail(copy);
    }
    return 0;
}
