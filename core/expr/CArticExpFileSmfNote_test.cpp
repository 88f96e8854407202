// Note patterns from phrase files on the stage fixture's block: what stage 1 writes, which
// targets stage 2 deletes (only those whose pattern was written, each once), and the failures
// that keep their targets.
#include "expr/CArticExpFileSmfNote.h"
#include "expr/CArticExpFileSmfNoteTril.h"

#include "expr/CArticExpDel.h"
#include "testing/ExpStageTestFixture.h"
#include "testing/PhraseLibFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using qvtest::Events;
// (time, key, gate) of notes.
using SmfNotes = std::vector<std::tuple<std::int64_t, int, std::int64_t>>;

using TmplNote = qvtest::PhraseLibFolder::Note;
using Texts = qvtest::PhraseLibFolder::Texts;

class NoteExp : public qvtest::ExpStageTestFixture {
protected:
    // A one-track template at 480 ticks per quarter: the notes and the text events.
    void Write(const std::string& name, const std::vector<TmplNote>& notes, const Texts& texts = {})
    {
        lib->WriteNotes(name, notes, texts);
    }
    // (time, key, gate) of the block's notes.
    SmfNotes NotesNow() const
    {
        SmfNotes out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == 0x90) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::optional<qvtest::PhraseLibFolder> lib{std::in_place};
    // Four eighth notes.
    const std::vector<TmplNote> kRun = {{0, 60, 120}, {120, 60, 120}, {240, 60, 120}, {360, 60, 120}};
};

// ---- Glissando ----------------------------------------------------------------------------------

TEST_F(NoteExp, GlissandoOverThreeTargetsWritesTwoGlidesAndDeletesTheFirstTwo)
{
    Write("glis.mid", kRun);
    CArticWrkEvnt* c = Note(0, 60, 480);
    CArticWrkEvnt* e = Note(480, 64, 480);
    CArticWrkEvnt* g = Note(960, 67, 480);
    const Targets t = List({c, e, g});
    auto* glis = new CArticExpFileSmfNoteGlis1(blk, 1, &t, "glis.mid", 480);
    ASSERT_EQ(Run(glis), 0);
    EXPECT_EQ(Stage2(glis), 0);
    EXPECT_FALSE(Holds(c));
    EXPECT_FALSE(Holds(e));
    EXPECT_TRUE(Holds(g));
    // Two keys per glide, the first two template notes stretched from 240 ticks onto 480.
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 240}, {240, 62, 240}, {480, 64, 240}, {720, 65, 240}, {960, 67, 480}}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// Only the from note of a glide that was written goes: a failing or skipped pair keeps its notes.
TEST_F(NoteExp, GlissandoKeepsTheNotesOfPairsThatGotNoGlide)
{
    Write("glis.mid", kRun);
    // A same-pitch pair fails with the glissando text; the next pair still glides.
    CArticWrkEvnt* a = Note(0, 60, 480);
    CArticWrkEvnt* b = Note(480, 60, 480);
    CArticWrkEvnt* c = Note(960, 64, 480);
    Targets t = List({a, b, c});
    auto* glis = new CArticExpFileSmfNoteGlis1(blk, 1, &t, "glis.mid", 480);
    EXPECT_EQ(Run(glis), 0);
    EXPECT_TRUE(Reported(qv::txt::kFileSmfNoteGlisMsg));
    EXPECT_TRUE(Reported("ConvToWrk -> InsertNoteGlis1"));
    EXPECT_EQ(Stage2(glis), 0);
    EXPECT_TRUE(Holds(a));
    EXPECT_FALSE(Holds(b));
    EXPECT_TRUE(Holds(c));

    // A pair whose second entry is not a note-on is passed over: the glide's destination stays.
    Fresh();
    a = Note(0, 60, 480);
    b = Note(480, 64, 480);
    CArticWrkEvnt* cc = m->Cc(wblk, 960, 11, 1);
    t = List({a, b, cc});
    glis = new CArticExpFileSmfNoteGlis1(blk, 1, &t, "glis.mid", 480);
    EXPECT_EQ(Run(glis), 0);
    EXPECT_EQ(Stage2(glis), 0);
    EXPECT_FALSE(Holds(a));
    EXPECT_TRUE(Holds(b));
    EXPECT_TRUE(Holds(cc));
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 240}, {240, 62, 240}, {480, 64, 480}}));
}

// ---- Mordent ------------------------------------------------------------------------------------

// "SOD" and "EOD" set the template's range whatever notes lie outside it: 120..600 is longer
// than the note, so the template is squeezed onto it from the range's start.
TEST_F(NoteExp, MordentTakesItsTemplateRangeFromSodAndEod)
{
    Write("mord.mid", {{0, 60, 60}, {120, 60, 120}, {240, 62, 120}}, {{120, "SOD"}, {600, "EOD"}});
    m->KeySig(0, 0, 0);
    CArticWrkEvnt* n = Note(0, 60, 240);
    const Targets t = List({n});
    auto* mord = new CArticExpFileSmfNoteMord2(blk, 1, &t, "mord.mid", 240);
    ASSERT_EQ(Run(mord), 0);
    EXPECT_EQ(Stage2(mord), 0);
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 30}, {0, 60, 60}, {60, 62, 60}}));
}

TEST_F(NoteExp, MordentFailuresKeepTheirTargets)
{
    Write("mord.mid", {{0, 60, 60}, {60, 62, 60}});
    struct Case {
        const char* what;
        std::uint32_t time;
        std::int8_t temp;
        const char* file;
        const char* message;  // the report's content text
        const char* place;
        const char* detail;
    };
    const Case cases[] = {
        {"Time 0", 0, 0, "mord.mid", qv::txt::kExpNoteEditMsg, "ConvToWrk -> CreWrkSmfNoteMord2", ""},
        {"no file", 480, 0, "none.mid", qv::txt::kExpNoteEditMsg, "ConvToWrk -> CreWrkSmfNoteMord2",
         qv::txt::kFileSmfNoLibDetail},
    };
    for (const Case& c : cases) {
        Fresh();
        m->KeySig(0, 0, 0);
        CArticWrkEvnt* n = Note(0, 60, 480);
        const Targets t = List({n});
        blk->AddTail(new CArticExpFileSmfNoteMord2(blk, 1, &t, c.file, c.time, c.temp));
        EXPECT_EQ(Stages(), 0) << c.what;
        EXPECT_TRUE(Holds(n)) << c.what;
        EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 480}})) << c.what;
        EXPECT_TRUE(Reported(c.message)) << c.what;
        EXPECT_TRUE(Reported(c.place)) << c.what;
        if (*c.detail) {
            EXPECT_TRUE(Reported(c.detail)) << c.what;
        }
    }
}

// A target listed twice, or deleted by another expression earlier in stage 2, is deleted once;
// with none left the deletion is reported and stage 2 fails.
TEST_F(NoteExp, StageTwoDeletesEachTargetOnceByIdentity)
{
    Write("mord.mid", {{0, 60, 60}, {60, 62, 60}});
    m->KeySig(0, 0, 0);
    CArticWrkEvnt* n = Note(0, 60, 480);
    const Targets twice = List({n, n});
    blk->AddTail(new CArticExpFileSmfNoteMord2(blk, 1, &twice, "mord.mid", 480));
    EXPECT_EQ(Stages(), 0);
    EXPECT_FALSE(Holds(n));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    Fresh();
    m->KeySig(0, 0, 0);
    n = Note(0, 60, 480);
    const Targets t = List({n});
    blk->AddTail(new CArticExpDel(blk, 1, &t));
    auto* mord = new CArticExpFileSmfNoteMord2(blk, 2, &t, "mord.mid", 480);
    blk->AddTail(mord);
    EXPECT_EQ(Stages(), 1);
    EXPECT_FALSE(Holds(n));
    EXPECT_EQ(mord->GetErrKind(), 3);
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilDelEvntMsg));
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilEditStage2Title));
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 60}, {60, 62, 420}}));  // the mordent's notes stay
}

// ---- Arpeggio -----------------------------------------------------------------------------------

TEST_F(NoteExp, ArpeggioStartsAtTheEarliestTargetAndReplacesTheChord)
{
    Write("arpg.mid", {{0, 60, 480}, {60, 64, 420}, {120, 67, 360}});
    CArticWrkEvnt* g = Note(10, 67, 480);
    CArticWrkEvnt* c = Note(0, 60, 480);
    CArticWrkEvnt* e = Note(5, 64, 480);
    const Targets t = List({g, c, e});
    auto* arpg = new CArticExpFileSmfNoteArpg(blk, 1, &t, "arpg.mid", 480);
    ASSERT_EQ(Run(arpg), 0);
    EXPECT_EQ(Stage2(arpg), 0);
    for (CArticWrkEvnt* x : {g, c, e}) EXPECT_FALSE(Holds(x));
    const SmfNotes now = NotesNow();
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(std::get<0>(now.front()), 0);
    EXPECT_EQ(std::get<1>(now.front()), 60);

    // A template that lays nothing out (only its "EOD"): the chord stays and nothing reports.
    Fresh();
    Write("empty.mid", {}, {{480, "EOD"}});
    c = Note(0, 60, 480);
    e = Note(0, 64, 480);
    const Targets t2 = List({c, e});
    arpg = new CArticExpFileSmfNoteArpg(blk, 1, &t2, "empty.mid", 480);
    EXPECT_EQ(Run(arpg), 0);
    EXPECT_EQ(Stage2(arpg), 0);
    EXPECT_TRUE(Holds(c));
    EXPECT_TRUE(Holds(e));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// ---- Trills -------------------------------------------------------------------------------------

TEST_F(NoteExp, TrillWithFrontAndBackReplacesTheNote)
{
    Write("front.mid", {{0, 62, 60}, {60, 60, 60}});
    Write("body.mid", {{0, 62, 60}, {60, 60, 60}}, {{120, "EOD"}});
    Write("back.mid", {{0, 59, 60}, {60, 60, 60}});
    m->KeySig(0, 0, 0);
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    blk->AddTail(new CArticExpFileSmfNoteTril3(blk, 1, &t, "front.mid", "body.mid", "back.mid", 960, 120, 120));
    EXPECT_EQ(Stages(), 0);
    EXPECT_FALSE(Holds(n));
    const SmfNotes now = NotesNow();
    ASSERT_GE(now.size(), 6u);
    EXPECT_EQ(now.front(), (std::tuple<std::int64_t, int, std::int64_t>{0, 62, 60}));
    EXPECT_EQ(now.back(), (std::tuple<std::int64_t, int, std::int64_t>{900, 60, 60}));
    EXPECT_EQ(std::get<1>(now[now.size() - 2]), 59);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// A target whose body failed is not written: it stays beside its front and back notes, while
// the next target is replaced. The body is played at the song's tempo: at 120 bpm it would need
// more notes than the bound, at 960 bpm it fits.
TEST_F(NoteExp, TrillTargetWhoseBodyFailedStays)
{
    Write("front.mid", {{0, 62, 60}, {60, 60, 60}});
    Write("body.mid", {{0, 60, 1}, {1, 62, 1}}, {{2, "EOD"}});
    Write("back.mid", {{0, 59, 60}, {60, 60, 60}});
    m->KeySig(0, 0, 0);
    m->Tempo(0, 500000);
    m->Tempo(100000, 62500);
    CArticWrkEvnt* slow = Note(0, 60, 960);
    CArticWrkEvnt* fast = Note(100000, 62, 960);
    const Targets t = List({slow, fast});
    auto* trill = new CArticExpFileSmfNoteTril3(blk, 1, &t, "front.mid", "body.mid", "back.mid", 40240, 120, 120);
    EXPECT_EQ(Run(trill), 0);
    EXPECT_TRUE(Reported(qv::txt::kFileSmfNoteTrilBodyMsg));
    EXPECT_EQ(Stage2(trill), 0);
    EXPECT_TRUE(Holds(slow));
    EXPECT_FALSE(Holds(fast));
    const SmfNotes now = NotesNow();
    EXPECT_EQ(std::count_if(now.begin(), now.end(), [](const auto& x) { return std::get<0>(x) < 100000; }), 5);
}

TEST_F(NoteExp, TrillFilesAreCheckedFrontBodyBack)
{
    Write("body.mid", {{0, 62, 60}, {60, 60, 60}});
    Write("back.mid", {{0, 59, 60}, {60, 60, 60}});
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    auto* trill = new CArticExpFileSmfNoteTril3(blk, 1, &t, "front.mid", "body.mid", "back.mid", 960, 120, 120);
    EXPECT_EQ(Run(trill), 1);
    EXPECT_TRUE(Reported(qv::txt::kFileSmfNoteFrontNoLibDetail));
    EXPECT_FALSE(Reported(qv::txt::kFileSmfNoteBackNoLibDetail));
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 960}}));
}

// A body that would need more notes than the bound creates nothing and keeps its target,
// without a large allocation.
TEST_F(NoteExp, TrillBodyOverTheBoundCreatesNothing)
{
    Write("none.mid", {{0, 60, 1}});
    Write("body.mid", {{0, 60, 1}, {1, 62, 1}}, {{2, "EOD"}});
    m->KeySig(0, 0, 0);
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    auto* trill = new CArticExpFileSmfNoteTril3(blk, 1, &t, "none.mid", "body.mid", "none.mid", 4000000, 0, 0);
    blk->AddTail(trill);
    EXPECT_EQ(Stages(), 0);
    EXPECT_EQ(trill->GetError(), 1);
    EXPECT_TRUE(Holds(n));
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 960}}));
}

TEST_F(NoteExp, TheUnsupportedTrillOnlyReports)
{
    Write("body.mid", {{0, 62, 60}, {60, 60, 60}});
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    auto* trill = new CArticExpFileSmfNoteTril2(blk, 1, &t, "body.mid", "body.mid", "body.mid", 960);
    EXPECT_EQ(Run(trill), 1);
    EXPECT_TRUE(Reported(qv::txt::kFileSmfNoteTrilUnsupportedMsg));
    EXPECT_TRUE(Reported("ConvToWrk -> CreWrkSmfNoteTril2"));
    EXPECT_EQ(Stage2(trill), 0);
    EXPECT_TRUE(Holds(n));
    EXPECT_EQ(NotesNow(), (SmfNotes{{0, 60, 960}}));
}

} // namespace
