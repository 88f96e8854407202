/*
 * Keeps a hash map from key to event beside a flat record of the lists it was built from. Build
 * fills both in a walk over the model, and ShapeHolds later repeats the EachList walk to compare
 * list by list. Find does not look at `built`, so the caller has to check it first.
 */
#include "work/CArticWrkEvntMap.h"

#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkWalk.h"

bool CArticWrkEvntMap::KeyOf(const CArticWrkEvnt* e, bool bySeq, std::uint32_t* key)
{
    if (!bySeq) {
        *key = e->GetEvntNo();
        return true;
    }
    const CArticWrkEvnt* seq = e->GetSeqWrkEvnt();
    // An event without a partner gives no key, so Build leaves it out of a map keyed by sequence.
    if (!seq) return false;
    *key = seq->GetEvntNo();
    return true;
}

void CArticWrkEvntMap::Build(TrkList* trks)
{
    m_first.clear();
    WrkWalk::ForEachEvnt(trks, [this](CArticWrkEvnt* e) {
        std::uint32_t key = 0;
        // try_emplace ignores a key already present, which keeps the first event in walk order.
        if (KeyOf(e, m_bySeq, &key)) m_first.try_emplace(key, e);
    });
    m_shape.clear();
    EachList(trks, [this](const Shape& s) {
        m_shape.push_back(s);
        return true;
    });
    built = true;
    debt = 0;
}

void CArticWrkEvntMap::Drop()
{
    // The map and shapes stay filled until the next Build clears them.
    built = false;
    debt = 0;
    longest = 0;
}

bool CArticWrkEvntMap::ShapeHolds(TrkList* trks) const
{
    std::size_t i = 0;
    const bool same = EachList(trks, [&](const Shape& s) { return i < m_shape.size() && m_shape[i++] == s; });
    // Catches a walk that ended before using up every recorded list.
    return same && i == m_shape.size();
}

CArticWrkEvnt* CArticWrkEvntMap::Find(std::uint32_t key) const
{
    auto it = m_first.find(key);
    return it == m_first.end() ? nullptr : it->second;
}

template <class List>
CArticWrkEvntMap::Shape CArticWrkEvntMap::ShapeOf(const void* owner, List* list)
{
    // Count -1 tells a missing list from an empty one.
    if (!list) return Shape{owner, nullptr, -1, nullptr, nullptr, 0};
    return Shape{owner, list, list->GetCount(), list->GetHeadPosition(), list->GetTailPosition(),
                 list->GetChangeCount()};
}

template <class Fn>
bool CArticWrkEvntMap::EachList(TrkList* trks, Fn fn)
{
    if (!fn(ShapeOf(nullptr, trks))) return false;
    if (!trks) return true;
    for (CArticWrkTrk* trk : *trks) {
        CArticWrkTrk::BlkList* blks = trk ? trk->GetBlkList() : nullptr;
        if (!fn(ShapeOf(trk, blks))) return false;
        if (!blks) continue;
        for (CArticWrkBlk* blk : *blks)
            if (!fn(ShapeOf(blk, blk ? blk->GetEvntList() : nullptr))) return false;
    }
    return true;
}
