// Navigation and area queries: neighbouring notes, rests, and the notes, pitch bends and
// controller changes of a measure or a time window. They read the working model only.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkUtilNav : public virtual CArticWrkUtilBase {
public:
    // Neighbours inside e's block (block order), notes on e's string only (no fingering = 0).
    static CArticWrkEvnt* GetNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetPrevNoteEvnt(CArticWrkEvnt* e);

    // The same, accepting only notes whose result of rule set set is above 0; null for set < 0.
    static CArticWrkEvnt* GetNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetPrevProbNote(CArticWrkEvnt* e, int set);

    // Appends up to count neighbours, nearest first: 0 when count were found, else 1.
    static int GetNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetNextNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    static int GetPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink);

    // Event-number order over the selected tracks (Wrk) or all tracks (All).
    static CArticWrkEvnt* GetWrkNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetWrkPrevNoteEvnt(CArticWrkEvnt* e);

    // The k-th note (null for k <= 0).
    static CArticWrkEvnt* GetWrkNextNumNote(CArticWrkEvnt* e, int k);
    static CArticWrkEvnt* GetWrkPrevNumNote(CArticWrkEvnt* e, int k);
    static int GetWrkNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetWrkPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetWrkNextNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    static int GetWrkPrevNote(CArticWrkEvnt* e, int count, NoteSink* sink);
    // Up to count of those notes after (forward) or before e into out, nearest first, read off the
    // model's note index: the number written (0 without e, model or count), or -1 when the index
    // cannot answer (the sink forms above then walk).
    static int GetWrkNotesNear(CArticWrkEvnt* e, bool forward, int count, CArticWrkEvnt** out);
    static CArticWrkEvnt* GetAllNextNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetAllPrevNoteEvnt(CArticWrkEvnt* e);
    static CArticWrkEvnt* GetAllNextNumNote(CArticWrkEvnt* e, int k);
    static CArticWrkEvnt* GetAllPrevNumNote(CArticWrkEvnt* e, int k);
    static int GetAllNextNote(CArticWrkEvnt* e, int count, EvntList* list);
    static int GetAllPrevNote(CArticWrkEvnt* e, int count, EvntList* list);
    static CArticWrkEvnt* GetWrkNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetWrkPrevProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetAllNextProbNote(CArticWrkEvnt* e, int set);
    static CArticWrkEvnt* GetAllPrevProbNote(CArticWrkEvnt* e, int set);

    // Silence before a note: 0 when an earlier note still sounds, else the smallest gap.
    static std::int64_t GetPrevRest(CArticWrkEvnt* e);
    static std::int64_t GetWrkPrevRest(CArticWrkEvnt* e);

    // Notes of e's measure in its block (always 0) or over the selected tracks (1 when e, list,
    // block or model is missing).
    static int GetSameMeasNote(CArticWrkEvnt* e, EvntList* list);
    static int GetSameWrkMeasNote(CArticWrkEvnt* e, EvntList* list);

    // Notes of blk with t1 <= time <= t2 in block order; the second form keeps one note number
    // and leaves exclude out. 1 for a null blk or list.
    static int GetAreaNote(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaNote(CArticWrkBlk* blk, CArticWrkEvnt* exclude, std::int64_t t1, std::int64_t t2,
                           std::uint8_t note, EvntList* list);

    // Events of a kind in [t1, t2] over all tracks around e, in event-number order.
    static int GetAreaNoteByEvnt(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaPb(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, EvntList* list);
    static int GetAreaCc(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                         EvntList* list);
    static int GetAreaPbExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, int* found);
    static int GetAreaCcExist(CArticWrkEvnt* e, std::int64_t t1, std::int64_t t2, std::uint8_t controller,
                              int* found);
};
