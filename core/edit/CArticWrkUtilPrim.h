// Validated edit primitives and time helpers: notes, pitch bends, controller and packed
// events created, edited or deleted at a time; times snapped to the grid.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticMeas;
class CArticWrkEvnt;

class CArticWrkUtilPrim : public virtual CArticWrkUtilBase {
public:
    static int CreateWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt** out);
    static int CreateWrkEvnt(CArticWrkBlk* blk, CArticWrkEvnt** out);
    static int CreNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                           std::uint8_t velocity, std::int64_t gate);
    static int EditNoteTime(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* e, std::int64_t t,
                            std::uint8_t note, std::uint8_t velocity, std::int64_t gate);
    static int ResetNoteOnOff(CArticWrkEvnt* e, std::int64_t on, std::int64_t off);
    static int LimitDuration(CArticWrkEvnt* e, std::int64_t duration);
    static int CrePbTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones,
                         short offset);
    static int CreContCcTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller,
                             std::uint8_t value);
    static int CreContCcTimeBefore(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t,
                                   std::uint8_t controller, std::uint8_t value);
    static int CrePackedTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind,
                             std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
    static int DelContCcTime(EvntList* list, std::int64_t t, std::uint8_t controller);
    static int DelPackedTime(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                             std::uint8_t lsb);
    static int DelPbTime(EvntList* list, std::int64_t t);
    static int DelContCcTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t controller);
    static int DelPackedTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                             std::uint8_t lsb);

    // Snaps *t to the grid: 0 same position, 1 head of measure, 2 head of beat, 3 next measure,
    // 4 next beat.
    static int GetTime(CArticWrk* wrk, std::uint8_t mode, std::int64_t* t);

    // Time of a position: 0 as it is, 1 its measure head, 2 its beat head.
    static int GetTime(CArticWrk* wrk, std::uint8_t mode, CArticMeas* pos, std::int64_t* t);
    static int GetMathGroupTime(std::int64_t start, std::uint32_t group, std::int64_t t, std::int64_t* out);
    static int GetMathCopyFig(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                              std::uint8_t index, std::int64_t target, std::int64_t* out);
    static int GetMathCopyFig2(std::int64_t start, std::int64_t end, std::int64_t t, std::uint8_t div,
                               std::uint8_t index1, std::int64_t target1, std::uint8_t index2,
                               std::int64_t target2, std::int64_t* out);

    // Diatonic neighbour (direction 1 up, 0 down) under the key signature in force at t.
    static int GetDia1Note(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t direction, std::int64_t t,
                           std::uint8_t note, std::int8_t alteration, std::int8_t addUp, std::int8_t addDown,
                           std::int32_t* out);
    static int GetFirstTime(EvntList* list, std::int64_t* out);
    static std::int64_t GetFirstTime(EvntList* list);
};
