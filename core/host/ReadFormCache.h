// The event walks of the last read-form checks (CDataManager::IsReadForm), one per track place,
// so that the next check walks only the blocks changed since. The core keeps one for its
// document (CQuorvelCoreImpl::Convert) and hands it to the check and to the writer, which keeps
// the walks of the blocks it encodes (ReadEventWalk): each channel's conversion changes its own
// track only, and its write walks that track's block.
//
// Invariant: the entry of a track place holds the answer of the check's walk over the events of
// one block (whether every event is one the reader gives back as it stands, the latest end of a
// note written with its note-off, the last event time) with what it walked under: the block's
// event stamp (CBlock::GetEventStamp), the bucket, the track's channel and whether the song is
// written in track chunks. The walk of a block of that stamp under those gives that answer: it
// reads nothing else, and the stamp changes with every change of the block's events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ReadFormCache {
public:
    struct Key {
        std::uint64_t stamp = 0;
        int bucket = 0;
        std::uint32_t channel = 0;
        bool trackChunks = false;
        bool operator==(const Key&) const = default;
    };
    struct Walk {
        bool taken = false;
        std::int64_t latest = 0;  // of the note ends
        std::int32_t last = 0;    // of the event times
        bool operator==(const Walk&) const = default;
    };

    // The walk kept for the block at place under key; null when none is.
    const Walk* Find(std::size_t place, const Key& key) const;
    // Keeps the walk of the block at place under key; on failure the place keeps nothing.
    void Keep(std::size_t place, const Key& key, const Walk& walk);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        bool filled = false;
        Key key;
        Walk walk;
    };
    std::vector<Entry> m_entries;  // by track place
};
