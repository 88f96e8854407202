#include "rules/CArticRulInit.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulUtil.h"
#include "work/CArticErr.h"

#include <cstring>

namespace {

const char kHeaderDelims[] = ":+-*/,(){}";
const char kArgDelims[] = ":,(){}";

bool StartsWith(const qv::ByteString& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The C library's atoi over the text after prefix (saturating instead of overflowing).
bool ReadSetting(const qv::ByteString& line, const char* prefix, std::int32_t& out)
{
    if (!StartsWith(line, prefix)) return false;
    out = qv::Numbers::StrToL(line.c_str() + std::strlen(prefix), nullptr, 10);
    return true;
}

// True when the whole text reads as an integer in C notation.
bool ReadWholeLong(const qv::ByteString& s, std::int32_t& value)
{
    if (s.empty()) return false;
    const char* end = nullptr;
    value = qv::Numbers::StrToL(s.c_str(), &end, 0);
    return end == s.c_str() + s.size();
}

// Deletes every entry of an owning pointer list and empties it.
template <class T>
void DeleteAll(qv::PtrList<T>& list)
{
    for (T* item : list) delete item;
    list.RemoveAll();
}

template <class T>
int OutOf(T* item, T** out)
{
    if (out) *out = item;
    return item ? 1 : 0;
}

template <class T>
T* At(const qv::PtrList<T>* list, qv::Position pos)
{
    return list && pos ? list->GetAt(pos) : nullptr;
}

template <class T>
T* Next(const qv::PtrList<T>* list, qv::Position& pos)
{
    return list && pos ? list->GetNext(pos) : nullptr;
}

template <class T>
T* Prev(const qv::PtrList<T>* list, qv::Position& pos)
{
    return list && pos ? list->GetPrev(pos) : nullptr;
}

template <class T>
int IndexOf(const qv::PtrList<T>* list, const T* item)
{
    if (!list || !item) return -1;
    int i = 0;
    for (const T* entry : *list) {
        if (entry == item) return i;
        ++i;
    }
    return -1;
}

template <class T>
qv::Position FindIn(const qv::PtrList<T>* list, const T* item, qv::Position start)
{
    if (!list) return nullptr;
    for (qv::Position p = start ? start : list->GetHeadPosition(); p; p = p->next)
        if (list->GetAt(p) == item) return p;
    return nullptr;
}

enum class Place { kHead, kTail, kAfter, kBefore };

// Hands item over to the owning list at place (at: the node for kAfter / kBefore); setPos, when
// given, tells the item its node. Null without list or item (the item is deleted then).
template <class T>
qv::Position Adopt(qv::PtrList<T>* list, Place place, qv::Position at, std::unique_ptr<T> item,
                   void (T::*setPos)(qv::Position) = nullptr)
{
    if (!list || !item) return nullptr;
    T* raw = item.release();
    qv::Position pos = nullptr;
    switch (place) {
    case Place::kHead: pos = list->AddHead(raw); break;
    case Place::kTail: pos = list->AddTail(raw); break;
    case Place::kAfter: pos = list->InsertAfter(at, raw); break;
    case Place::kBefore: pos = list->InsertBefore(at, raw); break;
    }
    if (setPos) (raw->*setPos)(pos);
    return pos;
}

} // namespace

// ============================================================================================
// CArticRulInitBlk

CArticRulInitBlk::CArticRulInitBlk(CArticRulInitTrk* owner, std::uint32_t blkNo)
    : m_owner(owner), m_blkNo(blkNo), m_evntList(std::make_unique<EvntList>())
{
}

CArticRulInitBlk& CArticRulInitBlk::operator=(const CArticRulInitBlk& src)
{
    if (this == &src) return *this;
    m_name = src.m_name;
    if (src.m_evntList) {
        if (!m_evntList) m_evntList = std::make_unique<EvntList>();
        ClearEvntList();
        CopyEvntList(*src.m_evntList);
    }
    return *this;
}

CArticRulInitBlk::~CArticRulInitBlk() { DeleteEvntList(); }

int CArticRulInitBlk::GetStrList(qv::StringList& out)
{
    if (!m_evntList) return 1;
    out.AddTail(qv::Format("BLK:%u", m_blkNo));
    for (CArticRulExpEvnt* rec : *m_evntList) {
        if (!rec) continue;
        qv::ByteString text = rec->GetExpEvnt();
        if (!text.empty()) out.AddTail(text);
    }
    return 0;
}

int CArticRulInitBlk::GetCount() const { return m_evntList ? m_evntList->GetCount() : 0; }
qv::Position CArticRulInitBlk::GetHeadPos() const { return m_evntList ? m_evntList->GetHeadPosition() : nullptr; }
qv::Position CArticRulInitBlk::GetTailPos() const { return m_evntList ? m_evntList->GetTailPosition() : nullptr; }
qv::Position CArticRulInitBlk::GetPos(int index) const { return m_evntList ? m_evntList->FindIndex(index) : nullptr; }
int CArticRulInitBlk::GetNext(qv::Position& pos, CArticRulExpEvnt** out) const { return OutOf(GetNext(pos), out); }
CArticRulExpEvnt* CArticRulInitBlk::GetNext(qv::Position& pos) const { return Next(m_evntList.get(), pos); }
int CArticRulInitBlk::GetPrev(qv::Position& pos, CArticRulExpEvnt** out) const { return OutOf(GetPrev(pos), out); }
CArticRulExpEvnt* CArticRulInitBlk::GetPrev(qv::Position& pos) const { return Prev(m_evntList.get(), pos); }
int CArticRulInitBlk::Get(std::uint32_t evntNo, CArticRulExpEvnt** out) const { return OutOf(Get(evntNo), out); }
int CArticRulInitBlk::Get(int index, CArticRulExpEvnt** out) const { return OutOf(Get(index), out); }
int CArticRulInitBlk::Get(qv::Position pos, CArticRulExpEvnt** out) const { return OutOf(Get(pos), out); }

CArticRulExpEvnt* CArticRulInitBlk::ByNo(std::uint32_t evntNo) const
{
    if (!m_evntList) return nullptr;
    for (CArticRulExpEvnt* rec : *m_evntList)
        if (rec && rec->GetEvntNo() == evntNo) return rec;
    return nullptr;
}

CArticRulExpEvnt* CArticRulInitBlk::ByIndex(int index) const { return Get(GetPos(index)); }
CArticRulExpEvnt* CArticRulInitBlk::Get(qv::Position pos) const { return At(m_evntList.get(), pos); }

qv::Position CArticRulInitBlk::AddHead(std::unique_ptr<CArticRulExpEvnt> rec)
{
    return Adopt(m_evntList.get(), Place::kHead, nullptr, std::move(rec));
}

qv::Position CArticRulInitBlk::AddTail(std::unique_ptr<CArticRulExpEvnt> rec)
{
    return Adopt(m_evntList.get(), Place::kTail, nullptr, std::move(rec));
}

qv::Position CArticRulInitBlk::InsertAfter(qv::Position pos, std::unique_ptr<CArticRulExpEvnt> rec)
{
    return Adopt(m_evntList.get(), Place::kAfter, pos, std::move(rec));
}

qv::Position CArticRulInitBlk::InsertBefore(qv::Position pos, std::unique_ptr<CArticRulExpEvnt> rec)
{
    return Adopt(m_evntList.get(), Place::kBefore, pos, std::move(rec));
}

qv::Position CArticRulInitBlk::Find(const CArticRulExpEvnt* rec, qv::Position start) const
{
    return FindIn(m_evntList.get(), rec, start);
}

int CArticRulInitBlk::Remove(const CArticRulExpEvnt* rec, qv::Position start)
{
    qv::Position pos = Find(rec, start);
    if (!pos) return 0;
    m_evntList->RemoveAt(pos);
    return 1;
}

void CArticRulInitBlk::Remove(qv::Position pos)
{
    if (m_evntList && pos) m_evntList->RemoveAt(pos);
}

void CArticRulInitBlk::RemoveAll()
{
    if (m_evntList) m_evntList->RemoveAll();
}

int CArticRulInitBlk::GetEvntList(EvntList** out) const
{
    if (out) *out = m_evntList.get();
    return 1;
}

CArticRulInitBlk::EvntList* CArticRulInitBlk::GetEvntList() const { return m_evntList.get(); }

int CArticRulInitBlk::GetOwner(CArticRulInitTrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticRulInitTrk* CArticRulInitBlk::GetOwner() const { return m_owner; }

int CArticRulInitBlk::GetRulInit(CArticRulInit** out) const { return OutOf(GetRulInit(), out); }
CArticRulInit* CArticRulInitBlk::GetRulInit() const { return m_owner ? m_owner->GetOwner() : nullptr; }
std::uint32_t CArticRulInitBlk::GetBlkNo() const { return m_blkNo; }
void CArticRulInitBlk::SetBlkNo(std::uint32_t no) { m_blkNo = no; }

int CArticRulInitBlk::GetBlkName(qv::ByteString* out) const
{
    if (out) *out = m_name;
    return 1;
}

qv::ByteString CArticRulInitBlk::GetBlkName() const { return m_name; }
void CArticRulInitBlk::SetBlkName(const qv::ByteString& name) { m_name = name; }
int CArticRulInitBlk::SetEvntPos() { return 1; }
int CArticRulInitBlk::ResetEvntPos() { return 1; }

int CArticRulInitBlk::GetTrkNoBlkNo(std::uint32_t* trkNo, std::uint32_t* blkNo) const
{
    if (!m_owner) return 1;
    if (trkNo) *trkNo = m_owner->GetTrkNo();
    if (blkNo) *blkNo = m_blkNo;
    return 0;
}

void CArticRulInitBlk::Clear()
{
    m_name.clear();
    ClearEvntList();
}

qv::Position CArticRulInitBlk::GetPosBlk() const { return m_posBlk; }
void CArticRulInitBlk::SetPosBlk(qv::Position pos) { m_posBlk = pos; }

void CArticRulInitBlk::ClearEvntList()
{
    if (m_evntList) DeleteAll(*m_evntList);
}

void CArticRulInitBlk::CopyEvntList(const EvntList& src)
{
    if (!m_evntList) return;
    for (const CArticRulExpEvnt* rec : src) {
        if (!rec) continue;
        auto copy = std::make_unique<CArticRulExpEvnt>(nullptr, rec->GetEvntNo());
        *copy = *rec;
        m_evntList->AddTail(copy.release());
    }
}

void CArticRulInitBlk::DeleteEvntList()
{
    ClearEvntList();
    m_evntList.reset();
}

// ============================================================================================
// CArticRulInitTrk

CArticRulInitTrk::CArticRulInitTrk(CArticRulInit* owner, std::uint32_t trkNo)
    : m_owner(owner), m_trkNo(trkNo), m_blkList(std::make_unique<BlkList>())
{
}

CArticRulInitTrk& CArticRulInitTrk::operator=(const CArticRulInitTrk& src)
{
    if (this == &src) return *this;
    m_name = src.m_name;
    if (src.m_blkList) {
        if (!m_blkList) m_blkList = std::make_unique<BlkList>();
        ClearBlkList();
        CopyBlkList(*src.m_blkList);
    }
    return *this;
}

CArticRulInitTrk::~CArticRulInitTrk() { DeleteBlkList(); }

int CArticRulInitTrk::GetStrList(qv::StringList& out)
{
    if (!m_blkList) return 1;
    out.AddTail(qv::Format("TRK:%u", m_trkNo));
    int result = 0;
    for (CArticRulInitBlk* blk : *m_blkList) {
        if (!blk) continue;
        int r = blk->GetStrList(out);
        if (r && !result) result = r;
    }
    return result;
}

int CArticRulInitTrk::GetCount() const { return m_blkList ? m_blkList->GetCount() : 0; }
qv::Position CArticRulInitTrk::GetHeadPos() const { return m_blkList ? m_blkList->GetHeadPosition() : nullptr; }
qv::Position CArticRulInitTrk::GetTailPos() const { return m_blkList ? m_blkList->GetTailPosition() : nullptr; }
qv::Position CArticRulInitTrk::GetPos(int index) const { return m_blkList ? m_blkList->FindIndex(index) : nullptr; }
int CArticRulInitTrk::GetNext(qv::Position& pos, CArticRulInitBlk** out) const { return OutOf(GetNext(pos), out); }
CArticRulInitBlk* CArticRulInitTrk::GetNext(qv::Position& pos) const { return Next(m_blkList.get(), pos); }
int CArticRulInitTrk::GetPrev(qv::Position& pos, CArticRulInitBlk** out) const { return OutOf(GetPrev(pos), out); }
CArticRulInitBlk* CArticRulInitTrk::GetPrev(qv::Position& pos) const { return Prev(m_blkList.get(), pos); }
int CArticRulInitTrk::Get(std::uint32_t blkNo, CArticRulInitBlk** out) const { return OutOf(Get(blkNo), out); }
int CArticRulInitTrk::Get(int index, CArticRulInitBlk** out) const { return OutOf(Get(index), out); }
int CArticRulInitTrk::Get(qv::Position pos, CArticRulInitBlk** out) const { return OutOf(Get(pos), out); }

CArticRulInitBlk* CArticRulInitTrk::ByNo(std::uint32_t blkNo) const
{
    if (!m_blkList) return nullptr;
    for (CArticRulInitBlk* blk : *m_blkList)
        if (blk && blk->GetBlkNo() == blkNo) return blk;
    return nullptr;
}

CArticRulInitBlk* CArticRulInitTrk::ByIndex(int index) const { return Get(GetPos(index)); }
CArticRulInitBlk* CArticRulInitTrk::Get(qv::Position pos) const { return At(m_blkList.get(), pos); }
int CArticRulInitTrk::GetIndex(const CArticRulInitBlk* blk) const { return IndexOf(m_blkList.get(), blk); }

qv::Position CArticRulInitTrk::AddHead(std::unique_ptr<CArticRulInitBlk> blk)
{
    return Adopt(m_blkList.get(), Place::kHead, nullptr, std::move(blk), &CArticRulInitBlk::SetPosBlk);
}

qv::Position CArticRulInitTrk::AddTail(std::unique_ptr<CArticRulInitBlk> blk)
{
    return Adopt(m_blkList.get(), Place::kTail, nullptr, std::move(blk), &CArticRulInitBlk::SetPosBlk);
}

qv::Position CArticRulInitTrk::InsertAfter(qv::Position at, std::unique_ptr<CArticRulInitBlk> blk)
{
    return Adopt(m_blkList.get(), Place::kAfter, at, std::move(blk), &CArticRulInitBlk::SetPosBlk);
}

qv::Position CArticRulInitTrk::InsertBefore(qv::Position at, std::unique_ptr<CArticRulInitBlk> blk)
{
    return Adopt(m_blkList.get(), Place::kBefore, at, std::move(blk), &CArticRulInitBlk::SetPosBlk);
}

qv::Position CArticRulInitTrk::Find(const CArticRulInitBlk* blk, qv::Position start) const
{
    return FindIn(m_blkList.get(), blk, start);
}

int CArticRulInitTrk::Remove(const CArticRulInitBlk* blk, qv::Position start)
{
    qv::Position pos = Find(blk, start);
    if (!pos) return 0;
    m_blkList->RemoveAt(pos);
    return 1;
}

void CArticRulInitTrk::Remove(qv::Position pos)
{
    if (m_blkList && pos) m_blkList->RemoveAt(pos);
}

void CArticRulInitTrk::RemoveAll()
{
    if (m_blkList) m_blkList->RemoveAll();
}

int CArticRulInitTrk::GetBlkList(BlkList** out) const
{
    if (out) *out = m_blkList.get();
    return 1;
}

CArticRulInitTrk::BlkList* CArticRulInitTrk::GetBlkList() const { return m_blkList.get(); }

int CArticRulInitTrk::GetOwner(CArticRulInit** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticRulInit* CArticRulInitTrk::GetOwner() const { return m_owner; }
std::uint32_t CArticRulInitTrk::GetTrkNo() const { return m_trkNo; }
void CArticRulInitTrk::SetTrkNo(std::uint32_t no) { m_trkNo = no; }

int CArticRulInitTrk::GetTrkName(qv::ByteString* out) const
{
    if (out) *out = m_name;
    return 1;
}

qv::ByteString CArticRulInitTrk::GetTrkName() const { return m_name; }
void CArticRulInitTrk::SetTrkName(const qv::ByteString& name) { m_name = name; }

void CArticRulInitTrk::Clear()
{
    m_name.clear();
    ClearBlkList();
}

qv::Position CArticRulInitTrk::GetPosTrk() const { return m_posTrk; }
void CArticRulInitTrk::SetPosTrk(qv::Position pos) { m_posTrk = pos; }

void CArticRulInitTrk::ClearBlkList()
{
    if (m_blkList) DeleteAll(*m_blkList);
}

void CArticRulInitTrk::CopyBlkList(const BlkList& src)
{
    if (!m_blkList) return;
    for (const CArticRulInitBlk* blk : src) {
        if (!blk) continue;
        auto copy = std::make_unique<CArticRulInitBlk>(this, blk->GetBlkNo());
        *copy = *blk;
        AddTail(std::move(copy));
    }
}

void CArticRulInitTrk::DeleteBlkList()
{
    ClearBlkList();
    m_blkList.reset();
}

// ============================================================================================
// CArticRulInit

CArticRulInit::CArticRulInit(CArticRul* owner) : m_owner(owner), m_trkList(std::make_unique<TrkList>()) {}

CArticRulInit& CArticRulInit::operator=(const CArticRulInit& src)
{
    if (this == &src) return *this;
    Clear();
    m_procNestFlag = src.m_procNestFlag;
    m_procNest = src.m_procNest;
    m_direction = src.m_direction;
    if (src.m_trkList) {
        if (!m_trkList) m_trkList = std::make_unique<TrkList>();
        CopyTrkList(*src.m_trkList);
    }
    return *this;
}

CArticRulInit::~CArticRulInit() { DeleteTrkList(); }

void CArticRulInit::DispLoadErrMsg(const qv::ByteString& function, const qv::ByteString& line, int result)
{
    if (result == 0) return;
    DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadErrLineMsg, function,
               qv::ByteString(qv::txt::kRulInitLineLabel) + line);
}

void CArticRulInit::DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                               const qv::ByteString& function, const qv::ByteString& detail)
{
    CArticErr::Set(text, GetClassName(), function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    if (!detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, GetClassName(), function, "");
}

std::uint8_t CArticRulInit::GetErrKind() const { return m_errKind; }
void CArticRulInit::SetErrKind(std::uint8_t kind) { m_errKind = kind; }

int CArticRulInit::GetCount() const { return m_trkList ? m_trkList->GetCount() : 0; }
qv::Position CArticRulInit::GetHeadPos() const { return m_trkList ? m_trkList->GetHeadPosition() : nullptr; }
qv::Position CArticRulInit::GetTailPos() const { return m_trkList ? m_trkList->GetTailPosition() : nullptr; }
qv::Position CArticRulInit::GetPos(int index) const { return m_trkList ? m_trkList->FindIndex(index) : nullptr; }
int CArticRulInit::GetNext(qv::Position& pos, CArticRulInitTrk** out) const { return OutOf(GetNext(pos), out); }
CArticRulInitTrk* CArticRulInit::GetNext(qv::Position& pos) const { return Next(m_trkList.get(), pos); }
int CArticRulInit::GetPrev(qv::Position& pos, CArticRulInitTrk** out) const { return OutOf(GetPrev(pos), out); }
CArticRulInitTrk* CArticRulInit::GetPrev(qv::Position& pos) const { return Prev(m_trkList.get(), pos); }
int CArticRulInit::Get(std::uint32_t trkNo, CArticRulInitTrk** out) const { return OutOf(Get(trkNo), out); }
int CArticRulInit::Get(int index, CArticRulInitTrk** out) const { return OutOf(Get(index), out); }
int CArticRulInit::Get(qv::Position pos, CArticRulInitTrk** out) const { return OutOf(Get(pos), out); }

CArticRulInitTrk* CArticRulInit::ByNo(std::uint32_t trkNo) const
{
    if (!m_trkList) return nullptr;
    for (CArticRulInitTrk* trk : *m_trkList)
        if (trk && trk->GetTrkNo() == trkNo) return trk;
    return nullptr;
}

CArticRulInitTrk* CArticRulInit::ByIndex(int index) const { return Get(GetPos(index)); }
CArticRulInitTrk* CArticRulInit::Get(qv::Position pos) const { return At(m_trkList.get(), pos); }

std::uint32_t CArticRulInit::GetTrkNo(int index) const
{
    CArticRulInitTrk* trk = Get(index);
    return trk ? trk->GetTrkNo() : 0;
}

std::uint32_t CArticRulInit::GetBlkNo(int trkIndex, int blkIndex) const
{
    CArticRulInitTrk* trk = Get(trkIndex);
    CArticRulInitBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkNo() : 0;
}

int CArticRulInit::GetIndex(const CArticRulInitTrk* trk) const { return IndexOf(m_trkList.get(), trk); }

qv::Position CArticRulInit::AddHead(std::unique_ptr<CArticRulInitTrk> trk)
{
    return Adopt(m_trkList.get(), Place::kHead, nullptr, std::move(trk), &CArticRulInitTrk::SetPosTrk);
}

qv::Position CArticRulInit::AddTail(std::unique_ptr<CArticRulInitTrk> trk)
{
    return Adopt(m_trkList.get(), Place::kTail, nullptr, std::move(trk), &CArticRulInitTrk::SetPosTrk);
}

qv::Position CArticRulInit::InsertAfter(qv::Position at, std::unique_ptr<CArticRulInitTrk> trk)
{
    return Adopt(m_trkList.get(), Place::kAfter, at, std::move(trk), &CArticRulInitTrk::SetPosTrk);
}

qv::Position CArticRulInit::InsertBefore(qv::Position at, std::unique_ptr<CArticRulInitTrk> trk)
{
    return Adopt(m_trkList.get(), Place::kBefore, at, std::move(trk), &CArticRulInitTrk::SetPosTrk);
}

qv::Position CArticRulInit::Find(const CArticRulInitTrk* trk, qv::Position start) const
{
    return FindIn(m_trkList.get(), trk, start);
}

int CArticRulInit::Remove(const CArticRulInitTrk* trk, qv::Position start)
{
    qv::Position pos = Find(trk, start);
    if (!pos) return 0;
    m_trkList->RemoveAt(pos);
    return 1;
}

void CArticRulInit::Remove(qv::Position pos)
{
    if (m_trkList && pos) m_trkList->RemoveAt(pos);
}

void CArticRulInit::RemoveAll()
{
    if (m_trkList) m_trkList->RemoveAll();
}

std::uint32_t CArticRulInit::GetInitNo() const { return m_initNo; }
std::int32_t CArticRulInit::GetProcNestFlag() const { return m_procNestFlag; }
std::int32_t CArticRulInit::GetProcNest() const { return m_procNest; }
std::int32_t CArticRulInit::GetDirection() const { return m_direction; }
std::int32_t CArticRulInit::GetPbProc() const { return m_pbProc; }
std::int32_t CArticRulInit::GetTgMode() const { return m_tgMode; }
std::int32_t CArticRulInit::GetInstNum() const { return m_instNum; }
void CArticRulInit::SetInitNo(std::uint32_t no) { m_initNo = no; }
void CArticRulInit::SetProcNestFlag(std::int32_t flag) { m_procNestFlag = flag; }
void CArticRulInit::SetProcNest(std::int32_t nest) { m_procNest = nest; }
void CArticRulInit::SetDirection(std::int32_t direction) { m_direction = direction; }

void CArticRulInit::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRulInit::GetClassName() const { return GetRuntimeClassName(); }

void CArticRulInit::Clear()
{
    m_errKind = 0;
    m_procNestFlag = 0;
    m_procNest = 0;
    m_direction = 0;
    ClearTrkList();
}

int CArticRulInit::GetExpEvnt(qv::StringList&) { return 1; }

int CArticRulInit::GetTrkList(TrkList** out) const
{
    if (out) *out = m_trkList.get();
    return 1;
}

CArticRulInit::TrkList* CArticRulInit::GetTrkList() const { return m_trkList.get(); }

void CArticRulInit::ClearTrkList()
{
    if (m_trkList) DeleteAll(*m_trkList);
}

void CArticRulInit::CopyTrkList(const TrkList& src)
{
    if (!m_trkList) return;
    for (const CArticRulInitTrk* trk : src) {
        if (!trk) continue;
        auto copy = std::make_unique<CArticRulInitTrk>(this, trk->GetTrkNo());
        *copy = *trk;
        AddTail(std::move(copy));
    }
}

void CArticRulInit::DeleteTrkList()
{
    ClearTrkList();
    m_trkList.reset();
}

// ---- reading ----

int CArticRulInit::Load(const qv::StringList& lines)
{
    Clear();
    if (lines.IsEmpty()) return 1;
    std::uint32_t trkNo = kNone;
    std::uint32_t blkNo = kNone;
    int result = 0;
    for (const qv::ByteString& written : lines) {
        CExString line(written);
        line.RemoveBlankOutsideQuote();
        ReadSetting(line, ";##PbProc:", m_pbProc);
        ReadSetting(line, ";##TgMode:", m_tgMode);
        ReadSetting(line, ";##InstNum:", m_instNum);
        line.CutComment();
        if (line.empty()) continue;
        int r = LoadLine1(line, trkNo, blkNo);
        DispLoadErrMsg("Load", written, r);
        if (r) result = r;
    }
    return result;
}

int CArticRulInit::LoadLine1(CExString& line, std::uint32_t& trkNo, std::uint32_t& blkNo)
{
    if (line.empty()) return 1;
    CExString rest;
    CExString token = line.GetToken(rest, kHeaderDelims);
    if (!token.empty() && token[0] == ';') return 0;
    if (token.empty() || token[0] != '#') return 1;
    CExString header = token.substr(1);
    CExString keyword;
    int number = -1;
    if (int r = CheckHeader(header, keyword, number)) return r;

    if (keyword == "init") {
        if (number == 1 || number == 2)
            m_initNo = static_cast<std::uint32_t>(number);
        else if (number == -1)
            m_initNo = 2;
        else
            return 1;
        return 0;
    }
    if (keyword == "procNest") return MakeProcNest(rest);
    // Sections and records need their number.
    if (number < 0) return 1;
    const auto no = static_cast<std::uint32_t>(number);
    if (keyword == "trk") {
        int r = MakeInitTrk(no);
        if (r == 0) trkNo = no;
        return r;
    }
    if (keyword == "blk") {
        int r = MakeInitBlk(trkNo, no);
        if (r == 0) blkNo = no;
        return r;
    }
    if (keyword == "exp") return MakeExpEvnt(trkNo, blkNo, no, rest);
    return 1;
}

int CArticRulInit::CheckHeader(CExString& header, CExString& keyword, int& number)
{
    keyword.clear();
    number = -1;
    if (header == "init" || header == "procNest") {
        keyword = header;
        return 0;
    }
    CExString name, member, text;
    int memberNo = -1, cls = 0;
    double value = 0.0;
    if (int r = CArticRulUtil::DivParam(header, name, number, member, memberNo, value, text, cls)) return r;
    if (!member.empty()) return 1;
    if (name != "init" && name != "trk" && name != "blk" && name != "exp") return 1;
    keyword = name;
    return 0;
}

int CArticRulInit::MakeProcNest(CExString& rest)
{
    m_procNestFlag = 1;
    if (rest.empty()) return 0;
    CExString value = rest.GetToken(rest, kHeaderDelims);
    if (value == "0")
        m_procNest = 0;
    else if (value == "1")
        m_procNest = 1;
    else
        return 1;
    if (rest.empty()) return 0;
    CExString dir = rest.GetToken(rest, kHeaderDelims);
    if (dir == "dir0")
        m_direction = 0;
    else if (dir == "dir1")
        m_direction = 1;
    else
        return 1;
    return 0;
}

int CArticRulInit::MakeInitTrk(std::uint32_t trkNo)
{
    if (trkNo == kNone || !m_trkList) return 1;
    if (Get(trkNo)) return 0;
    return AddTail(std::make_unique<CArticRulInitTrk>(this, trkNo)) ? 0 : 1;
}

int CArticRulInit::MakeInitBlk(std::uint32_t trkNo, std::uint32_t blkNo)
{
    if (trkNo == kNone || blkNo == kNone) return 1;
    CArticRulInitTrk* trk = Get(trkNo);
    if (!trk) return 1;
    if (trk->Get(blkNo)) return 0;
    return trk->AddTail(std::make_unique<CArticRulInitBlk>(trk, blkNo)) ? 0 : 1;
}

int CArticRulInit::MakeExpEvnt(std::uint32_t trkNo, std::uint32_t blkNo, std::uint32_t evntNo, CExString& rest)
{
    if (trkNo == kNone || blkNo == kNone) return 1;
    CArticRulInitTrk* trk = Get(trkNo);
    CArticRulInitBlk* blk = trk ? trk->Get(blkNo) : nullptr;
    if (!blk || blk->Get(evntNo)) return 1;
    CExString check(rest);
    if (int r = CheckExpFunc(check)) return r;
    return MakeExpFunc(rest, evntNo, blk);
}

int CArticRulInit::CheckExpFunc(CExString& text)
{
    if (text.empty()) return 1;
    CExString name = text.GetToken(text, kHeaderDelims);
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    if (int r = rul::GetExpArgmentInfo(name, &count, masks)) return r;
    return CheckExpArgument(text, count, masks);
}

int CArticRulInit::CheckExpArgument(CExString& text, int count, const int* masks)
{
    int pos = 0;
    while (!text.empty()) {
        const std::size_t before = text.size();
        CExString token = text.GetTokenMB(text, kArgDelims);
        if (token.empty()) {
            if (text.size() >= before) break;
            continue;
        }
        if (!text.empty() && text[0] == '{') {
            std::int32_t groupCount = 0;
            if (!ReadWholeLong(token, groupCount)) return 1;
            // Only an empty group closes here; a member inside a group has no event to name.
            if (text.compare(0, 2, "{}") != 0) return 1;
            text.erase(0, 2);
            if (groupCount != 0 || pos >= count || !(masks[pos] & rul::kArgEvntGroup)) return 1;
            ++pos;
            continue;
        }
        CExString name, member, str;
        int number = -1, memberNo = -1, cls = 0, type = 0;
        double value = 0.0;
        if (int r = CArticRulUtil::DivParam(token, name, number, member, memberNo, value, str, cls)) return r;
        if (int r = CArticRulUtil::GetArgType(nullptr, name, number, member, memberNo, value, str, cls, 0, type))
            return r;
        if (pos < count) {
            // Only constants have a type here; anything else names what an init unit lacks.
            if (type == 0 || !rul::ArgFits(type, masks[pos])) return 1;
            ++pos;
        }
    }
    return pos == count ? 0 : 1;
}

int CArticRulInit::MakeExpFunc(CExString& text, std::uint32_t evntNo, CArticRulInitBlk* blk)
{
    if (!blk || text.empty()) return 1;
    CExString name = text.GetToken(text, kHeaderDelims);
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    if (rul::GetExpArgmentInfo(name, &count, masks) != 0) return 1;
    auto list = std::make_unique<CArticRulElmList>();
    if (MakeExpArgument(text, list.get()) != 0) return 1;
    auto rec = std::make_unique<CArticRulExpEvnt>(nullptr, evntNo);
    rec->SetExpEvntName(name);
    rec->SetRulElmList(std::move(list));
    return blk->AddTail(std::move(rec)) ? 0 : 1;
}

int CArticRulInit::MakeExpArgument(CExString& text, CArticRulElmList* list)
{
    if (!list) return 1;
    while (!text.empty()) {
        const std::size_t before = text.size();
        CExString token = text.GetTokenMB(text, kArgDelims);
        if (token.empty()) {
            if (text.size() >= before) break;
            continue;
        }
        auto elm = std::make_unique<CArticRulElm>();
        if (!text.empty() && text[0] == '{') {
            if (text.compare(0, 2, "{}") != 0) return 1;
            text.erase(0, 2);
            elm->SetRulElmList(std::make_unique<CArticRulElmList>());
        } else {
            CExString name, member, str;
            int number = -1, memberNo = -1, cls = 0;
            double value = 0.0;
            if (CArticRulUtil::DivParam(token, name, number, member, memberNo, value, str, cls) != 0) return 1;
            if (cls != rul::kClassPlain || !name.empty() || !member.empty()) return 1;
            if (str.empty())
                elm->SetData(value);
            else
                elm->SetStrData(str);
        }
        list->AddTail(elm.release());
    }
    return 0;
}
