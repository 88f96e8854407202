// Every rule set's total of the Prob cells of a working model's note-ons, for the rule loop's
// draw (CArticCreExpMgr::CreExpByProb).
//
// The draw needs, for each set with expression lines, the total that GetProbAll gives: the Prob
// cell of every note-on of every track and block, added in walk order. Asking GetProbAll per set
// reads every note's cells once per set; Build reads each note's cells once and keeps one
// running sum per set number.
//
// Invariant: Total(n) is GetProbAll(n) bit for bit while no Prob cell and no list of the model
// has changed since Build: each set's sum is added in the same order and grouping (note by note
// into a block's sum, block sums into a track's, track sums into the model's), and an empty
// cell, which would add +0.0, adds nothing (no sum is ever -0.0). Nobody notifies it: the draw builds it
// once and uses it while it changes no Prob cell and moves no event.
//
// Build also notes the set numbers of the Out cells that hold something on a note-on
// (HasOut): while no Out cell of a set number has been written since, no note-on holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CArticProbDrawIndex;
class CArticWrk;

class CArticProbTotals {
public:
    // With picks, fills it in the same walk (after its Reset).
    void Build(CArticWrk* wrk, CArticProbDrawIndex* picks = nullptr);
    double Total(std::uint32_t setNo) const;
    // Whether a note-on held a non-zero Out cell of setNo at Build.
    bool HasOut(std::uint32_t setNo) const;

    // One sum per set number, in rising set number.
    using Sums = std::vector<std::pair<std::uint32_t, double>>;

private:
    // The sums of one level of the walk (a block's, a track's or the model's). A set number
    // below kDense has its sum at its place (+0.0 until something is added: adding +0.0 changes
    // no sum, and no sum is ever -0.0), the others theirs in rising number.
    static constexpr std::uint32_t kDense = 1u << 16;
    struct Level {
        std::vector<double> dense;
        std::vector<std::uint8_t> held;      // by set number below kDense: listed in touched
        std::vector<std::uint32_t> touched;  // the dense places added to since MoveInto
        Sums sparse;
        // Adds value to the sum of n; a note's cells come in rising n, at is where the note's
        // previous call left off in sparse.
        void Add(std::uint32_t n, double value, std::size_t& at);
        // Adds each sum into whole's, as GetProbAll adds a block's total to its track's and a
        // track's to the model's; this level is left empty.
        void MoveInto(Level& whole);
        double Get(std::uint32_t n) const;
    };
    Level m_totals;
    std::vector<std::uint32_t> m_outs;  // rising
};
