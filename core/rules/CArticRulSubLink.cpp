#include "rules/CArticRulSubLink.h"

#include "rules/CArticRul.h"

CArticRulSub* CArticRulSubLink::Resolve(const CArticRul& rul, std::int32_t no)
{
    // The lookup may build the index, which renews the stamp: read it afterwards.
    m_sub = rul.GetBySubNo(no);
    m_no = no;
    m_stamp = rul.GetSubStamp();
    return m_sub;
}
