// Small songs converted with one built-in script through the library interface, as the program
// converts a channel, for the song fixtures of the family rows (RuleFamilyHornSong_test.cpp,
// RuleFamilyVibratoSong_test.cpp, RuleFamilyGuitarBend_test.cpp). The fixtures compute what they expect from the formulas:
// ms(x) = x * bpm * 8 / 1000 engine ticks at 480 a quarter, u = 8192 / R per semitone; the
// converted song counts 960 a quarter, so engine ticks are doubled there.
#pragma once

#include "ArticulationReport.h"
#include "SmfBytes.h"

#include <cstdint>
#include <vector>

namespace scriptSong {

struct Note {
    std::uint32_t tick;
    std::uint8_t key;
    std::uint8_t velo;
    std::uint32_t dur;
};

// A format 0 song on channel 0 at 480 a quarter, 4/4, bpm.
qvtest::Bytes Song(const std::vector<Note>& notes, int bpm = 120);
// The first voice row naming script, -1 for none.
int RowOf(const char* script);
// Song converted on channel ch with script (its current text) for its first voice row,
// grouping time g engine ticks; the run must be quiet.
qvtest::Bytes ConvertChannel(const qvtest::Bytes& song, std::uint8_t ch, const char* script, int g = 240);
// Channel 0 of the notes' song converted with script, as ConvertChannel.
ChannelPart Convert(const std::vector<Note>& notes, const char* script, int g = 240, int bpm = 120);

// x milliseconds in engine ticks at bpm, truncated.
int Ms(int x, int bpm = 120);
// cents in raw pitch-bend units at range R, rounded half away from zero.
int Units(int cents, int range = 12);

// The bends and the CC11 events in [from, to], and a controller's value in force at tick.
std::vector<PartBend> BendsIn(const ChannelPart& p, std::uint32_t from, std::uint32_t to);
std::vector<PartControl> Cc11In(const ChannelPart& p, std::uint32_t from, std::uint32_t to);
int ControlAt(const ChannelPart& p, std::uint8_t cc, std::uint32_t tick, int fallback);

} // namespace scriptSong
