// What the rule-set parser needs of a subroutine-call step ("#subN(args)").
//
// The call step itself (CArticSrchSubRoutine) lives with the search steps, above the rule
// engine; the parser builds it through the plugged search binding (rul::MakeSrchCall) and
// fills its argument lists, condition and subroutine number through this interface.
#pragma once

#include "rules/CArticSrchEvnt.h"

#include <cstdint>

class CArticRulDataVal;
class CArticRulElmList;

class CArticRulCallStep : public CArticSrchEvnt {
public:
    using CArticSrchEvnt::CArticSrchEvnt;

    // The lists the parser appends the built argument elements to (the step owns them).
    virtual CArticRulElmList* GetRulElmInList() const = 0;
    virtual CArticRulElmList* GetRulElmOutList() const = 0;
    virtual CArticRulDataVal* GetCondition() const = 0;
    // A value variable of the calling set (not owned), or none.
    virtual void SetCondition(CArticRulDataVal* condition) = 0;
    virtual void SetSubNo(std::int32_t subNo) = 0;
};
