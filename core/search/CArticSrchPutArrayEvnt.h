// Filling the shared event array of the rule container.
//
// CArticSrchPutArrayEvnt (index, event) stores one note at an index: a negative index appends
// it after the last index that holds an event, another index (the low 32 bits of the truncated
// value) replaces what the slot held. It is callable and is also the two-input shape base of
// later families; CArticSrchPutArrayEvntType does the same behind a switch. The container
// refuses slots beyond CArticRulEvntArray::kMaxIndex: such an index is reported by name and
// nothing is stored. The collecting steps derive from these and append what they collect with
// AppendEvntList: from the last index + 1 on, in collection order; storing keeps only notes, so
// a collected event of another kind takes its index but the slot holds no event.
#pragma once

#include "base/List.h"
#include "edit/CArticWrkUtil.h"
#include "search/CArticSrchShape.h"

#include <cstdint>
#include <vector>

class CArticRul;
class CArticRulDataVal;
class CArticWrk;
class CArticWrkEvnt;

// (index, event): status 0 when the note was stored; 1 for an unbound event, an unreadable
// index, a refused index or no container.
class CArticSrchPutArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvnt)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    using Collector = int (*)(CArticWrkEvnt*, int, CArticWrkUtil::NoteSink*);

    // Stores the events of list (nulls skipped) at the last index + 1, + 2, ... of the shared
    // array. appended receives the number stored, newLength the index one past the last slot
    // written (the old last index + 1 when nothing was). 0, or 1 without container or when the
    // container refused a slot (the rest is not stored).
    int AppendEvntList(const EvntList& list, int* appended, int* newLength);
    static int AppendEvntList(CArticRul* rul, const EvntList& list, int* appended, int* newLength);
    // The end of every collecting step: when ok and out exist, appends list and writes the new
    // length (newLength set) or the appended count; otherwise out (when it exists) gets 0 and
    // nothing is stored. 0, or 1 on failure or when the append or collectStatus failed.
    static int PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out, const EvntList& list, bool newLength,
                            int collectStatus);
    static int PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out, const std::vector<CArticWrkEvnt*>& evnts,
                            bool newLength, int collectStatus);
    // The n-note steps: below 1.0, n fails without a report; else evnt and what collect gives
    // for n - 1 further notes, stored as they are found. The forms over the selected tracks name
    // their direction in near (0 for the others): the model's note index then hands the notes
    // straight to the store, and collect walks only when it cannot. A note and its neighbours
    // are written straight past the shared array's end when it has the room for them.
    int PutNum(bool ok, CArticWrkEvnt* evnt, double n, CArticRulDataVal* out, Collector collect, int near = 0);
    // A time or tick span read from a number: the low 32 bits of the value truncated to 64 bits.
    static std::uint32_t Ticks(double value);
    // The window [t1, t2] of inputs 1 and 2: an unreadable or negative bound is reported, and
    // both are when t2 < t1 (as ticks); false then.
    bool ReadWindow(std::uint32_t* t1, std::uint32_t* t2);

    // The measure and array fills share the append without this shape.
    friend class CArticSrchPutArrayEvntMeas;
    // Stores note (not null) at the slot index gives, as Search says; indexElm is the argument
    // named when the container refuses the slot.
    int StoreAt(double index, CArticWrkEvnt* note, const CArticRulElm* indexElm);

private:
    // PutNum past the notes written straight into the array: evnt and more notes through a
    // sink (its container checked by PutNum).
    [[gnu::noinline]] int PutNumWalk(CArticWrkEvnt* evnt, int more, CArticRulDataVal* out, Collector collect, int near);
};

// (switch, index, event): as CArticSrchPutArrayEvnt when the switch is not 0.0; nothing and
// status 0 when it is.
class CArticSrchPutArrayEvntType : public CArticSrchShape<CArticSrchPutArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// The appending steps write one of two counts: the appended count (the number of events this
// step stored) or the new length (the index one past the last slot it wrote, the old last
// index + 1 when it wrote none). On failure nothing is stored and the output gets 0.

// (event, n, &length): the event and the next n - 1 notes on its string in its block, nearest
// first. n below 1 fails without a report. The shape base (two inputs, one output) of the
// window steps; CArticSrchPutArrayEvntNumPre and the two Wrk forms (event-number order over the
// selected tracks) share its shape.
class CArticSrchPutArrayEvntNumNext : public CArticSrchShape<CArticSrchPutArrayEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntNumNext)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, n, &length): the event and the previous n - 1 notes on its string, nearest first.
class CArticSrchPutArrayEvntNumPre : public CArticSrchShape<CArticSrchPutArrayEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntNumPre)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, n, &length): the event and the next n - 1 notes of the selected tracks.
class CArticSrchPutArrayEvntNumWrkNext : public CArticSrchShape<CArticSrchPutArrayEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntNumWrkNext)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, n, &length): the event and the previous n - 1 notes of the selected tracks.
class CArticSrchPutArrayEvntNumWrkPre : public CArticSrchShape<CArticSrchPutArrayEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntNumWrkPre)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (t1, t2, &count): the notes of the current note's block starting in [t1, t2]. A negative or
// unreadable bound is reported, and both are when t2 < t1.
class CArticSrchPutArrayEvntArea : public CArticSrchPutArrayEvntNumNext {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntArea)

public:
    using CArticSrchPutArrayEvntNumNext::CArticSrchPutArrayEvntNumNext;
    int Search() override;
};

// (t1, t2, &count): the same over the selected tracks, in event-number order.
class CArticSrchPutArrayEvntAreaWrk : public CArticSrchPutArrayEvntNumWrkNext {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntAreaWrk)

public:
    using CArticSrchPutArrayEvntNumWrkNext::CArticSrchPutArrayEvntNumWrkNext;
    int Search() override;
};

// (event A, event B, &count): the notes of the selected tracks numbered from the smaller to the
// larger of the two events' numbers. A single bound event stands for both (the other's mark is
// cleared); neither fails.
class CArticSrchPutArrayEvntAreaEvnt : public CArticSrchPutArrayEvntNumWrkNext {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntAreaEvnt)

public:
    using CArticSrchPutArrayEvntNumWrkNext::CArticSrchPutArrayEvntNumWrkNext;
    int Search() override;
};

// (event, type, t1, t2, &count): type 0 appends the notes starting in [t1, t2] found around
// the event, in time order; another type fails and stores nothing.
class CArticSrchPutArrayEvntAreaWrkByEvnt : public CArticSrchShape<CArticSrchPutArrayEvntNumWrkNext, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntAreaWrkByEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    // Appends the notes starting in [t1, t2] found from evnt; count receives their number. 1
    // without event, else the collector's status.
    virtual int FindEvntByOnTime(CArticWrkEvnt* evnt, std::uint32_t t1, std::uint32_t t2, int* count);
};

// (event, width, &length): the notes of the selected tracks starting between the note's start
// (its low 32 bits, at least 0) and that + width (at least 0), either way round.
class CArticSrchPutArrayEvntChord : public CArticSrchPutArrayEvntNumWrkNext {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntChord)

public:
    using CArticSrchPutArrayEvntNumWrkNext::CArticSrchPutArrayEvntNumWrkNext;
    int Search() override;

private:
    std::vector<CArticWrkEvnt*> m_chord;  // the window's notes, kept for its storage
};

// (event, gap, ratio, maxLen, &length): the chord that starts with the note, as the toolkit's
// GetChordEvnt delivers it (last found first, the note last).
class CArticSrchPutArrayEvntChord2 : public CArticSrchShape<CArticSrchPutArrayEvntNumWrkNext, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntChord2)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    using ChordCollector = int (*)(CArticWrk*, EvntList*, CArticWrkEvnt*, double, double, double);
    int PutChord(ChordCollector collect);
};

// (event, gap, ratio, maxLen, &length): the note first, then the notes forming a chord with
// every member found so far (GetChordEvnt3).
class CArticSrchPutArrayEvntChord3 : public CArticSrchPutArrayEvntChord2 {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntChord3)

public:
    using CArticSrchPutArrayEvntChord2::CArticSrchPutArrayEvntChord2;
    int Search() override;
};

// (event, margin, &length): the notes of the selected tracks sounding in [start + margin,
// end - margin] of the note; a negative margin is reported.
class CArticSrchPutArrayEvntHarmo : public CArticSrchPutArrayEvntNumWrkNext {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntHarmo)

public:
    using CArticSrchPutArrayEvntNumWrkNext::CArticSrchPutArrayEvntNumWrkNext;
    int Search() override;
};

// (event, &count): the notes of the event's measure in its block. The one-input, one-output
// shape base of the other measure and array fills.
class CArticSrchPutArrayEvntMeas : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntMeas)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    using MeasCollector = int (*)(CArticWrkEvnt*, EvntList*);
    int PutMeas(MeasCollector collect);
    // CArticSrchPutArrayEvnt's, for the steps on this shape.
    static int PutCollected(CArticRul* rul, bool ok, CArticRulDataVal* out, const EvntList& list, bool newLength,
                            int collectStatus);
};

// (event, &count): the notes of the event's measure over the selected tracks.
class CArticSrchPutArrayEvntMeasWrk : public CArticSrchPutArrayEvntMeas {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntMeasWrk)

public:
    using CArticSrchPutArrayEvntMeas::CArticSrchPutArrayEvntMeas;
    int Search() override;
};

// (array, &length): the events of the array variable, repeats kept.
class CArticSrchPutArrayEvntAry : public CArticSrchPutArrayEvntMeas {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntAry)

public:
    using CArticSrchPutArrayEvntMeas::CArticSrchPutArrayEvntMeas;
    int Search() override;
};
