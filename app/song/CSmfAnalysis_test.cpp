/*
 * Runs the song checks on small songs built in memory and compares the outputs with fixed values.
 * Tracks are written as events with absolute ticks and channels counted from 0, turned into file
 * bytes, loaded into a CSmf and then handed to the check under test. InfoOf and VoiceOf gather a
 * check's outputs into one value, so that a test can compare them field by field. Where a test
 * runs a table of cases, the case's name or flags are printed with a mismatch.
 */
#include "song/CSmf.h"

#include "song/ChannelVoiceRecord.h"
#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Describe;
using qvtest::Code;
using qvtest::LoadTracks;
using qvtest::SmfBytes;
using qvtest::ToQByteArray;
using qvtest::TrackBytes;
using Tracks = std::vector<std::vector<std::string>>;

namespace {

// Collects the result code and the outputs of GetSongInfo. The zeros for division, tempo, meter
// and first ticks differ from the defaults the check writes, so an output it left alone would
// show.
struct SongInfo {
    std::int32_t result = 0;
    std::uint16_t division = 0;
    std::int32_t tempo = 0;
    std::uint8_t numerator = 0, denominator = 0;
    std::uint32_t firstEvent = 0, firstNote = 0, xgTick = 0;
    bool hasXg = false;
};

SongInfo InfoOf(const CSmf& song)
{
    SongInfo i;
    i.result = song.GetSongInfo(i.division, i.tempo, i.numerator, i.denominator, i.firstEvent, i.firstNote, i.xgTick,
                                i.hasXg);
    return i;
}

TEST(CSmfAnalysisTest, SongInfo)
{
    struct Case {
        const char* name;
        TrackBytes track;
        std::int32_t result, tempo;
        std::uint8_t numerator, denominator;
        std::uint32_t firstEvent, firstNote, xgTick;
        bool hasXg;
    };
    const std::uint32_t none = 0x7FFFFFFF;
    // The two failing cases still expect 500000, 4 and 2, because the defaults are written before
    // the events are scanned. The GS case has a note of velocity 0 and expects 480 as first note,
    // so any note-on counts there.
    const Case cases[] = {
        {"defaults; a later tempo is ignored", TrackBytes().Tempo(480, 300000).NoteOn(960, 0, 60).End(960),
         0, 500000, 4, 2, 960, 960, 0, false},
        {"only quiet metas", TrackBytes().Tempo(0, 400000).TimeSig(0, 3, 3).Name(0, "t").End(0),
         0, 400000, 3, 3, none, none, 0, false},
        {"tempo 0", TrackBytes().Tempo(0, 0).End(0), 0, 200000, 4, 2, none, none, 0, false},
        {"last of several tick-0 tempos", TrackBytes().Tempo(0, 400000).Tempo(0, 600000).End(0),
         0, 600000, 4, 2, none, none, 0, false},
        {"2-byte tempo", TrackBytes().Meta(0, 0x51, {0x07, 0xA1}).End(0), Code(0x80000006), 500000, 4, 2, none, none, 0, false},
        {"3-byte time signature", TrackBytes().Meta(0, 0x58, {3, 2, 24}).End(0), Code(0x80000009), 500000, 4, 2, none, none, 0, false},
        {"lyric first", TrackBytes().Meta(10, 0x05, {'a'}).Program(20, 0, 5).NoteOn(30, 0, 60).End(30),
         0, 500000, 4, 2, 10, 30, 0, false},
        {"XG System On does not count", TrackBytes().XgSystemOn(0).Program(100, 0, 5).NoteOn(480, 0, 60).End(480),
         0, 500000, 4, 2, 100, 480, 0, true},
        {"GS reset counts", TrackBytes().GsReset(0).NoteOn(480, 0, 60, 0).End(480), 0, 500000, 4, 2, 0, 480, 0, false},
        {"last XG System On wins", TrackBytes().XgSystemOn(0).XgSystemOn(240).NoteOn(480, 0, 60).End(480),
         0, 500000, 4, 2, 480, 480, 240, true},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {c.track});
        const SongInfo i = InfoOf(song);
        EXPECT_EQ(c.result, i.result) << c.name;
        // Comes from the song's header; the 960 that GetSongInfo first stores must not remain.
        EXPECT_EQ(480, i.division) << c.name;
        EXPECT_EQ(c.tempo, i.tempo) << c.name;
        EXPECT_EQ(c.numerator, i.numerator) << c.name;
        EXPECT_EQ(c.denominator, i.denominator) << c.name;
        EXPECT_EQ(c.firstEvent, i.firstEvent) << c.name;
        EXPECT_EQ(c.firstNote, i.firstNote) << c.name;
        EXPECT_EQ(c.xgTick, i.xgTick) << c.name;
        EXPECT_EQ(c.hasXg, i.hasXg) << c.name;
    }
}

TEST(CSmfAnalysisTest, BeatResolution)
{
    const std::uint8_t all[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    const std::uint8_t none[16] = {};
    std::uint8_t onlyTwo[16] = {};
    onlyTwo[2] = 1;
    // Notes at the given ticks (at 960 per quarter) on channel 0 of a song at the given division.
    const auto song = [](std::vector<std::uint32_t> ticks960, std::uint16_t division, std::uint8_t velocity = 100) {
        auto s = std::make_unique<CSmf>();
        TrackBytes t;
        // Converts to the song's own division, which the check scales back: at division 240, tick
        // 2880 is stored as 720 and counted as 2880 again. The product is formed in 64 bits so
        // that it cannot overflow before the division.
        for (const std::uint32_t tick : ticks960)
            t.NoteOn(static_cast<std::uint32_t>(std::uint64_t(tick) * division / 960), 0, 60, velocity);
        SmfBytes file;
        file.Header(0, 1, division).Track(t.End(ticks960.empty() ? 0 : ticks960.back() * division / 960));
        EXPECT_EQ(0, s->Load(ToQByteArray(file.Data())));
        return s;
    };
    // One note for each 80-tick step over 2880 ticks, all off the line by the same amount. The
    // tolerance for grid 80 is 17, so 17 and 63 are the last offsets that count and 18 is the
    // first that does not. At 18 off, grid 80 counts no note, while grid 120 with tolerance 25
    // counts two of three: remainders 18 and 98 fit, 58 does not. That makes 24 of 36, the highest
    // count.
    std::vector<std::uint32_t> offBy17, offBy18, offBy63;
    for (std::uint32_t k = 0; k < 36; ++k) {
        offBy17.push_back(80 * k + 17);
        offBy18.push_back(80 * k + 18);
        offBy63.push_back(80 * k + 63);
    }
    struct Case {
        const char* name;
        std::unique_ptr<CSmf> song;
        const std::uint8_t* mask;
        std::int32_t expected;
    };
    // Notes at 0, 2880 and 5760 give 2880 when they are counted. The 240 expected for the masked
    // and the velocity 0 cases therefore shows that no note was counted.
    Case cases[] = {
        {"multiples of 480: the last of the equal maxima", song({0, 480, 1440, 2400}, 480), all, 480},
        {"multiples of 2880", song({0, 2880, 5760}, 240), all, 2880},
        {"all-zero mask", song({0, 2880, 5760}, 480), none, 240},
        {"channel not in the mask", song({0, 2880, 5760}, 480), onlyTwo, 240},
        {"only velocity 0", song({0, 2880, 5760}, 480, 0), all, 240},
        {"17 after the grid counts for 80", song(offBy17, 960), all, 80},
        {"18 after it does not", song(offBy18, 960), all, 120},
        {"63 (80 - 17) counts", song(offBy63, 960), all, 80},
    };
    for (Case& c : cases) {
        std::int32_t resolution = 0;
        // The table stores a plain pointer, but the check takes a reference to an array of 16. The
        // cast is valid because each mask in the table points to the start of such an array.
        EXPECT_EQ(0, c.song->DetectBeatResolution(*reinterpret_cast<const std::uint8_t(*)[16]>(c.mask), resolution));
        EXPECT_EQ(c.expected, resolution) << c.name;
    }

    // Division 0 gives 240 without a scan; a tick beyond 32 bits once scaled still counts.
    CSmf zero;
    LoadTracks(zero, {TrackBytes().NoteOn(0, 0, 60).End(0)}, 0);
    std::int32_t resolution = 0;
    EXPECT_EQ(0, zero.DetectBeatResolution(all, resolution));
    EXPECT_EQ(240, resolution);
    CSmf far;
    LoadTracks(far, {TrackBytes().NoteOn(0xFFFFFF00u, 0, 60).End(0xFFFFFF00u)}, 1);
    EXPECT_EQ(0, far.DetectBeatResolution(all, resolution));
    EXPECT_EQ(2880, resolution) << "0xFFFFFF00 * 960 is a multiple of 2880";
}

// Presets the record as a caller must. GetChannelVoice writes bankMsb itself but leaves partMode
// alone unless a part mode message arrives, so channel 9 gets back the 2 set here.
ChannelVoiceRecord VoiceOf(CSmf& song, std::uint8_t channel, std::int32_t& result)
{
    ChannelVoiceRecord r;
    r.bankMsb = channel == 9 ? 127 : 0;
    r.partMode = channel == 9 ? 2 : 0;
    result = song.GetChannelVoice(channel, r);
    return r;
}

TEST(CSmfAnalysisTest, ChannelVoice)
{
    CSmf song;
    // Channel 0 plays note 30 on program 24 and then selects 25, which marks several programs but
    // leaves 24 recorded. Channel 1 selects bank 8 and program 40 before its one note, 20, which
    // lies below both note limits.
    LoadTracks(song, {TrackBytes()
                          .Control(0, 0, 0, 0)
                          .Control(0, 0, 32, 0)
                          .Program(0, 0, 24)
                          .NoteOn(480, 0, 30)
                          .Program(960, 0, 25)
                          .Control(960, 1, 0, 8)
                          .Program(1000, 1, 40)
                          .NoteOn(1100, 1, 20)
                          .End(1200)});
    std::int32_t result = 0;
    ChannelVoiceRecord r = VoiceOf(song, 0, result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(24, r.program);
    EXPECT_EQ(1, r.severalPrograms);
    EXPECT_EQ(0, r.noNote);
    EXPECT_EQ(1, r.noteBelow36);
    EXPECT_EQ(0, r.noteBelow24);
    EXPECT_EQ(0, r.vexaVoiceBank);

    r = VoiceOf(song, 1, result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(8, r.bankMsb);
    EXPECT_EQ(40, r.program);
    EXPECT_EQ(1, r.vexaVoiceBank);
    EXPECT_EQ(0, r.severalPrograms);
    EXPECT_EQ(1, r.noteBelow24);

    // Nothing is sent on channel 9, so the result is 0 and the record shows the starting bank 127
    // with no note.
    r = VoiceOf(song, 9, result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(127, r.bankMsb);
    EXPECT_EQ(0, r.bankLsb);
    EXPECT_EQ(0, r.program);
    EXPECT_EQ(1, r.noNote);
    EXPECT_EQ(2, r.partMode);
}

TEST(CSmfAnalysisTest, ChannelVoiceFollowsXgPartReceiveChannels)
{
    // XG part 3: bank MSB 0, program 48, then received on channel 5, program 49; its part mode
    // becomes 1 after channel 5's first note.
    const auto part = [](std::uint8_t p, std::uint8_t param, std::uint8_t value) {
        // The message without its leading F0. The part stands at index 4 and the value at index 6,
        // where GetChannelVoice reads them; param selects bank MSB (01), program (03), receive
        // channel (04) or part mode (07).
        return qvtest::Bytes{0x43, 0x10, 0x4C, 0x08, p, param, value, 0xF7};
    };
    CSmf song;
    LoadTracks(song, {TrackBytes()
                          .SysEx(0, part(3, 0x01, 0))
                          .SysEx(0, part(3, 0x03, 48))
                          .SysEx(10, part(3, 0x04, 5))
                          .SysEx(20, part(3, 0x03, 49))
                          .NoteOn(480, 5, 60)
                          .NoteOn(480, 3, 60)
                          .SysEx(960, part(3, 0x07, 1))
                          .End(960)});
    std::int32_t result = 0;
    ChannelVoiceRecord three = VoiceOf(song, 3, result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(48, three.program);
    EXPECT_EQ(0, three.partMode) << "part 3 is received on channel 5 by then";

    // Part 3 moves to channel 5 at tick 10, so program 49 at tick 20 counts here. It comes before
    // the note at 480 and alone would not mark several programs.
    ChannelVoiceRecord five = VoiceOf(song, 5, result);
    EXPECT_EQ(1, result);
    EXPECT_EQ(49, five.program);
    EXPECT_EQ(1, five.partMode);
    EXPECT_EQ(1, five.severalPrograms) << "part mode changed after the first note";
}

TEST(CSmfAnalysisTest, ResetMessages)
{
    struct Case {
        const char* name;
        std::vector<TrackBytes> tracks;
        bool reset, gs, gm;
    };
    // In the first two cases both messages lie at tick 0 on different tracks, so track order
    // decides which is last and whether a reset stays in force. In the third, XG System On at 480
    // is not before the limit of 480, so the GM reset stays in force.
    const Case cases[] = {
        {"GS then XG at tick 0", {TrackBytes().GsReset(0).NoteOn(480, 0, 60).End(480), TrackBytes().XgSystemOn(0).End(0)},
         false, true, false},
        {"XG then GS at tick 0", {TrackBytes().XgSystemOn(0).NoteOn(480, 0, 60).End(480), TrackBytes().GsReset(0).End(0)},
         true, true, false},
        {"XG after the first note", {TrackBytes().GmSystemOn(0).NoteOn(480, 0, 60).XgSystemOn(480).End(480)}, true, false, true},
        {"GS system mode set", {TrackBytes().SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}).NoteOn(480, 0, 60).End(480)},
         true, true, false},
        {"none", {TrackBytes().XgSystemOn(0).NoteOn(480, 0, 60).End(480)}, false, false, false},
    };
    for (const Case& c : cases) {
        CSmf song;
        SmfBytes file;
        file.Header(1, static_cast<std::uint16_t>(c.tracks.size()), 480);
        for (const TrackBytes& t : c.tracks)
            file.Track(t);
        ASSERT_EQ(0, song.Load(ToQByteArray(file.Data())));
        // Starts each output at the opposite of its expected value, so one that is never written
        // fails the test.
        bool reset = !c.reset, gs = !c.gs, gm = !c.gm;
        EXPECT_EQ(0, song.FindResetMessages(480, reset, gs, gm));
        EXPECT_EQ(c.reset, reset) << c.name;
        EXPECT_EQ(c.gs, gs) << c.name;
        EXPECT_EQ(c.gm, gm) << c.name;
    }
}

TEST(CSmfAnalysisTest, RemoveEventsByFlags)
{
    // The bank selects are on channels 0 and 15 and controller 7 is on channel 9, so the cases
    // show that the controller number decides, not the channel.
    const TrackBytes track = TrackBytes()
                                 .GsReset(0)
                                 .SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7})
                                 .GmSystemOn(0)
                                 .XgSystemOn(0)
                                 .Control(0, 0, 0, 1)
                                 .Control(0, 15, 32, 2)
                                 .Control(0, 9, 7, 100)
                                 .Program(0, 0, 3)
                                 .End(0);
    // The four events that every case keeps. The text gives tick, status, channel and data in hex:
    // "0 B0 c9 07 64" is controller 7 with value 100 on channel 9 at tick 0.
    const std::vector<std::string> kept = {"0 F0 43104C00007E00F7", "0 B0 c9 07 64", "0 C0 c0 03", "0 M2F"};
    struct Case {
        std::int32_t flags;
        std::vector<std::string> expected;
    };
    // Flags add up: 1 removes the GM message alone, 3 also both GS messages, and 7 the bank
    // selects as well. With 0 the track stays as it was loaded.
    const Case cases[] = {
        {4, {"0 F0 4110421240007F0041F7", "0 F0 4110421200007F0001F7", "0 F0 7E7F0901F7", kept[0], kept[1], kept[2], kept[3]}},
        {3, {kept[0], "0 B0 c0 00 01", "0 B0 c15 20 02", kept[1], kept[2], kept[3]}},
        {1, {"0 F0 4110421240007F0041F7", "0 F0 4110421200007F0001F7", kept[0], "0 B0 c0 00 01", "0 B0 c15 20 02", kept[1], kept[2], kept[3]}},
        {7, kept},
        {0, {"0 F0 4110421240007F0041F7", "0 F0 4110421200007F0001F7", "0 F0 7E7F0901F7", kept[0], "0 B0 c0 00 01",
             "0 B0 c15 20 02", kept[1], kept[2], kept[3]}},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {track});
        EXPECT_EQ(0, song.RemoveEvents(c.flags));
        EXPECT_EQ(Tracks{c.expected}, Describe(song)) << "flags " << c.flags;
    }
}

} // namespace
