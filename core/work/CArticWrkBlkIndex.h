// Time index of one block's event list, kept by CArticWrkBlk.
//
// Expression stages insert many events into the middle of big blocks, and rule search functions
// ask for the rest before every note and for the notes of a window around it. Walking the list
// for each costs time linear in the block, so a block that is asked often keeps this index
// (CArticWrkBlk::Sort, SortBefore, Move, GetPrevNoteEnd, GetTimePos). It is built once plain
// walks have cost more than a rebuild.
//
// Invariant: while Ordered(), every listed event is owned by the block and knows its node, the
// times ascend along the list, and each time in the map maps to the last node of that time; one
// event whose time changed in place may stand out of order (the stray) until it is moved or
// removed (a build for a move takes the moved event as the stray, with no entry, so that moves
// of re-timed events one after another keep the index). A time may lack an entry: the events of
// a run linked in one go (CArticWrkBlk::SortRun) take one new entry for every kRunStride of
// them, and the lookups walk on from the entry before a time to the nodes without one. The entry set last is remembered (an entry of the map or
// none), so that events linked in time order find their place next to it, and so is the time
// of the entry after it when known.
// The rest cache holds the note-ons' times in list order with the running latest end, for the
// edit count and list shape it was built on. Answers are those of the plain walks.
//
// Who notifies it: the block's list operations (AfterLink, BeforeUnlink and Sync around each
// link and unlink; Edit and Drop when the list is cleared) and, through the block, a listed
// event whose time, gate or status changed in place (Changed) or whose list position or owner
// changed outside the list operations (Edit and Drop). A change of list shape it did not see
// drops it at the next use (Ready): the list's change count tells it, not node addresses, which
// a freed node's reuse may repeat.
#pragma once

#include "base/List.h"
#include "base/PoolAllocator.h"

#include <cstdint>
#include <map>
#include <vector>

class CArticWrkBlk;
class CArticWrkEvnt;

class CArticWrkBlkIndex {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    explicit CArticWrkBlkIndex(const CArticWrkBlk* blk) : m_blk(blk) {}
    CArticWrkBlkIndex(const CArticWrkBlkIndex&) = delete;
    CArticWrkBlkIndex& operator=(const CArticWrkBlkIndex&) = delete;

    // Any change of the list or of a listed event's time, gate or status.
    void Edit() { ++m_edits; }

    // In order and the list has the shape last seen (else dropped); a stray other than
    // `moving` makes it wait.
    // In line: asked before every list operation of a big block.
    bool Ready(const EvntList& list, const CArticWrkEvnt* moving)
    {
        if (!m_ordered) return false;
        if (!SameShape(list, m_count, m_head, m_tail, m_changes)) {
            Drop();
            return false;
        }
        return !m_stray || m_stray == moving;
    }
    bool Ordered() const { return m_ordered; }
    void Drop();

    void AddPlainWork(std::int64_t nodes) { m_plainWork += nodes; }
    bool BuildDue(const EvntList& list) const;
    // False (and the count of plain walks starts again) when the list is not in order. moving:
    // a listed event about to be moved (its time changed in place), taken as the stray wherever
    // it stands, so that a run of moves builds the index once.
    bool Build(const EvntList& list, const CArticWrkEvnt* moving = nullptr);

    // Slow-path check for audits: false when an answer of the index (while it is in order and
    // the list has the shape last seen) or of its rest cache (while ready) differs from the
    // plain walks', found by walking the whole list.
    bool MatchesPlainWalks(const EvntList& list) const;

    // After node was linked (its event's PosEvnt set); inRun: linked as part of a run, whose
    // time may be left without an entry.
    void AfterLink(const EvntList& list, qv::Position node, bool inRun = false);
    // Before node is unlinked; Sync after it.
    void BeforeUnlink(const EvntList& list, qv::Position node);
    void Sync(const EvntList& list);

    // A listed event's time, gate or status changed in place (retimed: its time may differ).
    void Changed(const EvntList& list, CArticWrkEvnt* e, bool retimed = true);

    // Node after which Sort inserts e (null: at the head); adds the lookup and the nodes it
    // passed to *visited.
    qv::Position SortAfter(const EvntList& list, const CArticWrkEvnt* e, std::int64_t* visited) const;
    // Last node not later than t (null: none).
    qv::Position LastAtOrBefore(const EvntList& list, std::int64_t t) const;
    // First node not earlier than t (null: none).
    qv::Position FirstAtOrAfter(const EvntList& list, std::int64_t t) const;

    // Rest cache: the notes' times in list order and the running latest end.
    bool RestReady(const EvntList& list) const;
    void AddRestWork(std::int64_t nodes) { m_restWork += nodes; }
    bool RestDue(const EvntList& list) const;
    bool BuildRest(const EvntList& list);
    // Latest end of the notes earlier than t; false when there is none.
    bool NoteEndBefore(std::int64_t t, std::int64_t* end) const;

    static std::int64_t NoteEnd(const CArticWrkEvnt* e);

private:
    static constexpr int kMinCount = 64;
    // What a build costs in plain walks over the whole list (one walk and a map entry per tick):
    // plain walks that have passed that many nodes per event build the index.
    static constexpr int kWalksPerBuild = 4;
    // A run's linked events per new map entry.
    static constexpr int kRunStride = 8;

    static std::int64_t Time(const EvntList& list, qv::Position p);
    static bool SameShape(const EvntList& list, int count, qv::Position head, qv::Position tail, std::uint32_t changes)
    {
        return list.GetChangeCount() == changes && list.GetCount() == count && list.GetHeadPosition() == head &&
               list.GetTailPosition() == tail;
    }
    using Last = std::map<std::int64_t, qv::Position, std::less<std::int64_t>,
                          qv::PoolAllocator<std::pair<const std::int64_t, qv::Position>>>;

    // An event the index can follow: owned by the block and knowing its node.
    bool Settled(const CArticWrkEvnt* e, qv::Position p) const;
    // m_last[t] = node; with mayOmit a new entry may be left out (see kRunStride).
    void SetLast(std::int64_t t, qv::Position node, bool mayOmit = false);
    // SetLast past the entry set last and the time after it.
    [[gnu::noinline]] void SetLastOut(std::int64_t t, qv::Position node, bool mayOmit);
    // The last node not later than t, walking on from `from` (a node not later than t, or null
    // to start at the head).
    static qv::Position WalkToLast(const EvntList& list, qv::Position from, std::int64_t t, std::int64_t* visited);
    // The node of the entry before it (null at the first entry).
    qv::Position EntryBefore(Last::const_iterator it) const;
    void Erase(Last::iterator it);

    const CArticWrkBlk* m_blk;
    bool m_ordered = false;
    bool m_restValid = false;
    Last m_last;
    // The entry SetLast wrote last, or end; Erase and Drop forget it.
    Last::iterator m_set = m_last.end();
    // The time of the entry after m_set (INT64_MAX: none), kUnknown when not known; Erase, Drop
    // and SetLast forget it.
    static constexpr std::int64_t kUnknown = INT64_MIN;
    std::int64_t m_nextTime = kUnknown;
    CArticWrkEvnt* m_stray = nullptr;
    // Run events left without an entry since the last new entry.
    int m_omitted = 0;
    int m_count = 0;
    qv::Position m_head = nullptr;
    qv::Position m_tail = nullptr;
    std::uint32_t m_changes = 0;  // the list's change count last seen
    std::int64_t m_plainWork = 0;

    std::uint64_t m_edits = 0;
    std::uint64_t m_restEdits = 0;
    int m_restCount = 0;
    qv::Position m_restHead = nullptr;
    qv::Position m_restTail = nullptr;
    std::uint32_t m_restChanges = 0;
    std::vector<std::int64_t> m_noteTimes;
    std::vector<std::int64_t> m_noteEnds;
    std::int64_t m_restWork = 0;
};
