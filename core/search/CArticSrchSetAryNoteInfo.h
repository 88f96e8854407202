// Note-info slots written on every event of an array variable.
//
// CArticSrchSetAryNoteInfoType (condition, array, slot, value) stores the truncated value in
// the slot of each event of the array; CArticSrchSetAryNoteInfoBitType (condition, array,
// slot, bit, on) sets (on not 0.0) or clears the bit of that slot on each. They act only when
// the condition is not exactly 0.0 and succeed once every argument resolved: an invalid slot or
// bit writes nothing and posts no message. An unreadable number or an argument that is no array
// variable is reported by name and fails the step.
#pragma once

#include "search/CArticSrchShape.h"

// (condition, array, slot, value).
class CArticSrchSetAryNoteInfoType : public CArticSrchShape<CArticSrchEvnt, 4, 0> {
    QV_DECLARE_CLASS(CArticSrchSetAryNoteInfoType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (condition, array, slot, bit, on).
class CArticSrchSetAryNoteInfoBitType : public CArticSrchShape<CArticSrchSetAryNoteInfoType, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSetAryNoteInfoBitType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
