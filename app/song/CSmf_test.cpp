/*
 * Checks the operations that act on a whole song: reset, format change, merging tracks into one
 * and splitting one by channel. Songs are built event by event without a file, so that event order
 * and end-of-track events can be chosen freely, and the result is compared as text per track.
 */
#include "song/CSmf.h"

#include "testing/SmfTestSupport.h"

#include <gtest/gtest.h>

using qvtest::Describe;
using qvtest::Code;
using qvtest::AddTrack;
using qvtest::MakeEvnt;
using qvtest::MakeMeta;
using Tracks = std::vector<std::vector<std::string>>;

namespace {

// Makes the reset hook fail, to show that ResetSong passes its code on with a digit 5 added: 3
// becomes 0x35.
class FailingReset : public CSmf {
public:
    std::int32_t OnReset() override { return Code(0x80000003); }
};

TEST(CSmfModelTest, ResetEmptiesTheSongAndReportsItsHook)
{
    CSmf song;
    AddTrack(song).Append(MakeMeta(0, 0x2F));
    song.AddXfChunks();
    song.GetHeader().format = 1;
    song.GetHeader().division = 96;
    ASSERT_EQ(0, song.ResetSong());
    EXPECT_TRUE(song.GetTracks().empty());
    EXPECT_TRUE(song.GetXfihData().empty());
    EXPECT_TRUE(song.GetXfkmData().empty());
    EXPECT_EQ(0, song.GetHeader().format);
    // The division goes back to 480, not to 0.
    EXPECT_EQ(480, song.GetHeader().division);

    FailingReset failing;
    EXPECT_EQ(Code(0x80000035), failing.ResetSong());
}

TEST(CSmfModelTest, SetFormatRecountsTracks)
{
    CSmf song;
    for (int i = 0; i < 3; ++i)
        AddTrack(song);
    ASSERT_EQ(0, song.SetFormat(1));
    EXPECT_EQ(1, song.GetHeader().format);
    EXPECT_EQ(3, song.GetHeader().trackCount);
}

TEST(CSmfModelTest, MergeTracksKeepsTrackOrderAtEqualTimesAndOneEnd)
{
    CSmf song;
    CTrk& conductor = AddTrack(song);
    conductor.Append(MakeMeta(0, 0x51));
    conductor.Append(MakeMeta(0, 0x2F));
    CTrk& part = AddTrack(song);
    part.Append(MakeEvnt(0x90, 0, 0, 60, 100));
    part.Append(MakeEvnt(0x80, 480, 0, 60, 0));
    part.Append(MakeMeta(480, 0x2F));
    ASSERT_EQ(0, song.MergeTracks());
    // The conductor's end of track at 0 is gone; the one left is at 480, behind the last note-off.
    EXPECT_EQ((Tracks{{"0 M51", "0 90 c0 3C 64", "480 80 c0 3C 00", "480 M2F"}}), Describe(song));

    CSmf empty;
    EXPECT_EQ(Code(0x80000001), empty.MergeTracks());
}

TEST(CSmfModelTest, SplitTracksGivesOneTrackPerUsedChannel)
{
    CSmf song;
    CTrk& track = AddTrack(song);
    track.Append(MakeMeta(0, 0x51));
    track.Append(MakeEvnt(0x90, 0, 9, 36, 100));
    track.Append(MakeEvnt(0x90, 0, 0, 60, 100));
    track.Append(MakeEvnt(0x80, 240, 9, 36, 0));
    track.Append(MakeEvnt(0x80, 480, 0, 60, 0));
    track.Append(MakeMeta(960, 0x2F));
    ASSERT_EQ(0, song.SplitTracks());
    // Channel 9 plays first, yet channel 0 comes first and keeps the tempo. The second track ends
    // at its own last event, 240, not at 960.
    EXPECT_EQ((Tracks{{"0 M51", "0 90 c0 3C 64", "480 80 c0 3C 00", "960 M2F"},
                      {"0 90 c9 24 64", "240 80 c9 24 00", "240 M2F"}}),
              Describe(song));

    // Tracks without events use no channel, so none remain.
    CSmf hollow;
    AddTrack(hollow);
    AddTrack(hollow);
    ASSERT_EQ(0, hollow.SplitTracks());
    EXPECT_TRUE(hollow.GetTracks().empty());
}

} // namespace
