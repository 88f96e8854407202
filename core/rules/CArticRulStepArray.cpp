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
