// One subroutine of an articulation rule script ("#sub:N" unit).
//
// A subroutine is a rule set with a number and numbered input ("#inK") and output ("#outK")
// parameters, each bound to one of its variables. Rule sets and other subroutines call it by
// number ("#subN(args)"): the call step (CArticSrchSubRoutine) copies its input arguments
// into the parameters' variables, runs the subroutine's steps for the caller's note and copies
// the output variables back. One object serves every call of its number; its variables keep
// their contents from call to call. The rule loader loads subroutines before the rule sets and
// hands them to the rule container.
//
// The parameter tables follow the rule-set table rules (20 empty slots at first, growth in
// steps of five, one parameter per slot at its own number).
#pragma once

#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulTable.h"
#include "work/CExString.h"

#include <cstdint>
#include <memory>

class CArticRulSub : public CArticRulSet {
    QV_DECLARE_CLASS(CArticRulSub)

public:
    using DataInArray = CArticRulTable<CArticRulDataIn>;
    using DataOutArray = CArticRulTable<CArticRulDataOut>;

    explicit CArticRulSub(CArticRul* rul = nullptr, CArticWrk* wrk = nullptr);
    CArticRulSub(const CArticRulSub&) = delete;
    // The rule-set copy, then the number and the parameter tables, each parameter bound to
    // this subroutine's variable of the same kind and number.
    CArticRulSub& operator=(const CArticRulSub& src);
    ~CArticRulSub() override;

    // Parameter tables.
    virtual void NewDataInArray();
    virtual void NewDataOutArray();
    virtual void DeleteDataInArray();
    virtual void DeleteDataOutArray();
    virtual void ClearDataInArray();   // parameters deleted, 0 slots
    virtual void ClearDataOutArray();
    virtual void CopyDataInArray(const CArticRulSub& src);
    virtual void CopyDataOutArray(const CArticRulSub& src);

    // Occupied slots.
    virtual int GetInCount() const;
    virtual int GetOutCount() const;
    // Final, so the lookup by number reads it without a virtual call.
    virtual std::int32_t GetSubNo() const final { return m_subNo; }
    virtual int GetDataIn(std::uint32_t no, CArticRulDataIn** out) const;  // 1 found, 0 not
    // Final, so a call step reads the parameters without a virtual call.
    virtual CArticRulDataIn* GetDataIn(std::uint32_t no) const final
    {
        return m_dataInArray ? m_dataInArray->Get(no) : nullptr;
    }
    virtual int GetDataOut(std::uint32_t no, CArticRulDataOut** out) const;
    virtual CArticRulDataOut* GetDataOut(std::uint32_t no) const final
    {
        return m_dataOutArray ? m_dataOutArray->Get(no) : nullptr;
    }
    virtual void SetSubNo(std::int32_t no);
    // Stores the parameter at its own number: 1, or 0 when refused (the parameter is deleted).
    virtual int SetDataIn(std::unique_ptr<CArticRulDataIn> param);
    virtual int SetDataOut(std::unique_ptr<CArticRulDataOut> param);

    // Pass-1 checks of "#in" and "#out" bodies: an input defines its variable when the
    // subroutine has none of that kind and number; an output's variable must exist.
    virtual int CheckInParam(CExString& body);
    virtual int CheckOutParam(CExString& body);
    // Pass-2 binding of parameter number to the variable its body names.
    virtual int MakeInInfo(CExString& body, const CExString& keyword, int number);
    virtual int MakeOutInfo(CExString& body, const CExString& keyword, int number);

    // Loads the unit as a rule set does, keeping the duplicate-number flag to itself (two
    // subroutines of one number are both kept; calls find the first).
    using CArticRulSet::Load;
    virtual int Load(const qv::StringList& lines);
    // The rule-set clearing, then number -1 and empty parameter tables (0 slots).
    void Clear() override;
    // The step-error report with the subroutine number in place of the set number.
    void DispSrchErrMsg(CArticSrchEvnt* step, int errFlag) override;

    // Set while a call runs the subroutine; a call finding it set does not run it again.
    int IsRunning() const { return m_running; }
    void SetRunning(int running) { m_running = running; }

    // Parameter and variable counts for tests and reports.
    int GetDataInArraySize() const { return m_dataInArray ? m_dataInArray->GetSize() : 0; }
    int GetDataOutArraySize() const { return m_dataOutArray ? m_dataOutArray->GetSize() : 0; }

protected:
    // The subroutine's line kinds: "#in", "#out", "#val", "#str", "#evnt", "#func" and calls;
    // the rule-set-only keywords are line errors.
    int LoadLine1(CExString& body, const CExString& keyword, int number) override;
    int LoadLine2(CExString& body, const CExString& keyword, int number) override;
    // "#sub:N" sets the number (first header only; numbers above the script bound are
    // refused); "#inK" / "#outK" define parameter K in pass 1 and must exist in pass 2.
    int CheckHeader(CExString& header, CExString& body, CExString& keyword, CExString& member, int& number,
                    int create, int* dup) override;
    // The load-error report with the subroutine number (or "undefined") in the detail.
    void DispLoadErrMsg(const qv::ByteString& pass, const qv::ByteString& line, int result) override;

    // The variable of this subroutine that a parameter body names ("val", "str", "ary",
    // "vary" without member, or "evnt"); null when the body names none or it does not exist.
    CArticRulData* FindParamData(CExString& body) const;
    // Re-points the copied parameters from src's variables to this subroutine's.
    void RebindParams(const CArticRulSub& src);

private:
    friend class CArticRul;

    // Every change of the number goes through here: the container listing the subroutine
    // hears of it.
    void StoreSubNo(std::int32_t no);

    CArticRul* m_holder = nullptr;  // not owned: the container whose list holds it, set by it
    std::int32_t m_subNo = -1;
    std::unique_ptr<DataInArray> m_dataInArray;
    std::unique_ptr<DataOutArray> m_dataOutArray;
    int m_running = 0;
};
