/*
 * Assignment and Clear handle separate halves of an edit record: one copies the values, the other
 * drops the range pointer and edit flag.
 */
#include "loader/CArticTimeData.h"

CArticTimeData& CArticTimeData::operator=(const CArticTimeData& src)
{
    m_timeNo = src.m_timeNo;
    m_timeS = src.m_timeS;
    m_timeE = src.m_timeE;
    m_rulType = src.m_rulType;
    m_rulFileName = src.m_rulFileName;
    return *this;
}

void CArticTimeData::Clear()
{
    m_timeInfo = nullptr;
    m_edit = 0;
}

int CArticTimeData::GetTimeInfo(CArticTimeInfo** out) const
{
    if (!out) return 0;
    *out = m_timeInfo;
    return 1;
}
