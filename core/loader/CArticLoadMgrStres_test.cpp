// Text forms of the note-anchored controller expressions: loading, printing, cloning.
#include "loader/CArticLoadMgr.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpStres.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpArgs.h"
#include "loader/CArticExpUtil.h"
#include "rules/CArticRul.h"
#include "testing/ExpLineTestFixture.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CExCursor.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Track 1 with note A at 0 and note B at 480, and a loader on the model.
class StresText : public qvtest::ExpLineTestFixture {
protected:
    // The base set-up runs first because b is added to trk1, which comes from the fixture, as do a
    // and its target text t.
    void SetUp() override
    {
        ExpLineTestFixture::SetUp();
        b = model.Note(trk1->Get(0), 480, 62, 240);
    }
    CArticWrkEvnt* b = nullptr;

    // The loader's answer for the line's arguments without an expression block.
    int LoadWithoutBlock(const qv::ByteString& cls, const qv::ByteString& args)
    {
        CExCursor text(args);
        // cls must be a registered class name, since the result of Find is dereferenced at once.
        // The arguments start behind the opening parenthesis, and the null pointer takes the place
        // of the block that would receive the expression.
        return CArticExpArgs(mgr, text).Load(*CArticExpUtil::Find(cls)->desc, 7, nullptr);
    }
};

// Each line is loaded and, when that works, printed again. The printed text shows which value each
// argument ended up with, so a passed-over or surplus argument becomes visible: "1:73" prints as
// "0, 73", and a 7 behind the last argument is gone.
TEST_F(StresText, ArgumentRules)
{
    // The field printed holds just the parameters, and it is not looked at when loads is false.
    struct Case {
        qv::ByteString text;
        bool loads;
        qv::ByteString printed;
    };
    const qv::ByteString rel2 = "CArticExpStresContCcNoteCreRel2(";
    const qv::ByteString crv = "CArticExpStresContCcNoteCrv(";
    // The numeric cases sit on both sides of a type's limit: 127 loads and 128 is refused for the
    // signed 8-bit Add, 65535 loads and 65536 is refused for the unsigned 16-bit Devide. An empty
    // last argument, as in "0,)", counts as 0 and is not refused.
    const Case cases[] = {
        {rel2 + t + ",1,73,-5,0,20)", true, t + ", 1, 73, -5, 0, 20"},
        {rel2 + t + ",1,73,-5,0,-128)", true, t + ", 1, 73, -5, 0, -128"},
        {rel2 + t + ",1,73,-5,0,127)", true, t + ", 1, 73, -5, 0, 127"},
        {rel2 + t + ",1,73,-5,0,128)", false, ""},
        {rel2 + t + ",1,73,-5,0,20x)", false, ""},
        {rel2 + t + ",1:73,-5,0,20)", true, t + ", 0, 73, -5, 0, 20"},  // Type passed over
        {rel2 + t + ",1,73,-5,0)", false, ""},                           // runs out after TimeR
        {rel2 + t + ",1,73,-5,0,20,7)", true, t + ", 1, 73, -5, 0, 20"},
        {rel2 + t + ",1,73,-5,0,)", true, t + ", 1, 73, -5, 0, 0"},
        {rel2 + "1" + t.substr(1) + ",1,300,-5,0,20)", false, ""},
        {"CArticExpStresContCcNoteCreAbs(0{},3,73,-5,81)", true, "0{}, 3, 73, -5, 81"},
        {"CArticExpStresContCcNoteCreAbs(" + t + ",3,200,-140,81)", true, t + ", 3, 200, -140, 81"},
        {"CArticExpStresContCcNoteCreAbs(" + t + ",3,300,-140,81)", false, ""},
        {"CArticExpStresContCcNoteCreAbs(" + t + ",3,73,70000,256)", false, ""},
        {"CArticExpStresContCcNoteCreAbs2(" + t + ",4,73,70000,-30,255)", true, t + ", 4, 73, 70000, -30, 255"},
        {"CArticExpStresContCcNoteCreRel(" + t + ",7,11,-5,-3)", true, t + ", 7, 11, -5, -3"},
        {crv + t + ",65,11,30,0,12,12,0,400)", true, t + ", 65, 11, 30, 0, 12, 12, 0, 400"},
        {crv + t + ",0,11,0,240,-32768,0,-8,65535)", true, t + ", 0, 11, 0, 240, -32768, 0, -8, 65535"},
        {crv + t + ",0,11,0,240,32768,0,-8,10)", false, ""},
        {crv + t + ",0,11,0,240,0,0,0,0)", false, ""},  // Devide 0
        {crv + t + ",0,11,0,240,0,0,0,65536)", false, ""},
        {crv + t + ",0,11,0,240,0,0,0)", false, ""},
    };
    for (const Case& c : cases) {
        CArticExpEvnt* evnt = ReadOne(c.text);
        EXPECT_EQ(evnt != nullptr, c.loads) << c.text;
        // A line that was rightly refused has no expression to print, and a wrong refusal was
        // already reported by the expectation above.
        if (!evnt) continue;
        // The class name and the "e7:" prefix are added here, so that a table row needs to spell
        // out the parameters alone.
        EXPECT_EQ(Printed(evnt), "e7:" + evnt->GetClassName() + "( " + c.printed + " )") << c.text;
    }
}

TEST_F(StresText, VelocityArgumentRules)
{
    // A target list is the number of its events, then the events in braces. This one uses the
    // spelling of the printer, so the same string serves as input and as expected output.
    const qv::ByteString t2 = "2{:w" + std::to_string(a->GetEvntNo()) + ",:w" + std::to_string(b->GetEvntNo()) + "}";
    const qv::ByteString abs = "CArticExpStresVeloNoteAbs(";
    const qv::ByteString timeAbs = "CArticExpStresVeloTimeAbs(";
    const qv::ByteString crv = "CArticExpStresVeloTimeRelCrv(";
    // Three outcomes are told apart: built, refused, and nothing built without a refusal. The last
    // one occurs for the curve class when its start or end is passed over because of a ":". The
    // classes with a single time refuse such a line instead.
    Check({
        {abs + t + ",100)", kBuilt, t + ", 100"},
        {abs + t + ",255)", kBuilt, t + ", 255"},
        {abs + t + ",256)", kRefused, ""},
        {abs + t + ",-1)", kRefused, ""},
        {abs + t + ",100x)", kRefused, ""},
        {abs + t2 + ",100,5)", kBuilt, t2 + ", 100"},
        {abs + t + ")", kBuilt, t + ", 0"},  // the Velo token is empty
        {"CArticExpStresVeloNoteRel(" + t + ",-128)", kBuilt, t + ", -128"},
        {"CArticExpStresVeloNoteRel(" + t + ",128)", kRefused, ""},
        {timeAbs + "0,2/1/0,100)", kBuilt, "0, 2/1/0, 100"},
        {timeAbs + "0,1920,100)", kRefused, ""},  // a position is required
        {timeAbs + "0,2/1/0:100)", kRefused, ""},  // passed over: no position
        {timeAbs + "300,2/1/0,100)", kRefused, ""},
        {timeAbs + "5,2/1/0,100)", kBuilt, "5, 2/1/0, 100"},
        {"CArticExpStresVeloTimeRel(1,3/2/1,-20)", kBuilt, "1, 3/2/1, -20"},
        {crv + "4," + t + ",2/1/0,3/1/0,0,40,0)", kBuilt, "4, " + t + ", 2/1/0, 3/1/0, 0, 40, 0"},
        {crv + "0," + t + ",2/1/0,960,0,40,0)", kBuilt, "0, " + t + ", 2/1/0, 960, 0, 40, 0"},
        {crv + "0," + t + ",2/1/0,3/,0,40,0)", kRefused, ""},  // "/" last: a width, not a number
        {crv + "0," + t + ",2/1/0,960,0,40)", kRefused, ""},   // runs out after EndAdd
        {crv + "0," + t + ",2/1/0:960,0,40,0,1)", kNothing, ""},
        {crv + "0," + t + ",2/1/0,960:0,40,0,1)", kNothing, ""},
    });
    // Without a block the curve class builds nothing and counts the line as read.
    EXPECT_EQ(LoadWithoutBlock("CArticExpStresVeloTimeRelCrv", "0," + t + ",2/1/0,960,0,40,0)"), 0);
    // The contrast to the curve class above: with the same null block this class answers 1, so the
    // caller sees a failure.
    EXPECT_EQ(LoadWithoutBlock("CArticExpStresVeloNoteAbs", t + ",100)"), 1);
}

// A start has to be a position, three numbers split by "/", while an end may also be a plain width
// such as 960. A "/" in the end decides which of the two is read, so "3/1" is taken as an
// incomplete position and refused.
TEST_F(StresText, TimeRangeArgumentRules)
{
    const qv::ByteString abs = "CArticExpStresContCcTimeAbs(";
    const qv::ByteString fix = "CArticExpStresContCcTimeRelFix(";
    const qv::ByteString area = "CArticExpStresContCcTimeRelAreaFix(";
    const qv::ByteString crv = "CArticExpStresContCcTimeRelCrv(";
    // The classes differ at the end of the line. The Abs form ignores a surplus ",5", whereas
    // RelFix refuses it but accepts a line that stops without its closing parenthesis. For the
    // curve, the width may reach 2147483647 but not be negative.
    Check({
        {abs + "0,2/1/0,11,100)", kBuilt, "0, 2/1/0, 11, 100"},
        {abs + "0,1920,11,100)", kRefused, ""},  // a position is required
        {abs + "0,2/1/0,11,100,5)", kBuilt, "0, 2/1/0, 11, 100"},
        {abs + "0,2/1/0:11,100)", kRefused, ""},  // the start passed over
        {abs + "0,2/1/0,300,100)", kRefused, ""},
        {fix + "0,2/1/0,11,10)", kBuilt, "0, 2/1/0, 11, 10"},
        {fix + "0,2/1/0,11,10,5)", kRefused, ""},  // the closing check
        {fix + "0,2/1/0,11,-128", kBuilt, "0, 2/1/0, 11, -128"},
        {area + "0,2/1/0,3/1/0,11,50,0)", kBuilt, "0, 2/1/0, 3/1/0, 11, 50, 0"},
        {area + "0,2/1/0,960,11,50,0)", kBuilt, "0, 2/1/0, 960, 11, 50, 0"},
        {area + "0,2/1/0,3/1/0:11,50,0)", kNothing, ""},
        {area + "0,2/1/0,3/,11,50,0)", kRefused, ""},  // a width with "/" after it
        {area + "0,2/1/0,/3/1/0,11,50,0)", kBuilt, "0, 2/1/0, 3/1/0, 11, 50, 0"},
        {area + "0,2/1/0,3/1,11,50,0)", kRefused, ""},  // a position of two numbers
        {area + "0,2/1/0,960,11,65535,-128)", kBuilt, "0, 2/1/0, 960, 11, 65535, -128"},
        {crv + "0,2/1/0,3/1/0,11,0,40,0,10)", kBuilt, "0, 2/1/0, 3/1/0, 11, 0, 40, 0, 10"},
        {crv + "0,2/1/0,960,11,0,40,0,10)", kBuilt, "0, 2/1/0, 960, 11, 0, 40, 0, 10"},
        {crv + "0,2/1/0,960,11,0,40,0,0)", kRefused, ""},  // Devide 0
        {crv + "0,1/1/0,2147483647,11,0,40,0,1)", kBuilt, "0, 1/1/0, 2147483647, 11, 0, 40, 0, 1"},
        {crv + "0,1/1/0,-1,11,0,40,0,1)", kRefused, ""},
    });
    // Without a block: refused, also when the end is passed over.
    EXPECT_EQ(LoadWithoutBlock("CArticExpStresContCcTimeRelAreaFix", "0,2/1/0,3/1/0:11,50,0)"), 1);
}

// In the four Pack classes the target list is followed by five numbers. The last is 0 to 255 in
// the Abs forms and -128 to 127 in the Rel forms, which is why 255 builds in one and -129 is
// refused in the other.
TEST_F(StresText, PackAndOriginalCurveArgumentRules)
{
    const qv::ByteString nrpn = "CArticExpPackNrpnNoteCreAbs(";
    const qv::ByteString rel = "CArticExpPackRpnNoteCreRel(";
    // In the row with "3:1" the 3 is dropped, the 1 becomes the second number and the surplus 9 is
    // ignored, so the printed line begins its numbers with 0, 1.
    Check({
        {nrpn + t + ",0,1,8,0,70)", kBuilt, t + ", 0, 1, 8, 0, 70"},
        {nrpn + t + ",0,1,8,-2147483648,255)", kBuilt, t + ", 0, 1, 8, -2147483648, 255"},
        {nrpn + t + ",0,1,8,0,256)", kRefused, ""},
        {nrpn + t + ",0,256,8,0,70)", kRefused, ""},
        {nrpn + t + ",0,1,8,0)", kRefused, ""},
        {nrpn + t + ",3:1,8,0,70,9)", kBuilt, t + ", 0, 1, 8, 0, 70"},  // Type passed over
        {rel + t + ",7,0,0,-240,-128)", kBuilt, t + ", 7, 0, 0, -240, -128"},
        {rel + t + ",7,0,0,-240,-129)", kRefused, ""},
        {"CArticExpPackNrpnNoteCreRel(" + t + ",1,2,3,4,5)", kBuilt, t + ", 1, 2, 3, 4, 5"},
        {"CArticExpPackRpnNoteCreAbs(0{},1,0,0,4,12)", kBuilt, "0{}, 1, 0, 0, 4, 12"},
        {"CArticExpOrgContCc(" + t + ",32,-240,480,7,10,100)", kBuilt, t + ", 32, -240, 480, 7, 10, 100"},
        {"CArticExpOrgContCc(" + t + ",32,-240,480,7,65535,65535)", kBuilt, t + ", 32, -240, 480, 7, 65535, 65535"},
        {"CArticExpOrgContCc(" + t + ",32,-240,480,7,65536,100)", kRefused, ""},
        {"CArticExpOrgContCc(" + t + ",32,-240,480,7,10)", kRefused, ""},
    });
}

// Covers the way back: expressions made directly, not from text, must print lines that the loader
// accepts. Many values are the limits of their types, where a printer or reader of the wrong width
// or sign would show.
TEST_F(StresText, PrintedLinesReadBackAndClonesPrintTheSame)
{
    CArticExp src;
    CArticExpBlk* blk = NewBlk(src);
    // Two targets, so that the separator inside the list is exercised too. a goes in first, which
    // the check on the head of the cloned list relies on.
    CArticExpStres::EvntList both;
    both.AddTail(a);
    both.AddTail(b);
    blk->AddTail(new CArticExpStresContCcNoteCreAbs(blk, 1, &both, 3, 73, -5, 81));
    // The lowest 32-bit value is written as a subtraction because the literal 2147483648 does not
    // fit in a 32-bit int.
    blk->AddTail(new CArticExpStresContCcNoteCreAbs2(blk, 2, &both, 255, 7, -2147483647 - 1, 2147483647, 0));
    blk->AddTail(new CArticExpStresContCcNoteCreRel(blk, 3, &both, 0, 10, 1, -128));
    blk->AddTail(new CArticExpStresContCcNoteCreRel2(blk, 4, &both, 1, 11, -5, 30, 127));
    blk->AddTail(new CArticExpStresContCcNoteCrv(blk, 5, &both, 65, 11, 30, 0, -32768, 32767, -128, 65535));
    ExpectReadBack(src);
    // One expression for each of the five added above, so no printed line was lost on reading.
    EXPECT_EQ(exp.GetEvntNum(), 5u);
    ExpectClonesPrintTheSame(blk, [&](CArticExpEvnt&, CArticExpEvnt& clone) {
        // The clone must point at the very same event a, not at a copy of it. The unchecked cast
        // holds because blk was filled with CArticExpStres classes alone.
        EXPECT_EQ(static_cast<CArticExpStres&>(clone).GetWrkEvntList()->GetHead(), a);
    });
}

TEST_F(StresText, AHugeCurveLineFailsInStageOneWithTheCurveStepsReport)
{
    // The loader checks one argument at a time, and each is within its range here: the end is the
    // highest 32-bit value and Devide is 1, not 0. The line therefore loads, and the combination
    // has to fail during conversion.
    CArticExpEvnt* evnt = ReadOne("CArticExpStresContCcNoteCrv(" + t + ",0,11,0,2147483647,0,10,0,1)");
    ASSERT_NE(evnt, nullptr);
    // Empties the reports, so that the messages examined below stem from the conversion.
    CArticErr::Clear();
    CArticWrkUtil::SetExpEvnt(evnt);
    EXPECT_EQ(evnt->ConvToWrk(), 1);
    const qv::ByteString all = CArticErr::GetErrDlg()->GetAllMsg();
    // The report has to come from the shared curve helper and name its function. The message of
    // the expression itself must be absent, so that one failure is not reported twice.
    EXPECT_NE(all.find(qv::txt::kWrkUtilCcCrvMsg), qv::ByteString::npos);
    EXPECT_NE(all.find("CArticWrkUtil::CreContCcCrv"), qv::ByteString::npos);
    EXPECT_EQ(all.find(qv::txt::kExpStresCcCrvMsg), qv::ByteString::npos);
    int changes = 0;
    // The comparison binds tighter than +=, so each controller event adds 1. A total of 0 shows
    // that the failed curve left no part of itself in the track.
    for (CArticWrkEvnt* e : qvtest::Events(trk1->Get(0))) changes += e->GetStatus() == 0xB0;
    EXPECT_EQ(changes, 0);
}

} // namespace
