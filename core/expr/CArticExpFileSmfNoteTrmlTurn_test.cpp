// Tremolos and turns from template phrase files on the stage fixture's block: the notes of
// stage 1, the targets stage 2 replaces, and the failures that keep them.
#include "expr/CArticExpFileSmfNoteTrml.h"
#include "expr/CArticExpFileSmfNoteTurn.h"

#include "expr/CArticExpDel.h"
#include "testing/ExpStageTestFixture.h"
#include "testing/PhraseLibFolder.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qvtest::Events;
// (time, key, velocity) of the created notes.
using TrmlTurnNotes = std::vector<std::tuple<std::int64_t, int, int>>;

// A template note: tick, key, gate, velocity.
using TNote = qvtest::PhraseLibFolder::Note;

class ExpTrmlTurn : public qvtest::ExpStageTestFixture {
protected:
    // A one-track template of notes and text events (tick, text).
    void WriteTemplate(const std::string& name, const std::vector<TNote>& notes,
                       const qvtest::PhraseLibFolder::Texts& texts = {})
    {
        lib.WriteNotes(name, notes, texts);
    }
    // Four notes 120 apart, velocities 100, 90, 80, 70.
    void WriteFourNotes(const std::string& name)
    {
        WriteTemplate(name, {{0, 61, 60, 100}, {120, 62, 60, 90}, {240, 63, 60, 80}, {360, 64, 60, 70}});
    }
    // The tremolos' notes (marked created).
    TrmlTurnNotes Created() const
    {
        TrmlTurnNotes out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetCreate()) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2());
        return out;
    }
    // The block's notes besides the targets (a turn's notes carry no created mark).
    TrmlTurnNotes Besides(std::initializer_list<const CArticWrkEvnt*> targets) const
    {
        TrmlTurnNotes out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == 0x90 && std::find(targets.begin(), targets.end(), e) == targets.end())
                out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2());
        return out;
    }
    // Stage 1 as the stage loop runs it: a failure is recorded on the expression.
    int RunRecorded(CArticExpEvnt* evnt)
    {
        const int r = Run(evnt);
        evnt->SetError(r);
        return r;
    }

    qvtest::PhraseLibFolder lib;
};

TEST_F(ExpTrmlTurn, TheSingleNoteTremoloLoopsFromTheSecondTemplateNote)
{
    WriteFourNotes("tr.mid");
    CArticWrkEvnt* n = Note(480, 72, 960, 110);
    const Targets t = List({n});
    auto* trml = new CArticExpFileSmfNoteTrml1(blk, 1, &t, "tr.mid", 960, 8, 0, 0);
    ASSERT_EQ(RunRecorded(trml), 0);
    const TrmlTurnNotes made = Created();
    ASSERT_EQ(made.size(), 8u);
    // TrmlTurnNotes 1, 2, 3, 4, 2, 3, 4, 2 of the template, told by their velocities (raised by 10 to
    // the target's), all on the target's key, the first at the note's start.
    std::vector<int> velocities;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& [time, key, velocity] = made[i];
        velocities.push_back(velocity);
        EXPECT_EQ(key, 72);
        EXPECT_GE(time, 480);
        EXPECT_LT(time, 480 + 960);
        if (i > 0) {
            EXPECT_GT(time, std::get<0>(made[i - 1]));
        }
    }
    EXPECT_EQ(std::get<0>(made.front()), 480);
    EXPECT_EQ(velocities, (std::vector<int>{110, 100, 90, 80, 100, 90, 80, 100}));
    EXPECT_EQ(Stage2(trml), 0);
    EXPECT_FALSE(Holds(n));
    EXPECT_EQ(Events(wblk).size(), 8u);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(ExpTrmlTurn, AFailedStageOneKeepsItsTargets)
{
    WriteFourNotes("tr.mid");
    WriteTemplate("pair.mid", {{0, 60, 60, 100}, {120, 67, 60, 100}});
    WriteTemplate("third.mid", {{0, 60, 60, 100}, {120, 64, 60, 100}});  // not a 60/67 pair
    WriteTemplate("tn.mid", {{0, 60, 60, 100}, {120, 64, 60, 100}});     // 64 is no turn key
    struct Case {
        const char* what;
        std::function<CArticExpEvnt*(const Targets*)> make;
        std::vector<const char*> reported;
    };
    const std::string place = "ConvToWrk -> ";
    const Case cases[] = {
        {"tremolo of Time 0",
         [&](const Targets* t) { return new CArticExpFileSmfNoteTrml1(blk, 1, t, "tr.mid", 0, 8, 0, 0); },
         {qv::txt::kExpNoteEditMsg, "ConvToWrk -> CreWrkSmfNoteTrml1"}},
        {"tremolo of a file not in the library",
         [&](const Targets* t) { return new CArticExpFileSmfNoteTrml1(blk, 1, t, "none.mid", 960, 8, 0, 0); },
         {qv::txt::kFileSmfNoLibDetail, "ConvToWrk -> CreWrkSmfNoteTrml1"}},
        {"two-chord tremolo off the pair rule",
         [&](const Targets* t) {
             return new CArticExpFileSmfNoteTrml2(blk, 1, t, t, "third.mid", 960, 2, 0, 0, 0, 0);
         },
         {qv::txt::kFileSmfNoteTrmlMsg, "ConvToWrk -> InsertNoteTrml2"}},
        {"turn template with key 64",
         [&](const Targets* t) { return new CArticExpFileSmfNoteTurn2(blk, 1, t, "tn.mid", 960, 0, 0, 0); },
         {qv::txt::kFileSmfNoteTurnMsg, "ConvToWrk -> InsertNoteTurn2"}},
        {"turn from a file, not supported",
         [&](const Targets* t) { return new CArticExpFileSmfNoteTurn(blk, 1, t, "tn.mid", 960, 1, 0, 0, 0); },
         {qv::txt::kFileSmfNoteTurnUnsupportedMsg, "ConvToWrk -> CreWrkSmfNoteTurn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        m->KeySig(0, 0, 0);
        CArticWrkEvnt* n = Note(0, 64, 960);
        const Targets t = List({n});
        CArticExpEvnt* evnt = c.make(&t);
        EXPECT_EQ(RunRecorded(evnt), 1);
        EXPECT_TRUE(Besides({n}).empty());
        for (const char* text : c.reported) EXPECT_TRUE(Reported(text)) << text;
        EXPECT_TRUE(Reported(qv::txt::kWrkUtilEditStage1Title));
        EXPECT_EQ(Stage2(evnt), 0);
        EXPECT_TRUE(Holds(n));
    }
}

// A tremolo whose insert fails on one key only.
class Trml1FailingOn : public CArticExpFileSmfNoteTrml1 {
public:
    Trml1FailingOn(CArticExpBlk* owner, const EvntList* targets, std::uint8_t failKey)
        : CArticExpFileSmfNoteTrml1(owner, 1, targets, "tr.mid", 480, 4, 0, 0), m_failKey(failKey)
    {
    }
    int InsertNoteTrml1(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key, std::uint8_t velocity,
                        std::int64_t start, std::int64_t length) override
    {
        if (key == m_failKey) return 1;
        return CArticExpFileSmfNoteTrml1::InsertNoteTrml1(wrk, blk, tmpl, key, velocity, start, length);
    }

private:
    std::uint8_t m_failKey;
};

// Three targets whose second gets no tremolo (its insert fails, or it is no note): the walk
// goes on, the result is the third's, and stage 2 replaces the first and third only.
TEST_F(ExpTrmlTurn, ATargetWithoutItsPatternStays)
{
    WriteFourNotes("tr.mid");
    for (const bool secondIsNote : {true, false}) {
        SCOPED_TRACE(secondIsNote ? "insert failing on the second" : "a controller change second");
        Fresh();
        CArticWrkEvnt* first = Note(0, 64, 480);
        CArticWrkEvnt* second = secondIsNote ? Note(480, 66, 480) : m->Cc(wblk, 480, 11, 90);
        CArticWrkEvnt* third = Note(960, 67, 480);
        const Targets t = List({first, second, third});
        auto* trml = new Trml1FailingOn(blk, &t, 66);
        EXPECT_EQ(RunRecorded(trml), 0);
        EXPECT_EQ(Created().size(), 8u);
        EXPECT_EQ(Stage2(trml), 0);
        EXPECT_FALSE(Holds(first));
        EXPECT_TRUE(Holds(second));
        EXPECT_FALSE(Holds(third));
    }
}

TEST_F(ExpTrmlTurn, TheTwoChordTremoloAlternatesItsListsWithVoiceShifts)
{
    WriteTemplate("pair.mid", {{0, 60, 100, 100}, {120, 67, 100, 90}, {240, 60, 100, 100}, {360, 67, 100, 90}},
                  {{480, "EOD"}});
    CArticWrkEvnt* c4 = Note(0, 60, 960, 80);
    CArticWrkEvnt* e4 = Note(0, 64, 960, 80);
    CArticWrkEvnt* g4 = Note(0, 67, 960, 80);
    CArticWrkEvnt* c5 = Note(0, 72, 960, 80);
    CArticWrkEvnt* e5 = Note(0, 76, 960, 80);
    const Targets lower = List({c4, e4, g4});
    const Targets upper = List({c5, e5});
    auto* trml = new CArticExpFileSmfNoteTrml2(blk, 1, &lower, &upper, "pair.mid", 960, 2, 0, 0, -10, 5);
    ASSERT_EQ(RunRecorded(trml), 0);
    // Two pairs over 960 ticks: the lower chord at 0 and 480, the upper at 240 and 720; the
    // lowest voice of each chord -10, the inner voices +5, the highest unchanged.
    TrmlTurnNotes want;
    for (std::int64_t at : {0, 480}) {
        want.emplace_back(at, 60, 70);
        want.emplace_back(at, 64, 85);
        want.emplace_back(at, 67, 80);
        want.emplace_back(at + 240, 72, 60);
        want.emplace_back(at + 240, 76, 70);
    }
    TrmlTurnNotes got = Created();
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(Stage2(trml), 0);
    for (CArticWrkEvnt* e : {c4, e4, g4, c5, e5}) EXPECT_FALSE(Holds(e));
    EXPECT_EQ(Events(wblk).size(), 10u);
}

TEST_F(ExpTrmlTurn, TheTurnPlaysTheDiatonicNeighboursOfTheNote)
{
    WriteTemplate("tn.mid", {{0, 60, 40, 100}, {40, 62, 40, 90}, {80, 60, 40, 100}, {120, 59, 40, 90},
                             {160, 60, 40, 100}});
    m->KeySig(0, 0, 0);  // C major: F above E, D below
    CArticWrkEvnt* e4 = Note(480, 64, 960, 110);
    const Targets t = List({e4});
    auto* turn = new CArticExpFileSmfNoteTurn2(blk, 1, &t, "tn.mid", 400, 0, 0, 0);
    ASSERT_EQ(RunRecorded(turn), 0);
    EXPECT_EQ(Besides({e4}), (TrmlTurnNotes{{480, 64, 110}, {560, 65, 100}, {640, 64, 110}, {720, 62, 100}, {800, 64, 110}}));
    EXPECT_EQ(Stage2(turn), 0);
    EXPECT_FALSE(Holds(e4));
}

// Under the sanitizers: a note two stage-2 deletions name, or one deletion names twice, is
// freed once; a deletion that finds none of its notes left reports and returns 1.
TEST_F(ExpTrmlTurn, StageTwoDeletesEachNoteOnce)
{
    WriteFourNotes("tr.mid");
    for (const bool delFirst : {true, false}) {
        SCOPED_TRACE(delFirst ? "deletion before the tremolo" : "tremolo before the deletion");
        Fresh();
        CArticWrkEvnt* n = Note(0, 64, 480);
        const Targets t = List({n});
        auto* del = new CArticExpDel(blk, 1, &t);
        auto* trml = new CArticExpFileSmfNoteTrml1(blk, 2, &t, "tr.mid", 480, 4, 0, 0);
        blk->AddTail(delFirst ? static_cast<CArticExpEvnt*>(del) : trml);
        blk->AddTail(delFirst ? static_cast<CArticExpEvnt*>(trml) : del);
        EXPECT_EQ(Stages(), 1);
        EXPECT_FALSE(Holds(n));
        EXPECT_EQ(Events(wblk).size(), 4u);
        if (delFirst) {
            EXPECT_TRUE(Reported(qv::txt::kWrkUtilDelEvntMsg));
            EXPECT_TRUE(Reported("CArticWrkUtil::DelEvnt"));
        }
    }
    // One note in both lists of the two-chord tremolo, and a target listed twice.
    WriteTemplate("pair.mid", {{0, 60, 100, 100}, {120, 67, 100, 100}});
    Fresh();
    CArticWrkEvnt* c4 = Note(0, 60, 480);
    CArticWrkEvnt* g4 = Note(0, 67, 480);
    const Targets lower = List({c4, g4, c4});
    const Targets upper = List({g4});
    blk->AddTail(new CArticExpFileSmfNoteTrml2(blk, 1, &lower, &upper, "pair.mid", 480, 1, 0, 0, 0, 0));
    EXPECT_EQ(Stages(), 0);
    EXPECT_FALSE(Holds(c4));
    EXPECT_FALSE(Holds(g4));
    EXPECT_EQ(Events(wblk).size(), 4u);  // 60, 67, 60 of the lower chord and 67 of the upper
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

} // namespace
