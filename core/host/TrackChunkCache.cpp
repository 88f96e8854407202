/*
 * Looks up and stores encoded chunks by track place: Find returns bytes only under an equal key,
 * and Keep replaces a place's entry so that a failed allocation leaves it unfilled.
 */
#include "host/TrackChunkCache.h"

#include "work/CQVConvPrm.h"

#include <new>

TrackChunkCache::Filter TrackChunkCache::FilterOf(const CQVConvPrm& request)
{
    return {request.m_procKind, request.m_procFlag, request.m_ch, request.m_pbCtrl};
}

const std::vector<std::uint8_t>* TrackChunkCache::Find(std::size_t place, const Key& key,
                                                       const CQVConvPrm& request) const
{
    if (place >= m_entries.size()) return nullptr;
    const Entry& e = m_entries[place];
    // The filter counts only when the chunk holds system-exclusive events, so a changed m_ch still
    // finds a chunk of plain notes.
    if (!e.filled || !(e.key == key) || (e.sysex && !(e.filter == FilterOf(request)))) return nullptr;
    return &e.bytes;
}

void TrackChunkCache::Keep(std::size_t place, const Key& key, bool sysex, const CQVConvPrm& request,
                           const std::uint8_t* bytes, std::size_t length)
{
    try {
        if (place >= m_entries.size()) m_entries.resize(place + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    Entry& e = m_entries[place];
    e.filled = false;
    // Taken off while bytes still has its old size, so the early return below leaves the sum
    // right.
    m_keptSize -= e.bytes.size();
    e.bytes.clear();
    try {
        e.key = key;
        e.bytes.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return;
    }
    e.sysex = sysex;
    e.filter = FilterOf(request);
    e.filled = true;
    m_keptSize += length;
}
