/*
 * Stores values through one archive and loads them through a second over the same buffer, then
 * provokes both exception causes.
 */
#include "base/Archive.h"

#include <gtest/gtest.h>

using qv::Archive;
using qv::ArchiveException;

TEST(Archive, NumbersAndStringsRoundTripLittleEndian)
{
    std::vector<std::uint8_t> buf;
    {
        Archive ar(Archive::Store, buf);
        ar << std::int32_t(0x01020304) << std::uint8_t(0xAB) << std::int64_t(-2) << 0.5
           << qv::ByteString("hi");
    }
    // The lowest byte comes first, so 0x01020304 lies in the buffer as 04 03 02 01.
    EXPECT_EQ(buf[0], 0x04);
    EXPECT_EQ(buf[3], 0x01);
    Archive in(Archive::Load, buf);
    std::int32_t i = 0;
    std::uint8_t b = 0;
    std::int64_t l = 0;
    double d = 0;
    qv::ByteString s;
    in >> i >> b >> l >> d >> s;
    EXPECT_EQ(i, 0x01020304);
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(l, -2);
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(s, "hi");
    // Nothing left over shows that loading took exactly what storing wrote: 4 + 1 + 8 + 8 bytes of
    // numbers, then 4 + 2 for the string.
    EXPECT_EQ(in.Remaining(), 0u);
}

TEST(Archive, ReadingPastTheEndOrInTheWrongModeThrows)
{
    std::vector<std::uint8_t> buf = {1, 2};
    Archive in(Archive::Load, buf);
    std::int32_t v = 0;
    try {
        in >> v;
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.GetCause(), ArchiveException::EndOfFile);
    }
    std::vector<std::uint8_t> lying = {0xFF, 0xFF, 0xFF, 0x7F, 'a'}; // length far past the end
    Archive in2(Archive::Load, lying);
    qv::ByteString s;
    // The four length bytes read correctly as 0x7FFFFFFF; the throw comes from comparing that with
    // the one byte left.
    EXPECT_THROW(in2 >> s, ArchiveException);
    try {
        in2 << std::int32_t(1);
        FAIL();
    } catch (const ArchiveException& e) {
        EXPECT_EQ(e.GetCause(), ArchiveException::BadMode);
    }
}
