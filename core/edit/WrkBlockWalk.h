// The walk from an event through its own block's list, shared by the toolkit's navigation and
// chord queries (internal to the edit folder).
#pragma once

#include "base/List.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

namespace qv::edit {

// e's node in its block's list; null when e has no block or is not in its list.
inline qv::Position BlockPos(CArticWrkEvnt* e, qv::PtrList<CArticWrkEvnt>** list)
{
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    *list = blk ? blk->GetEvntList() : nullptr;
    if (!*list) return nullptr;
    qv::Position pos = e->GetPosEvnt();
    if (!(*list)->Holds(pos) || (*list)->GetAt(pos) != e) pos = (*list)->Find(e);
    return pos;
}

// Visits the events of e's block after (before) e, nearest first, until visit returns false.
// False when e has no block.
template <class Visit>
bool WalkBlock(CArticWrkEvnt* e, bool forward, Visit visit)
{
    qv::PtrList<CArticWrkEvnt>* list = nullptr;
    qv::Position pos = BlockPos(e, &list);
    if (!pos) return false;
    if (forward) list->GetNext(pos); else list->GetPrev(pos);
    while (pos) {
        CArticWrkEvnt* ev = forward ? list->GetNext(pos) : list->GetPrev(pos);
        if (ev && !visit(ev)) break;
    }
    return true;
}

} // namespace qv::edit
