// Duration changes on the stage fixture's block.
#include "expr/CArticExpDur.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using qvtest::Events;

class ExpDur : public qvtest::ExpStageTestFixture {};

// Runs each duration class on a single note with a known gate time and compares the gate time left
// behind. A factory per class builds the expression later, because the table of cases exists
// before the note and target list that the constructors need.
TEST_F(ExpDur, PerNoteRulesOfTheTargetClasses)
{
    using Make = std::function<CArticExpEvnt*(CArticExpBlk*, const Targets*)>;
    // The magnitude is captured by value because the returned factory outlives this call; a
    // reference would dangle by the time the loop runs it.
    const auto rel = [](std::uint16_t mag) -> Make {
        return [mag](CArticExpBlk* b, const Targets* t) { return new CArticExpDurRel(b, 1, t, mag); };
    };
    const auto bp = [](std::uint32_t unit, std::uint16_t mag) -> Make {
        return [unit, mag](CArticExpBlk* b, const Targets* t) { return new CArticExpDurBp(b, 1, t, unit, mag); };
    };
    const auto rel2 = [](std::int32_t add) -> Make {
        return [add](CArticExpBlk* b, const Targets* t) { return new CArticExpDurRel2(b, 1, t, add); };
    };
    const auto abs = [](std::uint32_t dur) -> Make {
        return [dur](CArticExpBlk* b, const Targets* t) { return new CArticExpDurAbs(b, 1, t, dur); };
    };
    struct Case {
        const char* what;
        Make make;
        std::int64_t gate, want;
    };
    // The rel values fit a percentage first truncated to 1024ths: 80 gives 819, and 480 * 819 /
    // 1024 truncates to 383, where a plain 480 * 80 / 100 would give 384. 100 gives 1024, so a
    // gate of 2^21 makes the product 2^31, which wraps negative. The bp values scale the part up
    // to the unit and add the excess unscaled: 960 with 480/80 is 384 + 480 = 864, while 240 lies
    // wholly below the unit and becomes 192.
    const Case cases[] = {
        {"rel 80", rel(80), 480, 383},
        {"rel 80", rel(80), 1000, 799},
        {"rel 50", rel(50), 480, 240},
        {"rel 0", rel(0), 480, 0},
        {"rel 1", rel(1), 480, 4},
        {"rel 100", rel(100), 777, 777},
        // The product of the low 32 bits wraps as a signed 32-bit number.
        {"rel 100 wraps", rel(100), std::int64_t{1} << 21, -(std::int64_t{1} << 21)},
        {"rel of the low 32 bits", rel(100), (std::int64_t{1} << 32) + 480, 480},
        {"bp 480/80 longer", bp(480, 80), 960, 864},
        {"bp 480/80 equal", bp(480, 80), 480, 384},
        {"bp 480/80 shorter", bp(480, 80), 240, 192},
        {"bp 480/150", bp(480, 150), 960, 1200},
        {"bp 0 keeps the excess", bp(480, 0), 481, 1},
        {"bp 100 keeps", bp(240, 100), 333, 333},
        {"bp of a negative gate", bp(480, 65535), INT64_MIN, 0},
        {"rel2 -150", rel2(-150), 100, 0},
        {"rel2 +20", rel2(20), 100, 120},
        {"rel2 wraps", rel2(INT32_MIN), 100, 0},
        {"abs 0", abs(0), 480, 0},
        {"abs", abs(2147483647), 480, 2147483647},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 60, c.gate);
        const Targets t = List({n});
        EXPECT_EQ(Run(c.make(blk, &t)), 0) << c.what;
        EXPECT_EQ(n->GetGateTime(), c.want) << c.what << " on " << c.gate;
    }
}

TEST_F(ExpDur, TargetClassesChangeWhateverTheListHoldsAndFailOnAGoneTarget)
{
    // The controller gets a gate time of its own, so the check shows that the target classes don't
    // filter their list by event kind.
    CArticWrkEvnt* cc = m->Cc(wblk, 0, 11, 100);
    cc->SetGateTime(480);
    CArticWrkEvnt* n = Note(10, 60, 480);
    const Targets t = List({cc, n});
    EXPECT_EQ(Run(new CArticExpDurAbs(blk, 1, &t, 5)), 0);
    EXPECT_EQ(cc->GetGateTime(), 5);
    EXPECT_EQ(n->GetGateTime(), 5);

    // An empty list fails and reports once.
    const Targets none;
    EXPECT_EQ(Run(new CArticExpDurRel(blk, 2, &none, 50)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpNoteEditMsg));
    // A target another expression deleted is never touched.
    Fresh();
    CArticWrkEvnt* gone = Note(0, 60, 100);
    CArticWrkEvnt* kept = Note(10, 62, 100);
    // The surviving note stands in the list beside the deleted one: the run returns 1, yet the
    // note keeps its added 10, so a failure doesn't undo changes to other targets.
    const Targets two = List({kept, gone});
    ASSERT_EQ(CArticWrkUtil::DelEvnt(gone), 0);
    EXPECT_EQ(Run(new CArticExpDurRel2(blk, 1, &two, 10)), 1);
    EXPECT_EQ(kept->GetGateTime(), 110);
}

TEST_F(ExpDur, AllShortensTheNoteOnsBetweenItsPositionsOnly)
{
    m->TimeSig(0, 4, 4);
    CArticWrkEvnt* before = Note(1919, 60, 960);
    // In 4/4 position 2/1/0 is tick 1920, so two notes lie on the range's single tick and the
    // neighbours at 1919 and 1921 miss it by one.
    CArticWrkEvnt* at = Note(1920, 62, 960);
    CArticWrkEvnt* twice = Note(1920, 64, 240);
    CArticWrkEvnt* after = Note(1921, 65, 960);
    CArticWrkEvnt* cc = m->Cc(wblk, 1920, 11, 100);
    cc->SetGateTime(960);
    const CArticMeas pos(2, 1, 0);
    // Its target list is never read: the note outside the range stays.
    const Targets t = List({before});
    auto* all = new CArticExpDurAll(blk, 1, &pos, &pos, 480, 80);
    all->CopyEvntList(&t);
    EXPECT_EQ(Run(all), 0);
    EXPECT_EQ(before->GetGateTime(), 960);
    EXPECT_EQ(at->GetGateTime(), 864);
    EXPECT_EQ(twice->GetGateTime(), 192);
    EXPECT_EQ(after->GetGateTime(), 960);
    EXPECT_EQ(cc->GetGateTime(), 960);

    // From 1/1/0 (a null position) to 3/1/0, both ends included.
    const CArticMeas end(2, 1, 1);
    EXPECT_EQ(Run(new CArticExpDurAll(blk, 2, nullptr, &end, 480, 50)), 0);
    // These build on the first run's results: 960 becomes 240 + 480 = 720, and the 864 left on the
    // second note becomes 240 + 384 = 624.
    EXPECT_EQ(before->GetGateTime(), 720);
    EXPECT_EQ(at->GetGateTime(), 624);
    EXPECT_EQ(after->GetGateTime(), 720);

    // Without its block: 1, reported.
    CArticExpDurAll lone(nullptr, 3, &pos, &pos, 480, 80);
    EXPECT_EQ(lone.ConvToWrk(), 1);
}

} // namespace
