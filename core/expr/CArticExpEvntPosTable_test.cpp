// The expression tree's event-position table: cells answered by number, memory by records.
#include "expr/CArticExpEvntPosTable.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpEvnt.h"
#include "work/CArticPos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A record told apart by its event position.
std::unique_ptr<CArticPos> Rec(std::uint32_t no)
{
    // The position is a mark that is compared and not followed. Adding 1 keeps number 0 from
    // turning into a null position.
    return std::make_unique<CArticPos>(nullptr, nullptr, reinterpret_cast<qv::Position>(std::uintptr_t{no} + 1));
}

// Must use the same formula as Rec, since the tests compare the two.
qv::Position Mark(std::uint32_t no) { return reinterpret_cast<qv::Position>(std::uintptr_t{no} + 1); }

TEST(CArticExpEvntPosTable, EveryStoredNumberAnswersWhereverItIsKept)
{
    // Far numbers first (kept apart), then compact ones that widen the index over some of them.
    const std::vector<std::uint32_t> numbers = {100, 16777215, 2147483645, 90, 0, 1, 2, 3};
    CArticExpEvntPosTable table;
    table.SetSize(INT32_MAX);
    // With no records the dense limit is 2 * 1 + 64 = 66, so 100 goes to the map. By the time 90
    // arrives three records raise the limit to 72, so it goes there too, while 0 to 3 start the
    // vector.
    for (std::uint32_t no : numbers) ASSERT_TRUE(table.Put(no, Rec(no), nullptr)) << no;
    // Skipping 90 and 100 leaves gaps: storing 91 widens the vector past 90 and pulls that record
    // out of the map, and 101 does the same for 100.
    for (std::uint32_t no = 4; no <= 110; ++no) {
        if (no != 90 && no != 100) {
            ASSERT_TRUE(table.Put(no, Rec(no), nullptr)) << no;
        }
    }
    EXPECT_EQ(table.GetCount(), 113u);
    for (std::uint32_t no = 0; no <= 110; ++no) {
        ASSERT_NE(table.GetAt(no), nullptr) << no;
        EXPECT_EQ(table.GetAt(no)->GetEvnt(), Mark(no)) << no;
    }
    for (std::uint32_t no : {16777215u, 2147483645u}) EXPECT_EQ(table.GetAt(no)->GetEvnt(), Mark(no)) << no;
    // 111 is the first number past the vector, 16777214 lies next to a stored number, and the last
    // one is outside the table; each must answer null.
    for (std::uint32_t no : {111u, 16777214u, 2147483646u, 4294967295u}) EXPECT_EQ(table.GetAt(no), nullptr) << no;

    // Erasing a number the index took over from the map, and a far one.
    table.Erase(100);
    table.Erase(16777215);
    table.Erase(16777215);  // already empty
    EXPECT_EQ(table.GetAt(100), nullptr);
    EXPECT_EQ(table.GetAt(16777215), nullptr);
    EXPECT_EQ(table.GetAt(101)->GetEvnt(), Mark(101));
    // 113 less the two records erased: the second erase of 16777215 finds nothing and must not
    // lower the count.
    EXPECT_EQ(table.GetCount(), 111u);
    ASSERT_TRUE(table.Put(100, Rec(100), nullptr));
    EXPECT_EQ(table.GetAt(100)->GetEvnt(), Mark(100));

    table.RemoveAll();
    EXPECT_EQ(table.GetSize(), 0);
    EXPECT_EQ(table.GetCount(), 0u);
    for (std::uint32_t no : {0u, 100u, 2147483645u}) EXPECT_EQ(table.GetAt(no), nullptr) << no;
}

TEST(CArticExpEvntPosTable, MemoryFollowsTheRecordsNotTheHighestNumber)
{
    struct Case {
        const char* name;
        std::uint32_t first, step, count;
    };
    // The every-other case comes close to the dense limit: its last number is 9998, so 5000
    // records occupy 9999 vector cells. The far cases stay in the map with one node per record.
    const Case cases[] = {
        {"compact from 0", 0, 1, 5000},
        {"compact, every other", 0, 2, 5000},
        {"one far number", 16777215, 1, 1},
        {"far and spread", 1000000, 1000003, 2000},
        {"near the top", 2147483645 - 40, 1, 40},
    };
    for (const Case& c : cases) {
        CArticExpEvntPosTable table;
        table.SetSize(INT32_MAX);
        for (std::uint32_t i = 0; i < c.count; ++i) ASSERT_TRUE(table.Put(c.first + i * c.step, Rec(0), nullptr));
        EXPECT_EQ(table.GetCount(), c.count) << c.name;
        // Twice the records and the index's margin, and the vector's own doubling.
        EXPECT_LE(table.GetStoredSlots(), 4 * std::size_t{c.count} + 256) << c.name;
    }
}

TEST(CArticExpEvntPosTable, TheTreeRegistersAFarNumberInOneRecord)
{
    // The field holds the return code of SetEvntPos, so 0 means the event was registered.
    struct Case {
        std::uint32_t no;
        int registered;  // 1: refused, the array would pass INT32_MAX cells
    };
    for (const Case c : {Case{16777215, 0}, Case{2147483645, 0}, Case{2147483646, 1}, Case{4294967295u, 1}}) {
        CArticExp exp;
        // The event has no block, so its destructor finds no tree to unregister from; the test
        // removes the record itself.
        CArticExpEvnt far(nullptr, c.no);
        EXPECT_EQ(exp.SetEvntPos(&far), c.registered) << c.no;
        const CArticExpEvntPosTable* table = exp.GetEvntPosArray();
        EXPECT_EQ(table->GetCount(), c.registered == 0 ? 1u : 0u) << c.no;
        // One map node at most: a far number is turned away before the vector is touched, so the
        // vector's capacity stays 0.
        EXPECT_LE(table->GetStoredSlots(), 1u) << c.no;
        if (c.registered != 0) continue;
        EXPECT_EQ(table->GetSize(), static_cast<int>(c.no) + 1) << c.no;
        CArticPos* rec = nullptr;
        EXPECT_EQ(exp.GetEvntPos(&far, &rec), 0) << c.no;
        EXPECT_EQ(rec, table->GetAt(c.no)) << c.no;
        EXPECT_EQ(exp.DeleteEvntPos(&far), 0) << c.no;
        EXPECT_EQ(table->GetAt(c.no), nullptr) << c.no;
    }
}

} // namespace
