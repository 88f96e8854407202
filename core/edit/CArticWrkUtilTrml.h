// Tremolos from template phrases.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;
struct _WRK_EVNT;

class CArticWrkUtilTrml : public virtual CArticWrkUtilBase {
public:
    // A template is a list of events owned by the caller: its notes (status 0x90) give rhythm,
    // gates and velocity contour, an "EOD" text marker ends its figure. The patterns are created
    // notes of blk; r(x) = trunc(x + 0.5), keys and velocities clamped to 0..127, times and
    // gates raised to 0. The first created note of a tremolo gets no random jitter.
    // Tremolo of key: count template notes, repeated from the template's second note on, fitted
    // to length. 1 for a null model, block or template or a count of 0.
    static int InsertNoteTrml(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                              std::uint8_t velocity, std::uint8_t count, std::uint8_t timeRange,
                              std::uint8_t veloRange, std::int64_t start, std::int64_t length);

    // Two chords alternating on the template's adjacent 60/67 note pairs (count pairs); the
    // chord's lowest voice gets lowShift, its inner voices innerShift. 1 for a null argument, a
    // count of 0, a template off the pair rule or no pair; the failure of a chord otherwise.
    static int InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chordA, EvntList* chordB,
                               EvntList* tmpl, std::uint8_t count, std::uint8_t timeRange, std::uint8_t veloRange,
                               std::int8_t lowShift, std::int8_t innerShift, std::int64_t start,
                               std::int64_t length);

    // One template note played by every note of chord; first (shared by one tremolo) spares the
    // very first note its jitter and is then cleared. 1 for a null argument, an empty chord or
    // a chord event that is not a note.
    static int ExpandNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, const _WRK_EVNT& rec,
                               std::int64_t start, std::int64_t firstTime, std::uint8_t timeRange,
                               std::uint8_t veloRange, std::int8_t lowShift, std::int8_t innerShift, double stretch,
                               std::int16_t veloOffset, std::uint8_t lowest, std::uint8_t highest, int& first);

    // Lowest and highest key of the list's notes; 1 for a null or empty list or one without notes.
    static int GetNoteLH(EvntList* list, std::uint8_t* lowest, std::uint8_t* highest);
};
