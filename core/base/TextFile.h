// Whole-file reads and writes for the engine's text and byte files.
//
// Text lines come back without their CR LF or LF ends; bytes are kept as they are (CP932).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"

#include <cstdint>
#include <vector>

namespace qv {

class TextFile {
public:
    // Appends the file's lines to out; false when the file cannot be opened.
    static bool ReadLines(const ByteString& path, StringList& out);
    static bool ReadLines(const ByteString& path, std::vector<ByteString>& out);
    // Writes the lines, each followed by CR LF; false when the file cannot be written.
    static bool WriteLines(const ByteString& path, const StringList& lines);

    static bool ReadBytes(const ByteString& path, std::vector<std::uint8_t>& out);
    static bool WriteBytes(const ByteString& path, const std::vector<std::uint8_t>& bytes);
};

} // namespace qv
