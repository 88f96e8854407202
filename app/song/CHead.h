// The header chunk of the program's song model: format, track count and division, as read from
// or to be written to "MThd". CSmf embeds one; its callers read and set the fields directly.
#pragma once

#include <cstdint>

class CHead {
public:
    virtual ~CHead() = default;

    std::uint16_t format = 0;
    // As read from the file; written back as stored (CSmf::SetFormat recounts it).
    std::uint16_t trackCount = 0;
    // Ticks per quarter note.
    std::uint16_t division = 480;
};
