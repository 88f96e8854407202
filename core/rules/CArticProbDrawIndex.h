// The notes the rule loop's draw (CArticCreExpMgr::CreExpByProb) can pick, per set number, with
// their places in the walk, so that a set's draw visits only the note-ons whose Prob cell of the
// set is not 0 and moves the generator and the progress count over the others in one step each.
// CArticProbTotals::Build fills it in the walk that sums the totals.
//
// A note-on whose cell is 0 (or empty) is never drawn and leaves the draw's remaining sum as it
// was: it only takes one number from the generator and one progress step, as every event does.
//
// Invariant: the tracks, blocks and picks are those of the walk at Build while no event of the
// model is added, removed or moved, no block or track is added or removed, no selection changes
// and no Prob cell changes; the draw and the exclusion walks do none of these. Nobody notifies
// it: the draw builds it once and uses it for every set.
#pragma once

#include <cstdint>
#include <vector>

class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;

class CArticProbDrawIndex {
public:
    // A note-on with a non-zero cell of the set: its block (index into Blks), the note-ons and
    // events before it in that block, and the cell's value.
    struct Pick {
        std::uint32_t blk;
        std::uint32_t notesBefore;
        std::uint32_t evntsBefore;
        CArticWrkEvnt* evnt;
        double prob;
    };
    // A block as the walk met it (blk null for a missing one) with its counts.
    struct Blk {
        CArticWrkBlk* blk;
        std::uint32_t notes;
        std::uint32_t evnts;
    };
    // A track's selection, whether it has no blocks, and its blocks [first, end) of Blks.
    struct Trk {
        bool selected;
        bool empty;
        std::uint32_t first;
        std::uint32_t end;
    };

    // Starts over; picks are kept for the listed set numbers only.
    void Reset(const std::vector<std::uint32_t>& setNos);
    // Whether the draw of setNo may use the index (its picks are kept).
    bool Holds(std::uint32_t setNo) const { return setNo < m_want.size() && m_want[setNo]; }

    // The walk, in order: each track, each of its blocks, then the block's picks (the note-on
    // with the notes and events before it in the block) and its counts.
    void AddTrk(const CArticWrkTrk* trk);
    void AddBlk(CArticWrkBlk* blk);
    void AddPick(std::uint32_t setNo, CArticWrkEvnt* note, double prob, std::uint32_t notesBefore,
                 std::uint32_t evntsBefore)
    {
        if (prob == 0.0 || !Holds(setNo)) return;
        m_picks[setNo].push_back({static_cast<std::uint32_t>(m_blks.size() - 1), notesBefore, evntsBefore, note, prob});
    }
    void EndBlk(std::uint32_t notes, std::uint32_t evnts)
    {
        m_blks.back().notes = notes;
        m_blks.back().evnts = evnts;
    }

    const std::vector<Trk>& Trks() const { return m_trks; }
    const std::vector<Blk>& Blks() const { return m_blks; }
    // The picks of a set it Holds, in walk order.
    const std::vector<Pick>& Picks(std::uint32_t setNo) const { return m_picks[setNo]; }

    // Whether other holds the same set numbers and met the same tracks, blocks and picks (the
    // cells compared by their bits).
    bool Same(const CArticProbDrawIndex& other) const;

private:
    // Set numbers from this one on are not kept (their draws walk the model).
    static constexpr std::uint32_t kMaxSetNo = 1u << 16;
    std::vector<bool> m_want;  // by set number
    std::vector<std::vector<Pick>> m_picks;  // by set number
    std::vector<Trk> m_trks;
    std::vector<Blk> m_blks;
};
