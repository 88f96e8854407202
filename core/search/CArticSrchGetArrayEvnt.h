// Reading the shared event array of the rule container, copying it into array variables, and
// comparing and combining array variables.
//
// The shared event array holds notes by index, with holes; the steps here read it through the
// container (CArticRul) of their rule set and fail without one. CArticSrchGetArrayEvnt (index,
// &event) is callable and is also the one-input, one-output shape base of later families.
// Indexes are truncated toward zero; a negative index fails without a report. Event outputs
// end unbound when nothing is found or the step fails; value outputs get 0.0 on failure.
#pragma once

#include "search/CArticSrchShape.h"

// (index, &event): the note held at the index (the low 32 bits of the truncated index); no
// note there (beyond the array, a hole) leaves the event unbound and is no failure.
class CArticSrchGetArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchGetArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
