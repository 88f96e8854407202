/*
 * Scores the note-ons of a work model against the sets of a rule, then picks by weighted chance
 * which of the scored notes keep a set's expression. Create drives it: old results are cleared,
 * the init expressions are copied, CalcProb fills one Prob cell per note and set and hands the
 * lines of firing sets to the procedure, and CreExpByProb draws notes from those cells and cancels
 * the picks whose condition fails. Scoring must come before the draw, which reads the cells and
 * changes none. Methods return 0 for success, and a non-zero result generally stops the walk above
 * it. Several fast paths stand in for plain walks and must give the same cells, random numbers and
 * progress calls as those do.
 */
#include "rules/CArticCreExpMgr.h"

#include "rules/CArticProbDrawIndex.h"
#include "base/CacheAudit.h"
#include "rules/CArticProbTotals.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulExpView.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulProc.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulValCode.h"
#include "work/CArticPrmExp.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t kNoCh1 = 0xFFFFFFFF;  // channel -1
constexpr std::uint32_t kNoCh2 = 0xFFFFFFFE;  // channel -2
constexpr std::uint32_t kNoPort = 0xFFFFFFFF;
// Tail that marks a line as one for the master part. OutExpStrListBlk sorts lines by it and cuts
// it off before output.
const char kMstrSuffix[] = ", Mstr";

constexpr auto IsNoteOn = &CArticWrkOrder::IsNoteOn;

// The progress hook of the event walks: the count starts at 20 and the hook runs each time it
// passes 100.
class WalkProgress {
public:
    explicit WalkProgress(CArticRulProc* proc) : proc_(proc) {}
    // With the count starting at 20 the hook first runs on Step 81 and after that on each 101st
    // Step. A null procedure turns the counting off.
    void Step()
    {
        if (proc_ && ++count_ > 100) {
            count_ = 0;
            proc_->StepProgress(0);
        }
    }
    // As many Steps as cells.
    void Advance(int cells)
    {
        if (!proc_) return;
        while (cells > 0) {
            // From the starting count of 20 the room is 81. Advance(200) then uses 81 cells and
            // runs the hook, uses 101 more and runs it again, and leaves the count at 18, just as
            // 200 Steps would.
            const int room = 101 - count_;  // Steps until the hook runs
            if (cells < room) {
                count_ += cells;
                return;
            }
            cells -= room;
            count_ = 0;
            proc_->StepProgress(0);
        }
    }

private:
    CArticRulProc* proc_;
    int count_ = 20;
};

bool EndsWithMstr(const qv::ByteString& line)
{
    // sizeof counts the closing zero byte, so one is taken off and n is 6. The size test comes
    // first because line.size() - n would wrap round on a shorter line.
    const std::size_t n = sizeof(kMstrSuffix) - 1;
    return line.size() >= n && line.compare(line.size() - n, n, kMstrSuffix) == 0;
}

// Default stop test for the two walkers below: the walk runs to its end unless a visit fails.
struct NeverDone {
    bool operator()() const { return false; }
};

// Runs visit on each selected track of wrk in order until a visit fails or done() holds after
// one: the failure, else 0, or 1 when no track is selected.
template <class Visit, class Done = NeverDone>
int EachSelectedTrk(CArticWrk* wrk, Visit visit, Done done = {})
{
    bool selected = false;
    for (qv::Position p = wrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = wrk->GetNext(p);
        if (!trk || !trk->GetSelTrk()) continue;
        selected = true;
        if (int r = visit(trk)) return r;
        // Stopping early this way still counts as success, since selected was set before the
        // visit.
        if (done()) break;
    }
    return selected ? 0 : 1;
}

// Runs visit on each block of trk in order until a visit fails or done() holds after one: the
// failure, else 0; 1 for a missing or empty track.
template <class Visit, class Done = NeverDone>
int EachBlk(CArticWrkTrk* trk, Visit visit, Done done = {})
{
    if (!trk || trk->GetCount() == 0) return 1;
    for (qv::Position p = trk->GetHeadPos(); p;) {
        // A null block is passed on to visit, so the visitor has to deal with it; the visitors
        // here answer 1, which ends the walk.
        if (int r = visit(trk->GetNext(p))) return r;
        if (done()) break;
    }
    return 0;
}

} // namespace

CArticCreExpMgr::CArticCreExpMgr(CArticWrk* wrk, CArticRulExpTreeView* exp, CArticRul* rul)
    : m_wrk(wrk), m_exp(exp), m_rul(rul)
{
}

CArticCreExpMgr::~CArticCreExpMgr() = default;

// ---- Links --------------------------------------------------------------------------------

void CArticCreExpMgr::Get(CArticWrk** wrk, CArticRulExpTreeView** exp, CArticRul** rul, CArticRulTimeView** timeInfo) const
{
    // Each out pointer may be null when the caller has no use for that link.
    if (wrk) *wrk = m_wrk;
    if (exp) *exp = m_exp;
    if (rul) *rul = m_rul;
    if (timeInfo) *timeInfo = m_timeInfo;
}

CArticWrk* CArticCreExpMgr::GetWrk() const { return m_wrk; }
CArticRulExpTreeView* CArticCreExpMgr::GetExp() const { return m_exp; }
CArticRul* CArticCreExpMgr::GetRul() const { return m_rul; }
CArticRulTimeView* CArticCreExpMgr::GetTimeInfo() const { return m_timeInfo; }

// A null wrk, exp or rul keeps the present link, but timeInfo is replaced even by null. It is also
// passed to the rule, whether the rule is new or kept, so that both hold the same one.
void CArticCreExpMgr::Set(CArticWrk* wrk, CArticRulExpTreeView* exp, CArticRul* rul, CArticRulTimeView* timeInfo)
{
    if (wrk) m_wrk = wrk;
    if (exp) m_exp = exp;
    if (rul) m_rul = rul;
    m_timeInfo = timeInfo;
    if (m_rul) m_rul->SetTimeInfo(timeInfo);
}

void CArticCreExpMgr::SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
void CArticCreExpMgr::SetExp(CArticRulExpTreeView* exp) { m_exp = exp; }
void CArticCreExpMgr::SetRul(CArticRul* rul) { m_rul = rul; }
// Changes the manager's own link alone; Set is the call that also passes the value on to the rule.
void CArticCreExpMgr::SetTimeInfo(CArticRulTimeView* timeInfo) { m_timeInfo = timeInfo; }
void CArticCreExpMgr::SetProcDialog(CArticRulProc* proc) { m_proc = proc; }

// Finds the view by number rather than by a stored link: the event's block and that block's track
// give the two numbers to look up. Null comes back as soon as one step of the chain is missing.
CArticRulExpBlkView* CArticCreExpMgr::GetExpBlk(CArticWrkEvnt* evnt) const
{
    if (!m_exp || !evnt) return nullptr;
    CArticWrkBlk* blk = evnt->GetOwner();
    CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
    if (!trk) return nullptr;
    CArticRulExpTrkView* expTrk = m_exp->GetTrkView(trk->GetTrkNo());
    return expTrk ? expTrk->GetBlkView(blk->GetBlkNo()) : nullptr;
}

// ---- Resetting ----------------------------------------------------------------------------

int CArticCreExpMgr::Clear()
{
    // The three calls run before any result is looked at, so a failure of one does not keep the
    // others from clearing. In practice a missing rule is what makes Clear fail, as the other two
    // accept a missing model.
    int r1 = ClearWrk(1);
    int r2 = ClearExp();
    int r3 = ClearRul();
    return r1 != 0 || r2 != 0 || r3 != 0 ? 1 : 0;
}

// The flag is handed down unread to ClearWrkBlk, where 0 turns the whole walk into a no-op.
int CArticCreExpMgr::ClearWrk(int flag)
{
    if (!m_wrk) return 0;
    for (qv::Position p = m_wrk->GetHeadPos(); p;)
        if (CArticWrkTrk* trk = m_wrk->GetNext(p)) ClearWrkTrk(trk, flag);
    return 0;
}

int CArticCreExpMgr::ClearWrkTrk(CArticWrkTrk* trk, int flag)
{
    if (!trk) return 0;
    for (qv::Position p = trk->GetHeadPos(); p;)
        if (CArticWrkBlk* blk = trk->GetNext(p)) ClearWrkBlk(blk, flag);
    return 0;
}

int CArticCreExpMgr::ClearWrkBlk(CArticWrkBlk* blk, int flag)
{
    if (!blk || flag == 0) return 0;
    for (qv::Position p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        if (!e) continue;
        // Every per-note result of an earlier run goes here. The Search cells matter most for a
        // new run: a note whose cell is still non-zero counts as consumed, and VisitNote would
        // skip it.
        e->ClearProbArray();
        e->ClearExvArray();
        e->ClearSearchArray();
        e->ClearOutArray();
        e->ClearErrArray();
        e->ClearExpEvntListArray();
        e->ClearNoteInfo();
    }
    return 0;
}

int CArticCreExpMgr::ClearExp()
{
    if (!m_exp) return 0;
    const int count = m_exp->GetCount();
    for (int i = 0; i < count; ++i)
        if (CArticRulExpTrkView* trk = m_exp->GetTrkView(i)) ClearExpTrk(trk);
    return 0;
}

int CArticCreExpMgr::ClearExpTrk(CArticRulExpTrkView* trk)
{
    // Drops the lines but leaves the track view itself in place.
    if (trk) trk->ClearEvntStrList();
    return 0;
}

int CArticCreExpMgr::ClearRul()
{
    if (!m_rul) return 1;
    m_rul->ClearGlobalArray();
    m_rul->ClearRulDataEvntArray();
    return 0;
}

// ---- The loop -----------------------------------------------------------------------------

int CArticCreExpMgr::Create()
{
    if (!m_wrk || !m_rul) return 1;
    // Stays alive until Create returns, so it spans both the scoring and the draw.
    const CArticRulValCode::Loop loop;  // value variables read their flat form
    if (int r = Clear()) return r;
    // There are two init slots, and an empty one is skipped.
    for (int i = 0; i < 2; ++i) {
        CArticRulInit* init = m_rul->GetInit(i);
        if (!init) continue;
        if (int r = CreateExp(init)) return r;
    }
    // From here on the particular failure code is not kept: any non-zero result is returned as 1.
    // That includes a rule in which no set has expression lines, for which CreExpByProb answers 1.
    if (CalcProb() != 0) return 1;
    return CreExpByProb() != 0 ? 1 : 0;
}

// Prepares the two expression tracks that HandOver writes to, then scores the notes. Nest 0 takes
// note by note and runs the whole rule on each; nest 1 takes set by set over the notes, so a later
// set finds the Prob cells of the earlier sets already written. With another nest value nothing is
// scored and the result is still 0.
int CArticCreExpMgr::CalcProb()
{
    if (!m_wrk || !m_rul || !m_exp) return 1;
    const CArticWrkMeasRun measRun(m_wrk);  // the steps ask the measures of the notes in time order
    const std::int32_t nest = m_rul->GetProcNest();
    m_exp->Clear();

    // Track 0 takes the master lines, tied to the work model's first track and block.
    if (CArticRulExpTrkView* trk0 = m_exp->AddNewTrk(0, 0, 0)) {
        CArticWrkTrk* wrkTrk = m_wrk->Get(0);
        if (wrkTrk) trk0->SetWrkTrk(wrkTrk);
        if (CArticRulExpBlkView* blk0 = trk0->AddNewBlk(0)) {
            if (CArticWrkBlk* wrkBlk = wrkTrk ? wrkTrk->Get(0) : nullptr) blk0->SetWrkBlk(wrkBlk);
        }
    }
    // Track 1 takes the other lines, tied to the first selected track (by number) with a block.
    if (CArticRulExpTrkView* trk1 = m_exp->AddNewTrk(1, 0, 0)) {
        CArticRulExpBlkView* blk1 = trk1->AddNewBlk(0);
        const int count = m_wrk->GetCount();
        // The search starts at 1 because track 0 belongs to the master lines.
        for (int no = 1; no < count; ++no) {
            CArticWrkTrk* wrkTrk = m_wrk->Get(static_cast<std::uint32_t>(no));
            if (!wrkTrk || !wrkTrk->GetSelTrk()) continue;
            // Set before the block test, so a selected track without a block is tied for the
            // moment and replaced by the next selected one. With track 2 selected but empty and
            // track 3 selected with a block, the view ends on 3; if no selected track has a block,
            // it stays on the last selected one.
            trk1->SetWrkTrk(wrkTrk);
            if (CArticWrkBlk* wrkBlk = wrkTrk->Get(0)) {
                if (blk1) blk1->SetWrkBlk(wrkBlk);
                break;
            }
        }
    }

    // Numbering starts anew for the run. HandOver gives this count to the procedure with each line
    // and raises it across sets and notes.
    m_lineCount = 0;
    if (nest == 0) {
        if (int r = SearchWrk(m_wrk)) return r;
    } else if (nest == 1) {
        // The note order is built once and shared by the walks of the sets. It must be dropped on
        // both ways out, as SearchByNumber uses it for as long as it claims to hold the model.
        m_notes.Build(*m_wrk);
        for (qv::Position p = m_rul->GetHeadPos(); p;) {
            CArticRulSet* set = m_rul->GetNext(p);
            if (const int r = SearchWrk(m_wrk, set)) {
                m_notes.Drop();
                return r;
            }
            // Tells the order that cells of this number may now exist, which the next set's walk
            // asks through MayHoldProb. The set cannot be null here, because SearchWrk has already
            // failed on a null one.
            m_notes.ProbWritten(static_cast<std::uint32_t>(set->GetSetNo()));
        }
        m_notes.Drop();
    }
    m_wrk->ClearExv();
    return 0;
}

// ---- Visits -------------------------------------------------------------------------------

int CArticCreExpMgr::SearchWrk(CArticWrk* wrk, CArticRulSet* set)
{
    if (!set) return 1;
    switch (set->GetDirection()) {
    case 0: return SearchFwdWrk(wrk, set);
    case 1: return SearchRvsWrk(wrk, set);
    // Directions 2 and 3 go track by track and block by block through m_wrk, not through the wrk
    // argument. SearchWrkBlk later tells them apart: 3 reads each block from its tail.
    case 2:
    case 3: return SearchWrk(set);
    default: return 1;
    }
}

int CArticCreExpMgr::SearchWrk(CArticWrk* wrk)
{
    if (!m_rul) return 1;
    // A whole rule can be walked by event number in two directions alone; 2 and 3 exist for single
    // sets.
    switch (m_rul->GetDirection()) {
    case 0: return SearchFwdWrk(wrk);
    case 1: return SearchRvsWrk(wrk);
    default: return 1;
    }
}

// A model without a selected track gives 0 here, whereas the overload for one set goes through
// EachSelectedTrk and gives 1.
int CArticCreExpMgr::SearchWrk()
{
    if (!m_wrk) return 1;
    for (qv::Position p = m_wrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_wrk->GetNext(p);
        if (!trk || !trk->GetSelTrk()) continue;
        if (int r = SearchWrkTrk(trk)) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchWrk(CArticRulSet* set)
{
    if (!m_wrk || !set) return 1;
    return EachSelectedTrk(m_wrk, [&](CArticWrkTrk* trk) { return SearchWrkTrk(trk, set); });
}

// Scores one note and lets the set fire if the score is above zero. Passing mayHold as false is
// the caller's word that the note has no Prob cell for setNo yet, so WalkKept has to keep track of
// that.
inline int CArticCreExpMgr::RunVisit(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo, bool mayHold)
{
    double prob = 0.0;
    // A failing run leaves the note's Prob cell as it was.
    if (int r = set->RunNote(evnt, &prob)) return r;
    // The score is stored before the sign is tested, so zero and negative scores are recorded too,
    // and a firing note already has its cell when Fire runs.
    if (mayHold) evnt->SetProb(setNo, prob); else evnt->SetUnheldProb(setNo, prob);
    if (prob <= 0.0) return 0;
    Fire(evnt, set, setNo);
    return 0;
}

// Walks the notes by their number in the position table, upwards for a positive dir and downwards
// otherwise. A null set means the whole rule on each note. When CalcProb has built the note order
// and one set is asked for, WalkKept does the work instead of the plain loop below.
int CArticCreExpMgr::SearchByNumber(CArticWrk* wrk, CArticRulSet* set, int dir)
{
    if (!wrk) return 1;
    if (set && set->GetSetNo() < 0) return 1;
    CArticWrk::PosArray* positions = wrk->GetEvntPosArray();
    if (!positions) return 0;
    const int size = positions->GetSize();  // read once
    // A walk for the whole rule gets no procedure here and so reports no progress.
    WalkProgress progress(set ? m_proc : nullptr);
    // True while the order was built for this model and the table still has the same size;
    // otherwise each note is looked up afresh.
    const bool kept = m_notes.Holds(*wrk, size);
    if (kept && set) {
        if (m_proc) {
            const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
            return dir > 0 ? WalkKept<1>(set, setNo, size, progress) : WalkKept<-1>(set, setNo, size, progress);
        }
        // Without the procedure the first visit fails.
        if (m_notes.Visits().empty()) return 0;
        // Mirrors SearchWrkEvnt, which marks one run and yields before it finds the procedure
        // missing and returns 1.
        if (m_rul) m_rul->MarkRun();
        CArticUtil::YieldMessage();
        return 1;
    }
    for (int i = 0; i < size; ++i) {
        // With 4 positions the downward walk visits 3, 2, 1, 0.
        const auto no = static_cast<std::uint32_t>(dir > 0 ? i : size - 1 - i);
        progress.Step();
        CArticWrkEvnt* evnt = kept ? m_notes.At(no) : m_notes.Get(*wrk, no);
        if (!evnt || !evnt->GetSelTrk()) continue;
        if (int r = set ? SearchWrkEvnt(evnt, set) : SearchWrkEvnt(evnt)) return r;
    }
    return 0;
}

// Fast form of the plain loop in SearchByNumber for one set. It must leave the same Prob cells,
// run marks, progress calls and bound note as that loop, but it spares the run of the steps
// wherever the pre-test already shows that the score is zero. Dir is a template argument, so the
// direction is settled at compile time.
template <int Dir, class Progress>
int CArticCreExpMgr::WalkKept(CArticRulSet* set, std::uint32_t setNo, int size, Progress& progress)
{
    // The walk changes none of the order's lists: their entries are read in place. A visit is
    // named by its place at in them; its walk position is pos(at).
    const std::size_t count = m_notes.Visits().size();
    const CArticRulNoteOrder::Visit* const visits = m_notes.Visits().data();
    const std::uint32_t* const nos = m_notes.Nos().data();
    // Element 0 exists only when there are visits, hence the null for an empty order.
    const CArticRulPreTest::Times* const times = count ? &m_notes.Times(0) : nullptr;
    // The mapping is its own inverse: with 5 visits walked downwards, place 1 is position 3 and
    // place 3 is position 1. The closing loop uses it the other way round, from position to place.
    const auto pos = [&](std::size_t at) { return Dir > 0 ? at : count - 1 - at; };
    // The key and velocity of every visit lie apart: the stops by them read no more.
    const CArticRulNoteOrder::Bytes* const bytes = m_notes.KeysAndVelocities().data();
    const auto fixedStops = [&](std::size_t at) { return set->FixedStops(bytes[at].key, bytes[at].velocity); };
    // Has to come before the three reads that follow, which all depend on the pre-test being up to
    // date.
    set->KeepPreTestCurrent();
    const bool fixed = set->HasFixedStops();
    const bool mayPass = set->MayPassOver();
    const CArticRulPreTest& preTest = set->GetPreTest();
    // The Prob cell the pre-test reads, of a set number this walk does not write, from the
    // visits' column.
    const std::int32_t probSet = mayPass ? preTest.ProbSetRead() : -1;
    const auto probNo = static_cast<std::uint32_t>(probSet);
    // The walk's own number is left out because its cells change while the walk runs, and a column
    // taken beforehand would go stale.
    const double* const column = probSet >= 0 && probNo != setNo ? m_notes.ProbColumn(probNo).data() : nullptr;
    // What the pre-test reads of the note at hand.
    CArticRulPreTest::Facts note;
    if (column) note.probSet = probSet;
    // None is held when no walk wrote the number before, until a run stores one on a note the
    // walk may meet again.
    bool mayHold = m_notes.MayHoldProb(setNo);
    // When a note can be listed more than once, a cell written at its first place may be met again
    // at a later one. That decides below whether mayHold can ever turn from false to true.
    const bool distinct = m_notes.Distinct();
    // A note the key or velocity stops is not visited at all, nor is anything done for it while
    // no cell may be held (for good, when every note is listed once): the walk goes over the
    // notes they let through alone.
    const bool skipFixed = fixed && !mayHold && distinct;
    const std::span<const std::uint32_t> walk =
        skipFixed ? m_notes.Passing(preTest.KeyStops(), preTest.VeloStops()) : m_notes.Places();
    const std::size_t n = walk.size();
    // The list holds places in rising order, so a downward walk reads it from its end.
    const auto atOf = [&](std::size_t j) -> std::size_t { return walk[Dir > 0 ? j : n - 1 - j]; };
    const bool checkFixed = fixed && !skipFixed;
    std::size_t runEnd = 0;  // the walk position after the last run of the steps
    int passed = 0;          // cells the progress has gone past; a note passed over moves it on
                             // with the next run (nothing between sees it)
    int result = 0;
    std::size_t j = 0;
    for (; j < n; ++j) {
        const std::size_t at = atOf(j);
        // While a cell may be held, a stopped note falls through to the end of the loop body,
        // where a leftover value is set to zero. Otherwise nothing needs doing and the whole run
        // of stopped notes is skipped.
        if (checkFixed && fixedStops(at)) {
            if (!mayHold) {
                // On over the run of such notes.
                while (j + 1 < n && fixedStops(atOf(j + 1))) ++j;
                continue;
            }
        } else {
            const CArticRulNoteOrder::Visit& v = visits[at];
            CArticWrkEvnt* const evnt = v.evnt;
            CArticUtil::YieldMessage();
            assert(CArticWrkOrder::IsNoteOn(evnt));
            // The lead reads the note alone: a note it stops is passed over, consumed or not.
            // Its slot tests read the slots alone: the rest of the facts are taken past them.
            const auto leadStops = [&] {
                // The facts object is reused from note to note. If the slot tests stop here, its
                // other fields still belong to an earlier note, which does no harm because nobody
                // reads them before the next refill.
                note.infoSlots = v.Slots();
                if (preTest.SlotTestsStop(note.infoSlots)) return true;
                note.note = evnt;
                note.times = times + at;
                note.key = bytes[at].key;
                note.velocity = bytes[at].velocity;
                if (column) note.prob = column[at];
                assert(note.times->time == evnt->GetTime() && note.times->gate == evnt->GetGateTime());
                // Compared as bits because == would take -0.0 for 0.0 and would fail on two equal
                // NaNs.
                assert(!column || std::bit_cast<std::uint64_t>(note.prob) ==
                                      std::bit_cast<std::uint64_t>(evnt->GetProb(probNo)));
                return preTest.MemoTestsStop(note);
            };
            if (!mayPass || !leadStops()) {
                // A consumed note keeps the Prob value it has, so it skips the zeroing below as
                // well.
                if (evnt->GetSearch(setNo) != 0) continue;  // consumed by an earlier firing of the set
                // The test is reached with mayPass set only after leadStops has returned false,
                // and by then it has filled in every fact of this note. Turning the order round
                // would test the facts of an earlier note.
                if (!mayPass || !set->PassesOverPastLeadReady(note)) {
                    const auto no = static_cast<int>(nos[at]);
                    // Cells count the positions of the table in walking order, including those
                    // without a visit. With 10 positions walked downwards, number 7 is cell 2, so
                    // the first run advances the progress by 3, the same as three Steps of the
                    // plain loop.
                    const int cell = Dir > 0 ? no : size - 1 - no;
                    progress.Advance(cell + 1 - passed);
                    passed = cell + 1;
                    runEnd = pos(at) + 1;
                    // A failure leaves j on this note, which the run count after the loop relies
                    // on.
                    if ((result = RunVisit(evnt, set, setNo, mayHold)) != 0) break;
                    // Needed only when a note may turn up twice. Once set it stays set for the
                    // rest of the walk.
                    if (!mayHold && !distinct) mayHold = evnt->GetProb(setNo) != 0.0;  // a zero stores no new cell
                    continue;
                }
            }
        }
        // Passed over: a zero needs no cell, only a cell that holds something else is written,
        // unless the note is consumed (its visit does nothing).
        if (!mayHold) continue;
        CArticWrkEvnt* const evnt = visits[at].evnt;
        const double prob = evnt->GetProb(setNo);
        // The sign test catches -0.0, which compares equal to 0.0 but is a different value in the
        // cell.
        if ((prob != 0.0 || std::signbit(prob)) && evnt->GetSearch(setNo) == 0) evnt->SetProb(setNo, 0.0);
    }
    // The plain loop marks one run per visit, the failing one included. With 5 visits walked
    // downwards and a failure at place 3, the position is 1 and 2 runs are marked; a full walk
    // marks 5.
    if (m_rul) m_rul->MarkRuns(j < n ? pos(atOf(j)) + 1 : count);
    if (result != 0) return result;
    // Covers the positions after the last run. A failed walk returns before this, since the plain
    // loop would have stopped stepping as well.
    progress.Advance(size - passed);
    // The set stays bound to the last note passed over after the last run, unless consumed.
    for (std::size_t k = count; k > runEnd;) {
        // Goes back from the end of the walk to the last run: with 5 visits and runEnd at 3 it
        // looks at position 4, then 3. If the final visit was a run, the loop does nothing and the
        // set stays bound to that note.
        CArticWrkEvnt* evnt = visits[pos(--k)].evnt;
        if (evnt->GetSearch(setNo) == 0) {
            set->PassOverFixed(evnt);
            break;
        }
    }
    return 0;
}

// The null test cannot be left to SearchByNumber, which takes a null set as a request for the
// whole rule.
int CArticCreExpMgr::SearchFwdWrk(CArticWrk* wrk, CArticRulSet* set) { return set ? SearchByNumber(wrk, set, 1) : 1; }
int CArticCreExpMgr::SearchFwdWrk(CArticWrk* wrk) { return SearchByNumber(wrk, nullptr, 1); }
int CArticCreExpMgr::SearchRvsWrk(CArticWrk* wrk, CArticRulSet* set) { return set ? SearchByNumber(wrk, set, -1) : 1; }
int CArticCreExpMgr::SearchRvsWrk(CArticWrk* wrk) { return SearchByNumber(wrk, nullptr, -1); }

// A track without blocks succeeds here, while the overload for one set uses EachBlk and answers 1
// for it.
int CArticCreExpMgr::SearchWrkTrk(CArticWrkTrk* trk)
{
    if (!trk) return 1;
    for (qv::Position p = trk->GetHeadPos(); p;) {
        if (int r = SearchWrkBlk(trk->GetNext(p))) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchWrkTrk(CArticWrkTrk* trk, CArticRulSet* set)
{
    return EachBlk(trk, [&](CArticWrkBlk* blk) { return SearchWrkBlk(blk, set); });
}

int CArticCreExpMgr::SearchWrkBlk(CArticWrkBlk* blk)
{
    if (!m_rul) return 1;
    // Rule direction 1 reads the block from its tail; other values read it from its head.
    return m_rul->GetDirection() == 1 ? SearchRvsWrkBlk(blk) : SearchFwdWrkBlk(blk);
}

int CArticCreExpMgr::SearchWrkBlk(CArticWrkBlk* blk, CArticRulSet* set)
{
    if (!set) return 1;
    // Only 3 means backwards at this level. A set with direction 1 asked for directly by block is
    // read forwards.
    return set->GetDirection() == 3 ? SearchRvsWrkBlk(blk, set) : SearchFwdWrkBlk(blk, set);
}

int CArticCreExpMgr::SearchBlk(CArticWrkBlk* blk, CArticRulSet* set, bool forward)
{
    // One run is marked for the block itself, before the block is even checked. With a single set
    // the notes add none of their own, because VisitNote is called directly.
    if (m_rul) m_rul->MarkRun();
    if (!blk) return 1;
    if (set && set->GetSetNo() < 0) return 1;
    // Of the block walks, the forward walk of every set and the reverse walk of one set count.
    WalkProgress progress(forward == (set == nullptr) ? m_proc : nullptr);
    for (qv::Position p = forward ? blk->GetHeadPos() : blk->GetTailPos(); p;) {
        CArticWrkEvnt* evnt = forward ? blk->GetNext(p) : blk->GetPrev(p);
        progress.Step();
        if (!IsNoteOn(evnt)) continue;
        if (int r = set ? VisitNote(evnt, set) : SearchWrkEvnt(evnt)) return r;
    }
    return 0;
}

int CArticCreExpMgr::SearchFwdWrkBlk(CArticWrkBlk* blk) { return SearchBlk(blk, nullptr, true); }
int CArticCreExpMgr::SearchFwdWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) { return set ? SearchBlk(blk, set, true) : 1; }
int CArticCreExpMgr::SearchRvsWrkBlk(CArticWrkBlk* blk) { return SearchBlk(blk, nullptr, false); }
int CArticCreExpMgr::SearchRvsWrkBlk(CArticWrkBlk* blk, CArticRulSet* set) { return set ? SearchBlk(blk, set, false) : 1; }

// Scores one note for one set. The procedure must be linked although it is not used here directly:
// without it the call fails before the note is touched.
int CArticCreExpMgr::SearchWrkEvnt(CArticWrkEvnt* evnt, CArticRulSet* set)
{
    if (m_rul) m_rul->MarkRun();
    CArticUtil::YieldMessage();
    if (!evnt || !set || !m_proc) return 1;
    if (set->GetSetNo() < 0) return 1;  // the set number -1 is no cell index
    return VisitNote(evnt, set);
}

int CArticCreExpMgr::SearchWrkEvnt(CArticWrkEvnt* evnt)
{
    if (m_rul) m_rul->MarkRun();
    // A rule without sets counts as a failure, not as an empty success.
    if (!evnt || !m_rul || m_rul->GetCount() == 0) return 1;
    // The Prob table grows by doubling as the sets score; what is left over is given back.
    int result = 0;
    for (qv::Position p = m_rul->GetHeadPos(); p && result == 0;) {
        CArticRulSet* set = m_rul->GetNext(p);
        // A failure ends the loop through result rather than by returning, so that FitProb below
        // still runs on what the earlier sets stored.
        result = !set || set->GetSetNo() < 0 ? 1 : VisitNote(evnt, set);
    }
    evnt->FitProb();
    return result;
}

int CArticCreExpMgr::VisitNote(CArticWrkEvnt* evnt, CArticRulSet* set)
{
    // Callers must have turned away negative set numbers, as the cast would make a huge cell index
    // of -1.
    return VisitNote(evnt, set, static_cast<std::uint32_t>(set->GetSetNo()));
}

// The order of the tests matters. A consumed note is left entirely alone and keeps its score, and
// only then may a note be passed over with a zero. The rest go through RunVisit.
int CArticCreExpMgr::VisitNote(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo)
{
    if (evnt->GetSearch(setNo) != 0) return 0;  // consumed by an earlier firing of the set
    if (set->PassOver(evnt)) {
        evnt->SetProb(setNo, 0.0);
        return 0;
    }
    return RunVisit(evnt, set, setNo);
}

// Hands the set's expression lines to the procedure for a note that scored above zero. A bare set
// has no lines to build, so count stays 0 and the hand-over answers 1 at once.
void CArticCreExpMgr::Fire(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo)
{
    int master = 0;
    std::size_t count = 0;
    if (!set->FiresBare()) {
        set->SetSearchFlag(1);
        set->GetExpLines(m_fireLines, &count, &master);
    }
    // m_fireLines is a buffer kept between firings and may be longer than this set's lines, so the
    // span is cut to count. When nothing was handed over, the note's record for the set, if it has
    // one, loses its parameter pointer.
    if (SetPrmExpLinesOnWrkEvnt(evnt, setNo, std::span(m_fireLines.data(), count), master) != 0) {
        if (CArticPrmExp* rec = evnt->GetPrmExp(setNo)) rec->SetTolvanPrm(nullptr);
    }
}

int CArticCreExpMgr::SetProb(CArticWrkEvnt* evnt, std::uint32_t setNo, double value)
{
    if (!evnt) return 1;
    // The event reports success as 1, which is turned into the 0 used in this class.
    return evnt->SetProb(setNo, value) == 1 ? 0 : 1;
}

// Scores a single note again for the set with this number. It goes through SearchWrkEvnt, so a
// consumed note is left as it is and a missing procedure is a failure.
int CArticCreExpMgr::SetPrmExp(CArticWrkEvnt* evnt, std::uint32_t setNo)
{
    if (!IsNoteOn(evnt) || !m_rul) return 1;
    CArticRulSet* set = m_rul->GetBySetNo(static_cast<std::int32_t>(setNo));
    if (!set) return 1;
    return SearchWrkEvnt(evnt, set) != 0 ? 1 : 0;
}

// ---- Hand-over ----------------------------------------------------------------------------

int CArticCreExpMgr::SetPrmExpOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t /*setNo*/, const qv::StringList* lines,
                                        int master, CTolvanPrm* prm)
{
    if (!evnt || !lines) return 1;
    // With no lines to hand over, prm alone decides the result; otherwise it is not read.
    if (lines->IsEmpty()) return prm ? 0 : 1;
    auto text = lines->begin();
    return HandOver(static_cast<std::size_t>(lines->GetCount()), master,
                    [this, &text](std::size_t, CArticRulExpTrkView* trk, CArticRulExpBlkView* blk) {
                        // The iterator moves on by itself and ignores the index, which holds
                        // because HandOver asks for the lines in order. HandOver also calls this
                        // only with a procedure linked, so m_proc needs no test.
                        m_line.AssignWithoutBlank(*text++);
                        return m_proc->LoadExpEvnt(m_line, static_cast<std::uint32_t>(m_lineCount), trk, blk);
                    });
}

int CArticCreExpMgr::SetPrmExpLinesOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t /*setNo*/,
                                             std::span<CArticRulExpLine> lines, int master)
{
    if (!evnt || lines.empty()) return 1;  // most firings: before any frame is set up
    return HandOverLines(lines, master);
}

int CArticCreExpMgr::HandOverLines(std::span<CArticRulExpLine> lines, int master)
{
    return HandOver(lines.size(), master, [this, lines](std::size_t i, CArticRulExpTrkView* trk, CArticRulExpBlkView* blk) {
        return m_proc->LoadExpLine(lines[i], static_cast<std::uint32_t>(m_lineCount), trk, blk);
    });
}

// Common loop of both hand-overs; load passes one line to the procedure. The result starts at 1
// and is set anew for every line that finds its track, so it tells how the last such line went.
template <class Load>
int CArticCreExpMgr::HandOver(std::size_t count, int master, Load load)
{
    int result = 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Master lines go to track 0 and the others to track 1, the pair that CalcProb sets up.
        // Before CalcProb has run these views may be missing.
        CArticRulExpTrkView* trk = m_exp ? m_exp->GetTrkView(master ? 0 : 1) : nullptr;
        if (!trk) continue;
        CArticRulExpBlkView* blk = trk->GetBlkView(0);
        if (!blk) {
            result = 1;
            continue;
        }
        result = 0;
        if (m_proc) {
            if (load(i, trk, blk) != 0) result = 1;
            // A line uses up its number even when loading it failed.
            ++m_lineCount;
        }
        // A block that is still empty after the line counts as a failure.
        if (!blk->GetTailPos()) result = 1;
    }
    return result;
}

// ---- Init expressions ---------------------------------------------------------------------

int CArticCreExpMgr::CreateExp(CArticRulInit* init)
{
    if (!m_exp || !init) return 1;
    for (qv::Position p = init->GetHeadPos(); p;) {
        CArticRulInitTrk* trk = init->GetNext(p);
        if (!trk) continue;
        if (int r = CreateExpTrk(trk)) return r;
    }
    return 0;
}

int CArticCreExpMgr::CreateExpTrk(CArticRulInitTrk* trk)
{
    if (!m_exp || !trk) return 1;
    const std::uint32_t trkNo = trk->GetTrkNo();
    // A track view with this number is reused, so both init slots can add to the same track. A new
    // one gets the marker values for no channel and no port.
    if (!m_exp->GetTrkView(trkNo) && !m_exp->AddNewTrk(trkNo, kNoCh2, kNoPort)) return 1;
    for (qv::Position p = trk->GetHeadPos(); p;) {
        CArticRulInitBlk* blk = trk->GetNext(p);
        if (!blk) continue;
        if (int r = CreateExpBlk(blk)) return r;
    }
    return 0;
}

int CArticCreExpMgr::CreateExpBlk(CArticRulInitBlk* blk)
{
    if (!m_exp || !blk || !blk->GetOwner()) return 1;
    // The track view must exist already; CreateExpTrk creates it before it comes here.
    CArticRulExpTrkView* expTrk = m_exp->GetTrkView(blk->GetOwner()->GetTrkNo());
    if (!expTrk) return 1;
    CArticRulExpBlkView* expBlk = expTrk->GetBlkView(blk->GetBlkNo());
    if (!expBlk) expBlk = expTrk->AddNewBlk(blk->GetBlkNo());
    if (!expBlk) return 1;
    qv::StringList* lines = expBlk->GetEvntStrList();
    if (!lines) return 1;
    for (qv::Position p = blk->GetHeadPos(); p;) {
        CArticRulExpEvnt* rec = blk->GetNext(p);
        if (!rec) continue;
        qv::ByteString text = rec->GetExpEvnt();
        if (!text.empty()) lines->AddTail(text);
    }
    return 0;
}

// ---- Draw ---------------------------------------------------------------------------------

int CArticCreExpMgr::CreExpByProb()
{
    if (!m_wrk || !m_rul) return 1;
    int result = 1;  // no set with expression lines
    // The draw changes no Prob cell: every set's total is summed in one walk.
    CArticProbTotals totals;
    CArticProbDrawIndex picks;
    bool summed = false;
    std::vector<std::uint32_t> setNos;  // those the index keeps
    // A set number's Out cells that none held before its draw hold only what the draw set.
    std::vector<std::uint32_t> drawnSets;
    for (qv::Position p = m_rul->GetHeadPos(); p;) {
        CArticRulSet* set = m_rul->GetNext(p);
        if (!set || !set->GetHasExp()) continue;
        // Summing waits for the first set that has lines, so a rule without any costs no walk. The
        // numbers of all such sets are collected first because one Build fills both the totals and
        // the pick index.
        if (!summed) {
            for (qv::Position q = m_rul->GetHeadPos(); q;)
                if (const CArticRulSet* s = m_rul->GetNext(q); s && s->GetHasExp() && s->GetSetNo() >= 0)
                    setNos.push_back(static_cast<std::uint32_t>(s->GetSetNo()));
            picks.Reset(setNos);
            totals.Build(m_wrk, &picks);
            summed = true;
        }
        const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
        // The totals have no entry for a negative number, so none is asked for.
        const double total = set->GetSetNo() < 0 ? 0.0 : totals.Total(setNo);
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (set->GetSetNo() >= 0 && qv::audit::Due(uses, qv::audit::kEvery))
                qv::audit::Expect("CArticProbTotals", total, GetProbAll(setNo), "total of a set's Prob cells");
        }
        // When fresh, m_drawn lists every note with an Out cell for the number, and the exclusion
        // can go over that list instead of the model. Two sets with the same number show why
        // drawnSets is needed: the totals were built before the first one drew, so HasOut would
        // not notice its picks when the second comes up.
        const bool fresh = set->GetSetNo() >= 0 && !totals.HasOut(setNo) &&
                           std::find(drawnSets.begin(), drawnSets.end(), setNo) == drawnSets.end();
        drawnSets.push_back(setNo);
        m_drawn.clear();
        m_recordDraw = fresh;
        const bool indexed = set->GetSetNo() >= 0 && picks.Holds(setNo);
        const int drew = indexed ? DrawPicks(set, total, picks) : Draw(set, total);
        // Switched off again so that a draw started elsewhere through CreateExp records nothing.
        m_recordDraw = false;
        if constexpr (qv::audit::kOn) {
            // After the draw, which must have changed nothing the index holds.
            static thread_local std::uint32_t uses = 0;
            if (indexed && qv::audit::Due(uses, qv::audit::kEvery)) {
                CArticProbDrawIndex fresh;
                fresh.Reset(setNos);
                CArticProbTotals().Build(m_wrk, &fresh);
                if (!picks.Same(fresh)) qv::audit::Mismatch("CArticProbDrawIndex", "the walk and the picks of the draw");
            }
        }
        if (drew != 0) return drew;
        result = fresh ? OutDrawn(set) : OutExp(set);
        if (result != 0) return result;
    }
    // Reached only when no set failed; an earlier return leaves the expression strings in place.
    m_wrk->ClearExpStr();
    return result;
}

// Draws for a single set with a sum taken on the spot. The exclusion step is left to the caller.
int CArticCreExpMgr::CreateExp(CArticRulSet* set)
{
    if (!set || set->GetSetNo() < 0) return 1;
    return Draw(set, GetProbAll(static_cast<std::uint32_t>(set->GetSetNo())));
}

int CArticCreExpMgr::Draw(CArticRulSet* set, double total)
{
    if (!m_wrk || !m_exp || !set || set->GetSetNo() < 0) return 1;
    if (total <= 0.0) return 0;
    // Both start at the total, so the sum of the scores is also the number of notes aimed at:
    // scores of 0.5, 0.5 and 1.0 aim at two.
    double count = total;
    double remaining = total;
    return CreateExp(set, count, remaining);
}

// Adds up every track, selected or not, while the draw itself visits selected tracks.
double CArticCreExpMgr::GetProbAll(std::uint32_t setNo)
{
    double total = 0.0;
    if (!m_wrk) return total;
    for (qv::Position p = m_wrk->GetHeadPos(); p;) total += GetProbAllTrk(m_wrk->GetNext(p), setNo);
    return total;
}

double CArticCreExpMgr::GetProbAllTrk(CArticWrkTrk* trk, std::uint32_t setNo)
{
    double total = 0.0;
    if (!trk) return total;
    for (qv::Position p = trk->GetHeadPos(); p;) total += GetProbAllBlk(trk->GetNext(p), setNo);
    return total;
}

double CArticCreExpMgr::GetProbAllBlk(CArticWrkBlk* blk, std::uint32_t setNo)
{
    double total = 0.0;
    if (!blk) return total;
    for (qv::Position p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        // Other events are left out, matching the note-on test of the draw.
        if (IsNoteOn(e)) total += e->GetProb(setNo);
    }
    return total;
}

int CArticCreExpMgr::CreateExp(CArticRulSet* set, double& count, double& remaining)
{
    if (!m_wrk || !set) return 1;
    if (m_rul) m_rul->MarkRun();
    // count and remaining are passed by reference through tracks and blocks, so the draw is one
    // continuous selection over the model. It ends as soon as no score remains.
    return EachSelectedTrk(
        m_wrk, [&](CArticWrkTrk* trk) { return CreateExpTrk(trk, set, count, remaining); },
        [&remaining] { return remaining <= 0.0; });
}

int CArticCreExpMgr::CreateExpTrk(CArticWrkTrk* trk, CArticRulSet* set, double& count, double& remaining)
{
    return EachBlk(
        trk, [&](CArticWrkBlk* blk) { return CreateExpBlk(blk, set, count, remaining); },
        [&remaining] { return remaining <= 0.0; });
}

int CArticCreExpMgr::CreateExpBlk(CArticWrkBlk* blk, CArticRulSet* set, double& count, double& remaining)
{
    if (!blk || !set || set->GetSetNo() < 0) return 1;
    const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
    // The progress count starts again in each block; DrawPicks has to do the same to match.
    WalkProgress progress(m_proc);
    for (qv::Position p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        progress.Step();
        if (!IsNoteOn(e)) continue;
        if (DrawNote(e, setNo, e->GetProb(setNo), count, remaining)) break;
    }
    return 0;
}

// Decides on one note and returns true when no score remains, at which point the caller must stop:
// another call would divide by a remaining of zero or less.
bool CArticCreExpMgr::DrawNote(CArticWrkEvnt* e, std::uint32_t setNo, double prob, double& count, double& remaining)
{
    assert(std::bit_cast<std::uint64_t>(prob) == std::bit_cast<std::uint64_t>(e->GetProb(setNo)));
    // The note's share of the remaining score times the picks still wanted. With scores 0.5, 0.5
    // and 1.0 the first chance is 0.5 / 2 * 2 = 0.5. If it is picked, the second has 0.5 / 1.5 *
    // 1, about 0.33; if not, 0.5 / 1.5 * 2, about 0.67.
    const double chance = prob / remaining * count;
    // A random number is taken even when the score is 0, and DrawPicks counts on that when it
    // skips numbers.
    if (CArticUtil::Rand2() < chance) {
        count -= 1.0;
        e->SetOut(setNo, 1);
        if (m_recordDraw) m_drawn.push_back(e);
    }
    // Taken off whether or not the note was picked, since remaining stands for the notes still to
    // come.
    remaining -= prob;
    return remaining <= 0.0;
}

// Makes the same draw as Draw but stops only at the notes in the index. For the same picks it must
// use up exactly as many random numbers as the plain walk and report the same progress.
int CArticCreExpMgr::DrawPicks(CArticRulSet* set, double total, const CArticProbDrawIndex& index)
{
    if (!m_wrk || !m_exp || !set || set->GetSetNo() < 0) return 1;
    if (total <= 0.0) return 0;
    const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
    double count = total;
    double remaining = total;
    if (m_rul) m_rul->MarkRun();
    const std::vector<CArticProbDrawIndex::Pick>& picks = index.Picks(setNo);
    // Moves forwards only, through all blocks. Picks that lie in blocks of unselected tracks are
    // stepped over when the next walked block comes up.
    std::size_t k = 0;
    bool selected = false;
    // CreateExp's walk: a note-on between two picks takes a number and leaves the sums as
    // they were (its cell is 0), so the generator and the progress count jump over it.
    for (const CArticProbDrawIndex::Trk& trk : index.Trks()) {
        if (!trk.selected) continue;
        selected = true;
        // Same answers as EachBlk for an empty track and CreateExpBlk for a missing block, so that
        // both kinds of draw fail alike.
        if (trk.empty) return 1;
        for (std::uint32_t b = trk.first; b < trk.end; ++b) {
            const CArticProbDrawIndex::Blk& blk = index.Blks()[b];
            if (!blk.blk) return 1;
            WalkProgress progress(m_proc);
            std::uint32_t notes = 0;
            std::uint32_t evnts = 0;
            while (k < picks.size() && picks[k].blk < b) ++k;
            for (; k < picks.size() && picks[k].blk == b; ++k) {
                const CArticProbDrawIndex::Pick& pick = picks[k];
                // Suppose a block of 10 note-ons has picks with 3 and 7 note-ons before them. The
                // first skips 3 numbers and draws 1, the second skips 7 - 4 = 3 and draws 1, and
                // the tail skips 2, which makes 10 in all.
                CArticUtil::SkipRand(pick.notesBefore - notes);
                // Progress counts every event of the block, not just note-ons, and the 1 stands
                // for the pick itself.
                progress.Advance(static_cast<int>(pick.evntsBefore + 1 - evnts));
                notes = pick.notesBefore + 1;
                evnts = pick.evntsBefore + 1;
                // Leaves without skipping the tail, because the plain walk also stops taking
                // numbers once nothing remains.
                if (DrawNote(pick.evnt, setNo, pick.prob, count, remaining)) return 0;
            }
            // The note-ons after the last pick, or the whole block if it has none, still use up
            // their numbers.
            CArticUtil::SkipRand(blk.notes - notes);
            progress.Advance(static_cast<int>(blk.evnts - evnts));
        }
    }
    return selected ? 0 : 1;
}

// ---- Exclusion ----------------------------------------------------------------------------

int CArticCreExpMgr::OutExp(CArticRulSet* set)
{
    if (!m_wrk || !set) return 1;
    return EachSelectedTrk(m_wrk, [&](CArticWrkTrk* trk) { return OutExpTrk(trk, set); });
}

int CArticCreExpMgr::OutExpTrk(CArticWrkTrk* trk, CArticRulSet* set)
{
    return EachBlk(trk, [&](CArticWrkBlk* blk) { return OutExpBlk(blk, set); });
}

int CArticCreExpMgr::OutExpBlk(CArticWrkBlk* blk, CArticRulSet* set)
{
    if (!blk || !set || set->GetSetNo() < 0) return 1;
    const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
    for (qv::Position p = blk->GetHeadPos(); p;)
        if (int r = OutExpNote(blk->GetNext(p), set, setNo)) return r;
    return 0;
}

// Does the work of OutExp from the m_drawn list. It still goes through tracks and blocks so that
// the order of the notes and the failures for empty tracks or missing blocks come out the same.
int CArticCreExpMgr::OutDrawn(CArticRulSet* set)
{
    if (!m_wrk || !set || set->GetSetNo() < 0) return 1;
    const auto setNo = static_cast<std::uint32_t>(set->GetSetNo());
    // Runs on across blocks and tracks and is never reset, which works because the list was filled
    // in the same order.
    std::size_t at = 0;
    return EachSelectedTrk(m_wrk, [&](CArticWrkTrk* trk) {
        return EachBlk(trk, [&](CArticWrkBlk* blk) {
            if (!blk) return 1;
            // The draw walked the blocks in this order: the block's drawn notes come next.
            for (; at < m_drawn.size() && m_drawn[at]->GetOwner() == blk; ++at)
                if (int r = OutExpNote(m_drawn[at], set, setNo)) return r;
            return 0;
        });
    });
}

int CArticCreExpMgr::OutExpNote(CArticWrkEvnt* e, CArticRulSet* set, std::uint32_t setNo)
{
    if (!IsNoteOn(e) || e->GetOut(setNo) == 0) return 0;
    // The set has to be bound to this note first, as the value read next is the set's result for
    // the bound note.
    if (int r = set->SetWrkEvnt(e)) return r;
    CArticRulDataVal* result = set->GetDataVal();
    // A pick stays if the set has no value to ask, or if both flags are 1. Any other combination
    // cancels it.
    const int keep = !result || (result->GetExv() == 1 && result->GetInv() == 1) ? 1 : 0;
    if (keep) {
        set->SetDataExv(1);
    } else {
        DeleteExpEvnt(e, setNo);
    }
    // A cancelled pick ends with 0 in its Out cell, so later readers see it as not drawn.
    e->SetOut(setNo, keep);
    return 0;
}

int CArticCreExpMgr::DeleteExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo)
{
    if (!evnt) return 1;
    // Storing null takes the place of the record for this set; the Prob cell is not touched.
    return evnt->SetPrmExpArray(setNo, nullptr);
}

int CArticCreExpMgr::DoOutExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo) { return OutExpEvnt(evnt, setNo); }

// Turns the note's collected lines for the set into a new record. A note without a list still gets
// a record, an empty one. If adding a line fails, the unique_ptr frees the half-built record and
// the cell is not written.
int CArticCreExpMgr::OutExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo)
{
    if (!evnt) return 0;
    std::unique_ptr<CArticPrmExp> rec(new (std::nothrow) CArticPrmExp);
    if (!rec) return 1;
    if (const qv::StringList* lines = evnt->GetExpEvntList(setNo)) {
        for (const qv::ByteString& line : *lines)
            if (rec->AddExpStr(line) != 0) return 1;
    }
    return evnt->SetPrmExpArray(setNo, std::move(rec)) != 0 ? 1 : 0;
}

// ---- Expression-data text -----------------------------------------------------------------

int CArticCreExpMgr::OutExpStrList(qv::StringList& out)
{
    if (!m_wrk || !m_rul) return 1;
    // Comes after the link test, so a failed call leaves the caller's list as it was.
    out.RemoveAll();
    m_lineCount = 0;
    out.AddTail("TRK:0");
    out.AddTail("BLK:0");
    for (qv::Position p = m_rul->GetHeadPos(); p;) {
        // The master lines come first, set after set, all under the one track and block heading
        // written above.
        CArticRulSet* set = m_rul->GetNext(p);
        if (!set || set->GetSetNo() < 0) continue;
        if (int r = OutExpStrListRul(out, static_cast<std::uint32_t>(set->GetSetNo()), 1)) return r;
    }
    // The set number is not used in this pass: with master 0 OutExpStrListTrk goes through the
    // sets itself. Line numbers carry on from the master part.
    return OutExpStrListRul(out, 0, 0);
}

int CArticCreExpMgr::OutExpStrListRul(qv::StringList& out, std::uint32_t setNo, int master)
{
    if (!m_wrk || m_wrk->GetCount() == 0) return 1;
    bool trackPart = false;
    for (qv::Position p = m_wrk->GetHeadPos(); p;) {
        CArticWrkTrk* trk = m_wrk->GetNext(p);
        if (!trk || !trk->GetSelTrk()) continue;
        // Track 0 has its heading from OutExpStrList already and is passed over in the second
        // pass.
        if (!master && trk->GetTrkNo() == 0) continue;
        trackPart = true;
        OutExpStrListTrk(out, trk, setNo, master);
    }
    // The master pass may find no track and still succeed, but the second pass needs at least one
    // selected track other than 0.
    return master || trackPart ? 0 : 1;
}

int CArticCreExpMgr::OutExpStrListTrk(qv::StringList& out, CArticWrkTrk* trk, std::uint32_t setNo, int master)
{
    if (!trk) return 1;
    if (!master) {
        qv::ByteString header = qv::Format("TRK:%lu", static_cast<unsigned long>(trk->GetTrkNo()));
        // Channels are stored from 0 and written from 1, so channel 0 on track 2 gives "TRK:2,
        // ch1". The two marker values mean there is none to write. The port is written as stored.
        if (trk->GetCh() != kNoCh1 && trk->GetCh() != kNoCh2)
            header += qv::Format(", ch%lu", static_cast<unsigned long>(trk->GetCh() + 1));
        if (trk->GetPort() != kNoPort) header += qv::Format(", port%lu", static_cast<unsigned long>(trk->GetPort()));
        out.AddTail(header);
    }
    for (qv::Position p = trk->GetHeadPos(); p;) {
        CArticWrkBlk* blk = trk->GetNext(p);
        if (!blk) continue;
        if (master) {
            OutExpStrListBlk(out, blk, setNo, master);
            continue;
        }
        // Written even if no line follows. Below it the lines are grouped by set in the order of
        // the rule, not by time.
        out.AddTail(qv::Format("BLK:%lu", static_cast<unsigned long>(blk->GetBlkNo())));
        if (!m_rul) continue;
        for (qv::Position s = m_rul->GetHeadPos(); s;) {
            CArticRulSet* set = m_rul->GetNext(s);
            if (set && set->GetSetNo() >= 0) OutExpStrListBlk(out, blk, static_cast<std::uint32_t>(set->GetSetNo()), 0);
        }
    }
    return 0;
}

int CArticCreExpMgr::OutExpStrListBlk(qv::StringList& out, CArticWrkBlk* blk, std::uint32_t setNo, int master)
{
    if (!blk) return 1;
    const std::size_t suffix = sizeof(kMstrSuffix) - 1;
    for (qv::Position p = blk->GetHeadPos(); p;) {
        CArticWrkEvnt* e = blk->GetNext(p);
        CArticPrmExp* rec = e ? e->GetPrmExp(setNo) : nullptr;
        const qv::StringList* lines = rec ? rec->GetExpStr() : nullptr;
        if (!lines) continue;
        for (const qv::ByteString& line : *lines) {
            const bool isMstr = EndsWithMstr(line);
            // Each pass takes just its own kind, so a line appears in one of the two parts and not
            // in both.
            if (isMstr != (master != 0)) continue;
            const qv::ByteString text = isMstr ? line.substr(0, line.size() - suffix) : line;
            // The mark is cut off and the running number put in front: "abc, Mstr" as the first
            // line becomes "e0:abc".
            out.AddTail(qv::Format("e%d:", m_lineCount) + text);
            ++m_lineCount;
        }
    }
    return 0;
}
