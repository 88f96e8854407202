// One time range of a conversion with rules of its own.
//
// A range owns a private working model holding copies of the master model's events whose
// times lie in [start, end) (the master track's block 0 whole), an expression skeleton of the
// master tree's shape over that model, a rule container of its own (linked to the master
// rules), and the three text lists of its work data, expression data and rule lines. After the
// rules have run on the range, its results are merged back into the master events by track,
// block and event number. The time-range manager (CArticTimeMgr) owns the ranges; the rule
// engine sees a range through CArticRulTimeView.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "rules/CArticRulTimeView.h"

#include <cstdint>
#include <memory>

class CArticExp;
class CArticRul;
class CArticTimeMgr;
class CArticWrk;
class CArticWrkEvnt;

class CArticTimeInfo : public qv::Object, public CArticRulTimeView {
    QV_DECLARE_CLASS(CArticTimeInfo)

public:
    static constexpr int kRulGeneral = 0;
    static constexpr int kRulGuitar = 1;

    // Makes the range's model, expression tree, rules (over its model, linked to the
    // manager's master rules and their host facade) and empty text lists.
    explicit CArticTimeInfo(CArticTimeMgr* mgr);
    CArticTimeInfo(const CArticTimeInfo&) = delete;
    // Start and end; each text list takes the non-empty lines of the source's.
    CArticTimeInfo& operator=(const CArticTimeInfo& src);
    ~CArticTimeInfo() override;

    virtual void ClearStrList(qv::StringList* list);
    // Appends the non-empty lines of src to dst.
    virtual void CopyStrList(const qv::StringList* src, qv::StringList* dst);
    // Fills the range model from the master model: 0, or 1 without objects or for start >= end.
    virtual int DevideWrk(std::int64_t start, std::int64_t end);
    // Builds the expression skeleton of the master tree over the range model.
    virtual int DevideExp();
    // Copies the master's track 0 with its block 0 (every event) as the measure block.
    virtual int CopyWrkTrkMstr();
    // Copies a range event's parameter records, per-set results and (flag set) fingering.
    virtual int MergeWrkEvnt(const CArticWrkEvnt* src, CArticWrkEvnt* dst, int fingering);
    virtual void Clear();
    // Clears the rules and their lines; type general, no file name, not created.
    virtual void ClearRul();
    virtual void ClearExp();
    virtual int IsCreate() const { return m_create; }
    virtual int GetTimeMgr(CArticTimeMgr** out) const;
    virtual CArticTimeMgr* GetTimeMgr() const { return m_mgr; }
    std::int64_t GetTimeS() const override { return m_timeS; }
    std::int64_t GetTimeE() const override { return m_timeE; }
    // "start ～ end  type  file name  create" as measure positions; empty without a model.
    virtual qv::ByteString GetString();
    // Status forms: 1 and the object (null when none); 0 for a null out.
    virtual int GetWrk(CArticWrk** out) const;
    virtual CArticWrk* GetWrk() const { return m_wrk.get(); }
    virtual int GetExp(CArticExp** out) const;
    virtual CArticExp* GetExp() const { return m_exp.get(); }
    virtual int GetRul(CArticRul** out) const;
    virtual CArticRul* GetRul() const { return m_rul.get(); }
    virtual int GetStrWrkList(qv::StringList** out) const;
    virtual qv::StringList* GetStrWrkList() const { return m_strWrk.get(); }
    virtual int GetStrExpList(qv::StringList** out) const;
    virtual qv::StringList* GetStrExpList() const { return m_strExp.get(); }
    virtual int GetStrRulList(qv::StringList** out) const;
    virtual qv::StringList* GetStrRulList() const { return m_strRul.get(); }
    virtual int GetRulType() const { return m_rulType; }
    virtual const qv::ByteString& GetRulFileName() const { return m_rulFileName; }
    virtual void SetTimeS(std::int64_t t) { m_timeS = t; }
    virtual void SetTimeE(std::int64_t t) { m_timeE = t; }
    // The setters of owned objects delete what they replace.
    virtual void SetWrk(std::unique_ptr<CArticWrk> wrk);
    virtual void SetExp(std::unique_ptr<CArticExp> exp);
    virtual void SetRul(std::unique_ptr<CArticRul> rul);
    virtual void SetStrWrkList(std::unique_ptr<qv::StringList> list);
    virtual void SetStrExpList(std::unique_ptr<qv::StringList> list);
    virtual void SetStrRulList(std::unique_ptr<qv::StringList> list);
    virtual void SetRulType(int type) { m_rulType = type; }
    virtual void SetRulFileName(const qv::ByteString& name) { m_rulFileName = name; }
    virtual void SetCreate(int create) { m_create = create; }
    // Divides the range: model, its text, skeleton, its text; clears the create flag.
    virtual int Devide();
    virtual int Merge(int fingering);
    // Rule results of the part tracks into the master events found by number.
    virtual int MergeWrk(int fingering);
    // Every range event into the master event of the same track, block and event number.
    virtual int MergeExp();

private:
    CArticWrk* MasterWrk() const;

    CArticTimeMgr* m_mgr;  // not owned
    std::int64_t m_timeS = 0;
    std::int64_t m_timeE = 0;
    std::unique_ptr<CArticWrk> m_wrk;
    std::unique_ptr<CArticExp> m_exp;
    std::unique_ptr<CArticRul> m_rul;
    std::unique_ptr<qv::StringList> m_strWrk;
    std::unique_ptr<qv::StringList> m_strExp;
    std::unique_ptr<qv::StringList> m_strRul;
    int m_rulType = kRulGeneral;
    qv::ByteString m_rulFileName;
    int m_create = 0;
};
