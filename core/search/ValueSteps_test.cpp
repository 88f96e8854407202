// The value steps together: every numeric position fed NaN, infinite and huge values, a rule
// set holding all of them copied and run without its source, and expressions read after steps
// wrote what they read.
#include "rules/CArticRulSet.h"
#include "rules/CArticRulValCode.h"
#include "rules/CArticSrchEvnt.h"
#include "testing/SrchTestKit.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using srchtest::SrchStepFixture;

namespace {

// Exercises the value steps by building rule scripts as text, loading them as sets through the
// fixture, running them on notes and reading the numbered variables the steps wrote. The first
// test generates a set for each step, input position and extreme value. The second compares a set
// with its copy after the source is gone, which needs the random state and the global array reset
// between runs. The third works out the expected values in C++ and compares them with runs inside
// and outside a rule loop.
struct StepRow {
    const char* name;
    int numbers;      // leading numeric inputs, fed from _val1 ...
    const char* tail;  // the remaining arguments
    bool finite;      // the result is a finite number whatever the inputs
};

// The finite check reads _val9, so only rows that write that variable may set the flag. Rows that
// can pass an input through, or that write an event, a text or a global, leave it false.
const StepRow kSteps[] = {
    {"CArticSrchCopy", 1, "&_val9", false},
    {"CArticSrchInt", 1, "&_val9", true},
    {"CArticSrchFrac", 1, "&_val9", false},
    {"CArticSrchRnd", 1, "&_val9", true},
    {"CArticSrchRem", 2, "&_val9", true},
    {"CArticSrchPow", 2, "&_val9", false},
    {"CArticSrchGetBit", 2, "&_val9", true},
    {"CArticSrchPutBit", 3, "&_val9", true},
    {"CArticSrchLim", 3, "&_val9", false},
    {"CArticSrchSelType", 3, "&_val9", false},
    {"CArticSrchSelSw", 3, "&_val9", false},
    {"CArticSrchSelEvntSw", 1, "_thisEvnt, _thisEvnt.WrkNext, &_evnt9", false},
    {"CArticSrchValCmp", 3, "&_val9", true},
    {"CArticSrchValLess", 2, "&_val9", true},
    {"CArticSrchValMore", 2, "&_val9", true},
    {"CArticSrchValToHexStr", 2, "&_str9", false},
    {"CArticSrchGetGlobal", 1, "&_val9", true},
    {"CArticSrchPutGlobal", 2, "", false},
};

} // namespace

// The notes are made by member initialisers in this order, so both exist before a test body starts
// and second is the next note of first.
class ValueSteps : public SrchStepFixture {
protected:
    CArticWrkEvnt* first = Note(0, 60);
    CArticWrkEvnt* second = Note(480, 64);
};

TEST_F(ValueSteps, ExtremeInputsGiveDefinedResults)
{
    // Counts on through all three loops so that each generated set gets its own number. The table
    // has 35 numeric positions, so the numbers stay below the fixed 1000 and 1001 used further
    // down with up to 28 extreme values.
    int setNo = 0;
    for (const StepRow& row : kSteps) {
        for (int pos = 1; pos <= row.numbers; ++pos) {
            for (const char* extreme : srchtest::kExtremeNumbers) {
                SCOPED_TRACE(std::string(row.name) + " input " + std::to_string(pos) + " = " + extreme);
                std::vector<std::string> lines{"#set:" + std::to_string(++setNo)};
                std::string call = std::string("#func1:") + row.name + "(";
                for (int k = 1; k <= row.numbers; ++k) {
                    // Only the position under test gets the extreme value and the others get 3, so
                    // a failure points to one input. For CArticSrchRem at position 2 the lines are
                    // #val1:3 and #val2 with the extreme.
                    lines.push_back("#val" + std::to_string(k) + ":" + (k == pos ? extreme : "3"));
                    // The comma is written only when something follows. CArticSrchPutGlobal has an
                    // empty tail, so its call ends right after _val2.
                    call += "_val" + std::to_string(k) + (k < row.numbers || *row.tail ? ", " : "");
                }
                lines.push_back(call + row.tail + ")");
                lines.push_back("#prob:1");
                CArticRulSet* set = Load(lines);
                ASSERT_NE(set, nullptr);
                // For rows not marked finite, getting through this run is most of what is checked.
                Run(set, first);
                if (row.finite) {
                    EXPECT_TRUE(std::isfinite(Val(set, 9))) << Val(set, 9);
                }
                if (std::string(row.name) == "CArticSrchValToHexStr") {
                    // The digit count is itself fed extreme values, and the text must still stay
                    // within 16 characters.
                    EXPECT_LE(Str(set, 9).size(), 16u);
                }
            }
        }
    }

    // The cases the steps settle themselves.
    ClearReports();
    // An undefined bit number gives 0 and no report, whereas the undefined selector in the next
    // set also gives 0 but is reported under its variable's name.
    CArticRulSet* bit = Load({"#set:1000", "#val1:0 / 0", "#func1:CArticSrchGetBit(-1, _val1, &_val9)", "#prob:1"});
    Run(bit, first);
    EXPECT_DOUBLE_EQ(Val(bit, 9), 0.0);
    EXPECT_TRUE(Reports().empty());
    CArticRulSet* type = Load({"#set:1001", "#val1:0 / 0", "#func1:CArticSrchSelType(_val1, 4, 5, &_val9)", "#prob:1"});
    Run(type, first);
    EXPECT_DOUBLE_EQ(Val(type, 9), 0.0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"val1"});
}

TEST_F(ValueSteps, ACopiedSetRunsAllStepsAlikeWithoutItsSource)
{
    const qv::StringList lines = rultest::Lines({
        "#set:1",
        "#val1:7.9",
        "#val2:2.5",
        "#val3:-1",
        "#val4:3",
        "#evnt1:_thisEvnt.WrkNext",
        "#func1:CArticSrchCopy(_val1, &_val11)",
        "#func2:CArticSrchInt(_val1, &_val12)",
        "#func3:CArticSrchFrac(_val1, &_val13)",
        "#func4:CArticSrchRnd(_val4, &_val14)",
        "#func5:CArticSrchRem(_val1, _val2, &_val15)",
        "#func6:CArticSrchPow(_val2, _val4, &_val16)",
        "#func7:CArticSrchGetBit(_val3, _val4, &_val17)",
        "#func8:CArticSrchPutBit(0, 31, 1, &_val18)",
        "#func9:CArticSrchLim(_val1, 0, _val4, &_val19)",
        "#func10:CArticSrchSelType(1, _val1, _val2, &_val20)",
        "#func11:CArticSrchSelSw(_val3, _val1, _val2, &_val21)",
        "#func12:CArticSrchSelEvntSw(1, _thisEvnt, _evnt1, &_evnt2)",
        "#func13:CArticSrchValCmp(_val1, 8, 0.5, &_val22)",
        "#func14:CArticSrchValLess(_val1, _val2, &_val23)",
        "#func15:CArticSrchValMore(_val1, _val2, &_val24)",
        "#func16:CArticSrchValToHexStr(_thisEvnt.Key, 2, &_str1)",
        "#func17:CArticSrchPutGlobal(5, _val14)",
        "#func18:CArticSrchGetGlobal(5, &_val25)",
        "#prob:_val25",
    });
    // Held by pointer so that it can be destroyed before the copy runs.
    auto src = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(src->Load(lines, &dup), 0);

    struct Outcome {
        std::vector<double> vals;
        qv::ByteString text;
        CArticWrkEvnt* evnt;
        double result;
    };
    auto runOn = [&](CArticRulSet* set) {
        // Restarts the random sequence at the same state for every run. Otherwise CArticSrchRnd
        // could draw another number and _val14 and _val25 would differ between source and copy.
        CArticUtil::SetRandState(11);
        Outcome o;
        o.result = Run(set, first);
        for (int no = 11; no <= 25; ++no) o.vals.push_back(Val(set, no));
        o.text = Str(set, 1);
        o.evnt = Evnt(set, 2);
        return o;
    };
    const Outcome before = runOn(src.get());
    // The random draw is compared with itself, and its second appearance proves that it went
    // through global slot 5 and back. Rem gives 1 where a floating-point remainder of 7.9 by 2.5
    // would be 0.4. Bit 31 gives a positive 2147483648, not a negative number. SelType counts its
    // choices from 0, so 1 picks 2.5. The fraction is written as 7.9 - 7.0 because the vectors are
    // compared exactly and 0.9 is a different double.
    EXPECT_EQ(before.vals, (std::vector<double>{7.9, 7.0, 7.9 - 7.0, before.vals[3], 1.0, 15.625, 1.0, 2147483648.0,
                                                3.0, 2.5, 2.5, 1.0, 0.0, 1.0, before.vals[3]}));
    // Key 60 is 3c in hexadecimal, and the argument 2 yields four digits, not two.
    EXPECT_EQ(before.text, "003c");
    EXPECT_EQ(before.evnt, second);
    EXPECT_DOUBLE_EQ(before.result, before.vals[3]);

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    std::vector<std::string> names;
    // The names are taken now because the source's steps cannot be read after the reset below.
    for (CArticSrchEvnt* step : *src->GetSrchEvntList()) names.push_back(step->GetRuntimeClassName());
    // Destroying the source first means that the copy has to run on steps and variables of its
    // own.
    src.reset();
    // Empties slot 5, so the copy's read can match only if its own CArticSrchPutGlobal step wrote
    // the value again.
    rul.ClearGlobalArray();

    std::vector<std::string> copied;
    for (CArticSrchEvnt* step : *copy.GetSrchEvntList()) copied.push_back(step->GetRuntimeClassName());
    EXPECT_EQ(copied, names);
    // Matches the 18 #func lines, and keeps two equally short lists from passing as equal.
    EXPECT_EQ(copied.size(), 18u);
    const Outcome after = runOn(&copy);
    EXPECT_EQ(after.vals, before.vals);
    EXPECT_EQ(after.text, before.text);
    EXPECT_EQ(after.evnt, before.evnt);
    EXPECT_DOUBLE_EQ(after.result, before.result);
    EXPECT_TRUE(Reports().empty());
}

// Steps write variables that expressions read, and bind the event variable an expression reads:
// every read after a write sees it, on every note and again on a note run before, whether the
// expressions run as their flat form inside a rule loop or as the list walk outside one.
class ValueReads : public SrchStepFixture {
protected:
    struct NoteRow {
        std::int64_t time;
        std::uint8_t key;
        std::uint8_t velo;
    };
    // Two notes have key 60 and bind themselves, the other two bind their successor. The last note
    // must keep key 60, because the expected values below would otherwise read past the end of
    // this array. Velocity 90 occurs once, to trigger the break.
    static constexpr NoteRow kNotes[] = {{0, 62, 100}, {480, 60, 90}, {960, 64, 80}, {1440, 60, 70}};
    std::vector<CArticWrkEvnt*> notes;

    ValueReads()
    {
        for (const NoteRow& n : kNotes) notes.push_back(Note(n.time, n.key, 240, n.velo));
    }
};

TEST_F(ValueReads, EveryReadAfterAWriteSeesIt)
{
    // A variable a step writes is read by the value lines after the step's line.
    CArticRulSet* set = Load({
        "#set:1",
        "#val1:_thisEvnt.Key + 1",
        "#evnt1:_thisEvnt.WrkNext",
        "#val5:_thisEvnt.Key - 60",
        "#func1:CArticSrchCopy(_thisEvnt.Velo, &_val3)",
        "#val2:_val3 * 2",
        "#val6:_val3 - 90",
        "#func2:CArticSrchCopy(_val2, &_val12)",
        "#func3:CArticSrchSelEvntSw(_val5, _thisEvnt, _evnt1, &_evnt2)",
        "#val4:_evnt2.Time + _val1",
        "#func4:CArticSrchCopy(_val4, &_val13)",
        "#func5:CArticSrchCopy(_val1, &_val11)",
        "#val7:(_val2 + _val3) * _val11 - _val4",
        "#func6:CArticSrchCopy(_val7, &_val14)",
        "#func7:CArticSrchBreak(_val6)",
        "#prob:_val2 + _val4",
    });
    ASSERT_NE(set, nullptr);

    // The run order, a note run again after others included.
    const int order[] = {0, 1, 2, 3, 1, 0};
    struct Expected {
        double val11, val12, val13, val14, prob;
    };
    // Worked out from the note table alone. The first note, key 62 and velocity 100, binds the
    // note at 480: val1 is 63, val2 is 200, val4 is 480 + 63 = 543, val14 is 300 * 63 - 543 =
    // 18357 and prob is 200 + 543 = 743.
    std::vector<Expected> expected;
    for (int i : order) {
        const NoteRow& n = kNotes[static_cast<std::size_t>(i)];
        // _evnt2: the note itself on key 60, else the next note.
        const NoteRow& bound = n.key == 60 ? n : kNotes[static_cast<std::size_t>(i) + 1];
        const double val1 = n.key + 1.0;
        const double val2 = 2.0 * n.velo;
        const double val4 = static_cast<double>(bound.time) + val1;
        // The note of velocity 90 breaks: its result reads 0.
        expected.push_back({val1, val2, val4, (val2 + n.velo) * val1 - val4, n.velo == 90 ? 0.0 : val2 + val4});
    }

    for (const bool inLoop : {true, false}) {
        SCOPED_TRACE(inLoop ? "rule loop" : "list walk");
        // Lives until the end of this pass, so all six runs share one loop. In the second pass it
        // stays empty and no loop is active.
        std::optional<CArticRulValCode::Loop> loop;
        if (inLoop) loop.emplace();
        for (std::size_t r = 0; r < std::size(order); ++r) {
            SCOPED_TRACE("run " + std::to_string(r) + " on note " + std::to_string(order[r]));
            double prob = -1.0;
            ASSERT_EQ(set->RunNote(notes[static_cast<std::size_t>(order[r])], &prob), 0);
            // Exact comparison is fine here, since all these values are whole numbers that a
            // double holds exactly.
            EXPECT_EQ(Val(set, 11), expected[r].val11);
            EXPECT_EQ(Val(set, 12), expected[r].val12);
            EXPECT_EQ(Val(set, 13), expected[r].val13);
            // Holds for the breaking note as well, because the break is the last step and comes
            // after the copies.
            EXPECT_EQ(Val(set, 14), expected[r].val14);
            EXPECT_EQ(prob, expected[r].prob);
        }
    }
}
