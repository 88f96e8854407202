// The note-anchored pitch curve and slide in stage 1 on the block of each target note.
#include "expr/CArticExpPitch.h"

#include "testing/ExpStageTestFixture.h"
#include "work/CArticMeas.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

class PitchNote : public qvtest::ExpStageTestFixture {
protected:
    // (time, 14-bit value) of the block's pitch bends.
    Points Pb14() const
    {
        Points out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk))
            if (e->GetStatus() == 0xE0) out.emplace_back(e->GetTime(), e->GetPost1() + (e->GetPost2() << 7));
        return out;
    }
    std::vector<std::tuple<std::int64_t, int, int, int>> Snapshot() const
    {
        std::vector<std::tuple<std::int64_t, int, int, int>> out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk))
            out.emplace_back(e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetPost2());
        return out;
    }
};

TEST_F(PitchNote, Crv2DrawsTheCurveAndRestoresTheLevelAtTheNextNote)
{
    // Type 1: cents, add, held to the next note-on, the level in force there restored.
    CArticWrkEvnt* n = Note(960, 60, 240);
    Note(1440, 62, 240);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpPitchCrv2(blk, 1, &t, 1, 0, 20, 100, 100, 0, 100)), 0);
    EXPECT_EQ(Pb14(), (Points{{960, 12288}, {980, 12288}, {1440, 8192}}));

    // Held form on the last note of the block: no next note-on, nothing restored.
    Fresh();
    n = Note(960, 60, 240);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpPitchCrv2(blk, 1, &t, 1, 0, 20, 100, 100, 0, 100)), 0);
    EXPECT_EQ(Pb14(), (Points{{960, 12288}, {980, 12288}}));

    // Type 30, Start 0, End 1: a reset to the centre at the note-on and one tick later.
    Fresh();
    n = Note(960, 60, 240);
    m->Pb(wblk, 960, 500);
    m->Pb(wblk, 961, 700);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpPitchCrv2(blk, 1, &t, 30, 0, 1, 0, 0, 3, 1)), 0);
    for (const auto& [time, v] : Pb14()) EXPECT_EQ(v, 8192) << time;
}

TEST_F(PitchNote, TimeRangeFormsSetTheLevelInForceAtTheEndAgain)
{
    // Type 5 (cents, add, ends at End): a level of +100 before the expression runs is in force
    // at the end (1060) again after the curve or slide, for each class.
    using Make = CArticExpEvnt* (*)(CArticExpBlk*, const Targets*);
    const std::pair<const char*, Make> classes[] = {
        {"Crv2", [](CArticExpBlk* b, const Targets* t) -> CArticExpEvnt* {
             return new CArticExpPitchCrv2(b, 1, t, 5, 0, 100, 200, 200, 0, 10);
         }},
        {"Slide2", [](CArticExpBlk* b, const Targets* t) -> CArticExpEvnt* {
             return new CArticExpPitchSlide2(b, 1, t, 5, 0, 100, 200, 200, 0, 10);
         }},
        {"Slide", [](CArticExpBlk* b, const Targets* t) -> CArticExpEvnt* {
             return new CArticExpPitchSlide(b, 1, t, 5, 0, 100, 0, 200, 0, 10);
         }},
    };
    for (const auto& [name, make] : classes) {
        Fresh();
        CArticWrkEvnt* n = Note(960, 60, 480);
        m->Pb(wblk, 0, 100);
        Targets t = List({n});
        EXPECT_EQ(Run(make(blk, &t)), 0) << name;
        const Points pb = Pb14();
        ASSERT_FALSE(pb.empty()) << name;
        EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{1060, 8192 + 100})) << name;
        bool raised = false;
        for (const auto& [time, v] : pb) raised |= time >= 960 && time < 1060 && v > 8192 + 100;
        EXPECT_TRUE(raised) << name;
    }
}

TEST_F(PitchNote, Slide2RoundsToSemitonesAndLeadsInFromTheNoteOn)
{
    struct Case {
        short startAdd;
        std::int32_t start;
        int atNoteOn;  // 14-bit value at 960
    };
    // Start 20 (> 0): the existing levels and the lead-in are taken from the note-on on.
    // -80 rounds to one semitone below (4096 at range 2); -40 rounds to the note's own pitch.
    const Case cases[] = {{-80, 20, 8192 - 4096}, {-40, 20, 8192}};
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(960, 60, 480);
        Targets t = List({n});
        EXPECT_EQ(Run(new CArticExpPitchSlide2(blk, 1, &t, 5, c.start, 120, c.startAdd, 0, -3, 1)), 0);
        const Points pb = Pb14();
        ASSERT_FALSE(pb.empty()) << c.startAdd;
        EXPECT_EQ(pb.front(), (std::pair<std::int64_t, int>{960, c.atNoteOn})) << c.startAdd;
    }
    const std::pair<short, short> rounding[] = {{149, 100}, {150, 200}, {-50, -100}, {-149, -100},
                                                {32767, 32700}, {-32768, -32700}, {0, 0}};
    for (const auto& [cents, rounded] : rounding) EXPECT_EQ(CArticExpPitchSlide2::RoundToSemitone(cents), rounded);
}

TEST_F(PitchNote, Slide2InStartsOnItsStartAndEndsOnTheNotesPitch)
{
    // The scripts' slide in (Type 5, 0 to 67 ticks, -300 cents, curve -3, a point a tick) at
    // range 12 on a note at 960: 300 cents below at the note-on, every semitone up to the note,
    // then the level in force before (0) at 1027, with nothing after it.
    Fresh();
    m->Packed(wblk, 0, 0x20, 0, 0, 12);
    CArticWrkEvnt* n = Note(960, 40, 480);
    Note(1440, 43, 480);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpPitchSlide2(blk, 1, &t, 5, 0, 67, -300, 0, -3, 1)), 0);
    const Points pb = Pb14();
    ASSERT_FALSE(pb.empty());
    EXPECT_EQ(pb.front(), (std::pair<std::int64_t, int>{960, 8192 - 2048}));
    EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{1027, 8192}));
    std::vector<int> levels;
    for (const auto& [time, v] : pb) {
        EXPECT_LE(v, 8192) << time;
        if (levels.empty() || levels.back() != v) levels.push_back(v);
    }
    EXPECT_EQ(levels, (std::vector<int>{8192 - 2048, 8192 - 1365, 8192 - 683, 8192}));
}

TEST_F(PitchNote, EmptySpansAndAbsurdSpansFailWithTheirReportsAndChangeNothing)
{
    // Start and End before the song start clamp to one tick.
    CArticWrkEvnt* n = Note(100, 60, 240);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpPitchCrv2(blk, 1, &t, 1, -300, -200, 100, 100, 0, 10)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpPitchTimeMsg));
    EXPECT_TRUE(Reported("ConvToWrk => CreWrkPitch"));

    Fresh();
    Targets none;
    EXPECT_EQ(Run(new CArticExpPitchSlide2(blk, 1, &none, 5, 0, 100, 0, 0, 0, 1)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpPitchTimeMsg));

    // 0 to 2147483647 ticks in steps of 1: refused by the builders before any change.
    for (int slide = 0; slide < 2; ++slide) {
        Fresh();
        n = Note(0, 60, 240);
        m->Pb(wblk, 0, 300);
        const auto before = Snapshot();
        t = List({n});
        CArticExpEvnt* e = nullptr;
        if (slide) e = new CArticExpPitchSlide2(blk, 1, &t, 0, 0, 2147483647, 0, 100, 0, 1);
        else e = new CArticExpPitchCrv2(blk, 1, &t, 0, 0, 2147483647, 0, 100, 0, 1);
        EXPECT_EQ(Run(e), 1) << slide;
        EXPECT_TRUE(Reported(qv::txt::kWrkUtilPitchCrvMsg)) << slide;
        EXPECT_TRUE(Reported(slide ? "CArticWrkCrvUtil::CrePitchSlide" : "CArticWrkUtil::CrePitchCrv")) << slide;
        EXPECT_EQ(Snapshot(), before) << slide;
    }
}

TEST_F(PitchNote, CrvVariantsPlaceTheCurveByPositionsAndNotes)
{
    const CArticMeas m2{2, 1, 0};  // 1920
    const CArticMeas m3{3, 1, 0};  // 3840
    struct Case {
        const char* name;
        std::uint8_t type;
        Points expectedEnds;  // first and last pitch bend (14-bit)
    };
    // Notes at 1900 (ending 2100) and 2400; a level of +100 from 0; offsets +1000 raw.
    const Case cases[] = {
        // Type0, ends at EndMeas: the curve from 1920, the level in force at 3840 restored there.
        {"Type0", 4, {{0, 8292}, {1920, 8192 + 1100}, {3840, 8292}}},
        // Type1: from the note-on nearest 1920 (1900) to the next note-on (2400), restored there.
        {"Type1", 1, {{0, 8292}, {1900, 8192 + 1100}, {2400, 8292}}},
        // Type3, ends at the note end: 1900 to the note's end at 2100, restored there.
        {"Type3", 7, {{0, 8292}, {1900, 8192 + 1100}, {2100, 8292}}},
    };
    for (const Case& c : cases) {
        Fresh();
        Note(1900, 60, 200);
        Note(2400, 62, 200);
        m->Pb(wblk, 0, 100);
        EXPECT_EQ(Run(new CArticExpPitchCrv(blk, 1, c.type, &m2, &m3, 1000, 1000, 0, 100)), 0) << c.name;
        const Points pb = Pb14();
        ASSERT_GE(pb.size(), 3u) << c.name;
        EXPECT_EQ((Points{pb[0], pb[1], pb.back()}), c.expectedEnds) << c.name;
    }

    // The width form of Type0: 1920 + 480.
    Fresh();
    m->Pb(wblk, 0, 100);
    EXPECT_EQ(Run(new CArticExpPitchCrv(blk, 1, 4, &m2, 480u, 1000, 1000, 0, 100)), 0);
    EXPECT_EQ(Pb14().back(), (std::pair<std::int64_t, int>{2400, 8292}));

    // An event type other than 1 and 2 does nothing and succeeds.
    Fresh();
    auto* odd = new CArticExpPitchCrv(blk, 1, 4, &m2, &m3, 1000, 1000, 0, 100);
    odd->SetEvntType(3);
    EXPECT_EQ(Run(odd), 0);
    EXPECT_TRUE(Pb14().empty());
}

} // namespace
