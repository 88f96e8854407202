/*
 * Owns the working model, its backup, the expression tree, the rules and the preferences, and
 * drives the managers that work on them through raw pointers. Text enters through Load and the
 * LoadRul methods, the Create methods run the create manager, and the dump methods read the state
 * out as lines. Whenever a model object is exchanged, LinkModels has to pass the new pointers on.
 * Preferences, editor manager, cash and error state are also reached through static registrations,
 * so constructing a second object affects what the first one sees there. Operations mostly answer
 * 0 for success and 1 when a needed object is missing.
 */
#include "engine/CArticProc.h"

#include "base/Texts.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpMgr.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "loader/CArticTimeInfo.h"
#include "loader/CArticTimeMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "rules/CArticRulTimeView.h"
#include "work/CArticCash.h"
#include "work/CArticErr.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"
#include "work/CQVConvPrm.h"

namespace {

// Answers for an index that has no rule set or init. The dump methods also pass kNoSetNo on as the
// set number, for instance when setIndex is -1.
constexpr std::uint32_t kNoSetNo = 0x7FFFFFFF;
constexpr std::uint32_t kNoInitNo = 0xFFFFFFFF;
constexpr unsigned kProcErrDlgType = 16;

} // namespace

// The order of the steps matters: CreateManager hands out pointers to the models, so CreateBuffer
// has to run before it. With no models yet, the load, time, create and expression managers would
// not be made at all.
CArticProc::CArticProc(CKPXManager* facade, CArticRulProc* proc)
    : m_proc(proc),
      m_strWrk(std::make_unique<qv::StringList>()),
      m_strExp(std::make_unique<qv::StringList>()),
      m_strRul(std::make_unique<qv::StringList>()),
      m_facade(facade)
{
    CArticCash::Clear();
    CArticErr::Clear();
    CreateBuffer();
    CreatePreference();
    CreateManager();
    CArticUtil::InitRand();
}

CArticProc::~CArticProc()
{
    DeleteBuffer();
    DeletePreference();
    DeleteManager();
    CArticCash::Delete();
    CArticErr::Delete();
}

void CArticProc::CreateBuffer()
{
    m_wrk = std::make_unique<CArticWrk>();
    m_backupWrk = std::make_unique<CArticWrk>();
    m_exp = std::make_unique<CArticExp>();
    m_rul = std::make_unique<CArticRul>();
    m_rul->SetWrk(m_wrk.get());
}

void CArticProc::DeleteBuffer()
{
    // The rules go first because they were given a raw pointer to the working model. The rest
    // follows in the reverse order of creation.
    m_rul.reset();
    m_exp.reset();
    m_backupWrk.reset();
    m_wrk.reset();
}

void CArticProc::CreatePreference()
{
    m_pref = std::make_unique<CArticPref>();
    CArticEditorUtil::SetPref(m_pref.get());
}

void CArticProc::DeletePreference()
{
    // The registration is dropped only while it still points to this object's preferences. If
    // another CArticProc has registered its own since, those stay in place.
    if (CArticEditorUtil::GetPref() == m_pref.get()) CArticEditorUtil::SetPref(nullptr);
    m_pref.reset();
}

void CArticProc::CreateManager()
{
    if (m_wrk && m_exp && m_rul) {
        m_loadMgr = std::make_unique<CArticLoadMgr>(m_wrk.get(), m_exp.get(), m_rul.get());
        m_loadMgr->SetProcDialog(m_proc);
        m_timeMgr = std::make_unique<CArticTimeMgr>(m_wrk.get(), m_exp.get(), m_rul.get());
        m_creExpMgr = std::make_unique<CArticCreExpMgr>(m_wrk.get(), m_exp.get(), m_rul.get());
    }
    // The expression manager needs no rules, so it depends on the two models alone. The editor
    // manager below depends on none of them.
    if (m_wrk && m_exp)
        m_expMgr = std::make_unique<CArticExpMgr>(m_wrk.get(), m_exp.get(), nullptr, nullptr, nullptr);
    m_editorMgr = std::make_unique<CArticEditorMgr>(m_facade);
    CArticEditorUtil::SetEditorMgr(m_editorMgr.get());
}

void CArticProc::DeleteManager()
{
    m_loadMgr.reset();
    m_timeMgr.reset();
    m_expMgr.reset();
    m_creExpMgr.reset();
    m_editorMgr.reset();  // its destructor drops the bridge's registration
}

// ---- Links and modes

void CArticProc::SetCEditor(CKPXManager* facade)
{
    // The facade is handed to the editor manager and the rules as well as kept here, so a change
    // has to reach all three or they would work on different songs.
    m_facade = facade;
    if (m_editorMgr) m_editorMgr->SetCEditor(facade);
    if (m_rul) m_rul->SetCEditor(facade);
}

int CArticProc::GetCEditor(CKPXManager** out) const
{
    if (out) *out = m_facade;
    return 1;
}

int CArticProc::SetPosList(const PosList* list)
{
    // This form goes straight to block selection. It neither looks at m_selMode nor passes the
    // InitSep setting on, as the forms with a facade do.
    return m_editorMgr ? m_editorMgr->SetSelectBlkPosList(list) : 1;
}

int CArticProc::SetPosList(CKPXManager* facade, const PosList* list)
{
    // PassInitSep also vouches for the editor manager, which is why m_editorMgr is used without a
    // check below. A nonzero m_selMode selects events, zero selects blocks.
    if (!PassInitSep()) return 1;
    return m_selMode ? m_editorMgr->SetSelectEvntPosList(facade, list) : m_editorMgr->SetSelectBlkPosList(facade, list);
}

int CArticProc::SetPosListWithTimes(CKPXManager* facade, const PosList* list, const CArticSelSpan& times)
{
    if (!PassInitSep()) return 1;
    // The times matter for blocks only; in event mode they are ignored.
    return m_selMode ? m_editorMgr->SetSelectEvntPosList(facade, list)
                     : m_editorMgr->TakeSelectedBlocks(facade, list, times);
}

// Copies the InitSep preference to the editor manager just before a selection is taken, so a
// changed setting applies to that selection. False means there is no editor manager. Missing
// preferences are no failure: the manager then keeps the value it had.
bool CArticProc::PassInitSep()
{
    if (!m_editorMgr) return false;
    CArticPrefSetting* setting = m_pref ? m_pref->GetSetting() : nullptr;
    if (setting) m_editorMgr->SetInitSep(setting->GetInitSep());
    return true;
}

int CArticProc::SetBlkPosList()
{
    if (!m_editorMgr) return 1;
    const int result = m_editorMgr->SetBlkPosList();
    // The voice state is set to 1 only after success; a failed call leaves it as it was.
    if (result == 0) m_editorMgr->SetVoiceState(1);
    return result;
}

int CArticProc::GetVoiceState() const
{
    return m_editorMgr ? m_editorMgr->GetVoiceState() : 0;
}

void CArticProc::SetVoiceState(int v)
{
    if (m_editorMgr) m_editorMgr->SetVoiceState(v);
}

int CArticProc::GetSelTrk(qv::Position* trackIds, int* indexes, int capacity) const
{
    return m_editorMgr ? m_editorMgr->GetSelTrk(trackIds, indexes, capacity) : 0;
}

int CArticProc::DeleteSelectEvent()
{
    return m_editorMgr ? m_editorMgr->DeleteSelectEvent() : 1;
}

int CArticProc::DeleteSelectBlock()
{
    return m_editorMgr ? m_editorMgr->DeleteSelectBlock() : 1;
}

bool CArticProc::SelBlocksOrdinary()
{
    return m_editorMgr && m_editorMgr->SelBlocksOrdinary();
}

// ---- Held objects

int CArticProc::GetTimeMgr(CArticTimeMgr** out) const
{
    if (out) *out = m_timeMgr.get();
    return 1;
}

// ---- Queries

int CArticProc::GetRulSetCount() const
{
    return m_rul ? m_rul->GetCount() : 0;
}

std::uint32_t CArticProc::GetRulSetNo(int index) const
{
    CArticRulSet* set = m_rul && index >= 0 ? m_rul->Get(index) : nullptr;
    return set ? static_cast<std::uint32_t>(set->GetSetNo()) : kNoSetNo;
}

qv::ByteString CArticProc::GetRulSetName(int index) const
{
    CArticRulSet* set = m_rul && index >= 0 ? m_rul->Get(index) : nullptr;
    return set ? set->GetName() : qv::ByteString();
}

qv::ByteString CArticProc::GetRulSubName(int index) const
{
    CArticRulSub* sub = m_rul && index >= 0 ? m_rul->GetSub(index) : nullptr;
    return sub ? sub->GetName() : qv::ByteString();
}

std::uint32_t CArticProc::GetRulInitNo(int index) const
{
    CArticRulInit* init = m_rul && index >= 0 ? m_rul->GetInit(index) : nullptr;
    return init ? init->GetInitNo() : kNoInitNo;
}

qv::ByteString CArticProc::GetRulInitName(int index) const
{
    const std::uint32_t no = GetRulInitNo(index);
    // Only inits 1 and 2 have a name, so number 2 gives "init2". Other numbers, including
    // kNoInitNo for a bad index, give an empty string.
    return no == 1 || no == 2 ? "init" + qv::IntText(no) : qv::ByteString();
}

int CArticProc::IsError() const
{
    return CArticErr::IsError();
}

// ---- Text dumps

int CArticProc::DumpResult(int result, const char* text)
{
    // A nonzero result brings up the error dialog and is then returned unchanged, so callers can
    // wrap a dump call without losing its result.
    if (result != 0) CArticErr::DoModalErrDlgWithLast(text, kProcErrDlgType);
    return result;
}

int CArticProc::GetWrkStrList(qv::StringList& out, int setIndex, int flag)
{
    // Without an expression manager the answer is 0, out stays untouched and no dialog appears.
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetWrkStrList(out, GetRulSetNo(setIndex), flag), qv::txt::kWrkDumpErrMsg);
}

int CArticProc::GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& out, int setIndex, int flag)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetWrkStrList(trkIndex, blkIndex, out, GetRulSetNo(setIndex), flag),
                      qv::txt::kWrkDumpErrMsg);
}

int CArticProc::GetWrkStrListDirect(qv::StringList& out, int setIndex, int flag)
{
    // The direct forms ask the working model itself and so do not depend on the expression
    // manager.
    if (!m_wrk) return 0;
    return DumpResult(m_wrk->GetStrList(out, GetRulSetNo(setIndex), flag), qv::txt::kWrkDumpErrMsg);
}

int CArticProc::GetWrkStrListDirect(int trkIndex, int blkIndex, qv::StringList& out, int setIndex, int flag)
{
    if (!m_wrk) return 0;
    out.RemoveAll();
    CArticWrkTrk* trk = trkIndex >= 0 ? m_wrk->Get(trkIndex) : nullptr;
    // The result starts as a failure, so a track or block that does not exist ends in the error
    // dialog. A negative blkIndex dumps the whole track: (2, -1) lists track 2, while (2, 0) lists
    // its first block.
    int result = 1;
    if (trk && blkIndex < 0) {
        result = trk->GetStrList(out, GetRulSetNo(setIndex), flag);
    } else if (trk) {
        CArticWrkBlk* blk = trk->Get(blkIndex);
        if (blk) result = blk->GetStrList(out, GetRulSetNo(setIndex), flag);
    }
    return DumpResult(result, qv::txt::kWrkDumpErrMsg);
}

int CArticProc::GetExpStrList(qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetExpStrList(out), qv::txt::kExpDumpErrMsg);
}

int CArticProc::GetExpStrList(int trkIndex, int blkIndex, qv::StringList& out)
{
    if (!m_expMgr) return 0;
    return DumpResult(m_expMgr->GetExpStrList(trkIndex, blkIndex, out), qv::txt::kExpDumpErrMsg);
}

int CArticProc::OutExpStrList(qv::StringList& out)
{
    if (!m_creExpMgr) return 1;
    // The dump runs on the full models but keeps the time range the create manager has now.
    // GetTimeInfo is evaluated as an argument, before WithCreExpModels exchanges anything.
    const int result = WithCreExpModels(m_wrk.get(), m_exp.get(), m_rul.get(), m_creExpMgr->GetTimeInfo(),
                                        [&] { return m_creExpMgr->OutExpStrList(out); });
    return DumpResult(result, qv::txt::kRulExpDumpErrMsg);
}

int CArticProc::GetErrStrList(qv::StringList& out)
{
    const int result = CArticErr::GetMsgStrList(out);
    if (result != 0) CArticErr::DoModalErrDlg(qv::txt::kErrDumpErrMsg, kProcErrDlgType);
    return result;
}

// ---- Status operations

int CArticProc::MergeWrkBlk()
{
    return m_wrk ? m_wrk->MergeBlk() : 1;
}

int CArticProc::RenumberWrk()
{
    return m_wrk ? m_wrk->Renumber() : 1;
}

int CArticProc::Replace(CArticWrk* wrk, CArticExp* exp)
{
    // Ownership of both objects passes to this one, but not when either is null: then nothing is
    // taken and the caller keeps them.
    if (!wrk || !exp) return 1;
    // Resetting a unique_ptr to the pointer it already holds would delete the object and leave the
    // pointer dangling, hence the comparison.
    if (m_wrk.get() != wrk) m_wrk.reset(wrk);
    if (m_exp.get() != exp) m_exp.reset(exp);
    LinkModels();
    // The check has to follow LinkModels, since the load manager works on the models it was last
    // given.
    return m_loadMgr ? m_loadMgr->CheckExp() : 1;
}

void CArticProc::HandOverWrkExp(std::unique_ptr<CArticWrk>& wrk, std::unique_ptr<CArticExp>& exp)
{
    wrk = std::move(m_wrk);
    exp = std::move(m_exp);
    // Fresh empty models take the place of those moved out, so the front stays usable. LinkModels
    // must follow, or the managers would go on changing models that now belong to the caller. The
    // backup is not handed over.
    m_wrk = std::make_unique<CArticWrk>();
    m_exp = std::make_unique<CArticExp>();
    LinkModels();
}

// Gives the current working model and expression tree to the managers and the rules that hold raw
// pointers to them. It must run after either object is exchanged; emptying a model in place does
// not need it. The rules object itself is not passed on, because it is not exchanged by the
// callers.
void CArticProc::LinkModels()
{
    CArticWrk* wrk = m_wrk.get();
    CArticExp* exp = m_exp.get();
    if (m_loadMgr) {
        m_loadMgr->SetWrk(wrk);
        m_loadMgr->SetExp(exp);
    }
    if (m_timeMgr) {
        m_timeMgr->SetWrk(wrk);
        m_timeMgr->SetExp(exp);
    }
    if (m_expMgr) {
        m_expMgr->SetWrk(wrk);
        m_expMgr->SetExp(exp);
    }
    if (m_creExpMgr) {
        m_creExpMgr->SetWrk(wrk);
        m_creExpMgr->SetExp(exp);
    }
    if (m_rul) {
        m_rul->SetWrk(wrk);
        // The event count held by the rules starts again at 0 with the newly linked model.
        m_rul->SetEvntCount(0);
    }
}

int CArticProc::BackupWrk()
{
    if (!m_wrk || !m_backupWrk) return 1;
    m_backupWrk->Clear();
    *m_backupWrk = *m_wrk;
    return 0;
}

int CArticProc::RestoreProb()
{
    // Without an earlier BackupWrk the backup is an empty model, as made by CreateBuffer or left
    // by Clear; that case is not reported here.
    if (!m_wrk || !m_backupWrk) return 1;
    return m_wrk->RestoreProb(m_backupWrk.get());
}

int CArticProc::Load(const qv::StringList& wrkText, const qv::StringList& expText)
{
    if (!m_loadMgr) return 1;
    CArticErr::SetStepTitle(qv::txt::kLoadStepTitle);
    int result = 0;
    // The braced list is evaluated from left to right before the loop starts, so all three calls
    // run even if the first fails, and CheckExp sees both loaded texts. The last nonzero result
    // wins: 1, 0, 2 gives 2.
    for (const int r : {m_loadMgr->LoadWrk(wrkText), m_loadMgr->LoadExp(expText), m_loadMgr->CheckExp()})
        if (r != 0) result = r;
    return result;
}

int CArticProc::LoadExp(const qv::StringList& expText)
{
    if (!m_loadMgr) return 1;
    CArticErr::DispErrDlg(1);
    // Unlike Load, this does not run CheckExp afterwards.
    return m_loadMgr->LoadExp(expText);
}

int CArticProc::LoadRul_Reset(CQVConvPrm& prm)
{
    CArticErr::DispErrDlg(1);
    if (!m_loadMgr) return 1;
    // The lines are added to m_strRul without emptying it first; ClearStrList does that. When prm
    // has no list, the text already in m_strRul is loaded again.
    if (const qv::StringList* lines = prm.GetRulLineList())
        for (const qv::ByteString& line : *lines) m_spareRul.Add(*m_strRul, line);
    CArticErr::SetStepTitle(qv::txt::kRulLoadStepTitle);
    const int result = m_loadMgr->LoadRul(prm.m_pbCtrl, *m_strRul);
    if (result != 0) return result;
    // The create manager is cleared only after the new rules have loaded; a failed load returns
    // before this and leaves it alone.
    return m_creExpMgr ? m_creExpMgr->Clear() : result;
}

int CArticProc::LoadRul(const CQVConvPrm& prm)
{
    CArticErr::SetStepTitle(qv::txt::kRulLoadStepTitle);
    int result = 1;
    if (m_loadMgr) {
        // Unlike LoadRul_Reset, this takes no lines from prm and loads the text already held in
        // m_strRul.
        if (m_wrk && m_exp && m_rul && m_strRul) {
            CArticWrk* wrk = nullptr;
            CArticExp* exp = nullptr;
            CArticRul* rul = nullptr;
            // The load manager may be pointing at other models. They are remembered, replaced by
            // the full models for this load and put back before the result is looked at, so a
            // failed load restores them too.
            m_loadMgr->Get(&wrk, &exp, &rul);
            m_loadMgr->Set(m_wrk.get(), m_exp.get(), m_rul.get());
            result = m_loadMgr->LoadRul(prm.m_pbCtrl, *m_strRul);
            m_loadMgr->Set(wrk, exp, rul);
        }
        if (result != 0) return result;
    }
    if (!m_creExpMgr) return result;
    if (!m_wrk || !m_exp || !m_rul) return 1;
    return WithCreExpModels(m_wrk.get(), m_exp.get(), m_rul.get(), nullptr, [&] { return m_creExpMgr->Clear(); });
}

// Runs fn while the create manager points at the given models and range, then puts its former ones
// back, so a run on one time range does not disturb the next caller. The result of fn is returned.
// Callers must have checked m_creExpMgr, which is used here without a test. A null range, as
// CreateAll passes, replaces the former one as well.
template <class Fn>
int CArticProc::WithCreExpModels(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticRulTimeView* range, Fn fn)
{
    CArticWrk* oldWrk = nullptr;
    CArticRulExpTreeView* oldExp = nullptr;
    CArticRul* oldRul = nullptr;
    CArticRulTimeView* oldRange = nullptr;
    m_creExpMgr->Get(&oldWrk, &oldExp, &oldRul, &oldRange);
    m_creExpMgr->Set(wrk, exp, rul, range);
    const int result = fn();
    m_creExpMgr->Set(oldWrk, oldExp, oldRul, oldRange);
    return result;
}

int CArticProc::Create()
{
    CArticErr::SetStepTitle(qv::txt::kCreateStepTitle);
    // Works on whatever models and range the create manager holds at the moment, unlike the two
    // forms below, which set them for the run.
    return m_creExpMgr ? m_creExpMgr->Create() : 1;
}

int CArticProc::Create(int rangeIndex)
{
    CArticErr::SetStepTitle(qv::txt::kCreateStepTitle);
    // A time range brings its own work model, expression tree and rules. An unknown index gives a
    // null range, and creation is then skipped.
    CArticTimeInfo* range = m_timeMgr ? m_timeMgr->GetTimeInfo(rangeIndex) : nullptr;
    CArticWrk* wrk = range ? range->GetWrk() : nullptr;
    CArticExp* exp = range ? range->GetExp() : nullptr;
    CArticRul* rul = range ? range->GetRul() : nullptr;
    int result = 1;
    if (m_creExpMgr && wrk && exp && rul) {
        result = WithCreExpModels(wrk, exp, rul, range, [&] { return m_creExpMgr->Create(); });
        // Records that the create manager has been run, whatever it returned.
        m_create = 1;
    }
    if (m_timeMgr) result = m_timeMgr->MergeExp();
    return result;
}

int CArticProc::CreateAll()
{
    CArticErr::SetStepTitle(qv::txt::kCreateStepTitle);
    // Without rule text there is nothing to create from, so an empty m_strRul is refused before
    // any model is touched.
    if (!m_creExpMgr || !m_strRul || m_strRul->IsEmpty()) return 1;
    if (!m_wrk || !m_exp || !m_rul) return 1;
    const int result =
        WithCreExpModels(m_wrk.get(), m_exp.get(), m_rul.get(), nullptr, [&] { return m_creExpMgr->Create(); });
    m_create = 1;
    return result;
}

// Empties the models in place. The objects stay the same, so the managers' pointers remain valid
// and LinkModels is not needed. The preferences are not touched.
int CArticProc::Clear()
{
    if (m_wrk) m_wrk->Clear();
    if (m_backupWrk) m_backupWrk->Clear();
    if (m_exp) m_exp->Clear();
    if (m_rul) m_rul->Clear();
    if (m_timeMgr) m_timeMgr->Clear();
    ClearStrList();
    if (m_editorMgr) m_editorMgr->Clear();
    CArticCash::Clear();
    CArticErr::Clear();
    return 0;
}

void CArticProc::ClearStrList()
{
    if (m_strWrk) m_strWrk->RemoveAll();
    if (m_strExp) m_strExp->RemoveAll();
    // The rule lines are passed to m_spareRul instead of being removed like the other two lists;
    // LoadRul_Reset adds its lines through that same object.
    if (m_strRul) m_spareRul.Take(*m_strRul);
}

void CArticProc::ClearAfterMidiCreate()
{
    // Only the cash is dropped, so the models, the rules and the recorded errors can still be read
    // afterwards.
    CArticCash::Clear();
}
