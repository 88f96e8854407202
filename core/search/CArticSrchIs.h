// Existence and neighbour tests: does an event resolve to a note, has a note a neighbour on its
// string in its block (.Next / .Pre) or among the selected tracks (.WrkNext / .WrkPre), and do
// two event references name the same note.
//
// CArticSrchIs is the one-input, one-output shape base (event, &value; not callable); the
// rule-result lookups, the n-th-neighbour steps and later families build on it too. Each test
// writes 1.0 or 0.0. An event input that does not resolve (an unbound variable, a missing
// neighbour) gives 0.0 with neither a message nor a mark on the current note: these steps are
// how a script asks whether "_evnt1.WrkNext" exists. A missing output is reported by name.
#pragma once

#include "search/CArticSrchKey.h"
#include "search/CArticSrchNoteTest.h"

// I1 event, O1. Search does nothing.
class CArticSrchIs : public CArticSrchNoteTest<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchIs)

public:
    using CArticSrchNoteTest::CArticSrchNoteTest;
};

// (event, &value): 1.0 when the event resolves to a note.
class CArticSrchIsEvnt : public CArticSrchIs {
    QV_DECLARE_CLASS(CArticSrchIsEvnt)

public:
    using CArticSrchIs::CArticSrchIs;
    int Search() override;
};

// (event, &value): 1.0 when the note has a later note on its string in its block (a note
// without fingering counts as string 0).
class CArticSrchIsNext : public CArticSrchIs {
    QV_DECLARE_CLASS(CArticSrchIsNext)

public:
    using CArticSrchIs::CArticSrchIs;
    int Search() override;
};

// (event, &value): 1.0 when the note has an earlier note on its string in its block.
class CArticSrchIsPre : public CArticSrchIs {
    QV_DECLARE_CLASS(CArticSrchIsPre)

public:
    using CArticSrchIs::CArticSrchIs;
    int Search() override;
};

// (event, &value): 1.0 when a note with a higher event number lies on a selected track.
class CArticSrchIsWrkNext : public CArticSrchIs {
    QV_DECLARE_CLASS(CArticSrchIsWrkNext)

public:
    using CArticSrchIs::CArticSrchIs;
    int Search() override;
};

// (event, &value): 1.0 when a note with a lower event number lies on a selected track.
class CArticSrchIsWrkPre : public CArticSrchIs {
    QV_DECLARE_CLASS(CArticSrchIsWrkPre)

public:
    using CArticSrchIs::CArticSrchIs;
    int Search() override;
};

// (event, event, &value): 1.0 when both resolve to the same work event (identity, not equal
// content). Both inputs are resolved, also when the first fails.
class CArticSrchIsSameEvnt : public CArticSrchKey {
    QV_DECLARE_CLASS(CArticSrchIsSameEvnt)

public:
    using CArticSrchKey::CArticSrchKey;
    int Search() override;
};
