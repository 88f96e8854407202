/*
 * Converts text between code page 932, wide strings and UTF-8 through one shared iconv loop, and
 * compares code page 932 strings character by character. Input that cannot be converted never
 * stops a conversion: a question mark takes its place and the loop goes on behind it.
 */
#include "base/Cp932.h"

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

namespace qv {

namespace {

// Converts with iconv; each input unit that cannot be converted (or is malformed) becomes
// the replacement bytes and the conversion goes on after it.
std::string Convert(const char* to, const char* from, const char* in, std::size_t inLen,
                    std::size_t unit, const std::string& replacement)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // When iconv does not offer the conversion, the result is an empty string.
    if (cd == reinterpret_cast<iconv_t>(-1)) return out;
    std::vector<char> buf(inLen * 4 + 16);
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = inLen;
    while (inLeft > 0) {
        char* outPtr = buf.data();
        std::size_t outLeft = buf.size();
        std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Appended before the result is examined, because iconv may have converted part of the
        // input before it stopped. It has also moved inPtr and inLeft, so the next turn resumes
        // there.
        out.append(buf.data(), static_cast<std::size_t>(outPtr - buf.data()));
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: replace one unit and go on.
        out += replacement;
        // A cut-off tail can be shorter than one unit; the smaller count keeps inLeft from
        // wrapping below zero.
        std::size_t skip = unit < inLeft ? unit : inLeft;
        inPtr += skip;
        inLeft -= skip;
    }
    char* outPtr = buf.data();
    std::size_t outLeft = buf.size();
    // A call without input makes iconv write out whatever its conversion state still holds.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf.data(), static_cast<std::size_t>(outPtr - buf.data()));
    iconv_close(cd);
    return out;
}

// The output of ToWide's conversion is raw wchar_t bytes, so the question mark must be a whole
// wchar_t; a single byte would shift everything after it.
std::string WideReplacement()
{
    wchar_t q = L'?';
    return std::string(reinterpret_cast<const char*>(&q), sizeof q);
}

} // namespace

ByteString Cp932::FromWide(const std::wstring& text)
{
    return Convert("CP932", "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(wchar_t), sizeof(wchar_t), "?");
}

std::wstring Cp932::ToWide(const ByteString& text)
{
    std::string bytes = Convert("WCHAR_T", "CP932", text.data(), text.size(), 1, WideReplacement());
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

ByteString Cp932::FromUtf8(const std::string& text)
{
    // Skipping goes byte by byte, so a three-byte character that code page 932 lacks leaves three
    // question marks.
    return Convert("CP932", "UTF-8", text.data(), text.size(), 1, "?");
}

std::string Cp932::ToUtf8(const ByteString& text)
{
    return Convert("UTF-8", "CP932", text.data(), text.size(), 1, "?");
}

namespace {

// Next character code: a two-byte character as lead * 256 + trail, else the byte; 0 at the end.
unsigned NextCode(const unsigned char*& p)
{
    unsigned c = *p;
    if (c == 0) return 0;
    ++p;
    // A lead byte right before the terminator counts as a single byte, so p never steps past the
    // end.
    if (Cp932::IsLeadByte(static_cast<unsigned char>(c)) && *p != 0) {
        c = (c << 8) | *p;
        ++p;
    }
    return c;
}

} // namespace

// Orders by character code, so any two-byte character ranks above any single byte: 0xB1 comes
// before 0x82 0xA0 (0x82A0), where a plain byte comparison says the opposite. A string that is a
// prefix of the other comes first, since its end yields 0.
int Cp932::Compare(const char* a, const char* b)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        unsigned ca = NextCode(pa);
        unsigned cb = NextCode(pb);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

} // namespace qv
