#include "rules/CArticRulEvntOrder.h"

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
        return first == last ? kChecked | kRising | kFalling : kChecked | kRising;
    }
    for (std::uint32_t i = 1; i < count; ++i) {
        const std::int64_t t = notes[i]->GetTime();
        if (t > prev) return kChecked;
        prev = t;
    }
    return kChecked | kFalling;
}
