// What a song plays on one MIDI channel: nine bytes filled by the song scan, stored by the
// conversion context in the channel's record and preset by the main window before the scan.
#pragma once

#include <cstdint>

struct ChannelVoiceRecord {
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    std::uint8_t severalPrograms = 0; // 1 when the voice (or XG part mode) changes after the first note
    std::uint8_t noNote = 0;          // 1 while the channel has had no note-on
    std::uint8_t vexaVoiceBank = 0;   // 1 when bank MSB 8 was met at a program event
    std::uint8_t noteBelow36 = 0;
    std::uint8_t noteBelow24 = 0;
    std::uint8_t partMode = 0;        // XG part mode of the receiving part
};

static_assert(sizeof(ChannelVoiceRecord) == 9);
