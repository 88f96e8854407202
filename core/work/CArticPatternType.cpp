/*
 * Gives bounds-checked access to the twelve values of a pattern type and moves the whole record
 * through an archive.
 */
#include "work/CArticPatternType.h"

#include "base/Archive.h"

std::int32_t CArticPatternType::GetValue(int index) const
{
    return index >= 0 && index < kValueCount ? m_values[index] : 0;
}

void CArticPatternType::SetValue(std::int32_t value, int index)
{
    if (index >= 0 && index < kValueCount) m_values[index] = value;
}

// No count is stored ahead of the values, so a changed kValueCount would misplace the flags in
// existing archives.
void CArticPatternType::Serialize(qv::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << m_name;
        for (std::int32_t v : m_values) ar << v;
        ar << m_flag1 << m_flag2;
    } else {
        ar >> m_name;
        for (std::int32_t& v : m_values) ar >> v;
        ar >> m_flag1 >> m_flag2;
    }
}
