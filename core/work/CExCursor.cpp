/*
 * Splits text into tokens by a table of delimiter bytes and reads numbers from token views. Take
 * runs Scan over the unread tail, cuts out the token and moves the tail up to the delimiter that
 * ended it, so the next call skips that delimiter first. The number readers work on a token alone
 * and do not move the cursor.
 */
#include "work/CExCursor.h"

#include "base/Cp932.h"
#include "base/Numbers.h"

#include <cstring>
#include <string>

namespace {

// Reads a number at the start of token with read(text, &end) on a terminated copy of it.
template <class T, class Read>
T ReadNumber(std::string_view token, bool* whole, Read read)
{
    // A view has no terminator, but the readers take a C string. Tokens up to 63 bytes are copied
    // to the stack; from 64 bytes on there is no room for the zero, and a string holds the copy.
    char small[64];
    std::string large;
    const char* p = small;
    if (token.size() < sizeof small) {
        if (!token.empty()) std::memcpy(small, token.data(), token.size());
        small[token.size()] = '\0';
    } else {
        large.assign(token);
        p = large.c_str();
    }
    const char* end = p;
    const T v = read(p, &end);
    // Nothing was read, so just an empty token counts as wholly used; "abc" gives 0 with whole
    // false.
    if (end == nullptr || end == p) {
        *whole = token.empty();
        return T{};
    }
    *whole = static_cast<std::size_t>(end - p) == token.size();
    return v;
}

} // namespace

CExCursor::Span CExCursor::Scan(std::string_view text, const Delims& delims, bool multiByte)
{
    const std::size_t len = text.size();
    std::size_t i = 0;
    if (!multiByte) {
        while (i < len && delims.Has(text[i])) ++i;
        if (i == len) return {std::string_view::npos, len};
        const std::size_t begin = i;
        while (i < len && !delims.Has(text[i])) ++i;
        return {begin, i};
    }
    std::size_t begin = std::string_view::npos;
    while (i < len) {
        const char c = text[i];
        // Both bytes of a pair are stepped over untested, since a trail byte may equal an ASCII
        // delimiter such as a backslash. A lead byte that ends the text advances by one, so i
        // never passes len.
        if (multiByte && qv::Cp932::IsLeadByte(c)) {
            if (begin == std::string_view::npos) begin = i;
            i += (i + 1 < len) ? 2 : 1;
            continue;
        }
        if (delims.Has(c)) {
            if (begin != std::string_view::npos) break;
        } else if (begin == std::string_view::npos) {
            begin = i;
        }
        ++i;
    }
    return {begin, i};
}

std::string_view CExCursor::Take(const Delims& delims, bool multiByte)
{
    const Span span = Scan(m_rest, delims, multiByte);
    if (span.begin == std::string_view::npos) {
        m_rest = {};
        return {};
    }
    const std::string_view token = m_rest.substr(span.begin, span.end - span.begin);
    // With "," as delimiter, "a,b" leaves ",b", while "a," leaves nothing: its end is 1, and 1 + 1
    // is not below 2.
    m_rest = span.end + 1 < m_rest.size() ? m_rest.substr(span.end) : std::string_view{};
    return token;
}

void CExCursor::StoreRest(qv::ByteString& text) const
{
    // An empty rest may no longer point into text, so it is handled without pointer arithmetic.
    // Otherwise the distance is the count of bytes used up, which needs text unchanged since the
    // cursor was set on it.
    if (m_rest.empty())
        text.clear();
    else
        text.erase(0, static_cast<std::size_t>(m_rest.data() - text.data()));
}

std::int32_t CExCursor::ToLong(std::string_view token, bool* whole)
{
    // A sign and at most nine digits, nothing else: summed directly (no saturation can occur).
    const std::size_t sign = !token.empty() && (token[0] == '-' || token[0] == '+') ? 1 : 0;
    // Nine digits reach 999999999 at most, which fits 32 bits. A lone sign, or a token such as
    // "12x" that stops the loop early, falls through to the general reader.
    if (token.size() > sign && token.size() - sign <= 9) {
        std::int32_t v = 0;
        std::size_t i = sign;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') v = v * 10 + (token[i++] - '0');
        if (i == token.size()) {
            *whole = true;
            return sign && token[0] == '-' ? -v : v;
        }
    }
    return ReadNumber<std::int32_t>(token, whole,
                                    [](const char* p, const char** end) { return qv::Numbers::StrToL(p, end, 10); });
}

std::int32_t CExCursor::ToLong(std::string_view token, int radix, bool* whole)
{
    return ReadNumber<std::int32_t>(
        token, whole, [radix](const char* p, const char** end) { return qv::Numbers::StrToL(p, end, radix); });
}

double CExCursor::ToDouble(std::string_view token, bool* whole)
{
    return ReadNumber<double>(token, whole, [](const char* p, const char** end) { return qv::Numbers::StrToD(p, end); });
}
