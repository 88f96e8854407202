/*
 * Creates, edits and deletes block events at a given time, and computes snapped times, mapped
 * times and neighbouring notes. A new event is allocated by CreateWrkEvnt, filled in, then handed
 * to Insert, which links it into the block by time or destroys it; deletions at a time share
 * DelAtTime and differ in the predicate they pass. Status results are 0 for done or nothing to do
 * and nonzero for failure. Some failures are also reported through Report, others are left to the
 * caller. No state is kept here; the events, the block and its condition table carry it all.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "work/CArticMeas.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

using EvntList = CArticWrkUtil::EvntList;

// Stands for "no time". Creation and block-level deletion treat it as nothing to do, and
// GetFirstTime starts its minimum from it, so it must compare above real event times.
constexpr std::int64_t kPrimNoTime = CArticWrkUtil::kNoTime;

// Only passes the texts on. The status is returned separately by each caller, because a report may
// be swallowed while the failure still has to reach the code above.
void Report(const char* title, const char* message, const char* function, const qv::ByteString& detail = {})
{
    CArticWrkUtil::DispExpEvntErr(title, message, function, detail);
}

void ReportStage1(const char* message, const char* function, const qv::ByteString& detail = {})
{
    Report(qv::txt::kWrkUtilEditStage1Title, message, function, detail);
}

// Truncation toward zero, saturating at the 64-bit limits (the argument is never NaN here).
std::int64_t TruncToInt64(double v) { return qv::Numbers::TruncToInt64(v); }

// b - a for b >= a, exact as an unsigned value.
double Span(std::int64_t a, std::int64_t b)
{
    // A signed difference would overflow once the distance passes the 64-bit signed maximum; the
    // unsigned one wraps to the true distance, and only the conversion to double can round it.
    return static_cast<double>(static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a));
}

// Image of d on the segment from (p0, image q0) to (p1, image q1); a segment of no length keeps the
// image of its moved division point.
double MapSegment(double d, double p0, double q0, double p1, double q1, double fixed)
{
    // Avoids dividing by zero when a division point falls on the start or the end of the range.
    if (p1 == p0) return fixed;
    // Adding 0.5 before truncating rounds positive images to the nearest tick: 93.75 becomes 94.
    // Truncation goes toward zero, so an image of -160 becomes -159.
    return std::trunc((q1 - q0) / (p1 - p0) * (d - p0) + q0 + 0.5);
}

// Inserts a new event into blk and registers it; deletes it when the block has no list.
bool Insert(CArticWrkBlk* blk, CArticWrkEvnt* e, bool beforeSameTime)
{
    // A false result means e has already been deleted, so callers must return without touching it.
    // Its time and data must be set beforehand, as they decide where it is placed.
    const qv::Position pos = beforeSameTime ? blk->SortBefore(e, 1) : blk->Sort(e, 1);
    if (!pos) delete e;
    return pos != nullptr;
}

// Removes and destroys the events at t of a time-ordered list that match takes.
template <class Match>
int DelAtTime(EvntList* list, std::int64_t t, Match match)
{
    // A missing list is a silent failure here; the block overloads turn it into a report. Finding
    // no matching event still counts as success.
    if (!list) return 1;
    bool ordered = false;
    for (qv::Position pos = qv::edit::TimeStart(list, t, &ordered); pos;) {
        // GetNext moves pos on before the node may be removed, so the loop never steps from a
        // deleted node.
        qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        // Relies on ascending times: nothing after this event can lie at t.
        if (e->GetTime() > t) break;
        if (e->GetTime() == t && match(e)) qv::edit::RemoveAndDelete(list, here);
    }
    return 0;
}

// Key of the packed 0x20 event with numbers 0/0, the pitch bend range, used by DelPackedTime to
// clear its condition entry.
_WRK_EVNT PrimPbRangeRecord()
{
    _WRK_EVNT rec;
    rec.Status = 0x20;
    rec.Post1 = 0;
    rec.Post2 = 0;
    return rec;
}

// New controller change at t inserted by time (after or before the events already there).
int CreCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller, std::uint8_t value,
          bool before)
{
    // Tested before the owners, so a call without a time succeeds even with null pointers. Null
    // owners are caught next by CreateWrkEvnt, without a report.
    if (t == kPrimNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
    e->SetStatus(0xB0);
    e->SetPost1(controller);
    e->SetPost2(value);
    e->SetTime(t, 1);
    if (!Insert(blk, e, before)) return 1;
    // Must follow the insertion, since a failed Insert has already freed e.
    e->SetCreate(1);
    // Enters the value in the block's condition table so that later GetCondPos lookups see it. A
    // failure here is returned although the event stays in the block.
    return blk->SetCondPos(e);
}

} // namespace

// The event knows its block but is in no list yet: the caller owns it until Insert takes it. Its
// number is the currently free one, which taking it does not reserve, so insert one event before
// creating the next.
int CArticWrkUtilPrim::CreateWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt** out)
{
    // Cleared before the checks, so a failing call never leaves an old pointer in the caller's
    // variable.
    if (out) *out = nullptr;
    if (!wrk || !blk || !out) return 1;
    CArticWrkEvnt* e = new (std::nothrow) CArticWrkEvnt(blk, wrk->GetFreeEvntNo());
    if (!e) return 1;
    *out = e;
    return 0;
}

// Takes the work from the block. A null block, or a block without a work, ends up as a null work
// and fails in the other overload.
int CArticWrkUtilPrim::CreateWrkEvnt(CArticWrkBlk* blk, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    return CreateWrkEvnt(blk ? blk->GetWrk() : nullptr, blk, out);
}

// The order of the checks decides the outcome: no time gives a silent 0 even with null owners,
// then missing owners are reported, then a gate of zero or less gives a silent 0 and creates
// nothing.
int CArticWrkUtilPrim::CreNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                                   std::uint8_t velocity, std::int64_t gate)
{
    if (t == kPrimNoTime) return 0;
    if (!wrk || !blk) {
        ReportStage1(qv::txt::kWrkUtilCreNoteMsg, "CArticWrkUtil::CreNoteTime");
        return 1;
    }
    if (gate <= 0) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CreateWrkEvnt(wrk, blk, &e)) return r;
    e->SetStatus(0x90);
    e->SetTime(t, 1);
    e->SetGateTime(gate);
    e->SetPost1(note);
    e->SetPost2(velocity);
    if (!Insert(blk, e, false)) return 1;
    e->SetCreate(1);
    return 0;
}

// Turns an existing event of whatever status into a note of blk, keeping its number and its
// created mark. Unlike CreNoteTime, missing owners are reported even when t is no time.
int CArticWrkUtilPrim::EditNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* e, std::int64_t t,
                                    std::uint8_t note, std::uint8_t velocity, std::int64_t gate)
{
    if (!wrk || !blk || !e) {
        ReportStage1(qv::txt::kWrkUtilEditNoteMsg, "CArticWrkUtil::EditNoteTime");
        return 1;
    }
    if (t == kPrimNoTime || gate <= 0) return 0;
    // The destination is checked before the event is unlinked; otherwise a failure would leave e
    // in no list at all.
    if (!blk->GetEvntList()) return 1;
    // The present block unlinks its own node of e. An event that sits in a list other than
    // its block's cannot be taken out of it here: it is left alone.
    CArticWrkBlk* old = e->GetOwner();
    // Fails only if the owner could not remove e and e still holds a list position. An event with
    // no position is in no list and may go straight into blk.
    if (!(old && old->Remove(e, nullptr)) && e->GetPosEvnt()) {
        ReportStage1(qv::txt::kWrkUtilEditNoteMsg, "CArticWrkUtil::EditNoteTime");
        return 1;
    }
    // The old position belongs to the list just left, so it is dropped before the new block sorts
    // the event in.
    e->SetPosEvnt(nullptr);
    e->SetOwner(blk);
    e->SetStatus(0x90);
    e->SetTime(t, 1);
    e->SetGateTime(gate);
    e->SetPost1(note);
    e->SetPost2(velocity);
    // Sorting comes after the setters because time and note number decide the place; the work's
    // lookup by event number is renewed last, once e has its new position.
    blk->Sort(e, 0);
    wrk->ResetEvntPos(e);
    return 0;
}

// Moves a note to new on and off times, checking for a missing event, then a non-note, then off
// before on; the first fault found becomes the detail. Equal times are accepted and give a gate of
// 0.
int CArticWrkUtilPrim::ResetNoteOnOff(CArticWrkEvnt* e, std::int64_t on, std::int64_t off)
{
    const char* detail = nullptr;
    if (!e) detail = qv::txt::kWrkUtilResetNoteNoEvnt;
    else if (e->GetStatus() != 0x90) detail = qv::txt::kWrkUtilResetNoteNotNote;
    else if (off < on) detail = qv::txt::kWrkUtilResetNoteOnAfterOff;
    if (detail) {
        ReportStage1(qv::txt::kWrkUtilResetNoteMsg, "CArticWrkUtil::ResetNoteOnOff", detail);
        return 1;
    }
    // Read before SetTime overwrites it, because the source event's shift grows by the distance
    // moved: from 0 to 960, a shift of 10 becomes 970.
    const std::int64_t old = e->GetTime();
    e->SetTime(on, 1);
    e->SetGateTime(WrkTime::Sub(off, on));
    // Only a linked event needs re-sorting; one outside a list just has its fields changed.
    if (CArticWrkBlk* blk = e->GetOwner(); blk && e->GetPosEvnt()) blk->Move(e);
    if (CArticWrkEvnt* src = e->GetProcWrkEvnt()) src->AddTimeShift(WrkTime::Sub(on, old));
    return 0;
}

// Sets a lower bound, not an upper one: with 240, a gate of 100 becomes 240 and a longer gate is
// kept. The status is not checked, so events other than notes get a gate as well.
int CArticWrkUtilPrim::LimitDuration(CArticWrkEvnt* e, std::int64_t duration)
{
    if (!e) {
        ReportStage1(qv::txt::kWrkUtilLimitDurMsg, "CArticWrkUtil::LimitDuration");
        return 1;
    }
    if (e->GetGateTime() < duration) e->SetGateTime(duration);
    return 0;
}

// Owners are checked before the time here, so a null work is reported even when t is no time.
// CalcPbLevel turns semitones and offset into a bend, using the range in force at t.
int CArticWrkUtilPrim::CrePbTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones, short offset)
{
    if (!wrk || !blk) {
        ReportStage1(qv::txt::kWrkUtilCrePbMsg, "CArticWrkUtil::CrePbTime");
        return 1;
    }
    if (t == kPrimNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CreateWrkEvnt(wrk, blk, &e)) {
        ReportStage1(qv::txt::kWrkUtilCrePbMsg, "CArticWrkUtil::CrePbTime");
        return r;
    }
    const std::int64_t value = CArticWrkUtil::CalcPbLevel(blk, t, semitones, offset);
    // Shifts the signed bend to 0..16383 and splits it into two 7-bit halves, low half first: 100
    // gives 8292, stored as 100 and 64.
    const std::int64_t u = value + 8192;
    e->SetStatus(0xE0);
    e->SetPost1(static_cast<std::uint8_t>(u & 0x7F));
    e->SetPost2(static_cast<std::uint8_t>((u >> 7) & 0x7F));
    e->SetTime(t, 1);
    if (!Insert(blk, e, false)) return 1;
    e->SetCreate(1);
    return 0;
}

int CArticWrkUtilPrim::CreContCcTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller,
                                     std::uint8_t value)
{
    return CreCc(wrk, blk, t, controller, value, false);
}

// Differs from CreContCcTime only in order: the change goes ahead of events already at t, so it
// comes before a note starting there.
int CArticWrkUtilPrim::CreContCcTimeBefore(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller,
                                           std::uint8_t value)
{
    return CreCc(wrk, blk, t, controller, value, true);
}

// Creates a packed event without reporting failures and without setting the created mark.
int CArticWrkUtilPrim::CrePackedTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind,
                                     std::uint8_t msb, std::uint8_t lsb, std::uint8_t value)
{
    if (t == kPrimNoTime) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CreateWrkEvnt(wrk, blk, &e)) return r;
    e->SetStatus(kind);
    e->SetPost1(msb);
    e->SetPost2(lsb);
    e->SetPost3(value);
    e->SetPost4(0);
    e->SetTime(t, 1);
    if (!Insert(blk, e, false)) return 1;
    // Only 0x20 with 0/0 sets the pitch bend range, so only that one enters the condition table;
    // 0x10 with 0/0 must leave the range alone.
    if (kind == 0x20 && msb == 0 && lsb == 0) return blk->SetCondPos(e);
    return 0;
}

int CArticWrkUtilPrim::DelContCcTime(EvntList* list, std::int64_t t, std::uint8_t controller)
{
    return DelAtTime(list, t, [controller](const CArticWrkEvnt* e) {
        return e->GetStatus() == 0xB0 && e->GetPost1() == controller;
    });
}

int CArticWrkUtilPrim::DelPackedTime(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                     std::uint8_t lsb)
{
    return DelAtTime(list, t, [=](const CArticWrkEvnt* e) {
        return e->GetStatus() == kind && e->GetPost1() == msb && e->GetPost2() == lsb;
    });
}

int CArticWrkUtilPrim::DelPbTime(EvntList* list, std::int64_t t)
{
    return DelAtTime(list, t, [](const CArticWrkEvnt* e) { return e->GetStatus() == 0xE0; });
}

int CArticWrkUtilPrim::DelContCcTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller)
{
    if (t == kPrimNoTime) return 0;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list || DelContCcTime(list, t, controller)) {
        Report(qv::txt::kWrkUtilWorkStage1Title, qv::txt::kWrkUtilDelCcMsg, "CArticWrkUtil::DelContCcTime");
        return 1;
    }
    return 0;
}

// Adds to the list overload a report on failure and the upkeep of the pitch bend range. A call
// without a time succeeds before the block is looked at.
int CArticWrkUtilPrim::DelPackedTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                     std::uint8_t lsb)
{
    if (t == kPrimNoTime) return 0;
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list || DelPackedTime(list, t, kind, msb, lsb)) {
        Report(qv::txt::kWrkUtilWorkStage1Title, qv::txt::kWrkUtilDelPackedMsg, "CArticWrkUtil::DelPackedTime");
        return 1;
    }
    // Clears the range entry at t alone, so that bends from t on fall back to the range in force
    // before it.
    if (kind == 0x20 && msb == 0 && lsb == 0) return blk->DelCondPos(PrimPbRangeRecord(), t, t);
    return 0;
}

// Takes the time apart into measure, beat and tick, changes those, and converts back into *t, so
// measures of different lengths are respected. On a bad work or mode *t becomes 0.
int CArticWrkUtilPrim::GetTime(CArticWrk* wrk, std::uint8_t mode, std::int64_t* t)
{
    if (!t) return 1;
    if (!wrk || mode > 4) {
        ReportStage1(qv::txt::kWrkUtilGetTimeMsg, "CArticWrkUtil::GetTime");
        *t = 0;
        return 1;
    }
    std::uint32_t meas = 1;
    std::uint32_t beat = 1;
    std::uint32_t tick = 0;
    wrk->GetEvntMeas(*t, &meas, &beat, &tick);
    switch (mode) {
    case 1: beat = 1; tick = 0; break;
    case 2: tick = 0; break;
    case 3: ++meas; beat = 1; tick = 0; break;
    // The beat may pass the end of the measure; GetEvntTime carries it over. In a 3/4 measure of
    // 1440 ticks, offset 1000 is in beat 3, and beat 4 lands on 1440, the next measure's head.
    case 4: ++beat; tick = 0; break;
    default: break;
    }
    wrk->GetEvntTime(meas, beat, tick, t);
    return 0;
}

int CArticWrkUtilPrim::GetTime(CArticWrk* wrk, std::uint8_t mode, CArticMeas* pos, std::int64_t* t)
{
    if (!t) return 1;
    *t = 0;
    if (!wrk || !pos || mode > 2) {
        ReportStage1(qv::txt::kWrkUtilGetTimeMsg, "CArticWrkUtil::GetTime");
        return 1;
    }
    std::uint32_t meas = pos->GetMeas();
    std::uint32_t beat = pos->GetBeat();
    std::uint32_t tick = pos->GetTick();
    // Mode 1 passes through both tests and clears beat and tick; mode 2 clears only the tick.
    if (mode == 1) beat = 1;
    if (mode >= 1) tick = 0;
    wrk->GetEvntTime(meas, beat, tick, t);
    return 0;
}

// Gives the head of the group of length group, counted from start, that holds t. With start 100
// and group 480, t 1059 is 959 in, so one whole group fits and the result is 580.
int CArticWrkUtilPrim::GetMathGroupTime(std::int64_t start, std::uint32_t group, std::int64_t t, std::int64_t* out)
{
    if (!out) return 1;
    if (t < start) {
        ReportStage1(qv::txt::kWrkUtilGroupTimeMsg, "CArticWrkUtil::GetMathGroupTime", qv::txt::kWrkUtilGroupTimeEarly);
        *out = 0;
        return 1;
    }
    if (group == 0) {  // no groups: everything lies in the one starting at start
        *out = start;
        return 0;
    }
    const std::uint64_t d = static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(start);
    *out = static_cast<std::int64_t>(static_cast<std::uint64_t>(start) + d / group * group);
    return 0;
}

// Maps t through a line bent at one division point: the point moves to target, measured from
// start, while both ends stay. With 0..480, div 2, index 1 and target 320, the middle 240 goes to
// 320, 120 to 160 and 360 to 400.
int CArticWrkUtilPrim::GetMathCopyFig(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                                      std::uint8_t index, std::int64_t target, std::int64_t* out)
{
    if (!out) return 1;
    const char* fault = nullptr;
    if (end <= start) fault = qv::txt::kWrkUtilCopyFigStartNotBeforeEnd;
    else if (div < 2) fault = qv::txt::kWrkUtilCopyFigDivBelow2;
    else if (t < start) fault = qv::txt::kWrkUtilCopyFigTimeBeforeStart;
    if (fault) {
        *out = 0;
        ReportStage1(qv::txt::kWrkUtilCopyFigMsg, "CArticWrkUtil::GetMathCopyFig", fault);
        return 1;
    }
    const double len = Span(start, end);
    const double p = std::trunc(len / div * index + 0.5);
    const double d = Span(start, t);
    const double tg = static_cast<double>(target);
    const double image = d <= p ? MapSegment(d, 0.0, 0.0, p, tg, tg) : MapSegment(d, p, tg, len, len, tg);
    *out = WrkTime::Add(start, TruncToInt64(image));
    // A negative target can pull the image before start. The computed time stays in *out in this
    // case, whereas the faults above leave 0.
    if (*out < start) {
        ReportStage1(qv::txt::kWrkUtilCopyFigMsg, "CArticWrkUtil::GetMathCopyFig",
                     qv::txt::kWrkUtilCopyFigImageBeforeStart);
        return 1;
    }
    return 0;
}

// Same mapping with two moved points and so three segments. With 0..960, div 4, points 1 and 3
// sent to 200 and 800, t 480 lies halfway between 240 and 720 and maps to 500.
int CArticWrkUtilPrim::GetMathCopyFig2(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                                       std::uint8_t index1, std::int64_t target1, std::uint8_t index2,
                                       std::int64_t target2, std::int64_t* out)
{
    if (!out) return 1;
    qv::ByteString fault;
    // These two faults are gathered into one detail text; the division count and the time are
    // looked at only if both pass.
    if (end <= start) fault += qv::txt::kWrkUtilCopyFig2EndNotAfterStart;
    if (target2 <= target1) fault += qv::txt::kWrkUtilCopyFig2TargetOrder;
    if (fault.empty()) {
        if (div < 3) fault = qv::txt::kWrkUtilCopyFig2DivBelow3;
        else if (t < start) fault = qv::txt::kWrkUtilCopyFigTimeBeforeStart;
    }
    if (!fault.empty()) {
        *out = 0;
        ReportStage1(qv::txt::kWrkUtilCopyFigMsg, "CArticWrkUtil::GetMathCopyFig2", fault);
        return 1;
    }
    const double len = Span(start, end);
    const double p1 = std::trunc(len / div * index1 + 0.5);
    const double p2 = std::trunc(len / div * index2 + 0.5);
    const double d = Span(start, t);
    const double tg1 = static_cast<double>(target1);
    const double tg2 = static_cast<double>(target2);
    double image;
    if (d <= p1) image = MapSegment(d, 0.0, 0.0, p1, tg1, tg1);
    else if (d <= p2) image = MapSegment(d, p1, tg1, p2, tg2, tg1);
    else image = MapSegment(d, p2, tg2, len, len, tg2);
    *out = WrkTime::Add(start, TruncToInt64(image));
    if (*out < start) {
        ReportStage1(qv::txt::kWrkUtilCopyFigMsg, "CArticWrkUtil::GetMathCopyFig2",
                     qv::txt::kWrkUtilCopyFigImageBeforeStart);
        return 1;
    }
    return 0;
}

// Looks the key up in the work's measure block; blk only has to be present. When no neighbour can
// be given, the failure is reported but the result is 0 with the note unchanged, so callers cannot
// tell this from the status.
int CArticWrkUtilPrim::GetDia1Note(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t direction, std::int64_t t,
                                   std::uint8_t note, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                                   std::int32_t* out)
{
    if (!out) return 1;
    CArticWrkBlk* meas = wrk ? wrk->GetMeasBlk() : nullptr;
    if (!blk || !meas) {
        *out = 0;
        return 1;
    }
    // Key signature meta event: the lookup returns the signed count of sharps or flats, and 0 or 1
    // for major or minor.
    _WRK_EVNT rec;
    rec.Status = 0xFF;
    rec.MetaType = 0x59;
    std::int32_t key = 0;
    std::int32_t minor = 0;
    if (const int r = meas->GetCondPos(rec, t, &key, &minor, nullptr)) {
        *out = 0;
        return r;
    }
    std::uint8_t up = 127;
    std::uint8_t down = 0;
    // Only major keys are worked out; minor keys and notes the helper refuses go to the report
    // below. A direction other than 0 or 1 yields 0 here.
    if (minor == 0 &&
        CArticUtil::GetDia1Note(note, static_cast<std::int8_t>(key), alteration, addUp, addDown, &up, &down)) {
        *out = direction == 0 ? down : direction == 1 ? up : 0;
        return 0;
    }
    const char* message = direction == 0 ? qv::txt::kWrkUtilDia1DownMsg
                        : direction == 1 ? qv::txt::kWrkUtilDia1UpMsg
                                         : "";
    ReportStage1(message, "CArticWrkUtil::GetDia1Note",
                 qv::ByteString(qv::txt::kWrkUtilNoteNoLabel) + CArticUtil::ConvValueToNote(note, 0));
    *out = note;
    return 0;
}

// Strict form: a null or empty list, or one null entry anywhere, is reported and leaves the
// no-time value in *out. The whole list is scanned, so it need not be ordered by time.
int CArticWrkUtilPrim::GetFirstTime(EvntList* list, std::int64_t* out)
{
    if (!out) return 1;
    *out = kPrimNoTime;
    bool faulty = !list || list->IsEmpty();
    if (!faulty) faulty = std::find(list->begin(), list->end(), nullptr) != list->end();
    if (faulty) {
        ReportStage1(qv::txt::kWrkUtilFirstTimeMsg, "CArticWrkUtil::GetFirstTime");
        return 1;
    }
    for (CArticWrkEvnt* e : *list) *out = std::min(*out, e->GetTime());
    return 0;
}

// Lenient form: null entries are skipped, and a null or empty list gives the no-time value without
// a report.
std::int64_t CArticWrkUtilPrim::GetFirstTime(EvntList* list)
{
    std::int64_t first = kPrimNoTime;
    if (!list) return first;
    for (CArticWrkEvnt* e : *list)
        if (e) first = std::min(first, e->GetTime());
    return first;
}
