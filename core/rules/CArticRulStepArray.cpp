#include "rules/CArticRulStepArray.h"

void CArticRulStepArray::Fill(const qv::PtrList<CArticSrchEvnt>& list)
{
    m_steps.clear();
    m_steps.reserve(static_cast<std::size_t>(list.GetCount()));
    for (CArticSrchEvnt* step : list) m_steps.push_back(step);
    m_valid = true;
}
