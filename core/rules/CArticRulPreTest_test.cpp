#include "rules/CArticRulPreTest.h"

#include "base/CacheAudit.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticSrchEvnt.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulStopTableMemo.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RulParseTestKit.h"
#include "testing/RulTestKit.h"
#include "work/CArticErr.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

using namespace rulparsetest;

namespace {

struct PreTest : RulFixture {
    std::vector<CArticWrkEvnt*> notes;

    // Notes over keys, velocities, gate times, note-info slots 7 and 9 and set 2's Prob cell, in
    // time order.
    void MakeNotes()
    {
        const std::uint8_t keys[] = {48, 60, 61, 72};
        const std::uint8_t velos[] = {20, 64, 70, 110};
        const std::int32_t slot7[] = {0, 1, 17, 33, -15};
        const std::int32_t slot9[] = {0, 8, 9, 1 << 12};
        std::uint32_t no = 1;
        for (std::uint8_t key : keys)
            for (std::uint8_t velo : velos)
                for (std::int32_t s7 : slot7)
                    for (std::int32_t s9 : slot9) {
                        CArticWrkEvnt* e = model.Note(no, 10 * no, key);
                        e->SetGateTime(60 * (1 + no % 4));
                        ++no;
                        e->SetPost2(velo);
                        e->SetNoteInfo(7, s7);
                        e->SetNoteInfo(9, s9);
                        e->SetProb(2, static_cast<double>(no % 3));
                        notes.push_back(e);
                    }
    }

    // Runs a set of body on every note, passed over or entered by its pre-test, beside a second
    // set of body whose steps all run: the same results.
    // With remembers, whether the pre-test remembers its values: over three rounds of the notes,
    // the second with their slot 7 and velocity changed.
    void RunAfterPreTest(const std::vector<const char*>& body, int steps, int remembers = -1);

    // The leading lines, then a step that reports on every note it runs on (a note without
    // fingering has no string) and a result of 1.
    CArticRulSet* SetWith(const std::vector<const char*>& leading)
    {
        qv::StringList lines;
        lines.AddTail("#set:3");
        for (const char* l : leading) lines.AddTail(l);
        lines.AddTail("#func9:CArticSrchBreak(_thisEvnt.Gen)");
        lines.AddTail("#prob:1");
        return AddSet(lines);
    }
};

double Result(const CArticRulSet& set)
{
    double value = -1.0;
    set.GetDataVal(&value);
    return value;
}

} // namespace

TEST_F(PreTest, PassesOverExactlyTheNotesTheLeadingStepsStop)
{
    struct Case {
        const char* name;
        std::vector<const char*> leading;
        int steps;  // the steps the pre-test stands for
    };
    const std::vector<Case> cases = {
        {"key equal", {"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"key above", {"#func1:CArticSrchKeyMore(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"key below", {"#func1:CArticSrchKeyLess(_thisEvnt, 61, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"velocity window", {"#func1:CArticSrchVeloCmp(_thisEvnt, 64, 6, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"velocity above", {"#func1:CArticSrchVeloMore(_thisEvnt, 64, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"velocity below", {"#func1:CArticSrchVeloLess(_thisEvnt, 70, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"claim bit set", {"#func1:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 3, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"claim bit clear",
         {"#func1:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 12, &_val1)", "#func2:CArticSrchValCmp(_val1, 0, 0, &_val2)",
          "#func3:CArticSrchBreak(_val2)"},
         3},
        {"slot itself", {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val1)", "#func2:CArticSrchBreak(_val1)"}, 2},
        {"one member read by an expression and by a step",
         {"#val1:_thisEvnt.Velo * 2 - _thisEvnt.Key", "#func1:CArticSrchValMore(_val1, _thisEvnt.Velo, &_val2)",
          "#func2:CArticSrchBreak(_val2)"},
         2},
        {"slot by remainder",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchRem(_val1, 16, &_val2)",
          "#func3:CArticSrchValCmp(_val2, 1, 0, &_val3)", "#func4:CArticSrchBreak(_val3)"},
         4},
        {"slot negated",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchValMore(-_val1, -2, &_val2)",
          "#func3:CArticSrchBreak(_val2)"},
         3},
        {"slot in steps of sixteen",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchValLess(_val1, 20, &_val2)",
          "#func3:CArticSrchInt(_val2, &_val3)", "#func4:CArticSrchBreak(_val3)"},
         4},
        {"slot bit through an expression",
         {"#func1:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 3, &_val1)", "#val2:1 - _val1", "#func2:CArticSrchBreak(_val2)"},
         2},
        {"slot bits weighed",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val1)", "#func2:CArticSrchGetBit(_val1, 0, &_val2)",
          "#func3:CArticSrchGetBit(_val1, 3, &_val3)", "#func4:CArticSrchGetBit(_val1, 12, &_val4)",
          "#val5:_val2 + _val3 * 2 - _val4", "#func5:CArticSrchValMore(_val5, 0, &_val6)", "#func6:CArticSrchBreak(_val6)"},
         6},
        {"key clamped into a window",
         {"#func1:CArticSrchLim(_thisEvnt.Key, 55, 65, &_val1)", "#func2:CArticSrchValCmp(_val1, 60, 1, &_val2)",
          "#func3:CArticSrchBreak(_val2)"},
         3},
        {"members and a group, left to right",
         {"#val1:_thisEvnt.Key - (_thisEvnt.Velo / 2) * 2", "#func1:CArticSrchValMore(_val1, 0, &_val2)",
          "#func2:CArticSrchBreak(_val2)"},
         2},
        {"expressions over expressions and step values",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#val2:_val1 + _thisEvnt.Velo", "#val3:-_val2 + 80",
          "#func2:CArticSrchValLess(_val3, 0, &_val4)", "#func3:CArticSrchBreak(_val4)"},
         3},
        {"a set's Prob cell as the break",
         {"#val1:_thisEvnt.Prob2 * 10 + _thisEvnt.Velo - 84", "#func1:CArticSrchBreak(_val1)"},
         1},
        {"a Prob cell no note holds beside one they hold",
         {"#val1:_thisEvnt.Prob5 + _thisEvnt.Prob2 - 1", "#func1:CArticSrchBreak(_val1)"},
         1},
        {"key through a value test",
         {"#func1:CArticSrchKeyMore(_thisEvnt, 59, &_val1)", "#func2:CArticSrchValCmp(_val1, 1, 0, &_val2)",
          "#func3:CArticSrchBreak(_val2)"},
         3},
        {"velocity member against a bound",
         {"#val1:_thisEvnt.Velo - 64", "#func1:CArticSrchValMore(_val1, 0, &_val2)", "#func2:CArticSrchBreak(_val2)"},
         2},
        {"a slot test, then a bit and a velocity test answered ahead of it",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchRem(_val1, 16, &_val2)",
          "#func3:CArticSrchBreak(_val2)", "#func4:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 3, &_val3)", "#val4:1 - _val3",
          "#func5:CArticSrchBreak(_val4)", "#func6:CArticSrchVeloLess(_thisEvnt, 70, &_val5)", "#func7:CArticSrchBreak(_val5)"},
         7},
        {"a bit test that never stops before a key test",
         {"#func1:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 0, &_val1)", "#val2:_val1 + 1", "#func2:CArticSrchBreak(_val2)",
          "#func3:CArticSrchKeyLess(_thisEvnt, 61, &_val3)", "#func4:CArticSrchBreak(_val3)"},
         4},
        {"duration against a bound from a set's Prob cell",
         {"#func1:CArticSrchLim(_thisEvnt.Prob2, 1, 99999, &_val1)", "#val2:_val1 * 100",
          "#func2:CArticSrchValMore(_thisEvnt.Dur, _val2, &_val3)", "#func3:CArticSrchBreak(_val3)"},
         3},
        {"two slots summed",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val2)",
          "#val3:_val1 + _val2", "#func3:CArticSrchValMore(_val3, 9, &_val4)", "#func4:CArticSrchBreak(_val4)"},
         4},
        {"three fields",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val2)",
          "#val3:_val1 + _val2 + _thisEvnt.Key", "#func3:CArticSrchValMore(_val3, 70, &_val4)",
          "#func4:CArticSrchBreak(_val4)"},
         4},
        {"the time",
         {"#val1:_thisEvnt.Time - 1500", "#func1:CArticSrchValMore(_val1, 0, &_val2)", "#func2:CArticSrchBreak(_val2)"},
         2},
        {"two breaks from one slot",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchRem(_val1, 16, &_val2)",
          "#func3:CArticSrchBreak(_val2)", "#func4:CArticSrchValLess(_val1, 20, &_val3)", "#func5:CArticSrchBreak(_val3)"},
         5},
        {"two breaks from a Prob cell and the duration, read in either order",
         {"#func1:CArticSrchLim(_thisEvnt.Prob2, 1, 99999, &_val1)", "#func2:CArticSrchValMore(_thisEvnt.Dur, _val1, &_val2)",
          "#func3:CArticSrchBreak(_val2)", "#val3:_thisEvnt.Prob2 * 1000 - _thisEvnt.Dur",
          "#func4:CArticSrchValMore(_val3, 0, &_val4)", "#func5:CArticSrchBreak(_val4)"},
         5},
        {"two tests, the tail after the last break left out",
         {"#func1:CArticSrchKeyMore(_thisEvnt, 50, &_val1)", "#func2:CArticSrchBreak(_val1)",
          "#func3:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 0, &_val2)", "#func4:CArticSrchBreak(_val2)",
          "#func5:CArticSrchKeyCmp(_thisEvnt, 72, &_val3)"},
         4},
    };
    MakeNotes();
    int leadStopped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CArticErr::Clear();
        CArticRulSet* set = SetWith(c.leading);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetPreTest().StepCount(), c.steps);
        EXPECT_EQ(set->GetPreTest().ProbSetRead() >= 0, std::string(c.name).find("Prob") != std::string::npos);
        int passed = 0;
        for (CArticWrkEvnt* note : notes) {
            const int reports = CArticErr::GetMsgCount();
            // The in-line look at a leading slot test agrees with the whole pre-test.
            const CArticRulPreTest& pre = set->GetPreTest();
            const bool leadStops = pre.LeadStops(*note);
            if (leadStops) {
                EXPECT_TRUE(pre.CannotFire(*note));
            }
            // The same answers from the fields as a walk keeps them, apart from the note.
            const CArticRulPreTest::Times times{note->GetTime(), note->GetGateTime()};
            CArticRulPreTest::Facts facts = CArticRulPreTest::FactsOf(*note);
            facts.times = &times;
            if (pre.ProbSetRead() >= 0) {
                facts.probSet = pre.ProbSetRead();
                facts.prob = note->GetProb(static_cast<std::uint32_t>(facts.probSet));
            }
            EXPECT_EQ(pre.LeadStopsPastFixed(facts), pre.LeadStopsPastFixed(*note));
            leadStopped += leadStops ? 1 : 0;
            const bool over = set->PassOver(note);
            if (over) {
                ++passed;
                EXPECT_EQ(set->GetWrkEvnt(), note);
                EXPECT_EQ(set->GetBreak(), 1);
                EXPECT_DOUBLE_EQ(Result(*set), 0.0);
            }
            // The full run: it stops in the leading steps exactly when the pre-test passed the
            // note over; past them, the last step reports and stops.
            double prob = -1.0;
            ASSERT_EQ(set->RunNote(note, &prob), 0);
            EXPECT_DOUBLE_EQ(prob, 0.0);
            EXPECT_EQ(CArticErr::GetMsgCount() == reports, over) << "note " << note->GetEvntNo();
        }
        // Every case passes some notes over and lets some through.
        EXPECT_GT(passed, 0);
        EXPECT_LT(passed, static_cast<int>(notes.size()));
        rules.ClearRulSetList();
    }
    EXPECT_GT(leadStopped, 0);
}

// A break answered from the values it met before follows each note's fields as they change,
// over more values than it keeps answers for.
TEST_F(PreTest, RememberedAnswersFollowTheFieldsAsTheyChange)
{
    CArticRulSet* set = SetWith({"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchRem(_val1, 16, &_val2)",
                                 "#func3:CArticSrchValCmp(_val2, 1, 0, &_val3)", "#func4:CArticSrchBreak(_val3)",
                                 "#func5:CArticSrchLim(_thisEvnt.Prob2, 1, 99999, &_val4)",
                                 "#func6:CArticSrchValMore(_thisEvnt.Dur, _val4, &_val5)", "#func7:CArticSrchBreak(_val5)"});
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetPreTest().StepCount(), 7);
    CArticWrkEvnt* a = model.Note(1, 0, 60);
    CArticWrkEvnt* b = model.Note(2, 10, 60);
    for (int round = 0; round < 2; ++round) {
        for (std::int32_t v = -300; v <= 300; v += 3) {
            SCOPED_TRACE(v);
            CArticWrkEvnt* note = (v & 1) != 0 ? a : b;
            note->SetNoteInfo(7, v);
            const double bound = static_cast<double>(1 + (v + 300) % 5 * 60);
            note->SetProb(2, bound);
            const bool stops = v % 16 != 1 || !(note->GetGateTime() > bound);
            EXPECT_EQ(set->GetPreTest().CannotFire(*note), stops);
            EXPECT_EQ(set->PassOver(note), stops);
        }
    }
}

// A key or velocity test's stop table is kept for the same test in a later set: tests that differ
// in a constant, a step, the field or a step before the break keep tables of their own, and every
// set stops on the bytes a set derived with nothing kept stops on.
TEST_F(PreTest, KeptStopTablesServeOnlyTheSameTest)
{
    const std::vector<std::vector<const char*>> leads = {
        {"#func1:CArticSrchKeyMore(_thisEvnt, 47, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchKeyMore(_thisEvnt, 48, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchKeyLess(_thisEvnt, 47, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchVeloMore(_thisEvnt, 47, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchKeyMore(_thisEvnt, 47, &_val1)", "#func2:CArticSrchValCmp(_val1, 0, 0, &_val2)",
         "#func3:CArticSrchBreak(_val2)"},
        {"#func1:CArticSrchVeloCmp(_thisEvnt, 64, 6, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchVeloCmp(_thisEvnt, 64, 7, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        // The same tests again, one over other variables.
        {"#func1:CArticSrchKeyMore(_thisEvnt, 47, &_val3)", "#func2:CArticSrchBreak(_val3)"},
        {"#func1:CArticSrchKeyLess(_thisEvnt, 47, &_val1)", "#func2:CArticSrchBreak(_val1)"},
        {"#func1:CArticSrchVeloCmp(_thisEvnt, 64, 6, &_val1)", "#func2:CArticSrchBreak(_val1)"},
    };
    // Whether the set stops a note of each key (at velocity 64) and of each velocity (at key 60).
    const auto stops = [](const CArticRulSet& set) {
        std::vector<bool> out;
        for (int v = 0; v < 256; ++v) {
            out.push_back(set.FixedStops(static_cast<std::uint8_t>(v), 64));
            out.push_back(set.FixedStops(60, static_cast<std::uint8_t>(v)));
        }
        return out;
    };
    CArticRulStopTableMemo& memo = CArticRulStopTableMemo::ForThread();
    memo.Clear();
    std::vector<std::vector<bool>> kept;
    for (const auto& lead : leads) {
        CArticRulSet* set = SetWith(lead);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->HasFixedStops());
        kept.push_back(stops(*set));
        rules.ClearRulSetList();
    }
    EXPECT_EQ(memo.GetCount(), 7u);
    for (std::size_t i = 0; i < leads.size(); ++i) {
        SCOPED_TRACE(i);
        memo.Clear();
        CArticRulSet* set = SetWith(leads[i]);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(stops(*set), kept[i]);
        rules.ClearRulSetList();
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_NE(kept[0], kept[4]);
    EXPECT_NE(kept[5], kept[6]);
}

TEST_F(PreTest, NoPreTestWithoutALeadingNoteTestAndBreak)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
    };
    const std::vector<Case> cases = {
        {"member that can fail", {"#func1:CArticSrchBreak(_thisEvnt.Gen)"}},
        {"neighbour's member", {"#evnt1:_thisEvnt.Next", "#val2:_evnt1.Key - 60", "#func1:CArticSrchBreak(_val2)"}},
        {"neighbour", {"#func1:CArticSrchKeyCmp(_thisEvnt.Next, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"}},
        {"variable threshold", {"#val5:60", "#func1:CArticSrchKeyCmp(_thisEvnt, _val5, &_val1)", "#func2:CArticSrchBreak(_val1)"}},
        {"value from before the run",
         {"#func1:CArticSrchValCmp(_val5, 1, 0, &_val2)", "#func2:CArticSrchBreak(_val2)", "#func3:CArticSrchInt(0, &_val5)"}},
        {"no break", {"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchValCmp(_val1, 1, 0, &_val2)"}},
        {"invalid slot", {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 12, &_val1)", "#func2:CArticSrchBreak(_val1)"}},
        {"invalid bit", {"#func1:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 32, &_val1)", "#func2:CArticSrchBreak(_val1)"}},
        {"neighbour search first", {"#func1:CArticSrchKeySummit(_thisEvnt, &_val1)", "#func2:CArticSrchBreak(_val1)"}},
        {"a step before the test",
         {"#func1:CArticSrchPutNoteInfo(_thisEvnt, 0, 1)", "#func2:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)",
          "#func3:CArticSrchBreak(_val1)"}},
    };
    CArticWrkEvnt* note = model.Note(1, 0, 48);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv::StringList lines;
        lines.AddTail("#set:4");
        for (const char* l : c.lines) lines.AddTail(l);
        lines.AddTail("#prob:1");
        CArticRulSet* set = AddSet(lines);
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->GetPreTest().IsEmpty());
        EXPECT_FALSE(set->PassOver(note));
        rules.ClearRulSetList();
    }
}

TEST_F(PreTest, CopiesDeriveTheirOwnAndStepListChangesDropIt)
{
    CArticRulSet* set = SetWith({"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"});
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* other = model.Note(1, 0, 48);
    CArticWrkEvnt* middle = model.Note(2, 10, 60);

    CArticRulSet copy(&rules, &model.wrk);
    copy = *set;
    EXPECT_EQ(copy.GetPreTest().StepCount(), 2);
    EXPECT_TRUE(copy.PassOver(other));
    EXPECT_FALSE(copy.PassOver(middle));

    set->ClearSrchEvntList();
    EXPECT_TRUE(set->GetPreTest().IsEmpty());
    EXPECT_FALSE(set->PassOver(other));
}

// A copy takes the source's pre-test over: its values go to the copy's own variables, and the
// copy answers every note as a set whose steps all run.
TEST_F(PreTest, ACopyRunsItsPreTestOnItsOwnVariables)
{
    const std::vector<const char*> body = {
        "#set:3", "#func1:CArticSrchKeyMore(_thisEvnt, 59, &_val1)", "#func2:CArticSrchBreak(_val1)",
        "#func3:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 0, &_val2)", "#val3:2 - _val2",
        "#func4:CArticSrchValMore(_val3, 1, &_val4)", "#func5:CArticSrchBreak(_val4)",
        "#func6:CArticSrchLim(_thisEvnt.Velo, 30, 100, &_val5)", "#prob:_val5 * 1000 + _val1 * 10 + _val2 * 100 + _val4"};
    const auto load = [&] {
        qv::StringList lines;
        for (const char* l : body) lines.AddTail(l);
        return AddSet(lines);
    };
    MakeNotes();
    CArticRulSet* source = load();
    CArticRulSet* plain = load();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(plain, nullptr);
    CArticRulSet copy(&rules, &model.wrk);
    copy = *source;
    ASSERT_EQ(copy.GetPreTest().StepCount(), 5);
    EXPECT_TRUE(copy.HasFixedStops());
    double first = -1.0;
    ASSERT_EQ(plain->RunNote(notes.back(), &first), 0);
    ASSERT_GT(first, 0.0);
    ASSERT_FALSE(source->PassOver(notes.back()));  // the source entered: its values written
    int through = 0;
    for (CArticWrkEvnt* note : notes) {
        double expected = -1.0;
        ASSERT_EQ(plain->RunNote(note, &expected), 0);
        double prob = 0.0;
        if (!copy.PassOver(note)) {
            ++through;
            ASSERT_EQ(copy.RunNote(note, &prob), 0);
        }
        EXPECT_DOUBLE_EQ(prob, expected) << "note " << note->GetEvntNo();
    }
    EXPECT_GT(through, 0);
    double last = -1.0;
    ASSERT_EQ(source->RunNote(notes.back(), &last), 0);
    EXPECT_DOUBLE_EQ(last, first);
}

TEST_F(PreTest, ARunAfterThePreTestGoesOnWithItsValues)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        int steps;
    };
    // The set's result reads the values of the pre-tested steps and of a later one: a slot
    // test, and breaks answered from the key and from a bit, whose values only a run past them
    // computes.
    const std::vector<Case> cases = {
        {"slot test",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchLim(_thisEvnt.Velo, 30, 100, &_val2)",
          "#val3:_val1 + 15", "#func3:CArticSrchValMore(_val3, 0, &_val4)", "#func4:CArticSrchBreak(_val4)",
          "#func5:CArticSrchKeyMore(_thisEvnt, 59, &_val5)", "#prob:_val2 * 1000 + _val1 * 10 + _val5"},
         4},
        {"key and bit tests",
         {"#func1:CArticSrchKeyMore(_thisEvnt, 59, &_val1)", "#func2:CArticSrchBreak(_val1)",
          "#func3:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 0, &_val2)", "#val3:2 - _val2",
          "#func4:CArticSrchValMore(_val3, 1, &_val4)", "#func5:CArticSrchBreak(_val4)",
          "#func6:CArticSrchLim(_thisEvnt.Velo, 30, 100, &_val5)", "#prob:_val5 * 1000 + _val1 * 10 + _val2 * 100 + _val4"},
         5},
    };
    MakeNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunAfterPreTest(c.lines, c.steps);
        rules.ClearRulSetList();
    }
}

// The values the pre-tested steps write are remembered by the note fields they follow from
// when these are one or two: a note met again, or another with the same fields, gets the same
// values as a run of all the steps, also after the fields change. A run that reads more fields,
// the time, or a break that does, is not remembered.
TEST_F(PreTest, RememberedValuesMatchARunOfAllTheSteps)
{
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        int steps;
        bool remembers;
    };
    const std::vector<Case> cases = {
        {"a slot and the velocity",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchLim(_thisEvnt.Velo, 30, 100, &_val2)",
          "#val3:_val1 + 15", "#func3:CArticSrchValMore(_val3, 0, &_val4)", "#func4:CArticSrchBreak(_val4)",
          "#func5:CArticSrchKeyMore(_thisEvnt, 59, &_val5)", "#prob:_val2 * 1000 + _val1 * 10 + _val5"},
         4, true},
        {"the key and a bit",
         {"#func1:CArticSrchKeyMore(_thisEvnt, 59, &_val1)", "#func2:CArticSrchBreak(_val1)",
          "#func3:CArticSrchGetNoteInfoBit(_thisEvnt, 9, 0, &_val2)", "#val3:2 - _val2",
          "#func4:CArticSrchValMore(_val3, 1, &_val4)", "#func5:CArticSrchBreak(_val4)",
          "#prob:_val1 * 10 + _val2 * 100 + _val4"},
         5, true},
        {"a set's Prob cell",
         {"#func1:CArticSrchLim(_thisEvnt.Prob2, 1, 99999, &_val1)", "#func2:CArticSrchKeyMore(_thisEvnt, 59, &_val2)",
          "#func3:CArticSrchBreak(_val2)", "#prob:_val1 * 10 + 1"},
         3, true},
        {"three fields",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val2)",
          "#func3:CArticSrchKeyMore(_thisEvnt, 59, &_val3)", "#func4:CArticSrchBreak(_val3)",
          "#prob:_val1 * 100 + _val2 * 10 + _val3"},
         4, false},
        {"the time",
         {"#val1:_thisEvnt.Time + 1", "#func1:CArticSrchLim(_val1, 0, 99999, &_val2)",
          "#func2:CArticSrchKeyMore(_thisEvnt, 59, &_val3)", "#func3:CArticSrchBreak(_val3)", "#prob:_val2 * 10 + _val3"},
         3, false},
        {"a break on three fields",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchGetNoteInfo(_thisEvnt, 9, &_val2)",
          "#val3:_val1 + _val2 + _thisEvnt.Key", "#func3:CArticSrchValMore(_val3, 70, &_val4)",
          "#func4:CArticSrchBreak(_val4)", "#prob:_val1 + 1"},
         4, false},
        {"a break on the time",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#val2:_thisEvnt.Time - 1500",
          "#func2:CArticSrchValMore(_val2, 0, &_val3)", "#func3:CArticSrchBreak(_val3)", "#prob:_val1 + 1"},
         3, false},
    };
    MakeNotes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunAfterPreTest(c.lines, c.steps, c.remembers);
        rules.ClearRulSetList();
    }
}

void PreTest::RunAfterPreTest(const std::vector<const char*>& body, int steps, int remembers)
{
    const auto load = [&] {
        qv::StringList lines;
        lines.AddTail("#set:3");
        for (const char* l : body) lines.AddTail(l);
        return AddSet(lines);
    };
    CArticRulSet* tested = load();
    CArticRulSet* plain = load();
    ASSERT_NE(tested, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(tested->GetPreTest().StepCount(), steps);
    if (remembers >= 0) {
        EXPECT_EQ(tested->GetPreTest().RemembersValues(), remembers != 0);
    }
    const int rounds = remembers >= 0 ? 3 : 1;
    int through = 0;
    for (int round = 0; round < rounds; ++round) {
        for (CArticWrkEvnt* note : notes) {
            if (round > 0) {
                const std::int32_t step = round == 1 ? 16 : -16;
                note->SetNoteInfo(7, note->GetNoteInfo(7) + step);
                note->SetPost2(static_cast<std::uint8_t>(note->GetPost2() + step));
            }
            double expected = -1.0;
            ASSERT_EQ(plain->RunNote(note, &expected), 0);
            double prob = -1.0;
            if (tested->PassOver(note)) {
                prob = 0.0;  // the rule loop's result for a note passed over
            } else {
                ++through;
                ASSERT_EQ(tested->RunNote(note, &prob), 0);
            }
            EXPECT_DOUBLE_EQ(prob, expected) << "round " << round << " note " << note->GetEvntNo();
        }
    }
    EXPECT_GT(through, 0);
}

// A change of a step's argument through the element's setter: the set derives its pre-test again
// before its next answer, which follows the new argument.
TEST_F(PreTest, AnElementChangeDerivesThePreTestAgain)
{
    CArticRulSet* set = SetWith({"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"});
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* low = model.Note(1, 0, 48);
    CArticWrkEvnt* middle = model.Note(2, 10, 60);
    ASSERT_TRUE(set->PassOver(low));
    ASSERT_FALSE(set->PassOver(middle));

    CArticSrchEvnt* test = set->GetSrchEvntList()->GetHead();
    std::array<CArticRulElm*, 3> elms{};
    ASSERT_EQ(test->GetRulElms(elms), 3);
    elms[1]->SetData(48.0);  // the key compared with
    EXPECT_FALSE(set->PassOver(low));
    EXPECT_TRUE(set->PassOver(middle));
    EXPECT_TRUE(set->GetPreTest().IsCurrent());
}

// Loading a set and copying one change only the elements of that set, which derives or copies
// its own pre-test: another set's pre-test stays current. The copy answers as its source, and a
// change of the copy's own argument after the copy still derives its pre-test again.
TEST_F(PreTest, LoadingOrCopyingASetLeavesTheOtherPreTestsCurrent)
{
    const std::vector<const char*> keyTest = {"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"};
    CArticRulSet* first = SetWith(keyTest);
    ASSERT_NE(first, nullptr);
    CArticWrkEvnt* low = model.Note(1, 0, 48);
    CArticWrkEvnt* middle = model.Note(2, 10, 60);
    ASSERT_TRUE(first->PassOver(low));
    ASSERT_TRUE(first->GetPreTest().IsCurrent());

    CArticRulSet* second = SetWith({"#func1:CArticSrchVeloCmp(_thisEvnt, 64, 6, &_val1)", "#func2:CArticSrchBreak(_val1)"});
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first->GetPreTest().IsCurrent()) << "after another set's load";

    std::unique_ptr<CArticRulSet> copy = CArticRulSet::MakeCopy(&rules, &model.wrk, *first);
    EXPECT_TRUE(first->GetPreTest().IsCurrent()) << "after a copy";
    EXPECT_TRUE(second->GetPreTest().IsCurrent()) << "after a copy";
    EXPECT_TRUE(copy->GetPreTest().IsCurrent());
    EXPECT_TRUE(copy->PassOver(low));
    EXPECT_FALSE(copy->PassOver(middle));

    std::array<CArticRulElm*, 3> elms{};
    ASSERT_EQ(copy->GetSrchEvntList()->GetHead()->GetRulElms(elms), 3);
    elms[1]->SetData(48.0);  // the key compared with
    EXPECT_FALSE(copy->PassOver(low));
    EXPECT_TRUE(copy->PassOver(middle));
    EXPECT_TRUE(first->PassOver(low)) << "the source keeps its own argument";
}

// The set's step list reordered behind the set's back (skipping the change that drops its
// pre-test and step array): the audit reports both, and nothing while the list is as they saw it.
TEST_F(PreTest, AuditReportsAStepListChangedBehindTheSet)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    CArticWrkEvnt* low = model.Note(1, 0, 48);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        CArticRulSet* set = SetWith({"#func1:CArticSrchKeyCmp(_thisEvnt, 60, &_val1)", "#func2:CArticSrchBreak(_val1)"});
        ASSERT_NE(set, nullptr);
        double prob = 0.0;
        set->RunNote(low, &prob);
        qvtest::AuditCatch caught;
        if (changed) {
            CArticRulSet::SrchEvntList* steps = set->GetSrchEvntList();
            steps->AddTail(steps->RemoveHead());  // the key test now comes after the break
        }
        for (int i = 0; i < 64; ++i) set->PassOver(low);
        for (int i = 0; i < 16; ++i) set->RunNote(low, &prob);
        EXPECT_EQ(caught.Caught("CArticRulPreTest"), changed) << caught.Caches();
        EXPECT_EQ(caught.Caught("CArticRulStepArray"), changed) << caught.Caches();
        rules.ClearRulSetList();
    }
}

// Changes a pre-test's code without emptying its memos, and the kept stop tables without a new
// computation (the cache audit's tests).
struct CArticRulPreTestSilentEdit {
    // Every constant the code reads is one more.
    static void ShiftConstants(CArticRulPreTest& pt)
    {
        for (CArticRulPreTest::Term& t : pt.m_terms)
            if (t.operand.from == CArticRulPreTest::kOne) t.operand.factor += 1.0;
    }
};

struct CArticRulStopTableMemoSilentEdit {
    // Every kept table stops on the bytes it let through and lets through those it stopped on.
    static void Invert(CArticRulStopTableMemo& memo)
    {
        for (auto& [key, table] : memo.m_tables)
            for (std::uint64_t& word : table) word = ~word;
    }
};

// The memos of a pre-test's answers, each asked while what filled it is as it was (no report)
// and after a change behind its back (the audit reports it): the kept stop tables turned over
// before a set is derived again, or the pre-test's constants changed while its memos of break
// answers and written values stay.
TEST_F(PreTest, AuditReportsAMemoKeptPastAChangeBehindItsBack)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct Case {
        const char* cache;
        std::vector<const char*> leading;
        bool tables;  // the change turns the stop tables over (else it shifts the constants)
    };
    const std::vector<Case> cases = {
        {"CArticRulStopTableMemo", {"#func1:CArticSrchKeyMore(_thisEvnt, 47, &_val1)", "#func2:CArticSrchBreak(_val1)"}, true},
        {"CArticRulBreakMemo",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchRem(_val1, 16, &_val2)",
          "#func3:CArticSrchValCmp(_val2, 1, 0, &_val3)", "#func4:CArticSrchBreak(_val3)"},
         false},
        {"CArticRulValueMemo",
         {"#func1:CArticSrchGetNoteInfo(_thisEvnt, 7, &_val1)", "#func2:CArticSrchLim(_thisEvnt.Velo, 30, 100, &_val2)",
          "#val3:_val1 + 15", "#func3:CArticSrchValMore(_val3, 0, &_val4)", "#func4:CArticSrchBreak(_val4)"},
         false},
    };
    MakeNotes();
    CArticRulStopTableMemo& tables = CArticRulStopTableMemo::ForThread();
    for (const Case& c : cases) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(c.cache) + (changed ? " after the change" : " before the change"));
            CArticRulSet* set = SetWith(c.leading);
            ASSERT_NE(set, nullptr);
            tables.Clear();
            CArticRulPreTest pt;
            pt.Derive(*set);
            ASSERT_EQ(pt.HasFixedStops(), c.tables);
            for (const CArticWrkEvnt* note : notes) pt.CannotFire(*note);
            {
                qvtest::AuditCatch caught;
                if (c.tables) {
                    if (changed) CArticRulStopTableMemoSilentEdit::Invert(tables);
                    for (std::uint32_t i = 0; i < qv::audit::kEvery; ++i) pt.Derive(*set);
                } else {
                    if (changed) CArticRulPreTestSilentEdit::ShiftConstants(pt);
                    for (const CArticWrkEvnt* note : notes) pt.CannotFire(*note);
                }
                EXPECT_EQ(caught.Caught(c.cache), changed) << caught.Caches();
                tables.Clear();  // no later set takes a turned table
            }
            rules.ClearRulSetList();
        }
    }
}
