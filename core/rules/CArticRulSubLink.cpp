#include "rules/CArticRulSubLink.h"

#include "base/CacheAudit.h"
#include "rules/CArticRul.h"

void CArticRulSubLink::Audit(const CArticRul& rul, std::int32_t no) const
{
    static thread_local std::uint32_t uses = 0;
    if (qv::audit::Due(uses, qv::audit::kEvery))
        qv::audit::Expect("CArticRulSubLink", m_sub, CArticRulSubIndex::Walk(rul.GetRulSubList(), no),
                          "subroutine a call step calls");
}

CArticRulSub* CArticRulSubLink::Resolve(const CArticRul& rul, std::int32_t no)
{
    // The lookup may build the index, which renews the stamp: read it afterwards.
    m_sub = rul.GetBySubNo(no);
    m_no = no;
    m_stamp = rul.GetSubStamp();
    return m_sub;
}
