// The tempo edits: tempo in force, scaling, absolute and relative tempo up to the next tempo
// condition, tempo over an area, the tempo curve and copying a phrase at the song's tempo.
#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkCond.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using Tempos = std::vector<std::pair<std::int64_t, std::uint32_t>>;

// Checks the tempo edits on small models built in memory. Read turns a block's tempo events into
// pairs of time and value, so a test can compare the whole tempo map after an edit, including
// events the edit inserted. The builder's Tempo makes an event that is also a tempo condition,
// while PlainTempo makes one that is not; the difference decides where a section edit stops. Most
// expected values follow from dividing by the percentage, so 50 % doubles a value.
std::uint32_t Us(CArticWrkEvnt* e)
{
    std::uint8_t* data = nullptr;
    // The length is not checked, so this may be used only on events with a full body. The two-byte
    // event in the first test is read through GetCurrentTempo instead.
    e->GetMeta(nullptr, &data);
    std::uint32_t us = 0;
    CArticUtil::GetTempo(data, &us);
    return us;
}

// (time, µs) of the block's tempo events.
Tempos Read(const CArticWrkBlk* blk)
{
    Tempos out;
    for (CArticWrkEvnt* e : Events(blk))
        if (e->GetStatus() == 0xFF && e->GetMetaType() == 0x51) out.emplace_back(e->GetTime(), Us(e));
    return out;
}

CArticWrkEvnt* At(const CArticWrkBlk* blk, std::int64_t t)
{
    // Returns the first match in list order, or null when no tempo event lies exactly at t.
    for (CArticWrkEvnt* e : Events(blk))
        if (e->GetStatus() == 0xFF && e->GetMetaType() == 0x51 && e->GetTime() == t) return e;
    return nullptr;
}

// A tempo event that is not a tempo condition.
CArticWrkEvnt* PlainTempo(WrkModelBuilder& m, std::int64_t t, std::uint32_t us)
{
    std::uint8_t body[3] = {};
    CArticUtil::SetTempo(body, us);
    return m.Meta(m.MeasBlk(), t, 0x51, {body[0], body[1], body[2]});
}

TEST(WrkUtilTempo, TempoInForceIsTheEventAtOrBeforeTheTimeElseTheDefault)
{
    WrkModelBuilder m;
    U::EvntList empty;
    EXPECT_EQ(U::GetCurrentTempo(&empty, 100), 500000u);
    // The casts select the overload, since a bare nullptr fits both the list and the block
    // version.
    EXPECT_EQ(U::GetCurrentTempo(static_cast<U::EvntList*>(nullptr), 100), 500000u);
    EXPECT_EQ(U::GetCurrentTempo(static_cast<CArticWrkBlk*>(nullptr), 100), 500000u);
    m.Tempo(480, 400000);
    m.Tempo(960, 300000);
    // One tick before the first event the default still holds; at 480 itself the event already
    // counts.
    EXPECT_EQ(U::GetCurrentTempo(m.MeasBlk(), 479), 500000u);
    EXPECT_EQ(U::GetCurrentTempo(m.MeasBlk(), 480), 400000u);
    EXPECT_EQ(U::GetCurrentTempo(m.MeasBlk(), 959), 400000u);
    EXPECT_EQ(U::GetCurrentTempo(m.MeasBlk(), 5000), 300000u);
    // A malformed body of two bytes reads as the default and is not read past its end.
    m.Meta(m.MeasBlk(), 1920, 0x51, {0x01, 0x02});
    // The malformed event at 1920 is the one in force, so the default is expected and not the
    // 300000 from 960.
    EXPECT_EQ(U::GetCurrentTempo(m.MeasBlk(), 2000), 500000u);
}

TEST(WrkUtilTempo, ScalingRoundsAndKeepsEveryBodyInItsRange)
{
    struct Case {
        std::uint32_t us;
        double percent;
        std::uint32_t expected;
    };
    // The cases cover rounding down (333333) and up (166667), both limits, no change and a
    // fractional percentage. The value 1 at 65535 % would truncate to 0 and is raised to 1.
    const Case cases[] = {
        {500000, 50, 1000000},  {500000, 150, 333333}, {500000, 300, 166667}, {500000, 1, 0xFFFFFF},
        {500000, 0, 0xFFFFFF},  {1, 65535, 1},         {500000, 100, 500000}, {400000, 62.5, 640000},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        m.Tempo(0, c.us);
        m.Cc(m.MeasBlk(), 0, 7, 100);  // passed over
        U::EvntList list;
        // The list takes the block's own events, so the scaling shows up when the block is read
        // back.
        for (CArticWrkEvnt* e : Events(m.MeasBlk())) list.AddTail(e);
        EXPECT_EQ(U::CalcTempoEvntList(&list, c.percent), 0);
        EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, c.expected}})) << c.us << " by " << c.percent;
    }
    WrkModelBuilder m;
    m.Tempo(0, 500000);
    U::EvntList list;
    for (CArticWrkEvnt* e : Events(m.MeasBlk())) list.AddTail(e);
    // The explicit type picks the 16-bit overload; the loop above goes through the double one.
    EXPECT_EQ(U::CalcTempoEvntList(&list, std::uint16_t{0}), 0);
    EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, 0xFFFFFF}}));
    U::EvntList none;
    EXPECT_EQ(U::CalcTempoEvntList(&none, std::uint16_t{50}), 1);
    EXPECT_EQ(U::CalcTempoEvntList(nullptr, 50.0), 1);
}

TEST(WrkUtilTempo, AreaScalesUpToOneTickBeforeItsEndAndRestoresTheTempoThere)
{
    struct Case {
        std::uint16_t percent;
        bool inner;  // a song tempo change of 400000 at 1200
        Tempos expected;
        int result;
    };
    // In the second case the event at 960 starts from 500000 and the one at 1200 from 400000, and
    // both double. The event at 1920 gets 400000, the unscaled tempo in force there.
    const Case cases[] = {
        {50, false, {{0, 500000}, {960, 1000000}, {1920, 500000}}, 0},
        {50, true, {{0, 500000}, {960, 1000000}, {1200, 800000}, {1920, 400000}}, 0},
        {200, false, {{0, 500000}, {960, 250000}, {1920, 500000}}, 0},
        {100, false, {{0, 500000}}, 0},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        m.Tempo(0, 500000);
        if (c.inner) m.Tempo(1200, 400000);
        EXPECT_EQ(U::TempoRelAreaFix(&m.Wrk(), m.MeasBlk(), 960, 1920, c.percent), c.result);
        EXPECT_EQ(Read(m.MeasBlk()), c.expected) << c.percent;
        // At 100 % no events are inserted, so At would return null for both times.
        if (c.percent != 100) {
            // The start of the area is marked created, the restoring event at its end is not.
            EXPECT_EQ(At(m.MeasBlk(), 960)->GetCreate(), 1);
            EXPECT_EQ(At(m.MeasBlk(), 1920)->GetCreate(), 0);
        }
    }
    // An empty stretch holds no tempo event to scale.
    WrkModelBuilder m;
    // The event made at 960 lies outside the range, which ends at 959, so nothing is scaled and
    // the result is 1.
    EXPECT_EQ(U::TempoRelAreaFix(&m.Wrk(), m.MeasBlk(), 960, 960, 50), 1);
    EXPECT_EQ(U::TempoRelAreaFix(nullptr, m.MeasBlk(), 0, 960, 50), 1);
}

TEST(WrkUtilTempo, AbsoluteTempoRescalesItsSectionAndBecomesATempoCondition)
{
    struct Case {
        bool condAt1920;  // the tempo at 1920 is a tempo condition
        Tempos expected;
    };
    // Both cases hold 400000 at 1920. As a plain event it belongs to the section and doubles to
    // 800000; as a condition it ends the section at 1919 and keeps its value.
    const Case cases[] = {
        {false, {{0, 500000}, {960, 1000000}, {1920, 800000}}},
        {true, {{0, 500000}, {960, 1000000}, {1920, 400000}}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        m.Tempo(0, 500000);
        if (c.condAt1920) m.Tempo(1920, 400000);
        else PlainTempo(m, 1920, 400000);
        // Resolution 480 at 60 beats stands for 1000000, twice the 500000 in force at 960.
        EXPECT_EQ(U::TempoAbs(&m.Wrk(), m.MeasBlk(), 960, 480, 60), 0);
        EXPECT_EQ(Read(m.MeasBlk()), c.expected);
        EXPECT_EQ(At(m.MeasBlk(), 960)->GetCreate(), 1);
        CArticWrkEvnt* cond = nullptr;
        // The lookup must find the event at 960 itself with its new value, which shows that the
        // edited point has become a condition.
        ASSERT_EQ(m.MeasBlk()->GetCond()->GetEvntTempo(960, &cond), 0);
        EXPECT_EQ(cond->GetTime(), 960);
        EXPECT_EQ(Us(cond), 1000000u);
    }
    // The tempo in force already: the values stay, an event may appear at t.
    WrkModelBuilder m;
    m.Tempo(0, 500000);
    // 480 at 120 equals the 500000 in force, so the scaling is skipped, yet the event at 480 is
    // still inserted.
    EXPECT_EQ(U::TempoAbs(&m.Wrk(), m.MeasBlk(), 480, 480, 120), 0);
    EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, 500000}, {480, 500000}}));
}

TEST(WrkUtilTempo, BackToTheSongTempoPassesOverAConditionAtThePoint)
{
    WrkModelBuilder m;
    m.Tempo(0, 500000);
    PlainTempo(m, 1440, 600000);
    m.Tempo(1920, 400000);
    // Resolution 240 at 120 also gives 1000000. This makes 960 a condition, which the following
    // TempoAbsRel has to ignore to find the 500000 at 0.
    ASSERT_EQ(U::TempoAbs(&m.Wrk(), m.MeasBlk(), 960, 240, 120), 0);
    ASSERT_EQ(Read(m.MeasBlk()), (Tempos{{0, 500000}, {960, 1000000}, {1440, 1200000}, {1920, 400000}}));
    EXPECT_EQ(U::TempoAbsRel(&m.Wrk(), m.MeasBlk(), 960), 0);
    // The percentage is 1000000 over 500000, or 200, so the section is halved and the plain event
    // at 1440 returns to 600000. The condition at 1920 was outside both edits.
    EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, 500000}, {960, 500000}, {1440, 600000}, {1920, 400000}}));
    // Equal already: nothing changes.
    EXPECT_EQ(U::TempoAbsRel(&m.Wrk(), m.MeasBlk(), 960), 0);
    EXPECT_EQ(Read(m.MeasBlk()).size(), 4u);
}

TEST(WrkUtilTempo, FixedPercentageRunsToTheNextTempoCondition)
{
    WrkModelBuilder m;
    m.Tempo(0, 500000);
    PlainTempo(m, 1200, 400000);
    m.Tempo(1920, 300000);
    EXPECT_EQ(U::TempoRelFix(&m.Wrk(), m.MeasBlk(), 960, 100), 0);
    // Still three events: 100 % does not even insert one at 960.
    EXPECT_EQ(Read(m.MeasBlk()).size(), 3u);
    EXPECT_EQ(U::TempoRelFix(&m.Wrk(), m.MeasBlk(), 960, 50), 0);
    EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, 500000}, {960, 1000000}, {1200, 800000}, {1920, 300000}}));
}

TEST(WrkUtilTempo, CurveSamplesPercentagesAndMergesThemIntoTheTempoMap)
{
    struct Case {
        std::uint16_t start;
        std::uint16_t end;
        std::int64_t t2;
        std::uint16_t step;
        std::int64_t inner;  // an existing tempo event of 400000 there (0: none)
        Tempos expected;
    };
    // In the first case the samples are 100, 150 and 200 %, so 500000 becomes 333333 at 240 and
    // 250000 at 480. In the third, 400000 at 120 meets 125 % and becomes 320000, and later samples
    // scale the 400000.
    const Case cases[] = {
        {100, 200, 480, 240, 0, {{0, 500000}, {240, 333333}, {480, 250000}}},
        // The steps miss the end: a last sample at the end.
        {100, 50, 500, 240, 0, {{0, 500000}, {240, 657895}, {480, 961538}, {500, 1000000}}},
        // An existing event between steps keeps its proportion.
        {100, 200, 480, 240, 120, {{0, 500000}, {120, 320000}, {240, 266667}, {480, 200000}}},
        // One on a step gets two samples: a second event of the same value there.
        {100, 200, 480, 240, 240, {{0, 500000}, {240, 266667}, {240, 266667}, {480, 200000}}},
        // A sample of 0 % gives the slowest tempo.
        {100, 0, 480, 480, 0, {{0, 500000}, {480, 0xFFFFFF}}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        m.Tempo(0, 500000);
        if (c.inner) m.Tempo(c.inner, 400000);
        EXPECT_EQ(U::CreTempoRelCrv(&m.Wrk(), m.MeasBlk(), 0, c.t2, c.start, c.end, 0, c.step), 0);
        EXPECT_EQ(Read(m.MeasBlk()), c.expected) << c.start << "-" << c.end << " inner " << c.inner;
        // Events added by the curve must also be registered in the model, so that they can be
        // found by their number.
        for (CArticWrkEvnt* e : Events(m.MeasBlk())) EXPECT_TRUE(m.Wrk().GetEvntInEvntPosArray(e->GetEvntNo(), 0));
    }
}

TEST(WrkUtilTempo, CurveRefusesAnEmptyRangeAStepOfZeroAndTooManyPointsBeforeAnyChange)
{
    struct Case {
        std::int64_t t1;
        std::int64_t t2;
        std::uint16_t step;
    };
    // Two ranges that do not run forward, a step of 0, and a range of over two thousand million
    // ticks at step 1, which is too many points.
    const Case cases[] = {{480, 480, 240}, {480, 0, 240}, {0, 480, 0}, {0, 2147483647, 1}};
    for (const Case& c : cases) {
        WrkModelBuilder m;
        m.Tempo(0, 500000);
        EXPECT_EQ(U::CreTempoRelCrv(&m.Wrk(), m.MeasBlk(), c.t1, c.t2, 100, 50, 0, c.step), 1);
        // The map must not even contain a boundary event at t2, which proves that the refusal
        // comes before the first step of the curve.
        EXPECT_EQ(Read(m.MeasBlk()), (Tempos{{0, 500000}})) << c.t2 << " step " << c.step;
    }
    WrkModelBuilder m;
    U::EvntList orig;
    U::EvntList crv;
    // The sampling step repeats the check itself, because it can be called without CreTempoRelCrv.
    EXPECT_EQ(U::CreTempoCrvWrkEvntList(&m.Wrk(), m.MeasBlk(), &orig, &crv, 0, 480, 100, 50, 0, 0), 1);
    EXPECT_TRUE(crv.IsEmpty());
    EXPECT_EQ(U::CreTempoRelCrv(nullptr, m.MeasBlk(), 0, 480, 100, 50, 0, 240), 1);
}

TEST(WrkUtilTempo, PhraseCopyKeepsItsRealTimeLengthAtTheSongTempo)
{
    WrkModelBuilder m;
    m.Tempo(0, 500000);
    WrkModelBuilder phrase;
    phrase.Tempo(0, 600000);
    CArticWrkBlk* src = phrase.AddTrk(1)->Get(0);
    phrase.Note(src, 100, 60, 50);
    phrase.Cc(src, 200, 7, 90);
    U::EvntList list;
    // The phrase's tempo event goes into the list too, because CopyEvntListByTempo reads the
    // phrase tempo from the list it copies.
    list.AddTail(At(phrase.MeasBlk(), 0));
    for (CArticWrkEvnt* e : Events(src)) list.AddTail(e);
    U::EvntList out;
    EXPECT_EQ(U::CopyEvntListByTempo(&m.Wrk(), 0, &list, &out), 0);
    ASSERT_EQ(out.GetCount(), 3);
    std::vector<std::pair<std::int64_t, std::int64_t>> got;
    for (CArticWrkEvnt* e : out) got.emplace_back(e->GetTime(), e->GetGateTime());
    // The ratio is 600000 over 500000, or 1.2: the note moves from 100 to 120 and its gate grows
    // from 50 to 60, and the controller moves from 200 to 240.
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {120, 60}, {240, 0}}));
    EXPECT_EQ(Us(out.GetHead()), 600000u);  // meta data copied
    EXPECT_NE(out.GetHead(), list.GetHead());
    // The copies belong to no block, so the test has to release them itself.
    for (CArticWrkEvnt* e : out) EXPECT_EQ(e->GetOwner(), nullptr);
    U::DelEvntList(&out);
    U::ClearEvntList(&out);
    // A null model also returns 0, so the empty list is the only sign that nothing was copied.
    EXPECT_EQ(U::CopyEvntListByTempo(nullptr, 0, &list, &out), 0);
    EXPECT_TRUE(out.IsEmpty());
}

} // namespace
