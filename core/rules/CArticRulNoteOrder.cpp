#include "rules/CArticRulNoteOrder.h"

#include "work/CArticWrk.h"

void CArticRulNoteOrder::Build(CArticWrk& wrk)
{
    Drop();
    CArticWrk::PosArray* positions = wrk.GetEvntPosArray();
    const int size = positions ? positions->GetSize() : 0;
    m_notes.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        m_notes.push_back(wrk.GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(i)));
        ++m_resolves;
    }
    m_wrk = &wrk;
}

void CArticRulNoteOrder::Drop()
{
    m_wrk = nullptr;
    m_notes.clear();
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
