#include "expr/CArticExpDel.h"

#include "base/Texts.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

CArticExpDel::CArticExpDel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpArray(owner, evntNo, targets)
{
}

CArticWrkBlk* CArticExpDel::GetWrkBlk() const
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return nullptr;
    return Targets().FirstRegisteredBlk(GetMidWrk());
}

int CArticExpDel::ConvToWrk2()
{
    if (GetError() != 0) return 0;
    // Only a missing model is silent: targets all gone is a failure worth reporting.
    CArticWrk* model = GetMidWrk();
    if (!model) return 1;
    const int r = DelWrkNoteType(model);
    if (r != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage2Title, qv::txt::kExpDelMsg, "ConvToWrk2 => DelWrkNoteType", "");
    return r;
}

int CArticExpDel::DelWrkNoteType(CArticWrk* wrk)
{
    EvntList* list = GetWrkEvntList();
    if (!wrk || !list) return 1;
    int result = 1;
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        const qv::Position at = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!Targets().IsGivenEvnt(wrk, e)) continue;
        // Only an event its block holds is deleted (the block unlinks its own node).
        CArticWrkBlk* blk = e->GetOwner();
        if (!blk || !blk->Remove(e, nullptr)) continue;
        delete e;
        list->RemoveAt(at);
        result = 0;
    }
    return result;
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descDel {
using C = CArticExpDel;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets());
} // namespace descDel
const qv::desc::ExpDesc CArticExpDel::kDesc = qv::desc::Describe<CArticExpDel>(descDel::kArgs);
