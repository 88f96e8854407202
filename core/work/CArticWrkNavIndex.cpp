/*
 * Keeps a snapshot of the cells of a working model as an array of leaves, with a binary tree of
 * min/max bounds over blocks of eight. Build reads every cell, then sums the bounds upward;
 * Refresh redoes one leaf and its path to the root. Time orders and the packed selected note-ons
 * are made on demand from the leaves and thrown away by Build, so queries must follow a Build.
 * SelectionHolds and LeavesHold compare the snapshot with the model without changing it.
 */
#include "work/CArticWrkNavIndex.h"

#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <unordered_set>

std::uint32_t CArticWrkNavIndex::MeasOf(const CArticWrkEvnt* e)
{
    // Starts at 0, so an event for which GetMeas writes nothing gives 0.
    std::uint32_t meas = 0;
    e->GetMeas(&meas, nullptr, nullptr);
    return meas;
}

void CArticWrkNavIndex::Bounds::Add(const Leaf& leaf)
{
    for (int c = 0; c < 4; ++c) {
        if (!leaf.Is(static_cast<Class>(c))) continue;
        minTime[c] = std::min(minTime[c], leaf.time);
        maxTime[c] = std::max(maxTime[c], leaf.time);
    }
    // End and gate widen only for selected note-ons: an unselected note-on moves the time bounds
    // of kAll and kNotes and nothing else.
    if (leaf.Is(kSelNotes)) {
        maxEnd = std::max(maxEnd, leaf.end);
        maxGate = std::max(maxGate, leaf.gate);
    }
    if (leaf.Is(kSel)) {
        minMeas = std::min(minMeas, leaf.meas);
        maxMeas = std::max(maxMeas, leaf.meas);
    }
}

// Merging an empty range changes nothing, because its minima are kMaxTime and its maxima kMinTime.
void CArticWrkNavIndex::Bounds::Add(const Bounds& other)
{
    for (int c = 0; c < 4; ++c) {
        minTime[c] = std::min(minTime[c], other.minTime[c]);
        maxTime[c] = std::max(maxTime[c], other.maxTime[c]);
    }
    maxEnd = std::max(maxEnd, other.maxEnd);
    maxGate = std::max(maxGate, other.maxGate);
    minMeas = std::min(minMeas, other.minMeas);
    maxMeas = std::max(maxMeas, other.maxMeas);
}

CArticWrkEvnt* CArticWrkNavIndex::CellEvnt(const CArticWrk& wrk, std::int64_t n) const
{
    const auto no = static_cast<std::uint32_t>(n);
    if (!m_stored) return wrk.ResolvePlain(no);
    CArticPos* rec = wrk.Cell(no);
    return rec ? rec->GetWrkEvnt() : nullptr;
}

void CArticWrkNavIndex::Fill(Leaf& leaf, CArticWrkEvnt* e, bool sel)
{
    const bool note = CArticWrkOrder::IsNoteOn(e);
    leaf.evnt = e;
    leaf.time = e->GetTime();
    leaf.gate = e->GetGateTime();
    leaf.end = WrkTime::End(leaf.time, leaf.gate);
    leaf.meas = MeasOf(e);
    // The kAll bit is set for every event, so classes == 0 marks an empty cell. An unselected
    // note-on gives 3, a selected event that is no note-on 5, a selected note-on 15.
    leaf.classes = static_cast<std::uint8_t>((1u << kAll) | (note ? 1u << kNotes : 0u) | (sel ? 1u << kSel : 0u) |
                                             (sel && note ? 1u << kSelNotes : 0u));
}

// Leaves the fields built, seenCells and seenEdits as they are; only seenSelection is brought up
// to date here.
void CArticWrkNavIndex::Build(CArticWrk& wrk)
{
    seenSelection = CArticWrkTrk::SelectionChanges();  // before the selections are read
    m_byTimeMade[0] = m_byTimeMade[1] = false;
    m_selNotes.Drop();
    const std::int64_t size = wrk.m_evntPosArray ? wrk.m_evntPosArray->GetSize() : 0;
    m_leaves.assign(static_cast<std::size_t>(size), Leaf{});
    m_owners.clear();
    std::unordered_set<const CArticWrkBlk*> seen;
    const CArticWrkBlk* lastBlk = nullptr;
    for (std::int64_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = CellEvnt(wrk, i);
        // The cell keeps its default leaf, whose classes of 0 make the loops over leaves pass it
        // by.
        if (!e) continue;
        CArticWrkBlk* blk = e->GetOwner();
        CArticWrkTrk* trk = blk ? blk->GetOwner() : nullptr;
        bool sel = trk && trk->GetSelTrk() != 0;
        // Neighbouring cells often share a block, so comparing with the last one saves a set
        // lookup; the set still catches a block that comes back later.
        if (blk && blk != lastBlk) {
            lastBlk = blk;
            if (seen.insert(blk).second) m_owners.push_back(Owner{blk, trk, sel});
        }
        Fill(m_leaves[static_cast<std::size_t>(i)], e, sel);
    }
    // Rounds up to whole blocks, then to a power of two so that node k has children 2k and 2k + 1.
    // With 20 cells there are 3 blocks and m_width is 4: cell 17 lies in block 2, node 6, below
    // nodes 3 and 1. With no cells the root alone remains, empty.
    const std::int64_t blocks = (size + kBlock - 1) / kBlock;
    m_width = 1;
    while (m_width < blocks) m_width *= 2;
    m_bounds.assign(static_cast<std::size_t>(2 * m_width), Bounds{});
    for (std::int64_t i = 0; i < size; ++i)
        if (m_leaves[i].classes) m_bounds[static_cast<std::size_t>(m_width + i / kBlock)].Add(m_leaves[i]);
    // Runs downward so that both children are complete before their parent reads them.
    for (std::int64_t k = m_width - 1; k >= 1; --k) {
        Bounds& b = m_bounds[static_cast<std::size_t>(k)];
        b.Add(m_bounds[static_cast<std::size_t>(2 * k)]);
        b.Add(m_bounds[static_cast<std::size_t>(2 * k + 1)]);
    }
}

// Needs 0 <= n < Size(). m_owners is not touched, so the event must stay in a block that Build
// recorded, or SelectionHolds would not watch its track.
void CArticWrkNavIndex::Refresh(CArticWrk& wrk, std::int64_t n)
{
    Leaf& leaf = m_leaves[static_cast<std::size_t>(n)];
    const bool wasSelNote = leaf.Is(kSelNotes);
    // The old entry is found by its old time and classes, so it has to go before the leaf is
    // overwritten.
    Reorder(n, leaf.time, leaf.classes, false);
    leaf = Leaf{};
    if (CArticWrkEvnt* e = CellEvnt(wrk, n)) Fill(leaf, e, wrk.IsSelected(e));
    Reorder(n, leaf.time, leaf.classes, true);
    if (wasSelNote || leaf.Is(kSelNotes)) m_selNotes.Drop();
    const std::int64_t block = n / kBlock;
    auto k = static_cast<std::size_t>(m_width + block);
    // Bounds can only widen through Add, so a value that moved inward needs the block summed again
    // from empty.
    m_bounds[k] = Bounds{};
    for (std::int64_t i = block * kBlock; i < std::min((block + 1) * kBlock, Size()); ++i)
        if (m_leaves[i].classes) m_bounds[k].Add(m_leaves[i]);
    for (k /= 2; k >= 1; k /= 2) {
        m_bounds[k] = m_bounds[2 * k];
        m_bounds[k].Add(m_bounds[2 * k + 1]);
    }
}

// Reads through the stored block pointers, so those blocks must still exist. A block without a
// track counts as unselected, as in Build.
bool CArticWrkNavIndex::SelectionHolds() const
{
    for (const Owner& o : m_owners) {
        CArticWrkTrk* trk = o.blk->GetOwner();
        if (trk != o.trk || (trk && trk->GetSelTrk() != 0) != o.sel) return false;
    }
    return true;
}

bool CArticWrkNavIndex::LeavesHold(const CArticWrk& wrk, std::int64_t from, std::int64_t count) const
{
    const std::int64_t size = wrk.m_evntPosArray ? wrk.m_evntPosArray->GetSize() : 0;
    if (size != Size()) return false;
    if (size == 0) return true;
    count = std::min(count, size);
    from %= size;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t n = (from + k) % size;
        Leaf fresh;
        if (CArticWrkEvnt* e = CellEvnt(wrk, n)) Fill(fresh, e, wrk.IsSelected(e));
        if (!(m_leaves[static_cast<std::size_t>(n)] == fresh)) return false;
        // The block ends here: its bounds are those of its leaves.
        if ((n + 1) % kBlock != 0 && n + 1 != size) continue;
        // Sums the stored leaves of the whole block, including those before the starting cell that
        // this call did not compare with the model. From cell 5 with count 4, cells 5 to 8 are
        // compared and only block 0 is checked, at cell 7. Nodes above the blocks are not
        // compared.
        Bounds bounds;
        for (std::int64_t i = n / kBlock * kBlock; i <= n; ++i)
            if (m_leaves[static_cast<std::size_t>(i)].classes) bounds.Add(m_leaves[static_cast<std::size_t>(i)]);
        if (!(m_bounds[static_cast<std::size_t>(m_width + n / kBlock)] == bounds)) return false;
    }
    return true;
}

// The returned reference is to the cached vector, which a later Build or Refresh changes.
const std::vector<CArticWrkNavIndex::Timed>& CArticWrkNavIndex::TimeOrder(int k) const
{
    std::vector<Timed>& order = m_byTime[k];
    if (m_byTimeMade[k]) return order;
    const auto c = static_cast<Class>(kSel + k);
    order.clear();
    order.reserve(m_leaves.size());
    for (std::size_t i = 0; i < m_leaves.size(); ++i)
        if (m_leaves[i].Is(c)) order.push_back(Timed{m_leaves[i].time, static_cast<std::uint32_t>(i)});
    // Cells are mostly numbered in time order: then the order is made without a sort, and a
    // window's cells come out rising.
    m_byTimeRisesByCell[k] = std::is_sorted(order.begin(), order.end());
    if (!m_byTimeRisesByCell[k]) std::sort(order.begin(), order.end());
    m_byTimeMade[k] = true;
    return order;
}

void CArticWrkNavIndex::MakeSelNotes() const
{
    m_selNotes.Make(m_leaves.size(), [this](std::size_t n, CArticWrkNavRun::Item& item) {
        const Leaf& leaf = m_leaves[n];
        if (!leaf.Is(kSelNotes)) return false;
        item = CArticWrkNavRun::Item{leaf.evnt, leaf.time, leaf.end};
        return true;
    });
}

// Orders not yet made are skipped, since TimeOrder will gather them from the current leaves.
void CArticWrkNavIndex::Reorder(std::int64_t n, std::int64_t time, std::uint8_t classes, bool add)
{
    for (int k = 0; k < 2; ++k) {
        if (!m_byTimeMade[k] || !((classes >> (kSel + k)) & 1)) continue;
        std::vector<Timed>& order = m_byTime[k];
        const Timed item{time, static_cast<std::uint32_t>(n)};
        auto at = std::lower_bound(order.begin(), order.end(), item);
        if (add) {
            at = order.insert(at, item);
            // The order rose by cell before the insertion, so checking the two neighbours is
            // enough. Removing an item cannot break the rise, and a flag once false stays so until
            // the order is made again, which costs only a sort per window.
            if ((at != order.begin() && at[-1].n > item.n) || (at + 1 != order.end() && at[1].n < item.n))
                m_byTimeRisesByCell[k] = false;
        } else if (at != order.end() && at->n == item.n && at->time == time)
            order.erase(at);
    }
}

// The first item of order not below key, searched outward from position hint (any value):
// per-note windows move on a little from the last one.
std::vector<CArticWrkNavIndex::Timed>::const_iterator
CArticWrkNavIndex::LowerBoundNear(const std::vector<Timed>& order, const Timed& key, std::size_t hint)
{
    // Example with times 0, 10, ... 90, hint 2 and key time 55: the gallop moves from index 2 to 3
    // to 5, stops because index 8 holds 80, and the binary search over 5 to 8 gives index 6.
    const auto begin = order.begin(), end = order.end();
    auto at = begin + static_cast<std::ptrdiff_t>(std::min(hint, order.size()));
    std::ptrdiff_t step = 1;
    if (at == begin || at[-1] < key) {
        // Everything before at lies below key: gallop up.
        for (; step <= end - at && at[step - 1] < key; step *= 2) at += step;
        return std::lower_bound(at, at + std::min(step, end - at), key);
    }
    // at[-1] is not below key: gallop down, keeping at[-1] not below it.
    --at;
    for (; step <= at - begin && !(at[-step] < key); step *= 2) at -= step;
    return std::lower_bound(at - std::min(step, at - begin), at, key);
}

void CArticWrkNavIndex::CellsInWindow(Class c, std::int64_t t1, std::int64_t t2, std::vector<std::uint32_t>& cells) const
{
    if (t2 < t1) return;
    const int k = c == kSelNotes ? 1 : 0;
    const std::vector<Timed>& order = TimeOrder(k);
    const std::size_t from = cells.size();
    // Cell number 0 makes the key the lowest one for t1, so every item at exactly t1 is included.
    // The hint may be stale after a rebuild; it affects only the length of the search.
    auto it = LowerBoundNear(order, Timed{t1, 0}, m_windowAt[k]);
    m_windowAt[k] = static_cast<std::size_t>(it - order.begin());
    for (; it != order.end() && it->time <= t2; ++it) cells.push_back(it->n);
    // Items came out by time, so only the part appended here is sorted by cell; what the caller
    // already had in cells keeps its place.
    if (!m_byTimeRisesByCell[k]) std::sort(cells.begin() + static_cast<std::ptrdiff_t>(from), cells.end());
    visits += static_cast<std::uint64_t>(cells.size() - from) + 1;
}
