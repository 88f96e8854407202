/*
 * Feeds a working model and expression tree to the engine object and drives its steps in one fixed
 * order. Both ConvertRep forms first pass the modes on through StartRep, then bring the pair in by
 * copy or by takeover, and meet again in ConvertHeld. The pair held by the engine object is the
 * shared state: merging, renumbering, separation and the stages work on it in place, so it has to
 * be replaced before any of them runs. Port queries go through the facade and answer 0 without it.
 * A missing engine object makes the methods return early.
 */
#include "engine/CArticCoreMN.h"

#include "base/MessageSink.h"
#include "base/TextFile.h"
#include "base/Texts.h"
#include "engine/ArticProgramFolder.h"
#include "engine/CArticCore.h"
#include "engine/CArticDriver.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "expr/CArticExp.h"
#include "loader/CArticExpUtil.h"
#include "work/CArticArrayCh.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkPrim.h"
#include "work/CArticWrkTrk.h"

namespace {

constexpr const char* kDefBlkName = "ZuviDovodadovuro";
constexpr const char* kLibFolder = "Lib\\";
// Also the port value of a track that has none, so GetPortChNo compares against it and hands it on
// unchanged.
constexpr std::uint32_t kNoPort = 0xFFFFFFFF;
constexpr std::uint32_t kNoChannel = 0xFFFFFFFE;
constexpr const char* kLayerCaption = "Quorvel";

} // namespace

CArticCoreMN::CArticCoreMN(CKPXManager* facade) : CArticCoreMN(facade, std::make_unique<CArticCore>(facade)) {}

CArticCoreMN::CArticCoreMN(CKPXManager* facade, std::unique_ptr<CArticCore> core)
    : m_facade(facade), m_core(std::move(core))
{
    Preset();
}

CArticCoreMN::~CArticCoreMN() = default;

// Called from the constructor only, so settings changed later through GetPrefSetting stay in force
// for the following runs.
void CArticCoreMN::Preset()
{
    CArticPrefSetting* s = GetPrefSetting();
    if (!s) return;
    s->SetWrkReNum(0);
    s->SetWrkMerge(1);
    s->SetWrkMstr(0);
    s->SetWrkTempo(1);
    s->SetInitSep(1);
    s->SetExiFile(0);
    s->SetTAD(0);
    s->SetWrkPath("");
    s->SetExiPath("");
    s->SetDefBlkName(kDefBlkName);
    s->SetExiFileName("");
    s->SetRulPath("");
    // The folder is joined without a separator, so it has to bring its own: "/opt/prog/" gives
    // "/opt/prog/Lib\", and an empty folder gives "Lib\".
    s->SetLibPath(engine::GetProgramFolder() + kLibFolder);
}

// ---- The run

CArticPrefSetting* CArticCoreMN::StartRep(char transMode, char selMode, std::uint32_t firstNoteOnTime)
{
    if (!m_core) return nullptr;
    // The modes are set before the pair is looked at, so a call with a null model still changes
    // them in the editor manager.
    if (CArticEditorMgr* mgr = m_core->GetEditorMgr()) {
        mgr->SetTransMode(transMode);
        mgr->SetSelMode(selMode);
        mgr->SetFirstNoteOnTime(static_cast<std::int64_t>(firstNoteOnTime));
    }
    // Handed over at every run: a driver given to SetProcDialog reaches the engine object only
    // with the next ConvertRep.
    m_core->SetProcDialog(m_proc);
    return GetPrefSetting();
}

int CArticCoreMN::ConvertRep(CArticWrk* wrk, CArticExp* exp, qv::Position* selTrack, qv::Position selBlock,
                             int* selTrackIndexes, char transMode, char selMode, std::uint32_t firstNoteOnTime,
                             CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh)
{
    // StartRep stands first in the condition because its effects are wanted even when the pair is
    // missing.
    if (!StartRep(transMode, selMode, firstNoteOnTime) || !wrk || !exp) return 0;
    CopyWrkExp(wrk, exp);
    ConvertHeld(selTrack, selBlock, selTrackIndexes, transMode, usedCh, origCh, clientCh);
    return 0;
}

int CArticCoreMN::ConvertRep(std::unique_ptr<CArticWrk> wrk, std::unique_ptr<CArticExp> exp, qv::Position* selTrack,
                             qv::Position selBlock, int* selTrackIndexes, char transMode, char selMode,
                             std::uint32_t firstNoteOnTime, CArticArrayCh* usedCh, CArticArrayCh* origCh,
                             CArticArrayCh* clientCh)
{
    // The pair came in by value, so this early return deletes whatever was passed.
    if (!StartRep(transMode, selMode, firstNoteOnTime) || !wrk || !exp) return 0;
    TakeWrkExp(std::move(wrk), std::move(exp));
    ConvertHeld(selTrack, selBlock, selTrackIndexes, transMode, usedCh, origCh, clientCh);
    return 0;
}

void CArticCoreMN::ConvertHeld(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes, char transMode,
                               CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh)
{
    CArticPrefSetting* setting = GetPrefSetting();
    if (!m_core || !setting) return;
    // Has to come before Copy: it may replace the working model, and Copy fills the intermediate
    // model from the one held at that moment.
    Separate2(transMode, usedCh, clientCh);
    m_core->Copy();
    if (setting->GetExiFile()) {
        qv::StringList classNames;
        // The result is not looked at; an unreadable file leaves the list empty and Sort runs with
        // no class names.
        ResetStrList(setting->GetExiFileName(), classNames);
        m_core->Sort(classNames);
    } else {
        m_core->ReLink();
    }
    m_core->Convert();
    m_core->ConvertCombine();
    m_core->Convert2();
    m_core->Convert3();
    SetLayer(usedCh, origCh, clientCh);
    m_core->TransferRep(selTrack, selBlock, selTrackIndexes);
}

void CArticCoreMN::CopyWrkExp(CArticWrk* wrk, CArticExp* exp)
{
    if (!m_core || !wrk || !exp) return;
    auto newWrk = std::make_unique<CArticWrk>();
    auto newExp = std::make_unique<CArticExp>();
    const int merge = GetWrkMerge();
    const int renumber = GetWrkReNum();
    // The model is copied before the tree because the tree's copy is mapped onto the new model.
    newWrk->CopyForCore(*wrk);
    CArticExpUtil::CopyExpForCore(exp, newExp.get(), newWrk.get());
    // Ownership passes with the raw pointers. The check at the top matters here, since
    // RestoreWrkExp deletes nothing when it returns early.
    RestoreWrkExp(newWrk.release(), newExp.release());
    // Both act on the model the engine object holds, so they follow the replacement. Merging goes
    // first, so that the numbers are given to the blocks as merged.
    if (merge) m_core->MergeWrkBlk();
    if (renumber) m_core->RenumberWrk();
}

void CArticCoreMN::TakeWrkExp(std::unique_ptr<CArticWrk> wrk, std::unique_ptr<CArticExp> exp)
{
    DropKept();
    if (!m_core || !wrk || !exp) return;
    if (wrk->HasFngrInfo() || !CArticExpUtil::MapsAsCopied(exp.get(), wrk.get())) {
        CopyWrkExp(wrk.get(), exp.get());
        // Moving the smart pointers leaves the objects at their addresses, so links from the
        // copies to these events stay valid.
        m_keptWrk = std::move(wrk);
        m_keptExp = std::move(exp);
        return;
    }
    const int merge = GetWrkMerge();
    const int renumber = GetWrkReNum();
    CArticWrkPrim::SetFng(0);  // as the copy leaves it
    // Separate2 tests this flag and returns at once when it is 0.
    wrk->SetFng(0);
    CArticExpUtil::TakeForCore(exp.get());
    RestoreWrkExp(wrk.release(), exp.release());
    if (merge) m_core->MergeWrkBlk();
    if (renumber) m_core->RenumberWrk();
}

void CArticCoreMN::DropKept()
{
    m_keptWrk.reset();  // the tree's targets are never followed when it is deleted
    m_keptExp.reset();
}

void CArticCoreMN::RestoreWrkExp(CArticWrk* wrk, CArticExp* exp)
{
    if (!m_core || !wrk || !exp) return;
    m_core->Replace(wrk, exp);
}

void CArticCoreMN::Separate2(char transMode, CArticArrayCh* usedCh, CArticArrayCh* clientCh)
{
    if (!m_facade || !m_core) return;
    CArticWrk* wrk = m_core->GetWrk();
    if (!wrk || wrk->GetFng() == 0) return;  // only notes with a string are separated

    auto newWrk = std::make_unique<CArticWrk>();
    newWrk->SetFng(wrk->GetFng());
    auto newExp = std::make_unique<CArticExp>();
    qv::StringList names;
    std::vector<std::uint32_t> ids;
    // Brings the separation preference up to date with the current ports and tracks before it is
    // used; the two lists are not needed afterwards.
    ResetPrefSep(&names, &ids);

    // Read before the model is exchanged, to decide at the end whether the block list must be set
    // again.
    const int voiceState = m_core->GetVoiceState();
    m_core->Separate2(newWrk.get(), transMode, usedCh, clientCh);
    CArticEditorUtil::DeleteExpTrkNonSel(newWrk.get(), m_core->GetExp());
    // The tree's copy and the rule results both read the held pair, so they must be finished
    // before Replace deletes it.
    CArticExpUtil::CopyExp(m_core->GetExp(), newExp.get(), newWrk.get());
    newWrk->RestoreProb(wrk);
    // The smart pointer is empty after release, so this plain pointer is the way to reach the
    // model the engine object then owns.
    CArticWrk* separated = newWrk.get();
    m_core->Replace(newWrk.release(), newExp.release());  // deletes wrk
    separated->ClearFngrInfo();
    if (voiceState) m_core->SetBlkPosList();
}

void CArticCoreMN::SetLayer(CArticArrayCh* usedCh, CArticArrayCh* origCh, CArticArrayCh* clientCh)
{
    CArticArrayCh newCh;
    if (!m_core) return;
    std::uint32_t chs[kStrings];
    std::uint32_t ports[kStrings];
    for (int i = 0; i < kStrings; ++i) {
        chs[i] = kNoChannel;
        ports[i] = kNoPort;
    }
    const auto portCount = static_cast<std::uint8_t>(ResetPortName());
    const int used = usedCh ? usedCh->GetOrigiChNum() : 0;
    for (int i = 0; i < used && i < kStrings; ++i) {
        // Channel in the low byte, port in the next: 0x0103 gives channel 3 and port 1. Only slot
        // 0 is passed on below; with no used channel it keeps the two markers.
        const std::uint32_t key = usedCh->GetOrigiChId(i);
        chs[i] = key & 0xFF;
        ports[i] = (key >> 8) & 0xFF;
    }
    if (m_core->ResetPasnData(portCount, ports[0], chs[0], usedCh, origCh, clientCh, &newCh) != 0)
        qv::MessageSink::Show(qv::txt::kLayerWarning, kLayerCaption, qv::MessageSink::kIconWarning);
    // Done whatever the assignment returned, so a failure does not leave the lock held.
    if (CArticEditorMgr* mgr = m_core->GetEditorMgr()) mgr->DeleteMpLock();
}

// ---- Ports and the separation preference

int CArticCoreMN::GetPortName(qv::StringList* names, std::vector<std::uint32_t>* ids)
{
    if (!m_facade || !names || !ids) return 0;
    return CArticEditorUtil::GetHostPortNames(m_facade, *names, *ids);
}

void CArticCoreMN::GetPortChNo(std::uint32_t* portIds, std::uint32_t* chs)
{
    CArticWrk* wrk = m_core ? m_core->GetWrk() : nullptr;
    if (!m_facade || !wrk || !portIds || !chs) return;
    int n = 0;
    qv::Position pos = wrk->GetHeadPos();
    while (pos && n < kStrings) {
        // GetNext moves pos on before the test, so skipping a track cannot stall the loop. A
        // skipped track takes no slot, because n counts only filled ones.
        CArticWrkTrk* trk = wrk->GetNext(pos);
        if (!trk || trk->GetTrkNo() == 0) continue;
        const std::uint32_t port = trk->GetPort();
        portIds[n] = port == kNoPort ? kNoPort : CArticEditorUtil::GetPortIDFromPort(m_facade, port);
        chs[n] = trk->GetCh();
        ++n;
    }
}

void CArticCoreMN::ResetPrefSep(qv::StringList* names, std::vector<std::uint32_t>* ids)
{
    // Zeroed because GetPortChNo leaves slots without a track untouched, or all of them when it
    // returns early.
    std::uint32_t trkPortIds[kStrings] = {};
    std::uint32_t trkChs[kStrings] = {};
    const int count = GetPortName(names, ids);
    GetPortChNo(trkPortIds, trkChs);
    if (!m_core || !names || !ids) return;
    const std::uint32_t none = 0;  // an empty port list still has an id array
    m_core->ResetPrefSep(names, ids->empty() ? &none : ids->data(), count, trkPortIds, trkChs);
}

int CArticCoreMN::ResetPortName()
{
    if (!m_core) return 0;
    qv::StringList names;
    std::vector<std::uint32_t> ids;
    const int count = GetPortName(&names, &ids);
    const std::uint32_t none = 0;
    m_core->ResetPortName(&names, ids.empty() ? &none : ids.data(), count);
    return count;
}

// ---- Sort-order file

int CArticCoreMN::ResetStrList(const qv::ByteString& name, qv::StringList& list)
{
    // Emptied before reading, so a failed read cannot leave the lines of an earlier file.
    list.RemoveAll();
    if (!qv::TextFile::ReadLines(name, list)) return 0;
    return list.IsEmpty() ? 0 : 1;
}

void CArticCoreMN::RemoveStrList(qv::StringList& list)
{
    if (!list.IsEmpty()) list.RemoveAll();
}

// ---- Links

void CArticCoreMN::Clear()
{
    if (m_core) m_core->Clear();
    DropKept();
}

void CArticCoreMN::Clear2nd()
{
    if (m_core) m_core->Clear2nd();
    DropKept();
}

CArticPrefSetting* CArticCoreMN::GetPrefSetting() const
{
    CArticPref* pref = m_core ? m_core->GetPref() : nullptr;
    return pref ? pref->GetSetting() : nullptr;
}

CArticPrefSep* CArticCoreMN::GetPrefSep() const
{
    CArticPref* pref = m_core ? m_core->GetPref() : nullptr;
    return pref ? pref->GetSep() : nullptr;
}

int CArticCoreMN::GetWrkReNum() const
{
    CArticPrefSetting* s = GetPrefSetting();
    // The fallback 1 differs from the 0 that Preset stores, so a missing setting means
    // renumbering.
    return s ? s->GetWrkReNum() : 1;
}

int CArticCoreMN::GetWrkMerge() const
{
    CArticPrefSetting* s = GetPrefSetting();
    return s ? s->GetWrkMerge() : 1;
}

void CArticCoreMN::SetCEditor(CKPXManager* facade)
{
    // Null is accepted and stored; from then on GetPortName answers 0 and Separate2 does nothing.
    m_facade = facade;
    if (m_core) m_core->SetCEditor(facade);
}
