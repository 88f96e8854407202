// The n-th neighbour of a note: on its string in its block, or in event-number order over the
// selected tracks.
//
// CArticSrchNum is the shape base (event, n, &evnt; not callable). n is truncated when it is
// above 0.0, else 0. The counted walk on the string counts only notes with fingering on the
// note's string (a note without fingering never counts, unlike .Next / .Pre); the work walk
// counts every note of a selected track. An event input that does not resolve leaves the
// output unbound with neither a message nor a mark; an unreadable n and a missing output are
// reported by name. When no n-th note exists (n = 0 included) the output is left unbound and
// the current note is marked as failed for the set.
#pragma once

#include "search/CArticSrchIs.h"

// I1 event, I2 count, O1 event. Search does nothing.
class CArticSrchNum : public CArticSrchShape<CArticSrchIs, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchNum)

public:
    using CArticSrchShape::CArticSrchShape;

protected:
    // A walk from a note to its n-th neighbour (null when there is none).
    using Walk = CArticWrkEvnt* (*)(CArticSrchNum& step, CArticWrkEvnt* from, std::uint32_t n);
    int Neighbour(Walk walk);
};

// (event, n, &evnt): the n-th following note with fingering on the note's string.
class CArticSrchNextNum : public CArticSrchNum {
    QV_DECLARE_CLASS(CArticSrchNextNum)

public:
    using CArticSrchNum::CArticSrchNum;
    int Search() override;
};

// (event, n, &evnt): the n-th preceding note with fingering on the note's string.
class CArticSrchPreNum : public CArticSrchNum {
    QV_DECLARE_CLASS(CArticSrchPreNum)

public:
    using CArticSrchNum::CArticSrchNum;
    int Search() override;
};

// (event, n, &evnt): the n-th following note over the selected tracks.
class CArticSrchWrkNextNum : public CArticSrchNum {
    QV_DECLARE_CLASS(CArticSrchWrkNextNum)

public:
    using CArticSrchNum::CArticSrchNum;
    int Search() override;
};

// (event, n, &evnt): the n-th preceding note over the selected tracks.
class CArticSrchWrkPreNum : public CArticSrchNum {
    QV_DECLARE_CLASS(CArticSrchWrkPreNum)

public:
    using CArticSrchNum::CArticSrchNum;
    int Search() override;
};
