// The time ranges of a conversion, each with rules of its own.
//
// CArticTimeMgr holds the engine processor's master working model, expression tree and rules
// (not owned) and an ordered list of ranges (CArticTimeInfo, owned). A new or cleared manager
// holds one general range over all times. The processor divides the ranges, lets the rule loop
// run on one range's model, tree and rules, and merges the ranges back into the master objects.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>

class CArticExp;
class CArticRul;
class CArticTimeData;
class CArticTimeInfo;
class CArticWrk;

class CArticTimeMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticTimeMgr)

public:
    using InfoList = qv::PtrList<CArticTimeInfo>;  // owns its ranges
    using DataList = qv::PtrList<CArticTimeData>;

    // The largest time: the end of the general range.
    static constexpr std::int64_t kEndOfTime = INT64_MAX;

    CArticTimeMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul);
    CArticTimeMgr(const CArticTimeMgr&) = delete;
    CArticTimeMgr& operator=(const CArticTimeMgr&) = delete;
    // Deletes every range, not the master objects.
    ~CArticTimeMgr() override;

    // Back to one general range over all times.
    virtual void Clear();
    virtual int GetCount() const;
    // The range at the zero-based index cleared and given the values: 0, or 1 when none.
    virtual int Set(int index, std::int64_t start, std::int64_t end, int rulType, const qv::ByteString& fileName);
    // Appends a new, undivided range: 0.
    virtual int AddTail(std::int64_t start, std::int64_t end, int rulType, const qv::ByteString& fileName);
    virtual int Remove(int index);
    virtual void SetWrk(CArticWrk* wrk) { m_wrk = wrk; }
    virtual void SetExp(CArticExp* exp) { m_exp = exp; }
    virtual void SetRul(CArticRul* rul) { m_rul = rul; }
    // 1 for a null output or a negative index (outputs untouched); otherwise the outputs are
    // reset, then filled from the range: 0, or 1 when there is none.
    virtual int Get(int index, std::int64_t* start, std::int64_t* end, int* rulType, qv::ByteString* fileName) const;
    // 1 and the range at the index; 0 and null when there is none.
    virtual int GetTimeInfo(int index, CArticTimeInfo** out) const;
    virtual CArticTimeInfo* GetTimeInfo(int index) const;
    // One line per range with a text, numbered from 1: 0, or 1 without master tracks.
    virtual int GetInfoStrList(qv::StringList& list);
    virtual int GetWrk(CArticWrk** out) const;
    virtual CArticWrk* GetWrk() const { return m_wrk; }
    virtual int GetExp(CArticExp** out) const;
    virtual CArticExp* GetExp() const { return m_exp; }
    virtual int GetRul(CArticRul** out) const;
    virtual CArticRul* GetRul() const { return m_rul; }
    // Rebuilds the ranges from the records, in record order; changed tells whether a range was
    // edited, created or removed. Always 0.
    virtual int Edit(DataList* records, int* changed);
    // Every range in order, stopping at the first failure; 1 without ranges.
    virtual int Devide();
    virtual int Merge(int fingering);
    virtual int MergeWrk(int fingering);
    virtual int MergeExp();

protected:
    virtual void ClearTimeInfoList();
    // Keeps exactly the collected ranges, in their order; changed 1 when another one goes.
    virtual void EditTimeInfoList(InfoList& collected, int* changed);
    virtual void Initialize();

private:
    template <class Fn>
    int ForEachRange(Fn fn);

    CArticWrk* m_wrk;  // not owned
    CArticExp* m_exp;  // not owned
    CArticRul* m_rul;  // not owned
    std::unique_ptr<InfoList> m_list;
};
