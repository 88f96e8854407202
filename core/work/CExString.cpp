/*
 * Adds tokenizing, number conversion, blank removal and byte tests to the byte string. The
 * tokenizers and number readers leave this string alone and hand the unread text to rest, unless
 * the caller passes this string as rest, which then shrinks with each call. For that reason a
 * result is copied out, or an offset computed, before rest is written. The position tests all go
 * through ByteAt, which makes any position outside the string fail them.
 */
#include "work/CExString.h"

#include "base/Numbers.h"
#include "work/CExCursor.h"

#include <cmath>
#include <cstdint>

namespace {

using DelimSet = CExCursor::Delims;

// Line ends are not blanks here, so the blank-removing methods keep them.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// rest = s from pos on; rest may be s.
void TakeTail(const qv::ByteString& s, std::size_t pos, qv::ByteString& rest)
{
    // When both are one string the front is erased in place; pos may equal the length, which
    // leaves rest empty.
    if (&rest == &s)
        rest.erase(0, pos);
    else
        rest.assign(s, pos, qv::ByteString::npos);
}

// rest = the first count bytes of s; rest may be s.
void TakeHead(const qv::ByteString& s, std::size_t count, qv::ByteString& rest)
{
    if (&rest == &s)
        rest.resize(count);
    else
        rest.assign(s, 0, count);
}

bool RadixOk(int radix)
{
    // Radix 0 is let through for the reader to choose the base itself; 1 and anything above 36
    // have no digit set.
    return radix == 0 || (radix >= 2 && radix <= 36);
}

// Reads a number at the start of s with read(text, &end), a base-layer reader: the value, with
// the text after it in rest; 0 with all of s in rest when nothing was read. rest may be s.
template <class T, class Read>
T StringReadNumber(const qv::ByteString& s, qv::ByteString& rest, Read read)
{
    // The end pointer refers to the buffer of s, so it is turned into an offset before rest,
    // perhaps the same string, changes. "123abc" in radix 10 gives 123 and leaves "abc".
    const char* p = s.c_str();
    const char* end = p;
    const T v = read(p, &end);
    if (end == nullptr || end == p) {
        if (&rest != &s) rest = s;
        return T{};
    }
    TakeTail(s, static_cast<std::size_t>(end - p), rest);
    return v;
}

// StringReadNumber with an integer reader of the base layer; a radix other than 0 or 2-36 reads nothing.
template <class T>
T ReadInteger(const qv::ByteString& s, qv::ByteString& rest, int radix, T (*read)(const char*, const char**, int))
{
    // Refused before the reader is called, with the same outcome as text that holds no number: 0,
    // and everything left in rest.
    if (!RadixOk(radix)) {
        if (&rest != &s) rest = s;
        return 0;
    }
    return StringReadNumber<T>(s, rest, [read, radix](const char* p, const char** end) { return read(p, end, radix); });
}

qv::ByteString Digits(std::uint32_t value, int radix)
{
    // A radix without digits gives an empty string, so SetLong and SetULong then empty their
    // string.
    if (radix < 2 || radix > 36) return {};
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Radix 2 needs the most room, 32 digits for a 32-bit value, so 40 bytes suffice.
    char buf[40];
    int n = 0;
    const auto r = static_cast<std::uint32_t>(radix);
    // Digits come out lowest first and are reversed below: 26 in radix 16 stores 'a', then '1',
    // and returns "1a". Testing after the division lets 0 give "0".
    do {
        buf[n++] = kDigits[value % r];
        value /= r;
    } while (value != 0);
    qv::ByteString out;
    out.reserve(static_cast<std::size_t>(n) + 1);
    while (n > 0) out.push_back(buf[--n]);
    return out;
}

// The token [begin, end) of s ("" when begin is npos); rest is s from end on, or empty when
// end is the last byte or beyond. rest may be s.
CExString TakeToken(const qv::ByteString& s, std::size_t begin, std::size_t end, qv::ByteString& rest)
{
    if (begin == qv::ByteString::npos) {
        rest.clear();
        return {};
    }
    // Copied before rest is touched, because rest may be s and its change would destroy these
    // bytes.
    CExString token(s.data() + begin, end - begin);
    if (end + 1 < s.size())
        TakeTail(s, end, rest);
    else
        rest.clear();
    return token;
}

// Token rule shared by GetToken and GetTokenMB (CExCursor's scan).
CExString ScanToken(const qv::ByteString& s, qv::ByteString& rest, std::string_view delimText, bool multiByte)
{
    const CExCursor::Span span = CExCursor::Scan(s, DelimSet(delimText), multiByte);
    return TakeToken(s, span.begin, span.end, rest);
}

} // namespace

CExString::CExString(const char* text)
{
    // Null and other pointer values below 0x10000 are never read; the string stays empty.
    if (reinterpret_cast<std::uintptr_t>(text) >= 0x10000) assign(text);
}

CExString& CExString::operator=(const char* text)
{
    // The same small values are not read here either, but the old content has to be cleared.
    if (reinterpret_cast<std::uintptr_t>(text) >= 0x10000)
        assign(text);
    else
        clear();
    return *this;
}

CExString& CExString::operator=(const qv::ByteString& text)
{
    assign(text);
    return *this;
}

CExString& CExString::operator=(qv::ByteString&& text) noexcept
{
    // The base operator is named in full, since a plain assignment of the moved string would call
    // this operator again.
    qv::ByteString::operator=(std::move(text));
    return *this;
}

CExString CExString::GetToken(qv::ByteString& rest, std::string_view delims) const
{
    return ScanToken(*this, rest, delims, false);
}

CExString CExString::GetTokenMB(qv::ByteString& rest, std::string_view delims) const
{
    return ScanToken(*this, rest, delims, true);
}

// Gives either an ordinary token or the inside of a parenthesized group, whichever starts first.
// Parentheses count until an ordinary token has begun; after that they are plain bytes, so
// "f(x),y" with "," gives "f(x)" and group 0.
CExString CExString::GetTokenParen(qv::ByteString& rest, int* group, std::string_view delimText) const
{
    const DelimSet delims(delimText);
    const qv::ByteString& s = *this;
    const std::size_t len = s.size();
    const std::size_t none = qv::ByteString::npos;
    int inGroup = 0;
    int depth = 0;
    std::size_t groupStart = none;  // index of the opening parenthesis
    std::size_t groupEnd = none;    // index of the closing parenthesis
    std::size_t begin = none;       // first byte of an ordinary token
    std::size_t i = 0;
    for (; i < len; ++i) {
        const char c = s[i];
        if (begin == none) {
            if (c == '(') {
                // The outermost parenthesis alone marks the start; inner ones just raise the
                // depth. "(a(b)c),d" runs through depths 1, 2, 1, 0 and gives "a(b)c", leaving
                // ",d".
                if (depth++ == 0) {
                    groupStart = i;
                    inGroup = 1;
                }
                continue;
            }
            // Without an open group a closing parenthesis is not special and goes on to the
            // delimiter test, where it may begin a token.
            if (c == ')' && depth > 0) {
                if (--depth == 0) {
                    groupEnd = i;
                    break;
                }
                continue;
            }
            // Inside a group delimiters are content, so commas do not split it.
            if (inGroup) continue;
            if (!delims.Has(c)) begin = i;
            continue;
        }
        if (delims.Has(c)) break;
    }
    if (group) *group = inGroup;

    if (inGroup) {
        // An unclosed group runs to the end of the text: "(ab" gives "ab" and leaves nothing.
        if (groupEnd == none) {
            CExString token(s.substr(groupStart + 1));  // before rest, which may be this string
            rest.clear();
            return token;
        }
        // "()" gives an empty token with group set to 1, which tells it apart from having no token
        // at all.
        CExString token(s.data() + groupStart + 1, groupEnd - groupStart - 1);
        // The closing parenthesis is dropped, unlike the delimiter after an ordinary token, which
        // stays at the front of rest.
        TakeTail(s, groupEnd + 1, rest);
        return token;
    }
    // If the loop ran out, i is the length and TakeToken empties rest.
    return TakeToken(s, begin, i, rest);
}

// Takes the last token by walking back from the end. "a,b," with "," skips the final comma, gives
// "b" and leaves "a,"; the comma left behind is skipped by the next call.
CExString CExString::GetTokenReverse(qv::ByteString& rest, std::string_view delimText) const
{
    const DelimSet delims(delimText);
    const qv::ByteString& s = *this;
    std::size_t end = s.size();  // one past the token's last byte
    while (end > 0 && delims.Has(s[end - 1])) --end;
    if (end == 0) {
        rest.clear();
        return {};
    }
    std::size_t begin = end - 1;
    while (begin > 0 && !delims.Has(s[begin - 1])) --begin;
    CExString token(s.data() + begin, end - begin);
    TakeHead(s, begin, rest);
    return token;
}

std::int32_t CExString::ToLong(qv::ByteString& rest, int radix) const
{
    return ReadInteger(*this, rest, radix, &qv::Numbers::StrToL);
}

std::int32_t CExString::ToLong(int radix) const
{
    qv::ByteString rest;
    return ToLong(rest, radix);
}

std::uint32_t CExString::ToULong(qv::ByteString& rest, int radix) const
{
    return ReadInteger(*this, rest, radix, &qv::Numbers::StrToUL);
}

std::uint32_t CExString::ToULong(int radix) const
{
    qv::ByteString rest;
    return ToULong(rest, radix);
}

double CExString::ToDouble(qv::ByteString& rest) const
{
    return StringReadNumber<double>(*this, rest, [](const char* p, const char** end) { return qv::Numbers::StrToD(p, end); });
}

double CExString::ToDouble() const
{
    qv::ByteString rest;
    return ToDouble(rest);
}

void CExString::SetLong(std::int32_t value, int radix)
{
    // Only radix 10 writes a minus sign. Negating in unsigned arithmetic also covers the lowest
    // value, -2147483648, whose positive form does not fit a signed 32-bit integer.
    if (radix == 10 && value < 0) {
        qv::ByteString digits = Digits(0u - static_cast<std::uint32_t>(value), 10);
        assign(1, '-');
        append(digits);
        return;
    }
    // In other radixes a negative value shows its 32-bit pattern: -1 in radix 16 is "ffffffff".
    assign(Digits(static_cast<std::uint32_t>(value), radix));
}

void CExString::SetULong(std::uint32_t value, int radix)
{
    assign(Digits(value, radix));
}

void CExString::SetShort(int value, int radix)
{
    // Keeps the low 16 bits as a signed number, so 40000 becomes -25536; the sign is then widened
    // to 32 bits.
    SetLong(static_cast<std::int16_t>(value), radix);
}

void CExString::SetDouble(double value, int decimals)
{
    // Infinity and NaN leave the old content in place.
    if (!std::isfinite(value)) return;
    if (decimals < 0) decimals = 0;
    if (decimals > 340) decimals = 340;

    // Digit string, sign and decimal-point position as fcvt gives them.
    const bool negative = value < 0.0;
    const qv::ByteString fixed = qv::Numbers::FormatFixed(std::fabs(value), decimals);
    const std::size_t point = fixed.find('.');
    const qv::ByteString intPart = point == qv::ByteString::npos ? fixed : fixed.substr(0, point);
    qv::ByteString digits = intPart + (point == qv::ByteString::npos ? "" : fixed.substr(point + 1));
    int decpt = static_cast<int>(intPart.size());
    // Leading zeros are moved from the digits into decpt. 0.05 at two decimals starts as digits
    // "005" with decpt 1 and becomes "5" with decpt -1. Zero itself skips this, as all of its
    // digits would go.
    if (value != 0.0) {
        std::size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0') ++lead;
        digits.erase(0, lead);
        decpt -= static_cast<int>(lead);
    }
    // Reached by a nonzero value that rounds to nothing, such as 0.001 at two decimals; a negative
    // one loses its sign too.
    if (digits.empty()) {
        // Nothing left at this many decimals: still a number that reads back.
        assign("0.0");
        return;
    }

    qv::ByteString whole;
    qv::ByteString fraction;
    // A decpt of -1 puts one zero back before the digits, so "5" becomes the fraction "05". With
    // 12.5 at two decimals, "1250" and decpt 2 split into "12" and "50".
    if (decpt <= 0) {
        whole.assign(1, '0');
        fraction = qv::ByteString(static_cast<std::size_t>(-decpt), '0') + digits;
    } else {
        whole = digits.substr(0, static_cast<std::size_t>(decpt));
        fraction = digits.substr(static_cast<std::size_t>(decpt));
    }
    // Trailing zeros go, but one fraction digit stays: "50" becomes "5" and "00" becomes "0". With
    // no decimals the fraction is empty and gets a "0", so 3 is written "3.0".
    std::size_t keep = fraction.size();
    while (keep > 1 && fraction[keep - 1] == '0') --keep;
    fraction.resize(keep);
    if (fraction.empty()) fraction.assign(1, '0');
    assign((negative ? "-" : "") + whole + "." + fraction);
}

void CExString::RemoveBlank()
{
    std::erase_if(static_cast<qv::ByteString&>(*this), IsBlank);
}

void CExString::AssignWithoutBlank(std::string_view text)
{
    // Sized for the case without blanks, so writing through out cannot overrun; the last resize
    // cuts the surplus. "a b" takes three bytes first and ends with two.
    resize(text.size());  // keeps the capacity of an earlier line
    char* out = data();
    for (const char c : text)
        if (!IsBlank(c)) *out++ = c;
    resize(static_cast<std::size_t>(out - data()));
}

void CExString::RemoveBlankOutsideQuote()
{
    bool quoted = false;
    // The state is captured by reference because the algorithm may copy the predicate. Tabs go
    // even inside quotes, the quote marks stay, and after an unpaired quote spaces are kept to the
    // end.
    std::erase_if(static_cast<qv::ByteString&>(*this), [&quoted](char c) {
        if (c == '"') quoted = !quoted;
        return c == '\t' || (c == ' ' && !quoted);
    });
}

void CExString::CutComment()
{
    // The first semicolon cuts, even one inside quotes.
    const std::size_t semi = find(';');
    if (semi != npos) resize(semi);
}

int CExString::ByteAt(int pos) const
{
    if (pos < 0 || static_cast<std::size_t>(pos) >= size()) return -1;
    // The unsigned cast maps high bytes to 128-255, so none can be mistaken for the -1 that means
    // outside the string.
    return static_cast<unsigned char>((*this)[static_cast<std::size_t>(pos)]);
}

bool CExString::IsLower(int pos) const
{
    const int c = ByteAt(pos);
    return c >= 'a' && c <= 'z';
}

bool CExString::IsUpper(int pos) const
{
    const int c = ByteAt(pos);
    return c >= 'A' && c <= 'Z';
}

bool CExString::IsAlpha(int pos) const { return IsLower(pos) || IsUpper(pos); }

bool CExString::IsDigit(int pos) const
{
    const int c = ByteAt(pos);
    return c >= '0' && c <= '9';
}

// Letters count in capitals only: 'B' passes, 'b' does not.
bool CExString::IsXDigit(int pos) const
{
    const int c = ByteAt(pos);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool CExString::IsAlnum(int pos) const { return IsAlpha(pos) || IsDigit(pos); }

bool CExString::IsAscii(int pos) const
{
    const int c = ByteAt(pos);
    // The lower bound is needed to reject -1, which would otherwise pass as below 0x80.
    return c >= 0 && c < 0x80;
}

bool CExString::IsCntrl(int pos) const
{
    const int c = ByteAt(pos);
    return (c >= 0 && c <= 0x1F) || c == 0x7F;
}

bool CExString::IsSpace(int pos) const
{
    const int c = ByteAt(pos);
    // The range 0x09 to 0x0D covers tab, line feed, vertical tab, form feed and carriage return.
    return (c >= 0x09 && c <= 0x0D) || c == ' ';
}

bool CExString::IsPrint(int pos) const
{
    const int c = ByteAt(pos);
    return c >= 0x20 && c <= 0x7E;
}

int CExString::SetLower(int pos)
{
    // Also catches a position outside the string, so the write below has a valid index; the result
    // is 1 just when a byte changed.
    if (!IsUpper(pos)) return 0;
    (*this)[static_cast<std::size_t>(pos)] = static_cast<char>((*this)[static_cast<std::size_t>(pos)] - 'A' + 'a');
    return 1;
}

int CExString::SetUpper(int pos)
{
    if (!IsLower(pos)) return 0;
    (*this)[static_cast<std::size_t>(pos)] = static_cast<char>((*this)[static_cast<std::size_t>(pos)] - 'a' + 'A');
    return 1;
}

void CExString::DeleteHead()
{
    if (!empty()) erase(0, 1);
}

void CExString::DeleteTail()
{
    // pop_back on an empty string is undefined, hence the test.
    if (!empty()) pop_back();
}

void CExString::GetWithoutHead(qv::ByteString& out) const
{
    // An empty string leaves out as it was instead of clearing it. substr builds a new string
    // first, so out may be this string.
    if (!empty()) out = substr(1);
}

void CExString::GetWithoutTail(qv::ByteString& out) const
{
    if (!empty()) out = substr(0, size() - 1);
}
