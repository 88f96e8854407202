// Fuzz inputs as text lines: one line per '\n' (a last line without one counts too).
#pragma once

#include "base/List.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qvtest {

inline qv::StringList SplitLines(const std::uint8_t* data, std::size_t size)
{
    qv::StringList lines;
    std::string line;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n') {
            lines.AddTail(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.AddTail(line);
    return lines;
}

} // namespace qvtest
