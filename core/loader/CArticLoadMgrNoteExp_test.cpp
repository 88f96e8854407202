// Text forms of the duration, key-shift, time, turn, trill and stop expressions: the argument
// rules of their lines.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpArrayStop.h"
#include "expr/CArticExpArrayTrill.h"
#include "expr/CArticExpDur.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Colon() counts on t starting with the two characters "1{": substr(2) cuts them off and "1:"
// takes their place, so the bracket is the only difference from a valid list.
class NoteExpText : public qvtest::ExpLineTestFixture {
protected:
    // The target list with its count followed by ":" instead of "{".
    qv::ByteString Colon() const { return "1:" + t.substr(2); }
};

TEST_F(NoteExpText, DurationAndKeyShiftLinesAreClosed)
{
    // For the key shift, DurAbs, DurRel and DurRel2 a further argument or text after the ")"
    // refuses the line, though DurAbs accepts a line that simply ends after its number. DurBp
    // reads "480)80" as two arguments. DurAll instead passes over what has no comma behind it: in
    // "3/1/0)5/1/0,240,80" the first position stays 1/1/0 and 5/1/0 goes to the second.
    Check({
        {"CArticExpKeySft(" + t + ",-12)", kBuilt, t + ", -12"},
        {"CArticExpKeySft(" + t + ",128)", kRefused},
        {"CArticExpKeySft(" + t + ",-129)", kRefused},
        {"CArticExpKeySft(" + t + ",5,1)", kRefused},
        {"CArticExpDurAbs(" + t + ",0)", kBuilt, t + ", 0"},
        {"CArticExpDurAbs(" + t + ",2147483647", kBuilt, t + ", 2147483647"},
        {"CArticExpDurAbs(" + t + ",-1)", kRefused},
        {"CArticExpDurAbs(" + t + ",5,6)", kRefused},
        {"CArticExpDurAbs(" + t + ",5))", kRefused},
        {"CArticExpDurRel(" + t + ",65535)", kBuilt, t + ", 65535"},
        {"CArticExpDurRel(" + t + ",65536)", kRefused},
        {"CArticExpDurRel2(" + t + ",-2147483648)", kBuilt, t + ", -2147483648"},
        {"CArticExpDurRel2(" + t + ",1)2", kRefused},
        // Every argument of these is read whatever follows it.
        {"CArticExpDurBp(" + t + ",480)80)", kBuilt, t + ", 480, 80"},
        {"CArticExpDurBp(" + t + ",480,80,1)", kRefused},
        {"CArticExpDurAll(3/1/0,5/1/0,240,80)", kBuilt, "3/1/0, 5/1/0, 240, 80"},
        // DurAll takes an argument only before a ",": BeatUnit keeps 480.
        {"CArticExpDurAll(3/1/0,5/1/0,240:80)", kBuilt, "3/1/0, 5/1/0, 480, 80"},
        {"CArticExpDurAll(3/1/0)5/1/0,240,80)", kBuilt, "1/1/0, 5/1/0, 240, 80"},
        {"CArticExpDurAll(3/1,5/1/0,240,80)", kRefused},
        {"CArticExpDurAll(3/1/0,5/1/0,240,80,1)", kRefused},
        {"CArticExpKeySft(" + Colon() + ",3)", kRefused},
        {"CArticExpDurAbs(" + Colon() + ",3)", kRefused},
        {"CArticExpDurRel(" + Colon() + ",3)", kRefused},
        {"CArticExpDurRel2(" + Colon() + ",3)", kRefused},
        {"CArticExpDurBp(" + Colon() + ",3,4)", kRefused},
    });
    // The field is read directly here: 240 is dropped because of the ":" behind it, so the beat
    // unit stays 480 and 80 goes to the next argument.
    auto* all = static_cast<CArticExpDurAll*>(ReadOne("CArticExpDurAll(3/1/0,5/1/0,240:80)"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->GetBeatUnit(), 480u);
}

TEST_F(NoteExpText, TimeLines)
{
    // These lines tolerate more than the duration lines do: a surplus number is ignored, as the 5
    // after -30 shows. In the swing line "1,480:2,1,320,7" the 480 is passed over and its argument
    // stays 0, then 2, 1 and 320 fill the rest and 7 is left unread. A target list without its "{"
    // is still refused.
    Check({
        // The benchmark script's line once the rule engine has filled it in.
        {"CArticExpTimeSft(" + t + ",-30)", kBuilt, t + ", -30"},
        {"CArticExpTimeSft(" + t + ",-30,5)", kBuilt, t + ", -30"},
        {"CArticExpTimeSft(" + Colon() + ",-30)", kRefused},
        {"CArticExpTimeSft2(" + t + ",-30)1)", kBuilt, t + ", -30, 1"},
        {"CArticExpTimeSft2(" + t + ",-30)", kRefused},
        {"CArticExpTimeSwing(" + t + ",1,480,2,1,320)", kBuilt, t + ", 1, 480, 2, 1, 320"},
        {"CArticExpTimeSwing(" + t + ",1,480,256,1,320)", kRefused},
        {"CArticExpTimeSwing(" + t + ",1,480:2,1,320,7)", kBuilt, t + ", 1, 0, 2, 1, 320"},
        {"CArticExpTimeSwing(" + Colon() + ",1,480,2,1,320)", kRefused},
        {"CArticExpTimeWaltz(" + t + ",1,1440,3,1,400,2,900)", kBuilt, t + ", 1, 1440, 3, 1, 400, 2, 900"},
        {"CArticExpTimeWaltz(" + t + ",1,1440,3,1,400,2,-1)", kRefused},
    });
}

TEST_F(NoteExpText, ArrayLinesTakeArgumentsBeforeACommaOnly)
{
    const qv::ByteString trill2 = "CArticExpArrayTrill2(";
    // The "5:1" row carries nine numbers for eight arguments. The 5 is passed over, so 60, 1, -1,
    // 2, 2, 120 and 6 fill the other seven and 180 stays unread. Without a spare number such a
    // shift leaves the last argument empty, and the line is refused. In the UsrStop rows a ")" in
    // place of a comma after the name or a position also ends in a refusal.
    Check({
        {trill2 + t + ",60,0,1,-1,2,120,6,180)", kBuilt, t + ", 60, 0, 1, -1, 2, 120, 6, 180"},
        // Temp followed by ":" keeps 0; the next token is UpShift.
        {trill2 + t + ",60,5:1,-1,2,2,120,6,180)", kBuilt, t + ", 60, 0, 1, -1, 2, 2, 120, 6"},
        {trill2 + t + ",60,0,1,-1,2,120,6)", kRefused},
        {trill2 + t + ",-60,0,1,-1,2,120,6,180)", kRefused},
        {"CArticExpArrayTrill1(" + t + ",60,2,1,2,120,6,180)", kBuilt, t + ", 60, 2, 1, 2, 120, 6, 180"},
        {"CArticExpArrayTrill1(" + t + ",60,2,1,2,120,6,-180)", kRefused},
        {"CArticExpArrayTurn1(" + t + ",0,2,-1)", kBuilt, t + ", 0, 2, -1"},
        {"CArticExpArrayTurn3(" + t + ",256,2,-1)", kRefused},
        {"CArticExpArrayTurn5(" + t + ",1,0,1,-1)", kBuilt, t + ", 1, 0, 1, -1"},
        {"CArticExpArrayTurn6(" + t + ",1,0,1)", kRefused},
        {"CArticExpArrayStop(" + t + ",-1,30,60)", kBuilt, t + ", -1, 30, 60"},
        {"CArticExpArrayStop(" + t + ",1,-30,60)", kRefused},
        {"CArticExpArrayUsrStop(" + t + ",\"Pizz\",1,2/1/0,3/1/0,1,30,60)", kBuilt,
         t + ", \"Pizz\", 1, 2/1/0, 3/1/0, 1, 30, 60"},
        // Every double quote goes; a colon belongs to the text.
        {"CArticExpArrayUsrStop(" + t + ",Pi\"z:z,1,2/1/0,3/1/0,1,30,60)", kBuilt,
         t + ", \"Piz:z\", 1, 2/1/0, 3/1/0, 1, 30, 60"},
        {"CArticExpArrayUsrStop(" + t + ",\"Pizz\")1,2/1/0,3/1/0,1,30,60)", kRefused},
        {"CArticExpArrayUsrStop(" + t + ",\"Pizz\",1,2/1/0)3/1/0,1,30,60)", kRefused},
        {"CArticExpArrayUsrStop(" + t + ",\"Pizz\",1,2/1/0,3/1/0,1,30,-60)", kRefused},
    });
    // The same line is read again to test the fields themselves: Temp must have kept 0, and the 1
    // behind the colon must have gone to UpShift.
    auto* trill = static_cast<CArticExpArrayTrill2*>(ReadOne(trill2 + t + ",60,5:1,-1,2,2,120,6,180)"));
    ASSERT_NE(trill, nullptr);
    EXPECT_EQ(trill->GetTemp(), 0);
    EXPECT_EQ(trill->GetUpShift(), 1);
    EXPECT_EQ(trill->GetTrillNote(), 1);
}

} // namespace
