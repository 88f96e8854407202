/*
 * Keeps one channel's rule lines, passing cleared ones to a spare store through which new lines
 * are added.
 */
#include "work/CQVConvPrm.h"

CQVConvPrm::CQVConvPrm() : m_rulLines(std::make_unique<qv::StringList>()) {}

CQVConvPrm::~CQVConvPrm() = default;

void CQVConvPrm::ClearRuleLines()
{
    if (m_rulLines) m_spareLines.Take(*m_rulLines);
}

void CQVConvPrm::AddRuleLine(const char* text, std::size_t length)
{
    if (!m_rulLines) return;
    // A null text gives an empty line whatever length says.
    if (!text) length = 0;
    m_spareLines.Add(*m_rulLines, std::string_view(text ? text : "", length));
}

int CQVConvPrm::GetRuleLineCount() const
{
    return m_rulLines ? m_rulLines->GetCount() : 0;
}
