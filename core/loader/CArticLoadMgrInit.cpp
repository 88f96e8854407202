// Loaders of the set-up expressions.
#include "loader/CArticLoadMgr.h"

#include "expr/CArticExpInit.h"
#include "expr/CArticExpInitPrm.h"
#include "expr/CArticExpInitPro.h"
#include "loader/CArticExpArgs.h"

#include <tuple>

namespace {

// Builds C with the position or the tick of time in place of the time argument; a time passed
// over by the comma rule builds nothing (0).
template <class C, class... Before, class... After>
int BuildPlaced(CArticExpArgs& args, CArticExpBlk* blk, std::uint32_t evntNo, const CArticExpArgs::TimeArg& time,
                std::tuple<Before...> before, std::tuple<After...> after)
{
    // A time that was passed over is not an error when there is a block: the line is accepted and
    // nothing is built, so "0,2/1/0)8,3)" returns 0. Without a block the result is 1.
    if (!time.given) return blk ? 0 : 1;
    // The arguments come as two tuples because two loose packs in one call could not be told
    // apart. The nested apply calls unpack them around the time, so Type 1, time 2/1/0 and range
    // 12 reach BuildPlain as blk, evntNo, 1, 2/1/0, 12. An empty tuple adds nothing.
    return std::apply(
        [&](auto... b) {
            return std::apply(
                [&](auto... a) {
                    // The choice is between two whole calls, since meas and tick differ in type.
                    // Both calls are compiled for each C, so a class used here must be buildable
                    // from either kind of time.
                    return time.isMeas ? args.BuildPlain<C>(blk, evntNo, b..., time.meas, a...)
                                       : args.BuildPlain<C>(blk, evntNo, b..., time.tick, a...);
                },
                after);
        },
        before);
}

} // namespace

int CArticLoadMgr::LoadExpInitPbRange(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    CArticExpArgs::TimeArg time;
    std::uint8_t range = 0;
    // The readers move through one text, so they must run in the order of the line; || stops at
    // the first failure, and 1 is returned before anything is built. The range is a byte: 255 is
    // taken, 256 refused. An empty last argument, as in "0,1920,)", gives 0, but a line that ends
    // after the time is refused.
    if (!args.Next(&type) || !args.Time(&time) || !args.Last(&range)) return 1;
    return BuildPlaced<CArticExpInitPbRange>(args, blk, evntNo, time, std::tuple(type), std::tuple(range));
}

int CArticLoadMgr::LoadExpInitPbRange2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint8_t type = 0;
    std::uint16_t trkNo = 0;
    std::uint16_t blkNo = 0;
    CArticExpArgs::TimeArg time;
    std::uint8_t range = 0;
    // Type, trkNo and blkNo stand before the time, so they go into the first tuple below. The two
    // 16-bit numbers take up to 65535; 65536 refuses the line.
    if (!args.Next(&type) || !args.Next(&trkNo) || !args.Next(&blkNo) || !args.Time(&time) || !args.Last(&range))
        return 1;
    return BuildPlaced<CArticExpInitPbRange2>(args, blk, evntNo, time, std::tuple(type, trkNo, blkNo),
                                              std::tuple(range));
}

int CArticLoadMgr::LoadExpInitPbRange3(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::int32_t time = 0;
    std::uint8_t range = 0;
    // The target list opens the line and must be read first. The time is a plain signed offset,
    // such as -200, with no position form, which is why Build is called directly instead of
    // BuildPlaced.
    if (!args.TargetList() || !args.Next(&time) || !args.Last(&range)) return 1;
    // The targets read above stay in args, so they are not passed here.
    return args.Build<CArticExpInitPbRange3>(blk, evntNo, time, range);
}

int CArticLoadMgr::LoadExpInitPrmChange(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    CArticExpArgs::TimeArg time;
    qv::ByteString model, adrs, data;
    // Hex takes quoted text of the given length: 2 characters, then 6. Length 0 with the flag set
    // is the closing data argument, which may have any even length but not be empty: "7F01"
    // passes, "7F0" and "" do not.
    if (!args.Time(&time) || !args.Hex(&model, 2) || !args.Hex(&adrs, 6) || !args.Hex(&data, 0, true)) return 1;
    // The tuple holds bare pointers into model, adrs and data, so these strings must stay alive
    // and unchanged until BuildPlaced returns.
    return BuildPlaced<CArticExpInitPrmChange>(args, blk, evntNo, time, std::tuple(),
                                               std::tuple(model.c_str(), adrs.c_str(), data.c_str()));
}

int CArticLoadMgr::LoadExpInitPrmChange2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint16_t trkNo = 0;
    std::uint16_t blkNo = 0;
    CArticExpArgs::TimeArg time;
    qv::ByteString model, adrs, data;
    if (!args.Next(&trkNo) || !args.Next(&blkNo) || !args.Time(&time) || !args.Hex(&model, 2) ||
        !args.Hex(&adrs, 6) || !args.Hex(&data, 0, true))
        return 1;
    return BuildPlaced<CArticExpInitPrmChange2>(args, blk, evntNo, time, std::tuple(trkNo, blkNo),
                                                std::tuple(model.c_str(), adrs.c_str(), data.c_str()));
}

int CArticLoadMgr::LoadExpInitPrmChange3(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::int32_t time = 0;
    qv::ByteString model, adrs, data;
    if (!args.TargetList() || !args.Next(&time) || !args.Hex(&model, 2) || !args.Hex(&adrs, 6) ||
        !args.Hex(&data, 0, true))
        return 1;
    return args.Build<CArticExpInitPrmChange3>(blk, evntNo, time, model.c_str(), adrs.c_str(), data.c_str());
}

int CArticLoadMgr::LoadExpInitPrmChangeXg(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    CArticExpArgs::TimeArg time;
    qv::ByteString adrs, data;
    // This family has no model text: the six-character address follows the time directly.
    if (!args.Time(&time) || !args.Hex(&adrs, 6) || !args.Hex(&data, 0, true)) return 1;
    return BuildPlaced<CArticExpInitPrmChangeXg>(args, blk, evntNo, time, std::tuple(),
                                                 std::tuple(adrs.c_str(), data.c_str()));
}

int CArticLoadMgr::LoadExpInitPrmChangeXg2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint16_t trkNo = 0;
    std::uint16_t blkNo = 0;
    CArticExpArgs::TimeArg time;
    qv::ByteString adrs, data;
    if (!args.Next(&trkNo) || !args.Next(&blkNo) || !args.Time(&time) || !args.Hex(&adrs, 6) ||
        !args.Hex(&data, 0, true))
        return 1;
    return BuildPlaced<CArticExpInitPrmChangeXg2>(args, blk, evntNo, time, std::tuple(trkNo, blkNo),
                                                  std::tuple(adrs.c_str(), data.c_str()));
}

int CArticLoadMgr::LoadExpInitPrmChangeXg3(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::int32_t time = 0;
    qv::ByteString adrs, data;
    if (!args.TargetList() || !args.Next(&time) || !args.Hex(&adrs, 6) || !args.Hex(&data, 0, true)) return 1;
    return args.Build<CArticExpInitPrmChangeXg3>(blk, evntNo, time, adrs.c_str(), data.c_str());
}

int CArticLoadMgr::LoadExpInitXginit(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    CArticExpArgs::TimeArg time;
    // The time is the only argument, so it is read with the closing flag that Hex also gets for a
    // final argument.
    if (!args.Time(&time, true)) return 1;
    // With both tuples empty, BuildPlain gets just the block, the event number and the time.
    return BuildPlaced<CArticExpInitXginit>(args, blk, evntNo, time, std::tuple(), std::tuple());
}

int CArticLoadMgr::LoadExpInitXginit2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint16_t trkNo = 0;
    std::uint16_t blkNo = 0;
    CArticExpArgs::TimeArg time;
    if (!args.Next(&trkNo) || !args.Next(&blkNo) || !args.Time(&time, true)) return 1;
    return BuildPlaced<CArticExpInitXginit2>(args, blk, evntNo, time, std::tuple(trkNo, blkNo), std::tuple());
}

int CArticLoadMgr::LoadExpInitPro(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    CArticExpArgs::TimeArg time;
    std::uint8_t bsMsb = 0;
    std::uint8_t bsLsb = 0;
    std::uint8_t progNo = 0;
    // Each of the three values is a byte, 0 to 255. Only progNo is read with Last, as it closes
    // the line.
    if (!args.Time(&time) || !args.Next(&bsMsb) || !args.Next(&bsLsb) || !args.Last(&progNo)) return 1;
    return BuildPlaced<CArticExpInitPro>(args, blk, evntNo, time, std::tuple(), std::tuple(bsMsb, bsLsb, progNo));
}

int CArticLoadMgr::LoadExpInitPro2(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::uint16_t trkNo = 0;
    std::uint16_t blkNo = 0;
    CArticExpArgs::TimeArg time;
    std::uint8_t bsMsb = 0;
    std::uint8_t bsLsb = 0;
    std::uint8_t progNo = 0;
    if (!args.Next(&trkNo) || !args.Next(&blkNo) || !args.Time(&time) || !args.Next(&bsMsb) || !args.Next(&bsLsb) ||
        !args.Last(&progNo))
        return 1;
    return BuildPlaced<CArticExpInitPro2>(args, blk, evntNo, time, std::tuple(trkNo, blkNo),
                                          std::tuple(bsMsb, bsLsb, progNo));
}

int CArticLoadMgr::LoadExpInitPro3(CExString& text, std::uint32_t evntNo, CArticExpBlk* blk)
{
    CArticExpArgs args(*this, text);
    std::int32_t time = 0;
    std::uint8_t bsMsb = 0;
    std::uint8_t bsLsb = 0;
    std::uint8_t progNo = 0;
    // A number must fill its argument: "-240x" as the time or "25x" as progNo refuses the line. A
    // further argument does not: "8,0,25,99)" still builds with progNo 25.
    if (!args.TargetList() || !args.Next(&time) || !args.Next(&bsMsb) || !args.Next(&bsLsb) || !args.Last(&progNo))
        return 1;
    return args.Build<CArticExpInitPro3>(blk, evntNo, time, bsMsb, bsLsb, progNo);
}
