// CDataManager: the SMF reader.
#include "host/CDataManager.h"

#include "base/ByteString.h"
#include "host/CBlock.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

// An event as read, before notes are paired, packets joined and host events made of what is
// left: its data stay in the input (or, for a joined packet, in the reader's own bytes).
struct SongReadRecord {
    std::int32_t time = 0;
    std::uint32_t kind = kSongInvalid;
    const std::uint8_t* data = nullptr;  // a meta's bytes after its type byte
    std::uint32_t dataLength = 0;        // the record's length: a meta's counts its type byte
    std::int32_t gate = 0;
    std::uint8_t channel = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t data3 = 0;
    std::uint8_t metaType = 0;
    std::uint8_t readOpen = 0;
    std::uint8_t bucket = 0;
    bool taken = false;  // a paired note-off or a joined packet: no host event of its own
};

namespace {

constexpr std::size_t kHeaderSearch = 1024;
constexpr std::uint32_t kHostDivision = 960;

std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t Be16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

bool TagAt(const std::uint8_t* bytes, std::size_t pos, const char* tag)
{
    return std::memcmp(bytes + pos, tag, 4) == 0;
}

using ReadRecord = SongReadRecord;
using RecordVector = std::vector<ReadRecord>;
using IndexVector = std::vector<std::uint32_t>;

// Bucket of an event: metas 0, system exclusive and lyrics 1, channel events channel + 1.
int BucketOf(const ReadRecord& rec)
{
    if (rec.kind == kSongMeta) return rec.metaType == 0x05 ? CDataManager::kSysexBucket : 0;
    if (rec.kind == kSongSysex || rec.kind == kSongSysexCont) return CDataManager::kSysexBucket;
    return static_cast<int>(rec.channel & 15) + 1;
}

// The host record of a meta read, its data (type byte first) in bytes.
SongEventRecord MetaRecord(const ReadRecord& rec, std::vector<std::uint8_t>& bytes)
{
    bytes.assign(1, rec.metaType);
    bytes.insert(bytes.end(), rec.data, rec.data + (rec.dataLength - 1));
    SongEventRecord out;
    InitEventRecord(out);
    out.time = rec.time;
    out.kind = kSongMeta;
    out.data = bytes.data();
    out.dataLength = rec.dataLength;
    return out;
}

// Pairs a bucket's notes as its events are made in time order: a note-on's event takes the
// first later note-off of its channel and note (first in, first out), which makes no event; one
// without gets gate 1 and release velocity 64 at Finish, and is marked so that the writer adds no
// note-off the song did not have. One pairing serves every bucket of a song: its waiting lists
// keep their room from bucket to bucket, and a key's list starts over whenever its last waiting
// note-on is taken, so it holds only the notes of that key sounding at once.
class NotePairing {
public:
    // A note-on's event, made of rec, waits for its note-off.
    void Wait(const ReadRecord& rec, CSongEvent* on)
    {
        const std::size_t key = Key(rec);
        if (!m_listed[key]) {
            m_listed[key] = 1;
            m_used.push_back(key);
        }
        m_pending[key].push_back(on);
    }
    // True for a note-off that completed a waiting note-on: it makes no event.
    bool TakeOff(const ReadRecord& rec)
    {
        const std::size_t key = Key(rec);
        std::vector<CSongEvent*>& pending = m_pending[key];
        if (m_head[key] >= pending.size()) return false;
        CSongEvent& on = *pending[m_head[key]++];
        on.SetNoteEnd(rec.time - on.GetTime(), rec.data2, 0);
        if (m_head[key] == pending.size()) {
            pending.clear();
            m_head[key] = 0;
        }
        return true;
    }
    // Marks the note-ons still waiting; the pairing is then ready for the next bucket.
    void Finish()
    {
        // The keys in the order the song first used them: the marking does not depend on it.
        for (std::size_t key : m_used) {
            std::vector<CSongEvent*>& pending = m_pending[key];
            for (std::size_t i = m_head[key]; i < pending.size(); ++i) pending[i]->SetNoteEnd(1, 64, 1);
            pending.clear();
            m_head[key] = 0;
            m_listed[key] = 0;
        }
        m_used.clear();
    }

private:
    static constexpr std::size_t kKeys = 16 * 128;
    static std::size_t Key(const ReadRecord& rec) { return rec.channel * 128 + (rec.data1 & 0x7F); }

    std::vector<std::vector<CSongEvent*>> m_pending = std::vector<std::vector<CSongEvent*>>(kKeys);
    std::vector<std::size_t> m_head = std::vector<std::size_t>(kKeys, 0);
    std::vector<char> m_listed = std::vector<char>(kKeys, 0);  // the key is in m_used
    std::vector<std::size_t> m_used;  // keys that had a waiting note-on in the bucket
};

// Joins system-exclusive packets as a bucket's events are walked in time order: each F0 event
// takes the bytes of the F7 packets after it, up to the next F0; F7 packets that no F0 takes are
// dropped. The joining fails when a joined event would reach the length limit or memory runs
// out. Joined bytes are kept in store, whose elements keep their bytes where they are.
class SysexJoining {
public:
    explicit SysexJoining(std::vector<std::vector<std::uint8_t>>& store) : m_store(store) {}

    // True for an F7 packet, which leaves the bucket; false also when the joining failed.
    bool Take(ReadRecord& rec)
    {
        if (rec.kind == kSongSysex) {
            if (!Close()) return false;
            m_open = &rec;
            Assign(rec.data, rec.dataLength);
            return false;
        }
        if (rec.kind != kSongSysexCont) return false;
        if (m_open) Append(rec.data, rec.dataLength);
        if (m_joined.size() >= CDataManager::kValueLimit) m_ok = false;
        return true;
    }
    // Gives the last F0 event its bytes; false when the joining failed.
    bool Close()
    {
        if (!m_ok) return false;
        ReadRecord* open = m_open;
        m_open = nullptr;
        if (!open || m_joined.size() == open->dataLength) return true;
        if (m_joined.size() >= CDataManager::kValueLimit) return m_ok = false;
        try {
            m_store.push_back(m_joined);
        } catch (const std::bad_alloc&) {
            return m_ok = false;
        }
        open->data = m_store.back().data();
        open->dataLength = static_cast<std::uint32_t>(m_joined.size());
        return true;
    }
    bool Ok() const { return m_ok; }

private:
    void Assign(const std::uint8_t* data, std::uint32_t n)
    {
        try {
            m_joined.assign(data, data + n);
        } catch (const std::bad_alloc&) {
            m_ok = false;
        }
    }
    void Append(const std::uint8_t* data, std::uint32_t n)
    {
        try {
            m_joined.insert(m_joined.end(), data, data + n);
        } catch (const std::bad_alloc&) {
            m_ok = false;
        }
    }

    std::vector<std::vector<std::uint8_t>>& m_store;
    ReadRecord* m_open = nullptr;
    std::vector<std::uint8_t> m_joined;
    bool m_ok = true;
};

// The reader's event store and index list, kept by each thread from song to song, so that a
// song's events take the pages of the song read before instead of new ones. Empty between
// reads; a store that held more than kKeptRecords events is given back after its read.
struct ReadScratch {
    static constexpr std::size_t kKeptRecords = std::size_t{1} << 18;
    RecordVector records;
    IndexVector order;

    static ReadScratch& OfThread()
    {
        thread_local ReadScratch scratch;
        return scratch;
    }
};

// Empties the scratch when a read ends, whichever way it ends.
class ScratchUse {
public:
    explicit ScratchUse(ReadScratch& scratch) : m_scratch(scratch) {}
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;
    // Room only counts once written: the store keeps its room unless this read wrote more of it
    // than a kept store may hold, so the next read writes to pages it has already.
    ~ScratchUse()
    {
        const bool keep = m_scratch.records.size() <= ReadScratch::kKeptRecords;
        m_scratch.records.clear();
        m_scratch.order.clear();
        if (!keep) {
            RecordVector().swap(m_scratch.records);
            IndexVector().swap(m_scratch.order);
        }
    }

private:
    ReadScratch& m_scratch;
};

} // namespace

// The input with its read position; nothing is read past its end.
struct CDataManager::Input {
    const std::uint8_t* bytes;
    std::size_t length;
    std::size_t pos = 0;

    bool Byte(std::uint8_t& out)
    {
        if (pos >= length) return false;
        out = bytes[pos++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool Vlq(std::uint32_t& out)
    {
        if (length - pos >= 4) {
            // Its bytes are all there: no byte needs a check of its own.
            out = 0;
            for (int i = 0; i < 4; ++i) {
                const std::uint8_t b = bytes[pos++];
                out = (out << 7) | (b & 0x7F);
                if (!(b & 0x80)) return true;
            }
            return false;
        }
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b;
            if (!Byte(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Block(std::uint32_t size, const std::uint8_t*& out)
    {
        if (size > length - pos) return false;
        out = bytes + pos;
        pos += size;
        return true;
    }
};

// The 17 tracks and blocks events are read into, and the running time of the stream. The events
// of the whole song wait in one store in the order read, each marked with its bucket; then the
// store's indices are grouped by bucket (in the order read), each bucket's put in time order
// (equal times in the order read), paired and joined, and what is left is made into host events
// in its block. The store and the index list are the thread's scratch (ReadScratch), sized from
// the input, so reading a song grows them in few steps and no bucket gives its memory back before
// the next one takes it.
struct CDataManager::Buckets {
    explicit Buckets(ReadScratch& scratch) : records(scratch.records), order(scratch.order) {}

    std::vector<std::unique_ptr<CTrack>> tracks;
    std::vector<std::unique_ptr<CBlock>> blocks;
    RecordVector& records;  // every event read, in the order read
    IndexVector& order;     // records' indices grouped by bucket
    std::array<std::uint32_t, kBucketCount> count{};
    std::array<std::uint32_t, kBucketCount + 1> begin{};  // of each bucket in order
    std::array<std::int32_t, kBucketCount> lastTime{};  // of the bucket's last event read
    std::array<std::int64_t, kBucketCount> latestEnd{};  // set by JoinBucket
    std::array<char, kBucketCount> unsorted{};  // an event came before the one stored ahead of it
    NotePairing pairing;
    std::vector<std::vector<std::uint8_t>> joined;  // the bytes of joined packets
    std::vector<std::uint8_t> metaBytes;            // a meta's data, type byte first
    std::uint32_t division = 0;
    std::uint32_t scale = 0;  // kHostDivision / division when division divides it, else 0
    std::uint64_t time = 0;
    std::uint64_t remainder = 0;

    // Adds a delta: false once the time reaches the limit.
    bool Advance(std::uint32_t delta)
    {
        if (delta == 0) return time < kValueLimit;  // the time and the remainder stay
        if (scale != 0) {
            // The remainder stays 0.
            time += std::uint64_t{delta} * scale;
            return time < kValueLimit;
        }
        const std::uint64_t s = std::uint64_t{delta} * kHostDivision + remainder;
        if (s <= UINT32_MAX) {
            // The same quotient and remainder by the cheaper division.
            const auto s32 = static_cast<std::uint32_t>(s);
            time += s32 / division;
            remainder = s32 % division;
        } else {
            time += s / division;
            remainder = s % division;
        }
        return time < kValueLimit;
    }
    void Restart()
    {
        time = 0;
        remainder = 0;
    }
    // Room for the events of an input of length bytes: an event takes three bytes or more but
    // for a few (a running-status program or pressure change takes two). Past a million events
    // the store grows as it fills. The room is never less than a kept store holds, so a song
    // read after a shorter one (the same song with a part converted) reuses the store.
    void Reserve(std::size_t length)
    {
        records.reserve(std::min<std::size_t>(std::max(length / 3 + 64, ReadScratch::kKeptRecords), std::size_t{1} << 20));
    }
    // Groups the records' indices by bucket, each bucket's in the order read.
    void Group()
    {
        order.resize(records.size());
        for (int b = 0; b < kBucketCount; ++b) begin[b + 1] = begin[b] + count[b];
        std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
        for (std::size_t i = 0; i < records.size(); ++i) order[next[records[i].bucket]++] = static_cast<std::uint32_t>(i);
    }
};

int CDataManager::ReadSong(const std::uint8_t* bytes, std::size_t length, SongFileHeader& header)
{
    header = SongFileHeader{};
    header.totalLength = length;
    m_readSteps = 0;
    if (!bytes || length <= 14) return 0;

    std::size_t p = 0;
    while (p < kHeaderSearch && p + 4 <= length && !TagAt(bytes, p, "MThd")) ++p;
    if (p >= kHeaderSearch || p + 14 > length) return 0;
    header.headerOffset = p;
    header.headerLength = Be32(bytes + p + 4);
    header.format = Be16(bytes + p + 8);
    header.trackCount = Be16(bytes + p + 10);
    header.division = Be16(bytes + p + 12);
    const bool format0 = header.format == 0 && header.trackCount == 1;
    const bool format1 = header.format == 1 && header.trackCount >= 1;
    // A division of 0 cannot scale a time, and one with the top bit set counts SMPTE frames,
    // not ticks per quarter note: neither song is read.
    if ((!format0 && !format1) || header.division == 0 || (header.division & 0x8000) != 0) return 0;

    // Track chunks, found byte by byte; positions are 64-bit, so no length wraps back.
    std::uint64_t pos = p + 14;
    for (int j = 0; j < header.trackCount; ++j) {
        while (pos + 8 <= length && !TagAt(bytes, static_cast<std::size_t>(pos), "MTrk")) ++pos;
        if (pos + 8 > length) return 0;
        const std::uint32_t chunkLength = Be32(bytes + pos + 4);
        if (j == 0) {
            header.firstTrackOffset = static_cast<std::size_t>(pos);
            header.firstTrackLength = chunkLength;
        }
        pos += 8 + std::uint64_t{chunkLength};
    }

    // The XF chunks after the last track chunk.
    while (pos + 9 <= length && (header.xfInfoOffset == 0 || header.xfKaraokeOffset == 0)) {
        const auto at = static_cast<std::size_t>(pos);
        if (header.xfInfoOffset == 0 && TagAt(bytes, at, "XFIH")) {
            header.xfInfoOffset = at;
            header.xfInfoLength = Be32(bytes + at + 4);
            pos += 8 + std::uint64_t{header.xfInfoLength};
        } else if (header.xfKaraokeOffset == 0 && TagAt(bytes, at, "XFKM")) {
            header.xfKaraokeOffset = at;
            header.xfKaraokeLength = Be32(bytes + at + 4);
            pos += 8 + std::uint64_t{header.xfKaraokeLength};
        } else {
            ++pos;
        }
    }

    if (header.format == 1)
        header.songKind = 2;
    else
        header.songKind = header.xfInfoOffset != 0 && header.xfKaraokeOffset != 0 ? 3 : 1;
    if (m_doc) m_doc->SetSongKind(header.songKind);
    return Load(bytes, length, header);
}

int CDataManager::Load(const std::uint8_t* bytes, std::size_t length, const SongFileHeader& header)
{
    if (!m_doc) return 0;
    ReadScratch& scratch = ReadScratch::OfThread();
    const ScratchUse use(scratch);
    Buckets buckets(scratch);
    buckets.division = header.division;
    buckets.scale = kHostDivision % header.division == 0 ? kHostDivision / header.division : 0;
    const CMidiPortMap* ports = m_doc->GetOutPortMap();
    try {
        for (int i = 0; i < kBucketCount; ++i) {
            auto track = std::make_unique<CTrack>();
            track->SetInfo(ReadTrackInfo(i, ports), 1);
            auto block = std::make_unique<CBlock>();
            block->SetInfo(ReadBlockInfo(i), 1);
            buckets.tracks.push_back(std::move(track));
            buckets.blocks.push_back(std::move(block));
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }

    Input in{bytes, length};
    try {
        buckets.Reserve(length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    auto stream = [&](std::size_t tag, std::uint32_t chunkLength) {
        const std::uint64_t end = std::min<std::uint64_t>(tag + 8 + std::uint64_t{chunkLength}, length);
        return ParseStream(in, tag + 8, static_cast<std::size_t>(end), buckets);
    };
    if (header.songKind == 2) {
        std::size_t pos = header.firstTrackOffset;
        for (int j = 0; j < header.trackCount; ++j)
            if (!ParseTrack(j, in, pos, buckets)) return 0;
    } else {
        if (!stream(header.firstTrackOffset, header.firstTrackLength)) return 0;
        if (header.songKind == 3 && (!stream(header.xfInfoOffset, header.xfInfoLength) ||
                                     !stream(header.xfKaraokeOffset, header.xfKaraokeLength)))
            return 0;
    }

    if (buckets.records.size() >= UINT32_MAX) return 0;
    try {
        buckets.Group();
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const bool dropSecond = header.songKind == 2 && buckets.count[1] == 0;
    for (int j = 0; j < kBucketCount; ++j)
        if (!JoinBucket(buckets, j)) return 0;
    // Only memory can fail from here: the old song goes first, its events' memory taken again.
    m_doc->DropSongForLoad();
    for (int j = 0; j < kBucketCount; ++j) {
        if (!FillBlock(buckets, j) || !buckets.tracks[j]->AddBlock(buckets.blocks[j])) {
            m_doc->EmptyDocument();
            return 0;
        }
    }
    if (dropSecond) buckets.tracks.erase(buckets.tracks.begin() + 1);
    return m_doc->FinishLoad(buckets.tracks);
}

inline int CDataManager::ReadEvent(Input& in, std::uint8_t& runningStatus, ReadRecord& rec, bool& made)
{
    made = false;
    std::uint8_t b = 0;
    if (!in.Byte(b)) return 0;
    if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
        std::uint8_t type = 0;
        if (b == 0xFF && !in.Byte(type)) return 0;
        std::uint32_t size = 0;
        const std::uint8_t* data = nullptr;
        if (!in.Vlq(size) || !in.Block(size, data)) return 0;
        if (b == 0xFF && type == 0x2F) return 1;  // end of track
        if (b == 0xFF) {
            if (size + std::uint64_t{1} >= kValueLimit) return 0;
            rec.metaType = type;
            ++size;
        }
        rec.kind = b == 0xF0 ? kSongSysex : b == 0xF7 ? kSongSysexCont : kSongMeta;
        rec.data = data;
        rec.dataLength = size;
    } else {
        if (b & 0x80) {
            runningStatus = b;
            if (!in.Byte(b)) return 0;
        }
        const std::uint8_t status = runningStatus;
        const unsigned high = status >> 4;
        if (high < 0x8 || high == 0xF) return 0;  // F1-FE, or data before any status
        rec.channel = status & 15;
        rec.data1 = b;
        // Program and channel pressure (C0, D0) have one data byte.
        if ((high & 0xE) != 0xC && !in.Byte(rec.data2)) return 0;
        rec.kind = kSongNoteOff << (high - 8);  // StatusToKind of 0x80 ... 0xE0
        if (rec.kind == kSongNoteOn && rec.data2 == 0) {
            rec.kind = kSongNoteOff;
            rec.data2 = 64;
        }
    }
    made = true;
    return 1;
}

template <class Take>
int CDataManager::ReadEvents(Input& in, std::size_t end, Buckets& buckets, Take&& take)
{
    buckets.Restart();
    std::uint8_t running = 0;
    RecordVector& records = buckets.records;
    while (in.pos < end && in.pos < in.length) {
        std::uint32_t delta = 0;
        if (!in.Vlq(delta) || !buckets.Advance(delta)) return 0;
        // Each event is read in its place at the store's end, and taken back when not kept.
        if (records.size() == records.capacity()) {
            try {
                records.reserve(2 * records.capacity() + 64);
            } catch (const std::bad_alloc&) {
                return 0;
            }
        }
        ReadRecord& rec = records.emplace_back();
        bool made = false;
        if (!ReadEvent(in, running, rec, made)) return 0;
        if (!made) {
            records.pop_back();
            continue;
        }
        rec.time = static_cast<std::int32_t>(buckets.time);
        const int bucket = take(rec);
        if (bucket < 0) {
            records.pop_back();
            continue;
        }
        // Times are never negative, so a bucket's first event is never out of order.
        const auto b = static_cast<std::size_t>(bucket);
        if (buckets.lastTime[b] > rec.time) buckets.unsorted[b] = 1;
        rec.bucket = static_cast<std::uint8_t>(b);
        ++buckets.count[b];
        buckets.lastTime[b] = rec.time;
    }
    return 1;
}

int CDataManager::ParseStream(Input& input, std::size_t start, std::size_t end, Buckets& buckets)
{
    Input in = input;  // a copy of its own: nothing the loop writes can alias its position
    in.pos = start;
    return ReadEvents(in, end, buckets, [&](const ReadRecord& rec) {
        if (rec.kind == kSongMeta) {
            const SongEventRecord meta = MetaRecord(rec, buckets.metaBytes);
            if (IsSeqSpecificMeta(meta) || TakeSmpteOffset(meta)) return -1;
        }
        return BucketOf(rec);
    });
}

int CDataManager::ParseTrack(int index, Input& input, std::size_t& pos, Buckets& buckets)
{
    Input in = input;  // a copy of its own: nothing the loop writes can alias its position
    if (pos > in.length || in.length - pos < 8) return 0;
    const std::uint64_t dataEnd = pos + 8 + std::uint64_t{Be32(in.bytes + pos + 4)};
    const auto end = static_cast<std::size_t>(std::min<std::uint64_t>(dataEnd, in.length));
    in.pos = pos + 8;
    const CMidiPortMap* ports = m_doc->GetOutPortMap();
    CTrack& conductor = *buckets.tracks[0];
    const int read = ReadEvents(in, end, buckets, [&](const ReadRecord& rec) {
        if (rec.kind == kSongMeta) {
            const SongEventRecord meta = MetaRecord(rec, buckets.metaBytes);
            if (IsSeqSpecificMeta(meta)) {
                // 7F 43 00 01 p: the port of the song's p-th port.
                if (meta.dataLength == 5 && meta.data[3] == 0x01 && ports) {
                    TrackInfo info = conductor.GetInfo();
                    info.port = static_cast<std::int32_t>(ports->GetPortIdByIndex(meta.data[4], kPortDevice));
                    conductor.SetInfo(info, 0);
                }
                return -1;
            }
            if (TakeSmpteOffset(meta)) return -1;
            if ((IsMetaType(meta, 0x01) || IsMetaType(meta, 0x03)) && meta.time == 0 && meta.dataLength >= 2) {
                if (index != 0) {
                    TrackInfo info = conductor.GetInfo();
                    info.name.assign(reinterpret_cast<const char*>(meta.data) + 1, meta.dataLength - 1);
                    conductor.SetInfo(info, 0);
                }
                return -1;
            }
        }
        return BucketOf(rec);
    });
    if (!read) return 0;
    pos = static_cast<std::size_t>(std::min<std::uint64_t>(dataEnd, in.length));
    return 1;
}

int CDataManager::JoinBucket(Buckets& buckets, int bucket)
{
    const auto b = static_cast<std::size_t>(bucket);
    RecordVector& records = buckets.records;
    const auto first = buckets.order.begin() + buckets.begin[b];
    const auto last = buckets.order.begin() + buckets.begin[b + 1];
    std::uint64_t& steps = m_readSteps;
    const auto byTime = [&steps, &records](std::uint32_t x, std::uint32_t y) {
        ++steps;
        return records[x].time < records[y].time;
    };
    // Each track's events come in time order: only a later track's earlier events need the sort.
    try {
        if (buckets.unsorted[b]) std::stable_sort(first, last, byTime);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Events read have no duration yet (a note's comes with its pairing): the latest ends last.
    if (first != last) buckets.latestEnd[b] = records[*(last - 1)].time;
    // Only the system-exclusive bucket holds packets; FillBlock pairs the notes as it makes the
    // events of the rest, each at its block's tail.
    if (b != CDataManager::kSysexBucket) return 1;
    steps += static_cast<std::uint64_t>(last - first);
    SysexJoining sysex(buckets.joined);
    for (auto i = first; i != last; ++i) {
        ReadRecord& rec = records[*i];
        rec.taken = sysex.Take(rec);
        if (!rec.taken && !sysex.Ok()) return 0;
    }
    return sysex.Close() ? 1 : 0;
}

int CDataManager::FillBlock(Buckets& buckets, int bucket)
{
    const auto b = static_cast<std::size_t>(bucket);
    const RecordVector& records = buckets.records;
    const auto first = buckets.order.begin() + buckets.begin[b];
    const auto last = buckets.order.begin() + buckets.begin[b + 1];
    CBlock& block = *buckets.blocks[b];
    NotePairing& pairing = buckets.pairing;
    m_readSteps += static_cast<std::uint64_t>(last - first);
    // A channel event's record: the fields the loop does not set keep a new event's values.
    SongEventRecord host;
    InitEventRecord(host);
    try {
        for (auto i = first; i != last; ++i) {
            const ReadRecord& rec = records[*i];
            if (rec.taken) continue;
            // Records read have no gate yet, and a channel of their own.
            if (rec.kind == kSongNoteOff && pairing.TakeOff(rec)) continue;
            std::unique_ptr<CSongEvent> ev;
            if (rec.kind == kSongMeta) {
                if (!CBlock::NewEvent(ev, MetaRecord(rec, buckets.metaBytes))) return 0;
            } else if (CSongEvent::IsShortKind(rec.kind)) {
                // The pairing gives a note-on its gate and release velocity.
                host.time = rec.time;
                host.kind = rec.kind;
                host.channel = rec.channel;
                host.data1 = rec.data1;
                host.data2 = rec.data2;
                ev.reset(new (std::nothrow) CSongEvent(host, CSongEvent::WholeShortRecord{}));
                if (!ev) return 0;
            } else {
                SongEventRecord data = host;
                data.time = rec.time;
                data.kind = rec.kind;
                data.channel = rec.channel;
                data.data1 = rec.data1;
                data.data2 = rec.data2;
                data.data = const_cast<std::uint8_t*>(rec.data);
                data.dataLength = rec.dataLength;
                if (!CBlock::NewEvent(ev, data)) return 0;
            }
            CSongEvent* made = ev.get();
            if (!block.AddEvent(ev)) return 0;
            if (rec.kind == kSongNoteOn) pairing.Wait(rec, made);
        }
        pairing.Finish();
        block.MarkEventsChanged();  // the pairing set note ends of its events
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const BlockInfo& info = block.GetInfo();
    const std::int64_t end = buckets.latestEnd[b];
    if (end > std::int64_t{info.end} - info.start) {
        BlockInfo raised = info;
        raised.end = static_cast<std::int32_t>(info.start + end);
        block.SetInfo(raised, 0);
    }
    return 1;
}

TrackInfo CDataManager::ReadTrackInfo(int bucket, const CMidiPortMap* ports)
{
    TrackInfo info;
    info.index = bucket;
    info.channel = bucket == 0 ? 0 : (bucket - 1) & 15;
    info.parts.first = info.channel == 9 ? 0 : 1;
    info.port = ports ? static_cast<std::int32_t>(ports->GetPortIdByIndex(0, kPortDevice)) : 0;
    return info;
}

BlockInfo CDataManager::ReadBlockInfo(int bucket)
{
    BlockInfo info;
    info.name = qv::Format("Block%d", bucket);
    info.end = static_cast<std::int32_t>(kHostDivision);
    return info;
}

bool CDataManager::TakeSmpteOffset(const SongEventRecord& rec)
{
    if (!IsMetaType(rec, 0x54) || rec.dataLength != 6) return false;
    m_smpteTime = Be32(rec.data + 1);
    m_smpteFraction = rec.data[5];
    return true;
}
