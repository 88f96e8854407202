// One rule set of an articulation rule script ("#set:N" unit).
//
// Holds the set's number, name and direction, its variables in numbered tables, its four
// single variables (_thisEvnt, the "#prob" result, the "#exv" marks, the "searched" list), its
// search steps in a numbered table and in line order, and its expression-call records. The
// parser fills it, the runner binds one note after another to _thisEvnt and runs the steps,
// the search steps read and write the variables through the accessors below, and the rule
// container owns the sets. CArticRulSub derives from it for subroutines.
//
// Tables start with 20 empty slots; a store at number i at or beyond the size s grows the table
// to s + floor((i - s) / 5) * 5 + 5 slots; a store fails (0) for a missing object, an occupied
// slot or a negative number, and the refused object is deleted.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/CacheAudit.h"
#include "base/Object.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulPreTest.h"
#include "rules/CArticRulStepArray.h"
#include "rules/CArticRulTable.h"
#include "rules/CArticRulUtil.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CArticRul;
class CArticRulCallStep;
class CArticRulVarGraph;
class CArticRulData;
class CArticRulDataAry;
class CArticRulDataExv;
class CArticRulDataSrchd;
class CArticRulDataStr;
class CArticRulDataVAry;
class CArticRulDataVal;
class CArticRulElm;
class CArticRulElmList;
class CArticRulExpEvnt;
class CArticRulExpLine;
class CArticRulSub;
class CArticSrchEvnt;
class CArticWrk;
class CArticWrkEvnt;
class CExCursor;
class CKPXManager;

class CArticRulSet : public qv::Object, public CArticRulDataTables {
    QV_DECLARE_CLASS(CArticRulSet)

public:
    static constexpr int kTableSize = 20;

    using DataEvntArray = CArticRulTable<CArticRulDataEvnt>;
    using DataValArray = CArticRulTable<CArticRulDataVal>;
    using DataStrArray = CArticRulTable<CArticRulDataStr>;
    using DataAryArray = CArticRulTable<CArticRulDataAry>;
    using DataVAryArray = CArticRulTable<CArticRulDataVAry>;
    using SrchEvntArray = CArticRulTable<CArticSrchEvnt>;
    // Subroutine-call steps, by call number.
    using SubRoutineArray = CArticRulTable<CArticSrchEvnt>;
    using SrchEvntList = qv::PtrList<CArticSrchEvnt>;
    using RulExpEvntArray = CArticRulTable<CArticRulExpEvnt>;
    using RulExpEvntList = qv::PtrList<CArticRulExpEvnt>;

    explicit CArticRulSet(CArticRul* rul = nullptr, CArticWrk* wrk = nullptr);
    CArticRulSet(const CArticRulSet&) = delete;
    // Copies the header values, the single variables and every table and list the source
    // has, and rebinds everything copied to this set's own variables, so the copy outlives
    // its source. Search steps are made anew by name (rul::MakeSrchEvnt), subroutine
    // calls copied.
    CArticRulSet& operator=(const CArticRulSet& src);
    ~CArticRulSet() override;
    // A new set over rul and wrk assigned from src, as constructing it and assigning leave it,
    // without first making the tables and lists the assignment makes afresh.
    static std::unique_ptr<CArticRulSet> MakeCopy(CArticRul* rul, CArticWrk* wrk, const CArticRulSet& src);

    // 1. Creation (the old member deleted first).
    virtual void NewName();
    virtual void NewDataEvnt();
    virtual void NewDataVal();
    virtual void NewDataExv();
    virtual void NewDataSrchd();
    virtual void NewDataEvntArray();
    virtual void NewDataValArray();
    virtual void NewDataStrArray();
    virtual void NewDataAryArray();
    virtual void NewDataVAryArray();
    virtual void NewSrchEvntArray();
    virtual void NewSubRoutineArray();
    virtual void NewSrchEvntList();
    virtual void NewRulExpEvntArray();
    virtual void NewRulExpEvntList();
    virtual void NewErrInfo();

    // 2. Deletion (the member is absent afterwards).
    virtual void DeleteName();
    virtual void DeleteDataEvnt();
    virtual void DeleteDataVal();
    virtual void DeleteDataExv();
    virtual void DeleteDataSrchd();
    virtual void DeleteDataEvntArray();
    virtual void DeleteDataValArray();
    virtual void DeleteDataStrArray();
    virtual void DeleteDataAryArray();
    virtual void DeleteDataVAryArray();
    virtual void DeleteSrchEvntArray();
    virtual void DeleteSubRoutineArray();
    virtual void DeleteSrchEvntList();
    virtual void DeleteRulExpEvntArray();
    virtual void DeleteRulExpEvntList();
    virtual void DeleteErrInfo();

    // 3. Clearing: single variables are replaced by new empty ones, tables lose their objects
    // and shrink to 0 slots, lists are emptied without deleting anything.
    virtual void ClearName();
    virtual void ClearDataEvnt();
    virtual void ClearDataVal();
    virtual void ClearDataExv();
    virtual void ClearDataSrchd();
    virtual void ClearDataEvntArray();
    virtual void ClearDataValArray();
    virtual void ClearDataStrArray();
    virtual void ClearDataAryArray();
    virtual void ClearDataVAryArray();
    virtual void ClearSrchEvntArray();
    virtual void ClearSrchEvntList();
    virtual void ClearSubRoutineArray();
    virtual void ClearRulExpEvntArray();
    virtual void ClearRulExpEvntList();
    virtual void ClearErrInfo();

    // 4. Copying from another set's members (the member made afresh, then filled).
    virtual void CopyDataEvntArray(const CArticRulSet& src);
    virtual void CopyDataValArray(const CArticRulSet& src);
    virtual void CopyDataStrArray(const CArticRulSet& src);
    virtual void CopyDataAryArray(const CArticRulSet& src);
    virtual void CopyDataVAryArray(const CArticRulSet& src);
    virtual void CopySrchEvntArray(const CArticRulSet& src);
    virtual void CopySubRoutineArray(const CArticRulSet& src);
    // This set's steps with the numbers of the source's steps, in the source's order.
    virtual void CopySrchEvntList(const CArticRulSet& src);
    virtual void CopyRulExpEvntArray(const CArticRulSet& src);
    virtual void CopyRulExpEvntList(const CArticRulSet& src);

    // 5. Reporting state.
    virtual std::uint8_t GetErrKind() const;
    virtual void SetErrKind(std::uint8_t kind);

    // 7. Getters. Out-parameter forms return 1 when something was found, else 0. The links,
    // the set number and the current note are final: a call step reads them at every call.
    virtual CArticRul* GetRul() const final { return m_rul; }
    virtual int GetWrk(CArticWrk** out) const;  // always 1
    virtual CArticWrk* GetWrk() const final { return m_wrk; }
    // The container's host-service facade; none without container. The status form returns 1
    // when there is one.
    virtual int GetCEditor(CKPXManager** out) const;
    virtual CKPXManager* GetCEditor() const;
    virtual std::int32_t GetSetNo() const final { return m_setNo; }
    // Its position in the container list that holds it; null while it is in none.
    qv::Position GetListPos() const { return m_listPos; }
    virtual qv::ByteString GetName() const;
    virtual std::int32_t GetDirection() const;
    virtual std::int32_t GetBreak() const;
    virtual int GetDataEvnt(int no, CArticRulDataEvnt** out) const;
    virtual int GetDataEvnt(CArticRulDataEvnt** out) const;  // _thisEvnt
    virtual CArticRulDataEvnt* GetDataEvnt(int no) const;
    virtual CArticRulDataEvnt* GetDataEvnt() const;
    virtual int GetDataVal(int no, CArticRulDataVal** out) const;
    virtual int GetDataVal(CArticRulDataVal** out) const;  // the result variable
    virtual CArticRulDataVal* GetDataVal(int no) const;
    // The set's result for the bound note: 0.0 while the break flag is set, else the result
    // variable's value. 0, or 1 (0.0) without result variable.
    virtual int GetDataVal(double* out) const;
    virtual CArticRulDataVal* GetDataVal() const;
    virtual int GetDataExv(CArticRulDataExv** out) const;
    // The exclusion variable's value; 1 without the variable, else 0.
    virtual int GetDataExv(double* out) const;
    virtual CArticRulDataExv* GetDataExv() const;
    virtual int GetDataSrchd(CArticRulDataSrchd** out) const;
    virtual CArticRulDataSrchd* GetDataSrchd() const;
    virtual int GetDataStr(int no, CArticRulDataStr** out) const;
    virtual CArticRulDataStr* GetDataStr(int no) const;
    virtual int GetDataAry(int no, CArticRulDataAry** out) const;
    virtual CArticRulDataAry* GetDataAry(int no) const;
    virtual int GetDataVAry(int no, CArticRulDataVAry** out) const;
    virtual CArticRulDataVAry* GetDataVAry(int no) const;
    virtual int GetSrchEvnt(int no, CArticSrchEvnt** out) const;
    virtual CArticSrchEvnt* GetSrchEvnt(int no) const;
    virtual int GetSubRoutine(int no, CArticSrchEvnt** out) const;
    virtual CArticSrchEvnt* GetSubRoutine(int no) const;
    virtual int GetRulExpEvnt(int no, CArticRulExpEvnt** out) const;
    virtual CArticRulExpEvnt* GetRulExpEvnt(int no) const;
    // The work event bound to _thisEvnt (the current note).
    virtual int GetWrkEvnt(CArticWrkEvnt** out) const;
    virtual CArticWrkEvnt* GetWrkEvnt() const final { return m_dataEvnt ? m_dataEvnt->GetEvnt(0) : nullptr; }
    virtual qv::ByteString GetErrInfo() const;
    virtual int IsErrInfo() const;
    virtual std::int32_t GetHasExp() const;
    // The ordered views (null when absent).
    virtual SrchEvntList* GetSrchEvntList() const;
    virtual RulExpEvntList* GetRulExpEvntList() const;

    // Slot counts of the tables (0 when absent).
    int GetDataEvntArraySize() const;
    int GetDataValArraySize() const;
    int GetDataStrArraySize() const;
    int GetDataAryArraySize() const;
    int GetDataVAryArraySize() const;
    int GetSrchEvntArraySize() const;
    int GetSubRoutineArraySize() const;
    int GetRulExpEvntArraySize() const;

    // 8. Setters.
    virtual void SetRul(CArticRul* rul);
    virtual void SetWrk(CArticWrk* wrk);
    virtual void SetSetNo(std::int32_t no) final { m_setNo = no; }
    virtual void SetName(const qv::ByteString& name);
    virtual void SetDirection(std::int32_t direction);
    virtual void SetBreak(std::int32_t flag);
    // Store a variable at its own number (table rules above).
    virtual int SetDataEvnt(std::unique_ptr<CArticRulDataEvnt> var);
    virtual int SetDataVal(std::unique_ptr<CArticRulDataVal> var);
    virtual int SetDataStr(std::unique_ptr<CArticRulDataStr> var);
    virtual int SetDataAry(std::unique_ptr<CArticRulDataAry> var);
    virtual int SetDataVAry(std::unique_ptr<CArticRulDataVAry> var);
    // Sets the exclusion variable's marks on the current note; 1 when the variable exists.
    virtual int SetDataExv(int value);
    // Store a step at its step number / a subroutine call at its call number.
    virtual int SetSrchEvnt(std::unique_ptr<CArticSrchEvnt> step);
    virtual int SetSubRoutine(std::unique_ptr<CArticSrchEvnt> step);
    // Appends a step (owned by one of the two step tables) to the line-order list; 1, or 0
    // for a missing step or list.
    virtual int AddTailSrchEvntList(CArticSrchEvnt* step);
    // Stores a record at its number.
    virtual int SetRulExpEvnt(std::unique_ptr<CArticRulExpEvnt> rec);
    // Appends a record (owned by the expression table) to the line-order list; 1, or 0 for a
    // missing record or list.
    virtual int AddTailRulExpEvntList(CArticRulExpEvnt* rec);
    // Binds the note to _thisEvnt (notes only); 0, or 1 without _thisEvnt.
    virtual int SetWrkEvnt(CArticWrkEvnt* evnt) final
    {
        if (!m_dataEvnt) return 1;
        m_dataEvnt->SetEvnt(evnt, 1);
        return 0;
    }
    virtual void SetErrInfo(const qv::ByteString& text);
    virtual void SetHasExp(std::int32_t flag);

    // 9. Class name.
    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;

    // 10. Clearing the whole set, or the run-time content of the event variables and arrays.
    virtual void Clear();
    virtual void ClearOnlyEvntOfDataEvntArray();
    virtual void ClearOnlyEvntOfDataAryArray();
    virtual void ClearOnlyEvntOfDataVAryArray();

    // Copying support: the variable of this set that stands for src's variable data (the
    // single variables by identity, table variables by kind and number); data itself when it
    // is not one of src's variables; null when src owns it but it is in none of src's tables.
    virtual CArticRulData* MapRulData(CArticRulData* data, const CArticRulSet& src) const;
    // Re-points an element (and its nested group) from src's variables to this set's.
    void RebindRulElm(CArticRulElm* elm, const CArticRulSet& src) const;
    void RebindRulElmList(const qv::PtrList<CArticRulElm>* list, const CArticRulSet& src) const;

    // The operand typing's view of the variable tables.
    int HasRulData(Kind kind, int number) const override;
    int NewRulData(Kind kind, int number) override;

    // ---- Parser and runner (CArticRulSetLoad.cpp, CArticRulSetLine.cpp, CArticRulSetRun.cpp) ----

    // Loads the lines of one rule-set unit in two passes: pass 1 checks every line and defines
    // the variables, pass 2 (run only when pass 1 passed) builds the expressions, steps and
    // records. Every faulty line is reported. 0 when every line passed; 1 for no lines; else
    // the result of the last faulty line. Bit 0 of *dup is set when the unit's "#set" number
    // is already held by the container. The lines are not changed.
    virtual int Load(const qv::StringList& lines, int* dup);
    // Binds the note, then runs the steps; SetWrkEvnt's result when binding failed.
    virtual int Search(CArticWrkEvnt* evnt);
    // Runs the steps in line order for the bound note until one sets the break flag; a failing
    // step is reported. 0, or 1 when no note is bound. In line: a call step runs its
    // subroutine with it.
    virtual int Search() final
    {
        m_break = 0;
        if (!GetWrkEvnt()) return 1;
        RunSteps();
        return 0;
    }
    // The rule loop's run of the set on one note: SetWrkEvnt, ClearOnlyEvntOfDataAryArray,
    // Search and GetDataVal(prob) in turn, without their dispatch; the first failure, else 0.
    // Right after PassOver let the same note through, the run starts after the steps the
    // pre-test stands for, whose values it wrote.
    // In line: the rule loop runs a set on note after note.
    int RunNote(CArticWrkEvnt* evnt, double* prob)
    {
        const int skip = m_entered == evnt ? m_preTest.StepCount() : 0;
        m_entered = nullptr;
        if (!m_dataEvnt) return 1;
        m_dataEvnt->SetEvnt(evnt, 1);
        if (m_dataAryArray && m_dataAryArray->GetTop() > 0) ClearAryEvnts();
        m_break = 0;
        // A note binds itself; anything else leaves the variable to answer.
        if (!m_dataEvnt->GetBoundEvnt() && !GetWrkEvnt()) return 1;
        RunSteps(skip);
        *prob = 0.0;
        if (!m_dataVal) return 1;
        if (m_break == 0) {
            CArticRulDataVal* val = CArticRulDataCast<CArticRulDataVal>(m_dataVal.get());
            *prob = val ? val->ReadAtTop() : m_dataVal->GetData();  // the exact class without the virtual call
        }
        return 0;
    }
    // The rule loop's look before RunNote: true when the pre-test shows that the set cannot
    // fire on the note; the note is then bound and the break flag set, as a run that stopped at
    // a leading break leaves them, and the set's result for the note is 0.0. False when the set
    // must run (no pre-test, no note-on, no result variable, or the note passes it).
    bool PassOver(CArticWrkEvnt* evnt)
    {
        if (!PassesOver(evnt)) return false;
        PassedOver(evnt);
        return true;
    }
    // PassOver without binding the note it passes over: a walk that passes notes over leaves
    // the marks (PassOverFixed) only on the last of them, as nothing reads them in between.
    bool PassesOver(CArticWrkEvnt* evnt) { return PassesOverFrom<true>(evnt); }
    // PassesOver of a note-on whose key and velocity FixedStops let through, or of any note when
    // HasFixedStops does not hold (the key and velocity stops are not looked at).
    bool PassesOverPastFixed(CArticWrkEvnt* evnt) { return PassesOverFrom<false>(evnt); }
    // For a walk that asks PassesOverPastFixed of note after note: whether it may answer true
    // at all (a pre-test, the note and result variables). When it may not, it never does and
    // leaves no note entered, as this leaves it; when it may, the pre-test's lead
    // (LeadStopsPastFixed) and then PassesOverPastLeadReady answer.
    bool MayPassOver()
    {
        KeepPreTestCurrent();
        if (m_preTest.IsEmpty()) return false;
        m_entered = nullptr;
        return m_dataEvnt && m_dataVal;
    }
    // PassesOverPastFixed, for a set for which MayPassOver holds, of a note-on that the
    // pre-test's lead lets through (LeadStopsPastFixed of GetPreTest does not hold for the
    // note's facts).
    bool PassesOverPastLeadReady(const CArticRulPreTest::Facts& note)
    {
        m_entered = nullptr;
        return PassesOverPastLead(note);
    }
    // Whether PassOver answers from the pre-test's key and velocity stops (FixedStops) alone
    // for the notes they stop: such a note is passed over as PassOverFixed leaves it.
    bool HasFixedStops() const { return m_dataEvnt && m_dataVal && m_preTest.HasFixedStops(); }
    bool FixedStops(std::uint8_t key, std::uint8_t velocity) const { return m_preTest.FixedStops(key, velocity); }
    // What PassOver leaves for a note-on it passes over (see PassedOver).
    void PassOverFixed(CArticWrkEvnt* evnt) { PassedOver(evnt); }
    // The pre-test derived from the leading steps when the set was loaded or copied.
    const CArticRulPreTest& GetPreTest() const { return m_preTest; }
    // Derives a derived pre-test again: after a change of this set's own elements made under
    // CArticRulElm::SetOwnEdits, which leaves the pre-test its stamp.
    void DerivePreTestAgain()
    {
        if (m_preTest.IsDerived()) ResetPreTest(true);
    }
    // Derives the pre-test again when an element changed since it was derived; a walk calls it
    // before it reads the pre-test (PassOver and MayPassOver do).
    void KeepPreTestCurrent()
    {
        if (m_preTest.IsDerived() && !m_preTest.IsCurrent()) [[unlikely]]
            ResetPreTest(true);
    }
    // Expression lines of the records whose condition allows them, for the bound note
    // (", Mstr" after master lines); *mstr is the master flag of the last record that rendered
    // a text. 0 when a line resulted, else 1.
    virtual int GetExpEvnt(qv::StringList& lines, int* mstr);
    virtual int GetExpEvnt(qv::StringList& lines);
    // The same lines as pieces: the first *count lines of lines (grown as needed, their memory
    // reused).
    int GetExpLines(std::vector<CArticRulExpLine>& lines, std::size_t* count, int* mstr);
    // Marks the events of the records that fit flag (flag set: condition above 0; flag 0:
    // condition 0) and of the "searched" list with the set's searched mark = flag. 0, the
    // first failing record's result, or 1 without expression list.
    virtual int SetSearchFlag(int flag);
    // Whether a firing does nothing here: no expression record and no event in the "searched"
    // list, so this class's SetSearchFlag marks nothing and GetExpLines renders no line.
    bool FiresBare() const;
    // Reports a failing step (errFlag: the error text is set) unless the error kind is set;
    // the error text is cleared.
    virtual void DispSrchErrMsg(CArticSrchEvnt* step, int errFlag);

protected:
    // One prepared line of pass 1 / pass 2, after its header (ReadLineHeader, which sets the
    // duplicate flag for a "#set" number already held): the body, keyword and number it gave.
    virtual int LoadLine1(CExString& body, const CExString& keyword, int number);
    virtual int LoadLine2(CExString& body, const CExString& keyword, int number);
    // Classifies a header (the first token without "#"); with create set, defines the
    // variable a "#val", "#str" or "#evnt" header names.
    virtual int CheckHeader(CExString& header, CExString& body, CExString& keyword, CExString& member,
                            int& number, int create, int* dup);
    // Before LoadLine1: cuts the "#" header off a prepared line (text keeps the body, in place)
    // and classifies the header with CheckHeader (create as it takes it). 0 with keyword and
    // number for a header without member; 0 with keyword empty for a comment line; else the
    // line's result.
    int ReadLineHeader(CExString& text, CExString& keyword, int& number, int create, int* dup);
    // Pass-1 checks, each taking the line's body (left unchanged: pass 2 reads it again).
    virtual int CheckArithmetic(CExString& body);
    virtual int CheckEvntParam(CExString& body);
    virtual int CheckStrParam(CExString& body);
    virtual int CheckExvParam(CExString& body);
    virtual int CheckSrchdParam(CExString& body);
    virtual int CheckSrchFunc(CExString& body);
    virtual int CheckSrchSubRoutine(CExString& body, int subNo);
    virtual int CheckSrchArgument(std::string_view body, int inCount, const int* inMasks, int outCount,
                                  const int* outMasks);
    virtual int CheckSrchSubArgument(CExString& body, CArticRulSub* sub);
    virtual int CheckProbParam(CExString& body);
    virtual int CheckExpFunc(CExString& body);
    virtual int CheckExpArgument(CExString& body, int count, const int* masks);
    // Pass-2 builders.
    virtual int MakeArithmetic(CExString& body, const CExString& keyword, int number);
    virtual int MakeStrInfo(CExString& body, const CExString& keyword, int number);
    virtual int MakeEvntInfo(CExString& body, const CExString& keyword, int number);
    virtual int MakeProbParam(CExString& body, const CExString& keyword, int number);
    virtual int MakeSrchFunc(CExString& body, const CExString& keyword, int number);
    virtual int MakeSrchSubRoutine(CExString& body, const CExString& keyword, int subNo);
    virtual int MakeSrchdParam(CExString& body);
    virtual int MakeExpFunc(CExString& body, const CExString& keyword, int number);
    virtual int SetArithmetic(CExString& body, CArticRulElmList* list);
    virtual int SetSrchdParam(CExString& body, CArticRulElmList* list);
    virtual int MakeSrchArgument(std::string_view body, std::string_view className, std::uint32_t stepNo,
                                 int inCount, const int* inMasks, int outCount, const int* outMasks);
    virtual int MakeSrchSubArgment(CExString& body, CArticRulSub* sub, CArticRulCallStep* step);
    virtual int MakeExpArgument(CExString& body, CArticRulElmList* list);
    // Reads an operand's sign: 1 positive, 0 after a "-"; removes what it read.
    virtual int CheckSign(CExString& text, const qv::ByteString& delims);
    // Reads the next argument of a "#func" / "#sub" line from body into elm: its sign and its
    // operand (text constants only with textOk); cls is the operand's class. elm stays null for
    // an empty token. 0, or the failure of the classification or of the operand.
    int ReadCallArgument(CExCursor& body, int textOk, int& cls, std::unique_ptr<CArticRulElm>& elm);
    // Reports a faulty line (nothing for result 0): the pass name, the line as written.
    virtual void DispLoadErrMsg(const qv::ByteString& pass, const qv::ByteString& line, int result);
    // An error record of kind 3, the error dialog, and a kind-5 record carrying the detail.
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& message,
                            const qv::ByteString& function, const qv::ByteString& detail);
    // The two reports with the unit part of the detail given (the set-number label and the
    // number for a set; a subroutine passes its own label and number).
    void ReportLoadErr(const qv::ByteString& unit, const qv::ByteString& pass, const qv::ByteString& line,
                       int result);
    void ReportSrchErr(const qv::ByteString& unit, CArticSrchEvnt* step, int errFlag);
    // Whether ReportSrchErr would report the step's failure.
    bool IsSrchErrReported(const CArticSrchEvnt* step, int errFlag) const
    {
        return step && errFlag && m_errKind == 0;
    }

    // ---- end of parser and runner ----

private:
    // Search's run of the steps, once a note is bound and the break flag is down, from the
    // step after the first skip ones.
    void RunSteps(int skip = 0);
    // RunSteps' walk of the steps from at to end; kNulls: the steps may hold null entries.
    template <bool kNulls>
    void RunStepRange(CArticSrchEvnt* const* at, CArticSrchEvnt* const* end, qv::ByteString* err);
    // Sets m_halt from the break flag and the error text.
    void UpdateHalt() { m_halt = m_break != 0 || (m_errInfo && !m_errInfo->empty()); }
    // ClearOnlyEvntOfDataAryArray without the virtual call.
    void ClearAryEvnts();
    // PassesOver of a note-on the lead does not stop: the rest of the pre-test, which enters
    // the note when it goes on.
    bool PassesOverPastLead(const CArticRulPreTest::Facts& note);
    // PassesOver, from the key and velocity stops on (or past them).
    template <bool WithFixed>
    bool PassesOverFrom(CArticWrkEvnt* evnt)
    {
        KeepPreTestCurrent();
        if (m_preTest.IsEmpty()) return false;
        m_entered = nullptr;
        if (!m_dataEvnt || !m_dataVal) return false;
        if (!CArticWrkOrder::IsNoteOn(evnt)) return false;
        // Most notes are stopped by the lead alone: answered in line.
        const CArticRulPreTest::Facts note = CArticRulPreTest::FactsOf(*evnt);
        const bool leadStops = WithFixed ? m_preTest.LeadStops(note) : m_preTest.LeadStopsPastFixed(note);
        const bool passes = leadStops || PassesOverPastLead(note);
        if constexpr (qv::audit::kOn) AuditPreTest(*evnt, passes);
        return passes;
    }
    // The cache audit's check of an answer of the pre-test for note against one derived anew
    // from the steps as they are.
    void AuditPreTest(const CArticWrkEvnt& note, bool passes) const;
    // What PassOver leaves for a note it passes over: the note bound, the break flag set and
    // the error text empty (as a run that stopped at a leading break leaves them).
    void PassedOver(CArticWrkEvnt* evnt)
    {
        m_entered = nullptr;
        m_dataEvnt->SetEvnt(evnt, 1);
        m_break = 1;
        if (m_errInfo) m_errInfo->clear();  // a run starts with an empty error text
    }
    // The pre-test derived anew from the steps, or dropped; either way no note is entered and
    // the step array is dropped.
    void ResetPreTest(bool derive);
    // The end of a copy from src: src's pre-test re-pointed to this set's variables, or, when
    // src's is not derived or the copy lacks steps, ResetPreTest(true).
    void CopyPreTest(const CArticRulSet& src);

protected:
    // Re-points everything copied from src (variables, records) to this set's variables.
    virtual void RebindCopy(const CArticRulSet& src);

private:
    struct CopyTag {};
    // MakeCopy's start: the members the constructor makes, but those of src's tables and lists
    // the assignment makes afresh.
    CArticRulSet(CArticRul* rul, CArticWrk* wrk, const CArticRulSet& src, CopyTag);

    friend struct CArticRulSets;
    friend struct CArticRulSubs;

    CArticRul* m_rul;   // not owned
    CArticWrk* m_wrk;   // not owned
    std::int32_t m_setNo = -1;
    std::unique_ptr<qv::ByteString> m_name;
    std::int32_t m_direction = 0;
    std::int32_t m_break = 0;
    // During a run of the steps: m_break set or the error text not empty. The run sets it at
    // its start and where it empties the text; the setters a step may call (SetBreak,
    // SetErrInfo, ClearErrInfo) update it. After a step that leaves it down, the run goes on
    // without looking at either.
    bool m_halt = false;
    std::int32_t m_subRoutineCount = 0;
    std::unique_ptr<CArticRulDataEvnt> m_dataEvnt;
    std::unique_ptr<CArticRulDataVal> m_dataVal;
    std::unique_ptr<CArticRulDataExv> m_dataExv;
    std::unique_ptr<CArticRulDataSrchd> m_dataSrchd;
    std::unique_ptr<DataEvntArray> m_dataEvntArray;
    std::unique_ptr<DataValArray> m_dataValArray;
    std::unique_ptr<DataStrArray> m_dataStrArray;
    std::unique_ptr<DataAryArray> m_dataAryArray;
    std::unique_ptr<DataVAryArray> m_dataVAryArray;
    std::unique_ptr<SrchEvntArray> m_srchEvntArray;
    std::unique_ptr<SubRoutineArray> m_subRoutineArray;
    std::unique_ptr<SrchEvntList> m_srchEvntList;
    std::unique_ptr<RulExpEvntArray> m_rulExpEvntArray;
    std::unique_ptr<RulExpEvntList> m_rulExpEvntList;
    std::uint8_t m_errKind = 0;
    std::unique_ptr<qv::ByteString> m_errInfo;
    std::int32_t m_hasExp = 0;
    CArticRulPreTest m_preTest;
    // The step list as RunSteps walks it; dropped with the pre-test.
    CArticRulStepArray m_steps;
    // The note PassOver let through last, the pre-test's values written; RunNote of it starts
    // after the pre-tested steps. Dropped by RunNote, by the next PassOver and whenever the
    // pre-test is.
    const CArticWrkEvnt* m_entered = nullptr;
    CArticRulVarGraph* m_varGraph = nullptr;  // not owned; the running Load's cycle checks
    qv::Position m_listPos = nullptr;  // in the container's list that holds it; never copied
};
