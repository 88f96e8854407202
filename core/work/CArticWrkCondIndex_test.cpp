/*
 * Tests the index on its own, against small lists with events at chosen times. The first test
 * builds it from good and bad lists and compares it with the list node by node. The second builds
 * it once and then drives searches, inserts and erases on the array alone, so from there on the
 * list and the index no longer match.
 */
#include "work/CArticWrkCondIndex.h"

#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// A list of events at the given times (-1: a null entry), owning the events.
struct TimedList {
    CArticWrkCondIndex::EvntList list;
    std::vector<std::unique_ptr<CArticWrkEvnt>> evnts;

    explicit TimedList(std::initializer_list<std::int64_t> times)
    {
        for (std::int64_t t : times) {
            // A null entry goes into the list but not into evnts, since there is nothing to own.
            if (t < 0) {
                list.AddTail(nullptr);
                continue;
            }
            evnts.push_back(std::make_unique<CArticWrkEvnt>());
            evnts.back()->SetTime(t, 0);
            list.AddTail(evnts.back().get());
        }
    }
};

std::vector<std::int64_t> Times(const CArticWrkCondIndex& index)
{
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < index.Size(); ++i) out.push_back(index[i].time);
    return out;
}

TEST(CArticWrkCondIndexTest, BuildsOnlyOnStrictlyAscendingLists)
{
    struct Case {
        const char* what;
        TimedList* list;
        bool built;
    };
    TimedList ascending{0, 10, 25};
    TimedList empty{};
    TimedList sameTick{0, 10, 10};
    TimedList descending{10, 0};
    TimedList withNull{0, -1, 20};
    const Case cases[] = {
        {"ascending", &ascending, true},    {"empty", &empty, true},
        {"two at one tick", &sameTick, false}, {"descending", &descending, false},
        {"a null entry", &withNull, false},
    };
    // A refused build must leave nothing behind: false, not valid for the list's count, and no
    // entries, even where some had been entered first, such as 0 and 10 of the list 0, 10, 10.
    for (const Case& c : cases) {
        CArticWrkCondIndex index;
        EXPECT_EQ(index.Build(c.list->list), c.built) << c.what;
        EXPECT_EQ(index.Valid(c.list->list.GetCount()), c.built) << c.what;
        if (!c.built) {
            EXPECT_EQ(index.Size(), 0u) << c.what;
            continue;
        }
        // Entries mirror the list node by node.
        std::size_t i = 0;
        for (qv::Position pos = c.list->list.GetHeadPosition(); pos; ++i) {
            ASSERT_LT(i, index.Size()) << c.what;
            // The position has to be compared before the next check, because GetNext moves pos on
            // to the following node.
            EXPECT_EQ(index[i].pos, pos) << c.what;
            EXPECT_EQ(index[i].time, c.list->list.GetNext(pos)->GetTime()) << c.what;
        }
        EXPECT_EQ(i, index.Size()) << c.what;
    }
    // A built index no longer mirrors a list of another count; Drop empties it.
    CArticWrkCondIndex index;
    ASSERT_TRUE(index.Build(ascending.list));
    EXPECT_FALSE(index.Valid(ascending.list.GetCount() + 1));
    index.Drop();
    // An empty index has the size of an empty list, so the flag alone tells a dropped index from
    // one built on a list without events.
    EXPECT_FALSE(index.Valid(0));
    EXPECT_EQ(index.Size(), 0u);
}

TEST(CArticWrkCondIndexTest, SearchesInsertsAndErasesInTimeOrder)
{
    TimedList timed{10, 20, 30};
    CArticWrkCondIndex index;
    ASSERT_TRUE(index.Build(timed.list));
    struct Case {
        std::int64_t t;
        std::size_t upper, lower;
    };
    // The bounds differ just at times that are present: 20 has two entries at or before it but one
    // before it, while 15 gives 1 for both.
    const Case cases[] = {{5, 0, 0}, {10, 1, 0}, {15, 1, 1}, {20, 2, 1}, {30, 3, 2}, {99, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(index.UpperBound(c.t), c.upper) << c.t;
        EXPECT_EQ(index.LowerBound(c.t), c.lower) << c.t;
        EXPECT_EQ(index.PlaceOf(c.t), c.upper) << c.t;
    }
    // Appends at the end, a middle insert and one at the head keep the order.
    index.Insert(index.PlaceOf(40), 40, nullptr);
    index.Insert(index.PlaceOf(25), 25, nullptr);
    index.Insert(index.PlaceOf(1), 1, nullptr);
    EXPECT_EQ(Times(index), (std::vector<std::int64_t>{1, 10, 20, 25, 30, 40}));
    // Among 1, 10, 20, 25, 30, 40 the bounds are 2 and 5, so entries 2 to 4 go and both ends of
    // the range, 20 and 30, are included.
    index.Erase(index.LowerBound(20), index.UpperBound(30));
    EXPECT_EQ(Times(index), (std::vector<std::int64_t>{1, 10, 40}));
    EXPECT_EQ(index.PlaceOf(40), 3u);
    EXPECT_EQ(index.PlaceOf(5), 1u);
}

} // namespace
