#include "host/CQuorvelDoc.h"

#include "base/MessageSink.h"
#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;

namespace {

std::vector<CTrack*> Tracks(const CQuorvelDoc& doc)
{
    return std::vector<CTrack*>(doc.GetTrackList().begin(), doc.GetTrackList().end());
}

std::vector<CBlock*> Blocks(const CTrack* trk)
{
    return std::vector<CBlock*>(trk->GetBlockList().begin(), trk->GetBlockList().end());
}

// A song of a conductor and six MIDI tracks, each with one block at 0 holding one note.
struct SixTracks {
    SixTracks()
    {
        tracks.push_back(song.CondTrack());
        for (int ch = 0; ch < 6; ++ch) {
            CTrack* trk = song.AddTrack(ch);
            tracks.push_back(trk);
            song.Note(song.AddBlock(trk, 0, 1920), 0, static_cast<std::uint32_t>(ch), 60, 480);
        }
        song.Tempo(0, 500000);
        song.TimeSig(0, 4, 2);
        song.BuildMaps();
    }
    CQuorvelDoc& Doc() { return song.Doc(); }
    HostSongBuilder song;
    std::vector<CTrack*> tracks;
};

} // namespace

TEST(CQuorvelDocUndo, NestedGroupsMakeOneNamedGroupAndEmptyGroupsVanish)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    NoticeRecorder log(doc);

    ASSERT_TRUE(doc.BeginUndoGroup("empty"));
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_UNDO).size(), 1u);

    ASSERT_TRUE(doc.BeginUndoGroup("outer"));
    ASSERT_TRUE(doc.BeginUndoGroup("middle"));
    ASSERT_TRUE(doc.BeginUndoGroup("inner"));
    EXPECT_EQ(doc.GetUndoLevel(), 3);
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(s.tracks[2])));
    doc.EndUndoGroup();
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoLevel(), 1);
    EXPECT_FALSE(doc.IsModified());
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoLevel(), 0);
    EXPECT_EQ(doc.GetUndoGroupCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    qv::ByteString name;
    EXPECT_TRUE(doc.GetUndoName(name));
    EXPECT_EQ(name, "outer");
    EXPECT_FALSE(doc.GetRedoName(name));
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_UNDO).size(), 2u);

    // A record outside any group is refused.
    EXPECT_FALSE(doc.AddUndoStep({kUndoTrackInsert}));
}

TEST(CQuorvelDocUndo, UndoAndRedoNeedAGroupToReplayAndNoOpenGroup)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());

    ASSERT_TRUE(doc.BeginUndoGroup("delete"));
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(s.tracks[3])));
    EXPECT_FALSE(doc.Undo());  // the group is still open
    doc.EndUndoGroup();
    EXPECT_FALSE(doc.Redo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(doc.Undo());
    qv::ByteString name;
    EXPECT_TRUE(doc.GetRedoName(name));
    EXPECT_EQ(name, "delete");

    // A new group drops the redo step.
    ASSERT_TRUE(doc.BeginUndoGroup("move"));
    EXPECT_EQ(doc.GetUndoGroupCount(), 1);
    ASSERT_NE(doc.MoveTrack(s.song.PosOf(s.tracks[1]), s.song.PosOf(s.tracks[4])), nullptr);
    doc.EndUndoGroup();
    EXPECT_FALSE(doc.Redo());
    ASSERT_TRUE(doc.GetUndoName(name));
    EXPECT_EQ(name, "move");
}

TEST(CQuorvelDocUndo, DeletedTrackComesBackAsTheSameObjectWithItsBlocksAndEvents)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    CTrack* victim = s.tracks[3];
    CBlock* blk = victim->GetBlockList().GetHead();
    const qv::Position blockPos = victim->GetBlockList().GetHeadPosition();
    const qv::Position eventPos = blk->GetEventList().GetHeadPosition();
    const std::vector<CTrack*> before = Tracks(doc);

    ASSERT_TRUE(doc.BeginUndoGroup("delete"));
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(victim)));
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());

    EXPECT_EQ(Tracks(doc), before);
    EXPECT_EQ(victim->GetInfo().index, 3);
    EXPECT_EQ(victim->GetBlockList().GetHeadPosition(), blockPos);
    EXPECT_EQ(blk->GetEventList().GetHeadPosition(), eventPos);
    EXPECT_TRUE(doc.GetKeptTracks().IsEmpty());
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.GetTrackCount(), 6);
    EXPECT_EQ(doc.GetKeptTracks().GetHead(), victim);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(Tracks(doc), before);
}

TEST(CQuorvelDocUndo, TrackMovesUndoAndRedoInBothDirections)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    const std::vector<CTrack*> t = s.tracks;
    const std::vector<CTrack*> start = Tracks(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("moves"));
    ASSERT_NE(doc.MoveTrack(s.song.PosOf(t[2]), s.song.PosOf(t[5])), nullptr);  // towards the end
    ASSERT_NE(doc.MoveTrack(s.song.PosOf(t[6]), s.song.PosOf(t[1])), nullptr);  // towards the front
    doc.EndUndoGroup();
    const std::vector<CTrack*> end = Tracks(doc);
    EXPECT_EQ(end, (std::vector<CTrack*>{t[0], t[1], t[6], t[3], t[4], t[5], t[2]}));

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(Tracks(doc), start);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(Tracks(doc), end);
    }
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Tracks(doc)[static_cast<std::size_t>(i)]->GetInfo().index, i);
}

TEST(CQuorvelDocUndo, BlockMovedToAnotherTrackGoesBackAndForth)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    CTrack* from = s.tracks[2];
    CTrack* to = s.tracks[5];
    CBlock* blk = from->GetBlockList().GetHead();
    s.song.Select(from, blk);
    s.song.Select(from, blk, blk->GetEventList().GetHead());

    ASSERT_TRUE(doc.BeginUndoGroup("move block"));
    const qv::Position moved =
        doc.MoveBlock(s.song.PosOf(from), HostSongBuilder::PosOf(from, blk), s.song.PosOf(to), 3840);
    ASSERT_NE(moved, nullptr);
    doc.EndUndoGroup();
    auto expectAt = [&](CTrack* trk, std::int32_t start, std::int32_t end) {
        ASSERT_EQ(HostSongBuilder::PosOf(trk, blk) != nullptr, true);
        EXPECT_EQ(blk->GetInfo().start, start);
        EXPECT_EQ(blk->GetInfo().end, end);
        const qv::Position key = HostSongBuilder::PosOf(trk, blk);
        ASSERT_TRUE(doc.IsBlockSelected(key));
        EXPECT_EQ(doc.GetBlockSelection().at(key).m_track, s.song.PosOf(trk));
        ASSERT_EQ(doc.GetEventSelection().size(), 1u);
        EXPECT_EQ(doc.GetEventSelection().begin()->second.m_block, key);
    };
    expectAt(to, 3840, 5760);
    EXPECT_EQ(Blocks(to).size(), 2u);
    EXPECT_EQ(Blocks(to).back(), blk);

    ASSERT_TRUE(doc.Undo());
    expectAt(from, 0, 1920);
    EXPECT_EQ(Blocks(from), std::vector<CBlock*>{blk});
    EXPECT_EQ(Blocks(to).size(), 1u);
    ASSERT_TRUE(doc.Redo());
    expectAt(to, 3840, 5760);
    EXPECT_TRUE(Blocks(from).empty());
}

TEST(CQuorvelDocUndo, UndoBackToTheStartClearsTheModifiedFlagUnlessAChangeWentUnrecorded)
{
    for (bool unrecorded : {false, true}) {
        SCOPED_TRACE(unrecorded);
        SixTracks s;
        CQuorvelDoc& doc = s.Doc();
        CTrack* trk = s.tracks[1];
        const qv::Position trackPos = s.song.PosOf(trk);
        const qv::Position blockPos = trk->GetBlockList().GetHeadPosition();
        ASSERT_TRUE(doc.BeginUndoGroup("end"));
        ASSERT_EQ(doc.SetBlockEnd(trackPos, blockPos, 3840), 1);
        doc.EndUndoGroup();
        if (unrecorded) {
            BlockInfo info = trk->GetBlockList().GetHead()->GetInfo();
            info.name = "renamed";
            ASSERT_EQ(doc.SetBlockInfo(trackPos, blockPos, info, 0), blockPos);
        }
        ASSERT_TRUE(doc.BeginUndoGroup("end again"));
        ASSERT_EQ(doc.SetBlockEnd(trackPos, blockPos, 7680), 1);
        doc.EndUndoGroup();

        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(trk->GetBlockList().GetHead()->GetInfo().end, 1920);
        EXPECT_EQ(doc.IsModified(), unrecorded);
    }
}

TEST(CQuorvelDocUndo, ConductorChangesRebuildTheMapsOnUndoAndRedo)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    const qv::Position cond = s.song.PosOf(s.song.CondTrack());
    const qv::Position condBlock = s.song.CondTrack()->GetBlockList().GetHeadPosition();
    const std::int64_t before = doc.TickToRealTime(3840);
    std::vector<std::uint8_t> tempo{0x51, 0x0F, 0x42, 0x40};  // 1000000
    NoticeRecorder log(doc);

    ASSERT_TRUE(doc.BeginUndoGroup("tempo"));
    ASSERT_NE(doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(1920, tempo), 0, 0), nullptr);
    EXPECT_EQ(doc.GetChangeFlags(), kChangedTempo);
    ASSERT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO).size(), 1u);
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO)[0].time, 1920);
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO)[0].level, 3u);
    doc.EndUndoGroup();
    const std::int64_t after = doc.TickToRealTime(3840);
    EXPECT_EQ(after, before + 10000000);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.TickToRealTime(3840), before);
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO).size(), 2u);
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(doc.TickToRealTime(3840), after);
    EXPECT_EQ(doc.GetChangeFlags(), 0u);
}

TEST(CQuorvelDocUndo, ReplayOfAStaleRecordFailsAndDiscardsTheHistory)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    ASSERT_TRUE(doc.BeginUndoGroup("broken"));
    ASSERT_TRUE(doc.AddUndoStep({kUndoTrackMove, 0, 2}));  // no such track
    ASSERT_TRUE(doc.AddUndoStep({999}));                   // no such type
    doc.EndUndoGroup();
    EXPECT_FALSE(doc.Undo());
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);
}
