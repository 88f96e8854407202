/*
 * Keeps the record, data block and owned string of a song event consistent while records are set,
 * swapped, stored and loaded, and translates between event kinds and MIDI status bytes. SetRecord
 * sorts the incoming kind into short, data or text and either drops the block or builds a new one.
 * The data pointer of the record follows m_block, so the two change together. A text item keeps a
 * string pointer in the first bytes of its block; FreeData finds it through the current kind,
 * which is why old data are released before the kind changes. Serialize writes the string after
 * the block and makes a fresh copy when loading.
 */
#include "host/CSongEvent.h"

#include "base/Archive.h"
#include "base/Cp932.h"
#include "base/TaskMemory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

// A song holds an event per MIDI event: its record has no holes, and the event fills a pool
// slot of 80 bytes.
static_assert(sizeof(void*) != 8 || sizeof(CSongEvent) <= 80);

namespace {

constexpr std::uint32_t kDataKinds = kSongSysex | kSongSysexCont | kSongHostData | kSongHostVar | kSongMeta;

// v & (v - 1) clears the lowest set bit: 0x10000 leaves 0 and passes, 0x10001 leaves 0x10000 and
// fails.
bool IsSingleBit(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
bool IsDataKind(std::uint32_t kind) { return IsSingleBit(kind) && (kind & kDataKinds) != 0; }

std::int32_t ReadLe32(const std::uint8_t* p)
{
    // The bytes are joined as unsigned values, so a top byte of 0x80 or more does not overflow a
    // signed shift. E0 01 00 00 gives 0xE0 + 0x100 = 480.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

wchar_t* ReadTextPointer(const std::uint8_t* block)
{
    wchar_t* text = nullptr;
    // The block is plain bytes, so the pointer is copied out rather than read through a cast. The
    // caller makes sure that sizeof(wchar_t*) bytes are there.
    std::memcpy(&text, block, sizeof text);
    return text;
}

// A task-memory copy of text after its way through the engine's code page.
wchar_t* CopyThroughCodePage(const wchar_t* text)
{
    if (!text) return nullptr;
    // Serialize puts a string through the same two conversions, one when storing and one when
    // loading. A null text stays null; a failed copy throws, and SetRecord turns that into its 0.
    wchar_t* copy = qv::TaskMemory::DupWide(qv::Cp932::ToWide(qv::Cp932::FromWide(text)));
    if (!copy) throw std::bad_alloc();
    return copy;
}

} // namespace

std::uint8_t KindToStatus(std::uint32_t kind)
{
    switch (kind) {
    case kSongNoteOff: return 0x80;
    case kSongNoteOn: return 0x90;
    case kSongKeyPressure: return 0xA0;
    case kSongControl: return 0xB0;
    case kSongProgram: return 0xC0;
    case kSongChanPressure: return 0xD0;
    case kSongPitchBend: return 0xE0;
    case kSongSysex: return 0xF0;
    case kSongSysexCont: return 0xF7;
    case kSongMeta: return 0xFF;
    default: return 0;
    }
}

std::uint32_t StatusToKind(std::uint8_t status)
{
    // F0 and F7 are compared before the mask, which would make both 0xF0. For channel messages the
    // mask drops the channel: 0x9F becomes 0x90. FF matches no case, so this is not the inverse of
    // KindToStatus for a meta event.
    if (status == 0xF0) return kSongSysex;
    if (status == 0xF7) return kSongSysexCont;
    switch (status & 0xF0) {
    case 0x80: return kSongNoteOff;
    case 0x90: return kSongNoteOn;
    case 0xA0: return kSongKeyPressure;
    case 0xB0: return kSongControl;
    case 0xC0: return kSongProgram;
    case 0xD0: return kSongChanPressure;
    case 0xE0: return kSongPitchBend;
    default: return kSongInvalid;
    }
}

bool SplitPackedNote(const SongEventRecord& rec, SongEventRecord& note, SongEventRecord& sysex)
{
    if (!IsPackedNote(rec)) return false;
    // The outputs are reset while rec is still being read, so neither may be the same object as
    // rec.
    InitEventRecord(note);
    note.kind = kSongNoteOn;
    note.time = rec.time;
    note.channel = rec.channel;
    note.data1 = rec.data[1];
    note.data2 = rec.data[2];
    note.data3 = rec.data[3];
    note.gate = ReadLe32(rec.data + 4);
    InitEventRecord(sysex);
    sysex.kind = kSongSysex;
    sysex.time = rec.time;
    // IsPackedNote guarantees more than 8 bytes, so the difference is at least 1: 12 bytes leave a
    // system exclusive of 4.
    sysex.dataLength = rec.dataLength - 8;
    sysex.data = rec.data + 8;
    return true;
}

bool IsSeqSpecificMeta(const SongEventRecord& rec)
{
    // The length is tested before the three bytes are read.
    return rec.kind == kSongMeta && rec.data && rec.dataLength >= 3 && rec.data[0] == 0x7F && rec.data[1] == 0x43 &&
           rec.data[2] == 0x00;
}

bool IsMetaOfType(const SongEventRecord& rec, std::uint8_t type)
{
    if (rec.kind != kSongMeta || !rec.data || rec.dataLength < 1 || type >= 0x80 || rec.data[0] != type) return false;
    // The standard lengths count the type byte too: a tempo, 0x51, has 1 + 3 = 4. Types outside
    // the switch pass with any length of at least 1.
    std::uint32_t standard = 0;
    switch (type) {
    case 0x00: standard = 3; break;
    case 0x20: standard = 2; break;
    case 0x2F: standard = 1; break;
    case 0x51: standard = 4; break;
    case 0x54: standard = 6; break;
    case 0x58: standard = 5; break;
    case 0x59: standard = 3; break;
    default: return true;
    }
    return rec.dataLength == standard;
}

CSongEvent::CSongEvent()
{
    InitEventRecord(m_rec);
}

bool CSongEvent::HasTextSlot() const
{
    // Tells whether the first bytes of the block are a string pointer the event owns. A block must
    // therefore hold null or an owned pointer there whenever the kind is kSongText.
    return m_rec.kind == kSongText && m_block && m_rec.dataLength >= sizeof(wchar_t*);
}

void CSongEvent::SetTextSlot(wchar_t* text)
{
    std::memcpy(m_block.get(), &text, sizeof text);
}

const wchar_t* CSongEvent::GetText() const
{
    return HasTextSlot() ? ReadTextPointer(m_block.get()) : nullptr;
}

void CSongEvent::FreeData()
{
    // Needs the kind under which the block was filled. The kind itself stays, so a text item
    // without a block simply has no slot.
    if (HasTextSlot()) qv::TaskMemory::Free(ReadTextPointer(m_block.get()));
    m_block.reset();
    m_rec.data = nullptr;
    m_rec.dataLength = 0;
}

std::unique_ptr<CSongEvent> CSongEvent::WithRecord(const SongEventRecord& rec, int withExtensions) const
{
    std::unique_ptr<CSongEvent> made(new (std::nothrow) CSongEvent);
    if (!made) return nullptr;
    // Everything but the data block, which SetRecord replaces or drops.
    made->m_rec = m_rec;
    // The copied pointer refers to this event's block and must not stay in the new event. The
    // other copied fields matter because SetRecord leaves some alone, such as the time and channel
    // for a text item.
    made->m_rec.data = nullptr;
    made->m_rec.dataLength = 0;
    if (!made->SetRecord(rec, withExtensions)) return nullptr;
    return made;
}

void CSongEvent::SwapContent(CSongEvent& other) noexcept
{
    // Record and block move together, so each data pointer still refers to the block its event
    // owns.
    std::swap(m_rec, other.m_rec);
    m_block.swap(other.m_block);
}

int CSongEvent::AllocData(std::uint32_t size)
{
    FreeData();
    // At least one byte is allocated, so size 0 still gives a non-null data pointer. The zeroing
    // also gives a text item a null slot instead of a stray pointer.
    m_block.reset(new (std::nothrow) std::uint8_t[std::max<std::uint32_t>(size, 1)]());
    if (!m_block) return 0;
    m_rec.data = m_block.get();
    m_rec.dataLength = size;
    return 1;
}

int CSongEvent::SetRecord(const SongEventRecord& rec, int withExtensions)
{
    const bool isText = rec.kind == kSongText;
    // A refused kind returns before anything is touched; the failures further down release the
    // data but leave the kind and time.
    if (!IsShortKind(rec.kind) && !IsDataKind(rec.kind) && !isText) return 0;

    if (IsShortKind(rec.kind)) {
        FreeData();  // a short kind holds no data block
        TakeShortFields(rec);
    } else {
        // A text item needs room for its string pointer; stated bytes need a source.
        if ((rec.dataLength > 0 && !rec.data) || (isText && rec.dataLength < sizeof(wchar_t*))) {
            FreeData();
            return 0;
        }
        // Build the new block before releasing the old one: rec may point into this event.
        std::unique_ptr<std::uint8_t[]> block;
        try {
            block.reset(new std::uint8_t[std::max<std::uint32_t>(rec.dataLength, 1)]());
            if (rec.dataLength > 0) std::memcpy(block.get(), rec.data, rec.dataLength);
            if (isText) {
                // The block still holds the caller's pointer here. Replacing it by a copy keeps
                // the event from ever freeing a string it does not own; if the copy throws, the
                // local block goes as plain bytes.
                wchar_t* text = CopyThroughCodePage(ReadTextPointer(block.get()));
                std::memcpy(block.get(), &text, sizeof text);
            }
        } catch (...) {
            FreeData();
            return 0;
        }
        FreeData();
        m_block = std::move(block);
        m_rec.data = m_block.get();
        m_rec.dataLength = rec.dataLength;
        m_rec.kind = rec.kind;
        // All data kinds leave data1 to data4 and the gate as they were; a text item also keeps
        // the event's time and channel.
        if (!isText) {
            m_rec.time = rec.time;
            m_rec.channel = rec.channel;
        }
    }
    if (withExtensions) TakeExtensions(rec);
    return 1;
}

std::int32_t CSongEvent::PackedDuration() const
{
    return IsPackedNote(m_rec) ? ReadLe32(m_rec.data + 4) : 0;
}

void CSongEvent::Serialize(qv::Archive& ar)
{
    if (ar.IsStoring()) {
        ar << m_rec.time << m_rec.kind << m_rec.channel;
        ar << m_rec.data1 << m_rec.data2 << m_rec.data3 << m_rec.data4;
        ar << m_rec.gate << m_rec.dataLength;
        // For a text item these bytes include the pointer value, which means nothing to the
        // loader; the string itself follows.
        if (m_rec.dataLength > 0) ar.Write(m_rec.data, m_rec.dataLength);
        if (m_rec.kind == kSongText) {
            const wchar_t* text = GetText();
            ar << qv::Cp932::FromWide(text ? text : L"");
        }
        ar << m_rec.ext1;
        ar.Write(m_rec.ext2, sizeof m_rec.ext2);
        ar << m_rec.ext3;
        ar.Write(&m_rec.ext4, sizeof m_rec.ext4);
        return;
    }

    SongEventRecord in;
    InitEventRecord(in);
    ar >> in.time >> in.kind >> in.channel;
    ar >> in.data1 >> in.data2 >> in.data3 >> in.data4;
    ar >> in.gate >> in.dataLength;
    // Checked before the event changes and before memory is requested, so a damaged length can
    // neither cause a huge allocation nor cost the event its old content.
    if (in.dataLength > ar.Remaining()) throw qv::ArchiveException(qv::ArchiveException::EndOfFile);

    // Must precede TakeShortFields: the old kind decides whether the old block owns a string.
    FreeData();
    TakeShortFields(in);
    if (in.dataLength > 0) {
        if (!AllocData(in.dataLength)) throw std::bad_alloc();
        ar.Read(m_block.get(), in.dataLength);
        // The stored string pointer belongs to the storing side: clear it before anything can throw.
        if (HasTextSlot()) SetTextSlot(nullptr);
    }
    if (m_rec.kind == kSongText) {
        qv::ByteString text;
        // The string is read even when the block is too short for a slot, so that the extensions
        // are read from the right place.
        ar >> text;
        if (HasTextSlot()) {
            wchar_t* copy = qv::TaskMemory::DupWide(qv::Cp932::ToWide(text));
            if (!copy) throw std::bad_alloc();
            SetTextSlot(copy);
        }
    }
    ar >> m_rec.ext1;
    ar.Read(m_rec.ext2, sizeof m_rec.ext2);
    ar >> m_rec.ext3;
    ar.Read(&m_rec.ext4, sizeof m_rec.ext4);
}
