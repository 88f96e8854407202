/*
 * Runs the conversion driver end to end on small songs built in memory and checks the written
 * bytes, the notes left in the document, the step titles and the error text. A test usually reads
 * a song into a document, attaches a driver to that document's services with a fixed request for
 * channel 3, runs it, and then writes the song out or counts its notes. The application instance
 * must be initialised before a document is made. Message titles, the message box handler and the
 * current folder are shared by the whole process, so helpers restore the last two.
 */
#include "host/CQuorvelProc.h"

#include "base/MessageSink.h"
#include "base/Texts.h"
#include "engine/CArticCore.h"
#include "engine/CArticCoreMN.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "host/CBlock.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "testing/SmfBytes.h"
#include "work/CArticErr.h"
#include "work/CArticMpLock.h"
#include "work/CKPXManager.h"
#include "work/CArticPref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using qvtest::Bytes;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

namespace {

// A format-0 song at division 480: tempo, then one note of channel 3 at tick 960.
Bytes OneNoteSong()
{
    const std::uint8_t ch = 3;
    return SmfBytes()
        .Header(0, 1, 480)
        .Track(TrackBytes().Tempo(0, 500000).NoteOn(960, ch, 64, 90).NoteOff(1200, ch, 64).End(1200))
        .Data();
}

// A document holding the song with channel ch's blocks selected.
std::unique_ptr<CQuorvelDoc> ReadDoc(const Bytes& smf, int ch)
{
    auto doc = CQuorvelDoc::Create();
    CDataManager data(doc.get());
    SongFileHeader header;
    // EXPECT rather than ASSERT, because an ASSERT can only be used in a function returning void;
    // a failed read is recorded and the document is returned anyway.
    EXPECT_EQ(data.ReadSong(smf.data(), smf.size(), header), 1);
    // Tests that pick their own blocks or events pass -1 as the channel and make the selection
    // afterwards.
    doc->SelectChannelBlocks(ch);
    return doc;
}

// Attached as the library attaches it, with channel 3's request and the given rule lines.
void Attach(CQuorvelProc& proc, CQuorvelDoc& doc, const std::vector<std::string>& rules)
{
    // The order matters: SetCoreMN builds the staged front from the services the driver holds at
    // that moment, so the manager has to be set first.
    proc.PresetPreference();
    proc.SetManager(doc.GetKPXManager());
    proc.SetCoreMN(true);
    CQVConvPrm& prm = proc.GetConvPrm();
    prm.m_ch = 3;
    prm.m_bankMsb = 104;
    prm.m_bankLsb = 3;
    prm.m_program = 25;
    prm.m_resolution = 240;
    qv::StringList* lines = prm.GetRulLineList();
    // Cleared first so that the list holds exactly the lines given; an empty argument therefore
    // produces the run without rule lines.
    lines->RemoveAll();
    for (const std::string& l : rules) lines->AddTail(l);
}

// WriteSong hands over a buffer that the caller must release with std::free, so the bytes are
// copied out before that. Null and zero at the start mean that a write which sets neither yields
// an empty result.
Bytes Write(CQuorvelDoc& doc, const CQVConvPrm& prm)
{
    CDataManager data(&doc);
    std::uint8_t* buffer = nullptr;
    std::size_t length = 0;
    EXPECT_NE(data.WriteSong(buffer, length, prm), 0);
    Bytes out(buffer, buffer + length);
    std::free(buffer);
    return out;
}

// Where the byte sequence starts in the song's bytes; npos when it is not there.
std::size_t Find(const Bytes& song, const Bytes& seq)
{
    const auto it = std::search(song.begin(), song.end(), seq.begin(), seq.end());
    return it == song.end() ? std::string::npos : static_cast<std::size_t>(it - song.begin());
}

// The list is reached through a static call and belongs to no driver, so it may also hold titles
// from before the run being tested. Callers should look at its end or search it, not compare the
// whole.
std::vector<std::string> StoredTitles()
{
    qv::StringList list;
    CArticErr::GetMsgStrList(list);
    return std::vector<std::string>(list.begin(), list.end());
}

// Collects message box texts in place of showing them and answers each with OK. The handler
// captures this object's address, so the object must stay where it is, and the destructor removes
// the handler before that address goes stale.
struct CapturedBoxes {
    CapturedBoxes()
    {
        qv::MessageSink::SetHandler([this](const qv::ByteString& text, const qv::ByteString&, unsigned) {
            shown.push_back(text);
            return qv::MessageSink::kIdOk;
        });
    }
    ~CapturedBoxes() { qv::MessageSink::SetHandler(nullptr); }
    std::vector<std::string> shown;
};

// The current folder changed for one test.
struct InFolder {
    // The old folder is stored before the switch and restored by the destructor, so even a test
    // that returns early from a failed ASSERT leaves the process where it was.
    explicit InFolder(const std::filesystem::path& dir) : old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir);
    }
    ~InFolder() { std::filesystem::current_path(old); }
    std::filesystem::path old;
};

} // namespace

TEST(CQuorvelProcRun, AChannelIsConvertedUnderTheStepTitlesWithItsVoiceBeforeTheNote)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    auto doc = ReadDoc(OneNoteSong(), 3);
    CQuorvelProc proc;
    Attach(proc, *doc, {"; one comment line"});
    // Set explicitly so that the 0 expected below can only come from the run.
    proc.SetConvPending(1);
    ASSERT_EQ(proc.Run(doc.get()), 0);
    EXPECT_EQ(proc.GetErrorText(), "");
    EXPECT_EQ(proc.GetNotPrepared(), 0);
    EXPECT_EQ(proc.GetConvPending(), 0);

    const std::vector<std::string> staged = {
        qv::txt::kCopyStepTitle,    qv::txt::kReLinkStepTitle,   qv::txt::kConvert1StepTitle,
        qv::txt::kConvert12StepTitle, qv::txt::kConvert2StepTitle, qv::txt::kConvert3StepTitle,
        qv::txt::kTransferStepTitle,
    };
    const std::vector<std::string> titles = StoredTitles();
    ASSERT_GE(titles.size(), staged.size());
    // Only the last seven titles are compared in order, since the rule steps and possibly earlier
    // runs stand before them. The size check above keeps the start iterator within the list.
    EXPECT_EQ(std::vector<std::string>(titles.end() - static_cast<long>(staged.size()), titles.end()), staged);
    EXPECT_NE(std::find(titles.begin(), titles.end(), qv::txt::kRulLoadStepTitle), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), qv::txt::kCreateStepTitle), titles.end());
    EXPECT_EQ(proc.GetCoreMN()->GetCore()->IsError(), 0);

    // Division 960; bank select MSB, LSB and program of the target voice, then the note as it was.
    const Bytes out = Write(*doc, proc.GetConvPrm());
    // The last two bytes are the division: 0x03 * 256 + 0xC0 = 768 + 192 = 960, although the song
    // was read at 480.
    EXPECT_EQ(Find(out, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0}), 0u);
    // Status 0xB3 is a control change on channel 3, with controller 0 for the bank MSB and 0x20
    // for the LSB; 0xC3 is a program change and 0x93 a note-on. Each search includes the status
    // byte, so it would miss an event written with running status.
    const std::size_t msb = Find(out, {0xB3, 0x00, 104});
    const std::size_t lsb = Find(out, {0xB3, 0x20, 3});
    const std::size_t program = Find(out, {0xC3, 25});
    const std::size_t note = Find(out, {0x93, 64, 90});
    // Find reports a missing sequence as npos, the largest size value. Once the note is known to
    // be present, the chain below also proves the other three: a missing program would not be less
    // than the note, and so on back to the MSB.
    ASSERT_NE(note, std::string::npos);
    EXPECT_LT(msb, lsb);
    EXPECT_LT(lsb, program);
    EXPECT_LT(program, note);
}

TEST(CQuorvelProcRun, WithoutRuleLinesTheSongStaysAndOnlyTheBoxSpeaks)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    auto doc = ReadDoc(OneNoteSong(), 3);
    // Written with the same default parameters before and after the run, so any difference in
    // bytes would come from the run.
    const Bytes before = Write(*doc, CQVConvPrm());
    CQuorvelProc proc;
    Attach(proc, *doc, {});
    CapturedBoxes boxes;
    // The result is 0 although nothing was converted, because it reflects the error text alone and
    // this stop is told through the box.
    EXPECT_EQ(proc.Run(doc.get()), 0);
    EXPECT_EQ(proc.GetErrorText(), "");
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"algorithm error!"});
    EXPECT_EQ(Write(*doc, CQVConvPrm()), before);
}

TEST(CQuorvelProcRun, FailuresLeaveATextThatTheNextRunClears)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    CQuorvelProc unattached;
    // With no front the run ends at its first check, so the null document is never used.
    EXPECT_EQ(unattached.Run(nullptr), 1);
    EXPECT_EQ(unattached.GetErrorText(), qv::txt::kProcMissingFront);

    // Channel 3 has an event here, a controller at tick 960, but no note, so the selected block
    // exists and still cannot be converted.
    const Bytes noNotes =
        SmfBytes().Header(0, 1, 480).Track(TrackBytes().Control(960, 3, 7, 100).End(1200)).Data();
    auto doc = ReadDoc(noNotes, 3);
    CQuorvelProc proc;
    Attach(proc, *doc, {"; one comment line"});
    EXPECT_EQ(proc.Run(doc.get()), 1);
    EXPECT_EQ(proc.GetErrorText(), qv::txt::kProcBlockWithoutNotes);

    auto next = ReadDoc(OneNoteSong(), 3);
    // Only the services are exchanged; the request and rule lines from Attach are used again. The
    // text left by the failed run is cleared at the start of the next one.
    proc.SetManager(next->GetKPXManager());
    EXPECT_EQ(proc.Run(next.get()), 0);
    EXPECT_EQ(proc.GetErrorText(), "");
}

TEST(CQuorvelProcRun, AReplacedDocumentsServicesReachTheStagedFront)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    CQuorvelProc proc;
    auto first = ReadDoc(OneNoteSong(), 3);
    Attach(proc, *first, {"; one comment line"});
    CArticCoreMN* staged = proc.GetCoreMN();
    ASSERT_NE(staged, nullptr);

    // The library's second CreateDocument: the old document goes, the new one is attached.
    first.reset();
    auto second = ReadDoc(OneNoteSong(), 3);
    // The driver must not run between the reset above and this call, since its services belonged
    // to the old document.
    proc.SetManager(second->GetKPXManager());
    // The staged front already exists, so this call returns at once. The new services checked
    // below must therefore have reached it through SetManager.
    proc.SetCoreMN(true);
    EXPECT_EQ(proc.GetCoreMN(), staged);  // kept, with the new services
    EXPECT_EQ(staged->GetCEditor(), second->GetKPXManager());
    EXPECT_EQ(staged->GetCore()->GetCEditor(), second->GetKPXManager());
    EXPECT_EQ(proc.Run(second.get()), 0);
    // The program change is searched for in the second document, which shows that the conversion
    // wrote there.
    EXPECT_NE(Find(Write(*second, proc.GetConvPrm()), {0xC3, 25}), std::string::npos);

    proc.SetCoreMN(false);
    EXPECT_EQ(proc.GetCoreMN(), nullptr);
}

TEST(CQuorvelProcRun, TheTemplateFilesAreCheckedUnderTheirExactNames)
{
    CQuorvelProc unattached;
    EXPECT_FALSE(unattached.CheckLibFiles());

    CQuorvelProc proc;
    proc.PresetPreference();
    EXPECT_TRUE(proc.CheckLibFiles());  // the test's folder holds the shipped Lib

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv-libcheck";
    // Removes what an interrupted earlier run may have left, so that copy_file does not meet
    // existing files.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "Lib");
    for (const char* name : {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid"})
        std::filesystem::copy_file(std::filesystem::path("Lib") / name, dir / "Lib" / name);
    {
        // The inner block ends before the folder is deleted, because some systems refuse to remove
        // the current folder.
        InFolder in(dir);
        EXPECT_TRUE(proc.CheckLibFiles());
        // Only the case of the first letter changes, so a lookup that ignores case would still
        // find the file and fail the expectation below.
        std::filesystem::rename(dir / "Lib" / "vib3-g02.mid", dir / "Lib" / "Vib3-g02.mid");
        EXPECT_FALSE(proc.CheckLibFiles());
    }
    std::filesystem::remove_all(dir);
}

// Block selection: of a channel track's two blocks only the first is selected; the second
// is read with the track but stays in the song as it was. Every note is there once after the
// conversion.
TEST(CQuorvelProcRun, BlockSelectionWritesEachNoteOfTheTrackOnce)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    const std::uint8_t ch = 3;
    const Bytes song = SmfBytes()
                           .Header(0, 1, 480)
                           .Track(TrackBytes()
                                      .Tempo(0, 500000)
                                      .NoteOn(0, ch, 60, 90).NoteOff(240, ch, 60)
                                      .NoteOn(480, ch, 62, 90).NoteOff(720, ch, 62)
                                      .NoteOn(1920, ch, 64, 90).NoteOff(2160, ch, 64)
                                      .NoteOn(2400, ch, 65, 90).NoteOff(2640, ch, 65)
                                      .End(2640))
                           .Data();
    auto doc = ReadDoc(song, -1);
    CTrack* trk = nullptr;
    for (CTrack* t : doc->GetTrackList())
        if (t->GetInfo().channel == ch && !t->GetBlockList().GetHead()->GetEventList().IsEmpty()) trk = t;
    ASSERT_NE(trk, nullptr);
    const qv::Position t = doc->GetTrackList().Find(trk);
    const qv::Position first = trk->GetBlockList().GetHeadPosition();
    CBlock* firstBlock = trk->GetBlockList().GetHead();
    // The last two notes move into a second block from the third note on.
    std::int32_t split = 0;
    // The time is counted from the start of the block, which is why the block's own start is added
    // when the second block is placed.
    for (const CSongEvent* ev : firstBlock->GetEventList())
        if (ev->GetKind() == kSongNoteOn && ev->GetRecord().data1 == 64) split = ev->GetTime();
    ASSERT_GT(split, 0);
    {
        CKPXManager* facade = doc->GetKPXManager();
        // Held for the insertion and all the moves, and released at the end of this scope, before
        // the driver runs.
        CArticMpLock lock(facade, 1);
        MpInfoBuffer rec;
        MpClear(rec);
        rec.block.type = 2;
        rec.block.start = firstBlock->GetInfo().start + split;
        rec.block.end = firstBlock->GetInfo().end;
        rec.block.timeFormat = MPTF_TICKS;
        _MPPOSITION second{t, nullptr, nullptr};
        // Insert stores the new block's position in second, and the moves below use it as their
        // target.
        ASSERT_TRUE(qv::Succeeded(facade->Insert(&second, MP_LEVEL_BLOCK, &rec)));
        for (qv::Position e = firstBlock->GetEventList().GetHeadPosition(); e;) {
            const qv::Position here = e;
            // GetNext moves e on before the event is taken out of this list, so the loop never
            // continues from a position that has left it.
            const CSongEvent* ev = firstBlock->GetEventList().GetNext(e);
            if (ev->GetTime() < split) continue;
            const _MPPOSITION from{t, first, here};
            _MPPOSITION to{t, second.block, nullptr};
            // Subtracting the split makes the time relative to the new block: the note at the
            // split lands on 0 and the last one keeps its distance from it.
            ASSERT_TRUE(qv::Succeeded(facade->Move(MP_LEVEL_EVENT, &from, &to, ev->GetTime() - split, MPTF_TICKS)));
        }
    }
    ASSERT_EQ(trk->GetBlockList().GetCount(), 2);
    // A note and its end are one event here, so four notes split evenly leave two.
    ASSERT_EQ(firstBlock->GetEventList().GetCount(), 2);
    doc->SelectBlock(t, first);

    CQuorvelProc proc;
    Attach(proc, *doc, {"; one comment line"});
    ASSERT_EQ(proc.Run(doc.get()), 0) << proc.GetErrorText();
    EXPECT_EQ(proc.GetArticProc()->GetSelMode(), 0);

    std::map<int, int> onsByKey;
    for (const CTrack* each : doc->GetTrackList())
        for (const CBlock* block : each->GetBlockList())
            for (const CSongEvent* ev : block->GetEventList())
                if (ev->GetKind() == kSongNoteOn && ev->GetRecord().channel == ch) ++onsByKey[ev->GetRecord().data1];
    // Counting over every track and block catches both kinds of error: a lost note has no entry,
    // and one written beside its original counts 2.
    EXPECT_EQ(onsByKey, (std::map<int, int>{{60, 1}, {62, 1}, {64, 1}, {65, 1}}));
}

// Event selection: the two middle notes of a block are selected; the notes around them are
// read with the channel but stay in the song as they were. Every note is there once after the
// conversion.
TEST(CQuorvelProcRun, EventSelectionWritesEachNoteOfTheBlockOnce)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    const std::uint8_t ch = 3;
    const Bytes song = SmfBytes()
                           .Header(0, 1, 480)
                           .Track(TrackBytes()
                                      .Tempo(0, 500000)
                                      .NoteOn(0, ch, 60, 90).NoteOff(240, ch, 60)
                                      .NoteOn(480, ch, 62, 90).NoteOff(720, ch, 62)
                                      .NoteOn(960, ch, 64, 90).NoteOff(1200, ch, 64)
                                      .NoteOn(1440, ch, 65, 90).NoteOff(1680, ch, 65)
                                      .End(1680))
                           .Data();
    auto doc = ReadDoc(song, -1);
    CTrack* trk = nullptr;
    for (CTrack* t : doc->GetTrackList())
        if (t->GetInfo().channel == ch && !t->GetBlockList().GetHead()->GetEventList().IsEmpty()) trk = t;
    ASSERT_NE(trk, nullptr);
    CBlock* blk = trk->GetBlockList().GetHead();
    const qv::Position t = doc->GetTrackList().Find(trk);
    const qv::Position b = trk->GetBlockList().GetHeadPosition();
    for (qv::Position e = blk->GetEventList().GetHeadPosition(); e;) {
        const qv::Position here = e;
        const CSongEvent* ev = blk->GetEventList().GetNext(e);
        // Keys 62 and 64 are the middle pair, so unselected notes remain on both sides of the
        // selection.
        if (ev->GetRecord().data1 == 62 || ev->GetRecord().data1 == 64) doc->SelectEvent(t, b, here);
    }

    CQuorvelProc proc;
    Attach(proc, *doc, {"; one comment line"});
    ASSERT_EQ(proc.Run(doc.get()), 0) << proc.GetErrorText();
    // Mode 1 is the case in which the driver also looks up the selected block for the staged
    // front; whole-block selection gives 0.
    EXPECT_EQ(proc.GetArticProc()->GetSelMode(), 1);

    std::map<int, int> onsByKey;
    for (const CTrack* each : doc->GetTrackList())
        for (const CBlock* block : each->GetBlockList())
            for (const CSongEvent* ev : block->GetEventList())
                if (ev->GetKind() == kSongNoteOn && ev->GetRecord().channel == ch) ++onsByKey[ev->GetRecord().data1];
    // Keys 60 and 65 would show 2 if the unselected notes were written again, and 62 or 64 would
    // if the originals stayed beside the converted ones.
    EXPECT_EQ(onsByKey, (std::map<int, int>{{60, 1}, {62, 1}, {64, 1}, {65, 1}}));
}
