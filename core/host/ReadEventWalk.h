// The read-form check's walk over the events of one block, taken one event at a time: whether
// the reader gives back each event as it stands (in the key's bucket, on the track's channel, in
// a song of track chunks or not), the latest end of a note written with its note-off and the
// last event time. The read-form check (CDataManager::IsReadForm) walks a block with it; the
// writer (CDataManager::WriteSong) walks the block of a track it encodes with it on the way, so
// that the next check finds the walk kept (ReadFormCache).
#pragma once

#include "host/CSongEvent.h"
#include "host/ReadFormCache.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

class ReadEventWalk {
public:
    explicit ReadEventWalk(const ReadFormCache::Key& key) : m_key(key) {}

    // Takes the block's next event; nothing once an event was not read back as it stands.
    void Take(const SongEventRecord& rec)
    {
        if (m_stopped) return;
        if (rec.time < m_walk.last) {
            m_stopped = true;
            return;
        }
        m_walk.last = rec.time;
        const bool read = (rec.kind & kSongChannelKinds) ? m_key.bucket != 0 && IsReadChannelEvent(rec)
                                                         : IsReadDataEvent(rec);
        if (!read) m_stopped = true;
    }
    const ReadFormCache::Key& GetKey() const { return m_key; }
    // The walk of the events taken, the whole block's once every event was taken.
    ReadFormCache::Walk Result() const
    {
        ReadFormCache::Walk walk = m_walk;
        walk.taken = !m_stopped;
        return walk;
    }

private:
    // The extensions a read leaves at a new event's values (tested together: the test runs for
    // every event of the song).
    static bool HasPlainExtensions(const SongEventRecord& rec)
    {
        std::uint32_t ext2 = 0;
        static_assert(sizeof rec.ext2 == 5);
        std::memcpy(&ext2, rec.ext2, 4);
        return (static_cast<std::uint32_t>(rec.ext1 + 1) | static_cast<std::uint32_t>(rec.ext3) | ext2 | rec.ext2[4] |
                rec.ext4) == 0;
    }
    // A channel event of the track's channel that the reader gives back as it stands; the
    // latest note end grows to the end of a note that is written with its note-off.
    bool IsReadChannelEvent(const SongEventRecord& rec)
    {
        const bool oneByte = rec.kind == kSongProgram || rec.kind == kSongChanPressure;
        if (((rec.channel ^ m_key.channel) | rec.dataLength | rec.data4 | ((rec.data1 | rec.data2) & 0x80)) != 0 ||
            (oneByte && rec.data2 != 0) || !HasPlainExtensions(rec))
            return false;
        if (rec.kind != kSongNoteOn) {
            if (rec.gate != 0 || rec.readOpen != 0 || rec.data3 != 0) return false;
            return rec.kind != kSongNoteOff || FindsNoneSounding(rec.data1, rec.time);
        }
        // A velocity of 0 would be read as a note-off.
        if (rec.data2 == 0 || rec.data3 > 0x7F || rec.gate < 0) return false;
        if (rec.readOpen != 0) return TakesOpen(rec);
        const std::int64_t end = std::int64_t{rec.time} + rec.gate;
        m_walk.latest = std::max(m_walk.latest, end);
        return TakesOwnEnd(rec.data1, end, rec.data3);
    }
    // A meta or system-exclusive event of the key's bucket that the reader gives back as it
    // stands (but for its channel field).
    bool IsReadDataEvent(const SongEventRecord& rec) const;

    // Notes of one channel as the writer writes them and the reader pairs them again: the
    // writer puts the note-offs out in time order (of one time, the later note's first), the
    // reader gives each note-off to the first waiting note-on of its key. Each note gets its own
    // end back when the notes of a key end in the order they start, those ending together with
    // one release velocity.
    bool TakesOwnEnd(std::uint8_t key, std::int64_t end, std::uint8_t velocity)
    {
        if (m_open[key] || end < m_end[key] || (end == m_end[key] && velocity != m_velocity[key])) return false;
        m_end[key] = end;
        m_velocity[key] = velocity;
        return true;
    }
    // A note without note-off (read open) waits for good: it must be the last of its key, and a
    // note-off of no note finds none sounding.
    bool TakesOpen(const SongEventRecord& rec);
    bool FindsNoneSounding(std::uint8_t key, std::int64_t time) const { return !m_open[key] && time >= m_end[key]; }

    ReadFormCache::Key m_key;
    ReadFormCache::Walk m_walk;
    bool m_stopped = false;
    std::array<std::int64_t, 128> m_end = Unset();
    std::array<std::uint8_t, 128> m_velocity{};
    std::array<bool, 128> m_open{};

    static std::array<std::int64_t, 128> Unset()
    {
        std::array<std::int64_t, 128> ends;
        ends.fill(-1);
        return ends;
    }
};
