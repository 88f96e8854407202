/*
 * Rewrites the gate times of existing notes and creates or removes none. Four of the classes go
 * from ConvToWrk through RunPerTarget to their own DurWrkNote, once per target supplied by the
 * frame. CArticExpDurAll has no targets and instead scans a block for notes that start inside a
 * time window, then calls its DurWrkNote on them. Apart from CArticExpDurAbs, the rules compute
 * the new gate from the current one, so applying an expression twice changes the notes twice.
 */
#include "expr/CArticExpDur.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExpStres.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <cstdint>

// ---- CArticExpDur ---------------------------------------------------------------------------

CArticExpDur::CArticExpDur(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

// Shared body for the ConvToWrk of the target-list classes; the lambda reaches the leaf's rule
// through the pure virtual DurWrkNote. CArticExpDurAll does not call it, since its target list is
// empty.
int CArticExpDur::RunPerTarget()
{
    return Targets().RunPerTarget(*this, [this](CArticWrkEvnt* e) { return DurWrkNote(e); });
}

// With beatUnit 480 and mag 80, a gate of 960 loses 20 % of 480, that is 96, and becomes 864,
// while a gate of 240 becomes 192. Both branches agree at the boundary: a gate of 480 gives 384
// either way. A mag above 100 lengthens: with 120 the loss is -96 and 960 becomes 1056.
std::int64_t CArticExpDur::BeatUnitGate(std::int64_t gate, std::uint32_t beatUnit, std::uint16_t mag)
{
    if (gate > static_cast<std::int64_t>(beatUnit)) {
        // The 100.0 keeps the product in floating point, so a large beatUnit cannot overflow it;
        // the cast then drops the fraction of a tick. As mag is unsigned, the loss is at most one
        // beatUnit, which is less than the gate in this branch.
        const std::int64_t g = WrkTime::Sub(gate, static_cast<std::int64_t>((100.0 - mag) * beatUnit / 100.0));
        return g < 0 ? 0 : g;
    }
    // Tested before the conversion: a negative gate's product may lie outside 64 bits.
    const double g = mag * static_cast<double>(gate) / 100.0;
    // Cuts toward zero: 50 % of 101 is 50.5 and gives 50. A positive gate here is at most
    // beatUnit, so the result fits easily in 64 bits.
    return g < 0 ? 0 : static_cast<std::int64_t>(g);
}

// ---- CArticExpDurAbs ------------------------------------------------------------------------

CArticExpDurAbs::CArticExpDurAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                 std::uint32_t dur)
    : CArticExpDur(owner, evntNo, targets), m_dur(dur)
{
}

std::uint32_t CArticExpDurAbs::GetDur() const { return m_dur; }
void CArticExpDurAbs::SetDur(std::uint32_t dur) { m_dur = dur; }
int CArticExpDurAbs::ConvToWrk() { return RunPerTarget(); }

int CArticExpDurAbs::DurWrkNote(CArticWrkEvnt* e)
{
    if (!e) return 1;
    // The old gate is not read, so repeating the call gives the same result; a Dur of 0 is stored
    // like any other value.
    e->SetGateTime(m_dur);
    return 0;
}

// ---- CArticExpDurRel ------------------------------------------------------------------------

CArticExpDurRel::CArticExpDurRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                 std::uint16_t mag)
    : CArticExpDur(owner, evntNo, targets), m_mag(mag)
{
}

std::uint16_t CArticExpDurRel::GetMag() const { return m_mag; }
void CArticExpDurRel::SetMag(std::uint16_t mag) { m_mag = mag; }
int CArticExpDurRel::ConvToWrk() { return RunPerTarget(); }

int CArticExpDurRel::DurWrkNote(CArticWrkEvnt* e)
{
    if (!e) return 1;
    // Fixed point, 1024 = 100 %: the low 32 bits of gate x factor as a signed 32-bit product
    // (wrapping), shifted right arithmetically.
    const auto factor = static_cast<std::uint32_t>(m_mag * 10.24 + 0.5);
    // Mag 80 gives 819.2 + 0.5, cut to a factor of 819; a gate of 480 then gives 393120, and the
    // shift yields 383, one tick under the exact 384. Mag 100 gives exactly 1024 and leaves gates
    // from 0 to 2097151 unchanged, the range in which the product stays within a signed 32-bit
    // value.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(e->GetGateTime()) * factor);
    e->SetGateTime(product >> 10);
    return 0;
}

// ---- CArticExpDurRel2 -----------------------------------------------------------------------

CArticExpDurRel2::CArticExpDurRel2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::int32_t add)
    : CArticExpDur(owner, evntNo, targets), m_add(add)
{
}

std::int32_t CArticExpDurRel2::GetAdd() const { return m_add; }
void CArticExpDurRel2::SetAdd(std::int32_t add) { m_add = add; }
int CArticExpDurRel2::ConvToWrk() { return RunPerTarget(); }

int CArticExpDurRel2::DurWrkNote(CArticWrkEvnt* e)
{
    if (!e) return 1;
    // The low 32 bits of the gate plus Add as a signed 32-bit sum (wrapping).
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(e->GetGateTime()) +
                                               static_cast<std::uint32_t>(m_add));
    // A gate of 120 with Add 60 becomes 180; with Add -200 the sum is -80 and the gate becomes 0.
    e->SetGateTime(sum < 0 ? 0 : sum);
    return 0;
}

// ---- CArticExpDurBp -------------------------------------------------------------------------

CArticExpDurBp::CArticExpDurBp(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                               std::uint32_t beatUnit, std::uint16_t mag)
    : CArticExpDur(owner, evntNo, targets), m_beatUnit(beatUnit), m_mag(mag)
{
}

std::uint16_t CArticExpDurBp::GetMag() const { return m_mag; }
std::uint32_t CArticExpDurBp::GetBeatUnit() const { return m_beatUnit; }
void CArticExpDurBp::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpDurBp::SetBeatUnit(std::uint32_t beatUnit) { m_beatUnit = beatUnit; }
int CArticExpDurBp::ConvToWrk() { return RunPerTarget(); }

int CArticExpDurBp::DurWrkNote(CArticWrkEvnt* e)
{
    if (!e) return 1;
    e->SetGateTime(BeatUnitGate(e->GetGateTime(), m_beatUnit, m_mag));
    return 0;
}

// ---- CArticExpDurAll ------------------------------------------------------------------------

CArticExpDurAll::CArticExpDurAll(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas* meas,
                                 const CArticMeas* endMeas, std::uint32_t beatUnit, std::uint16_t mag)
    : CArticExpDur(owner, evntNo, nullptr), m_beatUnit(beatUnit), m_mag(mag)
{
    // Both positions are inherited members, copied here by value, so the caller's objects need not
    // outlive the constructor. A null pointer leaves the member as its own initialisation set it.
    if (meas) m_meas = *meas;
    if (endMeas) m_endMeas = *endMeas;
}

std::uint16_t CArticExpDurAll::GetMag() const { return m_mag; }
std::uint32_t CArticExpDurAll::GetBeatUnit() const { return m_beatUnit; }
void CArticExpDurAll::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpDurAll::SetBeatUnit(std::uint32_t beatUnit) { m_beatUnit = beatUnit; }

int CArticExpDurAll::DurWrkNote(CArticWrkEvnt* e)
{
    if (!e) return 1;
    // With the constructor defaults, beatUnit 480 and mag 0, a gate of 960 drops to 480 and one of
    // 480 or less becomes 0.
    e->SetGateTime(BeatUnitGate(e->GetGateTime(), m_beatUnit, m_mag));
    return 0;
}

int CArticExpDurAll::ConvToWrk()
{
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CArticWrk* model = blk ? blk->GetWrk() : nullptr;
    CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!model || !list) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNoteEditMsg, "ConvToWrk", "");
        return 1;
    }
    // GetTime receives non-const pointers, so it works on local copies and the stored positions
    // stay as they were for a later run or for printing the line.
    CArticMeas meas = m_meas;
    CArticMeas endMeas = m_endMeas;
    std::int64_t start = 0;
    std::int64_t end = 0;
    // Both ends are converted before the loop starts, so a failed conversion returns with no gate
    // changed.
    if (const int r = CArticWrkUtil::GetTime(model, 0, &meas, &start)) return r;
    if (const int r = CArticWrkUtil::GetTime(model, 0, &endMeas, &end)) return r;
    for (CArticWrkEvnt* e : *list) {
        // Only the start time counts: a note that begins before the window and sounds into it is
        // left alone. With a window from 1920 to 3840, a note at 3840 is changed and one at 3841
        // is not; an end before the start selects nothing. The loop continues past late events
        // instead of stopping, so it does not depend on the list being sorted.
        if (!e || e->GetStatus() != 0x90 || e->GetTime() < start || e->GetTime() > end) continue;
        // DurWrkNote is virtual; if an override fails, the loop stops there and notes already
        // changed keep their new gates.
        if (const int r = DurWrkNote(e)) return r;
    }
    return 0;
}

// ---- Line descriptions ----------------------------------------------------------------------
// The target-list classes read every argument whatever follows it and allow nothing but one
// delimiter after the last; CArticExpDurAll takes its first three only before a ",".

namespace descDur {
using namespace qv::desc;
// One description template serves the three classes that have a target list and a single value;
// the accessor pair is the only difference between them.
template <auto Get, auto Set>
constexpr auto kOne = Args(Targets(), Field<Get, Set>(Read::Last));
using Bp = CArticExpDurBp;
constexpr auto kBp = Args(Targets(), Field<&Bp::GetBeatUnit, &Bp::SetBeatUnit>(Read::Always),
                          Field<&Bp::GetMag, &Bp::SetMag>(Read::Last));
using All = CArticExpDurAll;
// Has no Targets() entry, unlike the other descriptions here, because the window selects the
// notes. The order is start, end, beat unit, percentage, matching the constructor.
constexpr auto kAll = Args(MeasWndStart<All>(),
                           MeasWndEndPos<All>(),
                           Field<&All::GetBeatUnit, &All::SetBeatUnit>(), Field<&All::GetMag, &All::SetMag>(Read::Last));
} // namespace descDur
const qv::desc::ExpDesc CArticExpDurAbs::kDesc = qv::desc::Describe<CArticExpDurAbs>(
    descDur::kOne<&CArticExpDurAbs::GetDur, &CArticExpDurAbs::SetDur>, qv::desc::Closing::Empty);
const qv::desc::ExpDesc CArticExpDurRel::kDesc = qv::desc::Describe<CArticExpDurRel>(
    descDur::kOne<&CArticExpDurRel::GetMag, &CArticExpDurRel::SetMag>, qv::desc::Closing::Empty);
const qv::desc::ExpDesc CArticExpDurRel2::kDesc = qv::desc::Describe<CArticExpDurRel2>(
    descDur::kOne<&CArticExpDurRel2::GetAdd, &CArticExpDurRel2::SetAdd>,
    qv::desc::Closing::Empty);
const qv::desc::ExpDesc CArticExpDurBp::kDesc =
    qv::desc::Describe<CArticExpDurBp>(descDur::kBp, qv::desc::Closing::Empty);
const qv::desc::ExpDesc CArticExpDurAll::kDesc =
    qv::desc::Describe<CArticExpDurAll>(descDur::kAll, qv::desc::Closing::Empty);
