/*
 * Builds small Standard MIDI File images byte by byte, parses them into a CSmf and checks the
 * result code, the header and the events; the last tests go the other way and compare serialized
 * bytes. ParseExact runs the parser on a block of exactly the input's size, and Describe turns the
 * tracks into lists of strings, one per event, so a whole song is compared at once. Failure codes
 * are read from the right: the last hex digit is the outermost step, and each digit to its left is
 * one call deeper.
 */
#include "song/CSmf.h"

#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Bytes;
using qvtest::Describe;
using qvtest::Code;
using qvtest::MakeEvnt;
using qvtest::MakeMeta;
using qvtest::SmfBytes;
using qvtest::TrackBytes;
using Tracks = std::vector<std::vector<std::string>>;

namespace {

// Parses a copy of the bytes in a block of exactly their size, so the sanitizers see a read past it.
std::int32_t ParseExact(CSmf& song, const Bytes& bytes)
{
    const auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return song.Parse(exact.get(), bytes.size());
}

// A complete 14-byte file without tracks. Bytes added after it land exactly where the parser looks
// for the next chunk identifier.
Bytes HeaderOnly() { return SmfBytes().Header(0, 1, 480).Data(); }

// Puts bytes behind a chunk that was built empty but declares a length, which gives a chunk whose
// data stops too early.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Example of a code: 80002757 is 7 from Parse for the track chunk, 5 from ReadTrack for an event,
// 7 from ReadEvent for a note, and 2 from ReadDataBytes for missing bytes.
TEST(CSmfParseTest, ResultCodesOfBrokenFiles)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t result;
    };
    // In the track cases that are cut short, the data ends before the declared chunk end, so a
    // read fails. The meta that passes only the chunk end is read in full, and ReadTrack reports B
    // afterwards.
    const Case cases[] = {
        {"header of length 8", SmfBytes().Chunk("MThd", {0, 0, 0, 1, 1, 0xE0, 0, 0}).Data(), Code(0x80000036)},
        {"header cut short", SmfBytes().ChunkWithLength("MThd", 6, {0, 0, 0}).Data(), Code(0x80000036)},
        {"track of length 0", SmfBytes().Header(0, 1, 480).Chunk("MTrk", {}).Data(), Code(0x80000257)},
        {"data byte without running status", SmfBytes().Header(0, 1, 480).Chunk("MTrk", {0x00, 0x45, 0x10}).Data(),
         Code(0x80000A57)},
        {"system status byte", SmfBytes().Header(0, 1, 480).Chunk("MTrk", {0x00, 0xF4, 0x00, 0x00}).Data(),
         Code(0x80000A57)},
        {"note cut short", Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 4, {}).Data(), {0x00, 0x90, 0x3C}),
         Code(0x80002757)},
        {"program cut short", Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 4, {}).Data(), {0x00, 0xC0}),
         Code(0x80002957)},
        {"controller cut short", Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 4, {}).Data(), {0x00, 0xB0, 0x07}),
         Code(0x80002857)},
        {"system exclusive past the data",
         Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 9, {}).Data(), {0x00, 0xF0, 0x05, 0x43, 0xF7}),
         Code(0x80003657)},
        {"meta past the data", Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 9, {}).Data(), {0x00, 0xFF, 0x01, 0x05, 0x41}),
         Code(0x80004557)},
        {"delta cut short", Concat(SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 4, {}).Data(), {0x81}),
         Code(0x80002357)},
        {"meta past the chunk end, within the data",
         SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 4, {0x00, 0xFF, 0x01, 0x05, 'A', 'B', 'C', 'D', 'E'}).Data(),
         Code(0x800000B7)},
        {"one byte after the last chunk", Concat(HeaderOnly(), {0x00}), Code(0x80000025)},
        {"two bytes after the last chunk", Concat(HeaderOnly(), {0x00, 0x00}), Code(0x80000025)},
        {"three bytes after the last chunk", Concat(HeaderOnly(), {0x4D, 0x54, 0x72}), Code(0x80000025)},
        {"four zero bytes after the last chunk", Concat(HeaderOnly(), {0, 0, 0, 0}), 0},
        {"XF data cut short", SmfBytes().Header(0, 1, 480).ChunkWithLength("XFIH", 10, {1, 2, 3}).Data(), Code(0x8000003A)},
        {"XF karaoke cut short", SmfBytes().Header(0, 1, 480).ChunkWithLength("XFKM", 10, {1}).Data(), Code(0x8000003B)},
        {"known chunk without its length", Concat(HeaderOnly(), {'C', 'A', 'S', 'M', 0x00}), Code(0x80000229)},
        {"track without its length", Concat(HeaderOnly(), {'M', 'T', 'r', 'k', 0x00}), Code(0x80000247)},
    };
    // Each case gets a new song, so nothing left by a failed parse reaches the next one.
    for (const Case& c : cases) {
        CSmf song;
        EXPECT_EQ(c.result, ParseExact(song, c.bytes)) << c.name;
    }
    // The null pointer is refused although the length is 10. ParseBuffer refuses an empty array
    // itself, and otherwise adds a 2 to the code from Parse: 36 becomes 362.
    CSmf song;
    EXPECT_EQ(Code(0x80000001), song.Parse(nullptr, 10));
    EXPECT_EQ(Code(0x80000001), song.ParseBuffer({}));
    EXPECT_EQ(Code(0x80000362), song.ParseBuffer(SmfBytes().Chunk("MThd", {0, 0, 0, 1, 1, 0xE0, 0, 0}).Data()));
}

TEST(CSmfParseTest, TimesPastThirtyTwoBitsAreRefused)
{
    // Sixteen of the largest deltas bring the time to FFFFFFF0.
    auto track = [](std::uint8_t lastDelta) {
        TrackBytes t;
        // Sets the running status, so that the raw events below need only a delta and two data
        // bytes.
        t.NoteOn(0, 0, 60);
        // FF FF FF 7F is 0FFFFFFF, and sixteen times that is FFFFFFF0. A last delta of 0F then
        // reaches FFFFFFFF exactly, while 10 would need a 33rd bit.
        for (int i = 0; i < 16; ++i) t.Raw({0xFF, 0xFF, 0xFF, 0x7F, 0x3C, 0x40});
        t.Raw({lastDelta, 0x3C, 0x00});
        return SmfBytes().Header(0, 1, 480).Track(t.Raw({0x00, 0xFF, 0x2F, 0x00})).Data();
    };
    CSmf last;
    EXPECT_EQ(0, ParseExact(last, track(0x0F)));  // the last tick there is
    ASSERT_EQ(1u, Describe(last).size());
    EXPECT_EQ("4294967295 M2F", Describe(last)[0].back());

    CSmf past;
    EXPECT_EQ(Code(0x80003357), ParseExact(past, track(0x10)));
    // The event past the end is not kept at a wrapped time; the track ends where it stood.
    ASSERT_EQ(1u, Describe(past).size());
    // The first note, the sixteen raw events and the end that the reader adds make 18; the refused
    // event is not among them.
    EXPECT_EQ(18u, Describe(past)[0].size());
    EXPECT_EQ("4294967280 M2F", Describe(past)[0].back());
}

TEST(CSmfParseTest, FailedTrackKeepsItsEventsAndGetsAnEnd)
{
    // 45 at time 480 is a data byte, but only a meta and a system exclusive event came before it,
    // so there is no running status to use.
    const Bytes bytes = SmfBytes()
                            .Header(0, 1, 480)
                            .Track(TrackBytes().Tempo(0, 500000).SysEx(240, {0x7E, 0x7F, 0x09, 0x01, 0xF7}).At(480, {0x45, 0x00}))
                            .Track(TrackBytes().NoteOn(0, 1, 60).End(0))
                            .Data();
    CSmf song;
    EXPECT_EQ(Code(0x80000A57), ParseExact(song, bytes));
    // The end stands at 480 because the delta is added before the status is examined. The second
    // track is missing because the first failure ends the parse.
    EXPECT_EQ((Tracks{{"0 M51", "240 F0 7E7F0901F7", "480 M2F"}}), Describe(song));
}

TEST(CSmfParseTest, UnknownChunksAndSkips)
{
    const Bytes track = TrackBytes().NoteOn(0, 0, 60).End(480).Data();
    // JUNK: its own bytes read as the length carry the position far beyond the end.
    CSmf junk;
    // As a big-endian number JUNK is about 1.2 billion. The skip leaves the data, the last track
    // is never reached, and the result is still 0.
    EXPECT_EQ(0, ParseExact(junk, SmfBytes().Header(0, 2, 480).Track(TrackBytes().End(0)).Chunk("JUNK", {1, 2}).Chunk("MTrk", track).Data()));
    EXPECT_EQ(1u, junk.GetTracks().size());

    // A known chunk is skipped by its length; four zero bytes are an empty unknown chunk.
    CSmf known;
    // The four zero bytes match no identifier and are then read as length 0, so the position moves
    // on by just those four and MTrk is found.
    EXPECT_EQ(0, ParseExact(known, SmfBytes().Header(0, 1, 480).Chunk("CASM", {9, 9, 9}).Raw({0, 0, 0, 0}).Chunk("MTrk", track).Data()));
    EXPECT_EQ((Tracks{{"0 90 c0 3C 64", "480 M2F"}}), Describe(known));

    // A RIFF wrapper with its length written little-endian is read big-endian and lies beyond the end.
    CSmf riff;
    // 40 00 00 00 would be 64 in little-endian order but is read as 1,073,741,824. The skip passes
    // everything after it without an error.
    EXPECT_EQ(0, ParseExact(riff, SmfBytes().Raw({'R', 'I', 'F', 'F', 0x40, 0x00, 0x00, 0x00}).Header(0, 1, 96).Chunk("MTrk", track).Data()));
    EXPECT_TRUE(riff.GetTracks().empty());
    // The 96 in the file is never read, so this is the division a new song starts with.
    EXPECT_EQ(480, riff.GetHeader().division);

    // Several headers overwrite each other.
    CSmf twice;
    EXPECT_EQ(0, ParseExact(twice, SmfBytes().Header(0, 1, 480).Header(1, 2, 96).Data()));
    EXPECT_EQ(1, twice.GetHeader().format);
    EXPECT_EQ(2, twice.GetHeader().trackCount);
    EXPECT_EQ(96, twice.GetHeader().division);
}

TEST(CSmfParseTest, PositionsBeyondFourGigabytesEndTheParse)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t result;
        // Expected length of the track list after the parse, also when the parse fails.
        std::size_t tracks;
    };
    // With a 32-bit position the identifier FFFFFFFC would be a trap: it is read at 14, leaves the
    // position at 18, and 18 + FFFFFFFC wraps back to 14, so the same bytes would be read forever.
    // In the last case the end marker isn't at the declared chunk end, so it is dropped and the
    // next delta finds no data.
    const Case cases[] = {
        {"unknown identifier FF FF FF FF", Concat(HeaderOnly(), {0xFF, 0xFF, 0xFF, 0xFF, 0x00}), 0, 0},
        {"unknown identifier FF FF FF FC", Concat(HeaderOnly(), {0xFF, 0xFF, 0xFF, 0xFC, 'M', 'T', 'r', 'k'}), 0, 0},
        {"known chunk of length FFFFFFFF", SmfBytes().Header(0, 1, 480).ChunkWithLength("Ctab", 0xFFFFFFFF, {}).Chunk("MTrk", {0x00, 0xFF, 0x2F, 0x00}).Data(), 0, 0},
        {"track of length FFFFFFF8",
         SmfBytes().Header(0, 1, 480).ChunkWithLength("MTrk", 0xFFFFFFF8, {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00}).Data(),
         Code(0x80002357), 1},
    };
    for (const Case& c : cases) {
        CSmf song;
        EXPECT_EQ(c.result, ParseExact(song, c.bytes)) << c.name;
        EXPECT_EQ(c.tracks, song.GetTracks().size()) << c.name;
    }
}

TEST(CSmfParseTest, EndOfTrackEventsAndRunningStatus)
{
    // A mid-track end is dropped, one at the very end kept; running status carries over metas.
    const Bytes bytes = SmfBytes()
                            .Header(1, 3, 480)
                            .Track(TrackBytes().NoteOn(0, 2, 60).End(100).At(240, {0x3E, 0x64}).Meta(240, 0x01, {'x'})
                                       .At(480, {0x3C, 0x00}).End(480))
                            .Track(TrackBytes().NoteOn(0, 0, 60).NoteOff(960, 0, 60))
                            .Track(TrackBytes().At(0, {0xFF, 0x2F, 0x00}).At(10, {0xC3, 0x05}).At(20, {0x06}))
                            .Data();
    CSmf song;
    ASSERT_EQ(0, ParseExact(song, bytes));
    // The end dropped at 100 still counts toward the time, so the next note stands at 240. The
    // second and third tracks have no marker at their very end and get one at the time of their
    // last event, 960 and 20.
    EXPECT_EQ((Tracks{{"0 90 c2 3C 64", "240 90 c2 3E 64", "240 M01", "480 90 c2 3C 00", "480 M2F"},
                      {"0 90 c0 3C 64", "960 80 c0 3C 00", "960 M2F"},
                      {"10 C0 c3 05", "20 C0 c3 06", "20 M2F"}}),
              Describe(song));
}

TEST(CSmfParseTest, LongVariableLengthValuesKeepTheirLowBits)
{
    // Six bytes of delta: the value is shifted on without a limit.
    const Bytes bytes = SmfBytes().Header(0, 1, 480).Chunk("MTrk", {0x80, 0x80, 0x80, 0x80, 0x81, 0x00, 0x90, 0x3C, 0x64,
                                                                    0x00, 0xFF, 0x2F, 0x00}).Data();
    CSmf song;
    ASSERT_EQ(0, ParseExact(song, bytes));
    // The leading 80 bytes add only zero bits, and 81 00 gives 128. The end has delta 0 and so
    // stands at the same time.
    EXPECT_EQ((Tracks{{"128 90 c0 3C 64", "128 M2F"}}), Describe(song));
}

TEST(CSmfSerializeTest, WritesRunningStatusAndXfChunksBack)
{
    // The bytes already have the form the writer produces, or the comparison would fail: status
    // left out only when it repeats, written again after a meta or system exclusive event, XFIH
    // before XFKM, both after the track. The delta 0FFFFFFF is the largest that fits in four
    // bytes.
    const Bytes original = SmfBytes()
                               .Header(0, 1, 480)
                               .Track(TrackBytes()
                                          .At(0, {0x90, 0x3C, 0x64})
                                          .At(0, {0x40, 0x64})
                                          .Meta(0, 0x01, {'a'})
                                          .At(240, {0x90, 0x3C, 0x00})
                                          .At(240, {0x91, 0x40, 0x00})
                                          .SysEx(300, {0x7E, 0x7F, 0x09, 0x01, 0xF7})
                                          .At(0x0FFFFFFF + 300u, {0xE1, 0x00, 0x40})
                                          .End(0x0FFFFFFF + 300u))
                               .Chunk("XFIH", {0x00, 0xFF, 0x01, 0x03, 'X', 'F', '1'})
                               .Chunk("XFKM", {0x00, 0xFF, 0x07, 0x01, 'k', 0x00, 0xFF, 0x2F, 0x00})
                               .Data();
    CSmf song;
    ASSERT_EQ(0, ParseExact(song, original));
    // Old content that must be gone afterwards, showing that Serialize replaces the array and
    // doesn't append to it.
    Bytes written{1, 2, 3};
    ASSERT_EQ(0, song.Serialize(written));
    EXPECT_EQ(original, written);

    // The header is written as stored, whatever the number of tracks.
    song.GetHeader().trackCount = 7;
    ASSERT_EQ(0, song.Serialize(written));
    // The track count follows four identifier bytes, four length bytes and the two of the format,
    // so its low byte is at index 11.
    EXPECT_EQ(7, written[11]);
}

TEST(CSmfSerializeTest, WriterFailures)
{
    CSmf noTracks;
    // Not empty at the start, so the check below proves that a failed Serialize clears it.
    Bytes out{1};
    EXPECT_EQ(Code(0x80000014), noTracks.Serialize(out));
    EXPECT_TRUE(out.empty());

    CSmf unordered;
    unordered.GetTracks().push_back(std::make_unique<CTrk>());
    unordered.GetTracks()[0]->Append(MakeEvnt(0x90, 10, 0, 60, 100));
    // Time 5 after time 10: the writer reports the step back with 3 and doesn't sort the events
    // itself.
    unordered.GetTracks()[0]->Append(MakeEvnt(0x80, 5, 0, 60, 0));
    EXPECT_EQ(Code(0x80003424), unordered.Serialize(out));

    CSmf unknownStatus;
    unknownStatus.GetTracks().push_back(std::make_unique<CTrk>());
    unknownStatus.GetTracks()[0]->Append(MakeEvnt(0x10, 0, 0, 1, 2));
    // The 9 comes from WriteEvent, which knows no status 10h. The digits 4, 4, 2, 4 after it are
    // added by WriteTrackEvents, WriteTrack and, twice, WriteSong.
    EXPECT_EQ(Code(0x80094424), unknownStatus.Serialize(out));

    // The writer adds no end-of-track event.
    CSmf bare;
    bare.GetTracks().push_back(std::make_unique<CTrk>());
    bare.GetTracks()[0]->Append(MakeEvnt(0xC0, 0, 3, 5, 0));
    ASSERT_EQ(0, bare.Serialize(out));
    // The header says 0 tracks although one follows, because a new song's stored count is written
    // as it is. The track holds just the three bytes of the program change.
    const Bytes expected = SmfBytes().Header(0, 0, 480).Chunk("MTrk", {0x00, 0xC3, 0x05}).Data();
    EXPECT_EQ(expected, out);
}

} // namespace
