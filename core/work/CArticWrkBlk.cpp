/*
 * Keeps one block's list of events and everything derived from it: a search index, a map of tempo
 * and time signature events, the conditions in force and an array of track and block handles. An
 * insertion finds its place, puts the node in the list and ends in Link, while single removals go
 * through Unlink. Those two keep each event's own node, the index and the change counters in step
 * with the list, and ClearEvntList and RemoveAll do the same for the whole list at once. The index
 * is made lazily: plain walks report their cost to it, and it is built once they have cost enough.
 * The condition methods choose a condition list from an event's status byte and pass the request
 * to m_cond.
 */
#include "work/CArticWrkBlk.h"

#include "base/CacheAudit.h"
#include "work/CArticWrkBlkIndex.h"
#include "work/CArticWrkTempoMap.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkPrim.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <new>

namespace {

using Order = CArticWrkOrder;

// The time signature in force at t among the block's conditions, passing over those that do
// not count (CArticWrkEvnt::GetTimeSig): true with its numerator and beat length.
bool TimeSigInForce(CArticWrkCond& cond, std::int64_t t, std::int32_t* numerator, std::int32_t* length)
{
    CArticWrkEvnt* sig = nullptr;
    // On false the outputs are left as they were, so a caller's defaults survive.
    if (cond.GetEvntBeat(t, &sig) != 0) return false;
    std::uint32_t n = 0;
    std::uint32_t len = 0;
    // Each round steps back from the time of the signature that does not count, until one counts
    // or none is left.
    while (sig && !sig->GetTimeSig(&n, &len)) {
        CArticWrkEvnt* prev = nullptr;
        if (cond.GetPrevEvntBeat(sig->GetTime(), &prev) != 0) return false;
        sig = prev;
    }
    if (!sig) return false;
    *numerator = static_cast<std::int32_t>(n);
    *length = static_cast<std::int32_t>(len);
    return true;
}

void Put(std::int32_t* out, std::int32_t value)
{
    // A caller may pass null for a value it does not want.
    if (out) *out = value;
}

// Condition kinds of a record.
bool IsPbRangeRpn(const _WRK_EVNT& r) { return r.Status == 0x20 && r.Post1 == 0 && r.Post2 == 0; }
// Controller 11 is expression in MIDI.
bool IsExpr(const _WRK_EVNT& r) { return r.Status == 0xB0 && r.Post1 == 11; }

// Multi-part parameter change: the bytes 43 10 4C 08 pp kk vv after the status byte F0.
bool IsPartSysEx(const std::uint8_t* data, std::uint32_t len)
{
    // Seven bytes are required because the callers go on to read data[5] and data[6]; the null and
    // length tests must stay in front of the byte tests.
    return data && len >= 7 && data[0] == 0x43 && data[1] == 0x10 && data[2] == 0x4C && data[3] == 0x08;
}

} // namespace

// Without an owner there is no work to give to the conditions, so such a block starts with none
// and can only gain them by being copied to.
CArticWrkBlk::CArticWrkBlk(CArticWrkTrk* owner, std::uint32_t blkNo)
    : m_owner(owner),
      m_blkNo(blkNo),
      m_posArray(std::make_unique<PosArray>()),
      m_midiBlkNo(blkNo)
{
    if (owner) m_cond = std::make_unique<CArticWrkCond>(owner->GetOwner());
    m_posArray->SetSize(2);
}

CArticWrkBlk::~CArticWrkBlk()
{
    // The events die first, while the index and the fired count that ClearEvntList uses still
    // exist.
    DeleteEvntList();
    DeletePosArray();
    m_cond.reset();
}

void CArticWrkBlk::CopyCommon(const CArticWrkBlk& src, bool withTimes)
{
    m_blkName = src.m_blkName;
    // Clear deletes this block's events and position cells, so src must be another block; the
    // three callers rule out a self copy before they come here.
    Clear();
    if (withTimes) {
        m_minTime = src.m_minTime;
        m_maxTime = src.m_maxTime;
    }
}

CArticWrkBlk& CArticWrkBlk::operator=(const CArticWrkBlk& src)
{
    // A self copy would empty the source before it was read.
    if (this == &src) return *this;
    CopyCommon(src, true);
    CopyEvntList(src);
    CopyPosArray(src.m_posArray.get());
    // A source without conditions leaves this block's object in place, already emptied by
    // CopyCommon.
    if (src.m_cond) {
        // This object is created without a work, unlike the one the constructor makes.
        if (!m_cond) m_cond = std::make_unique<CArticWrkCond>(nullptr);
        m_cond->CopyFrom(*src.m_cond, &src, this);
    }
    // The owner, the block number, the MIDI block number, m_posBlk and m_outVceSet stay the
    // target's own.
    m_partMode = src.m_partMode;
    m_proNo = src.m_proNo;
    m_bselMsb = src.m_bselMsb;
    m_bselLsb = src.m_bselLsb;
    return *this;
}

void CArticWrkBlk::CopyForCore(const CArticWrkBlk& src)
{
    if (this == &src) return;
    CopyCommon(src, true);
    // This is the one step that differs from operator=: the events are copied with
    // CArticWrkEvnt::CopyForCore instead of assignment.
    CopyEvntListForCore(src);
    CopyPosArray(src.m_posArray.get());
    if (src.m_cond) {
        if (!m_cond) m_cond = std::make_unique<CArticWrkCond>(nullptr);
        m_cond->CopyFrom(*src.m_cond, &src, this);
    }
    m_partMode = src.m_partMode;
    m_proNo = src.m_proNo;
    m_bselMsb = src.m_bselMsb;
    m_bselLsb = src.m_bselLsb;
}

// Copies src as a second set of events within this block's work, each with a newly drawn number.
// Returns 1 for a null source or a self copy, else 0. The block's own minimum and maximum times
// are kept. src is not const because link makes the copy write into the source events.
int CArticWrkBlk::CopyBlkByNewEvntNo(CArticWrkBlk* src, int link)
{
    if (!src || src == this) return 1;
    CopyCommon(*src, false);
    CopyEvntListByNewEvntNo(src, link);
    CopyPosArray(src->m_posArray.get());
    if (src->m_cond) {
        if (!m_cond) m_cond = std::make_unique<CArticWrkCond>(nullptr);
        m_cond->CopyFrom(*src->m_cond, src, this);
    }
    m_partMode = src->m_partMode;
    m_proNo = src->m_proNo;
    m_bselMsb = src->m_bselMsb;
    m_bselLsb = src->m_bselLsb;
    return 0;
}

void CArticWrkBlk::CopyEvntList(const CArticWrkBlk& src)
{
    CountSteps(src.GetCount());
    CArticProgressCount progress;
    for (CArticWrkEvnt* s : src.Evnts()) {
        if (!s) continue;
        progress.Step();
        auto* e = new (std::nothrow) CArticWrkEvnt(this, s->GetEvntNo());
        // An event that cannot be allocated is left out and the copy goes on with the next one.
        if (!e) continue;
        *e = *s;
        AppendCopy(e);
    }
}

void CArticWrkBlk::CopyEvntListForCore(const CArticWrkBlk& src)
{
    CountSteps(src.GetCount());
    CArticProgressCount progress;
    for (CArticWrkEvnt* s : src.Evnts()) {
        if (!s) continue;
        progress.Step();
        auto* e = new (std::nothrow) CArticWrkEvnt(this, s->GetEvntNo());
        if (!e) continue;
        e->CopyForCore(*s);
        AppendCopy(e);
    }
}

void CArticWrkBlk::CopyEvntListByNewEvntNo(CArticWrkBlk* src, int link)
{
    CArticWrk* wrk = GetWrk();
    // Free event numbers come from the work, so a block that is not in one gets no events here.
    if (!wrk || !src) return;
    CountSteps(src->GetCount());
    CArticProgressCount progress;
    for (CArticWrkEvnt* s : src->Evnts()) {
        if (!s) continue;
        progress.Step();
        auto* e = new (std::nothrow) CArticWrkEvnt(this, wrk->GetFreeEvntNo(s->GetEvntNo()));
        if (!e) continue;
        *e = *s;
        AppendCopy(e);
        // With link set, each source event remembers its copy, which lets a caller get from the
        // old event to the new one.
        if (link) s->SetSeqWrkEvnt(e);
    }
}

void CArticWrkBlk::ClearEvntList()
{
    // The counters are handed to m_tempoMap at each lookup, so raising them is what tells it that
    // its lists are out of date.
    ++m_sigChanges;
    ++m_tempoChanges;
    if (m_index) {
        // The index is given up before any event dies, as it describes the nodes about to go.
        m_index->Edit();
        m_index->Drop();
    }
    // The block's own counted events leave the fired count together (it ends empty) instead of
    // each taking its cells back; an event of another owner leaves its owner's count itself. A
    // dying event touches no other event's count, so each own event is marked out just before it
    // dies, in the one walk over the list.
    m_fired.Clear();
    // Each event is unlinked, then deleted, the last first; its list position is not blanked
    // before, as a dying event never reads its own position.
    while (!Evnts().IsEmpty()) {
        CArticWrkEvnt* e = Evnts().RemoveTail();
        if (e && e->m_owner == this) e->m_firedCounted = false;
        delete e;
    }
    // This reaches the work through m_owner, and the destructor comes by here too, so the owner
    // must still be alive or null when a block is deleted.
    CountEdit();
}

void CArticWrkBlk::DeleteEvntList()
{
    ClearEvntList();
}

void CArticWrkBlk::ClearPosArray()
{
    if (!m_posArray) return;
    // The array owns its cells; removing them from it alone would not delete them.
    for (CArticPos* pos : *m_posArray) delete pos;
    m_posArray->RemoveAll();
}

void CArticWrkBlk::DeletePosArray()
{
    ClearPosArray();
    // From here on m_posArray is null, which is why the position methods test it first.
    m_posArray.reset();
}

void CArticWrkBlk::CopyPosArray(const PosArray* src)
{
    // The block's own array is refused because it would be cleared before it was read.
    if (!src || !m_posArray || src == m_posArray.get()) return;
    ClearPosArray();
    m_posArray->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticPos* cell = src->GetAt(i);
        // An empty cell stays empty at the same index, so GetPos and IsPos answer for the copy as
        // for the source.
        if (!cell) continue;
        m_posArray->SetAt(i, new CArticPos(*cell));
    }
}

int CArticWrkBlk::GetStrList(qv::StringList& out, std::uint32_t setNo, int withResult)
{
    static const char* const kPartWords[] = {"Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"};
    qv::ByteString line = qv::Format("BLK:%u", m_blkNo);
    // Modes 1 to 5 pick a word, so mode 3 reads entry 2 and prints DrumS2; 0 and anything above 5
    // print none.
    if (m_partMode >= 1 && m_partMode <= 5) {
        line += ", ";
        line += kPartWords[m_partMode - 1];
    }
    if (!m_blkName.empty()) line += ", name=\"" + m_blkName + "\"";
    if (m_posArray) {
        for (int i = 0; i < m_posArray->GetSize(); ++i) {
            CArticPos* cell = m_posArray->GetAt(i);
            if (!cell) continue;
            if (qv::Position trk = cell->GetTrk())
                line += qv::Format(", posTrk%d=0x%08x", i, CArticPos::GetHandleId(trk));
            if (qv::Position blk = cell->GetBlk())
                line += qv::Format(", posBlk%d=0x%08x", i, CArticPos::GetHandleId(blk));
        }
    }
    out.AddTail(line);
    for (CArticWrkEvnt* e : Evnts()) {
        if (!e) continue;
        // The first event that reports an error ends the listing; the lines added so far stay in
        // out.
        if (int r = e->GetStrList(out, setNo, withResult)) return r;
    }
    return 0;
}

namespace {

// Equal times count as in order and null entries are passed over, so an empty list is in order
// too.
bool NonDecreasing(const qv::PtrList<CArticWrkEvnt>& list)
{
    std::int64_t prev = INT64_MIN;
    for (CArticWrkEvnt* e : list) {
        if (!e) continue;
        if (e->GetTime() < prev) return false;
        prev = e->GetTime();
    }
    return true;
}

// Inserts the events of a time-ordered run into a time-ordered list with the result of
// CArticWrkPrim::SortByTime event by event, in one forward walk: the walk from the tail would
// stop at the last node of the new event's time that it may follow, or else at the last
// earlier node.
class TimeMerge {
public:
    explicit TimeMerge(qv::PtrList<CArticWrkEvnt>* list) : list_(list), start_(list->GetHeadPosition()) {}

    // start_ only moves forward, so the events must come in with times that never decrease. With a
    // list at 0, 480, 960, inserting an event at 480 leaves start_ on the first 480, and one at
    // 500 then moves it past both to 960 and goes in behind the new 480.
    void Insert(CArticWrkEvnt* e)
    {
        const std::int64_t t = e->GetTime();
        ++visited_;
        while (start_) {
            CArticWrkEvnt* q = list_->GetAt(start_);
            // A node of the same time stops the walk as well, since the order among equals still
            // has to be settled.
            if (q && q->GetTime() >= t) break;
            if (q) earlier_ = start_;
            start_ = start_->next;
            ++visited_;
        }
        qv::Position stop = nullptr;
        for (qv::Position pos = start_; pos; pos = pos->next) {
            ++visited_;
            CArticWrkEvnt* q = list_->GetAt(pos);
            if (!q) continue;
            if (q->GetTime() != t) break;
            // The scan runs over all nodes of time t and keeps the last one that e may follow,
            // because a later equal may allow what an earlier one did not.
            if (!Order::TimeGoesBefore(e, q)) stop = pos;
        }
        if (stop) {
            // start_ stays put: the first node of this time is still the first one not earlier,
            // and the next event may have the same time.
            list_->InsertAfter(stop, e);
        } else if (earlier_) {
            // No equal node may stand before e, so e is now the first of its time and becomes the
            // new starting point.
            start_ = list_->InsertAfter(earlier_, e);
        } else {
            start_ = list_->AddHead(e);
        }
    }

    // List nodes looked at so far.
    std::int64_t Visited() const { return visited_; }

private:
    qv::PtrList<CArticWrkEvnt>* list_;
    qv::Position start_;             // first node not earlier than the last event inserted
    qv::Position earlier_ = nullptr; // last node earlier than that event
    std::int64_t visited_ = 0;
};

} // namespace

int CArticWrkBlk::MakeWrkEvntList(EvntList* list, int clone)
{
    std::unique_ptr<TimeMerge> merge;
    // The forward merge gives the sorted result only when both lists are in time order already;
    // otherwise each event is sorted in on its own.
    if (list && NonDecreasing(*list) && NonDecreasing(Evnts())) merge = std::make_unique<TimeMerge>(list);
    // The order checks walked both lists; the one-by-one sort walks from the tail to its place.
    std::int64_t visited = (list ? list->GetCount() : 0) + Evnts().GetCount();
    for (CArticWrkEvnt* e : Evnts()) {
        if (!e) continue;
        CArticWrkEvnt* item = e;
        // With clone the list receives copies of its own; without it the same event objects stand
        // in both lists, so only one side may delete them.
        if (clone) {
            item = new (std::nothrow) CArticWrkEvnt(this, e->GetEvntNo());
            // Events placed before a failure stay in the caller's list.
            if (!item) return 1;
            *item = *e;
        }
        if (merge) {
            merge->Insert(item);
            continue;
        }
        const qv::Position at = CArticWrkPrim::SortByTime(list, item);
        if (!at) {
            if (clone) {
                // The copy is cut off from this block before it is deleted, since it never became
                // one of its events.
                item->SetOwner(nullptr);
                delete item;
            }
            CountSteps(visited);
            return 1;
        }
        // The nodes from the new one to the tail are as many as the search looked at. For an event
        // placed after the 7th of 10 that is 4: the new node and the three behind it, matching the
        // three passed and the one stopped at.
        for (qv::Position p = at; p; p = p->next) ++visited;
    }
    CountSteps(visited + (merge ? merge->Visited() : 0));
    return 0;
}

void CArticWrkBlkEvnts::SetPos(CArticWrkEvnt& evnt, qv::Position pos) { evnt.SetPosEvnt(pos); }
qv::Position CArticWrkBlkEvnts::GetPos(const CArticWrkEvnt& evnt) { return evnt.GetPosEvnt(); }
std::uint32_t CArticWrkBlkEvnts::No(const CArticWrkEvnt& evnt) { return evnt.GetEvntNo(); }

int CArticWrkBlk::GetEvntNum() const
{
    return GetCount();
}

void CArticWrkBlk::GetPos(std::uint32_t index, qv::Position& trk, qv::Position& blk) const
{
    // The outputs are cleared first, so a missing array, an index out of range and an empty cell
    // all give two nulls.
    trk = nullptr;
    blk = nullptr;
    if (!m_posArray || index >= static_cast<std::uint32_t>(m_posArray->GetSize())) return;
    if (CArticPos* cell = m_posArray->GetAt(static_cast<int>(index))) {
        trk = cell->GetTrk();
        blk = cell->GetBlk();
    }
}

// The index to keep up during a list operation: the block's index when it is in order and
// current (moving: the event the operation moves, which may stand out of order), built first
// when mayBuild and plain walks have cost enough; null otherwise (then dropped).
CArticWrkBlkIndex* CArticWrkBlk::CurrentIndex(const CArticWrkEvnt* moving, bool mayBuild)
{
    // After a call m_index is never null, even when null is returned; Sort, SortPos, SortBefore
    // and Move rely on this when they add their plain work.
    if (!m_index) m_index = std::make_unique<CArticWrkBlkIndex>(this);
    CArticWrkBlkIndex& index = *m_index;
    if (index.Ready(Evnts(), moving)) return &index;
    // An ordered index that is not ready no longer matches the list, so it must not be followed
    // any further.
    if (index.Ordered()) index.Drop();
    if (mayBuild && index.BuildDue(Evnts()) && index.Build(Evnts(), moving)) return &index;
    return nullptr;
}

// Every insertion ends here, with node already in the list. The order matters: the owner is
// settled before the foreign test and before Register, and the event learns its node before the
// index and the registration are told. index must come from a CurrentIndex call made before the
// list changed.
qv::Position CArticWrkBlk::Link(qv::Position node, CArticWrkEvnt* evnt, int flag, CArticWrkBlkIndex* index,
                               bool inRun)
{
    if (evnt && !evnt->GetOwner()) evnt->SetOwner(this);  // an event without block joins this one
    // A listed event may belong to another block; the fired count has to know that not all events
    // here are its own.
    if (evnt && evnt->GetOwner() != this) m_fired.SetForeign();
    if (evnt) evnt->SetPosEvnt(node);
    if (m_index) m_index->Edit();
    if (index) index->AfterLink(Evnts(), node, inRun);
    ++m_sigChanges;
    ++m_tempoChanges;
    // The map gets the node together with the raised counts, so it can follow this one insertion.
    if (m_tempoMap) m_tempoMap->Linked(Evnts(), node, m_sigChanges, m_tempoChanges);
    // Move and MoveNextTo pass 0, because they renew the registration themselves through
    // ResetEvntPos.
    if (evnt && flag) Register(evnt);
    return node;
}

void CArticWrkBlk::Register(CArticWrkEvnt* evnt)
{
    // The position of this block is wrong for an event owned elsewhere, so the work is left to
    // find it; an own event can be registered directly with the known track and block positions.
    if (evnt->GetOwner() != this) {
        SetEvntPos(evnt);
        return;
    }
    CArticWrk* wrk = m_owner ? m_owner->GetOwner() : nullptr;
    if (wrk) wrk->SetEvntPosAt(evnt, m_owner->GetPosTrk(), m_posBlk);
}

void CArticWrkBlk::Unlink(qv::Position node, CArticWrkBlkIndex* index)
{
    // The event is read now because the node is gone after RemoveAt. Its owner is left alone: Move
    // puts the same event back, and Remove clears the owner itself.
    CArticWrkEvnt* e = Evnts().GetAt(node);
    // The index has to see the node while its neighbours are still linked to it, and is
    // synchronised with the shortened list further down.
    if (index) index->BeforeUnlink(Evnts(), node);
    Evnts().RemoveAt(node);
    ++m_sigChanges;
    ++m_tempoChanges;
    CountEdit();
    if (e) e->CountEdit();
    if (m_index) m_index->Edit();
    if (index) index->Sync(Evnts());
    // The event may already name another node as its own, and that one must survive.
    if (e && e->GetPosEvnt() == node) e->SetPosEvnt(nullptr);
}

// The node of an event of this list: its own PosEvnt when that is a node of this list holding
// it, else found by a walk; null when the event is not in the list.
qv::Position CArticWrkBlk::OwnPos(CArticWrkEvnt* evnt) const
{
    qv::Position pos = evnt->GetPosEvnt();
    if (evnt->GetOwner() == this && Evnts().Holds(pos) && Evnts().GetAt(pos) == evnt) return pos;
    return Evnts().Find(evnt);
}

qv::Position CArticWrkBlk::AddHead(CArticWrkEvnt* evnt, int flag)
{
    // The index is asked for before the list changes: only an index that matches the old list can
    // be carried over to the new one.
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, false);
    return Link(Evnts().AddHead(evnt), evnt, flag, index);
}

qv::Position CArticWrkBlk::AddTail(CArticWrkEvnt* evnt, int flag)
{
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, false);
    return Link(Evnts().AddTail(evnt), evnt, flag, index);
}

void CArticWrkBlk::AppendCopy(CArticWrkEvnt* evnt)
{
    // The copies fill a cleared list, whose index was dropped (AddTail would find it so).
    Link(Evnts().AddTail(evnt), evnt, 1, nullptr);
}

// The node after which Sort inserts evnt (null: at the head). Scans from the tail, so an event
// later than every listed one costs one comparison.
qv::Position CArticWrkBlk::SortPos(CArticWrkEvnt* evnt, bool* atHead)
{
    *atHead = true;
    // The nodes looked at are counted both as plain work, which brings the building of an index
    // nearer, and as steps of the work.
    std::int64_t visited = 0;
    qv::Position found = nullptr;
    for (qv::Position pos = Evnts().GetTailPosition(); pos;) {
        qv::Position here = pos;
        CArticWrkEvnt* p = Evnts().GetPrev(pos);
        ++visited;
        // Null entries are passed over. An event that does not have to go before p stops here and
        // lands behind it, so equals keep their order of arrival.
        if (!p || Order::SortGoesBefore(evnt, p)) continue;
        *atHead = false;
        found = here;
        break;
    }
    m_index->AddPlainWork(visited);
    CountSteps(visited);
    return found;
}

qv::Position CArticWrkBlk::Sort(CArticWrkEvnt* evnt, int flag)
{
    // Inserts evnt where Order::SortGoesBefore puts it. Three ways lead to the same place: behind
    // the tail, through the index, or by a walk from the tail when there is no index. Returns the
    // new node, or null for a null event.
    if (!evnt) return nullptr;
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, true);
    bool atHead = true;
    qv::Position after = nullptr;
    const qv::Position tail = Evnts().GetTailPosition();
    const CArticWrkEvnt* last = tail ? Evnts().GetAt(tail) : nullptr;
    if (last && !Order::SortGoesBefore(evnt, last)) {
        // Not before the last event (a list built in time order): the walk from the tail stops
        // at its first node.
        after = tail;
        atHead = false;
        if (!index) m_index->AddPlainWork(1);
        CountSteps(1);
    } else if (index) {
        std::int64_t visited = 0;
        after = index->SortAfter(Evnts(), evnt, &visited);
        // No predecessor means that evnt goes before everything listed.
        atHead = !after;
        CountSteps(visited);
    } else {
        after = SortPos(evnt, &atHead);
    }
    qv::Position node = atHead ? Evnts().AddHead(evnt) : Evnts().InsertAfter(after, evnt);
    return Link(node, evnt, flag, index);
}

qv::Position CArticWrkBlk::SortNext(CArticWrkEvnt* prev, CArticWrkEvnt* evnt, int flag)
{
    // prev is a hint that saves the search. When it is missing or belongs to another block, the
    // full sort decides.
    if (!evnt || !prev || prev->GetOwner() != this) return Sort(evnt, flag);
    const qv::Position from = prev->GetPosEvnt();
    // The hint is good only if prev still stands at its own node and evnt does not go before it;
    // otherwise the place lies ahead of prev, where a walk forward would never look.
    if (!Evnts().Holds(from) || Evnts().GetAt(from) != prev || Order::SortGoesBefore(evnt, prev))
        return Sort(evnt, flag);
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, true);
    // The walk from prev relies on the list being in order, which a current index vouches for.
    if (!index) return Sort(evnt, flag);
    return LinkFrom(from, evnt, flag, index, false);
}

// In order: Sort's place is after the last event not later than evnt that evnt does not go
// before, which is the event at from or one after it.
qv::Position CArticWrkBlk::LinkFrom(qv::Position from, CArticWrkEvnt* evnt, int flag, CArticWrkBlkIndex* index,
                                   bool inRun)
{
    std::int64_t visited = 0;
    const qv::Position after = PlaceFrom(from, evnt, &visited);
    CountSteps(visited);
    return Link(Evnts().InsertAfter(after, evnt), evnt, flag, index, inRun);
}

// Walks forward over everything not later than evnt, then back while evnt goes before what it
// stands on. From the first of three events at 480 followed by one at 960, a new event at 480 that
// goes before the third only walks to the third, steps back once and is placed after the second,
// with 4 visits.
qv::Position CArticWrkBlk::PlaceFrom(qv::Position from, const CArticWrkEvnt* evnt, std::int64_t* visited) const
{
    const std::int64_t t = evnt->GetTime();
    ++*visited;
    qv::Position after = from;
    while (after->next && Evnts().GetAt(after->next)->GetTime() <= t) {
        after = after->next;
        ++*visited;
    }
    // from is a lower bound, since the callers have checked that evnt does not go before it.
    while (after != from && Order::SortGoesBefore(evnt, Evnts().GetAt(after))) {
        after = after->prev;
        ++*visited;
    }
    return after;
}

// Moves the events of run into this list, each in its sorted place, and empties run on success. A
// run in order is cheap, as each search starts at the event placed before it. With number set,
// each event gets a free number of the work, if there is one. On failure false is returned and the
// events not yet reached stay in run.
bool CArticWrkBlk::SortRun(EvntList& run, int flag, bool number)
{
    CArticWrk* const wrk = number ? GetWrk() : nullptr;
    CArticWrkEvnt* prev = nullptr;
    qv::Position at = nullptr;  // prev's node while the index stayed current after linking it
    std::int64_t visited = 0;   // nodes the walks from at looked at, counted once
    bool linked = true;
    while (!run.IsEmpty()) {
        const qv::Position head = run.GetHeadPosition();
        CArticWrkEvnt* e = run.GetAt(head);
        // Null entries are dropped from the run, not carried into the list.
        if (!e) {
            run.RemoveAt(head);
            continue;
        }
        // The number is given before the event is placed, so it is registered under the new one.
        if (wrk) e->SetEvntNo(wrk->GetFreeEvntNo());
        // prev is this list's event at its own node (linked just before), so SortNext's checks
        // reduce to the order of the two and the index still being current.
        qv::Position node = nullptr;
        if (at && m_index->Ready(Evnts(), nullptr) && !Order::SortGoesBefore(e, prev)) {
            // The run's node moves into the list.
            run.MoveAfter(head, Evnts(), PlaceFrom(at, e, &visited));
            node = Link(head, e, flag, m_index.get(), true);
        } else {
            // The event leaves the run first, as this path makes a new node for it in the list.
            run.RemoveAt(head);
            node = prev ? SortNext(prev, e, flag) : Sort(e, flag);
        }
        if (!node) {
            // This event is in neither list any more, so nobody else would delete it.
            delete e;
            linked = false;
            break;
        }
        prev = e;
        // Without a current index, or with an event owned by another block, the shortcut's
        // conditions do not hold, and the next event goes through SortNext with its full checks.
        at = e->GetOwner() == this && e->GetPosEvnt() == node && m_index && m_index->Ordered() ? node : nullptr;
    }
    CountSteps(visited);
    return linked;
}

// Places evnt by time alone, ahead of all events of the same time in an ordered list, where Sort
// would weigh equals against each other. Into 0, 480, 480, 960 an event at 480 goes before the
// first 480; one at 1000 finds nothing and goes to the tail.
qv::Position CArticWrkBlk::SortBefore(CArticWrkEvnt* evnt, int flag)
{
    if (!evnt) return nullptr;
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, true);
    const std::int64_t t = evnt->GetTime();
    qv::Position before = nullptr;
    if (index) {
        before = index->FirstAtOrAfter(Evnts(), t);
    } else {
        std::int64_t visited = 0;
        for (qv::Position pos = Evnts().GetHeadPosition(); pos;) {
            qv::Position here = pos;
            CArticWrkEvnt* p = Evnts().GetNext(pos);
            ++visited;
            if (p && p->GetTime() >= t) {
                before = here;
                break;
            }
        }
        m_index->AddPlainWork(visited);
    }
    qv::Position node = before ? Evnts().InsertBefore(before, evnt) : Evnts().AddTail(evnt);
    return Link(node, evnt, flag, index);
}

// Returns null when every event is later than t, which the caller takes as a place at the head.
qv::Position CArticWrkBlk::LastAtOrBeforeWalk(std::int64_t t, std::int64_t* visited) const
{
    for (qv::Position pos = Evnts().GetTailPosition(); pos;) {
        qv::Position here = pos;
        const CArticWrkEvnt* p = Evnts().GetPrev(pos);
        ++*visited;
        if (p && p->GetTime() <= t) return here;
    }
    return nullptr;
}

// Puts evnt back in order after its time has changed. It goes by time alone, behind the last event
// that is not later, so it ends up after others of its time. Returns its new node, or null if it
// is not in this list.
qv::Position CArticWrkBlk::Move(CArticWrkEvnt* evnt)
{
    // An own event without a node is not in the list, so the search is spared.
    if (!evnt || (evnt->GetOwner() == this && !evnt->GetPosEvnt())) return nullptr;
    qv::Position old = OwnPos(evnt);
    if (!old) return nullptr;
    // evnt is named as the moving event because its new time may already be out of order where it
    // stands.
    CArticWrkBlkIndex* index = CurrentIndex(evnt, true);
    // It must be out of the list before the search, or it could find itself as its own
    // predecessor.
    Unlink(old, index);
    const std::int64_t t = evnt->GetTime();
    qv::Position after = nullptr;
    if (index) {
        after = index->LastAtOrBefore(Evnts(), t);
        // In audit builds one use in every so many is checked against the plain walk; each such
        // place keeps its own count per thread.
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            std::int64_t visited = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery))
                qv::audit::Expect("CArticWrkBlkIndex", after, LastAtOrBeforeWalk(t, &visited), "place of a moved event");
        }
    } else {
        std::int64_t visited = 0;
        after = LastAtOrBeforeWalk(t, &visited);
        m_index->AddPlainWork(visited);
        CountSteps(visited);
    }
    qv::Position node = after ? Evnts().InsertAfter(after, evnt) : Evnts().AddHead(evnt);
    Link(node, evnt, 0, index);
    // The event was registered before, so its registration is renewed instead of set afresh.
    ResetEvntPos(evnt);
    return node;
}

qv::Position CArticWrkBlk::InsertAfter(qv::Position pos, CArticWrkEvnt* evnt, int flag)
{
    // A node of another list is refused, since linking behind it would tie the two lists together.
    if ((pos && !Evnts().Holds(pos))) return nullptr;
    // No index is built here: the caller has chosen the place, so there is no search to speed up.
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, false);
    return Link(Evnts().InsertAfter(pos, evnt), evnt, flag, index);
}

qv::Position CArticWrkBlk::InsertBefore(qv::Position pos, CArticWrkEvnt* evnt, int flag)
{
    if ((pos && !Evnts().Holds(pos))) return nullptr;
    CArticWrkBlkIndex* index = CurrentIndex(nullptr, false);
    return Link(Evnts().InsertBefore(pos, evnt), evnt, flag, index);
}

qv::Position CArticWrkBlk::MoveNextTo(qv::Position pos, CArticWrkEvnt* evnt, int flag, bool after)
{
    if (!evnt || !evnt->GetPosEvnt() || (pos && !Evnts().Holds(pos))) return nullptr;
    qv::Position old = OwnPos(evnt);
    if (!old) return nullptr;
    qv::Position node = old;
    // When the event is its own neighbour, unlinking it would destroy the very node it has to
    // stand next to. It stays, and only the registration may be renewed.
    if (pos != old) {
        CArticWrkBlkIndex* index = CurrentIndex(evnt, false);
        Unlink(old, index);
        qv::Position inserted = after ? Evnts().InsertAfter(pos, evnt) : Evnts().InsertBefore(pos, evnt);
        node = Link(inserted, evnt, 0, index);
    }
    if (flag) ResetEvntPos(evnt);
    return node;
}

qv::Position CArticWrkBlk::MoveAfter(qv::Position pos, CArticWrkEvnt* evnt, int flag)
{
    return MoveNextTo(pos, evnt, flag, true);
}

qv::Position CArticWrkBlk::MoveBefore(qv::Position pos, CArticWrkEvnt* evnt, int flag)
{
    return MoveNextTo(pos, evnt, flag, false);
}

// Takes evnt out without deleting it and returns 1, or 0 when it was not found. With start the
// search runs from that node on, which matters if the event is listed more than once.
int CArticWrkBlk::Remove(CArticWrkEvnt* evnt, qv::Position start)
{
    if ((start && !Evnts().Holds(start))) return 0;
    qv::Position pos = nullptr;
    if (start)
        pos = Evnts().GetAt(start) == evnt ? start : Evnts().Find(evnt, start);
    else if (evnt)
        pos = OwnPos(evnt);
    else
        pos = Evnts().Find(evnt);
    if (!pos) return 0;
    Remove(pos);
    return 1;
}

// The event is not deleted; from here on it is the caller's.
void CArticWrkBlk::Remove(qv::Position pos)
{
    if (!Evnts().Holds(pos)) return;
    CArticWrkEvnt* e = Evnts().GetAt(pos);
    Unlink(pos, CurrentIndex(e, false));
    // An event out of its block has no owner: the block may die before it.
    if (e && e->GetOwner() == this) e->SetOwner(nullptr);
}

// Empties the list but keeps the events alive, unlike ClearEvntList. Each one forgets its node,
// and those owned by this block lose their owner as well; whoever calls this has to hold on to
// them.
void CArticWrkBlk::RemoveAll()
{
    ++m_sigChanges;
    ++m_tempoChanges;
    if (m_index) {
        m_index->Edit();
        m_index->Drop();
    }
    for (CArticWrkEvnt* e : Evnts()) {
        if (!e) continue;
        e->CountEdit();
        e->SetPosEvnt(nullptr);
        if (e->GetOwner() == this) e->SetOwner(nullptr);
    }
    Evnts().RemoveAll();
    CountEdit();
}

// Finds the latest end among the notes before evnt, which need not be that of the nearest one:
// with notes sounding from 0 to 300 and from 100 to 200, an event at 480 gets 300. Returns 0 and
// leaves end alone if there is none. Once an end reaches evnt's time the search may stop, so such
// a value says only that a note is still sounding.
int CArticWrkBlk::GetPrevNoteEnd(CArticWrkEvnt* evnt, std::int64_t* end)
{
    if (!evnt || !end) return 0;
    qv::Position node = evnt->GetPosEvnt();
    if (!Evnts().Holds(node) || Evnts().GetAt(node) != evnt) node = Evnts().Find(evnt);
    if (!node) return 0;
    if (!m_index) m_index = std::make_unique<CArticWrkBlkIndex>(this);
    CArticWrkBlkIndex& index = *m_index;
    const std::int64_t t = evnt->GetTime();
    std::int64_t visited = 0;
    // Note ends have a readiness and a work count of their own, apart from those of the time
    // index.
    if (index.RestReady(Evnts()) || (index.RestDue(Evnts()) && index.BuildRest(Evnts()))) {
        const bool found = index.NoteEndBefore(t, end);
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            std::int64_t slow = 0;
            // Either may stop at the first end that is not before t: such ends agree only in that.
            if (qv::audit::Due(uses, qv::audit::kEvery) &&
                (WalkPrevNoteEnd(node, t, &slow, &visited) != found ||
                 (found && (slow < t || *end < t) && slow != *end)))
                qv::audit::Mismatch("CArticWrkBlkIndex", "latest note end before a note");
        }
        return found ? 1 : 0;
    }
    const bool found = WalkPrevNoteEnd(node, t, end, &visited);
    index.AddRestWork(visited);
    return found ? 1 : 0;
}

bool CArticWrkBlk::WalkPrevNoteEnd(qv::Position node, std::int64_t t, std::int64_t* end, std::int64_t* visited) const
{
    // Every earlier note of the list counts (any may still sound), notes of its time do not.
    bool found = false;
    std::int64_t latest = 0;
    for (qv::Position p = node->prev; p;) {
        const CArticWrkEvnt* n = Evnts().GetPrev(p);
        ++*visited;
        // The time is tested as well as the position, so the result holds for equal times and for
        // lists out of order.
        if (!n || !Order::IsNoteOn(n) || n->GetTime() >= t) continue;
        const std::int64_t e = CArticWrkBlkIndex::NoteEnd(n);
        if (!found || e > latest) latest = e;
        found = true;
        // Something still sounds at t, and a later end would not change that.
        if (latest >= t) break;
    }
    if (found) *end = latest;
    return found;
}

// Gives the node from which to look for events at or after t. With ordered set to 1 the list is in
// time order and all nodes before the result are earlier, null meaning that none is left. With 0
// the result is simply the head, and the caller must test each event's time.
qv::Position CArticWrkBlk::GetTimePos(std::int64_t t, int* ordered)
{
    if (ordered) *ordered = 0;
    if (!m_index) m_index = std::make_unique<CArticWrkBlkIndex>(this);
    CArticWrkBlkIndex& index = *m_index;
    if (index.Ready(Evnts(), nullptr) ||
        (!index.Ordered() && index.BuildDue(Evnts()) && index.Build(Evnts()))) {
        if (ordered) *ordered = 1;
        const qv::Position pos = index.FirstAtOrAfter(Evnts(), t);
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery)) {
                qv::Position slow = Evnts().GetHeadPosition();
                while (slow && Evnts().GetAt(slow) && Evnts().GetAt(slow)->GetTime() < t) slow = slow->next;
                qv::audit::Expect("CArticWrkBlkIndex", pos, slow, "first event from a time");
            }
        }
        return pos;
    }
    // The caller is expected to walk the list from its head, so the whole length is charged as
    // plain work.
    index.AddPlainWork(Evnts().GetCount());
    return Evnts().GetHeadPosition();
}

void CArticWrkBlk::EvntChanged(CArticWrkEvnt* evnt, bool retimed)
{
    // The index is told of the change and can decide for itself, retimed saying whether the time
    // was touched.
    if (m_index && evnt) m_index->Changed(Evnts(), evnt, retimed);
    if (CArticWrkTempoMap::IsSig(evnt)) ++m_sigChanges;
    if (CArticWrkTempoMap::IsTempo(evnt)) ++m_tempoChanges;
}

void CArticWrkBlk::EvntKindChanged(CArticWrkEvnt*)
{
    // The event may have stopped being a signature or a tempo, which its present kind no longer
    // shows, so both counters rise.
    ++m_sigChanges;
    ++m_tempoChanges;
}

CArticWrkEvnt* CArticWrkBlk::GetSigAtOrBefore(std::int64_t t)
{
    std::int64_t until = 0;
    return GetSigAtOrBefore(t, &until);
}

CArticWrkEvnt* CArticWrkBlk::GetSigAtOrBefore(std::int64_t t, std::int64_t* until)
{
    if (!m_tempoMap) m_tempoMap = std::make_unique<CArticWrkTempoMap>();
    // The list of signatures is brought up to the current count before it is asked; a lookup
    // without this step could return an event that has been removed.
    m_tempoMap->SigsFor(Evnts(), m_sigChanges);
    CArticWrkEvnt* sig = m_tempoMap->SigAtOrBefore(t, until);
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, qv::audit::kEvery))
            qv::audit::Expect("CArticWrkTempoMap", sig, CArticWrkTempoMap::WalkSigAtOrBefore(Evnts(), t),
                              "time signature at a time");
    }
    return sig;
}

CArticWrkEvnt* CArticWrkBlk::GetSigAtOrBefore(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick)
{
    if (!m_tempoMap) m_tempoMap = std::make_unique<CArticWrkTempoMap>();
    m_tempoMap->SigsFor(Evnts(), m_sigChanges);
    CArticWrkEvnt* sig = m_tempoMap->SigAtOrBefore(meas, beat, tick);
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, qv::audit::kEvery))
            qv::audit::Expect("CArticWrkTempoMap", sig, CArticWrkTempoMap::WalkSigAtOrBefore(Evnts(), meas, beat, tick),
                              "time signature at a measure position");
    }
    return sig;
}

CArticWrkEvnt* CArticWrkBlk::GetTempoAt(std::int64_t t)
{
    if (!m_tempoMap) m_tempoMap = std::make_unique<CArticWrkTempoMap>();
    // Tempos have a counter of their own, so editing one does not make the signature list stale.
    m_tempoMap->TemposFor(Evnts(), m_tempoChanges);
    CArticWrkEvnt* tempo = m_tempoMap->TempoAt(t);
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, qv::audit::kEvery))
            qv::audit::Expect("CArticWrkTempoMap", tempo, CArticWrkTempoMap::WalkTempoAt(Evnts(), t), "tempo at a time");
    }
    return tempo;
}

void CArticWrkBlk::EvntRelinked(CArticWrkEvnt*)
{
    // The counters rise even without an index, since the tempo map depends on them and not on
    // m_index.
    ++m_sigChanges;
    ++m_tempoChanges;
    if (!m_index) return;
    // The index is given up instead of adjusted; a later search builds it again when that pays.
    m_index->Edit();
    m_index->Drop();
}

int CArticWrkBlk::GetEvntList(EvntList** out)
{
    if (out) *out = GetElemList();
    return 1;
}

int CArticWrkBlk::HaveNote() const
{
    for (CArticWrkEvnt* e : Evnts())
        if (e && e->GetStatus() == 0x90) return 1;
    return 0;
}

int CArticWrkBlk::GetOwner(CArticWrkTrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

int CArticWrkBlk::GetWrk(CArticWrk** out) const
{
    CArticWrk* wrk = GetWrk();
    if (out) *out = wrk;
    return wrk ? 1 : 0;
}

CArticWrk* CArticWrkBlk::GetWrk() const
{
    return m_owner ? m_owner->GetOwner() : nullptr;
}

void CArticWrkBlk::CountSteps(std::int64_t nodes) const
{
    // A block outside a work has nowhere to report its steps, and they are simply not counted.
    if (CArticWrk* wrk = GetWrk()) wrk->AddListSteps(nodes);
}

void CArticWrkBlk::CountEdit()
{
    if (CArticWrk* wrk = GetWrk()) wrk->CountEdit();
}

std::uint32_t CArticWrkBlk::GetBlkNo() const { return m_blkNo; }
void CArticWrkBlk::SetBlkNo(std::uint32_t no) { m_blkNo = no; }
std::int64_t CArticWrkBlk::GetMinTime() const { return m_minTime; }
void CArticWrkBlk::SetMinTime(std::int64_t t) { m_minTime = t; }
std::int64_t CArticWrkBlk::GetMaxTime() const { return m_maxTime; }
void CArticWrkBlk::SetMaxTime(std::int64_t t) { m_maxTime = t; }
std::uint32_t CArticWrkBlk::GetMidiBlkNo() const { return m_midiBlkNo; }
void CArticWrkBlk::SetMidiBlkNo(std::uint32_t no) { m_midiBlkNo = no; }
void CArticWrkBlk::GetBlkName(qv::ByteString& out) const { out = m_blkName; }
const qv::ByteString& CArticWrkBlk::GetBlkName() const { return m_blkName; }
void CArticWrkBlk::SetBlkName(const qv::ByteString& name) { m_blkName = name; }

int CArticWrkBlk::SetEvntPos(CArticWrkEvnt* evnt)
{
    CArticWrk* wrk = GetWrk();
    // Returns 1 when there is no work to register with.
    return wrk ? wrk->SetEvntPos(evnt) : 1;
}

int CArticWrkBlk::ResetEvntPos(CArticWrkEvnt* evnt)
{
    CArticWrk* wrk = GetWrk();
    return wrk ? wrk->ResetEvntPos(evnt) : 1;
}

// Enters evnt in the condition list for its kind. Kinds that are no condition return 0, as there
// is nothing to do; 1 comes back when the conditions, the event or the work is missing.
int CArticWrkBlk::SetCondPos(CArticWrkEvnt* evnt)
{
    if (!m_cond || !evnt || !GetWrk()) return 1;
    const std::uint8_t status = evnt->GetStatus();
    switch (status) {
    case 0x20:
        if (evnt->GetPost1() == 0 && evnt->GetPost2() == 0) return m_cond->SetEvntPbRange(evnt);
        return 0;
    case 0x30: return m_cond->SetEvntVoice(evnt);
    case 0x90: return m_cond->SetEvntNote(evnt);
    case 0xB0:
        if (evnt->GetPost1() == 11) return m_cond->SetEvntExpr(evnt);
        return 0;
    case 0xFF:
        // In MIDI files meta type 0x51 is the tempo, 0x58 the time signature and 0x59 the key
        // signature, so Beat means the time signature here and Meter the key.
        switch (evnt->GetMetaType()) {
        case 0x51: return m_cond->SetEvntTempo(evnt);
        case 0x58: return m_cond->SetEvntBeat(evnt);
        case 0x59: return m_cond->SetEvntMeter(evnt);
        default: return 0;
        }
    default: return 0;
    }
}

// Covers the forms in which one value is spread over several messages or packed into one, and
// leaves the remaining kinds to SetCondPos.
int CArticWrkBlk::SetCondPosMulti(CArticWrkEvnt* evnt, std::uint8_t a, std::uint8_t b)
{
    if (!m_cond || !evnt || !GetWrk()) return 1;
    switch (evnt->GetStatus()) {
    case 0xC0: return m_cond->SetEvntVoice(evnt);
    case 0xB0:
        // Controller 6 is data entry and sets whichever parameter was selected before; it counts
        // as a bend range only when a and b are both 0.
        if (evnt->GetPost1() == 6) return (a == 0 && b == 0) ? m_cond->SetEvntPbRange(evnt) : 0;
        break;
    case 0xF0: {
        std::uint8_t* data = nullptr;
        const std::uint32_t len = evnt->GetSys(&data);
        // data[5] may be read only after this test has shown that there are enough bytes.
        if (!IsPartSysEx(data, len)) return 0;
        if (data[5] == 0x23) return m_cond->SetEvntPbRange(evnt);
        if (data[5] == 0x03) return m_cond->SetEvntVoice(evnt);
        return 0;
    }
    default: break;
    }
    return SetCondPos(evnt);
}

// Works from the record alone, so it can clear a range for values the event itself no longer
// holds. The kinds match those of SetCondPos.
int CArticWrkBlk::DelCondPos(const _WRK_EVNT& rec, std::int64_t t1, std::int64_t t2)
{
    if (!m_cond) return 1;
    switch (rec.Status) {
    case 0x20: return IsPbRangeRpn(rec) ? m_cond->DelEvntPbRange(t1, t2) : 0;
    case 0x30: return m_cond->DelEvntVoice(t1, t2);
    case 0x90: return m_cond->DelEvntNote(t1, t2);
    case 0xB0: return IsExpr(rec) ? m_cond->DelEvntExpr(t1, t2) : 0;
    case 0xFF:
        switch (rec.MetaType) {
        case 0x51: return m_cond->DelEvntTempo(t1, t2);
        case 0x58: return m_cond->DelEvntBeat(t1, t2);
        case 0x59: return m_cond->DelEvntMeter(t1, t2);
        default: return 0;
        }
    default: return 0;
    }
}

int CArticWrkBlk::DelCondPos(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2)
{
    if (!evnt || !m_owner) return 1;
    _WRK_EVNT rec;
    evnt->Get(rec);
    return DelCondPos(rec, t1, t2);
}

int CArticWrkBlk::ShiftCondPos(const _WRK_EVNT& rec, std::int64_t t1, std::int64_t t2, short delta)
{
    if (!m_cond) return 1;
    // Only the pitch bend range can be shifted; for other kinds nothing is changed and 0 is
    // returned.
    if (!IsPbRangeRpn(rec)) return 0;
    return m_cond->ShiftEvntPbRange(t1, t2, delta);
}

int CArticWrkBlk::ShiftCondPos(CArticWrkEvnt* evnt, std::int64_t t1, std::int64_t t2, short delta)
{
    if (!evnt || !m_owner) return 1;
    _WRK_EVNT rec;
    evnt->Get(rec);
    return ShiftCondPos(rec, t1, t2, delta);
}

// Reads the values in force at t for the kind of condition that rec describes. Most kinds fall
// back to a default and still return 0 when nothing is in force; a note returns 1 in that case.
// Kinds that are not handled also return 1, without touching the outputs. third is written only
// for status 0x30.
int CArticWrkBlk::GetCondPos(const _WRK_EVNT& rec, std::int64_t t, std::int32_t* first, std::int32_t* second,
                             std::int32_t* third)
{
    if (!m_cond) return 1;
    CArticWrkEvnt* found = nullptr;
    switch (rec.Status) {
    case 0xFF:
        switch (rec.MetaType) {
        case 0x58: {
            // Without a signature that counts, the answer is numerator 4 and beat length 480.
            std::int32_t n = 4;
            std::int32_t len = 480;
            if (!TimeSigInForce(*m_cond, t, &n, &len)) {
                n = 4;
                len = 480;
            }
            Put(first, n);
            Put(second, len);
            return 0;
        }
        case 0x59: {
            std::int32_t key = 0;
            std::int32_t mode = 0;
            std::uint8_t* data = nullptr;
            // Both bytes of the key signature must be there before they are decoded; otherwise key
            // and mode stay 0.
            if (m_cond->GetEvntMeter(t, &found) == 0 && found->GetMeta(nullptr, &data) >= 2 && data) {
                std::int8_t sf = 0;
                std::uint8_t mi = 0;
                CArticUtil::GetMeter(data, &sf, &mi);
                // sf is signed, so a key with three flats comes out as -3.
                key = sf;
                mode = mi;
            }
            Put(first, key);
            Put(second, mode);
            return 0;
        }
        case 0x51: {
            std::int32_t bpm = 120;
            std::int32_t n = 0;
            std::int32_t len = 0;
            std::uint8_t* data = nullptr;
            // GetTempo needs the beat length, so the signature is fetched first; if either lookup
            // fails the answer stays 120.
            if (TimeSigInForce(*m_cond, t, &n, &len) &&
                m_cond->GetEvntTempo(t, &found) == 0 && found->GetMeta(nullptr, &data) >= 3 && data) {
                std::uint16_t value = 0;
                CArticUtil::GetTempo(data, static_cast<std::uint16_t>(len), &value);
                bpm = value;
            }
            Put(first, bpm);
            Put(second, 0);
            return 0;
        }
        default: return 1;
        }
    case 0x20: {
        if (!IsPbRangeRpn(rec)) return 1;
        // With no event before t the range is taken as 2.
        if (m_cond->GetEvntPbRange(t, &found) != 0) {
            Put(first, 2);
            Put(second, 0);
            return 0;
        }
        // The list can hold the range in three forms, entered by SetCondPos or SetCondPosMulti,
        // and each keeps its value in a different place.
        const std::uint8_t status = found->GetStatus();
        if (status == 0x20) {
            Put(first, found->GetPost3());
        } else if (status == 0xB0) {
            Put(first, found->GetPost2());
        } else if (status == 0xF0) {
            std::uint8_t* data = nullptr;
            const std::uint32_t len = found->GetSys(&data);
            if (!IsPartSysEx(data, len) || data[5] != 0x23) return 0;
            // The byte is stored with 64 added, so 66 means 2 and 76 means 12.
            Put(first, static_cast<std::int32_t>(data[6]) - 64);
        } else {
            return 1;
        }
        Put(second, 0);
        return 0;
    }
    case 0xB0:
        if (!IsExpr(rec)) return 1;
        Put(first, m_cond->GetEvntExpr(t, &found) == 0 ? found->GetPost2() : CArticUtil::GetDefaultContVal(11));
        Put(second, 0);
        return 0;
    case 0x90:
        if (m_cond->GetEvntNote(t, &found) != 0) {
            Put(first, 0);
            Put(second, 0);
            return 1;
        }
        Put(first, found->GetPost2());
        // The output holds 32 bits, so only the low half of the time is passed on.
        Put(second, static_cast<std::int32_t>(static_cast<std::uint32_t>(found->GetTime())));
        return 0;
    case 0x30:
        if (m_cond->GetEvntVoice(t, &found) != 0) {
            Put(first, 0);
            Put(second, 0);
            Put(third, 0);
            return 0;
        }
        Put(first, found->GetPost1());
        Put(second, found->GetPost2());
        Put(third, found->GetPost3());
        return 0;
    default: return 1;
    }
}

int CArticWrkBlk::GetCondPos(CArticWrkEvnt* evnt, std::int64_t t, std::int32_t* first, std::int32_t* second,
                             std::int32_t* third)
{
    if (!evnt) return 1;
    _WRK_EVNT rec;
    evnt->Get(rec);
    return GetCondPos(rec, t, first, second, third);
}

// Looks ahead from t for the next expression or note event and gives its value and time. When
// there is none, or the kind is right but the lookup fails, both outputs are set to 0 and 1 is
// returned; other kinds return 1 with the outputs untouched.
int CArticWrkBlk::GetNextCondPos(const _WRK_EVNT& rec, std::int64_t t, std::int32_t* first, std::int32_t* second)
{
    if (!m_cond) return 1;
    CArticWrkEvnt* found = nullptr;
    int r = 1;
    if (IsExpr(rec))
        r = m_cond->GetNextEvntExpr(t, &found);
    else if (rec.Status == 0x90)
        r = m_cond->GetNextEvntNote(t, &found);
    else
        return 1;
    if (r != 0 || !found) {
        Put(first, 0);
        Put(second, 0);
        return 1;
    }
    Put(first, found->GetPost2());
    Put(second, static_cast<std::int32_t>(static_cast<std::uint32_t>(found->GetTime())));
    return 0;
}

int CArticWrkBlk::GetNextCondPos(CArticWrkEvnt* evnt, std::int64_t t, std::int32_t* first, std::int32_t* second)
{
    if (!evnt) return 1;
    _WRK_EVNT rec;
    evnt->Get(rec);
    return GetNextCondPos(rec, t, first, second);
}

std::uint8_t CArticWrkBlk::GetPartMode() const { return m_partMode; }
void CArticWrkBlk::SetPartMode(std::uint8_t mode) { m_partMode = mode; }

int CArticWrkBlk::GetTrkNoBlkNo(std::uint32_t* trkNo, std::uint32_t* blkNo) const
{
    // Without an owner neither output is written.
    if (!m_owner) return 1;
    if (trkNo) *trkNo = m_owner->GetTrkNo();
    if (blkNo) *blkNo = m_blkNo;
    return 0;
}

std::uint8_t CArticWrkBlk::GetProNo() const { return m_proNo; }
std::uint8_t CArticWrkBlk::GetBSelMsb() const { return m_bselMsb; }
std::uint8_t CArticWrkBlk::GetBSelLsb() const { return m_bselLsb; }
std::int32_t CArticWrkBlk::GetOutVceSet() const { return m_outVceSet; }
void CArticWrkBlk::SetProNo(std::uint8_t no) { m_proNo = no; }
void CArticWrkBlk::SetBSelMsb(std::uint8_t msb) { m_bselMsb = msb; }
void CArticWrkBlk::SetBSelLsb(std::uint8_t lsb) { m_bselLsb = lsb; }
void CArticWrkBlk::SetOutVceSet(std::int32_t set) { m_outVceSet = set; }

int CArticWrkBlk::IsPos(qv::Position trk, qv::Position blk) const
{
    if (!m_posArray) return 0;
    for (CArticPos* cell : *m_posArray)
        if (cell && cell->GetTrk() == trk && cell->GetBlk() == blk) return 1;
    return 0;
}

CArticWrkBlk::PosArray* CArticWrkBlk::GetPosArray()
{
    return m_posArray.get();
}

void CArticWrkBlk::SetPos(qv::Position trk, qv::Position blk)
{
    // A pair already held is not added again, so repeated calls do not make the array grow.
    if (!m_posArray || IsPos(trk, blk)) return;
    int index = m_posArray->GetSize();
    // The first empty cell is reused; only a full array gets a new one at its end.
    for (int i = 0; i < m_posArray->GetSize(); ++i) {
        if (!m_posArray->GetAt(i)) {
            index = i;
            break;
        }
    }
    SetPos(static_cast<std::uint32_t>(index), trk, blk);
}

void CArticWrkBlk::SetPos(std::uint32_t index, qv::Position trk, qv::Position blk)
{
    // The limit keeps the rounded-up size below within the range of an int.
    if (!m_posArray || index >= static_cast<std::uint32_t>(INT32_MAX - 2)) return;
    const std::uint32_t size = static_cast<std::uint32_t>(m_posArray->GetSize());
    // The array grows in steps of two cells: from size 2, index 2 gives 4, and index 4 or 5 gives
    // 6.
    if (index >= size) m_posArray->SetSize(static_cast<int>(size + (index + 1 - size + 1) / 2 * 2));
    // The reference is taken after the resize, which may move the cells.
    CArticPos*& cell = m_posArray->ElementAt(static_cast<int>(index));
    if (cell) {
        cell->SetTrk(trk);
        cell->SetBlk(blk);
    } else {
        cell = new CArticPos(trk, blk, nullptr);
    }
}

// Looks at every event, so the answer is right even for a list out of order. An empty block gives
// INT64_MAX.
std::int64_t CArticWrkBlk::GetStartTime() const
{
    std::int64_t start = INT64_MAX;
    for (CArticWrkEvnt* e : Evnts())
        if (e && e->GetTime() < start) start = e->GetTime();
    return start;
}

// A long event early in the list can end after the last one, so each end is compared. An empty
// block gives 0.
std::int64_t CArticWrkBlk::GetEndTime() const
{
    std::int64_t end = 0;
    for (CArticWrkEvnt* e : Evnts())
        if (e) end = std::max(end, WrkTime::End(e->GetTime(), e->GetGateTime()));
    return end;
}

// Empties the contents but keeps the conditions object itself, as well as the name, times, numbers
// and part settings.
void CArticWrkBlk::Clear()
{
    ClearEvntList();
    ClearPosArray();
    if (m_cond) m_cond->Clear();
}

// Register passes m_posBlk on with each of the block's own events, so it should be set before
// events are added with their registration.
void CArticWrkBlk::SetPosBlk(qv::Position pos)
{
    if (pos != m_posBlk) CountEdit();  // the events' registrations resolve differently
    m_posBlk = pos;
}

// Returns 1 when there are conditions, the reverse of the condition methods above, where 0 means
// success.
int CArticWrkBlk::GetCond(CArticWrkCond** out)
{
    if (out) *out = m_cond.get();
    return m_cond ? 1 : 0;
}

CArticWrkCond* CArticWrkBlk::GetCond()
{
    return m_cond.get();
}
