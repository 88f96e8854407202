// Cycle checks of a unit's value and event variables while its lines load.
//
// A value line whose expression comes back to its own variable, and an event line whose
// variable would follow itself round a chain, are refused line by line as the unit loads. A
// rule set keeps one graph for the length of its Load and asks it per "#val", "#prob" and
// "#evnt" line; without a graph the same answers come from a walk over the whole variable
// graph.
//
// Invariant: the graph has recorded every value variable that an accepted value line of the
// unit reads and every event variable that an accepted event line follows (the loader calls
// AcceptVal / AcceptEvnt after each accepted line). A variable nobody reads or follows cannot
// close a cycle, so the usual script, which defines variables before it reads them, needs no
// walk at all; a walk visits each variable at most once (colours).
#pragma once

#include "base/List.h"

#include <unordered_set>

class CArticRulDataEvnt;
class CArticRulDataVal;
class CArticRulElm;

class CArticRulVarGraph {
public:
    using ElmList = qv::PtrList<CArticRulElm>;

    // True when the expression list of target reaches target again through the value
    // variables it reads (directly, in groups, or through other variables).
    bool ReachesVal(const CArticRulDataVal* target, const ElmList* list);
    // Records the value variables an accepted expression reads.
    void AcceptVal(const ElmList* list);

    // True when following from src, through the variables each one follows, comes to target.
    bool FollowsInto(const CArticRulDataEvnt* src, const CArticRulDataEvnt* target) const;
    // Records that an accepted event line follows src.
    void AcceptEvnt(const CArticRulDataEvnt* src);

    // The plain walks, for a check outside a unit's load.
    static bool WalkReachesVal(const CArticRulDataVal* target, const ElmList* list);
    static bool WalkFollowsInto(const CArticRulDataEvnt* src, const CArticRulDataEvnt* target);

private:
    std::unordered_set<const CArticRulDataVal*> m_readVals;
    std::unordered_set<const CArticRulDataEvnt*> m_followed;
};
