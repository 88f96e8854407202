#include "expr/CArticExpTargetList.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

CArticExpTargetList::CArticExpTargetList(const EvntList* targets) : m_list(std::make_unique<EvntList>())
{
    Copy(targets);
}

void CArticExpTargetList::Clear() { CArticWrkUtil::ClearEvntList(m_list.get()); }

void CArticExpTargetList::Copy(const EvntList* list)
{
    if (list && m_list && list != m_list.get()) CArticWrkUtil::CopyEvntList(const_cast<EvntList*>(list), m_list.get());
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
