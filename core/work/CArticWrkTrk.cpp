#include "work/CArticWrkTrk.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <new>

namespace {
constexpr std::uint32_t kMaxBlk = 32;
constexpr std::uint32_t kNoChannelA = 0xFFFFFFFEu;
constexpr std::uint32_t kNoChannelB = 0xFFFFFFFFu;
constexpr std::uint32_t kNoPort = 0xFFFFFFFFu;
} // namespace

CArticWrkTrk::CArticWrkTrk(CArticWrk* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
    : m_owner(owner),
      m_blkList(std::make_unique<BlkList>()),
      m_trkNo(trkNo),
      m_origTrkNo(trkNo),
      m_ch(ch),
      m_origCh(ch),
      m_port(port),
      m_origPort(port),
      m_midiTrkNo(trkNo)
{
}

CArticWrkTrk::~CArticWrkTrk()
{
    DeleteBlkList();
}

CArticWrkTrk& CArticWrkTrk::operator=(const CArticWrkTrk& src)
{
    CopyTrk(src, CopyKind::Plain, 0);
    return *this;
}

int CArticWrkTrk::CopyTrkByNewEvntNo(CArticWrkTrk* src, int link)
{
    if (!src) return 1;
    CopyTrk(*src, CopyKind::NewEvntNo, link);
    return 0;
}

void CArticWrkTrk::CopyForCore(const CArticWrkTrk& src)
{
    CopyTrk(src, CopyKind::ForCore, 0);
}

void CArticWrkTrk::CopyTrk(const CArticWrkTrk& src, CopyKind kind, int link)
{
    if (this == &src) return;
    m_trkName = src.m_trkName;
    m_ch = src.m_ch;
    m_origCh = src.m_origCh;
    m_port = src.m_port;
    m_origPort = src.m_origPort;
    m_selTrk = src.m_selTrk;
    m_trkAttr = src.m_trkAttr;
    m_orgTrkID = src.m_orgTrkID;
    m_orgBlkID = src.m_orgBlkID;
    Clear();
    switch (kind) {
    case CopyKind::Plain: CopyBlkList(src); break;
    case CopyKind::NewEvntNo: CopyBlkListByNewEvntNo(const_cast<CArticWrkTrk*>(&src), link); break;
    case CopyKind::ForCore: CopyBlkListForCore(src); break;
    }
    m_selTrk = src.m_selTrk;
    m_seqTrkNo = src.m_seqTrkNo;
}

void CArticWrkTrk::CopyBlocks(const CArticWrkTrk& src, CopyKind kind, int link)
{
    if (!m_blkList || !src.m_blkList) return;
    for (CArticWrkBlk* s : *src.m_blkList) {
        if (!s) continue;
        auto* blk = new (std::nothrow) CArticWrkBlk(this, s->GetBlkNo());
        if (!blk) continue;
        // Appended first, so that the copied events register with their block position.
        AddTail(blk);
        switch (kind) {
        case CopyKind::Plain: *blk = *s; break;
        case CopyKind::NewEvntNo: blk->CopyBlkByNewEvntNo(s, link); break;
        case CopyKind::ForCore: blk->CopyForCore(*s); break;
        }
        if (m_trkNo == 0 && blk->GetBlkNo() == 0 && m_owner && !m_owner->GetMeasBlk()) m_owner->SetMeasBlk(blk);
    }
}

void CArticWrkTrk::CopyBlkList(const CArticWrkTrk& src)
{
    CopyBlocks(src, CopyKind::Plain, 0);
}

void CArticWrkTrk::CopyBlkListByNewEvntNo(CArticWrkTrk* src, int link)
{
    if (src) CopyBlocks(*src, CopyKind::NewEvntNo, link);
}

void CArticWrkTrk::CopyBlkListForCore(const CArticWrkTrk& src)
{
    CopyBlocks(src, CopyKind::ForCore, 0);
}

void CArticWrkTrk::ClearBlkList()
{
    if (!m_blkList) return;
    while (!m_blkList->IsEmpty()) {
        CArticWrkBlk* blk = m_blkList->RemoveTail();
        if (!blk) continue;
        if (m_owner && m_owner->GetMeasBlk() == blk) m_owner->SetMeasBlk(nullptr);
        blk->SetPosBlk(nullptr);
        delete blk;
    }
}

void CArticWrkTrk::DeleteBlkList()
{
    ClearBlkList();
    m_blkList.reset();
}

int CArticWrkTrk::GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult)
{
    qv::ByteString line = qv::Format("TRK:%u", m_trkNo);
    if (m_ch != kNoChannelA && m_ch != kNoChannelB) line += qv::Format(", ch%u", m_ch + 1);
    if (m_port != kNoPort) line += qv::Format(", port%u", m_port);
    out.AddTail(line);
    if (!m_blkList) return 1;
    for (CArticWrkBlk* blk : *m_blkList) {
        if (!blk) continue;
        if (int r = blk->GetStrList(out, setNo, withResult)) return r;
    }
    return 0;
}

int CArticWrkTrk::MakeWrkEvntList(EvntList* list, int clone)
{
    if (!m_blkList || !list || m_blkList->IsEmpty()) return 1;
    for (CArticWrkBlk* blk : *m_blkList) {
        if (!blk) continue;
        if (int r = blk->MakeWrkEvntList(list, clone)) return r;
    }
    return 0;
}

int CArticWrkTrk::NewBlk(CArticWrkBlk** out)
{
    CArticWrkBlk* blk = NewBlk();
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticWrkTrk::NewBlk()
{
    if (!m_blkList) return nullptr;
    const std::uint32_t no = GetFreeBlkNo();
    if (no >= kMaxBlk) return nullptr;
    auto* blk = new (std::nothrow) CArticWrkBlk(this, no);
    if (!blk) return nullptr;
    AddTail(blk);
    return blk;
}

std::uint32_t CArticWrkTrk::GetFreeBlkNo() const
{
    if (!m_blkList) return kMaxBlk;
    std::uint32_t used = 0;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk && blk->GetBlkNo() < kMaxBlk) used |= 1u << blk->GetBlkNo();
    for (std::uint32_t no = 0; no < kMaxBlk; ++no)
        if (!(used & (1u << no))) return no;
    return kMaxBlk;
}

int CArticWrkTrk::GetCount() const
{
    return m_blkList ? m_blkList->GetCount() : 0;
}

qv::Position CArticWrkTrk::GetHeadPos() const
{
    return m_blkList ? m_blkList->GetHeadPosition() : nullptr;
}

qv::Position CArticWrkTrk::GetTailPos() const
{
    return m_blkList ? m_blkList->GetTailPosition() : nullptr;
}

qv::Position CArticWrkTrk::GetPos(int index) const
{
    return m_blkList ? m_blkList->FindIndex(index) : nullptr;
}

int CArticWrkTrk::GetNext(qv::Position& pos, CArticWrkBlk** out) const
{
    if (!m_blkList || !pos) return 0;
    CArticWrkBlk* blk = m_blkList->GetNext(pos);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticWrkTrk::GetNext(qv::Position& pos) const
{
    if (!m_blkList || !pos) return nullptr;
    return m_blkList->GetNext(pos);
}

int CArticWrkTrk::GetPrev(qv::Position& pos, CArticWrkBlk** out) const
{
    if (!m_blkList || !pos) return 0;
    CArticWrkBlk* blk = m_blkList->GetPrev(pos);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticWrkTrk::GetPrev(qv::Position& pos) const
{
    if (!m_blkList || !pos) return nullptr;
    return m_blkList->GetPrev(pos);
}

int CArticWrkTrk::Get(std::uint32_t blkNo, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = Get(blkNo);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

int CArticWrkTrk::Get(int index, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = Get(index);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

int CArticWrkTrk::Get(qv::Position pos, CArticWrkBlk** out) const
{
    CArticWrkBlk* blk = Get(pos);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticWrkBlk* CArticWrkTrk::ByNo(std::uint32_t blkNo) const
{
    if (!m_blkList) return nullptr;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk && blk->GetBlkNo() == blkNo) return blk;
    return nullptr;
}

CArticWrkBlk* CArticWrkTrk::ByIndex(int index) const
{
    qv::Position pos = GetPos(index);
    return pos ? m_blkList->GetAt(pos) : nullptr;
}

CArticWrkBlk* CArticWrkTrk::Get(qv::Position pos) const
{
    if (!m_blkList || !pos) return nullptr;
    return m_blkList->GetAt(pos);
}

int CArticWrkTrk::GetIndex(const CArticWrkBlk* blk) const
{
    if (!m_blkList) return -1;
    int index = 0;
    for (CArticWrkBlk* b : *m_blkList) {
        if (b == blk) return index;
        ++index;
    }
    return -1;
}

qv::Position CArticWrkTrk::AddHead(CArticWrkBlk* blk)
{
    if (!m_blkList) return nullptr;
    qv::Position pos = m_blkList->AddHead(blk);
    if (blk) blk->SetPosBlk(pos);
    return pos;
}

qv::Position CArticWrkTrk::AddTail(CArticWrkBlk* blk)
{
    if (!m_blkList) return nullptr;
    qv::Position pos = m_blkList->AddTail(blk);
    if (blk) blk->SetPosBlk(pos);
    return pos;
}

qv::Position CArticWrkTrk::InsertAfter(qv::Position at, CArticWrkBlk* blk)
{
    if (!m_blkList || (at && !m_blkList->Holds(at))) return nullptr;
    qv::Position pos = m_blkList->InsertAfter(at, blk);
    if (blk) blk->SetPosBlk(pos);
    return pos;
}

qv::Position CArticWrkTrk::InsertBefore(qv::Position at, CArticWrkBlk* blk)
{
    if (!m_blkList || (at && !m_blkList->Holds(at))) return nullptr;
    qv::Position pos = m_blkList->InsertBefore(at, blk);
    if (blk) blk->SetPosBlk(pos);
    return pos;
}

qv::Position CArticWrkTrk::Find(CArticWrkBlk* blk) const
{
    return m_blkList ? m_blkList->Find(blk) : nullptr;
}

int CArticWrkTrk::Remove(CArticWrkBlk* blk, qv::Position start)
{
    if (!m_blkList || (start && !m_blkList->Holds(start))) return 0;
    qv::Position pos = nullptr;
    if (start)
        pos = m_blkList->GetAt(start) == blk ? start : m_blkList->Find(blk, start);
    else
        pos = m_blkList->Find(blk);
    if (!pos) return 0;
    Remove(pos);
    return 1;
}

void CArticWrkTrk::Remove(qv::Position pos)
{
    if (!m_blkList || !m_blkList->Holds(pos)) return;
    CArticWrkBlk* blk = m_blkList->GetAt(pos);
    m_blkList->RemoveAt(pos);
    if (blk && blk->GetPosBlk() == pos) blk->SetPosBlk(nullptr);
}

void CArticWrkTrk::RemoveAll()
{
    if (!m_blkList) return;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk) blk->SetPosBlk(nullptr);
    m_blkList->RemoveAll();
}

int CArticWrkTrk::GetBlkList(BlkList** out)
{
    if (out) *out = m_blkList.get();
    return m_blkList ? 1 : 0;
}

CArticWrkTrk::BlkList* CArticWrkTrk::GetBlkList()
{
    return m_blkList.get();
}

int CArticWrkTrk::HaveNote() const
{
    if (!m_blkList) return 0;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk && blk->HaveNote()) return 1;
    return 0;
}

int CArticWrkTrk::GetOwner(CArticWrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticWrk* CArticWrkTrk::GetOwner() const { return m_owner; }
std::uint32_t CArticWrkTrk::GetTrkNo() const { return m_trkNo; }
void CArticWrkTrk::SetTrkNo(std::uint32_t no) { m_trkNo = no; }
std::uint32_t CArticWrkTrk::GetOrigTrkNo() const { return m_origTrkNo; }
void CArticWrkTrk::SetOrigTrkNo(std::uint32_t no) { m_origTrkNo = no; }
std::uint32_t CArticWrkTrk::GetMidiTrkNo() const { return m_midiTrkNo; }
void CArticWrkTrk::SetMidiTrkNo(std::uint32_t no) { m_midiTrkNo = no; }
std::uint32_t CArticWrkTrk::GetCh() const { return m_ch; }
void CArticWrkTrk::SetCh(std::uint32_t ch) { m_ch = ch; }
std::uint32_t CArticWrkTrk::GetOrigCh() const { return m_origCh; }
void CArticWrkTrk::SetOrigCh(std::uint32_t ch) { m_origCh = ch; }
std::uint32_t CArticWrkTrk::GetPort() const { return m_port; }
void CArticWrkTrk::SetPort(std::uint32_t port) { m_port = port; }
std::uint32_t CArticWrkTrk::GetOrigPort() const { return m_origPort; }
void CArticWrkTrk::SetOrigPort(std::uint32_t port) { m_origPort = port; }
void CArticWrkTrk::GetTrkName(qv::ByteString& out) const { out = m_trkName; }
const qv::ByteString& CArticWrkTrk::GetTrkName() const { return m_trkName; }
void CArticWrkTrk::SetTrkName(const qv::ByteString& name) { m_trkName = name; }
std::int32_t CArticWrkTrk::GetSeqTrkNo() const { return m_seqTrkNo; }
void CArticWrkTrk::SetSeqTrkNo(std::int32_t no) { m_seqTrkNo = no; }

std::int64_t CArticWrkTrk::GetStartTime() const
{
    if (!m_blkList) return 0;
    std::int64_t start = INT64_MAX;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk && blk->GetStartTime() < start) start = blk->GetStartTime();
    return start;
}

std::int64_t CArticWrkTrk::GetEndTime() const
{
    if (!m_blkList) return 0;
    std::int64_t end = 0;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk && blk->GetEndTime() > end) end = blk->GetEndTime();
    return end;
}

int CArticWrkTrk::GetEvntNum() const
{
    if (!m_blkList) return 0;
    int num = 0;
    for (CArticWrkBlk* blk : *m_blkList)
        if (blk) num += blk->GetEvntNum();
    return num;
}

void CArticWrkTrk::Clear()
{
    ClearBlkList();
}

qv::Position CArticWrkTrk::GetPosTrk() const { return m_posTrk; }
void CArticWrkTrk::SetPosTrk(qv::Position pos)
{
    if (pos != m_posTrk && m_owner) m_owner->CountEdit();  // the events' registrations resolve differently
    m_posTrk = pos;
}
std::int32_t CArticWrkTrk::GetSelTrk() const { return m_selTrk; }
void CArticWrkTrk::SetSelTrk(std::int32_t sel) { m_selTrk = sel; }
std::int32_t CArticWrkTrk::GetTrkAttr() const { return m_trkAttr; }
void CArticWrkTrk::SetTrkAttr(std::int32_t attr) { m_trkAttr = attr; }
std::uint32_t CArticWrkTrk::GetOrgTrkID() const { return m_orgTrkID; }
void CArticWrkTrk::SetOrgTrkID(std::uint32_t id) { m_orgTrkID = id; }
std::uint32_t CArticWrkTrk::GetOrgBlkID() const { return m_orgBlkID; }
void CArticWrkTrk::SetOrgBlkID(std::uint32_t id) { m_orgBlkID = id; }
