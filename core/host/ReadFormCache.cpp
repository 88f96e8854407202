/*
 * Stores one walk per place and gives it back only for an equal key.
 */
#include "host/ReadFormCache.h"

#include <new>

const ReadFormCache::Walk* ReadFormCache::Find(std::size_t place, const Key& key) const
{
    if (place >= m_entries.size() || !m_entries[place].filled || !(m_entries[place].key == key)) return nullptr;
    return &m_entries[place].walk;
}

void ReadFormCache::Keep(std::size_t place, const Key& key, const Walk& walk)
{
    try {
        // Places skipped by the growth get unfilled entries, which Find passes over.
        if (place >= m_entries.size()) m_entries.resize(place + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_entries[place] = {true, key, walk};
}
