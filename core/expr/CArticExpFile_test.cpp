// The template-file expressions in stage 1: paths, windows, the curve classes, the repetition
// bound, phrase insertion and the shipped templates through the lines the guitar scripts write.
#include "expr/CArticExpFile.h"
#include "expr/CArticExpFileSmfContCc.h"
#include "expr/CArticExpFileSmfContPb.h"
#include "expr/CArticExpFileSmfFree.h"
#include "expr/CArticExpInit.h"
#include "expr/CArticExpPitch.h"

#include "testing/ExpStageTestFixture.h"
#include "testing/PhraseLibFolder.h"
#include "work/CArticCash.h"
#include "work/CArticMeas.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

class FileExp : public qvtest::ExpStageTestFixture {
protected:
    // (time, value) of the block's pitch bends (-8192..8191).
    Points Pb() const
    {
        Points out;
        for (CArticWrkEvnt* e : qvtest::Events(wblk))
            if (e->GetStatus() == 0xE0) out.emplace_back(e->GetTime(), e->GetPost1() + (e->GetPost2() << 7) - 8192);
        return out;
    }
    std::size_t Count() const { return qvtest::Events(wblk).size(); }
    // The last record of the error store.
    static std::pair<int, qv::ByteString> LastRecord()
    {
        std::uint8_t kind = 0;
        qv::ByteString text, cls, function, detail;
        CArticErr::Get(kind, text, cls, function, detail);
        return {kind, text};
    }

    std::optional<qvtest::PhraseLibFolder> lib{std::in_place};
};

TEST_F(FileExp, PathsOfPlainAndFullNames)
{
    const qv::ByteString folder = CArticUtil::GetLibPath();
    for (const auto& [name, path] : std::vector<std::pair<const char*, qv::ByteString>>{
             {"Sdn5nt.mid", folder + "\\Sdn5nt.mid"},
             {"A:", folder + "\\A:"},
             {"sub/x.mid", folder + "\\sub/x.mid"},
             {"c:\\lib\\x.mid", "c:\\lib\\x.mid"},
             {"/opt/lib/x.mid", "/opt/lib/x.mid"},
         }) {
        EXPECT_EQ(CArticExpFile(nullptr, 1, nullptr, name).GetPathName(), path) << name;
    }
    // A name found whatever its letter case.
    lib->WritePb("up.mid", {{0, 0}, {100, 1000}});
    CArticWrkEvnt* n = Note(0, 60, 480);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContPb2(blk, 1, &t, "UP.MID", 4 | 8, 0, 100, 100)), 0);
    EXPECT_EQ(Pb(), (Points{{0, 0}, {100, 1000}}));
}

TEST_F(FileExp, TargetWindowsAndTheInsertionPoint)
{
    lib->WritePb("up.mid", {{0, 0}, {100, 1000}});
    // Start -10, End 100 on a note at 5: the window 0..105, no insertion point.
    CArticWrkEvnt* n = Note(5, 60, 480);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContPb2(blk, 1, &t, "up.mid", 4 | 8, -10, 100, 100)), 0);
    EXPECT_EQ(Pb(), (Points{{0, 0}, {105, 1000}}));
    // Start 20: the template's first value already at the note start.
    Fresh();
    n = Note(5, 60, 480);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContPb2(blk, 1, &t, "up.mid", 4 | 8, 20, 100, 100)), 0);
    EXPECT_EQ(Pb(), (Points{{5, 0}, {25, 0}, {105, 1000}}));
    // Start = End: the first target fails before anything is pasted.
    Fresh();
    n = Note(5, 60, 480);
    t = List({n});
    auto* e = new CArticExpFileSmfContPb2(blk, 1, &t, "up.mid", 4 | 8, 50, 50, 100);
    EXPECT_EQ(Run(e), 1);
    EXPECT_EQ(Pb(), Points{});
    EXPECT_EQ(e->GetErrKind(), 3);
    // No target: 1.
    Fresh();
    EXPECT_EQ(Run(new CArticExpFileSmfContPb2(blk, 1, nullptr, "up.mid", 4, 0, 50, 100)), 1);
}

TEST_F(FileExp, AMissingFileFailsOnceAndChangesNothing)
{
    CArticWrkEvnt* n = Note(0, 60, 480);
    m->Cc(wblk, 0, 11, 100);
    Targets t = List({n});
    const std::size_t before = Count();
    auto* e = new CArticExpFileSmfContCc3(blk, 1, &t, "GlisDn.mid", 40, 0, 480, 11, 70, 1);
    EXPECT_EQ(Run(e), 1);
    EXPECT_EQ(Count(), before);
    EXPECT_TRUE(Reported(qv::txt::kExpNoteEditMsg));
    EXPECT_TRUE(Reported("ConvToWrk -> CreWrkSmfContCc3"));
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);  // the report and the expression line
}

TEST_F(FileExp, ControllerCurveTypeFourPutsTheEarlierValueBackAtTheEnd)
{
    lib->WriteCc("fall.mid", 11, {{0, 64}, {100, 44}, {240, 30}});
    CArticWrkEvnt* n = Note(0, 60, 480);
    m->Cc(wblk, 0, 11, 100);
    m->Cc(wblk, 200, 11, 80);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContCc2(blk, 1, &t, "fall.mid", 4, 0, 240, 11, 100)), 0);
    int atEnd = 0;
    for (const auto& [time, v] : Cc(11)) {
        if (time == 240) {
            ++atEnd;
            EXPECT_EQ(v, 80);
        }
    }
    EXPECT_EQ(atEnd, 1);
    EXPECT_EQ(Cc(11).front(), (std::pair<std::int64_t, int>{0, 127}));  // 100 + 64, clamped
}

TEST_F(FileExp, MeasureWindowPitchCurveRestoresTheEarlierBendAtTheNote)
{
    lib->WritePb("up.mid", {{0, 0}, {240, 1000}, {300, 2000}});
    Note(0, 60, 100);
    Note(240, 62, 100);
    Note(600, 64, 100);
    m->Pb(wblk, 0, 300);
    std::int64_t e = 480;
    ASSERT_EQ(CArticWrkUtil::GetNearNoteTime(wblk, 1, &e), 0);
    CArticMeas from(1, 1, 0);
    CArticMeas to(1, 2, 0);
    EXPECT_EQ(Run(new CArticExpFileSmfContPb(blk, 1, nullptr, "up.mid", 0, &from, &to, 100)), 0);
    int atE = 0;
    for (const auto& [time, v] : Pb()) {
        if (time == e) {
            ++atE;
            EXPECT_EQ(v, 300);
        }
    }
    EXPECT_EQ(atE, 1);
    EXPECT_EQ(Pb()[1], (std::pair<std::int64_t, int>{240, 1300}));  // the pasted curve before it
}

TEST_F(FileExp, RandomScaleZeroPastesAsTheEnvelopeClass)
{
    lib->WritePb("vib.mid", {{0, 0}, {30, 1000}, {60, 0}, {90, -1000}, {120, 0}});
    const auto run = [&](bool random) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 60, 960);
        m->Pb(wblk, 0, 100);
        Targets t = List({n});
        CArticUtil::SetRandState(7);
        auto* e = random ? new CArticExpFileSmfContPbEg2(blk, 1, &t, "vib.mid", 22, 0, 600, 80, 240, 120, 100, 0, 1)
                         : new CArticExpFileSmfContPbEg(blk, 1, &t, "vib.mid", 22, 0, 600, 80, 240, 120, 100, 1);
        EXPECT_EQ(Run(e), 0);
        return Pb();
    };
    const Points eg = run(false);
    EXPECT_EQ(run(true), eg);
    EXPECT_GT(eg.size(), 10u);
    // The attack: the first peak is scaled down, a later one is not.
    EXPECT_EQ(eg[1], (std::pair<std::int64_t, int>{30, 100 + 100}));
}

TEST_F(FileExp, RepetitionOfAOneTickPeriodStopsAtTheBoundAndWarnsOnce)
{
    lib->WritePb("tick.mid", {{0, 0}, {100, 50}});
    CArticWrkEvnt* n = Note(0, 60, 1000000);
    Targets t = List({n});
    auto* e = new CArticExpFileSmfContPb4(blk, 3, &t, "tick.mid", 22, 0, 1000000, 100, 1, 1);
    EXPECT_EQ(Run(e), 0);
    EXPECT_LE(Pb().size(), CArticWrkUtil::kMaxStepEvnt + 2);
    EXPECT_GT(Pb().size(), CArticWrkUtil::kMaxStepEvnt / 2);
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);
    EXPECT_EQ(LastRecord(), (std::pair<int, qv::ByteString>{CArticErr::kKindWarning, qv::txt::kFileSmfRepCutMsg}));
    EXPECT_EQ(CArticErr::IsError(), 0);
    EXPECT_EQ(e->GetErrKind(), 0);
    // Over 480 ticks the cycle fills the whole window.
    Fresh();
    n = Note(0, 60, 480);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContPb4(blk, 3, &t, "tick.mid", 22, 0, 480, 100, 1, 1)), 0);
    const Points pb = Pb();
    ASSERT_GE(pb.size(), 481u);
    EXPECT_EQ(pb.front().first, 0);
    EXPECT_EQ(pb.back().first, 480);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(FileExp, PhraseInsertionLeavesMetaEventsOut)
{
    lib->Write("phrase.mid", qvtest::SmfBytes()
                                 .Header(0, 1, 480)
                                 .Track(qvtest::TrackBytes()
                                            .Tempo(0, 400000)
                                            .NoteOn(0, 0, 60)
                                            .Control(120, 0, 7, 90)
                                            .NoteOff(240, 0, 60)
                                            .End(240))
                                 .Data());
    m->TimeSig(0, 4, 4);
    CArticMeas at(2, 1, 0);
    EXPECT_EQ(Run(new CArticExpFileSmfFree(blk, 1, "phrase.mid", &at)), 0);
    std::vector<std::pair<std::int64_t, int>> got;
    for (CArticWrkEvnt* e : qvtest::Events(wblk)) got.emplace_back(e->GetTime(), e->GetStatus());
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, int>>{{1920, 0x90}, {2040, 0xB0}}));
    // A missing file: reported, nothing inserted.
    Fresh();
    auto* e = new CArticExpFileSmfFree(blk, 1, "none.mid", &at);
    EXPECT_EQ(Run(e), 1);
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(Reported(qv::txt::kFileSmfNoLibDetail));
}

TEST_F(FileExp, ShippedTemplatesThroughTheScriptLines)
{
    lib.reset();  // the templates installed beside the test program
    const std::string saved = CArticUtil::GetLibPath();
    const auto home = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Lib";
    ASSERT_TRUE(std::filesystem::exists(home / "vib3-g02.mid"));
    CArticUtil::SetLibPath(home.string().c_str());
    CArticCash::Clear();

    // The expression glide keeps the value at the note start and falls; at the next note the
    // expression in force comes back.
    CArticWrkEvnt* n = Note(0, 60, 480);
    Note(960, 62, 480);
    m->Cc(wblk, 0, 11, 100);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContCc3(blk, 1, &t, "GlisDn.mid", 40, 0, 480, 11, 70, 1)), 0);
    Points cc = Cc(11);
    ASSERT_GE(cc.size(), 3u);
    EXPECT_EQ(cc.front(), (std::pair<std::int64_t, int>{0, 100}));
    for (std::size_t i = 1; i + 1 < cc.size(); ++i) EXPECT_LE(cc[i].second, cc[i - 1].second) << i;
    EXPECT_LT(cc[cc.size() - 2].second, 100);
    EXPECT_EQ(cc.back(), (std::pair<std::int64_t, int>{960, 100}));

    // The pitch glide starts at the bend in force and falls; the bend in force comes back at
    // the window end.
    Fresh();
    n = Note(0, 60, 480);
    m->Pb(wblk, 0, 500);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpFileSmfContPb4(blk, 1, &t, "Sdn5nt.mid", 8, 0, 480, 100, 100, 1)), 0);
    Points pb = Pb();
    ASSERT_GE(pb.size(), 3u);
    EXPECT_EQ(pb.front(), (std::pair<std::int64_t, int>{0, 500}));
    for (std::size_t i = 1; i + 1 < pb.size(); ++i) EXPECT_LE(pb[i].second, pb[i - 1].second) << i;
    EXPECT_LT(pb[pb.size() - 2].second, 500 - 2000);
    EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{480, 500}));

    // The vibrato repeats its cycle over the window; the bend in force before it is back at the
    // window end.
    for (const auto& [name, period, peak] : std::vector<std::tuple<const char*, int, int>>{
             {"Vib3-g02.mid", 160, 819}, {"Vib3-g03.mid", 160, 1229}}) {
        Fresh();
        n = Note(0, 60, 960);
        m->Pb(wblk, 0, 300);
        t = List({n});
        EXPECT_EQ(Run(new CArticExpFileSmfContPbEg2(blk, 1, &t, name, 22, 0, 960, 100, 0, 0, 100, 0, 1)), 0) << name;
        pb = Pb();
        int peaks = 0;
        for (const auto& [time, v] : pb) {
            if (time < 960 && time % period == 0) {
                EXPECT_EQ(v, 300) << name << " " << time;
            }
            if (time % period == period / 4) peaks += v == 300 + peak;
        }
        EXPECT_EQ(peaks, 960 / period) << name;
        ASSERT_FALSE(pb.empty());
        EXPECT_EQ(pb.back(), (std::pair<std::int64_t, int>{960, 300})) << name;
    }
    CArticUtil::SetLibPath(saved.c_str());
    CArticCash::Clear();
}

TEST_F(FileExp, ASlideInInCentsReadsTheRangeInForceWhenItIsDrawn)
{
    // The fretless lines on one note in stage order: the slide in from 300 cents below, the
    // pasted vibrato from 240 ticks, the range of 12 set ahead of the note. Drawn before the
    // range is written, the slide reads the default range of 2, where 300 cents lie beyond the
    // bend's reach (-8192, 200 cents); under the range of 12 written afterwards the note starts
    // 12 semitones low. With the range written first it starts 300 cents (-2048) low. The
    // vibrato, later in the note, leaves the slide alone either way.
    lib.reset();
    const std::string saved = CArticUtil::GetLibPath();
    CArticUtil::SetLibPath((std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Lib").string().c_str());
    CArticCash::Clear();
    for (const bool rangeFirst : {false, true}) {
        Fresh();
        CArticWrkEvnt* n = Note(960, 40, 960);
        Note(2400, 43, 480);
        Targets t = List({n});
        const auto range = [&] { EXPECT_EQ(Run(new CArticExpInitPbRange3(blk, 3, &t, -115, 12)), 0); };
        if (rangeFirst) range();
        EXPECT_EQ(Run(new CArticExpPitchCrv2(blk, 1, &t, 5, 0, 110, -300, 0, 4, 10)), 0);
        EXPECT_EQ(Run(new CArticExpFileSmfContPbEg2(blk, 2, &t, "vib3-g02.mid", 18, 240, 950, 12, 288, 0, 100, 0, 10)),
                  0);
        if (!rangeFirst) range();
        EXPECT_EQ(CArticWrkUtil::GetPbRangeWrk(wblk, 960), 12) << rangeFirst;
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(wblk->GetEvntList(), 960), rangeFirst ? -2048 : -8192) << rangeFirst;
        EXPECT_EQ(CArticWrkUtil::GetPbLevel(wblk->GetEvntList(), 1070), 0) << rangeFirst;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
    CArticUtil::SetLibPath(saved.c_str());
    CArticCash::Clear();
}

} // namespace

