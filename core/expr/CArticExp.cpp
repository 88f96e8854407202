#include "expr/CArticExp.h"

#include "base/Texts.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticPos.h"

#include <new>

CArticExp::CArticExp() : m_trkList(std::make_unique<TrkList>()), m_evntPosArray(std::make_unique<PosArray>())
{
    m_evntPosArray->SetSize(2);
}

CArticExp& CArticExp::operator=(const CArticExp& src)
{
    if (this == &src) return *this;
    Clear();
    CopyTrkList(src.m_trkList.get());
    return *this;
}

CArticExp::~CArticExp()
{
    DeleteTrkList();
    DeleteEvntPosArray();
}

// ---- Text ---------------------------------------------------------------------------------

void CArticExp::ClearEvntStrList()
{
    if (!m_trkList) return;
    for (CArticExpTrk* trk : *m_trkList)
        if (trk) trk->ClearEvntStrList();
}

int CArticExp::GetStrList(qv::StringList& out)
{
    if (!m_trkList) return 1;
    for (CArticExpTrk* trk : *m_trkList) {
        if (!trk) continue;
        if (int r = trk->GetStrList(out)) return r;
    }
    return 0;
}

int CArticExp::OutStrList(qv::StringList& out)
{
    if (!m_trkList) return 1;
    std::uint32_t no = 0;
    for (CArticExpTrk* trk : *m_trkList) {
        if (!trk) continue;
        if (int r = trk->OutStrList(no, out)) return r;
    }
    return 0;
}

// ---- Track list ---------------------------------------------------------------------------

int CArticExp::GetCount() const { return m_trkList ? m_trkList->GetCount() : 0; }
qv::Position CArticExp::GetHeadPos() const { return m_trkList ? m_trkList->GetHeadPosition() : nullptr; }
qv::Position CArticExp::GetTailPos() const { return m_trkList ? m_trkList->GetTailPosition() : nullptr; }
qv::Position CArticExp::GetPos(int index) const { return m_trkList ? m_trkList->FindIndex(index) : nullptr; }

int CArticExp::GetNext(qv::Position& pos, CArticExpTrk** out) const
{
    if (!m_trkList || !pos) return 0;
    CArticExpTrk* trk = m_trkList->GetNext(pos);
    if (out) *out = trk;
    return trk ? 1 : 0;
}

CArticExpTrk* CArticExp::GetNext(qv::Position& pos) const
{
    CArticExpTrk* trk = nullptr;
    GetNext(pos, &trk);
    return trk;
}

int CArticExp::GetPrev(qv::Position& pos, CArticExpTrk** out) const
{
    if (!m_trkList || !pos) return 0;
    CArticExpTrk* trk = m_trkList->GetPrev(pos);
    if (out) *out = trk;
    return trk ? 1 : 0;
}

CArticExpTrk* CArticExp::GetPrev(qv::Position& pos) const
{
    CArticExpTrk* trk = nullptr;
    GetPrev(pos, &trk);
    return trk;
}

int CArticExp::Get(std::uint32_t trkNo, CArticExpTrk** out) const
{
    CArticExpTrk* trk = Get(trkNo);
    if (!trk) return 0;
    if (out) *out = trk;
    return 1;
}

int CArticExp::Get(int index, CArticExpTrk** out) const
{
    CArticExpTrk* trk = Get(index);
    if (!trk) return 0;
    if (out) *out = trk;
    return 1;
}

int CArticExp::Get(qv::Position pos, CArticExpTrk** out) const
{
    CArticExpTrk* trk = Get(pos);
    if (!trk) return 0;
    if (out) *out = trk;
    return 1;
}

CArticExpTrk* CArticExp::Get(std::uint32_t trkNo) const
{
    if (!m_trkList) return nullptr;
    for (CArticExpTrk* trk : *m_trkList)
        if (trk && trk->GetTrkNo() == trkNo) return trk;
    return nullptr;
}

CArticExpTrk* CArticExp::Get(int index) const { return Get(GetPos(index)); }

CArticExpTrk* CArticExp::Get(qv::Position pos) const
{
    if (!m_trkList || !pos) return nullptr;
    return m_trkList->GetAt(pos);
}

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

qv::Position CArticExp::AddHead(CArticExpTrk* trk) { return InsertBefore(GetHeadPos(), trk); }
qv::Position CArticExp::AddTail(CArticExpTrk* trk) { return InsertAfter(GetTailPos(), trk); }

qv::Position CArticExp::InsertAfter(qv::Position pos, CArticExpTrk* trk)
{
    if (!m_trkList) return nullptr;
    qv::Position at = m_trkList->InsertAfter(pos, trk);
    if (trk) trk->SetPosTrk(at);
    return at;
}

qv::Position CArticExp::InsertBefore(qv::Position pos, CArticExpTrk* trk)
{
    if (!m_trkList) return nullptr;
    qv::Position at = m_trkList->InsertBefore(pos, trk);
    if (trk) trk->SetPosTrk(at);
    return at;
}

qv::Position CArticExp::Find(const CArticExpTrk* trk) const
{
    return m_trkList ? m_trkList->Find(const_cast<CArticExpTrk*>(trk)) : nullptr;
}

int CArticExp::Remove(const CArticExpTrk* trk, qv::Position start)
{
    if (!m_trkList) return 0;
    qv::Position pos = m_trkList->Find(const_cast<CArticExpTrk*>(trk), start);
    if (!pos) return 0;
    Remove(pos);
    return 1;
}

void CArticExp::Remove(qv::Position pos)
{
    if (!m_trkList || !pos) return;
    // A track out of the list has no position in it.
    if (CArticExpTrk* trk = m_trkList->GetAt(pos); trk && trk->GetPosTrk() == pos) trk->SetPosTrk(nullptr);
    m_trkList->RemoveAt(pos);
}

void CArticExp::RemoveAll()
{
    if (!m_trkList) return;
    while (qv::Position pos = m_trkList->GetHeadPosition()) Remove(pos);
}

int CArticExp::GetTrkList(TrkList** out) const
{
    if (!m_trkList) return 0;
    if (out) *out = m_trkList.get();
    return 1;
}

CArticExp::TrkList* CArticExp::GetTrkList() const { return m_trkList.get(); }

void CArticExp::Clear()
{
    ClearTrkList();
    ClearEvntPosArray();
}

std::uint32_t CArticExp::GetEvntNum()
{
    m_evntNum = 0;
    if (m_trkList)
        for (CArticExpTrk* trk : *m_trkList)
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
    if (size < static_cast<std::uint64_t>(no) + 1) {
        // Two cells at a time until the number fits.
        std::uint64_t grown = size + 2 + ((static_cast<std::uint64_t>(no) - size) & ~std::uint64_t{1});
        if (grown > static_cast<std::uint64_t>(INT32_MAX)) return 1;
        try {
            m_evntPosArray->SetSize(static_cast<int>(grown));
        } catch (const std::bad_alloc&) {
            return 1;
        }
    }
    const int index = static_cast<int>(no);
    if (m_evntPosArray->GetAt(index)) {
        evnt->DispErrMsg(qv::txt::kExpSetEvntPosTitle, qv::txt::kWrkSetEvntPosText, qv::txt::kExpSetEvntPosFunc,
                         qv::txt::kEvntNoLabel + qv::Format("%lu", static_cast<unsigned long>(no)));
        return 1;
    }
    // Only an event of this tree unregisters here when it dies, so only such an event is kept.
    if (m_evntOf.size() <= no) m_evntOf.resize(static_cast<std::size_t>(no) + 1, nullptr);
    m_evntOf[no] = trk && trk->GetOwner() == this ? evnt : nullptr;
    m_evntPosArray->SetAt(index, rec.release());
    return 0;
}

int CArticExp::GetEvntPos(const CArticExpEvnt* evnt, CArticPos** out) const
{
    if (!m_evntPosArray || !evnt) return 1;
    const std::uint32_t no = evnt->GetEvntNo();
    if (no >= static_cast<std::uint32_t>(m_evntPosArray->GetSize())) return 1;
    CArticPos* rec = m_evntPosArray->GetAt(static_cast<int>(no));
    if (!rec) return 1;
    if (out) *out = rec;
    return 0;
}

int CArticExp::DeleteEvntPos(const CArticExpEvnt* evnt)
{
    CArticPos* rec = nullptr;
    if (GetEvntPos(evnt, &rec) != 0) return 1;
    delete rec;
    const std::uint32_t no = evnt->GetEvntNo();
    m_evntPosArray->SetAt(static_cast<int>(no), nullptr);
    if (no < m_evntOf.size()) m_evntOf[no] = nullptr;
    return 0;
}

const CArticExpEvnt* CArticExp::GetRegisteredEvnt(std::uint32_t no) const
{
    return no < m_evntOf.size() ? m_evntOf[no] : nullptr;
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
    if (!m_evntPosArray || !m_trkList || no >= static_cast<std::uint32_t>(m_evntPosArray->GetSize())) return nullptr;
    CArticPos* rec = m_evntPosArray->GetAt(static_cast<int>(no));
    auto* evnt = const_cast<CArticExpEvnt*>(GetRegisteredEvnt(no));
    if (!rec || !evnt) return nullptr;
    qv::Position ep = evnt->GetPosEvnt();
    CArticExpBlk* blk = evnt->GetOwner();
    if (!ep || ep != rec->GetEvnt() || !blk) return nullptr;
    CArticExpBlk::EvntList* events = blk->GetEvntList();
    if (!events || !events->Holds(ep) || events->GetAt(ep) != evnt) return nullptr;
    qv::Position bp = blk->GetPosBlk();
    CArticExpTrk* trk = blk->GetOwner();
    if (!bp || bp != rec->GetBlk() || !trk) return nullptr;
    CArticExpTrk::BlkList* blks = trk->GetBlkList();
    if (!blks || !blks->Holds(bp) || blks->GetAt(bp) != blk) return nullptr;
    qv::Position tp = trk->GetPosTrk();
    if (!tp || tp != rec->GetTrk() || !m_trkList->Holds(tp) || m_trkList->GetAt(tp) != trk) return nullptr;
    return evnt;
}

// ---- Fan-outs -----------------------------------------------------------------------------

template <class Fn>
int CArticExp::FanOut(Fn fn)
{
    int result = 0;
    if (!m_trkList) return 0;
    for (CArticExpTrk* trk : *m_trkList) {
        if (!trk) continue;
        if (int r = fn(*trk)) result = r;
    }
    return result;
}

int CArticExp::ConvToWrk() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk(); }); }
int CArticExp::ConvToWrkCombine() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrkCombine(); }); }
int CArticExp::ConvToWrk2() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk2(); }); }
int CArticExp::ConvToWrk3() { return FanOut([](CArticExpTrk& t) { return t.ConvToWrk3(); }); }

template <class Fn>
int CArticExp::ForEachTrk(Fn fn)
{
    if (!m_trkList) return 1;
    for (CArticExpTrk* trk : *m_trkList)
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
        for (qv::Position pos = t.GetHeadPos(); pos;)
            if (CArticExpBlk* blk = t.GetNext(pos))
                for (qv::Position e = blk->GetHeadPos(); e;)
                    if (CArticExpEvnt* evnt = blk->GetNext(e)) static_cast<void>(evnt->GetMidWrkBlk(0));
    });
}

int CArticExp::GetExpTrkByWrkTrk(const CArticWrkTrk* wrkTrk, CArticExpTrk** out) const
{
    if (out) *out = nullptr;
    if (!m_trkList) return 1;
    for (CArticExpTrk* trk : *m_trkList) {
        if (trk && trk->GetWrkTrk() == wrkTrk) {
            if (out) *out = trk;
            return 0;
        }
    }
    return 1;
}

CArticRulExpTrkView* CArticExp::GetTrkView(int index) const { return Get(index); }
CArticRulExpTrkView* CArticExp::GetTrkView(std::uint32_t trkNo) const { return Get(trkNo); }

CArticRulExpTrkView* CArticExp::AddNewTrk(std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port)
{
    std::unique_ptr<CArticExpTrk> trk(new (std::nothrow) CArticExpTrk(this, trkNo, ch, port));
    if (!trk || !AddTail(trk.get())) return nullptr;
    return trk.release();
}

// ---- Protected ----------------------------------------------------------------------------

void CArticExp::ClearTrkList()
{
    if (!m_trkList) return;
    for (CArticExpTrk* trk : *m_trkList) delete trk;
    m_trkList->RemoveAll();
    m_evntNum = 0;
}

void CArticExp::CopyTrkList(const TrkList* list)
{
    if (!list || list == m_trkList.get()) return;
    for (const CArticExpTrk* src : *list) {
        if (!src) continue;
        auto* trk = new (std::nothrow) CArticExpTrk(this, src->GetTrkNo(), src->GetCh(), src->GetPort());
        if (!trk) continue;
        qv::Position pos = AddTail(trk);
        if (!pos) {
            delete trk;
            return;
        }
        *trk = *src;
        trk->SetPosTrk(pos);
    }
}

void CArticExp::DeleteTrkList()
{
    ClearTrkList();
    m_trkList.reset();
}

void CArticExp::ClearEvntPosArray()
{
    if (!m_evntPosArray) return;
    for (CArticPos* rec : *m_evntPosArray) delete rec;
    m_evntPosArray->RemoveAll();
    m_evntOf.clear();
}

void CArticExp::DeleteEvntPosArray()
{
    ClearEvntPosArray();
    m_evntPosArray.reset();
}
