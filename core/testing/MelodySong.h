// Songs of generated notes, for tests that convert a song of some length as a program would.
//
// Header-only and free of the engine (on SmfBytes.h), so that a test program that only loads
// the library builds the same songs as one linked with it.
#pragma once

#include "SmfBytes.h"

#include <algorithm>
#include <cstdint>

namespace qvtest {

// A format-1 song at 480 ticks per quarter: a conductor track (a tempo, 4/4) and one track of
// `count` notes on channel `ch`, a line of steps and leaps with some rests, repeated notes,
// short graces and overlapping (joined) notes, drawn from `seed`: the same arguments give the
// same bytes.
inline Bytes MelodySong(int count, std::uint8_t ch, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 12345u;
    auto draw = [&state](std::uint32_t n) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % n;
    };
    constexpr std::uint32_t kLengths[] = {120, 240, 240, 240, 480, 480, 360, 960};
    TrackBytes track;
    track.Name(0, "Melody");
    struct Off {
        std::uint32_t tick;
        std::uint8_t key;
    };
    Off pending{0, 0};
    bool sounding = false;
    int key = 64;
    std::uint32_t tick = 480;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t step = draw(10);
        key += step < 6 ? static_cast<int>(draw(5)) - 2 : static_cast<int>(draw(13)) - 6;
        key = std::clamp(key, 45, 84);
        const std::uint32_t length = draw(12) == 0 ? 60 : kLengths[draw(8)];
        const bool joined = draw(6) == 0;  // the note sounds on into the next one
        const auto velocity = static_cast<std::uint8_t>(50 + draw(71));
        if (sounding && (pending.tick <= tick || pending.key == key)) {
            track.NoteOff(std::min(pending.tick, tick), ch, pending.key);
            sounding = false;
        }
        track.NoteOn(tick, ch, static_cast<std::uint8_t>(key), velocity);
        if (sounding) track.NoteOff(tick + 30, ch, pending.key);
        pending = {tick + length + (joined ? 60 : 0), static_cast<std::uint8_t>(key)};
        sounding = true;
        tick += length + (draw(8) == 0 ? 240 * (1 + draw(2)) : 0);
    }
    if (sounding) track.NoteOff(pending.tick, ch, pending.key);
    const std::uint32_t end = std::max(tick, pending.tick);
    track.End(end);
    TrackBytes conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).End(end);
    return SmfBytes().Header(1, 2, 480).Track(conductor).Track(track).Data();
}

} // namespace qvtest
