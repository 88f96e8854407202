/*
 * Keeps only nonzero counts in the map, which is empty again once no set is fired.
 */
#include "work/CArticWrkFiredCount.h"

void CArticWrkFiredCount::Fired(std::uint32_t set, bool up)
{
    if (up) {
        ++m_counts[set];
        return;
    }
    const auto it = m_counts.find(set);
    if (it == m_counts.end()) return;  // unreachable while the invariant holds
    if (--it->second == 0) m_counts.erase(it);
}
