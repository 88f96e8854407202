// The template phrase files of the library folder, as data.
//
// Five short format-0 files whose shapes the template-file expressions paste onto notes: an
// expression glide (controller 11, starting at the centre 64 and falling), a pitch glide (pitch
// bend, starting at the centre and falling) and three single vibrato cycles of pitch bend (the
// last point, at the period, repeats the first). MakeLibPhrases writes them into data/Lib; the
// tests write them again and compare.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qvtools {

struct LibPhrase {
    const char* name;
    std::uint8_t status;      // 0xB0 controller or 0xE0 pitch bend
    std::uint8_t controller;  // for 0xB0
    // (tick, value): controller value 0..127, or pitch bend -8192..8191 (0 = centre)
    std::vector<std::pair<std::int64_t, int>> points;
};

const std::vector<LibPhrase>& LibPhrases();

// Writes every phrase file into folder (which must exist); false when one cannot be written.
bool WriteLibPhrases(const std::string& folder);

} // namespace qvtools
