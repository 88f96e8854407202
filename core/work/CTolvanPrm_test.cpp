/*
 * Checks the buffer's contract: zeroed allocation, bounds of partial copies, deep assignment and
 * the archive round trip, including archives that end too early. Contents are compared through one
 * helper that turns a record into a vector, while length and pointer are checked separately where
 * emptiness matters.
 */
#include "work/CTolvanPrm.h"

#include "base/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// A record without data gives an empty vector whatever its length, so this comparison alone can't
// show that the length is 0 too.
std::vector<std::uint8_t> PrmBytes(const CTolvanPrm& p)
{
    return p.GetData() ? std::vector<std::uint8_t>(p.GetData(), p.GetData() + p.GetLength())
                       : std::vector<std::uint8_t>{};
}

} // namespace

TEST(CTolvanPrm, AllocZeroesAndFreeEmpties)
{
    CTolvanPrm p;
    EXPECT_EQ(p.GetLength(), 0u);
    EXPECT_EQ(p.GetData(), nullptr);
    p.Alloc(3);
    EXPECT_EQ(PrmBytes(p), (std::vector<std::uint8_t>{0, 0, 0}));
    p.Alloc(0);
    EXPECT_EQ(p.GetLength(), 0u);
    EXPECT_EQ(p.GetData(), nullptr);
}

TEST(CTolvanPrm, CopyDataBounds)
{
    const std::uint8_t src[] = {9, 8, 7, 6};
    struct Case {
        std::uint32_t index, count;
        int result;
        std::vector<std::uint8_t> after;
    };
    // With length 5, a count of 3 fits up to index 5 - 3 = 2. A zero count still passes at index
    // 5, one past the last byte, but not at 6.
    const Case cases[] = {
        {2, 4, 1, {0, 0, 0, 0, 0}},
        {2, 3, 0, {0, 0, 9, 8, 7}},
        {0, 0, 0, {0, 0, 0, 0, 0}},
        {5, 0, 0, {0, 0, 0, 0, 0}},
        {6, 0, 1, {0, 0, 0, 0, 0}},
        // index + count wraps around 32 bits: still refused
        {0xFFFFFFFEu, 3, 1, {0, 0, 0, 0, 0}},
        {1, 0xFFFFFFFFu, 1, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CTolvanPrm p;
        p.Alloc(5);
        EXPECT_EQ(p.CopyData(c.index, c.count, src), c.result) << c.index << "+" << c.count;
        EXPECT_EQ(PrmBytes(p), c.after) << c.index << "+" << c.count;
    }
    CTolvanPrm empty;
    // Even a copy of zero bytes is refused here, because the data pointer is tested before the
    // range.
    EXPECT_EQ(empty.CopyData(0, 0, src), 1);  // no data
    CTolvanPrm p;
    p.Alloc(2);
    EXPECT_EQ(p.CopyData(0, 1, nullptr), 1);  // no source
}

TEST(CTolvanPrm, AssignCopiesOrEmpties)
{
    const std::uint8_t src[] = {1, 2, 3};
    CTolvanPrm a;
    a.Alloc(3);
    a.CopyData(0, 3, src);
    CTolvanPrm b;
    b = a;
    EXPECT_EQ(PrmBytes(b), (std::vector<std::uint8_t>{1, 2, 3}));
    // Equal bytes at different addresses: each record owns its own copy.
    EXPECT_NE(b.GetData(), a.GetData());

    CTolvanPrm empty;
    b = empty;
    EXPECT_EQ(b.GetLength(), 0u);
    EXPECT_EQ(b.GetData(), nullptr);

    a = static_cast<const CTolvanPrm*>(nullptr);
    EXPECT_EQ(a.GetLength(), 0u);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(CTolvanPrm, StoreThenLoad)
{
    const std::uint8_t src[] = {0xAB, 0x00, 0x7F};
    CTolvanPrm a;
    a.Alloc(3);
    a.CopyData(0, 3, src);
    std::vector<std::uint8_t> buf;
    {
        qv::Archive ar(qv::Archive::Store, buf);
        a.Serialize(ar);
    }
    EXPECT_EQ(buf.size(), 4u + 3u);
    CTolvanPrm b;
    // The old buffer is longer than the stored one, so a load that only overwrote the first 3
    // bytes would leave length 10 and be caught.
    b.Alloc(10);
    qv::Archive ar(qv::Archive::Load, buf);
    b.Serialize(ar);
    EXPECT_EQ(PrmBytes(b), (std::vector<std::uint8_t>{0xAB, 0x00, 0x7F}));
}

TEST(CTolvanPrm, LoadOfAShortArchiveFailsWithoutAnExceptionAndEmpties)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
    };
    // The second case claims 4 bytes with 3 present; the last two end inside the length field,
    // before there is a length to compare.
    const Case cases[] = {
        // a length claiming 4 GB with three bytes behind it: refused before any allocation
        {"length past the end", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}},
        {"one byte short", {4, 0, 0, 0, 1, 2, 3}},
        {"short length", {2, 0}},
        {"empty", {}},
    };
    const std::uint8_t old[] = {5, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> buf = c.archive;
        CTolvanPrm p;
        p.Alloc(2);
        p.CopyData(0, 2, old);
        qv::Archive ar(qv::Archive::Load, buf);
        // SerializeData returns only 0 or 1, so -1 remains only if the call did not complete.
        int result = -1;
        EXPECT_NO_THROW(result = p.SerializeData(ar));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(p.GetLength(), 0u);
        EXPECT_EQ(p.GetData(), nullptr);

        // The first archive has already been read from, so the second call gets a fresh one.
        std::vector<std::uint8_t> again = c.archive;
        qv::Archive ar2(qv::Archive::Load, again);
        EXPECT_NO_THROW(p.Serialize(ar2));  // the virtual slot lets nothing out either
    }

    // The length, low byte first, is 2 and exactly 2 bytes follow: a claim equal to the remainder
    // is accepted.
    std::vector<std::uint8_t> ok = {2, 0, 0, 0, 7, 8};
    CTolvanPrm p;
    qv::Archive ar(qv::Archive::Load, ok);
    EXPECT_EQ(p.SerializeData(ar), 0);
    EXPECT_EQ(PrmBytes(p), (std::vector<std::uint8_t>{7, 8}));
}
