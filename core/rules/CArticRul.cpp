/*
 * Manages the parts of one rule script: it creates, copies, clears and deletes the init units,
 * rule sets, subroutines, globals and shared event array, and passes calls on to the part
 * concerned. Construction creates each part; sets and subroutines then enter through the Add
 * methods or a copy and are found by position, index or number. Subroutine lookups by number go
 * through m_subIndex, so a change of the subroutine list must update or drop that index. Changes
 * on the script side raise m_changeCount, while globals, shared events and reserved event numbers
 * leave it alone.
 */
#include "rules/CArticRul.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulEvntArray.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "work/CArticErr.h"
#include "work/CArticWrk.h"

#include <cstddef>

// The position is stored in the element itself, so it can be had from the set alone, without a
// walk of the list.
void CArticRulSets::SetPos(CArticRulSet& set, qv::Position pos) { set.m_listPos = pos; }
qv::Position CArticRulSets::GetPos(const CArticRulSet& set) { return set.m_listPos; }
// GetBySetNo casts its argument in the same way, so a negative number still compares equal: -1 is
// 0xFFFFFFFF on both sides.
std::uint32_t CArticRulSets::No(const CArticRulSet& set) { return static_cast<std::uint32_t>(set.GetSetNo()); }

void CArticRulSubs::SetPos(CArticRulSub& sub, qv::Position pos) { sub.m_listPos = pos; }
qv::Position CArticRulSubs::GetPos(const CArticRulSub& sub) { return sub.m_listPos; }
std::uint32_t CArticRulSubs::No(const CArticRulSub& sub) { return static_cast<std::uint32_t>(sub.GetSubNo()); }

namespace {

// The status form of a getter: 1 when there is an element.
template <class T>
int Out(T* elem, T** out)
{
    // Written even when there is no element, so the caller's variable holds null and not a value
    // from an earlier call.
    if (out) *out = elem;
    return elem ? 1 : 0;
}

// A walk of an absent list ends at once.
std::nullptr_t EndWalk(qv::Position& pos)
{
    // Without this a loop that runs while pos is set would not end. The nullptr_t result lets one
    // helper serve the walks of both sets and subroutines.
    pos = nullptr;
    return nullptr;
}

} // namespace

CArticRul::CArticRul() : CArticRul(nullptr, nullptr) {}

CArticRul::CArticRul(CArticWrk* wrk, CKPXManager* editor) : m_wrk(wrk), m_editor(editor)
{
    // Virtual calls made in a constructor reach this class's own versions, so an override in a
    // derived class does not run here. The same holds for the Delete calls in the destructor.
    NewRulInit();
    NewRulSetList();
    NewRulSubList();
    NewGlobalArray();
    NewRulDataEvntArray();
}

CArticRul::~CArticRul()
{
    DeleteRulInit();
    DeleteRulSetList();
    DeleteRulSubList();
    DeleteGlobalArray();
    DeleteRulDataEvntArray();
}

CArticRul& CArticRul::operator=(const CArticRul& src)
{
    // Needed because the copy steps delete this container's lists before they read the source's;
    // on itself that would destroy what is to be copied.
    if (this == &src) return *this;
    // The links come before CopyScript, which hands m_wrk to each copied set and subroutine. Set
    // later, the copies would be built over the previous working model.
    m_wrk = src.m_wrk;
    m_rul = src.m_rul;
    m_timeInfo = src.m_timeInfo;
    m_editor = src.m_editor;
    m_evntCount = src.m_evntCount;
    CopyScript(src);
    if (src.m_globalArray) CopyGlobalArray(*src.m_globalArray);
    if (src.m_rulDataEvntArray) CopyRulDataEvntArray(*src.m_rulDataEvntArray);
    return *this;
}

void CArticRul::CopyScript(const CArticRul& src)
{
    if (this == &src) return;
    // The settings below are assigned directly and not through their setters, so the change is
    // counted here.
    ++m_changeCount;
    m_procNestFlag = src.m_procNestFlag;
    m_procNest = src.m_procNest;
    m_direction = src.m_direction;
    // The units are assigned in place, so pointers that GetInit gave out earlier stay valid,
    // unlike after NewRulInit.
    for (int i = 0; i < kInitCount; ++i)
        if (m_rulInit[i] && src.m_rulInit[i]) *m_rulInit[i] = *src.m_rulInit[i];
    // Subroutines first: copied sets find the subroutines they call by number in this
    // container when they run.
    if (src.m_rulSubList) CopyRulSubList(*src.m_rulSubList->GetElemList());
    if (src.m_rulSetList) CopyRulSetList(*src.m_rulSetList->GetElemList());
}

// ---- management ----

void CArticRul::NewRulSetList()
{
    // One call adds 2 to the count, once here and once in DeleteRulSetList. A different count
    // shows that something changed, not how many changes there were.
    ++m_changeCount;
    DeleteRulSetList();
    m_rulSetList = std::make_unique<CArticRulSetList>();
}

void CArticRul::NewRulSubList()
{
    ++m_changeCount;
    DeleteRulSubList();
    m_rulSubList = std::make_unique<CArticRulSubList>();
    m_subIndex.Drop();
}

void CArticRul::NewRulInit()
{
    ++m_changeCount;
    // Replaces the units and deletes the old ones, so pointers from an earlier GetInit no longer
    // hold. ClearRulInit keeps the objects and only empties them.
    for (auto& unit : m_rulInit) unit = std::make_unique<CArticRulInit>(this);
}

void CArticRul::NewGlobalArray() { m_globalArray = std::make_unique<GlobalArray>(); }
void CArticRul::NewRulDataEvntArray() { m_rulDataEvntArray = std::make_unique<CArticRulEvntArray>(); }

void CArticRul::DeleteRulSetList()
{
    ++m_changeCount;
    m_rulSetList.reset();
}

void CArticRul::DeleteRulSubList()
{
    ++m_changeCount;
    // The index goes before the list it was built from, so it is not left describing deleted
    // subroutines.
    m_subIndex.Drop();
    m_rulSubList.reset();
}

void CArticRul::DeleteRulInit()
{
    ++m_changeCount;
    for (auto& unit : m_rulInit) unit.reset();
}

// Leaves m_changeCount alone, as do the other methods that work on the globals or the shared
// array: their content changes while rules run and is not part of what the count covers.
void CArticRul::DeleteGlobalArray() { m_globalArray.reset(); }
void CArticRul::DeleteRulDataEvntArray() { m_rulDataEvntArray.reset(); }

void CArticRul::CopyRulSetList(const RulSetList& src)
{
    // This deletes the present list, so src must not be this container's own.
    NewRulSetList();
    for (const CArticRulSet* from : src) {
        if (!from) continue;
        // Adding at the tail keeps the source's order, and with it which of several sets with the
        // same number GetBySetNo finds. The change is already counted by NewRulSetList.
        m_rulSetList->AddTail(CArticRulSet::MakeCopy(this, m_wrk, *from));
    }
}

void CArticRul::CopyRulSubList(const RulSubList& src)
{
    NewRulSubList();
    for (const CArticRulSub* from : src) {
        if (!from) continue;
        // The copy is filled before it is listed, so its number is final when ListSub hands it to
        // the index.
        auto sub = std::make_unique<CArticRulSub>(this, m_wrk);
        *sub = *from;
        ListSub(std::move(sub), false);
    }
}

void CArticRul::CopyGlobalArray(const GlobalArray& src)
{
    NewGlobalArray();
    // The size is taken over first, so every index of the source has a place here. Empty slots are
    // passed over and read as 0.0 through GetGlobal, and each copied cell is a new double,
    // independent of the source's.
    m_globalArray->SetSize(src.GetSize());
    for (int i = 0; i < src.GetSize(); ++i)
        if (const double* cell = src.Get(i)) m_globalArray->Store(i, std::make_unique<double>(*cell));
}

void CArticRul::CopyRulDataEvntArray(const CArticRulEvntArray& src)
{
    NewRulDataEvntArray();
    *m_rulDataEvntArray = src;
}

void CArticRul::DispErrMsg(const qv::ByteString& title, const qv::ByteString& text, const qv::ByteString& function,
                           const qv::ByteString& detail)
{
    // Recorded before the dialog opens, because the dialog call gets only the title and shows the
    // last recorded error.
    CArticErr::Set(text, GetClassName(), function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    if (!detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, GetClassName(), function, "");
}

// ---- getters ----

int CArticRul::GetWrk(CArticWrk** out) const
{
    // A container without working model also gives 1, with null in out, so a caller has to test
    // the pointer and not the status.
    if (out) *out = m_wrk;
    return 1;
}

CArticWrk* CArticRul::GetWrk() const { return m_wrk; }

int CArticRul::GetRul(CArticRul** out) const
{
    if (out) *out = m_rul;
    return 1;
}

CArticRul* CArticRul::GetRul() const { return m_rul; }
CArticRulTimeView* CArticRul::GetTimeInfo() const { return m_timeInfo; }

int CArticRul::GetCEditor(CKPXManager** out) const
{
    if (out) *out = m_editor;
    return 1;
}

CKPXManager* CArticRul::GetCEditor() const { return m_editor; }
std::int32_t CArticRul::GetProcNestFlag() const { return m_procNestFlag; }
std::int32_t CArticRul::GetProcNest() const { return m_procNest; }
std::int32_t CArticRul::GetDirection() const { return m_direction; }
std::uint32_t CArticRul::GetEvntCount() const { return m_evntCount; }

double CArticRul::GetGlobal(std::uint32_t index) const
{
    const double* cell = m_globalArray ? m_globalArray->Get(index) : nullptr;
    return cell ? *cell : 0.0;
}

int CArticRul::GetGlobalArraySize() const { return m_globalArray ? m_globalArray->GetSize() : 0; }

CArticRulDataEvnt* CArticRul::GetRulDataEvnt(std::int64_t index) const
{
    return m_rulDataEvntArray ? m_rulDataEvntArray->Get(index) : nullptr;
}

int CArticRul::GetRulDataEvntAll(EvntList* list) const
{
    // Without array the result is 1, the same as when nothing was appended; here 0 is the status
    // that reports events.
    return m_rulDataEvntArray ? m_rulDataEvntArray->GetAll(list) : 1;
}

int CArticRul::GetTailElmNoRulDataEvnt() const
{
    return m_rulDataEvntArray ? m_rulDataEvntArray->GetTailElmNo() : -1;
}

std::uint32_t CArticRul::GetFreeEvntNo()
{
    if (!m_wrk) return 0x7FFFFFFF;
    // The count keeps numbers apart while the reserved events are not yet in the model. With a
    // free number of 500 and a count of 0, three calls give 500, 501 and 502 as long as the
    // model's own free number stays 500.
    std::uint32_t no = m_wrk->GetFreeEvntNo() + m_evntCount;
    ++m_evntCount;
    return no;
}

CArticRul::RulSetList* CArticRul::GetRulSetList() const
{
    return m_rulSetList ? m_rulSetList->GetElemList() : nullptr;
}

const CArticRul::RulSubList* CArticRul::GetRulSubList() const
{
    return m_rulSubList ? m_rulSubList->GetElemList() : nullptr;
}

int CArticRul::GetRulDataEvntArray(CArticRulEvntArray** out) const
{
    if (out) *out = m_rulDataEvntArray.get();
    return 1;
}

// ---- setters ----

void CArticRul::SetWrk(CArticWrk* wrk)
{
    // Sets and subroutines receive the model when they are copied, and this call does not visit
    // those already listed. To build copies over a new model, set it before CopyScript.
    ++m_changeCount;
    m_wrk = wrk;
}
void CArticRul::SetRul(CArticRul* master)
{
    ++m_changeCount;
    m_rul = master;
}
// The time info, the editor and the event count are not counted as changes, unlike the working
// model, the master and the loop settings.
void CArticRul::SetTimeInfo(CArticRulTimeView* info) { m_timeInfo = info; }
void CArticRul::SetCEditor(CKPXManager* editor) { m_editor = editor; }
void CArticRul::SetProcNestFlag(std::int32_t flag)
{
    ++m_changeCount;
    m_procNestFlag = flag;
}
void CArticRul::SetProcNest(std::int32_t nest)
{
    ++m_changeCount;
    m_procNest = nest;
}
void CArticRul::SetDirection(std::int32_t direction)
{
    ++m_changeCount;
    m_direction = direction;
}
void CArticRul::SetEvntCount(std::uint32_t count) { m_evntCount = count; }

int CArticRul::SetGlobal(std::uint32_t index, double value)
{
    // The limit is tested before the table grows, so a huge index cannot make it allocate. 100000
    // is still accepted, 100001 is refused.
    if (!m_globalArray || index > kMaxGlobal) return 0;
    // The old size is kept because Grow changes it. With 3 cells, setting index 5 fills the new
    // cells from 3 on with 0.0, and then cell 5 gets the value, so 3 and 4 read as 0.0.
    const int size = m_globalArray->GetSize();
    if (!m_globalArray->Grow(index)) return 0;
    for (int i = size; i < m_globalArray->GetSize(); ++i) m_globalArray->Store(i, std::make_unique<double>(0.0));
    // The loop above covers only new cells. A slot within the old size can still be empty, for
    // example after CopyGlobalArray took over a table with gaps.
    if (!m_globalArray->Get(index)) m_globalArray->Store(index, std::make_unique<double>(0.0));
    *m_globalArray->Get(index) = value;
    return 1;
}

int CArticRul::SetRulDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt)
{
    return m_rulDataEvntArray ? m_rulDataEvntArray->Set(index, evnt) : 0;
}

int CArticRul::SetRulDataEvnt(std::uint32_t index, const CArticRulDataEvnt* data)
{
    return m_rulDataEvntArray ? m_rulDataEvntArray->Set(index, data) : 0;
}

void CArticRul::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRul::GetClassName() const { return GetRuntimeClassName(); }

// ---- clearing ----

void CArticRul::Clear()
{
    // The settings are assigned without counting, as the Clear calls below raise m_changeCount.
    // The links to the model, the master, the time info and the editor stay, so the container can
    // be filled again.
    m_procNestFlag = 0;
    m_procNest = 0;
    m_direction = 0;
    m_evntCount = 0;
    ClearRulInit();
    ClearRulSetList();
    ClearRulSubList();
    ClearGlobalArray();
    ClearRulDataEvntArray();
}

void CArticRul::ClearRulSetList()
{
    ++m_changeCount;
    // The list object stays, so sets can be added again at once. After DeleteRulSetList, by
    // contrast, AddHead and AddTail have no list and the set given to them is deleted.
    if (m_rulSetList) m_rulSetList->Clear();
}

void CArticRul::ClearRulSubList()
{
    ++m_changeCount;
    // Dropped before the subroutines are deleted, so no lookup can start from entries of the
    // emptied list.
    m_subIndex.Drop();
    if (m_rulSubList) m_rulSubList->Clear();
}

void CArticRul::ClearRulInit()
{
    ++m_changeCount;
    for (auto& unit : m_rulInit)
        if (unit) unit->Clear();
}

void CArticRul::ClearGlobalArray()
{
    if (m_globalArray) m_globalArray->Clear();
}

void CArticRul::ClearRulDataEvntArray()
{
    if (m_rulDataEvntArray) m_rulDataEvntArray->Clear();
}

// ---- the shared event array ----

#define QV_SHARED(call) return m_rulDataEvntArray ? m_rulDataEvntArray->call : 0

// QV_SHARED expands to the whole return statement, so each body consists of the macro alone and
// the array's own result is passed back unchanged.
int CArticRul::ClearDupRulDataEvntArray() { QV_SHARED(ClearDup()); }
int CArticRul::ClearExvRulDataEvntArray(const EvntList* list) { QV_SHARED(ClearExv(list)); }
int CArticRul::SortFwdKeyRulDataEvntArray() { QV_SHARED(SortFwdKey()); }
int CArticRul::SortRvsKeyRulDataEvntArray() { QV_SHARED(SortRvsKey()); }
int CArticRul::SortFwdTimeRulDataEvntArray(EntryList* list) { QV_SHARED(SortFwdTime(list)); }
int CArticRul::SortFwdTimeRulDataEvntArray() { QV_SHARED(SortFwdTime()); }
int CArticRul::SortRvsTimeRulDataEvntArray() { QV_SHARED(SortRvsTime()); }
int CArticRul::SortFwdNoRulDataEvntArray() { QV_SHARED(SortFwdNo()); }
int CArticRul::SortRvsNoRulDataEvntArray() { QV_SHARED(SortRvsNo()); }
int CArticRul::SortFwdDurRulDataEvntArray() { QV_SHARED(SortFwdDur()); }
int CArticRul::SortRvsDurRulDataEvntArray() { QV_SHARED(SortRvsDur()); }
int CArticRul::SortFwdOffRulDataEvntArray() { QV_SHARED(SortFwdOff()); }
int CArticRul::SortRvsOffRulDataEvntArray() { QV_SHARED(SortRvsOff()); }
int CArticRul::SortFwdGenRulDataEvntArray() { QV_SHARED(SortFwdGen()); }
int CArticRul::SortRvsGenRulDataEvntArray() { QV_SHARED(SortRvsGen()); }
int CArticRul::SortFwdNoteInfoRulDataEvntArray(int k) { QV_SHARED(SortFwdNoteInfo(k)); }
int CArticRul::SortRvsNoteInfoRulDataEvntArray(int k) { QV_SHARED(SortRvsNoteInfo(k)); }
int CArticRul::RmvTimeCmpRulDataEvntArray(std::uint32_t a) { QV_SHARED(RmvTimeCmp(a)); }
int CArticRul::RmvAttriRulDataEvntArray(int type, int value) { QV_SHARED(RmvAttri(type, value)); }
int CArticRul::GapTimeRulDataEvntArray(std::uint32_t a) { QV_SHARED(GapTime(a)); }
int CArticRul::IntervalTimeRulDataEvntArray(std::uint32_t a) { QV_SHARED(IntervalTime(a)); }
int CArticRul::IntervalKeyRulDataEvntArray(std::uint8_t a) { QV_SHARED(IntervalKey(a)); }

#undef QV_SHARED

// Expands to two statements and uses the method's own parameter out, so it fits only as a complete
// method body; behind an if, only the first statement would depend on the condition. Clearing out
// first leaves it null when there is no array.
#define QV_SEARCH(call)                          \
    if (out) *out = nullptr;                     \
    return m_rulDataEvntArray ? m_rulDataEvntArray->call : 1

int CArticRul::SearchFwdKeyRulDataEvntArray(std::uint8_t key, CArticWrkEvnt** out) { QV_SEARCH(SearchFwdKey(key, out)); }
int CArticRul::SearchRvsKeyRulDataEvntArray(std::uint8_t key, CArticWrkEvnt** out) { QV_SEARCH(SearchRvsKey(key, out)); }
int CArticRul::SearchFwdTimeRulDataEvntArray(std::uint32_t time, CArticWrkEvnt** out) { QV_SEARCH(SearchFwdTime(time, out)); }
int CArticRul::SearchRvsTimeRulDataEvntArray(std::uint32_t time, CArticWrkEvnt** out) { QV_SEARCH(SearchRvsTime(time, out)); }
int CArticRul::SearchFwdGenRulDataEvntArray(std::uint8_t gen, CArticWrkEvnt** out) { QV_SEARCH(SearchFwdGen(gen, out)); }
int CArticRul::SearchRvsGenRulDataEvntArray(std::uint8_t gen, CArticWrkEvnt** out) { QV_SEARCH(SearchRvsGen(gen, out)); }

#undef QV_SEARCH

// ---- rule sets ----

int CArticRul::RemoveRulSetNo(std::int32_t setNo)
{
    ++m_changeCount;
    if (!m_rulSetList) return 1;
    if (CArticRulSet* set = GetBySetNo(setNo)) {
        // Remove takes the set out of the list but does not delete it, so that follows, once the
        // position has been read from the set. Only the first match goes: with two sets numbered
        // 4, the second stays and is found by the next lookup.
        m_rulSetList->Remove(set->GetListPos());
        delete set;
    }
    return 0;
}

int CArticRul::GetCount() const { return m_rulSetList ? m_rulSetList->GetCount() : 0; }
qv::Position CArticRul::GetHeadPos() const { return m_rulSetList ? m_rulSetList->GetHeadPos() : nullptr; }
qv::Position CArticRul::GetTailPos() const { return m_rulSetList ? m_rulSetList->GetTailPos() : nullptr; }
qv::Position CArticRul::GetPos(int index) const { return m_rulSetList ? m_rulSetList->GetPos(index) : nullptr; }

// The status says whether an element was there, not whether the walk goes on; pos tells that. It
// moves on even when out is null.
int CArticRul::GetNext(qv::Position& pos, CArticRulSet** out) const { return Out(GetNext(pos), out); }

CArticRulSet* CArticRul::GetNext(qv::Position& pos) const
{
    return m_rulSetList ? m_rulSetList->GetNext(pos) : EndWalk(pos);
}

int CArticRul::GetPrev(qv::Position& pos, CArticRulSet** out) const { return Out(GetPrev(pos), out); }

CArticRulSet* CArticRul::GetPrev(qv::Position& pos) const
{
    return m_rulSetList ? m_rulSetList->GetPrev(pos) : EndWalk(pos);
}

int CArticRul::Get(int index, CArticRulSet** out) const { return Out(Get(index), out); }

int CArticRul::Get(qv::Position pos, CArticRulSet** out) const { return Out(Get(pos), out); }

CArticRulSet* CArticRul::Get(int index) const { return Get(GetPos(index)); }

CArticRulSet* CArticRul::Get(qv::Position pos) const
{
    return m_rulSetList ? m_rulSetList->Get(pos) : nullptr;
}

int CArticRul::GetBySetNo(std::int32_t setNo, CArticRulSet** out) const { return Out(GetBySetNo(setNo), out); }

CArticRulSet* CArticRul::GetBySetNo(std::int32_t setNo) const
{
    return m_rulSetList ? m_rulSetList->ByNo(static_cast<std::uint32_t>(setNo)) : nullptr;
}

std::int32_t CArticRul::GetSetNo(int index) const
{
    CArticRulSet* set = Get(index);
    // A set numbered 0 gives the same result as no set, so use Get to tell the two apart.
    return set ? set->GetSetNo() : 0;
}

qv::Position CArticRul::AddHead(std::unique_ptr<CArticRulSet> set)
{
    // Where a number occurs twice, the end chosen decides the lookup. With a set 4 listed, adding
    // another 4 at the head makes GetBySetNo(4) find the new one, while adding it at the tail
    // leaves the old one in front.
    ++m_changeCount;
    return m_rulSetList ? m_rulSetList->AddHead(std::move(set)) : nullptr;
}

qv::Position CArticRul::AddTail(std::unique_ptr<CArticRulSet> set)
{
    ++m_changeCount;
    return m_rulSetList ? m_rulSetList->AddTail(std::move(set)) : nullptr;
}

// ---- subroutines ----

int CArticRul::GetSubCount() const { return m_rulSubList ? m_rulSubList->GetCount() : 0; }
qv::Position CArticRul::GetSubHeadPos() const { return m_rulSubList ? m_rulSubList->GetHeadPos() : nullptr; }
qv::Position CArticRul::GetSubTailPos() const { return m_rulSubList ? m_rulSubList->GetTailPos() : nullptr; }
qv::Position CArticRul::GetSubPos(int index) const { return m_rulSubList ? m_rulSubList->GetPos(index) : nullptr; }

int CArticRul::GetSubNext(qv::Position& pos, CArticRulSub** out) const { return Out(GetSubNext(pos), out); }

CArticRulSub* CArticRul::GetSubNext(qv::Position& pos) const
{
    return m_rulSubList ? m_rulSubList->GetNext(pos) : EndWalk(pos);
}

int CArticRul::GetSubPrev(qv::Position& pos, CArticRulSub** out) const { return Out(GetSubPrev(pos), out); }

CArticRulSub* CArticRul::GetSubPrev(qv::Position& pos) const
{
    return m_rulSubList ? m_rulSubList->GetPrev(pos) : EndWalk(pos);
}

int CArticRul::GetSub(int index, CArticRulSub** out) const { return Out(GetSub(index), out); }

int CArticRul::GetSub(qv::Position pos, CArticRulSub** out) const { return Out(GetSub(pos), out); }

CArticRulSub* CArticRul::GetSub(int index) const { return GetSub(GetSubPos(index)); }

CArticRulSub* CArticRul::GetSub(qv::Position pos) const
{
    return m_rulSubList ? m_rulSubList->Get(pos) : nullptr;
}

int CArticRul::GetBySubNo(std::int32_t subNo, CArticRulSub** out) const { return Out(GetBySubNo(subNo), out); }

CArticRulSub* CArticRul::GetBySubNo(std::int32_t subNo) const
{
    // The list is passed along because the index may have been dropped and then has to be built
    // from it. This const method can therefore write to m_subIndex, so const does not mean that
    // several threads may call it at once.
    return m_subIndex.Find(GetRulSubList(), subNo);
}

std::int32_t CArticRul::GetSubNo(int index) const
{
    CArticRulSub* sub = GetSub(index);
    return sub ? sub->GetSubNo() : 0;
}

qv::Position CArticRul::AddSubHead(std::unique_ptr<CArticRulSub> sub)
{
    // Counted here because ListSub does not count; CopyRulSubList calls ListSub directly, having
    // already counted the change through NewRulSubList.
    ++m_changeCount;
    return ListSub(std::move(sub), true);
}

qv::Position CArticRul::AddSubTail(std::unique_ptr<CArticRulSub> sub)
{
    ++m_changeCount;
    return ListSub(std::move(sub), false);
}

qv::Position CArticRul::ListSub(std::unique_ptr<CArticRulSub> sub, bool atHead)
{
    if (!m_rulSubList || !sub) return nullptr;
    // Kept because sub is empty after the move, while the steps below still need the subroutine.
    CArticRulSub* raw = sub.get();
    const qv::Position pos = atHead ? m_rulSubList->AddHead(std::move(sub)) : m_rulSubList->AddTail(std::move(sub));
    // Without a position the subroutine was not listed and may already be deleted, so raw must not
    // be touched.
    if (!pos) return nullptr;
    // The link back lets the subroutine report a new number through SubNoChanged.
    raw->m_holder = this;
    // The index is told which end was used, because a subroutine added at the head comes before
    // others of the same number and one added at the tail comes after them.
    m_subIndex.Added(raw, atHead);
    return pos;
}

void CArticRul::SubNoChanged()
{
    ++m_changeCount;
    // The whole index goes, since neither the old nor the new number is known here and the first
    // match can change for both. If a subroutine goes from 3 to 5, a later 3 may become the first
    // 3, and a later 5 is no longer the first 5.
    m_subIndex.Drop();
}

// ---- init units ----

int CArticRul::GetInit(int index, CArticRulInit** out) const { return Out(GetInit(index), out); }

CArticRulInit* CArticRul::GetInit(int index) const
{
    // Tested before the array is read, so a negative or too large index gives null. A valid index
    // also gives null after DeleteRulInit.
    if (index < 0 || index >= kInitCount) return nullptr;
    return m_rulInit[index].get();
}
