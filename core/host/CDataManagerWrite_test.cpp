/*
 * Checks the bytes that CDataManager::WriteSong makes of a song, by comparing them with bytes put
 * together separately through SmfBytes and TrackBytes. The songs are either built in memory with
 * HostSongBuilder or, in the two round-trip tests, read first with ReadSong through the manager
 * that then writes them. The Write helpers run the call, check the failure contract and take over
 * the returned buffer. A built song needs SetSongKind before it is written: kind 1 gives format 0,
 * kind 2 format 1, kind 3 format 0 followed by two XF chunks, and kind 0 makes the write fail.
 * Expected times are absolute ticks at division 960.
 */
#include "host/CDataManager.h"

#include "host/CBlock.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "testing/SmfBytes.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <tuple>
#include <vector>

using qvtest::Bytes;
using qvtest::HostSongBuilder;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

namespace {

// The bytes WriteSong gives for the document (empty when it fails).
Bytes Write(CQuorvelDoc& doc, const CQVConvPrm& request, int* result = nullptr, CDataManager* mgr = nullptr)
{
    // Without a manager passed in, each call writes through a fresh one, so nothing a manager
    // remembers can carry over from one Write to the next. The round-trip tests pass the manager
    // that did the reading instead.
    CDataManager own(&doc);
    // Both outputs start with values that a successful or failed call has to replace; starting
    // from null and 0 would let a WriteSong that leaves them untouched on failure pass the checks
    // below.
    std::uint8_t* buffer = reinterpret_cast<std::uint8_t*>(1);
    std::size_t length = 99;
    const int r = (mgr ? *mgr : own).WriteSong(buffer, length, request);
    if (result) *result = r;
    // A result of 0 means failure, and then the buffer has to be null and the length 0, so there
    // is nothing to free on this path.
    if (!r) {
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(length, 0u);
        return {};
    }
    Bytes out(buffer, buffer + length);
    // The caller owns the returned buffer and releases it with std::free, so WriteSong has to
    // allocate it with malloc or a relative, not with new.
    std::free(buffer);
    return out;
}

// Channel 15 is used by none of the songs written through this overload, so the request's filter
// on XG part messages, tested in RequestLeavesOutTheXgPartMessagesItControls, matches nothing in
// them.
Bytes Write(CQuorvelDoc& doc)
{
    CQVConvPrm request;
    request.m_ch = 15;
    return Write(doc, request);
}

// A format-0 file of the track at division 960, ended at tick end.
Bytes WrittenFormat0(TrackBytes track, std::uint32_t end)
{
    // The track is taken by value, so End goes on a copy and a caller can use its own TrackBytes
    // again.
    return SmfBytes().Header(0, 1, 960).Track(track.End(end)).Data();
}

// For kSongBankProgram the values go out as controller 0, controller 32 and program, with d4
// unused; for kSongRpn and kSongNrpn they are the two parameter number controllers, then
// controllers 6 and 38. The time is relative to the block that takes the event.
SongEventRecord Composite(std::uint32_t kind, std::int32_t t, std::uint8_t d1, std::uint8_t d2, std::uint8_t d3,
                          std::uint8_t d4 = 0)
{
    return HostSongBuilder::ShortRecord(kind, t, 0, d1, d2, d3, d4);
}

} // namespace

// A stored note is one event holding a gate and a release velocity, and the writer has to make the
// second message from it. The notes are given 0 as their third argument yet go out on channel 2,
// the value the track was added with.
TEST(CDataManagerWrite, NotesGetTheirNoteOffsBack)
{
    HostSongBuilder song;
    song.Doc().SetSongKind(1);
    CBlock* blk = song.AddBlock(song.AddTrack(2), 0, 2000);
    song.Note(blk, 0, 0, 60, 480, 100, 64);
    EXPECT_EQ(Write(song.Doc()), WrittenFormat0(TrackBytes().NoteOn(0, 2, 60, 100).NoteOff(480, 2, 60, 64), 480));
    const Bytes bytes = Write(song.Doc());
    // The events start at byte 22: 14 bytes of header chunk, then 8 bytes of track tag and length.
    // This pins the encoding without help from TrackBytes: 480 is 3 * 128 + 96, so its delta is
    // 0x83 0x60, and the note ends with a real 0x82 message carrying release 0x40, not with a
    // note-on of velocity 0.
    EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.end()), (Bytes{0x00, 0x92, 60, 100, 0x83, 0x60, 0x82, 60, 0x40, 0x00, 0xFF, 0x2F, 0x00}));

    // A note-off made at 960 goes before a note-on already there; gate 0 follows its note-on.
    song.Note(blk, 960, 0, 62, 0, 90, 10);
    song.Note(blk, 960, 0, 64, 100, 80, 20);
    // Three messages fall on 960: the note with gate 0 goes on and off before key 64 starts. The
    // end of track takes the time of the last message, 960 + 100 = 1060, and not the 2000 given to
    // the block.
    EXPECT_EQ(Write(song.Doc()), WrittenFormat0(TrackBytes()
                                             .NoteOn(0, 2, 60, 100)
                                             .NoteOff(480, 2, 60, 64)
                                             .NoteOn(960, 2, 62, 90)
                                             .NoteOff(960, 2, 62, 10)
                                             .NoteOn(960, 2, 64, 80)
                                             .NoteOff(1060, 2, 64, 20),
                                         1060));
}

// Note-offs go out by their time, of one time the latest made first and ahead of the events of
// that time, also when a later note ends before the notes still sounding; the same with a
// composite in the track, which takes the whole expansion.
TEST(CDataManagerWrite, NoteOffsGoOutByTimeLatestMadeFirst)
{
    // The composite comes after all the notes, so it can't change their order; it only makes the
    // writer go through its expansion, which has to give the same result for the notes as the
    // plain path.
    for (const bool composite : {false, true}) {
        SCOPED_TRACE(composite);
        HostSongBuilder song;
        song.Doc().SetSongKind(1);
        CBlock* blk = song.AddBlock(song.AddTrack(2), 0, 2000);
        // The gates are chosen so that ends collide: 100 + 500 and 300 + 300 both give 600, where
        // key 67 also starts, and 0 + 1000 and 200 + 800 both give 1000. At 600 key 65 ends before
        // key 62 because its note was made later, and both end before key 67 sounds.
        song.Note(blk, 0, 0, 60, 1000, 100, 1);
        song.Note(blk, 100, 0, 62, 500, 100, 2);
        song.Note(blk, 200, 0, 64, 800, 100, 3);
        song.Note(blk, 300, 0, 65, 300, 100, 4);
        song.Note(blk, 600, 0, 67, 10, 100, 5);
        if (composite) song.Event(blk, Composite(kSongBankProgram, 1500, 8, 3, 27));
        // Time, key, velocity (100 for a note-on, the release velocity for a note-off).
        const std::tuple<std::uint32_t, std::uint8_t, std::uint8_t> messages[] = {
            {0, 60, 100}, {100, 62, 100}, {200, 64, 100}, {300, 65, 100}, {600, 65, 4},
            {600, 62, 2}, {600, 67, 100}, {610, 67, 5}, {1000, 64, 3}, {1000, 60, 1}};
        TrackBytes expected;
        for (const auto& [t, key, velocity] : messages) {
            // Velocity 100 can stand for a note-on because the release velocities run from 1 to 5
            // only. A release of 100 would be taken for a note-on here.
            if (velocity == 100)
                expected.NoteOn(t, 2, key, velocity);
            else
                expected.NoteOff(t, 2, key, velocity);
        }
        // The bank and program parts are spaced 5 ticks apart, so a composite at 1500 reaches 1510
        // and moves the end of track there.
        if (composite) expected.Control(1500, 2, 0, 8).Control(1505, 2, 32, 3).Program(1510, 2, 27);
        EXPECT_EQ(Write(song.Doc()), WrittenFormat0(expected, composite ? 1510 : 1000));
    }
}

// The two groups of composites differ in timing: bank and program parts are spread over 10 ticks,
// while the four controllers of an RPN or NRPN share the event's own time and rely on their order,
// parameter number before data.
TEST(CDataManagerWrite, CompositeEventsBecomePlainMessages)
{
    HostSongBuilder song;
    song.Doc().SetSongKind(1);
    CBlock* blk = song.AddBlock(song.AddTrack(1), 0, 2000);
    song.Event(blk, Composite(kSongBankProgram, 100, 8, 3, 27));
    song.Event(blk, Composite(kSongRpn, 200, 0, 0, 12, 0));
    song.Event(blk, Composite(kSongNrpn, 300, 1, 8, 64, 1));
    // A packed note: marker, note, velocity, release, gate 100, then its system exclusive.
    song.Data(blk, kSongHostVar, 400, {0x00, 62, 90, 30, 100, 0, 0, 0, 0x43, 0x10, 0x4C, 0xF7});
    song.Short(blk, kSongHostShort, 450, 0, 1);  // host data is not written
    EXPECT_EQ(Write(song.Doc()), WrittenFormat0(TrackBytes()
                                             .Control(100, 1, 0, 8)
                                             .Control(105, 1, 32, 3)
                                             .Program(110, 1, 27)
                                             .Control(200, 1, 101, 0)
                                             .Control(200, 1, 100, 0)
                                             .Control(200, 1, 6, 12)
                                             .Control(200, 1, 38, 0)
                                             .Control(300, 1, 99, 1)
                                             .Control(300, 1, 98, 8)
                                             .Control(300, 1, 6, 64)
                                             .Control(300, 1, 38, 1)
                                             .SysEx(400, {0x43, 0x10, 0x4C, 0xF7})
                                             .NoteOn(405, 1, 62, 90)
                                             .NoteOff(505, 1, 62, 30),
                                         505));
}

// A MIDI file delta is a variable length quantity with 7 bits to a byte, so four bytes hold up to
// 2^28 - 1. The cases sit where the length changes: 127 fits one byte, 128 needs two, 16384 three
// and 2^21 four.
TEST(CDataManagerWrite, DeltasUseAtMostFourBytesAndStayBelowTwoToThe28)
{
    struct Case {
        std::int32_t delta;
        Bytes vlq;
    } cases[] = {{127, {0x7F}}, {128, {0x81, 0x00}}, {16384, {0x81, 0x80, 0x00}}, {1 << 21, {0x81, 0x80, 0x80, 0x00}}, {(1 << 28) - 1, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        HostSongBuilder song;
        song.Doc().SetSongKind(1);
        // The controller is the only event, so its time is also the first delta, found at byte 22
        // of the file. It sits exactly at the value given as the block's extent and is still
        // written.
        song.Cc(song.AddBlock(song.AddTrack(0), 0, c.delta), c.delta, 0, 7, 1);
        const Bytes bytes = Write(song.Doc());
        EXPECT_EQ(Bytes(bytes.begin() + 22, bytes.begin() + 22 + c.vlq.size()), c.vlq);
    }
    HostSongBuilder song;
    song.Doc().SetSongKind(1);
    // One tick more would need a fifth byte. The whole write fails then; the delta is neither cut
    // down nor split.
    song.Cc(song.AddBlock(song.AddTrack(0), 0, 1 << 28), 1 << 28, 0, 7, 1);
    int result = -1;
    CQVConvPrm request;
    EXPECT_TRUE(Write(song.Doc(), request, &result).empty());
    EXPECT_EQ(result, 0);
}

// Whether a track gets a chunk depends on the events it held, not on how many of them are written.
// The chunk count in the header has to match: 3 here, for the tempo, the track named "Left out"
// and the track on channel 5.
TEST(CDataManagerWrite, FormatOneWritesEveryTrackThatHeldEvents)
{
    HostSongBuilder song;
    song.Doc().SetSongKind(2);
    song.Tempo(0, 500000);
    TrackInfo info;
    info.channel = 0;
    info.index = 1;
    info.name = "Left out";
    // The stored port meta ends in 0x00 while the expected one ends in 0xFF, so the one in the
    // output is the writer's own. The track still counts as one that held an event and keeps its
    // chunk, with only the port meta and its name.
    song.Meta(song.AddBlock(song.AddTrack(info), 0, 10), 0, 0x7F, {0x43, 0x00, 0x01, 0x00});  // never written
    song.AddBlock(song.AddTrack(1), 0, 10);  // no events: no chunk
    info.index = 3;
    info.mute = 1;
    song.Cc(song.AddBlock(song.AddTrack(info), 0, 10), 0, 0, 7, 1);  // muted: no events
    // Mute is cleared again so that the next track is left out for its type alone.
    info.mute = 0;
    info.type = 4;
    song.Cc(song.AddBlock(song.AddTrack(info), 0, 10), 0, 0, 7, 1);  // not a MIDI track
    song.Cc(song.AddBlock(song.AddTrack(5), 0, 10), 5, 0, 7, 1);

    const Bytes expected = SmfBytes()
                               .Header(1, 3, 960)
                               .Track(TrackBytes().Tempo(0, 500000).End(0))
                               .Track(TrackBytes().Meta(0, 0x7F, {0x43, 0x00, 0x01, 0xFF}).Name(0, "Left out").End(0))
                               .Track(TrackBytes().Meta(0, 0x7F, {0x43, 0x00, 0x01, 0xFF}).Control(5, 5, 7, 1).End(5))
                               .Data();
    EXPECT_EQ(Write(song.Doc()), expected);
}

// Texts are sorted by how they begin: "XFhd:" and "XFln:" go to XFIH, while a plain text stays in
// the track. Meta kinds 0x05 and 0x07 go to XFKM.
TEST(CDataManagerWrite, XfTextsAndLyricsGoToTheirChunks)
{
    HostSongBuilder song;
    song.Doc().SetSongKind(3);
    song.Meta(song.CondBlock(), 0, 0x01, {'X', 'F', 'h', 'd', ':', '1'});
    song.Meta(song.CondBlock(), 0, 0x01, {'V', 'e', 'r', 's', 'e'});
    song.Meta(song.CondBlock(), 10, 0x01, {'X', 'F', 'l', 'n', ':'});
    song.Meta(song.CondBlock(), 20, 0x05, {'l', 'a'});
    song.Meta(song.CondBlock(), 30, 0x07, {'c'});
    song.Note(song.AddBlock(song.AddTrack(0), 0, 100), 40, 0, 60, 10, 100, 64);

    // Each chunk counts time from 0 for itself and ends at its own last event: 50 for the track,
    // 10 for XFIH and 30 for XFKM. The first delta in XFKM is therefore 20, the full time of the
    // lyric.
    const Bytes expected = SmfBytes()
                               .Header(0, 1, 960)
                               .Track(TrackBytes().Meta(0, 0x01, {'V', 'e', 'r', 's', 'e'}).NoteOn(40, 0, 60).NoteOff(50, 0, 60, 64).End(50))
                               .Chunk("XFIH", TrackBytes().Meta(0, 0x01, {'X', 'F', 'h', 'd', ':', '1'}).Meta(10, 0x01, {'X', 'F', 'l', 'n', ':'}).End(10).Data())
                               .Chunk("XFKM", TrackBytes().Meta(20, 0x05, {'l', 'a'}).Meta(30, 0x07, {'c'}).End(30).Data())
                               .Data();
    EXPECT_EQ(Write(song.Doc()), expected);

    // Both XF chunks are written even when empty; song kind 0 writes nothing.
    HostSongBuilder empty;
    empty.Doc().SetSongKind(3);
    EXPECT_EQ(Write(empty.Doc()), SmfBytes().Header(0, 1, 960).Track(TrackBytes().End(0)).Chunk("XFIH", TrackBytes().End(0).Data()).Chunk("XFKM", TrackBytes().End(0).Data()).Data());
    empty.Doc().SetSongKind(0);
    int result = -1;
    EXPECT_TRUE(Write(empty.Doc(), CQVConvPrm(), &result).empty());
    EXPECT_EQ(result, 0);
}

// A part message is left out only if its part belongs to the request's channel and its parameter
// is one the request takes over under the current settings. Rows that share a parameter change one
// setting at a time to show which one decides.
TEST(CDataManagerWrite, RequestLeavesOutTheXgPartMessagesItControls)
{
    struct Case {
        const char* what;
        std::uint8_t part, param;
        std::int32_t procKind;
        std::uint8_t procFlag, pbCtrl;
        bool written;
    } cases[] = {
        {"element reserve", 0x00, 0x05, 0, 0, 1, false},
        {"part mode", 0x10, 0x67, 0, 0, 1, false},  // the part's low nibble is the channel
        {"other part", 0x01, 0x05, 0, 0, 1, true},
        {"receive channel, kind 2", 0x00, 0x1A, 2, 0, 1, false},
        {"receive channel, kind 5", 0x00, 0x1A, 5, 0, 1, true},
        {"velocity sense, kind 3 flag 0", 0x00, 0x18, 3, 0, 1, false},
        {"velocity sense, kind 3 flag 1", 0x00, 0x18, 3, 1, 1, true},
        {"pitch bend, control byte 1", 0x00, 0x23, 0, 0, 1, true},
        {"pitch bend, control byte 0", 0x00, 0x23, 0, 0, 0, false},
        {"unlisted parameter", 0x00, 0x07, 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSongBuilder song;
        song.Doc().SetSongKind(1);
        // The parameter is the sixth byte and the part the fifth. With m_ch 0, part 0x10 matches
        // because its low nibble is 0, while part 0x01 does not and its message is kept.
        const Bytes sysex{0x43, 0x10, 0x4C, 0x08, c.part, c.param, 0x01, 0xF7};
        song.Data(song.AddBlock(song.AddTrack(0), 0, 10), kSongSysex, 0, sysex);
        CQVConvPrm request;
        request.m_ch = 0;
        request.m_procKind = c.procKind;
        request.m_procFlag = c.procFlag;
        request.m_pbCtrl = c.pbCtrl;
        TrackBytes track;
        // If the message is left out, the track stays in the file with nothing but its end at time
        // 0.
        if (c.written) track.SysEx(0, sysex);
        EXPECT_EQ(Write(song.Doc(), request), WrittenFormat0(track, 0));
    }
}

// The shifted key is held within 0 to 127: 126 + 5 gives 127 and 60 - 70 gives 0, with no wrap
// into another key or a status byte. With parts.first at 0 the shift is ignored and 60 stays 60.
TEST(CDataManagerWrite, KeyShiftAppliesToNotesOfTracksThatAllowIt)
{
    struct Case {
        std::int32_t first, shift;
        std::uint8_t note, written;
    } cases[] = {{1, 5, 60, 65}, {1, 5, 126, 127}, {1, -70, 60, 0}, {0, 5, 60, 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " " << c.shift << " " << int(c.note));
        HostSongBuilder song;
        song.Doc().SetSongKind(1);
        TrackInfo info;
        info.channel = 4;
        info.keyShift = c.shift;
        info.parts.first = c.first;
        CBlock* blk = song.AddBlock(song.AddTrack(info), 0, 100);
        song.Note(blk, 0, 0, c.note, 10, 100, 64);
        // The packed note has to be shifted like the plain one, in both its note-on and its
        // note-off, while the system exclusive bytes after it stay as they are.
        song.Data(blk, kSongHostVar, 20, {0x00, c.note, 90, 30, 10, 0, 0, 0, 0x7E, 0xF7});
        EXPECT_EQ(Write(song.Doc()), WrittenFormat0(TrackBytes()
                                                 .NoteOn(0, 4, c.written)
                                                 .NoteOff(10, 4, c.written, 64)
                                                 .SysEx(20, {0x7E, 0xF7})
                                                 .NoteOn(25, 4, c.written, 90)
                                                 .NoteOff(35, 4, c.written, 30),
                                             35));
    }
}

// No song kind is set here, so the form of the output has to come from what ReadSong took in.
TEST(CDataManagerWrite, SongsComeBackInTheFormTheyWereRead)
{
    // Format 0 with an SMPTE offset, which comes back at time 0 of the first track.
    {
        auto doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        // The division is 960 already, so no tick changes and the output can be compared with the
        // input itself.
        const Bytes in = WrittenFormat0(TrackBytes().Tempo(0, 500000).Meta(0, 0x54, {1, 2, 3, 4, 5}).NoteOn(0, 3, 60).NoteOff(480, 3, 60, 64), 480);
        SongFileHeader header;
        ASSERT_EQ(mgr.ReadSong(in.data(), in.size(), header), 1);
        CQVConvPrm request;
        EXPECT_EQ(Write(*doc, request, nullptr, &mgr), in);
    }
    // Format 1 at another division: rescaled, with a port meta before each track but the first.
    {
        auto doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        // Going from division 480 to 960 doubles every time: the note-on moves from 240 to 480 and
        // the note-off and end from 480 to 960.
        const Bytes in = SmfBytes()
                             .Header(1, 2, 480)
                             .Track(TrackBytes().Tempo(0, 500000).End(0))
                             .Track(TrackBytes().NoteOn(240, 3, 60).NoteOff(480, 3, 60, 64).End(480))
                             .Data();
        SongFileHeader header;
        ASSERT_EQ(mgr.ReadSong(in.data(), in.size(), header), 1);
        const Bytes out = SmfBytes()
                              .Header(1, 2, 960)
                              .Track(TrackBytes().Tempo(0, 500000).End(0))
                              .Track(TrackBytes().Meta(0, 0x7F, {0x43, 0x00, 0x01, 0xFF}).NoteOn(480, 3, 60).NoteOff(960, 3, 60, 64).End(960))
                              .Data();
        CQVConvPrm request;
        EXPECT_EQ(Write(*doc, request, nullptr, &mgr), out);
    }
}

// A channel nothing converts comes back with the notes it was read with: the same note-on and
// note-off times, also where a note-off finds no note-on or a note-on finds no note-off.
TEST(CDataManagerWrite, NotesReadComeBackWithTheirOwnOnAndOffTimes)
{
    // Each case extends a copy of this start, so the cases don't add to one another's track.
    const TrackBytes tempo = TrackBytes().Tempo(0, 500000);
    struct Case {
        const char* what;
        TrackBytes track;
        std::uint32_t end;
    } cases[] = {
        {"overlapping notes of one key",
         TrackBytes(tempo).NoteOn(0, 3, 60).NoteOn(100, 3, 60).NoteOff(200, 3, 60, 64).NoteOff(300, 3, 60, 64), 300},
        {"a note-off before any note-on", TrackBytes(tempo).NoteOff(0, 3, 60, 64).NoteOn(240, 3, 60).NoteOff(480, 3, 60, 64), 480},
        {"a second note-off of one note",
         TrackBytes(tempo).NoteOn(0, 3, 60).NoteOff(240, 3, 60, 64).NoteOff(360, 3, 60, 64).NoteOn(480, 3, 60).NoteOff(720, 3, 60, 64),
         720},
        {"a note-on never ended", TrackBytes(tempo).NoteOn(0, 3, 60).NoteOn(480, 3, 62).NoteOff(960, 3, 62, 64), 960},
        {"two note-ons of one key, one note-off and an orphan",
         TrackBytes(tempo).NoteOff(0, 3, 60, 64).NoteOn(0, 3, 60).NoteOn(480, 3, 60).NoteOff(960, 3, 60, 64), 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes in = WrittenFormat0(c.track, c.end);
        auto doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        ASSERT_EQ(mgr.ReadSong(in.data(), in.size(), header), 1);
        EXPECT_EQ(Write(*doc, CQVConvPrm(), nullptr, &mgr), in);
    }
}

// Parts made at a later time go in front of that time's events, the later made ahead of the
// earlier: the note-offs at 960 in reverse order of their note-ons, and ahead of both the
// program that the bank change makes later; a part at its composite's time takes its place.
TEST(CDataManagerWrite, PartsAtEqualTimesGoInFrontInReverseOrderOfMaking)
{
    HostSongBuilder song;
    song.Doc().SetSongKind(1);
    CBlock* blk = song.AddBlock(song.AddTrack(1), 0, 2000);
    // This note and the next both end at 960, as 0 + 960 and 480 + 480, and the bank change at 950
    // puts its program there too. Made in the order key 60, key 62, program, they go out as
    // program, key 62, key 60, all before the controller already stored at 960.
    song.Note(blk, 0, 0, 60, 960, 100, 64);
    song.Note(blk, 480, 0, 62, 480, 90, 10);
    // Its note-on falls at 905, so gate 60 ends it at 965, after everything else, and sets the end
    // of track.
    song.Data(blk, kSongHostVar, 900, {0x00, 64, 80, 20, 60, 0, 0, 0, 0x43, 0x10, 0x4C, 0xF7});
    song.Event(blk, Composite(kSongBankProgram, 950, 8, 3, 27));
    song.Short(blk, kSongControl, 960, 0, 7, 100);
    EXPECT_EQ(Write(song.Doc()), WrittenFormat0(TrackBytes()
                                             .NoteOn(0, 1, 60, 100)
                                             .NoteOn(480, 1, 62, 90)
                                             .SysEx(900, {0x43, 0x10, 0x4C, 0xF7})
                                             .NoteOn(905, 1, 64, 80)
                                             .Control(950, 1, 0, 8)
                                             .Control(955, 1, 32, 3)
                                             .Program(960, 1, 27)
                                             .NoteOff(960, 1, 62, 10)
                                             .NoteOff(960, 1, 60, 64)
                                             .Control(960, 1, 7, 100)
                                             .NoteOff(965, 1, 64, 20),
                                         965));
}

// A track whose blocks follow one another in time is written straight from its blocks; any other
// is collected and sorted first. Both give the bytes of the same events in one block.
TEST(CDataManagerWrite, TracksWriteAlikeWhateverTheirBlocksOrder)
{
    struct Placed {
        std::int32_t time;  // song time
        std::function<void(HostSongBuilder&, CBlock*, std::int32_t)> add;  // at a block-relative time
    };
    // These are the events of PartsAtEqualTimesGoInFrontInReverseOrderOfMaking moved by 100 ticks,
    // so the same collision now falls on 1060. The first two belong to the early block and the
    // others to the late one, which makes parts from both blocks meet at one time.
    const std::vector<Placed> events = {
        {100, [](HostSongBuilder& s, CBlock* b, std::int32_t t) { s.Note(b, t, 0, 60, 960, 100, 64); }},
        {580, [](HostSongBuilder& s, CBlock* b, std::int32_t t) { s.Note(b, t, 0, 62, 480, 90, 10); }},
        {1000, [](HostSongBuilder& s, CBlock* b, std::int32_t t) {
             s.Data(b, kSongHostVar, t, {0x00, 64, 80, 20, 60, 0, 0, 0, 0x43, 0x10, 0x4C, 0xF7});
         }},
        {1050, [](HostSongBuilder& s, CBlock* b, std::int32_t t) { s.Event(b, Composite(kSongBankProgram, t, 8, 3, 27)); }},
        {1060, [](HostSongBuilder& s, CBlock* b, std::int32_t t) { s.Short(b, kSongControl, t, 0, 7, 100); }},
    };
    // No tempo is added, so there is no chunk ahead of the track, and the port meta is still
    // expected in the only one written.
    const Bytes expected = SmfBytes()
                               .Header(1, 1, 960)
                               .Track(TrackBytes()
                                          .Meta(0, 0x7F, {0x43, 0x00, 0x01, 0xFF})
                                          .NoteOn(100, 1, 60, 100)
                                          .NoteOn(580, 1, 62, 90)
                                          .SysEx(1000, {0x43, 0x10, 0x4C, 0xF7})
                                          .NoteOn(1005, 1, 64, 80)
                                          .Control(1050, 1, 0, 8)
                                          .Control(1055, 1, 32, 3)
                                          .Program(1060, 1, 27)
                                          .NoteOff(1060, 1, 62, 10)
                                          .NoteOff(1060, 1, 60, 64)
                                          .Control(1060, 1, 7, 100)
                                          .NoteOff(1065, 1, 64, 20)
                                          .End(1065))
                               .Data();

    // Each row: the start of the block that takes the events before 1000, then of the one that
    // takes the rest (the same block when equal and 0).
    const struct {
        const char* name;
        std::int32_t earlyStart, lateStart;
    } rows[] = {
        {"one block", 0, 0},
        {"two blocks in time order", 0, 1000},
        {"the later events' block first", 1, 0},
    };
    for (const auto& row : rows) {
        HostSongBuilder song;
        song.Doc().SetSongKind(2);
        CTrack* track = song.AddTrack(1);
        CBlock* late = song.AddBlock(track, row.lateStart, 2000);
        CBlock* early = row.earlyStart == row.lateStart ? late : song.AddBlock(track, row.earlyStart, 2000);
        for (const Placed& e : events) {
            CBlock* blk = e.time < 1000 ? early : late;
            // Taking off the block's start keeps the song time equal in every row: the event at
            // 1050 is added at 50 in a block starting at 1000, and the one at 100 at 99 in a block
            // starting at 1.
            e.add(song, blk, e.time - (e.time < 1000 ? row.earlyStart : row.lateStart));
        }
        EXPECT_EQ(Write(song.Doc()), expected) << row.name;
    }
}

// A track written once and then given a composite event, inserted or made in place from another
// event, has it written as plain messages: what the first write found of the track's kinds does
// not outlive the edit.
TEST(CDataManagerWrite, ACompositeEventAddedAfterAWriteBecomesPlainMessages)
{
    const SongEventRecord bank = HostSongBuilder::ShortRecord(kSongBankProgram, 100, 5, 8, 3, 27);
    struct Case {
        const char* what;
        bool inPlace;  // the controller at 100 becomes the composite; else it is inserted
    } const cases[] = {{"inserted", false}, {"made in place", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostSongBuilder song;
        song.Doc().SetSongKind(2);
        song.Tempo(0, 500000);
        CTrack* trk = song.AddTrack(5);
        CBlock* blk = song.AddBlock(trk, 0, 2000);
        song.Note(blk, 0, 5, 60, 50, 100, 0);
        CSongEvent* cc = c.inPlace ? song.Cc(blk, 100, 5, 7, 1) : nullptr;
        song.Note(blk, 200, 5, 62, 50, 100, 0);
        // This write is part of the setup: it runs while the track holds no composite. The write
        // at the end uses another manager, so anything kept between the two can only live outside
        // the manager.
        ASSERT_FALSE(Write(song.Doc()).empty());

        CQuorvelDoc& doc = song.Doc();
        ASSERT_TRUE(doc.BeginUndoGroup("bank"));
        if (c.inPlace) {
            const qv::Position at = HostSongBuilder::PosOf(blk, cc);
            // A replacement at an unchanged time has to return the position it was given. The
            // controller 7 event is gone afterwards, which is why one expected file serves both
            // cases.
            ASSERT_EQ(doc.ReplaceEvent(song.PosOf(trk), HostSongBuilder::PosOf(trk, blk), at, bank, 0), at);
        } else {
            ASSERT_NE(doc.InsertEvent(song.PosOf(trk), HostSongBuilder::PosOf(trk, blk), bank, 0, 0), nullptr);
        }
        doc.EndUndoGroup();
        // The bank parts at 100, 105 and 110 lie between the two notes, so both the order and the
        // deltas around them would show a composite left unexpanded.
        const Bytes expected = SmfBytes()
                                   .Header(1, 2, 960)
                                   .Track(TrackBytes().Tempo(0, 500000).End(0))
                                   .Track(TrackBytes()
                                              .Meta(0, 0x7F, {0x43, 0x00, 0x01, 0xFF})
                                              .NoteOn(0, 5, 60)
                                              .NoteOff(50, 5, 60)
                                              .Control(100, 5, 0, 8)
                                              .Control(105, 5, 32, 3)
                                              .Program(110, 5, 27)
                                              .NoteOn(200, 5, 62)
                                              .NoteOff(250, 5, 62)
                                              .End(250))
                                   .Data();
        EXPECT_EQ(Write(doc), expected);
    }
}
