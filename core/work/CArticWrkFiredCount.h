// Per rule-set count of the fired events of one block, kept for CArticWrkBlk.
//
// The toolkit's GetPrevProbNote and GetNextProbNote look for the nearest note of a block whose
// result of a rule set is above 0. A set that fired on no note of the block makes them walk the
// whole block for every note asked about; with this count they answer at once.
//
// Invariant: for every set number n, Count(n) is the number of the block's counted events whose
// Prob cell n is above 0; an event is counted while it is owned by the block and holds a
// position of the block's list (seen when that owner or position was set). Only CArticWrkEvnt
// changes it, from its own setters of the Prob table, the owner and the list position (and
// when it dies), so no other write can make it drift. Once the list may hold an event it does
// not count (linked under another owner, or given another owner in place: Foreign), the count
// says nothing about the list any more.
#pragma once

#include <cstdint>
#include <unordered_map>

class CArticWrkFiredCount {
public:
    std::uint32_t Count(std::uint32_t set) const
    {
        if (m_counts.empty()) return 0;
        const auto it = m_counts.find(set);
        return it == m_counts.end() ? 0 : it->second;
    }
    // No listed event of the block fired set (the count covers the whole list).
    bool NoneFired(std::uint32_t set) const { return !m_foreign && Count(set) == 0; }

    // An event of the block began (up) or ceased to have cell set above 0.
    void Fired(std::uint32_t set, bool up);

    // Every counted event left at once: the block emptied its whole list.
    void Clear() { m_counts.clear(); }

    // The block listed an event of another owner: from now on the count is not asked.
    void SetForeign() { m_foreign = true; }
    bool Foreign() const { return m_foreign; }

private:
    std::unordered_map<std::uint32_t, std::uint32_t> m_counts;
    bool m_foreign = false;
};
