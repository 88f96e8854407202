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
// CArticSrchRmvArrayEvntChord carries the collect (MakeEvntList) and rebuild
// (MakeRulDataEvntArray) that its derived filters share. It holds no chord thinning: its name
// is not bound and its Search does nothing.
#pragma once

#include "base/List.h"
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

// (type, tolerance, &kept): the chord step's arguments; the base of the filters below, which
// read I1 and I2 as their own inputs. Search does nothing.
class CArticSrchRmvArrayEvntChord : public CArticSrchShape<CArticSrchRmvArrayEvntTimeCmp, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRmvArrayEvntChord)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    using CArticSrchShape::CArticSrchShape;

    // Appends the events of the array's members in index order (empty slots and members
    // without an event skipped). 1 without rule set, container or array.
    virtual int MakeEvntList(EvntList* list);
    // Deletes every member and stores the listed events (nulls skipped) at 0, 1, 2, ...;
    // kept = the number stored. 1 (kept 0, nothing changed) without rule set, container or
    // array.
    virtual int MakeRulDataEvntArray(const EvntList* list, int* kept);

    int Search() override { return 0; }

protected:
    // Collects, keeps the events for which keep(event) holds, rebuilds; the status of the
    // collect or the rebuild.
    template <class Keep>
    int RmvBy(Keep keep, int* kept)
    {
        if (kept) *kept = 0;
        EvntList all;
        if (MakeEvntList(&all) != 0) return 1;
        EvntList chosen;
        for (CArticWrkEvnt* e : all)
            if (keep(e)) chosen.AddTail(e);
        return MakeRulDataEvntArray(&chosen, kept);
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
    // Keeps the notes whose number is at least (dir 0) or at most (dir 1) v.
    template <class Number>
    int RmvAtLeastMost(int dir, std::int64_t v, Number number, int* kept);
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
