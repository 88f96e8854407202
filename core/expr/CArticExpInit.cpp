/*
 * Places set-up messages on the time line of the intermediate model and implements the pitch-bend
 * range expressions on top of that. The base class keeps either a measure position or a tick, with
 * the event type telling which one counts, and turns it into a block, a model and a tick when the
 * stage runs. The placed range classes go from ConvToWrk through the creator for their type to one
 * shared writer. The per-note class instead works from each target note, looks at the controllers
 * in force just before it and writes only the messages that are needed. New events pass through
 * Insert, which settles who owns them.
 */
#include "expr/CArticExpInit.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExpBlk.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

#include <algorithm>
#include <limits>
#include <new>

namespace {

using U = CArticWrkUtil;

// A byte argument widens to a 32-bit integer here, so a range or type shows up in a report as
// digits and not as a character.
qv::ByteString Decimal(std::int32_t value)
{
    CExString text;
    text.SetLong(value);
    return text;
}

} // namespace

// Takes over e in both outcomes: on success it belongs to the block's order, on failure it is
// already deleted. A caller must not touch or delete e after false.
bool qv::init::Insert(CArticWrkBlk* blk, CArticWrkEvnt* e, bool before)
{
    if (!(before ? blk->SortBefore(e, 1) : blk->Sort(e, 1))) {
        delete e;
        return false;
    }
    e->SetCreate(1);
    return true;
}

std::int64_t qv::init::NoteTime(const CArticWrkEvnt* note, std::int32_t offset)
{
    std::int64_t t = 0;
    // The sum can leave 64 bits only in the direction of offset, so its sign picks the end to
    // saturate at. The upper end lies above kLastTime, so CreInitPbRange then writes nothing. A
    // plain case: a note at 100 with offset -240 gives -140, which becomes 0.
    if (__builtin_add_overflow(note->GetTime(), std::int64_t{offset}, &t))
        return offset > 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return std::max<std::int64_t>(t, 0);
}

// ---- CArticExpInit ----------------------------------------------------------------------------

CArticExpInit::CArticExpInit(CArticExpBlk* owner, std::uint32_t evntNo, std::int64_t time)
    : CArticExpEvnt(owner, evntNo), m_time(time)
{
    SetEvntType(2);
}

// The tick stays at its default of 0 in this form; with event type 1 the time is worked out from
// the position instead.
CArticExpInit::CArticExpInit(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas)
    : CArticExpEvnt(owner, evntNo), m_meas(meas)
{
    SetEvntType(1);
}

CArticExpInit::~CArticExpInit() = default;

// Leaves the three outputs untouched in the tick form, so callers should initialise them first.
void CArticExpInit::GetMeas(std::uint32_t* meas, std::uint32_t* beat, std::uint32_t* tick) const
{
    if (m_meas) m_meas->Get(meas, beat, tick);
}

// Any missing link on the way to the model, or a failed conversion, gives 0, which cannot be told
// from a real tick 0. Code that writes events uses PlacedTime, which reports the failure.
std::int64_t CArticExpInit::GetTime() const
{
    if (GetEvntType() == 2) return m_time;
    if (GetEvntType() != 1 || !m_meas) return 0;
    CArticExpBlk* owner = GetOwner();
    CArticWrkBlk* blk = owner ? owner->GetWrkBlk() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    std::int64_t t = 0;
    if (!wrk || wrk->GetEvntTime(m_meas->GetMeas(), m_meas->GetBeat(), m_meas->GetTick(), &t) != 0) return 0;
    return t;
}

// Gives 1 for found and 0 for not found, the reverse of the conversion methods, where 0 is
// success. On 0, *out keeps its former value.
int CArticExpInit::GetMidWrkTrkBlk(std::uint32_t trkNo, std::uint32_t blkNo, CArticWrkBlk** out) const
{
    if (!out) return 0;
    CArticWrkBlk* blk = GetMidWrkTrkBlk(trkNo, blkNo);
    if (!blk) return 0;
    *out = blk;
    return 1;
}

CArticWrkBlk* CArticExpInit::GetMidWrkTrkBlk(std::uint32_t trkNo, std::uint32_t blkNo) const
{
    CArticWrk* wrk = GetMidWrk();
    CArticWrkTrk* trk = wrk ? wrk->Get(trkNo) : nullptr;
    return trk ? trk->Get(blkNo) : nullptr;
}

// Changes an existing position only; in the tick form the call has no effect. SetTimeArg is the
// way to switch forms.
void CArticExpInit::SetMeas(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
{
    if (m_meas) m_meas->Set(meas, beat, tick);
}

// Stores the tick without changing the event type, so an expression placed by position goes on
// using its position.
void CArticExpInit::SetTime(std::int64_t time) { m_time = time; }

qv::desc::TimeValue CArticExpInit::GetTimeArg() const
{
    qv::desc::TimeValue time;
    time.isMeas = GetEvntType() == 1;
    if (time.isMeas)
        GetMeas(&time.meas, &time.beat, &time.tick);
    else
        time.ticks = GetTime();
    return time;
}

void CArticExpInit::SetTimeArg(const qv::desc::TimeValue& time)
{
    // Position and event type change together, because GetTime and PlacedTime trust the type to
    // say which value is valid. Switching to a tick also drops the old position, so GetMeasPos
    // gives null again.
    if (time.isMeas) {
        m_meas.emplace(time.meas, time.beat, time.tick);
        SetEvntType(1);
    } else {
        m_meas.reset();
        m_time = time.ticks;
        SetEvntType(2);
    }
}

int CArticExpInit::PlacedTime(CArticWrk* wrk, std::int64_t* t) const
{
    if (GetEvntType() == 1) {
        if (!m_meas) return 1;
        // The conversion gets the address of a local copy, so this const method never exposes the
        // stored position to change.
        CArticMeas at = *m_meas;
        return U::GetTime(wrk, 0, &at, t);
    }
    *t = m_time;
    return 0;
}

CArticWrkBlk* CArticExpInit::TargetBlk() const { return GetMidWrkBlk(0); }

bool CArticExpInit::Placed(CArticWrkBlk** blk, CArticWrk** wrk, std::int64_t* t) const
{
    *blk = TargetBlk();
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    // The && order matters: the time is converted only once a model is known, so *t is left unset
    // when the block or model is missing.
    return *wrk && PlacedTime(*wrk, t) == 0;
}

qv::ByteString CArticExpInit::Detail(const char* sep, const qv::ByteString& rest) const
{
    // Looks the target up again instead of taking a flag, so the report can tell a missing
    // numbered block from a bad time or bad data.
    if (IsNumbered() && !TargetBlk()) return qv::ByteString(qv::txt::kExpNoOutBlkDetail) + sep + rest;
    return rest;
}

// ---- CArticExpInitPbRange ---------------------------------------------------------------------

CArticExpInitPbRange::CArticExpInitPbRange(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           std::int64_t time, std::uint8_t range)
    : CArticExpInit(owner, evntNo, time), m_type(type), m_range(range)
{
}

CArticExpInitPbRange::CArticExpInitPbRange(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                           const CArticMeas& meas, std::uint8_t range)
    : CArticExpInit(owner, evntNo, meas), m_type(type), m_range(range)
{
}

std::uint8_t CArticExpInitPbRange::GetType() const { return m_type; }
std::uint8_t CArticExpInitPbRange::GetRange() const { return m_range; }
void CArticExpInitPbRange::SetType(std::uint8_t type) { m_type = type; }
void CArticExpInitPbRange::SetRange(std::uint8_t range) { m_range = range; }

int CArticExpInitPbRange::CreWrkPbRangeType0() { return CreWrkPbRange(false); }
int CArticExpInitPbRange::CreWrkPbRangeType1() { return CreWrkPbRange(true); }

// Shared writer of both types. TargetBlk is virtual, so the numbered class reuses all of this and
// differs only in the block it resolves.
int CArticExpInitPbRange::CreWrkPbRange(bool nearNote)
{
    CArticWrkBlk* blk = GetOwner() ? TargetBlk() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    std::int64_t t = 0;
    if (const int r = PlacedTime(wrk, &t)) return r;
    // The placed time goes in as the starting point and is replaced by the time of the note found.
    // A note at 480 gives 475; a note at 3 stays at 3, as subtracting would go below 0.
    if (nearNote) {
        int found = 0;
        if (const int r = U::GetNearNoteTime2(blk, 0, &t, &found)) return r;
        if (!found) return 1;
        if (t >= 5) t -= 5;
    }
    CArticWrkEvnt* e = nullptr;
    if (const int r = U::CreateWrkEvnt(wrk, blk, &e)) return r;
    // Success without an event counts as nothing to write, not as a failure.
    if (!e) return 0;
    e->SetStatus(0x20);
    e->SetTime(t, 1);
    e->SetPost1(0);
    e->SetPost2(0);
    // Post1 and Post2 hold the parameter number 0/0, Post3 the range and Post4 a zero fine part,
    // so one event carries the whole setting.
    e->SetPost3(m_range);
    e->SetPost4(0);
    if (!qv::init::Insert(blk, e)) return 1;
    return blk->SetCondPos(e);
}

int CArticExpInitPbRange::ConvToWrk()
{
    using namespace qv::txt;
    // Both checks run before any creator, so a refused line leaves the model unchanged. When range
    // and type are both bad, only the range is reported.
    if (m_range > 12) {
        DispErrMsg(kWrkUtilEditStage1Title, kExpPbRangeOverMsg, "ConvToWrk",
                   qv::ByteString(kExpPbRangeDetail) + Decimal(m_range));
        return 1;
    }
    if (m_type > 1) {
        DispErrMsg(kWrkUtilEditStage1Title, kExpUnknownTypeMsg, "ConvToWrk",
                   qv::ByteString(kExpTypeDetail) + Decimal(m_type));
        return 1;
    }
    const int r = m_type == 0 ? CreWrkPbRangeType0() : CreWrkPbRangeType1();
    if (r == 0) return 0;
    if (m_type == 0)
        DispErrMsg(kWrkUtilEditStage1Title, kExpPbRangeTimeMsg, "ConvToWrk => CreWrkContCcType0", "");
    else
        DispErrMsg(kWrkUtilEditStage1Title, kExpPbRangeNearMsg, "ConvToWrk => CreWrkContCcType1", "");
    return r;
}

// ---- CArticExpInitPbRange2 --------------------------------------------------------------------

CArticExpInitPbRange2::CArticExpInitPbRange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                             std::uint16_t trkNo, std::uint16_t blkNo, std::int64_t time,
                                             std::uint8_t range)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, type, time, range)
{
}

// The track and block numbers go first because the numbered template passes everything after them
// on to the base constructor.
CArticExpInitPbRange2::CArticExpInitPbRange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                             std::uint16_t trkNo, std::uint16_t blkNo, const CArticMeas& meas,
                                             std::uint8_t range)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, type, meas, range)
{
}

// ---- CArticExpInitPbRange3 --------------------------------------------------------------------

CArticExpInitPbRange3::CArticExpInitPbRange3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                             std::int32_t time, std::uint8_t range)
    : CArticExpArray(owner, evntNo, targets), m_time(time), m_range(range)
{
}

std::int32_t CArticExpInitPbRange3::GetTime() const { return m_time; }
std::uint8_t CArticExpInitPbRange3::GetRange() const { return m_range; }
void CArticExpInitPbRange3::SetTime(std::int32_t time) { m_time = time; }
void CArticExpInitPbRange3::SetRange(std::uint8_t range) { m_range = range; }

int CArticExpInitPbRange3::ConvToWrk()
{
    return Targets().RunPerTarget(*this, qv::txt::kExpInitEditInfoMsg,
                                  [this](CArticWrkEvnt* e) { return CreInitPbRange(e); });
}

// Works backwards from t: the old selection returns at t, the range is set a little earlier and
// RPN 0/0 is selected earlier still. With no controllers before t = 480 and range 2, it writes 101
// and 100 as 0 at 470 and data entry 2 at 475, and restores nothing.
int CArticExpInitPbRange3::CreInitPbRange(CArticWrkEvnt* note)
{
    CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    const std::int64_t t = qv::init::NoteTime(note, m_time);
    if (t >= qv::init::kLastTime) return 0;

    // The controllers in force just before t: 101, 100 (RPN), 6 (data entry), 99, 98 (NRPN).
    enum { kRpnM, kRpnL, kData, kNrpnM, kNrpnL, kCount };
    constexpr std::uint8_t kCc[kCount] = {101, 100, 6, 99, 98};
    // A controller that is not found keeps time 0 and takes its default value, but stays marked as
    // not found.
    bool found[kCount] = {};
    std::int64_t at[kCount] = {};
    std::uint8_t val[kCount] = {};
    std::int64_t latest = 0;
    CArticWrkEvnt* front[kCount] = {};
    U::GetFrontContCcEvnts(note, t, kCc, kCount, front);
    for (int i = 0; i < kCount; ++i) {
        if (CArticWrkEvnt* c = front[i]) {
            found[i] = true;
            at[i] = c->GetTime();
            val[i] = c->GetPost2();
            latest = std::max(latest, at[i]);
        } else {
            val[i] = CArticUtil::GetDefaultContVal(kCc[i]);
        }
    }
    // A select counts as zero only when it was really found; a default of 0 does not prove that
    // RPN 0/0 is selected.
    bool zero[2] = {found[kRpnM] && val[kRpnM] == 0, found[kRpnL] && val[kRpnL] == 0};
    const std::int64_t rpnLatest = std::max(at[kRpnM], at[kRpnL]);
    const std::int64_t nrpnLatest = std::max(at[kNrpnM], at[kNrpnL]);
    // The newer selection is the one in force; the older counts as not made.
    if (nrpnLatest > std::min(at[kRpnM], at[kRpnL])) {
        found[kRpnM] = found[kRpnL] = false;
        zero[0] = zero[1] = false;
    }
    if (rpnLatest > std::min(at[kNrpnM], at[kNrpnL])) found[kNrpnM] = found[kNrpnL] = false;

    // The range is skipped only if RPN 0/0 is in force and the last data entry already equals it.
    const bool data = !(zero[0] && zero[1] && val[kData] == m_range);
    bool restore[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        const int other = 1 - i;
        // A half that was already 0 needs no restoring, since it is not overwritten. With 101 = 0
        // and 100 = 1 in force, only 100 is set to 0 and later put back to 1.
        if (found[i])
            restore[i] = !zero[i];
        else if (found[other]) {
            restore[i] = true;
            val[i] = CArticUtil::GetDefaultContVal(kCc[i]);
        }
    }
    const bool restoreNrpn = found[kNrpnM] || found[kNrpnL];
    for (int i = kNrpnM; i <= kNrpnL; ++i)
        if (!found[i]) val[i] = CArticUtil::GetDefaultContVal(kCc[i]);

    const std::int64_t d = t - latest;
    // Squeezes the messages into the gap after the last controller found, so they do not land
    // before it. With a gap of 9 the selects go to t - 6 and the data to t - 3; from 15 up they go
    // to t - 10 and t - 5.
    const std::int64_t g = (d > 0 && d < 15) ? d : 15;
    const std::int64_t t1 = std::max<std::int64_t>(t - g / 3, 0);
    const std::int64_t t2 = std::max<std::int64_t>(t - (2 * g) / 3, 0);

    for (int i = 0; i < 2; ++i)
        if (restore[i])
            if (const int r = U::CreContCcTimeBefore(wrk, blk, t, kCc[i], val[i])) return r;
    if (restoreNrpn)
        for (int i = kNrpnM; i <= kNrpnL; ++i)
            if (const int r = U::CreContCcTimeBefore(wrk, blk, t, kCc[i], val[i])) return r;
    if (data) {
        CArticWrkEvnt* e = nullptr;
        if (const int r = U::CreateWrkEvnt(wrk, blk, &e)) return r;
        if (!e) return 0;
        e->SetStatus(0xB0);
        e->SetPost1(6);
        e->SetPost2(m_range);
        e->SetTime(t1, 1);
        if (!qv::init::Insert(blk, e)) return 1;
        if (const int r = blk->SetCondPosMulti(e, 0, 0)) return r;
    }
    if (!zero[0])
        if (const int r = U::CreContCcTime(wrk, blk, t2, 101, 0)) return r;
    if (!zero[1])
        if (const int r = U::CreContCcTime(wrk, blk, t2, 100, 0)) return r;
    return 0;
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descInitPbRange {
using C = CArticExpInitPbRange;
using namespace qv::desc;
constexpr auto kArgs = Args(Field<&C::GetType, &C::SetType>(),
                            Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Comma, Skip::BuildNothing),
                            Field<&C::GetRange, &C::SetRange>(Read::Last));
} // namespace descInitPbRange
const qv::desc::ExpDesc CArticExpInitPbRange::kDesc = qv::desc::Describe<CArticExpInitPbRange>(descInitPbRange::kArgs);

namespace descInitPbRange2 {
using C = CArticExpInitPbRange2;
using namespace qv::desc;
// The numbers sit between type and time, so the argument list of the unnumbered class cannot be
// reused as a block here.
constexpr auto kArgs = Args(Field<&C::GetType, &C::SetType>(),
                            C::NumberArgs(),
                            Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Comma, Skip::BuildNothing),
                            Field<&C::GetRange, &C::SetRange>(Read::Last));
} // namespace descInitPbRange2
const qv::desc::ExpDesc CArticExpInitPbRange2::kDesc =
    qv::desc::Describe<CArticExpInitPbRange2>(descInitPbRange2::kArgs);

namespace descInitPbRange3 {
using C = CArticExpInitPbRange3;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetRange, &C::SetRange>(Read::Last));
} // namespace descInitPbRange3
const qv::desc::ExpDesc CArticExpInitPbRange3::kDesc =
    qv::desc::Describe<CArticExpInitPbRange3>(descInitPbRange3::kArgs);
