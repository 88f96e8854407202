// Window deletions and shifts of controller, packed and pitch-bend events. Windows [t1, t2]
// are closed; a null list or block gives 1.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrkBlk;

class CArticWrkUtilArea : public virtual CArticWrkUtilBase {
public:
    static int DelContCcTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t controller);
    static int DelPackedTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                 std::uint8_t msb, std::uint8_t lsb);
    static int DelPbTimeArea(EvntList* list, std::int64_t t1, std::int64_t t2);

    // For RPN 0/0 also removes the block's PbRange conditions of the window.
    static int DelPackedTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t kind,
                                 std::uint8_t msb, std::uint8_t lsb);
    static int ShiftPbEvnt(EvntList* list, std::int64_t t1, std::int64_t t2, short delta);
    static int ShiftCcEvnt(EvntList* list, std::uint8_t controller, std::int64_t t1, std::int64_t t2, short delta);

    using CArticWrkPrim::ShiftPackedEvnt;
    // For RPN 0/0 also shifts the block's PbRange conditions of the window.
    static int ShiftPackedEvnt(CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
                               std::int64_t t1, std::int64_t t2, short delta);

    // Moves every non-note-on event of the window to t1 in place (the list is left unsorted).
    static int WipeContDataTimeArea(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2);
};
