/*
 * Exercises loading, saving, format conversion and the check for songs the engine can read, on
 * file images built byte by byte. Most tests load an image, run one operation and compare tracks,
 * header and XF chunks with what is expected. Error results are compared as whole codes: each
 * nesting level moves the inner code up one hex digit and puts its own step in the lowest, so the
 * digits read from the innermost failure outwards.
 */
#include "song/CSmf.h"

#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Describe;
using qvtest::Code;
using qvtest::AddTrack;
using qvtest::SmfBytes;
using qvtest::ToBytes;
using qvtest::ToQByteArray;
using qvtest::TrackBytes;
using Tracks = std::vector<std::vector<std::string>>;

namespace {

// Makes the reset hook fail, so that the error paths of Clear and Load can be reached.
class FailingImageReset : public CSmf {
public:
    std::int32_t OnReset() override { return Code(0x80000003); }
};

TEST(CSmfImageTest, ClearAndLoadReportAFailedReset)
{
    FailingImageReset failing;
    // The hook's 3 gains a 5 on the way through the reset and then the 1 that Clear and Load both
    // use, hence 351.
    EXPECT_EQ(Code(0x80000351), failing.Clear());
    // The single byte is no valid song, but the reset fails before it is looked at.
    EXPECT_EQ(Code(0x80000351), failing.Load(ToQByteArray({1})));
}

TEST(CSmfImageTest, EmptyImageFailsAndLeavesAnEmptySong)
{
    CSmf song;
    // Gives the song a track to lose: Load resets before it checks for an empty image, so a failed
    // load still discards the old content.
    AddTrack(song);
    EXPECT_EQ(Code(0x80000012), song.Load(QByteArray()));
    EXPECT_TRUE(song.GetTracks().empty());
}

TEST(CSmfImageTest, FormatCodeComesFromHeaderAndXfChunks)
{
    const TrackBytes track = TrackBytes().NoteOn(0, 0, 60).End(480);
    struct Case {
        std::uint16_t headerFormat;
        bool xfih, xfkm;
        std::uint16_t expected;
    };
    // One XF chunk of either kind is enough to turn header format 0 into 3, while header format 1
    // stays 1 even with both.
    const Case cases[] = {{0, false, false, 0}, {0, false, true, 3}, {0, true, false, 3},
                          {1, true, true, 1},   {1, false, false, 1}};
    for (const Case& c : cases) {
        SmfBytes file;
        file.Header(c.headerFormat, 1, 480).Track(track);
        if (c.xfih)
            file.Chunk("XFIH", {0x00, 0xFF, 0x2F, 0x00});
        if (c.xfkm)
            file.Chunk("XFKM", {0x00, 0xFF, 0x01, 0x01, 0x41});
        CSmf song;
        ASSERT_EQ(0, song.Load(ToQByteArray(file.Data())));
        // A value GetFormat does not produce here, so a call that wrote nothing would show up.
        std::uint16_t format = 99;
        EXPECT_EQ(0, song.GetFormat(&format));
        EXPECT_EQ(c.expected, format) << c.headerFormat << c.xfih << c.xfkm;
    }
}

TEST(CSmfImageTest, SaveWritesTheXfKaraokeChunkBackAlone)
{
    const SmfBytes file = SmfBytes()
                              .Header(0, 1, 480)
                              .Track(TrackBytes().NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(480))
                              .Chunk("XFKM", {0x00, 0xFF, 0x01, 0x01, 0x41});
    CSmf song;
    ASSERT_EQ(0, song.Load(ToQByteArray(file.Data())));
    QByteArray saved("old content");
    ASSERT_EQ(0, song.Save(&saved));
    // Byte equality also proves that no XFIH chunk was added and that the old content was
    // replaced, not appended to.
    EXPECT_EQ(file.Data(), ToBytes(saved));

    CSmf empty;
    QByteArray untouched("keep");
    // Save assigns its target after the image has been written in full, so a failure leaves the
    // caller's bytes as they were.
    EXPECT_EQ(Code(0x80000141), empty.Save(&untouched));
    EXPECT_EQ(QByteArray("keep"), untouched);
}

// A format-0 song: tempo and a GS reset, notes on channels 1 and 9 (MIDI 2 and 10).
CSmf& LoadFormat0(CSmf& song)
{
    const SmfBytes file = SmfBytes().Header(0, 1, 480).Track(TrackBytes()
                                                                 .Tempo(0, 500000)
                                                                 .GsReset(0)
                                                                 .NoteOn(0, 9, 36)
                                                                 .NoteOn(0, 1, 60)
                                                                 .NoteOff(240, 9, 36)
                                                                 .NoteOff(480, 1, 60)
                                                                 .End(480));
    // EXPECT rather than ASSERT, because a fatal assertion returns void and this function returns
    // a reference.
    EXPECT_EQ(0, song.Load(ToQByteArray(file.Data())));
    return song;
}

TEST(CSmfImageTest, ConvertFormatFollowsItsTable)
{
    const Tracks single = {{"0 M51", "0 F0 4110421240007F0041F7", "0 90 c9 24 64", "0 90 c1 3C 64",
                            "240 80 c9 24 00", "480 80 c1 3C 00", "480 M2F"}};
    // Splitting puts events without a channel in the first track, then one track per channel in
    // ascending order: channel 1 precedes 9 although 9 plays first in the file. A channel track
    // ends at its own last event, so channel 9 ends at 240, not 480.
    const Tracks split = {{"0 M51", "0 F0 4110421240007F0041F7", "480 M2F"},
                          {"0 90 c1 3C 64", "480 80 c1 3C 00", "480 M2F"},
                          {"0 90 c9 24 64", "240 80 c9 24 00", "240 M2F"}};
    // A zero delta followed by an end-of-track meta event; both chunks are expected to hold these
    // same four bytes after the XF step.
    const CSmf::ByteArray xfEnd = {0x00, 0xFF, 0x2F, 0x00};
    struct Case {
        std::uint16_t from, to;
        std::int32_t result;
        Tracks tracks;
        std::uint16_t format;
        bool xf;
    };
    // The source format is the caller's word and is not compared with the song. The rows from 1
    // therefore run the merge on a song that has a single track already, which comes out
    // unchanged. Format 2 is refused before any step runs, so the song stays as loaded.
    const Case cases[] = {
        {0, 0, 0, single, 0, false},
        {0, 1, 0, split, 1, false},
        {0, 3, 0, single, 0, true},
        {1, 0, 0, {single[0]}, 0, false},
        {1, 3, 0, {single[0]}, 0, true},
        {3, 0, 0, single, 0, false},
        {3, 1, 0, split, 1, false},
        {2, 0, Code(0x80000001), single, 0, false},
        {0, 2, Code(0x80000001), single, 0, false},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadFormat0(song);
        // Gives the rows from 3 real chunks, so that their removal can be seen.
        if (c.from == 3)
            song.AddXfChunks();
        EXPECT_EQ(c.result, song.ConvertFormat(c.from, c.to)) << c.from << "->" << c.to;
        EXPECT_EQ(c.tracks, Describe(song)) << c.from << "->" << c.to;
        EXPECT_EQ(c.format, song.GetHeader().format) << c.from << "->" << c.to;
        EXPECT_EQ(c.xf ? xfEnd : CSmf::ByteArray{}, song.GetXfihData()) << c.from << "->" << c.to;
        EXPECT_EQ(c.xf ? xfEnd : CSmf::ByteArray{}, song.GetXfkmData()) << c.from << "->" << c.to;
        // Limited to rows whose steps ran; after a split, for instance, the header must announce
        // three tracks.
        if (c.result == 0 && c.from != c.to) {
            EXPECT_EQ(c.tracks.size(), song.GetHeader().trackCount);
        }
    }
}

TEST(CSmfImageTest, ConvertFormatFromOneMergesTracks)
{
    const SmfBytes file = SmfBytes()
                              .Header(1, 2, 480)
                              .Track(TrackBytes().Tempo(0, 500000).End(0))
                              .Track(TrackBytes().NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(480));
    CSmf song;
    ASSERT_EQ(0, song.Load(ToQByteArray(file.Data())));
    ASSERT_EQ(0, song.ConvertFormat(1, 0));
    // The first track's end at tick 0 is gone: the merged track has one end, at the later time of
    // 480.
    EXPECT_EQ((Tracks{{"0 M51", "0 90 c0 3C 64", "480 80 c0 3C 00", "480 M2F"}}), Describe(song));
    EXPECT_EQ(1, song.GetHeader().trackCount);
}

TEST(CSmfImageTest, SongsTheEngineCannotReadAreRefused)
{
    const TrackBytes notes = TrackBytes().NoteOn(0, 0, 60).NoteOff(480, 0, 60).End(960);
    // Two events 2^27 ticks apart, twice: the last at 2^28 song ticks.
    const TrackBytes long2 = TrackBytes().NoteOn(0, 0, 60).NoteOff(1u << 27, 0, 60).End(1u << 28);
    const TrackBytes gap = TrackBytes().NoteOn(0, 0, 60).NoteOff(1u << 28, 0, 60).End(1u << 28);
    // A delta padded to five bytes that holds 480: written back in two.
    const TrackBytes padded = TrackBytes().NoteOn(0, 0, 60).Raw({0x80, 0x80, 0x80, 0x83, 0x60, 0x80, 60, 0}).End(960);
    struct Case {
        const char* what;
        std::uint16_t format, count, division;
        std::vector<TrackBytes> tracks;
        std::uint32_t code;
    };
    // Codes 1 to 3 come from the header and track count, 4 and 6 from event times. 0x7FFF is the
    // largest division with the top bit clear, and 0xE728 has it set. With long2 as second track,
    // the first track passes and the second still fails, as time is tracked per track. The last
    // case rescales to exactly 2^28 - 1, the highest time accepted.
    const Case cases[] = {
        {"format 0", 0, 1, 480, {notes}, 0},
        {"format 1", 1, 2, 480, {notes, notes}, 0},
        {"format 2", 2, 1, 480, {notes}, 0x80000001},
        {"65535 tracks announced, one present", 1, 65535, 480, {notes}, 0x80000002},
        {"two tracks announced, three present", 1, 2, 480, {notes, notes, notes}, 0x80000002},
        {"format 0 with two tracks", 0, 2, 480, {notes, notes}, 0x80000002},
        {"format 0 announcing one track, two present", 0, 1, 480, {notes, notes}, 0x80000002},
        {"division 0", 0, 1, 0, {notes}, 0x80000003},
        {"SMPTE division, 25 frames of 40 ticks", 0, 1, 0xE728, {notes}, 0x80000003},
        {"the largest tick division", 0, 1, 0x7FFF, {notes}, 0},
        {"a delta of 2^28 (five bytes)", 0, 1, 480, {gap}, 0x80000004},
        {"a five-byte delta of a small value", 0, 1, 480, {padded}, 0},
        {"2^28 ticks at 960 per quarter", 0, 1, 960, {long2}, 0x80000006},
        {"2^28 ticks at 480: 2^29 at 960", 1, 2, 480, {notes, long2}, 0x80000006},
        {"2^28 ticks at 1920: 2^27 at 960", 0, 1, 1920, {long2}, 0},
        {"2^28 - 1 ticks at 960", 0, 1, 960,
         {TrackBytes().NoteOn(0, 0, 60).NoteOff(1u << 27, 0, 60).End((1u << 28) - 1)}, 0},
    };
    for (const Case& c : cases) {
        SmfBytes file;
        file.Header(c.format, c.count, c.division);
        for (const TrackBytes& t : c.tracks)
            file.Track(t);
        CSmf song;
        // Loading must succeed even for the refused songs: a wrong track count or an SMPTE
        // division is reported by CheckConvertible, not by Load.
        ASSERT_EQ(0, song.Load(ToQByteArray(file.Data()))) << c.what;
        EXPECT_EQ(Code(c.code), song.CheckConvertible()) << c.what;
    }
}

} // namespace
