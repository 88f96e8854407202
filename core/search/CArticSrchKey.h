// Key comparisons: a note's note number against a value, and whether a note stands above both
// of its neighbours on its string.
//
// CArticSrchKey is the two-input, one-output shape base (event, value, &value; not callable),
// also the base of CArticSrchIsSameEvnt. The value is truncated and taken by its low 8 bits,
// compared unsigned with the note's key byte (-1 acts as 255, 316 as 60). An event input that
// does not resolve gives 0.0 with neither a message nor a mark on the current note; an
// unreadable value and a missing output are reported by name, and 0.0 is written where the
// output exists.
#pragma once

#include "search/CArticSrchNoteTest.h"

// I1 event, I2 value, O1. Search does nothing.
class CArticSrchKey : public CArticSrchNoteTest<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchKey)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
};

// (event, key, &value): 1.0 when the note number equals the key.
class CArticSrchKeyCmp : public CArticSrchKey {
    QV_DECLARE_CLASS(CArticSrchKeyCmp)

public:
    using CArticSrchKey::CArticSrchKey;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};

// (event, key, &value): 1.0 when the note number is below the key.
class CArticSrchKeyLess : public CArticSrchKey {
    QV_DECLARE_CLASS(CArticSrchKeyLess)

public:
    using CArticSrchKey::CArticSrchKey;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};

// (event, key, &value): 1.0 when the note number is above the key.
class CArticSrchKeyMore : public CArticSrchKey {
    QV_DECLARE_CLASS(CArticSrchKeyMore)

public:
    using CArticSrchKey::CArticSrchKey;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    static bool Holds(const CArticWrkEvnt& evnt, const Values& v);
};

// (event, &value): 1.0 when both same-string neighbours of the note in its block exist and
// have lower note numbers. Its own one-input, one-output shape.
class CArticSrchKeySummit : public CArticSrchNoteTest<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchKeySummit)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
    int Search() override;
};
