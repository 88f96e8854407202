/*
 * Checks the string helpers at their edges: arguments out of range, searches without a match, and
 * output longer than the formatter's stack buffer.
 */
#include "base/ByteString.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(ByteString, SubstringsClampTheirArguments)
{
    const ByteString s = "abcdef";
    EXPECT_EQ(Left(s, 2), "ab");
    EXPECT_EQ(Left(s, 99), "abcdef");
    EXPECT_EQ(Left(s, -1), "");
    EXPECT_EQ(Right(s, 2), "ef");
    EXPECT_EQ(Right(s, 99), "abcdef");
    EXPECT_EQ(Mid(s, 2), "cdef");
    EXPECT_EQ(Mid(s, 2, 2), "cd");
    EXPECT_EQ(Mid(s, 5, 9), "f");
    EXPECT_EQ(Mid(s, 9), "");
    // A negative first becomes 0 without shortening the count, so two characters still come back.
    EXPECT_EQ(Mid(s, -3, 2), "ab");
}

TEST(ByteString, FindTrimReplace)
{
    EXPECT_EQ(Find("a,b,c", ',', 2), 3);
    EXPECT_EQ(Find("a,b,c", ';'), -1);
    EXPECT_EQ(Find("abcabc", "ca"), 2);
    EXPECT_EQ(Find("abc", "c", 9), -1);
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    ByteString s = "a  b  c";
    EXPECT_EQ(Replace(s, "  ", " "), 2);
    EXPECT_EQ(s, "a b c");
}

TEST(ByteString, FormatHandlesLongOutput)
{
    // The 1002 characters of output exceed the 256-byte first buffer and force the second
    // formatting pass.
    ByteString big(1000, 'x');
    EXPECT_EQ(Format("%s-%d", big.c_str(), 5), big + "-5");
}

TEST(ByteString, IntTextWritesAsFormatDoes)
{
    // Covers both sides of the 32-bit range and the lowest 64-bit value, written as a subtraction
    // because its positive counterpart does not fit in a long long.
    for (long long v : {0LL, 7LL, -1LL, 2147483647LL, -2147483648LL, 4294967295LL, -9223372036854775807LL - 1}) {
        EXPECT_EQ(IntText(v), Format("%lld", v)) << v;
        ByteString appended = "a:";
        AppendIntText(appended, v);
        EXPECT_EQ(appended, "a:" + Format("%lld", v)) << v;
    }
}
