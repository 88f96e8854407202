// Index of a working model's cells for the navigation walks, kept by CArticWrk.
//
// The walks that per-note callers repeat over a whole song (rests and chord partners, time
// windows, measures, times) would each walk the cells by number. Once plain walks over an
// unchanged model have cost more than building it, CArticWrk answers them from this index
// instead: one leaf per cell with the values the walks test (time, end, gate, measure and the
// classes every event, note-on, selected track, selected note-on), under a tree of per-range
// bounds over blocks of eight leaves, so that a walk passes over ranges that cannot match.
// One index sees the events found through the stored list positions ("resolved"), the other
// the stored work events ("stored"). While the resolved index is current, the model also reads
// the event of a number (CArticWrk::Resolve) and the note-ons of the walks by number
// (GetNoteOnInEvntPosArray) from its leaves instead of following the stored positions.
//
// Time windows over the selected tracks (GetAreaWrkEvntInEvntPosArray, a chord query per note)
// are answered from a time order of the leaves of the selected tracks, made at the first such
// query after a build: a binary search instead of a walk over every range the window touches.
// The selected note-ons packed in cell order (CArticWrkNavRun, made at the first query after a
// build that reads them) answer the nearest notes by number and the rest before a note.
//
// Invariant: while `built`, leaf n describes the event that cell n gives (resolved or stored)
// with its current values and the selection of its track, and each bound covers exactly the
// leaves below it; the walks' results are those of the plain walks. A time order once made
// holds exactly the leaves of its class as (time, n), rising by time, then n; while marked as
// rising by cell, its n rise too.
//
// Who notifies it: CArticWrk. It drops the index when its cell stamp or edit stamp moved
// (a cell or record changed; an event's list position, owner, number or sequence link; a track
// or block joined or left a list) or when SelectionHolds fails (asked only after a track's
// selection was set somewhere, CArticWrkTrk::SelectionChanges), and rewrites one leaf
// (Refresh) when an event held in exactly the cell of its number changed its time, gate,
// status or measure (CArticWrk::EvntValuesChanged).
#pragma once

#include "work/CArticWrkNavRun.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;

class CArticWrkNavIndex {
public:
    static constexpr std::int64_t kMinTime = std::numeric_limits<std::int64_t>::min();
    static constexpr std::int64_t kMaxTime = std::numeric_limits<std::int64_t>::max();

    // Classes of a leaf: every event, note-ons, events of selected tracks, note-ons of selected
    // tracks (bit 1 << class).
    enum Class { kAll = 0, kNotes = 1, kSel = 2, kSelNotes = 3 };
    enum class Step { Descend, Skip, Stop };

    struct Leaf {
        CArticWrkEvnt* evnt = nullptr;
        std::int64_t time = 0;
        std::int64_t end = 0;
        std::int64_t gate = 0;
        std::int64_t meas = 0;
        std::uint8_t classes = 0;

        bool Is(Class c) const { return (classes >> c) & 1; }
        bool operator==(const Leaf&) const = default;
    };
    // Bounds of a range of leaves per class; the end and gate bounds over kSelNotes, the
    // measure bounds over kSel. An empty class has min > max.
    struct Bounds {
        std::int64_t minTime[4] = {kMaxTime, kMaxTime, kMaxTime, kMaxTime};
        std::int64_t maxTime[4] = {kMinTime, kMinTime, kMinTime, kMinTime};
        std::int64_t maxEnd = kMinTime;
        std::int64_t maxGate = kMinTime;
        std::int64_t minMeas = kMaxTime;
        std::int64_t maxMeas = kMinTime;

        bool Has(Class c) const { return minTime[c] <= maxTime[c]; }
        bool operator==(const Bounds&) const = default;
        void Add(const Leaf& leaf);
        void Add(const Bounds& other);
    };

    explicit CArticWrkNavIndex(bool stored) : m_stored(stored) {}

    void Build(CArticWrk& wrk);
    // Fills leaf n again from its cell and updates the bounds above it.
    void Refresh(CArticWrk& wrk, std::int64_t n);
    // The owner blocks of the indexed events are still in the same tracks, selected as before.
    bool SelectionHolds() const;
    // Whether the index covers the model's cells and up to count leaves from cell from on
    // (wrapping round), with the bounds of the blocks of eight they fill, are those a build would
    // make from the model now. The cache audit's check: it only reads.
    bool LeavesHold(const CArticWrk& wrk, std::int64_t from, std::int64_t count) const;

    // Visits the leaves of cells [a, b) that hold an event, ascending (descending when not
    // forward); node(bounds, whole) decides per range (whole: the range lies inside [a, b)),
    // leaf(leaf) returns true to stop. Returns true when stopped.
    template <class NodeFn, class LeafFn>
    bool Walk(std::int64_t a, std::int64_t b, bool forward, NodeFn node, LeafFn leaf) const
    {
        return WalkNode(1, 0, m_width, std::max<std::int64_t>(a, 0), std::min(b, Size()), forward, node, leaf);
    }

    // Visits the leaves of cells [0, b) as Walk(0, b, false, ...) does, but starts at the leaves
    // next to b and climbs: node is asked about the block of cell b - 1, then only about ranges
    // that lie wholly below b, nearest first. A walk that stops near b touches a few nodes instead
    // of a path from the root.
    template <class NodeFn, class LeafFn>
    bool WalkDown(std::int64_t b, NodeFn node, LeafFn leaf) const
    {
        b = std::min(b, Size());
        if (b <= 0) return false;
        std::int64_t lo = (b - 1) / kBlock;
        auto k = static_cast<std::size_t>(m_width + lo);
        const std::int64_t from = lo * kBlock;
        ++visits;
        const Step step = node(m_bounds[k], b == std::min(from + kBlock, Size()));
        if (step == Step::Stop) return true;
        if (step == Step::Descend) {
            visits += static_cast<std::uint64_t>(b - from);
            for (std::int64_t i = b - 1; i >= from; --i)
                if (m_leaves[i].classes && leaf(m_leaves[i])) return true;
        }
        // Climb: the left sibling of each node on the way up covers the next cells below.
        // lo >= 0 and span a power of two: the mask rounds lo down to a multiple of 2 * span.
        for (std::int64_t span = 1; k > 1; k /= 2, lo &= ~(2 * span - 1), span *= 2)
            if (k % 2 && WalkNode(k - 1, lo - span, lo, 0, b, false, node, leaf)) return true;
        return false;
    }

    // Appends to cells, rising, the numbers of the leaves of class c (kSel or kSelNotes) whose
    // time lies in [t1, t2].
    void CellsInWindow(Class c, std::int64_t t1, std::int64_t t2, std::vector<std::uint32_t>& cells) const;

    // The events of up to count leaves of class c from cell *at on (forward) or down, nearest
    // first, into out; *at becomes the cell after (before) the last one looked at. Returns how
    // many were found: fewer than count only when the walk passed the end. The selected
    // note-ons are read from their packed run (made when missing).
    int Nearest(Class c, std::int64_t* at, bool forward, int count, CArticWrkEvnt** out) const
    {
        if (c == kSelNotes) return SelNotes().Nearest(at, forward, count, out);
        int found = 0;
        std::int64_t i = *at;
        const std::int64_t size = Size();
        const std::int64_t step = forward ? 1 : -1;
        for (; found < count && i >= 0 && i < size; i += step)
            if (m_leaves[static_cast<std::size_t>(i)].Is(c)) out[found++] = m_leaves[static_cast<std::size_t>(i)].evnt;
        *at = i;
        return found;
    }

    // The packed run of the kSelNotes leaves, made when missing.
    const CArticWrkNavRun& SelNotes() const
    {
        if (!m_selNotes.Made()) MakeSelNotes();
        return m_selNotes;
    }

    std::int64_t Size() const { return static_cast<std::int64_t>(m_leaves.size()); }
    // The event of leaf n (null outside the index or for an empty cell), and that event when
    // it is a note-on.
    CArticWrkEvnt* EvntAt(std::uint32_t n) const { return n < m_leaves.size() ? m_leaves[n].evnt : nullptr; }
    CArticWrkEvnt* NoteOnAt(std::uint32_t n) const
    {
        return n < m_leaves.size() && m_leaves[n].Is(kNotes) ? m_leaves[n].evnt : nullptr;
    }

    // The measure number of an event (0 when it has none).
    static std::uint32_t MeasOf(const CArticWrkEvnt* e);

    // Nodes and leaves visited by Walk over the index's life.
    mutable std::uint64_t visits = 0;

    // Built for the cell and event edit counts last seen; plain walk cost since then.
    bool built = false;
    std::uint64_t seenCells = ~std::uint64_t{0};
    std::uint64_t seenEdits = ~std::uint64_t{0};
    // CArticWrkTrk::SelectionChanges when the selection of the owner tracks was last found as
    // built (SelectionHolds is asked again only when it moved).
    std::uint64_t seenSelection = ~std::uint64_t{0};
    std::int64_t debt = 0;

private:
    static constexpr std::int64_t kBlock = 8;

    struct Owner {
        CArticWrkBlk* blk;
        CArticWrkTrk* trk;
        bool sel;
    };

    template <class NodeFn, class LeafFn>
    bool WalkNode(std::size_t k, std::int64_t lo, std::int64_t hi, std::int64_t a, std::int64_t b, bool forward,
                  NodeFn& node, LeafFn& leaf) const
    {
        std::int64_t from = lo * kBlock;
        std::int64_t to = std::min(hi * kBlock, Size());
        if (to <= a || from >= b || from >= to) return false;
        ++visits;
        Step step = node(m_bounds[k], a <= from && to <= b);
        if (step == Step::Skip) return false;
        if (step == Step::Stop) return true;
        if (hi - lo == 1) {
            from = std::max(from, a);
            to = std::min(to, b);
            visits += static_cast<std::uint64_t>(std::max<std::int64_t>(to - from, 0));
            if (forward) {
                for (std::int64_t i = from; i < to; ++i)
                    if (m_leaves[i].classes && leaf(m_leaves[i])) return true;
            } else {
                for (std::int64_t i = to - 1; i >= from; --i)
                    if (m_leaves[i].classes && leaf(m_leaves[i])) return true;
            }
            return false;
        }
        std::int64_t mid = (lo + hi) / 2;
        if (forward)
            return WalkNode(2 * k, lo, mid, a, b, forward, node, leaf) ||
                   WalkNode(2 * k + 1, mid, hi, a, b, forward, node, leaf);
        return WalkNode(2 * k + 1, mid, hi, a, b, forward, node, leaf) ||
               WalkNode(2 * k, lo, mid, a, b, forward, node, leaf);
    }

    struct Timed {
        std::int64_t time;
        std::uint32_t n;
        bool operator<(const Timed& o) const { return time != o.time ? time < o.time : n < o.n; }
    };
    // The time order of class kSel + k (k 0 or 1), made when missing.
    const std::vector<Timed>& TimeOrder(int k) const;
    static std::vector<Timed>::const_iterator LowerBoundNear(const std::vector<Timed>& order, const Timed& key,
                                                             std::size_t hint);
    void MakeSelNotes() const;
    // Leaf n, of the classes given, leaves (add false) or joins the time orders made.
    void Reorder(std::int64_t n, std::int64_t time, std::uint8_t classes, bool add);

    bool m_stored;
    std::vector<Leaf> m_leaves;
    mutable std::vector<Timed> m_byTime[2];  // the time orders of kSel and kSelNotes
    mutable bool m_byTimeMade[2] = {false, false};
    mutable bool m_byTimeRisesByCell[2] = {false, false};  // a time order made also rises by n
    mutable std::size_t m_windowAt[2] = {0, 0};  // where the last window began in each time order
    mutable CArticWrkNavRun m_selNotes;  // the kSelNotes leaves packed, made when missing
    std::vector<Bounds> m_bounds;  // tree over blocks of kBlock leaves, root 1, leaves from m_width
    std::int64_t m_width = 1;
    std::vector<Owner> m_owners;

    // The event of cell n as this index sees it, read from the model; null when none.
    CArticWrkEvnt* CellEvnt(const CArticWrk& wrk, std::int64_t n) const;
    // Fills leaf with e (of a track selected or not).
    static void Fill(Leaf& leaf, CArticWrkEvnt* e, bool sel);
};
