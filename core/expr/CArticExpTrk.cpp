#include "expr/CArticExpTrk.h"

#include "expr/CArticExpBlk.h"

#include <new>

CArticExpTrk::CArticExpTrk(CArticExp* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
    : m_owner(owner), m_blkList(std::make_unique<BlkList>()), m_trkNo(trkNo), m_ch(ch), m_port(port)
{
}

CArticExpTrk& CArticExpTrk::operator=(const CArticExpTrk& src)
{
    if (this == &src) return *this;
    m_trkName = src.m_trkName;
    m_ch = src.m_ch;
    m_port = src.m_port;
    m_wrkTrk = src.m_wrkTrk;
    Clear();
    CopyBlkList(src.m_blkList.get());
    return *this;
}

CArticExpTrk::~CArticExpTrk()
{
    DeleteBlkList();
}

void CArticExpTrk::ClearEvntStrList()
{
    if (!m_blkList) return;
    for (CArticExpBlk* blk : *m_blkList)
        if (blk) blk->ClearEvntStrList();
}

qv::ByteString CArticExpTrk::Header() const
{
    qv::ByteString line = qv::Format("TRK:%ld", static_cast<long>(static_cast<std::int32_t>(m_trkNo)));
    if (m_ch != kNoCh && m_ch != 0xFFFFFFFF)
        line += qv::Format(", ch%ld", static_cast<long>(static_cast<std::int32_t>(m_ch + 1)));
    if (m_port != kNoPort) line += qv::Format(", port%ld", static_cast<long>(static_cast<std::int32_t>(m_port)));
    return line;
}

int CArticExpTrk::GetStrList(qv::StringList& out)
{
    out.AddTail(Header());
    if (!m_blkList) return 1;
    for (CArticExpBlk* blk : *m_blkList) {
        if (!blk) continue;
        if (int r = blk->GetStrList(out)) return r;
    }
    return 0;
}

int CArticExpTrk::OutStrList(std::uint32_t& no, qv::StringList& out)
{
    out.AddTail(Header());
    if (!m_blkList) return 1;
    for (CArticExpBlk* blk : *m_blkList) {
        if (!blk) continue;
        if (int r = blk->OutStrList(no, out)) return r;
    }
    return 0;
}

int CArticExpTrk::GetCount() const { return m_blkList ? m_blkList->GetCount() : 0; }
qv::Position CArticExpTrk::GetHeadPos() const { return m_blkList ? m_blkList->GetHeadPosition() : nullptr; }
qv::Position CArticExpTrk::GetTailPos() const { return m_blkList ? m_blkList->GetTailPosition() : nullptr; }
qv::Position CArticExpTrk::GetPos(int index) const { return m_blkList ? m_blkList->FindIndex(index) : nullptr; }

int CArticExpTrk::GetNext(qv::Position& pos, CArticExpBlk** out) const
{
    if (!m_blkList || !pos) return 0;
    CArticExpBlk* blk = m_blkList->GetNext(pos);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticExpBlk* CArticExpTrk::GetNext(qv::Position& pos) const
{
    CArticExpBlk* blk = nullptr;
    GetNext(pos, &blk);
    return blk;
}

int CArticExpTrk::GetPrev(qv::Position& pos, CArticExpBlk** out) const
{
    if (!m_blkList || !pos) return 0;
    CArticExpBlk* blk = m_blkList->GetPrev(pos);
    if (out) *out = blk;
    return blk ? 1 : 0;
}

CArticExpBlk* CArticExpTrk::GetPrev(qv::Position& pos) const
{
    CArticExpBlk* blk = nullptr;
    GetPrev(pos, &blk);
    return blk;
}

int CArticExpTrk::Get(std::uint32_t blkNo, CArticExpBlk** out) const
{
    CArticExpBlk* blk = Get(blkNo);
    if (!blk) return 0;
    if (out) *out = blk;
    return 1;
}

int CArticExpTrk::Get(int index, CArticExpBlk** out) const
{
    CArticExpBlk* blk = Get(index);
    if (!blk) return 0;
    if (out) *out = blk;
    return 1;
}

int CArticExpTrk::Get(qv::Position pos, CArticExpBlk** out) const
{
    CArticExpBlk* blk = Get(pos);
    if (!blk) return 0;
    if (out) *out = blk;
    return 1;
}

CArticExpBlk* CArticExpTrk::Get(std::uint32_t blkNo) const
{
    if (!m_blkList) return nullptr;
    for (CArticExpBlk* blk : *m_blkList)
        if (blk && blk->GetBlkNo() == blkNo) return blk;
    return nullptr;
}

CArticExpBlk* CArticExpTrk::Get(int index) const { return Get(GetPos(index)); }

CArticExpBlk* CArticExpTrk::Get(qv::Position pos) const
{
    if (!m_blkList || !pos) return nullptr;
    return m_blkList->GetAt(pos);
}

qv::Position CArticExpTrk::AddHead(CArticExpBlk* blk) { return InsertBefore(GetHeadPos(), blk); }
qv::Position CArticExpTrk::AddTail(CArticExpBlk* blk) { return InsertAfter(GetTailPos(), blk); }

qv::Position CArticExpTrk::InsertAfter(qv::Position pos, CArticExpBlk* blk)
{
    if (!m_blkList) return nullptr;
    qv::Position at = m_blkList->InsertAfter(pos, blk);
    if (blk) blk->SetPosBlk(at);
    return at;
}

qv::Position CArticExpTrk::InsertBefore(qv::Position pos, CArticExpBlk* blk)
{
    if (!m_blkList) return nullptr;
    qv::Position at = m_blkList->InsertBefore(pos, blk);
    if (blk) blk->SetPosBlk(at);
    return at;
}

qv::Position CArticExpTrk::Find(const CArticExpBlk* blk) const
{
    return m_blkList ? m_blkList->Find(const_cast<CArticExpBlk*>(blk)) : nullptr;
}

int CArticExpTrk::Remove(const CArticExpBlk* blk, qv::Position start)
{
    if (!m_blkList) return 0;
    qv::Position pos = m_blkList->Find(const_cast<CArticExpBlk*>(blk), start);
    if (!pos) return 0;
    Remove(pos);
    return 1;
}

void CArticExpTrk::Remove(qv::Position pos)
{
    if (!m_blkList || !pos) return;
    // A block out of the list has no position in it.
    if (CArticExpBlk* blk = m_blkList->GetAt(pos); blk && blk->GetPosBlk() == pos) blk->SetPosBlk(nullptr);
    m_blkList->RemoveAt(pos);
}

void CArticExpTrk::RemoveAll()
{
    if (!m_blkList) return;
    while (qv::Position pos = m_blkList->GetHeadPosition()) Remove(pos);
}

int CArticExpTrk::GetBlkList(BlkList** out) const
{
    if (!m_blkList) return 0;
    if (out) *out = m_blkList.get();
    return 1;
}

CArticExpTrk::BlkList* CArticExpTrk::GetBlkList() const { return m_blkList.get(); }

int CArticExpTrk::GetOwner(CArticExp** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticExp* CArticExpTrk::GetOwner() const { return m_owner; }
std::uint32_t CArticExpTrk::GetTrkNo() const { return m_trkNo; }
void CArticExpTrk::SetTrkNo(std::uint32_t no) { m_trkNo = no; }
std::uint32_t CArticExpTrk::GetCh() const { return m_ch; }
void CArticExpTrk::SetCh(std::uint32_t ch) { m_ch = ch; }
std::uint32_t CArticExpTrk::GetPort() const { return m_port; }
void CArticExpTrk::SetPort(std::uint32_t port) { m_port = port; }

int CArticExpTrk::GetTrkName(qv::ByteString* out) const
{
    if (out) *out = m_trkName;
    return 1;
}

const qv::ByteString& CArticExpTrk::GetTrkName() const { return m_trkName; }
void CArticExpTrk::SetTrkName(qv::ByteString name) { m_trkName = std::move(name); }

std::uint32_t CArticExpTrk::GetEvntNum() const
{
    std::uint32_t num = 0;
    if (!m_blkList) return 0;
    for (CArticExpBlk* blk : *m_blkList)
        if (blk) num += static_cast<std::uint32_t>(blk->GetEvntNum());
    return num;
}

void CArticExpTrk::Clear() { ClearBlkList(); }
qv::Position CArticExpTrk::GetPosTrk() const { return m_posTrk; }
void CArticExpTrk::SetPosTrk(qv::Position pos) { m_posTrk = pos; }

int CArticExpTrk::GetWrkTrk(CArticWrkTrk** out) const
{
    if (!m_wrkTrk) return 0;
    if (out) *out = m_wrkTrk;
    return 1;
}

CArticWrkTrk* CArticExpTrk::GetWrkTrk() const { return m_wrkTrk; }
void CArticExpTrk::SetWrkTrk(CArticWrkTrk* trk) { m_wrkTrk = trk; }

void CArticExpTrk::ClearBlkList()
{
    if (!m_blkList) return;
    for (CArticExpBlk* blk : *m_blkList) delete blk;
    m_blkList->RemoveAll();
}

void CArticExpTrk::CopyBlkList(const BlkList* list)
{
    if (!list || list == m_blkList.get()) return;
    for (const CArticExpBlk* src : *list) {
        if (!src) continue;
        auto* blk = new (std::nothrow) CArticExpBlk(this, src->GetBlkNo());
        if (!blk) continue;
        qv::Position pos = AddTail(blk);
        if (!pos) {
            delete blk;
            return;
        }
        *blk = *src;
        blk->SetPosBlk(pos);
    }
}

void CArticExpTrk::DeleteBlkList()
{
    ClearBlkList();
    m_blkList.reset();
}

template <class Fn>
int CArticExpTrk::FanOut(Fn fn)
{
    int result = 0;
    if (!m_blkList) return 0;
    for (CArticExpBlk* blk : *m_blkList) {
        if (!blk) continue;
        if (int r = fn(*blk)) result = r;
    }
    return result;
}

CArticRulExpBlkView* CArticExpTrk::GetBlkView(int index) const { return Get(index); }
CArticRulExpBlkView* CArticExpTrk::GetBlkView(std::uint32_t blkNo) const { return Get(blkNo); }

CArticRulExpBlkView* CArticExpTrk::AddNewBlk(std::uint32_t blkNo)
{
    std::unique_ptr<CArticExpBlk> blk(new (std::nothrow) CArticExpBlk(this, blkNo));
    if (!blk || !AddTail(blk.get())) return nullptr;
    return blk.release();
}

template <class Fn>
int CArticExpTrk::ForEachBlk(Fn fn)
{
    if (!m_blkList) return 1;
    for (CArticExpBlk* blk : *m_blkList)
        if (blk) fn(*blk);
    return 0;
}

int CArticExpTrk::PasnExp(CArticPasn* pasn) { return ForEachBlk([&](CArticExpBlk& b) { b.PasnExp(pasn); }); }
int CArticExpTrk::CopyExp(CArticExpBlk* target) { return ForEachBlk([&](CArticExpBlk& b) { b.CopyExp(target); }); }

int CArticExpTrk::SortExp(const qv::StringList& classNames)
{
    return ForEachBlk([&](CArticExpBlk& b) { b.SortExp(classNames); });
}

int CArticExpTrk::ConvToWrk() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk(); }); }
int CArticExpTrk::ConvToWrkCombine() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrkCombine(); }); }
int CArticExpTrk::ConvToWrk2() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk2(); }); }
int CArticExpTrk::ConvToWrk3() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk3(); }); }
