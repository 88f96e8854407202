// Note-info value comparisons: one of a note's ten note-info slots against a value.
//
// Each builds on the value comparison of its name (event, index, value, ..., &value). The
// index is truncated and must lie in 0..9 taken unsigned (negative and NaN indexes fail); the
// slot, a signed 32-bit number, is compared with the unrounded value in double arithmetic. An
// event input that does not resolve gives 0.0 with neither a message nor a mark; an unreadable
// number and a missing output are reported by name; an index outside the slots gives 0.0
// without a message.
#pragma once

#include "search/CArticSrchNoteTest.h"
#include "search/CArticSrchVal.h"

// (event, index, value, tolerance, &value): 1.0 when value - |tolerance| <= slot <= value +
// |tolerance|.
class CArticSrchNoteInfoValCmp : public CArticSrchNoteTest<CArticSrchValCmp, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchNoteInfoValCmp)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};

// (event, index, value, &value): 1.0 when slot < value.
class CArticSrchNoteInfoValLess : public CArticSrchNoteTest<CArticSrchValLess, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchNoteInfoValLess)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};

// (event, index, value, &value): 1.0 when slot > value.
class CArticSrchNoteInfoValMore : public CArticSrchNoteTest<CArticSrchValMore, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchNoteInfoValMore)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};
