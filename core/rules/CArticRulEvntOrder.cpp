/*
 * Finds whether a run of notes is ordered by start time, and checks what an array remembers about
 * its notes against its real slots. Of reads the times in one pass and stops at the first step
 * against the direction; Holds calls Of afresh and compares.
 */
#include "rules/CArticRulEvntOrder.h"

#include "work/CArticWrkOrder.h"

std::uint8_t CArticRulEvntOrder::Of(CArticWrkEvnt* const* notes, std::uint32_t count)
{
    if (count < 2) return kChecked | kRising | kFalling;
    // Only the way from the first time to the last can hold all along.
    const std::int64_t first = notes[0]->GetTime();
    const std::int64_t last = notes[count - 1]->GetTime();
    std::int64_t prev = first;
    if (first <= last) {
        for (std::uint32_t i = 1; i < count; ++i) {
            const std::int64_t t = notes[i]->GetTime();
            if (t < prev) return kChecked;
            prev = t;
        }
        // Equal ends with no fall between them mean equal times throughout: 30, 30, 30 gives both
        // orders, 10, 20, 20, 30 only kRising.
        return first == last ? kChecked | kRising | kFalling : kChecked | kRising;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::int64_t t = notes[i]->GetTime();
        if (t > prev) return kChecked;
        prev = t;
    }
    return kChecked | kFalling;
}

bool CArticRulEvntOrder::Holds(CArticWrkEvnt* const* slots, std::size_t size, bool hasEntries) const
{
    const std::uint8_t bits = Bits();
    if (bits == 0) return true;
    // Slots are used in blocks of five: 6 notes take 10 slots, and slots 6 to 9 must be empty.
    const std::size_t used = (std::size_t{m_count} + 4) / 5 * 5;
    if ((bits & kPlain) == 0 || hasEntries || used > size) return false;
    for (std::size_t i = 0; i < used; ++i)
        if (i < m_count ? !CArticWrkOrder::IsNoteOn(slots[i]) : slots[i] != nullptr) return false;
    if ((bits & kChecked) == 0) return true;
    const std::uint8_t found = Of(slots, m_count);
    // A claimed order must be found, but one found without being claimed is no failure.
    return ((bits & kRising) == 0 || (found & kRising) != 0) && ((bits & kFalling) == 0 || (found & kFalling) != 0);
}
