// The answers of one pre-test break remembered by the values of the note fields its value
// follows from, so that a break met again with the same field values is answered without
// computing it.
//
// CArticRulPreTest keeps one for each break whose value follows from one or two note fields
// (note-info slots, bits of them, members) through steps that read nothing else: its answer is
// then a function of those fields' values alone, and the rule loop meets the same few values on
// note after note. The fields' values, read off the note, make the key; a table of a few
// entries, each key at one place, holds the latest answers.
//
// Invariant: every entry held is the owning break's answer (stops or not) for a note whose
// fields read its key. The owner empties the memo when its break changes; a copy of the owner
// stands for the same break (the same steps over copies of the variables), so a copied memo
// holds for it as well.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CArticRulBreakMemo {
public:
    // The fields' values as bit patterns (the second 0 for a break of one field).
    struct Key {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        bool operator==(const Key&) const = default;
    };
    enum class Answer : std::uint8_t { kUnknown, kGoesOn, kStops };

    Answer Find(const Key& key) const
    {
        const std::size_t at = Index(key);
        if ((m_held >> at & 1) == 0 || !(m_keys[at] == key)) return Answer::kUnknown;
        return (m_stops >> at & 1) != 0 ? Answer::kStops : Answer::kGoesOn;
    }
    // Holds the answer for key in place of the entry at its place.
    void Put(const Key& key, bool stops)
    {
        const std::size_t at = Index(key);
        const std::uint64_t bit = std::uint64_t{1} << at;
        m_keys[at] = key;
        m_held |= bit;
        m_stops = stops ? m_stops | bit : m_stops & ~bit;
    }
    void Clear()
    {
        m_held = 0;
        m_stops = 0;
    }
    // The place of key in a table of 1 << bits entries.
    static std::size_t Index(const Key& key, int bits)
    {
        const std::uint64_t h = key.first * 0x9E3779B97F4A7C15ull + key.second * 0xC2B2AE3D27D4EB4Full;
        return static_cast<std::size_t>(h >> (64 - bits));
    }

private:
    static constexpr int kBits = 6;
    static constexpr std::size_t kEntries = std::size_t{1} << kBits;
    static std::size_t Index(const Key& key) { return Index(key, kBits); }

    std::array<Key, kEntries> m_keys{};
    std::uint64_t m_held = 0;   // bit i: entry i holds an answer
    std::uint64_t m_stops = 0;  // bit i: that answer is stops
};
