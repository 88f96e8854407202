/*
 * Checks that a song written with kept chunks has the same bytes as one encoded from scratch,
 * whatever was edited in between. ChunkSong builds a song with the track forms a chunk's key must
 * tell apart, and its helpers make edits through the document inside undo groups. For each case
 * the test fills a cache, runs the edit, then writes once with that cache and once without.
 * WriteWith makes a new writer each time, so the cache and the document are the only state carried
 * from one write to the next.
 */
#include "host/TrackChunkCache.h"

#include "host/CBlock.h"
#include "host/CDataManager.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "testing/SmfBytes.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using qvtest::Bytes;
using qvtest::HostSongBuilder;

namespace {

// The bytes WriteSong gives for the document with the chunks kept in chunks (none: every track
// encoded); empty when it fails.
Bytes WriteWith(CQuorvelDoc& doc, const CQVConvPrm& request, TrackChunkCache* chunks)
{
    CDataManager mgr(&doc);
    mgr.SetChunkCache(chunks);
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    if (!mgr.WriteSong(buffer, length, request)) return {};
    Bytes out(buffer, buffer + length);
    // The writer hands the buffer over to the caller, who frees it with std::free once the bytes
    // are copied.
    std::free(buffer);
    return out;
}

// A format-1 song: the conductor; channel 0 with notes and an XG part message of part 0;
// channel 1 in two tracks, the second of two blocks, its first with a packed note; a track whose block stands for the first
// channel-1 block; a key-shifted track.
struct ChunkSong {
    ChunkSong()
    {
        song.Doc().SetSongKind(2);
        song.Tempo(0, 500000);
        song.TimeSig(0, 4, 2);
        ch0 = song.AddTrack(0);
        CBlock* b0 = song.AddBlock(ch0, 0, 3840);
        song.Data(b0, kSongSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x05, 0x01, 0xF7});
        song.Note(b0, 0, 0, 60, 480);
        song.Note(b0, 480, 0, 64, 960);
        ch1 = song.AddTrack(1);
        ch1Block = song.AddBlock(ch1, 0, 1920);
        song.Cc(ch1Block, 0, 1, 7, 100);
        song.Note(ch1Block, 240, 1, 40, 240);
        ch1Again = song.AddTrack(1);
        CBlock* first = song.AddBlock(ch1Again, 0, 960);
        song.Note(first, 0, 1, 50, 480);
        // A packed note whose system-exclusive part is an XG part message of part 2.
        song.Data(first, kSongHostVar, 600, {0x00, 57, 90, 30, 10, 0, 0, 0, 0x43, 0x10, 0x4C, 0x08, 0x02, 0x05, 0x01, 0xF7}, 1);
        laterBlock = song.AddBlock(ch1Again, 1920, 3840);
        song.Note(laterBlock, 0, 1, 52, 480);
        song.Note(laterBlock, 480, 1, 53, 480);
        CTrack* ref = song.AddTrack(2);
        // This track has no events of its own: it carries those of ch1Block from 3840 on, so an
        // edit of ch1Block must change two chunks.
        song.AddReference(ref, 3840, 5760, ch1, ch1Block);
        TrackInfo info;
        info.channel = 3;
        info.index = 5;
        info.keyShift = 2;
        info.name = "Shifted";
        shifted = song.AddTrack(info);
        song.Note(song.AddBlock(shifted, 0, 960), 0, 3, 70, 240);
        song.BuildMaps();
    }
    CQuorvelDoc& Doc() { return song.Doc(); }
    qv::Position Pos(CTrack* trk) const { return song.PosOf(trk); }
    // The position of the event at place in the track's first block.
    qv::Position EventPos(CTrack* trk, int place) const
    {
        // The place counts from 0 within the block. In ch0, place 0 is the system-exclusive event
        // and place 1 the note 60, both at time 0; in ch1, place 0 is the control change.
        return trk->GetBlockList().GetHead()->FindEventByIndex(place);
    }
    // Runs edit inside an undo group.
    template <class Edit>
    void Grouped(Edit edit)
    {
        // A failed ASSERT leaves only Grouped: the edit is then not run and the group not closed,
        // while the test goes on with the failure recorded.
        ASSERT_TRUE(Doc().BeginUndoGroup("edit"));
        edit();
        Doc().EndUndoGroup();
    }
    // Edits of one group: rec into the track's block, the track's record, rec in place of the
    // event at place in the track's first block.
    void Insert(CTrack* trk, qv::Position block, const SongEventRecord& rec)
    {
        Grouped([&] { EXPECT_TRUE(Doc().InsertEvent(Pos(trk), block, rec, 0, 0)); });
    }
    void Apply(CTrack* trk, const TrackInfo& info)
    {
        Grouped([&] { EXPECT_TRUE(Doc().ApplyTrackInfo(Pos(trk), info, 0)); });
    }
    void Replace(CTrack* trk, int place, const SongEventRecord& rec)
    {
        Grouped([&] {
            EXPECT_TRUE(Doc().ReplaceEvent(Pos(trk), trk->GetBlockList().GetHeadPosition(), EventPos(trk, place), rec, 0));
        });
    }

    HostSongBuilder song;
    CTrack* ch0 = nullptr;
    CTrack* ch1 = nullptr;
    CBlock* ch1Block = nullptr;
    CTrack* ch1Again = nullptr;
    CBlock* laterBlock = nullptr;
    CTrack* shifted = nullptr;
};

} // namespace

TEST(TrackChunkCache, KeptChunksAreWhatEncodingTheTracksGives)
{
    // write writes the song between the steps of an edit.
    using Edit = std::function<void(ChunkSong&, CQVConvPrm&, const std::function<void()>& write)>;
    struct Case {
        const char* what;
        Edit edit;
        bool changes;  // the song's bytes differ from before
    } cases[] = {
        {"nothing changed", [](ChunkSong&, CQVConvPrm&, auto&) {}, false},
        {"a note inserted into one track",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             s.Insert(s.ch1Again, s.ch1Again->GetBlockList().GetHeadPosition(),
                      HostSongBuilder::ShortRecord(kSongNoteOn, 120, 1, 55, 90, 64, 0, 60));
         },
         true},
        {"an event replaced at its time",
         [](ChunkSong& s, CQVConvPrm&, auto&) { s.Replace(s.ch0, 1, HostSongBuilder::ShortRecord(kSongNoteOn, 0, 0, 61, 100, 64, 0, 480)); },
         true},
        {"an event moved to another time",
         [](ChunkSong& s, CQVConvPrm&, auto&) { s.Replace(s.ch0, 1, HostSongBuilder::ShortRecord(kSongNoteOn, 700, 0, 60, 100, 64, 0, 480)); },
         true},
        {"a replacement undone",
         [](ChunkSong& s, CQVConvPrm&, auto& write) {
             // The write between replacement and undo puts the chunk with note 61 in the cache.
             // After the undo the song is as at first, so finding that chunk would give the wrong
             // note.
             s.Replace(s.ch0, 1, HostSongBuilder::ShortRecord(kSongNoteOn, 0, 0, 61, 100, 64, 0, 480));
             write();
             s.Doc().Undo();
         },
         false},
        {"a removal undone and redone",
         [](ChunkSong& s, CQVConvPrm&, auto& write) {
             // The cache holds the track without its control change, then with it again. The redo
             // must not find the second of these, though it was the chunk written last.
             s.Grouped([&] {
                 s.Doc().RemoveEvent(s.Pos(s.ch1), s.ch1->GetBlockList().GetHeadPosition(), s.EventPos(s.ch1, 0), 1);
             });
             write();
             s.Doc().Undo();
             write();
             s.Doc().Redo();
         },
         true},
        {"the block a reference stands for changed",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             // Time 960 lies inside the block's 0 to 1920. The edit goes to ch1 alone, so the
             // referring track's key can show it only through the stamp of the block it stands
             // for.
             s.Insert(s.ch1, s.ch1->GetBlockList().GetHeadPosition(), HostSongBuilder::ShortRecord(kSongControl, 960, 1, 10, 30));
         },
         true},
        {"an event put before its block's start",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             s.Grouped([&] {
                 const qv::Position blk = s.ch1Again->GetBlockList().GetTailPosition();
                 // Song time 100 lies 1820 before this block's start at 1920, so the event cannot
                 // go in at a usual offset of 0 or more from that start.
                 s.Doc().InsertEventAtSongTime(s.Pos(s.ch1Again), blk, HostSongBuilder::ShortRecord(kSongControl, 100, 1, 11, 5), 0);
             });
         },
         true},
        {"a tempo added to the conductor",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             std::vector<std::uint8_t> data{0x51, 0x07, 0xA1, 0x20};
             s.Insert(s.song.CondTrack(), s.song.CondTrack()->GetBlockList().GetHeadPosition(),
                      HostSongBuilder::MetaRecord(1920, data));
         },
         true},
        {"a block moved",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             s.Grouped([&] {
                 // The block goes from 1920 to 2400 in its own track. Its events are not edited,
                 // which is why the key holds each block's start beside its stamp.
                 s.Doc().MoveBlock(s.Pos(s.ch1Again), s.ch1Again->GetBlockList().Find(s.laterBlock), s.Pos(s.ch1Again), 2400);
             });
         },
         true},
        {"the key shift changed",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             TrackInfo info = s.shifted->GetInfo();
             // The shift goes from 2 to -3 without touching an event, so stamps and starts stay
             // equal and only the key's shift tells the chunks apart.
             info.keyShift = -3;
             s.Apply(s.shifted, info);
         },
         true},
        {"a track renamed and put on another channel",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             TrackInfo info = s.ch1->GetInfo();
             // Name and channel are both in the key and neither belongs to an event, so the block
             // stamps do not show this edit.
             info.name = "Bass";
             info.channel = 6;
             s.Apply(s.ch1, info);
         },
         true},
        {"a track muted",
         [](ChunkSong& s, CQVConvPrm&, auto&) {
             TrackInfo info = s.ch0->GetInfo();
             info.mute = 1;
             s.Apply(s.ch0, info);
         },
         true},
        {"a track deleted",
         [](ChunkSong& s, CQVConvPrm&, auto&) { s.Grouped([&] { s.Doc().DeleteTrack(s.Pos(s.ch0)); }); },
         true},
        {"the request no longer filters the part message", [](ChunkSong&, CQVConvPrm& request, auto&) { request.m_ch = 1; },
         true},
        {"the request filters by another rule", [](ChunkSong&, CQVConvPrm& request, auto&) { request.m_procKind = 3; },
         false},
        {"the request filters the packed note's part message",
         [](ChunkSong&, CQVConvPrm& request, auto&) { request.m_ch = 2; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChunkSong s;
        // New for each case, so no case can find a chunk kept by another.
        TrackChunkCache chunks;
        CQVConvPrm request;
        request.m_ch = 0;
        const Bytes before = WriteWith(s.Doc(), request, &chunks);
        ASSERT_FALSE(before.empty());
        // Compares the write that fills the empty cache with one that has none: keeping the chunks
        // must not alter the output.
        ASSERT_EQ(before, WriteWith(s.Doc(), request, nullptr));
        // The steps between write with the same cache and with the request as it stands at that
        // moment, so the last write meets entries of a middle state.
        c.edit(s, request, [&] { WriteWith(s.Doc(), request, &chunks); });
        const Bytes after = WriteWith(s.Doc(), request, &chunks);
        EXPECT_EQ(after, WriteWith(s.Doc(), request, nullptr));
        // Shows that the edit had the effect the case claims. Without it, an edit that did nothing
        // would pass the comparison above and prove nothing about stale chunks.
        EXPECT_EQ(after != before, c.changes);
        // Kept again: the next write copies them all.
        EXPECT_EQ(WriteWith(s.Doc(), request, &chunks), after);
    }
}
