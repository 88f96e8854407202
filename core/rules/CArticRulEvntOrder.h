// What a shared event array (CArticRulEvntArray) knows of its notes' layout and time order, so
// that its time sorts and start-time filters need not read every note.
//
// The array keeps one and tells it of every change of its slots: a store, a sort by another key,
// an entry handed out and the like drop what is known; a dense run of notes stored into the
// emptied array, a note filter over plainly held notes and a time sort hand over what they
// leave (a filter keeps the notes in their order: a known order stays, with the new count). The
// time order itself is found when first asked for (Learn), not at the store.
//
// Invariant: while Bits() is not 0, kPlain is among them, the array has no entry objects, its
// slots 0 .. Count() - 1 hold note-ons plainly and the rest of its (Count() + 4) / 5 * 5 slots
// are empty. With kChecked the order has been looked for: kRising, no note starts later than
// the next; kFalling, none starts earlier than the next (neither: none is known). A
// change of an event's time or status moves the events' edit count
// (CArticWrkEvnt::GetValueEdits), which is read when the knowledge is handed over: Bits()
// answers 0 once it has moved. The count is kept per thread, as are a conversion's arrays and
// events.
#pragma once

#include "work/CArticWrkEvnt.h"

#include <cstddef>
#include <cstdint>

class CArticRulEvntOrder {
public:
    enum : std::uint8_t { kPlain = 1, kChecked = 2, kRising = 4, kFalling = 8 };

    // What is known, 0 when nothing.
    std::uint8_t Bits() const { return m_stamp == CArticWrkEvnt::GetValueEdits() ? m_bits : 0; }
    std::uint32_t Count() const { return m_count; }

    void Drop() { m_bits = 0; }
    void Set(std::uint8_t bits, std::uint32_t count)
    {
        m_bits = bits;
        m_count = count;
        m_stamp = CArticWrkEvnt::GetValueEdits();
    }
    // The array now holds count of the notes, in their order (nothing known becomes known;
    // fewer than two notes are in both orders).
    void Kept(std::uint32_t count)
    {
        m_count = count;
        if (count < 2 && (m_bits & kChecked) != 0) m_bits |= kRising | kFalling;
    }
    // Bits(), with the order found over notes (the array's slots) when only kPlain is known.
    std::uint8_t Learn(CArticWrkEvnt* const* notes)
    {
        const std::uint8_t bits = Bits();
        if (bits != kPlain) return bits;
        m_bits = static_cast<std::uint8_t>(kPlain | Of(notes, m_count));
        return m_bits;
    }

    // kChecked with the order of the count notes as they stand.
    static std::uint8_t Of(CArticWrkEvnt* const* notes, std::uint32_t count);
    // Whether what Bits() claims holds of an array with the first size of slots, holding entry
    // objects or not (the cache audit's check).
    bool Holds(CArticWrkEvnt* const* slots, std::size_t size, bool hasEntries) const;

private:
    std::uint64_t m_stamp = 0;  // the edit count when the knowledge was handed over
    std::uint32_t m_count = 0;
    std::uint8_t m_bits = 0;
};
