// First/last-event navigation: the first or last note of a block, of a measure in a block, or
// of the working model (the selected tracks in event-number order), bound to an event output.
//
// CArticSrchWrk is the no-input, one-output shape base (&evnt; not callable) of the Wrk steps.
// The block steps (First, Last, Meas, Meas2) build on CArticSrchIs, the shifted-window steps
// (Meas3) on CArticSrchPow (time, margin, &evnt). Every step binds the note it finds or leaves
// the output unbound. An event input that does not resolve leaves no mark and no message; a
// time or margin that fails or is negative is reported (and truncated to whole ticks
// otherwise); a missing output is reported. The Meas steps raise the current note's mark when
// everything resolved and nothing was found (also without a working model or when a time
// does not convert); First and Last never do. A measure runs from its bar line to one tick
// before the next; the Meas3 window is shifted earlier by the margin (each end only when it
// is not below the margin), so notes up to margin ticks early count for the measure. The
// steps that take a time search the current note's block.
#pragma once

#include "search/CArticSrchCalc.h"
#include "search/CArticSrchIs.h"

// O1 event. Search does nothing.
class CArticSrchWrk : public CArticSrchShape<CArticSrchEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchWrk)

public:
    using CArticSrchShape::CArticSrchShape;
};

// A step that adds only its Search to its base.
#define QV_SRCH_NAV_STEP(Name, Base)                                                             \
    class Name : public Base {                                                                   \
        QV_DECLARE_CLASS(Name)                                                                   \
                                                                                                 \
    public:                                                                                      \
        using Base::Base;                                                                        \
        int Search() override;                                                                   \
    };

// (event, &evnt): the first / last note of the note's block.
QV_SRCH_NAV_STEP(CArticSrchFirstEvnt, CArticSrchIs)
QV_SRCH_NAV_STEP(CArticSrchLastEvnt, CArticSrchIs)
// (event, &evnt): the first / last note of the note's block in the note's measure.
QV_SRCH_NAV_STEP(CArticSrchFirstEvntMeas, CArticSrchIs)
QV_SRCH_NAV_STEP(CArticSrchLastEvntMeas, CArticSrchIs)
// (time, &evnt): the same in the measure holding the time, in the current note's block.
QV_SRCH_NAV_STEP(CArticSrchFirstEvntMeas2, CArticSrchIs)
QV_SRCH_NAV_STEP(CArticSrchLastEvntMeas2, CArticSrchIs)
// (time, margin, &evnt): the first / last note of the current note's block in the shifted
// window of the time's measure.
QV_SRCH_NAV_STEP(CArticSrchFirstEvntMeas3, CArticSrchPow)
QV_SRCH_NAV_STEP(CArticSrchLastEvntMeas3, CArticSrchPow)
// (&evnt): the first / last note of the selected tracks.
QV_SRCH_NAV_STEP(CArticSrchWrkFirstEvnt, CArticSrchWrk)
QV_SRCH_NAV_STEP(CArticSrchWrkLastEvnt, CArticSrchWrk)

// (event, &evnt): the first note of the selected tracks in the note's measure. Also the base
// of the time form.
class CArticSrchWrkFirstEvntMeas : public CArticSrchShape<CArticSrchWrk, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchWrkFirstEvntMeas)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, &evnt): the last note of the selected tracks in the note's measure.
class CArticSrchWrkLastEvntMeas : public CArticSrchShape<CArticSrchWrk, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchWrkLastEvntMeas)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (time, &evnt): the first / last note of the selected tracks in the time's measure.
QV_SRCH_NAV_STEP(CArticSrchWrkFirstEvntMeas2, CArticSrchWrkFirstEvntMeas)
QV_SRCH_NAV_STEP(CArticSrchWrkLastEvntMeas2, CArticSrchWrkLastEvntMeas)
// (time, margin, &evnt): the first / last note of the selected tracks in the shifted window.
QV_SRCH_NAV_STEP(CArticSrchWrkFirstEvntMeas3, CArticSrchPow)
QV_SRCH_NAV_STEP(CArticSrchWrkLastEvntMeas3, CArticSrchPow)

#undef QV_SRCH_NAV_STEP
