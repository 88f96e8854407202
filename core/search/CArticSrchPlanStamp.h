// The element edit stamp a step's plan of its arguments was made at (CArticSrchNoteInfoPlan,
// CArticSrchMstrTempoPlan): a plan is current while the stamp it was made at is
// CArticRulElm::GetEditStamp, which every change of any element raises. A plan copied or
// assigned with its step is made anew.
#pragma once

#include "rules/CArticRulElm.h"

#include <cstdint>

class CArticSrchPlanStamp {
public:
    CArticSrchPlanStamp() = default;
    CArticSrchPlanStamp(const CArticSrchPlanStamp& /*src*/) {}
    CArticSrchPlanStamp& operator=(const CArticSrchPlanStamp& /*src*/)
    {
        m_stamp = 0;
        return *this;
    }

    // Made for the elements as they are now.
    bool IsCurrent() const { return m_stamp == CArticRulElm::GetEditStamp(); }

protected:
    ~CArticSrchPlanStamp() = default;
    // The plan is being made for the elements as they are now.
    void Stamp() { m_stamp = CArticRulElm::GetEditStamp(); }

private:
    std::uint64_t m_stamp = 0;  // 0: never made (stamps start at 1)
};
