/*
 * Checks that a Guid reads from lower or upper case, writes back in upper case, and compares by
 * value, and that a refused text leaves the target unchanged.
 */
#include "base/Guid.h"

#include <gtest/gtest.h>

using qv::Guid;

TEST(Guid, TextFormRoundTripsAndBadTextsAreRefused)
{
    Guid g;
    ASSERT_TRUE(Guid::FromString("{9dd48dd1-9F3F-4E80-BCB5-4482A5B5240A}", g));
    EXPECT_EQ(g.data1, 0x9DD48DD1u);
    EXPECT_EQ(g.data2, 0x9F3F);
    EXPECT_EQ(g.data3, 0x4E80);
    EXPECT_EQ(g.data4[0], 0xBC);
    EXPECT_EQ(g.data4[7], 0x0A);
    EXPECT_EQ(g.ToString(), "{9DD48DD1-9F3F-4E80-BCB5-4482A5B5240A}");

    Guid other = g;
    EXPECT_EQ(other, g);
    // One flipped bit in the last byte, 0x0A to 0x0B, must be enough to make them differ.
    other.data4[7] ^= 1;
    EXPECT_NE(other, g);

    const Guid before = g;
    // In turn: empty, no braces, two digits short, a non-hex digit, and a wrong separator at the
    // right length.
    for (const char* bad : {"", "9DD48DD1-9F3F-4E80-BCB5-4482A5B5240A", "{9DD48DD1-9F3F-4E80-BCB5-4482A5B5240}",
                            "{9DD48DD1-9F3F-4E80-BCB5-4482A5B5240G}", "{9DD48DD1-9F3F-4E80+BCB5-4482A5B5240A}"}) {
        EXPECT_FALSE(Guid::FromString(bad, g)) << bad;
        EXPECT_EQ(g, before) << bad;
    }
}
