// Subroutine-call step ("#subN(args)" or "#subN:_valK(args)" in a rule set or subroutine).
//
// Made by the rule-set parser, not by name: it holds the number of the subroutine to call,
// owned copies of the call's input and output argument elements and an optional condition
// variable of the calling set. Search looks the subroutine up in the caller's container
// (kept from call to call while the container's subroutines stand, CArticRulSubLink),
// binds it to the caller's note, copies the inputs into its input parameters, runs its steps
// and copies its output parameters back into the caller's variables. A missing subroutine,
// container or working model is not an error: the call does nothing.
#pragma once

#include "rules/CArticRulCallStep.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSubLink.h"

#include <cstdint>
#include <memory>

class CArticRulDataVal;

class CArticSrchSubRoutine : public CArticRulCallStep {
    QV_DECLARE_CLASS(CArticSrchSubRoutine)

public:
    CArticSrchSubRoutine(CArticRulSet* rulSet, std::uint32_t evntNo);
    CArticSrchSubRoutine(const CArticSrchSubRoutine&) = delete;
    // Counts, subroutine number, deep copies of both element lists and the condition pointer.
    CArticSrchSubRoutine& operator=(const CArticSrchSubRoutine& src);
    ~CArticSrchSubRoutine() override;

    // Element lists: replaced by a new empty list / deleted with their elements / emptied
    // (elements deleted) / refilled with copies of a list's non-null elements.
    virtual void NewRulElmInList();
    virtual void NewRulElmOutList();
    virtual void DeleteRulElmInList();
    virtual void DeleteRulElmOutList();
    virtual void ClearRulElmInList();
    virtual void ClearRulElmOutList();
    virtual void CopyRulElmInList(const qv::PtrList<CArticRulElm>* list);
    virtual void CopyRulElmOutList(const qv::PtrList<CArticRulElm>* list);

    virtual std::int32_t GetSubNo() const;
    // The lists the parser appends the built argument elements to (they own them).
    virtual int GetRulElmInList(CArticRulElmList** out) const;  // always 1
    CArticRulElmList* GetRulElmInList() const override;
    virtual int GetRulElmOutList(CArticRulElmList** out) const;  // always 1
    CArticRulElmList* GetRulElmOutList() const override;
    CArticRulDataVal* GetCondition() const override;
    void SetSubNo(std::int32_t subNo) override;
    // A value variable of the calling set (not owned), or none.
    void SetCondition(CArticRulDataVal* condition) override;

    void GetInRulElmList(RulElmPtrList* list) override;
    void GetOutRulElmList(RulElmPtrList* list) override;

    // 0, or the first non-zero status of binding the note, an input or an output; 1 when the
    // subroutine is already running (a call that comes back to it is not made).
    int Search() override;

private:
    std::int32_t m_subNo = -1;
    std::unique_ptr<CArticRulElmList> m_inList;
    std::unique_ptr<CArticRulElmList> m_outList;
    CArticRulDataVal* m_condition = nullptr;  // not owned
    CArticRulSubLink m_callee;  // the subroutine of m_subNo in the set's container
};
