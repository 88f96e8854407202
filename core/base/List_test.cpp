/*
 * Checks that List keeps its links, positions, node ownership and change count right through
 * inserts, removals, copies, swaps and moves between lists. The tests save positions, change the
 * list around them, and then use those positions again or compare the whole content through
 * ListItems. A position whose own element was removed is not used again, so the order of steps
 * inside a test matters.
 */
#include "base/List.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using qv::Position;
using qv::StringList;

namespace {

// Copies the elements from head to tail so that one comparison covers content and order. The
// iterator follows only next links; the prev links are covered by the GetPrev walks in the tests.
std::vector<std::string> ListItems(const StringList& l)
{
    return std::vector<std::string>(l.begin(), l.end());
}

} // namespace

TEST(List, PositionsSurviveInsertsAndRemovalsAroundThem)
{
    StringList l;
    Position a = l.AddTail("a");
    Position c = l.AddTail("c");
    Position b = l.InsertBefore(c, "b");
    Position head = l.AddHead("0");
    l.InsertAfter(c, "d");
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"0", "a", "b", "c", "d"}));

    // Removing the head makes the list's head move on to "a"; removing b joins a and c directly,
    // which the walk below relies on.
    l.RemoveAt(head);
    l.RemoveAt(b);
    EXPECT_EQ(l.GetAt(a), "a");
    EXPECT_EQ(l.GetAt(c), "c");
    // GetNext and GetPrev return the element they leave and then move the position, so a copy is
    // walked and a itself stays put.
    Position p = a;
    EXPECT_EQ(l.GetNext(p), "a");
    EXPECT_EQ(p, c);
    EXPECT_EQ(l.GetPrev(p), "c");
    EXPECT_EQ(p, a);
    EXPECT_EQ(l.GetCount(), 3);
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"a", "c", "d"}));
}

TEST(List, WalkEndsInNullAndNullInsertsGoToTheEnds)
{
    qv::PtrList<int> l;
    // The list stores only the addresses and deletes none of them, so locals can serve as
    // elements.
    int x = 1, y = 2, z = 3;
    l.InsertBefore(nullptr, &y); // empty list
    l.InsertBefore(nullptr, &x); // head
    l.InsertAfter(nullptr, &z);  // tail
    Position p = l.GetHeadPosition();
    std::vector<int> seen;
    while (p) seen.push_back(*l.GetNext(p));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // Walking back from the tail proves the prev links that the three null inserts set; stepping
    // off the head leaves p null.
    p = l.GetTailPosition();
    EXPECT_EQ(*l.GetPrev(p), 3);
    EXPECT_EQ(*l.GetPrev(p), 2);
    EXPECT_EQ(*l.GetPrev(p), 1);
    EXPECT_EQ(p, nullptr);
}

TEST(List, FindAndFindIndex)
{
    StringList l;
    for (const char* s : {"x", "y", "x", "z"}) l.AddTail(s);
    Position first = l.Find("x");
    ASSERT_NE(first, nullptr);
    // The search starts after the given node, so passing the last match on finds the next one: "x"
    // stands at indexes 0 and 2.
    Position second = l.Find("x", first);
    EXPECT_EQ(second, l.FindIndex(2));
    EXPECT_EQ(l.Find("x", second), nullptr);
    EXPECT_EQ(l.Find("w"), nullptr);
    // With four elements, index 2 is reached from the head and index 3 from the tail, so both
    // directions of FindIndex run.
    EXPECT_EQ(l.GetAt(l.FindIndex(3)), "z");
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
}

TEST(List, HeadTailRemovalCopyAndAppend)
{
    StringList l;
    l.AddTail("a");
    l.AddTail("b");
    StringList copy(l);
    copy.AddTail(l);
    EXPECT_EQ(ListItems(copy), (std::vector<std::string>{"a", "b", "a", "b"}));
    // Prepending a list walks it from its tail, which keeps its order: the result starts with "a",
    // "b" and not "b", "a".
    copy.AddHead(l);
    EXPECT_EQ(copy.GetCount(), 6);
    EXPECT_EQ(copy.RemoveHead(), "a");
    EXPECT_EQ(copy.RemoveTail(), "b");
    copy.RemoveAll();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetHeadPosition(), nullptr);
    EXPECT_EQ(ListItems(l), (std::vector<std::string>{"a", "b"}));
}

TEST(List, NodesKnowTheirListAcrossCopiesAndMoves)
{
    StringList a;
    StringList b;
    Position pa = a.AddTail("a");
    Position pb = b.AddTail("b");
    EXPECT_TRUE(a.Holds(pa));
    EXPECT_FALSE(a.Holds(pb));
    EXPECT_FALSE(a.Holds(nullptr));

    // Move construction swaps contents with an empty list and marks each node with its new owner.
    // The node stays at its address, so pa remains usable.
    StringList moved(std::move(a));
    EXPECT_TRUE(moved.Holds(pa));
    EXPECT_FALSE(a.Holds(pa));
    // The assignment first frees b's own nodes, so pb is dead from here on; pa's node then changes
    // owner again.
    b = std::move(moved);
    EXPECT_TRUE(b.Holds(pa));
    // A copy makes new nodes, so positions of the source do not belong to it.
    const StringList copy(b);
    EXPECT_FALSE(copy.Holds(pa));
    EXPECT_TRUE(copy.Holds(copy.GetHeadPosition()));

#ifndef NDEBUG
    // Another list's node would relink that list's neighbours and leave both counts wrong.
    StringList other;
    Position foreign = other.AddTail("x");
    // The failed assert prints its condition, which contains "Holds". Each death check runs in a
    // child process, so b and other stay intact here.
    EXPECT_DEATH(b.RemoveAt(foreign), "Holds");
    EXPECT_DEATH(b.InsertAfter(foreign, "y"), "Holds");
    EXPECT_DEATH(b.InsertBefore(foreign, "y"), "Holds");
#endif
}

TEST(List, MovedNodesKeepTheirPositionsInTheOtherList)
{
    StringList from;
    Position a = from.AddTail("a");
    Position b = from.AddTail("b");
    Position c = from.AddTail("c");
    StringList to;
    to.AddTail("x");

    // The three moves take the different unlinking paths: b has neighbours on both sides, c makes
    // from's tail fall back to a, and a leaves both ends null.
    from.MoveToTail(b, to);  // from the middle
    from.MoveToTail(c, to);  // the tail
    from.MoveToTail(a, to);  // the last one left
    EXPECT_TRUE(from.IsEmpty());
    EXPECT_EQ(from.GetHeadPosition(), nullptr);
    EXPECT_EQ(from.GetTailPosition(), nullptr);
    EXPECT_EQ(ListItems(to), (std::vector<std::string>{"x", "b", "c", "a"}));
    EXPECT_EQ(to.GetCount(), 4);
    EXPECT_EQ(to.GetTailPosition(), a);
    EXPECT_EQ(to.GetAt(b), "b");
    EXPECT_TRUE(to.Holds(a));
    EXPECT_FALSE(from.Holds(a));
    // The moved positions walk and unlink in their new list.
    Position p = b;
    // Stepping back from b reaches "x", a node that was in the list before the move, so the moved
    // node is linked to its new neighbours.
    to.GetPrev(p);
    EXPECT_EQ(to.GetAt(p), "x");
    to.RemoveAt(c);
    EXPECT_EQ(ListItems(to), (std::vector<std::string>{"x", "b", "a"}));
    // An emptied source must accept elements again, which fails if a stale head or tail is left
    // behind.
    from.AddTail("y");
    EXPECT_EQ(ListItems(from), (std::vector<std::string>{"y"}));
    // Into the middle and after the tail of the other list.
    Position y = from.GetHeadPosition();
    Position z = from.AddTail("z");
    // b has a successor, so z goes between b and a; a is the tail, so y becomes the new tail.
    from.MoveAfter(z, to, b);
    from.MoveAfter(y, to, a);
    EXPECT_TRUE(from.IsEmpty());
    EXPECT_EQ(ListItems(to), (std::vector<std::string>{"x", "b", "z", "a", "y"}));
    EXPECT_EQ(to.GetTailPosition(), y);
    EXPECT_TRUE(to.Holds(z));
    p = z;
    to.GetNext(p);
    EXPECT_EQ(p, a);
}

// Every change of a list moves its change count, also when the list ends with the same count,
// head and tail addresses as before (a freed node's memory taken again); a swap leaves both
// lists with a count neither had.
TEST(List, EveryChangeMovesTheChangeCount)
{
    struct Case {
        const char* name;
        void (*change)(qv::PtrList<int>& list, qv::PtrList<int>& other);
    };
    // Static, so the lambdas can name them without a capture; a capturing lambda would not convert
    // to the plain function pointer in Case.
    static int a = 1, b = 2;
    const Case cases[] = {
        {"AddTail", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.AddTail(&a); }},
        {"AddHead", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.AddHead(&a); }},
        {"InsertAfter", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.InsertAfter(l.GetHeadPosition(), &a); }},
        {"InsertBefore", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.InsertBefore(l.GetTailPosition(), &a); }},
        {"RemoveAt", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.RemoveAt(l.GetHeadPosition()); }},
        {"RemoveTail then AddTail", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.AddTail(l.RemoveTail()); }},
        {"SetAt", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.SetAt(l.GetHeadPosition(), &b); }},
        {"RemoveAll", [](qv::PtrList<int>& l, qv::PtrList<int>&) { l.RemoveAll(); }},
        {"MoveToTail", [](qv::PtrList<int>& l, qv::PtrList<int>& o) { l.MoveToTail(l.GetHeadPosition(), o); }},
        {"Swap", [](qv::PtrList<int>& l, qv::PtrList<int>& o) { l.Swap(o); }},
    };
    for (const Case& c : cases) {
        qv::PtrList<int> list;
        qv::PtrList<int> other;
        list.AddTail(&a);
        list.AddTail(&b);
        // Five inserts against two make the counts start apart, at 2 and 5. A swap sets both to
        // the larger plus one, 6, which neither list had.
        for (int i = 0; i < 5; ++i) other.AddTail(&a);
        const std::uint32_t before = list.GetChangeCount();
        const std::uint32_t otherBefore = other.GetChangeCount();
        c.change(list, other);
        EXPECT_NE(list.GetChangeCount(), before) << c.name;
        // Only these two cases change the second list as well. After MoveToTail the counts are 3
        // and 6, so neither equals either starting count.
        if (std::string(c.name) == "MoveToTail" || std::string(c.name) == "Swap") {
            EXPECT_NE(other.GetChangeCount(), otherBefore) << c.name;
            EXPECT_NE(other.GetChangeCount(), before) << c.name;
            EXPECT_NE(list.GetChangeCount(), otherBefore) << c.name;
        }
    }
}
