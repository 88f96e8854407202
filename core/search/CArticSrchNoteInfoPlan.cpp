/*
 * Reduces a note-info step's elements to an event variable, slot index, bit mask and output value,
 * and checks a kept plan against a fresh one. Slot and bit must be constants, whose validity the
 * helpers of CArticSrchGetNoteInfo decide.
 */
#include "search/CArticSrchNoteInfoPlan.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataVal.h"
#include "search/CArticSrchGetNoteInfo.h"

namespace {

// The number a constant element reads as (CArticSrchEvnt::GetData); false for any other operand.
bool ConstantOf(const CArticRulElm* elm, double* out)
{
    if (!elm || elm->GetOperand() != CArticRulElm::Operand::kNumber) return false;
    *out = elm->GetFactor() * elm->GetData();
    return true;
}

} // namespace

void CArticSrchNoteInfoPlan::Make(const Elms& elms)
{
    Stamp();
    // Stays false through each early return below, so a partly filled plan counts as not ready.
    m_ready = false;
    m_out = nullptr;
    m_slot = 0;
    m_mask = 0;
    // As CArticSrchEvnt::ReadWrkEvnt answers in line.
    const auto* var = elms.evnt ? CArticRulDataCast<CArticRulDataEvnt>(elms.evnt->GetRulData()) : nullptr;
    // Set before the slot check and independent of m_ready, so Bound() can answer even when the
    // slot is not a constant.
    m_var = var && elms.evnt->GetDataType() == rul::kNavSelf ? var : nullptr;
    double slot = 0.0;
    if (!ConstantOf(elms.slot, &slot) || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &m_slot)) return;
    if (elms.bitForm) {
        double bit = 0.0;
        if (!ConstantOf(elms.bit, &bit) || !CArticSrchGetNoteInfo::NoteInfoBitMask(bit, &m_mask)) return;
    }
    // A writer has no output element, so its null m_out does not keep the plan from being ready.
    if (elms.reader) {
        m_out = elms.out ? CArticRulDataCast<CArticRulDataVal>(elms.out->GetRulData()) : nullptr;
        if (!m_out) return;
    }
    m_ready = true;
}

void CArticSrchNoteInfoPlan::Audit(const Elms& elms) const
{
    CArticSrchNoteInfoPlan fresh;
    fresh.Make(elms);
    if (fresh.m_var != m_var || fresh.m_ready != m_ready || fresh.m_out != m_out || fresh.m_slot != m_slot ||
        fresh.m_mask != m_mask)
        qv::audit::Mismatch("CArticSrchNoteInfoPlan", "plan of the step's arguments");
}
