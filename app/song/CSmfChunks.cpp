// The song model's chunk reader and writer: Standard MIDI File bytes to CSmf and back.
//
// Positions and chunk ends are 64-bit, so a length or skip near 2^32 lands beyond the data and
// ends the parse instead of wrapping the position back.
#include "song/CSmf.h"

#include "song/SmfResult.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

struct ChunkId {
    // Four raw characters with no terminator, so an entry is compared and written as exactly four
    // bytes, not as a C string.
    char id[4];
    std::uint8_t code;
};

// Lies outside the codes in the table. ChunkCode hands it out when no entry matches, and
// WriteChunkId refuses it.
constexpr std::uint8_t kUnknownChunk = 255;
// These four values repeat codes from the table below. Parse switches on them and WriteChunkId
// looks an identifier up by them, so a change here needs the same change in the table.
constexpr std::uint8_t kHeaderChunk = 1;
constexpr std::uint8_t kTrackChunk = 2;
constexpr std::uint8_t kXfihChunk = 41;
constexpr std::uint8_t kXfkmChunk = 42;

// The chunk kinds the reader knows; all but the header, track and XF chunks are skipped.
constexpr ChunkId ChunkIdTable[] = {
    {{'M', 'T', 'h', 'd'}, 1},  {{'M', 'T', 'r', 'k'}, 2},  {{'C', 'A', 'S', 'M'}, 4},  {{'C', 'S', 'E', 'G'}, 5},
    {{'S', 'd', 'e', 'c'}, 6},  {{'C', 't', 'a', 'b'}, 7},  {{'C', 'n', 't', 't'}, 8},  {{'M', 'H', 'h', 'd'}, 9},
    {{'M', 'H', 't', 'r'}, 10}, {{'G', 'h', 's', 't'}, 11}, {{'R', 's', 'e', 'c'}, 12}, {{'R', 't', 'r', 'k'}, 13},
    {{'R', 'v', 'c', 'e'}, 14}, {{'T', 'd', 'e', 'c'}, 15}, {{'O', 'T', 'S', 'c'}, 16}, {{'F', 'N', 'R', 'c'}, 17},
    {{'C', 't', 'b', '2'}, 18}, {{'S', 't', 'N', 'm'}, 19}, {{'A', 'A', 'S', 'M'}, 20}, {{'A', 'S', 'E', 'G'}, 21},
    {{'A', 'd', 'e', 'c'}, 22}, {{'A', 't', 'a', 'b'}, 23}, {{'A', 'M', 'i', 'x'}, 24}, {{'A', 'F', 'i', 'l'}, 25},
    {{'A', 'D', 'S', 'g'}, 26}, {{'A', 'N', 'd', 'c'}, 27}, {{'A', 'W', 'a', 'v'}, 28}, {{'A', 'f', 'm', 't'}, 29},
    {{'S', 'f', 'm', 't'}, 30}, {{'S', 'P', 'n', 't'}, 31}, {{'A', 'd', 'a', 't'}, 32}, {{'A', 'I', 'n', 'f'}, 33},
    {{'B', 'P', 'n', 't'}, 34}, {{'O', 'P', 'n', 't'}, 35}, {{'A', 'P', 'n', 't'}, 36}, {{'A', 'T', 'm', 'p'}, 37},
    {{'R', 'I', 'F', 'F'}, 38}, {{'f', 'm', 't', ' '}, 39}, {{'d', 'a', 't', 'a'}, 40}, {{'X', 'F', 'I', 'H'}, 41},
    {{'X', 'F', 'K', 'M'}, 42},
};
// The codes run from 1 to 42 without a 3, which makes 41 entries. A code is therefore not an
// index, and both lookups search the table by content.
static_assert(sizeof(ChunkIdTable) / sizeof(ChunkIdTable[0]) == 41);

// Reads big-endian numbers and variable-length values from the whole data, never past its end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::uint64_t size) : m_data(data), m_size(size) {}

    // Callers move this directly, and a skip may leave it past the data. The checked reads test it
    // each time, so such a jump shows up as Fail(2) at the next read instead of a stray access.
    std::uint64_t pos = 0;

    std::uint64_t Size() const { return m_size; }
    // pos + n lies beyond the data (pos itself may already be beyond it).
    bool Exceeds(std::uint64_t n) const { return pos > m_size || n > m_size - pos; }

    // Looks the next four bytes up in the table and steps over them only on a match. An unlisted
    // identifier still returns 0, with kUnknownChunk as the code and the position unchanged.
    std::int32_t ChunkCode(std::uint8_t& code)
    {
        if (m_data == nullptr)
            return smf::Fail(1);
        if (Exceeds(4))
            return smf::Fail(2);
        code = kUnknownChunk;
        for (const ChunkId& entry : ChunkIdTable) {
            if (std::memcmp(entry.id, m_data + pos, 4) == 0) {
                code = entry.code;
                pos += 4;
                break;
            }
        }
        return 0;
    }

    // Moves the position only when all four bytes are there. The most significant byte comes
    // first, so 00 00 01 E0 gives 480.
    std::int32_t U32(std::uint32_t& value)
    {
        if (m_data == nullptr)
            return smf::Fail(1);
        if (Exceeds(4))
            return smf::Fail(2);
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | m_data[pos++];
        return 0;
    }

    // Has no bounds check of its own: the caller must have made sure of two bytes, as ReadHeader
    // does for its six.
    std::uint16_t U16Unchecked()
    {
        const auto value = static_cast<std::uint16_t>((m_data[pos] << 8) | m_data[pos + 1]);
        pos += 2;
        return value;
    }

    std::int32_t Byte(std::uint8_t& value)
    {
        if (m_data == nullptr)
            return smf::Fail(1);
        if (Exceeds(1))
            return smf::Fail(2);
        value = m_data[pos++];
        return 0;
    }

    // As many bytes as it takes; the value keeps its low 32 bits.
    std::int32_t VarLen(std::uint32_t& value)
    {
        // Each byte adds seven bits, and a clear top bit ends the value: 81 48 gives (1 << 7) |
        // 48h = 200. If the data ends first, the bytes already taken stay consumed.
        if (m_data == nullptr)
            return smf::Fail(1);
        value = 0;
        for (;;) {
            if (Exceeds(1))
                return smf::Fail(2);
            const std::uint8_t b = m_data[pos++];
            value = (value << 7) | (b & 0x7Fu);
            if ((b & 0x80) == 0)
                return 0;
        }
    }

    // Points to readable bytes only while the position is inside the data. ReadSysEx and ReadMeta
    // test Exceeds before they use it, and ReadXfData limits its count to what is left.
    const std::uint8_t* Here() const { return m_data + pos; }

private:
    // Borrowed from the caller of Parse and not copied, so the bytes must outlive the reader.
    const std::uint8_t* m_data;
    std::uint64_t m_size;
};

// Doesn't check the length against the data. A skip past the end just makes the loop in Parse
// stop, with result 0.
std::int32_t Skip(Reader& in)
{
    std::uint32_t length = 0;
    if (const std::int32_t r = in.U32(length); r != 0)
        return smf::Nest(r, 2);
    in.pos += length;
    return 0;
}

std::int32_t ReadHeader(Reader& in, CHead& header)
{
    std::uint32_t length = 0;
    if (const std::int32_t r = in.U32(length); r != 0)
        return smf::Nest(r, 2);
    // Only the six-byte form is accepted. The Exceeds test also covers the three unchecked reads
    // that follow, so the header is either filled completely or left untouched.
    if (length != 6 || in.Exceeds(6))
        return smf::Fail(3);
    header.format = in.U16Unchecked();
    header.trackCount = in.U16Unchecked();
    header.division = in.U16Unchecked();
    return 0;
}

std::int32_t ReadXfData(Reader& in, CSmf::ByteArray& target)
{
    target.clear();
    std::uint32_t length = 0;
    if (const std::int32_t r = in.U32(length); r != 0)
        return smf::Nest(r, 2);
    // A length larger than the rest of the data is cut to what is there. The partial bytes are
    // kept and the position moves over them, but Fail(3) still reports the shortage: length 10
    // with 3 bytes left stores those 3.
    const std::uint64_t available = in.pos < in.Size() ? in.Size() - in.pos : 0;
    const std::uint64_t n = length < available ? length : available;
    target.assign(in.Here(), in.Here() + n);
    in.pos += n;
    return n < length ? smf::Fail(3) : 0;
}

// Sets what all events share. The caller adds the meta type, payload or data bytes before handing
// the event to the track.
std::unique_ptr<CEvnt> MakeEvent(std::uint8_t status, std::uint8_t channel, std::uint32_t time)
{
    auto event = std::make_unique<CEvnt>();
    event->SetStatus(status);
    event->SetChannel(channel);
    event->SetTime(time);
    return event;
}

// State of one track's event loop.
struct TrackState {
    // First position after the chunk, taken from the declared length, so it can lie beyond the
    // data.
    std::uint64_t chunkEnd = 0;
    // Absolute time of the current event: the sum of all deltas so far, including those of
    // end-of-track events that are dropped.
    std::uint32_t time = 0;
    // 0 means that no channel status has come yet. ReadEvent then gets kind 0 and fails with 0xA.
    std::uint8_t runningStatus = 0;
    bool endSeen = false;
};

// Stores F0 and F7 events alike, with the status telling them apart. The payload is what follows
// the length, so a closing F7 inside that length is part of it.
std::int32_t ReadSysEx(Reader& in, CTrk& track, const TrackState& state, std::uint8_t status)
{
    std::uint32_t n = 0;
    if (const std::int32_t r = in.VarLen(n); r != 0)
        return r;
    if (in.Exceeds(n))
        return smf::Fail(3);
    auto event = MakeEvent(status, 0, state.time);
    if (const std::int32_t r = event->SetPayload(in.Here(), n); r != 0)
        return r;
    in.pos += n;
    return track.Append(std::move(event));
}

std::int32_t ReadMeta(Reader& in, CTrk& track, TrackState& state)
{
    const std::uint64_t typeAt = in.pos;
    std::uint8_t type = 0;
    if (const std::int32_t r = in.Byte(type); r != 0)
        return r;
    std::uint32_t n = 0;
    if (const std::int32_t r = in.VarLen(n); r != 0)
        return r;
    if (type == 0x2F) {
        // An end marker is FF 2F 00, so with the type byte at typeAt the chunk must end two bytes
        // later. Anywhere else the event is dropped and reading goes on; its delta is already in
        // state.time, so later events keep their times.
        if (typeAt + 2 != state.chunkEnd) {
            in.pos += n;
            return 0;
        }
        state.endSeen = true;
    }
    if (in.Exceeds(n))
        return smf::Fail(4);
    auto event = MakeEvent(0xFF, 0, state.time);
    event->SetMetaType(type);
    if (const std::int32_t r = event->SetPayload(in.Here(), n); r != 0)
        return r;
    in.pos += n;
    return track.Append(std::move(event));
}

std::int32_t ReadDataBytes(Reader& in, std::uint8_t (&data)[4], int count)
{
    // All the bytes are checked at once, which is why the results of the single reads below can be
    // ignored.
    if (in.Exceeds(static_cast<std::uint64_t>(count)))
        return smf::Fail(2);
    for (int i = 0; i < count; ++i)
        in.Byte(data[i]);
    return 0;
}

std::int32_t ReadEvent(Reader& in, CTrk& track, TrackState& state)
{
    std::uint32_t delta = 0;
    if (const std::int32_t r = in.VarLen(delta); r != 0)
        return smf::Nest(r, 3);
    // Times are 32-bit: a song that runs past them is refused, not wrapped.
    if (delta > std::numeric_limits<std::uint32_t>::max() - state.time)
        return smf::Nest(smf::Fail(3), 3);
    state.time += delta;
    std::uint8_t status = 0;
    if (const std::int32_t r = in.Byte(status); r != 0)
        return smf::Nest(r, 4);

    // System exclusive and meta events return before the running status is touched, so a data byte
    // after them still continues the last channel message.
    if (status == 0xF0 || status == 0xF7) {
        if (const std::int32_t r = ReadSysEx(in, track, state, status); r != 0)
            return smf::Nest(r, 6);
        return 0;
    }
    if (status == 0xFF) {
        if (const std::int32_t r = ReadMeta(in, track, state); r != 0)
            return smf::Nest(r, 5);
        return 0;
    }

    // A byte below 80h is not a status but the first data byte of a message under running status.
    // It is put back so that ReadDataBytes reads it again.
    if (status >= 0x80)
        state.runningStatus = status;
    else
        --in.pos;
    const std::uint8_t kind = state.runningStatus & 0xF0;
    int count = 0;
    // Tells the message groups apart in the result: a note cut short gives Fail(2) nested in 7, a
    // controller in 8, a program change in 9.
    std::uint32_t step = 0;
    switch (kind) {
    case 0x80:
    case 0x90:
        count = 2, step = 7;
        break;
    case 0xA0:
    case 0xB0:
    case 0xE0:
        count = 2, step = 8;
        break;
    case 0xC0:
    case 0xD0:
        count = 1, step = 9;
        break;
    default:
        return smf::Fail(0xA);
    }
    std::uint8_t data[4] = {0, 0, 0, 0};
    if (const std::int32_t r = ReadDataBytes(in, data, count); r != 0)
        return smf::Nest(r, step);
    // The status byte is split here and joined again by WriteEvent: C3 becomes status C0 and
    // channel 3.
    auto event = MakeEvent(kind, state.runningStatus & 0x0F, state.time);
    event->SetData(data);
    return track.Append(std::move(event));
}

std::int32_t ReadTrack(Reader& in, CSmf::TrackList& tracks)
{
    // The track joins the list before anything is read, so a track that fails later stays in the
    // song with the events it got so far.
    tracks.push_back(std::make_unique<CTrk>());
    CTrk& track = *tracks.back();

    std::uint32_t length = 0;
    if (const std::int32_t r = in.U32(length); r != 0)
        return smf::Nest(r, 4);

    TrackState state;
    state.chunkEnd = in.pos + length;
    // A channel message takes two to four bytes.
    track.GetEvents().reserve(static_cast<std::size_t>(std::min<std::uint64_t>(length, in.Size()) / 3));
    std::int32_t result = 0;
    // An empty track chunk is an error, yet the code below still gives the track an end event, at
    // time 0.
    if (length == 0)
        result = smf::Nest(smf::Fail(2), 5);
    while (result == 0 && in.pos < state.chunkEnd) {
        if (const std::int32_t r = ReadEvent(in, track, state); r != 0)
            result = smf::Nest(r, 5);
    }
    // The last event ran over the declared end but still lay inside the data. It has already been
    // appended and stays; the position goes back to the chunk end and the track reports 0xB.
    if (in.pos > state.chunkEnd) {
        result |= smf::Fail(0xB);
        in.pos = state.chunkEnd;
    }
    // A track that failed or had no end marker at its very end gets one at the time reached. After
    // a clean read with a marker nothing is added, so the end isn't doubled.
    if (result != 0 || !state.endSeen) {
        auto end = MakeEvent(0xFF, 0, state.time);
        end->SetMetaType(0x2F);
        track.Append(std::move(end));
    }
    // WriteTrackEvents refuses a time lower than the one before it, so the list has to be in
    // ascending order to be written back.
    track.SortByTime();
    return result;
}

// --- Writing
//
// The writer runs twice over the song with the same code: once counting the bytes, then into
// room of exactly that size, so the image is allocated once and never moved.

// Counts the bytes written.
class ByteCounter {
public:
    void Byte(std::uint8_t) { ++m_size; }
    void Bytes(const std::uint8_t*, std::size_t n) { m_size += n; }
    std::size_t Size() const { return m_size; }
    // Makes the same test as ByteFiller::U32At and writes nothing, so both passes return the same
    // result.
    std::int32_t U32At(std::size_t at, std::uint32_t) const { return at + 4 > m_size ? smf::Fail(2) : 0; }

private:
    std::size_t m_size = 0;
};

// Writes the bytes into room that the count made big enough.
class ByteFiller {
public:
    // Has no limit of its own. The room must hold the size that ByteCounter found for the same
    // song.
    explicit ByteFiller(std::uint8_t* room) : m_begin(room), m_at(room) {}
    void Byte(std::uint8_t b) { *m_at++ = b; }
    void Bytes(const std::uint8_t* bytes, std::size_t n)
    {
        // memcpy must not get a null pointer even for zero bytes, so an empty block skips the
        // call.
        if (n > 0)
            std::memcpy(m_at, bytes, n);
        m_at += n;
    }
    std::size_t Size() const { return static_cast<std::size_t>(m_at - m_begin); }
    // Overwrites four bytes written earlier and leaves the end where it is. WriteTrack uses it to
    // fill in a chunk length once the events are out.
    std::int32_t U32At(std::size_t at, std::uint32_t value)
    {
        if (at + 4 > Size())
            return smf::Fail(2);
        for (int i = 0; i < 4; ++i)
            m_begin[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        return 0;
    }

private:
    std::uint8_t* m_begin;
    std::uint8_t* m_at;
};

template <class Out>
std::int32_t WriteChunkId(Out& out, std::uint8_t code)
{
    if (code == kUnknownChunk)
        return smf::Fail(1);
    for (const ChunkId& entry : ChunkIdTable) {
        if (entry.code == code) {
            out.Bytes(reinterpret_cast<const std::uint8_t*>(entry.id), 4);
            return 0;
        }
    }
    return smf::Fail(2);
}

template <class Out>
void WriteU32(Out& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.Byte(static_cast<std::uint8_t>(value >> shift));
}

template <class Out>
void WriteU16(Out& out, std::uint16_t value)
{
    out.Byte(static_cast<std::uint8_t>(value >> 8));
    out.Byte(static_cast<std::uint8_t>(value));
}

// Splits the value into groups of seven bits, lowest first, and writes them in reverse with the
// top bit set on all but the last. 200 gives the groups 48 and 01, written as 81 48; zero still
// takes one byte.
template <class Out>
void WriteVarLen(Out& out, std::uint32_t value)
{
    // Enough for 32 bits: four groups hold only 28.
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0)
        out.Byte(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
}

template <class Out>
void WritePayload(Out& out, const CEvnt& event)
{
    std::uint32_t length = 0;
    event.GetPayloadLength(length);
    WriteVarLen(out, length);
    out.Bytes(event.PayloadData(), length);
}

// runningStatus holds the last channel status written, or 0 for none. It belongs to
// WriteTrackEvents, which starts it at 0 for each track.
template <class Out>
std::int32_t WriteEvent(Out& out, const CEvnt& event, std::uint32_t delta, std::uint8_t& runningStatus)
{
    std::uint8_t status = 0, channel = 0;
    event.GetStatus(status);
    event.GetChannel(channel);
    int count = 0;
    switch (status) {
    case 0xF0:
    case 0xF7:
        WriteVarLen(out, delta);
        out.Byte(status);
        WritePayload(out, event);
        // Makes the next channel message write its status again. The reader would carry running
        // status across this event, but the writer doesn't rely on that.
        runningStatus = 0;
        return 0;
    case 0xFF: {
        std::uint8_t type = 0;
        event.GetMetaType(type);
        WriteVarLen(out, delta);
        out.Byte(0xFF);
        out.Byte(type);
        WritePayload(out, event);
        runningStatus = 0;
        return 0;
    }
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        count = 2;
        break;
    case 0xC0:
    case 0xD0:
        count = 1;
        break;
    default:
        return smf::Fail(9);
    }
    WriteVarLen(out, delta);
    const auto full = static_cast<std::uint8_t>(status | channel);
    // Status and channel must both match for the byte to be left out: 90 after 90 is dropped, 91
    // after 90 is written.
    if (full != runningStatus)
        out.Byte(full);
    std::uint8_t data[4];
    event.GetData(data);
    out.Bytes(data, static_cast<std::size_t>(count));
    runningStatus = full;
    return 0;
}

template <class Out>
std::int32_t WriteTrackEvents(Out& out, const CTrk& track)
{
    std::uint8_t runningStatus = 0;
    std::uint32_t previous = 0;
    for (const auto& event : track.GetEvents()) {
        if (!event)
            continue;
        std::uint32_t time = 0;
        event->GetTime(time);
        // The delta is unsigned, so a time that goes back would turn into a huge one. Equal times
        // are fine and give delta 0.
        if (time < previous)
            return smf::Fail(3);
        const std::uint32_t delta = time - previous;
        previous = time;
        if (const std::int32_t r = WriteEvent(out, *event, delta, runningStatus); r != 0)
            return smf::Nest(r, 4);
    }
    return 0;
}

template <class Out>
std::int32_t WriteTrack(Out& out, const CTrk& track)
{
    if (const std::int32_t r = WriteChunkId(out, kTrackChunk); r != 0)
        return smf::Nest(r, 2);
    const std::size_t lengthAt = out.Size();
    // Holds the place of the length, which is known only after the events. With lengthAt 18 and
    // three event bytes the size becomes 25, and 25 - 18 - 4 = 3 is filled in.
    WriteU32(out, 0);
    if (const std::int32_t r = WriteTrackEvents(out, track); r != 0)
        return smf::Nest(r, 4);
    return out.U32At(lengthAt, static_cast<std::uint32_t>(out.Size() - lengthAt - 4));
}

template <class Out>
std::int32_t WriteXfChunk(Out& out, std::uint8_t code, const CSmf::ByteArray& data)
{
    // Empty data writes no chunk at all, so an XF chunk of length 0 that was read in does not come
    // back out.
    if (data.empty())
        return 0;
    if (const std::int32_t r = WriteChunkId(out, code); r != 0)
        return r;
    WriteU32(out, static_cast<std::uint32_t>(data.size()));
    out.Bytes(data.data(), data.size());
    return 0;
}

// The whole song: header, tracks, the XF chunks that hold data.
template <class Out>
std::int32_t WriteSong(Out& out, const CHead& header, const CSmf::TrackList& tracks, const CSmf::ByteArray& xfih,
                       const CSmf::ByteArray& xfkm)
{
    if (const std::int32_t r = WriteChunkId(out, kHeaderChunk); r != 0)
        return smf::Nest(r, 3);
    WriteU32(out, 6);
    WriteU16(out, header.format);
    WriteU16(out, header.trackCount);
    WriteU16(out, header.division);

    // Already fails in the counting pass, before WriteImage asks for any room.
    if (tracks.empty())
        return smf::Nest(smf::Fail(1), 4);
    for (const auto& track : tracks) {
        if (const std::int32_t r = WriteTrack(out, *track); r != 0)
            return smf::Nest(smf::Nest(r, 2), 4);
    }
    if (const std::int32_t r = WriteXfChunk(out, kXfihChunk, xfih); r != 0)
        return smf::Nest(r, 5);
    if (const std::int32_t r = WriteXfChunk(out, kXfkmChunk, xfkm); r != 0)
        return smf::Nest(r, 6);
    return 0;
}

} // namespace

// Reads chunks until one fails or the position reaches or passes the end. A failure keeps the
// tracks read so far, including the one that failed. Null or empty input is refused before the old
// tracks are deleted.
std::int32_t CSmf::Parse(const std::uint8_t* data, std::size_t length)
{
    if (data == nullptr || length == 0)
        return smf::Fail(1);
    DeleteTracks();
    Reader in(data, length);
    std::int32_t result = 0;
    while (result == 0 && in.pos < in.Size()) {
        std::uint8_t code = kUnknownChunk;
        if (const std::int32_t r = in.ChunkCode(code); r != 0) {
            result |= smf::Nest(r, 5);
            break;
        }
        std::int32_t r = 0;
        switch (code) {
        case kHeaderChunk:
            if ((r = ReadHeader(in, m_header)) != 0)
                r = smf::Nest(r, 6);
            break;
        case kTrackChunk:
            if ((r = ReadTrack(in, m_tracks)) != 0)
                r = smf::Nest(r, 7);
            break;
        case kXfihChunk:
            if ((r = ReadXfData(in, m_xfih)) != 0)
                r = smf::Nest(r, 0xA);
            break;
        case kXfkmChunk:
            if ((r = ReadXfData(in, m_xfkm)) != 0)
                r = smf::Nest(r, 0xB);
            break;
        case kUnknownChunk:
            // The identifier's own four bytes are read as the length.
            if ((r = Skip(in)) != 0)
                r = smf::Nest(r, 8);
            break;
        default:
            if ((r = Skip(in)) != 0)
                r = smf::Nest(r, 9);
            break;
        }
        // The loop runs only while result is 0, so this takes over r unchanged. A first failure
        // ends the parse and later chunks are not read.
        result |= r;
    }
    return result;
}

// Adds one more step to a failure of Parse: 80000036 becomes 80000362.
std::int32_t CSmf::ParseBuffer(const ByteArray& bytes)
{
    if (bytes.empty())
        return smf::Fail(1);
    if (const std::int32_t r = Parse(bytes.data(), bytes.size()); r != 0)
        return smf::Nest(r, 2);
    return 0;
}

// Calls room once, with the exact size, and only after the counting pass has succeeded. The
// pointer it returns must have space for that many bytes, since the second pass doesn't check.
std::int32_t CSmf::WriteImage(const std::function<std::uint8_t*(std::size_t)>& room) const
{
    ByteCounter counter;
    if (const std::int32_t r = WriteSong(counter, m_header, m_tracks, m_xfih, m_xfkm); r != 0)
        return r;
    ByteFiller filler(room(counter.Size()));
    return WriteSong(filler, m_header, m_tracks, m_xfih, m_xfkm);
}

std::int32_t CSmf::Serialize(ByteArray& out) const
{
    // The caller's array is emptied first and receives the image only after a complete write, so a
    // failure leaves it empty and not half filled.
    out.clear();
    ByteArray image;
    if (const std::int32_t r = WriteImage([&image](std::size_t size) {
            image.resize(size);
            return image.data();
        });
        r != 0)
        return r;
    out = std::move(image);
    return 0;
}
