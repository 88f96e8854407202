// The range of tempos the song host and the editor bridge accept.
//
// Tempos are microseconds per quarter note. The host clamps every tempo it stores into this
// range, and the bridge clamps a tempo meta before it turns it into beats per minute, so a
// zero or tiny tempo from a song file never divides by zero or overflows.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kMinTempo = 200000;
inline constexpr std::uint32_t kMaxTempo = 15000000;

// tempo clamped to kMinTempo ... kMaxTempo.
constexpr std::uint32_t LimitTempo(std::uint32_t tempo)
{
    return tempo < kMinTempo ? kMinTempo : tempo > kMaxTempo ? kMaxTempo : tempo;
}
