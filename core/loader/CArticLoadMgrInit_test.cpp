// Text forms of the set-up expressions: loading, printing, cloning.
#include "loader/CArticLoadMgr.h"

#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpInit.h"
#include "expr/CArticExpInitPrm.h"
#include "expr/CArticExpInitPro.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticExpUtil.h"
#include "rules/CArticRul.h"
#include "testing/ExpLineTestFixture.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Track 1 with note A at 0, and a loader on the model.
using InitText = qvtest::ExpLineTestFixture;

TEST_F(InitText, ArgumentRules)
{
    const qv::ByteString r1 = "CArticExpInitPbRange(";
    const qv::ByteString r2 = "CArticExpInitPbRange2(";
    // In this form negative offsets build, and so does "0{}", a target list with no notes in it.
    const qv::ByteString r3 = "CArticExpInitPbRange3(";
    // A row gives the line, the outcome, the printed arguments and, for forms with a placed time,
    // 1 when the time was read as a position and 2 when as a tick: "2/1/0" gives 1, "1920" gives
    // 2. Note forms leave that number out because their time is a plain offset. Keep kRefused and
    // kNothing apart: the first is a failed line, the second an accepted one that adds no event.
    Check({
        {r1 + "1,2/1/0,12)", kBuilt, "1, 2/1/0, 12", 1},
        {r1 + "0,1920,200)", kBuilt, "0, 1920, 200", 2},
        {r1 + "0,1920,255)", kBuilt, "0, 1920, 255", 2},
        {r1 + "0,1920,256)", kRefused, ""},
        {r1 + "0,2147483647,3)", kBuilt, "0, 2147483647, 3", 2},
        {r1 + "0,-1,3)", kRefused, ""},
        {r1 + "0,/1/0,3)", kRefused, ""},    // a leading "/" makes a tick, not a number
        {r1 + "0,2/1,3)", kRefused, ""},     // a position needs three numbers
        {r1 + "0,2/x/0,3)", kRefused, ""},
        {r1 + "0,2/1/0)8,3)", kNothing, ""},  // time passed over: nothing built
        {r1 + "0,1920,3,99)", kBuilt, "0, 1920, 3", 2},
        {r1 + "0,1920,)", kBuilt, "0, 1920, 0", 2},
        {r1 + "0,1920)", kRefused, ""},
        {r1 + "0:1920,4)", kBuilt, "0, 1920, 4", 2},  // Type passed over
        {r2 + "1,2,65535,3/2/1,12)", kBuilt, "1, 2, 65535, 3/2/1, 12", 1},
        {r2 + "1,65536,0,0,12)", kRefused, ""},
        {r3 + t + ",-200,12)", kBuilt, t + ", -200, 12"},
        {r3 + "0{},-200,12)", kBuilt, "0{}, -200, 12"},
        {r3 + t + ",-200,256)", kRefused, ""},
        {r3 + t + ",-200x,12)", kRefused, ""},
        {r3 + t + ",-200)", kRefused, ""},
        // Hex texts: quoted, 2 / 6 / an even number of characters.
        {"CArticExpInitPrmChange(2/1/0,\"4B\",\"080107\",\"0040\")", kBuilt, "2/1/0, \"4B\", \"080107\", \"0040\"", 1},
        {"CArticExpInitPrmChange(0,\"4\",\"080107\",\"0040\")", kRefused, ""},
        {"CArticExpInitPrmChange(0,4B,\"080107\",\"0040\")", kRefused, ""},
        {"CArticExpInitPrmChange(0,\"4B\"x,\"080107\",\"0040\")", kRefused, ""},
        {"CArticExpInitPrmChange2(1,2,960,\"4B\",\"080107\",\"00\")", kBuilt, "1, 2, 960, \"4B\", \"080107\", \"00\"", 2},
        {"CArticExpInitPrmChange3(" + t + ",-5,\"4B\",\"080107\",\"00\")", kBuilt, t + ", -5, \"4B\", \"080107\", \"00\""},
        {"CArticExpInitPrmChangeXg(0,\"00004\",\"7F\")", kRefused, ""},
        {"CArticExpInitPrmChangeXg(0,\"000004\",\"7F0\")", kRefused, ""},
        {"CArticExpInitPrmChangeXg(0,000004,\"7F\")", kRefused, ""},
        {"CArticExpInitPrmChangeXg(0,\"000004\",\"\")", kRefused, ""},
        {"CArticExpInitPrmChangeXg(0,\"000004\",\"7F\")", kBuilt, "0, \"000004\", \"7F\"", 2},
        {"CArticExpInitPrmChangeXg(0,\"000004\",\"7F01\")", kBuilt, "0, \"000004\", \"7F01\"", 2},
        {"CArticExpInitPrmChangeXg2(3,0,1/1/0,\"000004\",\"7F\")", kBuilt, "3, 0, 1/1/0, \"000004\", \"7F\"", 1},
        {"CArticExpInitPrmChangeXg3(0{},0,\"000004\",\"7F\")", kBuilt, "0{}, 0, \"000004\", \"7F\""},
        // Voice and system set-up.
        {"CArticExpInitPro3(" + t + ",-240,8,0,25)", kBuilt, t + ", -240, 8, 0, 25"},
        {"CArticExpInitPro3(" + t + ",-240,8,0,256)", kRefused, ""},
        {"CArticExpInitPro3(" + t + ",-240,8,0,25x)", kRefused, ""},
        {"CArticExpInitPro3(" + t + ",-240x,8,0,25)", kRefused, ""},
        {"CArticExpInitPro3(" + t + ",-240,8,0)", kRefused, ""},
        {"CArticExpInitPro3(" + t + ",-240,8,0,)", kBuilt, t + ", -240, 8, 0, 0"},
        {"CArticExpInitPro3(" + t + ",-240,8,0,25,99)", kBuilt, t + ", -240, 8, 0, 25"},
        {"CArticExpInitPro(2/1/0,0,0,5)", kBuilt, "2/1/0, 0, 0, 5", 1},
        {"CArticExpInitPro(1920,0,0,5)", kBuilt, "1920, 0, 0, 5", 2},
        {"CArticExpInitPro(/1/0,0,0,5)", kRefused, ""},
        {"CArticExpInitPro(2/1/0)8,0,5)", kNothing, ""},
        {"CArticExpInitPro2(1,0,1920,255,255,255)", kBuilt, "1, 0, 1920, 255, 255, 255", 2},
        {"CArticExpInitXginit(1920)", kBuilt, "1920", 2},
        {"CArticExpInitXginit(1/1/0)", kBuilt, "1/1/0", 1},
        {"CArticExpInitXginit2(2,1,1920)", kBuilt, "2, 1, 1920", 2},
        {"CArticExpInitXginit2(2,1,/1920)", kRefused, ""},
    });
}

TEST_F(InitText, PrintedLinesReadBackAndClonesPrintTheSame)
{
    // src holds events made straight from the constructors, while exp, the fixture's own script,
    // receives what is read back from their printed lines.
    CArticExp src;
    CArticExpBlk* blk = NewBlk(src);
    // One target list serves the four note forms, events 5, 8, 11 and 16. It is a local passed by
    // address and stays in scope until the last check.
    CArticExpInitPbRange3::EvntList one;
    one.AddTail(a);
    blk->AddTail(new CArticExpInitPbRange(blk, 1, 1, CArticMeas(4, 3, 7), 12));
    // The explicit 64-bit value makes this a tick time, against the CArticMeas of the event
    // before. Both kinds are needed because the loader builds them through separate branches of
    // BuildPlaced.
    blk->AddTail(new CArticExpInitPbRange(blk, 2, 0, std::int64_t{960}, 2));
    blk->AddTail(new CArticExpInitPbRange2(blk, 3, 1, 2, 0, CArticMeas(1, 1, 0), 24));
    // Edge values: 65535 is the largest 16-bit number, 255 the largest byte, and 0 the earliest
    // tick, since a negative one is refused on reading.
    blk->AddTail(new CArticExpInitPbRange2(blk, 4, 0, 65535, 9, std::int64_t{0}, 255));
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
    // have a wider type. The result is the lowest 32-bit offset.
    blk->AddTail(new CArticExpInitPbRange3(blk, 5, &one, -2147483647 - 1, 12));
    blk->AddTail(new CArticExpInitPrmChange(blk, 6, CArticMeas(2, 1, 0), "4B", "080107", "0040"));
    // The leading zeros must survive the round trip: these arguments are kept as text, and
    // "000102" handled as a number would lose them.
    blk->AddTail(new CArticExpInitPrmChange2(blk, 7, 1, 0, std::int64_t{5}, "43", "000000", "000102"));
    blk->AddTail(new CArticExpInitPrmChange3(blk, 8, &one, -5, "4B", "080107", "00"));
    blk->AddTail(new CArticExpInitPrmChangeXg(blk, 9, std::int64_t{0}, "000004", "7F"));
    blk->AddTail(new CArticExpInitPrmChangeXg2(blk, 10, 2, 1, CArticMeas(3, 1, 0), "000004", "7F"));
    blk->AddTail(new CArticExpInitPrmChangeXg3(blk, 11, &one, 0, "000004", "7F"));
    blk->AddTail(new CArticExpInitXginit(blk, 12, CArticMeas(1, 1, 0)));
    blk->AddTail(new CArticExpInitXginit2(blk, 13, 1, 0, std::int64_t{1920}));
    blk->AddTail(new CArticExpInitPro(blk, 14, std::int64_t{1920}, 0, 0, 5));
    // 8, 3 and 24 all differ, so a swap of two of them between printing and reading would show;
    // the 0, 0 of the event before cannot show one.
    blk->AddTail(new CArticExpInitPro2(blk, 15, 1, 0, CArticMeas(2, 1, 0), 8, 3, 24));
    blk->AddTail(new CArticExpInitPro3(blk, 16, &one, -240, 8, 0, 25));
    // Must come before the check of exp below, because reading back is what puts the events there.
    ExpectReadBack(src);
    // Sixteen events went in, numbered 1 to 16 without a gap, so their count and their highest
    // number agree.
    EXPECT_EQ(exp.GetEvntNum(), 16u);
    // Cloning is checked on the block built by hand, not on the one read back.
    ExpectClonesPrintTheSame(blk);
}

} // namespace
