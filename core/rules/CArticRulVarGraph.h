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
//
// Reading a value variable reads the variables of its expression first, one level of calls
// each, so a value line whose chain of variables would be longer than kMaxValChain is refused
// too. The chain lengths found are kept until a variable that an accepted line reads gets a
// new expression.
#pragma once

#include "base/List.h"

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

    // Longest chain of value variables a line may give its variable, the variable included.
    static constexpr int kMaxValChain = 10001;
    // The chain a variable with expression list would head: 1 plus the longest chain of the
    // variables list reads. Call it after the cycle check: a cycle's variables are counted once.
    int ValChain(const ElmList* list);
    // target's expression changed (accepted or dropped).
    void ChangedVal(const CArticRulDataVal* target);

    // The plain walks, for a check outside a unit's load.
    static bool WalkReachesVal(const CArticRulDataVal* target, const ElmList* list);
    static bool WalkFollowsInto(const CArticRulDataEvnt* src, const CArticRulDataEvnt* target);
    static int WalkValChain(const ElmList* list);

private:
    using ChainMap = std::unordered_map<const CArticRulDataVal*, int>;
    // One open variable of ChainOf's walk: its reads are [first, end) of the walk's reads.
    struct Frame {
        const CArticRulDataVal* val;
        std::size_t first;
        std::size_t next;
        std::size_t end;
        int longest;
    };
    // The walk's room: its reads and its open variables, left empty between walks.
    struct ChainRoom {
        std::vector<const CArticRulDataVal*> reads;
        std::vector<Frame> stack;
    };
    static int ChainOf(const ElmList* list, ChainMap& known, ChainRoom& room);

    std::unordered_set<const CArticRulDataVal*> m_readVals;
    std::unordered_set<const CArticRulDataEvnt*> m_followed;
    ChainMap m_chains;  // chain lengths headed by variables, for the current expressions
    ChainRoom m_room;   // ValChain's, kept for its room
};
