// Filtering the shared event array of the rule container.
//
// Each filter keeps the members of the array that pass its test, in their order, and writes
// how many it kept (&kept, the last argument): the array is rebuilt with the kept members at
// 0 .. kept - 1, so one value comparison tells the next step whether anything is left. Only
// members holding an event take part; an array whose members hold none is emptied. A failing
// or out-of-range input is reported against that input, a missing output is reported; either
// leaves the array as it was and writes 0 (when the output exists), as does a missing
// container or array. Counts, types and slots are truncated toward zero after the range
// checks, which compare the values as read.
//
// CArticSrchRmvArrayEvntChord thins the chords of the array and carries the collect
// (MakeEvntList) and rebuild (MakeRulDataEvntArray) that its derived filters share.
#pragma once

#include "base/List.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulEvntArray.h"
#include "search/CArticSrchShape.h"
#include "search/CArticSrchSortArrayEvnt.h"

#include <cstdint>

// (tolerance, &kept): keeps the note in slot 0 and the later notes starting within tolerance
// ticks of it (low 32 bits of the truncated tolerance); the array is emptied when slot 0 holds
// no note. A negative tolerance is reported.
class CArticSrchRmvArrayEvntTimeCmp : public CArticSrchShape<CArticSrchSortArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntTimeCmp)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (type, tolerance, &kept): walks the members in index order (not sorted here) and cuts them
// into chords, runs of note-ons starting at or up to tolerance ticks after the chord's first
// (low 32 bits of the truncated tolerance); of each chord of two or more type 0 keeps the top
// note, 1 the bottom note, 2 drops the top note(s), 3 the bottom note(s) (a chord of one note
// number keeps its first member). After a deletion the next chord starts at the first entry
// the walk has not passed. A type outside [0, 3] or a negative tolerance is reported; fewer
// than two members leave the array as it was with kept 0. Also the base of the filters below,
// which read I1 and I2 as their own inputs.
class CArticSrchRmvArrayEvntChord : public CArticSrchShape<CArticSrchRmvArrayEvntTimeCmp, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntChord)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    // The thinning; kept = the members stored afterwards (0 when the array stayed). 1 without
    // rule set, container or array.
    virtual int RmvChord(int type, std::uint32_t tolerance, int* kept);
    // Empties chord and fills it with the chord that starts at start in list; 1 when it has
    // fewer than two members.
    virtual int MakeChordList(const EvntList* list, qv::Position start, std::uint32_t tolerance, EvntList* chord);
    // Empties toDelete and lists the members of chord that type deletes, in chord order; 1 for
    // a type outside [0, 3].
    virtual int EvaChordList(const EvntList* chord, int type, EvntList* toDelete);
    // From the head of list removes the first entry equal to toDelete's first event, then the
    // next equal to its second, and so on. A removed entry at position moves position to the
    // entry after it; otherwise position advances by one. Always 1.
    virtual int DelEvnt(EvntList* list, qv::Position& position, const EvntList* toDelete);

    // Appends the events of the array's members in index order (empty slots and members
    // without an event skipped). 1 without rule set, container or array.
    virtual int MakeEvntList(EvntList* list);
    // Deletes every member and stores the listed events (nulls skipped) at 0, 1, 2, ...;
    // kept = the number stored. 1 (kept 0, nothing changed) without rule set, container or
    // array.
    virtual int MakeRulDataEvntArray(const EvntList* list, int* kept);

protected:
    // Collects, keeps the events (with NotesOnly, the notes) for which keep(event) holds,
    // rebuilds; the status of the collect or the rebuild.
    template <bool NotesOnly = false, class Keep>
    int RmvBy(Keep keep, int* kept)
    {
        // Collecting and rebuilding (MakeEvntList, MakeRulDataEvntArray) done in place.
        return RmvWith([&](CArticRulEvntArray& array) { return NotesOnly ? array.KeepNotesIf(keep) : array.KeepIf(keep); },
                       kept);
    }
    // kept = run(the container's array), which filters it in place and gives the count kept; 1
    // (kept 0) without container or array.
    template <class Run>
    int RmvWith(Run run, int* kept)
    {
        if (kept) *kept = 0;
        CArticRul* rul = Container();
        CArticRulEvntArray* array = rul ? rul->GetRulDataEvntArray() : nullptr;
        if (!array) return 1;
        const int n = run(*array);
        if (kept) *kept = n;
        return 0;
    }
};

// (type, set number, &kept): keeps the members by the result rule set `set number` stored on
// them: type 0 a result above 0.0, type 1 a result of 0.0, types 2 and 3 none. A type outside
// [0, 3] or a negative set number is reported.
class CArticSrchRmvArrayEvntProb : public CArticSrchRmvArrayEvntChord {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntProb)

public:
    using CArticSrchRmvArrayEvntChord::CArticSrchRmvArrayEvntChord;
    int Search() override;

    virtual int RmvProb(int type, std::uint32_t set, int* kept);
};

// (type, value, &kept): keeps the notes by a property against the value (types 0 to 13,
// reported outside [0, 13]):
//   0/1 start >= / <= v, 2/3 gate >= / <= v, 4/5 end >= / <= v (v: 0 when negative, else the
//   low 32 bits of the truncation, as unsigned ticks; times compared in 64 bits);
//   6/7 velocity >= / <= v, 8/9 note number >= / <= v (v: 0 when negative, else the low
//   byte of the truncation);
//   10/11 every note when the low byte of the truncated value is not 0 / is 0, else none;
//   12/13 the notes without fingering and those whose string differs from / equals that
//   low byte.
// In each operation dir 0 keeps "at least" (or "differs"), 1 "at most" (or "equals"); any other
// dir keeps every note.
class CArticSrchRmvArrayEvntType : public CArticSrchRmvArrayEvntChord {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntType)

public:
    using CArticSrchRmvArrayEvntChord::CArticSrchRmvArrayEvntChord;
    int Search() override;

    virtual int RmvOnTime(int dir, std::uint32_t v, int* kept);
    virtual int RmvGateTime(int dir, std::uint32_t v, int* kept);
    virtual int RmvOffTime(int dir, std::uint32_t v, int* kept);
    virtual int RmvVelo(int dir, std::uint8_t v, int* kept);
    virtual int RmvKey(int dir, std::uint8_t v, int* kept);
    virtual int RmvVal(int dir, std::uint8_t v, int* kept);
    virtual int RmvGen(int dir, std::uint8_t v, int* kept);

protected:
    // Keeps the notes whose Number is at least (dir 0) or at most (dir 1) v.
    template <std::int64_t (*Number)(const CArticWrkEvnt*)>
    int RmvAtLeastMost(int dir, std::int64_t v, int* kept);
};

// (slot, type, value, &kept): keeps the notes by their note-information slot d against v =
// the value truncated to 32 bits: type 0 d >= v, 1 d <= v, 2 d != v, 3 d == v; another type
// keeps every note (status 1). A slot outside [0, 10) is reported.
class CArticSrchRmvArrayEvntNoteInfoType : public CArticSrchShape<CArticSrchRmvArrayEvntType, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntNoteInfoType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    virtual int RmvNoteInfo(int type, int slot, std::int32_t v, int* kept);
};

// (slot, bit, mode, &kept): mode 0 keeps the notes whose note-information slot has the bit
// (its low 5 bits) set, mode 1 those where it is clear; another mode leaves the array as it
// is and writes 0. A slot outside [0, 10) is reported.
class CArticSrchRmvArrayEvntNoteInfoBitType : public CArticSrchShape<CArticSrchRmvArrayEvntType, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntNoteInfoBitType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

    virtual int RmvNoteInfoBit(int mode, int slot, int bit, int* kept);
};

// (type, attribute, &kept): keeps the members by the attribute A of their track: type 0 A !=
// attribute, 1 A == attribute, 2 A != attribute and A != 0, 3 A == attribute or A == 0, 4
// none. A type outside [0, 4] or a negative attribute is reported.
class CArticSrchRmvArrayEvntAttri : public CArticSrchShape<CArticSrchSortArrayEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntAttri)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
