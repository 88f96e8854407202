/*
 * Checks that sums, event ends and differences are exact inside the signed 64-bit range and stick
 * at its ends beyond it, running each operand pair of one table through all three functions.
 */
#include "work/WrkTime.h"

#include <gtest/gtest.h>

TEST(WrkTime, SumsAndDifferencesHoldAtTheEndsOfTheRange)
{
    constexpr std::int64_t kMax = WrkTime::kMax;
    constexpr std::int64_t kMin = WrkTime::kMin;
    struct Case {
        std::int64_t a, b, sum, difference;
    };
    // Rows touching a limit need not saturate: -1 - kMax is exactly kMin.
    const Case cases[] = {
        {480, 240, 720, 240},
        {-480, 240, -240, -720},
        {kMax, 1, kMax, kMax - 1},
        {kMax - 10, 100, kMax, kMax - 110},
        {kMin, -1, kMin, kMin + 1},
        {kMin + 10, -100, kMin, kMin + 110},
        {0, kMin, kMin, kMax},  // -kMin does not exist: held at kMax
        {-1, kMax, kMax - 1, kMin},
        {kMax, kMin, -1, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(WrkTime::Add(c.a, c.b), c.sum);
        EXPECT_EQ(WrkTime::End(c.a, c.b), c.sum);
        EXPECT_EQ(WrkTime::Sub(c.a, c.b), c.difference);
    }
}
