// The song bytes the core wrote last, kept so that the next conversion of those same bytes can
// skip reading them (CQuorvelCoreImpl::Convert; the program hands each channel's result back in
// as the next channel's input).
//
// Invariant: while filled, it holds a copy of the bytes last written from document D at D's edit
// generation G, with the SMPTE offset the read before that write gave, of a write that left out
// no event CDataManager::IsReadForm takes (CDataManager::FiltersSysex). While D is the core's
// document and its generation is still G, reading those bytes builds D's song as it stands
// exactly when IsReadForm holds for D, but for what CDataManager::ReuseSong redoes; the core
// checks that before it reuses the song. The core empties it whenever it creates, sets or deletes
// a document, when a write fails and whenever it reads or reuses the song.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CQuorvelDoc;

class SongReadCache {
public:
    // Keeps a copy of bytes as written from doc as it stands; on failure stays empty.
    void Keep(const CQuorvelDoc& doc, const std::uint8_t* bytes, std::size_t length, std::uint32_t smpteTime,
              std::uint32_t smpteFraction);
    void Clear();
    // True when doc is the document kept, unchanged since, and bytes are the bytes kept.
    bool Matches(const CQuorvelDoc* doc, const std::uint8_t* bytes, std::size_t length) const;

    std::uint32_t GetSmpteTime() const { return m_smpteTime; }
    std::uint32_t GetSmpteFraction() const { return m_smpteFraction; }

    // The cache audit's check, after a reuse of doc for the bytes kept, that reading them into a
    // document of its own builds doc's tracks, blocks and events and gives the SMPTE offset kept.
    void Audit(const CQuorvelDoc& doc) const;

private:
    const CQuorvelDoc* m_doc = nullptr;  // null: empty
    std::uint64_t m_generation = 0;
    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_smpteTime = 0;
    std::uint32_t m_smpteFraction = 0;
};
