// The note-joining expressions through the block's stage loop: legato by pitch bend, tie,
// guitar bend and guitar slide.
#include "expr/CArticExpArraySlurPb.h"
#include "expr/CArticExpArrayTie.h"
#include "expr/CArticExpPitchGtr.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <vector>

namespace {

using NoteRow = std::tuple<std::int64_t, int, std::int64_t, int>;  // time, key, gate, velocity
using U = CArticWrkUtil;

class Join : public qvtest::ExpStageTestFixture {
protected:
    // Stages 1, 1-2 and 2 of evnt, appended to the block with its part assignment.
    void Stages(CArticExpEvnt* evnt, bool stage2 = true)
    {
        blk->AddTail(evnt);
        blk->PasnExp(&pasn);
        blk->ConvToWrk();
        blk->ConvToWrkCombine();
        if (stage2) blk->ConvToWrk2();
    }
    void Range(int semitones) { m->Packed(wblk, 0, 0x20, 0, 0, static_cast<std::uint8_t>(semitones)); }
    std::vector<NoteRow> Notes() const
    {
        std::vector<NoteRow> out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk))
            if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime(), e->GetPost2());
        return out;
    }
    // (time, signed level) of the block's pitch bends.
    Points Pb() const
    {
        Points out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk))
            if (e->GetStatus() == 0xE0) out.emplace_back(e->GetTime(), e->GetPost1() + (e->GetPost2() << 7) - 8192);
        return out;
    }
    int LevelAt(std::int64_t t) const { return U::GetPbLevel(wblk->GetEvntList(), t); }
    CArticWrkEvnt* Root(CArticWrkEvnt* e) const
    {
        CArticWrkEvnt* root = nullptr;
        U::GetRefWrkEvnt(&m->Wrk(), e, &root);
        return root;
    }
    std::pair<int, int> Keys(CArticWrkEvnt* e) const
    {
        std::uint8_t head = 0;
        std::uint8_t tail = 0;
        U::GetKeyHead(&m->Wrk(), e, &head);
        U::GetKeyTail(&m->Wrk(), e, &tail);
        return {head, tail};
    }
    static std::int32_t Sft(int range, int semitones)
    {
        // GetPitchSft's rounding, for the expected values.
        const double v = semitones >= 0 ? 8191.0 / range * semitones + 0.5 : 8192.0 / range * semitones - 0.5;
        return static_cast<std::int32_t>(v);
    }
};

// ---- Legato by pitch bend -------------------------------------------------------------------

TEST_F(Join, SlurPbKeepsTheFirstOrTheLastNoteAndBendsToTheOthers)
{
    // Range 12 (683 per semitone); C at 0, D at 240, an unrelated note at 480.
    struct Case {
        std::uint8_t type;
        std::vector<NoteRow> notes;
        Points pb;
    };
    const Case cases[] = {
        {0, {{0, 60, 480, 100}, {480, 67, 240, 70}}, {{240, 1366}, {480, 0}}},
        {1, {{0, 62, 480, 100}, {480, 67, 240, 70}}, {{0, Sft(12, -2)}, {240, 0}}},
        {2, {{0, 60, 480, 80}, {480, 67, 240, 70}}, {{240, 1366}, {480, 0}}},
        {3, {{0, 62, 480, 80}, {480, 67, 240, 70}}, {{0, Sft(12, -2)}, {240, 0}}},
    };
    for (const Case& c : cases) {
        Fresh();
        Range(12);
        CArticWrkEvnt* n0 = Note(0, 60, 240, 100);
        CArticWrkEvnt* n1 = Note(240, 62, 240, 80);
        Note(480, 67, 240, 70);
        Targets t = List({n0, n1});
        auto* e = new CArticExpArraySlurPb(blk, 1, &t, c.type);
        Stages(e);
        EXPECT_EQ(e->GetError(), 0) << int(c.type);
        EXPECT_EQ(Notes(), c.notes) << int(c.type);
        EXPECT_EQ(Pb(), c.pb) << int(c.type);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << int(c.type);
    }
}

TEST_F(Join, SlurPbThreeNotesCarryTheGroupsOffsetAndRecordTheGroup)
{
    // Keep first over C, D, E, no note after E: E's area carries 4 semitones up to the end of
    // the block (a later bend raised too) and no closing bend is written.
    Range(12);
    CArticWrkEvnt* c = Note(0, 60, 240);
    CArticWrkEvnt* d = Note(240, 62, 240);
    CArticWrkEvnt* e = Note(480, 64, 240);
    m->Pb(wblk, 900, 0);
    Targets t = List({c, d, e});
    auto* slur = new CArticExpArraySlurPb(blk, 1, &t, 0);
    Stages(slur, false);
    EXPECT_EQ(slur->GetError(), 0);
    EXPECT_EQ(c->GetGateTime(), 720);
    EXPECT_EQ(Keys(c), (std::pair<int, int>{60, 64}));
    for (CArticWrkEvnt* n : {c, d, e}) EXPECT_EQ(Root(n), c);
    EXPECT_EQ(Pb(), (Points{{240, 1366}, {480, 2732}, {900, 2732}}));
    blk->ConvToWrk2();
    EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 60, 720, 100}}));
}

TEST_F(Join, SlurPbOffsetsAreNeverCutTo16BitsAndARangeOf0ShiftsNothing)
{
    // Range 2: a whole tone (+8192) and an octave (+49152, whose low 16 bits are -16384)
    // both bend up and clamp at 8191; keep last an octave down clamps at -8192. A range of
    // 0 set at tick 0 shifts nothing.
    struct Case {
        int range;
        int upper;
        std::uint8_t type;
        Points pb;
    };
    const Case cases[] = {
        {2, 62, 0, {{240, 8191}, {480, 0}}},
        {2, 72, 0, {{240, 8191}, {480, 0}}},
        {2, 72, 1, {{0, -8192}, {240, 0}}},
        {0, 72, 0, {{240, 0}, {480, 0}}},
        {0, 72, 1, {{0, 0}, {240, 0}}},
    };
    for (const Case& c : cases) {
        Fresh();
        Range(c.range);
        CArticWrkEvnt* n0 = Note(0, 60, 240);
        CArticWrkEvnt* n1 = Note(240, static_cast<std::uint8_t>(c.upper), 240);
        Note(480, 67, 240);
        Targets t = List({n0, n1});
        auto* e = new CArticExpArraySlurPb(blk, 1, &t, c.type);
        Stages(e);
        EXPECT_EQ(e->GetError(), 0) << c.range << " " << c.upper;
        EXPECT_EQ(Pb(), c.pb) << c.range << " " << c.upper << " " << int(c.type);
        EXPECT_EQ(Notes().size(), 2u);
    }
}

TEST_F(Join, SlurPbOutsideOneBlockReportsAndDeletesNothing)
{
    for (std::uint8_t type : {0, 1})
        for (bool single : {true, false}) {
            Fresh();
            CArticWrkEvnt* n0 = Note(0, 60, 240);
            CArticWrkEvnt* n1 = Note(240, 62, 240);
            CArticWrkEvnt* elsewhere = m->Note(m->AddBlk(trk1), 480, 64, 240);
            Targets t = single ? List({n0}) : List({n0, n1, elsewhere});
            auto* e = new CArticExpArraySlurPb(blk, 1, &t, type);
            Stages(e);
            EXPECT_EQ(e->GetError(), 1);
            EXPECT_TRUE(Reported(qv::txt::kExpJoinBlkMsg));
            EXPECT_TRUE(Reported(type ? "ConvToWrkCombine => IsSameWrkBlkType1"
                                      : "ConvToWrkCombine => IsSameWrkBlkType0"));
            EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 60, 240, 100}, {240, 62, 240, 100}}));
            EXPECT_EQ(qvtest::Events(m->Blk(trk1, 1)).size(), 1u);
            EXPECT_TRUE(Pb().empty());
        }
}

// ---- Ties -----------------------------------------------------------------------------------

TEST_F(Join, TieJoinsTheRunIntoTheFirstOrTheLastNote)
{
    // E4 at 0, 240 and 480 (gates 200, 200, 400; velocities 100, 90, 80).
    const std::pair<std::uint8_t, NoteRow> cases[] = {
        {0, {0, 64, 880, 100}}, {1, {0, 64, 880, 100}}, {2, {0, 64, 880, 80}}, {3, {0, 64, 880, 80}}};
    for (const auto& [type, kept] : cases) {
        Fresh();
        CArticWrkEvnt* a = Note(0, 64, 200, 100);
        CArticWrkEvnt* b = Note(240, 64, 200, 90);
        CArticWrkEvnt* c = Note(480, 64, 400, 80);
        Targets t = List({a, b, c});
        auto* tie = new CArticExpArrayTie(blk, 1, &t, type);
        Stages(tie);
        EXPECT_EQ(tie->GetError(), 0) << int(type);
        EXPECT_EQ(Notes(), (std::vector<NoteRow>{kept})) << int(type);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << int(type);
    }
}

TEST_F(Join, TieChecksItsTargetsBeforeJoining)
{
    struct Case {
        const char* name;
        std::uint8_t type;
        bool controller;
        bool single;
        const char* report;  // null: joined
    };
    const Case cases[] = {
        {"pitches differ", 0, false, false, qv::txt::kExpTieNoteNoMsg},
        {"pitches differ, allowed", 4, false, false, nullptr},
        {"a controller", 4, true, false, qv::txt::kExpNotAllNoteMsg},
        {"one target", 0, false, true, nullptr},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* a = Note(0, 64, 200);
        CArticWrkEvnt* b = c.controller ? m->Cc(wblk, 240, 7, 90) : Note(240, 65, 200);
        Targets t = c.single ? List({a}) : List({a, b});
        const std::vector<NoteRow> before = Notes();
        auto* tie = new CArticExpArrayTie(blk, 1, &t, c.type);
        Stages(tie);
        if (!c.report && !c.single) {
            EXPECT_EQ(tie->GetError(), 0) << c.name;
            EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 64, 440, 100}})) << c.name;
            continue;
        }
        EXPECT_EQ(tie->GetError(), 1) << c.name;
        EXPECT_EQ(Notes(), before) << c.name;
        if (c.report) {
            EXPECT_TRUE(Reported(c.report)) << c.name;
        } else {
            EXPECT_EQ(CArticErr::GetMsgCount(), 0) << c.name;
        }
    }
}

TEST_F(Join, ALaterExpressionSeesTheNotesJoinedAndStageTwoSkipsAFailedJoin)
{
    // A tie joins A and A'; a legato from A' to B then grows A, the group's root, to B's end.
    Range(12);
    CArticWrkEvnt* a = Note(0, 60, 200);
    CArticWrkEvnt* a2 = Note(240, 60, 200);
    CArticWrkEvnt* b = Note(480, 62, 240);
    Targets tied = List({a, a2});
    Targets slurred = List({a2, b});
    blk->AddTail(new CArticExpArrayTie(blk, 1, &tied, 0));
    Stages(new CArticExpArraySlurPb(blk, 2, &slurred, 0));
    EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 60, 720, 100}}));
    EXPECT_EQ(Pb(), (Points{{480, 1366}}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // A join whose stage 1-2 failed deletes nothing in stage 2.
    Fresh();
    CArticWrkEvnt* x = Note(0, 60, 200);
    CArticWrkEvnt* y = Note(240, 61, 200);
    Targets t = List({x, y});
    Stages(new CArticExpArrayTie(blk, 1, &t, 0));
    EXPECT_EQ(Notes().size(), 2u);
    EXPECT_TRUE(Reported(qv::txt::kExpTieNoteNoMsg));
    EXPECT_FALSE(Reported("ConvToWrk2"));
}

// ---- Guitar bend and slide ------------------------------------------------------------------

TEST_F(Join, GtrBendKeepFirstHoldsTheBentPitchToTheNextNote)
{
    // Range 2, A 60 at 0 and B 62 at 480, the curve from 60 ticks before B to B; a bend at 700
    // and none after: no note follows, so nothing is restored.
    CArticWrkEvnt* a = Note(0, 60, 480, 100);
    CArticWrkEvnt* b = Note(480, 62, 480, 90);
    m->Pb(wblk, 700, 0);
    Targets t = List({a, b});
    auto* bend = new CArticExpPitchGtrBend(blk, 1, &t, 0, -60, 0, 3, -3, 10);
    Stages(bend);
    EXPECT_EQ(bend->GetError(), 0);
    EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 60, 960, 100}}));
    const Points pb = Pb();
    ASSERT_GE(pb.size(), 3u);
    EXPECT_EQ(pb.front().first, 420);
    EXPECT_EQ(LevelAt(419), 0);
    for (std::size_t i = 1; i < pb.size(); ++i) EXPECT_LE(pb[i - 1].second, pb[i].second) << pb[i].first;
    EXPECT_EQ(pb[pb.size() - 2], (std::pair<std::int64_t, int>{480, 8191}));
    EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{700, 8191}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // With a note at 1200 the bend is held only up to it, where the earlier level returns.
    Fresh();
    a = Note(0, 60, 480);
    b = Note(480, 62, 480);
    Note(1200, 64, 100);
    t = List({a, b});
    Stages(new CArticExpPitchGtrBend(blk, 1, &t, 0, -60, 0, 3, -3, 10));
    EXPECT_EQ(LevelAt(1199), 8191);
    EXPECT_EQ(Pb().back(), (std::pair<std::int64_t, int>{1200, 0}));
}

TEST_F(Join, GtrBendKeepLastStartsAtTheFirstPitchAndBendsToItsOwn)
{
    for (std::uint8_t type : {1, 3}) {
        Fresh();
        CArticWrkEvnt* a = Note(0, 60, 480, 100);
        CArticWrkEvnt* b = Note(480, 62, 480, 90);
        Targets t = List({a, b});
        auto* bend = new CArticExpPitchGtrBend(blk, 1, &t, type, -60, 0, 3, -3, 10);
        Stages(bend);
        EXPECT_EQ(bend->GetError(), 0);
        EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 62, 960, type == 1 ? 100 : 90}})) << int(type);
        const Points pb = Pb();
        ASSERT_GE(pb.size(), 3u);
        EXPECT_EQ(pb.front(), (std::pair<std::int64_t, int>{0, -8192}));
        EXPECT_EQ(LevelAt(419), -8192);
        EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{480, 0}));
        for (std::size_t i = 1; i < pb.size(); ++i) EXPECT_LE(pb[i - 1].second, pb[i].second) << pb[i].first;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

TEST_F(Join, GtrKeepLastEndingOnTheLaterNoteKeepsTheLevelPinnedThere)
{
    // EndTime 0 ends the curve on the later note's start: the level pinned there (a bend of
    // 1000 at 450 is in effect) is the curve's end, for the bend and the slide alike.
    for (int slide = 0; slide < 2; ++slide) {
        Fresh();
        CArticWrkEvnt* a = Note(0, 60, 480, 100);
        CArticWrkEvnt* b = Note(480, 62, 480, 90);
        m->Pb(wblk, 450, 1000);
        Targets t = List({a, b});
        CArticExpEvnt* e = slide ? static_cast<CArticExpEvnt*>(new CArticExpPitchGtrSlide(blk, 1, &t, 1, -60, 0, 3, -3, 10))
                                 : new CArticExpPitchGtrBend(blk, 1, &t, 1, -60, 0, 3, -3, 10);
        Stages(e);
        EXPECT_EQ(e->GetError(), 0) << slide;
        const Points pb = Pb();
        ASSERT_FALSE(pb.empty()) << slide;
        EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{480, 1000})) << slide;
        EXPECT_EQ(LevelAt(480), 1000) << slide;
    }
}

TEST_F(Join, GuitarJoinsOutsideOneBlockReportAndDeleteNothing)
{
    using Make = std::function<CArticExpEvnt*(CArticExpBlk*, const Targets*, std::uint8_t)>;
    const Make makes[] = {
        [](CArticExpBlk* b, const Targets* t, std::uint8_t type) -> CArticExpEvnt* {
            return new CArticExpPitchGtrBend(b, 1, t, type, -60, 0, 3, -3, 10);
        },
        [](CArticExpBlk* b, const Targets* t, std::uint8_t type) -> CArticExpEvnt* {
            return new CArticExpPitchGtrSlide(b, 1, t, type, -60, 0, 3, -3, 1);
        },
    };
    for (const Make& make : makes)
        for (std::uint8_t type : {0, 1, 3})
            for (bool single : {true, false}) {
                Fresh();
                CArticWrkEvnt* a = Note(0, 60, 480);
                CArticWrkEvnt* elsewhere = m->Note(m->AddBlk(trk1), 480, 62, 480);
                Targets t = single ? List({a}) : List({a, elsewhere});
                CArticExpEvnt* e = make(blk, &t, type);
                Stages(e);
                EXPECT_EQ(e->GetError(), 1);
                EXPECT_TRUE(Reported(qv::txt::kExpJoinBlkMsg));
                EXPECT_EQ(Notes(), (std::vector<NoteRow>{{0, 60, 480, 100}}));
                EXPECT_EQ(qvtest::Events(m->Blk(trk1, 1)).size(), 1u);
            }
}

TEST_F(Join, GtrSlideStepsBySemitonesWithTheCurveOfItsDirection)
{
    // Range 12, A 60 at 0, B 64 at 480, from 120 ticks before B: four steps of 683 to 2732.
    Range(12);
    CArticWrkEvnt* a = Note(0, 60, 480);
    CArticWrkEvnt* b = Note(480, 64, 480);
    Targets t = List({a, b});
    Stages(new CArticExpPitchGtrSlide(blk, 1, &t, 0, -120, 0, 0, 0, 1));
    std::vector<int> levels;
    for (const auto& [time, v] : Pb()) {
        EXPECT_GE(time, 360);
        if (levels.empty() || levels.back() != v) levels.push_back(v);
    }
    EXPECT_EQ(levels, (std::vector<int>{683, 1366, 2049, 2732}));
    EXPECT_EQ(LevelAt(480), 2732);

    // Downwards the DownCurve shapes the steps: the same staircase with UpCurve changed,
    // another with DownCurve changed.
    const auto downward = [&](std::int8_t up, std::int8_t down) {
        Fresh();
        Range(12);
        CArticWrkEvnt* hi = Note(0, 64, 480);
        CArticWrkEvnt* lo = Note(480, 60, 480);
        Targets pair = List({hi, lo});
        Stages(new CArticExpPitchGtrSlide(blk, 1, &pair, 0, -120, 0, up, down, 1));
        return Pb();
    };
    const Points plain = downward(0, 0);
    EXPECT_EQ(plain.back(), (std::pair<std::int64_t, int>{480, -2732}));
    EXPECT_EQ(downward(16, 0), plain);
    EXPECT_NE(downward(0, 16), plain);
}

TEST_F(Join, GuitarCurvesStayBetweenTheirEndsAndEndOnTheLaterNote)
{
    // The bass legato slide of the scripts: 77 ticks before the later note (80 ms), up curve 3,
    // down curve -3 (which reaches the end value before the last point), a point a tick;
    // range 12; and the glide of the fretless (the bend, a point every 10 ticks). Keep-last
    // (Type 3) moves from the earlier pitch to the later note's own (0), keep-first (Type 0)
    // from 0 to the later pitch. Up and down by four semitones the bend stays between its two
    // ends, lands on its end at the later note-on and has no point after it.
    struct Case {
        bool slide;
        std::uint8_t type;
        std::uint8_t later;  // the earlier note is 60
    };
    const Case cases[] = {{true, 3, 56}, {true, 3, 64}, {true, 0, 56}, {true, 0, 64},
                          {false, 3, 56}, {false, 3, 64}, {false, 0, 56}, {false, 0, 64}};
    for (const Case& c : cases) {
        Fresh();
        Range(12);
        CArticWrkEvnt* a = Note(0, 60, 480);
        CArticWrkEvnt* b = Note(480, c.later, 480);
        Targets t = List({a, b});
        CArticExpEvnt* e = nullptr;
        if (c.slide) e = new CArticExpPitchGtrSlide(blk, 1, &t, c.type, -77, 0, 3, -3, 1);
        else e = new CArticExpPitchGtrBend(blk, 1, &t, c.type, -77, 0, 3, -3, 10);
        Stages(e);
        EXPECT_EQ(e->GetError(), 0);
        const int semitones = c.later - 60;
        const int from = c.type == 3 ? Sft(12, -semitones) : 0;
        const int to = c.type == 3 ? 0 : 683 * semitones;
        SCOPED_TRACE(testing::Message() << (c.slide ? "slide" : "bend") << " type " << int(c.type) << " from " << from
                                        << " to " << to);
        const Points pb = Pb();
        ASSERT_FALSE(pb.empty());
        for (const auto& [time, v] : pb) {
            EXPECT_GE(v, std::min(from, to)) << time;
            EXPECT_LE(v, std::max(from, to)) << time;
        }
        EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{480, to}));
    }
}

TEST_F(Join, GuitarCurveBeyondTheBuildersBoundFailsThePairBeforeItChangesAnything)
{
    // 69,001 points of one tick, or a step of 0: 1 with the builder's report, the notes
    // untouched, nothing deleted.
    struct Case {
        bool slide;
        std::uint8_t type;
        std::uint16_t devide;
    };
    const Case cases[] = {{false, 0, 1}, {false, 1, 1}, {true, 0, 1}, {true, 3, 1}, {false, 0, 0}, {true, 1, 0}};
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* a = Note(0, 60, 70000);
        CArticWrkEvnt* b = Note(70000, 62, 480);
        const std::vector<NoteRow> before = Notes();
        Targets t = List({a, b});
        CArticExpEvnt* e = nullptr;
        if (c.slide) e = new CArticExpPitchGtrSlide(blk, 1, &t, c.type, -69000, 0, 0, 0, c.devide);
        else e = new CArticExpPitchGtrBend(blk, 1, &t, c.type, -69000, 0, 0, 0, c.devide);
        Stages(e);
        EXPECT_EQ(e->GetError(), 1) << c.slide << int(c.type);
        EXPECT_EQ(Notes(), before) << c.slide << int(c.type);
        EXPECT_TRUE(Pb().empty());
        EXPECT_TRUE(Reported(qv::txt::kWrkUtilPitchCrvMsg));
        EXPECT_TRUE(Reported(c.slide ? "CArticWrkUtil::CrePitchSlide" : "CArticWrkUtil::CrePitchCrv"));
    }
}

TEST_F(Join, GuitarUnderARangeOf0ShiftsNothing)
{
    for (std::uint8_t type : {0, 1}) {
        Fresh();
        Range(0);
        CArticWrkEvnt* a = Note(0, 60, 480);
        CArticWrkEvnt* b = Note(480, 72, 480);
        Note(1200, 60, 100);
        Targets t = List({a, b});
        auto* bend = new CArticExpPitchGtrBend(blk, 1, &t, type, -60, 0, 3, -3, 10);
        Stages(bend);
        EXPECT_EQ(bend->GetError(), 0) << int(type);
        for (const auto& [time, v] : Pb()) EXPECT_EQ(v, 0) << int(type) << " " << time;
        EXPECT_EQ(Notes().size(), 2u);
    }
}

} // namespace
