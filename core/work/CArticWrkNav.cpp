// Navigation of the working model by event number.
//
// The walks that per-note callers repeat over a whole song (rests and chord partners, time
// windows, measures, times) are answered from an index of the cells (CArticWrkNavIndex) once
// plain walks over an unchanged model have cost more than building it; the index gives the
// plain walks' results.
#include "work/CArticWrk.h"

#include "base/CacheAudit.h"
#include "work/CArticPos.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCcIndex.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkNavIndex.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr auto IsNoteOn = &CArticWrkOrder::IsNoteOn;

// Zero lets every event through; any other value, negative ones included, lets only note-ons
// through. The indexed walks that choose a notes class by filter must keep to the same rule.
bool Passes(const CArticWrkEvnt* e, int filter)
{
    return !filter || IsNoteOn(e);
}

// The plain walks compare this measure with the wanted one, where the indexed walks compare
// leaf.meas. Both must follow one rule, or an answer would change once the index is built.
constexpr auto MeasOf = &CArticWrkNavIndex::MeasOf;

// The plain walks use this end where the indexed walks read leaf.end, so the two must agree.
std::int64_t EndOf(const CArticWrkEvnt* e)
{
    return WrkTime::End(e->GetTime(), e->GetGateTime());
}

// a - b for a >= b, exact.
std::uint64_t Span(std::int64_t a, std::int64_t b)
{
    // The true difference can exceed the signed range: the largest 64-bit value minus -1 is 2^63,
    // which fits only unsigned. With a < b the result wraps to a huge number, so callers test the
    // order first.
    return static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b);
}

// Overlap of a chord partner p (ending at pEnd) with the note [start, end]: the earlier end
// minus start, 0 when p ends before start.
std::int64_t OverlapFromStart(std::int64_t pEnd, std::int64_t start, std::int64_t end)
{
    // Callers make sure that p starts at or before start, so the shared part begins at start. For
    // a note from 480 to 960, a partner ending at 600 gives 120, one ending at 2000 gives 480 and
    // one ending at 300 gives 0.
    return pEnd >= start ? std::min(pEnd, end) - start : 0;
}

} // namespace

// Returns the slot's index if it is built and still matches the model, else null, and the caller
// then walks the cells itself and reports the cost through Charge. The slot is created even when
// null is returned, because the debt that decides on building is kept in it.
CArticWrk::NavIndex* CArticWrk::UseIndex(NavIndexPtr& slot, bool stored)
{
    if (!m_evntPosArray) return nullptr;
    if (!slot) slot.reset(new NavIndex(stored));
    NavIndex& index = *slot;
    // Either stamp differing means that the cells or the events may have changed since the index
    // was last used. The debt starts again from zero, so only walks over an unchanged model count
    // towards the next build.
    if (index.seenCells != m_cellStamp || index.seenEdits != m_editStamp) {
        index.seenCells = m_cellStamp;
        index.seenEdits = m_editStamp;
        index.built = false;
        index.debt = 0;
    } else if (index.built && index.seenSelection != CArticWrkTrk::SelectionChanges()) {
        const std::uint64_t changes = CArticWrkTrk::SelectionChanges();  // before the check reads them
        // The selection count is static, not tied to this model, so a new value alone does not
        // prove the index stale. SelectionHolds decides: if it does, only the count is renewed and
        // the build is saved.
        if (index.SelectionHolds()) {
            index.seenSelection = changes;
        } else {
            index.built = false;
            index.debt = 0;
        }
    }
    if (!index.built) return nullptr;
    if constexpr (qv::audit::kOn) AuditNavIndex(index);
    return &index;
}

void CArticWrk::AuditNavIndex(const NavIndex& index) const
{
    // Each audit checks a stretch of 32 leaves and the next one goes on from there, which spreads
    // the cost of a full check over many uses. With 100 leaves the starts are 0, 32, 64, 96 and
    // then 28.
    constexpr std::int64_t kLeaves = 32;
    static thread_local std::uint32_t uses = 0;
    static thread_local std::int64_t at = 0;  // where the last check stopped
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    if (!index.LeavesHold(*this, at, kLeaves)) qv::audit::Mismatch("CArticWrkNavIndex", "leaves of the cells");
    // An empty index restarts at 0, which also avoids a division by zero.
    at = index.Size() ? (at + kLeaves) % index.Size() : 0;
}

// The plain walk used as a check grows with the cells it may visit, so the interval between checks
// grows too. For 1000 cells the scale is 1 + 1000 / 256 = 4, four times the usual interval; a
// negative count is taken as 0.
bool CArticWrk::AuditDue(std::uint32_t& uses, std::int64_t cells)
{
    const auto scale = static_cast<std::uint32_t>(1 + std::max<std::int64_t>(cells, 0) / 256);
    return qv::audit::Due(uses, qv::audit::kEvery * scale);
}

// Brings built indexes up to date after an event's values change. Their leaves hold copies of
// values such as time, end and measure, so a change that neither comes through here nor moves the
// stamps would leave them answering with old values.
void CArticWrk::EvntValuesChanged(CArticWrkEvnt* evnt)
{
    // The controller index holds controller changes only: another event's cells need no entry.
    const bool ccIndex = m_ccIndex && m_ccIndex->built && evnt->GetStatus() == 0xB0;
    NavIndex* indexes[] = {m_resolvedIndex.get(), m_storedIndex.get()};
    // With no built index concerned there is nothing to refresh, and the cell lookups below are
    // saved.
    if (!ccIndex && std::none_of(std::begin(indexes), std::end(indexes), [](NavIndex* i) { return i && i->built; }))
        return;
    // Held in one cell, the one of its number: only that leaf changes.
    const std::uint32_t n = evnt->GetEvntNo();
    CArticPos* rec = Cell(n);
    // Refreshing one leaf is enough only if the event sits in one cell and that cell is the one of
    // its own number. If it is counted in several cells, or the cell's record points to another
    // event, the leaves to change are not known here and the index is dropped instead.
    const bool single = m_evntIndex.Count(evnt) == 1 && rec && rec->GetWrkEvnt() == evnt;
    if (ccIndex) {
        if (single) m_ccIndex->Noted(n, evnt);
        else m_ccIndex->Drop();
    }
    for (NavIndex* index : indexes) {
        if (!index || !index->built) continue;
        // A number outside the leaves the index was built with has no leaf to refresh, so the
        // index is dropped and has to be paid for again by plain walks.
        if (single && n < index->Size()) {
            index->Refresh(*this, n);
        } else {
            index->built = false;
            index->debt = 0;
        }
    }
}

// Sums the cells looked at by plain walks and the visits counted by each index that exists, so the
// total covers both ways of answering.
std::uint64_t CArticWrk::GetNavSteps() const
{
    std::uint64_t steps = m_navWalked;
    if (m_resolvedIndex) steps += m_resolvedIndex->visits;
    if (m_storedIndex) steps += m_storedIndex->visits;
    if (m_ccIndex) steps += m_ccIndex->visits;
    return steps;
}

// Books a plain walk as navigation work and as debt of the slot. Once the debt passes the build
// cost, the index is built here, after the walk, and serves the next query. The caller must have
// run UseIndex on the slot first, so that the stamps noted there describe the cells being read.
void CArticWrk::Charge(NavIndexPtr& slot, std::int64_t cells)
{
    // The test keeps a negative count from turning into a huge unsigned one.
    if (cells > 0) m_navWalked += static_cast<std::uint64_t>(cells);
    if (!slot || !m_evntPosArray) return;
    NavIndex& index = *slot;
    index.debt += cells;
    if (PastBuildCost(index.debt)) BuildIndex(index);
}

// For queries that know their plain cost in advance. If that walk would tip the debt over the
// limit, the index is built before it and the walk is saved: with 1000 cells the limit is 2064, so
// a debt of 1100 plus a walk of 1000 builds at once. Callers must hold a non-null m_evntPosArray,
// since PastBuildCost reads it without a test.
CArticWrk::NavIndex* CArticWrk::UseIndexBefore(NavIndexPtr& slot, bool stored, std::int64_t cells)
{
    if (NavIndex* index = UseIndex(slot, stored)) return index;
    if (!slot || !PastBuildCost(slot->debt + cells)) return nullptr;
    BuildIndex(*slot);
    return slot.get();
}

// For 1000 cells the limit is 2064, so two full walks stay below it and a third passes it. The
// constant 64 matters for small models: with 10 cells the limit is 84, more than eight full walks.
bool CArticWrk::PastBuildCost(std::int64_t debt) const
{
    // Building costs a few plain steps per cell.
    return debt > 2 * static_cast<std::int64_t>(m_evntPosArray->GetSize()) + 64;
}

// Leaves seenCells and seenEdits alone: UseIndex has set them before either caller gets here.
void CArticWrk::BuildIndex(NavIndex& index)
{
    index.Build(*this);
    index.built = true;
    index.debt = 0;
}

// ---- n-th match forms ----------------------------------------------------------------------

#define QV_NTH_FORMS(Name, dir, selectedOnly)                                                   \
    int CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out)    \
    {                                                                                          \
        CArticWrkEvnt* e = Name(no, n, filter);                                                \
        if (out) *out = e;                                                                     \
        return e ? 1 : 0;                                                                      \
    }                                                                                          \
    int CArticWrk::Name(std::uint32_t no, int filter, CArticWrkEvnt** out)                     \
    {                                                                                          \
        return Name(no, 1u, filter, out);                                                      \
    }                                                                                          \
    CArticWrkEvnt* CArticWrk::Name(std::uint32_t no, int filter)                               \
    {                                                                                          \
        return Name(no, 1u, filter);                                                           \
    }                                                                                          \
    CArticWrkEvnt* CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter)              \
    {                                                                                          \
        return NthMatch(no, n, filter, dir, selectedOnly);                                     \
    }                                                                                          \
    int CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter, EvntList* list)         \
    {                                                                                          \
        return NextMatches(no, n, filter, list, dir, selectedOnly);                            \
    }

// Looks for the n-th match above (dir +1) or below (dir -1) cell no, which is itself not
// considered. It uses no index and builds up no debt; its steps go into the work count only.
CArticWrkEvnt* CArticWrk::NthMatch(std::uint32_t no, std::uint32_t n, int filter, int dir, bool selectedOnly)
{
    if (!m_evntPosArray) return nullptr;
    std::int64_t size = m_evntPosArray->GetSize();
    // Raising size - 1 to at least 0 matters for an empty array, where -1 would turn into a huge
    // unsigned limit and let any n pass.
    if (n == 0 || n > static_cast<std::uint64_t>(std::max<std::int64_t>(size - 1, 0))) return nullptr;
    // The sum is made in 64 bits, so the highest 32-bit number does not wrap round to cell 0.
    // Going down, a number past the end is held at size: with 5 cells, no = 10 starts at cell 4.
    std::int64_t first = dir > 0 ? static_cast<std::int64_t>(no) + 1 : std::min<std::int64_t>(no, size) - 1;
    std::uint32_t count = 0;
    std::int64_t walked = 0;  // the cells looked at count as navigation work
    CArticWrkEvnt* found = nullptr;
    for (std::int64_t i = first; i >= 0 && i < size; i += dir) {
        ++walked;
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        if (++count == n) {
            found = e;
            break;
        }
    }
    m_navWalked += static_cast<std::uint64_t>(walked);
    return found;
}

// Appends up to n matches, nearest first, and returns 0 only if all n were found. With fewer it
// returns 1, but the ones found stay in the list. For n = 0 it returns 0 and adds nothing.
int CArticWrk::NextMatches(std::uint32_t no, std::uint32_t n, int filter, EvntList* list, int dir, bool selectedOnly)
{
    if (!m_evntPosArray || !list) return 1;
    std::int64_t size = m_evntPosArray->GetSize();
    std::int64_t first = dir > 0 ? static_cast<std::int64_t>(no) + 1 : std::min<std::int64_t>(no, size) - 1;
    std::uint32_t count = 0;
    std::int64_t walked = 0;
    for (std::int64_t i = first; count < n && i >= 0 && i < size; i += dir) {
        ++walked;
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        list->AddTail(e);
        ++count;
    }
    m_navWalked += static_cast<std::uint64_t>(walked);
    return count == n ? 0 : 1;
}

// Each line defines five overloads, where the second argument is the direction and the third
// limits matches to the selected tracks. The forms with an out pointer return 1 for a hit, while
// the list forms return 0 when all n were found, so the two results must not be tested alike.
QV_NTH_FORMS(GetNextEvntInEvntPosArray, 1, false)
QV_NTH_FORMS(GetPrevEvntInEvntPosArray, -1, false)
QV_NTH_FORMS(GetWrkNextEvntInEvntPosArray, 1, true)
QV_NTH_FORMS(GetWrkPrevEvntInEvntPosArray, -1, true)

#undef QV_NTH_FORMS

// ---- First / last ---------------------------------------------------------------------------

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(int filter)
{
    if (!m_evntPosArray) return nullptr;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        // This form demands a selected track, unlike the list form below, which takes matches from
        // every track.
        if (e && Passes(e, filter) && IsSelected(e)) return e;
    }
    return nullptr;
}

// Collects the first n matches from cell 0 up, whatever track they are on. As in NextMatches, 1
// means that fewer than n were found and that those found are already in the list.
int CArticWrk::GetFirstEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; count < n && i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !Passes(e, filter)) continue;
        list->AddTail(e);
        ++count;
    }
    return count == n ? 0 : 1;
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(int filter)
{
    if (!m_evntPosArray) return nullptr;
    // The signed 64-bit counter lets the loop end below 0; an unsigned one would wrap.
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (e && Passes(e, filter) && IsSelected(e)) return e;
    }
    return nullptr;
}

int CArticWrk::GetLastEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    std::uint32_t count = 0;
    // Matches are appended from the highest cell down, so the list runs opposite to the cell
    // order.
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; count < n && i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter)) continue;
        list->AddTail(e);
        ++count;
    }
    return count == n ? 0 : 1;
}

// ---- Measures and time windows --------------------------------------------------------------

// The first (dir +1) or last (dir -1) event of the selected tracks in measure meas that passes
// the filter, walking from number 0 up (or the highest number down) and stopping at the first
// event of a measure beyond meas in that direction.
CArticWrkEvnt* CArticWrk::InMeas(std::uint32_t meas, int filter, int dir)
{
    if (!m_evntPosArray) return nullptr;
    const bool up = dir > 0;
    const std::int64_t q = meas;
    auto beyond = [&](std::int64_t m) { return up ? m > q : m < q; };
    CArticWrkEvnt* found = nullptr;
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        using Step = NavIndex::Step;
        index->Walk(
            0, index->Size(), up,
            [&](const NavIndex::Bounds& b, bool) {
                // Only ranges wholly before the wanted measure may be skipped. Going up to measure
                // 5, a range whose highest measure is 4 is passed over, but one that reaches
                // measure 6 must be entered, since an event there can end the walk.
                return (up ? b.maxMeas < q : b.minMeas > q) ? Step::Skip : Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) {
                if (!leaf.Is(NavIndex::kSel)) return false;
                // This comes before the filter on purpose: a selected event beyond the measure
                // ends the walk even if the filter would refuse it. The plain walk below tests in
                // the same order, and the two must stay alike.
                if (beyond(leaf.meas)) return true;
                if (leaf.meas == q && Passes(leaf.evnt, filter)) found = leaf.evnt;
                return found != nullptr;
            });
        return found;
    }
    const std::int64_t size = m_evntPosArray->GetSize();
    std::int64_t i = up ? 0 : size - 1;
    for (; up ? i < size : i >= 0; i += up ? 1 : -1) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !IsSelected(e)) continue;
        const std::int64_t m = MeasOf(e);
        if (beyond(m)) break;
        if (m == q && Passes(e, filter)) {
            found = e;
            break;
        }
    }
    // Here i stands on the cell that ended the walk. With 100 cells and a stop at cell 90, that is
    // 91 cells going up or 10 going down.
    Charge(m_resolvedIndex, up ? i + 1 : size - i);
    return found;
}

// Turns the measure that holds t into a window of times with both ends included, moved back by
// offset. With 1920-tick measures from time 0, t = 2000 lies in measure 2, from 1920 to 3839, and
// an offset of 100 gives 1820 to 3739. On failure it returns false and leaves start and end
// untouched.
bool CArticWrk::MeasWindow(std::int64_t t, std::int64_t offset, std::int64_t* start, std::int64_t* end)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return false;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    if (GetEvntTime(meas, 1, 0, &t1) || GetEvntTime(meas + 1, 1, 0, &t2)) return false;
    // The next measure's start belongs to that measure, so the window ends one tick before it.
    if (t2 > 0) t2 -= 1;
    // A bound smaller than the offset stays where it is. In the first measure with an offset of
    // 100, the window runs from 0 to 1819.
    if (t1 >= offset) t1 -= offset;
    if (t2 >= offset) t2 -= offset;
    *start = t1;
    *end = t2;
    return true;
}

// Takes the measure from the event itself, whereas the forms below ask the model which measure a
// time falls in.
CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter)
{
    if (!evnt) return nullptr;
    return InMeas(MeasOf(evnt), filter, +1);
}

CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(std::int64_t t, int filter)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return nullptr;
    return InMeas(meas, filter, +1);
}

// With an offset the search goes by event times instead of measure numbers, because the shifted
// window no longer matches one measure.
CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    // InWindow reads the array without a test of its own, so it is tested here.
    if (!m_evntPosArray || !MeasWindow(t, offset, &start, &end)) return nullptr;
    return InWindow(start, end, filter, +1);
}

CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter)
{
    if (!evnt) return nullptr;
    return InMeas(MeasOf(evnt), filter, -1);
}

CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(std::int64_t t, int filter)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return nullptr;
    return InMeas(meas, filter, -1);
}

// Walks from the highest cell down and gives up at the first selected event that starts before the
// window.
CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!m_evntPosArray || !MeasWindow(t, offset, &start, &end)) return nullptr;
    return InWindow(start, end, filter, -1);
}

// The first (dir +1) or last (dir -1) event of the selected tracks from start to end that passes
// the filter, walking from number 0 up (or the highest number down) and stopping at the first
// event beyond the window in that direction.
CArticWrkEvnt* CArticWrk::InWindow(std::int64_t start, std::int64_t end, int filter, int dir)
{
    const bool up = dir > 0;
    auto beyond = [&](std::int64_t time) { return up ? time > end : time < start; };
    // Tests one bound only, since beyond covers the other. Both walks must therefore ask beyond
    // first, or an event past the far end would be taken.
    auto within = [&](std::int64_t time) { return up ? time >= start : time <= end; };
    CArticWrkEvnt* found = nullptr;
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        using Step = NavIndex::Step;
        index->Walk(
            0, index->Size(), up,
            [&](const NavIndex::Bounds& b, bool) {
                // Skip a range that neither matches nor stops the walk.
                if (!b.Has(NavIndex::kSel)) return Step::Skip;
                const std::int64_t nearest = up ? b.maxTime[NavIndex::kSel] : b.minTime[NavIndex::kSel];
                // Going up, the latest selected time decides: if even that lies before start,
                // nothing in the range can match. The beyond part matters for a window with end <
                // start: for 500 to 400, an event at 450 is not within but still ends the walk, so
                // its range must be entered.
                return !within(nearest) && !beyond(nearest) ? Step::Skip : Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) {
                if (!leaf.Is(NavIndex::kSel)) return false;
                if (beyond(leaf.time)) return true;
                if (within(leaf.time) && Passes(leaf.evnt, filter)) found = leaf.evnt;
                return found != nullptr;
            });
        return found;
    }
    const std::int64_t size = m_evntPosArray->GetSize();
    std::int64_t i = up ? 0 : size - 1;
    for (; up ? i < size : i >= 0; i += up ? 1 : -1) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !IsSelected(e)) continue;
        // As in InMeas, an event outside the window ends the walk before the filter is asked.
        if (beyond(e->GetTime())) break;
        if (within(e->GetTime()) && Passes(e, filter)) {
            found = e;
            break;
        }
    }
    Charge(m_resolvedIndex, up ? i + 1 : size - i);
    return found;
}

// Answers from the index alone. It returns -1 for unusable arguments and also while no index is
// built, so a caller must be ready to search by other means. It charges nothing, so only other
// queries can bring the index about.
[[gnu::hot]] int CArticWrk::GetSelNotesNear(std::int64_t* at, bool forward, int count, CArticWrkEvnt** out)
{
    if (!at || !out || count <= 0) return -1;
    NavIndex* index = UseIndex(m_resolvedIndex, false);
    return index ? index->Nearest(NavIndex::kSelNotes, at, forward, count, out) : -1;
}

int CArticWrk::GetAreaWrkEvntInEvntPosArray(std::int64_t t1, std::int64_t t2, int filter, EvntList* list)
{
    if (!list) return 1;
    // The member vector is reused so that its storage can serve repeated calls; it must be emptied
    // first, because GetAreaWrkEvnts appends.
    m_windowEvnts.clear();
    const int status = GetAreaWrkEvnts(t1, t2, filter, &m_windowEvnts);
    for (CArticWrkEvnt* e : m_windowEvnts) list->AddTail(e);
    return status;
}

// Appends the selected events from t1 to t2, both included, without clearing out. It returns 0
// even if none is found; 1 means a missing array or out, or t2 < t1.
int CArticWrk::GetAreaWrkEvnts(std::int64_t t1, std::int64_t t2, int filter, std::vector<CArticWrkEvnt*>* out)
{
    if (!m_evntPosArray || !out || t2 < t1) return 1;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    // The plain walk below has no early end and always costs size cells, so its price is known
    // before it starts and the index can be built in its place.
    if (NavIndex* index = UseIndexBefore(m_resolvedIndex, false, size)) {
        m_windowCells.clear();
        index->CellsInWindow(filter ? NavIndex::kSelNotes : NavIndex::kSel, t1, t2, m_windowCells);
        for (std::uint32_t n : m_windowCells) out->push_back(index->EvntAt(n));
        return 0;
    }
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e) || !Passes(e, filter)) continue;
        if (e->GetTime() >= t1 && e->GetTime() <= t2) out->push_back(e);
    }
    Charge(m_resolvedIndex, size);
    return 0;
}

// Returns 0 if at least one event was added and 1 if none was.
int CArticWrk::GetSameMeasWrkEvntInEvntPosArray(std::uint32_t meas, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    bool found = false;
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        using Step = NavIndex::Step;
        const std::int64_t q = meas;
        index->Walk(
            0, index->Size(), true,
            [&](const NavIndex::Bounds& b, bool) { return b.maxMeas < q ? Step::Skip : Step::Descend; },
            [&](const NavIndex::Leaf& leaf) {
                if (!leaf.Is(NavIndex::kSel)) return false;
                // A selected event of a later measure ends the collection, even if a higher cell
                // goes back to the wanted measure.
                if (leaf.meas > q) return true;
                if (leaf.meas == q && Passes(leaf.evnt, filter)) {
                    list->AddTail(leaf.evnt);
                    found = true;
                }
                return false;
            });
        return found ? 0 : 1;
    }
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    std::uint32_t i = 0;
    for (; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e)) continue;
        std::uint32_t m = MeasOf(e);
        if (m > meas) break;
        if (m == meas && Passes(e, filter)) {
            list->AddTail(e);
            found = true;
        }
    }
    Charge(m_resolvedIndex, i + 1);
    return found ? 0 : 1;
}

// ---- By time, through the stored event pointers ---------------------------------------------

CArticWrkEvnt* CArticWrk::NextByTime(std::int64_t t, int filter, bool selectedOnly)
{
    if (!m_evntPosArray) return nullptr;
    CArticWrkEvnt* found = nullptr;
    // These walks read the event stored in each record instead of resolving the cell, so they need
    // an index of their own, built with stored = true. Sharing the resolved one could give other
    // answers than the plain walk.
    if (NavIndex* index = UseIndex(m_storedIndex, true)) {
        using Step = NavIndex::Step;
        // Relies on the order of the enum: each notes class must come directly after the class it
        // narrows.
        const auto c = static_cast<NavIndex::Class>((selectedOnly ? NavIndex::kSel : NavIndex::kAll) + (filter ? 1 : 0));
        index->Walk(
            0, index->Size(), true,
            [&](const NavIndex::Bounds& b, bool) { return b.maxTime[c] <= t ? Step::Skip : Step::Descend; },
            [&](const NavIndex::Leaf& leaf) {
                // The time must be strictly later than t, and the lowest cell wins, not the
                // earliest time. For t = 480 and cells at 960 and 500, in that order, the event at
                // 960 is returned.
                if (leaf.Is(c) && leaf.time > t) found = leaf.evnt;
                return found != nullptr;
            });
        return found;
    }
    std::int64_t steps = 0;
    for (CArticPos* rec : *m_evntPosArray) {
        ++steps;
        CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        if (e->GetTime() > t) {
            found = e;
            break;
        }
    }
    Charge(m_storedIndex, steps);
    return found;
}

// The time forms without Wrk in their names look at selected tracks only, and those with it look
// at all tracks. The n-th match forms above have it the other way round.
int CArticWrk::GetNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out)
{
    CArticWrkEvnt* e = NextByTime(t, filter, true);
    if (out) *out = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetNextTimeInEvntPosArray(std::int64_t t, int filter)
{
    return NextByTime(t, filter, true);
}

int CArticWrk::GetWrkNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out)
{
    CArticWrkEvnt* e = NextByTime(t, filter, false);
    if (out) *out = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetWrkNextTimeInEvntPosArray(std::int64_t t, int filter)
{
    return NextByTime(t, filter, false);
}

// ---- Rests and chord partners over the selected tracks --------------------------------------

[[gnu::hot]] int CArticWrk::GetWrkPrevRestInEvntPosArray(std::uint32_t no, std::int64_t* rest)
{
    if (!rest || !m_evntPosArray) return 1;
    *rest = 0;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return 1;
    const std::int64_t start = e->GetTime();
    // Only cells below no count, and a number past the end is held at the size of the array.
    const std::int64_t top = std::min<std::int64_t>(no, m_evntPosArray->GetSize());
    // The rest is the gap after the latest end of the earlier-starting notes below no.
    bool any = false;
    std::int64_t latest = 0;
    // Keeps the latest end so far. The flag any lets the first end count even when it is below 0.
    // For a note at 480 after ends at 400 and 460, latest becomes 460 and the rest is 20; an end
    // at 480 or later ends the search with a rest of 0.
    auto fold = [&](std::int64_t end) {
        if (!any || end > latest) latest = end;
        any = true;
        return latest >= start;  // one still sounds: no rest
    };
    NavIndex* index = UseIndex(m_resolvedIndex, false);
    if (index && index->SelNotes().LatestEndBefore(top, start, &any, &latest)) {
        // The packed selected notes, in time order, answered it.
    } else if (index) {
        using Step = NavIndex::Step;
        const NavIndex::Class c = NavIndex::kSelNotes;
        index->WalkDown(
            top,
            [&](const NavIndex::Bounds& b, bool whole) {
                // Notes that start with or after this one are chord partners or later notes, so a
                // range holding no earlier start adds nothing.
                if (b.minTime[c] >= start) return Step::Skip;
                // When the whole range counts and all its notes start before this one, its latest
                // end stands for all its leaves and no descent is needed.
                if (whole && b.maxTime[c] < start) return fold(b.maxEnd) ? Step::Stop : Step::Skip;
                // A range whose ends do not pass the latest one found cannot change the result.
                if (any && b.maxEnd <= latest) return Step::Skip;
                return Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) { return leaf.Is(c) && leaf.time < start && fold(leaf.end); });
    } else {
        std::int64_t i = top - 1;
        for (; i >= 0; --i) {
            CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
            if (!p || !IsNoteOn(p) || !IsSelected(p) || p->GetTime() >= start) continue;
            if (fold(EndOf(p))) break;
        }
        Charge(m_resolvedIndex, top - i);
    }
    // A gap wider than the 64-bit range (an end held at its lower limit) is held at the top.
    if (any && latest < start) *rest = WrkTime::Sub(start, latest);
    return 0;
}

// Finds the nearest selected note below no that starts at or before this note and sounds together
// with it for more than minOverlap. For a note from 480 to 960 and a minimum of 100, a partner
// ending at 600 shares 120 and is taken; one ending at 580 shares exactly 100 and is not.
[[gnu::hot]] CArticWrkEvnt* CArticWrk::GetWrkPrevChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap)
{
    if (!m_evntPosArray || minOverlap <= 0) return nullptr;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return nullptr;
    const std::int64_t start = e->GetTime();
    const std::int64_t end = EndOf(e);
    const std::int64_t top = std::min<std::int64_t>(no, m_evntPosArray->GetSize());
    // No overlap can exceed the note's own length.
    if (end < start || Span(end, start) <= static_cast<std::uint64_t>(minOverlap)) return nullptr;
    CArticWrkEvnt* found = nullptr;
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        // A partner below overlaps by at most the latest end below minus start: the packed
        // selected notes are looked at down from the note while that can pass, the tree walked
        // when they are many.
        constexpr std::size_t kNearLeaves = 32;
        bool answered = false;
        std::size_t looked = 0;
        found = index->SelNotes().LastBelow(
            top,
            [&](std::int64_t latestEnd) {
                return latestEnd >= start && Span(latestEnd, start) > static_cast<std::uint64_t>(minOverlap);
            },
            [&](std::int64_t pTime, std::int64_t pEnd) {
                return pTime <= start && OverlapFromStart(pEnd, start, end) > minOverlap;
            },
            kNearLeaves, &answered, &looked);
        // Counts the packed search as index visits, so GetNavSteps includes it even if the tree
        // has to be walked as well.
        index->visits += looked + 1;
        // A null found counts as an answer here: it means that no partner exists. Only an
        // unanswered search goes on to the tree.
        if (answered) return found;
        using Step = NavIndex::Step;
        const NavIndex::Class c = NavIndex::kSelNotes;
        index->WalkDown(
            top,
            [&](const NavIndex::Bounds& b, bool) {
                // The second test also guards the next line, where Span needs maxEnd to be at
                // least start.
                if (b.minTime[c] > start || b.maxEnd < start) return Step::Skip;
                return Span(b.maxEnd, start) <= static_cast<std::uint64_t>(minOverlap) ? Step::Skip : Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) {
                // A note below no may still start later than this one when the cells are not in
                // time order; it is passed over and does not end the walk.
                if (!leaf.Is(c) || leaf.time > start) return false;
                if (OverlapFromStart(leaf.end, start, end) > minOverlap) found = leaf.evnt;
                return found != nullptr;
            });
        return found;
    }
    std::int64_t i = top - 1;
    for (; i >= 0; --i) {
        CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
        if (!p || !IsNoteOn(p) || !IsSelected(p) || p->GetTime() > start) continue;
        if (OverlapFromStart(EndOf(p), start, end) > minOverlap) {
            found = p;
            break;
        }
    }
    Charge(m_resolvedIndex, top - i);
    return found;
}

// Finds the first selected note above no that starts within this note, both ends included, and
// overlaps it by more than minOverlap. The overlap here begins at the partner's start, not at this
// note's as in the previous-partner search.
CArticWrkEvnt* CArticWrk::GetWrkNextChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap)
{
    if (!m_evntPosArray || minOverlap <= 0) return nullptr;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return nullptr;
    const std::int64_t start = e->GetTime();
    const std::int64_t end = EndOf(e);
    const std::int64_t size = m_evntPosArray->GetSize();
    const std::int64_t first = static_cast<std::int64_t>(no) + 1;
    // A partner p overlaps by min(p's end, end) - p's start > minOverlap.
    auto overlaps = [&](std::int64_t pTime, std::int64_t pEnd) {
        // For a note from 0 to 480 and a minimum of 100, a partner from 300 to 700 shares 480 -
        // 300 = 180 and is taken, while one starting at 400 can share at most 80.
        return pTime >= start && pTime <= end && std::min(pEnd, end) - pTime > minOverlap;
    };
    CArticWrkEvnt* found = nullptr;
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        using Step = NavIndex::Step;
        const NavIndex::Class c = NavIndex::kSelNotes;
        const auto least = static_cast<std::uint64_t>(minOverlap);
        index->Walk(
            first, size, true,
            [&](const NavIndex::Bounds& b, bool) {
                // A partner shares at most its own length, so a range whose longest gate does not
                // exceed the minimum holds none.
                if (b.maxTime[c] < start || b.minTime[c] > end || b.maxGate <= minOverlap) return Step::Skip;
                // The earliest start in the range sets the largest possible overlap. The line
                // above has ruled out a start after end, so Span gets its operands in the right
                // order.
                return Span(end, b.minTime[c]) <= least ? Step::Skip : Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) {
                if (leaf.Is(c) && overlaps(leaf.time, leaf.end)) found = leaf.evnt;
                return found != nullptr;
            });
        return found;
    }
    std::int64_t i = first;
    // A note starting after end does not stop the walk, so a higher cell with an earlier start is
    // still found, at the price of looking at every cell when there is no partner.
    for (; i < size; ++i) {
        CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
        if (!p || !IsNoteOn(p) || !IsSelected(p)) continue;
        if (overlaps(p->GetTime(), EndOf(p))) {
            found = p;
            break;
        }
    }
    Charge(m_resolvedIndex, i - first + 1);
    return found;
}

// Collects the selected notes that touch the times a to b, a walk that stops at the first one
// starting after b. An empty window (b < a) returns 0 with nothing added; 1 is kept for a missing
// array or list.
int CArticWrk::GetWrkHarmoInEvntPosArray(std::int64_t a, std::int64_t b, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    if (b < a) return 0;
    // True to end the walk: a note-on not taken that starts after the window.
    auto visit = [&](CArticWrkEvnt* n, std::int64_t t, std::int64_t end) {
        // Taken are notes that start in the window, end in it, or span it. For 480 to 960, a note
        // from 0 to 480 is taken because both limits count, and one from 0 to 479 is not but lets
        // the walk go on.
        if ((a <= t && t <= b) || (a <= end && end <= b) || (t < a && end > b)) {
            list->AddTail(n);
            return false;
        }
        return t > b;
    };
    if (NavIndex* index = UseIndex(m_resolvedIndex, false)) {
        using Step = NavIndex::Step;
        const NavIndex::Class c = NavIndex::kSelNotes;
        index->Walk(
            0, index->Size(), true,
            [&](const NavIndex::Bounds& bd, bool) {
                // Notes that start and end before a are neither taken nor end the walk.
                return !bd.Has(c) || (bd.maxTime[c] < a && bd.maxEnd < a) ? Step::Skip : Step::Descend;
            },
            [&](const NavIndex::Leaf& leaf) { return leaf.Is(c) && visit(leaf.evnt, leaf.time, leaf.end); });
        return 0;
    }
    const std::int64_t size = m_evntPosArray->GetSize();
    std::int64_t i = 0;
    for (; i < size; ++i) {
        CArticWrkEvnt* n = Resolve(static_cast<std::uint32_t>(i));
        if (!n || !IsNoteOn(n) || !IsSelected(n)) continue;
        if (visit(n, n->GetTime(), EndOf(n))) break;
    }
    // Counts the cell that ended the walk, and no more than size when the walk ran through.
    Charge(m_resolvedIndex, std::min(i + 1, size));
    return 0;
}

// ---- Controller changes by number (CArticWrkCcIndex) -----------------------------------------

CArticWrkEvnt* CArticWrk::GetPrevCcInEvntPosArray(std::uint32_t no, std::int64_t t, std::uint8_t c)
{
    if (!m_evntPosArray) return nullptr;
    const auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    // A number equal to size is allowed and searches all cells, since the search starts just below
    // no.
    if (no > size) return nullptr;
    if (!m_ccIndex) m_ccIndex = std::make_unique<CArticWrkCcIndex>();
    CArticWrkCcIndex& index = *m_ccIndex;
    // Reads the event from the cell's record without resolving the cell. Build and the lookup are
    // given the same reader, so they see the cells alike.
    auto stored = [this](std::uint32_t n) -> const CArticWrkEvnt* {
        CArticPos* rec = Cell(n);
        return rec ? rec->GetWrkEvnt() : nullptr;
    };
    if (index.built) {
        CArticWrkEvnt* found = index.PrevBefore(no, t, c, stored, [this](std::uint32_t n) { return Resolve(n); });
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            // The check may walk down from no to cell 0, so no sets how seldom it runs.
            if (AuditDue(uses, no))
                qv::audit::Expect("CArticWrkCcIndex", found, PrevCcWalk(no, t, c, nullptr),
                                  "nearest earlier change of a controller");
        }
        return found;
    }
    std::int64_t walked = 0;
    CArticWrkEvnt* found = PrevCcWalk(no, t, c, &walked);
    m_navWalked += static_cast<std::uint64_t>(walked);
    // With 1000 cells the build comes once more than 1000 / 4 + 64 = 314 cells have been walked.
    // This call still returns what its own walk found.
    index.debt += walked;
    // A plain step resolves its cell's positions; building reads a cell's record only, about a
    // quarter of that.
    if (index.debt > static_cast<std::int64_t>(size) / 4 + 64) index.Build(size, stored);
    return found;
}

// The plain search that the index must agree with. The audit passes null for walked, so its checks
// do not count as navigation work. The caller keeps no within the array.
CArticWrkEvnt* CArticWrk::PrevCcWalk(std::uint32_t no, std::int64_t t, std::uint8_t c, std::int64_t* walked) const
{
    // Testing before the decrement makes the first cell no - 1 and the last cell 0, without
    // wrapping the unsigned counter; for no = 0 nothing is looked at.
    for (std::uint32_t i = no; i-- > 0;) {
        if (walked) ++*walked;
        CArticWrkEvnt* e = Resolve(i);
        // The nearest cell below wins, not the latest time, and a change exactly at t does not
        // count as earlier.
        if (e && e->GetStatus() == 0xB0 && e->GetPost1() == c && e->GetTime() < t) return e;
    }
    return nullptr;
}
