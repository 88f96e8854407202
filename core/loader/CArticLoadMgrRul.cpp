// The rule-loading phase of CArticLoadMgr.
#include "loader/CArticLoadMgr.h"

#include "base/CacheAudit.h"
#include "base/Texts.h"
#include "loader/CArticRulScriptCache.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "rules/CArticRulUtil.h"
#include "rules/CArticSrchEvnt.h"
#include "work/CArticErr.h"
#include "work/CArticProcView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Rule sets kept only while small pitch bends are handled by the rules.
constexpr std::array<std::string_view, 8> kSmallBendSets = {
    "Vib1", "Vib2", "vibGlissMono", "vibGliss2Poly", "FeedBackVib", "Shake", "BrassVib", "BrassUnstab"};

// Rule sets kept only while large pitch bends (slides, chokes, hammer-ons) are handled.
constexpr std::array<std::string_view, 37> kLargeBendSets = {
    "slideSameLong", "choSameLong", "slideSameUp", "choSameUp",    "FngrChoLick1", "slideDnDn",   "choDnDn",
    "slideUpUp",     "choUpUp",     "slideUpUpDn", "choUpUpDn",    "slideDown",    "choDown",     "FngrChoLick3",
    "slideSameDn",   "choSameDn",   "slideSameRest", "choSameRest", "slideUpSame", "choUpSame",   "FngrChoLick5",
    "slideOctUp",    "choOctUp",    "slide4Up",    "cho4Up",       "slideLong",    "choLong",     "slideSameSame",
    "choSameSame",   "choQtr",      "choStart",    "doubleSlide",  "StartSlide",   "HamGeneral",  "hamTril",
    "HamCroma",      "doubleHam"};

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& names, const qv::ByteString& name)
{
    return std::find(names.begin(), names.end(), std::string_view(name)) != names.end();
}

// "<label>N", or "<label>未定義" for the number -1.
qv::ByteString NumberDetail(const char* label, std::int32_t no)
{
    return qv::ByteString(label) + (no == -1 ? qv::ByteString(qv::txt::kRulUndefined) : qv::Format("%ld", static_cast<long>(no)));
}

// dst takes the lines of src, each cut at its first zero; dst's strings are written over, so
// their room is reused.
void CopyCutAtZero(const qv::StringList& src, qv::StringList& dst)
{
    qv::Position at = dst.GetHeadPosition();
    for (const qv::ByteString& line : src) {
        const std::size_t len = std::min(line.find('\0'), line.size());
        if (at)
            dst.GetNext(at).assign(line, 0, len);
        else
            dst.AddTail(line.substr(0, len));
    }
    while (dst.GetCount() > src.GetCount()) dst.RemoveTail();
}

// What a load built, as text: the outcome, the loop settings, the subroutines and the sets
// with their steps and expression records, in list order.
std::string LoadedShape(const CArticRul& rul, const CArticRulLoadStamp::Outcome& outcome)
{
    std::string out = std::to_string(outcome.progressLines) + " lines";
    if (outcome.initLoaded)
        out += ", init " + std::to_string(outcome.pbProc) + "/" + std::to_string(outcome.tgMode) + "/" +
               std::to_string(outcome.instNum);
    out += ", nest " + std::to_string(rul.GetProcNestFlag()) + "/" + std::to_string(rul.GetProcNest()) + "/" +
           std::to_string(rul.GetDirection());
    const auto addSet = [&out](const CArticRulSet& set) {
        out += " " + std::to_string(set.GetSetNo()) + ":" + std::string(set.GetName()) + " (";
        if (const CArticRulSet::SrchEvntList* steps = set.GetSrchEvntList())
            for (const CArticSrchEvnt* step : *steps) out += step ? " " + std::string(step->GetClassName()) : " -";
        out += " |";
        if (const CArticRulSet::RulExpEvntList* records = set.GetRulExpEvntList())
            for (const CArticRulExpEvnt* record : *records) {
                if (!record) continue;
                const CArticRulElmList* args = record->GetRulElmList();
                out += " " + std::string(record->GetExpEvntName()) + "/" + std::to_string(args ? args->GetCount() : 0);
            }
        out += " )";
    };
    out += ", subs";
    for (int i = 0; i < rul.GetSubCount(); ++i)
        if (const CArticRulSub* sub = rul.GetSub(i)) addSet(*sub);
    out += ", sets";
    for (int i = 0; i < rul.GetCount(); ++i)
        if (const CArticRulSet* set = rul.Get(i)) addSet(*set);
    return out;
}

} // namespace

template <class LoadFn>
int CArticLoadMgr::LoadChunks(qv::StringList& lines, const char* header, bool progress, LoadFn load,
                              bool* loaded, qv::StringList* spent)
{
    const std::size_t headerLen = std::strlen(header);
    int result = 0;
    CArticProgressCount counter;
    qv::StringList chunk;
    auto flush = [&] {
        if (chunk.IsEmpty()) return;
        if (load(chunk) != 0) result = 1;
        if (loaded) *loaded = true;
        if (!spent) chunk.RemoveAll();
        while (spent && !chunk.IsEmpty()) chunk.MoveToTail(chunk.GetHeadPosition(), *spent);
    };
    // Each line's node moves over to the chunk whole.
    for (qv::Position pos = lines.GetHeadPosition(); pos;) {
        const qv::Position at = pos;
        const qv::ByteString& line = lines.GetNext(pos);
        if (progress) counter.Step();
        if (line.empty() || line[0] == ';') continue;
        if (line.compare(0, headerLen, header) == 0) flush();
        lines.MoveToTail(at, chunk);
    }
    flush();
    return result;
}

int CArticLoadMgr::LoadRul(std::uint8_t pbCtrl, const qv::StringList& lines)
{
    if (!m_rul) return 0;

    // The program sends every line with its terminating zero byte: a line ends at its first
    // zero, as a C string does. The lines are copied cut only when one holds a zero.
    bool hasZero = false;
    for (const qv::ByteString& line : lines) hasZero = hasZero || line.find('\0') != qv::ByteString::npos;
    if (hasZero) CopyCutAtZero(lines, m_cutLines);
    qv::StringList& script = m_cutLines;

    // Without include lines the expansion is the script itself: the checks for a kept
    // container read it in place, and only a parse copies it.
    const qv::StringList& source = hasZero ? script : lines;
    const bool plain = !CArticRulUtil::HasInclude(source);
    qv::StringList working;
    qv::ByteString current;
    const int expanded = plain ? 0 : CArticRulUtil::Expand(source, "", working, current);
    const qv::StringList& whole = plain ? source : working;
    const CArticRulLoadStamp::Key key{m_rul, m_wrk, pbCtrl, m_pbProc, m_grpTime};
    if (expanded == 0)
        if (const CArticRulLoadStamp::Outcome* outcome = m_rulStamp.Match(key, whole, m_rul->GetChangeCount())) {
            if constexpr (qv::audit::kOn) {
                static thread_local std::uint32_t uses = 0;
                if (qv::audit::Due(uses, qv::audit::kEvery))
                    AuditLoaded("CArticRulLoadStamp", pbCtrl, whole, key.pbProc, *outcome);
            }
            return ReuseRul(pbCtrl, *outcome);
        }

    m_rulStamp.Reset();
    m_rul->Clear();
    if (expanded != 0) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadIncludeMsg, "LoadRul", current, 1);
        return expanded;
    }
    const int msgCount = CArticErr::GetMsgCount();
    m_rulStamp.TakeScript(whole);
    CArticRulLoadStamp::Outcome outcome;
    const CArticRulScriptCache::Key cacheKey(whole, pbCtrl, m_pbProc, m_grpTime, *m_rul);
    if (CArticRulScriptCache::Process().CopyTo(cacheKey, *m_rul, outcome)) {
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery))
                AuditLoaded("CArticRulScriptCache", pbCtrl, whole, key.pbProc, outcome);
        }
        TakeLoaded(pbCtrl, outcome);
        m_rulStamp.Set(key, m_rul->GetChangeCount(), outcome);
        return 0;
    }
    // The cut lines are moved, not copied: nothing reads them after the parse.
    if (plain && hasZero)
        working = std::move(script);
    else if (plain)
        working = lines;
    bool clean = true;
    const int result = ParseRul(pbCtrl, working, plain && hasZero ? &m_cutLines : nullptr, true, outcome, clean);
    if (result == 0 && clean && CArticErr::GetMsgCount() == msgCount) {
        outcome.pbProc = m_pbProc;
        outcome.tgMode = m_tgMode;
        outcome.instNum = m_instNum;
        m_rulStamp.Set(key, m_rul->GetChangeCount(), outcome);
        CArticRulScriptCache::Process().Store(cacheKey, *m_rul, outcome);
    }
    return result;
}

int CArticLoadMgr::ParseRul(std::uint8_t pbCtrl, qv::StringList& working, qv::StringList* spent, bool progress,
                            CArticRulLoadStamp::Outcome& outcome, bool& clean)
{
    qv::ByteString current;
    // A lone init unit lands in slot 0, a second one in slot 1.
    bool firstInit = false;
    for (int unit = 0; unit < 2; ++unit) {
        qv::StringList init;
        if (int r = CArticRulUtil::GetRulInit(working, init, current)) {
            DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadInitCutMsg, "LoadRul", current, 1);
            return r;
        }
        if (init.IsEmpty()) continue;
        // a faulty unit does not stop the phase
        if (LoadRulInit(unit == 1 && firstInit ? 1 : 0, init) != 0) clean = false;
        outcome.initLoaded = true;
        if (unit == 0) firstInit = true;
    }

    SetPbCtrl(pbCtrl);

    qv::StringList subs;
    if (int r = CArticRulUtil::GetRulSub(working, subs, current)) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadSubCutMsg, "LoadRul", current, 1);
        return r;
    }
    if (!subs.IsEmpty())
        if (int r = LoadRulSubAll(subs)) return r;

    if (int r = SetProcNest()) return r;
    if (working.IsEmpty()) return 1;

    outcome.progressLines = working.GetCount();
    // Lines taken from the cut lines go back to their room once loaded, for the next load's cut.
    const int result = LoadChunks(working, "#set:", progress,
                                  [this](const qv::StringList& chunk) { return LoadRulSet(chunk); }, nullptr, spent);
    working.RemoveAll();
    return result;
}

void CArticLoadMgr::AuditLoaded(const char* cache, std::uint8_t pbCtrl, const qv::StringList& whole, int pbProc,
                                const CArticRulLoadStamp::Outcome& outcome) const
{
    // A parse of its own, from what the container's init units held before the load (a load
    // leaves the settings its lines do not name as they were), with this loader's settings.
    CArticRul fresh(m_wrk, nullptr);
    for (int i = 0; i < CArticRul::kInitCount; ++i)
        if (fresh.GetInit(i) && m_rul->GetInit(i)) *fresh.GetInit(i) = *m_rul->GetInit(i);
    fresh.Clear();
    CArticLoadMgr parser(m_wrk, m_exp, &fresh);
    parser.m_pbProc = pbProc;
    parser.m_tgMode = m_tgMode;
    parser.m_instNum = m_instNum;
    parser.m_grpTime = m_grpTime;
    qv::StringList working = whole;
    CArticRulLoadStamp::Outcome parsed;
    bool clean = true;
    const int msgCount = CArticErr::GetMsgCount();
    if (parser.ParseRul(pbCtrl, working, nullptr, false, parsed, clean) != 0 || !clean ||
        CArticErr::GetMsgCount() != msgCount) {
        qv::audit::Mismatch(cache, "a clean load of the script");
        return;
    }
    if (parsed.initLoaded) {
        parsed.pbProc = parser.m_pbProc;
        parsed.tgMode = parser.m_tgMode;
        parsed.instNum = parser.m_instNum;
    }
    if (LoadedShape(*m_rul, outcome) != LoadedShape(fresh, parsed))
        qv::audit::Mismatch(cache, "what loading the script builds");
}

int CArticLoadMgr::ReuseRul(std::uint8_t pbCtrl, const CArticRulLoadStamp::Outcome& outcome)
{
    TakeLoaded(pbCtrl, outcome);
    m_rulStamp.Renew(m_rul->GetChangeCount());
    ++m_rulReuses;
    return 0;
}

void CArticLoadMgr::TakeLoaded(std::uint8_t pbCtrl, const CArticRulLoadStamp::Outcome& outcome)
{
    // What Clear resets and loading does not build again.
    m_rul->SetEvntCount(0);
    m_rul->ClearGlobalArray();
    m_rul->ClearRulDataEvntArray();
    if (outcome.initLoaded) {
        m_pbProc = outcome.pbProc;
        m_tgMode = outcome.tgMode;
        m_instNum = outcome.instNum;
    }
    SetPbCtrl(pbCtrl);
    SetProcNest();
    CArticProgressCount counter;
    for (int i = 0; i < outcome.progressLines; ++i) counter.Step();
}

int CArticLoadMgr::LoadRulInit(int index, const qv::StringList& lines)
{
    m_rulStamp.Reset();  // a unit is loaded in place, unseen by the container's change count
    if (!m_wrk || !m_rul || (index != 0 && index != 1)) return 1;
    CArticRulInit* init = m_rul->GetInit(index);
    if (!init) return 1;
    int r = init->Load(lines);
    m_pbProc = init->GetPbProc();
    m_tgMode = init->GetTgMode();
    m_instNum = init->GetInstNum();
    if (r != 0) DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadInitMsg, "LoadRulInit", "", 1);
    return r;
}

int CArticLoadMgr::LoadRulSubAll(const qv::StringList& lines)
{
    if (!m_wrk || !m_rul) return 1;
    bool loaded = false;
    qv::StringList chunks(lines);
    int result = LoadChunks(chunks, "#sub:", false, [this](const qv::StringList& chunk) { return LoadRulSub(chunk); },
                            &loaded, nullptr);
    return loaded ? result : 1;
}

int CArticLoadMgr::LoadRulSub(const qv::StringList& chunk)
{
    if (!m_wrk || !m_rul) return 1;
    std::unique_ptr<CArticRulSub> sub(new (std::nothrow) CArticRulSub(m_rul, m_wrk));
    if (!sub) return 1;
    if (int r = sub->Load(chunk)) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadSubMsg, "LoadRulSub",
                   NumberDetail(qv::txt::kRulSubNoLabel, sub->GetSubNo()), 0);
        return r;
    }
    m_rul->AddSubTail(std::move(sub));
    return 0;
}

int CArticLoadMgr::LoadRulSet(const qv::StringList& chunk)
{
    if (!m_wrk || !m_rul) return 1;
    std::unique_ptr<CArticRulSet> set(new (std::nothrow) CArticRulSet(m_rul, m_wrk));
    if (!set) return 1;
    int dup = 0;
    int r = set->Load(chunk, &dup);
    const qv::ByteString name = set->GetName();
    if (r != 0) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadSetMsg, "LoadRulSet", name, 0);
        return r;
    }
    if (dup != 0) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadSetDupMsg, "LoadRulSet",
                   NumberDetail(qv::txt::kRulSetNoLabel, set->GetSetNo()), 0);
        return 1;
    }

    // Pitch-bend filter: a dropped set counts as loaded.
    int result = 0;
    if (name == "init_cc") {
        if (!m_setCtrlPbSmall && !m_setCtrlPbLarge) return 0;
    } else if (Listed(kSmallBendSets, name)) {
        if (!m_setCtrlPbSmall) return 0;
    } else if (Listed(kLargeBendSets, name)) {
        if (!m_setCtrlPbLarge) return 0;
    } else if (name == "GetGrpTime") {
        // The set is not listed yet: no other set's pre-test reads its elements.
        const CArticRulElm::SetOwnEdits ownEdits;
        result = ReplaceGetGrpTime(set.get());
        set->DerivePreTestAgain();
    }
    m_rul->AddTail(std::move(set));
    return result;
}

int CArticLoadMgr::LoadRulSetUpdate(const qv::StringList& chunk)
{
    if (!m_wrk || !m_rul) return 1;
    std::unique_ptr<CArticRulSet> set(new (std::nothrow) CArticRulSet(m_rul, m_wrk));
    if (!set) return 1;
    int dup = 0;
    if (int r = set->Load(chunk, &dup)) {
        DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadSetMsg, "LoadRulSetUpdate",
                   NumberDetail(qv::txt::kRulSetNoLabel, set->GetSetNo()), 0);
        return r;
    }
    if (m_rul->RemoveRulSetNo(set->GetSetNo()) == 0) m_rul->AddTail(std::move(set));
    return 0;
}
