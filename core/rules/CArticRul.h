// One loaded articulation rule script.
//
// CArticRul owns the script's two init units, its rule sets and its subroutines (in load
// order), the rule globals (numbered doubles every rule set reads and writes), the settings
// that steer the rule loop, and the shared event array that search steps fill and rearrange
// while a set runs. The engine front creates the master container; every time range creates
// its own over its own working model and links it to the master (SetRul), from which value-
// event arrays reserve new event numbers. The rule loader fills a container, the rule loop
// runs its sets, and search steps reach it through their rule set.
//
// Status forms: getters with an out-parameter return 1 when something results, else 0.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "rules/CArticRulList.h"
#include "rules/CArticRulSubIndex.h"
#include "rules/CArticRulTable.h"

#include <cstdint>
#include <memory>

class CArticRulDataEvnt;
class CArticRulEvntArray;
class CArticRulInit;
class CArticRulSet;
class CArticRulSub;
class CArticRulTimeView;
class CArticWrk;
class CArticWrkEvnt;
class CKPXManager;

class CArticRul : public qv::Object {
    QV_DECLARE_CLASS(CArticRul)

public:
    // The two lists own their sets and subroutines (deleted with the container or on Clear);
    // these are their element lists, for walks.
    using RulSetList = qv::PtrList<CArticRulSet>;
    using RulSubList = qv::PtrList<CArticRulSub>;
    using GlobalArray = CArticRulTable<double>;
    using EvntList = qv::PtrList<CArticWrkEvnt>;
    using EntryList = qv::PtrList<CArticRulDataEvnt>;

    static constexpr int kInitCount = 2;
    // Largest global index SetGlobal accepts.
    static constexpr std::uint32_t kMaxGlobal = 100000;

    CArticRul();
    CArticRul(CArticWrk* wrk, CKPXManager* editor);
    CArticRul(const CArticRul&) = delete;
    // Copies the links, the settings, the init units, and makes new copies of every rule set
    // and subroutine (built over this container and its working model), every global and every
    // shared-array entry.
    CArticRul& operator=(const CArticRul& src);
    ~CArticRul() override;
    // The script half of the assignment: the loop settings, the init units and new copies of
    // every subroutine and rule set, built over this container's own links and working model.
    void CopyScript(const CArticRul& src);

    // Getters.
    virtual int GetWrk(CArticWrk** out) const;  // always 1
    virtual CArticWrk* GetWrk() const;
    virtual int GetRul(CArticRul** out) const;  // always 1
    virtual CArticRul* GetRul() const;
    virtual CArticRulTimeView* GetTimeInfo() const;
    virtual int GetCEditor(CKPXManager** out) const;  // always 1
    virtual CKPXManager* GetCEditor() const;
    virtual std::int32_t GetProcNestFlag() const;
    virtual std::int32_t GetProcNest() const;
    virtual std::int32_t GetDirection() const;
    virtual std::uint32_t GetEvntCount() const;
    // 0.0 without array, beyond the size or for an empty slot.
    virtual double GetGlobal(std::uint32_t index) const;
    // Entries of the global table (0 without it).
    int GetGlobalArraySize() const;
    // The shared-array entry at index; null for an empty slot or an index outside.
    virtual CArticRulDataEvnt* GetRulDataEvnt(std::int64_t index) const;
    // Appends the designated events in index order; 0 when one was appended, else 1.
    virtual int GetRulDataEvntAll(EvntList* list) const;
    // Highest index whose entry designates an event; -1 when none.
    virtual int GetTailElmNoRulDataEvnt() const;
    // Reserves a new work-event number: the model's free number plus the count reserved so
    // far (which goes up by one). 0x7FFFFFFF without working model.
    virtual std::uint32_t GetFreeEvntNo();
    virtual RulSetList* GetRulSetList() const;
    // Read only: subroutines come and go through the container, which indexes them.
    virtual const RulSubList* GetRulSubList() const;
    virtual int GetRulDataEvntArray(CArticRulEvntArray** out) const;  // always 1
    // In line: the search steps reach the shared array on every run.
    virtual CArticRulEvntArray* GetRulDataEvntArray() const final { return m_rulDataEvntArray.get(); }
    // Goes up with every change of the init units, the set and subroutine lists, the links to
    // the working model and the master, the loop settings (nesting, direction) and with every
    // rule-loop run (MarkRun); the rule loader keeps a loaded container by it.
    std::uint64_t GetChangeCount() const { return m_changeCount; }
    // The rule loop calls it before it runs the sets, which change their variables.
    void MarkRun() { ++m_changeCount; }
    // As many MarkRun calls as count.
    void MarkRuns(std::uint64_t count) { m_changeCount += count; }

    // Setters.
    virtual void SetWrk(CArticWrk* wrk);
    virtual void SetRul(CArticRul* master);
    virtual void SetTimeInfo(CArticRulTimeView* info);
    virtual void SetCEditor(CKPXManager* editor);
    virtual void SetProcNestFlag(std::int32_t flag);
    virtual void SetProcNest(std::int32_t nest);
    virtual void SetDirection(std::int32_t direction);
    virtual void SetEvntCount(std::uint32_t count);
    // Grows the array (new cells 0.0) and stores the value. 1, or 0 without array or for an
    // index beyond kMaxGlobal.
    virtual int SetGlobal(std::uint32_t index, double value);
    // Shared array: with an event, binds it (as a note) to the entry at index, creating it;
    // without, deletes the entry. 1, or 0 without array or for an index it cannot hold.
    virtual int SetRulDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt);
    // The same, the entry copied from a variable.
    virtual int SetRulDataEvnt(std::uint32_t index, const CArticRulDataEvnt* data);

    void GetClassName(qv::ByteString* out) const;
    qv::ByteString GetClassName() const;

    // Clearing: settings 0, init units cleared, sets, subroutines, globals and the shared
    // array deleted (the lists and arrays stay).
    virtual void Clear();
    virtual void ClearRulSetList();
    virtual void ClearRulSubList();
    virtual void ClearRulInit();
    virtual void ClearGlobalArray();
    virtual void ClearRulDataEvntArray();

    // The shared event array (see CArticRulEvntArray); each gives 0 without array.
    virtual int ClearDupRulDataEvntArray();
    virtual int ClearExvRulDataEvntArray(const EvntList* list);
    virtual int SortFwdKeyRulDataEvntArray();
    virtual int SortRvsKeyRulDataEvntArray();
    // Fills list with new time-ordered entries (the caller deletes them); the array stays.
    virtual int SortFwdTimeRulDataEvntArray(EntryList* list);
    virtual int SortFwdTimeRulDataEvntArray();
    virtual int SortRvsTimeRulDataEvntArray();
    virtual int SortFwdNoRulDataEvntArray();
    virtual int SortRvsNoRulDataEvntArray();
    virtual int SortFwdDurRulDataEvntArray();
    virtual int SortRvsDurRulDataEvntArray();
    virtual int SortFwdOffRulDataEvntArray();
    virtual int SortRvsOffRulDataEvntArray();
    virtual int SortFwdGenRulDataEvntArray();
    virtual int SortRvsGenRulDataEvntArray();
    virtual int SortFwdNoteInfoRulDataEvntArray(int k);
    virtual int SortRvsNoteInfoRulDataEvntArray(int k);
    virtual int RmvTimeCmpRulDataEvntArray(std::uint32_t a);
    virtual int RmvAttriRulDataEvntArray(int type, int value);
    // 0, or 1 without array; out null when nothing matches.
    virtual int SearchFwdKeyRulDataEvntArray(std::uint8_t key, CArticWrkEvnt** out);
    virtual int SearchRvsKeyRulDataEvntArray(std::uint8_t key, CArticWrkEvnt** out);
    virtual int SearchFwdTimeRulDataEvntArray(std::uint32_t time, CArticWrkEvnt** out);
    virtual int SearchRvsTimeRulDataEvntArray(std::uint32_t time, CArticWrkEvnt** out);
    virtual int SearchFwdGenRulDataEvntArray(std::uint8_t gen, CArticWrkEvnt** out);
    virtual int SearchRvsGenRulDataEvntArray(std::uint8_t gen, CArticWrkEvnt** out);
    virtual int GapTimeRulDataEvntArray(std::uint32_t a);
    virtual int IntervalTimeRulDataEvntArray(std::uint32_t a);
    virtual int IntervalKeyRulDataEvntArray(std::uint8_t a);

    // Rule sets.
    // Removes and deletes the first set of that number; 0 (also when there is none), 1
    // without list.
    virtual int RemoveRulSetNo(std::int32_t setNo);
    virtual int GetCount() const;
    virtual qv::Position GetHeadPos() const;
    virtual qv::Position GetTailPos() const;
    virtual qv::Position GetPos(int index) const;
    virtual int GetNext(qv::Position& pos, CArticRulSet** out) const;
    virtual CArticRulSet* GetNext(qv::Position& pos) const;
    virtual int GetPrev(qv::Position& pos, CArticRulSet** out) const;
    virtual CArticRulSet* GetPrev(qv::Position& pos) const;
    virtual int Get(int index, CArticRulSet** out) const;
    virtual int Get(qv::Position pos, CArticRulSet** out) const;
    virtual CArticRulSet* Get(int index) const;
    virtual CArticRulSet* Get(qv::Position pos) const;
    // The first set in list order with that number.
    virtual int GetBySetNo(std::int32_t setNo, CArticRulSet** out) const;
    virtual CArticRulSet* GetBySetNo(std::int32_t setNo) const;
    // Number of the set at the list index; 0 when there is none.
    virtual std::int32_t GetSetNo(int index) const;
    // The container takes the set over; null position (set deleted) without list.
    virtual qv::Position AddHead(std::unique_ptr<CArticRulSet> set);
    virtual qv::Position AddTail(std::unique_ptr<CArticRulSet> set);

    // Subroutines, as for the rule sets.
    virtual int GetSubCount() const;
    virtual qv::Position GetSubHeadPos() const;
    virtual qv::Position GetSubTailPos() const;
    virtual qv::Position GetSubPos(int index) const;
    virtual int GetSubNext(qv::Position& pos, CArticRulSub** out) const;
    virtual CArticRulSub* GetSubNext(qv::Position& pos) const;
    virtual int GetSubPrev(qv::Position& pos, CArticRulSub** out) const;
    virtual CArticRulSub* GetSubPrev(qv::Position& pos) const;
    virtual int GetSub(int index, CArticRulSub** out) const;
    virtual int GetSub(qv::Position pos, CArticRulSub** out) const;
    virtual CArticRulSub* GetSub(int index) const;
    virtual CArticRulSub* GetSub(qv::Position pos) const;
    // The first subroutine of that number in list order, found through the index.
    virtual int GetBySubNo(std::int32_t subNo, CArticRulSub** out) const;
    virtual CArticRulSub* GetBySubNo(std::int32_t subNo) const;
    virtual std::int32_t GetSubNo(int index) const;
    virtual qv::Position AddSubHead(std::unique_ptr<CArticRulSub> sub);
    virtual qv::Position AddSubTail(std::unique_ptr<CArticRulSub> sub);
    // A listed subroutine tells its container that its number changed.
    void SubNoChanged();
    // Unique in the process to the subroutine list as it stands (see CArticRulSubIndex).
    std::uint64_t GetSubStamp() const { return m_subIndex.GetStamp(); }

    // Init units 0 and 1; none for another index.
    virtual int GetInit(int index, CArticRulInit** out) const;
    virtual CArticRulInit* GetInit(int index) const;

protected:
    virtual void NewRulSetList();
    virtual void NewRulSubList();
    virtual void NewRulInit();
    virtual void NewGlobalArray();
    virtual void NewRulDataEvntArray();
    virtual void DeleteRulSetList();
    virtual void DeleteRulSubList();
    virtual void DeleteRulInit();
    virtual void DeleteGlobalArray();
    virtual void DeleteRulDataEvntArray();
    virtual void CopyRulSetList(const RulSetList& src);
    virtual void CopyRulSubList(const RulSubList& src);
    virtual void CopyGlobalArray(const GlobalArray& src);
    virtual void CopyRulDataEvntArray(const CArticRulEvntArray& src);
    // Records the error (class "CArticRul"), shows it, and records the detail as a message
    // line when there is one.
    virtual void DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                            const qv::ByteString& function, const qv::ByteString& detail);

private:
    // Lists the subroutine at the head or the tail and indexes it; null (sub deleted) without list.
    qv::Position ListSub(std::unique_ptr<CArticRulSub> sub, bool atHead);

    CArticWrk* m_wrk = nullptr;            // not owned
    CArticRul* m_rul = nullptr;            // not owned: the master container
    CArticRulTimeView* m_timeInfo = nullptr;  // not owned
    CKPXManager* m_editor = nullptr;       // not owned
    std::unique_ptr<CArticRulInit> m_rulInit[kInitCount];
    std::unique_ptr<CArticRulSetList> m_rulSetList;
    std::unique_ptr<CArticRulSubList> m_rulSubList;
    mutable CArticRulSubIndex m_subIndex;  // of m_rulSubList; built by the first lookup
    std::int32_t m_procNestFlag = 0;
    std::int32_t m_procNest = 0;
    std::int32_t m_direction = 0;
    std::uint32_t m_evntCount = 0;
    std::unique_ptr<GlobalArray> m_globalArray;
    std::unique_ptr<CArticRulEvntArray> m_rulDataEvntArray;
    std::uint64_t m_changeCount = 0;
};
