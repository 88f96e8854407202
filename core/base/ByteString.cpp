/*
 * Implements the formatting, substring, search and trimming helpers on top of std::string. Signed
 * arguments from callers are brought into range before they reach the string's own unsigned
 * positions, where a negative number would turn into a huge one.
 */
#include "base/ByteString.h"

#include "base/Numbers.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

namespace qv {

ByteString Format(const char* format, ...)
{
    // Switches the locale of the calling thread only; the old one is put back before returning, so
    // the caller's own formatting is unaffected.
    locale_t old = uselocale(Numbers::CLocale());
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so a second pass needs its own copy.
    va_list copy;
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    ByteString out;
    // n leaves out the terminating zero: 255 characters still fit in the 256 bytes, 256 need the
    // second pass. A negative n, a formatting error, gives an empty string.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.assign(small, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        // One byte more for the zero that vsnprintf writes, cut off again afterwards.
        out.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    uselocale(old);
    return out;
}

// Brings v into 0..limit, which keeps substr from throwing on a start past the end.
static std::size_t Clamp(int v, std::size_t limit)
{
    if (v <= 0) return 0;
    return static_cast<std::size_t>(v) > limit ? limit : static_cast<std::size_t>(v);
}

ByteString IntText(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator; the returned end gives the length.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return ByteString(text, end);
}

void AppendIntText(ByteString& out, long long value)
{
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

ByteString Left(const ByteString& s, int count)
{
    return s.substr(0, Clamp(count, s.size()));
}

ByteString Right(const ByteString& s, int count)
{
    std::size_t n = Clamp(count, s.size());
    return s.substr(s.size() - n);
}

ByteString Mid(const ByteString& s, int first)
{
    return s.substr(Clamp(first, s.size()));
}

ByteString Mid(const ByteString& s, int first, int count)
{
    std::size_t f = Clamp(first, s.size());
    // The limit is what remains after f: for "abcdef" with first 5 and count 9, f is 5 and one
    // character is returned.
    return s.substr(f, Clamp(count, s.size() - f));
}

int Find(const ByteString& s, char c, int start)
{
    if (start < 0) start = 0;
    std::size_t p = s.find(c, static_cast<std::size_t>(start));
    return p == ByteString::npos ? -1 : static_cast<int>(p);
}

int Find(const ByteString& s, const ByteString& sub, int start)
{
    if (start < 0) start = 0;
    if (static_cast<std::size_t>(start) > s.size()) return -1;
    std::size_t p = s.find(sub, static_cast<std::size_t>(start));
    return p == ByteString::npos ? -1 : static_cast<int>(p);
}

static bool IsWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

ByteString TrimLeft(const ByteString& s)
{
    std::size_t i = 0;
    while (i < s.size() && IsWhite(s[i])) ++i;
    return s.substr(i);
}

ByteString TrimRight(const ByteString& s)
{
    std::size_t n = s.size();
    while (n > 0 && IsWhite(s[n - 1])) --n;
    return s.substr(0, n);
}

ByteString Trim(const ByteString& s)
{
    return TrimLeft(TrimRight(s));
}

int Replace(ByteString& s, const ByteString& from, const ByteString& to)
{
    // An empty from would match at every position and the loop would never end.
    if (from.empty()) return 0;
    int count = 0;
    std::size_t p = 0;
    while ((p = s.find(from, p)) != ByteString::npos) {
        s.replace(p, from.size(), to);
        // Steps over the inserted text, so replacing "a" by "aa" does not match its own output
        // again.
        p += to.size();
        ++count;
    }
    return count;
}

} // namespace qv
