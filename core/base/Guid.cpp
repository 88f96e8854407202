/*
 * Converts a Guid to and from its braced text. Both directions put the most significant digits
 * first, so FromString reads back what ToString writes.
 */
#include "base/Guid.h"

#include <cstdio>

namespace qv {

std::string Guid::ToString() const
{
    // The text takes 38 characters and a terminating zero, which fits in 40.
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                  static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                  data4[5], data4[6], data4[7]);
    return buf;
}

static int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Guid::FromString(const std::string& text, Guid& out)
{
    static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    // The exact length keeps text[i + 1] below in range and fixes the digit count at 32, which
    // fills bytes exactly.
    if (text.size() != sizeof kShape - 1) return false;
    std::uint8_t bytes[16];
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] != 'X') {
            if (text[i] != kShape[i]) return false;
            continue;
        }
        // Each run of X has an even length, so a pair starting on an X never reaches into a dash
        // or brace.
        int hi = HexValue(text[i]);
        int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    Guid g;
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
              (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
    // Assigned only after the whole text has parsed, so a refused text leaves out as it was.
    out = g;
    return true;
}

} // namespace qv
