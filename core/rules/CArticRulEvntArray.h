// The shared event array of a rule container.
//
// A scratch array of event entries (event variables without owner, numbered by the index they
// were created at) that search steps fill, sort, filter, test and read while a rule set runs
// for one note. CArticRul owns one and forwards its shared-array operations to it.
//
// Unless stated otherwise the operations look only at entries whose designated event is a
// note-on (status & 0xF0 == 0x90), and the rearranging ones leave the array compact: the kept
// entries at 0 .. n - 1 in their new order, n being the result. Sorts are stable.
//
// A slot is empty, holds a note plainly (the entry a store makes: no owner, number = index,
// bound to that note, following nothing) or is answered by the entry object of its index.
// Entry objects are made only when asked for (Get) or when a store leaves what a plain note
// cannot show (another kind of event, a copied variable); an index that has its entry object
// keeps it for the life of the array, and its slot is then empty or answered by it. Filling,
// filtering and sorting notes thus move plain pointers and allocate nothing per note.
//
// What is known of the plainly held notes and their time order is kept in a CArticRulEvntOrder,
// so that a time sort of notes in order reads none and a start-time filter of notes in order
// reads them only up to the first it keeps.
#pragma once

#include "base/CacheAudit.h"
#include "base/List.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulEvntOrder.h"
#include "rules/CArticRulTable.h"
#include "work/CArticWrkOrder.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

class CArticWrkEvnt;

class CArticRulEvntArray {
public:
    using EntryList = qv::PtrList<CArticRulDataEvnt>;
    using EvntList = qv::PtrList<CArticWrkEvnt>;

    // Largest index a store accepts. Indexes come from rule values at run time; far beyond
    // any note count a channel holds.
    static constexpr std::uint32_t kMaxIndex = 0xFFFFF;

    CArticRulEvntArray();
    CArticRulEvntArray(const CArticRulEvntArray&) = delete;
    // New entries (no owner, number = index) copied from the source's, empty slots kept.
    CArticRulEvntArray& operator=(const CArticRulEvntArray& src);
    ~CArticRulEvntArray();

    int GetSize() const { return static_cast<int>(m_size); }
    // The entry at index; null for an empty slot or an index outside the array. The index
    // keeps that entry object from then on (a plain note is handed over in it).
    CArticRulDataEvnt* Get(std::int64_t index) const;
    // Whether the slot at index holds an entry (false outside the array).
    bool Occupied(std::int64_t index) const
    {
        return index >= 0 && index < static_cast<std::int64_t>(m_size) && m_slots[static_cast<std::size_t>(index)];
    }
    // The event the entry at index designates, read as its GetEvnt(errFlag) reads it (null for
    // an empty slot or an index outside the array), without handing the entry out.
    CArticWrkEvnt* EvntAt(std::int64_t index, int errFlag = 1) const
    {
        if (!Occupied(index)) return nullptr;
        const auto i = static_cast<std::size_t>(index);
        CArticWrkEvnt* slot = m_slots[i];
        return slot == EntryMark() ? m_entries[i]->GetEvnt(errFlag) : slot;
    }
    // The event an entry designates (null for a missing entry).
    static CArticWrkEvnt* EvntOf(CArticRulDataEvnt* entry) { return entry ? entry->GetEvnt(1) : nullptr; }
    static bool IsNote(const CArticWrkEvnt* evnt) { return CArticWrkOrder::IsNoteOn(evnt); }
    // The cache audit's check of the kept layout and order (CArticRulEvntOrder::Holds).
    void AuditOrder() const;

    // Deletes every entry; size 0.
    void Clear();

    // Grows by the growth rule (new slots empty). With an event: binds it to the entry at
    // index (created when missing) as a note, so another event leaves the entry designating
    // nothing. Without: deletes the entry. 1, or 0 when the index is beyond kMaxIndex or the
    // array cannot grow.
    int Set(std::uint32_t index, CArticWrkEvnt* evnt)
    {
        m_order.Drop();
        // In line: a note at an index inside the array, or just past its end (the growth rule
        // then adds five slots) while the storage holds them.
        if (IsNote(evnt)) {
            if (index < m_size) {
                Store(index, evnt);
                return 1;
            }
            if (index == m_size && index <= kMaxIndex && m_size + 5 <= m_slots.size()) {
                m_size += 5;  // in line: the storage holds them, empty
                Store(index, evnt);
                return 1;
            }
        }
        return SetElse(index, evnt);
    }
    // The same, the entry copied from entry (deleted when entry is null).
    int Set(std::uint32_t index, const CArticRulDataEvnt* entry);
    // Stores the events (nulls skipped) at from, from + 1, ... as Set with each in turn does,
    // growing the array once; ends at the first index Set refuses (refused then set). Returns
    // the number stored.
    int Append(std::uint32_t from, CArticWrkEvnt* const* evnts, int count, bool* refused);
    // Append for count events none of which is null. In line: note-ons stored plainly at the
    // end of an array without entry objects, the grown array within the storage (as
    // AppendCounted stores them).
    int AppendDense(std::uint32_t from, CArticWrkEvnt* const* evnts, int count, bool* refused)
    {
        *refused = false;
        if (count <= 0) return 0;
        const std::size_t size = m_size;
        // The growth rule from the end: by fives to the size the last store gives.
        const std::size_t grown = size + static_cast<std::size_t>(count - 1) / 5 * 5 + 5;
        if (from != size || !m_entries.empty() || grown > m_slots.size() || grown > kMaxIndex + 1)
            return AppendCounted(from, evnts, count, count, refused);
        // The storage's slots beyond the array are empty: copied into, and emptied again when
        // one event is no note.
        CArticWrkEvnt** to = m_slots.data() + size;
        if (!CopyNotes(evnts, count, to)) {
            std::fill(to, to + count, nullptr);
            return AppendCounted(from, evnts, count, count, refused);
        }
        TookEndNotes(size, count);
        return count;
    }
    // AppendDense of notes written in place. EndRoom gives the storage of the count slots from
    // the end when from is the end of an array without entry objects and AppendDense of count
    // notes would store them in line there; else null. Those slots are empty: the caller writes
    // note-ons into the first n of them and, before the array is used again, stores them with
    // StoreEndNotes(n), as AppendDense of them does.
    CArticWrkEvnt** EndRoom(std::uint32_t from, int count)
    {
        const std::size_t size = m_size;
        if (count <= 0 || from != size || !m_entries.empty()) return nullptr;
        const std::size_t grown = size + static_cast<std::size_t>(count - 1) / 5 * 5 + 5;
        return grown <= m_slots.size() && grown <= kMaxIndex + 1 ? m_slots.data() + size : nullptr;
    }
    void StoreEndNotes(int n)
    {
        assert(std::all_of(m_slots.data() + m_size, m_slots.data() + m_size + std::max(n, 0), IsNote));
        if (n > 0) TookEndNotes(m_size, n);
    }

    // Highest index whose entry designates an event; -1 when none.
    int GetTailElmNo() const { return m_size == 0 ? -1 : TailElmNo(); }
    // Appends the designated events in index order; 0 when one was appended, else 1.
    int GetAll(EvntList* list) const;

    // Keeps, in index order at 0 .. n - 1, the designated events for which keep(event) holds,
    // each in an entry made new for it (no owner, number = its index, bound as a note): the
    // array that emptying it and storing those events one by one leaves, without allocating.
    // Returns n.
    template <class Keep>
    int KeepIf(Keep keep)
    {
        return KeepBy<false>(keep);
    }
    // KeepIf over the notes: keep is asked about the note-ons alone, every other event goes.
    template <class Keep>
    int KeepNotesIf(Keep keep)
    {
        return KeepBy<true>(keep);
    }
    // KeepNotesIf for the notes starting at v or later (atMost false) or at v or earlier
    // (atMost true), done by the notes' time order: -1, nothing done, when they are not known
    // to stand in one.
    int KeepNotesByTimeOrder(bool atMost, std::int64_t v);

    // Removes entries designating nothing and later repeats of an event (any kind of event).
    int ClearDup();
    // Removes entries whose event is in list and entries designating nothing.
    int ClearExv(const EvntList* list);

    int SortFwdKey();
    int SortRvsKey();
    int SortFwdTime();
    int SortRvsTime();
    int SortFwdNo();
    int SortRvsNo();
    int SortFwdDur();
    int SortRvsDur();
    int SortFwdOff();
    int SortRvsOff();
    int SortFwdGen();
    int SortRvsGen();
    // Scratch value k (0-9) of the notes; 0 and nothing changed for another k.
    int SortFwdNoteInfo(int k);
    int SortRvsNoteInfo(int k);
    // Inserts new entries for the notes into list by time, then note number (entries
    // already listed take part); the array is not changed. The caller owns the new entries.
    // Returns the list length.
    int SortFwdTime(EntryList* list) const;

    // Keeps the slot-0 note and the later notes starting within a ticks of it.
    int RmvTimeCmp(std::uint32_t a);
    // Keeps the entries by the attribute of their event's track (types 0-3).
    int RmvAttri(int type, int value);

    // First (Fwd) or last (Rvs) matching note; out set to null first. 0 (also when none
    // matched).
    int SearchFwdKey(std::uint8_t key, CArticWrkEvnt** out) const;
    int SearchRvsKey(std::uint8_t key, CArticWrkEvnt** out) const;
    int SearchFwdTime(std::uint32_t time, CArticWrkEvnt** out) const;
    int SearchRvsTime(std::uint32_t time, CArticWrkEvnt** out) const;
    int SearchFwdGen(std::uint8_t gen, CArticWrkEvnt** out) const;
    int SearchRvsGen(std::uint8_t gen, CArticWrkEvnt** out) const;

    // Over the notes in time order: 1 when there are two or more and every consecutive pair
    // passes, else 0.
    int GapTime(std::uint32_t a) const;
    int IntervalTime(std::uint32_t a) const;
    int IntervalKey(std::uint8_t a) const;

private:
    // The slot value of a slot answered by its index's entry object; never an event.
    static CArticWrkEvnt* EntryMark() { return reinterpret_cast<CArticWrkEvnt*>(&s_entryMark); }
    bool HasEntry(std::size_t index) const { return index < m_entries.size() && m_entries[index]; }

    template <bool NotesOnly, class Keep>
    int KeepBy(Keep keep)
    {
        if (NotesOnly && m_entries.empty()) {
            // Without entry objects every occupied slot holds its event plainly: the kept notes
            // move down in place, as the renewed plain entries they become.
            CArticWrkEvnt** slots = m_slots.data();
            if constexpr (qv::audit::kOn) AuditOrder();
            if (m_order.Bits() != 0) {
                // Known to be notes up to the count, empty slots after them.
                const std::uint32_t count = m_order.Count();
                std::uint32_t n = 0;
                for (std::uint32_t i = 0; i < count; ++i) {
                    CArticWrkEvnt* e = slots[i];
                    slots[i] = nullptr;
                    if (keep(e)) slots[n++] = e;
                }
                m_size = (n + 4) / 5 * 5;
                m_order.Kept(n);
                return static_cast<int>(n);
            }
            const std::size_t size = m_size;
            std::uint32_t n = 0;
            for (std::size_t i = 0; i < size; ++i) {
                CArticWrkEvnt* e = slots[i];
                slots[i] = nullptr;
                if (IsNote(e) && keep(e)) slots[n++] = e;  // n <= i: slot n is behind the scan
            }
            // Every slot from n on was emptied by the scan.
            const std::size_t kept = (n + 4) / 5 * 5;
            if (kept <= size)
                m_size = kept;
            else
                Enlarge(kept);
            m_order.Set(CArticRulEvntOrder::kPlain, n);
            return static_cast<int>(n);
        }
        return KeepByEntries<NotesOnly>(keep);
    }
    // KeepBy past the plain notes: kept out of line, so that the plain scan needs no frame.
    template <bool NotesOnly, class Keep>
    [[gnu::noinline]] int KeepByEntries(Keep keep)
    {
        m_order.Drop();
        CArticWrkEvnt** slots = m_slots.data();
        const std::size_t size = m_size;
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < size; ++i) {
            CArticWrkEvnt* e = slots[i];
            if (!e) continue;
            if (e == EntryMark()) e = m_entries[i]->GetEvnt(1);
            slots[i] = nullptr;
            if (!e) continue;
            const bool note = IsNote(e);
            if (NotesOnly && !note) continue;
            if (!keep(e)) continue;
            // n <= i: slot n is behind the scan.
            Renewed(n, note ? e : nullptr);
            ++n;
        }
        // The size the stores leave: grown in steps of five from empty.
        SetSize((n + 4) / 5 * 5);
        return static_cast<int>(n);
    }
    // Copies the count events to to; whether every one is a note-on.
    static bool CopyNotes(CArticWrkEvnt* const* evnts, int count, CArticWrkEvnt** to)
    {
        bool notes = true;
        for (int i = 0; i < count; ++i) {
            CArticWrkEvnt* e = evnts[i];
            to[i] = e;
            notes &= IsNote(e);
        }
        return notes;
    }
    // GetTailElmNo of an array of at least one slot.
    int TailElmNo() const;
    // Whether the size is (n + 4) / 5 * 5 and the slots from n on are empty.
    bool PlainTail(std::size_t n) const;
    template <class Key>
    int SortBy(Key key, bool reverse);
    // SortFwdTime or SortRvsTime.
    int SortByTime(bool reverse);
    // The note count n when the array already is what SortBy would leave: slots 0 .. n - 1
    // show entries as a store makes them (no owner, number = index, plainly bound to a note),
    // in the sort's order, and the other slots of the (n + 4) / 5 * 5 are empty. -1 otherwise.
    template <class Key>
    int SortedAlready(Key key, bool reverse) const;
    // Replaces the content by entries bound to the events, at 0 .. n - 1; returns n.
    template <class Evnts>
    int Rebuild(const Evnts& evnts);
    // Makes index a valid slot by the growth rule of CArticRulTable; false (nothing changed)
    // when the size cannot be held or allocated.
    bool Grow(std::uint32_t index);
    // The array after count (at least one) note-ons were written plainly into the empty slots
    // from its end, size: grown by fives over them; into the emptied array they are all it holds.
    void TookEndNotes(std::size_t size, int count)
    {
        m_size = size + static_cast<std::size_t>(count - 1) / 5 * 5 + 5;
        if (size == 0)
            m_order.Set(CArticRulEvntOrder::kPlain, static_cast<std::uint32_t>(count));
        else
            m_order.Drop();
    }
    // Append of the events, events of the count being not null (at least one).
    int AppendCounted(std::uint32_t from, CArticWrkEvnt* const* evnts, int count, int events, bool* refused);
    // Set for the other cases.
    int SetElse(std::uint32_t index, CArticWrkEvnt* evnt);
    // A store of evnt (not null) into the slot (valid): an occupied slot's entry rebinds to it
    // as a note, an empty one shows an entry made new for it.
    [[gnu::hot]] void Store(std::uint32_t index, CArticWrkEvnt* evnt)
    {
        if (m_slots[index] == EntryMark())
            m_entries[index]->SetEvnt(evnt, 1);
        else
            Renewed(index, IsNote(evnt) ? evnt : nullptr);  // a plain slot's entry would be as new
    }
    // Fills the slot (valid) with an entry made new at index, bound to note (a note-on or null).
    void Renewed(std::uint32_t index, CArticWrkEvnt* note)
    {
        if (note && !HasEntry(index)) {
            m_slots[index] = note;
            return;
        }
        RenewWith(EntryOf(index), index, note);
        m_slots[index] = EntryMark();
    }
    // The entry object of index, made at the first call.
    CArticRulDataEvnt& EntryOf(std::uint32_t index)
    {
        if (HasEntry(index)) return *m_entries[index];
        return MakeEntry(index);
    }
    CArticRulDataEvnt& MakeEntry(std::uint32_t index);
    // The entry answering the occupied or empty slot (valid), made to show what the slot shows
    // (renewed, bound to nothing, when empty); the slot is then answered by it.
    CArticRulDataEvnt* EntryAt(std::uint32_t index);
    // Hands out the entry of an occupied slot, which is left empty and its index without entry.
    std::unique_ptr<CArticRulDataEvnt> Take(std::uint32_t index);
    // Renew with the note test done: note is the note-on to bind, or null.
    static void RenewWith(CArticRulDataEvnt& entry, std::uint32_t index, CArticWrkEvnt* note)
    {
        entry.SetRulSet(nullptr);
        entry.SetDataNo(index);
        entry.SetEvnt(note, 0);
    }
    // Empties the slot / every slot (size 0); the entries stay for later stores.
    void Drop(std::int64_t index)
    {
        if (index >= 0 && index < static_cast<std::int64_t>(m_size)) m_slots[static_cast<std::size_t>(index)] = nullptr;
    }
    void DropAll() { SetSize(0); }
    // SetSize to a larger size, out of line.
    [[gnu::noinline]] void Enlarge(std::size_t size) { SetSize(size); }
    // The array becomes size slots long: slots beyond it emptied, new slots empty. May throw
    // std::bad_alloc when the storage grows (nothing changed then).
    void SetSize(std::size_t size)
    {
        if (size > m_slots.size()) m_slots.resize(std::max(size, m_slots.capacity()), nullptr);
        else if (size < m_size) std::fill(m_slots.begin() + static_cast<std::ptrdiff_t>(size), m_slots.begin() + static_cast<std::ptrdiff_t>(m_size), nullptr);
        m_size = size;
    }
    // The notes in time order, then note number.
    void NotesByTime(EvntList& out) const;

    static char s_entryMark;  // its address is EntryMark()
    // The array: null (empty), a note held plainly, or EntryMark() (its index's entry answers).
    // Mutable: Get hands a plain note over in its index's entry. Slots 0 .. m_size - 1 are the
    // array; the storage beyond them stays empty (null), so growing within it writes nothing.
    mutable std::vector<CArticWrkEvnt*> m_slots;
    std::size_t m_size = 0;
    mutable std::vector<std::unique_ptr<CArticRulDataEvnt>> m_entries;  // [i]: the entry of index i (made on use)
    std::vector<CArticWrkEvnt*> m_sortScratch;  // the notes a sort orders; kept for its storage
    CArticRulEvntOrder m_order;                 // the time order of the notes, while known
};
