// Test support: which argument types the Get forms of a list class accept. The classes that
// have a Get by list index (int) and one by number (std::uint32_t) refuse every other type.
#pragma once

#include "base/List.h"

#include <cstddef>
#include <cstdint>

namespace qvtest {

// A Get form answers for an argument of type A (a deleted form does not count).
template <class C, class A>
concept Gets = requires(C& c, A a) { c.Get(a); };
template <class C, class A, class Out>
concept GetsInto = requires(C& c, A a, Out** out) { c.Get(a, out); };

// Only an int (list index) and a std::uint32_t (number) pick a form; the rest are refused.
template <class C, class Item>
constexpr bool TakesIndexOrNoOnly()
{
    return Gets<C, int> && Gets<C, std::uint32_t> && Gets<C, qv::Position> && !Gets<C, long> &&
           !Gets<C, std::size_t> && !Gets<C, std::int64_t> && !Gets<C, short> && !Gets<C, std::uint8_t> &&
           !Gets<C, char> && !Gets<C, bool> && GetsInto<C, int, Item> && !GetsInto<C, long, Item> &&
           !GetsInto<C, std::size_t, Item>;
}

} // namespace qvtest
