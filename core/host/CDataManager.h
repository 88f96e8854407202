// The song host's Standard MIDI File reader and writer.
//
// One manager serves one conversion: ReadSong parses the caller's bytes into the document (17
// tracks of one block each, at 960 ticks per quarter note, notes as note-ons with a gate), the
// engine works on the document, and WriteSong turns it back into bytes in the form it was read
// (the song kind kept in the document). Between the two the manager keeps the SMPTE offset of
// the song read. Songs come from outside: nothing is read past the input, and a song that
// loads can always be written back.
#pragma once

#include "base/Object.h"
#include "host/CSongEvent.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CBlock;
class CMidiPortMap;
struct BlockInfo;
struct TrackInfo;
class CQVConvPrm;
struct SongReadRecord;  // an event as the reader reads it, before it becomes a host event
class CQuorvelDoc;
class CTrack;
class ReadFormCache;
class TrackChunkCache;

// What the probes found in the input; positions are offsets into it.
struct SongFileHeader {
    std::int32_t songKind = 0;  // 0 none, 1 format 0, 2 format 1, 3 format 0 with both XF chunks
    std::uint32_t division = 0;
    std::size_t totalLength = 0;
    std::uint16_t format = 0;
    std::uint16_t trackCount = 0;
    std::size_t headerOffset = 0;
    std::uint32_t headerLength = 0;
    std::size_t firstTrackOffset = 0;
    std::uint32_t firstTrackLength = 0;
    std::size_t xfInfoOffset = 0;  // 0: absent
    std::uint32_t xfInfoLength = 0;
    std::size_t xfKaraokeOffset = 0;  // 0: absent
    std::uint32_t xfKaraokeLength = 0;
};

class CDataManager : public qv::Object {
    QV_DECLARE_CLASS(CDataManager)
public:
    // Times and data lengths of a song read stay below this, so it can be written back.
    static constexpr std::uint64_t kValueLimit = 1u << 28;
    static constexpr int kBucketCount = 17;
    // The bucket (and track) of system-exclusive events, lyrics and channel 0.
    static constexpr int kSysexBucket = 1;

    CDataManager() = default;
    explicit CDataManager(CQuorvelDoc* doc) : m_doc(doc) {}

    // 1 when the song was loaded into the document, 0 otherwise (the document then keeps its
    // tracks; the song kind is already set when the header was understood).
    int ReadSong(const std::uint8_t* bytes, std::size_t length, SongFileHeader& header);
    // The song as SMF bytes in a malloc'ed buffer that the caller frees; non-zero on success.
    // On failure the buffer is null and the length 0.
    int WriteSong(std::uint8_t*& buffer, std::size_t& length, const CQVConvPrm& request);
    // The track chunks of the last format-1 write (not owned; null: none): WriteSong copies
    // those of tracks unchanged since and keeps those it writes anew.
    void SetChunkCache(TrackChunkCache* chunks) { m_chunks = chunks; }

    // True when ReadSong, given the bytes WriteSong writes of the document, would build the
    // document's song as it stands (events, their order, tracks, blocks), but for what
    // ReuseSong redoes; songs of kinds 1 and 2 in the reader's shape only. The system-exclusive
    // events that WriteSong leaves out for its request are FiltersSysex's.
    bool IsReadForm() const;
    // The event walks of the last checks (not owned; null: none): IsReadForm walks only the
    // blocks changed since and keeps those walks; WriteSong keeps the walk of each track's one
    // block it encodes, made on the way.
    void SetReadFormCache(ReadFormCache* walks) { m_readForms = walks; }
    // The bucket a read gives the track at place (from 0) of a song of trackCount tracks: a
    // format-1 song read without events for the second bucket has one track fewer.
    static int ReadBucketOf(int place, int trackCount)
    {
        return place == 0 || trackCount == kBucketCount ? place : place + 1;
    }
    // True when WriteSong for request leaves out a system-exclusive event that IsReadForm takes.
    bool FiltersSysex(const CQVConvPrm& request) const;
    // ReadSong of those bytes without reading them, on a document IsReadForm held for and
    // unchanged since: the SMPTE offset that read gave, the channel field a read gives events
    // of no channel kind, then what a load does to a song read (SettleSongForLoad).
    int ReuseSong(std::uint32_t smpteTime, std::uint32_t smpteFraction);
    // An XG parameter change of request's channel that the writer leaves out.
    static bool IsFilteredXgParameter(const SongEventRecord& rec, const CQVConvPrm& request);

    // A meta event of that type, whatever its length.
    static bool IsMetaType(const SongEventRecord& rec, std::uint8_t type)
    {
        return rec.kind == kSongMeta && rec.dataLength > 0 && rec.data[0] == type;
    }

    // Work of the last ReadSong after parsing: comparisons of the time sort and the events
    // walked to pair, join and store them. Tests bound it instead of timing the reader.
    std::uint64_t GetReadSteps() const { return m_readSteps; }

    std::uint32_t GetSmpteTime() const { return m_smpteTime; }
    std::uint32_t GetSmpteFraction() const { return m_smpteFraction; }

private:
    struct Input;
    struct Buckets;
    using ReadRecord = SongReadRecord;

    int Load(const std::uint8_t* bytes, std::size_t length, const SongFileHeader& header);
    int ParseStream(Input& in, std::size_t start, std::size_t end, Buckets& buckets);
    int ParseTrack(int index, Input& in, std::size_t& pos, Buckets& buckets);
    // Reads the events from in's position up to end, each timed by the buckets' running tick,
    // into the end of the buckets' store, and asks take the bucket of each one made: one below 0
    // takes it out again. 0 when an event cannot be read or memory runs out.
    template <class Take>
    int ReadEvents(Input& in, std::size_t end, Buckets& buckets, Take&& take);
    // One event without its delta into rec; made stays false for an end of track.
    inline int ReadEvent(Input& in, std::uint8_t& runningStatus, ReadRecord& rec, bool& made);
    // WriteSong for a known song kind; may throw std::bad_alloc.
    int Write(int kind, std::uint8_t*& buffer, std::size_t& length, const CQVConvPrm& request);
    // Puts a bucket's events in time order, pairs its notes and joins its system-exclusive
    // packets; 0 when memory runs out or a joined event is too long.
    int JoinBucket(Buckets& buckets, int bucket);
    // Makes a joined bucket's events into host events of its block in time order; 0 when memory
    // runs out.
    int FillBlock(Buckets& buckets, int bucket);
    // The records the reader gives the track and block of bucket.
    static TrackInfo ReadTrackInfo(int bucket, const CMidiPortMap* ports);
    static BlockInfo ReadBlockInfo(int bucket);
    // Remembers the offset of an SMPTE-offset meta; false for any other event.
    bool TakeSmpteOffset(const SongEventRecord& rec);

    CQuorvelDoc* m_doc = nullptr;
    TrackChunkCache* m_chunks = nullptr;
    ReadFormCache* m_readForms = nullptr;
    std::uint32_t m_smpteTime = 0;      // hours, minutes, seconds, frames from the top byte down
    std::uint32_t m_smpteFraction = 0;  // fractional frames
    std::uint64_t m_readSteps = 0;
};
