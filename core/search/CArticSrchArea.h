// The reading the controller and pitch-bend queries share.
//
// CArticSrchArea<Base, In, Out> is a CArticSrchShape<Base, In, Out> for the steps whose first
// input is an anchor event and whose further inputs are numbers (window ends, a controller, a
// unit): ReadArgs reads them in line order (an absent event leaves the current note's mark, as
// any event argument does, and posts no message; a failing number is reported by name),
// FindAryO finds an array output, PutList stores a found list at indexes 0, 1, ... and leaves
// the entries behind it alone. Times become 64-bit ticks by truncation.
#pragma once

#include "base/List.h"
#include "base/Numbers.h"
#include "rules/CArticRulDataAry.h"
#include "search/CArticSrchShape.h"

#include <cstddef>
#include <cstdint>
#include <span>

class CArticWrkEvnt;

template <class Base, int In, int Out>
class CArticSrchArea : public CArticSrchShape<Base, In, Out> {
    using Shape = CArticSrchShape<Base, In, Out>;

public:
    using Shape::Shape;

protected:
    // Event input 1 and number inputs 2 .. n + 1 (inputs of this shape: a step that adds inputs
    // reads those itself) into nums; false when any failed.
    bool ReadArgs(CArticWrkEvnt** evnt, double* nums, int n)
    {
        const bool ok = this->ReadEvntI(1, evnt, false);
        return this->ReadNumsI(2, std::span<double>(nums, static_cast<std::size_t>(n))) && ok;
    }
    // The variable of array output k; a missing one is reported and gives null.
    CArticRulDataAry* FindAryO(int k)
    {
        CArticRulDataAry* var = nullptr;
        if (this->GetRulDataAry(this->RulElmO(k), &var) == 0 && var) return var;
        this->SetErrInfo(this->RulElmO(k));
        return nullptr;
    }
    static void PutList(CArticRulDataAry* ary, const qv::PtrList<CArticWrkEvnt>& list)
    {
        std::uint32_t i = 0;
        for (CArticWrkEvnt* e : list) ary->SetDataEvnt(i++, e);
    }
    static std::int64_t Time(double value) { return qv::Numbers::TruncToInt64(value); }
};
