/*
 * Checks how a document edits, loads and walks the events in its blocks, with GoogleTest cases
 * that drive CQuorvelDoc directly and compare the resulting lists, undo history, change flags and
 * notices. Most cases build a small song through OneTrack or HostSongBuilder, open an undo group,
 * edit through track and block positions, and close the group. Closing matters twice: it resets
 * the change flags, so refusals are read before it, and it tidies time signatures and tempos, so
 * those results are read after it. Positions belong to one particular list, and a move in time
 * gives an event a new one, which is why the cases look positions up again after such changes.
 */
#include "host/CQuorvelDoc.h"

#include "base/Archive.h"
#include "host/CBlock.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::HostSongBuilder;
using qvtest::NoticeRecorder;

namespace {

// Copies the event's data so that it can be compared as a whole. For a meta event the first byte
// is the meta type, so a text event of type 0x01 holding "abc" gives 0x01, 'a', 'b', 'c'.
std::vector<std::uint8_t> EventDataBytes(const CSongEvent* ev)
{
    return std::vector<std::uint8_t>(ev->GetData(), ev->GetData() + ev->GetDataLength());
}

// Times of the conductor block's events that pass test, in list order.
std::vector<std::int32_t> TimesOf(const CBlock* blk, bool (*test)(const SongEventRecord&))
{
    std::vector<std::int32_t> out;
    for (const CSongEvent* ev : blk->GetEventList())
        if (test(ev->GetRecord())) out.push_back(ev->GetTime());
    return out;
}

// A song with a conductor (4/4, 120 bpm at 0) and one MIDI track with a block at 0..960.
struct OneTrack {
    OneTrack()
    {
        // The signature goes in before the tempo, both at time 0. Other code relies on that order,
        // taking the head of the conductor block as the meter and its tail as the tempo. The 2 is
        // an exponent: 2 to the power 2 gives quarter-note beats.
        song.TimeSig(0, 4, 2);
        song.Tempo(0, 500000);
        trk = song.AddTrack(0);
        blk = song.AddBlock(trk, 0, 960);
        // The maps are built after the signature and tempo are in place, since bar lines and real
        // times are worked out from those two events.
        song.BuildMaps();
        cond = song.PosOf(song.CondTrack());
        condBlock = HostSongBuilder::PosOf(song.CondTrack(), song.CondBlock());
        track = song.PosOf(trk);
        block = HostSongBuilder::PosOf(trk, blk);
    }
    CQuorvelDoc& Doc() { return song.Doc(); }
    // The pointers and positions below refer to objects inside this song, so they are usable only
    // as long as the fixture lives.
    HostSongBuilder song;
    CTrack* trk;
    CBlock* blk;
    qv::Position cond, condBlock, track, block;
};

} // namespace

TEST(CQuorvelDocEvents, InsertedEventsAreClampedOrderedAndExtendTheirBlock)
{
    OneTrack s;
    CQuorvelDoc& doc = s.Doc();
    NoticeRecorder log(doc);
    // No undo group is open yet, so the insertion is refused with a null position. The same kind
    // of call goes through once the group has begun.
    EXPECT_EQ(doc.InsertEvent(s.track, s.block, HostSongBuilder::ShortRecord(kSongControl, 5, 0, 7, 1), 0, 0), nullptr);
    ASSERT_TRUE(doc.BeginUndoGroup("insert"));

    // Time -50 lies before the block's start and is clamped to 0. The 4 in the last argument goes
    // with the selection expected below.
    const qv::Position early =
        doc.InsertEvent(s.track, s.block, HostSongBuilder::ShortRecord(kSongControl, -50, 0, 7, 1), 0, 4);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(s.blk->GetEventList().GetAt(early)->GetTime(), 0);
    EXPECT_TRUE(doc.IsEventSelected(early));
    const qv::Position second =
        doc.InsertEvent(s.track, s.block, HostSongBuilder::ShortRecord(kSongControl, 0, 0, 7, 2), 0, 0);
    // Both controllers end up at time 0, the first by clamping. The new one goes behind the events
    // already at its time, so it becomes the tail.
    EXPECT_EQ(s.blk->GetEventList().GetTailPosition(), second);  // equal times keep their order
    EXPECT_EQ(log.Last().level, 3u);
    EXPECT_EQ(log.Last().flags, 0x20000u);
    EXPECT_EQ(log.Last().newEvent, second);
    EXPECT_EQ(log.Last().kind, MpGuid(MPGUID_NOTICE_SONGDATA));

    struct Tempo {
        std::vector<std::uint8_t> data;
        std::uint32_t stored;
    };
    // Tempos are microseconds per quarter note, held as three big-endian bytes after the type byte
    // 0x51. The stored value is kept within 200000 to 15000000: 0x0186A0 is 100000 and is raised
    // to 200000, 0xFFFFFF is lowered to 15000000, and 0x07A120, or 500000, passes unchanged.
    const Tempo tempos[] = {
        {{0x51, 0x01, 0x86, 0xA0}, 200000},    // 100000
        {{0x51, 0xFF, 0xFF, 0xFF}, 15000000},  // 16777215
        {{0x51, 0x07, 0xA1, 0x20}, 500000},
    };
    for (const Tempo& t : tempos) {
        // The limits must hold for a tempo in an ordinary track as well as in the conductor, so
        // each value goes into both blocks.
        for (auto [trk, blk] : {std::pair{s.track, s.block}, std::pair{s.cond, s.condBlock}}) {
            // A fresh copy for each insertion, so the comparison with t.data below shows whether
            // the clamping wrote into the caller's bytes.
            std::vector<std::uint8_t> data = t.data;
            const qv::Position pos = doc.InsertEvent(trk, blk, HostSongBuilder::MetaRecord(100, data), 0, 0);
            ASSERT_NE(pos, nullptr);
            const CBlock* b = doc.GetTrackList().GetAt(trk)->GetBlockList().GetAt(blk);
            EXPECT_EQ(GetTempoValue(b->GetEventList().GetAt(pos)->GetRecord()), t.stored);
            EXPECT_EQ(data, t.data);  // the caller's record is not touched
        }
    }

    // A note past the block end moves the end to the note's end.
    log.notices.clear();
    // The note starts at 1000 and lasts 500, so the block end moves from 960 to 1500. Its start
    // alone would give only 1000.
    ASSERT_NE(doc.InsertEvent(s.track, s.block, HostSongBuilder::ShortRecord(kSongNoteOn, 1000, 0, 60, 100, 64, 0, 500),
                              0, 0),
              nullptr);
    EXPECT_EQ(s.blk->GetInfo().end, 1500);
    EXPECT_EQ(log.Last().level, 2u);
    EXPECT_EQ(log.Last().flags, 0x10020u);

    // Locked tempos are refused.
    doc.Settings().tempoLock = 1;
    std::vector<std::uint8_t> data{0x51, 0x07, 0xA1, 0x20};
    EXPECT_EQ(doc.InsertEvent(s.track, s.block, HostSongBuilder::MetaRecord(0, data), 0, 0), nullptr);
    // The null result does not say why the insertion failed; the reason is a bit in the change
    // flags. It has to be read here because EndUndoGroup sets the flags back to 0.
    EXPECT_EQ(doc.GetChangeFlags() & kRefusedTempoLock, kRefusedTempoLock);
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetChangeFlags(), 0u);
    // Nine insertions, and each block end they grew as a step of its own.
    const CUndo* group = doc.GetUndoGroup(0);
    // The nine are two controllers, six tempos (three values in two blocks) and one note; the
    // refused tempo leaves no step. One end step comes from the note reaching 1500, the other from
    // the conductor block, since times 0 and 100 already fit in the track's block of 0..960.
    int ends = 0;
    for (int i = 0; i < group->GetCount(); ++i) ends += group->GetAt(i)->Record().type == kUndoBlockEnd;
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(group->GetCount(), 9 + ends);
}

TEST(CQuorvelDocEvents, ReferenceBlocksAndTheTimeZeroConductorEventsRefuseChanges)
{
    OneTrack s;
    CQuorvelDoc& doc = s.Doc();
    CSongEvent* note = s.song.Note(s.blk, 0, 0, 60, 480);
    CTrack* other = s.song.AddTrack(1);
    // The reference block shows the events of s.blk but keeps an event list of its own, which must
    // stay empty.
    CBlock* ref = s.song.AddReference(other, 0, 960, s.trk, s.blk);
    const qv::Position otherPos = s.song.PosOf(other);
    const qv::Position refPos = HostSongBuilder::PosOf(other, ref);
    const qv::Position tempoPos = s.song.CondBlock()->GetEventList().GetTailPosition();
    const qv::Position meterPos = s.song.CondBlock()->GetEventList().GetHeadPosition();
    ASSERT_TRUE(doc.BeginUndoGroup("refused"));

    EXPECT_EQ(doc.InsertEvent(otherPos, refPos, HostSongBuilder::ShortRecord(kSongControl, 0, 0, 7, 1), 0, 0), nullptr);
    // Compared for equality, not masked, because the refused insertion is the first edit in the
    // group and no other bit may be set.
    EXPECT_EQ(doc.GetChangeFlags(), kRefusedReference);
    EXPECT_TRUE(ref->GetEventList().IsEmpty());
    // Reading through the reference gives the referenced block's events.
    EXPECT_EQ(doc.GetEventCount(otherPos, refPos), 1);
    // The position handed out belongs to the referenced block's list, not to the reference block's
    // own empty one.
    EXPECT_EQ(doc.GetFirstEventPosition(otherPos, refPos), HostSongBuilder::PosOf(s.blk, note));

    // The call returns 1 although the event stays, so the return value does not prove a removal.
    // The refusal shows in the flags and in the position still being live.
    EXPECT_EQ(doc.RemoveEvent(s.cond, s.condBlock, tempoPos, 0), 1);
    EXPECT_TRUE(s.song.CondBlock()->GetEventList().IsLive(tempoPos));
    EXPECT_EQ(doc.GetChangeFlags() & kRefusedTimeZero, kRefusedTimeZero);

    SongEventRecord moved = s.song.CondBlock()->GetEventList().GetAt(meterPos)->GetRecord();
    // Moving the opening signature away from time 0 would leave the song's start without a meter,
    // so the replacement is refused just as a removal is.
    moved.time = 960;
    EXPECT_EQ(doc.ReplaceEvent(s.cond, s.condBlock, meterPos, moved, 0), nullptr);
    EXPECT_EQ(s.song.CondBlock()->GetEventList().GetAt(meterPos)->GetTime(), 0);
    // The refused insertion, removal and move must not leave steps behind, or an undo would try to
    // take back changes that never happened.
    EXPECT_EQ(doc.GetUndoGroup(0)->GetCount(), 0);

    // With 1 as the last argument the same removal goes through, even at time 0. The event leaves
    // the list but turns up among the kept events, and the tempo change is flagged.
    ASSERT_EQ(doc.RemoveEvent(s.cond, s.condBlock, tempoPos, 1), 1);
    EXPECT_FALSE(s.song.CondBlock()->GetEventList().IsLive(tempoPos));
    EXPECT_EQ(doc.GetKeptEvents().GetCount(), 1);
    EXPECT_EQ(doc.GetChangeFlags() & kChangedTempo, kChangedTempo);
    doc.EndUndoGroup();
    EXPECT_EQ(doc.GetChangeFlags(), 0u);
}

TEST(CQuorvelDocEvents, ReplacedEventKeepsItsPositionUnlessItsTimeChanges)
{
    OneTrack s;
    CQuorvelDoc& doc = s.Doc();
    CSongEvent* note = s.song.Note(s.blk, 100, 0, 60, 200);
    s.song.Note(s.blk, 300, 0, 62, 200);
    const qv::Position pos = HostSongBuilder::PosOf(s.blk, note);
    // Selected beforehand so that the selection can be followed through the move, the undo and the
    // redo.
    s.song.Select(s.trk, s.blk, note);
    NoticeRecorder log(doc);
    ASSERT_TRUE(doc.BeginUndoGroup("velocity"));
    SongEventRecord rec = note->GetRecord();
    rec.data2 = 30;
    // The time is unchanged, so the event is rewritten where it stands and the position passed in
    // is returned.
    EXPECT_EQ(doc.ReplaceEvent(s.track, s.block, pos, rec, 0), pos);
    EXPECT_EQ(note->GetRecord().data2, 30);
    EXPECT_EQ(log.Last().flags, 0x210000u);
    doc.EndUndoGroup();

    ASSERT_TRUE(doc.BeginUndoGroup("time"));
    rec.time = 500;
    // Changed together with the time, to show that a move carries the other fields too and that
    // undo restores them, here to -1.
    rec.ext1 = 7;
    // Going from 100 to 500 takes the event past the one at 300, so it is unlinked and put in
    // again. The event object survives, but its old position is dead, and callers must go on with
    // the returned one.
    const qv::Position moved = doc.ReplaceEvent(s.track, s.block, pos, rec, 1);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, pos);
    EXPECT_FALSE(s.blk->GetEventList().IsLive(pos));
    EXPECT_EQ(s.blk->GetEventList().GetTailPosition(), moved);
    EXPECT_EQ(s.blk->GetEventList().GetAt(moved), note);  // the same event object
    EXPECT_EQ(log.Last().flags, 0x210012u);
    EXPECT_EQ(log.Last().newEvent, moved);
    EXPECT_TRUE(doc.IsEventSelected(moved));
    EXPECT_FALSE(doc.IsEventSelected(pos));
    EXPECT_EQ(s.blk->GetInfo().end, 960);  // 500 + 200 fits
    doc.EndUndoGroup();

    ASSERT_TRUE(doc.Undo());
    // Looked up again instead of reusing pos, which died with the move. At time 100 the event is
    // once more ahead of the one at 300, so it is the head.
    const qv::Position back = s.blk->GetEventList().GetHeadPosition();
    EXPECT_EQ(s.blk->GetEventList().GetAt(back), note);
    EXPECT_EQ(note->GetTime(), 100);
    EXPECT_EQ(note->GetRecord().ext1, -1);
    EXPECT_TRUE(doc.IsEventSelected(back));
    // The second undo takes back the earlier group, bringing data2 from 30 to its first value of
    // 100. The two redos then replay the groups in their first order, in place and then the move.
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(note->GetRecord().data2, 100);
    ASSERT_TRUE(doc.Redo());
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(note->GetTime(), 500);
    EXPECT_EQ(note->GetRecord().data2, 30);
    EXPECT_EQ(s.blk->GetEventList().GetTail(), note);

    // A record read from the event itself points into the data that the change replaces.
    CSongEvent* text = s.song.Meta(s.blk, 50, 0x01, {'a', 'b', 'c'});
    SongEventRecord own;
    ASSERT_EQ(doc.GetEventRecord(s.track, s.block, HostSongBuilder::PosOf(s.blk, text), own, 0), 1);
    own.time = 700;
    ASSERT_TRUE(doc.BeginUndoGroup("text"));
    // The record's data pointer leads into the very event being replaced, so the new copy must be
    // made before the old bytes are released. The byte comparison below would fail otherwise.
    ASSERT_NE(doc.ReplaceEvent(s.track, s.block, HostSongBuilder::PosOf(s.blk, text), own, 0), nullptr);
    doc.EndUndoGroup();
    EXPECT_EQ(text->GetTime(), 700);
    EXPECT_EQ(EventDataBytes(text), (std::vector<std::uint8_t>{0x01, 'a', 'b', 'c'}));
}

// A replacement whose data cannot be copied (here a system exclusive stating bytes it does not
// hold, refused as a failed allocation is) changes nothing: the event keeps its bytes and its
// place among the events of its time, and the history records nothing.
TEST(CQuorvelDocEvents, AReplacementWhoseDataCannotBeCopiedChangesNothing)
{
    struct Row {
        const char* what;
        std::int32_t time;
    };
    // One row for each route a replacement can take: same time, moved behind the note at 300, and
    // moved ahead of everything.
    const Row rows[] = {{"in place", 100}, {"to a later time", 500}, {"to an earlier time", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OneTrack s;
        CQuorvelDoc& doc = s.Doc();
        // Two events share time 100 on purpose. If a failed replacement took the first one out and
        // put it back, it would land behind the second, and the order check would show it.
        CSongEvent* first = s.song.Data(s.blk, kSongSysex, 100, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
        CSongEvent* second = s.song.Data(s.blk, kSongSysex, 100, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
        CSongEvent* note = s.song.Note(s.blk, 300, 0, 60, 200);
        const qv::Position pos = HostSongBuilder::PosOf(s.blk, first);
        ASSERT_TRUE(doc.BeginUndoGroup("replace"));
        SongEventRecord rec = first->GetRecord();
        rec.time = row.time;
        // Five bytes are stated with no data behind them, which makes the copy fail.
        rec.data = nullptr;
        rec.dataLength = 5;
        EXPECT_EQ(doc.ReplaceEvent(s.track, s.block, pos, rec, 0), nullptr);
        doc.EndUndoGroup();

        EXPECT_TRUE(s.blk->GetEventList().IsLive(pos));
        std::vector<const CSongEvent*> order;
        for (const CSongEvent* ev : s.blk->GetEventList()) order.push_back(ev);
        EXPECT_EQ(order, (std::vector<const CSongEvent*>{first, second, note}));
        EXPECT_EQ(first->GetTime(), 100);
        EXPECT_EQ(EventDataBytes(first), (std::vector<std::uint8_t>{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
        // A group that recorded nothing is dropped when it closes, so there is no empty entry to
        // undo.
        EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    }
}

TEST(CQuorvelDocEvents, ClosingAGroupPutsTimeSignaturesOnBarLinesAndDropsDuplicateTempos)
{
    struct Sig {
        std::int32_t time;
        std::uint8_t numerator, exponent;
    };
    struct Case {
        const char* what;
        std::vector<Sig> inserted;
        std::vector<std::int32_t> times;  // of the time signatures afterwards
        bool onBarLine = true;            // where the meter map puts the last one
    };
    // At 960 ticks to the quarter, a 4/4 bar is 3840 ticks, with bars at 0, 3840 and 7680. Tick
    // 9000 lies in bar 3 and goes back to 7680, and 5000 goes back to 3840. Tick 1000 would go
    // back to 0, where the opening signature stands, so it goes forward to 3840. With exponent 12
    // a beat is 3840 / 4096 ticks, which rounds down to 0, so there is no bar length to align with
    // and the event stays.
    const Case cases[] = {
        {"3/4 off the bar line moves back to bar 3", {{9000, 3, 2}}, {0, 7680}},
        {"3/4 at 5000 moves to bar 2", {{5000, 3, 2}}, {0, 3840}},
        {"3/4 inside bar 1 moves on to bar 2", {{1000, 3, 2}}, {0, 3840}},
        {"a signature with zero lengths stays", {{1000, 4, 12}}, {0, 1000}, false},
        {"of two at one tick the later stays", {{7680, 3, 2}, {7680, 6, 3}}, {0, 7680}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQuorvelDoc doc;
        doc.EmptyDocument();
        const qv::Position cond = doc.GetTrackList().GetHeadPosition();
        const qv::Position condBlock = doc.GetTrackList().GetHead()->GetBlockList().GetHeadPosition();
        ASSERT_TRUE(doc.BeginUndoGroup("meters"));
        for (const Sig& sig : c.inserted) {
            std::vector<std::uint8_t> data{0x58, sig.numerator, sig.exponent, 0x18, 0x08};
            ASSERT_NE(doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(sig.time, data), 0, 0), nullptr);
        }
        doc.EndUndoGroup();
        const CBlock* conductor = doc.GetConductorBlock();
        EXPECT_EQ(TimesOf(conductor, IsMeterEvent), c.times);
        // Times alone cannot tell which of two signatures at one tick survived. Byte 1, after the
        // type byte, is the numerator, and 6 marks the one inserted later.
        if (c.inserted.size() == 2) {
            EXPECT_EQ(EventDataBytes(conductor->GetEventList().GetTail())[1], 6);
        }
        MeasureBeatTick mbt;
        doc.GetMeterMap().TickToMeasure(c.times.back(), mbt);
        // Beats count from 1 and ticks from 0, so a bar line reads as beat 1, tick 0. This also
        // shows that the meter map was brought up to date when the group closed.
        EXPECT_EQ(mbt.beat == 1 && mbt.tick == 0, c.onBarLine);

        // Undo takes the insertions and the clean-up back together.
        ASSERT_TRUE(doc.Undo());
        EXPECT_EQ(TimesOf(conductor, IsMeterEvent), std::vector<std::int32_t>{0});
    }

    CQuorvelDoc doc;
    doc.EmptyDocument();
    const qv::Position cond = doc.GetTrackList().GetHeadPosition();
    const qv::Position condBlock = doc.GetTrackList().GetHead()->GetBlockList().GetHeadPosition();
    ASSERT_TRUE(doc.BeginUndoGroup("tempos"));
    // These are 1000000 and 250000 microseconds per quarter note. Together with the tempo an
    // emptied document starts with, three events compete for tick 0, and the one inserted last
    // stays.
    std::vector<std::uint8_t> slow{0x51, 0x0F, 0x42, 0x40};
    std::vector<std::uint8_t> fast{0x51, 0x03, 0xD0, 0x90};
    ASSERT_NE(doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(0, slow), 0, 0), nullptr);
    ASSERT_NE(doc.InsertEvent(cond, condBlock, HostSongBuilder::MetaRecord(0, fast), 0, 0), nullptr);
    doc.EndUndoGroup();
    const CBlock* conductor = doc.GetConductorBlock();
    EXPECT_EQ(TimesOf(conductor, IsTempoEvent), std::vector<std::int32_t>{0});
    EXPECT_EQ(GetTempoValue(conductor->GetEventList().GetTail()->GetRecord()), 250000u);
    // Real time counts in units of 100 nanoseconds: 960 ticks are one quarter note, and 250000
    // microseconds make 2500000 units. After the undo the opening 500000 gives 5000000 again.
    EXPECT_EQ(doc.TickToRealTime(960), 2500000);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(TimesOf(conductor, IsTempoEvent), std::vector<std::int32_t>{0});
    EXPECT_EQ(doc.TickToRealTime(960), 5000000);
}

TEST(CQuorvelDocEvents, FinishLoadTakesOverTheReadTracks)
{
    CQuorvelDoc doc;
    doc.EmptyDocument();
    std::vector<std::unique_ptr<CTrack>> none;
    // An empty list makes the load fail with 0, and the document is left without any track, not
    // even the conductor it had before.
    EXPECT_EQ(doc.FinishLoad(none), 0);
    EXPECT_EQ(doc.GetTrackCount(), 0);

    // Tracks as a reader builds them: no owner document, reference places still numbers.
    HostSongBuilder donor;  // only to make records and events
    std::vector<std::unique_ptr<CTrack>> read;
    for (int i = 0; i < 3; ++i) read.push_back(std::make_unique<CTrack>());
    auto addBlock = [](CTrack& trk, const BlockInfo& info) {
        std::unique_ptr<CBlock> blk;
        trk.NewBlock(blk);
        blk->SetInfo(info, 1);
        // The raw pointer is taken before the unique_ptr is passed to AddBlock, because the block
        // is still needed for checks once the track holds it.
        CBlock* raw = blk.get();
        trk.AddBlock(blk);
        return raw;
    };
    CBlock* conductor = addBlock(*read[0], BlockInfo{});
    // Three tempos at tick 0, as a file might hold them. Loading must drop duplicates without an
    // undo group, leaving the last, 400000.
    for (std::uint32_t tempo : {600000u, 500000u, 400000u}) {
        std::vector<std::uint8_t> data(4);
        SetTempoData(tempo, data.data());
        donor.Event(conductor, HostSongBuilder::MetaRecord(0, data));
    }
    BlockInfo plain;
    plain.end = 960;
    addBlock(*read[1], plain);
    CBlock* second = addBlock(*read[1], [] { BlockInfo i; i.start = 960; i.end = 1920; return i; }());
    std::vector<std::uint8_t> refBytes;
    {
        // A stored reference block naming track 1, block 1.
        qv::Archive ar(qv::Archive::Store, refBytes);
        // These values must follow the order in which CBlock::Serialize reads them; one too many
        // or too few would shift all that come after. Track and block numbers count from 0, so 1
        // and 1 name the block called second.
        ar << std::int32_t{4} << std::int32_t{0} << std::int32_t{960} << std::int32_t{0} << std::int32_t{1}
           << std::int32_t{1} << qv::ByteString("ref") << std::uint32_t{0} << std::uint32_t{0};
    }
    auto ref = std::make_unique<CBlock>();
    {
        qv::Archive ar(qv::Archive::Load, refBytes);
        ref->Serialize(ar);
    }
    CBlock* refRaw = ref.get();
    read[2]->AddBlock(ref);
    CTrack* firstRead = read[0].get();

    // Gives the document a history from before the load, so that the empty history expected
    // afterwards means something.
    ASSERT_TRUE(doc.BeginUndoGroup("before the load"));
    ASSERT_NE(doc.InsertNewTrack(TrackInfo{}, 0), nullptr);
    doc.EndUndoGroup();
    doc.SelectBlock(doc.GetTrackList().GetTailPosition(), nullptr);

    // The load takes the track objects themselves, not copies: the vector ends up empty and the
    // head is the very track that was read first.
    ASSERT_EQ(doc.FinishLoad(read), 1);
    EXPECT_TRUE(read.empty());
    ASSERT_EQ(doc.GetTrackCount(), 3);
    EXPECT_EQ(doc.GetTrackList().GetHead(), firstRead);
    EXPECT_EQ(doc.GetUndoGroupCount(), 0);
    EXPECT_TRUE(doc.GetBlockSelection().empty());
    int index = 0;
    for (const CTrack* trk : doc.GetTrackList()) {
        EXPECT_EQ(trk->GetDocument(), &doc);
        // Track indexes are numbered anew from 0 in list order, and each track and block now names
        // this document as its owner.
        EXPECT_EQ(trk->GetInfo().index, index++);
        for (const CBlock* blk : trk->GetBlockList()) EXPECT_EQ(blk->GetDocument(), &doc);
    }
    ASSERT_EQ(conductor->GetEventList().GetCount(), 1);
    EXPECT_EQ(GetTempoValue(conductor->GetEventList().GetHead()->GetRecord()), 400000u);
    EXPECT_EQ(doc.TickToRealTime(960), 4000000);
    const qv::Position track1 = doc.GetTrackList().FindIndex(1);
    // The stored numbers have become list positions. That can only be done once the tracks are in
    // the document, since a reference may name a track other than its own.
    EXPECT_EQ(refRaw->GetInfo().refTrack, track1);
    EXPECT_EQ(refRaw->GetInfo().refBlock, HostSongBuilder::PosOf(doc.GetTrackList().GetAt(track1), second));
    EXPECT_EQ(doc.IsBlockReferenced(track1, refRaw->GetInfo().refBlock), 1);
}

TEST(CQuorvelDocEvents, NavigationResolvesReferenceBlocksAndChecksPositions)
{
    OneTrack s;
    CQuorvelDoc& doc = s.Doc();
    s.song.Note(s.blk, 10, 0, 60, 100);
    CSongEvent* second = s.song.Note(s.blk, 20, 0, 62, 100);
    CTrack* other = s.song.AddTrack(1);
    CBlock* ref = s.song.AddReference(other, 3840, 4800, s.trk, s.blk);
    const qv::Position otherPos = s.song.PosOf(other);
    const qv::Position refPos = HostSongBuilder::PosOf(other, ref);
    const qv::Position secondPos = HostSongBuilder::PosOf(s.blk, second);

    SongEventRecord rec;
    // The event position belongs to s.blk, yet it is valid through the reference. With 1 as the
    // last argument the start of the block asked for is added: 3840 + 20 = 3860.
    ASSERT_EQ(doc.GetEventRecord(otherPos, refPos, secondPos, rec, 1), 1);
    EXPECT_EQ(rec.time, 3860);  // the reference block's own start
    ASSERT_EQ(doc.GetEventRecord(s.track, s.block, secondPos, rec, 0), 1);
    EXPECT_EQ(rec.time, 20);
    int index = -1;
    ASSERT_EQ(doc.GetEventIndex(otherPos, refPos, secondPos, index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(doc.FindEventByIndex(otherPos, refPos, 1), secondPos);
    // Each call reads the event at walk and then advances it. It becomes null after the last
    // event, which ends the loop.
    qv::Position walk = doc.GetFirstEventPosition(s.track, s.block);
    int count = 0;
    while (walk && doc.GetNextEventRecord(s.track, s.block, walk, rec, 0)) ++count;
    EXPECT_EQ(count, 2);

    BlockInfo info;
    qv::Position blockWalk = doc.GetFirstBlockPosition(otherPos);
    ASSERT_EQ(doc.GetNextBlockInfo(otherPos, blockWalk, info), 1);
    EXPECT_EQ(info.type, 4);
    EXPECT_EQ(blockWalk, nullptr);
    ASSERT_EQ(doc.GetBlockIndex(s.track, s.block, index), 1);
    EXPECT_EQ(index, 0);

    // Positions of another list, or none, find nothing.
    EXPECT_EQ(doc.GetEventRecord(otherPos, s.block, secondPos, rec, 0), 0);
    EXPECT_EQ(doc.GetBlockInfo(s.track, refPos, info), 0);
    EXPECT_EQ(doc.GetEventCount(nullptr, s.block), 0);
    EXPECT_EQ(doc.FindBlockByIndex(s.track, -1), nullptr);
    // The track has one block, so 0 is its only valid index; both -1 and 1 lie just outside the
    // range.
    EXPECT_EQ(doc.FindBlockByIndex(s.track, 1), nullptr);
}

TEST(CQuorvelDocEvents, AnInsertedTextItemStandsAtItsRecordsTime)
{
    HostSongBuilder song;
    CTrack* trk = song.AddTrack(0);
    CBlock* blk = song.AddBlock(trk, 0, 1920);
    CSongEvent* model = song.TextItem(blk, 0, L"take", 0, 10000000);
    SongEventRecord rec = model->GetRecord();
    // The record is copied from an item at time 0, so an insertion that took the time from the
    // item's data instead of this field would stand at 0.
    rec.time = 500;
    CQuorvelDoc& doc = song.Doc();
    ASSERT_TRUE(doc.BeginUndoGroup("text"));
    const qv::Position pos = doc.InsertEvent(song.PosOf(trk), HostSongBuilder::PosOf(trk, blk), rec, 0, 0);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(blk->GetEventList().GetAt(pos)->GetTime(), 500);
    EXPECT_STREQ(blk->GetEventList().GetAt(pos)->GetText(), L"take");
    doc.EndUndoGroup();
}

// A walk by kind over a block known to hold none of the kinds ends at once; through every way the
// block's events change (insertion, a change of kind in place and its undo, removal, emptying) the
// document still finds what a plain walk finds, forward and backward from either end.
TEST(CQuorvelDocEvents, WalksByKindFindWhatAPlainWalkFindsThroughEveryChange)
{
    OneTrack s;
    CQuorvelDoc& doc = s.Doc();
    s.song.Note(s.blk, 10, 0, 60, 100);
    s.song.Cc(s.blk, 20, 0, 7, 100);
    s.song.Note(s.blk, 30, 0, 62, 100);
    const auto& events = s.blk->GetEventList();
    auto check = [&](const char* step) {
        // Kinds are bits, so one walk can look for several. The last mask mixes a kind that is
        // present with one that may be missing, and the missing one must not end the walk early.
        for (const std::uint32_t kinds : {std::uint32_t{kSongSysex}, std::uint32_t{kSongControl},
                                          std::uint32_t{kSongNoteOn | kSongSysex}}) {
            for (const bool backwards : {false, true}) {
                // The expected answer comes from a plain walk over the links. It includes the
                // starting event, so SeekEvent must test that one too.
                const CSongEvent* expected = nullptr;
                for (qv::Position p = backwards ? events.GetTailPosition() : events.GetHeadPosition(); p && !expected;
                     p = backwards ? p->prev : p->next)
                    if (events.GetAt(p)->GetKind() & kinds) expected = events.GetAt(p);
                qv::Position event = backwards ? events.GetTailPosition() : events.GetHeadPosition();
                qv::Position at = nullptr;
                const CSongEvent* found = nullptr;
                // SeekEvent returns true even when nothing matches; that case shows as a null
                // found and a null event. A failing ASSERT here leaves only this lambda, and the
                // test goes on with its next step.
                ASSERT_TRUE(doc.SeekEvent(s.track, s.block, event, at, found, kinds, nullptr, backwards)) << step;
                EXPECT_EQ(found, expected) << step << " kinds " << kinds << " backwards " << backwards;
                if (!found) {
                    EXPECT_EQ(event, nullptr) << step;
                }
            }
        }
    };
    check("notes and a controller");
    EXPECT_TRUE(s.blk->LacksEventKinds(kSongSysex));  // known from the start and kept by insertions

    std::uint8_t bytes[] = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    SongEventRecord sysex{};
    sysex.kind = kSongSysex;
    sysex.time = 20;
    sysex.data = bytes;
    sysex.dataLength = sizeof bytes;
    // The controller becomes a system exclusive in place, and back by undo.
    const qv::Position ccPos = events.GetHeadPosition()->next;
    ASSERT_TRUE(doc.BeginUndoGroup("change"));
    ASSERT_EQ(doc.ReplaceEvent(s.track, s.block, ccPos, sysex, 0), ccPos);
    doc.EndUndoGroup();
    check("a controller changed into a system exclusive in place");
    ASSERT_TRUE(doc.Undo());
    check("undone");

    ASSERT_TRUE(doc.BeginUndoGroup("insert"));
    // Time 25 places it between the events at 20 and 30, so walks from both ends have to pass
    // other events to reach it.
    sysex.time = 25;
    const qv::Position sysexPos = doc.InsertEvent(s.track, s.block, sysex, 0, 0);
    ASSERT_NE(sysexPos, nullptr);
    check("a system exclusive inserted");
    ASSERT_EQ(doc.RemoveEvent(s.track, s.block, sysexPos, 0), 1);
    check("and removed");
    doc.EndUndoGroup();

    s.blk->DeleteAllEvents();
    s.song.Note(s.blk, 40, 0, 64, 100);
    check("emptied and refilled");
    // Emptying makes both kinds known to be missing again, and the single note added since does
    // not change that.
    EXPECT_TRUE(s.blk->LacksEventKinds(kSongSysex | kSongControl));
}
