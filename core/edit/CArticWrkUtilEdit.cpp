#include "edit/CArticWrkUtil.h"

#include "base/Texts.h"
#include "edit/CArticExpEvntReport.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

namespace {

// The expression event whose stage operation is running.
CArticExpEvntReport* g_expEvnt = nullptr;

} // namespace

void CArticWrkUtil::SetExpEvnt(CArticExpEvntReport* evnt)
{
    g_expEvnt = evnt;
}

CArticExpEvntReport* CArticWrkUtil::GetExpEvnt()
{
    return g_expEvnt;
}

void CArticWrkUtil::DispExpEvntErr(const qv::ByteString& title, const qv::ByteString& message,
                                   const qv::ByteString& function, const qv::ByteString& detail)
{
    if (g_expEvnt && g_expEvnt->GetErrKind() == 0) g_expEvnt->DispErrMsg(title, message, function, detail);
}

int CArticWrkUtil::DelEvnt(CArticWrkEvnt* e)
{
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    qv::Position pos = e ? e->GetPosEvnt() : nullptr;
    // The block unlinks its own node of e; an event that is not in its block's list (its
    // position is another list's) stays where it is.
    if (!blk || !pos || !blk->GetWrk() || !blk->Remove(e, nullptr)) {
        DispExpEvntErr(qv::txt::kWrkUtilEditStage2Title, qv::txt::kWrkUtilDelEvntMsg, "CArticWrkUtil::DelEvnt", "");
        return 1;
    }
    delete e;
    return 0;
}
