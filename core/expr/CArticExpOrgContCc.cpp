/*
 * Rescales one controller's changes in a time range around each target note. ConvToWrk lets the
 * target list walk the notes, turns each note-on into an absolute range and leaves the edit to
 * CArticWrkUtil, then reports a failed walk. The field table at the end ties each value of the
 * expression line to its getter and setter.
 */
#include "expr/CArticExpOrgContCc.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

CArticExpOrgContCc::CArticExpOrgContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::int32_t start, std::int32_t end,
                                       std::uint8_t contNo, std::uint16_t offset, std::uint16_t mag)
    : CArticExpTargetEvnt(owner, evntNo, targets), m_type(type), m_start(start), m_end(end), m_contNo(contNo),
      m_offset(offset), m_mag(mag)
{
}

std::uint8_t CArticExpOrgContCc::GetType() const { return m_type; }
std::int32_t CArticExpOrgContCc::GetStart() const { return m_start; }
std::int32_t CArticExpOrgContCc::GetEnd() const { return m_end; }
std::uint8_t CArticExpOrgContCc::GetContNo() const { return m_contNo; }
std::uint16_t CArticExpOrgContCc::GetMag() const { return m_mag; }
std::uint16_t CArticExpOrgContCc::GetOffset() const { return m_offset; }
void CArticExpOrgContCc::SetType(std::uint8_t type) { m_type = type; }
void CArticExpOrgContCc::SetStart(std::int32_t start) { m_start = start; }
void CArticExpOrgContCc::SetEnd(std::int32_t end) { m_end = end; }
void CArticExpOrgContCc::SetContNo(std::uint8_t contNo) { m_contNo = contNo; }
void CArticExpOrgContCc::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpOrgContCc::SetOffset(std::uint16_t offset) { m_offset = offset; }

int CArticExpOrgContCc::ConvToWrk()
{
    // A target an earlier expression deleted is no longer registered: passed over.
    const int result = Targets().ForPlaced(*this, [this](CArticWrkEvnt* e, CArticWrkBlk* blk) {
        const std::int64_t s = CArticExpTargetList::RangeTime(e->GetTime(), m_start);
        const std::int64_t end = CArticExpTargetList::RangeTime(e->GetTime(), m_end);
        // Each end is held at 0 separately, so a range wholly before the song start shrinks to
        // nothing: a note at 100 with -300 and -200 gives 0 and 0, and the 1 returned here ends
        // the walk.
        if (s >= end) return 1;
        return CArticWrkUtil::ModWrkOrgContCc(blk->GetWrk(), blk, s, end, m_contNo, m_offset, m_mag);
    });
    // Checked after the walk, so one report covers it however many targets there were; edits
    // already made for earlier targets stay.
    if (result != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpOrgContCcMsg, "ConvToWrk -> ModWrkOrgContCc", "");
    return result;
}

namespace descOrgContCc {
using C = CArticExpOrgContCc;
using namespace qv::desc;
// The order follows the constructor's arguments and decides which value goes to which setter.
constexpr auto kArgs = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetStart, &C::SetStart>(),
                            Field<&C::GetEnd, &C::SetEnd>(), Field<&C::GetContNo, &C::SetContNo>(),
                            Field<&C::GetOffset, &C::SetOffset>(), Field<&C::GetMag, &C::SetMag>(Read::Last));
} // namespace descOrgContCc
const qv::desc::ExpDesc CArticExpOrgContCc::kDesc = qv::desc::Describe<CArticExpOrgContCc>(descOrgContCc::kArgs);
