// Root of the rule variables.
//
// Every variable of a rule set or subroutine (value, text, event, event array, value-event
// array, exclusion and searched lists, subroutine input and output slots) derives from
// CArticRulData, which holds its owner and its number (_val12 is value variable 12 of the set
// whose line names it). Callers tell the kinds apart by the exact class: every class has its
// own kind (GetKind, one per class name) and CArticRulDataCast compares kinds, so a searched
// list (derived from the value variable) never passes for a value variable.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"
#include "base/SizedPool.h"

#include <cstdint>

class CArticRulSet;

// The exact class of a rule variable.
enum class CArticRulDataKind : std::uint8_t { kData, kVal, kSrchd, kStr, kEvnt, kAry, kVAry, kVEvnt, kExv, kIn, kOut };

class CArticRulData;

// Writes a class's kind into the variable being made. A member of each class that declares a
// kind: members are made after the bases, so the exact class writes last. Takes no room.
struct CArticRulDataKindMark {
    CArticRulDataKindMark(CArticRulData* data, CArticRulDataKind kind);
};

// Declares the kind of a variable class next to its class name.
#define QV_DECLARE_RULDATA_KIND(Kind)                                                  \
public:                                                                                \
    static constexpr CArticRulDataKind kKind = CArticRulDataKind::Kind;                \
                                                                                       \
private:                                                                               \
    [[no_unique_address]] CArticRulDataKindMark m_kindMark{this, CArticRulDataKind::Kind};

// Variables are made and deleted by the ten thousand with every script loaded, copied or
// cleared: each class's come from the pool of their size (SizedBlocks).
class CArticRulData : public qv::Object {
    QV_DECLARE_CLASS(CArticRulData)
    QV_SIZED_NEW

public:
    static constexpr CArticRulDataKind kKind = CArticRulDataKind::kData;
    // The exact class's kind, read without a virtual call (casts and operand reads ask it often).
    CArticRulDataKind GetKind() const { return m_kind; }

    explicit CArticRulData(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : m_rulSet(owner), m_dataNo(dataNo) {}
    CArticRulData(const CArticRulData&) = delete;
    // A copied variable keeps its own owner and number.
    CArticRulData& operator=(const CArticRulData&) { return *this; }
    ~CArticRulData() override = default;

    void GetClassName(qv::ByteString* out) const { if (out) *out = GetRuntimeClassName(); }
    qv::ByteString GetClassName() const { return GetRuntimeClassName(); }

    virtual int GetRulSet(CArticRulSet** out) const { if (out) *out = m_rulSet; return 1; }
    virtual CArticRulSet* GetRulSet() const { return m_rulSet; }
    virtual std::uint32_t GetDataNo() const { return m_dataNo; }
    virtual void SetRulSet(CArticRulSet* owner) { m_rulSet = owner; }
    virtual void SetDataNo(std::uint32_t dataNo) { m_dataNo = dataNo; }

private:
    friend struct CArticRulDataKindMark;

    CArticRulSet* m_rulSet;  // not owned; none for array entries
    std::uint32_t m_dataNo;
    CArticRulDataKind m_kind = kKind;  // written by the exact class's kind mark; kept by assignment
};

inline CArticRulDataKindMark::CArticRulDataKindMark(CArticRulData* data, CArticRulDataKind kind)
{
    data->m_kind = kind;
}

// data as T when its class is exactly T, else null.
template <class T, class D>
T* CArticRulDataCast(D* data)
{
    if (!data || data->GetKind() != T::kKind) return nullptr;
    return static_cast<T*>(data);
}
