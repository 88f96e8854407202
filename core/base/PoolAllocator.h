// Allocator of node-based standard containers (std::map, std::set, std::list) whose nodes come
// from the pool of their size (SizedPool); an allocation of more than one element (a hash
// table's buckets) is a plain heap block. Stateless: every PoolAllocator is equal to every other.
#pragma once

#include "base/SizedPool.h"

#include <cstddef>
#include <new>

namespace qv {

template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        if (n == 1) return static_cast<T*>(SizedPool<sizeof(T)>::New(sizeof(T)));
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n == 1)
            SizedPool<sizeof(T)>::Delete(p, sizeof(T));
        else
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace qv
