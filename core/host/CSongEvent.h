// One event of the song host, its value record and the event kinds.
//
// A CSongEvent lives in a block (CBlock) of a track of the song document; its time counts from
// the block's start. The SMF reader creates events, the document and the host services copy
// and change them, and the SMF writer turns them back into bytes; all of them also use the
// plain record SongEventRecord and the kind helpers below. Inside the host a note is one
// note-on with a gate and a release velocity.
#pragma once

#include "base/Object.h"
#include "base/SlotPool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

// Event kinds, one bit each.
enum SongEventKind : std::uint32_t {
    kSongInvalid = 0x1,         // the kind of a new event
    kSongNrpn = 0x2,            // data1/2 parameter MSB/LSB, data3/4 data-entry MSB/LSB
    kSongRpn = 0x4,             // same four bytes
    kSongBankProgram = 0x8,     // data1 bank MSB, data2 bank LSB, data3 program
    kSongHostShort = 0x10,      // stored and copied, never read from or written to SMF
    kSongNoteOff = 0x20,        // 0x80
    kSongNoteOn = 0x40,         // 0x90: data1 note, data2 velocity, data3 release velocity, gate
    kSongKeyPressure = 0x80,    // 0xA0
    kSongControl = 0x100,       // 0xB0
    kSongProgram = 0x200,       // 0xC0
    kSongChanPressure = 0x400,  // 0xD0
    kSongPitchBend = 0x800,     // 0xE0: data1 LSB, data2 MSB
    kSongSysex = 0x10000,       // 0xF0: the bytes after F0
    kSongSysexCont = 0x20000,   // 0xF7: the bytes after F7
    kSongHostData = 0x40000,    // host data, never written to SMF
    kSongHostVar = 0x80000,     // host data; a packed note when it starts with 0 and is longer than 8
    kSongMeta = 0x100000,       // 0xFF: the type byte, then the meta data
    kSongText = 0x200000,       // host text item: an MPEVENT_TEXT whose string the event owns
};

// The kinds of the MIDI channel messages, 0x80 ... 0xE0.
constexpr std::uint32_t kSongChannelKinds = kSongNoteOff | kSongNoteOn | kSongKeyPressure | kSongControl | kSongProgram |
                                            kSongChanPressure | kSongPitchBend;

// The value form of a host event. Fields are ordered so that the record has no holes: every
// host event holds one.
struct SongEventRecord {
    std::int32_t time;       // ticks from the start of the event's block
    std::uint32_t kind;      // one SongEventKind
    std::uint32_t channel;   // 0-15 for channel kinds
    std::int32_t gate;        // duration of a note-on
    std::uint32_t dataLength; // bytes at data
    std::int32_t ext1;        // the extensions are carried unchanged
    std::int32_t ext3;
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t data3;
    std::uint8_t data4;
    std::uint8_t readOpen = 0;  // non-zero: a note-on read without note-off, written back without one
    std::uint8_t ext2[5];
    std::uint8_t* data;       // variable-length kinds only
    std::uint64_t ext4;
};

// The values of a new event: kind 1, extension 1 = -1, everything else 0 or none.
inline void InitEventRecord(SongEventRecord& rec)
{
    rec = SongEventRecord{};
    rec.kind = kSongInvalid;
    rec.ext1 = -1;
}
// MIDI status of a kind (0x80 ... 0xE0, 0xF0, 0xF7, 0xFF); 0 for a kind without one.
std::uint8_t KindToStatus(std::uint32_t kind);
// Kind of a status byte; 1 for data bytes and for F1-FF other than F7.
std::uint32_t StatusToKind(std::uint8_t status);
// A kind-0x80000 record of more than 8 data bytes that start with 0: marker, note, velocity,
// release velocity, gate (32-bit little-endian), then the system exclusive (without F0) that
// must precede the note.
inline bool IsPackedNote(const SongEventRecord& rec)
{
    return rec.kind == kSongHostVar && rec.data && rec.dataLength > 8 && rec.data[0] == 0;
}
// Splits a packed note into its note-on (kind 64, no data) and its system exclusive, whose data
// point into rec's data. False, with the outputs untouched, for any other record.
bool SplitPackedNote(const SongEventRecord& rec, SongEventRecord& note, SongEventRecord& sysex);
// A meta event whose data begin 7F 43 00.
bool IsSeqSpecificMeta(const SongEventRecord& rec);
// A meta event of that type (below 0x80) with the standard length of the type, when it has one.
bool IsMetaOfType(const SongEventRecord& rec, std::uint8_t type);

// A number no host event or block of the run had before: each one takes its own when made.
// Lists outside the host that name an item by its position keep its number too, and so tell
// a later item at a reused position from the one they meant.
inline std::uint64_t NextHostSerial()
{
    static constinit std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// Events come from a pool of their own (SlotPool): a song's events are made and deleted
// together, and the next song reuses their memory.
class CSongEvent final : public qv::Object {
    QV_DECLARE_CLASS(CSongEvent)
    QV_POOLED_NEW(CSongEvent)
public:
    CSongEvent();
    // An event holding rec as SetRecord(rec, withExtensions) would make it, for a record of a
    // short kind.
    explicit CSongEvent(const SongEventRecord& shortRecord, int withExtensions = 0)
    {
        InitEventRecord(m_rec);
        if (!IsShortKind(shortRecord.kind)) return;
        TakeShortFields(shortRecord);
        if (withExtensions) TakeExtensions(shortRecord);
    }
    // Marks an event made from a record of a short kind whose other fields hold a new event's
    // values (no data, InitEventRecord's extensions): the event takes the record as it is.
    struct WholeShortRecord {};
    CSongEvent(const SongEventRecord& rec, WholeShortRecord) : m_rec(rec) {}
    CSongEvent(const CSongEvent&) = delete;
    CSongEvent& operator=(const CSongEvent&) = delete;
    // Only an event with a data block has anything to release.
    ~CSongEvent() override
    {
        if (m_block) FreeData();
    }

    // Takes the record over (see the kinds); 1 on success, 0 for a kind outside the table or
    // a failed allocation, which leaves the event without data.
    int SetRecord(const SongEventRecord& rec, int withExtensions);
    // A new event holding what SetRecord(rec, withExtensions) would leave in this one, which
    // stays as it is; null when SetRecord fails or memory runs out. SwapContent with it then
    // makes the change in this event without anything that can fail.
    std::unique_ptr<CSongEvent> WithRecord(const SongEventRecord& rec, int withExtensions) const;
    // Exchanges the record, the data block and the text it owns with other; the serials stay.
    void SwapContent(CSongEvent& other) noexcept;
    // Replaces the data block by size zeroed bytes; 1 on success, 0 without data.
    int AllocData(std::uint32_t size);
    // Releases the data block, and the owned string of a text item.
    void FreeData();

    // The record; its data point into the event's own block.
    const SongEventRecord& GetRecord() const { return m_rec; }
    void GetRecord(SongEventRecord& out) const { out = m_rec; }
    std::int32_t GetTime() const { return m_rec.time; }
    // Only for an event in no block: a block's list stays in time order.
    void SetTime(std::int32_t time) { m_rec.time = time; }
    // Only for an event of no channel kind: the channel field it carries.
    void SetChannel(std::uint32_t channel) { m_rec.channel = channel; }
    // The end of a note-on found after it was made: its gate, release velocity and whether it was
    // read without a note-off. Neither the time nor the kind changes.
    void SetNoteEnd(std::int32_t gate, std::uint8_t releaseVelocity, std::uint8_t readOpen)
    {
        m_rec.gate = gate;
        m_rec.data3 = releaseVelocity;
        m_rec.readOpen = readOpen;
    }
    std::uint32_t GetKind() const { return m_rec.kind; }
    std::uint32_t GetDataLength() const { return m_rec.dataLength; }
    const std::uint8_t* GetData() const { return m_rec.data; }
    // The owned string of a text item; null for any other kind.
    const wchar_t* GetText() const;

    // A kind of the table without a data block (1 ... 0x800).
    static bool IsShortKind(std::uint32_t kind) { return kind != 0 && (kind & (kind - 1)) == 0 && (kind & 0xFFF) != 0; }

    // This event's number from NextHostSerial.
    std::uint64_t GetSerial() const { return m_serial; }

    // Gate of a note-on or of a packed note; 0 otherwise.
    std::int32_t GetDuration() const
    {
        if (m_rec.kind == kSongNoteOn) return m_rec.gate;
        return m_rec.kind == kSongHostVar ? PackedDuration() : 0;
    }

    // Time, kind, channel, data bytes, gate, data, the text of a text item, extensions.
    void Serialize(qv::Archive& ar) override;

private:
    // Time, kind, channel, the four data bytes and the gate; the data block is the caller's care.
    void TakeShortFields(const SongEventRecord& rec)
    {
        m_rec.time = rec.time;
        m_rec.kind = rec.kind;
        m_rec.channel = rec.channel;
        m_rec.data1 = rec.data1;
        m_rec.data2 = rec.data2;
        m_rec.data3 = rec.data3;
        m_rec.data4 = rec.data4;
        m_rec.gate = rec.gate;
        m_rec.readOpen = rec.readOpen;
    }
    void TakeExtensions(const SongEventRecord& rec)
    {
        m_rec.ext1 = rec.ext1;
        std::memcpy(m_rec.ext2, rec.ext2, sizeof m_rec.ext2);
        m_rec.ext3 = rec.ext3;
        m_rec.ext4 = rec.ext4;
    }
    // The gate of a packed note; 0 for any other host-variable record.
    std::int32_t PackedDuration() const;
    bool HasTextSlot() const;
    void SetTextSlot(wchar_t* text);

    SongEventRecord m_rec;
    const std::uint64_t m_serial = NextHostSerial();
    std::unique_ptr<std::uint8_t[]> m_block;
};
