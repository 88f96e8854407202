// Pitch-bend queries around a note: does a bend lie in a window, the extremes of the bend in
// semitones over it, whether it only rises or only falls, which bends they are, and the bend in
// effect at a time.
//
// CArticSrchPbExist (event, from, to, &exists) is callable and the base of the others and of
// the cyclic detection. The window [from, to] holds both ends, in absolute ticks; the event
// anchors the walk over all tracks in event-number order and does not limit the window. Times
// are truncated to 64 bits, the unit is the low 8 bits of its 32-bit truncation. The editing
// toolkit does the searching; its return value is the step's. With a failed argument (an
// unresolved event leaves the current note's mark and posts no message) every output found
// receives 0.0, a direction code 3.
#pragma once

#include "search/CArticSrchArea.h"
#include "search/CArticSrchIs.h"

#include <cstdint>

// I1 event, I2 from, I3 to, O1 exists.
class CArticSrchPbExist : public CArticSrchArea<CArticSrchIs, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPbExist)

public:
    using CArticSrchArea::CArticSrchArea;
    int Search() override;
};

// (event, from, to, &exists, &max, &min): the extremes in semitones over the bend in effect at
// from and the bends in the window; they start outside -24..24 (failure when one stays there).
class CArticSrchPbMaxMin : public CArticSrchShape<CArticSrchPbExist, 0, 2> {
    QV_DECLARE_CLASS(CArticSrchPbMaxMin)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, from, to, &direction): over the bend at from and the bends in time order, in
// semitones: 3 no change, 1 only rises, 2 only falls, 0 both.
class CArticSrchPbNonCycle : public CArticSrchPbExist {
    QV_DECLARE_CLASS(CArticSrchPbNonCycle)

public:
    using CArticSrchPbExist::CArticSrchPbExist;
    int Search() override;
};

// (event, from, to, &ary): the bends in time order at indexes 0, 1, ...; entries beyond them
// keep what they held.
class CArticSrchGetPb : public CArticSrchPbExist {
    QV_DECLARE_CLASS(CArticSrchGetPb)

public:
    using CArticSrchPbExist::CArticSrchPbExist;
    int Search() override;
};

// (event, unit, time, &level): the bend in effect at time, as its 14-bit value for unit 0, in
// cents otherwise; 0 without one. The result is the arguments' only.
class CArticSrchGetAfctPb : public CArticSrchPbExist {
    QV_DECLARE_CLASS(CArticSrchGetAfctPb)

public:
    using CArticSrchPbExist::CArticSrchPbExist;
    int Search() override;
};
