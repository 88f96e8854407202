/*
 * Holds seven lists of event copies, one for each kind of condition, and answers which event is in
 * force at a time, which comes next and which came before. The public calls only pick a list;
 * FindEvnt, AddEvnt and DelEvnt do the work. Each list has a time index in m_index, built when
 * first needed through GetIndex, and plain scans take over when it cannot be built or proves out
 * of date. AddEvnt and DelEvnt update the index along with the list, while other changes to a list
 * have to drop it with Invalidate.
 */
#include "work/CArticWrkCond.h"

#include "base/CacheAudit.h"
#include "work/CArticWrkPrim.h"
#include "work/CArticWrkEvnt.h"

#include <new>

CArticWrkCond::CArticWrkCond(CArticWrk* owner)
    : m_owner(owner),
      m_beat(std::make_unique<EvntList>()),
      m_meter(std::make_unique<EvntList>()),
      m_tempo(std::make_unique<EvntList>()),
      m_pbRange(std::make_unique<EvntList>()),
      m_expr(std::make_unique<EvntList>()),
      m_note(std::make_unique<EvntList>()),
      m_voice(std::make_unique<EvntList>())
{
}

CArticWrkCond& CArticWrkCond::operator=(const CArticWrkCond& src)
{
    // Null blocks mean no owner is exchanged: each copy keeps the block its source event has.
    CopyFrom(src, nullptr, nullptr);
    return *this;
}

// Replaces the contents with fresh copies of src's events. Copies of events owned by from are
// given to the block to instead, so a condition can be carried over to another block without
// pointing back at the first.
void CArticWrkCond::CopyFrom(const CArticWrkCond& src, const CArticWrkBlk* from, CArticWrkBlk* to)
{
    // Clear would otherwise delete the very events that are about to be copied.
    if (this == &src) return;
    m_owner = src.m_owner;
    Clear();
    CopyList(src.m_beat.get(), m_beat.get(), from, to);
    CopyList(src.m_meter.get(), m_meter.get(), from, to);
    CopyList(src.m_tempo.get(), m_tempo.get(), from, to);
    CopyList(src.m_pbRange.get(), m_pbRange.get(), from, to);
    CopyList(src.m_expr.get(), m_expr.get(), from, to);
    CopyList(src.m_note.get(), m_note.get(), from, to);
    CopyList(src.m_voice.get(), m_voice.get(), from, to);
}

// The lists hold bare pointers, so letting the unique_ptrs go would free the lists but leak the
// event copies.
CArticWrkCond::~CArticWrkCond()
{
    DeleteEvntList(m_beat);
    DeleteEvntList(m_meter);
    DeleteEvntList(m_tempo);
    DeleteEvntList(m_pbRange);
    DeleteEvntList(m_expr);
    DeleteEvntList(m_note);
    DeleteEvntList(m_voice);
}

// Deletes the copies but keeps the seven list objects, so the condition can be filled again at
// once.
void CArticWrkCond::Clear()
{
    ClearEvntList(m_beat.get());
    ClearEvntList(m_meter.get());
    ClearEvntList(m_tempo.get());
    ClearEvntList(m_pbRange.get());
    ClearEvntList(m_expr.get());
    ClearEvntList(m_note.get());
    ClearEvntList(m_voice.get());
}

// The event in force is the one at t or, failing that, the last one before it. The result is 0
// when found and 1 when there is none; *out is written only on 0, and out may be null when just
// the existence matters.
int CArticWrkCond::GetEvntBeat(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_beat.get(), t, out); }
int CArticWrkCond::GetEvntMeter(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_meter.get(), t, out); }
int CArticWrkCond::GetEvntTempo(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_tempo.get(), t, out); }
int CArticWrkCond::GetEvntPbRange(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_pbRange.get(), t, out); }
int CArticWrkCond::GetEvntExpr(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_expr.get(), t, out); }
int CArticWrkCond::GetEvntNote(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_note.get(), t, out); }
int CArticWrkCond::GetEvntVoice(std::int64_t t, CArticWrkEvnt** out) { return GetEvnt(m_voice.get(), t, out); }

// Strictly later than t: an event exactly at t is not its own successor.
int CArticWrkCond::GetNextEvntBeat(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_beat.get(), t, out); }
int CArticWrkCond::GetNextEvntMeter(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_meter.get(), t, out); }
int CArticWrkCond::GetNextEvntTempo(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_tempo.get(), t, out); }
int CArticWrkCond::GetNextEvntPbRange(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_pbRange.get(), t, out); }
int CArticWrkCond::GetNextEvntExpr(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_expr.get(), t, out); }
int CArticWrkCond::GetNextEvntNote(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_note.get(), t, out); }
int CArticWrkCond::GetNextEvntVoice(std::int64_t t, CArticWrkEvnt** out) { return GetNextEvnt(m_voice.get(), t, out); }

// Strictly earlier than t, unlike GetEvnt, which also accepts an event at t.
int CArticWrkCond::GetPrevEvntBeat(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_beat.get(), t, out); }
int CArticWrkCond::GetPrevEvntMeter(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_meter.get(), t, out); }
int CArticWrkCond::GetPrevEvntTempo(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_tempo.get(), t, out); }
int CArticWrkCond::GetPrevEvntPbRange(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_pbRange.get(), t, out); }
int CArticWrkCond::GetPrevEvntExpr(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_expr.get(), t, out); }
int CArticWrkCond::GetPrevEvntNote(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_note.get(), t, out); }
int CArticWrkCond::GetPrevEvntVoice(std::int64_t t, CArticWrkEvnt** out) { return GetPrevEvnt(m_voice.get(), t, out); }

CArticWrkCond::EvntList* CArticWrkCond::GetPbRangeList()
{
    // The caller gets a list it can change behind the index, so the index is dropped first. A
    // later lookup may build it again, so fetch the list anew before each round of changes rather
    // than keeping the pointer.
    Invalidate(m_pbRange.get());
    return m_pbRange.get();
}

// These record a copy, so the caller keeps its own event. A list takes one event per time:
// recording a second at the same time overwrites the first.
int CArticWrkCond::SetEvntBeat(CArticWrkEvnt* evnt) { return AddEvnt(m_beat.get(), evnt); }
int CArticWrkCond::SetEvntMeter(CArticWrkEvnt* evnt) { return AddEvnt(m_meter.get(), evnt); }
int CArticWrkCond::SetEvntTempo(CArticWrkEvnt* evnt) { return AddEvnt(m_tempo.get(), evnt); }
int CArticWrkCond::SetEvntPbRange(CArticWrkEvnt* evnt) { return AddEvnt(m_pbRange.get(), evnt); }
int CArticWrkCond::SetEvntExpr(CArticWrkEvnt* evnt) { return AddEvnt(m_expr.get(), evnt); }
int CArticWrkCond::SetEvntNote(CArticWrkEvnt* evnt) { return AddEvnt(m_note.get(), evnt); }
int CArticWrkCond::SetEvntVoice(CArticWrkEvnt* evnt) { return AddEvnt(m_voice.get(), evnt); }

// Both ends are included, and the result is 0 even when nothing lies in the range.
int CArticWrkCond::DelEvntBeat(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_beat.get(), t1, t2); }
int CArticWrkCond::DelEvntMeter(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_meter.get(), t1, t2); }
int CArticWrkCond::DelEvntTempo(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_tempo.get(), t1, t2); }
int CArticWrkCond::DelEvntPbRange(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_pbRange.get(), t1, t2); }
int CArticWrkCond::DelEvntExpr(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_expr.get(), t1, t2); }
int CArticWrkCond::DelEvntNote(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_note.get(), t1, t2); }
int CArticWrkCond::DelEvntVoice(std::int64_t t1, std::int64_t t2) { return DelEvnt(m_voice.get(), t1, t2); }

int CArticWrkCond::ShiftEvntPbRange(std::int64_t t1, std::int64_t t2, short delta)
{
    if (!m_pbRange) return 1;
    return CArticWrkPrim::ShiftPackedEvnt(m_pbRange.get(), 0x20, 0, 0, t1, t2, delta);
}

namespace {

// A condition copy is never registered (no model holds it) and sits in no block list: it dies
// without telling a model or a block.
void DeleteCopy(CArticWrkEvnt* evnt)
{
    delete evnt;
}

// The plain scans from the head or the tail, for lists that are not strictly in time order.

int ScanEvnt(const CArticWrkCond::EvntList& list, std::int64_t t, CArticWrkEvnt** out)
{
    // prev trails the walk as the fallback. With events at 0, 480 and 960 and t = 500, prev
    // reaches 480, the event at 960 ends the loop and 480 is returned; t = 480 returns at the
    // exact match.
    CArticWrkEvnt* prev = nullptr;
    for (CArticWrkEvnt* evnt : list) {
        if (!evnt) continue;
        if (evnt->GetTime() == t) {
            if (out) *out = evnt;
            return 0;
        }
        if (evnt->GetTime() > t) break;
        prev = evnt;
    }
    if (!prev) return 1;
    if (out) *out = prev;
    return 0;
}

int ScanNext(const CArticWrkCond::EvntList& list, std::int64_t t, CArticWrkEvnt** out)
{
    for (CArticWrkEvnt* evnt : list) {
        if (evnt && evnt->GetTime() > t) {
            if (out) *out = evnt;
            return 0;
        }
    }
    return 1;
}

int ScanPrev(const CArticWrkCond::EvntList& list, std::int64_t t, CArticWrkEvnt** out)
{
    for (qv::Position pos = list.GetTailPosition(); pos;) {
        // GetPrev returns the event at pos and moves pos one back, so pos turns null after the
        // head and ends the loop.
        CArticWrkEvnt* evnt = list.GetPrev(pos);
        if (evnt && evnt->GetTime() < t) {
            if (out) *out = evnt;
            return 0;
        }
    }
    return 1;
}

// The lookup of lookup by a scan.
int Scan(const CArticWrkCond::EvntList& list, std::int64_t t, CArticWrkCond::Lookup lookup, CArticWrkEvnt** out)
{
    switch (lookup) {
    case CArticWrkCond::Lookup::kNext: return ScanNext(list, t, out);
    case CArticWrkCond::Lookup::kPrev: return ScanPrev(list, t, out);
    // Leaves the switch for the shared return below, so that every path returns a value.
    case CArticWrkCond::Lookup::kInForce: break;
    }
    return ScanEvnt(list, t, out);
}

// Where AddEvnt puts an event of time t, found from the tail: the listed event it replaces (evnt
// itself or one at t) in *same, else the one it follows in *after (null: the head).
void ScanPlace(const CArticWrkCond::EvntList& list, const CArticWrkEvnt* evnt, std::int64_t t, CArticWrkEvnt** same,
               qv::Position* after)
{
    // When no listed event is at or before t, neither output is written. The caller must therefore
    // set both to null beforehand, and a null *after then means the head.
    for (qv::Position pos = list.GetTailPosition(); pos;) {
        // GetPrev is about to move pos, and *after needs the node of the event being looked at.
        const qv::Position here = pos;
        CArticWrkEvnt* listed = list.GetPrev(pos);
        if (!listed) continue;
        if (listed == evnt || listed->GetTime() == t) {
            *same = listed;
            return;
        }
        if (listed->GetTime() < t) {
            *after = here;
            return;
        }
    }
}

// The cache audit's check of an answer of the index: every kEvery-th one against the scan.
[[maybe_unused]] bool CondAuditDue()
{
    // One counter per thread, so threads working on different conditions neither race on it nor
    // need a lock.
    static thread_local std::uint32_t uses = 0;
    return qv::audit::Due(uses, qv::audit::kEvery);
}

} // namespace

// Gives the index that belongs to list, building it if necessary. Null means the caller has to
// scan: the list is null, is not one of this condition's, or Build refused it.
CArticWrkCondIndex* CArticWrkCond::GetIndex(const EvntList* list)
{
    if (!list) return nullptr;
    // The position in this array ties a list to its slot in m_index. Invalidate repeats the same
    // order, and the two must change together or the wrong index would be dropped.
    const EvntList* lists[] = {m_beat.get(), m_meter.get(), m_tempo.get(), m_pbRange.get(),
                               m_expr.get(),  m_note.get(),  m_voice.get()};
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        if (lists[i] != list) continue;
        CArticWrkCondIndex& index = m_index[i];
        // Valid is told only the list's length. A change that keeps the length has to be announced
        // through Invalidate, or be noticed by the callers when an entry's time no longer matches
        // its event.
        if (index.Valid(list->GetCount()) || index.Build(*list)) return &index;
        return nullptr;
    }
    return nullptr;
}

void CArticWrkCond::Invalidate(const EvntList* list)
{
    const EvntList* lists[] = {m_beat.get(), m_meter.get(), m_tempo.get(), m_pbRange.get(),
                               m_expr.get(),  m_note.get(),  m_voice.get()};
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        // The null test matters during destruction, when lists already reset are null here and
        // would match a null argument.
        if (list && lists[i] == list) m_index[i].Drop();
    }
}

void CArticWrkCond::ClearEvntList(EvntList* list)
{
    if (!list) return;
    // The copies know no list: deleted in one walk, the nodes then freed at once.
    for (CArticWrkEvnt* evnt : *list) DeleteCopy(evnt);
    list->RemoveAll();
    // The entries hold positions of nodes that RemoveAll has just freed.
    Invalidate(list);
}

void CArticWrkCond::CopyEvntList(const EvntList* src, EvntList* dst)
{
    CopyList(src, dst, nullptr, nullptr);
}

void CArticWrkCond::CopyInto(const EvntList* list, CArticWrkEvnt& copy, const CArticWrkEvnt& src) const
{
    // The list is recognised by its address, so a call must pass this condition's own list. Copies
    // for the note list receive only what Get puts into the record; the other lists use the
    // event's full assignment.
    if (list != m_note.get()) {
        copy = src;
        return;
    }
    _WRK_EVNT rec;
    src.Get(rec);
    copy.Set(rec);
}

void CArticWrkCond::CopyList(const EvntList* src, EvntList* dst, const CArticWrkBlk* from, CArticWrkBlk* to)
{
    // Appends to dst without emptying it, so a caller wanting an exact copy clears dst first, as
    // CopyFrom does.
    if (!src || !dst) return;
    for (CArticWrkEvnt* evnt : *src) {
        if (!evnt) continue;
        // With from = A and to = B, an event of A is copied as one of B, while an event of C stays
        // with C. A null from leaves every owner as it is.
        CArticWrkBlk* owner = from && evnt->GetOwner() == from ? to : evnt->GetOwner();
        auto* copy = new (std::nothrow) CArticWrkEvnt(owner, evnt->GetEvntNo());
        if (!copy) continue;
        CopyInto(dst, *copy, *evnt);
        dst->AddTail(copy);
    }
    // AddTail went past the index, so it is dropped once after the loop instead of being updated
    // for each copy.
    Invalidate(dst);
}

void CArticWrkCond::DeleteEvntList(std::unique_ptr<EvntList>& list)
{
    // Has to come before the reset: it needs the list to reach the copies, and Invalidate finds
    // the index by the list's address.
    ClearEvntList(list.get());
    list.reset();
}

// With the index the lookups give what the scans give on a list in ascending time with at most
// one event per tick; an entry whose event no longer has its time sends them back to the scan.

int CArticWrkCond::FindEvnt(const EvntList* list, std::int64_t t, Lookup lookup, CArticWrkEvnt** out)
{
    if (!list) return 1;
    if (CArticWrkCondIndex* index = GetIndex(list)) {
        // The entry after the one wanted (for kNext the one wanted).
        std::size_t i = lookup == Lookup::kPrev ? index->LowerBound(t) : index->UpperBound(t);
        // With entries at 0, 480 and 960 and t = 480, UpperBound gives 2: kNext takes entry 2
        // (960), and kInForce steps back to entry 1 (480). For kPrev, LowerBound gives 1 and the
        // step back leads to entry 0 (0).
        if (lookup == Lookup::kNext) {
            if (i == index->Size()) return 1;
        } else {
            if (i == 0) return 1;
            --i;
        }
        const CArticWrkCondIndex::Entry& entry = (*index)[i];
        CArticWrkEvnt* evnt = list->GetAt(entry.pos);
        // Lookups hand out the listed copies themselves, so a caller can change a copy's time
        // without the list knowing. The time stored in the entry exposes that; the index is then
        // dropped and the scan below answers.
        if (evnt->GetTime() == entry.time) {
            if constexpr (qv::audit::kOn) {
                CArticWrkEvnt* slow = nullptr;
                // Compares the event as well as the result, since a scan could succeed with a
                // different event.
                if (CondAuditDue() && (Scan(*list, t, lookup, &slow) != 0 || slow != evnt))
                    qv::audit::Mismatch("CArticWrkCondIndex", "condition event at a time");
            }
            if (out) *out = evnt;
            return 0;
        }
        Invalidate(list);
    }
    return Scan(*list, t, lookup, out);
}

int CArticWrkCond::GetEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out)
{
    return FindEvnt(list, t, Lookup::kInForce, out);
}

int CArticWrkCond::GetNextEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out)
{
    return FindEvnt(list, t, Lookup::kNext, out);
}

int CArticWrkCond::GetPrevEvnt(const EvntList* list, std::int64_t t, CArticWrkEvnt** out)
{
    return FindEvnt(list, t, Lookup::kPrev, out);
}

// Keeps the list ascending with one event per time, which the index depends on: an event at the
// same time is overwritten, and otherwise a copy goes in after the last earlier one. Returns 1 for
// a null argument or when no copy can be allocated.
int CArticWrkCond::AddEvnt(EvntList* list, CArticWrkEvnt* evnt)
{
    if (!list || !evnt) return 1;
    const std::int64_t t = evnt->GetTime();
    CArticWrkCondIndex* index = GetIndex(list);
    qv::Position after = nullptr;
    CArticWrkEvnt* same = nullptr;
    // Where a new entry for t goes in the index: before the first later time.
    std::size_t place = 0;
    if (index) {
        // The event at t, else the last one before t. A block read in time order appends: the
        // last entry is then before t and no search is needed.
        place = index->PlaceOf(t);
        // With entries at 0, 480 and 960, t = 700 gives place 2, and the copy goes in after 480.
        // For t = 480 the place is also 2, but entry 1 has that very time and is overwritten.
        // Place 0 leaves after null, which means the head.
        if (place != 0) {
            const CArticWrkCondIndex::Entry& entry = (*index)[place - 1];
            CArticWrkEvnt* found = list->GetAt(entry.pos);
            if (found->GetTime() != entry.time) {
                Invalidate(list);
                // Besides choosing the scan below, the null keeps the final Insert from writing
                // into an index that was just dropped.
                index = nullptr;
            } else if (entry.time == t) {
                same = found;
            } else {
                after = entry.pos;
            }
        }
    }
    if (!index) {
        ScanPlace(*list, evnt, t, &same, &after);
    } else if constexpr (qv::audit::kOn) {
        CArticWrkEvnt* slowSame = nullptr;
        qv::Position slowAfter = nullptr;
        if (CondAuditDue()) {
            ScanPlace(*list, evnt, t, &slowSame, &slowAfter);
            if (slowSame != same || (!same && slowAfter != after))
                qv::audit::Mismatch("CArticWrkCondIndex", "place of a new condition event");
        }
    }
    if (same) {
        if (same == evnt) return 0; // recording a condition copy onto itself
        // The overwritten copy keeps its node and its time t, so the index entry stays right and
        // needs no update.
        CopyInto(list, *same, *evnt);
        same->SetOwner(evnt->GetOwner());
        same->SetEvntNo(evnt->GetEvntNo());
        return 0;
    }
    // Allocated before the list is touched, so a failure leaves both list and index as they were.
    auto* copy = new (std::nothrow) CArticWrkEvnt(evnt->GetOwner(), evnt->GetEvntNo());
    if (!copy) return 1;
    CopyInto(list, *copy, *evnt);
    const qv::Position pos = after ? list->InsertAfter(after, copy) : list->AddHead(copy);
    // Mirrors the list insertion: place was found before it and still names the slot before the
    // first later time.
    if (index) index->Insert(place, t, pos);
    return 0;
}

int CArticWrkCond::DelEvnt(EvntList* list, std::int64_t t1, std::int64_t t2)
{
    if (!list) return 1;
    if (CArticWrkCondIndex* index = GetIndex(list)) {
        // With entries at 0, 480, 960 and 1440, t1 = 480 and t2 = 960 give first = 1 and last = 3,
        // so entries 1 and 2 go. If t1 is above t2 the loop ends at once and nothing is removed.
        const std::size_t first = index->LowerBound(t1);
        std::size_t last = first;
        for (; last != index->Size() && (*index)[last].time <= t2; ++last) {
            const qv::Position pos = (*index)[last].pos;
            // Fetched before RemoveAt, because the node that leads to the event is gone
            // afterwards.
            CArticWrkEvnt* evnt = list->GetAt(pos);
            list->RemoveAt(pos);
            DeleteCopy(evnt);
        }
        // Erased in one go after the loop; erasing inside it would shift the entries still to be
        // read.
        index->Erase(first, last);
        return 0;
    }
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        // GetNext moves pos on before the node at here is removed, so the walk can continue from a
        // node that still exists.
        const qv::Position here = pos;
        CArticWrkEvnt* evnt = list->GetNext(pos);
        if (!evnt) continue;
        if (evnt->GetTime() > t2) break;
        if (evnt->GetTime() >= t1) {
            list->RemoveAt(here);
            DeleteCopy(evnt);
        }
    }
    return 0;
}
