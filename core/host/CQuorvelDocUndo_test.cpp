/*
 * Checks the document's undo history by editing small songs, replaying the edits and comparing the
 * result with the state before or after them. The first tests each follow one kind of edit through
 * public calls. A long random run then compares a snapshot after each step and checks that
 * selections and records name only live positions. The later tests cover blocks that outlive their
 * document, the order of events at equal times, and the remapping of event records in a single
 * CUndo. Most of them start from the same song and bracket their edits with BeginUndoGroup and
 * EndUndoGroup, since only a closed group can be replayed.
 */
#include "host/CQuorvelDoc.h"

#include "base/Archive.h"
#include "base/MessageSink.h"
#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "testing/HostSongSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;
using Snapshot = qvtest::SongSnapshot;

using qvtest::Blocks;

namespace {

// Copies the pointers in list order, so that comparing two results checks both the order and that
// the objects are the same ones, not equal copies.
std::vector<CTrack*> UndoTracks(const CQuorvelDoc& doc)
{
    return std::vector<CTrack*>(doc.GetTrackList().begin(), doc.GetTrackList().end());
}

// A song of a conductor and six MIDI tracks, each with one block at 0 holding one note.
struct SixTracks {
    // tracks[0] is the conductor, so at the start tracks[n] also stands at index n of the song.
    // The tests rely on this when they compare indexes.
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
        // The maps come last because they are built from the tempo and time signature events added
        // just above.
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
    // Closing a group sends the notice even when the group turns out empty and is removed.
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_UNDO).size(), 1u);

    ASSERT_TRUE(doc.BeginUndoGroup("outer"));
    ASSERT_TRUE(doc.BeginUndoGroup("middle"));
    ASSERT_TRUE(doc.BeginUndoGroup("inner"));
    EXPECT_EQ(doc.GetUndoLevel(), 3);
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(s.tracks[2])));
    doc.EndUndoGroup();
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoLevel(), 1);
    // Two of the three levels are closed, and the track is already deleted, but the modified flag
    // waits for the outermost end.
    EXPECT_FALSE(doc.IsModified());
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoLevel(), 0);
    EXPECT_EQ(doc.GetUndoGroupCount(), 1);
    EXPECT_TRUE(doc.IsModified());
    qv::ByteString name;
    EXPECT_TRUE(doc.GetUndoName(name));
    // The names of the nested groups are dropped; the first one stands for all three.
    EXPECT_EQ(name, "outer");
    EXPECT_FALSE(doc.GetRedoName(name));
    // One notice came from the empty group and one from the outermost end here; the two inner ends
    // send none.
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_UNDO).size(), 2u);

    // A record outside any group is refused.
    EXPECT_FALSE(doc.AddUndoStep({kUndoTrackInsert}));
}

TEST(CQuorvelDocUndo, UndoAndRedoNeedAGroupToReplayAndNoOpenGroup)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    // With no history the index is -1, so neither -1 nor 0 names a group.
    EXPECT_FALSE(doc.Undo());
    EXPECT_FALSE(doc.Redo());

    ASSERT_TRUE(doc.BeginUndoGroup("delete"));
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(s.tracks[3])));
    EXPECT_FALSE(doc.Undo());  // the group is still open
    doc.EndUndoGroup();
    EXPECT_FALSE(doc.Redo());
    ASSERT_TRUE(doc.Undo());
    // The only group is undone already, so the index is back at -1.
    EXPECT_FALSE(doc.Undo());
    qv::ByteString name;
    EXPECT_TRUE(doc.GetRedoName(name));
    EXPECT_EQ(name, "delete");

    // A new group drops the redo step.
    ASSERT_TRUE(doc.BeginUndoGroup("move"));
    // The count is 1 and not 2 because beginning the group has already dropped the undone one,
    // before anything is recorded.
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
    // The block and event positions are noted because the track goes to the kept list and back as
    // a whole: its own lists aren't rebuilt, so these must stay the same.
    const qv::Position blockPos = victim->GetBlockList().GetHeadPosition();
    const qv::Position eventPos = blk->GetEventList().GetHeadPosition();
    const std::vector<CTrack*> before = UndoTracks(doc);

    ASSERT_TRUE(doc.BeginUndoGroup("delete"));
    ASSERT_TRUE(doc.DeleteTrack(s.song.PosOf(victim)));
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());

    EXPECT_EQ(UndoTracks(doc), before);
    EXPECT_EQ(victim->GetInfo().index, 3);
    EXPECT_EQ(victim->GetBlockList().GetHeadPosition(), blockPos);
    EXPECT_EQ(blk->GetEventList().GetHeadPosition(), eventPos);
    // The track has moved back into the song. If it were still on the kept list too, it would have
    // two owners.
    EXPECT_TRUE(doc.GetKeptTracks().IsEmpty());
    EXPECT_FALSE(doc.IsModified());

    ASSERT_TRUE(doc.Redo());
    // Seven tracks, the conductor included, less the deleted one.
    EXPECT_EQ(doc.GetTrackCount(), 6);
    EXPECT_EQ(doc.GetKeptTracks().GetHead(), victim);
    EXPECT_TRUE(doc.IsModified());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(UndoTracks(doc), before);
}

TEST(CQuorvelDocUndo, TrackMovesUndoAndRedoInBothDirections)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    const std::vector<CTrack*> t = s.tracks;
    const std::vector<CTrack*> start = UndoTracks(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("moves"));
    // Track 2 goes behind track 5, which gives 0 1 3 4 5 2 6. The next move puts track 6 behind
    // track 1, which gives 0 1 6 3 4 5 2.
    ASSERT_NE(doc.MoveTrack(s.song.PosOf(t[2]), s.song.PosOf(t[5])), nullptr);  // towards the end
    ASSERT_NE(doc.MoveTrack(s.song.PosOf(t[6]), s.song.PosOf(t[1])), nullptr);  // towards the front
    doc.EndUndoGroup();
    const std::vector<CTrack*> end = UndoTracks(doc);
    EXPECT_EQ(end, (std::vector<CTrack*>{t[0], t[1], t[6], t[3], t[4], t[5], t[2]}));

    // Each replay writes the index just left into the record, so a second round checks that the
    // rewritten records still lead to the same two orders.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(UndoTracks(doc), start);
        ASSERT_TRUE(doc.Redo());
        EXPECT_EQ(UndoTracks(doc), end);
    }
    // The order alone isn't enough: each track also stores its own index, which has to be
    // renumbered after the moves.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(UndoTracks(doc)[static_cast<std::size_t>(i)]->GetInfo().index, i);
}

TEST(CQuorvelDocUndo, BlockMovedToAnotherTrackGoesBackAndForth)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    CTrack* from = s.tracks[2];
    CTrack* to = s.tracks[5];
    CBlock* blk = from->GetBlockList().GetHead();
    // Both the block and its event are selected, so the test also shows whether the two selections
    // follow the block to its new position.
    s.song.Select(from, blk);
    s.song.Select(from, blk, blk->GetEventList().GetHead());

    ASSERT_TRUE(doc.BeginUndoGroup("move block"));
    const qv::Position moved =
        doc.MoveBlock(s.song.PosOf(from), HostSongBuilder::PosOf(from, blk), s.song.PosOf(to), 3840);
    ASSERT_NE(moved, nullptr);
    doc.EndUndoGroup();
    // Checks the block's place and times together with the selections. The block's key must be its
    // present position, and the selected event must name that same block.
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
    // The block was 0 to 1920, so a start at 3840 puts its end at 5760.
    expectAt(to, 3840, 5760);
    EXPECT_EQ(Blocks(to).size(), 2u);
    // The target's own block starts at 0, so the moved one sorts behind it.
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
        // This change is made between the groups, with none open, so no record of it exists and no
        // undo can take it back.
        if (unrecorded) {
            BlockInfo info = trk->GetBlockList().GetHead()->GetInfo();
            info.name = "renamed";
            ASSERT_EQ(doc.SetBlockInfo(trackPos, blockPos, info, 0), blockPos);
        }
        ASSERT_TRUE(doc.BeginUndoGroup("end again"));
        ASSERT_EQ(doc.SetBlockEnd(trackPos, blockPos, 7680), 1);
        doc.EndUndoGroup();

        ASSERT_TRUE(doc.Undo());
        // One group is still applied after the first undo, so the document counts as modified in
        // both rounds.
        EXPECT_TRUE(doc.IsModified());
        ASSERT_TRUE(doc.Undo());
        // The ends went from 1920 to 3840 to 7680, and two undos lead back to the first. With the
        // rename the flag must stay set all the same, since the song still differs.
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
    // The last three bytes are 0x0F4240, which is 1000000 microseconds for a quarter note, twice
    // the 500000 the song starts with.
    std::vector<std::uint8_t> tempo{0x51, 0x0F, 0x42, 0x40};  // 1000000
    NoticeRecorder log(doc);

    ASSERT_TRUE(doc.BeginUndoGroup("tempo"));
    ASSERT_NE(doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(1920, tempo), 0, 0), nullptr);
    // The edit only raises the flag; the tempo list is rebuilt when the group closes, so real
    // times are asked for after that.
    EXPECT_EQ(doc.GetChangeFlags(), kChangedTempo);
    ASSERT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO).size(), 1u);
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO)[0].time, 1920);
    EXPECT_EQ(log.OfKind(MPGUID_NOTICE_TEMPO)[0].level, 3u);
    doc.EndUndoGroup();
    const std::int64_t after = doc.TickToRealTime(3840);
    // Ticks 1920 to 3840 are two quarters of 960 ticks. Each now lasts 1 s instead of 0.5 s, which
    // adds 1 s, or 10000000 units of 100 ns.
    EXPECT_EQ(after, before + 10000000);

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.TickToRealTime(3840), before);
    // The replay reports the tempo change as well: one notice from the insertion and one from its
    // undo.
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
    // Undo starts from the last record, so the unknown type fails first and the move is not tried.
    EXPECT_FALSE(doc.Undo());
    // The failure clears the history as a whole, the broken group included.
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);
}

namespace {

// Every live position of the song and of the kept lists, by level.
struct LivePositions {
    std::set<qv::Position> tracks, blocks, events;

    // Kept tracks are walked like those of the song, because a removed track still holds its
    // blocks and events and records may name them.
    explicit LivePositions(const CQuorvelDoc& doc)
    {
        auto addBlock = [this](const CBlock* blk) {
            for (qv::Position e = blk->GetEventList().GetHeadPosition(); e; blk->GetEventList().GetNext(e))
                events.insert(e);
        };
        auto addTrack = [&](const CTrack* trk) {
            // GetNext moves the position on and returns the element it was at, so the position has
            // to be stored before the call.
            for (qv::Position b = trk->GetBlockList().GetHeadPosition(); b;) {
                blocks.insert(b);
                addBlock(trk->GetBlockList().GetNext(b));
            }
        };
        for (const auto* list : {&doc.GetTrackList(), &doc.GetKeptTracks()}) {
            for (qv::Position t = list->GetHeadPosition(); t;) {
                tracks.insert(t);
                addTrack(list->GetNext(t));
            }
        }
        // A block taken out on its own belongs to no track, so the walk above doesn't meet it, and
        // the same goes for single events below.
        for (qv::Position b = doc.GetKeptBlocks().GetHeadPosition(); b;) {
            blocks.insert(b);
            addBlock(doc.GetKeptBlocks().GetNext(b));
        }
        for (qv::Position e = doc.GetKeptEvents().GetHeadPosition(); e; doc.GetKeptEvents().GetNext(e))
            events.insert(e);
    }
};

// Selections name live song positions; undo records name live positions of the song or of
// the kept lists.
void ExpectPositionsLive(const CQuorvelDoc& doc)
{
    for (const auto& [key, obj] : doc.GetBlockSelection()) {
        CBlock* blk = nullptr;
        // The key repeats a position held in the value, and a remap that changed only one of the
        // two would show here.
        ASSERT_EQ(key, obj.m_block);
        ASSERT_EQ(doc.GetBlock(obj.m_track, obj.m_block, blk), 1);
    }
    for (const auto& [key, obj] : doc.GetEventSelection()) {
        CBlock* blk = nullptr;
        ASSERT_EQ(key, obj.m_event);
        ASSERT_EQ(doc.GetBlock(obj.m_track, obj.m_block, blk), 1);
        ASSERT_TRUE(blk->GetEventList().IsLive(obj.m_event));
    }
    const LivePositions live(doc);
    // A null field passes only where a record may do without that position, as with a block that
    // is no reference.
    auto expectIn = [](const std::set<qv::Position>& set, std::intptr_t v, bool mayBeNull) {
        if (mayBeNull && v == 0) return;
        EXPECT_EQ(set.count(UndoRecord::Pos(v)), 1u);
    };
    for (int g = 0; g < doc.GetUndoGroupCount(); ++g) {
        const CUndo* group = doc.GetUndoGroup(g);
        for (int i = 0; i < group->GetCount(); ++i) {
            const UndoRecord& r = group->GetAt(i)->Record();
            SCOPED_TRACE(r.type);
            expectIn(live.tracks, r.v1, false);
            if (UndoRecord::IsBlockType(r.type)) {
                // In a move record v2 is the place the block has left, whose node no longer
                // exists, so it can't be expected among the live ones.
                if (r.type != kUndoBlockMove) expectIn(live.blocks, r.v2, false);
                // For a move, v3 and v4 say where the block stands now and must be live. In the
                // other block records they name a referenced block, or nothing.
                expectIn(live.tracks, r.v3, r.type != kUndoBlockMove);
                expectIn(live.blocks, r.v4, r.type != kUndoBlockMove);
            } else if (UndoRecord::IsEventType(r.type)) {
                expectIn(live.blocks, r.v2, false);
                expectIn(live.events, r.v3, false);
            }
        }
    }
}

// Of all positions ever seen, a list's live ones are exactly its elements'.
template <class T>
void ExpectExactlyElementsLive(const qv::LivePtrList<T>& list, const std::set<qv::Position>& seen)
{
    std::set<qv::Position> elements;
    for (qv::Position p = list.GetHeadPosition(); p; list.GetNext(p)) elements.insert(p);
    ASSERT_EQ(static_cast<int>(elements.size()), list.GetCount());
    // The check works both ways: the list must know its own elements, and must deny positions that
    // were removed or belong to another list.
    for (qv::Position p : seen) ASSERT_EQ(list.IsLive(p), elements.count(p) == 1);
}

} // namespace

TEST(CQuorvelDocUndo, MixedEditsUndosAndRedosKeepPositionsLiveAndReplayExactly)
{
    SixTracks s;
    CQuorvelDoc& doc = s.Doc();
    std::set<qv::Position> seen;
    // Notices carry old and new positions, so this gathers those that later disappear along with
    // those that stay.
    doc.SetNoticeObserver([&seen](const DocChangeNotice& n) {
        for (qv::Position p : {n.oldTrack, n.oldBlock, n.oldEvent, n.newTrack, n.newBlock, n.newEvent})
            if (p) seen.insert(p);
    });
    // states[0] is the untouched song and states[k + 1] the song after group k, so the state that
    // belongs to the undo index is always one place further on.
    std::vector<Snapshot> states{Snapshot(doc)};
    // The fixed seed lets a failing step be met again by running the same build once more.
    std::mt19937 rng(16);
    // For an empty range this gives -1 rather than dividing by zero.
    auto pick = [&rng](int n) { return n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : -1; };
    // Starts at index 1 to leave the conductor out; its events are edited through cond and
    // condBlock instead.
    auto anyTrack = [&]() -> qv::Position { return doc.GetTrackList().FindIndex(1 + pick(doc.GetTrackCount() - 1)); };
    auto anyBlock = [&](qv::Position t) -> qv::Position {
        const CTrack* trk = t ? doc.GetTrackList().GetAt(t) : nullptr;
        return trk ? trk->GetBlockList().FindIndex(pick(trk->GetBlockList().GetCount())) : nullptr;
    };
    auto anyEvent = [&](qv::Position t, qv::Position b) -> qv::Position {
        CBlock* blk = nullptr;
        if (!b || !doc.GetBlock(t, b, blk)) return nullptr;
        return blk->FindEventByIndex(pick(blk->GetEventList().GetCount()));
    };
    const qv::Position cond = doc.GetTrackList().GetHeadPosition();
    const qv::Position condBlock = doc.GetTrackList().GetHead()->GetBlockList().GetHeadPosition();

    // The places are drawn afresh for each edit and may be null or unsuitable. Results are ignored
    // on purpose, since a refused edit must leave the song and the history in order too.
    auto edit = [&]() {
        const qv::Position t = anyTrack();
        const qv::Position b = anyBlock(t);
        const qv::Position e = anyEvent(t, b);
        const std::int32_t time = pick(8000);
        // The values 0 to 11 pick an edit, and 12 falls to the default, which only changes the
        // selection.
        switch (pick(13)) {
        case 0:
            doc.InsertEvent(t, b, HostSongBuilder::ShortRecord(kSongNoteOn, time, 0, 60, 90, 64, 0, pick(2000)), 0,
                            pick(2) * 4);
            break;
        case 1: doc.RemoveEvent(t, b, e, pick(2)); break;
        case 2: {
            SongEventRecord rec;
            if (!doc.GetEventRecord(t, b, e, rec, 0)) break;
            if (pick(2)) rec.time = time; else rec.data2 = static_cast<std::uint8_t>(pick(128));
            doc.ReplaceEvent(t, b, e, rec, 0);
            break;
        }
        case 3: {
            BlockInfo info;
            info.start = time;
            info.end = time + 960;
            const qv::Position rt = anyTrack();
            const qv::Position rb = anyBlock(rt);
            BlockInfo target;
            // Only an ordinary block is taken as the target of a reference; otherwise the new
            // block stays ordinary.
            if (pick(2) && doc.GetBlockInfo(rt, rb, target) && target.type == kBlockOrdinary) {
                info.type = kBlockReference;
                info.refTrack = rt;
                info.refBlock = rb;
            }
            doc.InsertBlock(t, info, 0, pick(2) * 4);
            break;
        }
        case 4: doc.RemoveBlock(t, b); break;
        // The start runs from -500 to 7499, so moves to before the beginning of the song are tried
        // as well.
        case 5: doc.MoveBlock(t, b, anyTrack(), time - 500); break;
        case 6: doc.SetBlockEnd(t, b, time); break;
        case 7: {
            TrackInfo info;
            // The index runs from 0 to one past the count, which includes the conductor's place
            // and a place beyond the end.
            info.index = pick(doc.GetTrackCount() + 2);
            doc.InsertNewTrack(info, 1);
            break;
        }
        // At least the conductor and two other tracks are left, so the other edits still have
        // something to work on.
        case 8: if (doc.GetTrackCount() > 3) doc.DeleteTrack(t); break;
        case 9: doc.MoveTrack(t, doc.GetTrackList().FindIndex(pick(doc.GetTrackCount()))); break;
        case 10: doc.UnlinkReferenceBlock(t, b); break;
        case 11: {
            std::vector<std::uint8_t> data = pick(2) ? std::vector<std::uint8_t>{0x51, 0x07, 0xA1, 0x20}
                                                     : std::vector<std::uint8_t>{0x58, 3, 2, 0x18, 0x08};
            if (pick(3)) {
                doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(time / 4, data), 0, 0);
            } else {
                doc.RemoveEvent(cond, condBlock, anyEvent(cond, condBlock), 0);
            }
            break;
        }
        default:
            if (b) doc.SelectBlock(t, b);
            if (e && doc.GetTrackList().GetAt(t)->GetBlockList().GetAt(b)->GetInfo().type == kBlockOrdinary)
                doc.SelectEvent(t, b, e);
            break;
        }
    };

    int undos = 0, redos = 0;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int what = pick(10);
        // Six draws in ten edit, two undo and two redo, so the history mostly grows but is often
        // cut in the middle.
        if (what < 6) {
            const int before = doc.GetUndoIndex();
            ASSERT_TRUE(doc.BeginUndoGroup("step"));
            for (int n = 1 + pick(3); n > 0; --n) edit();
            doc.EndUndoGroup();
            // Say the index was 2 after some undos: the new group gets 3, so the snapshots from
            // place 4 on belong to dropped groups and go, and the new one takes place 4.
            if (doc.GetUndoIndex() != before) {  // a group that recorded nothing changed nothing
                states.erase(states.begin() + doc.GetUndoIndex() + 1, states.end());
                states.push_back(Snapshot(doc));
            }
        } else if (what < 8) {
            if (doc.Undo()) ++undos;
        } else if (doc.Redo()) {
            ++redos;
        }
        // There may be more snapshots than needed, after an undo or when an empty group has
        // dropped the redo groups and left their snapshots behind.
        ASSERT_EQ(doc.GetUndoIndex() + 2 <= static_cast<int>(states.size()), true);
        ASSERT_TRUE(Snapshot(doc) == states[static_cast<std::size_t>(doc.GetUndoIndex() + 1)]);
        ExpectPositionsLive(doc);
        // A fatal assertion inside the helper leaves only the helper, so the test has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
    // Guards against a run that passes because it hardly replayed anything.
    EXPECT_GT(undos, 20);
    EXPECT_GT(redos, 10);

    // Back to the start and forward again, replaying every group.
    while (doc.Undo()) {}
    EXPECT_TRUE(Snapshot(doc) == states.front());
    while (doc.Redo()) {}
    // The last state is looked up through the index, not with back(), since snapshots of dropped
    // groups may still stand at the end.
    EXPECT_TRUE(Snapshot(doc) == states[static_cast<std::size_t>(doc.GetUndoIndex() + 1)]);
    ExpectPositionsLive(doc);

    const LivePositions live(doc);
    // Positions that never appeared in a notice, such as those of the first song, are added here.
    // Each list is then also tested against the elements of the others.
    seen.insert(live.tracks.begin(), live.tracks.end());
    seen.insert(live.blocks.begin(), live.blocks.end());
    seen.insert(live.events.begin(), live.events.end());
    ExpectExactlyElementsLive(doc.GetTrackList(), seen);
    ExpectExactlyElementsLive(doc.GetKeptTracks(), seen);
    ExpectExactlyElementsLive(doc.GetKeptBlocks(), seen);
    ExpectExactlyElementsLive(doc.GetKeptEvents(), seen);
    for (const auto* list : {&doc.GetTrackList(), &doc.GetKeptTracks()}) {
        for (const CTrack* trk : *list) {
            ExpectExactlyElementsLive(trk->GetBlockList(), seen);
            for (const CBlock* blk : trk->GetBlockList()) ExpectExactlyElementsLive(blk->GetEventList(), seen);
        }
    }
    // These blocks are in no track, so the loop over the tracks has not tested their event lists.
    for (const CBlock* blk : doc.GetKeptBlocks()) ExpectExactlyElementsLive(blk->GetEventList(), seen);
}

// Blocks taken out of the song, kept for undo by the document or by a caller, belong to no
// document any more: the document can go first, and the kept blocks die after it without
// touching it. Put back, a block belongs to its track's document again.
TEST(CQuorvelDocUndo, RemovedBlocksKeptForUndoOutliveTheirDocument)
{
    // The document is made on the heap so that the test can destroy it before the blocks taken
    // from it.
    auto doc = std::make_unique<CQuorvelDoc>();
    CTrack* conductor = nullptr;
    CTrack* trk = nullptr;
    ASSERT_NE(doc->NewTrack(conductor), nullptr);
    const qv::Position trackPos = doc->NewTrack(trk);
    ASSERT_NE(trackPos, nullptr);
    std::vector<qv::Position> blocks;
    for (std::int32_t start : {0, 1920}) {
        std::unique_ptr<CBlock> blk;
        ASSERT_EQ(trk->NewBlock(blk), 1);
        BlockInfo info;
        info.start = start;
        info.end = start + 1920;
        blk->SetInfo(info, 1);
        std::unique_ptr<CSongEvent> ev;
        ASSERT_EQ(CBlock::NewEvent(ev), 1);
        ASSERT_NE(blk->AddEvent(ev), nullptr);
        blocks.push_back(trk->AddBlock(blk));
        ASSERT_NE(blocks.back(), nullptr);
    }

    // Kept by the document's history.
    ASSERT_TRUE(doc->BeginUndoGroup("remove"));
    ASSERT_EQ(doc->RemoveBlock(trackPos, blocks[0]), 1);
    doc->EndUndoGroup();
    ASSERT_EQ(doc->GetKeptBlocks().GetCount(), 1);
    EXPECT_EQ(doc->GetKeptBlocks().GetHead()->GetDocument(), nullptr);
    // Kept by a caller's own history.
    std::vector<std::unique_ptr<CBlock>> history;
    // This goes straight to the track, past the document's history, so nothing is recorded and the
    // returned pointer is the block's only owner.
    history.push_back(trk->RemoveBlockAt(blocks[1]));
    ASSERT_NE(history.back(), nullptr);
    EXPECT_EQ(history.back()->GetDocument(), nullptr);

    // Undo puts the document's block back under its document.
    ASSERT_TRUE(doc->Undo());
    // Only the block the document kept comes back; the other one is still with the caller.
    ASSERT_EQ(trk->GetBlockList().GetCount(), 1);
    EXPECT_EQ(trk->GetBlockList().GetHead()->GetDocument(), doc.get());
    // The redo takes the block out again, so the document is destroyed while one is on its kept
    // list.
    ASSERT_TRUE(doc->Redo());

    // The caller's block turned into a reference: stored after the document is gone, it names
    // no places in it.
    BlockInfo asReference = history.back()->GetInfo();
    asReference.type = kBlockReference;
    // Both positions name places in the document that is about to go, so storing the block later
    // must not follow them.
    asReference.refTrack = trackPos;
    asReference.refBlock = blocks[0];
    history.back()->SetInfo(asReference, 1);

    doc.reset();
    std::vector<std::uint8_t> stored;
    qv::Archive ar(qv::Archive::Store, stored);
    history.back()->Serialize(ar);
    EXPECT_FALSE(stored.empty());
    // The caller's block is destroyed here, after its former document, and must not reach back to
    // it.
    history.clear();
}

// Undo gives the block back exactly: its events in their order (equal times included) and its
// end, also where an edit grew the end to cover an event or fitted it to a timed item. Redo
// gives the edited state back.
TEST(CQuorvelDocUndo, UndoRestoresEventOrderAtEqualTimesAndGrownBlockEnds)
{
    enum class Edit { RemoveFirst, RemoveMiddle, RetimeFirstLater, RetimeLastEarlier, InsertPastEnd, MoveTimedItem };
    for (Edit edit : {Edit::RemoveFirst, Edit::RemoveMiddle, Edit::RetimeFirstLater, Edit::RetimeLastEarlier,
                      Edit::InsertPastEnd, Edit::MoveTimedItem}) {
        SCOPED_TRACE(static_cast<int>(edit));
        SixTracks s;
        CQuorvelDoc& doc = s.Doc();
        CTrack* trk = s.tracks[1];
        CBlock* blk = trk->GetBlockList().GetHead();
        CSongEvent* first = blk->GetEventList().GetHead();  // the note at 0
        // With the two notes added here, three stand at time 0, with pitches 60, 62 and 64 in that
        // order. Their order can't be told from the time, so undo has to restore it by count.
        s.song.Note(blk, 0, 0, 62, 240);
        s.song.Note(blk, 0, 0, 64, 240);
        CSongEvent* last = s.song.Note(blk, 480, 0, 65, 240);
        CBlock* timed = s.song.AddBlock(s.tracks[2], 3840, 4800);
        s.song.TextItem(timed, 0, L"take", 10000000, 30000000);  // 2 s: 3840 ticks
        const qv::Position t = s.song.PosOf(trk);
        const qv::Position b = HostSongBuilder::PosOf(trk, blk);
        const Snapshot before(doc);

        ASSERT_TRUE(doc.BeginUndoGroup("edit"));
        SongEventRecord rec;
        switch (edit) {
        case Edit::RemoveFirst: ASSERT_EQ(doc.RemoveEvent(t, b, HostSongBuilder::PosOf(blk, first), 0), 1); break;
        // Index 1 is the middle of the three equal times, so the note must come back between the
        // other two and not at either side.
        case Edit::RemoveMiddle: ASSERT_EQ(doc.RemoveEvent(t, b, blk->FindEventByIndex(1), 0), 1); break;
        case Edit::RetimeFirstLater:
        case Edit::RetimeLastEarlier: {
            const qv::Position e = HostSongBuilder::PosOf(blk, edit == Edit::RetimeFirstLater ? first : last);
            ASSERT_EQ(doc.GetEventRecord(t, b, e, rec, 0), 1);
            // Each retime ends among equals: the first note joins the one at 480, or the last one
            // joins the three at 0. The undo then has to find the old place again.
            rec.time = edit == Edit::RetimeFirstLater ? 480 : 0;
            ASSERT_NE(doc.ReplaceEvent(t, b, e, rec, 0), nullptr);
            break;
        }
        case Edit::InsertPastEnd:
            ASSERT_NE(doc.InsertEvent(t, b, HostSongBuilder::ShortRecord(kSongNoteOn, 1800, 0, 67, 90, 64, 0, 600), 0, 0),
                      nullptr);
            // The note runs from 1800 for 600 ticks, past the old end of 1920, so the block grows
            // to 2400 and the undo has to shrink it again.
            EXPECT_EQ(blk->GetInfo().end, 2400);
            break;
        case Edit::MoveTimedItem:
            ASSERT_NE(doc.MoveBlock(s.song.PosOf(s.tracks[2]), HostSongBuilder::PosOf(s.tracks[2], timed),
                                    s.song.PosOf(s.tracks[3]), 960),
                      nullptr);
            // The end is fitted to the item's 3840 ticks, although the block was only 960 long.
            // Shifting it back alone would give 3840 + 3840 = 7680, so the old end of 4800 has to
            // be restored as well.
            EXPECT_EQ(timed->GetInfo().end, 960 + 3840);
            break;
        }
        doc.EndUndoGroup();
        const Snapshot after(doc);
        // If the edit had changed nothing, the comparisons below would pass without proving
        // anything.
        ASSERT_FALSE(after == before);

        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(Snapshot(doc) == before);
        ASSERT_TRUE(doc.Redo());
        EXPECT_TRUE(Snapshot(doc) == after);
        // The second undo runs on records that the first undo and the redo have rewritten.
        ASSERT_TRUE(doc.Undo());
        EXPECT_TRUE(Snapshot(doc) == before);
    }
}

// A group's event records are found by position: a remap moves every record of the old position,
// joins them to those already at the new one, and leaves the other records and types alone.
TEST(CUndo, RemapMovesEveryEventRecordOfAPositionAndJoinsThoseAtTheNewOne)
{
    // Only the addresses matter here: the nodes stand in no list and serve as four distinct
    // positions.
    qv::ListNodeBase nodes[4];
    qv::Position a = &nodes[0], b = &nodes[1], c = &nodes[2], trk = &nodes[3];
    CUndo group;
    auto add = [&](std::int32_t type, qv::Position v3) {
        group.Add({type, UndoRecord::Pos(trk), UndoRecord::Pos(trk), UndoRecord::Pos(v3)});
    };
    add(kUndoEventInsert, a);
    add(kUndoEventRemove, a);
    add(kUndoEventInsert, b);
    add(kUndoBlockEnd, a);  // v3 of a block record is a track position: never an event remap
    add(kUndoEventRemove, c);
    auto v3s = [&] {
        std::vector<qv::Position> out;
        for (int i = 0; i < group.GetCount(); ++i) out.push_back(UndoRecord::Pos(group.GetAt(i)->Record().v3));
        return out;
    };
    group.RemapEvent(a, b);
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{b, b, b, a, c}));
    group.RemapEvent(a, c);  // no event record holds a any more
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{b, b, b, a, c}));
    group.RemapEvent(b, c);  // the three join c's record
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{c, c, c, a, c}));
    group.RemapEvent(c, a);
    // All five read a, but the fourth is the block record, which held a from the start. The next
    // remap to b must move the other four only.
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{a, a, a, a, a}));
    // Old and new are the same here, which must not lose the records; the remap to b right after
    // shows that they are still found.
    group.RemapEvent(a, a);
    group.RemapEvent(a, b);
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{b, b, b, a, b}));
    // Records added after a remap are found by the next one, with those added before it.
    add(kUndoEventChange, b);
    add(kUndoEventInsert, a);
    group.RemapEvent(b, c);
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{c, c, c, a, c, c, a}));
    add(kUndoEventRemove, c);
    group.RemapEvent(a, b);
    group.RemapEvent(c, a);
    // The seventh record, an event at a, went to b first; then those at c went to a. The fourth is
    // the block record and never moved.
    EXPECT_EQ(v3s(), (std::vector<qv::Position>{a, a, a, a, a, a, b, a}));

    // Many positions, remapped while the index grows, and the null position as any other.
    std::vector<qv::ListNodeBase> many(300);
    CUndo big;
    for (std::size_t i = 0; i < many.size(); ++i)
        big.Add({kUndoEventInsert, 0, 0, UndoRecord::Pos(&many[i])});
    big.Add({kUndoEventChange, 0, 0, 0});
    // Each even place joins the odd one behind it, so the record at 10 and the one at 11 both end
    // at 11.
    for (std::size_t i = 0; i + 1 < many.size(); i += 2) big.RemapEvent(&many[i], &many[i + 1]);
    big.RemapEvent(nullptr, &many[7]);
    // By now three records stand at place 7: those of 6 and 7 and the one that was null. All three
    // move to the last node.
    big.RemapEvent(&many[7], &many.back());
    for (int i = 0; i < big.GetCount(); ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Index 300 is the record that began as null, and at / 2 == 3 picks 6 and 7. For the
        // others at | 1 gives the odd partner, such as 11 for both 10 and 11.
        const qv::Position want = at == many.size() || at / 2 == 3 ? &many.back() : &many[at | 1];
        EXPECT_EQ(UndoRecord::Pos(big.GetAt(i)->Record().v3), want) << i;
    }
}
