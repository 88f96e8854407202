// The song document's settings that its operations read: block naming, the tempo lock and
// the playback values that the document's reset sets (CQuorvelDoc::ResetSettings).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"

#include <cstdint>

struct DocSettings {
    std::int32_t blockNameCounter = 1;  // the next unnamed block is "Block<n>"
    qv::Position currentTrack = nullptr;
    qv::Position position1 = nullptr;
    qv::Position position2 = nullptr;
    std::int32_t editProtect = 0;
    std::int32_t tempoLock = 0;  // non-zero: tempo events are neither inserted nor removed
    std::int32_t useFixedTempo = 0;  // 0: the stored tempos are played
    std::uint32_t fixedTempo = 500000;
    double tempoFactor = 1.0;
    std::int32_t playback[6] = {500000, 500000, 500000, 2, 12, 1};
    qv::ByteString metronomeHigh = "MetroH";
    qv::ByteString metronomeLow = "MetroL";
};
