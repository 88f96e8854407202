// The tempo expressions in stage 1: placement, absolute and relative tempo, the curve, fermata
// and breath, the values they refuse and their reports.
#include "expr/CArticExpTempo.h"

#include "testing/ExpStageTestFixture.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkCond.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Tempos = std::vector<std::pair<std::int64_t, std::uint32_t>>;

// Gives the tests a tempo writer and a tempo reader on the part's block, so that each result can
// be compared as a plain list of tick and microseconds per quarter note.
class ExpTempo : public qvtest::ExpStageTestFixture {
protected:
    // A tempo event of the song in the part's block, recorded as a tempo condition.
    CArticWrkEvnt* Tempo(std::int64_t t, std::uint32_t us)
    {
        // A tempo meta event carries three bytes; 500000 microseconds per quarter note is 120
        // beats a minute.
        std::uint8_t body[3] = {};
        CArticUtil::SetTempo(body, us);
        CArticWrkEvnt* e = m->Meta(wblk, t, 0x51, {body[0], body[1], body[2]});
        // Without this the event would be in the block but not known as a condition, and the
        // classes that go by the last or next condition would have nothing to find.
        wblk->SetCondPos(e);
        return e;
    }
    // Lists the tempo events in block order, so a comparison also catches surplus, missing or
    // misplaced events.
    Tempos Read() const
    {
        Tempos out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk)) {
            if (e->GetStatus() != 0xFF || e->GetMetaType() != 0x51) continue;
            std::uint8_t* data = nullptr;
            e->GetMeta(nullptr, &data);
            std::uint32_t us = 0;
            CArticUtil::GetTempo(data, &us);
            out.emplace_back(e->GetTime(), us);
        }
        return out;
    }
    // Needs both the general message and the detail with the number, so a report that names the
    // wrong type fails the test.
    static bool ReportedType(int type, const char* text = qv::txt::kExpUnknownTypeMsg)
    {
        return Reported(text) &&
               Reported((qv::ByteString(qv::txt::kExpTypeDetail) + std::to_string(type)).c_str());
    }
    static bool NothingReported() { return CArticErr::GetMsgCount() == 0; }
};

TEST_F(ExpTempo, AbsoluteTempoIsPlacedByTypeAtThePositionOrTick)
{
    struct Case {
        std::uint8_t type;
        bool tick;  // the tick form at 8760 (5/3/120) instead of the position
        std::int64_t at;
    };
    // With measures of 1920 ticks and beats of 480, 5/3/120 is 4 * 1920 + 2 * 480 + 120 = 8760.
    // Its measure starts at 7680 and its beat at 8640, and both forms must agree.
    const Case cases[] = {{0, false, 8760}, {1, false, 7680}, {2, false, 8640},
                          {0, true, 8760},  {1, true, 7680},  {2, true, 8640}};
    for (const Case& c : cases) {
        Fresh();
        Tempo(0, 500000);
        const CArticMeas pos(5, 3, 120);
        auto* e = c.tick ? new CArticExpTempoAbs(blk, 1, c.type, std::uint32_t{8760}, 240, 120)
                         : new CArticExpTempoAbs(blk, 1, c.type, &pos, 240, 120);
        EXPECT_EQ(Run(e), 0);
        // At 120 beats a minute a beat lasts 500000 microseconds. A beat of 240 ticks is half a
        // quarter note of 480, so the quarter note takes 1000000.
        EXPECT_EQ(Read(), (Tempos{{0, 500000}, {c.at, 1000000}})) << int(c.type) << " tick " << c.tick;
        CArticWrkEvnt* cond = nullptr;
        ASSERT_EQ(wblk->GetCond()->GetEvntTempo(c.at, &cond), 0);
        // The condition in force at the point must be the new event itself and not the one at 0,
        // which shows that the absolute tempo was recorded as a condition.
        EXPECT_EQ(cond->GetTime(), c.at);
        EXPECT_TRUE(NothingReported());
    }
}

TEST_F(ExpTempo, SinglePointClassesRefuseUnknownTypesAndUnusableValues)
{
    const CArticMeas pos(2, 1, 0);
    struct Case {
        CArticExpEvnt* (*make)(CArticExpBlk*, const CArticMeas*);
        const char* text;  // nullptr: the unsupported processing number 3
    };
    // The first three have good values and a Type of 3; the others have a known Type and a value
    // of 0, and so expect the text belonging to that Type.
    const Case cases[] = {
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoAbs(b, 1, 3, p, 480, 120); },
         nullptr},
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoAbsRel(b, 1, 3, p); },
         nullptr},
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoRelFix(b, 1, 3, p, 50); },
         nullptr},
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoAbs(b, 1, 1, p, 0, 120); },
         qv::txt::kExpTempoAbsMsg1},
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoAbs(b, 1, 0, p, 480, 0); },
         qv::txt::kExpTempoAbsMsg0},
        {[](CArticExpBlk* b, const CArticMeas* p) -> CArticExpEvnt* { return new CArticExpTempoRelFix(b, 1, 2, p, 0); },
         qv::txt::kExpTempoRelFixMsg2},
    };
    for (const Case& c : cases) {
        Fresh();
        Tempo(0, 500000);
        // The expression is made only here, after Fresh, so that it gets the block of the current
        // case.
        EXPECT_EQ(Run(c.make(blk, &pos)), 1);
        EXPECT_EQ(Read(), (Tempos{{0, 500000}}));
        EXPECT_TRUE(c.text ? Reported(c.text) : ReportedType(3));
    }
}

TEST_F(ExpTempo, BackToTheSongTempoPassesOverTheConditionAnAbsoluteTempoRecorded)
{
    Tempo(0, 500000);
    Tempo(3840, 400000);
    // 60 beats a minute with 480 ticks per beat gives 1000000, and it leaves the tempo at 3840
    // untouched.
    ASSERT_EQ(Run(new CArticExpTempoAbs(blk, 1, 0, std::uint32_t{1920}, 480, 60)), 0);
    ASSERT_EQ(Read(), (Tempos{{0, 500000}, {1920, 1000000}, {3840, 400000}}));
    // The condition just recorded sits at 1920 itself, not before it, so the search goes back to
    // tick 0 and brings 500000.
    EXPECT_EQ(Run(new CArticExpTempoAbsRel(blk, 2, 0, std::int64_t{1920})), 0);
    EXPECT_EQ(Read(), (Tempos{{0, 500000}, {1920, 500000}, {3840, 400000}}));
    // A fixed percentage runs up to one tick before the next condition: the one recorded at 1920.
    EXPECT_EQ(Run(new CArticExpTempoRelFix(blk, 3, 0, std::uint32_t{960}, 50)), 0);
    // Half speed doubles 500000 to 1000000 at 960, and the event at 1920 keeps its value.
    EXPECT_EQ(Read(), (Tempos{{0, 500000}, {960, 1000000}, {1920, 500000}, {3840, 400000}}));
    EXPECT_EQ(Run(new CArticExpTempoRelFix(blk, 4, 0, std::uint32_t{480}, 100)), 0);
    EXPECT_EQ(Read().size(), 4u);
    EXPECT_TRUE(NothingReported());
}

TEST_F(ExpTempo, CurveDrawsPercentagesOverItsRange)
{
    Tempo(0, 500000);
    const CArticMeas start(2, 1, 0);
    EXPECT_EQ(Run(new CArticExpTempoRelCrv(blk, 1, 0, &start, std::int64_t{1920}, 100, 50, 0, 240)), 0);
    // From 100 to 50 percent in eight steps of 240 ticks. The values match whole percentages: 94
    // gives 500000 / 0.94 = 531915, then 87, 81, 75, 69, 63, 56 and 50. The curve's last value
    // stays at 3840, with no return to 500000.
    const Tempos expected = {{0, 500000},    {1920, 500000}, {2160, 531915}, {2400, 574713}, {2640, 617284},
                             {2880, 666667}, {3120, 724638}, {3360, 793651}, {3600, 892857}, {3840, 1000000}};
    EXPECT_EQ(Read(), expected);
    EXPECT_TRUE(NothingReported());
}

TEST_F(ExpTempo, CurveRefusesWhatItCannotDrawAndLeavesTheBlockAsItWas)
{
    const CArticMeas start(2, 1, 0);
    const CArticMeas before(1, 1, 0);
    struct Case {
        CArticExpTempoRelCrv* (*make)(CArticExpBlk*, const CArticMeas*, const CArticMeas*);
        const char* text;  // nullptr: the undefined processing number 3
    };
    const Case cases[] = {
        {[](CArticExpBlk* b, const CArticMeas* s, const CArticMeas*) {
             // Refused for its Devide of 0 alone; the range and percentages are those of the
             // drawable curve above.
             return new CArticExpTempoRelCrv(b, 1, 0, s, std::int64_t{1920}, 100, 50, 0, 0);
         },
         qv::txt::kExpTempoRelCrvMsg},
        {[](CArticExpBlk* b, const CArticMeas*, const CArticMeas*) {
             // A step of one tick over 2147483647 ticks. The expected text is not one that
             // ConvToWrk passes on, so it has to come from the curve step below it.
             return new CArticExpTempoRelCrv(b, 1, 0, std::int64_t{0}, std::int64_t{2147483647}, 100, 50, 0, 1);
         },
         qv::txt::kWrkUtilTempoCrvMsg},
        {[](CArticExpBlk* b, const CArticMeas* s, const CArticMeas* e) {
             // The end at 1/1/0 is tick 0, ahead of the start at 1920.
             return new CArticExpTempoRelCrv(b, 1, 0, s, e, 100, 50, 0, 240);
         },
         qv::txt::kExpTempoRelCrvMsg},
        {[](CArticExpBlk* b, const CArticMeas* s, const CArticMeas*) {
             // Type 3 is a valid GetTime mode elsewhere, so this shows that the curve class turns
             // it away itself.
             return new CArticExpTempoRelCrv(b, 1, 3, s, std::int64_t{1920}, 100, 50, 0, 240);
         },
         nullptr},
    };
    for (const Case& c : cases) {
        Fresh();
        Tempo(0, 500000);
        EXPECT_EQ(Run(c.make(blk, &start, &before)), 1);
        EXPECT_EQ(Read(), (Tempos{{0, 500000}}));
        if (c.text) EXPECT_TRUE(Reported(c.text)) << c.text;
        else EXPECT_TRUE(ReportedType(3, qv::txt::kExpTempoUndefTypeMsg));
    }
}

TEST_F(ExpTempo, FermataStretchesTheTempoOverTheNoteAndRestoresIt)
{
    Tempo(0, 500000);
    CArticWrkEvnt* n = Note(1920, 60, 480);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpTempoFermata(blk, 1, 1, &t, 50, 0)), 0);
    // The stretch is the note itself, from 1920 to 1920 + 480 = 2400, where the former tempo
    // returns.
    EXPECT_EQ(Read(), (Tempos{{0, 500000}, {1920, 1000000}, {2400, 500000}}));

    Fresh();
    Tempo(0, 500000);
    n = Note(1920, 60, 480);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpTempoFermata(blk, 1, 0, &t, 100, 240)), 0);
    // At 100 percent there is nothing to stretch: the call succeeds and leaves no extra tempo
    // events behind.
    EXPECT_EQ(Read(), (Tempos{{0, 500000}}));
    EXPECT_TRUE(NothingReported());
}

TEST_F(ExpTempo, FermataReportsByTypeAndCountsItsLastTarget)
{
    struct Case {
        std::uint8_t type;
        std::uint16_t mag;
        std::uint32_t time;
        bool lastGood;  // a second target with a stretch
        int result;
        const char* text;  // nullptr: nothing reported
    };
    const Case cases[] = {
        {0, 50, 0, false, 1, qv::txt::kExpTempoFermataTimeMsg},  // empty stretch
        {1, 50, 0, true, 0, nullptr},                            // only the earlier (gate 0) failed
        {0, 0, 240, false, 1, qv::txt::kExpTempoFermataTimeMsg}, // Mag 0 refused
        {2, 50, 240, false, 1, qv::txt::kExpUnknownTypeMsg},
    };
    for (const Case& c : cases) {
        Fresh();
        Tempo(0, 500000);
        Targets t = List({Note(1920, 60, 0)});
        // The second note has a gate of 240, so its stretch is not empty and its success replaces
        // the failure of the first.
        if (c.lastGood) t.AddTail(Note(3840, 62, 240));
        EXPECT_EQ(Run(new CArticExpTempoFermata(blk, 1, c.type, &t, c.mag, c.time)), c.result) << int(c.type);
        if (c.text) EXPECT_TRUE(Reported(c.text)) << int(c.type);
        else EXPECT_TRUE(NothingReported());
    }
}

TEST_F(ExpTempo, BreathRunsFromTheNoteEndToTheNextMeasureOrBeatHead)
{
    struct Case {
        std::uint8_t type;
        std::int64_t end;  // of the note
        std::int64_t to;
    };
    // The last three rows differ only in how the end is found: 5300 lies inside a beat, 5280 on a
    // beat head that must be passed over, and 5280 + 240 = 5520 is a plain length.
    const Case cases[] = {
        {1, 5280, 5760},  // 3/4/0 to the head of measure 4
        {1, 5760, 7680},  // on a measure head: the following one
        {2, 5300, 5760},
        {2, 5280, 5760},
        {0, 5280, 5520},
    };
    for (const Case& c : cases) {
        Fresh();
        Tempo(0, 500000);
        Targets t = List({Note(c.end - 240, 60, 240)});
        // Mag 50 is used throughout, and the 240 counts for Type 0 alone; the other types must
        // ignore it.
        EXPECT_EQ(Run(new CArticExpTempoBreath(blk, 1, c.type, &t, 50, 240)), 0) << c.end;
        EXPECT_EQ(Read(), (Tempos{{0, 500000}, {c.end, 1000000}, {c.to, 500000}})) << int(c.type) << " " << c.end;
    }
}

TEST_F(ExpTempo, BreathStopsAtItsFirstFailingTarget)
{
    Tempo(0, 500000);
    Targets t = List({Note(960, 60, 240), Note(2880, 62, 240)});
    // A BreathTime of 0 makes the stretch empty, so the first target already fails.
    EXPECT_EQ(Run(new CArticExpTempoBreath(blk, 1, 0, &t, 50, 0)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpTempoBreathTimeMsg));
    EXPECT_TRUE(Reported("ConvToWrk => CreTempoBreath"));
    // The failed target still leaves an event at its end, 960 + 240 = 1200, with the tempo
    // unchanged. The second note ends at 3120, where no event may appear.
    EXPECT_EQ(Read(), (Tempos{{0, 500000}, {1200, 500000}}));  // the second note untreated

    // Mag 0 with a known and an unknown Type: both are refused before any edit, and only the
    // message differs.
    for (std::uint8_t type : {std::uint8_t{1}, std::uint8_t{9}}) {
        Fresh();
        Tempo(0, 500000);
        t = List({Note(960, 60, 240)});
        EXPECT_EQ(Run(new CArticExpTempoBreath(blk, 1, type, &t, 0, 0)), 1);
        EXPECT_EQ(Read(), (Tempos{{0, 500000}}));
        EXPECT_TRUE(type == 1 ? Reported(qv::txt::kExpTempoBreathMeasMsg) : ReportedType(9));
    }
}

} // namespace
