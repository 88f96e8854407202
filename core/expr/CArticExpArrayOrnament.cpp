/*
 * Handles the target note that a generated ornament replaces. A derived class gets its checked
 * working pointers from Frame in stage 1 and calls MarkWritten once the ornament exists;
 * ConvToWrk2 then removes the first target in stage 2.
 */
#include "expr/CArticExpArrayOrnament.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

CArticExpArrayOrnament::CArticExpArrayOrnament(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpArray(owner, evntNo, targets)
{
}

bool CArticExpArrayOrnament::Frame(CArticWrk** wrk, CArticWrkBlk** blk, CArticWrkEvnt** first) const
{
    const EvntList* list = GetWrkEvntList();
    CArticWrkBlk* b = GetMidWrkBlk(0);
    CArticWrk* w = b ? b->GetWrk() : nullptr;
    if (!GetOwner() || !list || list->IsEmpty() || !w) return false;
    CArticWrkEvnt* e = list->GetHead();
    // The outputs are assigned only after this last check, so a caller's pointers stay as they
    // were on false.
    if (!e || !w->IsEvntPos(e)) return false;
    *wrk = w;
    *blk = b;
    *first = e;
    return true;
}

int CArticExpArrayOrnament::ConvToWrk2()
{
    if (GetError() != 0) return 0;
    EvntList* list = GetWrkEvntList();
    CArticWrk* wrk = GetMidWrk();
    if (!GetOwner() || !list || list->IsEmpty() || !wrk || !list->GetHead()) return 1;
    // Without this test the original note would be deleted with no ornament in its place.
    if (!m_written) return 0;
    CArticWrkEvnt* first = list->GetHead();
    // Asked by identity: an earlier deletion may have freed it (and its address be reused).
    if (!Targets().IsGivenEvnt(wrk, first)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage2Title, qv::txt::kWrkUtilDelEvntMsg, "CArticWrkUtil::DelEvnt", "");
        return 1;
    }
    const int r = CArticWrkUtil::DelEvnt(first);
    // The entry goes only after a successful deletion, so the list does not keep a pointer to the
    // deleted event.
    if (r == 0) list->RemoveHead();
    return r;
}
