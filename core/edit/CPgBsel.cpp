#include "edit/CPgBsel.h"

#include "edit/TimeOrderedInsert.h"

void CPgBselEvnt::GetEventIDs(qv::Position* track, qv::Position* block, qv::Position* event) const
{
    if (track) *track = m_track;
    if (block) *block = m_block;
    if (event) *event = m_event;
}

void CPgBselEvnt::SetEventIDs(qv::Position track, qv::Position block, qv::Position event)
{
    m_track = track;
    m_block = block;
    m_event = event;
}

CPgBsel::CPgBsel() : m_list(std::make_unique<EvntList>()) {}

CPgBsel::~CPgBsel() { ClearPgBselList(); }

CPgBsel& CPgBsel::operator=(const CPgBsel& src)
{
    if (this != &src) CopyPgBselList(src.m_list.get());
    return *this;
}

void CPgBsel::SetPgBselList(EvntList* list)
{
    if (list == m_list.get()) return;
    ClearPgBselList();
    m_list.reset(list);
}

void CPgBsel::ClearPgBselList()
{
    if (!m_list) return;
    for (CPgBselEvnt* e : *m_list) delete e;
    m_list->RemoveAll();
}

void CPgBsel::InsertEvnt(CPgBselEvnt* entry)
{
    if (!entry) return;
    if (!m_list) m_list = std::make_unique<EvntList>();
    qv::InsertByTime(*m_list, entry);
}

void CPgBsel::CopyPgBselList(const EvntList* list)
{
    if (!m_list) m_list = std::make_unique<EvntList>();
    if (list == m_list.get()) return;
    ClearPgBselList();
    if (!list) return;
    for (const CPgBselEvnt* e : *list)
        if (e) m_list->AddTail(new CPgBselEvnt(*e));
}

void CPgBsel::GetPgBselByTime(std::int64_t time, std::uint8_t* msb, std::uint8_t* lsb, std::uint8_t* program,
                              char drum) const
{
    std::uint8_t* outputs[] = {nullptr, msb, lsb, program};
    if (msb) *msb = drum ? 127 : 0;
    if (lsb) *lsb = 0;
    if (program) *program = 0;
    if (!m_list) return;
    for (const CPgBselEvnt* e : *m_list) {
        if (e->GetTime() <= time || e->GetValue() > 127) continue;
        const int kind = e->GetKind();
        if (kind >= 1 && kind <= 3 && outputs[kind]) *outputs[kind] = e->GetValue();
    }
}
