/*
 * Keeps the tracks of one expression tree and a table of its event numbers in step, and spreads
 * tree-wide operations over the tracks. Registration files an event's current positions under its
 * number; lookup climbs from the event through its block and track and accepts it only when each
 * step agrees with the record. Teardown depends on order, because dying events unregister in the
 * table: it is either emptied before the tracks go or kept until they are gone. SetEvntPos,
 * GetEvntPos and DeleteEvntPos answer 0 for success, while the array getter and the lookup by
 * number answer 1.
 */
#include "expr/CArticExp.h"

#include "base/Texts.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticPos.h"

#include <new>

CArticExp::CArticExp() : m_evntPosArray(std::make_unique<PosArray>())
{
    m_evntPosArray->SetSize(2);
}

CArticExp& CArticExp::operator=(const CArticExp& src)
{
    // Without this test a self-assignment would clear the very tracks it is about to copy.
    if (this == &src) return *this;
    Clear();
    CopyTrkList(src.GetElemList());
    return *this;
}

CArticExp::~CArticExp()
{
    // The tracks must go while the table still exists, since their events unregister in it. Left
    // to the base class, they would be deleted after m_evntPosArray, because members are destroyed
    // before bases.
    DeleteTrkList();
    DeleteEvntPosArray();
}

// These hooks are defined here because the header knows CArticExpTrk only as a forward
// declaration.
void CArticExpTrks::SetPos(CArticExpTrk& trk, qv::Position pos) { trk.SetPosTrk(pos); }
qv::Position CArticExpTrks::GetPos(const CArticExpTrk& trk) { return trk.GetPosTrk(); }
std::uint32_t CArticExpTrks::No(const CArticExpTrk& trk) { return trk.GetTrkNo(); }

// ---- Text ---------------------------------------------------------------------------------

void CArticExp::ClearEvntStrList()
{
    for (CArticExpTrk* trk : *GetElemList())
        if (trk) trk->ClearEvntStrList();
}

int CArticExp::GetStrList(qv::StringList& out)
{
    for (CArticExpTrk* trk : *GetElemList()) {
        if (!trk) continue;
        // Lines that earlier tracks appended stay in out when a later track stops the walk.
        if (int r = trk->GetStrList(out)) return r;
    }
    return 0;
}

int CArticExp::OutStrList(qv::StringList& out)
{
    // One counter is handed to every track in turn, so numbering runs on across track borders
    // instead of restarting.
    std::uint32_t no = 0;
    for (CArticExpTrk* trk : *GetElemList()) {
        if (!trk) continue;
        if (int r = trk->OutStrList(no, out)) return r;
    }
    return 0;
}

// ---- Track list ---------------------------------------------------------------------------

std::uint32_t CArticExp::GetTrkNo(int trkIndex) const
{
    CArticExpTrk* trk = Get(trkIndex);
    return trk ? trk->GetTrkNo() : 0;
}

std::uint32_t CArticExp::GetBlkNo(int trkIndex, int blkIndex) const
{
    CArticExpTrk* trk = Get(trkIndex);
    CArticExpBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkNo() : 0;
}

int CArticExp::GetTrkList(TrkList** out) const
{
    if (out) *out = GetTrkList();
    return 1;
}

// Hands out the live list, not a copy: changes made through it change the tree, even when it was
// obtained from a const tree.
CArticExp::TrkList* CArticExp::GetTrkList() const { return const_cast<TrkList*>(GetElemList()); }

void CArticExp::Clear()
{
    // The table goes first, all at once: the events that die with the tracks are then
    // registered nowhere and have nothing to leave.
    ClearEvntPosArray();
    ClearTrkList();
}

std::uint32_t CArticExp::GetEvntNum()
{
    // Reset first, so that repeated calls count afresh instead of adding to the last total.
    m_evntNum = 0;
    for (CArticExpTrk* trk : *GetElemList())
        if (trk) m_evntNum += trk->GetEvntNum();
    return m_evntNum;
}

// ---- Event-position array -----------------------------------------------------------------

int CArticExp::GetEvntPosArray(PosArray** out) const
{
    if (!m_evntPosArray) return 0;
    if (out) *out = m_evntPosArray.get();
    return 1;
}

CArticExp::PosArray* CArticExp::GetEvntPosArray() const { return m_evntPosArray.get(); }

// Link the event into its block and track before calling this, because the positions are read now
// and not updated later. An event without an owner still gets a record, with null block and track
// positions, but GetEvntInEvntPosArray will not return it.
int CArticExp::SetEvntPos(CArticExpEvnt* evnt)
{
    if (!m_evntPosArray || !evnt) return 1;
    const std::uint32_t no = evnt->GetEvntNo();
    CArticExpBlk* blk = evnt->GetOwner();
    CArticExpTrk* trk = blk ? blk->GetOwner() : nullptr;
    auto rec = std::unique_ptr<CArticPos>(new (std::nothrow) CArticPos(
        trk ? trk->GetPosTrk() : nullptr, blk ? blk->GetPosBlk() : nullptr, evnt->GetPosEvnt()));
    if (!rec) return 1;

    const std::uint64_t size = static_cast<std::uint64_t>(m_evntPosArray->GetSize());
    // Here no is at least size, so the subtraction below cannot wrap. With size 2 and number 5 the
    // new size is 2 + 2 + (3 rounded down to 2) = 6, whose last cell is 5; number 2 gives 4. The
    // 64-bit arithmetic keeps the largest numbers from overflowing before the int limit is tested.
    if (size < static_cast<std::uint64_t>(no) + 1) {
        // Two cells at a time until the number fits.
        std::uint64_t grown = size + 2 + ((static_cast<std::uint64_t>(no) - size) & ~std::uint64_t{1});
        if (grown > static_cast<std::uint64_t>(INT32_MAX)) return 1;
        m_evntPosArray->SetSize(static_cast<int>(grown));
    }
    if (m_evntPosArray->GetAt(no)) {
        evnt->DispErrMsg(qv::txt::kExpSetEvntPosTitle, qv::txt::kWrkSetEvntPosText, qv::txt::kExpSetEvntPosFunc,
                         qv::txt::kEvntNoLabel + qv::Format("%lu", static_cast<unsigned long>(no)));
        return 1;
    }
    // Only an event of this tree unregisters here when it dies, so only such an event is kept.
    return m_evntPosArray->Put(no, std::move(rec), trk && trk->GetOwner() == this ? evnt : nullptr) ? 0 : 1;
}

int CArticExp::GetEvntPos(const CArticExpEvnt* evnt, CArticPos** out) const
{
    if (!m_evntPosArray || !evnt) return 1;
    CArticPos* rec = m_evntPosArray->GetAt(evnt->GetEvntNo());
    if (!rec) return 1;
    if (out) *out = rec;
    return 0;
}

// The number alone selects the record; evnt is not compared with the event registered there. A
// caller that must not drop another event's record has to check GetRegisteredEvnt first.
int CArticExp::DeleteEvntPos(const CArticExpEvnt* evnt)
{
    if (GetEvntPos(evnt, nullptr) != 0) return 1;
    m_evntPosArray->Erase(evnt->GetEvntNo());
    return 0;
}

const CArticExpEvnt* CArticExp::GetRegisteredEvnt(std::uint32_t no) const
{
    return m_evntPosArray ? m_evntPosArray->GetEvnt(no) : nullptr;
}

int CArticExp::GetEvntInEvntPosArray(std::uint32_t no, CArticExpEvnt** out) const
{
    CArticExpEvnt* evnt = GetEvntInEvntPosArray(no);
    if (out) *out = evnt;
    return evnt ? 1 : 0;
}

CArticExpEvnt* CArticExp::GetEvntInEvntPosArray(std::uint32_t no) const
{
    // The recorded positions may have been freed since: they are only compared. The walk starts
    // at the registered event (alive: it unregisters before it dies) and checks each list
    // holds the next position before reading it.
    if (!m_evntPosArray) return nullptr;
    CArticPos* rec = m_evntPosArray->GetAt(no);
    auto* evnt = const_cast<CArticExpEvnt*>(GetRegisteredEvnt(no));
    if (!rec || !evnt) return nullptr;
    qv::Position ep = evnt->GetPosEvnt();
    CArticExpBlk* blk = evnt->GetOwner();
    // An event moved to another position since its registration fails this comparison and is not
    // found until it is registered again.
    if (!ep || ep != rec->GetEvnt() || !blk) return nullptr;
    CArticExpBlk::EvntList* events = blk->GetEvntList();
    if (!events || !events->Holds(ep) || events->GetAt(ep) != evnt) return nullptr;
    qv::Position bp = blk->GetPosBlk();
    CArticExpTrk* trk = blk->GetOwner();
    // The block's stored position is not enough: the track must return this same block for it,
    // which shows that the block is still linked there.
    if (!bp || bp != rec->GetBlk() || !trk || trk->Get(bp) != blk) return nullptr;
    qv::Position tp = trk->GetPosTrk();
    // Get searches this tree's own list, so a track belonging to another tree is turned down here.
    if (!tp || tp != rec->GetTrk() || Get(tp) != trk) return nullptr;
    return evnt;
}

// ---- Fan-outs -----------------------------------------------------------------------------

template <class Fn>
int CArticExp::FanOut(Fn fn)
{
    // A non-zero result does not end the walk, and a later one replaces it: track results 0, 3, 0,
    // 5, 0 give 5.
    int result = 0;
    for (CArticExpTrk* trk : *GetElemList()) {
        if (!trk) continue;
        if (int r = fn(*trk)) result = r;
    }
    return result;
}

int CArticExp::ConvToWrk() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk(); }); }
int CArticExp::ConvToWrkCombine() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrkCombine(); }); }
int CArticExp::ConvToWrk2() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk2(); }); }
int CArticExp::ConvToWrk3() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk3(); }); }

// Meant for operations whose track results are dropped, so callers must not read the returned 0 as
// proof that every track succeeded.
template <class Fn>
int CArticExp::ForEachTrk(Fn fn)
{
    for (CArticExpTrk* trk : *GetElemList())
        if (trk) fn(*trk);
    return 0;
}

int CArticExp::PasnExp(CArticPasn* pasn) { return ForEachTrk([&](CArticExpTrk& t) { t.PasnExp(pasn); }); }
int CArticExp::CopyExp(CArticExpBlk* target) { return ForEachTrk([&](CArticExpTrk& t) { t.CopyExp(target); }); }

int CArticExp::SortExp(const qv::StringList& classNames)
{
    return ForEachTrk([&](CArticExpTrk& t) { t.SortExp(classNames); });
}

void CArticExp::DebugPasn()
{
    ForEachTrk([](CArticExpTrk& t) {
        // GetNext moves the position on before the block is tested, so a null entry is passed over
        // without stalling the loop.
        for (qv::Position pos = t.GetHeadPos(); pos;)
            if (CArticExpBlk* blk = t.GetNext(pos))
                for (qv::Position e = blk->GetHeadPos(); e;)
                    if (CArticExpEvnt* evnt = blk->GetNext(e)) static_cast<void>(evnt->GetMidWrkBlk(0));
    });
}

int CArticExp::GetExpTrkByWrkTrk(const CArticWrkTrk* wrkTrk, CArticExpTrk** out) const
{
    // Cleared up front so that a failed search never leaves the caller's old pointer in place. A
    // null wrkTrk is not refused: it matches the first track whose GetWrkTrk is null.
    if (out) *out = nullptr;
    for (CArticExpTrk* trk : *GetElemList()) {
        if (trk && trk->GetWrkTrk() == wrkTrk) {
            if (out) *out = trk;
            return 0;
        }
    }
    return 1;
}

// The argument's type picks the overload: a signed int is an index in the list, an unsigned value
// a track number.
CArticRulExpTrkView* CArticExp::GetTrkView(int index) const { return Get(index); }
CArticRulExpTrkView* CArticExp::GetTrkView(std::uint32_t trkNo) const { return Get(trkNo); }

CArticRulExpTrkView* CArticExp::AddNewTrk(std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
{
    // The local pointer owns the track until AddTail has linked it, so a failed insertion deletes
    // it; release then leaves ownership to the list.
    std::unique_ptr<CArticExpTrk> trk(new (std::nothrow) CArticExpTrk(this, trkNo, ch, port));
    if (!trk || !AddTail(trk.get())) return nullptr;
    return trk.release();
}

// ---- Protected ----------------------------------------------------------------------------

void CArticExp::ClearTrkList()
{
    DeleteAll();
    m_evntNum = 0;
}

void CArticExp::CopyTrkList(const TrkList* list)
{
    // Appending to the list being walked would keep adding tracks ahead of the loop, so the tree's
    // own list is refused.
    if (!list || list == GetElemList()) return;
    for (const CArticExpTrk* src : *list) {
        if (!src) continue;
        auto* trk = new (std::nothrow) CArticExpTrk(this, src->GetTrkNo(), src->GetCh(), src->GetPort());
        if (!trk) continue;
        // Linked before its contents are copied, so the track already has an owner and a place in
        // this list when its events register. If linking fails, the copy ends and the tracks
        // appended so far remain.
        qv::Position pos = AddTail(trk);
        if (!pos) {
            delete trk;
            return;
        }
        *trk = *src;
        // Stored again after the assignment, so the track ends up with its position in this list
        // whatever the assignment left there.
        trk->SetPosTrk(pos);
    }
}

void CArticExp::DeleteTrkList() { ClearTrkList(); }

void CArticExp::ClearEvntPosArray()
{
    if (m_evntPosArray) m_evntPosArray->RemoveAll();
}

void CArticExp::DeleteEvntPosArray()
{
    // After the reset no method here makes a new table, so SetEvntPos refuses every event and
    // lookups find nothing.
    ClearEvntPosArray();
    m_evntPosArray.reset();
}
