#include "rules/CArticRulNoteOrder.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

void CArticRulNoteOrder::Build(CArticWrk& wrk)
{
    Drop();
    CArticWrk::PosArray* positions = wrk.GetEvntPosArray();
    const int size = positions ? positions->GetSize() : 0;
    m_notes.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        CArticWrkEvnt* note = wrk.GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(i));
        m_notes.push_back(note);
        ++m_resolves;
        if (!note || !note->GetSelTrk()) continue;
        m_visits.push_back({static_cast<std::uint32_t>(i), note->GetPost1(), note->GetPost2(), note});
        if (note->GetEvntNo() != static_cast<std::uint32_t>(i)) m_distinct = false;
        if (const CArticWrkEvnt::ProbCells* cells = note->GetProbCells())
            cells->ForEach([this](std::uint32_t n, double) { ProbWritten(n); });
    }
    m_wrk = &wrk;
}

void CArticRulNoteOrder::Drop()
{
    m_wrk = nullptr;
    m_notes.clear();
    m_visits.clear();
    m_probHeld.clear();
    m_probHeldHigh = false;
    m_distinct = true;
}

void CArticRulNoteOrder::ProbWritten(std::uint32_t n)
{
    if (n >= kMarked) {
        m_probHeldHigh = true;
        return;
    }
    if (n >= m_probHeld.size()) m_probHeld.resize(std::size_t{n} + 1);
    m_probHeld[n] = true;
}

CArticWrkEvnt* CArticRulNoteOrder::Get(CArticWrk& wrk, std::uint32_t n)
{
    if (m_wrk == &wrk) {
        CArticWrk::PosArray* positions = wrk.GetEvntPosArray();
        if (positions && Holds(wrk, positions->GetSize())) return At(n);
    }
    ++m_resolves;
    return wrk.GetNoteOnInEvntPosArray(n);
}
