// The fields of one song-model event read at once, and its payload copied out, for the walks of
// CSmf's analysis, preparation and drum passes.
#pragma once

#include "song/CEvnt.h"

#include <cstdint>
#include <vector>

struct EventFields {
    std::uint8_t kind = 0;
    std::uint8_t channel = 0;
    std::uint8_t metaType = 0;
    std::uint32_t time = 0;
    std::uint8_t data[4] = {0, 0, 0, 0};

    static EventFields Of(const CEvnt& event);
};

// The payload in a buffer sized from its length.
std::vector<std::uint8_t> PayloadOf(const CEvnt& event);

// A system-exclusive event (kind F0) that is an XG System On.
bool IsXgSystemOnEvent(const CEvnt& event);
