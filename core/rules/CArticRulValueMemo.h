// The values a pre-test's steps write for a note, remembered by the values of the note fields
// they follow from, so that a note met again with the same field values gets them without
// computing them.
//
// CArticRulPreTest keeps one when every value its run past the lead computes (its remaining
// breaks and the values its steps write) follows from one or two note fields through steps that
// read nothing else: the run's outcome and values are then a function of those fields' values
// alone. The fields' values, read off the note, make the key; a table of a few entries, each key
// at one place, holds the latest outcomes with their values.
//
// Invariant: every entry held is the owning pre-test's outcome for a note whose fields read its
// key: whether one of its breaks stops it and, when none does, the values its steps write, in
// the order it writes them. The owner empties the memo when its steps change; a copy of the
// owner stands for the same steps (over copies of the variables), so a copied memo holds for it
// as well.
#pragma once

#include "rules/CArticRulBreakMemo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CArticRulValueMemo {
public:
    using Key = CArticRulBreakMemo::Key;

    // The most values an entry holds.
    static constexpr int kMaxValues = 16;

    // Empties the memo, each entry to hold count values (at most kMaxValues).
    void Reset(int count)
    {
        m_count = static_cast<std::size_t>(count);
        m_held = 0;
        m_stops = 0;
        m_values.clear();
    }
    // Whether an outcome is held for key: *stops, whether a break stops such a note, and when
    // none does, *values, the values its steps write.
    bool Find(const Key& key, bool* stops, const double** values) const
    {
        const std::size_t at = CArticRulBreakMemo::Index(key, kBits);
        if ((m_held >> at & 1) == 0 || !(m_keys[at] == key)) return false;
        *stops = (m_stops >> at & 1) != 0;
        *values = m_values.data() + at * m_count;
        return true;
    }
    // Holds the outcome for key in place of the entry at its place: stops, or the values
    // (m_count of them). The values held.
    const double* Put(const Key& key, bool stops, const double* values)
    {
        const std::size_t at = CArticRulBreakMemo::Index(key, kBits);
        const std::uint32_t bit = std::uint32_t{1} << at;
        if (m_values.size() != kEntries * m_count) m_values.resize(kEntries * m_count);
        double* held = m_values.data() + at * m_count;
        if (!stops)
            for (std::size_t i = 0; i < m_count; ++i) held[i] = values[i];
        m_keys[at] = key;
        m_held |= bit;
        m_stops = stops ? m_stops | bit : m_stops & ~bit;
        return held;
    }

private:
    static constexpr int kBits = 4;
    static constexpr std::size_t kEntries = std::size_t{1} << kBits;

    std::array<Key, kEntries> m_keys{};
    std::uint32_t m_held = 0;   // bit i: entry i holds an outcome
    std::uint32_t m_stops = 0;  // bit i: that outcome is stops
    std::size_t m_count = 0;
    std::vector<double> m_values;  // kEntries * m_count once one is put: entry i's at i * m_count
};
