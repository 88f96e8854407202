// Harmony and non-chord tests: do two notes sound together, does a neighbouring note overlap
// a note, and which note follows a note's chord.
//
// The tolerance is truncated to whole ticks m. CArticSrchIsChord (on CArticSrchDurCmp) takes
// two events; the Harmo and NonChord steps (on CArticSrchOffTime) one event and the tolerance.
// The Harmo tests need a tolerance above 0.0 (else 0.0, status 1, no report); the block forms
// accept any overlap above m, the Wrk forms (event-number order over the selected tracks)
// find nothing for m = 0, so a tolerance between 0 and 1 gives 0.0 there. NonChord binds the
// first note after the chord limit max(start, end - m) (m = 0 for a negative tolerance, the
// limit at least 0) or leaves its output unbound, without a mark. An event input that does not
// resolve gives 0.0 or an unbound output with neither a message nor a mark; a failing
// tolerance and a missing output are reported.
#pragma once

#include "search/CArticSrchDur.h"
#include "search/CArticSrchOnTime.h"

// (event, event, tolerance, &value): 1.0 when the notes overlap by more than m (m = 0 for a
// negative tolerance), in either order and across blocks.
class CArticSrchIsChord : public CArticSrchDurCmp {
    QV_DECLARE_CLASS(CArticSrchIsChord)

public:
    using CArticSrchDurCmp::CArticSrchDurCmp;
    int Search() override;
};

// A harmony step on CArticSrchOffTime.
#define QV_SRCH_HARMO_STEP(Name)                                                                 \
    class Name : public CArticSrchOffTime {                                                          \
        QV_DECLARE_CLASS(Name)                                                                   \
                                                                                                 \
    public:                                                                                      \
        using CArticSrchOffTime::CArticSrchOffTime;                                              \
        int Search() override;                                                                   \
    };

// (event, tolerance, &value): a later note of the block starts inside the note and overlaps it
// by more than m / an earlier one sounds into it by more than m.
QV_SRCH_HARMO_STEP(CArticSrchHarmoNext)
QV_SRCH_HARMO_STEP(CArticSrchHarmoPre)
// The same over the selected tracks in event-number order.
QV_SRCH_HARMO_STEP(CArticSrchHarmoWrkNext)
QV_SRCH_HARMO_STEP(CArticSrchHarmoWrkPre)
// (event, tolerance, &evnt): the first note of the block, from its head / of the selected
// tracks, from number 0, that starts after the chord limit.
QV_SRCH_HARMO_STEP(CArticSrchNonChord)
QV_SRCH_HARMO_STEP(CArticSrchWrkNonChord)

#undef QV_SRCH_HARMO_STEP
