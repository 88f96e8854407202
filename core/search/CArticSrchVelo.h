// Velocity comparisons: a note's velocity against a value, strictly or inside a window.
//
// CArticSrchVelo is the two-input, one-output shape base (event, value, &value; not callable);
// later families reuse it with other argument kinds. Values are truncated and taken by their
// low 8 bits, compared unsigned with the velocity byte. An event input that does not resolve
// gives 0.0 with neither a message nor a mark on the current note; an unreadable value and a
// missing output are reported by name, and 0.0 is written where the output exists.
#pragma once

#include "search/CArticSrchNoteTest.h"

// I1 event, I2 value, O1. Search does nothing.
class CArticSrchVelo : public CArticSrchNoteTest<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchVelo)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
};

// (event, velocity, tolerance, &value): 1.0 when the velocity lies in [c - t, c + t], c and t
// = |tolerance| truncated, the low end 0 when c <= t and the high end at most 127 (120 and
// 20 accept 100 to 127, 10 and 20 accept 0 to 30).
class CArticSrchVeloCmp : public CArticSrchNoteTest<CArticSrchVelo, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchVeloCmp)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};

// (event, velocity, &value): 1.0 when the note's velocity is below the value.
class CArticSrchVeloLess : public CArticSrchVelo {
    QV_DECLARE_CLASS(CArticSrchVeloLess)

public:
    using CArticSrchVelo::CArticSrchVelo;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};

// (event, velocity, &value): 1.0 when the note's velocity is above the value.
class CArticSrchVeloMore : public CArticSrchVelo {
    QV_DECLARE_CLASS(CArticSrchVeloMore)

public:
    using CArticSrchVelo::CArticSrchVelo;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};
