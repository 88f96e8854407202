// Map from an event number (or the number of an event's sequence partner) to the first event
// with it in a working model's block lists, kept by CArticWrk for GetEvntByEvntNo and
// GetEvntBySeqEvnt.
//
// Callers ask once per note, so a walk per call is quadratic over a song. Once plain walks over
// an unchanged model have cost more than building it (CArticWrk::ChargeMap), the map answers
// instead, with the plain walk's result (WrkWalk order).
//
// Invariant: while `built`, each key maps to the first event in walk order with that key, and
// the tracks, their blocks and the block lists' ends, counts and change counts are those it was
// built on.
//
// Who notifies it: CArticWrk drops it when its cell stamp or edit stamp moved (a cell or record
// changed; an event's list position, owner, number or sequence link; a track or block joined or
// left a list) or when ShapeHolds fails. Time, gate and status changes do not touch it.
#pragma once

#include "base/List.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CArticWrkEvnt;
class CArticWrkTrk;

class CArticWrkEvntMap {
public:
    using TrkList = qv::PtrList<CArticWrkTrk>;

    explicit CArticWrkEvntMap(bool bySeq) : m_bySeq(bySeq) {}

    // The number an event is looked up by: its own, or its sequence partner's (false: none).
    static bool KeyOf(const CArticWrkEvnt* e, bool bySeq, std::uint32_t* key);

    void Build(TrkList* trks);
    void Drop();
    // The tracks, their blocks and the block lists' ends and counts are those the map was built on.
    bool ShapeHolds(TrkList* trks) const;
    CArticWrkEvnt* Find(std::uint32_t key) const;

    bool built = false;
    std::uint64_t seenCells = ~std::uint64_t{0};
    std::uint64_t seenEdits = ~std::uint64_t{0};
    std::int64_t debt = 0;     // plain walk steps since the model last changed
    std::int64_t longest = 0;  // longest plain walk since then (at most the event count)

private:
    // One list in walk order: the track list, a track's block list or a block's event list.
    struct Shape {
        const void* owner;
        const void* list;
        int count;
        const void* head;
        const void* tail;
        std::uint32_t changes;  // the list's change count (node addresses may be taken again)
        bool operator==(const Shape&) const = default;
    };
    template <class List>
    static Shape ShapeOf(const void* owner, List* list);
    // Calls fn with every list in walk order until fn returns false; false when it did.
    template <class Fn>
    static bool EachList(TrkList* trks, Fn fn);

    bool m_bySeq;
    std::unordered_map<std::uint32_t, CArticWrkEvnt*> m_first;
    std::vector<Shape> m_shape;
};
