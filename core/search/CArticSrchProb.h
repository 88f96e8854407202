// Rule-result lookups: the nearest earlier or later note on which a rule set fired (its stored
// result for that set number is above 0), from the current note or from a given event.
//
// CArticSrchProb (set number, &evnt, &found) and CArticSrchProb2 (set number, event, &evnt,
// &found) are the shape bases (not callable). The block lookups (Pre, Next) stay in the start
// note's block and on its string (no fingering = string 0); the work-track lookups (WrkPre,
// WrkNext) follow event numbers over the selected tracks and do not compare strings. The event
// output is bound to the found note, or left unbound; the flag is 1.0 when a note was found,
// else 0.0. Failing arguments are reported (an unbound start event through the current note's
// mark, which stays); a negative set number fails silently.
#pragma once

#include "search/CArticSrchIs.h"

// I1 set number, O1 event, O2 flag. Search does nothing.
class CArticSrchProb : public CArticSrchShape<CArticSrchIs, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchProb)

public:
    using CArticSrchShape::CArticSrchShape;

protected:
    // A lookup toolkit walk: (start note, set number) to the found note or null.
    using Walk = CArticWrkEvnt* (*)(CArticWrkEvnt* start, int set);
    // Runs the lookup from the current note / from the event of the start element.
    int Lookup(Walk walk) { return Lookup(walk, true, nullptr); }
    int Lookup(Walk walk, const CArticRulElm* start) { return Lookup(walk, false, start); }

private:
    int Lookup(Walk walk, bool fromCurrent, const CArticRulElm* start);
};

// I1 set number, I2 start event, O1 event, O2 flag. Search does nothing.
class CArticSrchProb2 : public CArticSrchShape<CArticSrchProb, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchProb2)

public:
    using CArticSrchShape::CArticSrchShape;
};

// (set, &evnt, &found): backwards in the block, same string, from the current note.
class CArticSrchProbPre : public CArticSrchProb {
    QV_DECLARE_CLASS(CArticSrchProbPre)

public:
    using CArticSrchProb::CArticSrchProb;
    int Search() override;
};

// (set, &evnt, &found): forwards in the block, same string, from the current note.
class CArticSrchProbNext : public CArticSrchProb {
    QV_DECLARE_CLASS(CArticSrchProbNext)

public:
    using CArticSrchProb::CArticSrchProb;
    int Search() override;
};

// (set, &evnt, &found): backwards over the selected tracks, from the current note.
class CArticSrchProbWrkPre : public CArticSrchProb {
    QV_DECLARE_CLASS(CArticSrchProbWrkPre)

public:
    using CArticSrchProb::CArticSrchProb;
    int Search() override;
};

// (set, &evnt, &found): forwards over the selected tracks, from the current note.
class CArticSrchProbWrkNext : public CArticSrchProb {
    QV_DECLARE_CLASS(CArticSrchProbWrkNext)

public:
    using CArticSrchProb::CArticSrchProb;
    int Search() override;
};

// (set, event, &evnt, &found): as CArticSrchProbPre, from the given event.
class CArticSrchProbPre2 : public CArticSrchProb2 {
    QV_DECLARE_CLASS(CArticSrchProbPre2)

public:
    using CArticSrchProb2::CArticSrchProb2;
    int Search() override;
};

// (set, event, &evnt, &found): as CArticSrchProbNext, from the given event.
class CArticSrchProbNext2 : public CArticSrchProb2 {
    QV_DECLARE_CLASS(CArticSrchProbNext2)

public:
    using CArticSrchProb2::CArticSrchProb2;
    int Search() override;
};

// (set, event, &evnt, &found): as CArticSrchProbWrkPre, from the given event.
class CArticSrchProbWrkPre2 : public CArticSrchProb2 {
    QV_DECLARE_CLASS(CArticSrchProbWrkPre2)

public:
    using CArticSrchProb2::CArticSrchProb2;
    int Search() override;
};

// (set, event, &evnt, &found): as CArticSrchProbWrkNext, from the given event.
class CArticSrchProbWrkNext2 : public CArticSrchProb2 {
    QV_DECLARE_CLASS(CArticSrchProbWrkNext2)

public:
    using CArticSrchProb2::CArticSrchProb2;
    int Search() override;
};
