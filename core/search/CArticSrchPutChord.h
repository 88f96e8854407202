// Registering chords, harmonies and chord heads on notes, and reading them back.
//
// An early rule set collects the chord of each note into an array variable and registers it on
// every member ("CArticSrchPutChordAry( _ary1, _ary1)", "CArticSrchPutChordFirstAry( _ary1,
// _thisEvnt)"); later sets fetch a note's chord or harmony into an array variable or its chord
// head into an event variable. The lists live on the work events (CArticWrkEvnt): a chord list
// keeps repeats, so registering a chord twice doubles it, a harmony list does not; only the
// working model empties them.
//
// Event and array arguments are read quietly: an absent event leaves no error mark on the
// current note and no argument is reported by name; the step returns 1 and changes nothing.
// Only a missing output variable is reported.
#pragma once

#include "base/List.h"
#include "search/CArticSrchShape.h"

#include <vector>

class CArticRulDataAry;
class CArticWrkEvnt;

// (event, array): appends every event of the array, in index order, to the event's chord list.
class CArticSrchPutChord : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutChord)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    // Registers e on to: its chord list here.
    virtual void Add(CArticWrkEvnt* to, CArticWrkEvnt* e);
};

// (event, array): the same on the harmony list, each event once.
class CArticSrchPutHarmo : public CArticSrchPutChord {
    QV_DECLARE_CLASS(CArticSrchPutHarmo)

public:
    using CArticSrchPutChord::CArticSrchPutChord;

protected:
    void Add(CArticWrkEvnt* to, CArticWrkEvnt* e) override;
};

// (array A, array B): every event of A receives every event of B on its chord list, both in
// index order. With A = B every member lists the whole chord, itself included.
class CArticSrchPutChordAry : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutChordAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    virtual void Add(CArticWrkEvnt* to, CArticWrkEvnt* e);

private:
    std::vector<CArticWrkEvnt*> m_members;  // B's events during a run; kept for its storage
};

// (array A, array B): the same on the harmony lists.
class CArticSrchPutHarmoAryAry : public CArticSrchPutChordAry {
    QV_DECLARE_CLASS(CArticSrchPutHarmoAryAry)

public:
    using CArticSrchPutChordAry::CArticSrchPutChordAry;

protected:
    void Add(CArticWrkEvnt* to, CArticWrkEvnt* e) override;
};

// (event, &array, &count): a note with a chord list gets it written into the array variable
// (emptied first) at 0, 1, ...; count = the number written. A note without one leaves the array
// as it was and writes count 0.
class CArticSrchGetChord : public CArticSrchShape<CArticSrchEvnt, 1, 2> {
    QV_DECLARE_CLASS(CArticSrchGetChord)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    // The list this step reads: the chord list here.
    virtual qv::PtrList<CArticWrkEvnt>* List(const CArticWrkEvnt* e) const;
};

// (event, &array, &count): the same with the harmony list.
class CArticSrchGetHarmo : public CArticSrchGetChord {
    QV_DECLARE_CLASS(CArticSrchGetHarmo)

public:
    using CArticSrchGetChord::CArticSrchGetChord;

protected:
    qv::PtrList<CArticWrkEvnt>* List(const CArticWrkEvnt* e) const override;
};

// (event, head): the event's chord head becomes head.
class CArticSrchPutChordFirst : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutChordFirst)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (array, head): every event of the array gets head as its chord head.
class CArticSrchPutChordFirstAry : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutChordFirstAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (event, &head): binds head to the event's chord head when that is a note; unbound otherwise.
class CArticSrchGetChordFirst : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchGetChordFirst)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
