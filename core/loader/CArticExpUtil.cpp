#include "loader/CArticExpUtil.h"

#include "base/Cp932.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpCre.h"
#include "expr/CArticExpDebug.h"
#include "expr/CArticExpDel.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpInit.h"
#include "expr/CArticExpInitPrm.h"
#include "expr/CArticExpInitPro.h"
#include "expr/CArticExpLayer.h"
#include "expr/CArticExpStres.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "work/CArticErr.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

#include <iterator>
#include <new>

namespace {

constexpr int N = rul::kMaskNumIn;     // a number
constexpr int T = rul::kMaskTextIn;    // a text
constexpr int L = rul::kMaskEvntList;  // a target list
constexpr int S = rul::kArgStrIn;      // a text variable
constexpr int V = rul::kArgVAryOut;    // a value-array output

using Entry = CArticExpUtil::Entry;

static_assert(CArticExpUtil::kMaxArg <= rul::kMaxExpArg);

template <class C, int (*Print)(C*, qv::StringList&)>
int PrintAs(CArticExpEvnt* evnt, qv::StringList& params)
{
    return Print(static_cast<C*>(evnt), params);
}

template <class C>
CArticExpEvnt* CloneAs(const CArticExpEvnt& src, CArticExpBlk* owner, std::uint32_t evntNo)
{
    auto* clone = new (std::nothrow) C(owner, evntNo);
    if (clone) *clone = static_cast<const C&>(src);
    return clone;
}

// Printer, cloner and loader of a built class CArticExp<Name>.
#define QV_BUILT(Name)                                                                                     \
    &PrintAs<CArticExp##Name, &CArticExpUtil::GetExp##Name##Param>, &CloneAs<CArticExp##Name>,             \
        &CArticLoadMgr::LoadExp##Name

// Every expression class in registry order; each family completes its rows with its classes.
const Entry kEntries[] = {
    {"CArticExpTempoAbs", 4, {N, T, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTempoAbsRel", 2, {N, T}, nullptr, nullptr, nullptr},
    {"CArticExpTempoRelFix", 3, {N, T, N}, nullptr, nullptr, nullptr},
    {"CArticExpTempoRelCrv", 7, {N, T, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTempoFermata", 4, {N, L, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTempoBreath", 4, {N, L, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpInitPrmChange", 4, {T, T, T, T}, QV_BUILT(InitPrmChange)},
    {"CArticExpInitPrmChange2", 6, {N, N, T, T, T, T}, QV_BUILT(InitPrmChange2)},
    {"CArticExpInitPrmChange3", 5, {L, N, T, T, T}, QV_BUILT(InitPrmChange3)},
    {"CArticExpInitPrmChangeXg", 3, {T, T, T}, QV_BUILT(InitPrmChangeXg)},
    {"CArticExpInitPrmChangeXg2", 5, {N, N, T, T, T}, QV_BUILT(InitPrmChangeXg2)},
    {"CArticExpInitPrmChangeXg3", 4, {L, N, T, T}, QV_BUILT(InitPrmChangeXg3)},
    {"CArticExpInitXginit", 1, {T}, QV_BUILT(InitXginit)},
    {"CArticExpInitXginit2", 3, {N, N, T}, QV_BUILT(InitXginit2)},
    {"CArticExpInitPro", 4, {T, N, N, N}, QV_BUILT(InitPro)},
    {"CArticExpInitPro2", 6, {N, N, T, N, N, N}, QV_BUILT(InitPro2)},
    {"CArticExpInitPro3", 5, {L, N, N, N, N}, QV_BUILT(InitPro3)},
    {"CArticExpInitPbRange", 3, {N, T, N}, QV_BUILT(InitPbRange)},
    {"CArticExpInitPbRange2", 5, {N, N, N, T, N}, QV_BUILT(InitPbRange2)},
    {"CArticExpInitPbRange3", 3, {L, N, N}, QV_BUILT(InitPbRange3)},
    {"CArticExpStresVeloNoteAbs", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresVeloNoteRel", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresVeloTimeAbs", 3, {N, T, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresVeloTimeRel", 3, {N, T, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresVeloTimeRelCrv", 7, {N, L, T, T, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpDurRel", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpDurRel2", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpDurAbs", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpDurBp", 3, {L, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpDurAll", 4, {T, T, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpKeySft", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpArraySlurPb", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpArraySlurDur", 3, {L, N, N}, QV_BUILT(ArraySlurDur)},
    {"CArticExpArrayTie", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn1", 4, {L, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn2", 4, {L, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn3", 4, {L, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn4", 5, {L, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn5", 5, {L, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTurn6", 5, {L, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTrill1", 8, {L, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayTrill2", 9, {L, N, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayStop", 4, {L, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpArrayUsrStop", 8, {L, T, N, T, T, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresContCcTimeAbs", 4, {N, T, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresContCcTimeRelFix", 4, {N, T, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresContCcTimeRelAreaFix", 6, {N, T, T, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresContCcTimeRelCrv", 8, {N, T, T, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpStresContCcNoteCrv", 9, {L, N, N, N, N, N, N, N, N}, QV_BUILT(StresContCcNoteCrv)},
    {"CArticExpStresContCcNoteCreAbs", 5, {L, N, N, N, N}, QV_BUILT(StresContCcNoteCreAbs)},
    {"CArticExpStresContCcNoteCreAbs2", 6, {L, N, N, N, N, N}, QV_BUILT(StresContCcNoteCreAbs2)},
    {"CArticExpStresContCcNoteCreRel", 5, {L, N, N, N, N}, QV_BUILT(StresContCcNoteCreRel)},
    {"CArticExpStresContCcNoteCreRel2", 6, {L, N, N, N, N, N}, QV_BUILT(StresContCcNoteCreRel2)},
    {"CArticExpPackNrpnNoteCreAbs", 6, {L, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPackNrpnNoteCreRel", 6, {L, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPackRpnNoteCreAbs", 6, {L, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPackRpnNoteCreRel", 6, {L, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchCrv", 7, {N, T, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchCrv2", 8, {L, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchSlide", 8, {L, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchSlide2", 8, {L, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchGtrBend", 7, {L, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpPitchGtrSlide", 7, {L, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTimeSft", 2, {L, N}, nullptr, nullptr, nullptr},
    {"CArticExpTimeSft2", 3, {L, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTimeSwing", 6, {L, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpTimeWaltz", 8, {L, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContCc", 7, {L, T, N, S, S, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContCc2", 7, {L, T, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContCc3", 8, {L, T, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPb", 6, {L, T, N, S, S, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPb2", 6, {L, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPb3", 7, {L, T, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPb4", 8, {L, T, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPbEg", 10, {L, T, N, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfContPbEg2", 11, {L, T, N, N, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTril2", 13, {L, T, T, T, N, N, N, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTril3", 10, {L, T, T, T, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTurn", 7, {L, T, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTurn2", 6, {L, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteMord2", 6, {L, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTrml1", 6, {L, T, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteTrml2", 9, {L, L, T, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteGlis1", 3, {L, T, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfNoteArpg", 3, {L, T, N}, nullptr, nullptr, nullptr},
    {"CArticExpFileSmfFree", 2, {T, T}, nullptr, nullptr, nullptr},
    {"CArticExpOrgContCc", 7, {L, N, N, N, N, N, N}, nullptr, nullptr, nullptr},
    {"CArticExpLayerBow1", 3, {L, N, N}, QV_BUILT(LayerBow1)},
    {"CArticExpLayerBow2", 4, {L, N, N, N}, QV_BUILT(LayerBow2)},
    {"CArticExpLayerNote1", 10, {L, N, N, N, N, N, N, N, N, N}, QV_BUILT(LayerNote1)},
    {"CArticExpLayerNote2", 11, {L, N, N, N, N, N, N, N, N, N, V}, QV_BUILT(LayerNote2)},
    {"CArticExpCreNote", 6, {L, N, N, N, N, N}, QV_BUILT(CreNote)},
    {"CArticExpCreNote2", 7, {L, N, N, N, N, N, N}, QV_BUILT(CreNote2)},
    {"CArticExpDel", 1, {L}, QV_BUILT(Del)},
    {"CArticExpDebug_i", 2, {L, N}, QV_BUILT(Debug_i)},
    {"CArticExpDebug_i2", 3, {L, T, N}, QV_BUILT(Debug_i2)},
    {"CArticExpDebug_d", 2, {L, N}, QV_BUILT(Debug_d)},
};

#undef QV_BUILT

// Classes with a second work-event list, re-linked too when cloned against a model.
bool HasSecondList(const qv::ByteString& name)
{
    return name == "CArticExpLayerNote2" || name == "CArticExpFileSmfNoteTrml2";
}

bool IsTrace(const qv::ByteString& name)
{
    return name == "CArticExpDebug_i" || name == "CArticExpDebug_i2" || name == "CArticExpDebug_d";
}

void SetRegistryError(const char* message, const char* function, const qv::ByteString& name)
{
    CArticErr::Set(message, "CArticExpUtil", function, qv::txt::kClassNameLabel + name);
}

// The target list as the expression lines write it, against the event's model or, without
// one, its part-assignment model. Non-zero (nothing appended) when it cannot be written.
int AddTargetList(CArticExpEvnt* evnt, CArticWrkUtil::EvntList* list, qv::StringList& params)
{
    CArticWrk* wrk = evnt->GetWrk();
    if (!wrk) wrk = evnt->GetMidWrk();
    qv::ByteString text;
    if (int r = CArticWrkUtil::GetWrkEvntListParam(wrk, list, text)) return r;
    params.AddTail(text);
    return 0;
}

qv::ByteString Long(std::int32_t value)
{
    CExString text;
    text.SetLong(value);
    return text;
}

// The time word of a placed set-up expression: the position by event type 1, else the tick.
qv::ByteString InitTime(const CArticExpInit* evnt)
{
    if (evnt->GetEvntType() != 1) return Long(static_cast<std::int32_t>(evnt->GetTime()));
    std::uint32_t meas = 0, beat = 0, tick = 0;
    evnt->GetMeas(&meas, &beat, &tick);
    return Long(static_cast<std::int32_t>(meas)) + "/" + Long(static_cast<std::int32_t>(beat)) + "/" +
           Long(static_cast<std::int32_t>(tick));
}

// A hex text as the lines write it: between double quotes.
qv::ByteString Quoted(const qv::ByteString& text)
{
    CExString quoted(text);
    CArticUtil::AddDQ(quoted);
    return quoted;
}

} // namespace

int CArticExpUtil::GetArgmentInfo(const qv::ByteString& name, int* count, int* masks)
{
    const Entry* e = Find(name);
    if (!e) return 1;
    if (count) *count = e->count;
    for (int i = 0; masks && i < e->count; ++i) masks[i] = e->masks[i];
    return 0;
}

int CArticExpUtil::GetEntryCount() { return static_cast<int>(std::size(kEntries)); }

const CArticExpUtil::Entry* CArticExpUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &kEntries[index];
}

const CArticExpUtil::Entry* CArticExpUtil::Find(const qv::ByteString& name)
{
    for (const Entry& e : kEntries)
        if (name == e.name) return &e;
    return nullptr;
}

int CArticExpUtil::GetEvntParam(CArticExpEvnt* evnt, qv::StringList& params)
{
    if (!evnt) return 0;
    const qv::ByteString name = evnt->GetClassName();
    const Entry* e = Find(name);
    if (!e || !e->print) {
        SetRegistryError(qv::txt::kExpUtilParamUnknown, "GetEvntParam", name);
        return 1;
    }
    if (int r = e->print(evnt, params)) {
        SetRegistryError(qv::txt::kExpUtilParamFailed, "GetEvntParam", name);
        return r;
    }
    return 0;
}

int CArticExpUtil::CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo,
                            CArticWrk* wrk)
{
    if (!src) return 0;
    const qv::ByteString name = src->GetClassName();
    const Entry* e = Find(name);
    if (!e || !e->clone) {
        SetRegistryError(qv::txt::kExpUtilCopyUnknown, "CopyEvnt", name);
        return 1;
    }
    if (!out) return 1;
    CArticExpEvnt* clone = e->clone(*src, owner, evntNo);
    if (!clone) return 1;
    if (wrk) {
        clone->ReLinkWrkBlk(wrk);
        clone->ReLinkWrkEvntList(wrk);
        if (HasSecondList(name)) clone->ReLinkWrkEvntList2(wrk);
    }
    *out = clone;
    return 0;
}

void CArticExpUtil::CopyEvntList(const qv::PtrList<CArticExpEvnt>* src, qv::PtrList<CArticExpEvnt>* dst)
{
    if (!src || !dst || src == dst) return;
    for (CArticExpEvnt* evnt : *src)
        if (evnt) dst->AddTail(evnt);
}

int CArticExpUtil::CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk) { return CopyExp(src, dst, wrk, false); }

int CArticExpUtil::CopyExpForCore(CArticExp* src, CArticExp* dst, CArticWrk* wrk)
{
    return CopyExp(src, dst, wrk, true);
}

int CArticExpUtil::CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk, bool skipTrace)
{
    if (!src || !dst || !wrk || src == dst) return 1;
    dst->Clear();
    if (!src->GetTrkList() || src->GetCount() == 0) return 1;
    int result = 1;
    CArticProgressCount progress;
    for (qv::Position tp = src->GetHeadPos(); tp;) {
        CArticExpTrk* srcTrk = src->GetNext(tp);
        if (!srcTrk) continue;
        const std::uint32_t trkNo = srcTrk->GetTrkNo();
        CArticExpTrk* trk = dst->Get(trkNo);
        if (!trk) {
            trk = new (std::nothrow) CArticExpTrk(dst, trkNo, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
            if (!trk) continue;
            if (!dst->AddTail(trk)) {
                delete trk;
                continue;
            }
            if (CArticWrkTrk* wrkTrk = wrk->Get(trkNo)) trk->SetWrkTrk(wrkTrk);
        }
        for (qv::Position bp = srcTrk->GetHeadPos(); bp;) {
            CArticExpBlk* srcBlk = srcTrk->GetNext(bp);
            if (!srcBlk) continue;
            const std::uint32_t blkNo = srcBlk->GetBlkNo();
            CArticExpBlk* blk = trk->Get(blkNo);
            if (!blk) {
                blk = new (std::nothrow) CArticExpBlk(trk, blkNo);
                if (!blk) continue;
                if (!trk->AddTail(blk)) {
                    delete blk;
                    continue;
                }
                CArticWrkTrk* wrkTrk = trk->GetWrkTrk();
                if (CArticWrkBlk* wrkBlk = wrkTrk ? wrkTrk->Get(blkNo) : nullptr) blk->SetWrkBlk(wrkBlk);
            }
            for (qv::Position ep = srcBlk->GetHeadPos(); ep;) {
                CArticExpEvnt* evnt = srcBlk->GetNext(ep);
                progress.Step();
                if (!evnt || (skipTrace && IsTrace(evnt->GetClassName()))) continue;
                CArticExpEvnt* clone = nullptr;
                result = CopyEvnt(evnt, &clone, blk, evnt->GetEvntNo(), wrk);
                if (result != 0) break;
                blk->AddTail(clone);
            }
        }
    }
    return result;
}

int CArticExpUtil::GetFileName(CExString& args, qv::ByteString& fileName)
{
    if (args.empty()) return 1;
    const CExString token = args.GetTokenMB(args, ",(){}");
    if (args.empty() || args[0] != ',') return 1;
    fileName = GetQuotedText(token);
    return 0;
}

qv::ByteString CArticExpUtil::GetQuotedText(const qv::ByteString& token)
{
    qv::ByteString text;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const auto byte = static_cast<unsigned char>(token[i]);
        if (byte == '"') continue;
        text += token[i];
        // A lead byte takes the byte after it, never one beyond the token; a half-width
        // katakana byte is a whole character, so a quote after it still closes the text.
        if (qv::Cp932::IsLeadByte(byte) && i + 1 < token.size()) text += token[++i];
    }
    return text;
}

CArticExpBlk* CArticExpUtil::GetExpBlk(CArticExp* exp, int trkNo, int blkNo)
{
    CArticExpTrk* trk = exp ? exp->Get(static_cast<std::uint32_t>(trkNo)) : nullptr;
    return trk ? trk->Get(static_cast<std::uint32_t>(blkNo)) : nullptr;
}

// ---- Printers -----------------------------------------------------------------------------

int CArticExpUtil::GetExpDebug_iParam(CArticExpDebug_i* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetValue()));
    return 0;
}

int CArticExpUtil::GetExpDebug_i2Param(CArticExpDebug_i2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail("\"" + evnt->GetInfo() + "\"");
    params.AddTail(Long(evnt->GetValue()));
    return 0;
}

int CArticExpUtil::GetExpDebug_dParam(CArticExpDebug_d* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    CExString text;
    text.SetDouble(evnt->GetValue(), 7);
    params.AddTail(text);
    return 0;
}

int CArticExpUtil::GetExpArraySlurDurParam(CArticExpArraySlurDur* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetGap()));
    return 0;
}

int CArticExpUtil::GetExpCreNoteParam(CArticExpCreNote* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(static_cast<std::int32_t>(evnt->GetDur())));
    params.AddTail(Long(evnt->GetKey()));
    params.AddTail(Long(evnt->GetVelo()));
    return 0;
}

int CArticExpUtil::GetExpCreNote2Param(CArticExpCreNote2* evnt, qv::StringList& params)
{
    if (int r = GetExpCreNoteParam(evnt, params)) return r;
    params.AddTail(Long(evnt->GetGen()));
    return 0;
}

int CArticExpUtil::GetExpLayerBow1Param(CArticExpLayerBow1* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetDevSize()));
    return 0;
}

int CArticExpUtil::GetExpLayerBow2Param(CArticExpLayerBow2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetLayer()));
    params.AddTail(Long(evnt->GetDevSize()));
    return 0;
}

int CArticExpUtil::GetExpLayerNote1Param(CArticExpLayerNote1* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetLayer()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(static_cast<std::int32_t>(evnt->GetDur())));
    params.AddTail(Long(evnt->GetKey()));
    params.AddTail(Long(evnt->GetVelo()));
    params.AddTail(Long(evnt->GetBSelMSB()));
    params.AddTail(Long(evnt->GetBSelLSB()));
    params.AddTail(Long(evnt->GetProNo()));
    return 0;
}

int CArticExpUtil::GetExpLayerNote2Param(CArticExpLayerNote2* evnt, qv::StringList& params)
{
    if (int r = GetExpLayerNote1Param(evnt, params)) return r;
    return AddTargetList(evnt, evnt->GetWrkEvntList2(), params);
}

int CArticExpUtil::GetExpDelParam(CArticExpDel* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    return AddTargetList(evnt, evnt->GetWrkEvntList(), params);
}

int CArticExpUtil::GetExpStresContCcNoteCreAbsParam(CArticExpStresContCcNoteCreAbs* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetContNo()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetVal()));
    return 0;
}

int CArticExpUtil::GetExpStresContCcNoteCreAbs2Param(CArticExpStresContCcNoteCreAbs2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetContNo()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetTimeR()));
    params.AddTail(Long(evnt->GetVal()));
    return 0;
}

int CArticExpUtil::GetExpStresContCcNoteCreRelParam(CArticExpStresContCcNoteCreRel* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetContNo()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetAdd()));
    return 0;
}

int CArticExpUtil::GetExpStresContCcNoteCreRel2Param(CArticExpStresContCcNoteCreRel2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetContNo()));
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetTimeR()));
    params.AddTail(Long(evnt->GetAdd()));
    return 0;
}

int CArticExpUtil::GetExpStresContCcNoteCrvParam(CArticExpStresContCcNoteCrv* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    for (const std::int32_t v : {std::int32_t{evnt->GetType()}, std::int32_t{evnt->GetContNo()}, evnt->GetStart(),
                                 evnt->GetEnd(), std::int32_t{evnt->GetStartAdd()}, std::int32_t{evnt->GetEndAdd()},
                                 std::int32_t{evnt->GetCurve()}, std::int32_t{evnt->GetDevide()}})
        params.AddTail(Long(v));
    return 0;
}

int CArticExpUtil::GetExpInitPbRangeParam(CArticExpInitPbRange* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(InitTime(evnt));
    params.AddTail(Long(evnt->GetRange()));
    return 0;
}

int CArticExpUtil::GetExpInitPbRange2Param(CArticExpInitPbRange2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetType()));
    params.AddTail(Long(evnt->GetTrkNo()));
    params.AddTail(Long(evnt->GetBlkNo()));
    params.AddTail(InitTime(evnt));
    params.AddTail(Long(evnt->GetRange()));
    return 0;
}

int CArticExpUtil::GetExpInitPbRange3Param(CArticExpInitPbRange3* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetRange()));
    return 0;
}

int CArticExpUtil::GetExpInitPrmChangeParam(CArticExpInitPrmChange* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(InitTime(evnt));
    params.AddTail(Quoted(evnt->GetModelID()));
    params.AddTail(Quoted(evnt->GetPrmAdrs()));
    params.AddTail(Quoted(evnt->GetPrmData()));
    return 0;
}

int CArticExpUtil::GetExpInitPrmChange2Param(CArticExpInitPrmChange2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetTrkNo()));
    params.AddTail(Long(evnt->GetBlkNo()));
    return GetExpInitPrmChangeParam(evnt, params);
}

int CArticExpUtil::GetExpInitPrmChange3Param(CArticExpInitPrmChange3* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Quoted(evnt->GetModelID()));
    params.AddTail(Quoted(evnt->GetPrmAdrs()));
    params.AddTail(Quoted(evnt->GetPrmData()));
    return 0;
}

int CArticExpUtil::GetExpInitPrmChangeXgParam(CArticExpInitPrmChangeXg* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(InitTime(evnt));
    params.AddTail(Quoted(evnt->GetPrmAdrs()));
    params.AddTail(Quoted(evnt->GetPrmData()));
    return 0;
}

int CArticExpUtil::GetExpInitPrmChangeXg2Param(CArticExpInitPrmChangeXg2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetTrkNo()));
    params.AddTail(Long(evnt->GetBlkNo()));
    return GetExpInitPrmChangeXgParam(evnt, params);
}

int CArticExpUtil::GetExpInitPrmChangeXg3Param(CArticExpInitPrmChangeXg3* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Quoted(evnt->GetPrmAdrs()));
    params.AddTail(Quoted(evnt->GetPrmData()));
    return 0;
}

int CArticExpUtil::GetExpInitXginitParam(CArticExpInitXginit* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(InitTime(evnt));
    return 0;
}

int CArticExpUtil::GetExpInitXginit2Param(CArticExpInitXginit2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetTrkNo()));
    params.AddTail(Long(evnt->GetBlkNo()));
    return GetExpInitXginitParam(evnt, params);
}

int CArticExpUtil::GetExpInitProParam(CArticExpInitPro* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(InitTime(evnt));
    params.AddTail(Long(evnt->GetBsMsb()));
    params.AddTail(Long(evnt->GetBsLsb()));
    params.AddTail(Long(evnt->GetProgNo()));
    return 0;
}

int CArticExpUtil::GetExpInitPro2Param(CArticExpInitPro2* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    params.AddTail(Long(evnt->GetTrkNo()));
    params.AddTail(Long(evnt->GetBlkNo()));
    return GetExpInitProParam(evnt, params);
}

int CArticExpUtil::GetExpInitPro3Param(CArticExpInitPro3* evnt, qv::StringList& params)
{
    if (!evnt) return 1;
    if (int r = AddTargetList(evnt, evnt->GetWrkEvntList(), params)) return r;
    params.AddTail(Long(evnt->GetTime()));
    params.AddTail(Long(evnt->GetBsMsb()));
    params.AddTail(Long(evnt->GetBsLsb()));
    params.AddTail(Long(evnt->GetProgNo()));
    return 0;
}
