/*
 * These functions build, copy, store, search, relink, sort and delete lists of event pointers,
 * most of them in one walk that skips null entries. A list does not say who owns its events: the
 * pointer copies share them with the source, while the cloning copies make ownerless events that
 * the caller has to destroy. Destroying the events of a whole list and emptying it are two
 * separate steps, DelEvntList first and ClearEvntList second. StoreEvntList and MergeTrkEvnt turn
 * listed or selected events into new events of a block, and the relink functions map events to
 * those of the same number in another model. The int results are 0 for success and nonzero for
 * failure.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

using EvntList = CArticWrkUtil::EvntList;

constexpr auto ListIsNote = &CArticWrkOrder::IsNoteOn;

// A text meta event whose data is exactly the three bytes of word ("SOD" / "EOD").
bool IsMarker(const CArticWrkEvnt* e, const char* word)
{
    // The type is tested before the data is fetched, so events that are not text metas leave
    // early.
    if (e->GetStatus() != 0xFF || e->GetMetaType() != 0x01) return false;
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetMeta(nullptr, &data);
    // The length test comes first because meta data carries no terminator; "SODX" has four bytes
    // and is no marker.
    return len == 3 && data && std::memcmp(data, word, 3) == 0;
}

// e when it is a placeholder: registered, but in no block.
CArticWrkEvnt* Placeholder(CArticWrkEvnt* e) { return e && !e->GetOwner() ? e : nullptr; }

// Status (and, for a controller change, controller number) wanted by the copies.
bool IsWanted(const CArticWrkEvnt* e, std::uint8_t status, std::uint8_t controller)
{
    // The controller number counts for 0xB0 alone: with status 0xE0 and controller 99, a pitch
    // bend still matches.
    return e->GetStatus() == status && (status != 0xB0 || e->GetPost1() == controller);
}

// A new event without owner holding the plain fields of src; null when memory runs out.
CArticWrkEvnt* Clone(const CArticWrkEvnt* src)
{
    // The caller owns the result and has to put it in a list or delete it.
    CArticWrkEvnt* c = new (std::nothrow) CArticWrkEvnt();
    if (!c) return nullptr;
    _WRK_EVNT rec;
    src->Get(rec);
    c->Set(rec);
    return c;
}

// The bracket of SearchWrkEvntList over a value read by value(e); with eitherWay a value also
// lies between a pair that descends.
template <class T, class Value>
void Bracket(EvntList* list, T v, bool eitherWay, CArticWrkEvnt** a, CArticWrkEvnt** b, Value value)
{
    // Both outputs are reset before the list is looked at, so a null list also leaves them null
    // rather than stale.
    if (a) *a = nullptr;
    if (b) *b = nullptr;
    if (!list) return;
    CArticWrkEvnt* p = nullptr;
    CArticWrkEvnt* last = nullptr;
    // Compares neighbouring non-null entries and stops at the first hit. With times 100, 200, 300,
    // a search for 150 gives a=100 and b=200, and one for 200 gives a=200 and b null. A list with
    // a single event forms no pair, so even an exact match there is reported through b.
    for (CArticWrkEvnt* q : *list) {
        if (!q) continue;
        last = q;
        if (p) {
            const T pv = value(p);
            const T qv = value(q);
            CArticWrkEvnt* hitA = nullptr;
            CArticWrkEvnt* hitB = nullptr;
            // The earlier entry is tested first, so among equal values the first one in the list
            // is returned.
            if (pv == v) hitA = p;
            else if (qv == v) hitA = q;
            else if ((pv < v && v < qv) || (eitherWay && qv < v && v < pv)) {
                hitA = p;
                hitB = q;
            }
            if (hitA) {
                if (a) *a = hitA;
                if (b) *b = hitB;
                return;
            }
        }
        p = q;
    }
    // Without a hit, b alone is set, to the last event. This happens for values on either side of
    // the range: with 100 to 300, both 50 and 400 give the event at 300.
    if (b) *b = last;
}

// Swaps one field with note-information slot: get reads the field, put stores the old slot value.
template <class Get, class Put>
int Swap(CArticWrkEvnt* e, int slot, Get get, Put put)
{
    // The cast turns a negative slot into a huge unsigned number, so one comparison rejects both
    // -1 and 10.
    if (!e || static_cast<unsigned>(slot) >= CArticWrkEvnt::kNoteInfoCount) return 1;
    // The slot value has to be saved before it is overwritten. Since put may limit that value, a
    // swap is not always reversible: velocity 100 with slot value 200 becomes 127 and 100, and the
    // 200 is gone.
    const std::int32_t old = e->GetNoteInfo(slot);
    e->SetNoteInfo(slot, get(e));
    put(e, old);
    return 0;
}

} // namespace

void CArticWrkUtilEvntList::ClearEvntList(EvntList* list)
{
    // Drops the entries without destroying the events, which is right for borrowed pointers. For
    // owned events DelEvntList has to run first, or their last pointers are lost.
    if (list) list->RemoveAll();
}

void CArticWrkUtilEvntList::DelEvntList(EvntList* list)
{
    if (!list) return;
    // Iterates by reference so that each deleted pointer is nulled in the list itself. The count
    // stays the same, and later walks pass over the nulls.
    for (CArticWrkEvnt*& e : *list) {
        delete e;
        e = nullptr;
    }
}

void CArticWrkUtilEvntList::DelEvntList(EvntList* list, qv::Position pos)
{
    // A null pos does nothing, rather than counting as "before the first event" and emptying the
    // list.
    if (!list || !pos) return;
    while (list->GetTailPosition() && list->GetTailPosition() != pos) delete list->RemoveTail();
}

int CArticWrkUtilEvntList::DelEvntList(EvntList* list, std::int64_t t1, std::int64_t t2, std::uint8_t status,
                                       std::uint8_t controller)
{
    if (!list) return 1;
    // Another status is not an error: the call succeeds and leaves the list alone.
    if (status != 0xB0) return 0;
    // A block's own list in time order is walked over [t1, t2] only; any other list whole.
    bool ordered = false;
    std::int64_t visited = 0;
    for (qv::Position pos = qv::edit::TimeStart(list, t1, &ordered); pos;) {
        // The position is kept before GetNext moves on, because removing the entry ends the life
        // of its position while the walk still needs the next one.
        qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        ++visited;
        if (!e) continue;
        // Stopping early is valid only when the list is known to be in time order; elsewhere a
        // later entry could still lie in the window.
        if (ordered && e->GetTime() > t2) break;
        if (e->GetStatus() == 0xB0 && e->GetPost1() == controller && t1 <= e->GetTime() && e->GetTime() <= t2)
            qv::edit::RemoveAndDelete(list, here);
    }
    // Reports how many entries the walk looked at, nulls included.
    qv::edit::CountSteps(list, visited);
    return 0;
}

int CArticWrkUtilEvntList::AddNoteList(ByteList* list, std::uint8_t value)
{
    if (!list) return 1;
    // Each value lives in its own heap cell and the list keeps the pointer, so DelObList has to
    // free the cells before the list is emptied.
    std::uint8_t* cell = new (std::nothrow) std::uint8_t(value);
    if (!cell) return 1;
    list->AddTail(cell);
    return 0;
}

void CArticWrkUtilEvntList::DelObList(ByteList* list)
{
    if (!list) return;
    // As with events, the cells are freed and nulled but the entries stay; the caller still has to
    // call RemoveAll.
    for (std::uint8_t*& cell : *list) {
        delete cell;
        cell = nullptr;
    }
}

void CArticWrkUtilEvntList::CopyEvntList(EvntList* src, EvntList* dst)
{
    if (!src || !dst) return;
    // Both lists now point at the same events, so only one of them may be used to destroy them.
    for (CArticWrkEvnt* e : *src)
        if (e) dst->AddTail(e);
}

void CArticWrkUtilEvntList::CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller)
{
    if (!src || !dst) return;
    for (CArticWrkEvnt* e : *src) {
        if (!e || !IsWanted(e, status, controller)) continue;
        // An event that cannot be cloned for lack of memory is left out, so dst can be shorter
        // than the number of matches.
        if (CArticWrkEvnt* c = Clone(e)) dst->AddTail(c);
    }
}

void CArticWrkUtilEvntList::CopyMetaEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t metaType,
                                             std::int64_t t1, std::int64_t t2)
{
    if (!src || !dst) return;
    for (CArticWrkEvnt* e : *src) {
        // Both window ends are included, so t1 == t2 selects a single tick. Pointers are appended,
        // not clones.
        if (e && e->GetStatus() == status && e->GetMetaType() == metaType && t1 <= e->GetTime() && e->GetTime() <= t2)
            dst->AddTail(e);
    }
}

void CArticWrkUtilEvntList::CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller,
                                         std::int64_t t1, std::int64_t t2, int clone)
{
    if (!src || !dst) return;
    for (CArticWrkEvnt* e : *src) {
        if (!e || !IsWanted(e, status, controller) || e->GetTime() < t1 || e->GetTime() > t2) continue;
        // clone decides ownership: 0 shares the source events, any other value appends new ones
        // that belong to the caller.
        if (!clone) {
            dst->AddTail(e);
        } else if (CArticWrkEvnt* c = Clone(e)) {
            dst->AddTail(c);
        }
    }
}

void CArticWrkUtilEvntList::CopyEvntList(EvntList* src, EvntList* dst, std::uint8_t status, std::uint8_t controller,
                                         std::int64_t t1, std::int64_t t2, std::int64_t* start, std::int64_t* end,
                                         int clone)
{
    // Start and end are measured even when nothing is copied. If src or dst is null, or the window
    // holds nothing of use, both come back as 0.
    std::int64_t s = 0;
    std::int64_t en = 0;
    bool startSet = false;
    bool endFrozen = false;
    if (src && dst) {
        for (CArticWrkEvnt* e : *src) {
            if (!e) continue;
            const std::int64_t t = e->GetTime();
            // Only the start time has to lie in the window. A note at 1600 with gate 480 and t2 =
            // 1700 is taken and gives an end of 2080.
            if (t < t1 || t > t2) continue;
            // Markers are tested before the wanted status, so they are never copied, even when
            // status is 0xFF. An "SOD" replaces a start already taken from an earlier event.
            if (IsMarker(e, "SOD")) {
                s = t;
                startSet = true;
            } else if (IsMarker(e, "EOD")) {
                en = t;
                // From here on, notes are still copied but no longer move the end. With notes at
                // 0, 960 and 1600 of gate 480, an "EOD" at 1500 keeps the end at 1500 instead of
                // 2080.
                endFrozen = true;
                if (!startSet) {
                    s = t;
                    startSet = true;
                }
            } else if (IsWanted(e, status, controller)) {
                if (!clone) {
                    dst->AddTail(e);
                } else if (CArticWrkEvnt* c = Clone(e)) {
                    dst->AddTail(c);
                }
                // The first wanted event in list order gives the start, not the one with the
                // smallest time.
                if (!startSet) {
                    s = t;
                    startSet = true;
                }
                // A note reaches to the end of its gate, while another event ends at its own time.
                if (!endFrozen) en = std::max(en, ListIsNote(e) ? WrkTime::End(t, e->GetGateTime()) : t);
            }
        }
    }
    if (start) *start = s;
    if (end) *end = en;
}

int CArticWrkUtilEvntList::StoreEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t offset)
{
    if (!wrk || !blk || !list || list->IsEmpty()) return 1;
    int stored = 0;
    for (CArticWrkEvnt* src : *list) {
        if (!src || src->GetStatus() == 0xFF) continue;
        // Times that the offset pushes below zero are raised to 0: with -500, 200 becomes 0 and
        // 2000 becomes 1500.
        const std::int64_t t = std::max<std::int64_t>(WrkTime::Add(src->GetTime(), offset), 0);
        CArticWrkEvnt* e = nullptr;
        // A failure here ends the call with that code; events stored in earlier rounds stay in the
        // block.
        if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
        _WRK_EVNT rec;
        src->Get(rec);
        rec.Time = t;
        e->Set(rec);  // copies the data bytes into the new event's own memory
        e->SetTime(t, 1);
        // An event the block did not take is still ours, so it is deleted before leaving.
        if (!blk->Sort(e, 1)) {
            delete e;
            return 1;
        }
        e->SetCreate(1);
        ++stored;
    }
    // A list holding just nulls and meta events stores nothing, which counts as failure.
    return stored ? 0 : 1;
}

void CArticWrkUtilEvntList::ReLinkEvntList(CArticWrk* wrk, EvntList* src, EvntList* dst)
{
    if (!wrk || !src || !dst) return;
    // Looks up by event number alone, and with 0 it also finds placeholders, unlike the first
    // lookup of ReLinkEvntList2.
    const auto own = [wrk](const CArticWrkEvnt* e) {
        return e ? wrk->GetEvntInEvntPosArray(e->GetEvntNo(), 0) : nullptr;
    };
    if (src == dst) {
        for (qv::Position pos = src->GetHeadPosition(); pos;) {
            const qv::Position here = pos;
            // GetNext moves pos on before the entry is replaced or removed, so removing here does
            // not break the walk. Nulls and unknown numbers drop out.
            if (CArticWrkEvnt* found = own(src->GetNext(pos))) src->SetAt(here, found);
            else src->RemoveAt(here);
        }
        return;
    }
    for (CArticWrkEvnt* e : *src)
        if (CArticWrkEvnt* found = own(e)) dst->AddTail(found);
}

void CArticWrkUtilEvntList::ReLinkEvntList2(CArticWrk* wrk, EvntList* src, EvntList* dst)
{
    if (!wrk || !src || !dst) return;
    for (CArticWrkEvnt* e : *src) {
        if (!e) continue;
        // Three steps: an event that sits in a block, then a registered placeholder, then a new
        // placeholder. Unlike ReLinkEvntList, an unknown number thus keeps its place in dst
        // instead of vanishing.
        CArticWrkEvnt* own = wrk->GetEvntInEvntPosArray(e->GetEvntNo(), 1);
        // A placeholder wrk already holds under the number (a clone into the same model) is
        // the one to link.
        if (!own) own = Placeholder(wrk->GetEvntInEvntPosArray(e->GetEvntNo(), 0));
        if (!own) {
            // The placeholder belongs to wrk once registered (dst never deletes it); one that
            // cannot be registered (the number is taken) belongs to no one and is not made.
            own = new (std::nothrow) CArticWrkEvnt(nullptr, e->GetEvntNo());
            if (!own) continue;
            if (wrk->SetEvntPos(own) != 0) {
                delete own;
                continue;
            }
        }
        dst->AddTail(own);
    }
}

int CArticWrkUtilEvntList::MergeTrkEvnt(CArticWrk* wrk, CArticWrkTrk* trk, int link)
{
    if (!wrk || !trk) return 1;
    // Index 1 is the second block. A track with one block therefore gets a second one and keeps
    // the first untouched, while a track without blocks gets its first.
    CArticWrkBlk* target = trk->Get(static_cast<int>(1));
    if (!target) {
        target = new (std::nothrow) CArticWrkBlk(trk, 0);
        if (!target) return 1;
        if (!trk->AddTail(target)) {
            delete target;
            return 1;
        }
    }
    CArticWrk::TrkList* tracks = wrk->GetTrkList();
    EvntList* dst = target->GetEvntList();
    if (!tracks || !dst) return 0;
    // The copies in source order (track, block, event).
    struct Copy {
        CArticWrkEvnt* src;
        CArticWrkEvnt* copy;
    };
    std::vector<Copy> copies;
    for (CArticWrkTrk* t : *tracks) {
        // Only selected tracks are sources, and trk itself is left out so that the merge does not
        // feed on its own output.
        if (!t || t == trk || !t->GetSelTrk()) continue;
        CArticWrkTrk::BlkList* blocks = t->GetBlkList();
        if (!blocks) continue;
        for (CArticWrkBlk* b : *blocks) {
            EvntList* events = b ? b->GetEvntList() : nullptr;
            if (!events || b == target) continue;
            for (CArticWrkEvnt* src : *events) {
                if (!src) continue;
                CArticWrkEvnt* copy = new (std::nothrow) CArticWrkEvnt(target, src->GetEvntNo());
                if (!copy) continue;  // memory exhaustion skips the copy
                *copy = *src;
                copies.push_back({src, copy});
            }
        }
    }
    // Each copy goes before every event of its time (SortBefore), so the target ends up in time
    // order with the later copies first among equal times, all before the events it held at that
    // time. One merge walk gives that order without a walk from the head per copy; the copies are
    // then registered in source order, as one insertion after the other would have done.
    std::vector<Copy> byTime(copies.rbegin(), copies.rend());
    std::stable_sort(byTime.begin(), byTime.end(),
                     [](const Copy& a, const Copy& b) { return a.copy->GetTime() < b.copy->GetTime(); });
    // The position is never reset, because the copies come in rising time. Inserting before it
    // leaves it on the same event, so the next copy of equal time lands behind the previous one
    // but still before that event.
    qv::Position at = dst->GetHeadPosition();
    for (const Copy& c : byTime) {
        const std::int64_t t = c.copy->GetTime();
        while (at) {
            CArticWrkEvnt* q = dst->GetAt(at);
            if (q && q->GetTime() >= t) break;
            dst->GetNext(at);
        }
        if (at) target->InsertBefore(at, c.copy, 0);
        else target->AddTail(c.copy, 0);
    }
    for (const Copy& c : copies) {
        target->SetEvntPos(c.copy);
        if (link) {
            // The source then points to its copy and the copy to nothing, whatever the assignment
            // brought along.
            c.src->SetSeqWrkEvnt(c.copy);
            c.copy->SetSeqWrkEvnt(nullptr);
        }
    }
    return 0;
}

int CArticWrkUtilEvntList::UpdateEvntNoByArticSuite(CArticWrk* wrk, CArticWrk* wrk2, EvntList* list)
{
    if (!wrk || !wrk2 || !list) return 1;
    for (CArticWrkEvnt* e : *list) {
        CArticWrkEvnt* partner = e ? e->GetSeqWrkEvnt() : nullptr;
        // The partner has to lie in wrk; events with no partner or one in another model keep their
        // number.
        if (partner && partner->GetWrk() == wrk) e->SetEvntNo(partner->GetEvntNo());
    }
    return 0;
}

void CArticWrkUtilEvntList::SearchWrkEvntList(EvntList* list, std::int64_t t, CArticWrkEvnt** a, CArticWrkEvnt** b)
{
    // Times have to rise; a pair that falls is matched on exact values only.
    Bracket(list, t, false, a, b, [](const CArticWrkEvnt* e) { return e->GetTime(); });
}

void CArticWrkUtilEvntList::SearchWrkEvntList(EvntList* list, std::uint8_t key, CArticWrkEvnt** a, CArticWrkEvnt** b)
{
    // Keys may run up or down, so lists from either direction of SortByKey can be searched.
    Bracket(list, key, true, a, b, [](const CArticWrkEvnt* e) { return e->GetPost1(); });
}

qv::Position CArticWrkUtilEvntList::SortByKey(EvntList* list, CArticWrkEvnt* e, int ascending)
{
    if (!list || !e) return nullptr;
    const std::uint8_t key = e->GetPost1();
    if (ascending) {
        // Walking from the tail and stopping at the first key not above the new one puts equal
        // keys in order of arrival.
        for (qv::Position pos = list->GetTailPosition(); pos;) {
            qv::Position here = pos;
            CArticWrkEvnt* q = list->GetPrev(pos);
            if (q && q->GetPost1() <= key) return list->InsertAfter(here, e);
        }
        return list->AddHead(e);
    }
    // Here the same test from the head puts the new event before its equals: 60a, 64, 60b inserted
    // in turn give 64, 60b, 60a.
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        qv::Position here = pos;
        CArticWrkEvnt* q = list->GetNext(pos);
        if (q && q->GetPost1() <= key) return list->InsertBefore(here, e);
    }
    return list->AddTail(e);
}

int CArticWrkUtilEvntList::SortByKey(EvntList* list, int ascending)
{
    if (!list) return 1;
    // The pointers are saved because the list is emptied and refilled by single insertions.
    std::vector<CArticWrkEvnt*> events(list->begin(), list->end());
    // Has to run before RemoveAll, while the list's old positions still exist.
    const std::unordered_set<CArticWrkEvnt*> own = TakeOwnPositions(list);
    list->RemoveAll();
    for (CArticWrkEvnt* e : events) {
        const qv::Position p = SortByKey(list, e, ascending);
        // Only events in that set get the new position; one that is merely listed here keeps the
        // position it has. Null entries yield no position and drop out of the list.
        if (p && own.count(e)) e->SetPosEvnt(p);
    }
    return 0;
}

void CArticWrkUtilEvntList::GetEvnt(EvntList* list, int mode, CArticWrkEvnt** out)
{
    if (!list || !out || mode < 0 || mode > 3) return;
    CArticWrkEvnt* best = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        // The first event is taken without comparison; after that the strict comparisons let an
        // equal one never replace it.
        bool better = !best;
        if (best) {
            switch (mode) {
            case 0: better = e->GetTime() < best->GetTime(); break;
            case 1: better = e->GetTime() > best->GetTime(); break;
            case 2: better = e->GetPost1() < best->GetPost1(); break;
            default: better = e->GetPost1() > best->GetPost1(); break;
            }
        }
        if (better) best = e;
    }
    // Without a candidate, *out keeps whatever the caller had put there.
    if (best) *out = best;
}

int CArticWrkUtilEvntList::GetNoteTimeRange(EvntList* list, std::int64_t* start, std::int64_t* end)
{
    if (!list || list->IsEmpty()) return 1;
    bool note = false;
    bool sod = false;
    bool eod = false;
    std::int64_t s = 0;
    std::int64_t e = 0;
    std::int64_t sodTime = 0;
    std::int64_t eodTime = 0;
    for (CArticWrkEvnt* ev : *list) {
        if (!ev) continue;
        // Only status 0x90 counts as a note. Notes need not be in time order: 480 with gate 480
        // and 0 with gate 240 give 0 to 960.
        if (ev->GetStatus() == 0x90) {
            const std::int64_t t = ev->GetTime();
            const std::int64_t stop = WrkTime::End(t, ev->GetGateTime());
            s = note ? std::min(s, t) : t;
            e = note ? std::max(e, stop) : stop;
            note = true;
        } else if (IsMarker(ev, "SOD")) {
            // Markers are kept apart from the note range and applied after the walk, so their
            // place in the list does not matter and the last of each kind wins.
            sod = true;
            sodTime = ev->GetTime();
        } else if (IsMarker(ev, "EOD")) {
            eod = true;
            eodTime = ev->GetTime();
        }
    }
    // An "SOD" alone gives no end, so it is a failure, and the outputs stay untouched.
    if (!note && !eod) return 1;
    // Without a note the start stays at the 32-bit "no start" value unless an "SOD" gives one.
    if (start) *start = sod ? sodTime : (note ? s : 0xFFFFFFFFLL);
    if (end) *end = eod ? eodTime : e;
    return 0;
}

int CArticWrkUtilEvntList::SwapOnTime(CArticWrkEvnt* e, int slot)
{
    // A negative slot value becomes time 0.
    return Swap(
        e, slot, [](CArticWrkEvnt* ev) { return static_cast<std::int32_t>(ev->GetTime()); },
        [](CArticWrkEvnt* ev, std::int32_t v) { ev->SetTime(std::max(v, 0), 1); });
}

int CArticWrkUtilEvntList::SwapGateTime(CArticWrkEvnt* e, int slot)
{
    return Swap(
        e, slot, [](CArticWrkEvnt* ev) { return static_cast<std::int32_t>(ev->GetGateTime()); },
        [](CArticWrkEvnt* ev, std::int32_t v) { ev->SetGateTime(std::max(v, 0)); });
}

int CArticWrkUtilEvntList::SwapNote(CArticWrkEvnt* e, int slot)
{
    // The result is held to 0..127, the range of a MIDI data byte, so a slot value of -5 becomes
    // key 0.
    return Swap(
        e, slot, [](CArticWrkEvnt* ev) { return static_cast<std::int32_t>(ev->GetPost1()); },
        [](CArticWrkEvnt* ev, std::int32_t v) { ev->SetPost1(static_cast<std::uint8_t>(std::clamp(v, 0, 127))); });
}

int CArticWrkUtilEvntList::SwapVelo(CArticWrkEvnt* e, int slot)
{
    return Swap(
        e, slot, [](CArticWrkEvnt* ev) { return static_cast<std::int32_t>(ev->GetPost2()); },
        [](CArticWrkEvnt* ev, std::int32_t v) { ev->SetPost2(static_cast<std::uint8_t>(std::clamp(v, 0, 127))); });
}
