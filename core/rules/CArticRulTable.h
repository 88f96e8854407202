// Numbered table of owned objects, as the rule engine keeps them.
//
// A rule set keeps its variables, search steps and expression-call records in such tables,
// indexed by their own numbers; the event arrays of array variables hold their entries the
// same way. A store at an index i at or beyond the size s first grows the table to
// s + floor((i - s) / 5) * 5 + 5 slots (steps of five); new slots are empty. The table knows
// its top, one past its highest occupied slot (0 when none is), so that a walk over what it
// holds passes over the empty slots above.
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
    explicit CArticRulTable(int size = 0) { m_slots.resize(static_cast<std::size_t>(size < 0 ? 0 : size)); }
    CArticRulTable(const CArticRulTable&) = delete;
    CArticRulTable& operator=(const CArticRulTable&) = delete;

    int GetSize() const { return static_cast<int>(m_slots.size()); }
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
        std::int64_t grown = GrownSize(static_cast<std::int64_t>(m_slots.size()), index);
        if (grown < 0) return false;
        try {
            m_slots.resize(static_cast<std::size_t>(grown));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // The object at index; null for an empty slot, a negative index or one beyond the size.
    T* Get(std::int64_t index) const
    {
        if (index < 0 || index >= static_cast<std::int64_t>(m_slots.size())) return nullptr;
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
        if (index >= 0 && index < static_cast<std::int64_t>(m_slots.size())) {
            m_slots[static_cast<std::size_t>(index)].reset();
            Lower();
        }
    }

    // Hands the object at index out of the table, leaving the slot empty.
    std::unique_ptr<T> Release(std::int64_t index)
    {
        if (index < 0 || index >= static_cast<std::int64_t>(m_slots.size())) return nullptr;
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
        Clear();
    }

    // Deletes every object; the size becomes 0.
    void Clear()
    {
        m_slots.clear();
        m_top = 0;
    }

    // Resizes exactly (new slots empty, objects beyond the new size deleted).
    void SetSize(int size)
    {
        m_slots.resize(static_cast<std::size_t>(size < 0 ? 0 : size));
        Lower();
    }

    // Number of occupied slots.
    int GetCount() const
    {
        int count = 0;
        for (const auto& slot : m_slots)
            if (slot) ++count;
        return count;
    }

private:
    // Brings the top down to the highest slot still occupied.
    void Lower()
    {
        if (m_top > static_cast<int>(m_slots.size())) m_top = static_cast<int>(m_slots.size());
        while (m_top > 0 && !m_slots[static_cast<std::size_t>(m_top - 1)]) --m_top;
    }

    std::vector<std::unique_ptr<T>> m_slots;
    int m_top = 0;
};
