// CDataManager: the SMF writer.
#include "host/CDataManager.h"

#include "base/CacheAudit.h"
#include "host/CBlock.h"
#include "host/CMidiPortMap.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "host/HostMaps.h"
#include "host/ReadEventWalk.h"
#include "host/ReadFormCache.h"
#include "host/TrackChunkCache.h"
#include "work/CQVConvPrm.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <vector>

namespace {

// The output: a malloc'ed buffer grown with realloc; any failure sticks.
class OutBuffer {
public:
    OutBuffer() = default;
    OutBuffer(const OutBuffer&) = delete;
    OutBuffer& operator=(const OutBuffer&) = delete;
    ~OutBuffer() { std::free(m_data); }

    bool Ok() const { return m_ok; }
    void Fail() { m_ok = false; }
    std::size_t Size() const { return m_size; }
    const std::uint8_t* Data() const { return m_data; }

    void Append(const void* bytes, std::size_t n)
    {
        if (!m_ok || n == 0) return;
        if (n > m_capacity - m_size && !Reserve(n)) return;
        std::memcpy(m_data + m_size, bytes, n);
        m_size += n;
    }
    void Append(std::initializer_list<std::uint8_t> bytes) { Append(bytes.begin(), bytes.size()); }
    // Room for n bytes in all, made at once when memory allows (else it grows as it goes).
    void Expect(std::size_t n)
    {
        if (m_ok && n > m_capacity) Grow(n);
    }
    void Byte(std::uint8_t b)
    {
        if (!m_ok) return;
        if (m_size == m_capacity && !Reserve(1)) return;
        m_data[m_size++] = b;
    }
    // A variable-length quantity of at most four bytes; a value of 2^28 or more fails.
    void Vlq(std::uint64_t value)
    {
        std::uint8_t* at = Room(4);
        if (at) m_size += PutVlq(at, value);
    }
    // A short message: a delta, then the status and one or two data bytes.
    void ShortMessage(std::uint64_t delta, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, bool two)
    {
        std::uint8_t* at = Room(7);
        if (!at) return;
        std::size_t n = PutVlq(at, delta);
        at[n++] = status;
        at[n++] = data1;
        if (two) at[n++] = data2;
        m_size += n;
    }
    void PutBe(std::size_t at, std::uint64_t value, int width)
    {
        if (!m_ok) return;
        for (int i = 0; i < width; ++i) m_data[at + i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
    }
    // Hands the buffer over.
    std::uint8_t* Release()
    {
        std::uint8_t* data = m_data;
        m_data = nullptr;
        m_size = m_capacity = 0;
        return data;
    }

private:
    // Where n more bytes go; null once failed.
    std::uint8_t* Room(std::size_t n)
    {
        if (!m_ok || (n > m_capacity - m_size && !Reserve(n))) return nullptr;
        return m_data + m_size;
    }
    // Writes value as a variable-length quantity at at; its length, 0 (and failed) for 2^28 or more.
    std::size_t PutVlq(std::uint8_t* at, std::uint64_t value)
    {
        if (value < 0x80) {
            *at = static_cast<std::uint8_t>(value);
            return 1;
        }
        if (value >= CDataManager::kValueLimit) {
            m_ok = false;
            return 0;
        }
        std::size_t n = 0;
        for (int shift = 21; shift > 0; shift -= 7)
            if (n > 0 || (value >> shift) != 0) at[n++] = static_cast<std::uint8_t>(0x80 | ((value >> shift) & 0x7F));
        at[n++] = static_cast<std::uint8_t>(value & 0x7F);
        return n;
    }
    // Room for n more bytes; false (and failed) when memory runs out.
    bool Reserve(std::size_t n)
    {
        std::size_t capacity = std::max<std::size_t>(m_capacity * 2, 4096);
        while (capacity - m_size < n) capacity *= 2;
        if (Grow(capacity)) return true;
        m_ok = false;
        return false;
    }
    // The buffer at capacity bytes; false (the buffer as it was) when memory runs out.
    bool Grow(std::size_t capacity)
    {
        void* grown = std::realloc(m_data, capacity);
        if (!grown) return false;
        m_data = static_cast<std::uint8_t*>(grown);
        m_capacity = capacity;
        return true;
    }

    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_ok = true;
};

bool MetaTextStarts(const SongEventRecord& rec, const char* text)
{
    const std::size_t n = std::strlen(text);
    return rec.dataLength >= n + 1 && std::memcmp(rec.data + 1, text, n) == 0;
}

std::uint8_t ShiftNote(std::uint8_t note, std::int32_t shift)
{
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{note} + shift, 0, 127));
}

SongEventRecord ShortRecord(std::uint32_t kind, std::int32_t time, std::uint32_t channel, std::uint8_t d1,
                            std::uint8_t d2 = 0)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = time;
    rec.channel = channel;
    rec.data1 = d1;
    rec.data2 = d2;
    return rec;
}

// The events on their way to a chunk, as records in writing order. Their data stay in the
// document's events, which do not change while the song is written, or in the writer's own
// bytes.
struct WriteList {
    std::vector<SongEventRecord> records;
    std::vector<std::unique_ptr<std::uint8_t[]>>* ownBytes;

    // A copy of n bytes that lives as long as the writer.
    std::uint8_t* Keep(const std::uint8_t* bytes, std::uint32_t n)
    {
        ownBytes->push_back(std::make_unique<std::uint8_t[]>(std::max<std::uint32_t>(n, 1)));
        std::uint8_t* copy = ownBytes->back().get();
        if (n > 0) std::memcpy(copy, bytes, n);
        return copy;
    }
    // Equal times keep the order in which the records were added.
    void SortByTime()
    {
        const auto byTime = [](const SongEventRecord& a, const SongEventRecord& b) { return a.time < b.time; };
        if (!std::is_sorted(records.begin(), records.end(), byTime))
            std::stable_sort(records.begin(), records.end(), byTime);
    }
};

// A block of a track being written, with the block whose events it carries (itself, or the one
// a reference block stands for) and its start.
struct TrackBlock {
    const CBlock* source;
    std::int32_t start;
};

// How the events of a track are written: on the track's channel (when it has one) and shifted
// by its key shift.
struct TrackForm {
    bool channelled;
    std::uint32_t channel;
    std::int32_t shift;
};

// The blocks of a track in order; false for a track that is not written (only MIDI tracks that
// are not muted are).
bool TrackBlocks(const CQuorvelDoc& doc, qv::Position track, const TrackInfo& info, std::vector<TrackBlock>& out,
                 TrackForm& form)
{
    out.clear();
    if (info.type != kTrackMidi || info.mute != 0) return false;
    form = {static_cast<std::uint32_t>(info.channel) < 16, static_cast<std::uint32_t>(info.channel),
            info.parts.first != 0 ? info.keyShift : 0};
    qv::Position block = doc.GetFirstBlockPosition(track);
    BlockInfo binfo;
    while (block) {
        const qv::Position here = block;
        if (!doc.GetNextBlockInfo(track, block, binfo)) break;
        CBlock* source = nullptr;
        if (!doc.GetBlock(track, here, source)) continue;
        if (binfo.type == kBlockReference && !doc.GetBlock(binfo.refTrack, binfo.refBlock, source)) continue;
        out.push_back({source, binfo.start});
    }
    return true;
}

// An event as it is written: at song time, as a copy without extensions carries it, on the
// track's channel, a note-on key-shifted (a packed note's shift needs a copy of its data: the
// caller's).
[[gnu::always_inline]] inline SongEventRecord WrittenRecord(const CSongEvent& ev, std::int32_t start, const TrackForm& form)
{
    SongEventRecord r = ev.GetRecord();
    r.time = ClampToTick(std::int64_t{r.time} + start);
    r.ext1 = -1;
    std::fill(std::begin(r.ext2), std::end(r.ext2), 0);
    r.ext3 = 0;
    r.ext4 = 0;
    if (r.dataLength == 0) r.data = nullptr;
    if (form.channelled) r.channel = form.channel;
    if (form.shift != 0 && r.kind == kSongNoteOn) r.data1 = ShiftNote(r.data1, form.shift);
    return r;
}

// The events of the blocks, block after block, are in time order (each block's own are).
bool BlocksInTimeOrder(const std::vector<TrackBlock>& blocks)
{
    std::int64_t last = INT64_MIN;
    for (const TrackBlock& b : blocks) {
        const qv::LivePtrList<CSongEvent>& events = b.source->GetEventList();
        if (events.IsEmpty()) continue;
        if (ClampToTick(std::int64_t{events.GetHead()->GetTime()} + b.start) < last) return false;
        last = ClampToTick(std::int64_t{events.GetTail()->GetTime()} + b.start);
    }
    return true;
}

// Adds the events of one track (MIDI tracks that are not muted); after SortByTime equal times
// keep the order track, block, event. The first track of index 0 takes the SMPTE offset read.
bool CollectTrack(const CQuorvelDoc& doc, qv::Position track, const TrackInfo& info, WriteList& list,
                  std::uint32_t smpteTime, std::uint32_t smpteFraction)
{
    std::vector<TrackBlock> blocks;
    TrackForm form{};
    if (!TrackBlocks(doc, track, info, blocks, form)) return true;
    for (const TrackBlock& b : blocks) {
        // Nothing changes the document while it is written: each block is walked once.
        const qv::LivePtrList<CSongEvent>& events = b.source->GetEventList();
        const std::size_t needed = list.records.size() + static_cast<std::size_t>(events.GetCount());
        if (needed > list.records.capacity()) list.records.reserve(std::max(needed, 2 * list.records.capacity()));
        for (const CSongEvent* ev : events) {
            SongEventRecord r = WrittenRecord(*ev, b.start, form);
            if (form.shift != 0 && IsPackedNote(r)) {
                r.data = list.Keep(r.data, r.dataLength);
                r.data[1] = ShiftNote(r.data[1], form.shift);
            }
            list.records.push_back(r);
        }
    }
    if (info.index == 0 && (smpteTime != 0 || smpteFraction != 0)) {
        const std::uint8_t data[6] = {0x54,
                                      static_cast<std::uint8_t>(smpteTime >> 24),
                                      static_cast<std::uint8_t>(smpteTime >> 16),
                                      static_cast<std::uint8_t>(smpteTime >> 8),
                                      static_cast<std::uint8_t>(smpteTime),
                                      static_cast<std::uint8_t>(smpteFraction)};
        SongEventRecord rec;
        InitEventRecord(rec);
        rec.kind = kSongMeta;
        rec.data = list.Keep(data, sizeof data);
        rec.dataLength = sizeof data;
        list.records.push_back(rec);
    }
    return true;
}

} // namespace

// An XG multi-part parameter change of the converted channel that the request controls.
bool CDataManager::IsFilteredXgParameter(const SongEventRecord& rec, const CQVConvPrm& request)
{
    if (rec.kind != kSongSysex || rec.dataLength < 6) return false;
    const std::uint8_t* d = rec.data;
    if (d[0] != 0x43 || d[1] != 0x10 || d[2] != 0x4C || d[3] != 0x08 || (d[4] & 0x0F) != request.m_ch) return false;
    switch (d[5]) {
    case 0x05:
    case 0x0C:
    case 0x0D:
    case 0x67:
    case 0x69:
    case 0x6A:
    case 0x6B:
    case 0x6C: return true;
    case 0x18: return request.m_procKind == 3 && request.m_procFlag == 0;
    case 0x1A: return request.m_procKind >= 2 && request.m_procKind <= 4;
    case 0x23: return request.m_pbCtrl == 0;
    default: return false;
    }
}

namespace {

bool IsWritableKind(std::uint32_t kind)
{
    switch (kind) {
    case kSongNoteOff:
    case kSongNoteOn:
    case kSongKeyPressure:
    case kSongControl:
    case kSongProgram:
    case kSongChanPressure:
    case kSongPitchBend:
    case kSongSysex:
    case kSongSysexCont:
    case kSongMeta: return true;
    default: return false;
    }
}

// Writes the records of a chunk as they come, keeping the running time; a record written after
// a later one, or a failed output, stops the chunk, and what comes after is not written.
class ChunkWriter {
public:
    ChunkWriter(OutBuffer& out, const CQVConvPrm& request) : m_out(out), m_request(request) {}

    // Short messages are written in line; the other kinds go through PushOther.
    [[gnu::always_inline]] void Push(const SongEventRecord& rec)
    {
        if ((rec.kind & kSongChannelKinds) == 0 || rec.kind != (rec.kind & -rec.kind) || m_stopped || !m_out.Ok()) {
            PushOther(rec);
            return;
        }
        const std::int64_t delta = std::int64_t{rec.time} - m_previous;
        if (delta < 0) {
            PushOther(rec);
            return;
        }
        m_previous = rec.time;
        // KindToStatus of the seven kinds 0x20 ... 0x800: 0x80 ... 0xE0.
        const auto status = static_cast<std::uint8_t>((0x80 + ((std::countr_zero(rec.kind) - 5) << 4)) | (rec.channel & 0x0F));
        const bool twoBytes = rec.kind != kSongProgram && rec.kind != kSongChanPressure;
        m_out.ShortMessage(static_cast<std::uint64_t>(delta), status, rec.data1, rec.data2, twoBytes);
    }
    void Finish() {}

private:
    [[gnu::noinline]] void PushOther(const SongEventRecord& rec)
    {
        if (m_stopped) return;
        if (!m_out.Ok()) {
            m_stopped = true;
            return;
        }
        if (!IsWritableKind(rec.kind) || CDataManager::IsFilteredXgParameter(rec, m_request)) return;
        // A meta without a type byte has nothing to write.
        if (rec.kind == kSongMeta && (rec.dataLength == 0 || IsSeqSpecificMeta(rec))) return;
        const std::int64_t delta = std::int64_t{rec.time} - m_previous;
        if (delta < 0) {
            m_out.Fail();
            m_stopped = true;
            return;
        }
        m_previous = rec.time;
        if (rec.kind == kSongMeta) {
            m_out.Vlq(static_cast<std::uint64_t>(delta));
            m_out.Append({0xFF, rec.data[0]});
            m_out.Vlq(rec.dataLength - 1);
            m_out.Append(rec.data + 1, rec.dataLength - 1);
        } else if (rec.kind == kSongSysex || rec.kind == kSongSysexCont) {
            m_out.Vlq(static_cast<std::uint64_t>(delta));
            m_out.Byte(rec.kind == kSongSysex ? 0xF0 : 0xF7);
            m_out.Vlq(rec.dataLength);
            m_out.Append(rec.data, rec.dataLength);
        } else {
            const auto status = static_cast<std::uint8_t>(KindToStatus(rec.kind) | (rec.channel & 0x0F));
            const bool twoBytes = rec.kind != kSongProgram && rec.kind != kSongChanPressure;
            m_out.ShortMessage(static_cast<std::uint64_t>(delta), status, rec.data1, rec.data2, twoBytes);
        }
    }

    OutBuffer& m_out;
    const CQVConvPrm& m_request;
    std::int64_t m_previous = 0;
    bool m_stopped = false;
};

// One step of the expansion: records pushed in writing order go on to Next, every record of
// Parts::kKind (packed notes for kSongHostVar) replaced by the records Parts::Make makes of it,
// as if each part were inserted in front of the events of its time or later found from the
// composite's place on: a part at the composite's time takes its place; a later part goes in
// front of its time's events, ahead of the parts put there before it. Only the parts still
// waiting for their time are held; Finish passes them on in order, then finishes Next.
template <class Next, class Parts>
class ExpandStage {
public:
    explicit ExpandStage(Next& next) : m_next(next) {}

    // The common case in line: nothing waiting is due and the record is no composite.
    [[gnu::always_inline]] void Push(const SongEventRecord& rec)
    {
        if ((!m_waiting.empty() && m_waiting.front().rec.time <= rec.time) || IsComposite(rec))
            PushSlow(rec);
        else
            m_next.Push(rec);
    }
    void Finish()
    {
        while (!m_waiting.empty()) PassFirstWaiting();
        m_next.Finish();
    }

private:
    struct Waiting {
        SongEventRecord rec;
        std::uint64_t made;
    };
    // The earliest first; of one time the latest made first.
    static bool Later(const Waiting& a, const Waiting& b)
    {
        return a.rec.time != b.rec.time ? a.rec.time > b.rec.time : a.made < b.made;
    }
    static bool IsComposite(const SongEventRecord& rec)
    {
        return Parts::kKind == kSongHostVar ? IsPackedNote(rec) : rec.kind == Parts::kKind;
    }
    [[gnu::noinline]] void PushSlow(const SongEventRecord& rec)
    {
        // A waiting part goes in front of the events of its time and later.
        while (!m_waiting.empty() && m_waiting.front().rec.time <= rec.time) PassFirstWaiting();
        if (!IsComposite(rec)) {
            m_next.Push(rec);
            return;
        }
        m_made.clear();
        Parts::Make(rec, m_made);
        for (const SongEventRecord& part : m_made) {
            if (part.time == rec.time) {
                m_next.Push(part);
            } else {
                m_waiting.push_back({part, m_madeCount++});
                std::push_heap(m_waiting.begin(), m_waiting.end(), Later);
            }
        }
    }
    void PassFirstWaiting()
    {
        std::pop_heap(m_waiting.begin(), m_waiting.end(), Later);
        const SongEventRecord part = m_waiting.back().rec;
        m_waiting.pop_back();
        m_next.Push(part);
    }

    Next& m_next;
    std::vector<Waiting> m_waiting;  // a heap by Later
    std::vector<SongEventRecord> m_made;
    std::uint64_t m_madeCount = 0;
};

// The parts of the five composites.
struct PackedNoteParts {
    static constexpr std::uint32_t kKind = kSongHostVar;
    static void Make(const SongEventRecord& rec, std::vector<SongEventRecord>& out)
    {
        SongEventRecord note, sysex;
        SplitPackedNote(rec, note, sysex);
        sysex.time = rec.time;
        note.time = rec.time + 5;
        note.channel = rec.channel;
        out.push_back(sysex);
        out.push_back(note);
    }
};
struct BankProgramParts {
    static constexpr std::uint32_t kKind = kSongBankProgram;
    static void Make(const SongEventRecord& rec, std::vector<SongEventRecord>& out)
    {
        out.push_back(ShortRecord(kSongControl, rec.time, rec.channel, 0, rec.data1));
        out.push_back(ShortRecord(kSongControl, rec.time + 5, rec.channel, 32, rec.data2));
        out.push_back(ShortRecord(kSongProgram, rec.time + 10, rec.channel, rec.data3));
    }
};
// The four controllers of a registered (RPN) or non-registered (NRPN) parameter.
template <std::uint32_t Kind, int Msb, int Lsb>
struct ParameterParts {
    static constexpr std::uint32_t kKind = Kind;
    static void Make(const SongEventRecord& rec, std::vector<SongEventRecord>& out)
    {
        for (auto [cc, v] : {std::pair{Msb, rec.data1}, {Lsb, rec.data2}, {6, rec.data3}, {38, rec.data4}})
            out.push_back(ShortRecord(kSongControl, rec.time, rec.channel, static_cast<std::uint8_t>(cc), v));
    }
};

// The note-off step of the expansion, as ExpandStage but keeping the composite: a note-on stays
// and its note-off goes in at its end, right behind it when that is its own time. The waiting
// note-offs are kept as small entries in the order they go out: by time, of one time the latest
// made first. A note usually ends after those still sounding, so it mostly joins at the back.
template <class Next>
class NoteOffStage {
public:
    explicit NoteOffStage(Next& next) : m_next(next) {}

    [[gnu::always_inline]] void Push(const SongEventRecord& rec)
    {
        if ((m_first != m_waiting.size() && m_waiting[m_first].time <= rec.time) || rec.kind == kSongNoteOn)
            PushSlow(rec);
        else
            m_next.Push(rec);
    }
    void Finish()
    {
        while (m_first != m_waiting.size()) PassFirstWaiting();
        m_next.Finish();
    }

private:
    struct Waiting {
        std::int32_t time;
        std::uint32_t channel;
        std::uint8_t key;
        std::uint8_t velocity;
    };
    static constexpr std::size_t kCompactFrom = 64;

    [[gnu::noinline]] void PushSlow(const SongEventRecord& rec)
    {
        // A waiting note-off goes in front of the events of its time and later.
        while (m_first != m_waiting.size() && m_waiting[m_first].time <= rec.time) PassFirstWaiting();
        m_next.Push(rec);
        // A note read without note-off keeps none while its gate is the one reading gave.
        if (rec.kind != kSongNoteOn || (rec.readOpen && rec.gate == 1)) return;
        const std::int32_t gate = std::max(rec.gate, 0);
        const std::int32_t end = rec.time + gate;
        if (end == rec.time) {
            m_next.Push(ShortRecord(kSongNoteOff, end, rec.channel, rec.data1, rec.data3));
            return;
        }
        // Behind the note-offs of earlier times, ahead of those of its time (made before it).
        if (m_first >= kCompactFrom && 2 * m_first >= m_waiting.size()) {
            m_waiting.erase(m_waiting.begin(), m_waiting.begin() + static_cast<std::ptrdiff_t>(m_first));
            m_first = 0;
        }
        auto at = m_waiting.end();
        const auto first = m_waiting.begin() + static_cast<std::ptrdiff_t>(m_first);
        while (at != first && (at - 1)->time >= end) --at;
        m_waiting.insert(at, {end, rec.channel, rec.data1, rec.data3});
    }
    void PassFirstWaiting()
    {
        const Waiting off = m_waiting[m_first++];
        if (m_first == m_waiting.size()) {
            m_waiting.clear();
            m_first = 0;
        }
        m_next.Push(ShortRecord(kSongNoteOff, off.time, off.channel, off.key, off.velocity));
    }

    Next& m_next;
    std::vector<Waiting> m_waiting;  // from m_first on, in the order they go out
    std::size_t m_first = 0;
};

// The host events of a chunk expanded into plain MIDI messages, in five steps: packed notes,
// note-offs, bank and program, RPN, NRPN; each works on what the one before gives, the last
// gives the chunk's writer.
class ExpandedChunk {
public:
    explicit ExpandedChunk(ChunkWriter& out) : m_out(out) {}
    void Push(const SongEventRecord& rec) { m_packed.Push(rec); }
    void Finish() { m_packed.Finish(); }

private:
    using Nrpn = ExpandStage<ChunkWriter, ParameterParts<kSongNrpn, 99, 98>>;
    using Rpn = ExpandStage<Nrpn, ParameterParts<kSongRpn, 101, 100>>;
    using BankProgram = ExpandStage<Rpn, BankProgramParts>;
    using NoteOffs = NoteOffStage<BankProgram>;
    using Packed = ExpandStage<NoteOffs, PackedNoteParts>;

    ChunkWriter& m_out;
    Nrpn m_nrpn{m_out};
    Rpn m_rpn{m_nrpn};
    BankProgram m_bankProgram{m_rpn};
    NoteOffs m_noteOffs{m_bankProgram};
    Packed m_packed{m_noteOffs};
};

// What a format-1 track chunk of index above 0 starts with.
struct TrackHead {
    std::uint8_t port;
    const qv::ByteString* name;
};

// The kinds that the expansion replaces by their parts (packed notes are host-variable records).
constexpr std::uint32_t kCompositeKinds = kSongHostVar | kSongBankProgram | kSongRpn | kSongNrpn;

// The kinds of the blocks' events, or more of those that change nothing in how the track is
// written: the kinds the blocks are known to be able to hold (EventKindMask) when those include
// no composite kind and none the request's filter looks at; every event's kind otherwise. A
// walk over a block's events tells it the kinds met, unless learn is false.
std::uint32_t KindsOf(const std::vector<TrackBlock>& blocks, bool learn = true)
{
    constexpr std::uint32_t exact = kCompositeKinds | kSongSysex | kSongHostVar;
    if (std::all_of(blocks.begin(), blocks.end(), [](const TrackBlock& b) { return b.source->LacksEventKinds(exact); }))
        return ~exact;
    std::uint32_t kinds = 0;
    for (const TrackBlock& b : blocks) {
        std::uint32_t met = 0;
        for (const CSongEvent* ev : b.source->GetEventList()) met |= ev->GetKind();
        if (learn) b.source->LearnEventKinds(met);
        kinds |= met;
    }
    return kinds;
}

std::uint32_t KindsOf(const std::vector<SongEventRecord>& records)
{
    std::uint32_t kinds = 0;
    for (const SongEventRecord& rec : records) kinds |= rec.kind;
    return kinds;
}

// A chunk of the records feed gives (feed(sink) pushes them into sink in order), expanded into
// plain messages when expand is set. kinds holds at least the kinds of those records: without
// composites only the note-offs are added, as the whole expansion would add them.
template <class Feed>
void WriteChunk(OutBuffer& out, const char* tag, const CQVConvPrm& request, const TrackHead* head, bool expand,
                std::uint32_t kinds, Feed&& feed)
{
    const std::size_t start = out.Size();
    out.Append(tag, 4);
    out.Append({0, 0, 0, 0});
    if (head) {
        out.Append({0x00, 0xFF, 0x7F, 0x04, 0x43, 0x00, 0x01, head->port});
        if (!head->name->empty()) {
            out.Append({0x00, 0xFF, 0x03});
            out.Vlq(head->name->size());
            out.Append(head->name->data(), head->name->size());
        }
    }
    ChunkWriter writer(out, request);
    if (expand && (kinds & kCompositeKinds) != 0) {
        ExpandedChunk expanded(writer);
        feed(expanded);
        expanded.Finish();
    } else if (expand) {
        NoteOffStage<ChunkWriter> noteOffs(writer);
        feed(noteOffs);
        noteOffs.Finish();
    } else {
        feed(writer);
        writer.Finish();
    }
    out.Append({0x00, 0xFF, 0x2F, 0x00});
    out.PutBe(start + 4, out.Size() - start - 8, 4);
}

// Feeds the records of a list.
auto ListFeed(const std::vector<SongEventRecord>& records)
{
    return [&records](auto& sink) {
        for (const SongEventRecord& rec : records) sink.Push(rec);
    };
}

// Feeds the events of a track straight from its blocks, for a track whose blocks are in time
// order and whose events need no copy (no key shift): what collecting and sorting would give.
// A read-form walk (null: none) takes the events of the first block on the way.
auto TrackFeed(const std::vector<TrackBlock>& blocks, const TrackForm& form, ReadEventWalk* walk)
{
    return [&blocks, form, walk](auto& sink) {
        for (const TrackBlock& b : blocks) {
            if (walk && &b == &blocks.front()) {
                for (const CSongEvent* ev : b.source->GetEventList()) {
                    walk->Take(ev->GetRecord());
                    sink.Push(WrittenRecord(*ev, b.start, form));
                }
                continue;
            }
            for (const CSongEvent* ev : b.source->GetEventList()) sink.Push(WrittenRecord(*ev, b.start, form));
        }
    };
}

// Whether encode (writing a track into an output, telling its blocks nothing) gives bytes.
template <class Encode>
bool SameAsEncoded(const std::vector<std::uint8_t>& bytes, Encode&& encode)
{
    OutBuffer again;
    encode(again, false);
    return again.Ok() && again.Size() == bytes.size() &&
           (bytes.empty() || std::memcmp(again.Data(), bytes.data(), bytes.size()) == 0);
}

const std::uint8_t kHeader0[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0};
const std::uint8_t kHeader1[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0x03, 0xC0};

} // namespace

int CDataManager::WriteSong(std::uint8_t*& buffer, std::size_t& length, const CQVConvPrm& request)
{
    buffer = nullptr;
    length = 0;
    if (!m_doc) return 0;
    const int kind = m_doc->GetSongKind();
    if (kind < 1 || kind > 3) return 0;
    try {
        return Write(kind, buffer, length, request);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int CDataManager::Write(int kind, std::uint8_t*& buffer, std::size_t& length, const CQVConvPrm& request)
{
    OutBuffer out;
    std::vector<std::unique_ptr<std::uint8_t[]>> ownBytes;
    auto eachTrack = [&](auto fn) {
        TrackInfo info;
        for (qv::Position pos = m_doc->GetTrackList().GetHeadPosition(); pos;) {
            const qv::Position here = pos;
            if (!m_doc->GetNextTrackInfo(pos, info) || !fn(here, info)) return false;
        }
        return true;
    };

    if (kind == 2) {
        // A song mostly grows from one write to the next by what its converted track gains.
        if (m_chunks) out.Expect(m_chunks->GetKeptSize() / 2 * 3 + sizeof kHeader1);
        out.Append(kHeader1, sizeof kHeader1);
        std::size_t written = 0;
        const CMidiPortMap* ports = m_doc->GetOutPortMap();
        WriteList list{{}, &ownBytes};
        std::vector<TrackBlock> blocks;
        TrackChunkCache::Key key;
        std::size_t place = 0;
        const bool ok = eachTrack([&](qv::Position track, const TrackInfo& info) {
            const std::size_t here = place++;
            TrackForm form{};
            if (!TrackBlocks(*m_doc, track, info, blocks, form)) return true;
            int index = 0;
            TrackHead head{0xFF, &info.name};
            if (ports && info.port >= 0 && ports->GetIndexOfPortId(static_cast<std::uint32_t>(info.port), kPortDevice, index))
                head.port = static_cast<std::uint8_t>(index);
            const TrackHead* trackHead = info.index != 0 ? &head : nullptr;
            const bool smpte = info.index == 0 && (m_smpteTime != 0 || m_smpteFraction != 0);

            // Writes the track's chunk to into and sets kinds to its events' kinds; false for a
            // track without events, which gets no chunk. A walk given takes the events of the
            // first block when they are written as they stand. Its walks over the blocks tell
            // them the kinds met when learn is set.
            std::uint32_t kinds = 0;
            ReadEventWalk* walk = nullptr;
            bool walked = false;
            const auto encode = [&](OutBuffer& into, bool learn = true) {
                // A track in time order is written as it stands; any other is collected and sorted.
                if (!smpte && form.shift == 0 && BlocksInTimeOrder(blocks)) {
                    if (std::all_of(blocks.begin(), blocks.end(),
                                    [](const TrackBlock& b) { return b.source->GetEventList().IsEmpty(); }))
                        return false;
                    kinds = KindsOf(blocks, learn);
                    WriteChunk(into, "MTrk", request, trackHead, true, kinds, TrackFeed(blocks, form, walk));
                    walked = walk != nullptr;
                    return true;
                }
                list.records.clear();
                if (!CollectTrack(*m_doc, track, info, list, m_smpteTime, m_smpteFraction)) {
                    into.Fail();
                    return false;
                }
                if (list.records.empty()) return false;
                list.SortByTime();
                kinds = KindsOf(list.records);
                WriteChunk(into, "MTrk", request, trackHead, true, kinds, ListFeed(list.records));
                return true;
            };
            if (!m_chunks) {
                if (encode(out)) ++written;
                return out.Ok();
            }

            key.blocks.clear();
            for (const TrackBlock& b : blocks) key.blocks.emplace_back(b.source->GetEventStamp(), b.start);
            key.channelled = form.channelled;
            key.channel = form.channel;
            key.shift = form.shift;
            key.head = trackHead != nullptr;
            key.port = head.port;
            key.name = info.name;
            key.smpteTime = smpte ? m_smpteTime : 0;
            key.smpteFraction = smpte ? m_smpteFraction : 0;
            if (const std::vector<std::uint8_t>* kept = m_chunks->Find(here, key, request)) {
                // A kept chunk is what encoding the track gives.
                if constexpr (qv::audit::kOn) {
                    static thread_local std::uint32_t uses = 0;
                    if (qv::audit::Due(uses, qv::audit::kEvery) && !SameAsEncoded(*kept, encode))
                        qv::audit::Mismatch("TrackChunkCache", "bytes of a track chunk");
                }
                if (kept->empty()) return true;
                out.Append(kept->data(), kept->size());
                ++written;
                return out.Ok();
            }
            // The read-form check walks the one block of a track: its walk is made here on the way.
            std::optional<ReadEventWalk> readWalk;
            CBlock* own = nullptr;
            if (m_readForms && blocks.size() == 1 && m_doc->GetBlock(track, m_doc->GetFirstBlockPosition(track), own) &&
                own == blocks.front().source) {
                const int bucket = ReadBucketOf(static_cast<int>(here), m_doc->GetTrackCount());
                walk = &readWalk.emplace(
                    ReadFormCache::Key{own->GetEventStamp(), bucket, static_cast<std::uint32_t>(info.channel), true});
            }
            const std::size_t start = out.Size();
            const bool made = encode(out);
            if (!out.Ok()) return false;
            if (walked) m_readForms->Keep(here, readWalk->GetKey(), readWalk->Result());
            if (made) ++written;
            // The filter sees system-exclusive events and the system-exclusive parts of packed notes.
            const bool sysex = (kinds & (kSongSysex | kSongHostVar)) != 0;
            m_chunks->Keep(here, key, sysex, request, out.Data() + start, out.Size() - start);
            return true;
        });
        if (!ok || written > 0xFFFF) return 0;
        out.PutBe(10, written, 2);
    } else {
        WriteList list{{}, &ownBytes};
        if (!eachTrack([&](qv::Position track, const TrackInfo& info) {
                return CollectTrack(*m_doc, track, info, list, m_smpteTime, m_smpteFraction);
            }))
            return 0;
        list.SortByTime();
        WriteList xfInfo{{}, &ownBytes}, xfKaraoke{{}, &ownBytes};
        if (kind == 3) {
            std::vector<SongEventRecord> rest;
            rest.reserve(list.records.size());
            for (const SongEventRecord& rec : list.records) {
                const bool header = IsMetaType(rec, 0x01) && (MetaTextStarts(rec, "XFhd") || MetaTextStarts(rec, "XFln"));
                const bool karaoke = IsMetaType(rec, 0x05) || IsMetaType(rec, 0x07);
                (header ? xfInfo.records : karaoke ? xfKaraoke.records : rest).push_back(rec);
            }
            list.records.swap(rest);
        }
        out.Append(kHeader0, sizeof kHeader0);
        WriteChunk(out, "MTrk", request, nullptr, true, KindsOf(list.records), ListFeed(list.records));
        if (kind == 3) {
            WriteChunk(out, "XFIH", request, nullptr, false, 0, ListFeed(xfInfo.records));
            WriteChunk(out, "XFKM", request, nullptr, false, 0, ListFeed(xfKaraoke.records));
        }
    }
    if (!out.Ok()) return 0;
    length = out.Size();
    buffer = out.Release();
    return 1;
}
