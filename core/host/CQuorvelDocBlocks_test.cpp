/*
 * Checks block insertion, removal, moving, resizing, record changes and unlinking on small songs.
 * The tests share one fixture, open an undo group, edit through the document and then look at
 * block records, positions, selections and notices. Several undo the group and expect the earlier
 * state back, links between blocks included. Because a move or an undo can give a block another
 * position, the tests hold on to block pointers and look positions up again when needed.
 */
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;

using qvtest::Blocks;

namespace {

// Other fields keep their defaults, which do not describe a reference, so InsertBlock accepts the
// result as it is.
BlockInfo Span(std::int32_t start, std::int32_t end)
{
    BlockInfo info;
    info.start = start;
    info.end = end;
    return info;
}

// A conductor and two MIDI tracks; track a holds a block at 0..1920 with two notes.
struct TwoTracks {
    TwoTracks()
    {
        song.TimeSig(0, 4, 2);
        // 500000 microseconds per beat is 120 beats a minute, so 960 ticks last half a second.
        song.Tempo(0, 500000);
        a = song.AddTrack(0);
        b = song.AddTrack(1);
        blk = song.AddBlock(a, 0, 1920);
        song.Note(blk, 0, 0, 60, 480);
        // The notes end at 480 and 1440, both inside the block; 1440 is the limit that later tests
        // run into when they shorten it.
        song.Note(blk, 960, 0, 64, 480);
        // Comes after the time signature and the tempo, since the maps are made from them.
        song.BuildMaps();
    }
    CQuorvelDoc& Doc() { return song.Doc(); }
    qv::Position A() { return song.PosOf(a); }
    qv::Position B() { return song.PosOf(b); }
    // Usable only while the block is in track a; once it has moved, a test has to use the position
    // that MoveBlock returned.
    qv::Position Blk() { return HostSongBuilder::PosOf(a, blk); }
    HostSongBuilder song;
    CTrack* a;
    CTrack* b;
    CBlock* blk;
};

} // namespace

TEST(CQuorvelDocBlocks, InsertedBlocksAreNamedAndRefusedWhereTheyCannotGo)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    const qv::Position cond = s.song.PosOf(s.song.CondTrack());
    EXPECT_EQ(doc.InsertBlock(s.B(), Span(0, 960), 0, 0), nullptr);  // no group
    ASSERT_TRUE(doc.BeginUndoGroup("blocks"));
    // A group is open by now, so this refusal is due to the conductor track.
    EXPECT_EQ(doc.InsertBlock(cond, Span(0, 960), 0, 0), nullptr);
    // Attached after the refused calls, so the log holds only what the insertions below send.
    NoticeRecorder log(doc);

    // Flag 4 asks for the new block to be selected; the second insertion leaves it out, hence the
    // single selection notice expected below.
    const qv::Position first = doc.InsertBlock(s.B(), Span(960, 1920), 0, 4);
    const qv::Position second = doc.InsertBlock(s.B(), Span(0, 960), 0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(s.b->GetBlockList().GetAt(first)->GetName(), "Block1");
    EXPECT_EQ(s.b->GetBlockList().GetAt(second)->GetName(), "Block2");
    EXPECT_EQ(s.b->GetBlockList().GetHeadPosition(), second);  // placed by start
    EXPECT_TRUE(doc.IsBlockSelected(first));
    EXPECT_FALSE(doc.IsBlockSelected(second));
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_SELECTION).size(), 1u);
    EXPECT_EQ(log.Last().flags, 0x80020000u);
    EXPECT_EQ(log.Last().newBlock, second);

    // A reference block must stand for an ordinary block.
    BlockInfo ref = Span(3840, 5760);
    ref.type = kBlockReference;
    ref.refTrack = s.A();
    ref.refBlock = s.Blk();
    const qv::Position refPos = doc.InsertBlock(s.B(), ref, 0, 0);
    ASSERT_NE(refPos, nullptr);
    EXPECT_EQ(doc.IsBlockReferenced(s.A(), s.Blk()), 1);
    // The target is now itself a reference, which InsertBlock must refuse; after that a null
    // target is tried.
    ref.refTrack = s.B();
    ref.refBlock = refPos;
    EXPECT_EQ(doc.InsertBlock(s.A(), ref, 0, 0), nullptr);
    ref.refBlock = nullptr;
    EXPECT_EQ(doc.InsertBlock(s.A(), ref, 0, 0), nullptr);

    // A track of another kind takes blocks only while it is empty, and becomes a MIDI track.
    TrackInfo other;
    // Any type that is neither MIDI nor timed items would do here.
    other.type = 7;
    CTrack* c = s.song.AddTrack(other);
    EXPECT_NE(doc.InsertBlock(s.song.PosOf(c), Span(0, 960), 0, 0), nullptr);
    EXPECT_EQ(c->GetInfo().type, kTrackMidi);
    // The type is put back while the track holds a block, so this time the insertion has to fail.
    c->SetInfo(other, 0);
    EXPECT_EQ(doc.InsertBlock(s.song.PosOf(c), Span(960, 1920), 0, 0), nullptr);
    doc.EndUndoGroup();

    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(s.b->GetBlockList().IsEmpty());
    EXPECT_TRUE(c->GetBlockList().IsEmpty());
    // Four insertions succeeded, two plain ones, one reference and one in track c, and undo keeps
    // the blocks of all four.
    EXPECT_EQ(doc.GetKeptBlocks().GetCount(), 4);
}

TEST(CQuorvelDocBlocks, RemovingASelectedBlockClearsTheEventSelection)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* other = s.song.AddBlock(s.b, 0, 960);
    CSongEvent* ev = s.song.Cc(other, 0, 1, 7, 100);
    s.song.Select(s.b, other, ev);
    s.song.Select(s.a, s.blk, s.blk->GetEventList().GetHead());
    ASSERT_TRUE(doc.BeginUndoGroup("remove"));

    // An unselected block takes only its own events out of the selection.
    ASSERT_EQ(doc.RemoveBlock(s.B(), HostSongBuilder::PosOf(s.b, other)), 1);
    EXPECT_EQ(doc.GetEventSelection().size(), 1u);
    // Now the block itself is selected, so its removal has to empty both selections.
    s.song.Select(s.a, s.blk);
    const qv::Position pos = s.Blk();
    ASSERT_EQ(doc.RemoveBlock(s.A(), pos), 1);
    EXPECT_TRUE(doc.GetBlockSelection().empty());
    EXPECT_TRUE(doc.GetEventSelection().empty());
    EXPECT_FALSE(s.a->GetBlockList().IsLive(pos));
    // The very same object is in the kept list: removal moves a block and does not destroy it.
    EXPECT_EQ(doc.GetKeptBlocks().GetTail(), s.blk);
    EXPECT_EQ(doc.GetLastNotice().flags, 0x40000u);
    EXPECT_EQ(doc.GetLastNotice().oldBlock, pos);
    doc.EndUndoGroup();
}

TEST(CQuorvelDocBlocks, BlockEndsCoverTheirEventsAndReferencesFollow)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    // The reference starts out shorter than its target, so the checks below show that its length
    // is set anew and not just shifted.
    CBlock* ref = s.song.AddReference(s.b, 3840, 4000, s.a, s.blk);
    ASSERT_TRUE(doc.BeginUndoGroup("ends"));

    ASSERT_EQ(doc.SetBlockEnd(s.A(), s.Blk(), 1000), 1);
    EXPECT_EQ(s.blk->GetInfo().end, 1440);  // the second note ends at 960 + 480
    EXPECT_EQ(ref->GetInfo().end, 3840 + 1440);
    ASSERT_EQ(doc.SetBlockEnd(s.A(), s.Blk(), 7680), 1);
    EXPECT_EQ(ref->GetInfo().end, 3840 + 7680);
    // The last notice is about the block that was resized; its references change without notices
    // of their own.
    EXPECT_EQ(doc.GetLastNotice().flags, 0x10020u);
    EXPECT_EQ(doc.SetBlockEnd(s.B(), HostSongBuilder::PosOf(s.b, ref), 9000), 0);
    doc.EndUndoGroup();

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(s.blk->GetInfo().end, 1920);
    // Back to 4000 and not to a length derived from the target, because each reference's old end
    // was in its own step.
    EXPECT_EQ(ref->GetInfo().end, 4000);
}

TEST(CQuorvelDocBlocks, MovedBlockKeepsItsLengthAndFollowsItsTimedItem)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* later = s.song.AddBlock(s.a, 3840, 4800);
    ASSERT_TRUE(doc.BeginUndoGroup("move"));

    // A negative start is raised to 0, and the 960 ticks of length stay.
    const qv::Position pos = doc.MoveBlock(s.A(), HostSongBuilder::PosOf(s.a, later), s.B(), -500);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(later->GetInfo().start, 0);
    EXPECT_EQ(later->GetInfo().end, 960);
    EXPECT_EQ(s.b->GetBlockList().GetAt(pos), later);
    EXPECT_EQ(doc.GetLastNotice().flags, 0x80000u);
    EXPECT_EQ(doc.GetLastNotice().newTrack, s.B());

    // A block holding a timed item of 2 s (at 120 bpm, 3840 ticks) ends with the item.
    s.song.TextItem(later, 0, L"take", 10000000, 30000000);
    // The item lasts 30000000 - 10000000 = 20000000 units, or 2 s. From tick 960 that reaches 960
    // + 3840, past the 1920 that the move alone would give.
    const qv::Position fitted = doc.MoveBlock(s.B(), pos, s.B(), 960);
    ASSERT_NE(fitted, nullptr);
    EXPECT_EQ(later->GetInfo().start, 960);
    EXPECT_EQ(later->GetInfo().end, 960 + 3840);
    // The conductor's block may not leave its track.
    EXPECT_EQ(doc.MoveBlock(s.song.PosOf(s.song.CondTrack()), s.song.CondTrack()->GetBlockList().GetHeadPosition(),
                            s.B(), 0),
              nullptr);
    doc.EndUndoGroup();
}

TEST(CQuorvelDocBlocks, BlockRecordChangesTakeTheMatchingSteps)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    NoticeRecorder log(doc);
    BlockInfo info = s.blk->GetInfo();
    info.name = "Verse";
    // A rename records no step, so it works with no group open, and the group count below stays 0.
    EXPECT_EQ(doc.SetBlockInfo(s.A(), s.Blk(), info, 0), s.Blk());  // needs no group
    EXPECT_EQ(s.blk->GetName(), "Verse");
    EXPECT_EQ(log.Last().flags, 0x10200u);
    EXPECT_TRUE(doc.IsNameOrColourChanged());
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);

    ASSERT_TRUE(doc.BeginUndoGroup("record"));
    info.name = "";
    info.colour = 0x102030;
    // The colour counts because the last argument is 1; the empty name is stored as it is and not
    // replaced by a numbered one.
    EXPECT_EQ(doc.SetBlockInfo(s.A(), s.Blk(), info, 1), s.Blk());
    EXPECT_EQ(s.blk->GetName(), "");
    EXPECT_EQ(s.blk->GetInfo().colour, 0x102030u);
    EXPECT_EQ(log.Last().flags, 0x10202u);

    info.start = 960;
    info.end = 4000;
    info.mute = 1;
    // The move gives 960..2880, and then the end is set to 4000. One notice for the mute, sent
    // last, carries the flags of all three changes.
    const qv::Position moved = doc.SetBlockInfo(s.A(), s.Blk(), info, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(s.blk->GetInfo().start, 960);
    EXPECT_EQ(s.blk->GetInfo().end, 4000);
    EXPECT_EQ(s.blk->GetInfo().mute, 1);
    EXPECT_EQ(log.Last().flags, 0x12030u);

    // An end before the events' end is raised, and the mute written after it keeps that end.
    info.end = 1000;
    info.mute = 0;
    ASSERT_EQ(doc.SetBlockInfo(s.A(), moved, info, 1), moved);
    // The notes end 1440 ticks into the block, which starts at 960, so the requested 1000 becomes
    // 2400.
    EXPECT_EQ(s.blk->GetInfo().end, 960 + 1440);
    EXPECT_EQ(s.blk->GetInfo().mute, 0);
    EXPECT_EQ(log.Last().flags, 0x12020u);

    info.type = kBlockReference;  // only a reference may become ordinary
    EXPECT_EQ(doc.SetBlockInfo(s.A(), moved, info, 1), nullptr);
    info.type = kBlockOrdinary;
    // The type is right again, but an ordinary block may not be given a reference target.
    info.refTrack = s.B();
    EXPECT_EQ(doc.SetBlockInfo(s.A(), moved, info, 1), nullptr);
    doc.EndUndoGroup();
    ASSERT_EQ(doc.GetUndoGroupCount(), 1);
    EXPECT_EQ(doc.GetUndoGroup(0)->GetCount(), 3);  // the move and two ends
}

TEST(CQuorvelDocBlocks, ReferenceBlocksFollowWhatTheyStandFor)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* ref = s.song.AddReference(s.b, 3840, 5760, s.a, s.blk);
    // This one lies in the same track as its target, so references on both sides are covered.
    CBlock* ref2 = s.song.AddReference(s.a, 3840, 5760, s.a, s.blk);
    const qv::Position refPos = HostSongBuilder::PosOf(s.b, ref);

    // Unlinking copies the events; undo makes it a reference again.
    ASSERT_TRUE(doc.BeginUndoGroup("unlink"));
    ASSERT_EQ(doc.UnlinkReferenceBlock(s.B(), refPos), 1);
    EXPECT_EQ(ref->GetInfo().type, kBlockOrdinary);
    EXPECT_EQ(ref->GetEventList().GetCount(), 2);
    // The block is ordinary by now, so there is nothing left to unlink.
    EXPECT_EQ(doc.UnlinkReferenceBlock(s.B(), refPos), 0);
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(ref->GetInfo().type, kBlockReference);
    EXPECT_EQ(ref->GetInfo().refBlock, s.Blk());
    EXPECT_TRUE(ref->GetEventList().IsEmpty());

    // Moving the block retargets both references.
    ASSERT_TRUE(doc.BeginUndoGroup("move"));
    const qv::Position moved = doc.MoveBlock(s.A(), s.Blk(), s.B(), 0);
    ASSERT_NE(moved, nullptr);
    for (CBlock* r : {ref, ref2}) {
        EXPECT_EQ(r->GetInfo().refTrack, s.B());
        EXPECT_EQ(r->GetInfo().refBlock, moved);
    }
    doc.EndUndoGroup();

    // Removing it removes the references too; undo brings all three back, linked again.
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("remove"));
    ASSERT_EQ(doc.RemoveBlock(s.B(), moved), 1);
    EXPECT_EQ(doc.GetChangeFlags() & kChangedReferencedRemoved, kChangedReferencedRemoved);
    EXPECT_EQ(Blocks(s.a), std::vector<CBlock*>{});
    EXPECT_EQ(Blocks(s.b), std::vector<CBlock*>{});
    // One notice for each of the two references and one for the block itself.
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_SONGDATA).size(), 3u);
    doc.EndUndoGroup();

    ASSERT_TRUE(doc.Undo());
    ASSERT_EQ(Blocks(s.b), (std::vector<CBlock*>{s.blk, ref}));
    EXPECT_EQ(Blocks(s.a), std::vector<CBlock*>{ref2});
    // Looked up again, since the block went to the kept list and came back.
    const qv::Position back = HostSongBuilder::PosOf(s.b, s.blk);
    for (CBlock* r : {ref, ref2}) {
        EXPECT_EQ(r->GetInfo().refTrack, s.B());
        EXPECT_EQ(r->GetInfo().refBlock, back);
    }
    ASSERT_TRUE(doc.Undo());  // the move
    EXPECT_EQ(ref->GetInfo().refTrack, s.A());
    EXPECT_EQ(ref->GetInfo().refBlock, s.Blk());
    // The count is read through the link, so it shows the two notes of the target.
    EXPECT_EQ(doc.GetEventCount(s.B(), HostSongBuilder::PosOf(s.b, ref)), 2);
}

TEST(CQuorvelDocBlocks, ReferencesInADeletedTrackFollowTracksMovedMeanwhile)
{
    TwoTracks s;
    CQuorvelDoc& doc = s.Doc();
    CTrack* c = s.song.AddTrack(2);
    CBlock* ref = s.song.AddReference(c, 0, 1920, s.a, s.blk);
    ASSERT_TRUE(doc.BeginUndoGroup("delete and move"));
    // With track c deleted, its reference can be reached only through the kept tracks when track a
    // moves.
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(c)));
    ASSERT_NE(doc.MoveTrack(s.A(), s.B()), nullptr);
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());
    // Had the kept reference missed the move, undo would leave it naming a position that track a
    // no longer has.
    EXPECT_EQ(ref->GetInfo().refTrack, s.A());
    EXPECT_EQ(ref->GetInfo().refBlock, s.Blk());
    EXPECT_EQ(doc.GetEventCount(s.song.PosOf(c), HostSongBuilder::PosOf(c, ref)), 2);
}
