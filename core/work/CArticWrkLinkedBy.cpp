#include "work/CArticWrkLinkedBy.h"

#include <algorithm>
#include <memory>

void CArticWrkLinkedBy::Add(CArticWrkEvnt* from)
{
    if (m_bits == 0) {
        m_bits = reinterpret_cast<std::uintptr_t>(from) | 1u;
        return;
    }
    if (IsOne()) {
        // Held by the pointer until it holds both entries, so a failed allocation leaks nothing
        // and leaves the one entry.
        auto many = std::make_unique<Vec>();
        many->reserve(4);
        many->push_back(One());
        many->push_back(from);
        m_bits = reinterpret_cast<std::uintptr_t>(many.release());
        return;
    }
    Many()->push_back(from);
}

void CArticWrkLinkedBy::Remove(const CArticWrkEvnt* from)
{
    if (m_bits == 0) return;
    if (IsOne()) {
        if (One() == from) m_bits = 0;
        return;
    }
    Vec& many = *Many();
    auto it = std::find(many.begin(), many.end(), from);
    if (it == many.end()) return;
    *it = many.back();
    many.pop_back();
}

void CArticWrkLinkedBy::Clear()
{
    if (m_bits != 0 && !IsOne()) delete Many();
    m_bits = 0;
}
