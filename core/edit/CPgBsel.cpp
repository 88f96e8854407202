/*
 * Keeps the listed bank and program messages and ties each to its song event by position and
 * serial number. The serial is read when an entry is inserted and handed back on deletion, so the
 * facade must be set before the list is filled. The time query works on the list alone.
 */
#include "edit/CPgBsel.h"

#include "work/CKPXManager.h"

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

// Only the entries are copied; the target keeps its own facade.
CPgBsel& CPgBsel::operator=(const CPgBsel& src)
{
    if (this != &src) m_list.CopyFrom(src.m_list.Get());
    return *this;
}

void CPgBsel::SetPgBselList(EvntList* list) { m_list.Install(list); }
void CPgBsel::ClearPgBselList() { m_list.Clear(); }
void CPgBsel::InsertEvnt(CPgBselEvnt* entry)
{
    if (entry && m_manager) {
        _MPPOSITION pos{};
        entry->GetEventIDs(&pos.track, &pos.block, &pos.event);
        if (pos.track && pos.block && pos.event) entry->SetSerial(MpRefAt(m_manager, MP_LEVEL_EVENT, pos).serial);
    }
    m_list.Insert(entry);
}
void CPgBsel::CopyPgBselList(const EvntList* list) { m_list.CopyFrom(list); }

void CPgBsel::DeleteAllEvnt()
{
    if (!m_manager || !m_list.Get()) return;
    // The entries themselves stay listed after their events are removed; ClearPgBselList drops
    // them.
    for (const CPgBselEvnt* e : *m_list.Get()) {
        _MPPOSITION pos{};
        e->GetEventIDs(&pos.track, &pos.block, &pos.event);
        if (pos.track && pos.block && pos.event) MpRemoveRef(m_manager, {MP_LEVEL_EVENT, pos, e->GetSerial()});
    }
}

void CPgBsel::GetPgBselByTime(std::int64_t time, std::uint8_t* msb, std::uint8_t* lsb, std::uint8_t* program,
                              char drum) const
{
    // Indexed by kind, 1 to 3; slot 0 is a filler.
    std::uint8_t* outputs[] = {nullptr, msb, lsb, program};
    if (msb) *msb = drum ? 127 : 0;
    if (lsb) *lsb = 0;
    if (program) *program = 0;
    if (!m_list.Get()) return;
    for (const CPgBselEvnt* e : *m_list.Get()) {
        // The list is in time order, so later entries overwrite earlier ones.
        if (e->GetTime() <= time || e->GetValue() > 127) continue;
        const int kind = e->GetKind();
        if (kind >= 1 && kind <= 3 && outputs[kind]) *outputs[kind] = e->GetValue();
    }
}
