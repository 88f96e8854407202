/*
 * Keeps the state of one rule's set in tables addressed by number, which own variables, search
 * steps, subroutine calls and expression records, beside a few single variables. Two ordered lists
 * give the sequence of steps and records, but only point into those tables, so a list is emptied
 * before its table is replaced or cleared. A pre-test is derived from the steps and dropped
 * whenever the step list changes. Copying first duplicates the variables by number, then the steps
 * and records, and finally redirects each reference from the source's variables to the copy's own.
 */
#include "rules/CArticRulSet.h"

#include "rules/ArticRulSrchCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulCallStep.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticSrchEvnt.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>

namespace {

// Fills dst afresh with copies of src's objects at the same numbers, each a new object of the
// same class owned by set and copy-assigned from the source object.
template <class T>
void CopyVariables(std::unique_ptr<CArticRulTable<T>>& dst, const CArticRulTable<T>* src, CArticRulSet* set)
{
    // A missing source table leaves dst as it was; it is not emptied.
    if (!src) return;
    // Assigning the new table destroys the old one with its objects, so pointers into the old
    // table end here.
    dst = std::make_unique<CArticRulTable<T>>(CArticRulSet::kTableSize);
    for (int i = 0; i < src->GetSize(); ++i) {
        const T* from = src->Get(i);
        // Empty slots stay empty, so each object keeps its number and gaps are preserved.
        if (!from) continue;
        // The new object belongs to set from the start, but what the assignment brings over may
        // still refer to the source's variables until RebindCopy has run.
        auto var = std::make_unique<T>(set, from->GetDataNo());
        *var = *from;
        dst->Store(i, std::move(var));
    }
}

// Empties the table but keeps it, so later stores still work; a deleted table stays deleted.
template <class T>
void ClearTable(const std::unique_ptr<CArticRulTable<T>>& table)
{
    if (table) table->Clear();
}

// A deleted table counts as size 0, so loops bounded by this size simply do not run.
template <class T>
int TableSize(const std::unique_ptr<CArticRulTable<T>>& table)
{
    return table ? table->GetSize() : 0;
}

// Callers get the same null for a deleted table and for an empty slot.
template <class T>
T* Lookup(const std::unique_ptr<CArticRulTable<T>>& table, int no)
{
    return table ? table->Get(no) : nullptr;
}

// Writes out even on a miss, so the caller's pointer becomes null and never keeps an old value.
// The result is 1 for found and 0 for not found.
template <class T>
int LookupOut(const std::unique_ptr<CArticRulTable<T>>& table, int no, T** out)
{
    T* found = Lookup(table, no);
    if (out) *out = found;
    return found ? 1 : 0;
}

// Stores obj at number no; numbers beyond the signed 32-bit range count as negative.
template <class T>
int StoreAt(const std::unique_ptr<CArticRulTable<T>>& table, std::uint32_t no, std::unique_ptr<T> obj)
{
    // obj is held by value, so an object refused here is destroyed on return. A number such as
    // 3000000000 is above 2147483647 and is refused.
    if (!table || !obj || no > static_cast<std::uint32_t>(INT32_MAX)) return 0;
    return table->Store(no, std::move(obj));
}

// Whether step is a subroutine call (the only class a call step is made of).
bool IsCallStep(const CArticSrchEvnt* step)
{
    // The name is compared by content, not by address. The answer guards the downcast in
    // CopySubRoutineArray and picks the table in CopySrchEvntList; a null step gives false.
    return step && std::string_view(step->GetRuntimeClassName()) == "CArticSrchSubRoutine";
}

} // namespace

// Every table, list and single variable exists after this constructor; they become null only
// through the Delete methods.
CArticRulSet::CArticRulSet(CArticRul* rul, CArticWrk* wrk) : m_rul(rul), m_wrk(wrk)
{
    NewName();
    NewDataEvnt();
    NewDataVal();
    NewDataExv();
    NewDataSrchd();
    NewDataEvntArray();
    NewDataValArray();
    NewDataStrArray();
    NewDataAryArray();
    NewDataVAryArray();
    // The table creators first clear the step list, which does not exist yet at this point;
    // ClearSrchEvntList allows for that.
    NewSrchEvntArray();
    NewSubRoutineArray();
    NewSrchEvntList();
    NewRulExpEvntArray();
    NewRulExpEvntList();
    NewErrInfo();
}

// Creates only what the following assignment will not build itself. Tables that src has stay null
// here, because the assignment makes them afresh, so an object from this constructor is incomplete
// until src has been assigned to it.
CArticRulSet::CArticRulSet(CArticRul* rul, CArticWrk* wrk, const CArticRulSet& src, CopyTag) : m_rul(rul), m_wrk(wrk)
{
    NewName();
    NewDataEvnt();
    NewDataVal();
    NewDataExv();
    NewDataSrchd();
    if (!src.m_dataEvntArray) NewDataEvntArray();
    if (!src.m_dataValArray) NewDataValArray();
    if (!src.m_dataStrArray) NewDataStrArray();
    if (!src.m_dataAryArray) NewDataAryArray();
    if (!src.m_dataVAryArray) NewDataVAryArray();
    if (!src.m_srchEvntArray) NewSrchEvntArray();
    if (!src.m_subRoutineArray) NewSubRoutineArray();
    // The assignment copies the step list only when src has both list and step table. If src has
    // the list but no step table, the empty list must therefore come from here.
    if (!src.m_srchEvntList || !src.m_srchEvntArray) NewSrchEvntList();
    if (!src.m_rulExpEvntArray) NewRulExpEvntArray();
    if (!src.m_rulExpEvntList) NewRulExpEvntList();
    NewErrInfo();
}

std::unique_ptr<CArticRulSet> CArticRulSet::MakeCopy(CArticRul* rul, CArticWrk* wrk, const CArticRulSet& src)
{
    // The two steps belong together: the constructor leaves gaps exactly where the assignment
    // fills them.
    std::unique_ptr<CArticRulSet> set(new CArticRulSet(rul, wrk, src, CopyTag{}));
    *set = src;
    return set;
}

CArticRulSet::~CArticRulSet()
{
    // The ordered lists are views: drop them before the tables that own the objects.
    m_srchEvntList.reset();
    m_rulExpEvntList.reset();
    m_name.reset();
    m_dataEvnt.reset();
    m_dataVal.reset();
    m_dataExv.reset();
    m_dataSrchd.reset();
    m_dataEvntArray.reset();
    m_dataValArray.reset();
    m_dataStrArray.reset();
    m_dataAryArray.reset();
    m_dataVAryArray.reset();
    m_srchEvntArray.reset();
    m_subRoutineArray.reset();
    m_rulExpEvntArray.reset();
    m_errInfo.reset();
}

// Parts that src lacks are left as they are in this set, not cleared. The owning rule, the work
// object, the error kind and m_subRoutineCount are not taken over.
CArticRulSet& CArticRulSet::operator=(const CArticRulSet& src)
{
    // Without this return, a table copied onto itself would be destroyed when its replacement is
    // assigned, while the loop still reads from it.
    if (this == &src) return *this;
    // The copy changes only this set's elements; its pre-test is src's or derived at the end.
    const CArticRulElm::SetOwnEdits ownEdits;
    m_setNo = src.m_setNo;
    if (src.m_name) SetName(*src.m_name);
    m_direction = src.m_direction;
    m_break = src.m_break;

    if (src.m_dataEvnt) {
        // Assigning into the existing object keeps its address, so pointers to this set's single
        // variables stay valid; a new one is made only if it had been deleted.
        if (!m_dataEvnt) NewDataEvnt();
        *m_dataEvnt = *src.m_dataEvnt;
    }
    if (src.m_dataVal) {
        if (!m_dataVal) NewDataVal();
        *m_dataVal = *src.m_dataVal;
    }
    if (src.m_dataExv) {
        if (!m_dataExv) NewDataExv();
        *m_dataExv = *src.m_dataExv;
    }
    if (src.m_dataSrchd) {
        if (!m_dataSrchd) NewDataSrchd();
        *m_dataSrchd = *src.m_dataSrchd;
    }

    // Variables come before steps, because each step copy looks up its variables in this set's
    // tables while it is being rebound.
    if (src.m_dataEvntArray) CopyDataEvntArray(src);
    if (src.m_dataValArray) CopyDataValArray(src);
    if (src.m_dataStrArray) CopyDataStrArray(src);
    if (src.m_dataAryArray) CopyDataAryArray(src);
    if (src.m_dataVAryArray) CopyDataVAryArray(src);
    // The lists point into the step and record tables: drop them before the tables change.
    if (src.m_srchEvntList) ClearSrchEvntList();
    if (src.m_rulExpEvntList) ClearRulExpEvntList();
    if (src.m_srchEvntArray) CopySrchEvntArray(src);
    if (src.m_subRoutineArray) CopySubRoutineArray(src);
    // Needs both the step table and the subroutine table in place, since the list takes its
    // entries from either of them.
    if (src.m_srchEvntList && src.m_srchEvntArray) CopySrchEvntList(src);
    if (src.m_rulExpEvntArray) CopyRulExpEvntArray(src);
    if (src.m_rulExpEvntList) CopyRulExpEvntList(src);

    if (src.m_errInfo) SetErrInfo(*src.m_errInfo);
    m_hasExp = src.m_hasExp;

    // Runs after all tables are filled: a variable may follow or contain one that is copied later,
    // possibly of another kind.
    RebindCopy(src);
    // Comes last, because a pre-test derived or translated earlier could still meet references to
    // src's variables.
    CopyPreTest(src);
    return *this;
}

// ---- 1. creation ----

void CArticRulSet::NewName() { m_name = std::make_unique<qv::ByteString>(); }
// This and the other single variables are all created with number 0, so a number alone cannot tell
// them from entry 0 of a table.
void CArticRulSet::NewDataEvnt() { m_dataEvnt = std::make_unique<CArticRulDataEvnt>(this, 0); }
void CArticRulSet::NewDataVal() { m_dataVal = std::make_unique<CArticRulDataVal>(this, 0); }
void CArticRulSet::NewDataExv() { m_dataExv = std::make_unique<CArticRulDataExv>(this, 0); }
void CArticRulSet::NewDataSrchd() { m_dataSrchd = std::make_unique<CArticRulDataSrchd>(this, 0); }
// Replaces the whole table, objects included, with an empty one of kTableSize; the same holds for
// the other variable tables.
void CArticRulSet::NewDataEvntArray() { m_dataEvntArray = std::make_unique<DataEvntArray>(kTableSize); }
void CArticRulSet::NewDataValArray() { m_dataValArray = std::make_unique<DataValArray>(kTableSize); }
void CArticRulSet::NewDataStrArray() { m_dataStrArray = std::make_unique<DataStrArray>(kTableSize); }
void CArticRulSet::NewDataAryArray() { m_dataAryArray = std::make_unique<DataAryArray>(kTableSize); }
void CArticRulSet::NewDataVAryArray() { m_dataVAryArray = std::make_unique<DataVAryArray>(kTableSize); }

void CArticRulSet::NewSrchEvntArray()
{
    ClearSrchEvntList();  // the list must not outlive the steps it points to
    m_srchEvntArray = std::make_unique<SrchEvntArray>(kTableSize);
}

void CArticRulSet::NewSubRoutineArray()
{
    // The ordered list mixes search steps and subroutine calls, so replacing this table
    // invalidates it just as replacing the step table does.
    ClearSrchEvntList();
    m_subRoutineArray = std::make_unique<SubRoutineArray>(kTableSize);
}

// Called with false when the step list changes and with true once a copy is complete and can be
// evaluated again. Both ways also forget m_entered and m_steps, so nothing remembered about the
// former steps survives.
void CArticRulSet::ResetPreTest(bool derive)
{
    if (derive)
        m_preTest.Derive(*this);
    else
        m_preTest.Drop();
    m_entered = nullptr;
    m_steps.Drop();
}

// Checks the pre-test in use against one derived anew. Here passes is the answer already given,
// and true means that the set cannot fire on the note.
void CArticRulSet::AuditPreTest(const CArticWrkEvnt& note, bool passes) const
{
    // The counter is shared by all sets on one thread and needs no lock, being separate for each
    // thread. It limits how often the full derivation below is paid for.
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, 4 * qv::audit::kEvery)) return;
    // Deriving into a local object leaves m_preTest as it is, so the check does not alter what it
    // checks.
    CArticRulPreTest fresh;
    fresh.Derive(*this);
    if (fresh.CannotFire(note) != passes) qv::audit::Mismatch("CArticRulPreTest", "whether the set cannot fire on a note");
}

void CArticRulSet::CopyPreTest(const CArticRulSet& src)
{
    // A pre-test follows from the steps and variables alone, which a whole copy has as src has
    // them: src's is taken over when derived for them (a step change drops it).
    const bool whole = m_srchEvntList && src.m_srchEvntList && m_srchEvntList->GetCount() == src.m_srchEvntList->GetCount();
    // A step that could not be copied makes the counts differ: with 5 steps in src and 4 here,
    // src's pre-test would describe a step this set lacks, so a new one is derived from the 4.
    if (!whole || !src.m_preTest.IsDerived()) {
        ResetPreTest(true);
        return;
    }
    // This path bypasses ResetPreTest, so the remembered run state has to be dropped by hand.
    m_entered = nullptr;
    m_steps.Drop();
    // The pre-test refers to value variables. The callback translates each of src's into this
    // set's variable, as otherwise the copy would read values from src.
    const bool copied = m_preTest.CopyFrom(src.m_preTest, [&](CArticRulDataVal* var) {
        return CArticRulDataCast<CArticRulDataVal>(MapRulData(var, src));
    });
    // If the translation does not succeed, the pre-test is derived from this set's own steps
    // instead.
    if (!copied) ResetPreTest(true);
}

void CArticRulSet::NewSrchEvntList()
{
    // The new list is empty, so a pre-test made for the former steps no longer applies.
    ResetPreTest(false);
    m_srchEvntList = std::make_unique<SrchEvntList>();
}

void CArticRulSet::NewRulExpEvntArray()
{
    // The record list points into the table replaced below and has to be emptied first.
    ClearRulExpEvntList();
    m_rulExpEvntArray = std::make_unique<RulExpEvntArray>(kTableSize);
}

// Unlike the step list, the record list can change without a pre-test reset, since the pre-test
// depends on steps and variables alone.
void CArticRulSet::NewRulExpEvntList() { m_rulExpEvntList = std::make_unique<RulExpEvntList>(); }
void CArticRulSet::NewErrInfo() { m_errInfo = std::make_unique<qv::ByteString>(); }

// ---- 2. deletion ----

void CArticRulSet::DeleteName() { m_name.reset(); }
void CArticRulSet::DeleteDataEvnt() { m_dataEvnt.reset(); }
void CArticRulSet::DeleteDataVal() { m_dataVal.reset(); }
void CArticRulSet::DeleteDataExv() { m_dataExv.reset(); }
void CArticRulSet::DeleteDataSrchd() { m_dataSrchd.reset(); }
// Once a table is deleted, lookups give null, its size reads 0 and stores return 0, until the
// matching New method is called.
void CArticRulSet::DeleteDataEvntArray() { m_dataEvntArray.reset(); }
void CArticRulSet::DeleteDataValArray() { m_dataValArray.reset(); }
void CArticRulSet::DeleteDataStrArray() { m_dataStrArray.reset(); }
void CArticRulSet::DeleteDataAryArray() { m_dataAryArray.reset(); }
void CArticRulSet::DeleteDataVAryArray() { m_dataVAryArray.reset(); }

void CArticRulSet::DeleteSrchEvntArray()
{
    // The list may hold steps of this table, so it is emptied while they still exist.
    ClearSrchEvntList();
    m_srchEvntArray.reset();
}

void CArticRulSet::DeleteSubRoutineArray()
{
    ClearSrchEvntList();
    m_subRoutineArray.reset();
}

void CArticRulSet::DeleteSrchEvntList()
{
    ResetPreTest(false);
    m_srchEvntList.reset();
}

void CArticRulSet::DeleteRulExpEvntArray()
{
    ClearRulExpEvntList();
    m_rulExpEvntArray.reset();
}

void CArticRulSet::DeleteRulExpEvntList() { m_rulExpEvntList.reset(); }
void CArticRulSet::DeleteErrInfo() { m_errInfo.reset(); }

// ---- 3. clearing ----

void CArticRulSet::ClearName()
{
    if (m_name) m_name->clear();
}

// Clearing a single variable replaces the object. Pointers to the former one become invalid, and a
// deleted variable comes back, unlike ClearName and the table clears, which leave a deleted part
// deleted.
void CArticRulSet::ClearDataEvnt() { NewDataEvnt(); }
void CArticRulSet::ClearDataVal() { NewDataVal(); }
void CArticRulSet::ClearDataExv() { NewDataExv(); }
void CArticRulSet::ClearDataSrchd() { NewDataSrchd(); }
void CArticRulSet::ClearDataEvntArray() { ClearTable(m_dataEvntArray); }
void CArticRulSet::ClearDataValArray() { ClearTable(m_dataValArray); }
void CArticRulSet::ClearDataStrArray() { ClearTable(m_dataStrArray); }
void CArticRulSet::ClearDataAryArray() { ClearTable(m_dataAryArray); }
void CArticRulSet::ClearDataVAryArray() { ClearTable(m_dataVAryArray); }

void CArticRulSet::ClearSrchEvntArray()
{
    ClearSrchEvntList();
    ClearTable(m_srchEvntArray);
}

void CArticRulSet::ClearSrchEvntList()
{
    ResetPreTest(false);
    if (m_srchEvntList) m_srchEvntList->RemoveAll();
}

void CArticRulSet::ClearSubRoutineArray()
{
    // Emptying the list also removes the search steps from the order, not just the calls, so the
    // whole order must be built again afterwards.
    ClearSrchEvntList();
    ClearTable(m_subRoutineArray);
}

void CArticRulSet::ClearRulExpEvntArray()
{
    ClearRulExpEvntList();
    ClearTable(m_rulExpEvntArray);
}

void CArticRulSet::ClearRulExpEvntList()
{
    if (m_rulExpEvntList) m_rulExpEvntList->RemoveAll();
}

void CArticRulSet::ClearErrInfo()
{
    if (m_errInfo) m_errInfo->clear();
    // Break flag and error text each call this from their setters, so a new way of changing either
    // one has to call it too.
    UpdateHalt();
}

// ---- 4. copying ----

void CArticRulSet::CopyDataEvntArray(const CArticRulSet& src) { CopyVariables(m_dataEvntArray, src.m_dataEvntArray.get(), this); }
void CArticRulSet::CopyDataValArray(const CArticRulSet& src) { CopyVariables(m_dataValArray, src.m_dataValArray.get(), this); }
void CArticRulSet::CopyDataStrArray(const CArticRulSet& src) { CopyVariables(m_dataStrArray, src.m_dataStrArray.get(), this); }
void CArticRulSet::CopyDataAryArray(const CArticRulSet& src) { CopyVariables(m_dataAryArray, src.m_dataAryArray.get(), this); }
void CArticRulSet::CopyDataVAryArray(const CArticRulSet& src) { CopyVariables(m_dataVAryArray, src.m_dataVAryArray.get(), this); }

void CArticRulSet::CopySrchEvntArray(const CArticRulSet& src)
{
    if (!src.m_srchEvntArray) return;
    // This also empties the ordered step list, so CopySrchEvntList must follow to restore the
    // order.
    NewSrchEvntArray();
    const SrchEvntArray& from = *src.m_srchEvntArray;
    // A step is made from its first elements only (rul::SrchArgs).
    CArticRulElm* args[rul::kMaxSrchElms];
    CArticRulElm* own[rul::kMaxSrchElms];
    CArticSrchEvnt::RulElmPtrList ownList;  // a copy with more elements than own holds
    for (int i = 0; i < from.GetSize(); ++i) {
        CArticSrchEvnt* step = from.Get(i);
        if (!step) continue;
        // A new step of the same class over the source's argument elements, which are then
        // re-pointed to this set's variables.
        const std::size_t count = static_cast<std::size_t>(step->GetRulElms(args));
        // count may be larger than args can hold, which is why the span below is capped at the
        // array's size.
        std::unique_ptr<CArticSrchEvnt> copy;
        // A step that cannot be made leaves its slot empty and the copy goes on. The ordered list
        // then lacks it too, which CopyPreTest notices by the count.
        if (rul::MakeSrchEvnt(this, step->GetRuntimeClassName(), step->GetEvntNo(),
                              std::span<CArticRulElm* const>(args, std::min(count, std::size(args))), &copy) != 0)
            continue;
        // The copy is asked for its own elements; rebinding those in args would redirect the
        // source's step instead.
        const std::size_t owned = static_cast<std::size_t>(copy->GetRulElms(own));
        // When all elements fit, the local array is enough; a larger number means own is
        // incomplete, so the full list is fetched instead.
        if (owned <= std::size(own)) {
            for (std::size_t k = 0; k < owned; ++k) RebindRulElm(own[k], src);
        } else {
            copy->GetRulElmList(&ownList);
            RebindRulElmList(&ownList, src);
        }
        m_srchEvntArray->Store(i, std::move(copy));
    }
}

void CArticRulSet::CopySubRoutineArray(const CArticRulSet& src)
{
    if (!src.m_subRoutineArray) return;
    NewSubRoutineArray();
    const SubRoutineArray& from = *src.m_subRoutineArray;
    for (int i = 0; i < from.GetSize(); ++i) {
        CArticSrchEvnt* step = from.Get(i);
        // Also skips empty slots. Only a step that passes this test may be cast to
        // CArticRulCallStep below.
        if (!IsCallStep(step)) continue;
        const auto* call = static_cast<const CArticRulCallStep*>(step);
        std::unique_ptr<CArticRulCallStep> copy = rul::MakeSrchCall(this, call->GetEvntNo(), call);
        if (!copy) continue;
        // A call refers to variables in three places: its in list, its out list and its condition.
        // Each must be redirected, or the copy would work on src's variables.
        RebindRulElmList(copy->GetRulElmInList(), src);
        RebindRulElmList(copy->GetRulElmOutList(), src);
        copy->SetCondition(CArticRulDataCast<CArticRulDataVal>(MapRulData(call->GetCondition(), src)));
        m_subRoutineArray->Store(i, std::move(copy));
    }
}

// Rebuilds the order from numbers, because the pointers in src's list lead to src's steps.
void CArticRulSet::CopySrchEvntList(const CArticRulSet& src)
{
    if (!src.m_srchEvntList) return;
    NewSrchEvntList();
    for (const CArticSrchEvnt* step : *src.m_srchEvntList) {
        if (!step) continue;
        const int no = static_cast<int>(step->GetEvntNo());
        // Both tables number their steps independently. A call numbered 3 must come from slot 3 of
        // the subroutine table, not from search step 3.
        CArticSrchEvnt* own = IsCallStep(step) ? GetSubRoutine(no) : GetSrchEvnt(no);
        // A step without a counterpart here is left out, so this list can be shorter than src's.
        if (own) m_srchEvntList->AddTail(own);
    }
}

void CArticRulSet::CopyRulExpEvntArray(const CArticRulSet& src)
{
    if (!src.m_rulExpEvntArray) return;
    NewRulExpEvntArray();
    const RulExpEvntArray& from = *src.m_rulExpEvntArray;
    for (int i = 0; i < from.GetSize(); ++i) {
        const CArticRulExpEvnt* rec = from.Get(i);
        if (!rec) continue;
        // The record's elements and value variable may still refer to src after this assignment;
        // RebindCopy redirects them.
        auto copy = std::make_unique<CArticRulExpEvnt>(this, rec->GetEvntNo());
        *copy = *rec;
        m_rulExpEvntArray->Store(i, std::move(copy));
    }
}

void CArticRulSet::CopyRulExpEvntList(const CArticRulSet& src)
{
    if (!src.m_rulExpEvntList) return;
    NewRulExpEvntList();
    for (const CArticRulExpEvnt* rec : *src.m_rulExpEvntList) {
        if (!rec) continue;
        // A record listed twice in src is listed twice here, both entries pointing to the same
        // copy.
        if (CArticRulExpEvnt* own = GetRulExpEvnt(static_cast<int>(rec->GetEvntNo())))
            m_rulExpEvntList->AddTail(own);
    }
}

// ---- rebinding a copy ----

CArticRulData* CArticRulSet::MapRulData(CArticRulData* data, const CArticRulSet& src) const
{
    if (!data) return nullptr;
    // The single variables by identity: _thisEvnt and the event variable 0 share number 0.
    if (data == src.m_dataEvnt.get()) return m_dataEvnt.get();
    if (data == src.m_dataVal.get()) return m_dataVal.get();
    if (data == src.m_dataExv.get()) return m_dataExv.get();
    if (data == src.m_dataSrchd.get()) return m_dataSrchd.get();

    // Numbers above the signed range become -1 instead of wrapping into a negative number by
    // conversion.
    const int no = data->GetDataNo() > static_cast<std::uint32_t>(INT32_MAX) ? -1 : static_cast<int>(data->GetDataNo());
    // The number only finds the candidate; the address decides. Value 7 and string 7 share a
    // number, but just one of them is data. The result is null if this set has no variable of that
    // kind and number.
    if (data == src.GetDataEvnt(no)) return GetDataEvnt(no);
    if (data == src.GetDataVal(no)) return GetDataVal(no);
    if (data == src.GetDataStr(no)) return GetDataStr(no);
    if (data == src.GetDataAry(no)) return GetDataAry(no);
    if (data == src.GetDataVAry(no)) return GetDataVAry(no);
    // Not a variable of src: it belongs elsewhere and stays. One of src's that it no longer
    // holds would be left dangling.
    return data->GetRulSet() == &src ? nullptr : data;
}

// Redirects one element and, through RebindRulElmList, everything nested beneath it. The recursion
// ends at elements whose list is null or empty.
void CArticRulSet::RebindRulElm(CArticRulElm* elm, const CArticRulSet& src) const
{
    if (!elm) return;
    // Mapping is repeatable: a variable that already belongs to this set is not one of src's and
    // comes back unchanged.
    elm->SetRulData(MapRulData(elm->GetRulData(), src));
    RebindRulElmList(elm->GetRulElmList(), src);
}

void CArticRulSet::RebindRulElmList(const qv::PtrList<CArticRulElm>* list, const CArticRulSet& src) const
{
    if (!list) return;
    for (CArticRulElm* elm : *list) RebindRulElm(elm, src);
}

// Covers the variables and expression records. Steps and calls are absent here because their copy
// methods have already rebound them.
void CArticRulSet::RebindCopy(const CArticRulSet& src)
{
    auto rebindEvnt = [&](CArticRulDataEvnt* var) {
        if (!var || !var->GetDataEvnt()) return;
        auto* followed = CArticRulDataCast<CArticRulDataEvnt>(MapRulData(var->GetDataEvnt(), src));
        // The type code is read first and handed back, so redirecting the followed variable does
        // not change how it is followed.
        const std::uint8_t code = var->GetDataType();
        var->SetDataEvnt(followed, code);
    };
    auto rebindVal = [&](CArticRulDataVal* var) {
        if (var) RebindRulElmList(var->GetRulElmList(), src);
    };

    rebindEvnt(m_dataEvnt.get());
    rebindVal(m_dataVal.get());
    rebindVal(m_dataSrchd.get());
    if (m_dataEvntArray)
        for (int i = 0; i < m_dataEvntArray->GetSize(); ++i) rebindEvnt(m_dataEvntArray->Get(i));
    if (m_dataValArray)
        for (int i = 0; i < m_dataValArray->GetSize(); ++i) rebindVal(m_dataValArray->Get(i));
    if (m_rulExpEvntArray) {
        for (int i = 0; i < m_rulExpEvntArray->GetSize(); ++i) {
            CArticRulExpEvnt* rec = m_rulExpEvntArray->Get(i);
            if (!rec) continue;
            RebindRulElmList(rec->GetRulElmList(), src);
            // The record's value variable is held apart from its element list and needs its own
            // mapping.
            rec->SetRulDataVal(CArticRulDataCast<CArticRulDataVal>(MapRulData(rec->GetRulDataVal(), src)));
        }
    }
}

// ---- 5. reporting state ----

std::uint8_t CArticRulSet::GetErrKind() const { return m_errKind; }
void CArticRulSet::SetErrKind(std::uint8_t kind) { m_errKind = kind; }

// ---- 7. getters ----


int CArticRulSet::GetWrk(CArticWrk** out) const
{
    // Reports 1 even when the work object is null, unlike the getters that return 0 for a null
    // result.
    if (out) *out = m_wrk;
    return 1;
}


int CArticRulSet::GetCEditor(CKPXManager** out) const
{
    CKPXManager* editor = GetCEditor();
    if (out) *out = editor;
    return editor ? 1 : 0;
}

// The editor is reached through the rule, so a set without a rule has none.
CKPXManager* CArticRulSet::GetCEditor() const { return m_rul ? m_rul->GetCEditor() : nullptr; }

// An absent name and an empty one look the same to the caller.
qv::ByteString CArticRulSet::GetName() const { return m_name ? *m_name : qv::ByteString(); }
std::int32_t CArticRulSet::GetDirection() const { return m_direction; }
std::int32_t CArticRulSet::GetBreak() const { return m_break; }

int CArticRulSet::GetDataEvnt(int no, CArticRulDataEvnt** out) const { return LookupOut(m_dataEvntArray, no, out); }

// Without a number this means the single event variable; the overloads with a number read the
// table. The value variable's getters follow the same pattern.
int CArticRulSet::GetDataEvnt(CArticRulDataEvnt** out) const
{
    if (out) *out = m_dataEvnt.get();
    return m_dataEvnt ? 1 : 0;
}

CArticRulDataEvnt* CArticRulSet::GetDataEvnt(int no) const { return Lookup(m_dataEvntArray, no); }
CArticRulDataEvnt* CArticRulSet::GetDataEvnt() const { return m_dataEvnt.get(); }

int CArticRulSet::GetDataVal(int no, CArticRulDataVal** out) const { return LookupOut(m_dataValArray, no, out); }

int CArticRulSet::GetDataVal(CArticRulDataVal** out) const
{
    if (out) *out = m_dataVal.get();
    return m_dataVal ? 1 : 0;
}

CArticRulDataVal* CArticRulSet::GetDataVal(int no) const { return Lookup(m_dataValArray, no); }

// The result is the reverse of the pointer getters: 0 means read and 1 means that there is no
// variable. With a value of 2.5 and m_break set, out receives 0.0 and the result is still 0.
int CArticRulSet::GetDataVal(double* out) const
{
    double value = 0.0;
    int result = 1;
    if (m_dataVal) {
        result = 0;
        if (m_break == 0) value = m_dataVal->GetData();
    }
    // Written on failure as well, where it is 0.0.
    if (out) *out = value;
    return result;
}

CArticRulDataVal* CArticRulSet::GetDataVal() const { return m_dataVal.get(); }

int CArticRulSet::GetDataExv(CArticRulDataExv** out) const
{
    if (out) *out = m_dataExv.get();
    return m_dataExv ? 1 : 0;
}

int CArticRulSet::GetDataExv(double* out) const
{
    // Here out stays untouched on failure, and m_break plays no part, in contrast to the double
    // form of GetDataVal.
    if (!m_dataExv) return 1;
    if (out) *out = m_dataExv->GetData();
    return 0;
}

CArticRulDataExv* CArticRulSet::GetDataExv() const { return m_dataExv.get(); }

int CArticRulSet::GetDataSrchd(CArticRulDataSrchd** out) const
{
    if (out) *out = m_dataSrchd.get();
    return m_dataSrchd ? 1 : 0;
}

CArticRulDataSrchd* CArticRulSet::GetDataSrchd() const { return m_dataSrchd.get(); }

int CArticRulSet::GetDataStr(int no, CArticRulDataStr** out) const { return LookupOut(m_dataStrArray, no, out); }
CArticRulDataStr* CArticRulSet::GetDataStr(int no) const { return Lookup(m_dataStrArray, no); }
int CArticRulSet::GetDataAry(int no, CArticRulDataAry** out) const { return LookupOut(m_dataAryArray, no, out); }
CArticRulDataAry* CArticRulSet::GetDataAry(int no) const { return Lookup(m_dataAryArray, no); }
int CArticRulSet::GetDataVAry(int no, CArticRulDataVAry** out) const { return LookupOut(m_dataVAryArray, no, out); }
CArticRulDataVAry* CArticRulSet::GetDataVAry(int no) const { return Lookup(m_dataVAryArray, no); }
int CArticRulSet::GetSrchEvnt(int no, CArticSrchEvnt** out) const { return LookupOut(m_srchEvntArray, no, out); }
CArticSrchEvnt* CArticRulSet::GetSrchEvnt(int no) const { return Lookup(m_srchEvntArray, no); }
int CArticRulSet::GetSubRoutine(int no, CArticSrchEvnt** out) const { return LookupOut(m_subRoutineArray, no, out); }
CArticSrchEvnt* CArticRulSet::GetSubRoutine(int no) const { return Lookup(m_subRoutineArray, no); }
int CArticRulSet::GetRulExpEvnt(int no, CArticRulExpEvnt** out) const { return LookupOut(m_rulExpEvntArray, no, out); }
CArticRulExpEvnt* CArticRulSet::GetRulExpEvnt(int no) const { return Lookup(m_rulExpEvntArray, no); }

int CArticRulSet::GetWrkEvnt(CArticWrkEvnt** out) const
{
    CArticWrkEvnt* evnt = GetWrkEvnt();
    if (out) *out = evnt;
    return evnt ? 1 : 0;
}

qv::ByteString CArticRulSet::GetErrInfo() const { return m_errInfo ? *m_errInfo : qv::ByteString(); }
int CArticRulSet::IsErrInfo() const { return m_errInfo && !m_errInfo->empty() ? 1 : 0; }
std::int32_t CArticRulSet::GetHasExp() const { return m_hasExp; }
// Hands out the live list. Append steps through AddTailSrchEvntList, which drops the pre-test;
// adding through this pointer would leave it describing the former steps.
CArticRulSet::SrchEvntList* CArticRulSet::GetSrchEvntList() const { return m_srchEvntList.get(); }
CArticRulSet::RulExpEvntList* CArticRulSet::GetRulExpEvntList() const { return m_rulExpEvntList.get(); }

// Counts slots, empty ones included, so a caller looping up to this size must expect null entries.
int CArticRulSet::GetDataEvntArraySize() const { return TableSize(m_dataEvntArray); }
int CArticRulSet::GetDataValArraySize() const { return TableSize(m_dataValArray); }
int CArticRulSet::GetDataStrArraySize() const { return TableSize(m_dataStrArray); }
int CArticRulSet::GetDataAryArraySize() const { return TableSize(m_dataAryArray); }
int CArticRulSet::GetDataVAryArraySize() const { return TableSize(m_dataVAryArray); }
int CArticRulSet::GetSrchEvntArraySize() const { return TableSize(m_srchEvntArray); }
int CArticRulSet::GetSubRoutineArraySize() const { return TableSize(m_subRoutineArray); }
int CArticRulSet::GetRulExpEvntArraySize() const { return TableSize(m_rulExpEvntArray); }

// ---- 8. setters ----

void CArticRulSet::SetRul(CArticRul* rul) { m_rul = rul; }
void CArticRulSet::SetWrk(CArticWrk* wrk) { m_wrk = wrk; }

void CArticRulSet::SetName(const qv::ByteString& name)
{
    // After DeleteName the text is discarded, because the setter does not create the name again.
    if (m_name) *m_name = name;
}

void CArticRulSet::SetDirection(std::int32_t direction) { m_direction = direction; }
void CArticRulSet::SetBreak(std::int32_t flag)
{
    m_break = flag;
    UpdateHalt();
}

int CArticRulSet::SetDataEvnt(std::unique_ptr<CArticRulDataEvnt> var)
{
    // The number is read before the move in a separate statement, since the order in which call
    // arguments are evaluated is not fixed. A null object gives number 0, but StoreAt refuses it
    // and returns 0.
    const std::uint32_t no = var ? var->GetDataNo() : 0;
    return StoreAt(m_dataEvntArray, no, std::move(var));
}

int CArticRulSet::SetDataVal(std::unique_ptr<CArticRulDataVal> var)
{
    const std::uint32_t no = var ? var->GetDataNo() : 0;
    return StoreAt(m_dataValArray, no, std::move(var));
}

int CArticRulSet::SetDataStr(std::unique_ptr<CArticRulDataStr> var)
{
    const std::uint32_t no = var ? var->GetDataNo() : 0;
    return StoreAt(m_dataStrArray, no, std::move(var));
}

int CArticRulSet::SetDataAry(std::unique_ptr<CArticRulDataAry> var)
{
    const std::uint32_t no = var ? var->GetDataNo() : 0;
    return StoreAt(m_dataAryArray, no, std::move(var));
}

int CArticRulSet::SetDataVAry(std::unique_ptr<CArticRulDataVAry> var)
{
    const std::uint32_t no = var ? var->GetDataNo() : 0;
    return StoreAt(m_dataVAryArray, no, std::move(var));
}

int CArticRulSet::SetDataExv(int value)
{
    if (!m_dataExv) return 0;
    m_dataExv->SetData(value);
    return 1;
}

// Only stores the step under its own number. It gets a place in the order through
// AddTailSrchEvntList, which needs the raw pointer taken before ownership moves here.
int CArticRulSet::SetSrchEvnt(std::unique_ptr<CArticSrchEvnt> step)
{
    const std::uint32_t no = step ? step->GetEvntNo() : 0;
    return StoreAt(m_srchEvntArray, no, std::move(step));
}

int CArticRulSet::SetSubRoutine(std::unique_ptr<CArticSrchEvnt> step)
{
    const std::uint32_t no = step ? step->GetEvntNo() : 0;
    return StoreAt(m_subRoutineArray, no, std::move(step));
}

// The list does not take ownership, so the step must already be, and remain, in one of this set's
// two step tables. Adding the same step twice is not prevented.
int CArticRulSet::AddTailSrchEvntList(CArticSrchEvnt* step)
{
    if (!step || !m_srchEvntList) return 0;
    ResetPreTest(false);
    m_srchEvntList->AddTail(step);
    return 1;
}

int CArticRulSet::SetRulExpEvnt(std::unique_ptr<CArticRulExpEvnt> rec)
{
    const std::uint32_t no = rec ? rec->GetEvntNo() : 0;
    return StoreAt(m_rulExpEvntArray, no, std::move(rec));
}

int CArticRulSet::AddTailRulExpEvntList(CArticRulExpEvnt* rec)
{
    // The record must likewise be owned by the record table, and a deleted list refuses it with 0.
    if (!rec || !m_rulExpEvntList) return 0;
    m_rulExpEvntList->AddTail(rec);
    return 1;
}

void CArticRulSet::SetErrInfo(const qv::ByteString& text)
{
    if (m_errInfo) *m_errInfo = text;
    UpdateHalt();
}

void CArticRulSet::SetHasExp(std::int32_t flag) { m_hasExp = flag; }

// ---- 9. class name ----

void CArticRulSet::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRulSet::GetClassName() const { return GetRuntimeClassName(); }

// ---- 10. clearing ----

void CArticRulSet::Clear()
{
    m_errKind = 0;
    m_direction = 0;
    m_break = 0;
    m_subRoutineCount = 0;
    // Zero is a possible set number, so the cleared state is marked with -1.
    m_setNo = -1;
    ClearName();
    ClearDataEvnt();
    ClearDataVal();
    ClearDataExv();
    ClearDataSrchd();
    ClearDataEvntArray();
    ClearDataValArray();
    ClearDataStrArray();
    ClearDataAryArray();
    ClearDataVAryArray();
    // The ordered list goes first within this call, so no entry outlives its step.
    ClearSrchEvntArray();
    ClearSubRoutineArray();
    ClearSrchEvntList();
    ClearRulExpEvntArray();
    ClearRulExpEvntList();
    // m_break was zeroed directly, without its setter. The UpdateHalt inside this last call
    // therefore runs with both the flag and the error text already cleared.
    ClearErrInfo();
}

void CArticRulSet::ClearOnlyEvntOfDataEvntArray()
{
    if (!m_dataEvntArray) return;
    // Detaches the events but keeps the variables, so references to them from steps and elements
    // stay valid.
    for (int i = 0; i < m_dataEvntArray->GetTop(); ++i)
        if (CArticRulDataEvnt* var = m_dataEvntArray->Get(i)) var->SetEvnt(nullptr, 1);
}

// ClearOnlyEvntOfDataAryArray is with the runner (CArticRulSetRun.cpp).

void CArticRulSet::ClearOnlyEvntOfDataVAryArray()
{
    if (!m_dataVAryArray) return;
    // Empties each array variable's events while the variable itself keeps its place and address.
    for (int i = 0; i < m_dataVAryArray->GetTop(); ++i)
        if (CArticRulDataVAry* var = m_dataVAryArray->Get(i)) var->ClearRulDataVEvntArray();
}

// ---- the operand typing's view ----

int CArticRulSet::HasRulData(Kind kind, int number) const
{
    switch (kind) {
    case kVal: return GetDataVal(number) ? 1 : 0;
    case kStr: return GetDataStr(number) ? 1 : 0;
    case kAry: return GetDataAry(number) ? 1 : 0;
    case kVAry: return GetDataVAry(number) ? 1 : 0;
    case kEvnt: return GetDataEvnt(number) ? 1 : 0;
    }
    // Reached only for a kind outside those listed, which counts as not present.
    return 0;
}

int CArticRulSet::NewRulData(Kind kind, int number)
{
    // Refused before the conversion to unsigned, where -1 would turn into 4294967295.
    if (number < 0) return 0;
    const auto no = static_cast<std::uint32_t>(number);
    switch (kind) {
    // The variable is made with the number asked for, and its setter files it by that same number,
    // so a later HasRulData with the same kind and number finds it if the store succeeded.
    case kVal: return SetDataVal(std::make_unique<CArticRulDataVal>(this, no));
    case kStr: return SetDataStr(std::make_unique<CArticRulDataStr>(this, no));
    case kAry: return SetDataAry(std::make_unique<CArticRulDataAry>(this, no));
    case kVAry: return SetDataVAry(std::make_unique<CArticRulDataVAry>(this, no));
    case kEvnt: return SetDataEvnt(std::make_unique<CArticRulDataEvnt>(this, no));
    }
    return 0;
}
