#include "edit/CVeloSens.h"

#include "edit/TimeOrderedInsert.h"

CVeloSens::CVeloSens() : m_list(std::make_unique<EvntList>()) {}

CVeloSens::~CVeloSens() { ClearVeloSensList(); }

CVeloSens& CVeloSens::operator=(const CVeloSens& src)
{
    if (this != &src) CopyVeloSensList(src.m_list.get());
    return *this;
}

void CVeloSens::SetVeloSensList(EvntList* list)
{
    if (list == m_list.get()) return;
    ClearVeloSensList();
    m_list.reset(list);
}

void CVeloSens::ClearVeloSensList()
{
    if (!m_list) return;
    for (CVeloSensEvnt* e : *m_list) delete e;
    m_list->RemoveAll();
}

void CVeloSens::InsertEvnt(CVeloSensEvnt* entry)
{
    if (!entry) return;
    if (!m_list) m_list = std::make_unique<EvntList>();
    qv::InsertByTime(*m_list, entry);
}

void CVeloSens::CopyVeloSensList(const EvntList* list)
{
    if (!m_list) m_list = std::make_unique<EvntList>();
    if (list == m_list.get()) return;
    ClearVeloSensList();
    if (!list) return;
    for (const CVeloSensEvnt* e : *list)
        if (e) m_list->AddTail(new CVeloSensEvnt(*e));
}

std::uint8_t CVeloSens::GetConvVal(std::int64_t time, std::uint8_t velocity) const
{
    if (!m_list) return velocity;
    int depth = 64;
    int offset = 64;
    for (const CVeloSensEvnt* e : *m_list) {
        if (e->GetTime() >= time) continue;
        if (e->GetKind() == 0) depth = e->GetValue();
        else if (e->GetKind() == 1) offset = e->GetValue();
    }
    const double v = static_cast<double>(depth) * velocity / 64.0 + (offset - 64) * 2.0;
    const long truncated = static_cast<long>(v);
    if (truncated > 127) return 127;
    if (truncated < 1) return 1;
    return static_cast<std::uint8_t>(truncated);
}
