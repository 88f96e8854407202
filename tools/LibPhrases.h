// The template phrase files of the library folder, as data.
//
// Short format-0 files at 480 ticks per quarter note and tempo 120 whose shapes the template-file
// expressions paste onto notes. Five are looked for at start-up: the expression glide
// "GlisDn.mid" (controller 11 from the centre 64 falling concave to 0, read centred), the pitch
// fall "Sdn5nt.mid" (five semitone steps down, accelerating, at bend range 12) and the vibratos
// "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid" (one quarter of sine cycles at bend range 2,
// 0 at both ends so a repeat loops). Four more serve the note-pattern expressions and a shake and
// are optional: "trm16.mid" (tremolo figure), "rasg.mid" (60/67 stroke pairs), "shake.mid" and
// "turn.mid" (keys 59/60/62). MakeLibPhrases writes them into data/Lib; the tests write them
// again and compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvtools {

// One event of a phrase file.
struct LibEvent {
    std::int64_t tick = 0;
    std::uint8_t status = 0;  // 0x90 note, 0xB0 controller, 0xE0 pitch bend, 0xFF text (meta type 1)
    std::uint8_t key = 0;     // note key or controller number
    int value = 0;            // velocity, controller value 0..127 or pitch bend -8192..8191 (0 = centre)
    std::int64_t gate = 0;    // notes
    const char* text = nullptr;  // text events ("EOD")
};

struct LibPhrase {
    const char* name;
    bool checked;                  // one of the five files the program looks for at start-up
    std::vector<LibEvent> events;  // in time order; the file ends at the last one
};

const std::vector<LibPhrase>& LibPhrases();

// Writes every phrase file into folder (which must exist); false when one cannot be written.
bool WriteLibPhrases(const std::string& folder);

} // namespace qvtools
