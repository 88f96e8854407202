// Chord and harmony queries: chord partners, chords and the notes sounding with a note.
// They never change the model.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkEvnt;

class CArticWrkUtilChord : public virtual CArticWrkUtilBase {
public:
    // Overlap of two notes: min(end a, end b) - max(start a, start b). Notes are events whose
    // status high nibble is 9, except where a query says status exactly 0x90.
    // 1 when a and b overlap by more than minOverlap; 0 otherwise and for a null event.
    static int GetIsChordWrkEvnt(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t minOverlap);

    // 1 when b belongs to a chord with a: b starts at most maxStartGap after a, and their shared
    // time from b's start is positive and at least ratio x min(maxLen, both gates), truncated.
    static int IsChord(CArticWrkEvnt* a, CArticWrkEvnt* b, std::int64_t maxStartGap, double ratio,
                       std::int64_t maxLen);

    // Chord partner of note e in its block, nearest first: earlier (starting at or before e and
    // sounding into it by more than minOverlap) or later (starting inside e and overlapping it
    // by more than minOverlap). 0 when found; 1 when not, or for e null, not a note or blockless.
    static int GetPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    static int GetNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);

    // The same over the selected tracks in event-number order; a minOverlap of 0 or less finds
    // nothing. 0 whether or not found (the caller tests *out); 1 for e null, not a note, or
    // without block or model.
    static int GetWrkPrevChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);
    static int GetWrkNextChordWrkEvnt(CArticWrkEvnt* e, std::int64_t minOverlap, CArticWrkEvnt** out);

    // The first event (a note when notesOnly is set) that starts after e's chord limit
    // max(start, end - margin), at least 0: from the head of e's block, or over the selected
    // tracks from event number 0. 0 when found, 1 otherwise.
    static int GetNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out);
    static int GetWrkNonChordWrkEvnt(CArticWrkEvnt* e, std::int64_t margin, int notesOnly, CArticWrkEvnt** out);

    // Collects the chord that starts with e, walking the following event numbers of wrk (all
    // tracks) until a number has no event; only status 0x90 counts. GetChordEvnt ends at the
    // first note starting after e's start + maxStartGap or overlapping e by less than ratio x
    // min(e's gate, maxLen), and leaves the list last found first, e last. GetChordEvnt3 ends at
    // the first note that is not IsChord with every member, and leaves e first, then the
    // members. 1 for a null argument or an e of another model, else 0.
    static int GetChordEvnt(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap, double ratio,
                            double maxLen);
    static int GetChordEvnt3(CArticWrk* wrk, EvntList* list, CArticWrkEvnt* e, double maxStartGap, double ratio,
                             double maxLen);

    // Empties list and collects the notes of the selected tracks that sound in [start + margin,
    // end - margin] of note e (0 for an end at or below the margin), in event-number order from
    // number 0 until the first other note that starts after it (CArticWrk::
    // GetWrkHarmoInEvntPosArray); e is among them. 0, also for an empty window; 1 for e or list
    // null, e without block, model or position array (the list kept), or e not a note.
    static int GetWrkHarmoNote(CArticWrkEvnt* e, std::int64_t margin, EvntList* list);
};
