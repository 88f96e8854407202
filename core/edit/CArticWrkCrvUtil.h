// The two-point pitch slide and its curve arithmetic.
//
// Static operations only: the shaped pitch interpolation (the same results as
// CArticWrkUtil::CalcPitchCrvLevel, from the same curve table), an unrounded cents to
// pitch-bend conversion, and a semitone slide with a lead-in (t1), a ramp (t2..t3) and a hold
// (to t4) computed in double precision. Used by CArticExpPitchSlide2 and the guitar slides.
#pragma once

#include "base/Object.h"

#include "base/List.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkCrvUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkCrvUtil)

public:
    CArticWrkCrvUtil() = default;
    ~CArticWrkCrvUtil() override = default;

    static short CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                   std::int8_t curve);
    // cents / 100 semitones at 8192 / range units each; 0.0 for a null block or a range of 0.
    static double ConvToPBFromCent(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents);
    // The conversion clamped to -8192.0..8191.0.
    static double GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short cents);

    using EvntList = qv::PtrList<CArticWrkEvnt>;
    // kind 0 replaces, 1 adds; start cents at t2, end cents at t3. A step of 0, too many points
    // or a failing step is reported and gives 1; the checks come before any change.
    static int CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                             std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4, short start,
                             short end, std::int8_t curve, std::uint16_t step);
    static int PitchSlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                 std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4, double start,
                                 double end, std::int8_t curve, std::uint16_t step);
    static int PitchSlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                             std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4, double start,
                             double end, std::int8_t curve, std::uint16_t step);
    // The block's pitch bends in [t1, max(t2, t3)] with boundary events (the pipeline's step).
    static int CrePitchOrigEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                    std::int64_t t2, std::int64_t t3);
    // A lead-in at t1 (when t1 < t2) and samples over [t2, t3] every step, values rounded half
    // away from zero; the caller owns the new events. 1 for a step of 0.
    static int CrePitchCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                   std::int64_t t2, std::int64_t t3, std::int64_t t4, double start, double end,
                                   std::int8_t curve, std::uint16_t step);
    // The staircase on the grid start + k x step (events at or after t2): each event takes the
    // grid point nearest its level, from start's own to end, never beyond end, one event a
    // point; step 0 changes nothing.
    static int ModPitchSlideEvntList(EvntList* list, double start, double end, double step, std::int64_t t2);
    // Stretches the events in [t2, t3] so the last lands on t3, then the list's last event gets end.
    static int MagTimeEvntList(EvntList* list, double start, double end, std::int64_t t2, std::int64_t t3);
    // The pipeline's merge: keepEnd keeps the existing level at end.
    static int AddPitchCrvEvnt(CArticWrkBlk* blk, EvntList* orig, EvntList* curve, std::uint8_t keepEnd,
                               std::int64_t end);
};
