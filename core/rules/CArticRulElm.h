// One operand of a rule line.
//
// A CArticRulElm is a constant, a text, a reference to a rule variable (optionally to one
// member of an event variable, or to an event reached by a navigation word) or a bracketed
// group held as a nested element list. Lists of elements are the arithmetic expressions of
// value variables (evaluated by CArticRulDataVal), the argument lists of search steps and
// subroutine calls, and the argument lists of expression-call records (CArticRulExpEvnt).
// The rule parsers build them; an element never owns the variable it references. Elements are
// made and deleted by the ten thousand with every script loaded, copied or cleared: they come
// from a pool of their own (SlotPool).
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/SlotPool.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CArticRulData;
class CArticRulElm;
class CArticRulElmList;

// Final, so that the evaluation loops call its getters directly.
class CArticRulElm final : public qv::Object {
    QV_DECLARE_CLASS(CArticRulElm)
    QV_POOLED_NEW(CArticRulElm)

public:
    // Link operators (Sign): the operator between this element and the next one.
    enum SignCode : std::uint8_t { kSignNone = 0, kSignAdd = 1, kSignSub = 2, kSignMul = 3, kSignDiv = 4 };
    // result joined with the next term by the link operator sign; without an operator (or with
    // an unknown one) the term is dropped.
    static double Link(double result, std::uint8_t sign, double term)
    {
        switch (sign) {
        case kSignAdd: return result + term;
        case kSignSub: return result - term;
        case kSignMul: return result * term;
        case kSignDiv: return result / term;
        default: return result;
        }
    }

    CArticRulElm();
    // A constant (a new element: no edit of an element in a list).
    explicit CArticRulElm(double value) : m_data(value) {}
    // Deep copy (the referenced variable is shared, a nested group is copied).
    CArticRulElm(const CArticRulElm& src);
    CArticRulElm& operator=(const CArticRulElm& src);
    ~CArticRulElm() override;

    // All seven fields at once; any out-pointer may be null. The list is handed out, not copied.
    virtual void Get(CArticRulData** data, std::uint8_t* dataType, std::uint8_t* sign, int* plus,
                     double* value, qv::ByteString* text, CArticRulElmList** list) const;
    virtual int GetRulData(CArticRulData** out) const;  // always 1
    // The single fields are final: operand reads ask them without a virtual call.
    virtual CArticRulData* GetRulData() const final { return m_rulData; }
    virtual std::uint8_t GetDataType() const final { return m_dataType; }
    virtual std::uint8_t GetSign() const final { return m_sign; }
    virtual int GetPlus() const final { return m_plus; }
    virtual double GetData() const final { return m_data; }
    virtual qv::ByteString GetStrData() const;
    // Whether the element holds a text (without copying it).
    bool HasStrData() const { return !m_strData.empty(); }

    // What a number read of the element finds, kept by every change of its fields: a plain
    // number (no variable, member, group or text), a value variable read as itself, or
    // anything else (read another way, or not a number).
    enum class Operand : std::uint8_t { kNumber, kVal, kOther };
    Operand GetOperand() const { return m_operand; }
    // +1.0, or -1.0 for a leading minus (GetPlus() == 0).
    double GetFactor() const { return m_factor; }
    virtual CArticRulElmList* GetRulElmList() const { return m_rulElmList.get(); }

    // All seven fields; the element takes the list over (it is not copied).
    virtual void Set(CArticRulData* data, std::uint8_t dataType, std::uint8_t sign, int plus,
                     double value, const qv::ByteString& text, std::unique_ptr<CArticRulElmList> list);
    virtual void SetRulData(CArticRulData* data);
    virtual void SetDataType(std::uint8_t dataType);
    virtual void SetSign(std::uint8_t sign);
    virtual void SetPlus(int plus);
    virtual void SetData(double value);
    virtual void SetStrData(const qv::ByteString& text);
    virtual void SetRulElmList(std::unique_ptr<CArticRulElmList> list);

    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;

    // Counts the changes made to any element through its setters, its assignment or its group
    // calls (a flat form built before is stale: CArticRulValCode). Making an element is no
    // change. Never 0.
    static std::uint64_t GetEditStamp() { return s_edits.load(std::memory_order_relaxed); }
    // Moves the stamp without a change, so every flat form built before is stale (a rule loop
    // starts or ends).
    static void NewStamp() { s_edits.fetch_add(1, std::memory_order_relaxed); }
    // Counts the changes made to any element, as GetEditStamp does, but is not moved by
    // NewStamp: what is worked out once from the elements (a set's pre-test) stays good while
    // it stands. Never 0.
    static std::uint64_t GetChangeStamp() { return s_changes.load(std::memory_order_relaxed); }
    // While one stands, the changes this thread makes are to the elements of one set that
    // loads or copies itself and then derives or copies its own pre-test: they move
    // GetEditStamp but not GetChangeStamp, so the pre-tests of the other sets stay current.
    class SetOwnEdits {
    public:
        SetOwnEdits() { ++t_setOwnEdits; }
        ~SetOwnEdits() { --t_setOwnEdits; }
        SetOwnEdits(const SetOwnEdits&) = delete;
        SetOwnEdits& operator=(const SetOwnEdits&) = delete;
    };

    // A plain constant (as CArticRulElm(value) makes one: no variable, member, group or text,
    // '+', no operator) takes value and answers true; any other element stays as it is (false).
    // Counts no edit: only the value variable whose own list holds the element calls it, and it
    // renews its own flat form with it (CArticRulDataVal::SetData).
    bool RenewConstant(double value)
    {
        if (m_rulData || m_dataType != 0 || m_sign != kSignNone || m_plus != 1 || !m_strData.empty() || m_rulElmList)
            return false;
        m_data = value;
        return true;
    }

    // RenewConstant for an element it accepted before and that no setter changed since (the
    // caller knows both): only the value is written.
    void RenewPlainConstant(double value) { m_data = value; }

    // Nested group management.
    virtual void NewRulElmList();     // a new empty group (the old one deleted)
    virtual void DeleteRulElmList();  // no group afterwards
    virtual void ClearRulElmList();   // the group stays, emptied
    // When both lists exist: empties the own group and appends deep copies of src's elements.
    virtual void CopyRulElmList(const qv::PtrList<CArticRulElm>* src);

private:
    // Counts a change: every flat form built so far is stale.
    static void CountEdit();
    void CopyFields(const CArticRulElm& src);

    // Sets m_operand and m_factor from the other fields.
    void Classify();

    static inline std::atomic<std::uint64_t> s_edits{1};
    static inline std::atomic<std::uint64_t> s_changes{1};
    static inline thread_local int t_setOwnEdits = 0;  // SetOwnEdits standing on this thread
    CArticRulData* m_rulData = nullptr;  // not owned
    std::uint8_t m_dataType = 0;
    std::uint8_t m_sign = kSignNone;
    Operand m_operand = Operand::kNumber;
    int m_plus = 1;
    double m_factor = 1.0;
    double m_data = 0.0;
    qv::ByteString m_strData;
    std::unique_ptr<CArticRulElmList> m_rulElmList;
};

// A list of elements that owns them: deleting the list (or DeleteAll) deletes every element.
// Non-owning views of elements (a step's argument list handed out for copying) use
// qv::PtrList<CArticRulElm>, the base of this class.
class CArticRulElmList : public qv::PtrList<CArticRulElm> {
public:
    CArticRulElmList() = default;
    CArticRulElmList(const CArticRulElmList&) = delete;
    CArticRulElmList& operator=(const CArticRulElmList&) = delete;
    ~CArticRulElmList() { DeleteAll(); }

    // Deletes every element and empties the list.
    void DeleteAll();
    // Appends a deep copy of every non-null element of src.
    void AppendCopies(const qv::PtrList<CArticRulElm>& src);
};
