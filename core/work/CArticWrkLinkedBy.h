// The events that link one work event (once per link), kept by CArticWrkEvnt so that a dying
// event can clear the links on the other side.
//
// Most linked events are linked once (a copy's ProcWrkEvnt, a note's SeqWrkEvnt): one entry is
// held in place, and only a second one makes an array, so linking costs no allocation in the
// common case. The array is a pooled block with room for a few entries; only more than that
// spill into a heap vector.
//
// Invariant: m_bits is 0 (no entry), the address of the one entry with bit 0 set, or the
// address of a ManyEntries that holds every entry (possibly none after removals). Event addresses are
// at least 2-aligned, so bit 0 is free. A ManyEntries holds its entries in room[0, count) until it
// has spilled, and from then on all of them in spill.
#pragma once

#include "base/SlotPool.h"

#include <cstdint>
#include <vector>

class CArticWrkEvnt;

class CArticWrkLinkedBy {
public:
    CArticWrkLinkedBy() = default;
    CArticWrkLinkedBy(const CArticWrkLinkedBy&) = delete;
    CArticWrkLinkedBy& operator=(const CArticWrkLinkedBy&) = delete;
    // Takes src's entries; src is left empty.
    CArticWrkLinkedBy(CArticWrkLinkedBy&& src) noexcept : m_bits(src.m_bits) { src.m_bits = 0; }
    CArticWrkLinkedBy& operator=(CArticWrkLinkedBy&&) = delete;
    ~CArticWrkLinkedBy()
    {
        if (m_bits != 0) Clear();
    }

    bool Empty() const { return m_bits == 0 || (!IsOne() && Many()->Begin() == Many()->End()); }
    // Appends an entry (an event linking twice is held twice).
    void Add(CArticWrkEvnt* from);
    // Drops one entry of from (the last entry takes its place); nothing when there is none.
    void Remove(const CArticWrkEvnt* from);
    // Drops every entry.
    void Clear();

    // Calls fn(e) for every entry, in order; fn must not change this list.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        if (m_bits == 0) return;
        if (IsOne()) {
            fn(One());
            return;
        }
        for (CArticWrkEvnt* const* e = Many()->Begin(); e != Many()->End(); ++e) fn(*e);
    }

private:
    // The entries of a list linked more than once; made and dropped by the ten thousand.
    struct ManyEntries {
        QV_POOLED_NEW(ManyEntries)
    public:
        static constexpr std::uint32_t kRoom = 7;
        std::uint32_t count = 0;
        bool spilled = false;
        CArticWrkEvnt* room[kRoom];
        std::vector<CArticWrkEvnt*> spill;

        CArticWrkEvnt* const* Begin() const { return spilled ? spill.data() : room; }
        CArticWrkEvnt* const* End() const { return spilled ? spill.data() + spill.size() : room + count; }
        void PushBack(CArticWrkEvnt* e);
        // Drops one entry of e (the last entry takes its place); nothing when there is none.
        void Remove(const CArticWrkEvnt* e);
    };
    bool IsOne() const { return (m_bits & 1u) != 0; }
    CArticWrkEvnt* One() const { return reinterpret_cast<CArticWrkEvnt*>(m_bits & ~std::uintptr_t{1}); }
    ManyEntries* Many() const { return reinterpret_cast<ManyEntries*>(m_bits); }

    std::uintptr_t m_bits = 0;
};
