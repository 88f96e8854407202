/*
 * Drives the calculation and selection steps along two routes. The fixture tests write a small
 * rule set as text lines, load it, run it on a note and read numbered value variables back, so
 * argument evaluation and the step are exercised together. The failure test makes a step by name
 * over hand-built argument elements, because there an input can be made unreadable, or the output
 * left out, at will. Value variable 9 is the main output on both routes.
 */
#include "search/CArticSrchCalc.h"

#include "rules/CArticRulDataEvnt.h"
#include "search/CArticSrchUtil.h"
#include "testing/SrchTestKit.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using srchtest::SrchStepFixture;

namespace {

// The inputs are expression texts, not numbers, so a row can ask for 1 / 0 or for a value past 32
// bits that the loaded set has to evaluate.
struct CalcCase {
    const char* step;
    std::vector<const char*> args;  // "#val" bodies of the inputs, in order
    double expected;
    const char* report;  // the argument named, or "" for none
};

} // namespace

// The base fixture is constructed before the members, so the initializer of note can already call
// Note().
class CalcSteps : public SrchStepFixture {
protected:
    // Runs "step(_val1, ..., &_val9)" with _val<k> defined by args[k - 1] on a note: the
    // output's value.
    double RunCase(const CalcCase& c, int setNo)
    {
        // With CArticSrchRem, 7.9 and 2.5 under set 1, the lines become #set:1, #val1:7.9,
        // #val2:2.5, #func1:CArticSrchRem(_val1, _val2, &_val9) and #prob:1.
        std::vector<std::string> lines{"#set:" + std::to_string(setNo)};
        std::string call = std::string("#func1:") + c.step + "(";
        for (std::size_t k = 0; k < c.args.size(); ++k) {
            lines.push_back("#val" + std::to_string(k + 1) + ":" + c.args[k]);
            call += "_val" + std::to_string(k + 1) + ", ";
        }
        // Each input left a comma and a space behind it, so the output reference can follow
        // directly. Inputs count up from 1 and must stay below 9, or one would share the output's
        // variable.
        lines.push_back(call + "&_val9)");
        lines.push_back("#prob:1");
        CArticRulSet* set = Load(lines);
        // No row expects -12345, so a set that does not load shows as a wrong value instead of a
        // null dereference.
        if (!set) return -12345.0;
        Run(set, note);
        return Val(set, 9);
    }
    CArticWrkEvnt* note = Note(0, 60);
};

// The selection rows fix these rules: type 0 takes the larger value, type 1 the smaller, and type
// 2 the first unless it is 0, then the second. A switch of 0 takes the first value and any other
// tested switch the second. Lim with its lower bound above its upper one (10 and 5) leaves 3
// unclamped.
TEST_F(CalcSteps, ComputeFromFuncLines)
{
    // Rem truncates both operands first: 7.9 and 2.5 become 7 and 2, leaving 1, and a divisor of
    // 0.4 becomes 0, for which the result is 0. The sign follows the dividend, so -7 by 2 gives -1
    // and 7 by -2 gives 1. Int saturates at 2147483647, so Frac of 10000000000 is 7852516353.
    // PutBit results read as unsigned 32-bit numbers, which turns -5 into 4294967291.
    const CalcCase cases[] = {
        {"CArticSrchCopy", {"-2.5"}, -2.5, ""},
        {"CArticSrchInt", {"-2.7"}, -2.0, ""},
        {"CArticSrchInt", {"1 / 0"}, 0.0, ""},
        {"CArticSrchInt", {"0 / 0"}, 0.0, ""},
        {"CArticSrchInt", {"1000000000000"}, 2147483647.0, ""},
        {"CArticSrchFrac", {"-2.75"}, -0.75, ""},
        {"CArticSrchFrac", {"10000000000"}, 10000000000.0 - 2147483647.0, ""},  // Int + Frac = value
        {"CArticSrchRem", {"7.9", "2.5"}, 1.0, ""},
        {"CArticSrchRem", {"-7", "2"}, -1.0, ""},
        {"CArticSrchRem", {"7", "-2"}, 1.0, ""},
        {"CArticSrchRem", {"7.9", "0.4"}, 0.0, ""},
        {"CArticSrchRem", {"-2147483648", "-1"}, 0.0, ""},
        {"CArticSrchRem", {"-10000000000", "-1"}, 0.0, ""},
        {"CArticSrchPow", {"2", "10"}, 1024.0, ""},
        {"CArticSrchPow", {"4", "-0.5"}, 0.5, ""},
        {"CArticSrchGetBit", {"5", "2"}, 1.0, ""},
        {"CArticSrchGetBit", {"5", "1"}, 0.0, ""},
        {"CArticSrchGetBit", {"-1", "31"}, 1.0, ""},
        {"CArticSrchGetBit", {"4294967296 + 4", "2"}, 1.0, ""},  // low 32 bits of the 64-bit value
        {"CArticSrchGetBit", {"5", "-1"}, 0.0, ""},
        {"CArticSrchGetBit", {"5", "32"}, 0.0, ""},
        {"CArticSrchGetBit", {"5", "0 / 0"}, 0.0, ""},
        {"CArticSrchPutBit", {"5", "0", "0"}, 4.0, ""},
        {"CArticSrchPutBit", {"-1", "3", "1"}, 4294967295.0, ""},
        {"CArticSrchPutBit", {"-5", "40", "1"}, 4294967291.0, ""},  // bit out of range: value as is
        {"CArticSrchPutBit", {"0", "31", "-1"}, 2147483648.0, ""},
        {"CArticSrchPutBit", {"1", "0", "4294967296"}, 0.0, ""},  // the state's low 32 bits are 0
        {"CArticSrchLim", {"3", "10", "5"}, 3.0, ""},
        {"CArticSrchLim", {"3", "5", "10"}, 5.0, ""},
        {"CArticSrchLim", {"12", "5", "10"}, 10.0, ""},
        {"CArticSrchLim", {"10", "10", "10"}, 10.0, ""},
        {"CArticSrchSelType", {"0", "3", "7"}, 7.0, ""},
        {"CArticSrchSelType", {"1", "3", "7"}, 3.0, ""},
        {"CArticSrchSelType", {"1", "4", "4"}, 4.0, ""},
        {"CArticSrchSelType", {"2", "0", "7"}, 7.0, ""},
        {"CArticSrchSelType", {"2", "-3", "7"}, -3.0, ""},
        {"CArticSrchSelType", {"2.9", "0", "0"}, 0.0, ""},
        {"CArticSrchSelType", {"-0.5", "3", "7"}, 7.0, ""},  // truncates to type 0
        {"CArticSrchSelType", {"3", "3", "7"}, 0.0, "val1"},
        {"CArticSrchSelType", {"0 / 0", "3", "7"}, 0.0, "val1"},
        {"CArticSrchSelSw", {"0.5", "1", "2"}, 2.0, ""},
        {"CArticSrchSelSw", {"0", "1", "2"}, 1.0, ""},
        {"CArticSrchSelSw", {"-1", "1", "2"}, 2.0, ""},
    };
    // Each row gets its own set number, so the error mark looked up on the shared note belongs to
    // that row and not to an earlier one.
    int setNo = 0;
    for (const CalcCase& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " of " + c.args[0]);
        // Reports gather across runs, so the previous row's would otherwise count against this
        // one.
        ClearReports();
        EXPECT_DOUBLE_EQ(RunCase(c, ++setNo), c.expected);
        const std::vector<std::string> reports = Reports();
        // An empty expectation starts with the string terminator and demands no report. The
        // streamed reports.front() is evaluated only when the check fails, that is, when there is
        // a first report.
        if (*c.report) EXPECT_EQ(reports, std::vector<std::string>{c.report});
        else EXPECT_TRUE(reports.empty()) << reports.front();
        // A report and an error mark are separate: the SelType rows that report val1 still leave
        // the note unmarked.
        EXPECT_EQ(note->GetErr(static_cast<std::uint32_t>(setNo)), 0);
    }
}

// A limit of -3 allows draws from -3 to 3, so its sign does not matter, and a limit of 0 leaves
// only 0.
TEST_F(CalcSteps, RandomValuesStayWithinTheRange)
{
    CArticRulSet* set = Load({"#set:1", "#val1:-3", "#func1:CArticSrchRnd(_val1, &_val9)",
                              "#func2:CArticSrchRnd(0, &_val8)", "#prob:1"});
    // The state is set before the run because _val9 takes the first draw from it. Repeating this
    // pair of calls later must give the same number.
    CArticUtil::SetRandState(7);
    Run(set, note);
    const double first = Val(set, 9);
    EXPECT_GE(first, -3.0);
    EXPECT_LE(first, 3.0);
    EXPECT_DOUBLE_EQ(Val(set, 8), 0.0);
    // The generator decides the value: the same state gives the same draw.
    std::vector<double> draws;
    // The state is not set again here, so the runs go on through the sequence.
    for (int i = 0; i < 20; ++i) {
        Run(set, note);
        draws.push_back(Val(set, 9));
        EXPECT_GE(draws.back(), -3.0);
        EXPECT_LE(draws.back(), 3.0);
    }
    // A step that returned a constant would pass the range checks, so at least two draws have to
    // differ.
    EXPECT_NE(*std::min_element(draws.begin(), draws.end()), *std::max_element(draws.begin(), draws.end()));
    CArticUtil::SetRandState(7);
    Run(set, note);
    EXPECT_DOUBLE_EQ(Val(set, 9), first);
}

namespace {

// A step made by name over hand-built arguments: value variables 1 to 3 as inputs (an input
// listed in failing is a text constant, which no number read accepts, named "\"i<k>\""), and
// value variable 9 as the output (none when noOutput is set).
struct HandBuilt {
    // Declared before step and therefore destroyed after it, so the set outlives the step that was
    // made over it.
    CArticRulSet set;
    std::unique_ptr<CArticSrchEvnt> step;

    // Fatal assertions cannot be used in a constructor. A failure here is only recorded, and the
    // caller has to check step for null before using it.
    HandBuilt(const char* name, const std::vector<double>& inputs, const std::vector<int>& failing,
              bool noOutput = false)
    {
        for (int no : {1, 2, 3, 9}) EXPECT_EQ(set.NewRulData(CArticRulDataTables::kVal, no), 1);
        CArticRulElmList elms;
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            const int no = static_cast<int>(k) + 1;
            set.GetDataVal(no)->SetData(inputs[k]);
            const bool fails = std::find(failing.begin(), failing.end(), no) != failing.end();
            const std::string text = "\"i" + std::to_string(no) + "\"";
            // For Rem with inputs 7 and 2 and failing {2}, the list holds a reference to value
            // variable 1 and then the text "i2".
            elms.AddTail(fails ? rultest::Text(text.c_str()) : rultest::Ref(set.GetDataVal(no)));
        }
        // The empty element keeps the output's position filled, so the argument count still fits
        // the step.
        elms.AddTail(noOutput ? new CArticRulElm() : rultest::Ref(set.GetDataVal(9)));
        // No row's step computes 42, so finding it afterwards proves that nothing was written.
        set.GetDataVal(9)->SetData(42.0);
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(&set, name, 1, &elms, &step), 0);
        // The elements are gone before Search() is called, so the step has to work without them.
        elms.DeleteAll();
    }
};

} // namespace

// What each step writes when an input fails: nothing where it stops (42 stays), else its
// neutral value or the value it can still choose; only the last report shows.
TEST(CalcStepFailures, StopOrWriteTheNeutralValue)
{
    struct Case {
        const char* step;
        std::vector<double> inputs;
        std::vector<int> failing;
        double expected;
        const char* report;
    };
    // Inputs are picked so that an ignored failure would show. Lim of 3, 5, 10 would give 5 and of
    // 30, 5, 10 would give 10, where 0 and 30 are expected.
    const Case cases[] = {
        {"CArticSrchCopy", {5}, {1}, 42.0, "\"i1\""},
        {"CArticSrchInt", {5}, {1}, 42.0, "\"i1\""},
        {"CArticSrchFrac", {5.5}, {1}, 0.0, "\"i1\""},
        {"CArticSrchRnd", {5}, {1}, 42.0, "\"i1\""},
        {"CArticSrchRem", {7, 2}, {1, 2}, 42.0, "\"i1\""},  // reading ends at the first failure
        {"CArticSrchRem", {7, 2}, {2}, 42.0, "\"i2\""},
        {"CArticSrchPow", {2, 3}, {1, 2}, 0.0, "\"i2\""},  // every failure reported, the last shows
        {"CArticSrchGetBit", {5, 0}, {2}, 0.0, "\"i2\""},
        {"CArticSrchPutBit", {5, 1, 1}, {3}, 0.0, "\"i3\""},
        {"CArticSrchLim", {3, 5, 10}, {1}, 0.0, "\"i1\""},
        {"CArticSrchLim", {3, 5, 2}, {2}, 3.0, "\"i2\""},  // unclamped
        {"CArticSrchLim", {30, 5, 10}, {3}, 30.0, "\"i3\""},
        {"CArticSrchSelType", {0, 1, 2}, {1}, 42.0, "\"i1\""},
        {"CArticSrchSelType", {0, 1, 2}, {2, 3}, 42.0, "\"i2\""},
        {"CArticSrchSelSw", {1, 1, 2}, {1}, 42.0, "\"i1\""},
        {"CArticSrchSelSw", {1, 1, 7}, {2}, 7.0, "\"i2\""},  // the failing one is not chosen
        {"CArticSrchSelSw", {1, 1, 7}, {3}, 0.0, "\"i3\""},
        {"CArticSrchSelSw", {0, 1, 7}, {3}, 1.0, "\"i3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " failing " + std::to_string(c.failing.back()));
        // A new set for each row starts again from 42 and carries no error text over.
        HandBuilt h(c.step, c.inputs, c.failing);
        ASSERT_NE(h.step, nullptr);
        // The return is 1 even where a usable value was written, as when SelSw still delivers 7.
        EXPECT_EQ(h.step->Search(), 1);
        EXPECT_DOUBLE_EQ(h.set.GetDataVal(9)->GetData(), c.expected);
        EXPECT_EQ(h.set.GetErrInfo(), c.report);
    }

    // A missing output is reported (an empty element names "0") and nothing is written.
    struct Missing {
        const char* step;
        int inputs;
    };
    for (const Missing& m : {Missing{"CArticSrchCopy", 1}, Missing{"CArticSrchFrac", 1}, Missing{"CArticSrchPow", 2},
                             Missing{"CArticSrchLim", 3}, Missing{"CArticSrchSelSw", 3}}) {
        SCOPED_TRACE(m.step);
        // Every input is a readable 1.0, which leaves the output as the only argument that can
        // fail.
        HandBuilt h(m.step, std::vector<double>(static_cast<std::size_t>(m.inputs), 1.0), {}, true);
        ASSERT_NE(h.step, nullptr);
        EXPECT_EQ(h.step->Search(), 1);
        EXPECT_EQ(h.set.GetErrInfo(), "0");
        EXPECT_DOUBLE_EQ(h.set.GetDataVal(9)->GetData(), 42.0);
    }
}

// A switch of 0 selects the first event and a nonzero one the second, here the note's successor.
TEST_F(CalcSteps, SelEvntSwChoosesAnEventAndKeepsTheNoteMark)
{
    // This second note gives the first one a successor and has none itself, which supplies the
    // absent choice.
    CArticWrkEvnt* last = Note(480, 62);
    struct Case {
        const char* sw;
        CArticWrkEvnt* note;
        bool marked;  // an earlier step of the set marked the note already
        CArticWrkEvnt* expected;
        int mark;
    };
    const Case cases[] = {
        {"0", note, false, note, 0},  {"1", note, false, last, 0},   {"0.5", note, false, last, 0},
        {"0", last, false, last, 0},  {"1", last, false, nullptr, 0},  // the next note is absent
        {"1", last, true, nullptr, 1},
    };
    int setNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(setNo + 1));
        std::vector<std::string> lines{"#set:" + std::to_string(++setNo), std::string("#val1:") + c.sw,
                                       "#evnt1:_thisEvnt.WrkNext"};
        // This read fails and marks the note before the selection runs, so a mark of 1 afterwards
        // shows that the selection did not clear it.
        if (c.marked) lines.push_back("#func1:CArticSrchCopy(_thisEvnt.Gen, &_val5)");  // no fingering
        lines.push_back("#func2:CArticSrchSelEvntSw(_val1, _thisEvnt, _evnt1, &_evnt9)");
        lines.push_back("#prob:1");
        CArticRulSet* set = Load(lines);
        Run(set, c.note);
        EXPECT_EQ(Evnt(set, 9), c.expected);
        EXPECT_EQ(Err(c.note, set), c.mark);
        const std::vector<std::string> steps = ReportSteps();
        // The copy step may have posted a report, so only the selecting step's name has to be
        // absent.
        EXPECT_EQ(std::count(steps.begin(), steps.end(), "CArticSrchSelEvntSw"), 0);
        ClearReports();
    }
}
