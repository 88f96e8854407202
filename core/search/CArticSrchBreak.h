// Break step ("#funcN:CArticSrchBreak(value)").
//
// Ends the run of its rule set for the current note when its input reads exactly 0.0: it sets
// the set's break flag, the set runs no further step for this note and its result reads 0.0.
// An unreadable input is reported by name and does not stop the set.
#pragma once

#include "search/CArticSrchShape.h"

class CArticSrchBreak : public CArticSrchShape<CArticSrchEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchBreak)

public:
    // (rule set, step number, value); the element is copied into the step's own.
    using CArticSrchShape::CArticSrchShape;

    int Search() override;
    // A number constant or a value variable as input: the read cannot fail.
    bool GetProbe(CArticRulProbe* probe) const override;
};
