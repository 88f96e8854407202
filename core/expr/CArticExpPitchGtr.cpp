/*
 * Joins neighbouring target notes with a pitch bend, so that the pitch runs from one note to the
 * next around the later note's start. JoinTwin first checks that the curve can be built and then
 * leaves the pair to CArticExpPbJoin. The two CreWrkPitchBend methods turn the key step of a pair
 * into bend levels, shift the bends around the curve and call Draw, which the bend and slide
 * classes each supply. CreWrkPitchBend1 also carries its last shift from one call to the next, so
 * the order of its calls matters.
 */
#include "expr/CArticExpPitchGtr.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstdlib>

CArticExpPitchGtr::CArticExpPitchGtr(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     std::uint8_t type, std::int32_t startTime, std::int32_t endTime,
                                     std::int8_t upCurve, std::int8_t downCurve, std::uint16_t devide)
    : CArticExpPbJoin(owner, evntNo, targets, type), m_startTime(startTime), m_endTime(endTime), m_upCurve(upCurve),
      m_downCurve(downCurve), m_devide(devide)
{
}

CArticWrkBlk* CArticExpPitchGtr::GetTgWrkBlk() const
{
    // Joining takes a pair of notes, so fewer than two targets give no block.
    const EvntList* list = GetWrkEvntList();
    if (!list || list->GetCount() < 2) return nullptr;
    return Targets().FirstRegisteredBlk(GetMidWrk());
}

int CArticExpPitchGtr::IsSameWrkBlkType0() const
{
    return Targets().AllInOneBlk(CArticExpTargetList::ModelOf(*this), false);
}

int CArticExpPitchGtr::IsSameWrkBlkType1() const
{
    return Targets().AllInOneBlk(CArticExpTargetList::ModelOf(*this), true);
}

// Both ends are measured from the later note and kept at 0 or above. With that note at 960, a
// StartTime of -120 and an EndTime of 0 give 840 to 960.
void CArticExpPitchGtr::CurveSpan(const CArticWrkEvnt* later, std::int64_t* from, std::int64_t* to) const
{
    *from = AtLeast0(Offset(later->GetTime(), m_startTime));
    *to = AtLeast0(Offset(later->GetTime(), m_endTime));
}

std::int8_t CArticExpPitchGtr::CurveOf(const CArticWrkEvnt* earlier, const CArticWrkEvnt* later) const
{
    // Equal Post1 values count as upward and take UpCurve.
    return later->GetPost1() < earlier->GetPost1() ? m_downCurve : m_upCurve;
}

int CArticExpPitchGtr::JoinTwin(CArticWrk* wrk, CArticWrkBlk* blk, bool keepLast)
{
    // A curve the builder would refuse for its points must not fail the pair after its notes
    // were grown or moved.
    const EvntList& pair = GetEvntList2();
    // Must come before GetTail, whose result CurveSpan dereferences.
    if (pair.IsEmpty()) return 1;
    std::int64_t from = 0;
    std::int64_t to = 0;
    // The tail is the pair's later note, so the span checked here is computed just as the drawing
    // methods compute theirs.
    CurveSpan(pair.GetTail(), &from, &to);
    if (CArticWrkUtil::CheckStepCount(from, to, m_devide)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilPitchCrvMsg, Builder(), "");
        return 1;
    }
    return CArticExpPbJoin::JoinTwin(wrk, blk, keepLast);
}

int CArticExpPitchGtr::CreWrkPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* p, CArticWrkEvnt* c,
                                        bool last)
{
    int step = 0;
    if (const int r = KeyStep(wrk, p, c, &step)) return r;
    std::int64_t from = 0;
    std::int64_t to = 0;
    CurveSpan(c, &from, &to);
    CArticWrkUtil::EvntList* list = blk->GetEvntList();
    // For the last pair the bend starts from 0, otherwise from the level already in force at the
    // start of the curve.
    const short base = last ? 0 : CArticWrkUtil::GetPbLevel(list, from);
    // Multiplied in 64 bits so that a wide step cannot overflow before Narrow. If a semitone were
    // 4096 units, a step of 2 over a base of -1000 would give 7192.
    const short target = Narrow(std::int64_t{SemitoneUnit(m_pbRange)} * step + base);
    // The bent pitch is held until the next note.
    if (const int r = CArticWrkUtil::ShiftPbEvnt(list, Offset(to, 1), m_holdEnd, target)) return r;
    return Draw(wrk, blk, from, to, base, target, static_cast<short>(std::abs(step)), CurveOf(p, c));
}

int CArticExpPitchGtr::CreWrkPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later,
                                        CArticWrkEvnt* earlier, bool first)
{
    int step = 0;
    if (const int r = KeyStep(wrk, earlier, later, &step)) return r;
    // The step is negated because the earlier note is bent back from the later key, and clamped
    // because it must fit 8 bits: a step of 130 gives -128.
    const auto back = static_cast<std::int8_t>(std::clamp(-step, -128, 127));
    const std::int32_t shift = CArticWrkUtil::GetPitchSft(blk, earlier->GetTime(), back);
    std::int64_t from = 0;
    std::int64_t to = 0;
    CurveSpan(later, &from, &to);
    CArticWrkUtil::EvntList* list = blk->GetEvntList();
    // Both levels are read before either is written, so that setting one end cannot influence the
    // other reading.
    const short atFrom = CArticWrkUtil::GetPbLevel(list, from);
    const short atTo = CArticWrkUtil::GetPbLevel(list, to);
    if (const int r = RenewPb(wrk, blk, from, atFrom)) return r;
    if (const int r = RenewPb(wrk, blk, to, atTo)) return r;
    // The later note's own bends go, unless its start is a pinned end of the curve.
    if (later->GetTime() != from && later->GetTime() != to)
        if (const int r = CArticWrkUtil::DelPbTime(list, later->GetTime())) return r;
    // The last tick before the curve, kept at 0 when from is 0 or 1. With from at 840 and the
    // earlier note at 480, the shift below covers 480 to 839.
    const std::int64_t pre = from > 1 ? from - 1 : 0;
    const std::int64_t earlierAt = AtLeast0(earlier->GetTime());
    if (earlierAt <= pre)
        if (const int r = CArticWrkUtil::ShiftPbEvnt(list, earlierAt, pre, Narrow(shift))) return r;
    // m_prevShift holds the shift of the preceding call, so it is not read on the first one. Later
    // calls apply it from the curve's start to the tick before the later note.
    if (!first) {
        const std::int64_t end = later->GetTime() == 0 ? 0 : later->GetTime() - 1;
        if (const int r = CArticWrkUtil::ShiftPbEvnt(list, from, end, Narrow(m_prevShift))) return r;
    }
    // Must follow the shifts, since it reads the shifted level. The curve is relative to the level
    // at its end: -4096 before it and 500 at to give a start of -4596, which runs to 0.
    const short start = Narrow(std::int64_t{CArticWrkUtil::GetPbLevel(list, pre)} - atTo);
    if (const int r = Draw(wrk, blk, from, to, start, 0, static_cast<short>(std::abs(step)), CurveOf(earlier, later)))
        return r;
    // Stored only once Draw has succeeded, so a failed pair leaves the values of the preceding
    // call in place.
    m_prevShift = shift;
    m_firstTime = earlier->GetTime();
    m_firstLevel = CArticWrkUtil::GetPbLevel(list, earlierAt);
    return 0;
}

int CArticExpPitchGtrBend::Draw(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t from, std::int64_t to, short start,
                                short end, short, std::int8_t curve)
{
    // The curve is added to the existing bends and to is also the builder end, so nothing is held
    // beyond it. The semitone count is not needed for a smooth curve.
    return CArticWrkUtil::CrePitchCrv(wrk, blk, 1, 0, 2, 0, from, to, to, 0xE0, start, end, curve, GetDevide());
}

int CArticExpPitchGtrSlide::Draw(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t from, std::int64_t to, short start,
                                 short end, short semitones, std::int8_t curve)
{
    return CArticWrkUtil::CrePitchGtrSlide(wrk, blk, from, to, start, end, semitones, curve, GetDevide());
}

// ---- Line descriptions ----------------------------------------------------------------------
// The target list, Type, StartTime, EndTime, UpCurve and DownCurve (each read only when a ","
// follows it), Devide (last; 0 refuses the line: no curve could be drawn).

namespace descPitchGtr {
using C = CArticExpPitchGtr;
using namespace qv::desc;
constexpr auto kArgs =
    Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetStartTime, &C::SetStartTime>(),
         Field<&C::GetEndTime, &C::SetEndTime>(), Field<&C::GetUpCurve, &C::SetUpCurve>(),
         Field<&C::GetDownCurve, &C::SetDownCurve>(),
         Field<&C::GetDevide, &C::SetDevide>(Read::Last, Skip::Keep, Check::NonZero));
} // namespace descPitchGtr
const qv::desc::ExpDesc CArticExpPitchGtrBend::kDesc = qv::desc::Describe<CArticExpPitchGtrBend>(descPitchGtr::kArgs);
const qv::desc::ExpDesc CArticExpPitchGtrSlide::kDesc =
    qv::desc::Describe<CArticExpPitchGtrSlide>(descPitchGtr::kArgs);
