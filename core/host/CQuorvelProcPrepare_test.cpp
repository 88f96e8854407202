/*
 * Checks the preparation of a run on two kinds of song: bytes read into a real document, and songs
 * built event by event behind a served host facade. Some tests run the whole preparation and
 * inspect the working model, the error text or the rewritten song; others call the selection scan
 * alone and look at what it collected. Song times are in host ticks, 960 to a beat in these songs,
 * while the working model counts 480, so a built event at 480 appears at 240. The editor bridge is
 * global state, so the driver is taken off it before it goes out of scope.
 */
#include "host/CQuorvelProc.h"

#include "base/Texts.h"
#include "edit/CPgBsel.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "engine/CArticTransMgr.h"
#include "expr/CArticExp.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "testing/ServedHostSong.h"
#include "testing/SmfBytes.h"
#include "work/CArticPos.h"
#include "work/CArticPref.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using qvtest::Bytes;
using qvtest::HostSongBuilder;
using qvtest::ServedHostSong;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

namespace {

// A driver attached to a document as the library attaches it, with the request's target voice.
void Attach(CQuorvelProc& proc, CKPXManager* facade)
{
    // Comes first because it creates the front, to which SetManager then hands the host services
    // that ResetPortName reads.
    proc.PresetPreference();
    proc.SetManager(facade);
    proc.ResetPortName();
    CQVConvPrm& prm = proc.GetConvPrm();
    prm.m_bankMsb = 104;
    prm.m_bankLsb = 3;
    prm.m_program = 25;
    prm.m_resolution = 240;
}

// The run's first steps: the request, its resolution, the preparation.
int Prepare(CQuorvelProc& proc)
{
    // TakeConvPrm resets the resolution to 480, so the request's own value can only be set after
    // it.
    proc.TakeConvPrm();
    proc.SetResolution(proc.GetConvPrm().m_resolution);
    return proc.Prepare();
}

// A song read from bytes into a document whose channel ch's blocks are selected.
struct ReadRun {
    // The blocks are selected once the song is in the document, and the driver is attached last,
    // on that document's services.
    ReadRun(const Bytes& smf, int ch)
    {
        EXPECT_TRUE(GetQuorvelApp().InitInstance());
        doc = CQuorvelDoc::Create();
        data = std::make_unique<CDataManager>(doc.get());
        SongFileHeader header;
        EXPECT_EQ(data->ReadSong(smf.data(), smf.size(), header), 1);
        EXPECT_TRUE(doc->SelectChannelBlocks(ch));
        Attach(proc, doc->GetKPXManager());
    }
    // Runs before the members are destroyed, so the bridge drops the driver while it still exists.
    ~ReadRun() { CArticEditorUtil::SetView(nullptr); }
    CArticWrk* Wrk() { return proc.GetArticProc()->GetWrk(); }

    // The order matters: members are destroyed in reverse, so the driver goes before the document
    // whose services it uses.
    std::unique_ptr<CQuorvelDoc> doc;
    std::unique_ptr<CDataManager> data;
    CQuorvelProc proc;
};

// (status or 0xB000 + controller, engine time, first data byte) of a work track.
std::vector<std::vector<long>> WorkEvents(CArticWrk* wrk, int track)
{
    // A missing track gives an empty result, so a comparison fails instead of the test crashing.
    std::vector<std::vector<long>> out;
    CArticWrkTrk* trk = wrk->Get(track);
    for (qv::Position bp = trk ? trk->GetHeadPos() : nullptr; bp;) {
        CArticWrkBlk* blk = trk->GetNext(bp);
        for (qv::Position p = blk->GetHeadPos(); p;) {
            CArticWrkEvnt* e = blk->GetNext(p);
            const bool cc = e->GetStatus() == 0xB0;
            // Controllers get their number folded into the first value: controller 32 with value 3
            // becomes 0xB020 and 3. Other events keep their plain status and show their first data
            // byte, the key for a note.
            out.push_back({cc ? 0xB000 + e->GetPost1() : e->GetStatus(), static_cast<long>(e->GetTime()),
                           cc ? e->GetPost2() : e->GetPost1()});
        }
    }
    return out;
}

// The first track holds just the tempo and becomes the conductor, which the selection scan passes
// over; the channel's events need a track of their own.
Bytes Song(const TrackBytes& channel)
{
    return SmfBytes()
        .Header(1, 2, 480)
        .Track(TrackBytes().Tempo(0, 600000).End(0))
        .Track(channel)
        .Data();
}

// An XG bank-select MSB of part 0.
const std::vector<std::uint8_t> kPart0BankMsb{0x43, 0x10, 0x4C, 0x08, 0x00, 0x01, 0x30, 0xF7};

// The driver attached to a served song, its selection scanned; the song events of the voice
// parameters it collected.
std::vector<qv::Position> ScanParts(CQuorvelProc& proc, ServedHostSong& s)
{
    s.b.BuildMaps();
    Attach(proc, &s.facade);
    // Prepare would register these; a scan called directly needs them in place for its time
    // conversions.
    CArticEditorUtil::SetView(&proc);
    CArticEditorUtil::SetEditorMgr(proc.GetArticProc()->GetEditorMgr());
    // Zero is block mode: the callers select a block and no single events.
    EXPECT_EQ(proc.ScanSelection(), 0);
    std::vector<qv::Position> events;
    if (const CPgBsel::EvntList* list = proc.GetPgBsel()->GetPgBselList())
        for (const CPgBselEvnt* e : *list) events.push_back(e->GetEventID());
    return events;
}

} // namespace

TEST(CQuorvelProcPrepare, TheSelectedChannelBecomesAWorkModelWithItsSkeletonAndTheTargetVoice)
{
    // The two program changes differ in their place: 5 stands before the first note and is
    // replaced by the target voice, 9 stands after it and is dropped.
    ReadRun run(Song(TrackBytes()
                         .Program(0, 3, 5)
                         .NoteOn(240, 3, 60)
                         .NoteOff(480, 3, 60)
                         .Program(480, 3, 9)
                         .NoteOn(480, 3, 62)
                         .NoteOff(720, 3, 62)
                         .End(720)),
                3);
    ASSERT_EQ(Prepare(run.proc), 0) << run.proc.GetErrorText();
    EXPECT_EQ(run.proc.GetErrorText(), "");
    EXPECT_EQ(run.proc.GetNotPrepared(), 0);
    EXPECT_EQ(run.proc.GetConvPending(), 0);
    EXPECT_EQ(run.proc.GetProcMode(), 2);
    // Shows that the request's 240 has replaced the 480 set by TakeConvPrm.
    EXPECT_EQ(run.proc.GetResolution(), 240);
    EXPECT_EQ(run.proc.GetArticProc()->GetSelMode(), 0);

    CArticWrk* wrk = run.Wrk();
    ASSERT_NE(wrk, nullptr);
    // The model puts a track of its own before the channel's track, so the channel is found at
    // index 1.
    ASSERT_EQ(wrk->GetCount(), 2);
    EXPECT_EQ(wrk->Get(0)->GetCh(), 0xFFFFFFFEu);
    EXPECT_EQ(wrk->Get(0)->GetPort(), 0xFFFFFFFFu);
    EXPECT_EQ(WorkEvents(wrk, 0), (std::vector<std::vector<long>>{{0xFF, 0, 0}}));
    EXPECT_EQ(wrk->Get(1)->GetCh(), 3u);
    // Voice set-up before the first note (the song's program 5 becomes the target's), the notes;
    // the program change after the first note and the note-offs are gone.
    EXPECT_EQ(WorkEvents(wrk, 1), (std::vector<std::vector<long>>{{0xB000, -30, 104},
                                                                  {0xB020, -20, 3},
                                                                  {0xC0, 0, 25},
                                                                  {0x90, 240, 60},
                                                                  {0x90, 480, 62}}));
    CArticExp* exp = run.proc.GetArticProc()->GetExp();
    ASSERT_NE(exp, nullptr);
    // The skeleton has one expression track for each of the two working tracks.
    EXPECT_EQ(exp->GetCount(), 2);
}

TEST(CQuorvelProcPrepare, SelectionsThatCannotBeConvertedFailWithAText)
{
    // A selected block with controllers only.
    {
        // The single controller is read, but no note is seen by the end of the selected block, so
        // the scan returns -3.
        ReadRun run(Song(TrackBytes().Control(0, 3, 7, 100).End(480)), 3);
        EXPECT_EQ(Prepare(run.proc), 1);
        EXPECT_EQ(run.proc.GetErrorText(), qv::txt::kProcBlockWithoutNotes);
    }
    // Nothing selected.
    {
        ReadRun run(Song(TrackBytes().NoteOn(0, 3, 60).NoteOff(480, 3, 60).End(480)), 3);
        // The fixture has selected the channel's blocks; undoing that leaves neither blocks nor
        // events, and the scan returns -1.
        run.doc->ClearBlockSelection();
        EXPECT_EQ(Prepare(run.proc), 1);
        EXPECT_EQ(run.proc.GetErrorText(), qv::txt::kProcNothingSelected);
    }
    // A track without a fixed channel whose selected block holds notes on thirteen channels.
    ServedHostSong s;
    // The channel -1 marks a track without a fixed channel, so the notes' own channels count.
    CTrack* t = s.AddTrack(11, -1);
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    for (std::uint32_t ch = 0; ch < 13; ++ch) s.b.Note(blk, static_cast<std::int32_t>(ch * 10), ch, 60, 480);
    s.b.Select(t, blk);
    s.b.BuildMaps();
    CQuorvelProc proc;
    Attach(proc, &s.facade);
    // The scan accepts this selection, one track whose block has notes. The refusal comes from a
    // later step, so the test asks for some text and not for a particular one.
    EXPECT_EQ(Prepare(proc), 1);
    EXPECT_FALSE(proc.GetErrorText().empty());
    CArticEditorUtil::SetView(nullptr);
}

TEST(CQuorvelProcPrepare, OnlyAnOffCentreBendInASelectedBlockMarksThePitchBend)
{
    const struct {
        std::uint16_t value;
        bool selected;
        int expected;
    } cases[] = {{8193, true, 1}, {8192, true, 0}, {8193, false, 0}};
    for (const auto& c : cases) {
        // Song and driver are new for each case, because the scan sets the pitch bend mark but
        // does not take it back.
        ServedHostSong s;
        CTrack* t = s.AddTrack(11, 0);
        CBlock* sel = s.b.AddBlock(t, 0, 960);
        // Without a note in the selected block the scan would return -3 and not the expected 0.
        s.b.Note(sel, 0, 0, 60, 480);
        CBlock* other = s.b.AddBlock(t, 960, 1920);
        s.b.Note(other, 0, 0, 60, 480);
        // Splits the value into the 7-bit halves the scan joins again: 8193 gives 1 and 64, 8192
        // gives 0 and 64.
        s.b.Short(c.selected ? sel : other, 0x800, 10, 0, c.value & 0x7F, static_cast<std::uint8_t>(c.value >> 7));
        s.b.Select(t, sel);
        CQuorvelProc proc;
        Attach(proc, &s.facade);
        CArticEditorUtil::SetView(&proc);
        CArticEditorUtil::SetEditorMgr(proc.GetArticProc()->GetEditorMgr());
        EXPECT_EQ(proc.ScanSelection(), 0);
        EXPECT_EQ(proc.GetPbInUse(), c.expected) << c.value << c.selected;
        EXPECT_EQ(proc.GetConvPrm().m_pbCtrl, c.expected) << c.value << c.selected;
        CArticEditorUtil::SetView(nullptr);
    }
}

TEST(CQuorvelProcPrepare, PartParametersAreCollectedFromTheSelectedChannelOnlyAndLeaveTheSong)
{
    ServedHostSong s;
    // Track order is the point here: this track is walked while the channel mask is still empty,
    // so its unselected block gets no walk for part messages.
    CTrack* before = s.AddTrack(12, 5);
    CBlock* bb = s.b.AddBlock(before, 0, 960);
    s.b.Data(bb, 0x10000, 0, kPart0BankMsb);  // part 0, but visited before any selected block
    s.b.Note(bb, 10, 5, 60, 480);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t, 0, 960);
    CSongEvent* inside = s.b.Data(blk, 0x10000, 0, kPart0BankMsb);
    s.b.Data(blk, 0x10000, 1, {0x43, 0x10, 0x4C, 0x08, 0x10, 0x01, 0x30, 0xF7});  // part 16: no bit
    s.b.Note(blk, 20, 0, 60, 480);
    s.b.Select(t, blk);
    CQuorvelProc proc;
    // One of the three messages is left: the early one was not walked, and the one for part 16 has
    // no bit in the mask.
    ASSERT_EQ(ScanParts(proc, s), std::vector<qv::Position>{HostSongBuilder::PosOf(blk, inside)});
    // The kind is the message's parameter byte, 0x01.
    EXPECT_EQ(proc.GetPgBsel()->GetPgBselList()->GetHead()->GetKind(), 1);

    // The voice set-up removes the collected source event from the song.
    proc.GetPgBsel()->ClearPgBselList();
    // Prepare scans once more, so the message is collected again after the list was emptied.
    ASSERT_EQ(Prepare(proc), 0) << proc.GetErrorText();
    // The position lookup gives null once the event is no longer in its block.
    EXPECT_EQ(HostSongBuilder::PosOf(blk, inside), nullptr);
    EXPECT_NE(HostSongBuilder::PosOf(bb, bb->GetEventList().GetHead()), nullptr);
    // The message and the note of the unselected block are both still there.
    EXPECT_EQ(bb->GetEventList().GetCount(), 2);
    CArticEditorUtil::SetView(nullptr);
}

TEST(CQuorvelProcPrepare, PartParametersOfOtherBlocksCountOnceTheirChannelsBlockWasMet)
{
    ServedHostSong s;
    CTrack* t = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t, 0, 960);
    s.b.Note(blk, 20, 0, 60, 480);
    // The reverse of the previous test: this track follows the selected block, so bit 0 is already
    // in the mask when its block is read.
    CTrack* after = s.AddTrack(12, 5);
    CBlock* ab = s.b.AddBlock(after, 0, 960);
    CSongEvent* later = s.b.Data(ab, 0x10000, 0, kPart0BankMsb);  // part 0, after the selected block
    s.b.Note(ab, 10, 5, 60, 480);
    s.b.Select(t, blk);
    CQuorvelProc proc;
    // The message counts although its own track is on channel 5, because the part it addresses
    // decides.
    EXPECT_EQ(ScanParts(proc, s), std::vector<qv::Position>{HostSongBuilder::PosOf(ab, later)});
    CArticEditorUtil::SetView(nullptr);
}

TEST(CQuorvelProcPrepare, RoundTripThroughTheTidyUpTheWriteBackAndTheWriter)
{
    ReadRun run(Song(TrackBytes().NoteOn(240, 3, 60).NoteOff(480, 3, 60).End(480)), 3);
    ASSERT_EQ(Prepare(run.proc), 0) << run.proc.GetErrorText();
    CArticProc* front = run.proc.GetArticProc();
    CArticTransMgr trans(front->GetWrk(), run.doc->GetKPXManager(), front->GetPref());
    // The tidy-up works on the front's model, and the write-back below then carries that model
    // into the document the writer reads.
    ASSERT_EQ(trans.EditToWrk(), 0);
    // The arrays hold twelve entries, the limit passed to GetSelTrk.
    qv::Position tracks[12] = {};
    int indexes[12] = {};
    front->GetSelTrk(tracks, indexes, 12);
    ASSERT_EQ(trans.ConvToCEditorRep(tracks, nullptr, indexes), 0);

    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    ASSERT_EQ(run.data->WriteSong(buffer, length, run.proc.GetConvPrm()), 1);
    // The bytes are copied first because the writer's buffer has to be released with free.
    const Bytes written(buffer, buffer + length);
    std::free(buffer);

    // Read it back: division 960, the target voice before the note, note and tempo as they were.
    auto back = CQuorvelDoc::Create();
    CDataManager reader(back.get());
    SongFileHeader header;
    ASSERT_EQ(reader.ReadSong(written.data(), written.size(), header), 1);
    EXPECT_EQ(header.division, 960u);
    std::vector<std::vector<long>> events;  // (kind, song time, data1, data2)
    const CTrack* cond = nullptr;
    for (const CTrack* trk : back->GetTrackList()) {
        // The first track of the list is the conductor; it is kept for the tempo check and its
        // events stay out of the comparison.
        if (!cond) {
            cond = trk;
            continue;
        }
        for (const CBlock* b : trk->GetBlockList())
            for (const CSongEvent* e : b->GetEventList())
                if (e->GetKind() != 0x100000)
                    events.push_back({static_cast<long>(e->GetKind()), b->GetInfo().start + e->GetTime(),
                                      e->GetRecord().data1, e->GetRecord().data2});
    }
    ASSERT_GE(events.size(), 4u);
    // The note was at 240 with 480 ticks to a beat, which is 480 at the written division of 960.
    const std::vector<long> note{0x40, 480, 60, 100};
    // Nothing may follow the note, so the set-up events have to stand before it.
    EXPECT_EQ(events.back(), note);
    bool msb = false, lsb = false, program = false;
    for (const auto& e : events) {
        // Stops at the note, so that voice events count only when they precede it.
        if (e == note) break;
        msb |= e[0] == 0x100 && e[2] == 0 && e[3] == 104;
        lsb |= e[0] == 0x100 && e[2] == 32 && e[3] == 3;
        // The voice may come back in either of two forms: a program event with 25, or an event of
        // kind 0x8 before the note that carries the bank 104 and 3.
        program |= (e[0] == 0x200 && e[2] == 25) || (e[0] == 0x8 && e[1] < 480 && e[2] == 104 && e[3] == 3);
    }
    EXPECT_TRUE(msb && lsb && program);
    ASSERT_NE(cond, nullptr);
    const CSongEvent* tempo = cond->GetBlockList().GetHead()->GetEventList().GetHead();
    ASSERT_NE(tempo, nullptr);
    // One type byte and three bytes of tempo are read below.
    ASSERT_GE(tempo->GetDataLength(), 4u);
    EXPECT_EQ(tempo->GetData()[0], 0x51);
    // The tempo is stored with its high byte first, in microseconds per quarter note.
    EXPECT_EQ((tempo->GetData()[1] << 16) | (tempo->GetData()[2] << 8) | tempo->GetData()[3], 600000);
}

TEST(CQuorvelProcPrepare, SelectedEventsGiveTheEventModeAndTheEventsInsideTheirSpan)
{
    ServedHostSong s;
    CTrack* t = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    s.b.Note(blk, 0, 0, 60, 480);
    // In engine ticks this note runs from 240 to 480 and the other selected one from 480 to 720,
    // so the span is 240 to 720. The first note starts before it, at 0, and the last ends at 960.
    CSongEvent* a = s.b.Note(blk, 480, 0, 62, 480);
    s.b.Cc(blk, 600, 0, 11, 90);  // inside the selected span, not selected itself
    CSongEvent* b = s.b.Note(blk, 960, 0, 64, 480);
    s.b.Note(blk, 1440, 0, 65, 480);  // ends after the span
    s.b.Select(t, blk, a);
    s.b.Select(t, blk, b);
    s.b.BuildMaps();
    CQuorvelProc proc;
    Attach(proc, &s.facade);
    ASSERT_EQ(Prepare(proc), 0) << proc.GetErrorText();
    // No block is selected, so the selected events alone lead to event mode.
    EXPECT_EQ(proc.GetArticProc()->GetSelMode(), 1);
    // The two selected notes and the controller between them.
    ASSERT_EQ(proc.GetPosList()->GetCount(), 3);
    CArticWrk* wrk = proc.GetArticProc()->GetWrk();
    // The listed events lead the channel track (the track's later events follow it there).
    const auto events = WorkEvents(wrk, 1);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(std::vector<std::vector<long>>(events.begin(), events.begin() + 3),
              (std::vector<std::vector<long>>{{0x90, 240, 62}, {0xB00B, 300, 90}, {0x90, 480, 64}}));
    CArticEditorUtil::SetView(nullptr);
}

TEST(CQuorvelProcPrepare, TheSelectedBlocksTimesFromTheScanAreThoseOfAWalkOverTheBlocks)
{
    const std::vector<TrackBytes> channels = {
        // A controller first, a note reaching past the later one, a controller last.
        TrackBytes()
            .Control(0, 3, 7, 100)
            .NoteOn(240, 3, 60)
            .NoteOn(480, 3, 62)
            .NoteOff(600, 3, 62)
            .NoteOff(1920, 3, 60)
            .Control(2400, 3, 7, 90)
            .End(2400),
        // Notes only, the first at the block's start.
        TrackBytes().NoteOn(0, 3, 60).NoteOff(480, 3, 60).NoteOn(480, 3, 64).NoteOff(960, 3, 64).End(960),
    };
    for (const TrackBytes& channel : channels) {
        ReadRun run(Song(channel), 3);
        ASSERT_EQ(Prepare(run.proc), 0) << run.proc.GetErrorText();
        CArticEditorMgr* mgr = run.proc.GetArticProc()->GetEditorMgr();
        // These times come from the scan; they are copied now because the call below makes the
        // manager work them out again.
        const std::vector<std::int64_t> scanned = {mgr->GetFirstNoteOnTime(), mgr->GetFirstEventTime(),
                                                   mgr->GetLastEventTime()};
        // Walks the listed blocks in the song itself, giving an independent result to compare
        // with.
        ASSERT_EQ(mgr->SetSelectBlkPosList(run.doc->GetKPXManager(), run.proc.GetPosList()), 0);
        EXPECT_EQ(scanned, (std::vector<std::int64_t>{mgr->GetFirstNoteOnTime(), mgr->GetFirstEventTime(),
                                                      mgr->GetLastEventTime()}));
        EXPECT_LT(scanned[0], WrkTime::kMax);  // none failed
        // With equal values alone, two empty results would pass as well; this asks for a real
        // stretch of time.
        EXPECT_GT(scanned[2], scanned[0]);
    }
}
