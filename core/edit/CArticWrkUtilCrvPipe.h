// Pitch-bend and controller curves drawn onto a block.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilCrvPipe : public virtual CArticWrkUtilBase {
public:
    // 1 for a step of 0, or when t1 < t2 and [t1, t2] in steps of step needs more than
    // kMaxStepEvnt points (counted in unsigned 64-bit arithmetic); else 0.
    static int CheckStepCount(std::int64_t t1, std::int64_t t2, std::uint16_t step);

    // kind 0 replaces, 1 adds; trim 0 none, 1 by the curve, 2 both ends; unit 1 cents.
    static int CrePitchCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                           std::uint8_t trim, std::uint8_t unit, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                           std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int CrePitchCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                            std::uint8_t trim, std::uint8_t unit, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                            std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                            std::uint16_t step);
    static int ConvToWrkForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                               std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                               std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                   std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                   std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                    std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                                    std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                                    std::uint16_t step);
    static int CreContCcCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                            std::uint8_t trim, std::uint8_t centred, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                            std::uint8_t status, std::uint8_t controller, short start, short end, std::int8_t curve,
                            std::uint16_t step);
    static int CreContCcCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                             std::uint8_t trim, std::uint8_t centred, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                             std::int64_t t3, std::uint8_t status, std::uint8_t controller, short start, short end,
                             std::int8_t curve, std::uint16_t step);

    // Relative controller curve over [t1, t2]; then end is added to the follow-on list.
    static int ContCcTimeRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                std::uint8_t status, std::uint8_t controller, std::int8_t start, std::int8_t end,
                                std::int8_t curve, std::uint16_t step, EvntList* follow);

    // Area steps over a list of the controller's events already collected.
    static int ConvToWrkForNoEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                  std::int64_t t2, std::uint8_t status, std::uint8_t controller, std::uint16_t mag,
                                  std::int8_t add, std::uint8_t clamp, std::uint8_t mode, std::uint8_t value);
    static int ConvToWrkForSomeEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t status, std::uint8_t controller, std::uint16_t mag,
                                    std::int8_t add, std::uint8_t clamp, std::uint8_t mode, std::uint8_t value,
                                    std::uint8_t restore);
};
