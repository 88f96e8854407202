// Judging the shared event array as a whole.
//
// Three steps read the events of the array's members in index order (the collection) and
// write one number: the size of a figure the collection repeats (an arpeggio), a note
// property's highest, lowest or rounded mean value, and whether consecutive notes lie close
// enough in time or pitch. They keep the argument elements of CArticSrchGetArrayEvnt (first
// input, output); CArticSrchEvaArrayEvntType adds the limit. Unreadable inputs and a negative
// tolerance or limit are reported; a type outside the tables, a missing container and an
// empty collection fail silently. The output is always written when it exists: the value, or
// 0 on failure.
#pragma once

#include "base/List.h"
#include "search/CArticSrchGetArrayEvnt.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticWrkEvnt;

// (tolerance, &size): the smallest figure size (2 or more) for which the collection splits
// evenly into at least two groups (renpu) of consecutive notes with the same up/down contour,
// spans from the tightest group's span s0 up to s0 + tolerance ticks, and a turn at every group
// boundary (a rising group is followed by a lower note, a falling one by a higher); else 0. A
// collection of three notes or fewer gives 0.
class CArticSrchEvaArrayEvntArp : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchEvaArrayEvntArp)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;
    // Groups of notes, owned by the list.
    using RenpuList = std::vector<std::unique_ptr<EvntList>>;

    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;

    // Deletes every group and empties the list.
    virtual void ClearRenpuList(RenpuList* groups);
    // The event after the first occurrence of e in list; null when e is null, absent or last.
    virtual CArticWrkEvnt* GetNextRenpuEvnt(const EvntList* list, const CArticWrkEvnt* e);
    // up = 1 when some note is higher than the note before it, down = 1 when some is lower.
    virtual void GetRenpuDir(const EvntList* group, int* up, int* down);
    // The figure size, or 0.
    virtual int EvaArpg(const EvntList* list, std::uint32_t tolerance);
    // size when every group but the last turns back at its end (groups in list order), else 0.
    virtual int EvaInterval(const EvntList* list, int size);
    // Cuts list (more than three entries, a multiple of size, every non-null entry a note-on)
    // into groups of size consecutive notes; with reorder 1 the first group of the smallest
    // span (signed difference of the low 32 bits of the starts) moves to the front. 1 when cut,
    // 0 otherwise (groups then empty).
    virtual int GetRenpu(const EvntList* list, int size, int reorder, RenpuList* groups);
    // span = start of the last note - start of the first (low 32 bits, 0 when negative);
    // pattern[k] = 1, 255 or 0 as note k + 1 is higher, lower or equal to note k. 1 when the
    // group has fewer than two notes.
    virtual int GetRenpuInfo(const EvntList* group, std::uint32_t* span, std::vector<std::uint8_t>* pattern);
};

// (type, &result): over the note-ons of the collection, type 0 the highest note number, 1 the
// lowest, 2 the mean; 3 the longest gate, 4 the shortest, 5 the mean; 6 the highest velocity, 7
// the lowest, 8 the mean. A mean is the sum (unsigned 32 bits) divided by the count, rounded
// half up. No note-on or another type writes 0 and fails.
class CArticSrchEvaArrayEvntRng : public CArticSrchGetArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchEvaArrayEvntRng)

public:
    using CArticSrchGetArrayEvnt::CArticSrchGetArrayEvnt;
    int Search() override;
};

// (type, limit, &result): 1 when every consecutive pair of the note-ons in start order (equal
// starts by note number) passes: type 0 the next starts before the previous one's end + limit,
// 1 before its start + limit (limit: low 32 bits of the truncation), 2 the note numbers differ
// by less than limit (its low byte). Fewer than two note-ons give 0; another type fails.
class CArticSrchEvaArrayEvntType : public CArticSrchShape<CArticSrchGetArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchEvaArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
