// Input and output slots of a subroutine ("#inK", "#outK").
//
// Each slot is bound to a variable of the subroutine. A call copies its K-th input argument
// into the variable of input slot K before the subroutine runs (CArticRulDataIn::SetData) and
// the variable of output slot K back into the caller's K-th output variable afterwards
// (CArticRulDataOut::SetData); the copy follows the kind of the bound variable. Both slots are
// one template (CArticRulDataSlot) that differs only in the direction of the copy.
#pragma once

#include "rules/CArticRulData.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

#include <cstdint>

// The number copies of the slots, read by a step (outside any evaluation).
namespace rulslot {

// A plain number or a value variable read as itself: true with its value (sign applied).
inline bool ReadPlainNumber(const CArticRulElm& elm, double* out)
{
    switch (elm.GetOperand()) {
    case CArticRulElm::Operand::kNumber: *out = elm.GetData() * elm.GetFactor(); return true;
    case CArticRulElm::Operand::kVal:
        *out = static_cast<CArticRulDataVal*>(elm.GetRulData())->ReadAtTop() * elm.GetFactor();
        return true;
    default: return false;
    }
}

// The value variable an output element names as itself, or null.
inline CArticRulDataVal* NumberTarget(const CArticRulElm& elm)
{
    return elm.GetOperand() == CArticRulElm::Operand::kVal ? static_cast<CArticRulDataVal*>(elm.GetRulData()) : nullptr;
}

} // namespace rulslot

template <CArticRulDataKind Direction>
class CArticRulDataSlot : public CArticRulData {
    static_assert(Direction == CArticRulDataKind::kIn || Direction == CArticRulDataKind::kOut);

public:
    explicit CArticRulDataSlot(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulData(owner, dataNo) {}
    CArticRulDataSlot& operator=(const CArticRulDataSlot& src)
    {
        m_data = src.m_data;
        return *this;
    }
    ~CArticRulDataSlot() override = default;

    virtual int GetData(CArticRulData** out) const { if (out) *out = m_data; return 1; }
    virtual CArticRulData* GetData() const { return m_data; }
    // Input: copies the caller's argument into the bound variable; 1 when the argument does
    // not fit, or the element or a bound variable of a known kind is missing.
    // Output: copies the bound variable into the variable the caller's output element
    // references; 1 when the element, the bound variable or a fitting target is missing.
    // Called by a step, outside any evaluation of a value variable.
    virtual int SetData(const CArticRulElm* elm) final;
    virtual void SetData(CArticRulData* data) { m_data = data; }
    // SetData(elm) with the copies of a value variable in line: from a plain number or value
    // variable (input) or into a value variable (output); the others go through SetData.
    int Copy(const CArticRulElm* elm)
    {
        if (elm && m_data && m_data->GetKind() == CArticRulDataKind::kVal) {
            auto* val = static_cast<CArticRulDataVal*>(m_data);
            if constexpr (Direction == CArticRulDataKind::kIn) {
                double value = 0.0;
                if (rulslot::ReadPlainNumber(*elm, &value)) {
                    val->Write(value);
                    return 0;
                }
            } else if (CArticRulDataVal* target = rulslot::NumberTarget(*elm)) {
                target->Write(val->ReadAtTop());
                return 0;
            }
        }
        return SetData(elm);
    }

private:
    CArticRulData* m_data = nullptr;  // not owned
};

extern template class CArticRulDataSlot<CArticRulDataKind::kIn>;
extern template class CArticRulDataSlot<CArticRulDataKind::kOut>;

class CArticRulDataIn : public CArticRulDataSlot<CArticRulDataKind::kIn> {
    QV_DECLARE_CLASS(CArticRulDataIn)
    QV_DECLARE_RULDATA_KIND(kIn)

public:
    using CArticRulDataSlot::CArticRulDataSlot;
};

class CArticRulDataOut : public CArticRulDataSlot<CArticRulDataKind::kOut> {
    QV_DECLARE_CLASS(CArticRulDataOut)
    QV_DECLARE_RULDATA_KIND(kOut)

public:
    using CArticRulDataSlot::CArticRulDataSlot;
};
