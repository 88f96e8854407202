#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;

namespace {

std::vector<std::uint8_t> EventBytes(const CSongEvent* ev)
{
    return std::vector<std::uint8_t>(ev->GetData(), ev->GetData() + ev->GetDataLength());
}

std::vector<CTrack*> Tracks(const CQuorvelDoc& doc)
{
    return std::vector<CTrack*>(doc.GetTrackList().begin(), doc.GetTrackList().end());
}

} // namespace

TEST(CQuorvelDocTracks, EmptiedDocumentHoldsTheDefaultSong)
{
    HostSongBuilder song;
    CQuorvelDoc& doc = song.Doc();
    song.Select(song.CondTrack(), song.CondBlock());
    ASSERT_TRUE(doc.BeginUndoGroup("edit"));
    doc.EndUndoGroup();
    doc.EmptyDocument();

    ASSERT_EQ(doc.GetTrackCount(), 25);
    const std::vector<CTrack*> tracks = Tracks(doc);
    const CBlock* conductor = doc.GetConductorBlock();
    ASSERT_NE(conductor, nullptr);
    ASSERT_EQ(conductor->GetEventList().GetCount(), 2);
    const CSongEvent* meter = conductor->GetEventList().GetHead();
    const CSongEvent* tempo = conductor->GetEventList().GetTail();
    EXPECT_EQ(meter->GetTime(), 0);
    EXPECT_EQ(EventBytes(meter), (std::vector<std::uint8_t>{0x58, 0x04, 0x02, 0x18, 0x08}));
    EXPECT_EQ(tempo->GetTime(), 0);
    EXPECT_EQ(EventBytes(tempo), (std::vector<std::uint8_t>{0x51, 0x07, 0xA1, 0x20}));
    for (int i = 0; i < 25; ++i) {
        const TrackInfo& info = tracks[static_cast<std::size_t>(i)]->GetInfo();
        SCOPED_TRACE(i);
        EXPECT_EQ(info.index, i);
        if (i >= 1 && i <= 8) {
            EXPECT_EQ(info.type, 4);
            EXPECT_EQ(info.channel, i - 1);
        } else if (i > 8) {
            EXPECT_EQ(info.type, 2);
            EXPECT_EQ(info.channel, i - 9);
            EXPECT_EQ(info.port, 1);  // no output port map yet
            EXPECT_EQ(info.parts.first, info.channel == 9 ? 0 : 1);
        }
    }
    // Maps built, history and selections gone.
    EXPECT_EQ(doc.TickToRealTime(960), 5000000);
    MeasureBeatTick mbt;
    doc.GetMeterMap().TickToMeasure(4000, mbt);
    EXPECT_EQ(mbt.measure, 2);
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_EQ(doc.GetUndoIndex(), -1);
    EXPECT_TRUE(doc.GetBlockSelection().empty());
}

TEST(CQuorvelDocTracks, TrackChangesNeedAnOpenGroupAndSpareTheConductor)
{
    CQuorvelDoc doc;
    doc.EmptyDocument();
    const std::vector<CTrack*> before = Tracks(doc);
    const qv::Position conductor = doc.GetTrackList().GetHeadPosition();
    const qv::Position third = doc.GetTrackList().FindIndex(3);
    TrackInfo info;
    info.index = 2;

    EXPECT_EQ(doc.InsertNewTrack(info, 1), nullptr);
    EXPECT_FALSE(doc.DeleteTrack(third));
    EXPECT_EQ(doc.MoveTrack(third, doc.GetTrackList().FindIndex(7)), nullptr);
    EXPECT_EQ(Tracks(doc), before);

    ASSERT_TRUE(doc.BeginUndoGroup("edit"));
    EXPECT_FALSE(doc.DeleteTrack(conductor));
    EXPECT_EQ(doc.MoveTrack(conductor, third), nullptr);
    EXPECT_EQ(Tracks(doc), before);
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);  // nothing was recorded
}

TEST(CQuorvelDocTracks, InsertedTrackGoesToItsIndexButNeverBeforeTheConductor)
{
    CQuorvelDoc doc;
    doc.EmptyDocument();
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("insert"));

    TrackInfo info;
    info.index = 0;
    info.name = "first";
    const qv::Position pos = doc.InsertNewTrack(info, 1);
    ASSERT_NE(pos, nullptr);
    int index = -1;
    ASSERT_TRUE(doc.FindTrackIndex(pos, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc.GetTrackList().GetAt(pos)->GetInfo().index, 1);
    EXPECT_EQ(doc.GetTrackList().GetAt(pos)->GetInfo().name, "first");
    EXPECT_EQ(log.Last().kind, MpGuid(MPGUID_NOTICE_SONGDATA));
    EXPECT_EQ(log.Last().level, 1u);
    EXPECT_EQ(log.Last().flags, 0x20000u);
    EXPECT_EQ(log.Last().newTrack, pos);
    EXPECT_EQ(log.Last().timeFormat, 2u);

    info.index = 99;  // past the end: appended
    const qv::Position last = doc.InsertNewTrack(info, 0);
    EXPECT_EQ(last, doc.GetTrackList().GetTailPosition());
    EXPECT_EQ(doc.GetTrackList().GetAt(last)->GetInfo().index, 26);
    doc.EndUndoGroup();

    const CUndo* group = doc.GetUndoGroup(0);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 2);
    EXPECT_EQ(group->GetAt(0)->Record().type, kUndoTrackInsert);
    EXPECT_EQ(group->GetAt(0)->Record().v2, 1);
    EXPECT_EQ(group->GetAt(1)->Record().v2, 26);
    EXPECT_TRUE(doc.IsModified());
}

TEST(CQuorvelDocTracks, DeletingATrackRenumbersAndClearsBothSelections)
{
    HostSongBuilder song;
    CQuorvelDoc& doc = song.Doc();
    doc.EmptyDocument();
    CTrack* third = Tracks(doc)[3];
    CTrack* tenth = Tracks(doc)[10];
    CBlock* blk = song.AddBlock(tenth, 0, 960);
    CSongEvent* ev = song.Note(blk, 0, 1, 60, 480);
    song.Select(tenth, blk);
    song.Select(tenth, blk, ev);
    NoticeRecorder log(doc);
    const qv::Position pos = song.PosOf(third);

    ASSERT_TRUE(doc.BeginUndoGroup("delete"));
    ASSERT_TRUE(doc.DeleteTrack(pos));
    doc.EndUndoGroup();

    ASSERT_EQ(doc.GetTrackCount(), 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Tracks(doc)[static_cast<std::size_t>(i)]->GetInfo().index, i);
    EXPECT_FALSE(doc.GetTrackList().IsLive(pos));
    EXPECT_TRUE(doc.GetBlockSelection().empty());
    EXPECT_TRUE(doc.GetEventSelection().empty());
    // The track is kept for undo, and the record names its kept position.
    ASSERT_EQ(doc.GetKeptTracks().GetCount(), 1);
    EXPECT_EQ(doc.GetKeptTracks().GetHead(), third);
    EXPECT_EQ(doc.GetUndoGroup(0)->GetAt(0)->Record().v1, UndoRecord::Pos(doc.GetKeptTracks().GetHeadPosition()));
    const auto edits = log.OfKind(MPGUID_NOTICE_SONGDATA);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].flags, 0x40000u);
    EXPECT_EQ(edits[0].oldTrack, pos);
}

TEST(CQuorvelDocTracks, ApplyingATrackRecordReportsWhatChanged)
{
    HostSongBuilder song;
    CQuorvelDoc& doc = song.Doc();
    std::vector<CTrack*> tracks{song.CondTrack()};
    for (int ch = 0; ch < 5; ++ch) tracks.push_back(song.AddTrack(ch));
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("apply"));

    struct Case {
        const char* what;
        void (*change)(TrackInfo&);
        std::uint32_t flags;
    };
    const Case cases[] = {
        {"nothing", [](TrackInfo&) {}, 0},
        {"name", [](TrackInfo& i) { i.name = "Bass"; }, 0x10200},
        {"channel and mute", [](TrackInfo& i) { i.channel = 9; i.mute = 1; }, 0x12020},
        {"type and port", [](TrackInfo& i) { i.type = 4; i.port = 3; }, 0x10011},
        {"ignored part value", [](TrackInfo& i) { i.parts.values[4] = 7; }, 0},
        {"part value", [](TrackInfo& i) { i.parts.first = 0; }, 0x10002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qv::Position pos = song.PosOf(tracks[2]);
        TrackInfo info = tracks[2]->GetInfo();
        c.change(info);
        EXPECT_EQ(doc.ApplyTrackInfo(pos, info, 1), pos);
        EXPECT_EQ(log.Last().flags, c.flags);
        EXPECT_EQ(log.Last().oldTrack, pos);
        if (c.flags) {
            EXPECT_EQ(tracks[2]->GetInfo().name, info.name);
        }
    }

    // Only the index differs: the track moves behind the one holding that index.
    log.notices.clear();
    const qv::Position old = song.PosOf(tracks[2]);
    TrackInfo info = tracks[2]->GetInfo();
    info.index = 4;
    const qv::Position moved = doc.ApplyTrackInfo(old, info, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, old);
    EXPECT_EQ(Tracks(doc), (std::vector<CTrack*>{tracks[0], tracks[1], tracks[3], tracks[4], tracks[2], tracks[5]}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Tracks(doc)[static_cast<std::size_t>(i)]->GetInfo().index, i);
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[0].flags, 0x10100u);
    EXPECT_EQ(log.notices[0].newTrack, moved);
    EXPECT_EQ(log.notices[1].flags, 0x10000u);

    // Towards the front it lands behind the track that held the index, and the list stays
    // numbered by place.
    info = tracks[5]->GetInfo();
    info.index = 1;
    ASSERT_NE(doc.ApplyTrackInfo(song.PosOf(tracks[5]), info, 0), nullptr);
    EXPECT_EQ(Tracks(doc), (std::vector<CTrack*>{tracks[0], tracks[1], tracks[5], tracks[3], tracks[4], tracks[2]}));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Tracks(doc)[static_cast<std::size_t>(i)]->GetInfo().index, i);
    doc.EndUndoGroup();
}

TEST(CQuorvelDocTracks, ChannelSelectionTakesTheFirstMatchingTrackAndSkipsReferences)
{
    HostSongBuilder song;
    CQuorvelDoc& doc = song.Doc();
    song.CondTrack()->SetInfo([] { TrackInfo i; i.channel = 3; return i; }(), 0);
    CTrack* a = song.AddTrack(0);
    CTrack* b = song.AddTrack(3);
    CTrack* c = song.AddTrack(3);
    CTrack* refs = song.AddTrack(7);
    CBlock* a0 = song.AddBlock(a, 0, 960);
    CBlock* b0 = song.AddBlock(b, 0, 960);
    CBlock* b1 = song.AddBlock(b, 960, 1920);
    song.AddReference(b, 1920, 2880, a, a0);
    song.AddBlock(c, 0, 960);
    song.AddReference(refs, 0, 960, a, a0);

    struct Case {
        std::int32_t channel;
        bool result;
        std::vector<std::pair<CTrack*, CBlock*>> selected;
    };
    const Case cases[] = {
        {3, true, {{b, b0}, {b, b1}}},
        {0, true, {{a, a0}}},  // never the conductor track
        {7, true, {}},         // only reference blocks
        {12, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        song.Select(a, a0);  // replaced by every call
        EXPECT_EQ(doc.SelectChannelBlocks(c.channel), c.result);
        ASSERT_EQ(doc.GetBlockSelection().size(), c.selected.size());
        for (auto [trk, blk] : c.selected) {
            const qv::Position key = HostSongBuilder::PosOf(trk, blk);
            ASSERT_TRUE(doc.IsBlockSelected(key));
            EXPECT_EQ(doc.GetBlockSelection().at(key).m_track, song.PosOf(trk));
            EXPECT_EQ(doc.GetBlockSelection().at(key).m_event, nullptr);
        }
    }
}

TEST(CQuorvelDocTracks, ClientSelectionNotices)
{
    HostSongBuilder song;
    CQuorvelDoc& doc = song.Doc();
    CTrack* trk = song.AddTrack(0);
    CBlock* blk = song.AddBlock(trk, 0, 1920);
    CTrack* other = song.AddTrack(1);
    song.AddReference(other, 0, 1920, trk, blk);
    CSongEvent* note = song.Note(blk, 0, 0, 60, 480);
    song.Cc(blk, 10, 0, 7, 100);
    CSongEvent* note2 = song.Note(blk, 20, 0, 62, 480);
    const _MPPOSITION blockPos{song.PosOf(trk), HostSongBuilder::PosOf(trk, blk), nullptr};
    const _MPPOSITION eventPos{blockPos.track, blockPos.block, HostSongBuilder::PosOf(blk, note)};
    const _MPPOSITION noTrack{nullptr, nullptr, nullptr};
    NoticeRecorder log(doc);

    struct Case {
        const char* what;
        int kind, action;
        std::uint32_t mask;
        const _MPPOSITION* pos;
        qv::HResult result;
        std::size_t blocks, events;
    };
    const Case cases[] = {
        {"track level, nothing", 1, 0, 0x80000002, &blockPos, qv::hr::Ok, 0, 0},
        {"blocks of a track by type", 1, 1, 0x80000002, &blockPos, qv::hr::Ok, 1, 0},
        {"track required", 1, 1, 0x80000002, &noTrack, qv::hr::InvalidArg, 1, 0},
        {"all reference blocks", 2, 0, 0x80000004, nullptr, qv::hr::Ok, 2, 0},
        {"deselect reference blocks", 2, 0, 0x00000004, nullptr, qv::hr::Ok, 1, 0},
        {"notes of a block", 2, 1, 0x80000040, &blockPos, qv::hr::Ok, 1, 2},
        {"one event out", 3, 0, 0x00000000, &eventPos, qv::hr::Ok, 1, 1},
        {"every control change", 3, 0, 0x80000100, nullptr, qv::hr::Ok, 1, 2},
        {"event level, action 1", 3, 1, 0x80000040, &eventPos, qv::hr::NotImpl, 1, 2},
        {"unknown kind", 4, 0, 0x80000040, nullptr, qv::hr::NotImpl, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = log.notices.size();
        EXPECT_EQ(doc.PostClientNotice(c.kind, c.action, c.mask, c.pos), c.result);
        EXPECT_EQ(doc.GetBlockSelection().size(), c.blocks);
        EXPECT_EQ(doc.GetEventSelection().size(), c.events);
        if (c.result != qv::hr::Ok) {
            EXPECT_EQ(log.notices.size(), before);
            continue;
        }
        ASSERT_EQ(log.notices.size(), before + 1);
        EXPECT_EQ(log.Last().kind, MpGuid(MPGUID_NOTICE_SELECTION));
        EXPECT_EQ(log.Last().level, static_cast<std::uint32_t>(c.kind));
        EXPECT_EQ(log.Last().action, static_cast<std::uint32_t>(c.action));
        EXPECT_EQ(log.Last().flags, c.mask);
        EXPECT_EQ(log.Last().oldTrack, c.pos ? c.pos->track : nullptr);
    }
    EXPECT_FALSE(doc.IsEventSelected(eventPos.event));
    EXPECT_TRUE(doc.IsEventSelected(HostSongBuilder::PosOf(blk, note2)));
    // The stored notice keeps its record but loses its kind once announced.
    EXPECT_EQ(doc.GetLastNotice().kind, qv::Guid{});
    EXPECT_EQ(doc.GetLastNotice().level, 3u);
}
