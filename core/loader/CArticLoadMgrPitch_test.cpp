// Text forms of the pitch curve and slide expressions: the argument rules of their lines.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpPitch.h"
#include "expr/CArticExpTrk.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class PitchText : public qvtest::ExpLineTestFixture {};

TEST_F(PitchText, NoteAnchoredArgumentRules)
{
    const qv::ByteString crv2 = "CArticExpPitchCrv2(";
    Check({
        {crv2 + t + ",1,0,20,100,100,0,100)", kBuilt, t + ", 1, 0, 20, 100, 100, 0, 100"},
        // Text after ")" is not read.
        {crv2 + t + ",1,0,20,100,100,0,100)abc,9", kBuilt, t + ", 1, 0, 20, 100, 100, 0, 100"},
        // Type followed by ")" is passed over: the numbers move up one argument.
        {crv2 + t + ",30)0,1,0,0,3,20,9)", kBuilt, t + ", 0, 0, 1, 0, 0, 3, 20"},
        {crv2 + t + ",1,-2147483648,2147483647,-32768,32767,-128,65535)", kBuilt,
         t + ", 1, -2147483648, 2147483647, -32768, 32767, -128, 65535"},
        {crv2 + t + ",1,0,20,100,100,0,65536)", kRefused},
        {crv2 + t + ",1,0,20,100,100,128,100)", kRefused},
        {crv2 + t + ",1,0,20,40000,100,0,100)", kRefused},
        {crv2 + t + ",256,0,20,100,100,0,100)", kRefused},
        {crv2 + t + ",1,0,20,100,100,0)", kRefused},
        {"CArticExpPitchSlide(" + t + ",9,20,200,-100,0,-3,0)", kBuilt, t + ", 9, 20, 200, -100, 0, -3, 0"},
        {"CArticExpPitchSlide2(" + t + ",5,0,120,-80,0,-3,1)", kBuilt, t + ", 5, 0, 120, -80, 0, -3, 1"},
        {"CArticExpPitchSlide2(" + t + ",5,0,120,-80,0,-3,65536)", kRefused},
        // The third argument: a position when it holds a "/", else a width.
        {"CArticExpPitchCrv(4,2/1/0,3/1/0,100,0,0,10)", kBuilt, "4, 2/1/0, 3/1/0, 100, 0, 0, 10"},
        {"CArticExpPitchCrv(4,2/1/0,480,100,0,0,10)", kBuilt, "4, 2/1/0, 480, 100, 0, 0, 10"},
        {"CArticExpPitchCrv(4,2/1/0,2/1,100,0,0,10)", kRefused},
        {"CArticExpPitchCrv(4,2/1,480,100,0,0,10)", kRefused},
        {"CArticExpPitchCrv(4,2/1/0)480,100,0,0,10)", kRefused},  // no start position
    });
    EXPECT_EQ(ReadOne("CArticExpPitchCrv(4,2/1/0,480,100,0,0,10)")->GetEvntType(), 2);
    EXPECT_EQ(ReadOne("CArticExpPitchCrv(4,2/1/0,3/1/0,100,0,0,10)")->GetEvntType(), 1);

    // A passed-over end builds nothing and counts as read.
    CArticErr::Clear();
    EXPECT_EQ(ReadOne("CArticExpPitchCrv(4,2/1/0,480)100,0,0,10,3)"), nullptr);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(PitchText, GuitarAndJoiningArgumentRules)
{
    const qv::ByteString bend = "CArticExpPitchGtrBend(";
    Check({
        {bend + t + ",3,-60,0,3,-3,10)", kBuilt, t + ", 3, -60, 0, 3, -3, 10"},
        // ":" after Type: Type stays 0, the rest is read unchanged.
        {bend + t + ",3:-60,0,3,-3,10)", kBuilt, t + ", 0, -60, 0, 3, -3, 10"},
        // A further number, or text after ")", is not read.
        {bend + t + ",3,-60,0,3,-3,10,99)", kBuilt, t + ", 3, -60, 0, 3, -3, 10"},
        {bend + t + ",3,-60,0,3,-3,10)abc", kBuilt, t + ", 3, -60, 0, 3, -3, 10"},
        {bend + t + ",1,-2147483648,2147483647,-128,127,65535)", kBuilt,
         t + ", 1, -2147483648, 2147483647, -128, 127, 65535"},
        {bend + t + ",3,-60,0,3,-3)", kRefused},  // nothing after DownCurve
        {bend + t + ",3,-60,0,3,-3,0)", kRefused},  // Devide 0: no curve could be drawn
        {bend + t + ",256,-60,0,3,-3,10)", kRefused},
        {bend + t + ",3,-60,0,128,-3,10)", kRefused},
        {bend + t + ",3,-60,0,3,-129,10)", kRefused},
        {bend + t + ",3,-60,0,3,-3,65536)", kRefused},
        {"CArticExpPitchGtrSlide(" + t + ",3,-120,0,-16,16,1)", kBuilt, t + ", 3, -120, 0, -16, 16, 1"},
        {"CArticExpPitchGtrSlide(" + t + ",3,-120,0,-16,16,0)", kRefused},
        // The legato and the tie read their one argument as the last one.
        {"CArticExpArrayTie(" + t + ",15)", kBuilt, t + ", 15"},
        {"CArticExpArrayTie(" + t + ",15,9)", kBuilt, t + ", 15"},
        {"CArticExpArrayTie(" + t + ",256)", kRefused},
        {"CArticExpArraySlurPb(" + t + ",3)abc", kBuilt, t + ", 3"},
    });
}

} // namespace
