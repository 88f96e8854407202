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
        auto many = std::make_unique<ManyEntries>();
        many->PushBack(One());
        many->PushBack(from);
        m_bits = reinterpret_cast<std::uintptr_t>(many.release());
        return;
    }
    Many()->PushBack(from);
}

void CArticWrkLinkedBy::Remove(const CArticWrkEvnt* from)
{
    if (m_bits == 0) return;
    if (IsOne()) {
        if (One() == from) m_bits = 0;
        return;
    }
    Many()->Remove(from);
}

void CArticWrkLinkedBy::Clear()
{
    if (m_bits != 0 && !IsOne()) delete Many();
    m_bits = 0;
}

void CArticWrkLinkedBy::ManyEntries::PushBack(CArticWrkEvnt* e)
{
    if (spilled) {
        spill.push_back(e);
        return;
    }
    if (count < kRoom) {
        room[count++] = e;
        return;
    }
    // Filled before the flag turns, so a failed allocation leaves the entries in room.
    spill.reserve(2 * kRoom);
    spill.assign(room, room + count);
    spill.push_back(e);
    spilled = true;
}

void CArticWrkLinkedBy::ManyEntries::Remove(const CArticWrkEvnt* e)
{
    CArticWrkEvnt** begin = spilled ? spill.data() : room;
    CArticWrkEvnt** end = spilled ? spill.data() + spill.size() : room + count;
    CArticWrkEvnt** it = std::find(begin, end, e);
    if (it == end) return;
    *it = end[-1];
    if (spilled)
        spill.pop_back();
    else
        --count;
}
