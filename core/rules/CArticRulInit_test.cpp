/*
 * Checks how CArticRulInit turns the lines of an init unit into settings, tracks, blocks and
 * expression records, and what Load returns and reports when a line is faulty. The fixture swaps
 * in an argument lookup that knows one expression class, so expression lines are judged against
 * that class alone, and puts the former lookup back after each test. Three tests run from tables,
 * where each row loads its lines into a new unit and compares the outcome with the values beside
 * it. Messages gather in CArticErr rather than in the unit, so the fixture clears them before each
 * test.
 */
#include "rules/CArticRulInit.h"

#include "base/Cp932.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRulExpEvnt.h"
#include "testing/GetFormsCheck.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

// One expression class for the tests: a number, a text and an event-group position.
int InitExpInfo(const qv::ByteString& name, int* count, int* masks)
{
    // A non-zero result means the name is no expression class, and the outputs stay untouched. The
    // CArticExpNone lines below take this path.
    if (name != "CArticExpTest") return 1;
    *count = 3;
    // The masks stand in argument order: "Pg" fits the second argument but is refused as the
    // first.
    masks[0] = rul::kMaskNumIn;
    masks[1] = rul::kMaskTextIn;
    masks[2] = rul::kMaskEvntList;
    return 0;
}

struct InitUnit : ::testing::Test {
    CArticRulInit unit;
    // The lookup that was installed before the test; TearDown must hand it back, or later tests
    // would go on using InitExpInfo.
    rul::ExpArgmentInfoFn saved = nullptr;

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        saved = rul::SetExpArgmentInfo(&InitExpInfo);
    }
    void TearDown() override
    {
        rul::SetExpArgmentInfo(saved);
        CArticErr::Delete();
    }

    // Feeds the lines to the fixture's own unit in the order given, which matters because a
    // section line decides where the lines after it belong.
    int Load(std::initializer_list<const char*> lines)
    {
        qv::StringList list;
        for (const char* line : lines) list.AddTail(line);
        return unit.Load(list);
    }
};

} // namespace

TEST(InitUnitGetForms, TakeAnIndexOrANumberOnly)
{
    // These hold at compile time, so a getter that accepts another argument type stops the build
    // instead of failing a run.
    static_assert(qvtest::TakesIndexOrNoOnly<CArticRulInit, CArticRulInitTrk>());
    static_assert(qvtest::TakesIndexOrNoOnly<CArticRulInitTrk, CArticRulInitBlk>());
    static_assert(qvtest::TakesIndexOrNoOnly<CArticRulInitBlk, CArticRulExpEvnt>());
}

TEST_F(InitUnit, ReadsTheSettingsAndSections)
{
    // A bare "#init:" yields number 2, while the table in the next test shows "#init1:" yielding 1
    // and "#init3:" being refused.
    EXPECT_EQ(Load({"#init:", "#procNest:1", "#trk1:", "#blk0:", ";##PbProc:1", ";##TgMode:2", ";##InstNum:0"}), 0);
    EXPECT_EQ(unit.GetInitNo(), 2u);
    EXPECT_EQ(unit.GetProcNestFlag(), 1);
    EXPECT_EQ(unit.GetProcNest(), 1);
    EXPECT_EQ(unit.GetDirection(), 0);
    EXPECT_EQ(unit.GetPbProc(), 1);
    EXPECT_EQ(unit.GetTgMode(), 2);
    EXPECT_EQ(unit.GetInstNum(), 0);
    ASSERT_EQ(unit.GetCount(), 1);
    CArticRulInitTrk* trk = unit.Get(0);
    EXPECT_EQ(trk->GetTrkNo(), 1u);
    ASSERT_EQ(trk->GetCount(), 1);
    EXPECT_EQ(trk->Get(0)->GetBlkNo(), 0u);
    EXPECT_EQ(trk->Get(0)->GetCount(), 0);
    EXPECT_EQ(trk->GetPosTrk(), unit.GetHeadPos());
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(InitUnit, CommentSettingsAndNesting)
{
    struct Case {
        // Each list's backing array lives as long as the table because the rows are initialized in
        // place; a Case copied out of it would not keep the array alive.
        std::initializer_list<const char*> lines;
        int result;
        int pbProc, tgMode, instNum, nestFlag, nest, dir;
        std::uint32_t initNo;
    };
    // A refused line can still leave its mark: "#procNest:1,dir2" returns 1, yet the flag and the
    // nest value 1 stay set and only the direction remains 0. "#procNest:2" sets the flag alone.
    const Case cases[] = {
        // Blanks are removed before the prefix test; lower case does not count.
        {{"#init1:", "; # # P b P r o c : 0 ", ";##TgMode:7"}, 0, 0, 7, 0, 0, 0, 0, 1},
        {{"#init:", ";##pbproc:1", ";##InstNum:abc"}, 0, 5, 2, 0, 0, 0, 0, 2},
        {{"#init:", "#procNest:0, dir1"}, 0, 5, 2, 0, 1, 0, 1, 2},
        {{"#init:", "#procNest:"}, 0, 5, 2, 0, 1, 0, 0, 2},
        {{"#init:", "#procNest:2"}, 1, 5, 2, 0, 1, 0, 0, 2},
        {{"#init:", "#procNest:1,dir2"}, 1, 5, 2, 0, 1, 1, 0, 2},
        {{"#init3:"}, 1, 5, 2, 0, 0, 0, 0, 0xFFFFFFFF},
        {{"#init:", "#set:3"}, 1, 5, 2, 0, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.lines.begin());
        CArticRulInit fresh;
        // The comment settings keep the value of an earlier Load when a unit has none.
        qv::StringList first;
        // This is the 5 expected in every row but the first, whose own line replaces it with 0.
        // The lower-case "pbproc" does not replace it.
        first.AddTail(";##PbProc:5");
        fresh.Load(first);
        qv::StringList lines;
        for (const char* line : c.lines) lines.AddTail(line);
        EXPECT_EQ(fresh.Load(lines), c.result);
        EXPECT_EQ(fresh.GetPbProc(), c.pbProc);
        EXPECT_EQ(fresh.GetTgMode(), c.tgMode);
        EXPECT_EQ(fresh.GetInstNum(), c.instNum);
        EXPECT_EQ(fresh.GetProcNestFlag(), c.nestFlag);
        EXPECT_EQ(fresh.GetProcNest(), c.nest);
        EXPECT_EQ(fresh.GetDirection(), c.dir);
        EXPECT_EQ(fresh.GetInitNo(), c.initNo);
    }
}

TEST_F(InitUnit, SectionsNeedTheirParents)
{
    struct Case {
        std::initializer_list<const char*> lines;
        int result;
    };
    // Sections are looked up below the current parent, so the order of lines decides the result.
    // In the third row block 0 exists under track 1, but "#trk2:" has moved the current track on.
    const Case cases[] = {
        {{"#init:", "#blk0:"}, 1},                                                // block before any track
        {{"#init:", "#trk1:", "#exp1:CArticExpTest(1, \"a\", 0{})"}, 1},          // record before any block
        {{"#init:", "#trk1:", "#blk0:", "#trk2:", "#exp1:CArticExpTest(1, \"a\", 0{})"}, 1},  // track 2 has no block 0
        {{"#init:", "#trk1:", "#blk0:", "#exp1:CArticExpTest(1, \"a\", 0{})",
          "#exp1:CArticExpTest(2, \"b\", 0{})"}, 1},                              // record number used
        {{"#init:", "#trk:"}, 1},                                                 // section without number
        {{"#init:", "#trk1:", "#blk0:", "#trk1:", "#blk0:"}, 0},                  // sections reused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        CArticRulInit fresh;
        qv::StringList lines;
        for (const char* line : c.lines) lines.AddTail(line);
        EXPECT_EQ(fresh.Load(lines), c.result);
    }
}

TEST_F(InitUnit, ExpressionLinesTakeConstantsAndEmptyGroupsOnly)
{
    struct Case {
        const char* line;
        int result;
    };
    // A group is written as a count and its members in braces, and the two must agree: 0{} passes,
    // 1{} does not. A member is refused even when the count matches it, as in 1{_thisEvnt}.
    const Case cases[] = {
        {"#exp1:CArticExpTest( -1.5, \"Pg\", 0{})", 0},
        {"#exp1:CArticExpTest( _val1, \"Pg\", 0{})", 1},      // a variable
        {"#exp1:CArticExpTest( 1, \"Pg\", 1{_thisEvnt})", 1},  // a group member
        {"#exp1:CArticExpTest( 1, \"Pg\", 1{})", 1},           // an empty group counting 1
        {"#exp1:CArticExpTest( 1, 0{}, 0{})", 1},              // a group where a text goes
        {"#exp1:CArticExpTest( \"Pg\", \"Pg\", 0{})", 1},      // a text where a number goes
        {"#exp1:CArticExpTest( 1, \"Pg\")", 1},                // too few
        {"#exp1:CArticExpNone( 1)", 1},                         // not an expression class
        {"#exp1:", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CArticRulInit fresh;
        qv::StringList lines;
        for (const char* line : {"#init:", "#trk1:", "#blk0:"}) lines.AddTail(line);
        lines.AddTail(c.line);
        EXPECT_EQ(fresh.Load(lines), c.result);
        // Track 1 and block 0 come from the three good lines before the tested one, so both
        // lookups find a section even when Load returns 1.
        CArticRulInitBlk* blk = fresh.Get(0)->Get(0);
        EXPECT_EQ(blk->GetCount(), c.result == 0 ? 1 : 0);  // a faulty line adds no record
    }
}

TEST_F(InitUnit, SectionsListTheirExpressionLines)
{
    // Record 2 is written before record 1 to show that the listing follows the order of the lines,
    // not the record numbers. The text's second byte, 0x5C, has the value of an ASCII backslash
    // and must come through unchanged.
    ASSERT_EQ(Load({"#init:", "#trk1:", "#blk0:", "#exp2:CArticExpTest( 7, \"\x83\x5C\", 0{})",
                    "#exp1:CArticExpTest( -3, \"Pg\", 0{})", "#trk2:", "#blk4:"}),
              0);
    qv::StringList out;
    // GetStrList appends to the list, so one list collects both tracks.
    for (int i = 0; i < unit.GetCount(); ++i) EXPECT_EQ(unit.Get(i)->GetStrList(out), 0);
    std::vector<std::string> lines(out.begin(), out.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"TRK:1", "BLK:0", "CArticExpTest(7, \"\x83\x5C\", 0{})",
                                               "CArticExpTest(-3, \"Pg\", 0{})", "TRK:2", "BLK:4"}));
    // An unsigned argument selects by number and an int by index: number 1 is the first track
    // here, whereas index 1 would be track 2.
    CArticRulInitBlk* blk = unit.Get(std::uint32_t{1})->Get(std::uint32_t{0});
    EXPECT_EQ(blk->Get(std::uint32_t{1})->GetExpEvntName(), "CArticExpTest");
    EXPECT_EQ(blk->GetRulInit(), &unit);
    // The starting values differ from the expected 1 and 0, so the checks show that both outputs
    // were written.
    std::uint32_t trkNo = 0, blkNo = 9;
    EXPECT_EQ(blk->GetTrkNoBlkNo(&trkNo, &blkNo), 0);
    EXPECT_EQ(trkNo, 1u);
    EXPECT_EQ(blkNo, 0u);
    // Both arguments are indexes: the second track's first block has number 4. A missing block
    // gives 0, which is also a valid block number, so the result alone does not tell them apart.
    EXPECT_EQ(unit.GetBlkNo(1, 0), 4u);
    EXPECT_EQ(unit.GetBlkNo(1, 1), 0u);

    // A copy is deep: it outlives the source's sections.
    CArticRulInit copy;
    copy = unit;
    unit.Clear();
    qv::StringList again;
    ASSERT_EQ(copy.GetCount(), 2);
    copy.Get(0)->GetStrList(again);
    // The four lines are the track, its block and two expressions.
    EXPECT_EQ(again.GetCount(), 4);
    EXPECT_EQ(again.GetTail(), "CArticExpTest(-3, \"Pg\", 0{})");
    // The copied block must point to the copied track, not to the source's track, which Clear has
    // removed.
    EXPECT_EQ(copy.Get(0)->Get(0)->GetOwner(), copy.Get(0));
}

TEST_F(InitUnit, EveryFaultyLineIsReportedWithTheLineAsWritten)
{
    // A blank inside "#trk 1:" and a trailing comment are both accepted, which leaves three faulty
    // lines. Load carries on past each of them, so all three are reported in one run.
    EXPECT_EQ(Load({"#init:", "#trk 1:", "#blk0: ; comment", "#bad1:", "#procNest:2", "#exp1:CArticExpNone(1)"}), 1);
    qv::StringList msgs;
    ASSERT_EQ(CArticErr::GetMsgStrList(msgs), 0);
    std::vector<std::string> lines(msgs.begin(), msgs.end());
    // The literal is converted to CP932 because the messages are compared byte for byte in that
    // encoding.
    const std::string label = qv::Cp932::FromUtf8("行内容 = ");
    EXPECT_EQ(lines, (std::vector<std::string>{label + "#bad1:", label + "#procNest:2", label + "#exp1:CArticExpNone(1)"}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 6);  // an error record and a message line each
    qv::ByteString text, cls, func, detail;
    // Get yields the newest entry, here the message line of the last faulty line.
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(cls, "CArticRulInit");
    EXPECT_EQ(func, "Load");
    EXPECT_EQ(text, label + "#exp1:CArticExpNone(1)");  // the message line carries the detail
    EXPECT_EQ(detail, "");
}
