// Cyclic pitch-bend detection: corners, zigzag filtering, periods, centres and the slide, run
// from "#func" lines on bend curves given in cents (the range is 2 semitones); a copied set
// keeps its results.
#include "search/CArticSrchPbCyclic.h"

#include "search/CArticSrchCcExist.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class PbCyclicSteps : public srchtest::SrchStepFixture {
protected:
    // A bend whose level is exactly cents under the range of 2 semitones.
    CArticWrkEvnt* Bend(std::int64_t t, int cents)
    {
        const int value = static_cast<int>(std::ceil(std::abs(cents) * 8192.0 / 200.0));
        return model.Pb(blk1, t, cents < 0 ? -value : value);
    }
    // Bends at the corners' times with alternating levels, then one back at 0 cents 48 ticks
    // later, so that the last corner turns too.
    void Wave(const std::vector<std::pair<std::int64_t, int>>& corners)
    {
        for (const auto& [t, cents] : corners) Bend(t, cents);
        Bend(corners.back().first + 48, 0);
    }
    // The set "(_thisEvnt, slide, 0, 2000, ratio, drift, gap, &_val1 .. &_val8)".
    CArticRulSet* Cyclic(const std::string& slide, const std::string& ratio, const std::string& drift,
                         const std::string& gap, const char* extra = "#evnt1:_thisEvnt.Next")
    {
        const std::string set = "#set:" + std::to_string(++m_sets);
        const std::string func = "#func1:CArticSrchPbCyclic( _thisEvnt, " + slide + ", 0, 2000, " + ratio + ", " + drift
                                 + ", " + gap + ", &_val1, &_val2, &_val3, &_val4, &_val5, &_val6, &_val7, &_val8)";
        return Load(std::vector<std::string>{set, extra, func, "#prob:1"});
    }
    static std::vector<double> Outputs(const CArticRulSet* set)
    {
        std::vector<double> out;
        for (int i = 1; i <= 8; ++i) out.push_back(Val(set, i));
        return out;
    }

    CArticWrkEvnt* note = Note(0, 60);

private:
    int m_sets = 0;
};

// cyclic, periods, longest, shortest, highest centre, lowest centre, first and last corner.
using Out = std::vector<double>;

} // namespace

TEST_F(PbCyclicSteps, FiveCornersAreEvaluatedOnceWithTwoPeriodsAndTwoCentres)
{
    Wave({{10, 50}, {58, -50}, {106, 50}, {154, -30}, {202, 70}});
    CArticRulSet* set = Cyclic("1", "0.7", "50", "30");
    Run(set, note);
    // Periods 10 to 106 and 106 to 202; centres of (-50, 50) and (-30, 70).
    EXPECT_EQ(Outputs(set), (Out{1, 2, 96, 96, 20, 0, 10, 202}));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(PbCyclicSteps, PeriodRatioAndCentreDriftAgainstTheirLimits)
{
    // Periods 96, 120, 100; centres 0, 20, 60.
    Wave({{10, 50}, {58, -50}, {106, 50}, {166, -30}, {226, 70}, {276, 10}, {326, 110}});
    struct Row {
        const char* ratio;
        const char* drift;
        double cyclic;
    };
    const Row rows[] = {
        {"0.7", "60", 1},   // 96 / 120 = 0.8
        {"0.81", "60", 0},
        {"0.7", "50", 0},   // drift 60
        {"0.7", "60.9", 1},  // the drift limit truncates
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.ratio) + " " + r.drift);
        CArticRulSet* set = Cyclic("0", r.ratio, r.drift, "30");
        Run(set, note);
        EXPECT_EQ(Outputs(set), (Out{r.cyclic, 3, 120, 96, 60, 0, 10, 326}));
    }
}

TEST_F(PbCyclicSteps, SlideDropsTheFirstCornersUntilTheRestIsCyclic)
{
    // The first period (70 to 106) is short; from 106 on the periods are 96.
    Wave({{70, 50}, {90, -50}, {106, 50}, {154, -50}, {202, 50}, {250, -50}, {298, 50}});
    CArticRulSet* slide = Cyclic("1", "0.7", "50", "10");
    Run(slide, note);
    EXPECT_EQ(Outputs(slide), (Out{1, 2, 96, 96, 0, 0, 106, 298}));
    CArticRulSet* whole = Cyclic("0", "0.7", "50", "10");
    Run(whole, note);
    EXPECT_EQ(Outputs(whole), (Out{0, 3, 96, 36, 0, 0, 70, 298}));
}

TEST_F(PbCyclicSteps, AZigzagShorterThanTheGapExcludesTheLastCornerAndRestarts)
{
    CArticWrkEvnt* b1 = Bend(10, 20);
    CArticWrkEvnt* b2 = Bend(50, 60);  // a peak, found at b3
    CArticWrkEvnt* b3 = Bend(90, 0);   // a trough, found at b4
    CArticWrkEvnt* b4 = Bend(100, 40);
    CArticRulSet* set = Cyclic("1", "0.7", "50", "30");
    Run(set, note);
    auto* step = dynamic_cast<CArticSrchPbCyclic*>(set->GetSrchEvntList()->GetHead());
    ASSERT_NE(step, nullptr);

    CArticSrchPbCyclic::EvntList bends;
    for (CArticWrkEvnt* b : {b1, b2, b3, b4}) bends.AddTail(b);
    CArticSrchPbCyclic::EvntList corners;
    CArticSrchPbCyclic::EvntList excluded;
    int restart = 0;
    EXPECT_EQ(step->SearchCorner(&bends, &corners, &excluded, &restart), 0);
    EXPECT_EQ(restart, 1);
    ASSERT_EQ(excluded.GetCount(), 1);
    EXPECT_EQ(excluded.GetHead(), b2);
    EXPECT_TRUE(corners.IsEmpty());
    // Without b2, b1 is the peak and b4 again comes too soon after the trough b3.
    EXPECT_EQ(step->SearchCorner(&bends, &corners, &excluded, &restart), 0);
    EXPECT_EQ(restart, 1);
    EXPECT_EQ(excluded.GetTail(), b1);
    // What is left has no turn: the pass ends without corners and without restart.
    EXPECT_EQ(step->SearchCorner(&bends, &corners, &excluded, &restart), 0);
    EXPECT_EQ(restart, 0);
    EXPECT_TRUE(corners.IsEmpty());
    // Under a gap of 10 nothing is noise: b2 and b3 are corners.
    CArticRulSet* loose = Cyclic("1", "0.7", "50", "10");
    Run(loose, note);
    step = dynamic_cast<CArticSrchPbCyclic*>(loose->GetSrchEvntList()->GetHead());
    ASSERT_NE(step, nullptr);
    excluded.RemoveAll();
    EXPECT_EQ(step->SearchCorner(&bends, &corners, &excluded, &restart), 0);
    EXPECT_EQ(restart, 0);
    EXPECT_EQ(std::vector<CArticWrkEvnt*>(corners.begin(), corners.end()), (std::vector<CArticWrkEvnt*>{b2, b3}));
}

TEST_F(PbCyclicSteps, FlatCurvesFewCornersAndFailuresGiveTheStartValues)
{
    struct Row {
        const char* name;
        std::vector<std::pair<std::int64_t, int>> bends;
        const char* slide;
        Out expected;
    };
    const Row rows[] = {
        {"flat", {{10, 0}, {60, 0}, {110, 0}}, "1", {0, 0, 0, 2000, -32768, 32767, 0, 0}},
        {"four corners", {{10, 50}, {58, -50}, {106, 50}, {154, -50}, {202, -50}}, "1",
         {0, 0, 0, 2000, -32768, 32767, 0, 0}},
        {"no bend", {}, "1", {0, 0, 0, 2000, -32768, 32767, 0, 0}},
        {"failed argument", {{10, 50}}, "_evnt1.Time", {0, 0, 0, 0, -32768, 32767, 0, 0}},
    };
    int trk = 10;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each curve in a track of its own, with its own note as anchor.
        CArticWrkBlk* blk = model.AddBlk(model.AddTrk(static_cast<std::uint32_t>(++trk)));
        CArticWrkEvnt* anchor = model.Note(blk, 0, 60, 240);
        for (const auto& [t, cents] : r.bends) model.Pb(blk, t, cents * 8192 / 200);
        CArticRulSet* set = Cyclic(r.slide, "0.7", "50", "30");
        Run(set, anchor);
        EXPECT_EQ(Outputs(set), r.expected);
    }
}

TEST_F(PbCyclicSteps, OddCornersAtOneTickAreNotCyclicAndDivideNothing)
{
    // Five corners, every one at tick 10: both periods are 0.
    Wave({{10, 50}, {10, -50}, {10, 50}, {10, -50}, {10, 50}});
    CArticRulSet* set = Cyclic("0", "0", "50", "0");
    Run(set, note);
    EXPECT_EQ(Outputs(set), (Out{0, 2, 0, 0, 0, 0, 10, 10}));
}

TEST_F(PbCyclicSteps, LevelsFollowTheRangeInEffectAtEachBend)
{
    CArticWrkEvnt* a = model.Pb(blk1, 10, 4096);
    model.Cc(blk1, 20, 101, 0);
    model.Cc(blk1, 20, 100, 0);
    model.Cc(blk1, 20, 6, 12);
    CArticWrkEvnt* b = model.Pb(blk1, 30, -4096);
    model.Packed(blk1, 40, 0x20, 0, 0, 24);
    CArticWrkEvnt* c = model.Pb(blk1, 50, 8191);
    CArticWrkEvnt* d = model.Pb(blk1, 60, -1);
    EXPECT_EQ(CArticSrchPbCyclic::Level(a), 100);
    EXPECT_EQ(CArticSrchPbCyclic::Level(b), -600);
    EXPECT_EQ(CArticSrchPbCyclic::Level(c), 2399);  // 2399.7 truncated
    EXPECT_EQ(CArticSrchPbCyclic::Level(d), 0);     // -0.29 truncated toward zero
}

TEST_F(PbCyclicSteps, ACopiedSetGivesTheSameResults)
{
    model.Cc(blk1, 0, 11, 70);
    Wave({{10, 50}, {58, -50}, {106, 50}, {154, -30}, {202, 70}});
    CArticWrkEvnt* later = Note(300, 62);
    const qv::StringList lines = rultest::Lines({
        "#set:3",
        "#func1:CArticSrchPbCyclic( _thisEvnt, 1, 0, 2000, 0.7, 50, 30, &_val1, &_val2, &_val3, &_val4, &_val5, "
        "&_val6, &_val7, &_val8)",
        "#func2:CArticSrchGetAfctCc( _thisEvnt, 11, _thisEvnt.Time, &_val9)",
        "#prob:1",
    });
    auto src = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(src->Load(lines, &dup), 0);
    const auto outputs = [](const CArticRulSet* set) {
        std::vector<double> out;
        for (int i = 1; i <= 9; ++i) out.push_back(Val(set, i));
        return out;
    };
    Run(src.get(), later);
    const std::vector<double> before = outputs(src.get());
    EXPECT_EQ(before, (std::vector<double>{1, 2, 96, 96, 20, 0, 10, 202, 70}));

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    src.reset();
    Run(&copy, later);
    EXPECT_EQ(outputs(&copy), before);
    EXPECT_TRUE(Reports().empty());
}
