/*
 * Builds small standard MIDI files in memory, reads them with ReadSong and compares the resulting
 * document with the expected one. A helper makes a fresh document and manager, runs one read in
 * its constructor and keeps the return value, 1 for a loaded song and 0 for a refused one. Events
 * are then looked up by track position: position 0 holds metas, and zero-based channel n is at
 * position n + 1, unless the track of channel 0 was dropped, which moves the later ones down by
 * one.
 */
#include "host/CDataManager.h"

#include "host/CBlock.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/SmfBytes.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using qvtest::Bytes;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

namespace {

// doc stands before mgr because members are built in order of declaration and mgr takes the
// document's pointer; on destruction mgr goes first, while the document still exists.
struct Loaded {
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    CDataManager mgr{doc.get()};
    SongFileHeader header;
    int result = 0;

    explicit Loaded(const Bytes& bytes) { result = mgr.ReadSong(bytes.data(), bytes.size(), header); }

    const CTrack* Track(int index) const
    {
        qv::Position pos = doc->GetTrackList().FindIndex(index);
        return pos ? doc->GetTrackList().GetAt(pos) : nullptr;
    }
    // The records of the one block of a track.
    std::vector<SongEventRecord> Events(int index) const
    {
        // The index must name an existing track that has a block, so callers assert a successful
        // read before they ask for events.
        std::vector<SongEventRecord> out;
        for (const CSongEvent* ev : Track(index)->GetBlockList().GetHead()->GetEventList()) out.push_back(ev->GetRecord());
        return out;
    }
};

// 960 is also the document's own resolution: tick 1 at division 480 is read as time 2, while at
// 960 ticks and times are equal, so tests that leave the division out can expect file ticks.
Bytes Format0(const TrackBytes& track, std::uint16_t division = 960)
{
    return SmfBytes().Header(0, 1, division).Track(track).Data();
}

// Built from the stored length, so zero bytes inside the data stay in the string instead of ending
// it.
std::string DataOf(const SongEventRecord& rec)
{
    return std::string(reinterpret_cast<const char*>(rec.data), rec.dataLength);
}

} // namespace

TEST(CDataManagerRead, FindsTheHeaderAndRefusesWhatItCannotRead)
{
    const TrackBytes notes = TrackBytes().NoteOn(0, 0, 60).NoteOff(960, 0, 60).End(960);
    const Bytes file = Format0(notes);
    // 0x4D is 'M', the first letter of the MThd tag, so the search meets a hundred false starts
    // before the real header.
    Bytes junk100(100, 0x4D);
    junk100.insert(junk100.end(), file.begin(), file.end());
    Bytes junk1024(1024, 0);
    junk1024.insert(junk1024.end(), file.begin(), file.end());
    Bytes cut = Format0(TrackBytes().NoteOn(0, 0, 60));
    cut.pop_back();  // inside the note-on; the chunk length still counts the lost byte
    // The first five bytes are one variable-length number: a 1 followed by four groups of seven
    // zero bits, which is 2^28. Four bytes hold at most 2^28 - 1, so the fifth is refused although
    // the note-on after it is well formed.
    const Bytes fiveByteDelta = SmfBytes().Header(0, 1, 960).Track(TrackBytes().Raw({0x81, 0x80, 0x80, 0x80, 0x00, 0x90, 60, 1})).Data();

    // The top bit of the division marks SMPTE time: 0xE728 has -25 in its high byte and 40 in its
    // low one, while 0x7FFF is the largest value without that bit. The last case announces 1000
    // bytes but holds just a note-on; its input ends after a whole event and loads, where the cut
    // case ends inside one and fails.
    struct Case {
        const char* what;
        Bytes bytes;
        int result;
    } cases[] = {
        {"100 bytes before the header", junk100, 1},
        {"header at byte 1024", junk1024, 0},
        {"format 0 with two tracks", SmfBytes().Header(0, 2, 960).Track(notes).Track(notes).Data(), 0},
        {"format 2", SmfBytes().Header(2, 1, 960).Track(notes).Data(), 0},
        {"format 1 without tracks", SmfBytes().Header(1, 0, 960).Track(notes).Data(), 0},
        {"division 0", Format0(notes, 0), 0},
        {"SMPTE division (25 frames of 40 ticks)", Format0(notes, 0xE728), 0},
        {"SMPTE division of the top bit alone", Format0(notes, 0x8000), 0},
        {"the largest tick division", Format0(notes, 0x7FFF), 1},
        {"fewer track chunks than announced", SmfBytes().Header(1, 3, 960).Track(notes).Track(notes).Data(), 0},
        {"nothing after the header", SmfBytes().Header(0, 1, 960).Data(), 0},
        {"cut inside an event", cut, 0},
        {"five-byte delta", fiveByteDelta, 0},
        {"status F1", Format0(TrackBytes().At(0, {0xF1, 0x00})), 0},
        {"data before any status", Format0(TrackBytes().At(0, {0x3C, 0x40})), 0},
        {"chunk length past the input", SmfBytes().Header(0, 1, 960).ChunkWithLength("MTrk", 1000, TrackBytes().NoteOn(0, 0, 60).Data()).Data(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded song(c.bytes);
        EXPECT_EQ(song.result, c.result);
        // A failed load leaves the song as it was.
        EXPECT_EQ(song.doc->GetTrackCount(), c.result ? 17 : 25);
    }
}

TEST(CDataManagerRead, DeltasAreRescaledWithTheirRemainderCarried)
{
    // A file tick becomes tick * 960 / division with the fraction dropped: at division 7, tick 1
    // gives 960 / 7 = 137 and tick 2 gives 1920 / 7 = 274. At division 1, tick 279620 gives
    // 268435200, which is 256 below 2^28.
    struct Case {
        std::uint16_t division;
        std::vector<std::uint32_t> ticks;  // absolute, in the file's division
        std::vector<std::int32_t> times;
    } cases[] = {
        {480, {1, 2, 3}, {2, 4, 6}},
        {7, {1, 2}, {137, 274}},
        {960, {0x0FFFFFFF}, {0x0FFFFFFF}},
        {1, {1, 279620}, {960, 268435200}},  // the latest tick below 2^28 at 960 per tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.division);
        TrackBytes track;
        for (std::uint32_t t : c.ticks) track.Control(t, 0, 7, 100);
        Loaded song(Format0(track, c.division));
        ASSERT_EQ(song.result, 1);
        std::vector<std::int32_t> times;
        for (const SongEventRecord& rec : song.Events(1)) times.push_back(rec.time);
        EXPECT_EQ(times, c.times);
    }
    // The latest time a song may hold is 2^28 - 1, and such a song is written back; a time that
    // reaches 2^28 fails the load.
    Loaded latest(Format0(TrackBytes().NoteOn(0x0FFFFFFF, 0, 60)));
    ASSERT_EQ(latest.result, 1);
    // The writer hands out a buffer that is released with std::free; starting from null keeps that
    // call valid if the write fails and sets nothing.
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    EXPECT_EQ(latest.mgr.WriteSong(buffer, length, CQVConvPrm()), 1);
    std::free(buffer);
    // The control comes one tick after the note, so its delta is just 1; it is the summed time,
    // 2^28, that is refused.
    Loaded late(Format0(TrackBytes().NoteOn(0x0FFFFFFF, 0, 60).Control(0x10000000, 0, 7, 2)));
    EXPECT_EQ(late.result, 0);
    // 279621 * 960 = 268436160 is past the limit though the tick itself is far below it, so the
    // limit has to be tested on the rescaled time.
    Loaded lateScaled(Format0(TrackBytes().NoteOn(279621, 0, 60), 1));
    EXPECT_EQ(lateScaled.result, 0);
}

// A read over a song in the document replaces it (the same records as a read into a new
// document, no history left); a read that fails leaves the song there as it was.
TEST(CDataManagerRead, ASongReadOverAnotherReplacesItAndAFailedReadKeepsIt)
{
    // Flattens a song into one row of numbers per event, in track, block and list order, so that
    // two documents can be compared with ==. 64-bit values take the signed and unsigned fields
    // without narrowing. Release velocity and message data are not part of a row.
    const auto records = [](const CQuorvelDoc& doc) {
        std::vector<std::vector<std::int64_t>> out;
        for (const CTrack* track : doc.GetTrackList())
            for (const CBlock* block : track->GetBlockList())
                for (const CSongEvent* ev : block->GetEventList()) {
                    const SongEventRecord& r = ev->GetRecord();
                    out.push_back({r.time, r.kind, r.channel, r.data1, r.data2, r.gate});
                }
        return out;
    };
    // The first song uses channel 0 and the second channels 1 and 2, so anything left over from
    // the first would show as an extra row.
    const Bytes first = Format0(TrackBytes().NoteOn(0, 0, 60).NoteOff(480, 0, 60).Control(500, 0, 7, 90).End(600));
    const Bytes second = Format0(TrackBytes().NoteOn(10, 1, 64).NoteOn(960, 2, 67).NoteOff(970, 1, 64).End(2000));
    // Breaks the time limit at its second event, after a valid note, so a reader that changed the
    // document as it went along would be caught here.
    const Bytes failing = Format0(TrackBytes().NoteOn(0x0FFFFFFF, 0, 60).Control(0x10000000, 0, 7, 2));
    Loaded fresh(second);
    ASSERT_EQ(fresh.result, 1);

    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    // One manager does all three reads, so state kept from one read must not affect the next.
    CDataManager mgr(doc.get());
    SongFileHeader header;
    ASSERT_EQ(mgr.ReadSong(first.data(), first.size(), header), 1);
    ASSERT_EQ(mgr.ReadSong(second.data(), second.size(), header), 1);
    EXPECT_EQ(records(*doc), records(*fresh.doc));
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    EXPECT_EQ(mgr.ReadSong(failing.data(), failing.size(), header), 0);
    EXPECT_EQ(records(*doc), records(*fresh.doc));
}

TEST(CDataManagerRead, ChannelMessagesNotesAndRunningStatus)
{
    // Each note case has a channel of its own, so its result can be checked in one track; the
    // other message kinds share channel 7.
    const TrackBytes track = TrackBytes()
                                 .At(0, {0x90, 60, 100})  // paired at 960
                                 .At(0, {0x91, 61, 0})    // velocity 0: a note-off of velocity 64, unpaired
                                 .At(0, {0x82, 62, 32})   // unpaired note-off keeps its velocity
                                 .At(10, {0x93, 70, 90})  // channel 3 note-on, no note-off: gate 1
                                 .At(20, {0x84, 70, 5})   // channel 4 note-off: not paired with channel 3
                                 .At(100, {0x95, 60, 1})  // overlapping notes pair first in, first out
                                 .At(200, {0x95, 60, 2})
                                 .At(300, {0x85, 60, 11})
                                 .At(400, {0x85, 60, 22})
                                 .At(500, {0x96, 40, 50})
                                 .Meta(500, 0x01, {'x'})  // a meta keeps the running status
                                 .At(500, {41, 51})
                                 .At(500, {0xA7, 1, 2})
                                 .At(500, {0xC7, 3})
                                 .At(500, {0xD7, 4})
                                 .At(500, {0xE7, 5, 6})
                                 .At(500, {0xB7, 7, 8})
                                 .NoteOff(960, 0, 60, 33)
                                 .End(960);
    Loaded song(Format0(track));
    ASSERT_EQ(song.result, 1);
    ASSERT_EQ(song.doc->GetTrackCount(), 17);

    // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
    // lambda that returns a record. An empty track gives a zeroed record, which lets the later
    // checks fail without reading past the end.
    auto one = [&](int track) {
        const auto events = song.Events(track);
        EXPECT_EQ(events.size(), 1u) << "track " << track;
        return events.empty() ? SongEventRecord{} : events[0];
    };
    const SongEventRecord on = one(1);
    EXPECT_EQ(on.kind, kSongNoteOn);
    EXPECT_EQ(on.gate, 960);
    EXPECT_EQ(on.data3, 33);
    const SongEventRecord off = one(2);
    EXPECT_EQ(off.kind, kSongNoteOff);
    EXPECT_EQ(off.data2, 64);
    EXPECT_EQ(one(3).data2, 32);
    // Without a note-off the note gets gate 1 and release velocity 64, the same default as for a
    // note-off written with velocity 0.
    const SongEventRecord lone = one(4);
    EXPECT_EQ(lone.gate, 1);
    EXPECT_EQ(lone.data3, 64);
    EXPECT_EQ(one(5).kind, kSongNoteOff);

    // Starts at 100 and 200 meet ends at 300 and 400, so both gates are 200; pairing the latest
    // note first would give 300 and 100.
    const auto overlapping = song.Events(6);
    ASSERT_EQ(overlapping.size(), 2u);
    EXPECT_EQ(overlapping[0].gate, 200);
    EXPECT_EQ(overlapping[0].data3, 11);
    EXPECT_EQ(overlapping[1].gate, 200);
    EXPECT_EQ(overlapping[1].data3, 22);

    // The second note has no status byte in the file: 0x96 is carried across the text meta, so 41
    // and 51 are taken as key and velocity.
    const auto running = song.Events(7);
    ASSERT_EQ(running.size(), 2u);
    EXPECT_EQ(running[1].data1, 41);
    EXPECT_EQ(running[1].data2, 51);

    // Program change and channel pressure carry one data byte, so their second is expected as 0.
    // All five messages come at tick 500, and the comparison by index relies on equal times
    // keeping file order.
    struct Expect {
        std::uint32_t kind;
        std::uint8_t d1, d2;
    } kinds[] = {{kSongKeyPressure, 1, 2}, {kSongProgram, 3, 0}, {kSongChanPressure, 4, 0}, {kSongPitchBend, 5, 6}, {kSongControl, 7, 8}};
    const auto eight = song.Events(8);
    ASSERT_EQ(eight.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(eight[i].kind, kinds[i].kind);
        EXPECT_EQ(eight[i].channel, 7u);
        EXPECT_EQ(eight[i].data1, kinds[i].d1);
        EXPECT_EQ(eight[i].data2, kinds[i].d2);
    }
    // The meta went to bucket 0; no end of track is stored.
    ASSERT_EQ(song.Events(0).size(), 1u);
    // The stored data starts with the meta's type byte, followed by its text.
    EXPECT_EQ(DataOf(song.Events(0)[0]), "\x01x");
}

// A key's waiting notes start over once all of them are paired: the later notes of the key still
// pair first in, first out, and the one left waiting is read open.
TEST(CDataManagerRead, NotesOfAKeyPairInOrderAfterItsWaitingNotesWereAllPaired)
{
    const TrackBytes track = TrackBytes()
                                 .At(0, {0x9A, 50, 1})
                                 .At(10, {0x8A, 50, 11})  // nothing of the key waits now
                                 .At(20, {0x9A, 50, 2})
                                 .At(30, {0x9A, 50, 3})
                                 .At(40, {0x8A, 50, 22})
                                 .At(50, {0x8A, 50, 33})  // nothing of the key waits again
                                 .At(60, {0x9A, 50, 4})
                                 .At(70, {0x9A, 50, 5})
                                 .At(80, {0x8A, 50, 44})
                                 .At(90, {0x9A, 50, 6})
                                 .End(100);
    Loaded song(Format0(track));
    ASSERT_EQ(song.result, 1);
    const auto notes = song.Events(11);
    // Velocity 2 runs from 20 to 40 and velocity 3 from 30 to 50, 20 ticks each; the opposite
    // pairing would give 30 and 10. Velocities 5 and 6 get no note-off, hence gate 1, release 64
    // and readOpen set.
    struct Expect {
        std::uint8_t velocity;
        std::int32_t gate;
        std::uint8_t release;
        std::uint8_t open;
    } expected[] = {{1, 10, 11, 0}, {2, 20, 22, 0}, {3, 20, 33, 0}, {4, 20, 44, 0}, {5, 1, 64, 1}, {6, 1, 64, 1}};
    ASSERT_EQ(notes.size(), std::size(expected));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].kind, kSongNoteOn) << i;
        EXPECT_EQ(notes[i].data2, expected[i].velocity) << i;
        EXPECT_EQ(notes[i].gate, expected[i].gate) << i;
        EXPECT_EQ(notes[i].data3, expected[i].release) << i;
        EXPECT_EQ(notes[i].readOpen, expected[i].open) << i;
    }
}

TEST(CDataManagerRead, SystemExclusivePacketsSmpteAndSequencerMetas)
{
    // The exclusive begun at 10 has no closing F7, so the packets at 20 and 30 are joined to it
    // until one ends in F7. The byte after each F7 status is the packet's length. The exclusive at
    // 40 closes itself and stays separate.
    const TrackBytes track = TrackBytes()
                                 .Meta(0, 0x54, {1, 2, 3, 4, 5})
                                 .At(0, {0xF7, 0x02, 0x11, 0x12})  // no F0 before it: dropped
                                 .SysEx(10, {0x43, 0x10})
                                 .At(20, {0xF7, 0x02, 0x4C, 0x00})
                                 .At(30, {0xF7, 0x01, 0xF7})
                                 .SysEx(40, {0x7E, 0xF7})
                                 .Meta(50, 0x7F, {0x43, 0x00, 0x01, 0x00})  // sequencer-specific: dropped
                                 .Meta(60, 0x05, {'l', 'a'})                // lyric: bucket 1
                                 .End(60);
    Loaded song(Format0(track));
    ASSERT_EQ(song.result, 1);
    const auto events = song.Events(1);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, kSongSysex);
    EXPECT_EQ(events[0].time, 10);
    // Three packets make one event, timed at the first: 43 10, then 4C 00, then F7, without the
    // leading F0. The literal needs its length given because it contains a zero byte.
    EXPECT_EQ(DataOf(events[0]), std::string("\x43\x10\x4C\x00\xF7", 5));
    EXPECT_EQ(DataOf(events[1]), "\x7E\xF7");
    EXPECT_EQ(DataOf(events[2]), "\x05la");
    EXPECT_TRUE(song.Events(0).empty());
    // The SMPTE offset leaves no event behind; its first four bytes are packed into one number,
    // highest byte first, and the fifth is kept apart.
    EXPECT_EQ(song.mgr.GetSmpteTime(), 0x01020304u);
    EXPECT_EQ(song.mgr.GetSmpteFraction(), 5u);
}

TEST(CDataManagerRead, FormatOneFillsTheBucketsAcrossChunks)
{
    // The application's first device port is port 1 of every new document.
    CQuorvelApp& app = GetQuorvelApp();
    ASSERT_TRUE(app.InitInstance());
    for (const char* name : {"A", "B"}) {
        auto port = std::make_unique<CMidiPort>();
        port->Info().name = name;
        port->Info().enabled = port->Info().available = 1;
        app.GetOutPortMap()->AddPort(std::move(port));
    }
    // Created while ports A and B are in the application's map, so they have to be added first.
    // The application is then ended and started again, and the read runs on a document made before
    // that.
    auto doc = CQuorvelDoc::Create();
    app.ExitInstance();
    ASSERT_TRUE(app.InitInstance());

    // Division 480 doubles every tick on the way in: the text at 10 is expected at 20, the
    // exclusive at 20 at 40, and the note of 480 ticks gets gate 960.
    const Bytes file = SmfBytes()
                           .Header(1, 3, 480)
                           .Track(TrackBytes().Name(0, "dropped").Tempo(0, 500000).End(0))
                           .Track(TrackBytes().Name(0, "Piano").Name(0, "Strings").NoteOn(0, 1, 60).NoteOff(480, 1, 60).End(480))
                           // Taken as the third track whatever its tag; the track chunk after it is
                           // counted by the scan but never read.
                           .Chunk("JUNK", TrackBytes().Meta(0, 0x7F, {0x43, 0x00, 0x01, 0x01}).Meta(10, 0x01, {'t'}).SysEx(20, {0x7E, 0xF7}).End(20).Data())
                           .Track(TrackBytes().NoteOn(0, 9, 36))
                           .Data();
    CDataManager mgr(doc.get());
    SongFileHeader header;
    ASSERT_EQ(mgr.ReadSong(file.data(), file.size(), header), 1);
    EXPECT_EQ(header.songKind, 2);
    EXPECT_EQ(doc->GetSongKind(), 2);
    ASSERT_EQ(doc->GetTrackCount(), 17);
    const CTrack* conductor = doc->GetTrackList().GetHead();
    // Two name events stand in the same chunk, and the later one wins.
    EXPECT_EQ(conductor->GetInfo().name, "Strings");
    EXPECT_EQ(conductor->GetInfo().port, 2);
    EXPECT_EQ(doc->GetTrackList().GetTail()->GetInfo().port, 1);

    // Names and the sequencer-specific meta do not become events: of all the metas at tick 0 a
    // single one is left, next to the text.
    std::vector<std::pair<std::int32_t, std::uint32_t>> metas;
    for (const CSongEvent* ev : conductor->GetBlockList().GetHead()->GetEventList()) metas.emplace_back(ev->GetTime(), ev->GetKind());
    EXPECT_EQ(metas, (std::vector<std::pair<std::int32_t, std::uint32_t>>{{0, kSongMeta}, {20, kSongMeta}}));
    // The exclusive message goes to position 1 and so keeps that track in the song; position 2
    // below therefore still means channel 1.
    const CTrack* sysex = doc->GetTrackList().GetAt(doc->GetTrackList().FindIndex(1));
    ASSERT_EQ(sysex->GetBlockList().GetHead()->GetEventList().GetCount(), 1);
    EXPECT_EQ(sysex->GetBlockList().GetHead()->GetEventList().GetHead()->GetTime(), 40);
    const CSongEvent* note = doc->GetTrackList().GetAt(doc->GetTrackList().FindIndex(2))->GetBlockList().GetHead()->GetEventList().GetHead();
    EXPECT_EQ(note->GetRecord().gate, 960);
    // Position 10 belongs to channel 9, whose only note is in the fourth chunk.
    EXPECT_TRUE(doc->GetTrackList().GetAt(doc->GetTrackList().FindIndex(10))->GetBlockList().GetHead()->GetEventList().IsEmpty());

    // Without system exclusive, lyrics and channel-1 events the bucket of MIDI channel 1 goes.
    Loaded plain(SmfBytes().Header(1, 1, 960).Track(TrackBytes().NoteOn(0, 5, 60).NoteOff(10, 5, 60)).Data());
    ASSERT_EQ(plain.result, 1);
    EXPECT_EQ(plain.doc->GetTrackCount(), 16);
    // Channels are stored zero-based: channel 1 has moved from position 2 to position 1 because
    // the track of channel 0 is gone.
    EXPECT_EQ(plain.Track(1)->GetInfo().channel, 1);
    Loaded single(Format0(TrackBytes().NoteOn(0, 5, 60)));
    // A format 0 song keeps all 17 tracks, although this one also uses channel 5 alone.
    EXPECT_EQ(single.doc->GetTrackCount(), 17);
}

TEST(CDataManagerRead, XfChunksOfAFormatZeroSong)
{
    const TrackBytes main = TrackBytes().NoteOn(0, 5, 60).NoteOff(960, 5, 60).End(960);
    const TrackBytes info = TrackBytes().Meta(0, 0x01, {'X', 'F', 'h', 'd', ':'}).End(0);
    const TrackBytes karaoke = TrackBytes().Meta(480, 0x05, {'l', 'a'}).End(480);
    // The extra chunks count only as a pair: with both, the kind is 3, the text joins the metas
    // and the lyric goes to position 1; otherwise the song still loads, as kind 1 without either.
    // In the last case 0xFFFFFFF8 plus an 8-byte chunk header is exactly 2^32, which wraps to 0 in
    // 32-bit arithmetic, so the length must be compared without that sum.
    struct Case {
        const char* what;
        Bytes bytes;
        int kind;
        std::size_t metas, lyrics;
    } cases[] = {
        {"both chunks", SmfBytes().Header(0, 1, 960).Track(main).Chunk("XFIH", info.Data()).Chunk("XFKM", karaoke.Data()).Data(), 3, 1, 1},
        {"information only", SmfBytes().Header(0, 1, 960).Track(main).Chunk("XFIH", info.Data()).Data(), 1, 0, 0},
        {"karaoke only", SmfBytes().Header(0, 1, 960).Track(main).Raw({0, 0}).Chunk("XFKM", karaoke.Data()).Data(), 1, 0, 0},
        {"information length near 2^32", SmfBytes().Header(0, 1, 960).Track(main).ChunkWithLength("XFIH", 0xFFFFFFF8, info.Data()).Chunk("XFKM", karaoke.Data()).Data(), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded song(c.bytes);
        ASSERT_EQ(song.result, 1);
        EXPECT_EQ(song.header.songKind, c.kind);
        EXPECT_EQ(song.Events(0).size(), c.metas);
        EXPECT_EQ(song.Events(1).size(), c.lyrics);
    }
}

// A later track whose events of a channel come before an earlier track's: the channel's block
// is in time order, equal times in track order, notes paired across the tracks; the reader's
// work grows as n log n, not with every event walking the block.
TEST(CDataManagerRead, LaterTracksMayPutEventsFirst)
{
    // The note-off is in the first track and its note-on in the second, so pairing has to follow
    // the merged order: 150 to 200 gives gate 50. Nothing uses channel 0, so its track is dropped
    // and channel 2 is at position 2 instead of 3.
    Loaded small(SmfBytes()
                     .Header(1, 3, 960)
                     .Track(TrackBytes().Control(100, 2, 7, 1).NoteOff(200, 2, 60).End(200))
                     .Track(TrackBytes().Control(0, 2, 7, 2).Control(100, 2, 7, 3).NoteOn(150, 2, 60).End(150))
                     .Track(TrackBytes().Control(100, 2, 7, 4).End(100))
                     .Data());
    ASSERT_EQ(small.result, 1);
    std::vector<std::pair<std::int32_t, int>> events;
    // Each event becomes its time and one number: data2 for controls and the negated gate for
    // notes, so that -50 cannot be mistaken for a controller value.
    for (const SongEventRecord& rec : small.Events(2)) events.emplace_back(rec.time, rec.kind == kSongNoteOn ? -rec.gate : rec.data2);
    EXPECT_EQ(events, (std::vector<std::pair<std::int32_t, int>>{{0, 2}, {100, 1}, {100, 3}, {100, 4}, {150, -50}}));

    constexpr int kPerTrack = 20000;
    SmfBytes file;
    file.Header(1, 2, 480);
    // Counts down so that the later half, from tick 200000 on, is written as the first track; each
    // event of the second track then belongs in front of the whole first one. The controller value
    // records the half.
    for (int part = 1; part >= 0; --part) {
        TrackBytes track;
        std::uint32_t t = static_cast<std::uint32_t>(part * kPerTrack * 10);
        for (int i = 0; i < kPerTrack; ++i, t += 10) track.Control(t, 0, 11, static_cast<std::uint8_t>(part));
        file.Track(track.End(t));
    }
    Loaded big(file.Data());
    ASSERT_EQ(big.result, 1);
    const std::vector<SongEventRecord> read = big.Events(1);
    ASSERT_EQ(read.size(), 2u * kPerTrack);
    EXPECT_EQ(read.front().data2, 0);
    EXPECT_EQ(read.back().data2, 1);
    EXPECT_TRUE(std::is_sorted(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.time < b.time; }));
    // 40000 events at 24 steps each allow 960000 steps. A sort needs about log2(40000), or 15.3,
    // per event, while walking past 20000 later events for each of 20000 would take 400 million.
    // Counting steps instead of time makes the result independent of machine speed.
    EXPECT_LE(big.mgr.GetReadSteps(), std::uint64_t{2} * kPerTrack * 24);
}
