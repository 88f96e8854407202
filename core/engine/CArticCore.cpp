/*
 * Builds and owns the models, the part assignment, the preferences and the managers working on
 * them, and passes calls on to whichever of these does the work. The managers receive raw pointers
 * to the other objects, so they are created last, destroyed first and given new pointers when a
 * model is replaced. Load, Copy, the expression steps and TransferRep are separate stages working
 * on this shared state; no stage starts another, so the caller sets their order. Status methods
 * mostly return 0 for success and 1 when a needed object is absent, but several getters return 1
 * after filling their output.
 */
#include "engine/CArticCore.h"

#include "base/Texts.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticTransMgr.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpMgr.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "work/CArticCash.h"
#include "work/CArticErr.h"
#include "work/CArticPasn.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"

namespace {

constexpr unsigned kErrDlgType = 16;
constexpr std::uint32_t kDumpSetNo = 0x7FFFFFFF;  // no rule results in the lines
constexpr int kStrings = 12;
constexpr const char* kClassName = "CArticCore";
constexpr const char* kTransferFunction = "TransferRep";
constexpr const char* kTransferDetail = "m_pTransMgr->ConvToCEditorRep()";

// The last non-zero of the results, else 0.
int LastFailure(std::initializer_list<int> results)
{
    // For example, 2, 0, 5 gives 5 and 2, 0, 0 gives 2: a later success does not hide an earlier
    // failure.
    int last = 0;
    for (const int r : results)
        if (r != 0) last = r;
    return last;
}

} // namespace

// Kinds 0 and 1 are built alike, with new empty models; only kind 2 takes another path in Build.
CArticCore::CArticCore(CKPXManager* facade) : m_facade(facade), m_kind(facade ? 1 : 0)
{
    Build();
}

CArticCore::CArticCore(CKPXManager* facade, CArticWrk* wrk, CArticExp* exp)
    : m_facade(facade), m_kind(2), m_handedWrk(wrk), m_handedExp(exp)
{
    // Both models are held before Build runs, so CreateBuffer finds the same pointers and does not
    // replace them. The unique pointers hold them only for the core's lifetime, and
    // ReleaseHandedIn lets go of them before anything is deleted. A null model is not replaced by
    // a new one, and CreateManager then leaves out the load and expression managers.
    m_wrk.reset(wrk);
    m_exp.reset(exp);
    Build();
}

void CArticCore::Build()
{
    // These are static calls without an instance, so building a core also clears what was cached
    // or reported before it.
    CArticCash::Clear();
    CArticErr::Clear();
    if (m_kind == 2)
        CreateBuffer(m_handedWrk, m_handedExp);
    else
        CreateBuffer();
    // The part assignment and the preferences must exist before CreateManager, which passes their
    // pointers on.
    CreatePartAssign();
    CreatePreference();
    CreateManager();
    CArticUtil::InitRand();
    m_proc = nullptr;
}

CArticCore::~CArticCore()
{
    DeleteManager();  // the managers only point at what follows
    // This must come before DeleteBuffer, whose resets would otherwise destroy models that belong
    // to the caller.
    ReleaseHandedIn();
    DeleteBuffer();
    DeletePartAssign();
    DeletePreference();
    CArticCash::Delete();
    CArticErr::Clear();
    CArticErr::Delete();
}

void CArticCore::CreateBuffer()
{
    m_wrk = std::make_unique<CArticWrk>();
    m_backupWrk = std::make_unique<CArticWrk>();
    m_exp = std::make_unique<CArticExp>();
    m_flatBlk = std::make_unique<CArticExpBlk>(nullptr, 0);
    m_midWrk = std::make_unique<CArticWrk>();
}

void CArticCore::CreateBuffer(CArticWrk* wrk, CArticExp* exp)
{
    if (m_wrk.get() != wrk) m_wrk = std::make_unique<CArticWrk>();
    if (m_exp.get() != exp) m_exp = std::make_unique<CArticExp>();
    m_backupWrk = std::make_unique<CArticWrk>();
    m_flatBlk = std::make_unique<CArticExpBlk>(nullptr, 0);
    m_midWrk = std::make_unique<CArticWrk>();
}

void CArticCore::ReleaseHandedIn()
{
    // The comparison matters after Replace: a model put in later belongs to the core and must stay
    // here for DeleteBuffer to destroy.
    if (m_handedWrk && m_wrk.get() == m_handedWrk) (void)m_wrk.release();
    if (m_handedExp && m_exp.get() == m_handedExp) (void)m_exp.release();
}

void CArticCore::DeleteBuffer()
{
    m_flatBlk.reset();
    m_exp.reset();
    m_midWrk.reset();
    m_backupWrk.reset();
    m_wrk.reset();
}

void CArticCore::CreatePartAssign()
{
    m_pasn = std::make_unique<CArticPasn>(m_facade);
}

void CArticCore::DeletePartAssign()
{
    m_pasn.reset();
}

void CArticCore::CreatePreference()
{
    m_pref = std::make_unique<CArticPref>();
}

void CArticCore::DeletePreference()
{
    m_pref.reset();
}

void CArticCore::CreateManager()
{
    // These two managers need all five objects. If one is absent both pointers stay null, and the
    // forwarding methods give their fallback results.
    if (m_wrk && m_exp && m_flatBlk && m_pasn && m_midWrk) {
        m_loadMgr = std::make_unique<CArticLoadMgr>(m_wrk.get(), m_exp.get(), nullptr, m_flatBlk.get(),
                                                    m_pasn.get(), m_midWrk.get());
        m_expMgr = std::make_unique<CArticExpMgr>(m_wrk.get(), m_exp.get(), m_flatBlk.get(), m_pasn.get(),
                                                  m_midWrk.get());
    }
    // The transfer manager depends only on the m_midWrk model, so it can exist without the other
    // two; the facade is passed even when null.
    if (m_midWrk) m_transMgr = std::make_unique<CArticTransMgr>(m_midWrk.get(), m_facade, m_pref.get());
    // The editor manager is fetched, not created, and DeleteManager leaves it alone.
    m_editorMgr = CArticEditorUtil::GetEditorMgr();
}

void CArticCore::DeleteManager()
{
    m_loadMgr.reset();
    m_expMgr.reset();
    m_transMgr.reset();
}

// ---- Links

void CArticCore::SetCEditor(CKPXManager* facade)
{
    // The part assignment and the transfer manager were built with the earlier facade, so
    // replacing the member alone would not reach them.
    m_facade = facade;
    if (m_transMgr) m_transMgr->SetCEditor(facade);
    if (m_editorMgr) m_editorMgr->SetCEditor(facade);
    if (m_pasn) m_pasn->SetCEditor(facade);
}

int CArticCore::GetCEditor(CKPXManager** out) const
{
    // The result is 1 even when out is null, so it does not tell whether anything was written.
    if (out) *out = m_facade;
    return 1;
}

int CArticCore::SetPosList(const PosList* list)
{
    // The transfer manager takes the list first, whatever the editor manager answers. The returned
    // status is the editor manager's alone, or 1 without one.
    if (m_transMgr) m_transMgr->CopyPosList(list);
    return m_editorMgr ? m_editorMgr->SetSelectBlkPosList(list) : 1;
}

int CArticCore::GetPosList(PosList** out) const
{
    if (out) *out = GetPosList();
    return 1;
}

CArticCore::PosList* CArticCore::GetPosList() const
{
    return m_transMgr ? m_transMgr->GetPosList() : nullptr;
}

int CArticCore::SetBlkPosList()
{
    if (!m_editorMgr) return 1;
    const int result = m_editorMgr->SetBlkPosList();
    // Only a successful call changes the voice state; after a failure the earlier state stays.
    if (result == 0) m_editorMgr->SetVoiceState(1);
    return result;
}

int CArticCore::GetVoiceState() const
{
    return m_editorMgr ? m_editorMgr->GetVoiceState() : 0;
}

void CArticCore::SetVoiceState(int v)
{
    if (m_editorMgr) m_editorMgr->SetVoiceState(v);
}

// ---- Held objects

int CArticCore::GetMidWrk(CArticWrk** out) const
{
    // Here 0 means that out was null and 1 that it was written, the reverse of the status methods.
    // The written pointer can still be null.
    if (!out) return 0;
    *out = m_midWrk.get();
    return 1;
}

// ---- Queries

int CArticCore::GetMidEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out) const
{
    return m_midWrk ? m_midWrk->GetEvntTime(meas, beat, tick, out) : 1;
}

int CArticCore::GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, std::vector<qv::Position>& trkPos,
                                std::vector<qv::Position>& blkPos) const
{
    return m_expMgr ? m_expMgr->GetMidTrkBlkPos(trkIndex, blkIndex, count, trkPos, blkPos) : 1;
}

int CArticCore::IsError() const
{
    return CArticErr::IsError();
}

int CArticCore::LayerDone() const
{
    return m_pasn ? m_pasn->IsLayer() : 0;
}

// ---- Text dumps

int CArticCore::DumpResult(int result, const char* text)
{
    // The dialog is a side effect of failure only; the caller gets the manager's result unchanged.
    if (result != 0) CArticErr::DoModalErrDlgWithLast(text, kErrDlgType);
    return result;
}

int CArticCore::GetWrkStrList(qv::StringList& out, int, int flag)
{
    // Without a manager the result is 0 and out is left as it was, so 0 alone does not prove that
    // lines were written. The unnamed parameter is ignored: kDumpSetNo is always passed in its
    // place.
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetWrkStrList(out, kDumpSetNo, flag), qv::txt::kWrkDumpErrMsg);
}

int CArticCore::GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& out, int, int flag)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetWrkStrList(trkIndex, blkIndex, out, kDumpSetNo, flag), qv::txt::kWrkDumpErrMsg);
}

int CArticCore::GetMidStrList(qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetMidStrList(out), qv::txt::kMidDumpErrMsg);
}

int CArticCore::GetMidStrList(int trkIndex, int blkIndex, qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetMidStrList(trkIndex, blkIndex, out), qv::txt::kMidDumpErrMsg);
}

int CArticCore::GetExpStrList(qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetExpStrList(out), qv::txt::kExpDumpErrMsg);
}

int CArticCore::GetExpStrList(int trkIndex, int blkIndex, qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetExpStrList(trkIndex, blkIndex, out), qv::txt::kExpDumpErrMsg);
}

int CArticCore::GetErrStrList(qv::StringList& out)
{
    // The messages come from CArticErr directly, so this dump works without an expression manager.
    const int result = CArticErr::GetMsgStrList(out);
    if (result != 0) CArticErr::DoModalErrDlg(qv::txt::kErrDumpErrMsg, kErrDlgType);
    return result;
}

// ---- Forwarders with status

int CArticCore::MergeWrkBlk()
{
    return m_wrk ? m_wrk->MergeBlk() : 1;
}

int CArticCore::RenumberWrk()
{
    return m_wrk ? m_wrk->Renumber() : 1;
}

int CArticCore::SetFngrInfo(qv::StringList& lines)
{
    return m_wrk ? m_wrk->SetFngrInfo(lines) : 1;
}

int CArticCore::SetTrkSolo(int trackNo, int on)
{
    return m_transMgr ? m_transMgr->SetTrkSolo(trackNo, on) : 1;
}

void CArticCore::DelOutPos(qv::Position track, qv::Position block)
{
    if (m_transMgr) m_transMgr->DelOutPos(track, block);
}

int CArticCore::PasnExp()
{
    return m_loadMgr ? m_loadMgr->PasnExp() : 1;
}

int CArticCore::GetPasnData(int trkIndex, int blkIndex, CArticPasnData** out) const
{
    // The output is cleared before the lookups, so each later failure leaves null and not an old
    // pointer.
    if (!out) return 1;
    *out = nullptr;
    if (!m_midWrk || !m_pasn) return 1;
    CArticWrkTrk* trk = m_midWrk->Get(trkIndex);
    CArticWrkBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    if (!blk) return 1;
    *out = m_pasn->Get(blk);
    return *out ? 0 : 1;
}

int CArticCore::GetPasnCommon(CArticPasnCommon** out) const
{
    if (!m_pasn || !out) return 1;
    *out = m_pasn->GetCommon();
    return 0;
}

int CArticCore::Separate2(CArticWrk* target, char transMode, CArticArrayCh* usedCh, CArticArrayCh* clientCh)
{
    // The preferences come from this core, and only they and the target are checked. The two
    // channel arrays are passed on as given, null included.
    if (!m_loadMgr || !m_pref || !target) return 1;
    CArticPrefSep* sep = m_pref->GetSep();
    CArticPrefSetting* setting = m_pref->GetSetting();
    if (!sep || !setting) return 1;
    return m_loadMgr->Separate(m_facade, sep, setting, target, transMode, usedCh, clientCh);
}

// ---- Separation and part-assignment preferences

int CArticCore::ResetPortName(const qv::StringList* names, const std::uint32_t* ids, int count)
{
    CArticPrefSep* sep = m_pref ? m_pref->GetSep() : nullptr;
    if (!names || !ids || !sep) return 1;
    sep->ResetPorts(names, ids, count);
    return 0;
}

int CArticCore::ResetPrefSep(const qv::StringList* names, const std::uint32_t* ids, int count,
                             const std::uint32_t* trkPortIds, const std::uint32_t* trkChs)
{
    CArticPrefSep* sep = m_pref ? m_pref->GetSep() : nullptr;
    CArticPrefSetting* setting = m_pref ? m_pref->GetSetting() : nullptr;
    // Everything is checked before sep is changed, so a 1 from here leaves the preferences as they
    // were. The 1 for an unknown mode further down comes after the reset.
    if (!names || !ids || !trkPortIds || !trkChs || !m_editorMgr || !sep || !setting) return 1;
    sep->Initialize();
    sep->ResetPorts(names, ids, count);
    sep->SetGen(kStrings);

    const int initSep = setting->GetInitSep();
    // Mode 0 copies one port and channel for each string, so both track arrays need kStrings, that
    // is 12, entries. The other modes read entry 0 and, where no free channel is found, entry i.
    if (initSep == 0) {
        for (int i = 0; i < kStrings; ++i) {
            sep->SetPortID(i, trkPortIds[i]);
            sep->SetCh(i, trkChs[i]);
        }
        return 0;
    }
    if (initSep != 1 && initSep != 2) return 1;

    // String 0 keeps its track's own values and gives the search its first position. The search
    // works with port numbers while sep stores port IDs, hence the conversions on the way in and
    // out.
    sep->SetPortID(0, trkPortIds[0]);
    sep->SetCh(0, trkChs[0]);
    std::uint32_t port = CArticEditorUtil::GetPortFromPortID(m_facade, trkPortIds[0]);
    std::uint32_t ch = trkChs[0];
    const auto portCount = static_cast<std::uint32_t>(count);
    for (int i = 1; i < sep->GetGen(); ++i) {
        // The search writes to copies, so whatever a failed search leaves in them never reaches
        // port and ch.
        std::uint32_t foundPort = port;
        std::uint32_t foundCh = ch;
        const int found = initSep == 1 ? m_editorMgr->GetEmptyPortCh(sep, portCount, &foundPort, &foundCh)
                                       : m_editorMgr->GetEmptyPortCh2(sep, portCount, &foundPort, &foundCh);
        if (found) {
            sep->SetPortID(i, CArticEditorUtil::GetPortIDFromPort(m_facade, foundPort));
            sep->SetCh(i, foundCh);
            // The next search is handed this position: if string 1 gets port 0, channel 3, string
            // 2 is searched with port 0, channel 3.
            port = foundPort;
            ch = foundCh;
        } else {
            // A string without a free channel falls back to its track's values, and port and ch
            // stay at the last position found.
            sep->SetPortID(i, trkPortIds[i]);
            sep->SetCh(i, trkChs[i]);
        }
    }
    return 0;
}

int CArticCore::ResetPasnData(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, CArticArrayCh* usedCh,
                              CArticArrayCh* origCh, CArticArrayCh* clientCh, CArticArrayCh* newCh)
{
    CArticPrefSetting* setting = m_pref ? m_pref->GetSetting() : nullptr;
    if (!m_pasn || !setting) return 1;
    // The blocks are linked to the current m_midWrk model first, so that every reset below works
    // on those links.
    m_pasn->ReLinkWrkBlk(m_midWrk.get());
    switch (setting->GetInitSep()) {
    case 0:
        return m_pasn->ResetAll(port, ch);
    case 1:
    case 2:
        // clientCh is not part of this test and may reach both calls as null. The single | runs
        // both resets even if one fails, and the joined value is only good for a zero test: 1 and
        // 2 give 3. portCount matters only when the arrays are not all given.
        if (usedCh && origCh && newCh)
            return m_pasn->ResetSeqOrig(port, ch, usedCh, origCh, clientCh, newCh) |
                   m_pasn->ResetSeqAll(port, ch, usedCh, origCh, clientCh, newCh);
        return m_pasn->ResetSeqOrig(portCount, port, ch) | m_pasn->ResetSeqAll(portCount, port, ch);
    default:
        return 1;
    }
}

// ---- Model handling

int CArticCore::Replace(CArticWrk* wrk, CArticExp* exp)
{
    // A null argument changes nothing and takes no ownership. Otherwise the core takes over both
    // models, even if a 1 follows further down because there is no load manager.
    if (!wrk || !exp) return 1;
    // A model handed in at construction stays its owner's.
    if (m_wrk.get() != wrk) {
        if (m_wrk.get() == m_handedWrk) (void)m_wrk.release();
        m_wrk.reset(wrk);
    }
    if (m_exp.get() != exp) {
        if (m_exp.get() == m_handedExp) (void)m_exp.release();
        m_exp.reset(exp);
    }
    // The managers still point at the earlier models, which may be destroyed by now, so both need
    // the new pointers before their next use. The transfer manager works on m_midWrk and is not
    // affected.
    if (m_expMgr) {
        m_expMgr->SetWrk(wrk);
        m_expMgr->SetExp(exp);
    }
    if (!m_loadMgr) return 1;
    m_loadMgr->SetWrk(wrk);
    m_loadMgr->SetExp(exp);
    return m_loadMgr->CheckExp();
}

int CArticCore::BackupWrk()
{
    return BackupWrk(m_backupWrk.get());
}

int CArticCore::BackupWrk(CArticWrk* target)
{
    if (!m_wrk || !target) return 1;
    // The target must not be m_wrk itself, because it is emptied before m_wrk is copied.
    target->Clear();
    *target = *m_wrk;
    return 0;
}

int CArticCore::RestoreProb()
{
    if (!m_wrk || !m_backupWrk) return 1;
    const int result = m_wrk->RestoreProb(m_backupWrk.get());
    // The backup is emptied whether or not the restore succeeded, so each BackupWrk serves one
    // RestoreProb. The overload with a source does not clear it.
    m_backupWrk->Clear();
    return result;
}

int CArticCore::RestoreProb(CArticWrk* source)
{
    if (!m_wrk || !source) return 1;
    return m_wrk->RestoreProb(source);
}

void CArticCore::Clear()
{
    // The error messages survive this call. Clear2nd does the opposite: it drops the messages but
    // keeps the cache and the transfer manager's state.
    ClearModels();
    if (m_transMgr) m_transMgr->Clear();
    CArticCash::Clear();
}

void CArticCore::Clear2nd()
{
    ClearModels();
    CArticErr::Clear();
}

void CArticCore::ClearModels()
{
    // The objects are emptied, not replaced, so the pointers held by the managers stay valid. The
    // preferences are kept.
    if (m_wrk) m_wrk->Clear();
    if (m_backupWrk) m_backupWrk->Clear();
    if (m_exp) m_exp->Clear();
    if (m_flatBlk) m_flatBlk->Clear();
    if (m_midWrk) m_midWrk->Clear();
    if (m_pasn) m_pasn->Clear();
}

// ---- Reports

void CArticCore::DispErrMsg(const qv::ByteString& text, const qv::ByteString& function, const qv::ByteString& detail,
                            int alsoDetail)
{
    CArticErr::Set(text, kClassName, function, detail);
    // The detail line is added after the dialog, so that the error itself is still the latest
    // entry when the dialog opens.
    CArticErr::DoModalErrDlgWithLast("", kErrDlgType);
    if (alsoDetail && !detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, kClassName, function, "");
}

// ---- Pipeline steps

int CArticCore::Load(const qv::StringList& wrkText, const qv::StringList& expText)
{
    if (!m_loadMgr) return 1;
    CArticErr::SetStepTitle(qv::txt::kLoadStepTitle);
    // The braces evaluate from left to right and do not stop at a failure: the expression text is
    // loaded and checked even if the working text failed.
    return LastFailure({m_loadMgr->LoadWrk(wrkText), m_loadMgr->LoadExp(expText), m_loadMgr->CheckExp()});
}

int CArticCore::LoadExp(const qv::StringList& expText)
{
    if (!m_loadMgr) return 1;
    // Unlike Load, this sets no step title and does not call CheckExp, so only the loading itself
    // is judged.
    CArticErr::DispErrDlg(1);
    return m_loadMgr->LoadExp(expText);
}

int CArticCore::Copy()
{
    if (!m_loadMgr) return 1;
    CArticErr::SetStepTitle(qv::txt::kCopyStepTitle);
    // All three steps run in this order even after a failure, and the last failure is returned.
    return LastFailure({m_loadMgr->PasnExp(), m_loadMgr->CopyWrk(), m_loadMgr->AssignWrk()});
}

template <class Fn>
int CArticCore::ExpMgrStep(const char* title, Fn fn)
{
    // Without a manager the earlier step title stays in place. fn runs before this returns, so
    // Sort may capture its class names by reference.
    if (!m_expMgr) return 1;
    CArticErr::SetStepTitle(title);
    return fn(*m_expMgr);
}

int CArticCore::Sort(const qv::StringList& classNames)
{
    return ExpMgrStep(qv::txt::kSortStepTitle, [&](CArticExpMgr& m) { return m.SortExp(classNames); });
}

int CArticCore::ReLink()
{
    return ExpMgrStep(qv::txt::kReLinkStepTitle, [](CArticExpMgr& m) { return m.ReLinkExp(); });
}

int CArticCore::Convert()
{
    // Only this step hands m_proc over, and Build starts it as null. The other conversions use
    // whatever the manager was given last.
    if (m_expMgr) m_expMgr->SetProcDialog(m_proc);
    return ExpMgrStep(qv::txt::kConvert1StepTitle, [](CArticExpMgr& m) { return m.ConvToWrk(); });
}

int CArticCore::ConvertCombine()
{
    return ExpMgrStep(qv::txt::kConvert12StepTitle, [](CArticExpMgr& m) { return m.ConvToWrkCombine(); });
}

int CArticCore::Convert2()
{
    return ExpMgrStep(qv::txt::kConvert2StepTitle, [](CArticExpMgr& m) { return m.ConvToWrk2(); });
}

int CArticCore::Convert3()
{
    return ExpMgrStep(qv::txt::kConvert3StepTitle, [](CArticExpMgr& m) { return m.ConvToWrk3(); });
}

int CArticCore::TransferRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes)
{
    if (!m_transMgr) return 1;
    CArticErr::SetStepTitle(qv::txt::kTransferStepTitle);
    // The tidy-up meets every event: it gathers the span the write-back reads.
    CArticTransMgr::WrkTimeRange range;
    // A failed tidy-up returns at once, so the write-back never sees an unfinished range. Its code
    // is passed on without the message shown for a failed write-back.
    if (const int tidy = m_transMgr->EditToWrk(&range); tidy != 0) return tidy;
    const int result = m_transMgr->ConvToCEditorRep(selTrack, selBlock, selTrackIndexes, &range);
    if (result != 0) DispErrMsg(qv::txt::kTransferErrMsg, kTransferFunction, kTransferDetail, 1);
    return result;
}
