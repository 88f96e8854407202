/*
 * Holds the velocity settings by time and applies them to a note's velocity. Ownership and
 * ordering are left to the list; the conversion scans it for the last depth and offset before the
 * note.
 */
#include "edit/CVeloSens.h"

CVeloSens& CVeloSens::operator=(const CVeloSens& src)
{
    if (this != &src) m_list.CopyFrom(src.m_list.Get());
    return *this;
}

void CVeloSens::SetVeloSensList(EvntList* list) { m_list.Install(list); }
void CVeloSens::ClearVeloSensList() { m_list.Clear(); }
void CVeloSens::InsertEvnt(CVeloSensEvnt* entry) { m_list.Insert(entry); }
void CVeloSens::CopyVeloSensList(const EvntList* list) { m_list.CopyFrom(list); }

std::uint8_t CVeloSens::GetConvVal(std::int64_t time, std::uint8_t velocity) const
{
    if (!m_list.Get()) return velocity;
    // Both start at the neutral 64: 64 * v / 64 + 0 = v.
    int depth = 64;
    int offset = 64;
    for (const CVeloSensEvnt* e : *m_list.Get()) {
        if (e->GetTime() >= time) continue;
        if (e->GetKind() == 0) depth = e->GetValue();
        else if (e->GetKind() == 1) offset = e->GetValue();
    }
    const double v = static_cast<double>(depth) * velocity / 64.0 + (offset - 64) * 2.0;
    const long truncated = static_cast<long>(v);
    // Limited before narrowing to a byte. The floor of 1 matters because a MIDI note-on with
    // velocity 0 means note-off.
    if (truncated > 127) return 127;
    if (truncated < 1) return 1;
    return static_cast<std::uint8_t>(truncated);
}
