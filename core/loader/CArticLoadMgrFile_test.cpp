// Text forms of the template-file expressions: the argument rules of their lines.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpFileSmfContCc.h"
#include "expr/CArticExpFileSmfContPb.h"
#include "loader/CArticExpUtil.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class FileText : public qvtest::ExpLineTestFixture {
protected:
    // dynamic_cast turns a null result and an expression of another class alike into null, so
    // "(refused)" stands for both and a test that expects it cannot tell them apart.
    qv::ByteString Name(const qv::ByteString& text)
    {
        auto* evnt = dynamic_cast<CArticExpFile*>(ReadOne(text));
        return evnt ? evnt->GetFileName() : qv::ByteString("(refused)");
    }
};

TEST_F(FileText, TheScriptLineReadsBackToItsValues)
{
    // Written without the spaces that the printed form has around its arguments, so the last check
    // compares text made anew from the values, not an echo of the input.
    const qv::ByteString text = "e12:CArticExpFileSmfContCc3(" + t + ",\"GlisDn.mid\",40,120,240,11,70,4)";
    CArticExpBlk* blk = NewBlk(exp);
    CExString line(text);
    CArticExpTrk* curTrk = exp.Get(0);
    CArticExpBlk* curBlk = blk;
    // The call gets the addresses of the current track and block, so it can move them; the checks
    // below look in blk itself, where the event must have landed. ASSERT ends the test before
    // Get(0) is used on an empty block.
    ASSERT_EQ(mgr.LoadExpEvnt(line, &curTrk, &curBlk), 0);
    ASSERT_EQ(blk->GetCount(), 1);
    auto* cc3 = dynamic_cast<CArticExpFileSmfContCc3*>(blk->Get(0));
    ASSERT_NE(cc3, nullptr);
    EXPECT_EQ(cc3->GetEvntNo(), 12u);
    EXPECT_EQ(cc3->GetFileName(), "GlisDn.mid");
    // The six values all differ, so two arguments stored in each other's place would fail here.
    EXPECT_EQ(std::tuple(cc3->GetType(), cc3->GetStart(), cc3->GetEnd(), cc3->GetContNo(), cc3->GetMag(),
                         cc3->GetReso()),
              std::tuple(40, 120, 240, 11, 70, 4));
    ASSERT_EQ(cc3->GetWrkEvntList()->GetCount(), 1);
    EXPECT_EQ(cc3->GetWrkEvntList()->GetHead(), a);
    EXPECT_EQ(Printed(cc3), "e12:CArticExpFileSmfContCc3( " + t + ", \"GlisDn.mid\", 40, 120, 240, 11, 70, 4 )");
}

TEST_F(FileText, FileNamesAreReadWithinTheirToken)
{
    const qv::ByteString pb2 = "CArticExpFileSmfContPb2(" + t + ",";
    struct Case {
        qv::ByteString arg;
        qv::ByteString name;
    };
    // Only the name token varies; the rest of the line is fixed. Quotes are optional and not part
    // of the name, and an empty pair gives an empty name. In the last row a ")" stands between the
    // closing quote and the comma, which refuses the whole line instead of being dropped.
    for (const Case& c : std::vector<Case>{
             {"\"GlisDn.mid\"", "GlisDn.mid"},
             {"GlisDn.mid", "GlisDn.mid"},
             {"\"\"", ""},
             {"c:\\lib\\x.mid", "c:\\lib\\x.mid"},
             {"sub/x.mid", "sub/x.mid"},
             // A half-width katakana byte is a whole character: nothing after the token joins it.
             {"\"ab\xB1\"", "ab\xB1"},
             {"ab\xB1", "ab\xB1"},
             // A double-byte character keeps its second byte.
             {"\"\x83\x41.mid\"", "\x83\x41.mid"},
             {"\"x.mid\")", "(refused)"},
         })
        EXPECT_EQ(Name(pb2 + c.arg + ",2,-10,100,100)"), c.name) << c.arg;
    // Each of the ten classes reads its name so.
    for (const char* line : {"CArticExpFileSmfContCc(%,ab\xB1,0,2/1/0,960,11,100)",
                             "CArticExpFileSmfContCc2(%,ab\xB1,0,0,10,11,100)",
                             "CArticExpFileSmfContCc3(%,ab\xB1,0,0,10,11,100,1)",
                             "CArticExpFileSmfContPb(%,ab\xB1,0,2/1/0,960,100)",
                             "CArticExpFileSmfContPb3(%,ab\xB1,0,0,10,100,1)",
                             "CArticExpFileSmfContPb4(%,ab\xB1,0,0,10,100,100,1)",
                             "CArticExpFileSmfContPbEg(%,ab\xB1,0,0,10,100,0,0,100,1)",
                             "CArticExpFileSmfContPbEg2(%,ab\xB1,0,0,10,100,0,0,100,0,1)",
                             "CArticExpFileSmfFree(ab\xB1,2/1/0)"}) {
        // A copy is needed because "%" is replaced by the target list text t. The
        // CArticExpFileSmfFree line has no targets and so no "%", hence the npos test.
        // CArticExpFileSmfContPb2 is not in the list since the table above already runs it.
        qv::ByteString text = line;
        if (const std::size_t at = text.find('%'); at != qv::ByteString::npos) text.replace(at, 1, t);
        EXPECT_EQ(Name(text), "ab\xB1") << line;
    }
}

TEST_F(FileText, WindowArgumentsOfTheMeasureForms)
{
    const qv::ByteString cc = "CArticExpFileSmfContCc(" + t + ",\"a.mid\",1,";
    const qv::ByteString pb = "CArticExpFileSmfContPb(" + t + ",\"a.mid\",1,";
    // The window start must be a three-number position, while the end may be a position or a plain
    // width. A width of 2147483648 is cut to 2147483647, the largest signed 32-bit value, but -1
    // is refused. The last number of the pb lines is held to 16 bits: 65535 builds, 65536 does
    // not.
    Check({
        {cc + "1/1/0,2/1/0,11,100)", kBuilt, t + ", \"a.mid\", 1, 1/1/0, 2/1/0, 11, 100"},
        {cc + "1/1/0,960,11,100)", kBuilt, t + ", \"a.mid\", 1, 1/1/0, 960, 11, 100"},
        // Nothing after the first "/": a width, which must be a number.
        {cc + "1/1/0,960/,11,100)", kRefused},
        {cc + "1/1/0,-1,11,100)", kRefused},
        {cc + "1/1/0,2147483648,11,100)", kBuilt, t + ", \"a.mid\", 1, 1/1/0, 2147483647, 11, 100"},
        {cc + "960,2/1/0,11,100)", kRefused},
        {cc + "1/1,2/1/0,11,100)", kRefused},
        // A start position passed over refuses the line; an end passed over builds nothing.
        {cc + "1/1/0)2/1/0,11,100)", kRefused},
        {cc + "1/1/0,2/1/0)11,100)", kNothing},
        {pb + "1/1/0)2/1/0,100)", kRefused},
        {pb + "1/1/0,2/1/0)100)", kNothing},
        {pb + "3/2/1,480,65535)", kBuilt, t + ", \"a.mid\", 1, 3/2/1, 480, 65535"},
        {pb + "3/2/1,480,65536)", kRefused},
        // The offsets of the note forms take any 32-bit number; the Type is a byte.
        {"CArticExpFileSmfContCc2(" + t + ",a.mid,255,-10,2147483647,11,0)", kBuilt,
         t + ", \"a.mid\", 255, -10, 2147483647, 11, 0"},
        {"CArticExpFileSmfContCc2(" + t + ",a.mid,256,-10,100,11,0)", kRefused},
        {"CArticExpFileSmfContPbEg(" + t + ",a.mid,22,0,480,100,-1,0,100,1)", kRefused},
        {"CArticExpFileSmfFree(a.mid,3/1)", kRefused},
    });
}

TEST_F(FileText, RegistryRowsAskForTextVariablesWhereAPositionGoes)
{
    int count = 0;
    int masks[CArticExpUtil::kMaxArg] = {};
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo("CArticExpFileSmfContCc", &count, masks), 0);
    EXPECT_EQ(count, 7);
    // The literal 7 fixes the length of this comparison whatever count came back, since the EXPECT
    // above does not stop the test.
    EXPECT_EQ(std::vector<int>(masks, masks + 7), (std::vector<int>{17024, 34, 4117, 32, 32, 4117, 4117}));
    ASSERT_EQ(CArticExpUtil::GetArgmentInfo("CArticExpFileSmfFree", &count, masks), 0);
    // The array is reused and may still hold values of the first call further on, so count bounds
    // the copy. A count other than 2 fails by length.
    EXPECT_EQ(std::vector<int>(masks, masks + count), (std::vector<int>{34, 34}));
}

} // namespace
