/*
 * Exercises OwningList through a small element type whose destructor bumps a counter, so a test
 * can tell unlinking from deleting. Each test keeps that counter in a local declared before the
 * lists, because a list's destructor still deletes elements and writes to it. What a test unlinks
 * it must delete itself; what stays listed is the list's to delete.
 */
#include "base/OwningList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An element that counts its deletions and remembers its position.
struct Item {
    Item(std::uint32_t n, int* deleted) : no(n), deletedCount(deleted) {}
    ~Item() { ++*deletedCount; }
    std::uint32_t no;
    int* deletedCount;
    qv::Position pos = nullptr;
};

struct ItemTraits {
    static void SetPos(Item& item, qv::Position pos) { item.pos = pos; }
    static qv::Position GetPos(const Item& item) { return item.pos; }
    static std::uint32_t No(const Item& item) { return item.no; }
};

// The list's constructor and destructor are protected, so a derived class is needed to create one;
// DeleteAll is protected too and is made public for the tests.
class Items : public qv::OwningList<Item, ItemTraits> {
public:
    using OwningList::DeleteAll;
};

std::vector<std::uint32_t> Numbers(const Items& list)
{
    std::vector<std::uint32_t> out;
    // GetNext moves p on, so the loop has no step of its own. Its result is dereferenced
    // unchecked: the list must hold no null element.
    for (qv::Position p = list.GetHeadPos(); p;) out.push_back(list.GetNext(p)->no);
    return out;
}

} // namespace

TEST(OwningList, InsertionsStorePositionsAndUnlinkingClearsThem)
{
    int deleted = 0;
    Items list;
    auto* a = new Item(10, &deleted);
    auto* b = new Item(20, &deleted);
    auto* c = new Item(30, &deleted);
    // The macro takes both values by reference, so b->pos is read after AddTail has stored it,
    // whichever argument is evaluated first.
    ASSERT_EQ(list.AddTail(b), b->pos);
    ASSERT_EQ(list.AddHead(a), a->pos);
    ASSERT_EQ(list.InsertAfter(b->pos, c), c->pos);
    EXPECT_EQ(Numbers(list), (std::vector<std::uint32_t>{10, 20, 30}));

    // Paired accessors: the same answer, out set either way.
    Item* out = a;
    // The argument's type picks the lookup: 20u is an element's number, while the plain 2 below is
    // an index and finds c, whose number is 30.
    EXPECT_EQ(list.Get(20u, &out), 1);
    EXPECT_EQ(out, b);
    EXPECT_EQ(list.Get(2, &out), 1);
    EXPECT_EQ(out, c);
    EXPECT_EQ(list.Get(99u, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.Get(b->pos), b);
    EXPECT_EQ(list.GetIndex(c), 2);

    // Found from its own position, unlinked, not deleted; its position cleared.
    EXPECT_EQ(list.Remove(b, b->pos), 1);
    EXPECT_EQ(b->pos, nullptr);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(list.Remove(b, nullptr), 0);
    EXPECT_EQ(Numbers(list), (std::vector<std::uint32_t>{10, 30}));
    // An unlinked element belongs to the test again; this delete is the single one counted after
    // RemoveAll.
    delete b;

    list.RemoveAll();
    EXPECT_EQ(a->pos, nullptr);
    EXPECT_EQ(c->pos, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(deleted, 1);
    delete a;
    delete c;
}

TEST(OwningList, ForeignPositionsReadAsNothingAndChangeNothing)
{
    int deleted = 0;
    Items list;
    Items other;
    auto* mine = new Item(1, &deleted);
    auto* theirs = new Item(2, &deleted);
    list.AddTail(mine);
    other.AddTail(theirs);
    const qv::Position foreign = theirs->pos;

    EXPECT_EQ(list.Get(foreign), nullptr);
    Item* out = mine;
    EXPECT_EQ(list.Get(foreign, &out), 0);
    EXPECT_EQ(out, nullptr);
    // A walk from a foreign position ends at once, in every form, so `while (pos)` stops.
    for (int form = 0; form < 4; ++form) {
        qv::Position walk = foreign;
        Item* got = mine;
        int steps = 0;
        // The cap of 3 turns a walk that fails to end into a failed expectation instead of an
        // endless loop.
        while (walk && steps < 3) {
            ++steps;
            switch (form) {
            case 0: EXPECT_EQ(list.GetNext(walk), nullptr); break;
            case 1: EXPECT_EQ(list.GetPrev(walk), nullptr); break;
            case 2: EXPECT_EQ(list.GetNext(walk, &got), 0); break;
            default: EXPECT_EQ(list.GetPrev(walk, &got), 0); break;
            }
        }
        EXPECT_EQ(steps, 1) << form;
        EXPECT_EQ(walk, nullptr) << form;
        if (form >= 2) {
            EXPECT_EQ(got, nullptr) << form;
        }
    }
    // May live on the stack because a refused raw pointer is not taken over; a list that accepted
    // it would later call delete on it.
    Item refused(3, &deleted);
    EXPECT_EQ(list.InsertAfter(foreign, &refused), nullptr);
    EXPECT_EQ(refused.pos, nullptr);
    list.Remove(foreign);
    EXPECT_EQ(list.Remove(theirs, foreign), 0);
    EXPECT_EQ(other.Get(foreign), theirs);
    EXPECT_EQ(theirs->pos, foreign);
    EXPECT_EQ(Numbers(list), (std::vector<std::uint32_t>{1}));

    // Listed here as well without being handed over (a borrowed element): unlinking everything
    // clears the positions this list gave and leaves the other list's alone.
    list.GetElemList()->AddTail(theirs);
    // Each stored position is compared with the node being visited: mine matches and is cleared,
    // theirs names a node of the other list and stays. Without this call both destructors would
    // delete theirs.
    list.RemoveAll();
    EXPECT_EQ(mine->pos, nullptr);
    EXPECT_EQ(theirs->pos, foreign);
    EXPECT_EQ(other.Get(foreign), theirs);
    delete mine;
}

TEST(OwningList, DeletingEmptiesTheListAndDeletesEveryElement)
{
    int deleted = 0;
    {
        Items list;
        for (std::uint32_t n = 0; n < 4; ++n) list.AddTail(new Item(n, &deleted));
        list.DeleteAll();
        EXPECT_EQ(deleted, 4);
        EXPECT_EQ(list.GetCount(), 0);
        // The list stays usable after DeleteAll; this fifth element is left for the destructor at
        // the end of the block.
        list.AddTail(new Item(9, &deleted));
    }
    EXPECT_EQ(deleted, 5);  // the destructor deletes what is left
}
