// Starting points of walks over time-ordered event lists (internal to the edit folder).
//
// A block's own event list that is known to be in time order answers "the first event not
// earlier than t" from the block's time index, so walks over a window of a big block need not
// pass over everything before it. Any other list is walked from its head.
#pragma once

#include "base/List.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

namespace qv::edit {

// The first position whose event is not earlier than t, with *ordered = true, when list is its
// block's own ordered list (null: every event is earlier); else the head and *ordered = false.
inline qv::Position TimeStart(qv::PtrList<CArticWrkEvnt>* list, std::int64_t t, bool* ordered)
{
    *ordered = false;
    CArticWrkEvnt* head = list->IsEmpty() ? nullptr : list->GetHead();
    CArticWrkBlk* blk = head ? head->GetOwner() : nullptr;
    if (blk && blk->GetEvntList() == list) {
        int inOrder = 0;
        const qv::Position pos = blk->GetTimePos(t, &inOrder);
        if (inOrder) {
            *ordered = true;
            return pos;
        }
    }
    return list->GetHeadPosition();
}

// Adds the nodes a walk visited to the list's model's count (CArticWrk::GetListSteps).
inline void CountSteps(qv::PtrList<CArticWrkEvnt>* list, std::int64_t visited)
{
    const CArticWrkEvnt* head = list->IsEmpty() ? nullptr : list->GetHead();
    const CArticWrkBlk* blk = head ? head->GetOwner() : nullptr;
    if (CArticWrk* wrk = blk ? blk->GetWrk() : nullptr) wrk->AddListSteps(visited);
}

// LastBefore(list, t, false, match) when start = TimeStart(list, t, &ordered) is at hand.
template <class Match>
CArticWrkEvnt* LastBeforeStart(qv::PtrList<CArticWrkEvnt>* list, qv::Position start, bool ordered, std::int64_t t,
                               Match match)
{
    if (ordered) {
        // Backward from the first event not before the limit.
        qv::Position pos = start;
        if (pos) list->GetPrev(pos);
        else pos = list->GetTailPosition();
        while (pos) {
            CArticWrkEvnt* e = list->GetPrev(pos);
            if (e && match(e)) return e;
        }
        return nullptr;
    }
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (e->GetTime() >= t) break;
        if (match(e)) last = e;
    }
    return last;
}

// The last event that match takes and that lies before t (at or before t with atOrBefore),
// in a time-ordered list.
template <class Match>
CArticWrkEvnt* LastBefore(qv::PtrList<CArticWrkEvnt>* list, std::int64_t t, bool atOrBefore, Match match)
{
    if (!atOrBefore) {
        bool ordered = false;
        const qv::Position start = TimeStart(list, t, &ordered);
        return LastBeforeStart(list, start, ordered, t, match);
    }
    if (t != INT64_MAX) {
        bool ordered = false;
        const qv::Position start = TimeStart(list, t + 1, &ordered);
        if (ordered) return LastBeforeStart(list, start, true, t + 1, match);
    }
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (e->GetTime() > t) break;
        if (match(e)) last = e;
    }
    return last;
}

} // namespace qv::edit

namespace qv::edit {

// Takes the event at pos out of list (through its block when list is the block's own list,
// which keeps the block's index) and destroys it.
inline void RemoveAndDelete(qv::PtrList<CArticWrkEvnt>* list, qv::Position pos)
{
    CArticWrkEvnt* e = list->GetAt(pos);
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    if (blk && blk->GetEvntList() == list) blk->Remove(pos);
    else list->RemoveAt(pos);
    delete e;
}

} // namespace qv::edit
