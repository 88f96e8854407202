/*
 * Mirrors a step list into a flat array with a null flag, and compares the two when an audit is
 * due.
 */
#include "rules/CArticRulStepArray.h"

void CArticRulStepArray::Fill(const qv::PtrList<CArticSrchEvnt>& list)
{
    m_steps.clear();
    m_steps.reserve(static_cast<std::size_t>(list.GetCount()));
    m_hasNull = false;
    for (CArticSrchEvnt* step : list) {
        m_steps.push_back(step);
        if (!step) m_hasNull = true;
    }
    m_valid = true;
}

void CArticRulStepArray::Audit(const qv::PtrList<CArticSrchEvnt>& list) const
{
    // One count per thread, shared by every array the thread audits.
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    bool same = m_steps.size() == static_cast<std::size_t>(list.GetCount());
    std::size_t i = 0;
    for (CArticSrchEvnt* step : list) {
        // Stops before indexing when the sizes differ.
        if (!same) break;
        same = m_steps[i++] == step;
    }
    if (!same) qv::audit::Mismatch("CArticRulStepArray", "steps of the set's step list");
}
