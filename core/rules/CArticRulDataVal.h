// Value variable of a rule set (_valN), and the set's result ("#prob").
//
// A value variable holds an arithmetic expression as an element list and computes its value
// whenever it is read: strictly from left to right, without operator precedence, parentheses
// being the only grouping. Search steps write a value into it (SetData), which replaces the
// expression by one constant. The result variable of a rule set also carries the "exv" and
// "inv" rule-set numbers that the rule loop tests on a drawn note (GetExv, GetInv).
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticData.h"
#include "rules/CArticRulData.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulValCode.h"

#include <cassert>
#include <cstdint>
#include <memory>

class CArticRulDataVal : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataVal)
    QV_DECLARE_RULDATA_KIND(kVal)

public:
    explicit CArticRulDataVal(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0);
    // Copies the lists the source has (elements deeply; they keep referencing the source's
    // variables until the owner rebinds them); owner and number stay.
    CArticRulDataVal& operator=(const CArticRulDataVal& src);
    ~CArticRulDataVal() override;

    // The current value of the own expression (0.0 while it is being evaluated: a variable
    // that reaches itself reads as no value inside its own expression). Within one read the
    // value of every variable it reaches is computed once and then reused. Inside a rule loop
    // the expression's flat form (CArticRulValCode) is evaluated, with the same answer.
    virtual double GetData();
    // GetData without the virtual call, for a reader that checked the exact class (kind kVal).
    // A constant is answered in line.
    double Read()
    {
        if constexpr (qv::audit::kOn) AuditCode();
        if (m_evaluating || !m_code.IsValid()) return ReadEvaluated();
        if (m_code.IsConstantCode()) return ReadConstant();
        return ReadExpression();
    }

    // Read for a reader outside any evaluation in progress (none is under evaluation, nothing
    // is kept for a read): a constant is answered in line. The steps read through it: none
    // runs inside an evaluation.
    double ReadAtTop()
    {
        assert(t_read.depth == 0);
        if constexpr (qv::audit::kOn) AuditCode();
        if (!m_code.IsValid()) return ReadEvaluated();
        if (m_code.IsConstantCode()) {
            ++m_evalCount;
            return m_code.Value();
        }
        return ReadExpressionAtTop();
    }

    virtual int GetRulElmList(CArticRulElmList** out) const;  // always 1
    virtual CArticRulElmList* GetRulElmList() const;
    virtual int GetExvNoList(CArticDataList** out) const;     // always 1
    virtual CArticDataList* GetExvNoList() const;
    virtual int GetInvNoList(CArticDataList** out) const;     // always 1
    virtual CArticDataList* GetInvNoList() const;
    // 1 unless the current note of the owner carries an exclusion mark of a listed "exv" number.
    virtual int GetExv() const;
    // 1 when no "inv" number is listed or the current note carries one of their marks, else 0
    // (also 1 without owner, list or current note).
    virtual int GetInv() const;
    // Replaces the expression (its elements deleted) by list.
    virtual void SetRulElmList(std::unique_ptr<CArticRulElmList> list);
    // The expression becomes the one constant value.
    virtual void SetData(double value);
    // SetData without the virtual call, for a writer that checked the exact class (kind kVal).
    // A value renewed in place is written in line.
    void Write(double value)
    {
        // Steps write their outputs on every note: while the code a write made is still valid,
        // the list is still that one plain constant.
        if (m_plainElm && m_code.IsValid()) {
            m_plainElm->RenewPlainConstant(value);
            m_code.RenewConstant(value);
            return;
        }
        WriteAnew(value);
    }
    // Append a rule-set number; 0, or 1 when the list is missing.
    virtual int AddExvNo(std::int32_t setNo);
    virtual int AddInvNo(std::int32_t setNo);
    // Sets the constant of the first element; 0, or 1 when the expression has no element.
    virtual int ReplaceProb(double value);

    // True while the own expression is being evaluated.
    bool IsEvaluating() const { return m_evaluating; }
    // How often the own expression has been computed (reads answered from the value kept for
    // the read in progress do not count).
    std::uint64_t GetEvalCount() const { return m_evalCount; }

protected:
    virtual void NewRulElmList();
    virtual void NewExvNoList();
    virtual void NewInvNoList();
    virtual void DeleteRulElmList();
    virtual void DeleteExvNoList();
    virtual void DeleteInvNoList();
    virtual void ClearRulElmList();
    virtual void ClearExvNoList();
    virtual void ClearInvNoList();
    virtual void CopyRulElmList(const CArticRulElmList* src);
    virtual void CopyExvNoList(const CArticDataList* src);
    virtual void CopyInvNoList(const CArticDataList* src);

    // The evaluator: the value of an element list, left to right.
    virtual double GetData(const qv::PtrList<CArticRulElm>* list);

private:
    // One top-level read of a value variable: nothing the expressions read changes while it
    // runs, so each variable's value is computed once per read. read numbers the reads, depth
    // counts the evaluations in progress, cuts the operands passed over because they came back
    // to a variable under evaluation (a value computed past such a cut depends on the path:
    // not kept).
    struct ReadState {
        std::uint64_t read;
        int depth;
        std::uint64_t cuts;
    };
    // Zero: no read yet.
    static inline thread_local ReadState t_read{};

    // Read of a valid constant code: counted and kept as an evaluation. Outside a read in
    // progress nothing is kept (the next read starts with a new number anyway).
    double ReadConstant()
    {
        const ReadState& state = t_read;
        if (state.depth == 0) {
            ++m_evalCount;
            return m_code.Value();
        }
        if (m_cacheRead != state.read) {
            ++m_evalCount;
            m_cacheRead = state.read;
            m_cacheValue = m_code.Value();
        }
        return m_cacheValue;
    }
    // Read past its in-line answer, for a valid code that is no constant and a variable not
    // under evaluation.
    double ReadExpression();
    // ReadExpression outside any evaluation in progress.
    double ReadExpressionAtTop();
    // ReadExpression past its plain run.
    [[gnu::noinline]] double ReadEvaluated();
    // Write past a constant renewed in place.
    [[gnu::noinline]] void WriteAnew(double value);
    // The list becomes the one constant.
    void ReplaceByConstant(double value);
    // The own expression's value: its flat form inside a rule loop, else the list walk.
    double Evaluate(std::uint64_t& cuts);
    // Compares a valid code with the list it was built from (the test build).
    void AuditCode() const;
    void DropCode()
    {
        m_code.Drop();
        m_plainElm = nullptr;
        CArticRulValCode::ListChanged();
    }

private:
    std::unique_ptr<CArticRulElmList> m_rulElmList;
    std::unique_ptr<CArticDataList> m_exvNoList;
    std::unique_ptr<CArticDataList> m_invNoList;
    CArticRulValCode m_code;  // built at the first read inside a rule loop
    // The list's one plain constant while m_code is the constant SetData made of it (m_code
    // valid): a further SetData renews both in place. Cleared with the code and before a build.
    CArticRulElm* m_plainElm = nullptr;
    bool m_evaluating = false;
    std::uint64_t m_evalCount = 0;
    // Value kept for the top-level read numbered m_cacheRead (0: none).
    std::uint64_t m_cacheRead = 0;
    double m_cacheValue = 0.0;
};
