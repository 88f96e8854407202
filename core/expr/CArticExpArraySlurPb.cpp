/*
 * Supplies the bend for one pair of notes, in two directions. CreWrkPitchBend0 raises or lowers
 * everything from the later note on, while CreWrkPitchBend1 offsets the stretch before the later
 * note. Both set the level again at the later note's start before they shift.
 */
#include "expr/CArticExpArraySlurPb.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

CArticExpArraySlurPb::CArticExpArraySlurPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                           std::uint8_t type)
    : CArticExpPbJoin(owner, evntNo, targets, type)
{
}

int CArticExpArraySlurPb::CreWrkPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* p, CArticWrkEvnt* c,
                                           bool)
{
    int step = 0;
    if (const int r = KeyStep(wrk, p, c, &step)) return r;
    const std::int64_t t = AtLeast0(c->GetTime());
    CArticWrkUtil::EvntList* list = blk->GetEvntList();
    if (const int r = RenewPb(wrk, blk, t, CArticWrkUtil::GetPbLevel(list, t))) return r;
    // The product is formed in 64 bits and narrowed afterwards. A step of 2 shifts the bend by
    // twice the unit of one semitone.
    return CArticWrkUtil::ShiftPbEvnt(list, t, m_holdEnd, Narrow(std::int64_t{SemitoneUnit(m_pbRange)} * step));
}

int CArticExpArraySlurPb::CreWrkPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later,
                                           CArticWrkEvnt* earlier, bool)
{
    int step = 0;
    if (const int r = KeyStep(wrk, earlier, later, &step)) return r;
    // The kept note is the later one, so the step is reversed: from key 60 to 64 the step is 4 and
    // the earlier note needs -4. The clamp keeps the cast to 8 bits from wrapping.
    const auto back = static_cast<std::int8_t>(std::clamp(-step, -128, 127));
    const std::int32_t shift = CArticWrkUtil::GetPitchSft(blk, earlier->GetTime(), back);
    CArticWrkUtil::EvntList* list = blk->GetEvntList();
    const std::int64_t at = AtLeast0(later->GetTime());
    // Done before the shift, so that the later note starts from its old level and not from the
    // offset of the earlier one.
    if (const int r = RenewPb(wrk, blk, at, CArticWrkUtil::GetPbLevel(list, at))) return r;
    const std::int64_t from = AtLeast0(earlier->GetTime());
    // A later note at 960 ends the offset at 959; a start of 1 or less gives 0, never a negative
    // time. If both notes start at 960, the range is empty and the shift is skipped.
    const std::int64_t to = later->GetTime() <= 1 ? 0 : later->GetTime() - 1;
    if (from <= to)
        if (const int r = CArticWrkUtil::ShiftPbEvnt(list, from, to, Narrow(shift))) return r;
    m_firstTime = earlier->GetTime();
    // Read after the shift, so the stored level includes the offset. Each call that gets here
    // overwrites both fields.
    m_firstLevel = CArticWrkUtil::GetPbLevel(list, AtLeast0(m_firstTime));
    return 0;
}

// ---- Line description -----------------------------------------------------------------------
// The target list, then Type (last).

namespace descArraySlurPb {
using C = CArticExpArraySlurPb;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), Field<&C::GetType, &C::SetType>(Read::Last));
} // namespace descArraySlurPb
const qv::desc::ExpDesc CArticExpArraySlurPb::kDesc = qv::desc::Describe<CArticExpArraySlurPb>(descArraySlurPb::kArgs);
