// Controller and pitch-bend level queries. They never change the model.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkUtilLevel : public virtual CArticWrkUtilBase {
public:
    // Sensitivity (semitones) of blk's PbRange condition in force at t; 2 without one.
    static std::int32_t GetPbRange(CArticWrkBlk* blk, std::int64_t t);

    // Pitch-bend value of a shift by semitones under that sensitivity (not clamped).
    static std::int32_t GetPitchSft(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones);

    // Bank MSB, LSB and program of the Voice condition in force at t (0, 0, 0 without one).
    static void GetVoice(CArticWrkBlk* blk, std::int64_t t, std::uint8_t* msb, std::uint8_t* lsb,
                         std::uint8_t* program);

    // Controller 11 only: one before the next Expr condition after t (at least 0); else kNoTime.
    static std::int64_t GetEndTime(CArticWrkBlk* blk, std::int64_t t, std::uint8_t status, std::uint8_t controller);

    // Sensitivity set by the events of a block up to t (RPN 0/0 data entry, packed RPN 0/0,
    // the part parameter message); 2 when nothing sets it.
    static short GetPbRangeWrk(CArticWrkBlk* blk, std::int64_t t);
    static short GetPbRangeWrk(CArticWrkEvnt* e, std::int64_t t);

    // Last pitch bend at or before t of a time-ordered list; 0 without one.
    static short GetPbLevel(EvntList* list, std::int64_t t);

    // Pitch bend in force at t found around e in event-number order; cents when inCents != 0.
    static short GetPbLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t inCents);

    // Last change of controller at or before t of a time-ordered list; else the default.
    static short GetContCcLevel(EvntList* list, std::int64_t t, std::uint8_t controller);
    static std::uint8_t GetContCcLevel(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller);

    // The change of controller in force strictly before t, found around e (null: none).
    static CArticWrkEvnt* GetFrontContCcEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t controller);
    // out[i] = GetFrontContCcEvnt(e, t, controllers[i]) for i < count, with one forward walk.
    static void GetFrontContCcEvnts(CArticWrkEvnt* e, std::int64_t t, const std::uint8_t* controllers, int count,
                                    CArticWrkEvnt** out);

    // Strictly before t in a time-ordered list; the default without one, 0 for a null list.
    static std::uint8_t GetFrontContVal(EvntList* list, std::int64_t t, std::uint8_t controller);
    static std::uint8_t GetFrontPackedVal(EvntList* list, std::int64_t t, std::uint8_t kind, std::uint8_t msb,
                                          std::uint8_t lsb);

    // The event in force strictly before t setting the bank MSB (which 0), LSB (1) or program (2).
    static CArticWrkEvnt* GetFrontVoiceEvnt(CArticWrkEvnt* e, std::int64_t t, std::uint8_t which);

    // 1 when an event of status with Post1 = key lies exactly at t (*out = it); *level = the value
    // of the last such event before t. 0 for a null list, outputs untouched.
    static int CheckSameTimeEvnt(EvntList* list, std::int64_t t, std::uint8_t status, std::uint8_t key,
                                 std::int32_t* level, CArticWrkEvnt** out);

    // 1 when such a meta event lies exactly at t (*out = it); else *out = the last one before t.
    static int CheckSameTimeMetaEvnt(EvntList* list, std::int64_t t, std::uint8_t status, std::uint8_t metaType,
                                     CArticWrkEvnt** out);

    // Extent of a controller (pitch, in semitones) curve over [t1, t2]; 1 when it leaves the range.
    static int GetAreaCcMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                               int* found, double* max, double* min);
    static int GetAreaPbMaxMin(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found, double* max,
                               double* min);

    // Direction over [t1, t2]: 3 flat, 1 never falling, 2 never rising, 0 both.
    static int GetAreaPbNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* direction);
    static int GetAreaCcNonSycle(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                                 int* direction);
};
