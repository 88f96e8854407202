/*
 * Hands out a pointer to its own stored result, so a later Set changes the value behind a pointer
 * obtained earlier.
 */
#include "work/CArticWrkRenumberMemo.h"

const int* CArticWrkRenumberMemo::Match(std::uint64_t cells, std::uint64_t edits) const
{
    return m_cells != 0 && m_cells == cells && m_edits == edits ? &m_result : nullptr;
}

void CArticWrkRenumberMemo::Set(std::uint64_t cells, std::uint64_t edits, int result)
{
    m_cells = cells;
    m_edits = edits;
    m_result = result;
}
