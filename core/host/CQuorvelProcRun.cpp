// The conversion driver's run: rules, expressions and the staged conversion of one channel.
#include "host/CQuorvelProc.h"

#include "base/MessageSink.h"
#include "base/Path.h"
#include "base/Texts.h"
#include "edit/CPgBsel.h"
#include "engine/CArticCoreMN.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "expr/CArticExp.h"
#include "host/CQuorvelDoc.h"
#include "rules/CArticCreExpMgr.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"
#include "work/CKPXManager.h"

namespace {

// The template phrase files, in the order they are checked, named exactly.
constexpr const char* kLibFiles[] = {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid"};
constexpr std::uint32_t kRunNoFixedChannel = 0xFFFFFFFF;
constexpr const char* kAlgorithmCaption = "Quorvel";

} // namespace

// Calling this again with true keeps the existing object, so pointers to it stay good, while false
// destroys it.
void CQuorvelProc::SetCoreMN(bool withStagedFront)
{
    if (!withStagedFront) {
        m_coreMN.reset();
        return;
    }
    if (m_coreMN) return;
    // The staged front's engine object takes the editor manager the bridge holds: this driver's
    // own, not that of another core's driver made since.
    if (m_articProc) CArticEditorUtil::SetEditorMgr(m_articProc->GetEditorMgr());
    m_coreMN = std::make_unique<CArticCoreMN>(m_facade);
}

bool CQuorvelProc::CheckLibFiles() const
{
    CArticPref* pref = m_articProc ? m_articProc->GetPref() : nullptr;
    CArticPrefSetting* setting = pref ? pref->GetSetting() : nullptr;
    if (!setting) return false;
    const qv::ByteString folder = setting->GetLibPath();
    // Folder and name are joined with nothing between them, so the library path must bring its own
    // separator: "Lib\" plus "GlisDn.mid".
    for (const char* name : kLibFiles)
        if (!qv::Path::Exists(qv::Path::Normalize(folder + name))) return false;
    return true;
}

// Returns 1 only when the steps left an error text. A run that stops without one, as when the rule
// list is empty, still returns 0, and m_notPrepared then keeps its value because RunSteps returned
// false.
int CQuorvelProc::Run(CQuorvelDoc* doc)
{
    CArticEditorUtil::SetView(this);
    m_pbInUse = 0;
    m_errorText.clear();  // a failure of an earlier channel does not fail this one
    const bool done = RunSteps(doc);
    m_pgBsel->ClearPgBselList();
    if (done) m_notPrepared = 0;
    return m_errorText.empty() ? 0 : 1;
}

bool CQuorvelProc::RunSteps(CQuorvelDoc* doc)
{
    if (!m_articProc) {
        Report(qv::txt::kProcMissingFront);
        return false;
    }
    TakeConvPrm();
    SetResolution(m_prm.m_resolution);
    if (Prepare() != 0) return false;
    // Without rule lines the run ends here, before rules are loaded or the staged conversion
    // starts; this path shows a box and leaves the error text alone.
    if (!m_rulLines || m_rulLines->IsEmpty()) {
        qv::MessageSink::Show(qv::txt::kProcAlgorithmError, kAlgorithmCaption, 0);
        return false;
    }
    m_articProc->LoadRul(m_prm);
    if (CArticCreExpMgr* cre = m_articProc->GetCreExpMgr()) cre->SetProcDialog(this);
    if (m_facade) {
        m_articProc->CreateAll();
        if (CArticWrk* wrk = m_articProc->GetWrk()) wrk->ClearPrmExp();
    }
    ConvertStage(doc);
    m_articProc->ClearAfterMidiCreate();
    m_articProc->SetIsFirst(0);
    return true;
}

// Port 1 and channel 0 stand unless a track supplies others. A filled position list decides alone:
// if its head has no track or the query fails, the defaults stay and the work's tracks are not
// tried. Without such a list, the first track numbered other than 0 gives both values.
void CQuorvelProc::GetTargetPortCh(std::uint32_t* port, std::uint32_t* ch) const
{
    *port = 1;
    *ch = 0;
    if (m_posList && !m_posList->IsEmpty()) {
        CArticPos* first = m_posList->GetHead();
        _MPPOSITION pos{};
        pos.track = first ? first->GetTrk() : nullptr;
        MpInfoBuffer buf;
        MpClear(buf);
        if (m_facade && pos.track && qv::Succeeded(m_facade->GetInfo(&pos, MP_LEVEL_TRACK, &buf, 0))) {
            *port = buf.track.port;
            *ch = buf.track.channel;
        }
        return;
    }
    CArticWrk* wrk = m_articProc ? m_articProc->GetWrk() : nullptr;
    if (!wrk) return;
    qv::Position p = wrk->GetHeadPos();
    while (p) {
        CArticWrkTrk* trk = wrk->GetNext(p);
        if (trk && trk->GetTrkNo() != 0) {
            *port = trk->GetPort();
            *ch = trk->GetCh();
            return;
        }
    }
}

void CQuorvelProc::ConvertStage(CQuorvelDoc* doc)
{
    std::uint32_t port = 0;
    std::uint32_t ch = 0;
    GetTargetPortCh(&port, &ch);
    // Set before the check for the staged front, so the rule side gets its mode even when there is
    // nothing to convert with.
    m_articProc->SetTransMode(ch == kRunNoFixedChannel ? 1 : 0);
    const char transMode = m_articProc->GetTransMode();
    const char selMode = m_articProc->GetSelMode();
    if (!m_coreMN) return;

    m_coreMN->SetProcDialog(this);
    CArticPrefSetting* own = GetPrefSetting();
    CArticPrefSetting* staged = m_coreMN->GetPrefSetting();
    if (own && staged) {
        // The staged front has a preference object of its own, so these two values are copied on
        // each run to follow changes made in the driver's.
        staged->SetInitSep(own->GetInitSep());
        staged->SetTAD(own->GetTAD());
    }

    qv::Position trackIds[CArticCoreMN::kStrings] = {};
    int trackIndexes[CArticCoreMN::kStrings] = {};
    m_articProc->GetSelTrk(trackIds, trackIndexes, CArticCoreMN::kStrings);
    CArticEditorMgr* mgr = m_articProc->GetEditorMgr();
    qv::Position selBlock = nullptr;
    // With selection mode 0 no block is looked up and ConvertRep receives a null one.
    if (mgr && selMode != 0) mgr->GetSelBlkID(trackIds[0], &selBlock);
    // Read before the pair is handed over and used twice later: narrowed to 32 bits for
    // ConvertRep, at full width for MakeRoomBeforeFirstNote. Without an editor manager it is 0.
    const std::int64_t firstNoteOn = mgr ? mgr->GetFirstNoteOnTime() : 0;
    // The staged front converts the rule side's pair itself: nothing reads it afterwards.
    std::unique_ptr<CArticWrk> wrk;
    std::unique_ptr<CArticExp> exp;
    m_articProc->HandOverWrkExp(wrk, exp);
    m_coreMN->ConvertRep(std::move(wrk), std::move(exp), trackIds, selBlock, trackIndexes, transMode, selMode,
                         static_cast<std::uint32_t>(firstNoteOn), mgr ? mgr->GetUsedArrayCh() : nullptr,
                         mgr ? mgr->GetOrigArrayCh() : nullptr, mgr ? mgr->GetClientArrayCh() : nullptr);

    if (!mgr) return;
    // The output block lookup and the document call both happen under this lock. If it cannot be
    // had, both are skipped and the run still counts as done.
    if (qv::Succeeded(mgr->CreateMpLock(1))) {
        const qv::Position outBlock = mgr->IsOutTrkID(trackIds[0]);
        if (doc)
            doc->MakeRoomBeforeFirstNote(trackIds[0], outBlock, firstNoteOn,
                                         static_cast<int>(mgr->GetClientBeatMul()));
    }
    mgr->DeleteMpLock();
}
