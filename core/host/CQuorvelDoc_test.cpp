/*
 * Checks how a document owns its tracks, fills its key signature and tempo tables, and converts
 * between ticks and real time. Most tests put events into a song through HostSongBuilder and then
 * run BuildMaps or BuildTempoList, since the lookups read the tables those calls fill. The
 * expected numbers rest on 960 ticks per quarter and real time in units of 100 ns, so a tempo of
 * 500000 us makes 5000000 units per quarter.
 */
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using qvtest::HostSongBuilder;

TEST(CQuorvelDoc, TrackListOwnsItsTracksAndKnowsItsLivePositions)
{
    CQuorvelDoc doc;
    EXPECT_EQ(doc.GetConductorBlock(), nullptr);
    EXPECT_EQ(doc.GetOutPortMap(), nullptr);
    EXPECT_FALSE(doc.IsModified());
    CTrack* conductor = nullptr;
    qv::Position first = doc.NewTrack(conductor);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(conductor->GetDocument(), &doc);
    EXPECT_EQ(conductor->GetPluginManager()->GetDocument(), &doc);
    EXPECT_EQ(doc.GetConductorBlock(), nullptr);  // a track without blocks

    // AddTrack takes the track out of the caller's unique_ptr and leaves it null, so the raw
    // address is saved first for the comparison with the list's tail.
    auto loose = std::make_unique<CTrack>();
    CTrack* looseRaw = loose.get();
    qv::Position second = doc.AddTrack(loose);
    EXPECT_EQ(loose, nullptr);
    EXPECT_EQ(doc.GetTrackList().GetTail(), looseRaw);
    EXPECT_EQ(doc.GetTrackCount(), 2);

    std::unique_ptr<CBlock> blk;
    ASSERT_EQ(conductor->NewBlock(blk), 1);
    CBlock* blkRaw = blk.get();
    conductor->AddBlock(blk);
    EXPECT_EQ(doc.GetConductorBlock(), blkRaw);

    doc.RemoveAllTracks();
    EXPECT_EQ(doc.GetTrackCount(), 0);
    // Both positions now refer to removed entries, so IsLive has to answer for stale positions
    // too.
    EXPECT_FALSE(doc.GetTrackList().IsLive(first));
    EXPECT_FALSE(doc.GetTrackList().IsLive(second));
    EXPECT_EQ(doc.GetConductorBlock(), nullptr);
}

TEST(CQuorvelDoc, OnlyTheConductorBlocksMetaEventsEnterTheTables)
{
    HostSongBuilder song;
    song.KeySig(0, -3, 0);  // FD 00
    song.KeySig(1920, -1, 1);
    song.Meta(song.CondBlock(), 960, 0x59, {2});  // wrong length
    song.Tempo(0, 600000);
    // A second block on the conductor track: its events stay out of the tables, which draw on the
    // track's first block.
    CBlock* later = song.AddBlock(song.CondTrack(), 3840, 7680);
    song.Meta(later, 0, 0x59, {4, 0});
    song.Meta(later, 0, 0x51, {0x0F, 0x42, 0x40});
    CBlock* other = song.AddBlock(song.AddTrack(0), 0, 7680);
    song.Meta(other, 0, 0x59, {5, 0});
    song.Meta(other, 0, 0x58, {3, 2, 24, 8});
    song.BuildMaps();

    std::int32_t tick = -1, key = -1;
    ASSERT_EQ(song.Doc().GetKeySig(0, tick, key), 1);
    EXPECT_EQ(tick, 0);
    // The signed count of sharps or flats fills the high byte and the mode the low one, so -1 with
    // mode 1 gives 0xFF01 below.
    EXPECT_EQ(key, 0xFD00);
    ASSERT_EQ(song.Doc().GetKeySig(1, tick, key), 1);
    EXPECT_EQ(tick, 1920);
    EXPECT_EQ(key, 0xFF01);
    EXPECT_EQ(song.Doc().GetKeySig(2, tick, key), 0);
    // The lookup returns the entry in force: 1919 is one tick short of the second entry, while
    // 50000 lies past the last one and stays with it.
    EXPECT_EQ(song.Doc().GetKeySigIndex(1919), 0);
    EXPECT_EQ(song.Doc().GetKeySigIndex(50000), 1);

    TempoData t;
    ASSERT_EQ(song.Doc().GetTempo(0, t), 1);
    EXPECT_EQ(t.tempo, 600000u);
    EXPECT_EQ(song.Doc().GetTempo(1, t), 0);
    EXPECT_EQ(song.Doc().GetMeterMap().GetCount(), 0);
}

TEST(CQuorvelDoc, WithoutTempoEventsHalfASecondPerQuarter)
{
    HostSongBuilder song;
    EXPECT_EQ(song.Doc().BuildTempoList(), 1);
    EXPECT_EQ(song.Doc().TickToRealTime(960), 5000000);
    EXPECT_EQ(song.Doc().RealTimeToTick(10000000), 1920);
    EXPECT_EQ(song.Doc().TickToRealTime(-960), -5000000);
    // Index 0 comes back even for an empty list, so it is no proof of an entry; GetTempo tells the
    // difference by returning 0.
    EXPECT_EQ(song.Doc().GetTempoIndex(960), 0);
    TempoData t;
    EXPECT_EQ(song.Doc().GetTempo(0, t), 0);
}

TEST(CQuorvelDoc, TempoEntriesStartAtTheRealTimeOfTheirTick)
{
    HostSongBuilder song;
    song.Tempo(0, 1000000);
    song.Tempo(1920, 250000);
    ASSERT_EQ(song.Doc().BuildTempoList(), 1);
    TempoData t;
    ASSERT_EQ(song.Doc().GetTempo(1, t), 1);
    EXPECT_EQ(t.tick, 1920);
    EXPECT_EQ(t.tempo, 250000u);
    // 1920 ticks are two quarters of 10000000 units each. From here on a quarter takes 2500000,
    // which puts tick 2880 at 22500000.
    EXPECT_EQ(t.realTime, 20000000);
    EXPECT_EQ(song.Doc().TickToRealTime(2880), 22500000);
    EXPECT_EQ(song.Doc().RealTimeToTick(22500000), 2880);
    EXPECT_EQ(song.Doc().RealTimeToTick(19999999), 1919);  // truncated toward zero
    // 10000000 / 960 is 10416.67, and the fraction is dropped.
    EXPECT_EQ(song.Doc().TickToRealTime(1), 10416);
    EXPECT_EQ(song.Doc().GetTempoIndex(1919), 0);
    EXPECT_EQ(song.Doc().GetTempoIndex(1920), 1);
}

TEST(CQuorvelDoc, TempoPayloadsAreClampedAndEqualTicksMakeTwoEntries)
{
    HostSongBuilder song;
    song.Tempo(0, 0x000001);
    song.Tempo(960, 0xFFFFFF);
    song.Tempo(960, 400000);
    ASSERT_EQ(song.Doc().BuildTempoList(), 1);
    TempoData t;
    ASSERT_EQ(song.Doc().GetTempo(0, t), 1);
    // Payloads are held between 200000 and 15000000 us; 0xFFFFFF would otherwise be 16777215.
    EXPECT_EQ(t.tempo, 200000u);
    ASSERT_EQ(song.Doc().GetTempo(1, t), 1);
    EXPECT_EQ(t.tempo, 15000000u);
    EXPECT_EQ(t.realTime, 2000000);
    ASSERT_EQ(song.Doc().GetTempo(2, t), 1);
    EXPECT_EQ(t.tempo, 400000u);
    EXPECT_EQ(t.realTime, 2000000);
    // Of two entries on one tick the later one governs, so the quarter after tick 960 takes
    // 4000000 units rather than 150000000.
    EXPECT_EQ(song.Doc().GetTempoIndex(960), 2);
    EXPECT_EQ(song.Doc().TickToRealTime(1920), 2000000 + 4000000);
    EXPECT_EQ(song.Doc().RealTimeToTick(2000000 + 4000000), 1920);
}

TEST(CQuorvelDoc, TheCarryKeepsLaterEntriesExact)
{
    // 500001 us per quarter: each tick is 5000010 / 960 units, never a whole number.
    HostSongBuilder song;
    // An entry on every tick forces one division per step. Dropping each remainder of 330/960 unit
    // would leave the entry at tick 1000 about 343 units early, so the remainder has to be carried
    // along.
    for (std::int32_t tick = 0; tick <= 1000; ++tick) song.Tempo(tick, 500001);
    ASSERT_EQ(song.Doc().BuildTempoList(), 1);
    for (int i : {1, 7, 500, 1000}) {
        TempoData t;
        ASSERT_EQ(song.Doc().GetTempo(i, t), 1);
        EXPECT_EQ(t.realTime, std::int64_t{i} * 5000010 / 960) << i;
    }
}

TEST(CQuorvelDoc, ConversionsClampInsteadOfOverflowing)
{
    HostSongBuilder song;
    // The first entry lies before tick 0, so its real time is negative and is reached at the
    // default tempo.
    song.Tempo(-1000, 200000);
    song.Tempo(INT_MAX, 15000000);
    ASSERT_EQ(song.Doc().BuildTempoList(), 1);
    TempoData t;
    ASSERT_EQ(song.Doc().GetTempo(1, t), 1);
    // From -1000 to 0 at the default tempo: -5000000000 / 960 = -5208333, carry -320.
    EXPECT_EQ(t.realTime, -5208333 + ((std::int64_t{INT_MAX} + 1000) * 2000000 - 320) / 960);
    // The tick for such a time doesn't fit an int, so the result stops at the end of the range.
    EXPECT_EQ(song.Doc().RealTimeToTick(INT64_MAX), INT_MAX);
    EXPECT_EQ(song.Doc().RealTimeToTick(INT64_MIN), INT_MIN);
    EXPECT_EQ(song.Doc().TickToRealTime(INT_MIN), std::int64_t{INT_MIN} * 5000000 / 960);  // the default
}

TEST(CQuorvelDoc, WithoutAConductorBlockTheTablesAreEmptied)
{
    HostSongBuilder song;
    song.KeySig(0, 1, 0);
    song.Tempo(0, 400000);
    song.BuildMaps();
    song.CondTrack()->DeleteAllBlocks();
    EXPECT_EQ(song.Doc().BuildKeySigList(), 0);
    EXPECT_EQ(song.Doc().BuildTempoList(), 0);
    std::int32_t tick = 0, key = 0;
    EXPECT_EQ(song.Doc().GetKeySig(0, tick, key), 0);
    TempoData t;
    EXPECT_EQ(song.Doc().GetTempo(0, t), 0);
    // The old 400000 us entry would give 4000000 here; 5000000 shows the return to the default
    // tempo.
    EXPECT_EQ(song.Doc().TickToRealTime(960), 5000000);
}
