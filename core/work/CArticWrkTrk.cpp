/*
 * Keeps one track of a work model: its numbers, channel, port, name and selection, and the list of
 * its blocks. Queries for text, events, notes, times and counts walk that list in order, skip null
 * entries and combine what the blocks answer. Copying takes over the header fields, empties the
 * list and then rebuilds it block by block in one of three modes. Since the model may point at one
 * of these blocks as its measure block, clearing withdraws that pointer first and copying can set
 * it again.
 */
#include "work/CArticWrkTrk.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <atomic>
#include <new>

namespace {
// One count for the tracks of all models. Relaxed order is enough for the number itself, but it
// publishes no other data to a reader on another thread.
std::atomic<std::uint64_t> g_selectionChanges{0};
void CountSelectionChange() { g_selectionChanges.fetch_add(1, std::memory_order_relaxed); }
// GetFreeBlkNo keeps one bit for each block number in a 32-bit mask, so this can't be raised
// without widening the mask.
constexpr std::uint32_t kMaxBlk = 32;
// Either value means that the track has no channel; code that tests for a channel must check both.
constexpr std::uint32_t kNoChannelA = 0xFFFFFFFEu;
constexpr std::uint32_t kNoChannelB = 0xFFFFFFFFu;
constexpr std::uint32_t kNoPort = 0xFFFFFFFFu;
} // namespace

// The three track numbers start out equal, as do each current and original channel and port; the
// setters then change them one by one.
CArticWrkTrk::CArticWrkTrk(CArticWrk* owner, std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
    : m_owner(owner),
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
    // Goes through ClearBlkList, so that the model isn't left with a measure block that is about
    // to be deleted.
    ClearBlkList();
}

// The block list reaches a block's position and number through these; both are held by the block
// itself.
void CArticWrkTrkBlks::SetPos(CArticWrkBlk& blk, qv::Position pos) { blk.SetPosBlk(pos); }
qv::Position CArticWrkTrkBlks::GetPos(const CArticWrkBlk& blk) { return blk.GetPosBlk(); }
std::uint32_t CArticWrkTrkBlks::No(const CArticWrkBlk& blk) { return blk.GetBlkNo(); }

CArticWrkTrk& CArticWrkTrk::operator=(const CArticWrkTrk& src)
{
    CopyTrk(src, CopyKind::Plain, 0);
    return *this;
}

// Returns 1 for a null source and 0 after a copy, the reverse of NewBlk(out), where 1 is success.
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

// Owner, track numbers and list position are not copied, so the track keeps its place in its own
// model while its contents are replaced.
void CArticWrkTrk::CopyTrk(const CArticWrkTrk& src, CopyKind kind, int link)
{
    // Without this, Clear below would delete the very blocks that are to be copied.
    if (this == &src) return;
    m_trkName = src.m_trkName;
    m_ch = src.m_ch;
    m_origCh = src.m_origCh;
    m_port = src.m_port;
    m_origPort = src.m_origPort;
    m_selTrk = src.m_selTrk;
    CountSelectionChange();
    m_trkAttr = src.m_trkAttr;
    m_orgTrkID = src.m_orgTrkID;
    m_orgBlkID = src.m_orgBlkID;
    // CopyBlocks only appends, so the old blocks have to go first.
    Clear();
    switch (kind) {
    case CopyKind::Plain: CopyBlkList(src); break;
    case CopyKind::NewEvntNo: CopyBlkListByNewEvntNo(const_cast<CArticWrkTrk*>(&src), link); break;
    case CopyKind::ForCore: CopyBlkListForCore(src); break;
    }
    m_selTrk = src.m_selTrk;
    // Counted a second time, so a count read while the blocks were being copied no longer matches.
    CountSelectionChange();
    m_seqTrkNo = src.m_seqTrkNo;
}

// Appends a copy of each source block under the same block number, gaps included; it doesn't look
// for numbers already taken, so the list should be empty.
void CArticWrkTrk::CopyBlocks(const CArticWrkTrk& src, CopyKind kind, int link)
{
    for (CArticWrkBlk* s : *src.GetElemList()) {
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
        // Block 0 of track 0 becomes the measure block if the model has none. When track 0 is
        // copied over, this replaces the one that ClearBlkList withdrew.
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
    // Must come before DeleteAll: afterwards the block could no longer be found in the list, and
    // the model would keep a pointer to freed memory. A measure block in another track is left
    // alone.
    if (m_owner && m_owner->GetMeasBlk() && GetIndex(m_owner->GetMeasBlk()) >= 0) m_owner->SetMeasBlk(nullptr);
    DeleteAll();
}


int CArticWrkTrk::GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult)
{
    qv::ByteString line = qv::Format("TRK:%u", m_trkNo);
    // Channels are stored from 0 and written from 1, so 9 gives ch10; the port is written as
    // stored.
    if (m_ch != kNoChannelA && m_ch != kNoChannelB) line += qv::Format(", ch%u", m_ch + 1);
    if (m_port != kNoPort) line += qv::Format(", port%u", m_port);
    out.AddTail(line);
    for (CArticWrkBlk* blk : *GetElemList()) {
        if (!blk) continue;
        // A nonzero result from a block ends the text there, with the header and earlier lines
        // still in out.
        if (int r = blk->GetStrList(out, setNo, withResult)) return r;
    }
    return 0;
}

// A track without blocks returns 1, like a null list, whereas GetStrList returns 0 for it. A
// block's nonzero result ends the walk, and what was added before stays in the list.
int CArticWrkTrk::MakeWrkEvntList(EvntList* list, int clone)
{
    if (!list || GetCount() == 0) return 1;
    for (CArticWrkBlk* blk : *GetElemList()) {
        if (!blk) continue;
        if (int r = blk->MakeWrkEvntList(list, clone)) return r;
    }
    return 0;
}

// Returns 1 when a block was made and 0 when not; *out is then null.
int CArticWrkTrk::NewBlk(CArticWrkBlk** out)
{
    CArticWrkBlk* blk = NewBlk();
    if (out) *out = blk;
    return blk ? 1 : 0;
}

// Null when all 32 numbers are in use or memory runs out. The new block is already in the track's
// list, which deletes it in ClearBlkList.
CArticWrkBlk* CArticWrkTrk::NewBlk()
{
    const std::uint32_t no = GetFreeBlkNo();
    if (no >= kMaxBlk) return nullptr;
    auto* blk = new (std::nothrow) CArticWrkBlk(this, no);
    if (!blk) return nullptr;
    AddTail(blk);
    return blk;
}

// The lowest unused number, so gaps are filled again: blocks 0, 1 and 3 give the mask 1011 in
// binary, and 2 is returned. A result of kMaxBlk means that none is free.
std::uint32_t CArticWrkTrk::GetFreeBlkNo() const
{
    std::uint32_t used = 0;
    // Numbers of 32 and up are passed over, since shifting a 32-bit value that far is undefined.
    for (CArticWrkBlk* blk : *GetElemList())
        if (blk && blk->GetBlkNo() < kMaxBlk) used |= 1u << blk->GetBlkNo();
    for (std::uint32_t no = 0; no < kMaxBlk; ++no)
        if (!(used & (1u << no))) return no;
    return kMaxBlk;
}
























// Hands out the track's own list, not a copy, so changes made through it change the track.
int CArticWrkTrk::GetBlkList(BlkList** out)
{
    if (out) *out = GetElemList();
    return 1;
}


int CArticWrkTrk::HaveNote() const
{
    for (CArticWrkBlk* blk : *GetElemList())
        if (blk && blk->HaveNote()) return 1;
    return 0;
}

int CArticWrkTrk::GetOwner(CArticWrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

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
// Refers to the track's own string, so a later SetTrkName shows through it; the overload above
// gives a copy.
const qv::ByteString& CArticWrkTrk::GetTrkName() const { return m_trkName; }
void CArticWrkTrk::SetTrkName(const qv::ByteString& name) { m_trkName = name; }
std::int32_t CArticWrkTrk::GetSeqTrkNo() const { return m_seqTrkNo; }
void CArticWrkTrk::SetSeqTrkNo(std::int32_t no) { m_seqTrkNo = no; }

std::int64_t CArticWrkTrk::GetStartTime() const
{
    // Stays INT64_MAX for a track without blocks, so callers must test for that before calculating
    // with it.
    std::int64_t start = INT64_MAX;
    for (CArticWrkBlk* blk : *GetElemList())
        if (blk && blk->GetStartTime() < start) start = blk->GetStartTime();
    return start;
}

std::int64_t CArticWrkTrk::GetEndTime() const
{
    // Starting from 0 means an empty track ends at 0, before its start of INT64_MAX, and the
    // result is never negative.
    std::int64_t end = 0;
    for (CArticWrkBlk* blk : *GetElemList())
        if (blk && blk->GetEndTime() > end) end = blk->GetEndTime();
    return end;
}

int CArticWrkTrk::GetEvntNum() const
{
    int num = 0;
    for (CArticWrkBlk* blk : *GetElemList())
        if (blk) num += blk->GetEvntNum();
    return num;
}

void CArticWrkTrk::Clear()
{
    ClearBlkList();
}

void CArticWrkTrk::SetPosTrk(qv::Position pos)
{
    // Compared before the assignment below, so setting the same position again counts no edit.
    if (pos != m_posTrk && m_owner) m_owner->CountEdit();  // the events' registrations resolve differently
    m_posTrk = pos;
}
std::int32_t CArticWrkTrk::GetSelTrk() const { return m_selTrk; }
void CArticWrkTrk::SetSelTrk(std::int32_t sel)
{
    m_selTrk = sel;
    // Counted even when sel equals the old value: a moved count means that a selection was set,
    // not that it differs.
    CountSelectionChange();
}

std::uint64_t CArticWrkTrk::SelectionChanges() { return g_selectionChanges.load(std::memory_order_relaxed); }
std::int32_t CArticWrkTrk::GetTrkAttr() const { return m_trkAttr; }
void CArticWrkTrk::SetTrkAttr(std::int32_t attr) { m_trkAttr = attr; }
std::uint32_t CArticWrkTrk::GetOrgTrkID() const { return m_orgTrkID; }
void CArticWrkTrk::SetOrgTrkID(std::uint32_t id) { m_orgTrkID = id; }
std::uint32_t CArticWrkTrk::GetOrgBlkID() const { return m_orgBlkID; }
void CArticWrkTrk::SetOrgBlkID(std::uint32_t id) { m_orgBlkID = id; }
