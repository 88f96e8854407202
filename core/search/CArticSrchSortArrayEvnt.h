// Sorting the shared event array of the rule container.
//
// CArticSrchSortArrayEvnt is the no-input, one-output shape base (not callable; Search does
// nothing) of the sort steps and of the removal filters (CArticSrchRmvArrayEvnt...): its O1 is
// the last argument of every derived rule line, the kept or sorted count, and derived classes
// add their inputs in front of it.
#pragma once

#include "search/CArticSrchShape.h"

// O1. Search does nothing.
class CArticSrchSortArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
};
