// Base of every search step of a rule set.
//
// Each "#func" line of a rule script becomes one object of a class derived from
// CArticSrchEvnt; the rule set owns it and runs the steps in line order for the note bound to
// its _thisEvnt. The base holds the step's identity (owning set, step number, argument counts)
// and gives every step the same means to read an argument (a constant, a text, a variable, an
// event member or a navigated event), to find notes around a note in its block or measure,
// and to report a failing argument: by name into the set's error text, or, for event
// arguments, by the current note's Err cell for the set. Its own Search does nothing.
//
// Locating operations return 0 when found or read and non-zero otherwise; on failure a pointer
// out-parameter is null and a number or text out-parameter is untouched.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/SizedPool.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

#include <cstdint>
#include <span>
#include <memory>

class CArticRulDataVal;
class CArticRulElm;
class CArticRulSet;
class CArticWrkEvnt;
struct CArticRulProbe;

// Steps are made and deleted by the ten thousand with every script loaded, copied or cleared:
// each class's come from the pool of their size (SizedBlocks).
class CArticSrchEvnt : public qv::Object {
    QV_DECLARE_CLASS(CArticSrchEvnt)
    QV_SIZED_NEW

public:
    using RulElmPtrList = qv::PtrList<CArticRulElm>;

    CArticSrchEvnt(CArticRulSet* rulSet, std::uint32_t evntNo);
    CArticSrchEvnt(const CArticSrchEvnt&) = delete;
    // Copies the argument counts only (never the set or the step number).
    CArticSrchEvnt& operator=(const CArticSrchEvnt& src);
    ~CArticSrchEvnt() override;

    // Argument elements: a new empty element (the old one deleted) / delete and clear.
    virtual void NewRulElm(std::unique_ptr<CArticRulElm>& elm);
    virtual void DeleteRulElm(std::unique_ptr<CArticRulElm>& elm);

    // The work event an event element (navigation code 1-7) denotes; a missing event marks the
    // current note.
    virtual int GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    // The same; with errFlag 0 a missing event leaves the current note unmarked. An event
    // variable read as itself and bound to its event is answered in line.
    int ReadWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out, int errFlag)
    {
        auto* var = elm ? CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData()) : nullptr;
        CArticWrkEvnt* bound = var && elm->GetDataType() == rul::kNavSelf ? var->GetBoundEvnt() : nullptr;
        if (!bound) return ReadNavEvnt(elm, out, errFlag);
        if (out) *out = bound;
        return 0;
    }
    // First / last note of the event's block.
    virtual int GetFirstWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetFirstWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    // First note of a measure window shifted earlier by margin, in the current note's block.
    virtual int GetFirstMeasWrkEvnt(std::int64_t time, std::int64_t margin, CArticWrkEvnt** out);
    // First note of the measure of a time, in the current note's block.
    virtual int GetFirstMeasWrkEvnt(std::int64_t time, CArticWrkEvnt** out);
    // First note of the event's measure, in its block.
    virtual int GetFirstMeasWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetFirstMeasWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    virtual int GetLastWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetLastWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    virtual int GetLastMeasWrkEvnt(std::int64_t time, std::int64_t margin, CArticWrkEvnt** out);
    virtual int GetLastMeasWrkEvnt(std::int64_t time, CArticWrkEvnt** out);
    virtual int GetLastMeasWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetLastMeasWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    // The n-th next / previous note with fingering on the event's string (n > 0).
    virtual int GetNextWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t n, CArticWrkEvnt** out);
    virtual int GetNextWrkEvnt(const CArticRulElm* elm, std::uint32_t n, CArticWrkEvnt** out);
    // The next / previous note on the same string in the same block.
    virtual int GetNextWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetNextWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);
    virtual int GetPrevWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t n, CArticWrkEvnt** out);
    virtual int GetPrevWrkEvnt(const CArticRulElm* elm, std::uint32_t n, CArticWrkEvnt** out);
    virtual int GetPrevWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out);
    virtual int GetPrevWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out);

    // The variable of an element when it is exactly of that class. Final and in line: steps
    // find their variables through them on every note.
    virtual int GetRulDataVal(const CArticRulElm* elm, CArticRulDataVal** out) final { return VariableOf(elm, out); }
    virtual int GetRulDataStr(const CArticRulElm* elm, CArticRulDataStr** out) final { return VariableOf(elm, out); }
    virtual int GetRulDataEvnt(const CArticRulElm* elm, CArticRulDataEvnt** out) final { return VariableOf(elm, out); }
    virtual int GetRulDataAry(const CArticRulElm* elm, CArticRulDataAry** out) final { return VariableOf(elm, out); }
    virtual int GetRulDataVAry(const CArticRulElm* elm, CArticRulDataVAry** out) final { return VariableOf(elm, out); }
    // Text of a text variable or text constant.
    virtual int GetData(const CArticRulElm* elm, qv::ByteString* out);
    // Number of a constant, a value variable or an event member, negated for a leading minus.
    // Final and in line: every operand of every step is read through it; a constant and a
    // value variable are answered at the call, an event member by ReadMember.
    virtual int GetData(const CArticRulElm* elm, double* out) final;

    // Append the input / output elements in argument order (the base has none).
    virtual void GetInRulElmList(RulElmPtrList* list);
    virtual void GetOutRulElmList(RulElmPtrList* list);

    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;
    virtual int GetRulSet(CArticRulSet** out) const;  // always 1
    // Final, so the steps read it without a virtual call.
    virtual CArticRulSet* GetRulSet() const final { return m_rulSet; }
    virtual std::uint32_t GetEvntNo() const;
    virtual int GetInNum() const;
    virtual int GetOutNum() const;
    // The current note's Err cell for the set, read through an event element (else 0).
    virtual int GetErrInfo(const CArticRulElm* elm);
    // Empties list, then appends the inputs and the outputs.
    virtual void GetRulElmList(RulElmPtrList* list);
    // The inputs and the outputs as GetRulElmList lists them, the first out.size() of them
    // written to out; their count.
    virtual int GetRulElms(std::span<CArticRulElm*> out);

    virtual void SetRulSet(CArticRulSet* rulSet);
    virtual void SetEvntNo(std::uint32_t evntNo);
    virtual void SetInNum(int num);
    virtual void SetOutNum(int num);
    // Writes the current note's Err cell for the set through an event element.
    virtual void SetErrInfo(const CArticRulElm* elm, int value);
    // Reports a failing argument by its name ("val3", "str1", "ary2", "vary1", a constant's
    // text); event elements report nothing here.
    virtual void SetErrInfo(const CArticRulElm* elm);
    // Replaces the set's error text.
    virtual void SetErrInfo(const qv::ByteString* text);
    // Marks the given note / the current note as failed for the set.
    virtual void SetErrInfo(CArticWrkEvnt* evnt);
    virtual void SetErrInfo();

    // Runs the step for the set's current note; 0 success, 1 failure.
    virtual int Search();
    // The step as a rule set's pre-test sees it (CArticRulPreTest): true, with the probe filled,
    // when its run on the current note cannot fail and only writes a value that the probe computes
    // from the note and number inputs, or is the break step. The base offers none.
    virtual bool GetProbe(CArticRulProbe* probe) const;

private:
    // The variable elm references when it is exactly a T (out gets it, or null); 0 when found.
    template <class T>
    static int VariableOf(const CArticRulElm* elm, T** out)
    {
        T* var = elm ? CArticRulDataCast<T>(elm->GetRulData()) : nullptr;
        if (out) *out = var;
        return var ? 0 : 1;
    }
    // ReadWrkEvnt past its in-line answer.
    int ReadNavEvnt(const CArticRulElm* elm, CArticWrkEvnt** out, int errFlag);
    // GetData of an element that references an event variable.
    static int ReadMember(const CArticRulElm* elm, CArticRulData* data, double sign, double* out);
    // ReadMember past the members of a bound variable it reads in place (kept apart: those need
    // no stack frame).
    [[gnu::noinline]] static int ReadOtherMember(const CArticRulElm* elm, CArticRulDataEvnt* var, double sign,
                                                 double* out);
    CArticWrkEvnt* CurrentEvnt() const;
    int MeasWindow(std::int64_t time, std::int64_t margin, bool useMargin, bool last, CArticWrkEvnt** out);
    int MeasOfBlock(CArticWrkEvnt* evnt, std::uint32_t meas, bool last, CArticWrkEvnt** out);
    int StringNeighbour(CArticWrkEvnt* evnt, std::uint32_t n, bool forward, CArticWrkEvnt** out);

    CArticRulSet* m_rulSet;  // not owned
    std::uint32_t m_evntNo;
    int m_inNum = 0;
    int m_outNum = 0;
};

inline int CArticSrchEvnt::GetData(const CArticRulElm* elm, double* out)
{
    if (!elm) return 1;
    double value = 0.0;
    switch (elm->GetOperand()) {
    case CArticRulElm::Operand::kNumber: value = elm->GetData(); break;
    // A step runs outside any evaluation of a value variable.
    case CArticRulElm::Operand::kVal: value = static_cast<CArticRulDataVal*>(elm->GetRulData())->ReadAtTop(); break;
    default: {
        CArticRulData* data = elm->GetRulData();
        // A value variable with a member code, a group, a text: no number.
        if (!data || data->GetKind() == CArticRulDataVal::kKind) return 1;
        return ReadMember(elm, data, elm->GetFactor(), out);
    }
    }
    if (out) *out = elm->GetFactor() * value;
    return 0;
}
