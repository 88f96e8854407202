/*
 * Checks the lead-in and the placing of XG System On on small songs built in memory. Tracks are
 * put together with TrackBytes, loaded into a CSmf, changed, and compared as text lines of tick,
 * status, channel and data bytes. Some tests take the whole way through Prepare, which measures
 * the song first; others call a single step with hand-picked ticks to reach cases that measuring
 * would not give. Expected error codes show the path of a failure, one hex digit for each level it
 * passed.
 */
#include "song/CSmf.h"

#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Describe;
using qvtest::Code;
using qvtest::LoadTracks;
using qvtest::SmfBytes;
using qvtest::ToBytes;
using qvtest::ToQByteArray;
using qvtest::TrackBytes;
using Tracks = std::vector<std::vector<std::string>>;

namespace {

constexpr std::int32_t Code(std::uint32_t c) { return static_cast<std::int32_t>(c); }
const std::string kXgOn = "0 F0 43104C00007E00F7";

// The window's road: song information, then the preparation with its values.
std::int32_t Prepare(CSmf& song)
{
    std::uint16_t division = 0;
    std::int32_t tempo = 0;
    std::uint8_t numerator = 0, denominator = 0;
    std::uint32_t firstEvent = 0, firstNote = 0, xgTick = 0;
    bool hasXg = false;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return one.
    EXPECT_EQ(0, song.GetSongInfo(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick, hasXg));
    return song.PrepareForConversion(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick, hasXg);
}

TEST(CSmfPrepareTest, SetupEventsMoveByTheShiftAndTakeOvertakenEventsAlong)
{
    CSmf song;
    LoadTracks(song, {TrackBytes()
                          .Tempo(0, 500000)
                          .TimeSig(0, 4, 2)
                          .Name(0, "a")
                          .Program(0, 0, 24)
                          .Control(0, 0, 7, 100)
                          .Control(50, 0, 91, 40)
                          .Control(100, 0, 10, 64)
                          .Control(200, 0, 11, 127)
                          .NoteOn(1920, 0, 60)
                          .End(1920)});
    ASSERT_EQ(0, Prepare(song));
    // The need of 156 at 960 is 78 at this division. The events at 0 go to 78, which passes 50, so
    // that one goes to 128; this passes 100, which goes to 178. The one at 200 is not reached and
    // stays. XG System On was inserted in front of the third event, hence ahead of the name.
    EXPECT_EQ((Tracks{{"0 M51", "0 M58", kXgOn, "0 M03", "78 C0 c0 18", "78 B0 c0 07 64", "128 B0 c0 5B 28",
                       "178 B0 c0 0A 40", "200 B0 c0 0B 7F", "1920 90 c0 3C 64", "1920 M2F"}}),
              Describe(song));
}

TEST(CSmfPrepareTest, OneMeasureIsInsertedWhenTheShiftPassesTheFirstNote)
{
    CSmf song;
    LoadTracks(song, {TrackBytes()
                          .Tempo(0, 500000)
                          .TimeSig(0, 4, 2)
                          .Name(0, "a")
                          .Meta(0, 0x01, {'t'})
                          .Meta(0, 0x05, {'l'})
                          .Program(0, 0, 24)
                          .NoteOn(60, 0, 60)
                          .End(480)});
    ASSERT_EQ(0, Prepare(song));
    // A shift of 78 would pass the note at 60, so one 4/4 measure of 1920 is added: 60 becomes
    // 1980 and 480 becomes 2400. Text and name stay at 0, while the 05 meta event is not among the
    // fixed types and moves.
    EXPECT_EQ((Tracks{{"0 M51", "0 M58", kXgOn, "0 M03", "0 M01", "1920 M05", "1920 C0 c0 18", "1980 90 c0 3C 64",
                       "2400 M2F"}}),
              Describe(song));
}

TEST(CSmfPrepareTest, LeadInNeedFollowsTheTempo)
{
    // At division 960 the shift is the need itself when the first set-up event is at 0.
    struct Case {
        std::int32_t tempo;
        std::uint32_t shifted;
    };
    // 48000000 / tempo + 60: 48 + 60 = 108, 192 + 60 = 252 and 96 + 60 = 156. Tempo 0 counts as
    // 500000.
    const Case cases[] = {{1000000, 108}, {250000, 252}, {500000, 156}, {0, 156}};
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {TrackBytes().Program(0, 0, 1).NoteOn(3840, 0, 60).End(3840)}, 960);
        ASSERT_EQ(0, song.MakeLeadIn(960, c.tempo, 4, 2, 0, 3840, 0));
        std::uint32_t t = 0;
        song.GetTracks()[0]->GetEvents()[0]->GetTime(t);
        EXPECT_EQ(c.shifted, t) << "tempo " << c.tempo;
    }
}

TEST(CSmfPrepareTest, SongsWithTheirGapAreLeftAlone)
{
    struct Case {
        const char* name;
        std::uint16_t division;
        std::uint32_t firstEvent;
    };
    // The firstEvent argument alone decides, although the loaded program is at 0. At division 480,
    // 200 scales to 400, which is above the need of 156.
    const Case cases[] = {
        {"first set-up event at 200 of 480", 480, 200},
        {"no event counted", 480, 0x7FFFFFFF},
        {"first event beyond 32 bits once scaled", 1, 0xFFFFFFF0},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {TrackBytes().Program(0, 0, 1).NoteOn(1920, 0, 60).End(1920)}, c.division);
        const Tracks before = Describe(song);
        EXPECT_EQ(0, song.MakeLeadIn(c.division, 500000, 4, 2, c.firstEvent, 1920, 0)) << c.name;
        EXPECT_EQ(before, Describe(song)) << c.name;
    }
}

// Tempo 100000 needs 480 + 60 = 540 at 960, which is 270 at 480. A 1/8 measure is 480 × 4 / 8 =
// 240, so two are needed; a 1/16 measure is 120, so three. Numerator 0 and power 40 both give a
// measure of 0, which fails with 1 and gets the digit 5 from MakeLeadIn. The note is then still at
// 60, because the check comes before the first change.
TEST(CSmfPrepareTest, LeadInMeasures)
{
    struct Case {
        const char* name;
        std::int32_t tempo;
        std::uint8_t numerator, denominator;
        std::int32_t result;
        std::uint32_t noteAt;
    };
    // Division 480, a program at 0 and the first note at 60: the shift never fits.
    const Case cases[] = {
        {"4/4 covers the lead-in", 500000, 4, 2, 0, 1920 + 60},
        {"1/8 twice for 270 ticks", 100000, 1, 3, 0, 480 + 60},
        {"1/16 three times", 100000, 1, 4, 0, 360 + 60},
        {"0/4", 500000, 0, 2, Code(0x80000015), 60},
        {"denominator power 40", 500000, 4, 40, Code(0x80000015), 60},
    };
    for (const Case& c : cases) {
        CSmf song;
        LoadTracks(song, {TrackBytes().Program(0, 0, 1).NoteOn(60, 0, 60).End(60)});
        EXPECT_EQ(c.result, song.MakeLeadIn(480, c.tempo, c.numerator, c.denominator, 0, 60, 0)) << c.name;
        std::uint32_t t = 0;
        song.GetTracks()[0]->GetEvents()[1]->GetTime(t);
        EXPECT_EQ(c.noteAt, t) << c.name;
    }

    // 1920 × 2^25 is 0 in 32 bits.
    CSmf wraps;
    LoadTracks(wraps, {TrackBytes().Program(0, 0, 1).NoteOn(60, 0, 60).End(60)});
    // The measure itself is 1920 here, so it is the product with the tempo that triggers the
    // failure.
    EXPECT_EQ(Code(0x80000001), wraps.InsertLeadInMeasures(480, 0x2000000, 1, 0, 78));

    // The same zero measure, this time through the whole preparation: code 1, then 5 from
    // MakeLeadIn, then 2 from PrepareForConversion.
    CSmf zero;
    LoadTracks(zero, {TrackBytes().TimeSig(0, 0, 2).Program(0, 0, 1).NoteOn(60, 0, 60).End(60)});
    EXPECT_EQ(Code(0x80000152), Prepare(zero));
}

TEST(CSmfPrepareTest, AShiftPastTheLastTickDoesNotFit)
{
    // 0x90000000 + 0x80000000 wraps to 0x10000000 in 32 bits, ahead of the first note.
    CSmf song;
    LoadTracks(song, {TrackBytes().Program(0x90000000u, 0, 1).NoteOn(0xFFFFFFF0u, 0, 60).End(0xFFFFFFF0u)});
    std::vector<CEvnt*> list;
    ASSERT_EQ(0, song.CollectEvents(list, 0, 0xFFFFFFF0u));
    bool fits = true;
    // The shift is smaller than the first note's tick, so the early return is not taken and the
    // 64-bit sum 0x110000000 has to reveal the overrun.
    ASSERT_EQ(0, song.ShiftSetupEvents(list, 0x80000000u, 0x90000000u, 0xFFFFFFF0u, 0, false, fits));
    EXPECT_FALSE(fits);
}

TEST(CSmfPrepareTest, LeadInMeasuresStopAtTheLastTick)
{
    CSmf song;
    LoadTracks(song, {TrackBytes().Program(0, 0, 1).NoteOn(60, 0, 60).NoteOn(0xFFFFFF00u, 0, 62).End(0xFFFFFF00u)});
    ASSERT_EQ(0, song.InsertLeadInMeasures(480, 500000, 4, 2, 78));
    // One measure of 1920 covers the lead-in of 78. The last note and the end of track are both
    // capped at 4294967295, and the stable sort keeps the end behind the note.
    EXPECT_EQ((Tracks{{"1920 C0 c0 01", "1980 90 c0 3C 64", "4294967295 90 c0 3E 64", "4294967295 M2F"}}), Describe(song));
}

TEST(CSmfPrepareTest, XgSystemOnMovesToTickZero)
{
    CSmf song;
    LoadTracks(song, {TrackBytes().Program(0, 0, 5).Tempo(100, 400000).XgSystemOn(240).XgSystemOn(240).Control(240, 0, 7, 1)
                          .NoteOn(480, 0, 60).End(480),
                      TrackBytes().Name(0, "b").Control(10, 1, 10, 0).XgSystemOn(240).End(240)});
    ASSERT_EQ(0, song.MoveXgSystemOn(240));
    // The program at 0 and the controller at 10 lie before 240 and are deleted, while tempo and
    // name are meta events and stay. The doubled message leaves one event. In the second track it
    // lands behind the name, which was ahead of it in the list.
    EXPECT_EQ((Tracks{{kXgOn, "100 M51", "240 B0 c0 07 01", "480 90 c0 3C 64", "480 M2F"},
                      {"0 M03", kXgOn, "240 M2F"}}),
              Describe(song));

    // Through the preparation: the lead-in uses the ticks measured before the move (the deleted
    // program at 0 was the first set-up event).
    CSmf prepared;
    LoadTracks(prepared, {TrackBytes().Tempo(0, 500000).Program(0, 0, 5).XgSystemOn(240).Control(300, 0, 7, 1)
                              .NoteOn(1920, 0, 60).End(1920)});
    ASSERT_EQ(0, Prepare(prepared));
    // The controller at 300 moves by 78 even though nothing leads up to it: the gap check applies
    // only once an event has moved, and here it is the first that may.
    EXPECT_EQ((Tracks{{"0 M51", kXgOn, "378 B0 c0 07 01", "1920 90 c0 3C 64", "1920 M2F"}}), Describe(prepared));
}

TEST(CSmfPrepareTest, XgSystemOnInsertionPoint)
{
    struct Case {
        const char* name;
        TrackBytes track;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"before the third tick-0 event", TrackBytes().Tempo(0, 500000).TimeSig(0, 4, 2).NoteOn(0, 0, 60).End(0),
         {"0 M51", "0 M58", kXgOn, "0 90 c0 3C 64", "0 M2F"}},
        {"before the first event after tick 0", TrackBytes().Tempo(0, 500000).NoteOn(10, 0, 60).End(10),
         {"0 M51", kXgOn, "10 90 c0 3C 64", "10 M2F"}},
        {"conductor of tempo and end", TrackBytes().Tempo(0, 500000).End(0), {"0 M51", kXgOn, "0 M2F"}},
        {"end only", TrackBytes().End(0), {kXgOn, "0 M2F"}},
    };
    for (const Case& c : cases) {
        CSmf song;
        // The second track has two events and must still have two afterwards, as the message goes
        // into the first track only.
        LoadTracks(song, {c.track, TrackBytes().NoteOn(0, 1, 60).End(0)});
        ASSERT_EQ(0, song.InsertXgSystemOn()) << c.name;
        EXPECT_EQ(c.expected, Describe(*song.GetTracks()[0])) << c.name;
        EXPECT_EQ(2u, song.GetTracks()[1]->GetEvents().size()) << c.name;
    }

    // Two tick-0 events and no end: appended.
    CSmf bare;
    bare.GetTracks().push_back(std::make_unique<CTrk>());
    bare.GetTracks()[0]->Append(qvtest::MakeMeta(0, 0x51));
    bare.GetTracks()[0]->Append(qvtest::MakeEvnt(0xC0, 0, 0, 1));
    ASSERT_EQ(0, bare.InsertXgSystemOn());
    EXPECT_EQ((std::vector<std::string>{"0 M51", "0 C0 c0 01", kXgOn}), Describe(*bare.GetTracks()[0]));

    CSmf empty;
    EXPECT_EQ(Code(0x80000005), empty.InsertXgSystemOn());
    empty.GetTracks().push_back(nullptr);
    EXPECT_EQ(Code(0x80000006), empty.InsertXgSystemOn());
}

TEST(CSmfPrepareTest, NormalizeSongMakesTheLeadInOnly)
{
    // The saved bytes are compared whole, so an added XG System On would show as well. Only the
    // program moves, from 0 to 78.
    const SmfBytes file = SmfBytes().Header(0, 1, 480).Track(TrackBytes().Tempo(0, 500000).Program(0, 0, 5)
                                                                 .NoteOn(1920, 0, 60).End(1920));
    QByteArray image = ToQByteArray(file.Data());
    CSmf song;
    ASSERT_EQ(0, song.NormalizeSong(image));
    const SmfBytes expected = SmfBytes().Header(0, 1, 480).Track(TrackBytes().Tempo(0, 500000).Program(78, 0, 5)
                                                                     .NoteOn(1920, 0, 60).End(1920));
    EXPECT_EQ(expected.Data(), ToBytes(image));

    // The last digit names the step that failed: 1 for loading the empty image, 2 for the song
    // information, which refuses a tempo event with one data byte instead of three.
    QByteArray empty;
    EXPECT_EQ(Code(0x80000121), song.NormalizeSong(empty));
    QByteArray badTempo = ToQByteArray(SmfBytes().Header(0, 1, 480).Track(TrackBytes().Meta(0, 0x51, {1}).End(0)).Data());
    EXPECT_EQ(Code(0x80000062), song.NormalizeSong(badTempo));
}

} // namespace
