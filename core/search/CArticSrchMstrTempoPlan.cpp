/*
 * Takes the tempo step's two elements apart into an event variable, a sign and an output value,
 * and compares a kept plan with one made afresh.
 */
#include "search/CArticSrchMstrTempoPlan.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataVal.h"

void CArticSrchMstrTempoPlan::Make(const CArticRulElm* time, const CArticRulElm* out)
{
    Stamp();
    // Cleared first, so that each early return below leaves the plan not ready, even when the
    // output was found.
    m_var = nullptr;
    m_out = out ? CArticRulDataCast<CArticRulDataVal>(out->GetRulData()) : nullptr;
    m_sign = 1.0;
    if (!m_out || !time) return;
    // As CArticSrchEvnt::GetData reads a member: an event variable's Time, read off its bound
    // event (CArticSrchEvnt::ReadMember).
    if (time->GetOperand() != CArticRulElm::Operand::kOther) return;
    const auto* var = CArticRulDataCast<CArticRulDataEvnt>(time->GetRulData());
    if (!var || time->GetDataType() != rul::kMemTime) return;
    m_sign = time->GetFactor();
    m_var = var;
}

bool CArticSrchMstrTempoPlan::Holds(const CArticRulElm* time, const CArticRulElm* out) const
{
    CArticSrchMstrTempoPlan fresh;
    fresh.Make(time, out);
    // Without a variable the sign is not read, so it is left out of the comparison.
    return fresh.m_var == m_var && fresh.m_out == m_out && (!m_var || fresh.m_sign == m_sign);
}
