// Duration comparisons: a note's gate time against a threshold, inside a window, and whether a
// run of notes on one string all lie inside a window.
//
// CArticSrchDur is the two-input, one-output shape base (event, value, &value; not callable),
// also the base of the rest tests. Thresholds are truncated and taken as unsigned 32-bit tick
// counts against the signed 64-bit gate (a negative gate is below every threshold, a negative
// threshold is a very large one). An event input that does not resolve gives 0.0 with neither
// a message nor a mark on the current note; an unreadable value and a missing output are
// reported by name, and 0.0 is written where the output exists.
#pragma once

#include "search/CArticSrchNoteTest.h"

// I1 event, I2 value, O1. Search does nothing.
class CArticSrchDur : public CArticSrchNoteTest<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchDur)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
};

// (event, duration, tolerance, &value): 1.0 when the gate lies in [d - t, d + t], d and t =
// |tolerance| unsigned 32-bit, the low end 0 when d <= t, the high end a 32-bit sum. Also the
// base of the chord test.
class CArticSrchDurCmp : public CArticSrchNoteTest<CArticSrchDur, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchDurCmp)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};

// (event, duration, &value): 1.0 when the gate is below the duration.
class CArticSrchDurLess : public CArticSrchDur {
    QV_DECLARE_CLASS(CArticSrchDurLess)

public:
    using CArticSrchDur::CArticSrchDur;
    int Search() override;
};

// (event, duration, &value): 1.0 when the gate is above the duration.
class CArticSrchDurMore : public CArticSrchDur {
    QV_DECLARE_CLASS(CArticSrchDurMore)

public:
    using CArticSrchDur::CArticSrchDur;
    int Search() override;
};

// (event, duration, count, tolerance, &value): 1.0 when the note and the next count - 1 notes
// on its string in its block (.Next) all have gates whose low 32 bits lie in [d - t, d + t]
// (signed 32-bit, wrapping). A count below 2 or a negative tolerance is reported, 0.0 written.
// The walk ends at the first gate outside the window and at the end of the string, so a huge
// count costs no more than the string. Later families reuse this shape with other kinds.
class CArticSrchDurCont : public CArticSrchNoteTest<CArticSrchEvnt, 4, 1> {
    QV_DECLARE_CLASS(CArticSrchDurCont)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};
