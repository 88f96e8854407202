// Controller and velocity range edits.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilRange : public virtual CArticWrkUtilBase {
public:
    // Velocity of the note-ons of blk from t up to (not including) the next Note condition after
    // t: set to velocity (then a Note condition carrying it is recorded at t), or shifted by
    // delta and clamped to 0..127. 1 without wrk, blk or its list.
    static int NoteVeloTimeAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t velocity);
    static int NoteVeloTimeRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t delta);

    // Rescales the existing curve of controller over [t1, t2] (boundary changes added where
    // missing): offset (as a signed 16-bit number) + percent / 100 x value, clamped to 0..127.
    static int ModWrkOrgContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                               std::uint8_t controller, std::uint16_t offset, std::uint16_t percent);

    // CalcMagLevel on the changes of controller in [t1, t2 - 1], from a change at t1 (made with
    // the value before t1 when missing). Mode 1: t2 becomes the first note start after the end
    // of the note ending nearest at or after t1, where the value before it is put back.
    static int ContCcTimeRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                std::uint8_t mode, std::uint8_t centred, std::uint8_t controller, std::uint16_t percent,
                                std::int8_t add);

    // The area steps on list, the changes of controller already collected from [t1, t2]
    // (ConvToWrkForSomeEvnt, or ConvToWrkForNoEvnt for an empty list); a failure is reported.
    static int CcTimeRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1, std::int64_t t2,
                                std::uint8_t status, std::uint8_t controller, std::uint16_t mag, std::int8_t add,
                                std::uint8_t clamp, std::uint8_t mode, std::uint8_t value, std::uint8_t restore);

    // The existing changes of controller in blk from t1 to t2 in block order, in plain form,
    // with boundary changes carrying the song's values (the controller's default where none
    // precedes) inserted at t1 and t2 where missing. 1 for a null argument or a status other
    // than 0xB0; type is not read.
    static int CreOrigWrkCcEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::uint8_t type, std::uint8_t status, std::uint8_t controller);
};
