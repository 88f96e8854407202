// Tempo edits (tempo events: status 0xFF, meta type 0x51, 3-byte body in µs).
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilTempo : public virtual CArticWrkUtilBase {
public:
    // A body shorter than 3 bytes reads as the default tempo. Every body written is the
    // double result saturated into 1..0xFFFFFF; a scaling by 0 % gives 0xFFFFFF.
    // The tempo in force at t: the tempo event exactly at t, else the last one before it; the
    // default (500000) without one or without a list (block).
    static std::uint32_t GetCurrentTempo(EvntList* list, std::int64_t t);
    static std::uint32_t GetCurrentTempo(CArticWrkBlk* blk, std::int64_t t);

    // Every tempo event of list becomes trunc(µs x 100 / percent + 0.5); 0 when one was scaled,
    // 1 when none (or no list).
    static int CalcTempoEvntList(EvntList* list, std::uint16_t percent);
    static int CalcTempoEvntList(EvntList* list, double percent);

    // The tempo of resolution / bpm from t up to one tick before the next tempo condition (the
    // later tempo events rescaled alike); t then becomes a tempo condition, whose status is
    // returned. A tempo event is created at t (marked created) when there is none.
    static int TempoAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t resolution, std::uint16_t bpm);

    // Brings the tempo at t back to the last tempo condition before t, over the same section.
    static int TempoAbsRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t);

    // Scales the section from t by percent (100: nothing changes, 0).
    static int TempoRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint16_t percent);

    // Scales [t1, t2) by percent, a tempo event at t2 restoring the tempo in force there
    // ([t1, t2] when t2 is 0 or 1); 1 when the range held no tempo event.
    static int TempoRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                               std::uint16_t percent);

    // Tempo curve over [t1, t2] by percentages from start to end along curve, sampled every
    // step ticks; the tempo after t2 keeps the value at t2. t1 not before t2: 1 unreported; a
    // null model or block, a step of 0, too many points (refused before anything changes) or
    // a failing step: reported, non-zero.
    static int CreTempoRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                              std::uint16_t start, std::uint16_t end, std::int8_t curve, std::uint16_t step);

    // The steps of the curve. The block's tempo events of [t1, t2] into list, boundary events
    // carrying the tempo in force inserted at t1 and t2 where missing.
    static int CreTempoOrigWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                       std::int64_t t2);

    // Percentage samples (new events owned by the caller, not in a block) into crv: at every
    // step from t1, at every listed event strictly inside the range, and at t2. 1 for a step
    // of 0 or a null argument.
    static int CreTempoCrvWrkEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv,
                                      std::int64_t t1, std::int64_t t2, std::uint16_t start, std::uint16_t end,
                                      std::int8_t curve, std::uint16_t step);

    // Merges the samples into the existing events: those at an existing event's time rescale
    // it and are deleted, the others become tempo events inserted into blk (crv ends empty).
    static int AddTempoCrvEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* orig, EvntList* crv, std::int64_t t2);

    // Copies of src's events appended to dst (in no block), times (and note-on gates) scaled by
    // the tempo of src at t over the song's tempo at t (the first block of the first track),
    // so the phrase keeps its real-time length at the song's tempo. Always 0.
    static int CopyEvntListByTempo(CArticWrk* wrk, std::int64_t t, EvntList* src, EvntList* dst);
};
