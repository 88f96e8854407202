// The steps of a rule set's step list in one flat array, for the set's run of its steps
// (CArticRulSet::RunSteps), which walks them for every note the rule loop runs the set on.
//
// Invariant: while valid, the array holds the elements of the list it was filled from, in list
// order (null entries included), and HasNull tells whether one of them is null. The owner
// (CArticRulSet) drops it with every change it makes to its step list, together with its
// pre-test (ResetPreTest), and fills it again at the next run. Dropping keeps the storage, so a
// run in progress still reads the steps it started with. A copy starts empty: the steps are its
// owner's.
#pragma once

#include "base/CacheAudit.h"
#include "base/List.h"

#include <cstddef>
#include <span>
#include <vector>

class CArticSrchEvnt;

class CArticRulStepArray {
public:
    CArticRulStepArray() = default;
    CArticRulStepArray(const CArticRulStepArray&) {}
    CArticRulStepArray& operator=(const CArticRulStepArray&)
    {
        Drop();
        return *this;
    }

    // The steps of list, filled from it when dropped since.
    std::span<CArticSrchEvnt* const> Of(const qv::PtrList<CArticSrchEvnt>& list)
    {
        if (!m_valid) Fill(list);
        if constexpr (qv::audit::kOn) Audit(list);
        return m_steps;
    }
    void Drop() { m_valid = false; }
    // The cache audit's check of the array against list.
    void Audit(const qv::PtrList<CArticSrchEvnt>& list) const;
    // Whether the steps Of gave last hold a null entry.
    bool HasNull() const { return m_hasNull; }

private:
    void Fill(const qv::PtrList<CArticSrchEvnt>& list);

    std::vector<CArticSrchEvnt*> m_steps;
    bool m_valid = false;
    bool m_hasNull = false;
};
