// Walks over the events in a working model's block lists: track by track, block by block, each
// list from its head. CArticWrk's searches by number, its copies and clears and its number maps
// (CArticWrkEvntMap) all walk in this order.
#pragma once

#include "base/List.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

class CArticWrkEvnt;

class WrkWalk {
public:
    using TrkList = qv::PtrList<CArticWrkTrk>;

    // The first event that fits match; null when none does.
    template <class Match>
    static CArticWrkEvnt* FindEvnt(const TrkList* trks, Match match)
    {
        if (!trks) return nullptr;
        for (CArticWrkTrk* trk : *trks) {
            CArticWrkTrk::BlkList* blks = trk ? trk->GetBlkList() : nullptr;
            if (!blks) continue;
            for (CArticWrkBlk* blk : *blks) {
                CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
                if (!list) continue;
                for (CArticWrkEvnt* e : *list)
                    if (e && match(e)) return e;
            }
        }
        return nullptr;
    }

    // Calls fn for every event.
    template <class Fn>
    static void ForEachEvnt(const TrkList* trks, Fn fn)
    {
        FindEvnt(trks, [&fn](CArticWrkEvnt* e) {
            fn(e);
            return false;
        });
    }
};
