// Text forms of the tempo expressions: the argument rules of their lines.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpTempo.h"
#include "testing/ExpLineTestFixture.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TempoText : public qvtest::ExpLineTestFixture {};

TEST_F(TempoText, PositionOrTickArgumentsAndTheCommaRule)
{
    Check({
        {"CArticExpTempoAbs(1,5/3/120,480,96)", kBuilt, "1, 5/3/120, 480, 96", 1},
        {"CArticExpTempoAbs(0,7680,240,120)", kBuilt, "0, 7680, 240, 120", 2},
        // A position followed by ":" is passed over: nothing is built, no refusal.
        {"CArticExpTempoAbs(1,5/3/120:480,96)", kNothing, ""},
        {"CArticExpTempoAbs(1,5/3/120,480,65536)", kRefused, ""},
        {"CArticExpTempoAbs(1,-1,480,96)", kRefused, ""},
        {"CArticExpTempoAbs(1,5/x/0,480,96)", kRefused, ""},
        {"CArticExpTempoAbs(1,5/3/120,480)", kRefused, ""},
        // A "/" only in the first character is no position.
        {"CArticExpTempoAbs(1,/5,480,96)", kRefused, ""},
        // Type followed by ")" keeps 0; the values that stage 1 refuses still load.
        {"CArticExpTempoAbs(1)960,0,0)", kBuilt, "0, 960, 0, 0", 2},
        {"CArticExpTempoAbsRel(2,4/1/0)", kBuilt, "2, 4/1/0", 1},
        {"CArticExpTempoAbsRel(2,1920)abc", kBuilt, "2, 1920", 2},
        {"CArticExpTempoRelFix(0,4/1/0,70)", kBuilt, "0, 4/1/0, 70", 1},
        {"CArticExpTempoRelFix(0,4/1/0,0)", kBuilt, "0, 4/1/0, 0", 1},
        {"CArticExpTempoRelFix(0,4/1/0:70)", kNothing, ""},
    });
}

TEST_F(TempoText, CurveRangeForms)
{
    const qv::ByteString crv = "CArticExpTempoRelCrv(";
    Check({
        {crv + "1,2/1/0,3/2/1,100,50,0,240)", kBuilt, "1, 2/1/0, 3/2/1, 100, 50, 0, 240", 1},
        {crv + "0,2/1/0,960,100,50,0,240)", kBuilt, "0, 2/1/0, 960, 100, 50, 0, 240", 2},
        {crv + "2,3840,960,100,50,0,240)", kBuilt, "2, 3840, 960, 100, 50, 0, 240", 3},
        // An end position after a start tick is not used: the length stays 0.
        {crv + "2,3840,4/1/0,100,50,0,240)", kBuilt, "2, 3840, 0, 100, 50, 0, 240", 3},
        // The end is a position whenever it holds a "/".
        {crv + "0,2/1/0,3/1,100,50,0,240)", kRefused, ""},
        // A passed-over end keeps a length of 0; a passed-over start builds nothing.
        {crv + "0,2/1/0,960:100,50,0,240)", kBuilt, "0, 2/1/0, 0, 100, 50, 0, 240", 2},
        {crv + "0,2/1/0:960,100,50,0,240)", kNothing, ""},
        {crv + "0,2/1/0,960,100,50,-128,0)", kBuilt, "0, 2/1/0, 960, 100, 50, -128, 0", 2},
        {crv + "0,2/1/0,960,100,50,128,240)", kRefused, ""},
        {crv + "0,2/1/0,960,100,50,0,65536)", kRefused, ""},
    });
}

TEST_F(TempoText, FermataAndBreathTakeTheirTargetsWithoutTestingTheBrace)
{
    const qv::ByteString no = std::to_string(a->GetEvntNo());
    Check({
        {"CArticExpTempoFermata(1," + t + ",50,0)", kBuilt, "1, " + t + ", 50, 0"},
        {"CArticExpTempoFermata(1,1:w" + no + "},50,0)", kBuilt, "1, " + t + ", 50, 0"},
        {"CArticExpTempoBreath(2," + t + ",65535,2147483647)", kBuilt, "2, " + t + ", 65535, 2147483647"},
        {"CArticExpTempoBreath(2," + t + ",65536,0)", kRefused, ""},
        {"CArticExpTempoBreath(2,1{:w??},50,0)", kRefused, ""},
        {"CArticExpTempoFermata(1," + t + ",50)", kRefused, ""},
    });
}

} // namespace
