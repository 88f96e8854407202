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
        m_visits.push_back({note, note->GetNoteInfoSlots()});
        m_nos.push_back(static_cast<std::uint32_t>(i));
        m_bytes.push_back({note->GetPost1(), note->GetPost2()});
        m_times.push_back({note->GetTime(), note->GetGateTime()});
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
    m_nos.clear();
    m_bytes.clear();
    m_times.clear();
    m_probHeld.clear();
    m_probHeldHigh = false;
    m_distinct = true;
    m_column.clear();
    m_columnHeld = false;
}

void CArticRulNoteOrder::ProbWritten(std::uint32_t n)
{
    if (m_columnHeld && n == m_columnSet) m_columnHeld = false;
    if (n >= kMarked) {
        m_probHeldHigh = true;
        return;
    }
    if (n >= m_probHeld.size()) m_probHeld.resize(std::size_t{n} + 1);
    m_probHeld[n] = true;
}

const std::vector<double>& CArticRulNoteOrder::ProbColumn(std::uint32_t n)
{
    if (!m_columnHeld || m_columnSet != n) {
        m_column.resize(m_visits.size());
        for (std::size_t k = 0; k < m_visits.size(); ++k) m_column[k] = m_visits[k].evnt->GetProb(n);
        m_columnSet = n;
        m_columnHeld = true;
    }
    return m_column;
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
