/*
 * Answers rule steps that ask about a note's track, the running conversion or a library phrase
 * file. Each Search resolves its arguments, asks the track, the bridge plug or the file loader,
 * and returns 0, or 1 on failure. Bridge hooks are tested for null before they are called, so the
 * steps also run without an editor behind them.
 */
#include "search/CArticSrchProNum.h"

#include "edit/CArticWrkUtil.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticArrayCh.h"
#include "work/CArticFileIO.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CQVConvPrm.h"

#include <memory>

namespace {

CArticWrkTrk* TrkOf(const CArticWrkEvnt* evnt)
{
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    return blk ? blk->GetOwner() : nullptr;
}

// The track field of evnt written to out: 0.0 and 1 without track.
template <class Read>
int WriteTrkField(CArticRulDataVal* out, const CArticWrkEvnt* evnt, Read read)
{
    // Without an output there is nothing to write, so this fails before the track is looked at.
    if (!out) return 1;
    CArticWrkTrk* trk = TrkOf(evnt);
    out->Write(trk ? read(*trk) : 0.0);
    return trk ? 0 : 1;
}

} // namespace

int CArticSrchProNum::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    CArticRulDataVal* outs[3] = {FindValO(1), FindValO(2), FindValO(3)};
    if (!found || !outs[0] || !outs[1] || !outs[2]) {
        for (CArticRulDataVal* out : outs) {
            if (out) out->Write(0.0);
        }
        return 1;
    }
    if (!GetRulSet()) return 1;
    CArticWrkTrk* trk = TrkOf(evnt);
    auto tableOf = work::GetBridgePlug().clientArrayCh;
    CArticArrayCh* table = tableOf ? tableOf() : nullptr;
    if (!trk || !table) return 1;
    // Port 1 and channel 3 give the key 259; a negative index means the table has no such entry.
    const int index = table->SearchOrigiCh(trk->GetPort() * 256 + trk->GetCh());
    const CArrayChInfo* info = index >= 0 ? table->GetOrigiCh(index) : nullptr;
    if (!info) return 1;
    outs[0]->Write(info->GetProNo());
    outs[1]->Write(info->GetBSelMsb());
    outs[2]->Write(info->GetBSelLsb());
    return 0;
}

int CArticSrchProNumOfVexa::Search()
{
    CArticRulDataVal* outs[3] = {FindValO(1), FindValO(2), FindValO(3)};
    // Unlike CArticSrchProNum, a missing output leaves the resolved ones unwritten.
    if (!outs[0] || !outs[1] || !outs[2]) return 1;
    auto prmOf = work::GetBridgePlug().convPrm;
    const CQVConvPrm* prm = prmOf ? prmOf() : nullptr;
    outs[0]->Write(prm ? prm->m_program : 0);
    outs[1]->Write(prm ? prm->m_bankMsb : 0);
    outs[2]->Write(prm ? prm->m_bankLsb : 0);
    return 0;
}

int CArticSrchSelTrk::Search()
{
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRulSet* set = GetRulSet();
    CKPXManager* facade = set ? set->GetCEditor() : nullptr;
    auto count = work::GetBridgePlug().selTrkNum;
    // A missing rule set, editor or hook counts as 0 selected tracks and is no failure.
    out->Write(facade && count ? count(facade) : 0);
    return 0;
}

int CArticSrchTrkSelected::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    // The result is not tested here: WriteTrkField turns a null event into 0.0 and a failure.
    ReadEvntI(1, &evnt, true);
    return WriteTrkField(FindValO(1), evnt, [](const CArticWrkTrk& trk) { return trk.GetSelTrk() != 0 ? 1.0 : 0.0; });
}

[[gnu::hot]] int CArticSrchTrkAttri::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    ReadEvntI(1, &evnt, true);
    return WriteTrkField(FindValO(1), evnt,
                         [](const CArticWrkTrk& trk) { return static_cast<double>(trk.GetTrkAttr()); });
}

int CArticSrchGetSmfSize::Search()
{
    qv::ByteString name;
    if (!ReadTextI(1, &name)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    double length = 0.0;
    // Stays 1, with length 0.0, unless the file is found, loads and holds at least one event; the
    // output is written in either case.
    int r = 1;
    qv::ByteString path;
    if (CArticUtil::FindLibFile(CArticUtil::GetLibFullPath(name), &path) == 0) {
        auto io = std::make_unique<CArticFileIO>();
        CArticFileIO::EvntList* list = nullptr;
        // The empty test has to come before GetTail, whose event is dereferenced for its time.
        if (CArticWrkUtil::LoadFileSmf(io.get(), path, &list) == 0 && list && !list->IsEmpty()) {
            length = static_cast<double>(list->GetTail()->GetTime());
            r = 0;
        }
    }
    out->Write(length);
    return r;
}
