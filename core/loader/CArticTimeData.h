// The editable description of one time range.
//
// A list of these edit records is what the time-range manager rebuilds its ranges from
// (CArticTimeMgr::Edit): a record names an existing range, or none for a range still to be
// created, and carries the values to give it; its edit flag says the values changed.
#pragma once

#include "base/ByteString.h"
#include "base/Object.h"

#include <cstdint>

class CArticTimeInfo;

class CArticTimeData : public qv::Object {
    QV_DECLARE_CLASS(CArticTimeData)

public:
    CArticTimeData() = default;
    CArticTimeData(const CArticTimeData& src) : qv::Object(src) { *this = src; }
    // Takes range number, start, end, rule type and name; not the range or the edit flag.
    CArticTimeData& operator=(const CArticTimeData& src);
    ~CArticTimeData() override = default;

    // No range, edit flag 0.
    virtual void Clear();
    virtual int IsEdit() const { return m_edit; }
    // 1 and the range (null when none); 0 for a null out.
    virtual int GetTimeInfo(CArticTimeInfo** out) const;
    virtual CArticTimeInfo* GetTimeInfo() const { return m_timeInfo; }
    virtual std::uint32_t GetTimeNo() const { return m_timeNo; }
    virtual std::int64_t GetTimeS() const { return m_timeS; }
    virtual std::int64_t GetTimeE() const { return m_timeE; }
    virtual int GetRulType() const { return m_rulType; }
    virtual const qv::ByteString& GetRulFileName() const { return m_rulFileName; }
    virtual void SetTimeInfo(CArticTimeInfo* info) { m_timeInfo = info; }
    virtual void SetTimeNo(std::uint32_t no) { m_timeNo = no; }
    virtual void SetTimeS(std::int64_t t) { m_timeS = t; }
    virtual void SetTimeE(std::int64_t t) { m_timeE = t; }
    virtual void SetRulType(int type) { m_rulType = type; }
    virtual void SetRulFileName(const qv::ByteString& name) { m_rulFileName = name; }
    virtual void SetEdit(int edit) { m_edit = edit; }

private:
    CArticTimeInfo* m_timeInfo = nullptr;  // not owned
    std::uint32_t m_timeNo = 0xFFFFFFFF;
    std::int64_t m_timeS = 0;
    std::int64_t m_timeE = 0;
    int m_rulType = 0;
    qv::ByteString m_rulFileName;
    int m_edit = 0;
};
