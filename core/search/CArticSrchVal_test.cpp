/*
 * Checks the number steps by running them from rule script text on a small model and reading back
 * the values, texts, reports and marks they leave. The table-driven tests build a one-step set for
 * a row, run it on a note and compare the output with the row. The global tests work on the
 * fixture's rule container, where a value put by one set can be read by a later one, so the order
 * of the runs matters. Reports are collected across runs, which is why the tests that compare them
 * row by row clear them first.
 */
#include "search/CArticSrchVal.h"

#include "rules/CArticRul.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using srchtest::SrchStepFixture;

// GoogleTest builds a new fixture object for each test, so the set counter starts at 0 again in
// each.
class ValSteps : public SrchStepFixture {
protected:
    // A set of the lines "#val<k>:<args[k - 1]>" and "#func1:<step>(_val1, ..., <out>)" (no
    // output when out is null).
    CArticRulSet* LoadCall(const char* step, const std::vector<const char*>& args, const char* out)
    {
        // The counter is raised before use, so the first call makes set 1 and the rows of a loop
        // get different set numbers.
        std::vector<std::string> lines{"#set:" + std::to_string(++m_setNo)};
        std::string call = std::string("#func1:") + step + "(";
        // Arguments pass through "#val" lines, which lets a row use an expression such as "0 / 0"
        // and lets a report name the failing input. ValLess with "3" and "3" becomes
        // "#func1:CArticSrchValLess(_val1, _val2, &_val9)".
        for (std::size_t k = 0; k < args.size(); ++k) {
            lines.push_back("#val" + std::to_string(k + 1) + ":" + args[k]);
            call += "_val" + std::to_string(k + 1) + ", ";
        }
        // Without an output the last ", " is cut off again, so at least one argument is needed.
        if (out) call += out;
        else call.resize(call.size() - 2);
        lines.push_back(call + ")");
        lines.push_back("#prob:1");
        return Load(lines);
    }

    CArticWrkEvnt* note = Note(0, 60);

private:
    int m_setNo = 0;
};

TEST_F(ValSteps, ComparisonsWithToleranceAndStrict)
{
    struct Case {
        const char* step;
        std::vector<const char*> args;
        double expected;
    };
    // Both window ends count: 12 with tolerance 2 accepts 10 and 14, while 1.999 moves the low end
    // to 10.001. NaN fails both comparisons, and an infinite tolerance accepts 5.
    const Case cases[] = {
        {"CArticSrchValCmp", {"10", "12", "2"}, 1.0},      {"CArticSrchValCmp", {"10", "12", "-2"}, 1.0},
        {"CArticSrchValCmp", {"10", "12", "1.999"}, 0.0},  {"CArticSrchValCmp", {"14", "12", "2"}, 1.0},
        {"CArticSrchValCmp", {"14.001", "12", "2"}, 0.0},  {"CArticSrchValCmp", {"0 / 0", "12", "2"}, 0.0},
        {"CArticSrchValCmp", {"5", "12", "1 / 0"}, 1.0},   {"CArticSrchValLess", {"3", "3"}, 0.0},
        {"CArticSrchValMore", {"3", "3"}, 0.0},            {"CArticSrchValLess", {"2", "3"}, 1.0},
        {"CArticSrchValMore", {"2", "3"}, 0.0},            {"CArticSrchValMore", {"4", "3"}, 1.0},
        {"CArticSrchValLess", {"0 / 0", "1"}, 0.0},        {"CArticSrchValMore", {"1 / 0", "1"}, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " of " + c.args[0] + ", " + c.args[1]);
        CArticRulSet* set = LoadCall(c.step, c.args, "&_val9");
        Run(set, note);
        EXPECT_DOUBLE_EQ(Val(set, 9), c.expected);
    }
    // NaN and infinity are readable inputs, so they decide the test without being reported.
    EXPECT_TRUE(Reports().empty());
}

// A failing input is reported and the comparison writes 0.0 (the absent next note's key).
TEST_F(ValSteps, AFailingInputGivesZero)
{
    // The failing key is the second input of the first step and the first input of the second, so
    // both positions are covered.
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt.WrkNext", "#func1:CArticSrchValLess(1, _evnt1.Key, &_val9)",
                              "#func2:CArticSrchValCmp(_evnt1.Key, 0, 1000, &_val8)", "#prob:1"});
    Run(set, note);
    EXPECT_DOUBLE_EQ(Val(set, 9), 0.0);
    EXPECT_DOUBLE_EQ(Val(set, 8), 0.0);
    EXPECT_EQ(Err(note, set), 1);  // event arguments report through the note's mark
}

TEST_F(ValSteps, HexadecimalText)
{
    struct Case {
        const char* value;
        const char* bytes;
        const char* expected;
        const char* report;
    };
    // The last column names the argument reported: str9 for a number too large for its digits,
    // val1 or val2 for a refused input. One byte holds up to 255, so 300 becomes ff; from 4 bytes
    // on the limit stays 2147483647 however wide the text is.
    const Case cases[] = {
        {"255", "4", "000000ff", ""},
        {"0", "1", "00", ""},
        {"10.9", "2", "000a", ""},
        {"15", "1.5", "0f", ""},
        {"300", "1", "ff", "str9"},  // clamped to what the digits hold
        {"16777216", "3", "ffffff", "str9"},
        {"2147483647", "4", "7fffffff", ""},
        {"4294967295", "4", "7fffffff", "str9"},
        {"10000000000", "8", "000000007fffffff", "str9"},
        {"1 / 0", "4", "7fffffff", "str9"},
        {"-1", "4", "", "val1"},
        {"0 / 0", "4", "", "val1"},
        {"1", "0.5", "", "val2"},
        // Byte counts a text cannot sensibly take: reported, not formatted.
        {"1", "1025", "", "val2"},
        {"1", "300000000", "", "val2"},
        {"1", "1073741824", "", "val2"},
        {"1", "1 / 0", "", "val2"},
        {"1", "0 / 0", "", "val2"},
        {"-1", "0 / 0", "", "val2"},  // the later report shows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " in " + c.bytes);
        // Without this the report of an earlier row would be compared with this one.
        ClearReports();
        CArticRulSet* set = LoadCall("CArticSrchValToHexStr", {c.value, c.bytes}, "&_str9");
        Run(set, note);
        EXPECT_EQ(Str(set, 9), c.expected);
        const std::vector<std::string> reports = Reports();
        if (*c.report) EXPECT_EQ(reports, std::vector<std::string>{c.report});
        else EXPECT_TRUE(reports.empty());
    }

    // The largest byte count still gives its full width.
    CArticRulSet* set = LoadCall("CArticSrchValToHexStr", {"255", "1024"}, "&_str9");
    Run(set, note);
    const qv::ByteString text = Str(set, 9);
    // Two digits a byte: 1024 bytes give 2048 characters, 2046 zeros before ff.
    EXPECT_EQ(text.size(), 2048u);
    EXPECT_EQ(text, std::string(2046, '0') + "ff");
}

TEST_F(ValSteps, GlobalsGrowByFivesAndRefuseIndexesAboveTheBound)
{
    ASSERT_EQ(rul.GetGlobalArraySize(), 0);
    CArticRulSet* put = Load({"#set:1", "#func1:CArticSrchPutGlobal(7, 2.5)", "#prob:1"});
    Run(put, note);
    // Index 7 does not fit in five entries, so the table goes to ten.
    ASSERT_EQ(rul.GetGlobalArraySize(), 10);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(rul.GetGlobal(i), i == 7 ? 2.5 : 0.0) << i;

    struct Case {
        const char* index;
        const char* report;
    };
    // The first two indexes reach the container and are refused there with a report. The others
    // stop earlier, in the step, without one; -0.5 must not end up as entry 0.
    for (const Case& c : {Case{"100001", "val1"}, Case{"1 / 0", "val1"}, Case{"-1", ""}, Case{"0 / 0", ""},
                          Case{"-0.5", ""}}) {
        SCOPED_TRACE(c.index);
        ClearReports();
        CArticRulSet* set = LoadCall("CArticSrchPutGlobal", {c.index, "9"}, nullptr);
        Run(set, note);
        EXPECT_EQ(rul.GetGlobalArraySize(), 10);
        // Entry 7 still holds 2.5 and not the 9 of this row, which shows that a refused index
        // writes nowhere.
        for (std::uint32_t i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(rul.GetGlobal(i), i == 7 ? 2.5 : 0.0) << i;
        const std::vector<std::string> reports = Reports();
        if (*c.report) EXPECT_EQ(reports, std::vector<std::string>{c.report});
        else EXPECT_TRUE(reports.empty());
    }

    // The bound itself is written.
    CArticRulSet* edge = Load({"#set:20", "#val1:100000", "#func1:CArticSrchPutGlobal(_val1, -3)", "#prob:1"});
    // 100000 is accepted where 100001 was refused. The last row above left no report, so the list
    // is still empty here.
    Run(edge, note);
    EXPECT_DOUBLE_EQ(rul.GetGlobal(100000), -3.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ValSteps, GlobalsAreReadAsWrittenAndZeroElsewhere)
{
    CArticRulSet* put = Load({"#set:1", "#func1:CArticSrchPutGlobal(3, 1.25)", "#prob:1"});
    Run(put, note);
    struct Case {
        const char* index;
        double expected;
    };
    // 3.9 is cut to 3 and finds 1.25. Entry 4 was not written, and 99999 and infinity lie beyond
    // the table: reading there gives 0.0 and, unlike writing, no report.
    for (const Case& c : {Case{"3", 1.25}, Case{"3.9", 1.25}, Case{"4", 0.0}, Case{"99999", 0.0}, Case{"1 / 0", 0.0},
                          Case{"-1", 0.0}, Case{"0 / 0", 0.0}}) {
        SCOPED_TRACE(c.index);
        CArticRulSet* set = LoadCall("CArticSrchGetGlobal", {c.index}, "&_val9");
        Run(set, note);
        EXPECT_DOUBLE_EQ(Val(set, 9), c.expected);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ValSteps, AGlobalWrittenForOneNoteIsReadForALaterOne)
{
    CArticWrkEvnt* second = Note(480, 62);
    CArticWrkEvnt* third = Note(960, 64);
    // Reads what the previous note left, then leaves its own key.
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetGlobal(0, &_val9)",
                              "#func2:CArticSrchPutGlobal(0, _thisEvnt.Key)", "#prob:1"});
    CArticRulSet* other = Load({"#set:2", "#func1:CArticSrchGetGlobal(0, &_val9)", "#prob:1"});
    // The set reads before it writes, so the first note sees the initial 0.0 and leaves its key 60
    // for the second.
    Run(set, note);
    EXPECT_DOUBLE_EQ(Val(set, 9), 0.0);
    Run(set, second);
    EXPECT_DOUBLE_EQ(Val(set, 9), 60.0);
    Run(other, third);  // another set of the script sees it too
    EXPECT_DOUBLE_EQ(Val(other, 9), 62.0);
    // The set in between only read the entry, so the 62 left by the second note is still there.
    Run(set, third);
    EXPECT_DOUBLE_EQ(Val(set, 9), 62.0);
}
