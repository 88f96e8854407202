// What a firing asks of an expression record's arguments, found once per rule loop.
//
// At every firing of its set a record (CArticRulExpEvnt) asks whether rendering stores a count
// into an output array and which events its arguments give the searched mark. Both follow from
// the argument elements alone: their kinds, codes and variables. Most records mark only the
// fired note itself through one event variable, which the marking passes over.
//
// Invariant: the facts answer for the list they were found for while the rule loop they were
// found in is open and no element has changed since: the elements' edit stamp
// (CArticRulElm::GetEditStamp) is the one read when they were found; it moves with every
// element change and at every outermost loop's start and end, and element lists change their
// members only while rules load or are copied, never during a loop (as for CArticRulValCode).
// The record drops them whenever it replaces or empties its list. Outside a loop they are
// found afresh at every ask.
#pragma once

#include "base/List.h"

#include <cstdint>

class CArticRulDataEvnt;
class CArticRulElm;

class CArticRulExpEvntFacts {
public:
    struct Facts {
        // Rendering stores a count into an output array (a filled value-event array argument).
        bool storesCount = false;
        // No argument can mark another event than the one self designates while it is bound:
        // every event argument is self read as itself, no array argument (self null: no event
        // argument at all).
        bool marksSelfOnly = false;
        CArticRulDataEvnt* self = nullptr;  // not owned

        bool operator==(const Facts&) const = default;
    };

    // The facts of list.
    const Facts& Of(const qv::PtrList<CArticRulElm>* list);
    void Drop() { m_stamp = 0; }

private:
    // Compares the kept facts with those found afresh from list (the test build).
    void Audit(const qv::PtrList<CArticRulElm>* list) const;
    // The facts of list, found by walking it.
    static Facts Found(const qv::PtrList<CArticRulElm>* list);
    // Adds the facts of the elements of list (and of its groups) to facts.
    static void Find(const qv::PtrList<CArticRulElm>* list, Facts& facts);

    std::uint64_t m_stamp = 0;  // 0: nothing found
    Facts m_facts;
};
