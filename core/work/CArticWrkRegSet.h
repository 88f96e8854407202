// The work events that cells of a work model's event-position array hold, with the number of
// cells holding each; kept by CArticWrk (IsEvntPos, the clean-ups that free detached events).
//
// Asked by address only: an event is never dereferenced, so the address of a freed event may be
// asked and is answered "not held". A model registers its events in the order they were made, and
// a pointer-keyed hash table scatters these over a table as big as the model, one cache miss per
// registration in a big song; here events are grouped by the 4 KiB page of their address, so
// registering the events of one stretch of memory touches one entry.
//
// Invariant: Count(e) is the number of Add(e) not yet matched by a Remove(e). Each page that
// holds an address with a count has one entry, with one bit per 8-byte slot of the page set for
// every such address and the number of set bits; a count above one keeps the excess in `m_extra`;
// `m_held` is the number of set bits of all pages.
#pragma once

#include "base/PoolAllocator.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class CArticWrkEvnt;

class CArticWrkRegSet {
public:
    CArticWrkRegSet() = default;
    CArticWrkRegSet(const CArticWrkRegSet&) = delete;
    CArticWrkRegSet& operator=(const CArticWrkRegSet&) = delete;

    // One more cell holds e. In line for a first holder on the page used last (registrations
    // come in runs over one stretch of memory).
    void Add(const CArticWrkEvnt* e)
    {
        if (m_lastPage && m_lastKey == Key(e) && Mark(*m_lastPage, e)) {
            ++m_held;
            return;
        }
        AddOut(e);
    }
    // One cell fewer holds e; true when none does any more (false also when none did).
    bool Remove(const CArticWrkEvnt* e);
    // Every cell fewer holds e: its count becomes 0. The count it had.
    std::uint32_t RemoveAll(const CArticWrkEvnt* e);
    std::uint32_t Count(const CArticWrkEvnt* e) const;
    bool Contains(const CArticWrkEvnt* e) const { return Count(e) != 0; }
    bool Empty() const { return m_pages.empty(); }
    // How many distinct events the set holds.
    std::size_t Size() const { return m_held; }
    void Clear();

    // Calls fn(e) for every held event (order unspecified); fn must not change the set.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (const auto& [key, page] : m_pages)
            for (std::size_t w = 0; w < kWords; ++w)
                for (std::uint64_t bits = page.bits[w]; bits; bits &= bits - 1) {
                    const auto slot = static_cast<std::uintptr_t>(w * 64 + static_cast<unsigned>(__builtin_ctzll(bits)));
                    fn(reinterpret_cast<const CArticWrkEvnt*>((key << kPageShift) | (slot << kSlotShift)));
                }
    }

private:
    static constexpr unsigned kPageShift = 12;
    static constexpr unsigned kSlotShift = 3;
    static constexpr std::size_t kWords = (std::size_t{1} << (kPageShift - kSlotShift)) / 64;
    struct Page {
        std::uint64_t bits[kWords] = {};
        std::uint32_t held = 0;
    };
    static std::uintptr_t Key(const CArticWrkEvnt* e) { return reinterpret_cast<std::uintptr_t>(e) >> kPageShift; }
    static std::size_t Slot(const CArticWrkEvnt* e)
    {
        return (reinterpret_cast<std::uintptr_t>(e) & ((std::uintptr_t{1} << kPageShift) - 1)) >> kSlotShift;
    }
    // Marks e's slot on page; false when it was marked already.
    static bool Mark(Page& page, const CArticWrkEvnt* e)
    {
        const std::size_t slot = Slot(e);
        std::uint64_t& word = page.bits[slot / 64];
        const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
        if (word & bit) return false;
        word |= bit;
        ++page.held;
        return true;
    }
    Page* Find(std::uintptr_t key) const;
    // Add past its in-line case.
    [[gnu::noinline]] void AddOut(const CArticWrkEvnt* e);

    // Nodes from the pools by size: a model registers and clears thousands of pages per song.
    template <class K, class V>
    using Map = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, qv::PoolAllocator<std::pair<const K, V>>>;
    Map<std::uintptr_t, Page> m_pages;
    Map<const CArticWrkEvnt*, std::uint32_t> m_extra;  // count - 1 where above one
    // The page used last (registrations come in runs over one stretch of memory).
    mutable std::uintptr_t m_lastKey = 0;
    mutable Page* m_lastPage = nullptr;
    std::size_t m_held = 0;  // distinct events held
};
