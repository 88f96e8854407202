// Controller queries around a note: does a control change of a controller lie in a window,
// the extremes of the controller's level over it, whether it only rises or only falls, which
// changes they are, and the level in effect just before a time.
//
// CArticSrchCcExist (event, from, to, controller, &exists) is callable and the base of the
// others. The window [from, to] holds both ends, in absolute ticks; the event anchors the walk
// over all tracks in event-number order and does not limit the window. Times are truncated to
// 64 bits, the controller is the low 8 bits of its 32-bit truncation. The editing toolkit does
// the searching; its return value is the step's. With a failed argument (an unresolved event
// leaves the current note's mark and posts no message) every output found receives 0.0, a
// direction code 3.
#pragma once

#include "search/CArticSrchArea.h"
#include "search/CArticSrchIs.h"

#include <cstdint>

// I1 event, I2 from, I3 to, I4 controller, O1 exists.
class CArticSrchCcExist : public CArticSrchArea<CArticSrchIs, 3, 0> {
    QV_DECLARE_CLASS(CArticSrchCcExist)

public:
    using CArticSrchArea::CArticSrchArea;
    int Search() override;
};

// (event, from, to, controller, &exists, &max, &min): the extremes over the level in effect at
// from and the changes in the window; they start outside 0..127 (failure when one stays there).
class CArticSrchCcMaxMin : public CArticSrchShape<CArticSrchCcExist, 0, 2> {
    QV_DECLARE_CLASS(CArticSrchCcMaxMin)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, from, to, controller, &direction): over the level at from and the changes in time
// order, 3 no change, 1 only rises, 2 only falls, 0 both.
class CArticSrchCcNonCycle : public CArticSrchCcExist {
    QV_DECLARE_CLASS(CArticSrchCcNonCycle)

public:
    using CArticSrchCcExist::CArticSrchCcExist;
    int Search() override;
};

// (event, from, to, controller, &ary): the changes in time order at indexes 0, 1, ...; entries
// beyond them keep what they held.
class CArticSrchGetCc : public CArticSrchCcExist {
    QV_DECLARE_CLASS(CArticSrchGetCc)

public:
    using CArticSrchCcExist::CArticSrchCcExist;
    int Search() override;
};

// (event, controller, time, &level): the controller's level just before time (a change exactly
// at time does not count; the default without one). Three inputs: its counts and element lists
// are its own. The result is the arguments' only.
class CArticSrchGetAfctCc : public CArticSrchCcExist {
    QV_DECLARE_CLASS(CArticSrchGetAfctCc)

public:
    CArticSrchGetAfctCc(CArticRulSet* rulSet, std::uint32_t evntNo, const CArticRulElm* evnt,
                        const CArticRulElm* controller, const CArticRulElm* time, const CArticRulElm* level);
    int Search() override;
};
