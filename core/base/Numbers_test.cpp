/*
 * Checks text-to-number, double-to-integer and number-to-text conversions at their edges: doubles
 * out of range clamp to the nearer limit, and text without a number gives 0 with the end pointer
 * left at the start. The locale test changes process-wide state, so it saves the old locale first
 * and restores it last; tests run after it in the same process depend on that.
 */
#include "base/ByteString.h"
#include "base/Numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

using qv::Numbers;

TEST(Numbers, StrToLReadsAsA32BitStrtol)
{
    struct Row {
        const char* text;
        int base;
        std::int32_t value;
        // Bytes from the start of the text to the end pointer, leading blank and sign included, so
        // " +0x1F" is 6. A clamped number still counts all its digits: 11 for "-3000000000".
        int consumed;
    } rows[] = {
        {"3000000000", 10, 2147483647, 10},
        {"-3000000000", 10, -2147483647 - 1, 11},
        {" +0x1F", 0, 31, 6},
        {"0x1F", 16, 31, 4},
        {"017", 0, 15, 3},
        {"12abc", 10, 12, 2},
        {"abc", 10, 0, 0},
        {"-", 10, 0, 0},
        {"12", 1, 0, 0},  // a radix strtol refuses reads nothing
        {"12", 37, 0, 0},
    };
    for (const Row& r : rows) {
        const char* end = nullptr;
        EXPECT_EQ(Numbers::StrToL(r.text, &end, r.base), r.value) << r.text;
        EXPECT_EQ(end - r.text, r.consumed) << r.text;
    }
}

TEST(Numbers, StrToULKeepsUnsignedNegation)
{
    EXPECT_EQ(Numbers::StrToUL("-1"), 0xFFFFFFFFu);
    EXPECT_EQ(Numbers::StrToUL(" -5"), 0xFFFFFFFBu);
    EXPECT_EQ(Numbers::StrToUL("4294967295"), 0xFFFFFFFFu);
    EXPECT_EQ(Numbers::StrToUL("4294967296"), 0xFFFFFFFFu);
    // The expected answer needs the magnitude checked before the sign is applied: 4294967296 does
    // not fit 32 bits, so the maximum comes back, where negating modulo 2^32 would give 0.
    EXPECT_EQ(Numbers::StrToUL("-4294967296"), 0xFFFFFFFFu);
    EXPECT_EQ(Numbers::StrToUL("0x10", nullptr, 0), 16u);
    const char* end = nullptr;
    EXPECT_EQ(Numbers::StrToUL("x", &end), 0u);
    EXPECT_EQ(*end, 'x');
    EXPECT_EQ(Numbers::StrToUL("12", &end, 1), 0u);
    EXPECT_EQ(*end, '1');
}

TEST(Numbers, TruncToInt32Saturates)
{
    EXPECT_EQ(Numbers::TruncToInt32(3.9), 3);
    EXPECT_EQ(Numbers::TruncToInt32(-3.9), -3);
    EXPECT_EQ(Numbers::TruncToInt32(1e12), 2147483647);
    EXPECT_EQ(Numbers::TruncToInt32(-1e12), -2147483647 - 1);
    EXPECT_EQ(Numbers::TruncToInt32(2147483647.5), 2147483647);
    EXPECT_EQ(Numbers::TruncToInt32(2147483648.0), 2147483647);
    // Dropping the fraction leaves -2147483648, which still fits; -2147483649 below is the first
    // whole value that has to clamp.
    EXPECT_EQ(Numbers::TruncToInt32(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(Numbers::TruncToInt32(-2147483649.0), -2147483647 - 1);
    EXPECT_EQ(Numbers::TruncToInt32(std::numeric_limits<double>::infinity()), 2147483647);
    EXPECT_EQ(Numbers::TruncToInt32(std::nan("")), -2147483647 - 1);
}

TEST(Numbers, TruncToInt64Saturates)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double value;
        std::int64_t expected;
    };
    // Two literals are rounded before the call: 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, and 9223372036854775807.0 becomes 2^63, one past kMax, so it tests the clamp.
    for (const Case& c : {Case{-2.7, -2}, Case{4294967296.5, 4294967296LL}, Case{-5.0, -5},
                          Case{9007199254740993.0, 9007199254740992LL}, Case{9223372036854775807.0, kMax},
                          Case{1e300, kMax}, Case{-9223372036854775808.0, kMin}, Case{-1e300, kMin},
                          Case{std::numeric_limits<double>::infinity(), kMax},
                          Case{-std::numeric_limits<double>::infinity(), kMin}, Case{std::nan(""), kMin}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Numbers::TruncToInt64(c.value), c.expected);
    }
    // The low 32 bits of a negative value are its two's complement.
    EXPECT_EQ(static_cast<std::uint32_t>(Numbers::TruncToInt64(-5.0)), 4294967291u);
}

// The program sets the locale from the environment; engine texts must not follow it.
TEST(Numbers, TextsIgnoreACommaDecimalLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied, because a later setlocale call may overwrite the string it returned.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no comma-decimal locale here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale really is in force

    EXPECT_DOUBLE_EQ(Numbers::StrToD("0.5"), 0.5);
    EXPECT_EQ(Numbers::FormatFixed(0.75, 9), "0.750000000");
    EXPECT_EQ(qv::Format("%f|%.3f", 1.5, -2.25), "1.500000|-2.250");
    std::setlocale(LC_ALL, saved.c_str());
}
