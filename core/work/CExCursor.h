// A read position in engine text: takes tokens and numbers off the front of a text it does not
// own, by the rules of CExString's tokenizers and number readers, without copying.
//
// The load manager's expression-line reader (CArticExpArgs) and the rule loop's hand-over of
// expression lines read with it. CExString's tokenizers use its scan and delimiter sets, so both
// keep one rule. A token is a view into the text and lives as long as the text.
#pragma once

#include "base/ByteString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

class CExCursor {
public:
    // A delimiter set as a table of the 256 byte values; a fixed set can be built at compile time.
    class Delims {
    public:
        constexpr explicit Delims(std::string_view delims)
        {
            for (const char c : delims) m_has[static_cast<unsigned char>(c)] = true;
        }
        constexpr bool Has(char c) const { return m_has[static_cast<unsigned char>(c)]; }

    private:
        bool m_has[256] = {};
    };

    // Where a token lies in a text: [begin, end); begin is npos when the text holds none.
    struct Span {
        std::size_t begin;
        std::size_t end;
    };

    CExCursor() = default;
    explicit CExCursor(std::string_view text) : m_rest(text) {}

    std::string_view Rest() const { return m_rest; }
    bool empty() const { return m_rest.empty(); }
    // The first byte of what is left; only when something is.
    char Front() const { return m_rest.front(); }
    // Drops count bytes (at most what is left) off the front.
    void Skip(std::size_t count) { m_rest.remove_prefix(count < m_rest.size() ? count : m_rest.size()); }

    // The next token, as CExString::GetToken gives it with the string as its own rest: the
    // token begins at the first byte that is no delimiter and ends before the next delimiter;
    // what is left starts at that delimiter, or is empty when the delimiter is the last byte.
    std::string_view Token(const Delims& delims) { return Take(delims, false); }
    // As Token, but a two-byte character is never a delimiter and never cut (GetTokenMB).
    std::string_view TokenMB(const Delims& delims) { return Take(delims, true); }

    // text = what is left, when the cursor reads text itself (what is left is a tail of it).
    void StoreRest(qv::ByteString& text) const;

    // The token rule shared with CExString.
    static Span Scan(std::string_view text, const Delims& delims, bool multiByte);

    // Numbers at the start of token, as CExString::ToLong (radix 10) and ToDouble read them: the
    // value (0 when nothing was read); *whole is true when nothing is left after it (an empty
    // token reads as 0 with nothing left).
    static std::int32_t ToLong(std::string_view token, bool* whole);
    // As ToLong in a radix as CExString::ToLong takes it (0: by the C prefix).
    static std::int32_t ToLong(std::string_view token, int radix, bool* whole);
    static double ToDouble(std::string_view token, bool* whole);

private:
    std::string_view Take(const Delims& delims, bool multiByte);

    std::string_view m_rest;
};
