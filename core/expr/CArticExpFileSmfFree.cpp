/*
 * Loads a template phrase file and stores its event list in intermediate block 0, shifted by the
 * time of a position. ConvToWrk runs CreWrkSmfFree, which checks block, model and file, loads the
 * events, converts the position to a time and stores last, so a failure in an earlier step returns
 * before anything is stored.
 */
#include "expr/CArticExpFileSmfFree.h"

#include "expr/CArticExpStres.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrkBlk.h"

#include <new>

CArticExpFileSmfFree::CArticExpFileSmfFree(CArticExpBlk* owner, std::uint32_t evntNo, const char* fileName,
                                           const CArticMeas* meas)
    : CArticExpFile(owner, evntNo, nullptr, fileName)
{
    if (meas) m_meas = *meas;
}

int CArticExpFileSmfFree::CreWrkSmfFree()
{
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    qv::ByteString path;
    if (!wrk || !FindFile(&path)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNoteEditMsg, "ConvToWrk -> CreWrkSmfFree",
                   qv::txt::kFileSmfNoLibDetail);
        return 1;
    }
    CArticFileIO io;
    CArticWrkUtil::EvntList* list = nullptr;
    if (const int r = LoadFile(io, path, &list)) return r;
    // GetTime gets the address of this copy, so m_meas stays as it was and a second run starts
    // from the same position.
    CArticMeas at = m_meas;
    std::int64_t t = 0;
    if (const int r = CArticWrkUtil::GetTime(wrk, 0, &at, &t)) return r;
    return CArticWrkUtil::StoreEvntList(wrk, blk, list, t);
}

int CArticExpFileSmfFree::ConvToWrk() { return Frame(CreWrkSmfFree(), qv::txt::kFileSmfFreeMsg, "CreWrkSmfFree"); }

// ---- Line description -------------------------------------------------------------------------

// The file, then the position (last).
namespace descFileSmfFree {
using C = CArticExpFileSmfFree;
using namespace qv::desc;
constexpr auto kArgs = Args(FileName(), MeasWndStart<C>(Read::Last, Skip::Keep));
} // namespace descFileSmfFree
const qv::desc::ExpDesc CArticExpFileSmfFree::kDesc = qv::desc::Describe<CArticExpFileSmfFree>(descFileSmfFree::kArgs);
