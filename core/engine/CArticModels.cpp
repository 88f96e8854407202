/*
 * Answers questions about the held models by forwarding to them after a null check. A number of 0
 * can therefore mean a missing model as well as an item numbered 0. Pointers handed out stay owned
 * by the holder and become invalid once a front replaces or deletes the model.
 */
#include "engine/CArticModels.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"

// Constructor and destructor are defined here because the header merely forward-declares the
// models, and unique_ptr needs their complete types to delete them.
CArticModels::CArticModels() = default;
CArticModels::~CArticModels() = default;

// ---- Held objects

int CArticModels::GetWrk(CArticWrk** out) const
{
    if (!out) return 0;
    *out = m_wrk.get();
    return 1;
}

int CArticModels::GetExp(CArticExp** out) const
{
    if (!out) return 0;
    *out = m_exp.get();
    return 1;
}

int CArticModels::GetPref(CArticPref** out) const
{
    // Unlike GetWrk and GetExp, a null out still gives 1, so the result does not say whether a
    // pointer was written.
    if (out) *out = m_pref.get();
    return 1;
}

int CArticModels::GetWrkOutArray(std::uint32_t evntNo, CArticCells<std::int32_t>** out) const
{
    if (out) *out = GetWrkOutArray(evntNo);
    return 1;
}

CArticCells<std::int32_t>* CArticModels::GetWrkOutArray(std::uint32_t evntNo) const
{
    return m_wrk ? m_wrk->GetOutArray(evntNo) : nullptr;
}

// ---- Queries

int CArticModels::GetWrkTrkCount() const
{
    return m_wrk ? m_wrk->GetCount() : 0;
}

int CArticModels::GetWrkBlkCount(int trkIndex) const
{
    CArticWrkTrk* trk = m_wrk ? m_wrk->Get(trkIndex) : nullptr;
    return trk ? trk->GetCount() : 0;
}

std::uint32_t CArticModels::GetWrkTrkNo(int trkIndex) const
{
    return m_wrk ? m_wrk->GetTrkNo(trkIndex) : 0;
}

std::uint32_t CArticModels::GetWrkBlkNo(int trkIndex, int blkIndex) const
{
    return m_wrk ? m_wrk->GetBlkNo(trkIndex, blkIndex) : 0;
}

int CArticModels::GetExpTrkCount() const
{
    return m_exp ? m_exp->GetCount() : 0;
}

int CArticModels::GetExpBlkCount(int trkIndex) const
{
    CArticExpTrk* trk = m_exp ? m_exp->Get(trkIndex) : nullptr;
    return trk ? trk->GetCount() : 0;
}

std::uint32_t CArticModels::GetExpTrkNo(int trkIndex) const
{
    return m_exp ? m_exp->GetTrkNo(trkIndex) : 0;
}

std::uint32_t CArticModels::GetExpBlkNo(int trkIndex, int blkIndex) const
{
    return m_exp ? m_exp->GetBlkNo(trkIndex, blkIndex) : 0;
}
