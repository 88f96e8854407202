/*
 * Runs the engine's text class through tables of inputs with their expected results, and checks
 * its cursor counterpart on much of the same input. Tokenizer tables go through one shared helper,
 * which reads a row into a separate rest, then with the string as its own rest, and then through
 * the cursor where one is given. The number tests follow the same pattern: the value and the
 * unread text are compared together, since callers accept a number by looking at what is left. The
 * remaining tests cover number formatting, line clean-up, single positions and the edges of the
 * string. Targets usually start with leftover text, so a result that was not written shows up as a
 * failure.
 */
#include "work/CExString.h"

#include "work/CExCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

using qv::ByteString;

namespace {

// Both parentheses are in this set, so a '(' after other bytes ends the token: "ab(c)" reads as
// "ab" with "(c)" left. With "+" alone as the set, the same text stays one token.
const char kArith[] = ":+-*/,(){}";

// One row of a tokenizer table. rest is the full text expected afterwards, including the delimiter
// that ended the token. The comment-cutting test borrows the type and leaves delims and rest
// empty.
struct TokenCase {
    const char* text;
    const char* delims;
    const char* token;
    const char* rest;
};

using Tokenizer = CExString (CExString::*)(ByteString&, std::string_view) const;
using CursorTokenizer = std::string_view (CExCursor::*)(const CExCursor::Delims&);

// Each case read with tokenize into a rest that held other text before, and again with the
// string as its own rest (the reading idiom, which shortens the string in place); then with
// the cursor's tokenizer (when there is one), which must give the same token and leave the
// same rest.
template <std::size_t N>
void ExpectTokens(Tokenizer tokenize, CursorTokenizer cursorTokenize, const TokenCase (&cases)[N])
{
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.text);
        const CExString s(c.text);
        // The starting text makes a tokenizer that forgets to write an empty rest fail on rows
        // such as "abc,".
        ByteString rest = "untouched";
        EXPECT_EQ((s.*tokenize)(rest, c.delims), c.token);
        EXPECT_EQ(rest, c.rest);
        // Source and output are one object here, so the token has to be taken before rest is
        // overwritten: "abc,d" must return "abc" while own becomes ",d".
        CExString own(c.text);
        EXPECT_EQ((own.*tokenize)(own, c.delims), c.token);
        EXPECT_EQ(own, c.rest);

        // Tables for a tokenizer without a cursor form pass null and stop here.
        if (!cursorTokenize) continue;
        CExString read(c.text);
        CExCursor cursor(read);
        EXPECT_EQ((cursor.*cursorTokenize)(CExCursor::Delims(c.delims)), c.token);
        EXPECT_EQ(cursor.Rest(), c.rest);
        // The cursor was built over read, and StoreRest now writes into that same string. The
        // token and Rest are compared first because views into the old text cannot be relied on
        // after this call.
        cursor.StoreRest(read);
        EXPECT_EQ(read, c.rest);
    }
}

} // namespace

TEST(CExString, GetTokenCases)
{
    // The rows pin down the rest rules: "abc,d" keeps its comma in rest, "abc," drops it because
    // it is the last byte, and "abc,,d" keeps both commas because the next read will skip them. An
    // empty delimiter set returns the whole text.
    const TokenCase cases[] = {
        {"", ",", "", ""},
        {",,,", ",", "", ""},
        {"abc,d", ",", "abc", ",d"},
        {"abc,", ",", "abc", ""},
        {",,abc", ",", "abc", ""},
        {"abc,,d", ",", "abc", ",,d"},
        {"w12:3", ":,(){}", "w12", ":3"},
        {"w12:", ":,(){}", "w12", ""},
        {"abc", "", "abc", ""},
        {"a/b", "/", "a", "/b"},
        // 0x81 0x5B is a two-byte character whose second byte is '['.
        {"\x81\x5B" "x[y", "[", "\x81", "[x[y"},
        // Each byte of a two-byte delimiter counts on its own.
        {"a\x81\x5B" "b", "\x81\x5B", "a", "\x81[b"},
        // Texts longer than a short-string buffer.
        {"::CArticExpDebugLongName:1{:w12345678,:w23456789}", ":{", "CArticExpDebugLongName", ":1{:w12345678,:w23456789}"},
    };
    ExpectTokens(&CExString::GetToken, &CExCursor::Token, cases);
}

TEST(CExString, GetTokenMBKeepsTwoByteCharactersWhole)
{
    // The first row uses the same bytes as the table above with a different result: 0x81 takes
    // 0x5B along as its second byte, x follows, and the single '[' after it ends the token. In the
    // fifth row the delimiter bytes occur in the text only as one two-byte character, so nothing
    // splits.
    const TokenCase cases[] = {
        {"\x81\x5B" "x[y", "[", "\x81\x5B" "x", "[y"},
        {"\x81\x5B", "[", "\x81\x5B", ""},
        {"[[\x81\x5B", "[", "\x81\x5B", ""},
        {",,\x93\xE0,x", ",", "\x93\xE0", ",x"},
        {"a\x81\x5B" "b", "\x81\x5B", "a\x81\x5B" "b", ""},
        // A lone lead byte at the end is a character by itself.
        {"ab\x81", ",", "ab\x81", ""},
        {",\x81", ",", "\x81", ""},
        // Half-width katakana are single bytes.
        {"\xB1\xB2,\xB3", ",", "\xB1\xB2", ",\xB3"},
        {"abc,", ",", "abc", ""},
        {"", ",", "", ""},
    };
    ExpectTokens(&CExString::GetTokenMB, &CExCursor::TokenMB, cases);
}

TEST(CExString, ReadingIdiomWithTheStringAsItsOwnRest)
{
    // After "3" the string is ",,x:-4"; the next call skips both commas and returns "x", so
    // doubled delimiters give no empty token. The loop ends because the last token leaves an empty
    // string. Dropping a final delimiter serves the same end: otherwise a trailing ',' would cost
    // one more pass with an empty token.
    CExString line = "w12:3,,x:-4";
    std::vector<ByteString> tokens;
    while (!line.empty()) tokens.push_back(line.GetToken(line, ":,"));
    EXPECT_EQ(tokens, (std::vector<ByteString>{"w12", "3", "x", "-4"}));

    // The cursor reads the same without shortening its text; Skip stops at the end.
    const ByteString text = "w12:3,,x:-4";
    CExCursor cursor(text);
    std::vector<ByteString> viewed;
    while (!cursor.empty()) viewed.emplace_back(cursor.Token(CExCursor::Delims(":,")));
    EXPECT_EQ(viewed, tokens);
    EXPECT_EQ(text, "w12:3,,x:-4");
    // The loop above used up the first cursor, so a new one is needed. Skipping 4 bytes passes
    // "w12:" and lands on '3'; seven bytes remain then, and skipping 100 must stop at the end.
    cursor = CExCursor(text);
    cursor.Skip(4);
    EXPECT_EQ(cursor.Front(), '3');
    cursor.Skip(100);
    EXPECT_TRUE(cursor.empty());

    CExString tok = "-4";
    // An empty tok after the call is the sign that the whole token was a number. "4x" also yields
    // 4, but the "x" left behind tells the caller to reject it.
    EXPECT_EQ(tok.ToLong(tok, 10), -4);
    EXPECT_TRUE(tok.empty());
    tok = "4x";
    EXPECT_EQ(tok.ToLong(tok, 10), 4);
    EXPECT_EQ(tok, "x");
}

TEST(CExString, GetTokenParenCases)
{
    struct Case {
        const char* text;
        const char* delims;
        const char* token;
        int group;
        const char* rest;
    };
    // Nested pairs must balance: in "(a+(b*c))*d" the first ')' closes the inner pair and the
    // second ends the group, leaving "*d". In "((a)+b" the outer pair stays open, so the text
    // after the first '(' is the token. Delimiters inside a group do not split, as "(a,b),c"
    // shows, and leading delimiters are skipped before the group test, as "  (a)b" shows.
    const Case cases[] = {
        {"(a+(b*c))*d", kArith, "a+(b*c)", 1, "*d"},
        {"((x))", kArith, "(x)", 1, ""},
        {"(x", kArith, "x", 1, ""},
        {"(5", kArith, "5", 1, ""},
        {"((a)+b", kArith, "(a)+b", 1, ""},
        {"ab(c)", "+", "ab(c)", 0, ""},
        {"ab(c)", kArith, "ab", 0, "(c)"},
        {"(a,b),c", ",", "a,b", 1, ",c"},
        {"  (a)b", " ", "a", 1, "b"},
        {"ab+", kArith, "ab", 0, ""},
        {"+-ab*c", kArith, "ab", 0, "*c"},
        {"()", kArith, "", 1, ""},
        {"", kArith, "", 0, ""},
        {"+-", kArith, "", 0, ""},
        // A ')' before anything began is an ordinary byte.
        {")x", kArith, "x", 0, ""},
        {")x", "", ")x", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CExString s(c.text);
        ByteString rest = "untouched";
        // -1 is neither result the call may give, so a row fails if group was not written, the
        // empty text included.
        int group = -1;
        EXPECT_EQ(s.GetTokenParen(rest, &group, c.delims), c.token);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(rest, c.rest);
        // The reading idiom: the string is its own rest (an unclosed group used to throw here).
        CExString own(c.text);
        group = -1;
        EXPECT_EQ(own.GetTokenParen(own, &group, c.delims), c.token);
        EXPECT_EQ(group, c.group);
        EXPECT_EQ(own, c.rest);
    }
    // The group pointer is optional; a caller that does not need the flag passes null.
    CExString s = "(a)*b";
    EXPECT_EQ(s.GetTokenParen(s, nullptr, kArith), "a");
    EXPECT_EQ(s, "*b");
}

TEST(CExString, GetTokenReverseCases)
{
    // Delimiters at the end are skipped before the token is taken: "a,b,c,," gives "c", and rest
    // is "a,b," with the comma before the token kept. Text made up of delimiters leaves both parts
    // empty.
    const TokenCase cases[] = {
        {"a,b,c", ",", "c", "a,b,"},
        {"a,b,c,,", ",", "c", "a,b,"},
        {"first-long-part-of-it,second-long-part", ",", "second-long-part", "first-long-part-of-it,"},
        {"abc", ",", "abc", ""},
        {",,,", ",", "", ""},
        {"", ",", "", ""},
    };
    ExpectTokens(&CExString::GetTokenReverse, nullptr, cases);
}

TEST(CExString, ToLongAndToULongReadAsStrtolWithA32BitLong)
{
    struct Case {
        const char* text;
        int radix;
        std::int32_t value;
        const char* rest;
    };
    // A value out of range stops at the 32-bit limit, yet its digits are still consumed, so rest
    // is empty for "99999999999" and for 2147483648, one above the maximum. A sign without digits
    // reads nothing and stays in rest. Radix 0 takes the base from the prefix: "0x1f" is 1 * 16 +
    // 15 = 31. Radix 1 and 37 lie just outside the accepted range.
    const Case cases[] = {
        {"12ab", 10, 12, "ab"},
        {"ab", 10, 0, "ab"},
        {" -7", 10, -7, ""},
        {"", 10, 0, ""},
        {"-", 10, 0, "-"},
        {"+5 ", 10, 5, " "},
        {"0x1f", 0, 31, ""},
        {"ff", 16, 255, ""},
        {"99999999999", 10, std::numeric_limits<std::int32_t>::max(), ""},
        {"-99999999999", 10, std::numeric_limits<std::int32_t>::min(), ""},
        {"999999999", 10, 999999999, ""},
        {"-999999999", 10, -999999999, ""},
        {"2147483648", 10, std::numeric_limits<std::int32_t>::max(), ""},
        {"-0", 10, 0, ""},
        {"+", 10, 0, "+"},
        {"12 ", 10, 12, " "},
        {"12", 1, 0, "12"},
        {"12", 37, 0, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CExString s(c.text);
        ByteString rest = "untouched";
        EXPECT_EQ(s.ToLong(rest, c.radix), c.value);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(s.ToLong(c.radix), c.value);
        CExString own(c.text);
        EXPECT_EQ(own.ToLong(own, c.radix), c.value);
        EXPECT_EQ(own, c.rest);
        // The cursor form is called without a radix, so the decimal rows are the ones to compare.
        if (c.radix != 10) continue;
        bool whole = false;
        EXPECT_EQ(CExCursor::ToLong(c.text, &whole), c.value);
        // whole must be true exactly when the string form leaves an empty rest. That includes the
        // row with no text, which gives 0 and true, so a caller that must refuse a missing number
        // has to test for emptiness itself.
        EXPECT_EQ(whole, *c.rest == '\0');
    }
    // The cursor reads only its token, not the text after it.
    bool whole = false;
    // The view covers "12" but the '3' lies directly behind it in memory. A reader that looked for
    // a terminating zero instead of the view's length would return 123.
    EXPECT_EQ(CExCursor::ToLong(std::string_view("123").substr(0, 2), &whole), 12);
    EXPECT_TRUE(whole);
    // Seventy leading zeros add nothing to the value and must not count as overflow; the digits
    // that matter come last, so cutting a long token short would lose the 42.
    const std::string longToken = std::string(70, '0') + "42";
    EXPECT_EQ(CExCursor::ToLong(longToken, &whole), 42);
    EXPECT_TRUE(whole);

    ByteString rest;
    // As with strtoul, a minus sign is accepted and the value wraps, so "-1" becomes the largest
    // 32-bit number.
    EXPECT_EQ(CExString("-1").ToULong(rest, 10), 0xFFFFFFFFu);
    EXPECT_EQ(CExString("4294967295x").ToULong(rest, 10), 0xFFFFFFFFu);
    EXPECT_EQ(rest, "x");
    EXPECT_EQ(CExString("x").ToULong(rest, 10), 0u);
    EXPECT_EQ(rest, "x");
    EXPECT_EQ(CExString("10").ToULong(2), 2u);
}

TEST(CExString, ToDoubleReadsAsStrtod)
{
    ByteString rest;
    EXPECT_DOUBLE_EQ(CExString("1.5x").ToDouble(rest), 1.5);
    EXPECT_EQ(rest, "x");
    // Leading blanks, the sign and the exponent all belong to the number: -2.25 * 10 = -22.5.
    EXPECT_DOUBLE_EQ(CExString(" -2.25e1").ToDouble(rest), -22.5);
    EXPECT_EQ(rest, "");
    EXPECT_EQ(CExString("x1").ToDouble(rest), 0.0);
    EXPECT_EQ(rest, "x1");
    EXPECT_DOUBLE_EQ(CExString("0.75").ToDouble(), 0.75);

    bool whole = false;
    EXPECT_DOUBLE_EQ(CExCursor::ToDouble("1.5x", &whole), 1.5);
    EXPECT_FALSE(whole);
    EXPECT_DOUBLE_EQ(CExCursor::ToDouble(" -2.25e1", &whole), -22.5);
    EXPECT_TRUE(whole);
    EXPECT_EQ(CExCursor::ToDouble("x1", &whole), 0.0);
    EXPECT_FALSE(whole);
    // Empty text counts as wholly read with value 0, the same rule as for the cursor's integers.
    EXPECT_EQ(CExCursor::ToDouble("", &whole), 0.0);
    EXPECT_TRUE(whole);
    // The view ends before "e3". Reading on past its end would give 2500 instead of 2.5.
    EXPECT_DOUBLE_EQ(CExCursor::ToDouble(std::string_view("2.5e3").substr(0, 3), &whole), 2.5);
    EXPECT_TRUE(whole);
}

TEST(CExString, IntegersToText)
{
    struct Case {
        const char* what;
        ByteString text;
        const char* expected;
    };
    // Starting from "old" shows that the setters replace the text rather than append to it.
    auto setLong = [](std::int32_t v, int radix) { CExString s = "old"; s.SetLong(v, radix); return ByteString(s); };
    auto setULong = [](std::uint32_t v, int radix) { CExString s = "old"; s.SetULong(v, radix); return ByteString(s); };
    auto setShort = [](int v, int radix) { CExString s = "old"; s.SetShort(v, radix); return ByteString(s); };
    // The short rows show the cut to 16 bits: 70000 - 65536 = 4464, and 0x8000 becomes -32768.
    // 0xFFFF becomes -1 first and is then written in hex as a 32-bit pattern, hence eight digits
    // and not "ffff".
    const Case cases[] = {
        {"long 0", setLong(0, 10), "0"},
        {"long -12", setLong(-12, 10), "-12"},
        {"long min", setLong(std::numeric_limits<std::int32_t>::min(), 10), "-2147483648"},
        {"long 255 hex", setLong(255, 16), "ff"},
        {"long -1 hex", setLong(-1, 16), "ffffffff"},
        {"long 5 bin", setLong(5, 2), "101"},
        {"long 35 r36", setLong(35, 36), "z"},
        {"long bad radix", setLong(5, 1), ""},
        {"ulong max", setULong(0xFFFFFFFFu, 10), "4294967295"},
        {"short 70000", setShort(70000, 10), "4464"},
        {"short 0x8000", setShort(0x8000, 10), "-32768"},
        {"short 0x7f hex", setShort(0x7F, 16), "7f"},
        {"short 0xffff hex", setShort(0xFFFF, 16), "ffffffff"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

TEST(CExString, SetDoubleWritesTrimmedFixedPoint)
{
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    // Rounding comes before trimming: 0.99999999 at 7 decimals rounds to 1.0000000, which trims to
    // "1.0". Zeros before the point stay, as in "120.0", and 0 decimals still gives "3.0". A
    // negative value that rounds to zero loses its sign.
    const Case cases[] = {
        {0.0, 7, "0.0"},
        {-0.0, 7, "0.0"},
        {1.5, 7, "1.5"},
        {-2.25, 7, "-2.25"},
        {0.05, 7, "0.05"},
        {12.3456789, 7, "12.3456789"},
        {0.0000001, 7, "0.0000001"},
        {100.0, 7, "100.0"},
        {0.99999999, 7, "1.0"},
        {-0.5, 7, "-0.5"},
        {120.0, 3, "120.0"},
        {3.0, 0, "3.0"},
        // Nothing left at this many decimals: still a number that reads back.
        {0.00000004, 7, "0.0"},
        {-0.00000004, 7, "0.0"},
        {1e-9, 7, "0.0"},
        {0.4, 0, "0.0"},
        {std::nan(""), 7, "old"},
    };
    for (const Case& c : cases) {
        // The old text is what the row with a non-finite value expects to find again.
        CExString s = "old";
        s.SetDouble(c.value, c.decimals);
        EXPECT_EQ(s, c.expected) << c.value << " / " << c.decimals;
    }
}

TEST(CExString, LineCleanUp)
{
    CExString s = "a b\tc \t";
    s.RemoveBlank();
    EXPECT_EQ(s, "abc");

    // Quotes give no protection in this form: "q r" closes up to "qr", unlike in
    // RemoveBlankOutsideQuote below.
    s.AssignWithoutBlank(" x y\tz \"q r\" ");
    EXPECT_EQ(s, "xyz\"qr\"");
    s.AssignWithoutBlank("a\t");
    EXPECT_EQ(s, "a");

    s = "a b \"c d\"\te";
    s.RemoveBlankOutsideQuote();
    EXPECT_EQ(s, "ab\"c d\"e");
    // A tab goes even between quotes, where a space would stay.
    s = "\"a\tb\" c";
    s.RemoveBlankOutsideQuote();
    EXPECT_EQ(s, "\"ab\"c");
    // Quotes work as a toggle: the blanks around b and d lie inside a pair and stay, while those
    // around c lie between two pairs and go.
    s = " a \" b \" c \" d \" e ";
    s.RemoveBlankOutsideQuote();
    EXPECT_EQ(s, "a\" b \"c\" d \"e");

    // Only text and token are used here. Blanks before the ';' are kept, and a ';' inside quotes
    // still cuts, so "x;y" in quotes leaves the opening quote and x.
    const TokenCase comments[] = {
        {"abc ; note", "", "abc ", ""},
        {"abc", "", "abc", ""},
        {"\"x;y\"", "", "\"x", ""},
        {";all", "", "", ""},
        {"", "", "", ""},
    };
    for (const TokenCase& c : comments) {
        s = c.text;
        s.CutComment();
        EXPECT_EQ(s, c.token) << c.text;
    }
}

TEST(CExString, PerPositionMembers)
{
    // Eight bytes, positions 0 to 7. The last two are the edge cases: 0x7F is the highest ASCII
    // byte and a control character, while 0x81 lies above ASCII and must not pass as a control
    // character. Position 8 is the first one outside.
    const CExString s = "aZ9F f\x7f\x81";
    EXPECT_TRUE(s.IsLower(0));
    EXPECT_FALSE(s.IsLower(1));
    EXPECT_TRUE(s.IsUpper(1));
    EXPECT_TRUE(s.IsAlpha(1));
    EXPECT_TRUE(s.IsDigit(2));
    EXPECT_TRUE(s.IsAlnum(2));
    EXPECT_TRUE(s.IsXDigit(3));
    EXPECT_FALSE(s.IsXDigit(5));  // lower-case hex letters do not count
    EXPECT_TRUE(s.IsSpace(4));
    EXPECT_TRUE(s.IsPrint(4));
    EXPECT_TRUE(s.IsCntrl(6));
    EXPECT_FALSE(s.IsPrint(6));
    EXPECT_TRUE(s.IsAscii(6));
    EXPECT_FALSE(s.IsAscii(7));
    EXPECT_FALSE(s.IsCntrl(7));
    // Past the end or negative: false, nothing changed (no exception leaves the class).
    EXPECT_FALSE(s.IsAscii(8));
    EXPECT_FALSE(s.IsCntrl(100));
    EXPECT_FALSE(s.IsDigit(-1));
    EXPECT_FALSE(s.IsAscii(-1));

    CExString t = "aB1";
    // The result tells whether a letter changed, not whether the position was valid: B is upper
    // case already and '1' has no case, so both give 0, the same as a position outside the string.
    EXPECT_EQ(t.SetUpper(0), 1);
    EXPECT_EQ(t.SetUpper(1), 0);
    EXPECT_EQ(t.SetLower(1), 1);
    EXPECT_EQ(t.SetLower(2), 0);
    EXPECT_EQ(t.SetLower(3), 0);
    EXPECT_EQ(t.SetUpper(-1), 0);
    EXPECT_EQ(t, "Ab1");
}

TEST(CExString, HeadAndTailRemoval)
{
    CExString s = "abc";
    ByteString out = "x";
    // The source stays as it was, so the tail call below starts from "abc" again and gives "ab",
    // not "b".
    s.GetWithoutHead(out);
    EXPECT_EQ(out, "bc");
    s.GetWithoutTail(out);
    EXPECT_EQ(out, "ab");
    s.DeleteHead();
    s.DeleteTail();
    EXPECT_EQ(s, "b");

    CExString empty;
    empty.DeleteHead();
    empty.DeleteTail();
    // With nothing to remove, out keeps its former text instead of being emptied, so a caller
    // cannot read an empty out as the sign of an empty source.
    out = "kept";
    empty.GetWithoutHead(out);
    empty.GetWithoutTail(out);
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(empty.empty());
}

TEST(CExString, NullTextGivesTheEmptyString)
{
    // A typed variable selects the const char* constructor and assignment. The assignment is tried
    // on a filled string to show that null also clears earlier text.
    const char* none = nullptr;
    CExString s(none);
    EXPECT_TRUE(s.empty());
    s = "abc";
    s = none;
    EXPECT_TRUE(s.empty());
    const ByteString b = "bytes";
    s = b;
    EXPECT_EQ(s, "bytes");
}
