// Loaders of the note-anchored controller expressions.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpStres.h"
#include "loader/CArticExpArgs.h"

// The arguments are read in the order in which they stand in the line. The || chain stops at the
// first reader that answers false and returns 1, so Build, the one call that receives blk, runs
// only after every argument was accepted.
int CArticLoadMgr::LoadExpStresContCcNoteCreAbs(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    // Starts at 0 because a passed-over argument is no failure: for "1:73" Next moves on and type
    // keeps this 0.
    std::uint8_t type = 0;
    // The width of the variable sets the accepted range: 200 fits and loads, 300 refuses the line.
    std::uint8_t contNo = 0;
    std::int32_t time = 0;
    std::uint8_t val = 0;
    if (!args.TargetList() || !args.Next(&type) || !args.Next(&contNo) || !args.Next(&time) || !args.Last(&val))
        return 1;
    return args.Build<CArticExpStresContCcNoteCreAbs>(blk, evntNo, type, contNo, time, val);
}

int CArticLoadMgr::LoadExpStresContCcNoteCreAbs2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    std::uint8_t contNo = 0;
    std::int32_t time = 0;
    // Signed 32 bits like time, so 70000 and -30 both load.
    std::int32_t timeR = 0;
    std::uint8_t val = 0;
    if (!args.TargetList() || !args.Next(&type) || !args.Next(&contNo) || !args.Next(&time) || !args.Next(&timeR) ||
        !args.Last(&val))
        return 1;
    return args.Build<CArticExpStresContCcNoteCreAbs2>(blk, evntNo, type, contNo, time, timeR, val);
}

int CArticLoadMgr::LoadExpStresContCcNoteCreRel(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    std::uint8_t contNo = 0;
    std::int32_t time = 0;
    // A signed change from -128 to 127, where the Abs loaders take a value from 0 to 255.
    std::int8_t add = 0;
    if (!args.TargetList() || !args.Next(&type) || !args.Next(&contNo) || !args.Next(&time) || !args.Last(&add))
        return 1;
    return args.Build<CArticExpStresContCcNoteCreRel>(blk, evntNo, type, contNo, time, add);
}

int CArticLoadMgr::LoadExpStresContCcNoteCreRel2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    std::uint8_t contNo = 0;
    std::int32_t time = 0;
    std::int32_t timeR = 0;
    std::int8_t add = 0;
    if (!args.TargetList() || !args.Next(&type) || !args.Next(&contNo) || !args.Next(&time) || !args.Next(&timeR) ||
        !args.Last(&add))
        return 1;
    return args.Build<CArticExpStresContCcNoteCreRel2>(blk, evntNo, type, contNo, time, timeR, add);
}

int CArticLoadMgr::LoadExpStresContCcNoteCrv(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    std::uint8_t contNo = 0;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int16_t startAdd = 0;
    std::int16_t endAdd = 0;
    std::int8_t curve = 0;
    std::uint16_t devide = 0;
    // The test for 0 must follow Last, which fills devide. As devide starts at 0, it also refuses
    // a line whose last argument was accepted without giving a value.
    if (!args.TargetList() || !args.Next(&type) || !args.Next(&contNo) || !args.Next(&start) || !args.Next(&end) ||
        !args.Next(&startAdd) || !args.Next(&endAdd) || !args.Next(&curve) || !args.Last(&devide) || devide == 0)
        return 1;
    return args.Build<CArticExpStresContCcNoteCrv>(blk, evntNo, type, contNo, start, end, startAdd, endAdd, curve,
                                                   devide);
}
