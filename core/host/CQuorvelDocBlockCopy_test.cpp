#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CDataManager.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "testing/HostSongSnapshot.h"
#include "testing/SmfBytes.h"
#include "testing/SmfEvents.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;
using qvtest::SongSnapshot;

using qvtest::Blocks;

namespace {

// (time, key or controller) of a block's events in list order.
std::vector<std::pair<std::int32_t, int>> Events(const CBlock* blk)
{
    std::vector<std::pair<std::int32_t, int>> out;
    for (const CSongEvent* ev : blk->GetEventList()) out.emplace_back(ev->GetTime(), ev->GetRecord().data1);
    return out;
}

MPEVENT_TEXT ItemOf(const CSongEvent* ev)
{
    MPEVENT_TEXT item;
    std::memcpy(&item, ev->GetData(), sizeof item);
    return item;
}

// A conductor (4/4, 120 bpm), MIDI tracks a and b on channels 0 and 1, an empty track c of
// type 4 and track d of type 7 (neither MIDI nor timed items). Track a holds a block at
// 960..4800 with notes, controllers of one time and a packed note; b a block at 0..1920.
struct Song {
    Song()
    {
        song.TimeSig(0, 4, 2);
        song.Tempo(0, 500000);
        a = song.AddTrack(0);
        b = song.AddTrack(1);
        TrackInfo timed;
        timed.type = kTrackTimedItems;
        c = song.AddTrack(timed);
        TrackInfo other;
        other.type = 7;
        d = song.AddTrack(other);
        blk = song.AddBlock(a, 960, 4800);
        song.Note(blk, 0, 0, 60, 1920);  // crosses 2880
        song.Cc(blk, 1920, 0, 7, 100);
        song.Cc(blk, 1920, 0, 10, 64);   // same time: order kept through a split
        song.Cc(blk, 1920, 0, 11, 90);
        // A packed note at 960 of gate 1440 (crosses 2880), then a note from 2880.
        song.Data(blk, kSongHostVar, 960, {0, 62, 90, 64, 0xA0, 0x05, 0, 0, 0x43, 0x10, 0xF7}, 0);
        song.Note(blk, 2880, 0, 67, 480);
        bBlk = song.AddBlock(b, 0, 1920);
        song.Note(bBlk, 0, 1, 48, 480);
        song.Note(bBlk, 480, 1, 50, 480);
        song.BuildMaps();
    }
    CQuorvelDoc& Doc() { return song.Doc(); }
    qv::Position P(CTrack* t) { return song.PosOf(t); }
    qv::Position P(CTrack* t, CBlock* x) { return HostSongBuilder::PosOf(t, x); }

    HostSongBuilder song;
    CTrack *a, *b, *c, *d;
    CBlock *blk, *bBlk;
};

// Runs op inside a group, undoes it and redoes it: the song before equals the song after the
// undo, the song after the operation equals the song after the redo.
void ExpectUndoRedoRoundTrip(CQuorvelDoc& doc, const std::function<bool()>& op)
{
    const SongSnapshot before(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("edit"));
    ASSERT_TRUE(op());
    doc.EndUndoGroup();
    const SongSnapshot after(doc);
    ASSERT_FALSE(after == before);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SongSnapshot(doc) == before);
    ASSERT_TRUE(doc.Redo());
    EXPECT_TRUE(SongSnapshot(doc) == after);
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SongSnapshot(doc) == before);
}

} // namespace

TEST(CQuorvelDocBlockCopy, CopyBlockRefusals)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    const qv::Position cond = s.P(s.song.CondTrack());
    s.song.AddBlock(s.d, 0, 960);  // d: another type, not empty
    EXPECT_EQ(doc.CopyBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.b), 0), nullptr);  // no group
    ASSERT_TRUE(doc.BeginUndoGroup("copy"));
    struct Case {
        qv::Position src, block, dst;
    };
    for (const Case& c : {Case{cond, s.P(s.song.CondTrack(), s.song.CondBlock()), s.P(s.b)},
                          Case{s.P(s.a), s.P(s.a, s.blk), cond},
                          Case{s.P(s.a), s.P(s.a, s.blk), nullptr},
                          Case{s.P(s.a), s.P(s.b, s.bBlk), s.P(s.b)},   // the block is not in that track
                          Case{s.P(s.a), s.P(s.a, s.blk), s.P(s.d)}})   // another type, not empty
        EXPECT_EQ(doc.CopyBlock(c.src, c.block, c.dst, 0), nullptr);
    EXPECT_EQ(s.d->GetInfo().type, 7);
    // An empty track of another type takes the source's.
    ASSERT_NE(doc.CopyBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.c), 0), nullptr);
    EXPECT_EQ(s.c->GetInfo().type, kTrackMidi);
    doc.EndUndoGroup();
}

TEST(CQuorvelDocBlockCopy, CopyBlockMakesANamedShiftedCopyAndUndoesExactly)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    SongEventRecord withExt = HostSongBuilder::ShortRecord(kSongControl, 100, 0, 1, 2);
    withExt.ext1 = 7;
    s.song.Event(s.blk, withExt);
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("copy"));
    const qv::Position copy = doc.CopyBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.d), -50);
    ASSERT_NE(copy, nullptr);
    const CBlock* made = s.d->GetBlockList().GetAt(copy);
    EXPECT_EQ(made->GetInfo().start, 0);      // negative start becomes 0
    EXPECT_EQ(made->GetInfo().end, 3840);     // shifted with it
    EXPECT_EQ(made->GetName(), "Block1");
    EXPECT_EQ(Events(made), Events(s.blk));
    for (const CSongEvent* ev : made->GetEventList()) EXPECT_EQ(ev->GetRecord().ext1, -1);  // no extensions
    EXPECT_EQ(s.d->GetInfo().type, kTrackMidi);
    ASSERT_GE(log.notices.size(), 2u);
    const DocChangeNotice& typed = log.notices[0];
    EXPECT_EQ(typed.level, kNoticeLevelTrack);
    EXPECT_EQ(typed.flags, 1u);
    const DocChangeNotice& copied = log.notices[1];
    EXPECT_EQ(copied.level, kNoticeLevelBlock);
    EXPECT_EQ(copied.flags, 0x100000u);
    EXPECT_EQ(copied.oldBlock, s.P(s.a, s.blk));
    EXPECT_EQ(copied.newBlock, copy);
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(s.d->GetInfo().type, 7);  // the type the copy gave the empty track is taken back
    EXPECT_TRUE(s.d->GetBlockList().IsEmpty());

    // Whole-song round trips: into the track of another type, into the same track, of a
    // reference block.
    ExpectUndoRedoRoundTrip(doc, [&] { return doc.CopyBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.d), 960) != nullptr; });
    ExpectUndoRedoRoundTrip(doc, [&] { return doc.CopyBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.a), 4800) != nullptr; });
    CBlock* ref = s.song.AddReference(s.b, 3840, 5760, s.a, s.blk);
    ExpectUndoRedoRoundTrip(doc, [&] {
        const qv::Position p = doc.CopyBlock(s.P(s.b), s.P(s.b, ref), s.P(s.b), 7680);
        const CBlock* r = p ? s.b->GetBlockList().GetAt(p) : nullptr;
        return r && r->GetInfo().type == kBlockReference && r->GetEventList().IsEmpty() &&
               r->GetInfo().refBlock == s.P(s.a, s.blk);
    });
}

TEST(CQuorvelDocBlockCopy, CopyOfATimedItemBlockFitsItsEndToTheItem)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* timed = s.song.AddBlock(s.c, 0, 960);
    s.song.TextItem(timed, 0, L"take", 10000000, 30000000);  // 2 s: 3840 ticks at 120 bpm
    ExpectUndoRedoRoundTrip(doc, [&] {
        const qv::Position p = doc.CopyBlock(s.P(s.c), s.P(s.c, timed), s.P(s.c), 1920);
        return p && s.c->GetBlockList().GetAt(p)->GetInfo().end == 1920 + 3840;
    });
}

TEST(CQuorvelDocBlockCopy, MergeBlockRefusalsLeaveTheMergeFlag)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* aLater = s.song.AddBlock(s.a, 5760, 7680);
    CBlock* ref = s.song.AddReference(s.b, 3840, 5760, s.a, s.blk);
    CBlock* timedA = s.song.AddBlock(s.c, 0, 960);
    CBlock* timedB = s.song.AddBlock(s.c, 1920, 2880);
    const qv::Position cond = s.P(s.song.CondTrack());
    const qv::Position condBlk = s.P(s.song.CondTrack(), s.song.CondBlock());
    EXPECT_EQ(doc.MergeBlock(s.P(s.a), s.P(s.a, s.blk), s.P(s.a), s.P(s.a, aLater), 5760), 0);  // no group
    ASSERT_TRUE(doc.BeginUndoGroup("merge"));
    struct Case {
        qv::Position srcTrack, srcBlock, dstTrack, dstBlock;
        std::int32_t time;
        bool flagged;
    };
    const std::vector<Case> cases = {
        {s.P(s.a), s.P(s.a, s.blk), s.P(s.a), s.P(s.a, s.blk), 960, false},  // the same block
        {cond, condBlk, s.P(s.a), s.P(s.a, aLater), 5760, false},
        {s.P(s.a), s.P(s.a, aLater), cond, condBlk, 0, false},
        {s.P(s.a), s.P(s.a, s.blk), s.P(s.c), s.P(s.c, timedA), 0, true},          // track types differ
        {s.P(s.c), s.P(s.c, timedA), s.P(s.c), s.P(s.c, timedB), 1920, true},     // type-4 tracks
        {s.P(s.b), s.P(s.b, ref), s.P(s.a), s.P(s.a, aLater), 5760, true},        // a reference block
        {s.P(s.a), s.P(s.a, aLater), s.P(s.b), s.P(s.b, ref), 3840, true},
        {s.P(s.b), s.P(s.b, s.bBlk), s.P(s.a), s.P(s.a, aLater), 5000, true},     // before the start
        {s.P(s.b), s.P(s.b, s.bBlk), s.P(s.a), s.P(s.a, s.blk), -10, true},       // -10 is 0: before 960
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const SongSnapshot before(doc);
        EXPECT_EQ(doc.MergeBlock(c.srcTrack, c.srcBlock, c.dstTrack, c.dstBlock, c.time), 0) << i;
        EXPECT_EQ((doc.GetChangeFlags() & kRefusedMerge) != 0, c.flagged) << i;
        EXPECT_TRUE(SongSnapshot(doc) == before) << i;
        doc.EndUndoGroup();  // clears the refusal
        ASSERT_TRUE(doc.BeginUndoGroup("merge"));
    }
    doc.EndUndoGroup();
}

TEST(CQuorvelDocBlockCopy, MergeBlockCopiesTheSourceEventsAtTheTimeAndUndoesExactly)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("merge"));
    // b's block (0..1920) goes in at song time 3840: a's block (960..4800) grows to 5760.
    ASSERT_EQ(doc.MergeBlock(s.P(s.b), s.P(s.b, s.bBlk), s.P(s.a), s.P(s.a, s.blk), 3840), 1);
    EXPECT_EQ(s.blk->GetInfo().end, 5760);
    EXPECT_EQ(Events(s.blk), (std::vector<std::pair<std::int32_t, int>>{
                                 {0, 60}, {960, 0}, {1920, 7}, {1920, 10}, {1920, 11}, {2880, 67}, {2880, 48}, {3360, 50}}));
    EXPECT_EQ(Events(s.bBlk).size(), 2u);  // the source stays
    EXPECT_EQ(log.Last().level, kNoticeLevelBlock);
    EXPECT_EQ(log.Last().flags, 0x200000u);
    EXPECT_EQ(log.Last().oldBlock, s.P(s.a, s.blk));
    doc.EndUndoGroup();
    ASSERT_TRUE(doc.Undo());

    ExpectUndoRedoRoundTrip(doc, [&] { return doc.MergeBlock(s.P(s.b), s.P(s.b, s.bBlk), s.P(s.a), s.P(s.a, s.blk), 3840) == 1; });
    // A merge inside the destination's span leaves its end.
    ExpectUndoRedoRoundTrip(doc, [&] {
        return doc.MergeBlock(s.P(s.b), s.P(s.b, s.bBlk), s.P(s.a), s.P(s.a, s.blk), 960) == 1 &&
               s.blk->GetInfo().end == 4800;
    });
}

TEST(CQuorvelDocBlockCopy, SplitBlockRefusals)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* ref = s.song.AddReference(s.b, 3840, 5760, s.a, s.blk);
    const qv::Position cond = s.P(s.song.CondTrack());
    EXPECT_EQ(doc.SplitBlock(s.P(s.a), s.P(s.a, s.blk), 1920), 0);  // no group
    ASSERT_TRUE(doc.BeginUndoGroup("split"));
    const SongSnapshot before(doc);
    struct Case {
        qv::Position track, block;
        std::int32_t time;
    };
    for (const Case& c : {Case{cond, s.P(s.song.CondTrack(), s.song.CondBlock()), 960},
                          Case{s.P(s.b), s.P(s.b, ref), 4800},   // a reference block
                          Case{s.P(s.a), s.P(s.a, s.blk), 960},  // at the start
                          Case{s.P(s.a), s.P(s.a, s.blk), 500},  // before it
                          Case{s.P(s.a), s.P(s.a, s.blk), 4801}, // past the end
                          Case{s.P(s.b), s.P(s.b, s.bBlk), -5}}) // -5 is 0, the start
        EXPECT_EQ(doc.SplitBlock(c.track, c.block, c.time), 0);
    EXPECT_TRUE(SongSnapshot(doc) == before);
    doc.EndUndoGroup();
}

TEST(CQuorvelDocBlockCopy, SplitBlockMovesTheLaterEventsInOrderAndCutsWhatCrosses)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    // A timed item of 1 s (1920 ticks) at 1440 crosses 2880 after 1440 ticks (0.75 s).
    s.song.TextItem(s.blk, 480, L"take", 20000000, 30000000);
    ASSERT_TRUE(doc.BeginUndoGroup("split"));
    ASSERT_EQ(doc.SplitBlock(s.P(s.a), s.P(s.a, s.blk), 2880), 1);
    doc.EndUndoGroup();
    const std::vector<CBlock*> blocks = Blocks(s.a);
    ASSERT_EQ(blocks.size(), 2u);
    const CBlock* first = blocks[0];
    const CBlock* rest = blocks[1];
    EXPECT_EQ(first->GetInfo().start, 960);
    EXPECT_EQ(first->GetInfo().end, 2880);
    EXPECT_EQ(rest->GetInfo().start, 2880);
    EXPECT_EQ(rest->GetInfo().end, 4800);
    EXPECT_EQ(rest->GetName(), "Block1");
    // Events from block time 1920 on moved, controllers of one time in their order; the
    // remainder of the timed item after them.
    EXPECT_EQ(Events(rest),
              (std::vector<std::pair<std::int32_t, int>>{{0, 7}, {0, 10}, {0, 11}, {0, 0}, {960, 67}}));
    ASSERT_EQ(first->GetEventList().GetCount(), 3);
    const CSongEvent* note = first->GetEventList().GetHead();
    EXPECT_EQ(note->GetDuration(), 1920);  // 0 + 1920 ends at the split point: unchanged
    std::vector<const CSongEvent*> firstEvents(first->GetEventList().begin(), first->GetEventList().end());
    EXPECT_EQ(firstEvents[1]->GetTime(), 480);
    EXPECT_EQ(firstEvents[2]->GetDuration(), 960);  // the packed note from 960 now ends at 1920
    const MPEVENT_TEXT head = ItemOf(firstEvents[1]);
    EXPECT_EQ(head.start, 20000000);
    EXPECT_EQ(head.end, 27500000);
    const CSongEvent* remainder = rest->GetEventList().GetAt(rest->GetEventList().FindIndex(3));
    EXPECT_EQ(remainder->GetKind(), kSongText);
    EXPECT_EQ(remainder->GetTime(), 0);
    EXPECT_EQ(ItemOf(remainder).start, 27500000);
    EXPECT_EQ(ItemOf(remainder).end, 30000000);
    EXPECT_STREQ(remainder->GetText(), L"take");
    ASSERT_TRUE(doc.Undo());

    ExpectUndoRedoRoundTrip(doc, [&] { return doc.SplitBlock(s.P(s.a), s.P(s.a, s.blk), 2880) == 1; });
    // A note crossing the point is shortened to end there.
    ExpectUndoRedoRoundTrip(doc, [&] {
        return doc.SplitBlock(s.P(s.a), s.P(s.a, s.blk), 1000) == 1 &&
               s.blk->GetEventList().GetHead()->GetDuration() == 40;
    });
    // Splitting at the end leaves an empty block there.
    ExpectUndoRedoRoundTrip(doc, [&] { return doc.SplitBlock(s.P(s.a), s.P(s.a, s.blk), 4800) == 1; });
}

TEST(CQuorvelDocBlockCopy, OperationsWithoutUndoRecordsRecordNothing)
{
    Song s;
    CQuorvelDoc& doc = s.Doc();
    CBlock* timed = s.song.AddBlock(s.c, 0, 960);
    s.song.TextItem(timed, 0, L"take", 0, 10000000);  // 1 s: 1920 ticks
    NoticeRecorder log(doc);

    // The direct setters need no group.
    EXPECT_EQ(doc.SetBlockEndDirect(s.P(s.a), s.P(s.a, s.blk), 100), 1);  // no check against its events
    EXPECT_EQ(s.blk->GetInfo().end, 100);
    EXPECT_TRUE(log.Last().kind == MpGuid(MPGUID_NOTICE_BLOCKEND));
    EXPECT_EQ(log.Last().flags, 0x80010020u);
    EXPECT_EQ(doc.SetBlockMuteDirect(s.P(s.a), s.P(s.a, s.blk), 1), 1);
    EXPECT_EQ(s.blk->GetInfo().mute, 1);
    EXPECT_EQ(log.Last().flags, 0x12000u);
    EXPECT_EQ(doc.SetBlockEndDirect(s.P(s.a), nullptr, 100), 0);
    doc.FitAllTimedItemBlocks();
    EXPECT_EQ(timed->GetInfo().end, 1920);
    EXPECT_TRUE(doc.HasUnrecordedChange());
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);

    // Inside a group they and InsertEventAtSongTime add no record: the group closes empty.
    ASSERT_TRUE(doc.BeginUndoGroup("unrecorded"));
    doc.SetBlockEndDirect(s.P(s.a), s.P(s.a, s.blk), 4800);
    doc.SetBlockMuteDirect(s.P(s.a), s.P(s.a, s.blk), 0);
    doc.SetBlockEndDirect(s.P(s.c), s.P(s.c, timed), 960);
    doc.FitAllTimedItemBlocks();
    EXPECT_NE(doc.InsertEventAtSongTime(s.P(s.b), s.P(s.b, s.bBlk),
                                        HostSongBuilder::ShortRecord(kSongControl, 100, 1, 64, 127), 0),
              nullptr);
    EXPECT_EQ(doc.GetUndoGroup(doc.GetUndoIndex())->GetCount(), 0);
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_EQ(timed->GetInfo().end, 1920);
}

TEST(CQuorvelDocBlockCopy, InsertEventAtSongTimeMovesTheBlockStartToTheMeasure)
{
    HostSongBuilder song;
    song.TimeSig(0, 3, 2);  // 3/4: measures of 2880
    CTrack* trk = song.AddTrack(0);
    CBlock* blk = song.AddBlock(trk, 5760, 7680);
    song.Note(blk, 0, 0, 60, 480);
    song.Note(blk, 960, 0, 62, 480);
    song.BuildMaps();
    CQuorvelDoc& doc = song.Doc();
    const qv::Position t = song.PosOf(trk);
    const qv::Position b = HostSongBuilder::PosOf(trk, blk);
    SongEventRecord rec = HostSongBuilder::ShortRecord(kSongNoteOn, 3000, 0, 55, 90, 64, 0, 480);
    rec.ext1 = 5;
    EXPECT_EQ(doc.InsertEventAtSongTime(t, b, rec, 0), nullptr);  // no group
    ASSERT_TRUE(doc.BeginUndoGroup("insert"));
    NoticeRecorder log(doc);

    // 3000 lies in measure 2 (2880..5760): the block starts there, its events keep their
    // song times.
    const qv::Position pos = doc.InsertEventAtSongTime(t, b, rec, 0);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(blk->GetInfo().start, 2880);
    EXPECT_EQ(blk->GetInfo().end, 7680);
    EXPECT_EQ(Events(blk), (std::vector<std::pair<std::int32_t, int>>{{120, 55}, {2880, 60}, {3840, 62}}));
    EXPECT_EQ(blk->GetEventList().GetAt(pos)->GetRecord().ext1, -1);  // without extensions
    ASSERT_EQ(log.notices.size(), 2u);
    EXPECT_EQ(log.notices[0].level, kNoticeLevelBlock);
    EXPECT_EQ(log.notices[0].flags, 0x80210010u);
    EXPECT_EQ(log.notices[1].level, kNoticeLevelEvent);
    EXPECT_EQ(log.notices[1].flags, 0x80020000u);
    EXPECT_EQ(log.notices[1].newEvent, pos);

    // Past the end the block grows; the extension form copies the extensions.
    rec.time = 7600;
    const qv::Position late = doc.InsertEventAtSongTime(t, b, rec, 1);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(blk->GetInfo().start, 2880);
    EXPECT_EQ(blk->GetInfo().end, 8080);
    EXPECT_EQ(blk->GetEventList().GetAt(late)->GetRecord().ext1, 5);
    EXPECT_EQ(log.notices[2].flags, 0x80210030u);

    // A reference block refuses.
    CBlock* ref = song.AddReference(trk, 9600, 11520, trk, blk);
    EXPECT_EQ(doc.InsertEventAtSongTime(t, HostSongBuilder::PosOf(trk, ref), rec, 0), nullptr);
    EXPECT_NE(doc.GetChangeFlags() & kRefusedReference, 0u);
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
}

TEST(CQuorvelDocBlockCopy, PluginsAreActivatedForTheDocumentAndEveryTrack)
{
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->ActivatePlugins(3), qv::hr::Ok);
    EXPECT_TRUE(doc->GetPluginManager()->IsActive());
    EXPECT_EQ(doc->GetPluginManager()->GetActivationMode(), 3);
    for (qv::Position t = doc->GetTrackList().GetHeadPosition(); t;) {
        const qv::Position here = t;
        const CPluginManager* mgr = doc->GetTrackList().GetNext(t)->GetPluginManager();
        EXPECT_EQ(mgr->GetDocument(), doc.get());
        EXPECT_EQ(mgr->GetTrackPosition(), here);
        EXPECT_TRUE(mgr->IsActive());
    }
    EXPECT_EQ(doc->GetPluginManager()->RegisterPlugins("MasterPlugin"), 0);
    CPluginManager lone;
    EXPECT_EQ(lone.Activate(0), qv::hr::Fail);  // no document

    // The reset with activation: three settings cleared, the default song again, the history
    // gone, the plug-ins activated anew with mode 0.
    doc->Settings().currentTrack = doc->GetTrackList().GetHeadPosition();
    doc->Settings().position1 = doc->GetTrackList().GetHeadPosition();
    doc->Settings().position2 = doc->GetTrackList().GetTailPosition();
    doc->Settings().blockNameCounter = 9;
    ASSERT_TRUE(doc->BeginUndoGroup("x"));
    ASSERT_TRUE(doc->DeleteTrack(doc->GetTrackList().GetTailPosition()));
    doc->EndUndoGroup();
    EXPECT_EQ(doc->ResetWithActivation(0), 1);
    EXPECT_EQ(doc->Settings().currentTrack, nullptr);
    EXPECT_EQ(doc->Settings().position1, nullptr);
    EXPECT_EQ(doc->Settings().position2, nullptr);
    EXPECT_EQ(doc->Settings().blockNameCounter, 9);  // argument 0 keeps the other settings
    EXPECT_EQ(doc->GetTrackCount(), 25);
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    EXPECT_EQ(doc->GetPluginManager()->GetActivationMode(), 0);
    EXPECT_TRUE(doc->GetTrackList().GetTail()->GetPluginManager()->IsActive());
    EXPECT_EQ(doc->ResetWithActivation(1), 1);
    EXPECT_EQ(doc->Settings().blockNameCounter, 1);
}

namespace {

qvtest::Bytes WriteSong(CQuorvelDoc& doc)
{
    CDataManager mgr(&doc);
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    CQVConvPrm request;
    if (!mgr.WriteSong(buffer, length, request)) return {};
    qvtest::Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// (tick, status, first data byte) of the channel events of one track chunk.
std::vector<std::tuple<std::uint32_t, int, int>> ChannelEvents(const qvtest::Bytes& song, int track)
{
    std::vector<std::tuple<std::uint32_t, int, int>> out;
    const qvtest::SmfFile file = qvtest::ReadSmf(song);
    EXPECT_TRUE(file.ok);
    for (const qvtest::SmfEvent& ev : file.events)
        if (ev.track == track && ev.status < 0xF0) out.emplace_back(ev.tick, ev.status, ev.data[0]);
    return out;
}

} // namespace

TEST(CQuorvelDocBlockCopy, ASongReadFromBytesIsCopiedMergedAndSplitAndUndoneToTheSameBytes)
{
    using qvtest::TrackBytes;
    const qvtest::Bytes in =
        qvtest::SmfBytes()
            .Header(1, 4, 960)
            .Track(TrackBytes().Tempo(0, 500000).TimeSig(0, 4, 2).End(0))
            .Track(TrackBytes()
                       .NoteOn(0, 0, 60).NoteOff(480, 0, 60)
                       .NoteOn(960, 0, 62)
                       .Control(1920, 0, 7, 100)
                       .NoteOff(2400, 0, 62)
                       .NoteOn(2880, 0, 64).NoteOff(3360, 0, 64)
                       .End(3840))
            .Track(TrackBytes().Program(0, 1, 5).NoteOn(0, 1, 48).NoteOff(960, 1, 48)
                       .NoteOn(1920, 1, 50).NoteOff(2880, 1, 50).End(2880))
            .Track(TrackBytes().NoteOn(480, 2, 72).NoteOff(960, 2, 72).End(960))
            .Data();
    std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
    ASSERT_NE(doc, nullptr);
    CDataManager reader(doc.get());
    SongFileHeader header;
    ASSERT_EQ(reader.ReadSong(in.data(), in.size(), header), 1);
    const qvtest::Bytes unedited = WriteSong(*doc);
    ASSERT_FALSE(unedited.empty());

    // Tracks 1 to 3 of the document carry channels 0 to 2, one block each.
    const qv::Position a = doc->GetTrackList().FindIndex(1);
    const qv::Position b = doc->GetTrackList().FindIndex(2);
    const qv::Position c = doc->GetTrackList().FindIndex(3);
    auto edit = [&](const char* name, const std::function<bool()>& op) {
        ASSERT_TRUE(doc->BeginUndoGroup(name));
        EXPECT_TRUE(op()) << name;
        doc->EndUndoGroup();
    };
    edit("split", [&] { return doc->SplitBlock(a, doc->GetFirstBlockPosition(a), 1920) == 1; });
    edit("merge", [&] {
        return doc->MergeBlock(b, doc->GetFirstBlockPosition(b), a, doc->GetLastBlockPosition(a), 3840) == 1;
    });
    edit("copy", [&] { return doc->CopyBlock(c, doc->GetFirstBlockPosition(c), c, 1920) != nullptr; });

    const qvtest::Bytes edited = WriteSong(*doc);
    using E = std::tuple<std::uint32_t, int, int>;
    // Channel 0: the note crossing 1920 ends there, its note-off before the controller of
    // that time; channel 1's program and notes follow from 3840, on channel 0.
    EXPECT_EQ(ChannelEvents(edited, 1),
              (std::vector<E>{{0, 0x90, 60}, {480, 0x80, 60}, {960, 0x90, 62}, {1920, 0x80, 62}, {1920, 0xB0, 7},
                              {2880, 0x90, 64}, {3360, 0x80, 64}, {3840, 0xC0, 5}, {3840, 0x90, 48},
                              {4800, 0x80, 48}, {5760, 0x90, 50}, {6720, 0x80, 50}}));
    EXPECT_EQ(ChannelEvents(edited, 2), ChannelEvents(unedited, 2));  // the merge's source stays
    EXPECT_EQ(ChannelEvents(edited, 3),
              (std::vector<E>{{480, 0x92, 72}, {960, 0x82, 72}, {2400, 0x92, 72}, {2880, 0x82, 72}}));

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(WriteSong(*doc), unedited);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(WriteSong(*doc), edited);
}
