// Break step ("#funcN:CArticSrchBreak(value)").
//
// Ends the run of its rule set for the current note when its input reads exactly 0.0: it sets
// the set's break flag, the set runs no further step for this note and its result reads 0.0.
// An unreadable input is reported by name and does not stop the set.
#pragma once

#include "rules/CArticSrchEvnt.h"

#include <memory>

class CArticSrchBreak : public CArticSrchEvnt {
    QV_DECLARE_CLASS(CArticSrchBreak)

public:
    // The element is copied into the step's own (null leaves it empty).
    CArticSrchBreak(CArticRulSet* rulSet, std::uint32_t evntNo, const CArticRulElm* i1);
    CArticSrchBreak(const CArticSrchBreak&) = delete;
    // Counts and the input's contents.
    CArticSrchBreak& operator=(const CArticSrchBreak& src);
    ~CArticSrchBreak() override;

    void GetInRulElmList(RulElmPtrList* list) override;

    virtual int GetRulElmI1(CArticRulElm** out) const;  // always 1
    virtual CArticRulElm* GetRulElmI1() const;
    virtual void SetRulElmI1(const CArticRulElm* elm);

    int Search() override;

private:
    std::unique_ptr<CArticRulElm> m_i1;
};
