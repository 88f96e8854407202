// The engine's text type: a CP932 byte string with tokenizers and number conversions.
//
// Every reader of engine text (work-data text, expression-data text, rule-script lines, the
// error-dialog text, fingering texts) cuts its input into tokens with CExString, and every
// writer turns numbers into text with it. The usual idiom:
//
//     CExString line = ...;
//     CExString tok = line.GetToken(line, ":,(){}");   // line shrinks to what follows
//     std::int32_t v = tok.ToLong(tok, 10);           // accept v only when tok is empty now
//
// The class adds no data to qv::ByteString; a CExString can be passed wherever a ByteString
// reference is expected, which is how the "rest" of a token is handed back.
#pragma once

#include "base/ByteString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

class CExString : public qv::ByteString {
public:
    CExString() = default;
    // A null pointer (or a value below 0x10000, a resource number: there are none) gives "".
    CExString(const char* text);
    CExString(const char* text, std::size_t length) : qv::ByteString(text ? text : "", text ? length : 0) {}
    CExString(const qv::ByteString& text) : qv::ByteString(text) {}
    CExString(qv::ByteString&& text) noexcept : qv::ByteString(std::move(text)) {}
    CExString(const CExString&) = default;
    CExString(CExString&&) noexcept = default;
    ~CExString() = default;

    CExString& operator=(const CExString&) = default;
    CExString& operator=(CExString&&) noexcept = default;
    CExString& operator=(const char* text);
    CExString& operator=(const qv::ByteString& text);
    CExString& operator=(qv::ByteString&& text) noexcept;

    // Tokens. Each returns the token and writes what follows it to rest, which may be this
    // string itself. Delimiters before the token are skipped; the delimiter that ends the
    // token is the first byte of rest, except that rest is empty when that delimiter is the
    // last byte of the string.
    //
    // GetToken tests every byte on its own (the second byte of a two-byte character can split).
    CExString GetToken(qv::ByteString& rest, std::string_view delims) const;
    // As GetToken, but a two-byte character (lead byte 0x81-0x9F, 0xE0-0xFC and the byte after
    // it) is never a delimiter and never cut.
    CExString GetTokenMB(qv::ByteString& rest, std::string_view delims) const;
    // As GetToken, but a parenthesised group at the start is one token, returned without its
    // outer parentheses; *group (may be null) is 1 for a group, else 0.
    CExString GetTokenParen(qv::ByteString& rest, int* group, std::string_view delims) const;
    // The last token; rest is everything before it, the bounding delimiter included.
    CExString GetTokenReverse(qv::ByteString& rest, std::string_view delims) const;

    // Numbers from text, read as strtol / strtoul / strtod in the "C" locale with a 32-bit
    // long. rest receives the text after the number, or the whole string when none was read
    // (the value is then 0). A radix other than 0 or 2-36 reads nothing.
    std::int32_t ToLong(qv::ByteString& rest, int radix = 10) const;
    std::int32_t ToLong(int radix = 10) const;
    std::uint32_t ToULong(qv::ByteString& rest, int radix = 10) const;
    std::uint32_t ToULong(int radix = 10) const;
    double ToDouble(qv::ByteString& rest) const;
    double ToDouble() const;

    // Numbers to text; each replaces the whole string. Radix 2-36 (another radix gives "");
    // outside radix 10 a negative value is written as its unsigned 32-bit pattern; digits
    // above 9 are lower case.
    void SetLong(std::int32_t value, int radix = 10);
    void SetULong(std::uint32_t value, int radix = 10);
    // The value is cut to a signed 16-bit number first, then written as SetLong does.
    void SetShort(int value, int radix = 10);
    // Fixed-point text with trailing zeros removed, at least one decimal: 1.5 -> "1.5",
    // 100 -> "100.0", 0.05 -> "0.05". A value that rounds to nothing at that many decimals
    // gives "0.0"; a non-finite value leaves the string unchanged.
    void SetDouble(double value, int decimals);

    // Line clean-up, in place.
    void RemoveBlank();              // removes every space and tab
    void AssignWithoutBlank(std::string_view text);  // text with every space and tab removed
    void RemoveBlankOutsideQuote();  // removes tabs, and spaces outside double quotes
    void CutComment();               // keeps the text before the first ';'

    // Byte tests and case changes at one position. A negative position, or one at or past the
    // end, gives false / 0 and changes nothing.
    bool IsLower(int pos) const;
    bool IsUpper(int pos) const;
    bool IsAlpha(int pos) const;
    bool IsDigit(int pos) const;
    bool IsXDigit(int pos) const;  // 0-9 and A-F (upper case only)
    bool IsAlnum(int pos) const;
    bool IsAscii(int pos) const;
    bool IsCntrl(int pos) const;
    bool IsSpace(int pos) const;
    bool IsPrint(int pos) const;
    int SetLower(int pos);  // 1 when a letter was changed
    int SetUpper(int pos);

    // Removal of the first / last byte; nothing for an empty string. The Get forms write the
    // shortened text to out and leave out untouched for an empty string.
    void DeleteHead();
    void DeleteTail();
    void GetWithoutHead(qv::ByteString& out) const;
    void GetWithoutTail(qv::ByteString& out) const;

private:
    int ByteAt(int pos) const;  // -1 outside the string
};
