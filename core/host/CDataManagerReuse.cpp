// CDataManager: the document taken for a read of the bytes just written of it.
#include "host/CDataManager.h"

#include "host/CBlock.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "host/ReadFormCache.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

namespace {

// The extensions a read leaves at a new event's values (tested together: the test runs for
// every event of the song).
bool HasPlainExtensions(const SongEventRecord& rec)
{
    std::uint32_t ext2 = 0;
    static_assert(sizeof rec.ext2 == 5);
    std::memcpy(&ext2, rec.ext2, 4);
    return (static_cast<std::uint32_t>(rec.ext1 + 1) | static_cast<std::uint32_t>(rec.ext3) | ext2 | rec.ext2[4] |
            rec.ext4) == 0;
}

// A meta or system-exclusive event of bucket that the reader gives back as it stands (but for
// its channel field); trackChunks for a song of one chunk per track.
bool IsReadDataEvent(const SongEventRecord& rec, int bucket, bool trackChunks)
{
    if (!HasPlainExtensions(rec) || rec.gate != 0 || rec.readOpen != 0 || rec.data1 != 0 || rec.data2 != 0 ||
        rec.data3 != 0 || rec.data4 != 0 || rec.dataLength == 0 || !rec.data ||
        rec.dataLength >= CDataManager::kValueLimit)
        return false;
    if (rec.kind == kSongSysex) return bucket == CDataManager::kSysexBucket;
    if (rec.kind != kSongMeta) return false;
    const std::uint8_t type = rec.data[0];
    // The reader ends a track at 2F and takes the sequencer-specific and SMPTE-offset metas out.
    if (type == 0x2F || IsSeqSpecificMeta(rec) || (type == 0x54 && rec.dataLength == 6)) return false;
    // It also takes names and texts at time 0 out of track chunks.
    if (trackChunks && (type == 0x01 || type == 0x03) && rec.time == 0 && rec.dataLength >= 2) return false;
    return bucket == (type == 0x05 ? CDataManager::kSysexBucket : 0);
}

// Notes of one channel as the writer writes them and the reader pairs them again. The writer
// puts the note-offs out in time order (of one time, the later note's first), the reader gives
// each note-off to the first waiting note-on of its key: each note gets its own end back when
// the notes of a key end in the order they start, those ending together with one release
// velocity. A note without note-off (read open) waits for good: it must be the last of its key,
// and a note-off of no note finds none sounding.
class KeyEnds {
public:
    bool TakesOwnEnd(std::uint8_t key, std::int64_t end, std::uint8_t velocity)
    {
        if (m_open[key] || end < m_end[key] || (end == m_end[key] && velocity != m_velocity[key])) return false;
        m_end[key] = end;
        m_velocity[key] = velocity;
        return true;
    }
    bool TakesOpen(std::uint8_t key) { return !m_open[key] && (m_open[key] = true); }
    bool FindsNoneSounding(std::uint8_t key, std::int64_t time) const { return !m_open[key] && time >= m_end[key]; }

private:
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

// A channel event of the track's channel that the reader gives back as it stands; latest
// grows to the end of a note that is written with its note-off.
bool IsReadChannelEvent(const SongEventRecord& rec, std::uint32_t channel, KeyEnds& keys, std::int64_t& latest)
{
    const bool oneByte = rec.kind == kSongProgram || rec.kind == kSongChanPressure;
    if (((rec.channel ^ channel) | rec.dataLength | rec.data4 | ((rec.data1 | rec.data2) & 0x80)) != 0 ||
        (oneByte && rec.data2 != 0) || !HasPlainExtensions(rec))
        return false;
    if (rec.kind != kSongNoteOn) {
        if (rec.gate != 0 || rec.readOpen != 0 || rec.data3 != 0) return false;
        return rec.kind != kSongNoteOff || keys.FindsNoneSounding(rec.data1, rec.time);
    }
    // A velocity of 0 would be read as a note-off.
    if (rec.data2 == 0 || rec.data3 > 0x7F || rec.gate < 0) return false;
    if (rec.readOpen != 0) return rec.readOpen == 1 && rec.gate == 1 && rec.data3 == 64 && keys.TakesOpen(rec.data1);
    const std::int64_t end = std::int64_t{rec.time} + rec.gate;
    latest = std::max(latest, end);
    return keys.TakesOwnEnd(rec.data1, end, rec.data3);
}

// A track whose plug-ins are as a read track's: never activated.
bool HasReadPlugins(const CTrack& track)
{
    const CPluginManager* plugins = track.GetPluginManager();
    return !plugins || (!plugins->IsActive() && plugins->GetActivationMode() == 0 && !plugins->GetTrackPosition());
}

// A block with none of the state a read block starts without.
bool IsReadBlock(const CBlock& blk)
{
    return blk.GetExternalEventList() == nullptr && blk.GetSpanItem() == nullptr && blk.GetSpanText().empty() &&
           blk.GetSpanNextEvent() == nullptr && blk.GetSpanStart() == 0 && blk.GetSpanEnd() == 0 &&
           blk.GetSpanCursor() == 0 && blk.GetLoadedRefTrackPlace() == 0 && blk.GetLoadedRefBlockPlace() == 0;
}

// Whether the reader gives back each event of blk as it stands in the key's bucket, on its
// channel, in a song of track chunks or not; the latest note end and the last time.
ReadFormCache::Walk WalkReadEvents(const CBlock& blk, const ReadFormCache::Key& key)
{
    KeyEnds keys;
    ReadFormCache::Walk walk;
    for (const CSongEvent* ev : blk.GetEventList()) {
        const SongEventRecord& rec = ev->GetRecord();
        if (rec.time < walk.last) return walk;
        walk.last = rec.time;
        if (rec.kind & kSongChannelKinds) {
            if (key.bucket == 0 || !IsReadChannelEvent(rec, key.channel, keys, walk.latest)) return walk;
        } else if (!IsReadDataEvent(rec, key.bucket, key.trackChunks)) {
            return walk;
        }
    }
    walk.taken = true;
    return walk;
}

} // namespace

bool CDataManager::IsReadForm() const
{
    if (!m_doc || m_doc->GetUndoLevel() != 0) return false;
    const int kind = m_doc->GetSongKind();
    if (kind != 1 && kind != 2) return false;
    const qv::LivePtrList<CTrack>& tracks = m_doc->GetTrackList();
    // A format-1 song read without events for the second bucket drops its track.
    const bool second = tracks.GetCount() == kBucketCount;
    if (!second && !(kind == 2 && tracks.GetCount() == kBucketCount - 1)) return false;
    const CMidiPortMap* ports = m_doc->GetOutPortMap();
    // A format-1 track chunk names its track's port by index, and the reader gives the port of
    // that index to the conductor track.
    std::int32_t conductorPort = ReadTrackInfo(0, ports).port;
    std::int32_t namedPort = conductorPort;
    if (kind == 2 && ports) {
        int index = 0;
        if (conductorPort < 0 || !ports->GetIndexOfPortId(static_cast<std::uint32_t>(conductorPort), kPortDevice, index))
            index = 0xFF;
        namedPort = static_cast<std::int32_t>(ports->GetPortIdByIndex(static_cast<std::uint8_t>(index), kPortDevice));
    }

    bool written = false;  // a format-1 song of no track chunk does not read
    int place = 0;
    for (const CTrack* track : tracks) {
        const int bucket = place == 0 || second ? place : place + 1;
        ++place;
        const TrackInfo& info = track->GetInfo();
        TrackInfo expected = ReadTrackInfo(bucket, ports);
        expected.index = place - 1;
        if (bucket == 0) expected.port = info.port;  // checked below
        if (!(info == expected) || !HasReadPlugins(*track) || track->GetBlockList().GetCount() != 1) return false;
        const CBlock& blk = *track->GetBlockList().GetHead();
        if (!IsReadBlock(blk)) return false;
        if (!blk.GetEventList().IsEmpty()) {
            written = true;
            if (bucket != 0) conductorPort = namedPort;
        }

        const ReadFormCache::Key key{blk.GetEventStamp(), bucket, static_cast<std::uint32_t>(info.channel), kind == 2};
        const ReadFormCache::Walk* kept = m_readForms ? m_readForms->Find(static_cast<std::size_t>(place - 1), key) : nullptr;
        const ReadFormCache::Walk walk = kept ? *kept : WalkReadEvents(blk, key);
        assert(!kept || *kept == WalkReadEvents(blk, key));  // a kept walk is what walking gives
        if (m_readForms && !kept) m_readForms->Keep(static_cast<std::size_t>(place - 1), key, walk);
        if (!walk.taken) return false;
        if (kind == 2 && bucket == kSysexBucket && blk.GetEventList().IsEmpty()) return false;
        BlockInfo block = ReadBlockInfo(bucket);
        block.end = static_cast<std::int32_t>(std::max<std::int64_t>({block.end, walk.latest, walk.last}));
        if (!(blk.GetInfo() == block)) return false;
    }
    return (written || kind != 2) && tracks.GetHead()->GetInfo().port == conductorPort;
}

bool CDataManager::FiltersSysex(const CQVConvPrm& request) const
{
    // IsReadForm takes system-exclusive events in the second track only.
    if (!m_doc || m_doc->GetTrackCount() < 2) return false;
    const qv::LivePtrList<CTrack>& tracks = m_doc->GetTrackList();
    qv::Position pos = tracks.GetHeadPosition();
    tracks.GetNext(pos);
    for (const CBlock* blk : tracks.GetAt(pos)->GetBlockList()) {
        if (blk->LacksEventKinds(kSongSysex)) continue;
        std::uint32_t met = 0;
        for (const CSongEvent* ev : blk->GetEventList()) {
            met |= ev->GetKind();
            if (ev->GetKind() == kSongSysex && IsFilteredXgParameter(ev->GetRecord(), request)) return true;
        }
        blk->LearnEventKinds(met);
    }
    return false;
}

int CDataManager::ReuseSong(std::uint32_t smpteTime, std::uint32_t smpteFraction)
{
    if (!m_doc) return 0;
    m_smpteTime = smpteTime;
    m_smpteFraction = smpteFraction;
    // Only the first two tracks hold events of no channel kind.
    int place = 0;
    for (const CTrack* track : m_doc->GetTrackList()) {
        if (place++ > kSysexBucket) break;
        for (CBlock* blk : track->GetBlockList()) {
            if (blk->LacksEventKinds(~kSongChannelKinds)) continue;
            std::uint32_t met = 0;
            for (CSongEvent* ev : blk->GetEventList()) {
                met |= ev->GetKind();
                if (!(ev->GetKind() & kSongChannelKinds) && ev->GetRecord().channel != 0) {
                    ev->SetChannel(0);
                    blk->MarkEventsChanged();
                }
            }
            blk->LearnEventKinds(met);  // a channel set leaves every kind as it was
        }
    }
    return m_doc->SettleSongForLoad();
}
