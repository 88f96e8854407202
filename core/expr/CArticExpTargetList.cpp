#include "expr/CArticExpTargetList.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

CArticExpTargetList::CArticExpTargetList(const EvntList* targets) : m_list(std::make_unique<EvntList>())
{
    Taken();
    Copy(targets);
}

void CArticExpTargetList::Clear() { CArticWrkUtil::ClearEvntList(m_list.get()); }

void CArticExpTargetList::Copy(const EvntList* list)
{
    Taken();
    if (list && m_list && list != m_list.get()) CArticWrkUtil::CopyEvntList(const_cast<EvntList*>(list), m_list.get());
}

void CArticExpTargetList::Taken() { m_serialsBefore = CArticWrkEvnt::SerialsIssued(); }

bool CArticExpTargetList::IsGivenEvnt(CArticWrk* wrk, CArticWrkEvnt* e) const
{
    // Registered first: only then is e known to be alive and its serial readable.
    return e && wrk && wrk->IsEvntPos(e) && e->GetSerial() < m_serialsBefore;
}

CArticWrk* CArticExpTargetList::ModelOf(const CArticExpEvnt& evnt)
{
    CArticWrk* model = evnt.GetMidWrk();
    return model ? model : evnt.GetWrk();
}

bool CArticExpTargetList::Usable(CArticWrk* model, CArticWrkEvnt* e)
{
    return e && (!model || model->IsEvntPos(e));
}

CArticWrkBlk* CArticExpTargetList::FirstRegisteredBlk(CArticWrk* wrk) const
{
    if (!wrk || !m_list) return nullptr;
    for (CArticWrkEvnt* e : *m_list)
        if (e && wrk->IsEvntPos(e)) return e->GetOwner();
    return nullptr;
}
