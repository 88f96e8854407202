/*
 * Exercises a song event through its public interface: taking records of each sort, refusing bad
 * ones, splitting packed notes, recognising metas, owning strings, and storing and loading.
 * Record, DataRecord and TextRecord build the input; the latter two borrow the caller's memory, so
 * the tests can tell a copy from a shared pointer. Store and Load run Serialize over a byte
 * vector, and the last test cuts and alters such a vector to reach the failure paths.
 */
#include "host/CSongEvent.h"

#include "base/Archive.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts from InitEventRecord, so a field a test does not set holds a new event's value, ext1 = -1
// among them.
SongEventRecord Record(std::uint32_t kind, std::int32_t time = 0, std::uint32_t ch = 0)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = time;
    rec.channel = ch;
    return rec;
}

SongEventRecord DataRecord(std::uint32_t kind, std::vector<std::uint8_t>& bytes, std::int32_t time = 0)
{
    SongEventRecord rec = Record(kind, time);
    rec.dataLength = static_cast<std::uint32_t>(bytes.size());
    // The record only points at the vector's bytes: the vector must outlive it and must not be
    // resized while it is in use.
    rec.data = bytes.data();
    return rec;
}

// A text item record over item, whose string is text.
SongEventRecord TextRecord(MPEVENT_TEXT& item, std::wstring& text)
{
    item = MPEVENT_TEXT{};
    item.text = text.data();
    // A negative start and an end above 32 bits (123456789012 is more than 4294967295) would show
    // a lost sign or upper half.
    item.start = -5;
    item.end = 123456789012LL;
    // Time 77 and channel 3 are there to be ignored: SetRecord keeps the event's own time and
    // channel for a text item.
    SongEventRecord rec = Record(kSongText, 77, 3);
    rec.dataLength = sizeof item;
    // SetRecord takes the string pointer from the first bytes of the data, so this relies on text
    // lying at the start of the item.
    rec.data = reinterpret_cast<std::uint8_t*>(&item);
    return rec;
}

// Copies the item out of the event's bytes, which must be at least sizeof(MPEVENT_TEXT) long. The
// text pointer in the copy still belongs to the event.
MPEVENT_TEXT ItemOf(const CSongEvent& ev)
{
    MPEVENT_TEXT item;
    std::memcpy(&item, ev.GetData(), sizeof item);
    return item;
}

std::vector<std::uint8_t> Store(CSongEvent& ev)
{
    std::vector<std::uint8_t> buf;
    qv::Archive ar(qv::Archive::Store, buf);
    ev.Serialize(ar);
    return buf;
}

// Takes the bytes by value, so a temporary from Store or a const cut can be passed and the
// caller's vector stays as it is.
void Load(CSongEvent& ev, std::vector<std::uint8_t> buf)
{
    qv::Archive ar(qv::Archive::Load, buf);
    ev.Serialize(ar);
}

} // namespace

// The default constructor goes through InitEventRecord: kind 1, ext1 = -1, no data. The duration
// is 0 because the kind is neither a note-on nor host-variable data.
TEST(CSongEvent, NewEventHoldsTheValuesOfANewRecord)
{
    CSongEvent ev;
    const SongEventRecord& r = ev.GetRecord();
    EXPECT_STREQ(ev.GetRuntimeClassName(), "CSongEvent");
    EXPECT_EQ(r.kind, kSongInvalid);
    EXPECT_EQ(r.time, 0);
    EXPECT_EQ(r.channel, 0u);
    EXPECT_EQ(r.ext1, -1);
    EXPECT_EQ(r.ext3, 0);
    EXPECT_EQ(r.ext4, 0u);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.dataLength, 0u);
    EXPECT_EQ(ev.GetDuration(), 0);
}

// One event goes from note to system exclusive and back, which shows the fields each sort of
// record replaces and those it leaves.
TEST(CSongEvent, SetRecordOfADataKindKeepsTheShortFieldsAndTheExtensionsUnlessAsked)
{
    CSongEvent ev;
    // The short fields get distinct non-zero values, so that clearing or overwriting one by the
    // system exclusive would be noticed.
    SongEventRecord note = Record(kSongNoteOn, 480, 2);
    note.data1 = 60;
    note.data2 = 100;
    note.data3 = 64;
    note.data4 = 9;
    note.gate = 240;
    ASSERT_EQ(ev.SetRecord(note, 0), 1);
    EXPECT_EQ(ev.GetDuration(), 240);

    std::vector<std::uint8_t> bytes{0x43, 0x10, 0x4C, 0xF7};
    SongEventRecord sysex = DataRecord(kSongSysex, bytes, 960);
    sysex.channel = 5;
    // data1 and gate differ from the note's 60 and 240; SetRecord must not take them for a data
    // kind, while time 960 and channel 5 are taken.
    sysex.data1 = 1;
    sysex.gate = 7;
    sysex.ext1 = 42;
    sysex.ext4 = 0x1122334455667788ULL;
    ASSERT_EQ(ev.SetRecord(sysex, 0), 1);
    const SongEventRecord& r = ev.GetRecord();
    EXPECT_EQ(r.time, 960);
    EXPECT_EQ(r.kind, kSongSysex);
    EXPECT_EQ(r.channel, 5u);
    EXPECT_EQ(std::vector<std::uint8_t>(r.data, r.data + r.dataLength), bytes);
    EXPECT_NE(r.data, bytes.data());  // a copy of its own
    EXPECT_EQ(r.data1, 60);
    EXPECT_EQ(r.data2, 100);
    EXPECT_EQ(r.data3, 64);
    EXPECT_EQ(r.data4, 9);
    EXPECT_EQ(r.gate, 240);
    // The record carried 42, but withExtensions was 0, so the new event's -1 stays.
    EXPECT_EQ(r.ext1, -1);
    // The gate field still holds 240, yet GetDuration reports it only for a note-on.
    EXPECT_EQ(ev.GetDuration(), 0);

    // The same record again, this time with its extensions.
    ASSERT_EQ(ev.SetRecord(sysex, 1), 1);
    EXPECT_EQ(ev.GetRecord().ext1, 42);
    EXPECT_EQ(ev.GetRecord().ext4, 0x1122334455667788ULL);

    // Back to a short kind: the block goes, the short fields are the record's.
    ASSERT_EQ(ev.SetRecord(note, 0), 1);
    EXPECT_EQ(ev.GetData(), nullptr);
    EXPECT_EQ(ev.GetDataLength(), 0u);
    EXPECT_EQ(ev.GetRecord().data4, 9);
}

// The kind must be exactly one bit of the table, whatever data come with it.
TEST(CSongEvent, SetRecordRefusesKindsOutsideTheTable)
{
    std::vector<std::uint8_t> bytes{1, 2, 3};
    // 0 has no bit; 3, 5, 17 and 0x10001 have several; 0x1000 and 0x8000 lie in the gap between
    // the short and the data kinds, and 0x400000 lies above the table.
    for (std::uint32_t kind : {0u, 3u, 5u, 6u, 7u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 17u, 0x1000u, 0x8000u,
                               0x400000u, 0x10001u}) {
        CSongEvent ev;
        SongEventRecord rec = DataRecord(kind, bytes, 5);
        EXPECT_EQ(ev.SetRecord(rec, 1), 0) << kind;
        // The kind test comes first in SetRecord, so the event still has the kind it was made
        // with.
        EXPECT_EQ(ev.GetKind(), kSongInvalid) << kind;
        EXPECT_EQ(ev.GetData(), nullptr) << kind;
    }
    // kSongText is left out: three bytes cannot hold a string pointer, so it would be refused for
    // its length, not for its kind.
    for (std::uint32_t kind : {1u, 2u, 4u, 8u, 16u, 32u, 64u, 2048u, 0x10000u, 0x20000u, 0x40000u, 0x80000u,
                               0x100000u}) {
        CSongEvent ev;
        SongEventRecord rec = DataRecord(kind, bytes, 5);
        EXPECT_EQ(ev.SetRecord(rec, 1), 1) << kind;
        EXPECT_EQ(ev.GetKind(), kind);
    }
}

// Each refusal must come before the bytes are read, since there is no source or too little of it.
TEST(CSongEvent, SetRecordRefusesDataItMustNotRead)
{
    CSongEvent ev;
    SongEventRecord noSource = Record(kSongMeta);
    // A stated length of 4 with a null pointer; copying would read from null.
    noSource.dataLength = 4;
    EXPECT_EQ(ev.SetRecord(noSource, 1), 0);
    EXPECT_EQ(ev.GetData(), nullptr);

    // One byte less than a pointer, 7 where pointers take 8, so reading the string pointer would
    // run past the end.
    std::vector<std::uint8_t> shortItem(sizeof(wchar_t*) - 1);
    SongEventRecord text = DataRecord(kSongText, shortItem);
    EXPECT_EQ(ev.SetRecord(text, 1), 0);
    EXPECT_EQ(ev.GetData(), nullptr);

    // A short kind never takes over a data pointer.
    std::vector<std::uint8_t> bytes{1, 2};
    // The record does carry data, but SetRecord copies only the short fields for this kind.
    SongEventRecord cc = DataRecord(kSongControl, bytes);
    ASSERT_EQ(ev.SetRecord(cc, 1), 1);
    EXPECT_EQ(ev.GetData(), nullptr);
    EXPECT_EQ(ev.GetDataLength(), 0u);
}

TEST(CSongEvent, KindsAndStatusBytes)
{
    const struct {
        std::uint32_t kind;
        std::uint8_t status;
    } pairs[] = {{kSongNoteOff, 0x80}, {kSongNoteOn, 0x90}, {kSongKeyPressure, 0xA0}, {kSongControl, 0xB0},
                 {kSongProgram, 0xC0}, {kSongChanPressure, 0xD0}, {kSongPitchBend, 0xE0}, {kSongSysex, 0xF0},
                 {kSongSysexCont, 0xF7}, {kSongMeta, 0xFF}};
    for (const auto& p : pairs) {
        EXPECT_EQ(KindToStatus(p.kind), p.status) << p.kind;
        // A meta event is the one pair that does not map back: its kind gives FF, while FF gives
        // kSongInvalid.
        EXPECT_EQ(StatusToKind(p.status), p.kind == kSongMeta ? kSongInvalid : p.kind) << p.kind;
    }
    // These kinds have no MIDI status of their own; 3 is two kinds at once and falls to the
    // default as well.
    for (std::uint32_t kind : std::initializer_list<std::uint32_t>{kSongInvalid, kSongNrpn, kSongRpn, kSongBankProgram, kSongHostShort, kSongHostData,
                               kSongHostVar, kSongText, 3u})
        EXPECT_EQ(KindToStatus(kind), 0) << kind;
    // The low four bits are the channel and do not change the kind: 0x9F is a note-on on channel
    // 15, counted from 0.
    EXPECT_EQ(StatusToKind(0x9F), kSongNoteOn);
    EXPECT_EQ(StatusToKind(0x8A), kSongNoteOff);
    // Below 0x80 the masked value matches no case; F1, F8, FE and FF all mask to 0xF0, which
    // matches none either.
    for (std::uint8_t status : {0x00, 0x45, 0x7F, 0xF1, 0xF8, 0xFE, 0xFF})
        EXPECT_EQ(StatusToKind(status), kSongInvalid) << int(status);
}

TEST(CSongEvent, PackedNoteSplitsIntoItsSysexAndItsNote)
{
    // marker, note 64, velocity 90, release 40, gate 0x01E0 = 480, then sysex 43 10 4C F7
    std::vector<std::uint8_t> packed{0, 64, 90, 40, 0xE0, 0x01, 0, 0, 0x43, 0x10, 0x4C, 0xF7};
    // The bytes go through an event first, so both the duration and the split work on the event's
    // own copy.
    CSongEvent ev;
    SongEventRecord rec = DataRecord(kSongHostVar, packed, 1920);
    rec.channel = 5;
    ASSERT_EQ(ev.SetRecord(rec, 0), 1);
    ASSERT_TRUE(IsPackedNote(ev.GetRecord()));
    // The 480 comes from bytes 4 to 7 of the data; the record's gate field is still 0.
    EXPECT_EQ(ev.GetDuration(), 480);

    SongEventRecord note, sysex;
    // sysex.data points into the event's block, so ev must not change until the last comparison
    // with it.
    ASSERT_TRUE(SplitPackedNote(ev.GetRecord(), note, sysex));
    EXPECT_EQ(note.kind, kSongNoteOn);
    EXPECT_EQ(note.time, 1920);
    EXPECT_EQ(note.channel, 5u);
    EXPECT_EQ(note.data1, 64);
    EXPECT_EQ(note.data2, 90);
    EXPECT_EQ(note.data3, 40);
    EXPECT_EQ(note.gate, 480);
    EXPECT_EQ(note.data, nullptr);
    EXPECT_EQ(sysex.kind, kSongSysex);
    EXPECT_EQ(sysex.time, 1920);
    // 12 bytes less the 8 in front leave the last four.
    EXPECT_EQ(std::vector<std::uint8_t>(sysex.data, sysex.data + sysex.dataLength),
              (std::vector<std::uint8_t>{0x43, 0x10, 0x4C, 0xF7}));

    // Not packed: exactly 8 bytes, a non-zero marker, another kind.
    std::vector<std::uint8_t> eight(packed.begin(), packed.begin() + 8);
    std::vector<std::uint8_t> marked = packed;
    marked[0] = 1;
    for (SongEventRecord other :
         {DataRecord(kSongHostVar, eight), DataRecord(kSongHostVar, marked), DataRecord(kSongHostData, packed)}) {
        EXPECT_FALSE(IsPackedNote(other));
        EXPECT_FALSE(SplitPackedNote(other, note, sysex));
    }
}

// Each row gives a record, the type asked for and the expected answer of both recognisers, so that
// near misses stand next to their matches.
TEST(CSongEvent, MetaRecognisers)
{
    const struct {
        std::uint32_t kind;
        std::vector<std::uint8_t> data;
        std::uint8_t type;
        bool ofType;
        bool seqSpecific;
    } cases[] = {
        {kSongMeta, {0x51, 7, 0xA1, 0x20}, 0x51, true, false},
        {kSongMeta, {0x51, 7, 0xA1}, 0x51, false, false},          // wrong length for a tempo
        {kSongMeta, {0x58, 4, 2, 24, 8}, 0x58, true, false},
        {kSongMeta, {0x59, 0xFD, 0}, 0x59, true, false},
        {kSongMeta, {0x2F}, 0x2F, true, false},
        {kSongMeta, {0x03, 'a', 'b', 'c'}, 0x03, true, false},     // any length for a text
        {kSongMeta, {0x7F, 0x43, 0x00, 1}, 0x7F, true, true},
        {kSongMeta, {0x7F, 0x43, 0x01}, 0x7F, true, false},
        {kSongMeta, {0x7F, 0x43}, 0x7F, true, false},
        {kSongMeta, {0x80}, 0x80, false, false},                   // no such meta type
        {kSongSysex, {0x7F, 0x43, 0x00}, 0x7F, false, false},
        {kSongMeta | kSongSysex, {0x51, 7, 0xA1, 0x20}, 0x51, false, false},
    };
    for (const auto& c : cases) {
        // The table is const and a record's data pointer is not, so each row works on a copy.
        std::vector<std::uint8_t> bytes = c.data;
        SongEventRecord rec = DataRecord(c.kind, bytes);
        // A tempo passes with 4 bytes, type byte included, and fails with 3. The row with two kind
        // bits fails because the kind is compared as a whole, not tested by bit.
        EXPECT_EQ(IsMetaOfType(rec, c.type), c.ofType) << int(c.type) << " " << bytes.size();
        // Needs all three bytes 7F 43 00: the row with only 7F 43 is still a meta of type 7F but
        // not sequencer-specific in this sense.
        EXPECT_EQ(IsSeqSpecificMeta(rec), c.seqSpecific) << int(c.type) << " " << bytes.size();
    }
    // Without data there is no type byte to look at, even though the kind fits.
    SongEventRecord noData = Record(kSongMeta);
    EXPECT_FALSE(IsMetaOfType(noData, 0x2F));
}

// Follows one event through several replacements of its block, because each must release the old
// string exactly once and never the caller's.
TEST(CSongEvent, TextItemOwnsACopyOfItsStringAndKeepsItsTimeAndChannel)
{
    std::wstring text = L"Intro \u30A2";  // a character with a CP932 form
    MPEVENT_TEXT item;
    SongEventRecord rec = TextRecord(item, text);
    // The truncation test below depends on this size: its cut at 30 bytes has to fall inside the
    // item.
    EXPECT_EQ(sizeof item, 32u);

    CSongEvent ev;
    // Gives the event time 10 and channel 4 beforehand; the text record's 77 and 3 must not
    // replace them.
    ASSERT_EQ(ev.SetRecord(Record(kSongControl, 10, 4), 0), 1);
    ASSERT_EQ(ev.SetRecord(rec, 0), 1);
    EXPECT_EQ(ev.GetKind(), kSongText);
    EXPECT_EQ(ev.GetTime(), 10);
    EXPECT_EQ(ev.GetRecord().channel, 4u);
    ASSERT_NE(ev.GetText(), nullptr);
    // A different address shows that the event holds its own copy; the caller's string stays the
    // caller's.
    EXPECT_NE(ev.GetText(), text.data());
    EXPECT_EQ(std::wstring(ev.GetText()), text);
    EXPECT_EQ(ItemOf(ev).start, -5);
    EXPECT_EQ(ItemOf(ev).end, 123456789012LL);

    // Replacing the item by itself and by other kinds frees each string once.
    SongEventRecord own = ev.GetRecord();
    ASSERT_EQ(ev.SetRecord(own, 0), 1);
    EXPECT_EQ(std::wstring(ev.GetText()), text);
    std::vector<std::uint8_t> bytes{1, 2, 3};
    ASSERT_EQ(ev.SetRecord(DataRecord(kSongSysex, bytes), 0), 1);
    EXPECT_EQ(ev.GetText(), nullptr);
    ASSERT_EQ(ev.SetRecord(rec, 0), 1);
    // AllocData keeps the kind, so this is still a text item; its zeroed slot makes GetText return
    // null.
    ASSERT_EQ(ev.AllocData(sizeof item), 1);
    EXPECT_EQ(ev.GetText(), nullptr);
    // Leaves a string in the event, so the destructor has one to release too.
    ASSERT_EQ(ev.SetRecord(rec, 0), 1);
}

// Stores and loads a text item, a system exclusive and a note, which cover an owned string, a
// plain block and no block.
TEST(CSongEvent, StoredAndLoadedEventsKeepEveryField)
{
    std::wstring text = L"Verse 1";
    MPEVENT_TEXT item;
    CSongEvent textEv;
    SongEventRecord rec = TextRecord(item, text);
    rec.ext1 = 3;
    // The last of the five ext2 bytes, so a copy that stops short would be noticed.
    rec.ext2[4] = 0xAB;
    rec.ext3 = -9;
    rec.ext4 = 0x0102030405060708ULL;
    ASSERT_EQ(textEv.SetRecord(rec, 1), 1);

    std::vector<std::uint8_t> bytes{0x43, 0x10, 0x4C, 0xF7};
    CSongEvent sysex;
    // The negative time checks that the sign survives the archive.
    ASSERT_EQ(sysex.SetRecord(DataRecord(kSongSysex, bytes, -20), 1), 1);
    CSongEvent note;
    SongEventRecord n = Record(kSongNoteOn, 480, 9);
    n.data1 = 36;
    n.data2 = 127;
    n.data3 = 1;
    n.data4 = 2;
    n.gate = 60;
    ASSERT_EQ(note.SetRecord(n, 1), 1);

    for (CSongEvent* ev : {&textEv, &sysex, &note}) {
        CSongEvent loaded;
        // The target already owns a block, which Serialize must release; for the note no block may
        // remain.
        ASSERT_EQ(loaded.SetRecord(DataRecord(kSongMeta, bytes), 0), 1);  // replaced by the load
        Load(loaded, Store(*ev));
        const SongEventRecord& a = ev->GetRecord();
        const SongEventRecord& b = loaded.GetRecord();
        EXPECT_EQ(b.time, a.time);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.channel, a.channel);
        EXPECT_EQ(b.data1, a.data1);
        EXPECT_EQ(b.data4, a.data4);
        EXPECT_EQ(b.gate, a.gate);
        EXPECT_EQ(b.dataLength, a.dataLength);
        EXPECT_EQ(b.ext1, a.ext1);
        EXPECT_EQ(std::memcmp(b.ext2, a.ext2, sizeof a.ext2), 0);
        EXPECT_EQ(b.ext3, a.ext3);
        EXPECT_EQ(b.ext4, a.ext4);
        // The bytes of a text item cannot be compared like this, since each event has its own
        // string pointer in them.
        if (a.kind == kSongSysex) {
            EXPECT_EQ(std::memcmp(b.data, a.data, a.dataLength), 0);
        }
    }
    CSongEvent loaded;
    Load(loaded, Store(textEv));
    ASSERT_NE(loaded.GetText(), nullptr);
    // A load must put in a new string; the pointer stored with the item belongs to textEv.
    EXPECT_NE(loaded.GetText(), textEv.GetText());
    EXPECT_EQ(std::wstring(loaded.GetText()), text);
    // The rest of the item comes back from the raw bytes, only the pointer being replaced.
    EXPECT_EQ(ItemOf(loaded).end, 123456789012LL);
}

// Each input ends too early at a different step of loading, and all must give the same exception
// cause.
TEST(CSongEvent, TruncatedArchivesRaiseEndOfFile)
{
    std::wstring text = L"Chorus";
    MPEVENT_TEXT item;
    CSongEvent textEv;
    ASSERT_EQ(textEv.SetRecord(TextRecord(item, text), 1), 1);
    // Layout: 24 bytes of fixed fields, the 32-byte item, the string, then 21 bytes of extensions
    // (4 + 5 + 4 + 8).
    const std::vector<std::uint8_t> full = Store(textEv);

    // Cut inside extension 4, inside the string (the 21 bytes of extensions follow it),
    // inside the data bytes, and a data length larger than what follows.
    std::vector<std::vector<std::uint8_t>> cuts{
        std::vector<std::uint8_t>(full.begin(), full.end() - 3),
        std::vector<std::uint8_t>(full.begin(), full.end() - 24),
        std::vector<std::uint8_t>(full.begin(), full.begin() + 30),
    };
    std::vector<std::uint8_t> huge = full;
    // Time, kind and channel take 12 bytes, the four data bytes 4 and the gate 4, so the length
    // starts at offset 20. FFFFFFFF exceeds what remains and is refused before any allocation.
    huge[20] = huge[21] = huge[22] = huge[23] = 0xFF;  // the data length
    cuts.push_back(huge);
    for (const auto& cut : cuts) {
        // Made anew for each cut, so its destructor runs on whatever the interrupted load left
        // behind.
        CSongEvent ev;
        try {
            Load(ev, cut);
            // Reached only when the load did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception for " << cut.size() << " bytes";
        } catch (const qv::ArchiveException& e) {
            EXPECT_EQ(e.GetCause(), qv::ArchiveException::EndOfFile);
        }
    }  // each event frees what it loaded so far, and no pointer of the storing side
}
