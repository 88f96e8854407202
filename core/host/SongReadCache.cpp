#include "host/SongReadCache.h"

#include "host/CQuorvelDoc.h"

#include <cstring>
#include <new>

void SongReadCache::Keep(const CQuorvelDoc& doc, const std::uint8_t* bytes, std::size_t length,
                         std::uint32_t smpteTime, std::uint32_t smpteFraction)
{
    Clear();
    if (!bytes) return;
    try {
        m_bytes.assign(bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_doc = &doc;
    m_generation = doc.GetEditGeneration();
    m_smpteTime = smpteTime;
    m_smpteFraction = smpteFraction;
}

void SongReadCache::Clear()
{
    m_doc = nullptr;
    m_bytes.clear();
}

bool SongReadCache::Matches(const CQuorvelDoc* doc, const std::uint8_t* bytes, std::size_t length) const
{
    return m_doc && doc == m_doc && doc->GetEditGeneration() == m_generation && bytes && length == m_bytes.size() &&
           std::memcmp(bytes, m_bytes.data(), length) == 0;
}
