#include "host/CEventSortList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// An event at time t whose data1 tells it apart.
std::unique_ptr<CSongEvent> Ev(std::int32_t t, std::uint8_t id)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kSongControl;
    rec.time = t;
    rec.data1 = id;
    return std::make_unique<CSongEvent>(rec);
}

std::vector<std::pair<std::int32_t, int>> Order(const CEventSortList& list)
{
    std::vector<std::pair<std::int32_t, int>> out;
    for (const CSongEvent* ev : list.GetList()) out.emplace_back(ev->GetTime(), ev->GetRecord().data1);
    return out;
}

} // namespace

TEST(CEventSortList, SameTimeEventsGoBehindOrInFrontOfTheirTime)
{
    CEventSortList list;
    for (auto [t, id] : {std::pair{100, 1}, {50, 2}, {100, 3}, {0, 4}}) {
        auto ev = Ev(t, static_cast<std::uint8_t>(id));
        ASSERT_NE(list.InsertAfterSameTime(ev), nullptr);
        EXPECT_EQ(ev, nullptr);  // taken over
    }
    EXPECT_EQ(Order(list), (std::vector<std::pair<std::int32_t, int>>{{0, 4}, {50, 2}, {100, 1}, {100, 3}}));

    auto front = Ev(100, 5);
    const qv::Position pos = list.InsertBeforeSameTime(front);
    EXPECT_EQ(Order(list), (std::vector<std::pair<std::int32_t, int>>{{0, 4}, {50, 2}, {100, 5}, {100, 1}, {100, 3}}));
    auto last = Ev(200, 6);
    list.InsertBeforeSameTime(last);
    EXPECT_EQ(list.GetList().GetTail()->GetRecord().data1, 6);

    std::unique_ptr<CSongEvent> taken = list.TakeAt(pos);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRecord().data1, 5);
    EXPECT_EQ(list.TakeAt(pos), nullptr);  // no longer in the list
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(CEventSortList, HintsSpeedTheSearchButNeverBreakTheOrder)
{
    // Each case: the events already listed, which of them is the hint (-1: a dead position),
    // the event inserted and the resulting order.
    struct Case {
        bool before;
        int hint;
        std::int32_t t;
        std::vector<int> ids;  // by data1 after the insertion (new event is 9)
    };
    const std::vector<Case> cases = {
        {false, 1, 100, {1, 2, 3, 9, 4}},  // hint at a same-time event: behind the run
        {false, 3, 60, {1, 9, 2, 3, 4}},    // hint past the place: restarted at the head
        {false, -1, 250, {1, 2, 3, 4, 9}},  // not in this list
        {true, 2, 100, {1, 9, 2, 3, 4}},  // hint inside the run: restarted, in front of it
        {true, 0, 100, {1, 9, 2, 3, 4}},
        {true, 3, 300, {1, 2, 3, 4, 9}},
    };
    for (const Case& c : cases) {
        CEventSortList list;
        std::vector<qv::Position> at;
        for (auto [t, id] : {std::pair{50, 1}, {100, 2}, {100, 3}, {200, 4}}) {
            auto ev = Ev(t, static_cast<std::uint8_t>(id));
            at.push_back(list.InsertAfterSameTime(ev, at.empty() ? nullptr : at.back()));
        }
        CEventSortList other;
        auto stranger = Ev(0, 0);
        const qv::Position dead = other.InsertAfterSameTime(stranger);
        const qv::Position hint = c.hint < 0 ? dead : at[static_cast<std::size_t>(c.hint)];
        auto ev = Ev(c.t, 9);
        ASSERT_NE(c.before ? list.InsertBeforeSameTime(ev, hint) : list.InsertAfterSameTime(ev, hint), nullptr);
        std::vector<int> ids;
        for (const CSongEvent* e : list.GetList()) ids.push_back(e->GetRecord().data1);
        EXPECT_EQ(ids, c.ids) << "before " << c.before << " hint " << c.hint << " t " << c.t;
    }
}
