// Numbered table of owned objects, as the rule engine keeps them.
//
// A rule set keeps its variables, search steps and expression-call records in such tables,
// indexed by their own numbers; the event arrays of array variables hold their entries the
// same way. A store at an index i at or beyond the size s first grows the table to
// s + floor((i - s) / 5) * 5 + 5 slots (steps of five); new slots are empty. The table knows
// its top, one past its highest occupied slot (0 when none is), so that a walk over what it
// holds passes over the empty slots above. Its storage outlives a shrink: the slots past the
// size are kept empty, so that refilling an emptied table allocates and clears nothing.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

template <class T>
class CArticRulTable {
public:
    explicit CArticRulTable(int size = 0) : m_size(static_cast<std::size_t>(size < 0 ? 0 : size)) { m_slots.resize(m_size); }
    CArticRulTable(const CArticRulTable&) = delete;
    CArticRulTable& operator=(const CArticRulTable&) = delete;

    int GetSize() const { return static_cast<int>(m_size); }
    // One past the highest occupied slot; 0 for a table that holds nothing.
    int GetTop() const { return m_top; }

    // Size after a store at index (the size itself when index is inside); -1 when that size
    // cannot be held.
    static std::int64_t GrownSize(std::int64_t size, std::int64_t index)
    {
        if (index < size) return size;
        if (index - size > INT_MAX) return -1;
        std::int64_t grown = size + (index - size) / 5 * 5 + 5;
        return grown > INT_MAX ? -1 : grown;
    }

    // Makes index a valid slot by the growth rule; false (nothing changed) for a negative
    // index or a size that cannot be held or allocated.
    bool Grow(std::int64_t index)
    {
        if (index < 0) return false;
        if (index < static_cast<std::int64_t>(m_size)) return true;
        std::int64_t grown = GrownSize(static_cast<std::int64_t>(m_size), index);
        if (grown < 0) return false;
        return Resize(static_cast<std::size_t>(grown));
    }

    // The object at index; null for an empty slot, a negative index or one beyond the size.
    T* Get(std::int64_t index) const
    {
        if (index < 0 || index >= static_cast<std::int64_t>(m_size)) return nullptr;
        return m_slots[static_cast<std::size_t>(index)].get();
    }

    // Stores obj at index, growing the table. 1 when stored (the table owns it); 0 when obj is
    // null, the index is negative, the slot is occupied or the table cannot grow (obj is then
    // deleted).
    [[gnu::hot]] int Store(std::int64_t index, std::unique_ptr<T> obj)
    {
        if (!obj || !Grow(index)) return 0;
        auto& slot = m_slots[static_cast<std::size_t>(index)];
        if (slot) return 0;
        slot = std::move(obj);
        if (index >= m_top) m_top = static_cast<int>(index) + 1;
        return 1;
    }

    // Deletes the object at index (the slot stays); nothing for an index outside the table.
    void Erase(std::int64_t index)
    {
        if (index >= 0 && index < static_cast<std::int64_t>(m_size)) {
            m_slots[static_cast<std::size_t>(index)].reset();
            Lower();
        }
    }

    // Hands the object at index out of the table, leaving the slot empty.
    std::unique_ptr<T> Release(std::int64_t index)
    {
        if (index < 0 || index >= static_cast<std::int64_t>(m_size)) return nullptr;
        std::unique_ptr<T> obj = std::move(m_slots[static_cast<std::size_t>(index)]);
        Lower();
        return obj;
    }

    // Hands every object out to take(std::unique_ptr<T>), from the highest index down; the
    // size then becomes 0.
    template <class Take>
    void ReleaseAll(Take take)
    {
        for (int i = m_top; i-- > 0;)
            if (auto& slot = m_slots[static_cast<std::size_t>(i)]) take(std::move(slot));
        // Every slot was handed out or empty.
        m_size = 0;
        m_top = 0;
    }

    // Deletes every object; the size becomes 0.
    void Clear()
    {
        for (int i = 0; i < m_top; ++i) m_slots[static_cast<std::size_t>(i)].reset();
        m_size = 0;
        m_top = 0;
    }

    // Resizes exactly (new slots empty, objects beyond the new size deleted).
    void SetSize(int size)
    {
        const auto to = static_cast<std::size_t>(size < 0 ? 0 : size);
        if (to < m_size)
            for (std::size_t i = to; i < m_size; ++i) m_slots[i].reset();
        else if (to > m_slots.size())
            m_slots.resize(to);
        m_size = to;
        Lower();
    }

    // Number of occupied slots.
    int GetCount() const
    {
        int count = 0;
        for (int i = 0; i < m_top; ++i)
            if (m_slots[static_cast<std::size_t>(i)]) ++count;
        return count;
    }

private:
    // The size becomes size (at least the current one): storage is added when needed; false
    // (nothing changed) when it cannot be allocated.
    bool Resize(std::size_t size)
    {
        if (size > m_slots.size() && !AddStorage(size)) return false;
        m_size = size;
        return true;
    }
    // Storage for size slots (more than it has), out of line; false when it cannot be had.
    [[gnu::noinline]] bool AddStorage(std::size_t size)
    {
        try {
            m_slots.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }
    // Brings the top down to the highest slot still occupied.
    void Lower()
    {
        if (m_top > static_cast<int>(m_size)) m_top = static_cast<int>(m_size);
        while (m_top > 0 && !m_slots[static_cast<std::size_t>(m_top - 1)]) --m_top;
    }

    std::vector<std::unique_ptr<T>> m_slots;  // the table at 0 .. m_size - 1; empty beyond
    std::size_t m_size = 0;
    int m_top = 0;
};
