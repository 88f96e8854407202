#include "search/CArticSrchBreak.h"

#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"

CArticSrchBreak::CArticSrchBreak(CArticRulSet* rulSet, std::uint32_t evntNo, const CArticRulElm* i1)
    : CArticSrchEvnt(rulSet, evntNo)
{
    NewRulElm(m_i1);
    SetRulElmI1(i1);
    SetInNum(1);
    SetOutNum(0);
}

CArticSrchBreak& CArticSrchBreak::operator=(const CArticSrchBreak& src)
{
    if (this == &src) return *this;
    CArticSrchEvnt::operator=(src);
    SetRulElmI1(src.m_i1.get());
    return *this;
}

CArticSrchBreak::~CArticSrchBreak() { DeleteRulElm(m_i1); }

void CArticSrchBreak::GetInRulElmList(RulElmPtrList* list)
{
    CArticSrchEvnt::GetInRulElmList(list);
    if (list) list->AddTail(m_i1.get());
}

int CArticSrchBreak::GetRulElmI1(CArticRulElm** out) const
{
    if (out) *out = m_i1.get();
    return 1;
}

CArticRulElm* CArticSrchBreak::GetRulElmI1() const { return m_i1.get(); }

void CArticSrchBreak::SetRulElmI1(const CArticRulElm* elm)
{
    if (m_i1 && elm && m_i1.get() != elm) *m_i1 = *elm;
}

int CArticSrchBreak::Search()
{
    double value = 0.0;
    if (GetData(m_i1.get(), &value) != 0) {
        SetErrInfo(m_i1.get());
        return 1;
    }
    if (value == 0.0) {
        if (CArticRulSet* set = GetRulSet()) set->SetBreak(1);
    }
    return 0;
}
