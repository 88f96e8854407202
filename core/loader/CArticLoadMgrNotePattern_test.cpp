// Text forms of the note-pattern expressions: the trills' three names, the range tests of their
// numbers and the lines built from them.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpFileSmfNote.h"
#include "expr/CArticExpFileSmfNoteTril.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using NotePatternText = qvtest::ExpLineTestFixture;

TEST_F(NotePatternText, TheUnsupportedTrillKeepsItsThreeNamesInOrder)
{
    // The middle name is given without quotes and the last one holds a byte outside ASCII. Both
    // must come through unchanged, and printing puts quotes around all three names.
    auto* trill = dynamic_cast<CArticExpFileSmfNoteTril2*>(
        ReadOne("CArticExpFileSmfNoteTril2(" + t + ",\"front.mid\",body.mid,\"back\xB1.mid\",960,120,60,1,2,3,-1,2,-3)"));
    ASSERT_NE(trill, nullptr);
    EXPECT_EQ(std::tuple(trill->GetFrontFileName(), trill->GetFileName(), trill->GetBackFileName()),
              std::tuple(qv::ByteString("front.mid"), qv::ByteString("body.mid"), qv::ByteString("back\xB1.mid")));
    // Nearly all the numbers differ, so two swapped arguments would show up in this comparison.
    EXPECT_EQ(std::tuple(trill->GetTime(), trill->GetFrontTime(), trill->GetBackTime(), trill->GetFrontType(),
                         trill->GetType(), trill->GetBackType(), trill->GetTemp(), trill->GetUpShift(),
                         trill->GetDownShift()),
              std::tuple(960u, 120u, 60u, 1, 2, 3, -1, 2, -3));
    const qv::ByteString printed = Printed(trill);
    EXPECT_EQ(printed, "e7:CArticExpFileSmfNoteTril2( " + t +
                           ", \"front.mid\", \"body.mid\", \"back\xB1.mid\", 960, 120, 60, 1, 2, 3, -1, 2, -3 )");
    CExString again(printed.substr(3));  // without "e7:"
    // Printed lines have blanks after the bracket and the commas, while the lines handed to
    // ReadOne in these tests have none, so the blanks are removed first.
    again.RemoveBlank();
    auto* back = dynamic_cast<CArticExpFileSmfNoteTril2*>(ReadOne(again));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Printed(back), printed);
}

TEST_F(NotePatternText, NumbersAreRangeTestedAndNamesNeedTheirComma)
{
    struct Case {
        qv::ByteString line;
        bool built;
    };
    // The first row sits on the accepted limits: 2147483647 for the time and -128 to 127 for the
    // shifts. The refused rows step just outside a limit, or end before all arguments are given.
    // Text after the closing bracket does not matter.
    const std::vector<Case> cases = {
        {"CArticExpFileSmfNoteMord2(" + t + ",m.mid,2147483647,-128,127,-128)", true},
        {"CArticExpFileSmfNoteMord2(" + t + ",m.mid,-1,0,0,0)", false},   // Time -1
        {"CArticExpFileSmfNoteMord2(" + t + ",m.mid,480,128,0,0)", false},  // Temp 128
        {"CArticExpFileSmfNoteMord2(" + t + ",m.mid,480,0,0,-129)", false},
        {"CArticExpFileSmfNoteGlis1(" + t + ",g.mid,-1)", false},
        {"CArticExpFileSmfNoteGlis1(" + t + ",g.mid)", false},  // a name followed by ")"
        {"CArticExpFileSmfNoteArpg(" + t + ",a.mid,480)trailing", true},
        {"CArticExpFileSmfNoteTril3(" + t + ",f.mid,b.mid,k.mid,960,120,120,0,0,128)", false},
        {"CArticExpFileSmfNoteTril3(" + t + ",f.mid,b.mid)", false},
        {"CArticExpFileSmfNoteTril2(" + t + ",f.mid,b.mid,k.mid,960,120,120,256,0,0,0,0,0)", false},
    };
    for (const Case& c : cases) {
        // Without this, a message left by an earlier refused line would be counted against the
        // next one.
        CArticErr::Clear();
        EXPECT_EQ(ReadOne(c.line) != nullptr, c.built) << c.line;
        // A refusal must be reported as well as return null, and a built line must leave no
        // message.
        EXPECT_EQ(CArticErr::GetMsgCount() > 0, !c.built) << c.line;
    }
}

} // namespace
