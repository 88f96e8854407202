/*
 * Relays work from the root of the expression tree to the blocks of one track, in list order, and
 * joins their answers. There are three ways of joining: text output stops at the first non-zero
 * result, the stages run through and keep the last non-zero one, and the pasn, copy and sort
 * operations ignore results. The blocks live in the OwningList base, which reaches their position
 * and number through CArticExpTrkBlks. Copying makes new blocks under this track, so two tracks do
 * not share one.
 */
#include "expr/CArticExpTrk.h"

#include "expr/CArticExpBlk.h"

#include <new>

// Only stores the owner; the track joins the owner's list when the caller appends it there.
CArticExpTrk::CArticExpTrk(CArticExp* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
    : m_owner(owner), m_trkNo(trkNo), m_ch(ch), m_port(port)
{
}

CArticExpTrk& CArticExpTrk::operator=(const CArticExpTrk& src)
{
    // Without this test Clear would delete the very blocks that are to be copied.
    if (this == &src) return *this;
    m_trkName = src.m_trkName;
    m_ch = src.m_ch;
    m_port = src.m_port;
    m_wrkTrk = src.m_wrkTrk;
    Clear();
    CopyBlkList(src.GetElemList());
    return *this;
}

CArticExpTrk::~CArticExpTrk()
{
    // A virtual call in a destructor runs this class's version, so an override in a derived class
    // is not reached.
    DeleteBlkList();
}

// Defined here because they need the complete block type, which the header only declares.
void CArticExpTrkBlks::SetPos(CArticExpBlk& blk, qv::Position pos) { blk.SetPosBlk(pos); }
qv::Position CArticExpTrkBlks::GetPos(const CArticExpBlk& blk) { return blk.GetPosBlk(); }
std::uint32_t CArticExpTrkBlks::No(const CArticExpBlk& blk) { return blk.GetBlkNo(); }

void CArticExpTrk::ClearEvntStrList()
{
    for (CArticExpBlk* blk : *GetElemList())
        if (blk) blk->ClearEvntStrList();
}

qv::ByteString CArticExpTrk::Header() const
{
    // The cast makes the number print as signed: 0xFFFFFFFF comes out as -1 whatever the width of
    // long.
    qv::ByteString line = qv::Format("TRK:%ld", static_cast<long>(static_cast<std::int32_t>(m_trkNo)));
    // Both values for no channel must be caught: 0xFFFFFFFF plus 1 wraps to 0 and would print as
    // ch0.
    if (m_ch != kNoCh && m_ch != 0xFFFFFFFF)
        line += qv::Format(", ch%ld", static_cast<long>(static_cast<std::int32_t>(m_ch + 1)));
    if (m_port != kNoPort) line += qv::Format(", port%ld", static_cast<long>(static_cast<std::int32_t>(m_port)));
    return line;
}

int CArticExpTrk::GetStrList(qv::StringList& out)
{
    out.AddTail(Header());
    for (CArticExpBlk* blk : *GetElemList()) {
        if (!blk) continue;
        // Lines appended before the failure stay in out.
        if (int r = blk->GetStrList(out)) return r;
    }
    return 0;
}

// The counter is passed by reference, so event numbers run on from block to block and into the
// next track.
int CArticExpTrk::OutStrList(std::uint32_t& no, qv::StringList& out)
{
    out.AddTail(Header());
    for (CArticExpBlk* blk : *GetElemList()) {
        if (!blk) continue;
        if (int r = blk->OutStrList(no, out)) return r;
    }
    return 0;
}

int CArticExpTrk::GetBlkList(BlkList** out) const
{
    if (out) *out = GetBlkList();
    return 1;
}

// Casts const away, so even a const track hands out a list that can be changed.
CArticExpTrk::BlkList* CArticExpTrk::GetBlkList() const { return const_cast<BlkList*>(GetElemList()); }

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
    for (CArticExpBlk* blk : *GetElemList())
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

void CArticExpTrk::ClearBlkList() { DeleteAll(); }

void CArticExpTrk::CopyBlkList(const BlkList* list)
{
    // Copying the track's own list would append to the list being walked, and the walk could go on
    // without end.
    if (!list || list == GetElemList()) return;
    for (const CArticExpBlk* src : *list) {
        if (!src) continue;
        auto* blk = new (std::nothrow) CArticExpBlk(this, src->GetBlkNo());
        if (!blk) continue;
        qv::Position pos = AddTail(blk);
        if (!pos) {
            // A refused block belongs to no list, so it has to be freed here.
            delete blk;
            return;
        }
        *blk = *src;
        // Sets the position again after the assignment, so the block is sure to hold its place in
        // this list and not one taken from src.
        blk->SetPosBlk(pos);
    }
}

void CArticExpTrk::DeleteBlkList() { DeleteAll(); }

// Runs fn on each block even after a failure: results 0, 1, 5, 0 give 5. The four stages below use
// it.
template <class Fn>
int CArticExpTrk::FanOut(Fn fn)
{
    int result = 0;
    for (CArticExpBlk* blk : *GetElemList()) {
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
    // The block stays with the unique_ptr until the list has taken it, so a refused insertion
    // frees it.
    if (!blk || !AddTail(blk.get())) return nullptr;
    return blk.release();
}

// Calls fn for its effect alone; the 0 says nothing about how the blocks fared.
template <class Fn>
int CArticExpTrk::ForEachBlk(Fn fn)
{
    for (CArticExpBlk* blk : *GetElemList())
        if (blk) fn(*blk);
    return 0;
}

int CArticExpTrk::PasnExp(CArticPasn* pasn) { return ForEachBlk([&](CArticExpBlk& b) { b.PasnExp(pasn); }); }
// The events of all blocks gather in the one target, in block order.
int CArticExpTrk::CopyExp(CArticExpBlk* target) { return ForEachBlk([&](CArticExpBlk& b) { b.CopyExp(target); }); }

int CArticExpTrk::SortExp(const qv::StringList& classNames)
{
    return ForEachBlk([&](CArticExpBlk& b) { b.SortExp(classNames); });
}

int CArticExpTrk::ConvToWrk() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk(); }); }
int CArticExpTrk::ConvToWrkCombine() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrkCombine(); }); }
int CArticExpTrk::ConvToWrk2() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk2(); }); }
int CArticExpTrk::ConvToWrk3() { return FanOut([](CArticExpBlk& b) { return b.ConvToWrk3(); }); }
