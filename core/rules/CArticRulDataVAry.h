// Value-event-array variable of a rule set (_varyN) and its entries.
//
// An "#exp" line may name "&_varyN" as output: when the line is written out, the array
// reserves new work-event numbers for the events the expression will create, one per event of
// the event array printed before it. Each entry (CArticRulDataVEvnt) holds one reserved
// number; kNoEvntNo means none.
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulDataArray.h"

#include <cstdint>
#include <memory>

class CArticRulDataVEvnt : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataVEvnt)
    QV_DECLARE_RULDATA_KIND(kVEvnt)

public:
    static constexpr std::uint32_t kNoEvntNo = 0x7FFFFFFF;

    explicit CArticRulDataVEvnt(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulData(owner, dataNo) {}
    CArticRulDataVEvnt& operator=(const CArticRulDataVEvnt& src)
    {
        m_evntNo = src.m_evntNo;
        return *this;
    }
    ~CArticRulDataVEvnt() override = default;

    virtual std::uint32_t GetEvntNo() const { return m_evntNo; }
    virtual void SetEvntNo(std::uint32_t no) { m_evntNo = no; }

private:
    std::uint32_t m_evntNo = kNoEvntNo;
};

class CArticRulDataVAry : public CArticRulDataTableVar<CArticRulDataVEvnt> {
    QV_DECLARE_CLASS(CArticRulDataVAry)
    QV_DECLARE_RULDATA_KIND(kVAry)

public:
    explicit CArticRulDataVAry(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0);
    CArticRulDataVAry& operator=(const CArticRulDataVAry& src) = default;
    ~CArticRulDataVAry() override;

    virtual void ClearRulDataVEvntArray() { ClearEntries(); }
    // "count{:wN, ...}" over the entries that hold a number.
    virtual qv::ByteString GetData() const;
    // kNoEvntNo deletes the entry at index; another number is stored in it (created when
    // missing). 1, or 0 when the array is missing or cannot grow.
    virtual int SetDataEvnt(std::uint32_t index, std::uint32_t evntNo);
    using CArticRulDataTableVar::SetDataEvnt;
    // Reserves count new event numbers into the entries 0 .. count - 1.
    virtual void SetData(int count);

protected:
    // A new work-event number reserved by the master rule container; kNoEvntNo when it
    // cannot be reached.
    virtual std::uint32_t GetFreeEvntNo();
};
