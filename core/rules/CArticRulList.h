// The owning lists of a rule container: its rule sets and its subroutines.
//
// CArticRul holds one of each (either can be absent: NewRulSetList / DeleteRulSetList). The
// list deletes what it holds; each listed set or subroutine stores its own position in it, so
// the walks check a position before they follow it and a foreign one ends the walk. A
// subroutine is a rule set and shares the stored position: it sits in one list at a time.
#pragma once

#include "base/OwningList.h"

#include <cstdint>

class CArticRulSet;
class CArticRulSub;

// Traits of the two lists (defined where the elements are complete); they differ in the number.
struct CArticRulSets {
    static void SetPos(CArticRulSet& set, qv::Position pos);
    static qv::Position GetPos(const CArticRulSet& set);
    static std::uint32_t No(const CArticRulSet& set);  // the set number, as unsigned bits
};
struct CArticRulSubs {
    static void SetPos(CArticRulSub& sub, qv::Position pos);
    static qv::Position GetPos(const CArticRulSub& sub);
    static std::uint32_t No(const CArticRulSub& sub);  // the subroutine number, as unsigned bits
};

template <class T, class Traits>
class CArticRulList final : public qv::OwningList<T, Traits> {
public:
    CArticRulList() = default;
    ~CArticRulList() = default;

    // Deletes every element; the list stays.
    void Clear() { this->DeleteAll(); }
};

using CArticRulSetList = CArticRulList<CArticRulSet, CArticRulSets>;
using CArticRulSubList = CArticRulList<CArticRulSub, CArticRulSubs>;
