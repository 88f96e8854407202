// The track chunks of the format-1 song written last, each kept with what it was written from,
// so that the next write of a track that has not changed copies its bytes instead of encoding
// its events again. The core (CQuorvelCoreImpl::Convert) keeps one for its document and hands
// it to the writer (CDataManager::Write): each channel's conversion changes its own track only.
//
// Invariant: the entry of a track place holds the bytes (none for a track written without a
// chunk) the writer wrote for the track at that place, with the key it was written under: the
// event stamps (CBlock::GetEventStamp) of the blocks whose events it carries and their starts,
// the channel and key shift of the track form, the chunk's head (port index and name), the
// SMPTE offset it took and, when its events hold system-exclusive ones (packed notes hold a
// part), the request fields the writer's filter reads (CDataManager::IsFilteredXgParameter).
// Writing a track under an equal key gives exactly those bytes: a block's stamp changes with
// every change of its events and is never given twice, and nothing else that the writer reads
// goes into a chunk.
#pragma once

#include "base/ByteString.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CQVConvPrm;

class TrackChunkCache {
public:
    // What a track chunk is written from, but for the request.
    struct Key {
        std::vector<std::pair<std::uint64_t, std::int32_t>> blocks;  // event stamp, start
        bool channelled = false;
        std::uint32_t channel = 0;
        std::int32_t shift = 0;
        bool head = false;  // a chunk that starts with the port and name
        std::uint8_t port = 0;
        qv::ByteString name;
        std::uint32_t smpteTime = 0;
        std::uint32_t smpteFraction = 0;
        bool operator==(const Key&) const = default;
    };

    // The bytes kept for the track at place written under key and request; null when none are.
    const std::vector<std::uint8_t>* Find(std::size_t place, const Key& key, const CQVConvPrm& request) const;
    // Keeps the bytes written for the track at place under key and request; sysex when its
    // events hold system-exclusive ones or packed notes. On failure the place keeps nothing.
    void Keep(std::size_t place, const Key& key, bool sysex, const CQVConvPrm& request, const std::uint8_t* bytes,
              std::size_t length);
    void Clear()
    {
        m_entries.clear();
        m_keptSize = 0;
    }
    // The bytes of every chunk kept: about the size of the next song written.
    std::size_t GetKeptSize() const { return m_keptSize; }

private:
    // The request fields the system-exclusive filter reads.
    struct Filter {
        std::int32_t procKind = 0;
        std::uint8_t procFlag = 0;
        std::uint8_t ch = 0;
        std::uint8_t pbCtrl = 0;
        bool operator==(const Filter&) const = default;
    };
    struct Entry {
        bool filled = false;
        Key key;
        bool sysex = false;
        Filter filter;
        std::vector<std::uint8_t> bytes;
    };
    static Filter FilterOf(const CQVConvPrm& request);

    std::vector<Entry> m_entries;  // by track place
    std::size_t m_keptSize = 0;    // the sum of their bytes' sizes
};
