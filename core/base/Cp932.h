// Code page 932 (Shift-JIS) services of the engine.
//
// Lead-byte tests for tokenizers, conversion between the host's wide text and the engine's
// byte strings (through iconv), and the multibyte comparison that ranks names character by
// character, a two-byte character compared as its 16-bit code.
#pragma once

#include "base/ByteString.h"

#include <string>

namespace qv {

class Cp932 {
public:
    // True for a byte that starts a two-byte character (0x81-0x9F, 0xE0-0xFC).
    static bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
    static bool IsLeadByte(char c) { return IsLeadByte(static_cast<unsigned char>(c)); }

    // Wide text to CP932; a character with no CP932 form becomes '?'.
    static ByteString FromWide(const std::wstring& text);
    // CP932 to wide text; a byte that starts no valid character becomes '?'.
    static std::wstring ToWide(const ByteString& text);
    // UTF-8 to CP932 and back (tests and diagnostics); unconvertible characters become '?'.
    static ByteString FromUtf8(const std::string& text);
    static std::string ToUtf8(const ByteString& text);

    // Multibyte comparison: negative, 0 or positive as a ranks before, with or after b.
    static int Compare(const char* a, const char* b);
    static int Compare(const ByteString& a, const ByteString& b) { return Compare(a.c_str(), b.c_str()); }
};

} // namespace qv
