// Pitch slides: semitone staircases on the pitch-bend pipeline.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilSlide : public virtual CArticWrkUtilBase {
public:
    // As CrePitchCrv with trim 0, the samples quantised into semitone steps; extend 1 lets the
    // curve run one semitone past end and keeps the existing level at the end. A step of 0 or
    // too many points is refused (1, reported) before anything changes.
    static int CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                             std::uint8_t unit, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                             std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);
    static int CrePitchSlideI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                              std::uint8_t unit, std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                              std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step);

    // The fixed-count staircase over [t1, t2] in steps equal parts (pitch-bend units).
    static int ConvToWrkForSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, short start,
                                 short end, std::int16_t steps, std::int8_t curve, std::uint16_t step);

    // The guitar slide: start converted at t1 and end at t2 (pitch-bend units, clamped), then
    // the fixed-count staircase added over [t1, t2]. A step of 0 or too many points is refused
    // before anything changes; every failure is reported once.
    static int CrePitchGtrSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, short start,
                                short end, short steps, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                    std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                    short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                     std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                     std::uint8_t status, short start, short end, std::int8_t curve,
                                     std::uint16_t step);
    static int ConvToWrkForSlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                        std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                        short start, short end, std::int8_t curve, std::uint16_t step);
    static int ConvToWrkForSlideReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                         std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                         std::uint8_t status, short start, short end, std::int8_t curve,
                                         std::uint16_t step);

    // Semitone quantisers of curve samples (pitch-bend level form). A step of 0 changes nothing
    // (0); a null list gives 1. The double-step forms touch the events at or after t1: one
    // event per grid step carrying the grid value just above the curve, ending on the last grid
    // point not beyond end; the "2" form keeps the first event below the grid as it is and
    // takes each grid value when the curve reaches it. The count form divides start..end into
    // steps equal parts and never touches the list's last event.
    static int ModPitchSlideEvntList(EvntList* list, short start, short end, double step, std::int64_t t1);
    static int ModPitchSlideEvntList(EvntList* list, short start, short end, std::int16_t steps, std::int64_t t1);
    static int ModPitchSlideEvntList2(EvntList* list, short start, short end, double step, std::int64_t t1);

    // Semitone size at t: +-8192 / range by the direction; 0 for start = end or a range of 0.
    static double GetSemitoneStep(CArticWrkBlk* blk, std::int64_t t, double start, double end);
};
