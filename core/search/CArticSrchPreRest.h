// Rest tests: is the silence before a note at least a threshold.
//
// The rest is 0 when an earlier note still sounds at the note's start or when there is no
// earlier note, else the smallest gap between an earlier note's end and the note's start.
// Both derive from CArticSrchDur (event, threshold, &value) and write 1.0 or 0.0; an event
// input that does not resolve gives 0.0 with neither a message nor a mark.
#pragma once

#include "search/CArticSrchDur.h"

// (event, threshold, &value): over the earlier notes of the note's block (all strings); the
// threshold is truncated and taken as unsigned 32 bits (a negative one is never reached).
class CArticSrchPreRest : public CArticSrchDur {
    QV_DECLARE_CLASS(CArticSrchPreRest)

public:
    using CArticSrchDur::CArticSrchDur;
    int Search() override;
};

// (event, threshold, &value): over the notes with lower event numbers on the selected tracks;
// the threshold is truncated as a signed 64-bit count (a negative one is always reached).
class CArticSrchWrkPreRest : public CArticSrchDur {
    QV_DECLARE_CLASS(CArticSrchWrkPreRest)

public:
    using CArticSrchDur::CArticSrchDur;
    int Search() override;
};
