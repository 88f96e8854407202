// Array of pointers with explicit sizing.
//
// SetSize fills new cells with null and drops cells past the new size, so callers control the
// growth exactly (the engine grows its per-rule-set tables five cells at a time). The array
// does not own what its cells point to.
#pragma once

#include <cassert>
#include <vector>

namespace qv {

template <class T>
class PtrArray {
public:
    int GetSize() const { return static_cast<int>(cells_.size()); }
    int GetCount() const { return GetSize(); }
    int GetUpperBound() const { return GetSize() - 1; }
    bool IsEmpty() const { return cells_.empty(); }
    // Cells the array holds room for; Reserve makes room for at least count without resizing.
    int GetCapacity() const { return static_cast<int>(cells_.capacity()); }
    void Reserve(int count)
    {
        assert(count >= 0);
        cells_.reserve(static_cast<std::size_t>(count));
    }

    void SetSize(int size)
    {
        assert(size >= 0);
        cells_.resize(static_cast<std::size_t>(size), nullptr);
    }
    // SetSize(GetSize() + count) when the room is held (false, nothing changed, when it is not).
    bool GrowInRoom(int count)
    {
        assert(count >= 0);
        if (cells_.capacity() - cells_.size() < static_cast<std::size_t>(count)) return false;
        for (int i = 0; i < count; ++i) cells_.emplace_back(nullptr);
        return true;
    }

    T* GetAt(int i) const
    {
        assert(i >= 0 && i < GetSize());
        return cells_[static_cast<std::size_t>(i)];
    }
    void SetAt(int i, T* p)
    {
        assert(i >= 0 && i < GetSize());
        cells_[static_cast<std::size_t>(i)] = p;
    }
    T*& ElementAt(int i)
    {
        assert(i >= 0 && i < GetSize());
        return cells_[static_cast<std::size_t>(i)];
    }
    T*& operator[](int i) { return ElementAt(i); }
    T* operator[](int i) const { return GetAt(i); }

    // Stores at i, growing the array to i + 1 cells when it is shorter.
    void SetAtGrow(int i, T* p)
    {
        assert(i >= 0);
        if (i >= GetSize()) SetSize(i + 1);
        cells_[static_cast<std::size_t>(i)] = p;
    }
    int Add(T* p)
    {
        cells_.push_back(p);
        return GetSize() - 1;
    }
    void InsertAt(int i, T* p, int count = 1)
    {
        assert(i >= 0 && count >= 0);
        if (i > GetSize()) SetSize(i);
        cells_.insert(cells_.begin() + i, static_cast<std::size_t>(count), p);
    }
    void RemoveAt(int i, int count = 1)
    {
        assert(i >= 0 && count >= 0 && i + count <= GetSize());
        cells_.erase(cells_.begin() + i, cells_.begin() + i + count);
    }
    void RemoveAll() { cells_.clear(); }

    auto begin() { return cells_.begin(); }
    auto end() { return cells_.end(); }
    auto begin() const { return cells_.begin(); }
    auto end() const { return cells_.end(); }

private:
    std::vector<T*> cells_;
};

} // namespace qv
