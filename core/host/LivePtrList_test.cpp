/*
 * Tests the host's pointer list: which positions count as live, where time-ordered insertion puts
 * an element, and how the identity and version numbers behave. The random-edit test walks the
 * links after each step and takes that walk as the reference for what IsLive must say of every
 * position handed out so far. The lists point to ints of the tests themselves, declared first so
 * that they outlive the lists.
 */
#include "host/LivePtrList.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

using qv::LivePtrList;
using qv::Position;

namespace {

std::set<Position> PositionsOf(const LivePtrList<int>& l)
{
    std::set<Position> out;
    for (Position p = l.GetHeadPosition(); p; l.GetNext(p)) out.insert(p);
    return out;
}

std::vector<int> Items(const LivePtrList<int>& l)
{
    std::vector<int> out;
    for (int* p : l) out.push_back(*p);
    return out;
}

} // namespace

TEST(LivePtrList, OnlyPositionsOfItsOwnElementsAreLive)
{
    int a = 1, b = 2;
    LivePtrList<int> l, other;
    Position pa = l.AddTail(&a);
    Position pb = l.AddTail(&b);
    Position elsewhere = other.AddTail(&a);
    EXPECT_TRUE(l.IsLive(pa));
    EXPECT_TRUE(l.IsLive(pb));
    EXPECT_FALSE(l.IsLive(nullptr));
    EXPECT_FALSE(l.IsLive(elsewhere));
    EXPECT_EQ(l.IndexOf(pb), 1);
    EXPECT_EQ(l.IndexOf(elsewhere), -1);

    l.RemoveAt(pa);  // checked before any further insert into l
    // The node still lies in l's chunk, so it is the cleared list mark that makes the position
    // dead.
    EXPECT_FALSE(l.IsLive(pa));
    EXPECT_TRUE(l.IsLive(pb));
    l.RemoveAll();
    EXPECT_FALSE(l.IsLive(pb));
    EXPECT_TRUE(l.IsEmpty());
}

// Handles that were never this list's (another list's, one of a list since destroyed, an address
// inside a node) are told apart without reading what they point to: the sanitizer build fails
// on any read of freed memory.
TEST(LivePtrList, ForeignAndFreedHandlesAreDeadWithoutBeingRead)
{
    // 3000 elements spread l over 11 chunks (4, 4, 8, 16 and on, doubling to 2048), so the address
    // search has several ranges to tell apart.
    std::vector<int> values(3000);
    LivePtrList<int> l;
    std::vector<Position> mine;
    for (int& v : values) mine.push_back(l.AddTail(&v));
    std::vector<Position> gone;
    {
        LivePtrList<int> temporary;
        for (int& v : values) gone.push_back(temporary.AddTail(&v));
    }
    for (Position p : gone) ASSERT_FALSE(l.IsLive(p));
    for (Position p : mine) ASSERT_TRUE(l.IsLive(p));
    // mine[5] is the second node of the second chunk; the shifted address is within that chunk's
    // range but not a whole number of nodes from its start.
    const auto inside = reinterpret_cast<Position>(reinterpret_cast<char*>(mine[5]) + sizeof(void*));
    EXPECT_FALSE(l.IsLive(inside));
    l.RemoveAll();
    for (Position p : mine) ASSERT_FALSE(l.IsLive(p));
}

TEST(LivePtrList, LivePositionsStayExactlyThoseOfTheElementsUnderRandomEdits)
{
    std::vector<int> values(64);
    LivePtrList<int> l;
    std::set<Position> everSeen;
    std::mt19937 rng(15);
    for (int step = 0; step < 600; ++step) {
        const unsigned op = rng() % 5;
        int* v = &values[rng() % values.size()];
        // On an empty list at is null, which the two inserts take as head or tail and the removal
        // skips.
        Position at = l.IsEmpty() ? nullptr : l.FindIndex(static_cast<int>(rng() % l.GetCount()));
        if (op == 0) everSeen.insert(l.AddHead(v));
        else if (op == 1) everSeen.insert(l.AddTail(v));
        else if (op == 2) everSeen.insert(l.InsertBefore(at, v));
        else if (op == 3) everSeen.insert(l.InsertAfter(at, v));
        else if (at) l.RemoveAt(at);

        const std::set<Position> elements = PositionsOf(l);
        ASSERT_EQ(static_cast<int>(elements.size()), l.GetCount());
        // everSeen keeps removed positions too, so this finds both a dead position reported live
        // and a live one reported dead.
        for (Position p : everSeen) ASSERT_EQ(l.IsLive(p), elements.count(p) == 1) << "step " << step;
    }
    EXPECT_GT(l.GetCount(), 0);
}

TEST(LivePtrList, TimeOrderedInsertionKeepsArrivalOrderOfEqualTimes)
{
    // times 100, 50, 100 then one earlier than all: 10, 50, 100 (first), 100 (second)
    int first = 100, early = 50, second = 100, earliest = 10;
    LivePtrList<int> l;
    auto time = [](const int& v) { return v; };
    Position p1 = qv::InsertInTimeOrder(l, &first, time);
    qv::InsertInTimeOrder(l, &early, time);
    // The search from the tail meets the first 100 at once, and 100 <= 100 puts this one after it.
    Position p2 = qv::InsertInTimeOrder(l, &second, time);
    Position head = qv::InsertInTimeOrder(l, &earliest, time);
    EXPECT_EQ(Items(l), (std::vector<int>{10, 50, 100, 100}));
    EXPECT_EQ(head, l.GetHeadPosition());
    EXPECT_EQ(l.IndexOf(p1), 2);
    EXPECT_EQ(l.IndexOf(p2), 3);
    EXPECT_EQ(l.GetAt(p1), &first);
}

TEST(LivePtrList, EveryLinkChangeMovesTheVersionAndNoTwoListsShareAnId)
{
    int a = 1, b = 2;
    LivePtrList<int> l;
    LivePtrList<int> other;
    EXPECT_NE(l.GetId(), other.GetId());
    std::set<std::uint64_t> seen{l.GetVersion()};
    // True when the version is none of those seen so far, so a return to an earlier value would
    // fail too.
    const auto moved = [&] { return seen.insert(l.GetVersion()).second; };
    const Position pa = l.AddTail(&a);
    EXPECT_TRUE(moved());
    l.InsertBefore(pa, &b);
    EXPECT_TRUE(moved());
    l.GetHead();
    l.IsLive(pa);
    EXPECT_FALSE(moved());  // reading changes nothing
    l.RemoveAt(pa);
    EXPECT_TRUE(moved());
    l.RemoveAll();
    EXPECT_TRUE(moved());
}
