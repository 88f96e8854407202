/*
 * Merges a run of target notes into one, after checking that the run may be merged.
 * ConvToWrkCombine tests the list, then starts keep-first or keep-last joining through
 * CreWrkTieType0 or CreWrkTieType1. JoinTwin leads back to the two Twin methods, which do the
 * recording for one model. Each step returns 0 on success, and the first other value ends the work
 * and is passed up.
 */
#include "expr/CArticExpArrayTie.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"

CArticExpArrayTie::CArticExpArrayTie(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     std::uint8_t type)
    : CArticExpJoin(owner, evntNo, targets, type)
{
}

// GrowWrkNote0 runs between SetRefEvntList and SetPrsEvntList; the keep-last twin grows after
// both. Keep the two orders apart when editing.
int CArticExpArrayTie::CreWrkTieType0Twin(CArticWrk* wrk)
{
    const EvntList& pair = GetEvntList2();
    if (pair.GetCount() < 2) return 1;
    if (const int r = SetRefEvntList(wrk)) return r;
    if (const int r = GrowWrkNote0()) return r;
    if (const int r = SetPrsEvntList(wrk)) return r;
    return ResetRefEvntList0(wrk, pair.GetHead(), pair.GetTail());
}

int CArticExpArrayTie::CreWrkTieType1Twin(CArticWrk* wrk)
{
    const EvntList& pair = GetEvntList2();
    if (pair.GetCount() < 2) return 1;
    if (const int r = SetRefEvntList(wrk)) return r;
    if (const int r = SetPrsEvntList(wrk)) return r;
    // An empty list skips the growth but still reaches ResetRefEvntList1.
    if (!GetPrsEvntList().IsEmpty())
        if (const int r = GrowWrkNote1()) return r;
    return ResetRefEvntList1(wrk, pair.GetHead(), pair.GetTail());
}

int CArticExpArrayTie::ConvToWrkCombine()
{
    CArticWrkBlk* blk = GetWrkBlk();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    EvntList* list = GetWrkEvntList();
    if (!wrk || !list) return 1;
    const char* title = qv::txt::kWrkUtilEditStage12Title;
    if (const int r = CArticWrkUtil::CheckAllNoteEvnt(wrk, list)) {
        DispErrMsg(title, qv::txt::kExpNotAllNoteMsg, "ConvToWrkCombine -> CheckAllNoteEvnt", "");
        return r;
    }
    // A set bit switches its check off: Type 4 skips the pitch test and still runs the block test,
    // Type 12 skips both.
    if (!(GetType() & 4))
        if (const int r = CArticWrkUtil::CheckSameNoteNo(wrk, list)) {
            DispErrMsg(title, qv::txt::kExpTieNoteNoMsg, "ConvToWrkCombine -> CheckSameNoteNo", "");
            return r;
        }
    if (!(GetType() & 8))
        if (const int r = CArticWrkUtil::CheckSameBlk(wrk, list)) {
            DispErrMsg(title, qv::txt::kExpTieBlkMsg, "ConvToWrkCombine -> CheckSameBlk", "");
            return r;
        }
    const bool last = KeepLast();
    const int r = last ? CreWrkTieType1() : CreWrkTieType0();
    if (r != 0)
        DispErrMsg(title, last ? qv::txt::kExpKeepLastMsg : qv::txt::kExpKeepFirstMsg,
                   last ? "ConvToWrkCombine => CreWrkTieType1" : "ConvToWrkCombine => CreWrkTieType0", "");
    return r;
}

// ---- Line description -----------------------------------------------------------------------
// The target list, then Type (last).

namespace descArrayTie {
using C = CArticExpArrayTie;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), Field<&C::GetType, &C::SetType>(Read::Last));
} // namespace descArrayTie
const qv::desc::ExpDesc CArticExpArrayTie::kDesc = qv::desc::Describe<CArticExpArrayTie>(descArrayTie::kArgs);
