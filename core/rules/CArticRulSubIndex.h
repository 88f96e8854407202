// The subroutines of one rule container by number.
//
// CArticRul keeps one for GetBySubNo, which the loader asks for every subroutine header and
// call line and a call step asks when its kept subroutine no longer stands (CArticRulSubLink):
// a walk of the list for each made loading a long chain of subroutines cost the length of the
// list.
//
// Invariant: while the index is current, Find(no) is the first subroutine of number no in the
// order of the container's list, the one a walk of the list finds. The container keeps it
// current through its additions (Added) and drops it (Drop) on every other change of the list
// and whenever a listed subroutine's number changes; a dropped index is built again from the
// list at the next Find.
//
// Every addition and drop also gives the index a new stamp, drawn from one count for the
// process, so that no two states of any indexes share one: while a stamp read from a container
// stays its stamp, its list and the numbers in it have not changed (CArticRulSubLink keeps a
// resolved call by it).
#pragma once

#include "base/List.h"

#include <cstdint>
#include <unordered_map>

class CArticRulSub;

class CArticRulSubIndex {
public:
    using RulSubList = qv::PtrList<CArticRulSub>;

    // The first subroutine of number no in list (which the index mirrors); null when none.
    CArticRulSub* Find(const RulSubList* list, std::int32_t no);
    // The list took sub at its head or at its tail.
    void Added(CArticRulSub* sub, bool atHead);
    // Forgets everything: the next Find builds the index from the list again.
    void Drop();
    // Unique to this index's list as it stands (never 0).
    std::uint64_t GetStamp() const { return m_stamp; }

    // The walk of list that Find stands for.
    static CArticRulSub* Walk(const RulSubList* list, std::int32_t no);

private:
    void Build(const RulSubList* list);
    static std::uint64_t NextStamp();

    std::uint64_t m_stamp = NextStamp();
    bool m_current = false;
    std::unordered_map<std::int32_t, CArticRulSub*> m_first;
};
