/*
 * Turns tempo expressions into tempo changes on an intermediate block: each class works out a tick
 * or a stretch of ticks and leaves the event edits to CArticWrkUtil. The single-point classes
 * share ConvAtPoint, which checks, places and reports, and they hand it a lambda for the edit
 * itself. The curve class builds its range by event type, while fermata and breath walk the target
 * list and derive one stretch per note. The event type decides whether the stored position or the
 * stored tick counts, so the setters used by the line descriptions write value and event type
 * together. The descriptions at the end bind the arguments of each line to these accessors.
 */
#include "expr/CArticExpTempo.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExpStres.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"

namespace {

using U = CArticWrkUtil;

// Builds the detail part of a report: the fixed prefix followed by the number in decimal, so type
// 9 ends in "9".
qv::ByteString TypeDetail(std::uint8_t type)
{
    CExString number;
    number.SetLong(type);
    return qv::ByteString(qv::txt::kExpTypeDetail) + number;
}

// The report text of a failing step of type, or null for a type the class does not know.
const char* TextOf(const char* const (&texts)[3], std::uint8_t type) { return type < 3 ? texts[type] : nullptr; }

} // namespace

// ---- CArticExpTempo ---------------------------------------------------------------------------

CArticExpTempo::CArticExpTempo(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas)
    : CArticExpTargetEvnt(owner, evntNo, nullptr), m_type(type)
{
    // A null meas leaves m_meas at its default; the event type is 1 either way, so the position is
    // what gets read later.
    if (meas) m_meas = *meas;
    SetEvntType(1);
}

CArticExpTempo::CArticExpTempo(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::int64_t time)
    : CArticExpTargetEvnt(owner, evntNo, nullptr), m_type(type), m_time(time)
{
    SetEvntType(2);
}

CArticExpTempo::CArticExpTempo(const EvntList* targets, CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type)
    : CArticExpTargetEvnt(owner, evntNo, targets), m_type(type)
{
    // The position stays at its default here, because the note-anchored classes take their ticks
    // from the targets and not from m_meas or m_time.
    SetEvntType(1);
}

std::uint8_t CArticExpTempo::GetType() const { return m_type; }
std::int64_t CArticExpTempo::GetTime() const { return m_time; }
void CArticExpTempo::SetType(std::uint8_t type) { m_type = type; }
void CArticExpTempo::SetTime(std::int64_t time) { m_time = time; }

// The inverse of SetPosArg. Only the ticks are filled in for the tick form, so the round trip
// relies on a fresh TimeValue not being marked as a measure position.
qv::desc::TimeValue CArticExpTempo::GetPosArg() const
{
    if (GetEvntType() == 1) return qv::desc::MeasArg(m_meas);
    qv::desc::TimeValue time;
    time.ticks = m_time;
    return time;
}

// Value and event type change together. The form not given keeps its old value, which does no harm
// as long as the event type points at the other one.
void CArticExpTempo::SetPosArg(const qv::desc::TimeValue& time)
{
    if (time.isMeas) {
        SetMeas(time.meas, time.beat, time.tick);
        SetEvntType(1);
    } else {
        SetTime(time.ticks);
        SetEvntType(2);
    }
}

// Writes both outputs in every case, null where the chain breaks. On false *blk can still be set,
// when the block exists but has no model, so callers must go by the return value.
bool CArticExpTempo::Target(CArticWrkBlk** blk, CArticWrk** wrk) const
{
    *blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk != nullptr;
}

// Passing r through lets a caller report and return in one statement. With r 0 nothing is shown,
// so callers may prepare a failure text before they know the outcome.
int CArticExpTempo::Report(int r, const char* message, const char* function, const qv::ByteString& detail)
{
    if (r != 0) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, function, detail);
    return r;
}

int CArticExpTempo::Unsupported(const char* message) { return Report(1, message, "ConvToWrk", TypeDetail(m_type)); }

// The template body lives in this source file, so only code in here can instantiate it; a subclass
// elsewhere that called it would not link.
template <class Create>
int CArticExpTempo::ConvAtPoint(const char* const (&texts)[3], bool refused, Create create)
{
    const char* text = TextOf(texts, m_type);
    // Refusal is decided before the block is looked up, so nothing can have been edited. An
    // unknown Type outranks the bad value: a tempo of 0 with Type 1 reports texts[1], but with
    // Type 3 the unknown-type message.
    if (refused) return text ? Report(1, text, "ConvToWrk") : Unsupported(qv::txt::kExpUnknownTypeMsg);
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return Report(1, "", "ConvToWrk");
    // This test has to come before Type is used as a GetTime mode. GetTime also knows modes 3 and
    // 4, the next measure and beat heads used by the breath class, so Type 3 would otherwise be
    // placed instead of refused.
    if (!text) return Unsupported(qv::txt::kExpUnknownTypeMsg);
    std::int64_t t = m_time;
    int r = 0;
    // GetTime takes the position by non-const pointer, so it works on a copy and the expression
    // keeps its own value for another conversion.
    if (GetEvntType() == 1) {
        CArticMeas pos = m_meas;
        r = U::GetTime(wrk, m_type, &pos, &t);
    } else if (m_type != 0) {
        // The tick is rewritten in place. With measures of 1920 ticks and beats of 480, tick 8760
        // becomes 7680 for Type 1 and 8640 for Type 2; Type 0 needs no call because the tick is
        // already the point.
        r = U::GetTime(wrk, m_type, &t);
    }
    // The edit runs only once the point is known; a failed placement skips it and is reported
    // under the same text as a failed edit.
    if (r == 0) r = create(wrk, blk, t);
    return Report(r, text, "ConvToWrk");
}

// ---- CArticExpTempoAbs ------------------------------------------------------------------------

CArticExpTempoAbs::CArticExpTempoAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                     const CArticMeas* meas, std::uint16_t tickPerBeat, std::uint16_t tempo)
    : CArticExpTempo(owner, evntNo, type, meas), m_tickPerBeat(tickPerBeat), m_tempo(tempo)
{
}

// The tick arrives as 32 unsigned bits and is widened to the 64-bit base form, so no value is lost
// and none can be negative.
CArticExpTempoAbs::CArticExpTempoAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::uint32_t time,
                                     std::uint16_t tickPerBeat, std::uint16_t tempo)
    : CArticExpTempo(owner, evntNo, type, std::int64_t{time}), m_tickPerBeat(tickPerBeat), m_tempo(tempo)
{
}

std::uint16_t CArticExpTempoAbs::GetTickPerBeat() const { return m_tickPerBeat; }
std::uint16_t CArticExpTempoAbs::GetTempo() const { return m_tempo; }
void CArticExpTempoAbs::SetTickPerBeat(std::uint16_t tickPerBeat) { m_tickPerBeat = tickPerBeat; }
void CArticExpTempoAbs::SetTempo(std::uint16_t tempo) { m_tempo = tempo; }

int CArticExpTempoAbs::CreWrkTempoAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t tickPerBeat,
                                      std::uint16_t tempo)
{
    // This step is public and virtual and can be called without ConvAtPoint, so it checks the
    // pointers itself.
    if (!wrk || !blk) return 1;
    return U::TempoAbs(wrk, blk, t, tickPerBeat, tempo);
}

int CArticExpTempoAbs::ConvToWrk()
{
    // Indexed by Type, so the order of the texts must follow the placement modes 0, 1 and 2. The
    // same holds for the tables of the other single-point classes.
    static const char* const kTexts[3] = {qv::txt::kExpTempoAbsMsg0, qv::txt::kExpTempoAbsMsg1,
                                          qv::txt::kExpTempoAbsMsg2};
    return ConvAtPoint(kTexts, m_tickPerBeat == 0 || m_tempo == 0, [this](CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) {
        // The edit goes through the virtual step, so a subclass can replace it and still keep the
        // shared placement and reporting.
        return CreWrkTempoAbs(wrk, blk, t, m_tickPerBeat, m_tempo);
    });
}

// ---- CArticExpTempoAbsRel ---------------------------------------------------------------------

int CArticExpTempoAbsRel::CreWrkTempoAbsRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t)
{
    if (!wrk || !blk) return 1;
    return U::TempoAbsRel(wrk, blk, t);
}

int CArticExpTempoAbsRel::ConvToWrk()
{
    static const char* const kTexts[3] = {qv::txt::kExpTempoAbsRelMsg0, qv::txt::kExpTempoAbsRelMsg1,
                                          qv::txt::kExpTempoAbsRelMsg2};
    // Nothing is refused up front, since this class carries no value of its own beyond Type and
    // position.
    return ConvAtPoint(kTexts, false, [this](CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) {
        return CreWrkTempoAbsRel(wrk, blk, t);
    });
}

// ---- CArticExpTempoRelFix ---------------------------------------------------------------------

CArticExpTempoRelFix::CArticExpTempoRelFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           const CArticMeas* meas, std::uint16_t mag)
    : CArticExpTempo(owner, evntNo, type, meas), m_mag(mag)
{
}

CArticExpTempoRelFix::CArticExpTempoRelFix(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           std::uint32_t time, std::uint16_t mag)
    : CArticExpTempo(owner, evntNo, type, std::int64_t{time}), m_mag(mag)
{
}

std::uint16_t CArticExpTempoRelFix::GetMag() const { return m_mag; }
void CArticExpTempoRelFix::SetMag(std::uint16_t mag) { m_mag = mag; }

int CArticExpTempoRelFix::CreWrkTempoRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t mag)
{
    // As in the absolute case, a missing model or block yields 1 here, and it is left to the
    // caller to report it.
    if (!wrk || !blk) return 1;
    return U::TempoRelFix(wrk, blk, t, mag);
}

int CArticExpTempoRelFix::ConvToWrk()
{
    static const char* const kTexts[3] = {qv::txt::kExpTempoRelFixMsg0, qv::txt::kExpTempoRelFixMsg1,
                                          qv::txt::kExpTempoRelFixMsg2};
    // A Mag of 0 is turned away before any lookup, and the failure text is still chosen by Type.
    return ConvAtPoint(kTexts, m_mag == 0, [this](CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t) {
        return CreWrkTempoRelFix(wrk, blk, t, m_mag);
    });
}

// ---- CArticExpTempoRel ------------------------------------------------------------------------

CArticExpTempoRel::CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                     const CArticMeas* start, const CArticMeas* end, std::uint16_t startMag)
    : CArticExpTempo(owner, evntNo, type, start), m_startMag(startMag)
{
    // The start goes through the base constructor, which also sets event type 1. A null end keeps
    // the default end position.
    if (end) m_endMeas = *end;
}

CArticExpTempoRel::CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                     const CArticMeas* start, std::int64_t timeW, std::uint16_t startMag)
    : CArticExpTempo(owner, evntNo, type, start), m_startMag(startMag)
{
    m_timeW = timeW;
    // The base constructor has just set event type 1 for the start position. It must be replaced
    // here, or the curve would read the end position and ignore the length.
    SetEvntType(2);
}

CArticExpTempoRel::CArticExpTempoRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, std::int64_t time,
                                     std::int64_t timeW, std::uint16_t startMag)
    : CArticExpTempo(owner, evntNo, type, time), m_startMag(startMag)
{
    m_timeW = timeW;
    // Replaces the 2 set by the base tick constructor. In the range classes 2 means a start
    // position with a length, so leaving it would make the curve read m_meas instead of the tick.
    SetEvntType(3);
}

std::uint16_t CArticExpTempoRel::GetStartMag() const { return m_startMag; }
void CArticExpTempoRel::SetStartMag(std::uint16_t startMag) { m_startMag = startMag; }

// Needed beside GetPosArg because the numbering shifts in the range classes: event types 1 and 2
// both start at a position and only 3 starts at a tick, while GetPosArg would return the tick for
// 2.
qv::desc::TimeValue CArticExpTempoRel::GetStartArg() const
{
    if (GetEvntType() != 3) return qv::desc::MeasArg(Meas());
    qv::desc::TimeValue time;
    time.ticks = GetTime();
    return time;
}

// Moves the object to one of the length forms, 2 or 3. An event type of 1 set earlier is lost, so
// the start has to be set before the end.
void CArticExpTempoRel::SetStartArg(const qv::desc::TimeValue& time)
{
    if (time.isMeas) {
        SetMeas(time.meas, time.beat, time.tick);
        SetEvntType(2);
    } else {
        SetTime(time.ticks);
        SetEvntType(3);
    }
}

// ---- CArticExpTempoRelCrv ---------------------------------------------------------------------

CArticExpTempoRelCrv::CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           const CArticMeas* start, const CArticMeas* end, std::uint16_t startMag,
                                           std::uint16_t endMag, std::int8_t curve, std::uint16_t devide)
    : CArticExpTempoRel(owner, evntNo, type, start, end, startMag), m_endMag(endMag), m_curve(curve), m_devide(devide)
{
}

CArticExpTempoRelCrv::CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           const CArticMeas* start, std::int64_t timeW, std::uint16_t startMag,
                                           std::uint16_t endMag, std::int8_t curve, std::uint16_t devide)
    : CArticExpTempoRel(owner, evntNo, type, start, timeW, startMag), m_endMag(endMag), m_curve(curve),
      m_devide(devide)
{
}

CArticExpTempoRelCrv::CArticExpTempoRelCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           std::int64_t time, std::int64_t timeW, std::uint16_t startMag,
                                           std::uint16_t endMag, std::int8_t curve, std::uint16_t devide)
    : CArticExpTempoRel(owner, evntNo, type, time, timeW, startMag), m_endMag(endMag), m_curve(curve),
      m_devide(devide)
{
}

std::uint16_t CArticExpTempoRelCrv::GetEndMag() const { return m_endMag; }
std::int8_t CArticExpTempoRelCrv::GetCurve() const { return m_curve; }
std::uint16_t CArticExpTempoRelCrv::GetDevide() const { return m_devide; }
void CArticExpTempoRelCrv::SetEndMag(std::uint16_t endMag) { m_endMag = endMag; }
void CArticExpTempoRelCrv::SetCurve(std::int8_t curve) { m_curve = curve; }
void CArticExpTempoRelCrv::SetDevide(std::uint16_t devide) { m_devide = devide; }

// Resolves the range to two ticks, t1 and t2, and passes them on with the curve values. It reports
// nothing itself; ConvToWrk does that with the returned code.
int CArticExpTempoRelCrv::CreWrkTempoRelCrv(std::uint8_t mode)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return 1;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    switch (GetEvntType()) {
    case 1:
    case 2: {
        CArticMeas start = Meas();
        if (const int r = U::GetTime(wrk, mode, &start, &t1)) return r;
        if (GetEvntType() == 2) {
            // The length counts from the placed start, so moving the start to a head moves the end
            // with it. A start at 2000 with Type 1 and length 480, in 1920-tick measures, gives
            // 1920 to 2400.
            t2 = t1 + GetTimeW();
        } else {
            CArticMeas end = EndMeas();
            // The end is converted with mode 0 whatever the Type, so it stays exactly where it was
            // written and only the start is moved to a head.
            if (const int r = U::GetTime(wrk, 0, &end, &t2)) return r;
        }
        break;
    }
    case 3:
        t1 = GetTime();
        U::GetTime(wrk, mode, &t1);
        // Computed after t1 has been through GetTime, so that the length is kept as in event type
        // 2.
        t2 = t1 + GetTimeW();
        break;
    default:
        return 0;
    }
    return U::CreTempoRelCrv(wrk, blk, t1, t2, GetStartMag(), m_endMag, m_curve, m_devide);
}

int CArticExpTempoRelCrv::ConvToWrk()
{
    // Checked first because Type goes straight into GetTime as the mode, where 3 and 4 have other
    // meanings. This class reports its own undefined-type message.
    if (GetType() > 2) return Unsupported(qv::txt::kExpTempoUndefTypeMsg);
    // Devide 0 never reaches the curve step; it becomes an ordinary failure and shares the report
    // below.
    const int r = m_devide == 0 ? 1 : CreWrkTempoRelCrv(GetType());
    return Report(r, qv::txt::kExpTempoRelCrvMsg, "ConvToWrk => CreWrkTempoRelCrv");
}

// ---- CArticExpTempoFermata --------------------------------------------------------------------

CArticExpTempoFermata::CArticExpTempoFermata(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                             const EvntList* targets, std::uint16_t mag, std::uint32_t fermataTime)
    : CArticExpTempo(targets, owner, evntNo, type), m_mag(mag), m_fermataTime(fermataTime)
{
}

std::uint16_t CArticExpTempoFermata::GetMag() const { return m_mag; }
std::uint32_t CArticExpTempoFermata::GetFermataTime() const { return m_fermataTime; }
void CArticExpTempoFermata::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpTempoFermata::SetFermataTime(std::uint32_t fermataTime) { m_fermataTime = fermataTime; }

// Looks up block and model for each call, so it needs only the ticks. The end tick is where the
// former tempo comes back.
int CArticExpTempoFermata::CreWrkTempoFermata(std::int64_t start, std::int64_t end)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return 1;
    return U::TempoRelAreaFix(wrk, blk, start, end, m_mag);
}

// Treats each usable target and goes on after a failure. One report at most is made, after the
// loop, from what the variables below hold by then.
int CArticExpTempoFermata::ConvToWrk()
{
    // The null third entry makes Type 2 unknown here, although TextOf accepts the index.
    static const char* const kTexts[3] = {qv::txt::kExpTempoFermataTimeMsg, qv::txt::kExpTempoFermataGateMsg,
                                          nullptr};
    constexpr const char* kStretch = "ConvToWrk => CreTempoFermata";
    const char* typeText = TextOf(kTexts, GetType());
    // Comes before the target list is examined, so a Mag of 0 gives the same report whether or not
    // there are targets.
    if (m_mag == 0) return typeText ? Report(1, typeText, kStretch) : Unsupported(qv::txt::kExpUnknownTypeMsg);
    EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return Report(1, "", "ConvToWrk");
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    // Starts as a failure with an empty text, which is what gets reported when no target in the
    // list is usable.
    int result = 1;
    const char* text = "";
    const char* function = "ConvToWrk";
    qv::ByteString detail;
    for (CArticWrkEvnt* e : *list) {
        if (!CArticExpTargetList::Usable(model, e)) continue;
        // An unknown Type is noted only at a usable target. The result stays 1, because no stretch
        // is ever tried for such a Type.
        if (!typeText) {
            text = qv::txt::kExpUnknownTypeMsg;
            detail = TypeDetail(GetType());
            continue;
        }
        const std::int64_t t = e->GetTime();
        // Overwrites the result of the target before. If a note with gate 0 fails and a later one
        // succeeds, the result is 0 and the text remembered from the failure is not reported.
        result = CreWrkTempoFermata(t, t + (GetType() == 0 ? std::int64_t{m_fermataTime} : e->GetGateTime()));
        if (result != 0) {
            text = typeText;
            function = kStretch;
        }
    }
    return Report(result, text, function, detail);
}

// ---- CArticExpTempoBreath ---------------------------------------------------------------------

CArticExpTempoBreath::CArticExpTempoBreath(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           const EvntList* targets, std::uint16_t mag, std::uint32_t breathTime)
    : CArticExpTempo(targets, owner, evntNo, type), m_mag(mag), m_breathTime(breathTime)
{
}

std::uint16_t CArticExpTempoBreath::GetMag() const { return m_mag; }
std::uint32_t CArticExpTempoBreath::GetBreathTime() const { return m_breathTime; }
void CArticExpTempoBreath::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpTempoBreath::SetBreathTime(std::uint32_t breathTime) { m_breathTime = breathTime; }

// Shared by the three breath types once their end tick is known; it returns the code and leaves
// the message to the caller.
int CArticExpTempoBreath::CreWrkTempoBreath(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::int64_t end)
{
    if (!wrk || !blk) return 1;
    return U::TempoRelAreaFix(wrk, blk, start, end, m_mag);
}

// Reports its own failures, with a text that tells a missing next head from a failed edit.
// ConvToWrk therefore only passes the code on.
int CArticExpTempoBreath::CreWrkTempoBreath(CArticWrkEvnt* note)
{
    constexpr const char* kFunction = "ConvToWrk => CreTempoBreath";
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!note || !Target(&blk, &wrk)) return Report(1, "", kFunction);
    // The breath begins where the note ends: a note at 960 with gate 240 gives 1200.
    const std::int64_t start = note->GetTime() + note->GetGateTime();
    // The stretch's end by Type (next measure or beat heads by GetTime modes 3 and 4).
    const auto toHead = [&](std::uint8_t mode, const char* noHead, const char* failed) {
        // GetTime reads this tick and replaces it, so it must start at the note's end. An end
        // already on a head moves on: 5760, the head of a 1920-tick measure, becomes 7680 with
        // mode 3.
        std::int64_t end = start;
        if (U::GetTime(wrk, mode, &end) != 0) return Report(1, noHead, kFunction);
        return Report(CreWrkTempoBreath(wrk, blk, start, end), failed, kFunction);
    };
    switch (GetType()) {
    case 0:
        return Report(CreWrkTempoBreath(wrk, blk, start, start + m_breathTime), qv::txt::kExpTempoBreathTimeMsg,
                      kFunction);
    case 1:
        return toHead(3, qv::txt::kExpTempoNextMeasMsg, qv::txt::kExpTempoBreathMeasMsg);
    case 2:
        return toHead(4, qv::txt::kExpTempoNextBeatMsg, qv::txt::kExpTempoBreathBeatMsg);
    default:
        // An unknown Type fails at the first usable target, before anything is edited.
        return Report(1, qv::txt::kExpUnknownTypeMsg, kFunction, TypeDetail(GetType()));
    }
}

int CArticExpTempoBreath::ConvToWrk()
{
    static const char* const kTexts[3] = {qv::txt::kExpTempoBreathTimeMsg, qv::txt::kExpTempoBreathMeasMsg,
                                          qv::txt::kExpTempoBreathBeatMsg};
    // Refused before the list is read, so no target is touched and the message appears once, not
    // once per note.
    if (m_mag == 0) {
        const char* text = TextOf(kTexts, GetType());
        return text ? Report(1, text, "ConvToWrk => CreTempoBreath")
                    : Report(1, qv::txt::kExpUnknownTypeMsg, "ConvToWrk => CreTempoBreath", TypeDetail(GetType()));
    }
    EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return 1;
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        // An unusable target does not end the loop, but it sets the result back to 1, so the call
        // returns 1 when the last target is one of these.
        if (!CArticExpTargetList::Usable(model, e)) {
            result = 1;
            continue;
        }
        result = CreWrkTempoBreath(e);
        // Targets already treated keep their changes; the rest are left alone.
        if (result != 0) return result;
    }
    return result;
}

// ---- Line descriptions ------------------------------------------------------------------------
// A position passed over by the comma rule builds nothing; a passed-over end of the curve keeps
// a length of 0. The note-anchored lines do not test for the "{" of their target list.

namespace descTempo {
using C = CArticExpTempo;
using namespace qv::desc;
// Shared by all the lines below. It is bound to the base accessors, so it works for each derived
// class.
constexpr Arg kType = Field<&C::GetType, &C::SetType>();
// For lines where more arguments follow the position. A line that ends with its position needs its
// own Time argument with Read::Last.
constexpr Arg kPos = Time<&C::GetPosArg, &C::SetPosArg>(Read::Comma, Skip::BuildNothing);
} // namespace descTempo

namespace descTempoAbs {
using C = CArticExpTempoAbs;
using namespace qv::desc;
// The order here is the order of the arguments in the line, so reordering the entries changes
// which texts can be read. The last one is marked Read::Last.
constexpr auto kArgs = Args(descTempo::kType, descTempo::kPos, Field<&C::GetTickPerBeat, &C::SetTickPerBeat>(),
                            Field<&C::GetTempo, &C::SetTempo>(Read::Last));
} // namespace descTempoAbs
const qv::desc::ExpDesc CArticExpTempoAbs::kDesc = qv::desc::Describe<CArticExpTempoAbs>(descTempoAbs::kArgs);

namespace descTempoAbsRel {
using C = CArticExpTempo;
using namespace qv::desc;
// The accessors come from the base, because this class adds no values of its own.
constexpr auto kArgs = Args(descTempo::kType, Time<&C::GetPosArg, &C::SetPosArg>(Read::Last));
} // namespace descTempoAbsRel
const qv::desc::ExpDesc CArticExpTempoAbsRel::kDesc = qv::desc::Describe<CArticExpTempoAbsRel>(descTempoAbsRel::kArgs);

namespace descTempoRelFix {
using C = CArticExpTempoRelFix;
using namespace qv::desc;
constexpr auto kArgs = Args(descTempo::kType, descTempo::kPos, Field<&C::GetMag, &C::SetMag>(Read::Last));
} // namespace descTempoRelFix
const qv::desc::ExpDesc CArticExpTempoRelFix::kDesc = qv::desc::Describe<CArticExpTempoRelFix>(descTempoRelFix::kArgs);

namespace descTempoRelCrv {
using C = CArticExpTempoRelCrv;
using R = CArticExpTempoRel;
using namespace qv::desc;
// The start must stay ahead of the end: SetStartArg resets the event type to 2 or 3, which would
// undo the form chosen by an end read earlier.
constexpr auto kArgs = Args(descTempo::kType, Time<&R::GetStartArg, &R::SetStartArg>(Read::Comma, Skip::BuildNothing),
                            MeasWndEnd<R, WndEnd::KeepFixed>(Read::Comma, Skip::Keep, TimeForm::Slash),
                            Field<&R::GetStartMag, &R::SetStartMag>(), Field<&C::GetEndMag, &C::SetEndMag>(),
                            Field<&C::GetCurve, &C::SetCurve>(), Field<&C::GetDevide, &C::SetDevide>(Read::Last));
} // namespace descTempoRelCrv
const qv::desc::ExpDesc CArticExpTempoRelCrv::kDesc = qv::desc::Describe<CArticExpTempoRelCrv>(descTempoRelCrv::kArgs);

namespace descTempoFermata {
using C = CArticExpTempoFermata;
using namespace qv::desc;
// The targets take the place a position has in the other lines, followed by the percentage and the
// length; the length is read for Type 1 too, although the conversion then uses the gate time.
constexpr auto kArgs = Args(descTempo::kType, Targets(Read::Last), Field<&C::GetMag, &C::SetMag>(),
                            Field<&C::GetFermataTime, &C::SetFermataTime>(Read::Last));
} // namespace descTempoFermata
const qv::desc::ExpDesc CArticExpTempoFermata::kDesc = qv::desc::Describe<CArticExpTempoFermata>(descTempoFermata::kArgs);

namespace descTempoBreath {
using C = CArticExpTempoBreath;
using namespace qv::desc;
constexpr auto kArgs = Args(descTempo::kType, Targets(Read::Last), Field<&C::GetMag, &C::SetMag>(),
                            Field<&C::GetBreathTime, &C::SetBreathTime>(Read::Last));
} // namespace descTempoBreath
const qv::desc::ExpDesc CArticExpTempoBreath::kDesc = qv::desc::Describe<CArticExpTempoBreath>(descTempoBreath::kArgs);
