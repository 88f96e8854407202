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
#include "search/CArticSrchShape.h"

#include <cstdint>

class CArticRul;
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
    // Stores the events of list (nulls skipped) at the last index + 1, + 2, ... of the shared
    // array. appended receives the number stored, newLength the index one past the last slot
    // written (the old last index + 1 when nothing was). 0, or 1 without container or when the
    // container refused a slot (the rest is not stored).
    int AppendEvntList(const EvntList& list, int* appended, int* newLength);
    // Stores note (not null) at the slot index gives, as Search says; indexElm is the argument
    // named when the container refuses the slot.
    int StoreAt(double index, CArticWrkEvnt* note, const CArticRulElm* indexElm);
};

// (switch, index, event): as CArticSrchPutArrayEvnt when the switch is not 0.0; nothing and
// status 0 when it is.
class CArticSrchPutArrayEvntType : public CArticSrchShape<CArticSrchPutArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
