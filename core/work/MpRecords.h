// Records, identifiers and result codes of the host-service protocol.
//
// The song host's service object fills and reads these records; the engine reaches them only
// through its host-service facade, which passes every record through unchanged. All fields are
// 32-bit little-endian words in the order given, a 64-bit field being two words, low first; a
// handle or pointer has the pointer width of the build, so a record that holds one is larger
// in a 64-bit build than in a 32-bit one. Size checks always use sizeof of these records.
//
// Texts and data blocks handed out inside a record are qv::TaskMemory and belong to the
// receiver; what a caller passes in stays the caller's.
#pragma once

#include "base/Guid.h"
#include "base/List.h"
#include "base/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// Levels of the event-list services.
inline constexpr int MP_LEVEL_TRACK = 1;
inline constexpr int MP_LEVEL_BLOCK = 2;
inline constexpr int MP_LEVEL_EVENT = 3;

// Flags word values of the track, block and event records.
inline constexpr std::uint32_t MP_FLAG_SOLO = 0x1;      // track
inline constexpr std::uint32_t MP_FLAG_MUTE = 0x2;      // track, block
inline constexpr std::uint32_t MP_FLAG_SELECTED = 0x4;  // block, event; current track
// Request flag of the read services and walks: hand out the track or block name.
inline constexpr std::uint32_t MP_FLAG_WANTNAME = 0x10000000;
// Walk mask bit: only the current track, selected blocks or selected events pass.
inline constexpr std::uint32_t MP_MASK_SELECTEDONLY = 0x80000000;

// Change-mask bits of the set services.
inline constexpr std::uint32_t MP_MASK_TYPE = 0x1;
inline constexpr std::uint32_t MP_MASK_PORT = 0x10;      // track
inline constexpr std::uint32_t MP_MASK_CHANNEL = 0x20;   // track
inline constexpr std::uint32_t MP_MASK_START = 0x10;     // block
inline constexpr std::uint32_t MP_MASK_END = 0x20;       // block
inline constexpr std::uint32_t MP_MASK_KEYSHIFT = 0x80;  // track
inline constexpr std::uint32_t MP_MASK_INDEX = 0x100;    // track
inline constexpr std::uint32_t MP_MASK_NAME = 0x200;
inline constexpr std::uint32_t MP_MASK_SOLO = 0x1000;
inline constexpr std::uint32_t MP_MASK_MUTE = 0x2000;
inline constexpr std::uint32_t MP_MASK_SELECT = 0x8000;

// Event kinds of tagMPEVENT::type, one bit each. The short kinds (up to MP_EVENT_PITCHBEND) keep
// all their content in the record; the others carry a data block (MP_EVENT_TEXT an owned string).
inline constexpr std::uint32_t MP_EVENT_INVALID = 0x1;
inline constexpr std::uint32_t MP_EVENT_NRPN = 0x2;
inline constexpr std::uint32_t MP_EVENT_RPN = 0x4;
inline constexpr std::uint32_t MP_EVENT_BANKPROGRAM = 0x8;  // bank MSB, LSB and program together
inline constexpr std::uint32_t MP_EVENT_HOSTSHORT = 0x10;
inline constexpr std::uint32_t MP_EVENT_NOTEOFF = 0x20;
inline constexpr std::uint32_t MP_EVENT_NOTEON = 0x40;  // with its gate
inline constexpr std::uint32_t MP_EVENT_KEYPRESSURE = 0x80;
inline constexpr std::uint32_t MP_EVENT_CONTROL = 0x100;
inline constexpr std::uint32_t MP_EVENT_PROGRAM = 0x200;
inline constexpr std::uint32_t MP_EVENT_CHANPRESSURE = 0x400;
inline constexpr std::uint32_t MP_EVENT_PITCHBEND = 0x800;
inline constexpr std::uint32_t MP_EVENT_SYSEX = 0x10000;      // the bytes after F0
inline constexpr std::uint32_t MP_EVENT_SYSEXCONT = 0x20000;  // the bytes after F7
inline constexpr std::uint32_t MP_EVENT_HOSTDATA = 0x40000;
inline constexpr std::uint32_t MP_EVENT_HOSTVAR = 0x80000;
inline constexpr std::uint32_t MP_EVENT_META = 0x100000;  // the meta type byte, then its data
inline constexpr std::uint32_t MP_EVENT_TEXT = 0x200000;  // MPEVENT_TEXT

// Host result codes beside the common ones of qv::hr.
inline constexpr qv::HResult MP_S_UNLOCKED = 0x00041206;
inline constexpr qv::HResult MP_E_TIMEFORMAT = static_cast<qv::HResult>(0x80041100u);
inline constexpr qv::HResult MP_E_TIMECONVERT = static_cast<qv::HResult>(0x80041101u);
inline constexpr qv::HResult MP_E_FORMATOPTION = static_cast<qv::HResult>(0x80041103u);
inline constexpr qv::HResult MP_E_POSITION = static_cast<qv::HResult>(0x80041200u);
inline constexpr qv::HResult MP_E_PORTKIND = static_cast<qv::HResult>(0x80041205u);

// Unit of a time value.
enum _MPTIME_FORMAT : std::uint32_t {
    MPTF_REALTIME = 1,  // 100-ns units since the start of the song, through the tempo list
    MPTF_TICKS = 2,     // host ticks, 960 per quarter note
    MPTF_OTHER = 4,     // defined but never converted
};

// The position triple: one opaque handle per level, null for none.
struct _MPPOSITION {
    qv::Position track;
    qv::Position block;
    qv::Position event;
};

// Variant part of an event of a short kind (2 ... 2048).
struct MPEVENT_SHORT {
    std::int32_t gate;  // duration in ticks of a note-on
    std::uint8_t data1;
    std::uint8_t data2;
    std::uint8_t data3;
    std::uint8_t data4;
    std::uint32_t reserved[4];
};

// Variant part of an event of a data kind (0x10000 ... 0x100000).
struct MPEVENT_DATA {
    std::uint32_t length;  // byte count
    std::uint8_t* data;    // a meta event starts with its type byte; sysex holds the bytes after F0
    std::uint32_t reserved[4];
};

// Variant part of a host text item (kind 0x200000).
struct MPEVENT_TEXT {
    wchar_t* text;  // task memory
    std::uint32_t reserved;
    std::int64_t start;
    std::int64_t end;
};

inline constexpr std::size_t kMpEventVariantSize =
    sizeof(MPEVENT_DATA) > sizeof(MPEVENT_TEXT) ? sizeof(MPEVENT_DATA) : sizeof(MPEVENT_TEXT);

// One event.
struct tagMPEVENT {
    std::uint32_t type;     // one kind bit
    std::uint32_t flags;    // MP_FLAG_SELECTED
    std::uint32_t control;  // non-zero on insert/change: the extension fields take new values
    std::uint32_t reserved1;
    std::uint32_t channel;  // 0-15
    std::uint32_t reserved2;
    std::int64_t time;  // ticks relative to the start of the event's block
    _MPTIME_FORMAT timeFormat;
    std::uint32_t reserved3;
    union {
        std::uint8_t variant[kMpEventVariantSize];  // first, so that {} clears all of it
        MPEVENT_SHORT shortMsg;
        MPEVENT_DATA dataBlock;
        MPEVENT_TEXT textItem;
    };
};

// One track.
struct _MPTRACKINFO {
    std::uint32_t type;     // 2 MIDI track, 4 other track
    std::uint32_t flags;    // MP_FLAG_SOLO, MP_FLAG_MUTE, MP_FLAG_SELECTED (current track)
    std::uint32_t control;  // written 0, not read
    std::uint32_t port;     // port id: key in the document's output port map
    std::uint32_t channel;
    std::uint32_t reserved;
    std::int32_t keyShift;  // the track's fifth integer, its key shift in semitones
    std::uint32_t index;    // index in the document; 0 is the conductor track
    wchar_t* name;          // task memory when MP_FLAG_WANTNAME was asked, else null
};

// One block.
struct _MPBLOCKINFO {
    std::uint32_t type;     // 2 ordinary block, 4 reference block
    std::uint32_t flags;    // MP_FLAG_MUTE, MP_FLAG_SELECTED
    std::uint32_t control;  // written 0, not read
    std::uint32_t reserved;
    std::int64_t start;  // absolute ticks
    std::int64_t end;
    _MPTIME_FORMAT timeFormat;
    qv::Position refTrack;  // track of the referenced block of a reference block, else null
    qv::Position refBlock;
    wchar_t* name;
};

// One buffer for the read services and walks of every level (the engine clears it before
// each call and reads the record of the level it asked for).
union MpInfoBuffer {
    std::uint8_t bytes[sizeof(tagMPEVENT) > sizeof(_MPBLOCKINFO) ? sizeof(tagMPEVENT)
                                                                   : sizeof(_MPBLOCKINFO)];
    _MPTRACKINFO track;
    _MPBLOCKINFO block;
    tagMPEVENT event;
};

// One MIDI port of a port list.
struct _MPPORTINFO {
    std::uint32_t portId;  // the port's key in its map
    qv::Guid driverId;
    wchar_t* name;  // task memory
};

// A port list: the receiver frees every name and then the array.
struct _MPPORTLIST {
    std::uint32_t count;
    _MPPORTINFO* ports;  // task memory
};

// Song-information records, selected by a GUID of the table below.
struct _MPTEMPOINFO {
    std::int64_t time;  // ticks
    std::uint32_t tempo;  // beats per minute, whole number
    std::uint32_t reserved;
};

struct _MPMETERINFO {
    std::uint32_t measure;  // from 1
    std::uint32_t numerator;
    std::uint32_t denominator;  // power of two: 2 = quarter note
};

struct _MPKEYINFO {
    std::uint32_t measure;
    std::uint32_t key;    // signed sharps-or-flats byte given as 0-255
    std::uint32_t major;  // 1 major, 0 minor
};

struct _MPTIMERANGE {
    std::int64_t start;
    std::int64_t end;
    _MPTIME_FORMAT timeFormat;
    std::uint32_t reserved;
};

struct _MPTIMEINFO {
    std::int64_t time;
    _MPTIME_FORMAT timeFormat;
    std::uint32_t reserved;
};

struct _MPCHANNELINFO {
    std::uint32_t portId;   // input
    std::uint32_t channel;  // input, 0-15
    qv::Guid map;           // output: the tone-generator map of the channel
};

struct _MPUNDOGROUP {
    std::uint32_t open;  // non-zero opens an undo group, 0 closes it
    const wchar_t* name;  // may be null
};

// Entries of the GUID table.
enum MpGuidEntry : int {
    MPGUID_INFO_TEMPO = 0,
    MPGUID_INFO_METER = 1,
    MPGUID_INFO_KEY = 2,
    MPGUID_INFO_TIMERANGE = 3,
    MPGUID_INFO_CURRENTTIME = 4,
    MPGUID_INFO_STATUS = 5,
    MPGUID_INFO_RECORD72 = 6,
    MPGUID_NOTICE_SONGDATA = 7,
    MPGUID_NOTICE_KEY = 8,
    MPGUID_NOTICE_METER = 9,
    MPGUID_NOTICE_TEMPO = 10,
    MPGUID_NOTICE_PORTMAPS = 11,
    MPGUID_UNUSED12 = 12,
    MPGUID_UNUSED13 = 13,
    MPGUID_UNUSED14 = 14,
    MPGUID_UNUSED15 = 15,
    MPGUID_UNUSED16 = 16,
    MPGUID_NOTICE_UNDO = 17,
    MPGUID_NOTICE_SELECTION = 18,
    MPGUID_NOTICE_BLOCKEND = 19,
    MPGUID_UNUSED20 = 20,
    MPGUID_INFO_STATUS21 = 21,
    MPGUID_INFO_STATUS22 = 22,
    MPGUID_INFO_STATUS23 = 23,
    MPGUID_INFO_PLAYCLEAR = 24,
    MPGUID_INFO_CHANNEL = 25,
    MPGUID_INFO_REFUSED26 = 26,
    MPGUID_INFO_READ27 = 27,
    MPGUID_INFO_READ28 = 28,
    MPGUID_INFO_STATUS29 = 29,
    MPGUID_INFO_RECORD30 = 30,
    MPGUID_INFO_UNDOGROUP = 31,
    MPGUID_COUNT = 32,
};

namespace mpdetail {
inline constexpr qv::Guid MakeMpGuid(std::uint32_t d1, std::uint16_t d2, std::uint16_t d3,
                                     std::array<std::uint8_t, 8> d4)
{
    return qv::Guid{d1, d2, d3, d4};
}
inline constexpr std::array<std::uint8_t, 8> kTail1{0xBC, 0xB5, 0x44, 0x82, 0xA5, 0xB5, 0x24, 0x0A};
inline constexpr std::array<std::uint8_t, 8> kTail2{0xBB, 0x24, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4};
inline constexpr std::array<std::uint8_t, 8> kTail3{0x92, 0xD4, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4};
} // namespace mpdetail

// The table of the 32 kind and notice identifiers, in table order.
inline constexpr std::array<qv::Guid, MPGUID_COUNT> kMpGuidTable{{
    mpdetail::MakeMpGuid(0x9DD48DD0, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD1, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD2, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD5, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD6, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD7, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DD8, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE0, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE3, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE4, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE5, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE6, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE7, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE8, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DE9, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DEA, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DEB, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DEC, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0x9DD48DEE, 0x9F3F, 0x4E80, mpdetail::kTail1),
    mpdetail::MakeMpGuid(0xD9AB8261, 0x755A, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0xFF3E2F61, 0x6BD1, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0x9F896321, 0x6BED, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0x9F896322, 0x6BED, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0x210C1F41, 0x8071, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0x5CF98221, 0xB26E, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0x74754761, 0xB2B7, 0x11D5, mpdetail::kTail2),
    mpdetail::MakeMpGuid(0xC2188B21, 0xC46F, 0x11D5, mpdetail::kTail3),
    mpdetail::MakeMpGuid(0xF22745E1, 0xC49C, 0x11D5, mpdetail::kTail3),
    mpdetail::MakeMpGuid(0x24064801, 0xC573, 0x11D5, mpdetail::kTail3),
    mpdetail::MakeMpGuid(0x24064802, 0xC573, 0x11D5, mpdetail::kTail3),
    mpdetail::MakeMpGuid(0xEF742C81, 0xEFCD, 0x11D5, mpdetail::kTail3),
    mpdetail::MakeMpGuid(0xA6AF6AA1, 0x0396, 0x11D6, mpdetail::kTail3),
}};

inline const qv::Guid& MpGuid(MpGuidEntry entry) { return kMpGuidTable[static_cast<std::size_t>(entry)]; }

// Index of the identifier in the table, -1 when it is not there.
int MpGuidIndex(const qv::Guid& id);

// What the variant part of an event of that kind holds.
enum class MpVariantKind { None, Short, Data, Text };
MpVariantKind MpEventVariantKind(std::uint32_t type);

// Sets every byte of a record to 0 (padding included).
template <class Record>
inline void MpClear(Record& record)
{
    std::memset(static_cast<void*>(&record), 0, sizeof record);
}

// Frees the task-memory block of a data or text event and clears the pointer; other kinds
// are left as they are.
void MpFreeEventData(tagMPEVENT& event);

// Sizes of the build: a record with a handle or pointer grows with the pointer width.
static_assert(sizeof(_MPPOSITION) == 3 * sizeof(void*));
static_assert(sizeof(tagMPEVENT) == (sizeof(void*) == 4 ? 64 : 72));
static_assert(sizeof(_MPTRACKINFO) == 32 + sizeof(void*));
static_assert(sizeof(_MPBLOCKINFO) == (sizeof(void*) == 4 ? 48 : 64));
static_assert(sizeof(_MPPORTINFO) == (sizeof(void*) == 4 ? 24 : 32));
static_assert(sizeof(_MPPORTLIST) == 2 * sizeof(void*));
static_assert(sizeof(_MPTEMPOINFO) == 16 && sizeof(_MPMETERINFO) == 12 && sizeof(_MPKEYINFO) == 12);
static_assert(sizeof(_MPTIMERANGE) == 24 && sizeof(_MPTIMEINFO) == 16 && sizeof(_MPCHANNELINFO) == 24);
static_assert(sizeof(_MPUNDOGROUP) == 2 * sizeof(void*));
static_assert(sizeof(qv::Guid) == 16);
