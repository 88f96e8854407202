/*
 * Checks what a rule step promises its callers about arguments, note lookups and error reports. A
 * small model supplies the notes, a rule set points at it and holds the variables and the current
 * note, and the step under test reads elements that refer to those variables. Results are observed
 * through the returned status, the out-parameter, the set's error text and the Err cell that a
 * note keeps under the set's number. Failure cases often preload the out-parameter with a marker,
 * which shows whether the call left it alone or set it to null. The last test builds its own
 * longer block, because it needs several measures and strings.
 */
#include "rules/CArticSrchEvnt.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace rultest;

namespace {

// Set 12 over the block notes n0 (event 1, time 0, key 60), n1 (2, 480, 62), n2 (3, 960, 64),
// with _val1 = 2.5, _str1 = "Chord", _evnt1, _ary2, _vary3; the current note is n1.
struct StepFixture : ::testing::Test {
    // Declaration order matters here: the set is built on the model's work data and the step on
    // the set, so each must exist before the next. Destruction runs backwards, so the element goes
    // before the set that owns the variables it refers to.
    Model m;
    CArticRulSet set{nullptr, &m.wrk};
    CArticSrchEvnt step{&set, 7};
    CArticWrkEvnt* n0 = nullptr;
    CArticWrkEvnt* n1 = nullptr;
    CArticWrkEvnt* n2 = nullptr;
    std::unique_ptr<CArticRulElm> elm;

    void SetUp() override
    {
        // The set number selects the cell in which a note records failures, so the tests look for
        // marks with GetErr(12).
        set.SetSetNo(12);
        n0 = m.Note(1, 0, 60);
        n1 = m.Note(2, 480, 62);
        n2 = m.Note(3, 960, 64);
        // The middle note is made current so that it has a neighbour on both sides: navigation
        // back gives n0 and forward gives n2.
        set.SetWrkEvnt(n1);
        using K = CArticRulDataTables;
        set.NewRulData(K::kVal, 1);
        set.GetDataVal(1)->SetData(2.5);
        set.NewRulData(K::kStr, 1);
        qv::ByteString text = "Chord";
        set.GetDataStr(1)->SetData(&text);
        // The variable is created but bound to nothing, so reading an event through it fails until
        // a test binds it or lets it follow another one.
        set.NewRulData(K::kEvnt, 1);
        set.NewRulData(K::kAry, 2);
        set.NewRulData(K::kVAry, 3);
    }

    // Hands the element to the fixture, which deletes the one from the previous call. A pointer
    // obtained from an earlier Arg is therefore dangling after the next Arg.
    CArticRulElm* Arg(CArticRulElm* e)
    {
        elm.reset(e);
        return elm.get();
    }
    CArticRulDataEvnt* This() { return set.GetDataEvnt(); }
};

} // namespace

// Each row gives an argument as it would be written, a maker for its element, and the expected
// status and number. Makers are called inside the loop, so only one element is alive between rows.
TEST_F(StepFixture, NumberArguments)
{
    // These cells feed the member rows below: probability cell 12 gives 0.5, output cell 3 gives
    // 1, and the fingering gives -3 for Pos, 4 for Gen and -1 for Cho.
    n1->SetProb(12, 0.5);
    n1->SetOut(3, 1);
    n1->SetFngrInfo(-3, 4, 2, -1);
    struct Case {
        const char* written;
        std::function<CArticRulElm*()> make;
        int status;
        double value;
    };
    // A leading minus multiplies the result by -1, so 2.5 becomes -2.5 and key 62 becomes -62.
    // Cell numbers are cut to integers, so 3.9 reads cell 3. A probability cell that does not
    // exist, or a negative cell number, is a successful read of 0 and not a failure. Navigation
    // codes yield an event, so they fail as numbers.
    const Case cases[] = {
        {"64", [] { return Num(64); }, 0, 64},
        {"-1", [] { return Num(1, 0, 0); }, 0, -1},
        {"-_val1", [&] { return Ref(set.GetDataVal(1), 0, 0, 0); }, 0, -2.5},
        {"_thisEvnt.Time", [&] { return Ref(This(), rul::kMemTime); }, 0, 480},
        {"-_thisEvnt.Key", [&] { return Ref(This(), rul::kMemKey, 0, 0); }, 0, -62},
        {"_thisEvnt.Dur", [&] { return Ref(This(), rul::kMemDur); }, 0, 240},
        {"_thisEvnt.Velo", [&] { return Ref(This(), rul::kMemVelo); }, 0, 100},
        {"_thisEvnt.Pos", [&] { return Ref(This(), rul::kMemPos); }, 0, -3},
        {"_thisEvnt.Gen", [&] { return Ref(This(), rul::kMemGen); }, 0, 4},
        {"_thisEvnt.Cho", [&] { return Ref(This(), rul::kMemCho); }, 0, -1},
        {"_thisEvnt.Prob12", [&] { return Ref(This(), rul::kMemProb, 0, 1, 12); }, 0, 0.5},
        {"_thisEvnt.Prob4, no cell", [&] { return Ref(This(), rul::kMemProb, 0, 1, 4); }, 0, 0},
        {"_thisEvnt.Prob-1", [&] { return Ref(This(), rul::kMemProb, 0, 1, -1); }, 0, 0},
        {"_thisEvnt.Cre3", [&] { return Ref(This(), rul::kMemCre, 0, 1, 3.9); }, 0, 1},
        {"\"Key\"", [] { return Text("\"Key\""); }, 1, 0},
        {"_str1", [&] { return Ref(set.GetDataStr(1)); }, 1, 0},
        {"_thisEvnt", [&] { return Ref(This(), rul::kNavSelf); }, 1, 0},
        {"_thisEvnt.Next", [&] { return Ref(This(), rul::kNavNext); }, 1, 0},
        {"_val1 with a member code", [&] { return Ref(set.GetDataVal(1), rul::kMemKey); }, 1, 0},
        {"a group", [] { return Group({Num(1)}); }, 1, 0},
        {"_ary2", [&] { return Ref(set.GetDataAry(2)); }, 1, 0},
        {"_exv", [&] { return Ref(set.GetDataExv()); }, 1, 0},
    };
    for (const Case& c : cases) {
        // The marker is set again for every row, so a failed read that wrote anything would show
        // up as a value other than 12345.
        double out = 12345.0;
        EXPECT_EQ(step.GetData(Arg(c.make()), &out), c.status) << c.written;
        EXPECT_DOUBLE_EQ(out, c.status == 0 ? c.value : 12345.0) << c.written;
    }
    double out = 0;
    EXPECT_EQ(step.GetData(static_cast<const CArticRulElm*>(nullptr), &out), 1);
    // None of the failures so far marked the current note: an argument of the wrong kind is only
    // refused through the status.
    EXPECT_EQ(n1->GetErr(12), 0);

    // An unbound event variable fails and marks the current note.
    EXPECT_EQ(step.GetData(Arg(Ref(set.GetDataEvnt(1), rul::kMemTime)), &out), 1);
    EXPECT_EQ(n1->GetErr(12), 1);
}

// A number read follows every change of the element, through each setter, the whole-field
// setter, assignment and copy: one element is changed step by step and read after each.
TEST_F(StepFixture, NumberReadsFollowEveryChangeOfTheElement)
{
    // The constant 4.0 stays stored while a variable, text or group hides it, and it is read again
    // once they are removed.
    CArticRulElm e(4.0);
    struct Step {
        const char* change;
        std::function<void()> apply;
        int status;
        double value;
    };
    // The rows build on each other and must stay in this order. The minus set in the second row
    // still applies to _val1, giving -2.5, and the member code refused for _val1 is the one that
    // then reads key 62 from the current note as -62.
    const Step steps[] = {
        {"a plain number", [] {}, 0, 4.0},
        {"negated", [&] { e.SetPlus(0); }, 0, -4.0},
        {"_val1", [&] { e.SetRulData(set.GetDataVal(1)); }, 0, -2.5},
        {"_val1 with a member code", [&] { e.SetDataType(rul::kMemKey); }, 1, 0},
        {"_thisEvnt.Key", [&] { e.SetRulData(This()); }, 0, -62.0},
        {"plus again", [&] { e.SetPlus(1); }, 0, 62.0},
        {"_str1", [&] { e.SetRulData(set.GetDataStr(1)); }, 1, 0},
        {"no variable, member code left", [&] { e.SetRulData(nullptr); }, 1, 0},
        {"no member code", [&] { e.SetDataType(0); }, 0, 4.0},
        {"a text", [&] { e.SetStrData("\"Key\""); }, 1, 0},
        {"no text", [&] { e.SetStrData(""); }, 0, 4.0},
        {"a new group", [&] { e.NewRulElmList(); }, 1, 0},
        {"no group", [&] { e.DeleteRulElmList(); }, 0, 4.0},
        {"a given group", [&] { e.SetRulElmList(List({Num(1)})); }, 1, 0},
        {"the group taken away", [&] { e.SetRulElmList(nullptr); }, 0, 4.0},
        {"all fields: -_val1", [&] { e.Set(set.GetDataVal(1), 0, 0, 0, 9.0, "", nullptr); }, 0, -2.5},
        {"all fields: 9", [&] { e.Set(nullptr, 0, 0, 1, 9.0, "", nullptr); }, 0, 9.0},
        {"assigned _val1", [&] { e = *std::unique_ptr<CArticRulElm>(Ref(set.GetDataVal(1))); }, 0, 2.5},
        {"assigned -7", [&] { e = *std::unique_ptr<CArticRulElm>(Num(7, 0, 0)); }, 0, -7.0},
        {"assigned a group", [&] { e = *std::unique_ptr<CArticRulElm>(Group({Num(1)})); }, 1, 0},
        {"a copy of -_thisEvnt.Key",
         [&] {
             // The source element is destroyed when the lambda ends, so the later read proves that
             // the copy carries its variable, member code and sign without depending on it.
             const std::unique_ptr<CArticRulElm> src(Ref(This(), rul::kMemKey, 0, 0));
             e = CArticRulElm(*src);
         },
         0, -62.0},
    };
    for (const Step& s : steps) {
        s.apply();
        double out = 12345.0;
        EXPECT_EQ(step.GetData(&e, &out), s.status) << s.change;
        EXPECT_EQ(out, s.status == 0 ? s.value : 12345.0) << s.change;
    }
    // The last row left e as the negated key of the current note, so a copy constructed from it
    // must give -62 as well.
    const CArticRulElm copy(e);
    double out = 0.0;
    EXPECT_EQ(step.GetData(&copy, &out), 0);
    EXPECT_EQ(out, -62.0);
}

TEST_F(StepFixture, MembersThroughAFollowingVariableAndWithoutFingering)
{
    // _evnt1 follows _thisEvnt.Next: n2's members; n1 has no fingering.
    set.GetDataEvnt(1)->SetDataEvnt(This(), rul::kNavNext);
    struct Case {
        const char* written;
        // A negative code is a convention of this table only: it means that the member is read
        // through _thisEvnt instead of _evnt1. The sign is removed before the element is built.
        int code;
        int status;
        double value;
        const char* errText;  // the set's error text after the read
        int err;              // n1's Err cell after the read
    };
    // A fingering member of a note without fingering is read successfully as 0, yet it is also
    // reported: the variable's name goes into the error text and the current note is marked. For
    // _evnt1.Gen the member belongs to n2, but the mark still lands on n1.
    const Case cases[] = {
        {"_evnt1.Key", rul::kMemKey, 0, 64, "", 0},
        {"_evnt1.Time", rul::kMemTime, 0, 960, "", 0},
        {"_evnt1.Gen", rul::kMemGen, 0, 0, "evnt1", 1},
        {"_thisEvnt.Fng", -rul::kMemFng, 0, 0, "thisEvnt", 1},
    };
    for (const Case& c : cases) {
        // Both reports outlast a read, so they are reset for each row; otherwise a mark from one
        // row would be seen in the next.
        set.SetErrInfo("");
        n1->SetErr(12, 0);
        double out = 12345.0;
        CArticRulDataEvnt* var = c.code < 0 ? This() : set.GetDataEvnt(1);
        EXPECT_EQ(step.GetData(Arg(Ref(var, static_cast<std::uint8_t>(c.code < 0 ? -c.code : c.code))), &out), c.status)
            << c.written;
        EXPECT_DOUBLE_EQ(out, c.value) << c.written;
        EXPECT_EQ(set.GetErrInfo(), c.errText) << c.written;
        EXPECT_EQ(n1->GetErr(12), c.err) << c.written;
    }

    // No next note of n2: the read fails and marks the current note.
    set.SetWrkEvnt(n2);
    double out = 12345.0;
    EXPECT_EQ(step.GetData(Arg(Ref(set.GetDataEvnt(1), rul::kMemKey)), &out), 1);
    EXPECT_DOUBLE_EQ(out, 12345.0);
    EXPECT_EQ(n2->GetErr(12), 1);
}

TEST_F(StepFixture, TextArguments)
{
    qv::ByteString out = "untouched";
    EXPECT_EQ(step.GetData(Arg(Ref(set.GetDataStr(1))), &out), 0);
    EXPECT_EQ(out, "Chord");
    EXPECT_EQ(step.GetData(Arg(Text("\"Key\"")), &out), 0);
    // A text constant comes back with its quotation marks, while the variable's text is returned
    // just as it was stored.
    EXPECT_EQ(out, "\"Key\"");
    // One marker serves the four failing reads that follow: an empty text, a number, a value
    // variable and a text variable with a member code. The check after them shows that none wrote
    // to it.
    out = "untouched";
    EXPECT_EQ(step.GetData(Arg(Text("")), &out), 1);
    EXPECT_EQ(step.GetData(Arg(Num(5)), &out), 1);
    EXPECT_EQ(step.GetData(Arg(Ref(set.GetDataVal(1))), &out), 1);
    EXPECT_EQ(step.GetData(Arg(Ref(set.GetDataStr(1), rul::kMemTime)), &out), 1);
    EXPECT_EQ(out, "untouched");
}

TEST_F(StepFixture, EventArgumentsAndVariables)
{
    CArticWrkEvnt* evnt = n0;
    EXPECT_EQ(step.GetWrkEvnt(Arg(Ref(This(), rul::kNavSelf)), &evnt), 0);
    EXPECT_EQ(evnt, n1);
    EXPECT_EQ(step.GetWrkEvnt(Arg(Ref(This(), rul::kNavPre)), &evnt), 0);
    EXPECT_EQ(evnt, n0);
    EXPECT_EQ(step.GetWrkEvnt(Arg(Ref(This(), rul::kNavWrkNext)), &evnt), 0);
    EXPECT_EQ(evnt, n2);
    // A member code denotes no event, so the call fails and nulls the pointer, but it does not
    // mark the current note. Only a navigation that finds no event does that.
    EXPECT_EQ(step.GetWrkEvnt(Arg(Ref(This(), rul::kMemTime)), &evnt), 1);
    EXPECT_EQ(evnt, nullptr);
    EXPECT_EQ(n1->GetErr(12), 0);

    // A step that accepts a missing event puts a mark it caused back.
    const CArticRulElm* next = Arg(Ref(set.GetDataEvnt(1), rul::kNavNext));
    // The cell is saved first because it may already hold an earlier failure. Writing 0 back only
    // when it was 0 removes the mark caused by this lookup without erasing an older one.
    const int before = step.GetErrInfo(next);
    EXPECT_EQ(step.GetWrkEvnt(next, &evnt), 1);
    EXPECT_EQ(step.GetErrInfo(next), 1);
    if (before == 0) step.SetErrInfo(next, 0);
    EXPECT_EQ(n1->GetErr(12), 0);
    // An element that is not an event has no cell to read and gives 0. This Arg call also deletes
    // the element behind next, which must not be used from here on.
    EXPECT_EQ(step.GetErrInfo(Arg(Num(1))), 0);

    CArticRulDataVal* val = nullptr;
    CArticRulDataStr* str = nullptr;
    CArticRulDataAry* ary = nullptr;
    CArticRulDataVAry* vary = nullptr;
    CArticRulDataEvnt* ev = nullptr;
    EXPECT_EQ(step.GetRulDataVal(Arg(Ref(set.GetDataVal(1), rul::kMemTime)), &val), 0);  // code not looked at
    EXPECT_EQ(val, set.GetDataVal(1));
    EXPECT_EQ(step.GetRulDataStr(Arg(Ref(set.GetDataStr(1))), &str), 0);
    EXPECT_EQ(step.GetRulDataAry(Arg(Ref(set.GetDataAry(2))), &ary), 0);
    EXPECT_EQ(step.GetRulDataVAry(Arg(Ref(set.GetDataVAry(3))), &vary), 0);
    EXPECT_EQ(step.GetRulDataEvnt(Arg(Ref(This())), &ev), 0);
    EXPECT_EQ(step.GetRulDataVal(Arg(Ref(set.GetDataSrchd())), &val), 1);  // a searched list is no value
    EXPECT_EQ(val, nullptr);
    EXPECT_EQ(step.GetRulDataAry(Arg(Num(1)), &ary), 1);
}

TEST_F(StepFixture, FailingArgumentsAreReportedByName)
{
    struct Case {
        const char* written;
        std::function<CArticRulElm*()> make;
        const char* report;  // "" when nothing is reported
    };
    // A constant is named by its signed whole part, cut toward zero, so -12.7 is reported as -12
    // and not -13. A text constant keeps its quotation marks.
    const Case cases[] = {
        {"_val1", [&] { return Ref(set.GetDataVal(1)); }, "val1"},
        {"_str1", [&] { return Ref(set.GetDataStr(1)); }, "str1"},
        {"_ary2", [&] { return Ref(set.GetDataAry(2)); }, "ary2"},
        {"_vary3", [&] { return Ref(set.GetDataVAry(3)); }, "vary3"},
        {"-12.7", [] { return Num(12.7, 0, 0); }, "-12"},
        {"\"Key\"", [] { return Text("\"Key\""); }, "\"Key\""},
        {"_evnt1", [&] { return Ref(set.GetDataEvnt(1), rul::kNavSelf); }, ""},
        {"a group", [] { return Group({Num(1)}); }, ""},
    };
    for (const Case& c : cases) {
        // The text is preset so that a row without a report can be told apart: it must still read
        // "before" afterwards.
        set.SetErrInfo("before");
        step.SetErrInfo(Arg(c.make()));
        EXPECT_EQ(set.GetErrInfo(), *c.report ? c.report : "before") << c.written;
    }
    // The later of two failing arguments is the one named.
    set.ClearErrInfo();
    step.SetErrInfo(Arg(Ref(set.GetDataVal(1))));
    step.SetErrInfo(Arg(Ref(set.GetDataStr(1))));
    EXPECT_EQ(set.GetErrInfo(), "str1");

    step.SetErrInfo();
    EXPECT_EQ(n1->GetErr(12), 1);
    // The given note is marked even though n1 is the current one.
    step.SetErrInfo(n2);
    EXPECT_EQ(n2->GetErr(12), 1);
    // A step without a set has neither an error text nor a set number to report under, so both
    // calls must return without effect and n0 stays unmarked.
    CArticSrchEvnt orphan(nullptr, 1);
    orphan.SetErrInfo(n0);
    orphan.SetErrInfo(Arg(Ref(set.GetDataVal(1))));
    EXPECT_EQ(n0->GetErr(12), 0);
    EXPECT_EQ(orphan.Search(), 0);
}

TEST_F(StepFixture, IdentityCountsAndArgumentList)
{
    EXPECT_EQ(step.GetClassName(), "CArticSrchEvnt");
    EXPECT_EQ(step.GetEvntNo(), 7u);
    EXPECT_EQ(step.GetRulSet(), &set);
    step.SetInNum(2);
    step.SetOutNum(1);
    CArticSrchEvnt other(nullptr, 3);
    other = step;
    EXPECT_EQ(other.GetInNum(), 2);
    EXPECT_EQ(other.GetOutNum(), 1);
    EXPECT_EQ(other.GetEvntNo(), 3u);
    EXPECT_EQ(other.GetRulSet(), nullptr);

    CArticSrchEvnt::RulElmPtrList list;
    // The null entry is there to be removed: the list is emptied before the arguments are added,
    // and the base step has none to add.
    list.AddTail(nullptr);
    step.GetRulElmList(&list);
    EXPECT_EQ(list.GetCount(), 0);

    std::unique_ptr<CArticRulElm> made;
    step.NewRulElm(made);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPlus(), 1);
    step.DeleteRulElm(made);
    EXPECT_EQ(made, nullptr);
}

TEST(CArticSrchEvntNotes, BlockAndMeasureQueries)
{
    // Four measures of 1920 ticks; the notes (event number, time, key, string):
    Model m;
    CArticWrkEvnt* cc = m.Note(1, 0, 7, 0, 0xB0);      // a controller, never a note
    CArticWrkEvnt* a = m.Note(2, 10, 60, 1);           // measure 1
    CArticWrkEvnt* b = m.Note(3, 1900, 62, 2);         // measure 1, 20 ticks before the bar line
    CArticWrkEvnt* c = m.Note(4, 1920, 64, 1);         // measure 2
    CArticWrkEvnt* d = m.Note(5, 2400, 65);            // measure 2, no fingering
    CArticWrkEvnt* e = m.Note(6, 3839, 67, 1);         // measure 2, last tick
    CArticWrkEvnt* f = m.Note(7, 5760, 69, 2);         // measure 4
    CArticRulSet set(nullptr, &m.wrk);
    set.SetSetNo(1);
    // Lookups by time search the block of the current note, so one must be set before they can
    // succeed.
    set.SetWrkEvnt(d);
    CArticSrchEvnt step(&set, 1);
    CArticWrkEvnt* out = nullptr;

    // Any event can stand for its block, even a controller. The controller at time 0 is passed
    // over, and the first note is a at time 10.
    EXPECT_EQ(step.GetFirstWrkEvnt(cc, &out), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(step.GetLastWrkEvnt(cc, &out), 0);
    EXPECT_EQ(out, f);
    // The cast picks the overload: a bare nullptr would fit both the event and the element form
    // and would not compile.
    EXPECT_EQ(step.GetFirstWrkEvnt(static_cast<CArticWrkEvnt*>(nullptr), &out), 1);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(step.GetFirstMeasWrkEvnt(e, &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(step.GetLastMeasWrkEvnt(c, &out), 0);
    EXPECT_EQ(out, e);
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{100}, &out), 0);  // measure of a time
    EXPECT_EQ(out, a);
    // Measure 3 covers ticks 3840 to 5759. No note starts there, so the lookup fails and nulls the
    // pointer rather than falling back to a neighbouring measure.
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{4000}, &out), 1);  // measure 3 is empty
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(step.GetLastMeasWrkEvnt(std::int64_t{5800}, &out), 0);
    EXPECT_EQ(out, f);

    // Window of measure 1 with a margin of 30: from 0 (not moved) to 1919 - 30.
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{0}, std::int64_t{30}, &out), 0);
    EXPECT_EQ(out, a);
    EXPECT_EQ(step.GetLastMeasWrkEvnt(std::int64_t{0}, std::int64_t{30}, &out), 0);
    EXPECT_EQ(out, a);  // b starts less than 30 ticks before the next bar line
    // Window of measure 2 with that margin: 1890 to 3809, so b counts and e does not.
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{2000}, std::int64_t{30}, &out), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(step.GetLastMeasWrkEvnt(std::int64_t{2000}, std::int64_t{30}, &out), 0);
    EXPECT_EQ(out, d);
    // A negative margin moves the window later; one beyond the tick range finds nothing.
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{0}, std::int64_t{-20}, &out), 0);
    EXPECT_EQ(out, b);  // window 20 to 1939
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(std::int64_t{0}, INT64_MIN, &out), 1);
    EXPECT_EQ(out, nullptr);

    // n-th neighbour on the same string: other strings and notes without fingering are skipped.
    EXPECT_EQ(step.GetNextWrkEvnt(a, 1u, &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(step.GetNextWrkEvnt(a, 2u, &out), 0);
    EXPECT_EQ(out, e);
    EXPECT_EQ(step.GetNextWrkEvnt(a, 3u, &out), 1);
    EXPECT_EQ(step.GetNextWrkEvnt(a, 0u, &out), 1);
    EXPECT_EQ(step.GetPrevWrkEvnt(f, 1u, &out), 0);
    EXPECT_EQ(out, b);
    EXPECT_EQ(step.GetPrevWrkEvnt(d, 1u, &out), 1);  // d has no fingering: string 0, never matched

    // Next / previous note on the same string (no fingering counts as string 0).
    EXPECT_EQ(step.GetNextWrkEvnt(a, &out), 0);
    EXPECT_EQ(out, c);
    // Unlike the counted form, this one does compare string 0, but no earlier note lacks
    // fingering. The controller at time 0 was also made with string 0 and is not taken, because it
    // is not a note.
    EXPECT_EQ(step.GetPrevWrkEvnt(d, &out), 1);

    // Element forms resolve the event first.
    std::unique_ptr<CArticRulElm> cur(Ref(set.GetDataEvnt(), rul::kNavSelf));
    EXPECT_EQ(step.GetFirstMeasWrkEvnt(cur.get(), &out), 0);
    EXPECT_EQ(out, c);
    EXPECT_EQ(step.GetLastWrkEvnt(cur.get(), &out), 0);
    EXPECT_EQ(out, f);
    // A constant denotes no event, so the element form fails before any search and still nulls the
    // pointer.
    std::unique_ptr<CArticRulElm> bad(Num(1));
    EXPECT_EQ(step.GetNextWrkEvnt(bad.get(), 1u, &out), 1);
    EXPECT_EQ(out, nullptr);

    // Without a set the current-note queries fail.
    CArticSrchEvnt orphan(nullptr, 2);
    // The typed zero is needed: a plain 0 would also convert to the pointer overloads and make the
    // call ambiguous.
    EXPECT_EQ(orphan.GetFirstMeasWrkEvnt(std::int64_t{0}, &out), 1);
}
