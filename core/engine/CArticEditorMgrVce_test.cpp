#include "engine/CArticEditorMgr.h"

#include "base/TaskMemory.h"
#include "engine/CArticEditorUtil.h"
#include "testing/ServedDriver.h"
#include "work/CArticArrayCh.h"
#include "work/CArticMpLock.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using qvtest::DrivenHostSong;
using qvtest::HostSongBuilder;

namespace {

// A driven song with one selected block; the work model holds the empty channel tracks.
struct VceSong : DrivenHostSong {
    // The converted track uses port ID 11 and the fixed channel 0, which the outputs address as
    // port 0, channel 0.
    VceSong()
    {
        b.Tempo(0, 500000);
        trk = AddTrack(11, 0);
        blk = b.AddBlock(trk, 0, 7680);
    }
    // The entries of sel are created with new in Prepare and are released here.
    ~VceSong() { CArticEditorMgr::ClearPosList(&sel); }
    // Selection, manager state and the work tracks, as the conversion has them.
    void Prepare()
    {
        // Call it after the test has added its events and before an output runs. The manager works
        // from the positions in sel, and CreateWrkBlk supplies the work tracks that the outputs
        // write to.
        b.Select(trk, blk);
        sel.AddTail(new CArticPos(b.PosOf(trk), HostSongBuilder::PosOf(trk, blk), nullptr));
        b.BuildMaps();
        mgr.SetSelMode(0);
        mgr.SetSelectBlkPosList(&facade, &sel);
        mgr.SetBlkPosList();
        CArticEditorUtil::CreateWrkBlk(&wrk);
    }
    // By default the voice is rewritten and pitch bends are kept as they are; a test of the bend
    // reduction must pass keepCont 0.
    int First(int vceMode = 1, int keepCont = 1)
    {
        return mgr.OutEvntFirstBlk(&wrk, wrk.Get(1)->Get(0), 0, 0, vceMode, keepCont, driver.prm);
    }
    // (status or 0xB000 + controller, host time, value) of work track 1.
    struct Out {
        // The controller number is part of the code, so that 0xB000 and 0xB020 tell the two bank
        // selects apart.
        int code;
        std::int64_t hostTime;
        int value;
        // Lets EXPECT_EQ compare whole vectors, including their order.
        bool operator==(const Out&) const = default;
    };
    std::vector<Out> Events()
    {
        std::vector<Out> out;
        CArticWrkBlk* wb = wrk.Get(1)->Get(0);
        for (qv::Position p = wb->GetHeadPos(); p;) {
            CArticWrkEvnt* e = wb->GetNext(p);
            // The work model counts half as many ticks as the song, whose time base is 960, so
            // times are doubled. A controller's value is its second data byte, that of the other
            // kinds the first.
            const bool cc = e->GetStatus() == 0xB0;
            out.push_back({cc ? 0xB000 + e->GetPost1() : e->GetStatus(), e->GetTime() * 2,
                           cc ? e->GetPost2() : e->GetPost1()});
        }
        return out;
    }
    CTrack* trk = nullptr;
    CBlock* blk = nullptr;
    CArticEditorMgr::PosList sel;
    CArticWrk wrk;
};

using Out = VceSong::Out;

} // namespace

TEST(CArticEditorMgrVce, AMissingVoiceIsInsertedBeforeTheBlocksFirstEventAndASystemOnDoesNotCount)
{
    for (bool gmOn : {false, true}) {
        VceSong s;
        s.driver.prm.m_bankMsb = 104;
        s.driver.prm.m_bankLsb = 2;
        s.driver.prm.m_program = 40;
        // Lies at time 0. If it counted as the block's first event, the voice would be placed
        // around 0 and not before the note.
        if (gmOn) s.b.Data(s.blk, 0x10000, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
        s.b.Note(s.blk, 480, 0, 60, 240);
        s.Prepare();
        ASSERT_EQ(s.First(), 0);
        // The lead at time base 960 is 60 ticks: 480 - 60 = 420, 480 - 40 = 440 and 480 - 20 =
        // 460.
        std::vector<Out> expected{{0xB000, 420, 104}, {0xB020, 440, 2}, {0xC0, 460, 40}};
        if (gmOn) expected.insert(expected.begin(), Out{0xF0, 0, 0});
        EXPECT_EQ(s.Events(), expected) << gmOn;
    }
}

TEST(CArticEditorMgrVce, ABankSelectIsCopiedOnlyWhenAProgramChangeFollowsIt)
{
    for (bool program : {false, true}) {
        VceSong s;
        // Differs from the 1 in the song, so the expected value 1 also shows that the bank select
        // was not rewritten.
        s.driver.prm.m_bankMsb = 104;
        s.b.Cc(s.blk, 0, 0, 0, 1);
        // A program change at tick 10, after the bank select, which is what CheckPg looks for.
        if (program) s.b.Short(s.blk, 0x200, 10, 0, 4);
        s.b.Note(s.blk, 960, 0, 60, 240);
        s.Prepare();
        ASSERT_EQ(s.First(0), 0);  // no voice rewriting, no insertions
        const std::vector<Out> expected =
            program ? std::vector<Out>{{0xB000, 0, 1}, {0xC0, 10, 4}} : std::vector<Out>{};
        EXPECT_EQ(s.Events(), expected) << program;
    }
}

TEST(CArticEditorMgrVce, KindFiveDropsTheFourSoundControllersBeforeTheFirstNote)
{
    for (int kind : {0, 5}) {
        VceSong s;
        // Kind 0 names no drop rule, so the same four controllers come through and show that kind
        // 5 is what removes them.
        s.driver.prm.m_procKind = kind;
        for (std::uint8_t cc = 71; cc <= 74; ++cc) s.b.Cc(s.blk, cc, 0, cc, 64);
        s.b.Note(s.blk, 960, 0, 60, 240);
        s.Prepare();
        ASSERT_EQ(s.First(0), 0);
        EXPECT_EQ(s.Events().size(), kind == 5 ? 0u : 4u) << kind;
    }
}

TEST(CArticEditorMgrVce, OtherChannelsAndEventsAfterTheFirstNoteAreNotCopied)
{
    VceSong s;
    CTrack* other = s.AddTrack(12, 0);
    CBlock* ob = s.b.AddBlock(other, 0, 960);
    s.b.Cc(ob, 0, 0, 10, 30);  // another port
    s.b.Cc(s.blk, 0, 0, 7, 90);
    s.b.Note(s.blk, 960, 0, 60, 240);
    // Lies on the right channel but behind the first note at 960, so only its time keeps it out.
    s.b.Cc(s.blk, 1000, 0, 11, 90);
    s.Prepare();
    ASSERT_EQ(s.First(0), 0);
    EXPECT_EQ(s.Events(), (std::vector<Out>{{0xB007, 0, 90}}));
}

TEST(CArticEditorMgrVce, PitchBendsBeforeTheNoteKeepOnlyTheirPartBelowTheRange)
{
    // The first case has a bend 4101 above the centre: one semitone of 4096 goes and 5 remain. In
    // the second, 700 - 682 leaves 18.
    const struct {
        int range;  // -1: none in the song
        int value;
        int expected;
    } cases[] = {
        {-1, 8192 + 4096 + 5, 8192 + 5},  // default range 2: one semitone is 4096
        {12, 8192 + 700, 8192 + 18},       // 8192 / 12 = 682
        {0, 8192 + 700, 8192 + 700},       // a range of 0 leaves the bend alone
    };
    for (const auto& c : cases) {
        VceSong s;
        // The range comes as an RPN 0/0 record at time 0. It must lie before the bend at 10,
        // because a range at the same time would not apply.
        if (c.range >= 0) s.b.Short(s.blk, 0x4, 0, 0, 0, 0, static_cast<std::uint8_t>(c.range));
        // The 14-bit value is split into its low and high seven bits.
        s.b.Short(s.blk, 0x800, 10, 0, c.value & 0x7F, static_cast<std::uint8_t>(c.value >> 7));
        s.b.Note(s.blk, 960, 0, 60, 240);
        s.Prepare();
        // The second 0 is keepCont, which turns the reduction on.
        ASSERT_EQ(s.First(0, 0), 0);
        CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
        CArticWrkEvnt* bend = nullptr;
        for (qv::Position p = wb->GetHeadPos(); p;) {
            CArticWrkEvnt* e = wb->GetNext(p);
            if (e->GetStatus() == 0xE0) bend = e;
        }
        ASSERT_NE(bend, nullptr);
        EXPECT_EQ(bend->GetPost2() * 128 + bend->GetPost1(), c.expected) << c.range;
    }
}

TEST(CArticEditorMgrVce, TheSetUpWalksReadOtherChannelsOnlyForRangeMessagesAndEndAtTheFirstNote)
{
    VceSong s;
    // Another channel's track on the port: its multi-part message sets part 0's range to 12,
    // its own range message and controllers are its channel's.
    CTrack* other = s.AddTrack(11, 1);
    // This block is not selected. OutEvntFirstBlk walks unselected blocks too, so its part message
    // must still be found.
    CBlock* ob = s.b.AddBlock(other, 0, 7680);
    s.b.Data(ob, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 64 + 12, 0xF7});
    // A range of 0 on channel 1. If it were taken for channel 0, the bend would be left alone and
    // not reduced to 18.
    s.b.Short(ob, 0x4, 0, 1, 0, 0, 0);
    // 8192 is a multiple of 128, so the low seven bits of 700 are also those of 8192 + 700.
    s.b.Short(s.blk, 0x800, 10, 0, 700 & 0x7F, (8192 + 700) >> 7);
    s.b.Note(s.blk, 960, 0, 60, 240);
    constexpr int kLate = 100;
    for (int i = 0; i < kLate; ++i) {
        s.b.Cc(ob, 1000 + i * 10, 1, 7, 90);
        s.b.Note(s.blk, 1000 + i * 10, 0, 62, 5);
    }
    s.Prepare();
    // Reset after Prepare, so that only the steps of the output itself are counted.
    s.services.eventSteps = 0;
    ASSERT_EQ(s.First(0, 0), 0);
    // The part's message and the bend, which keeps its part below the range (8192 / 12 = 682).
    EXPECT_EQ(s.Events(), (std::vector<Out>{{0xF0, 0, 0}, {0xE0, 10, 18}}));
    CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
    // Together with the low part 18 this gives 64 * 128 + 18, a bend just above the centre.
    EXPECT_EQ(wb->Get(1)->GetPost2(), 64);
    // The events after the first note and the other channel's controllers are not read.
    EXPECT_LT(s.services.eventSteps, 20);
}

TEST(CArticEditorMgrVce, MultiPartVoiceMessagesOfPartsWithoutATrackAreCopied)
{
    // The part 0x05 (port address 0, channel 5) has no work track; part 0x00 is the converted one.
    for (bool fixed : {true, false}) {
        VceSong s;
        s.driver.prm.m_program = 40;
        CTrack* t = s.AddTrack(11, fixed ? 5 : -1);
        CBlock* blk = s.b.AddBlock(t, 0, 960);
        // Part 5, parameter 3, the program, with value 0x11. It is rewritten to 40 only on the
        // track without a fixed channel.
        s.b.Data(blk, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x05, 0x03, 0x11, 0xF7});
        s.b.Data(blk, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x03, 0x12, 0xF7});
        s.b.Note(s.blk, 960, 0, 60, 240);
        // This output takes only selected blocks; without the selection nothing would be copied.
        s.b.Select(t, blk);
        s.Prepare();
        ASSERT_EQ(s.mgr.OutEvntFirstBlkNonCh(&s.wrk, s.wrk.Get(1)->Get(0), 1), 0);
        CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
        ASSERT_EQ(wb->GetCount(), 1) << fixed;
        std::uint8_t* data = nullptr;
        // The eight bytes run from 0x43 to the closing 0xF7.
        ASSERT_EQ(wb->Get(0)->GetSys(&data), 8u);
        EXPECT_EQ(data[4], 0x05);
        EXPECT_EQ(data[6], fixed ? 0x11 : 40) << fixed;
        EXPECT_EQ(wb->Get(0)->GetVceOtherBlk(), 0);
    }
}

TEST(CArticEditorMgrVce, TheOtherChannelTracksGetThePackedTargetVoice)
{
    VceSong s;
    s.driver.prm.m_bankMsb = 7;
    s.driver.prm.m_bankLsb = 8;
    s.driver.prm.m_program = 9;
    // A plain program change, which has to come out as a packed voice with all three target
    // values.
    s.b.Short(s.blk, 0x200, 0, 0, 4);
    s.b.Cc(s.blk, 1, 0, 1, 30);  // modulation is dropped here
    s.b.Note(s.blk, 960, 0, 60, 240);
    s.Prepare();
    ASSERT_EQ(s.mgr.OutEvntOtherBlk(&s.wrk, s.wrk.Get(1)->Get(0), 0, 0, 1), 0);
    CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
    ASSERT_EQ(wb->GetCount(), 1);
    // Status 0x30 marks the packed voice in the work model; its three data bytes are bank MSB,
    // bank LSB and program.
    EXPECT_EQ(wb->Get(0)->GetStatus(), 0x30);
    EXPECT_EQ(wb->Get(0)->GetPost1(), 7);
    EXPECT_EQ(wb->Get(0)->GetPost2(), 8);
    EXPECT_EQ(wb->Get(0)->GetPost3(), 9);
}

// One set-up event before the first note, on the converted channel 0 (the first and the other
// channel tracks) or on channel 5 of a track without fixed channel (the channels without a work
// track), through each output without voice rewriting: how many events each output copies.
TEST(CArticEditorMgrVce, EachKindOfSetUpEventFollowsTheRuleOfEachOutput)
{
    using Add = std::function<void(HostSongBuilder&, CBlock*, std::uint8_t ch)>;
    const auto cc = [](std::uint8_t controller) {
        return Add([=](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) { b.Cc(blk, 0, ch, controller, 30); });
    };
    const auto shortKind = [](std::uint32_t kind, std::uint8_t d1, std::uint8_t d2 = 0, std::uint8_t d3 = 0) {
        return Add([=](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) { b.Short(blk, kind, 0, ch, d1, d2, d3); });
    };
    struct Case {
        const char* what;
        Add add;
        int first, other, nonCh;
    };
    const Case cases[] = {
        {"RPN 0/0", shortKind(0x4, 0, 0, 2), 0, 0, 0},
        {"RPN 0/1", shortKind(0x4, 0, 1, 2), 1, 1, 1},
        {"modulation", cc(1), 0, 0, 0},
        {"volume", cc(7), 1, 1, 1},
        {"hold", cc(65), 0, 1, 1},
        {"controller 126", cc(126), 0, 1, 1},
        {"data entry, no RPN selected", cc(6), 1, 1, 1},
        {"RPN 0/0 selected, then data entry",
         [](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) {
             // The two selecting controllers are copied and the data entry that would set the
             // range is dropped, hence 2.
             b.Cc(blk, 0, ch, 101, 0);
             b.Cc(blk, 0, ch, 100, 0);
             b.Cc(blk, 0, ch, 6, 12);
         },
         2, 2, 2},
        {"NRPN selected, then data entry",
         [](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) {
             b.Cc(blk, 0, ch, 101, 0);
             b.Cc(blk, 0, ch, 100, 0);
             // Selecting an NRPN takes the data entry away from RPN 0/0, so all four controllers
             // are copied.
             b.Cc(blk, 0, ch, 99, 1);
             b.Cc(blk, 0, ch, 6, 12);
         },
         4, 4, 4},
        {"bank select, no program change after it", cc(0), 0, 1, 0},
        {"channel pressure", shortKind(0x400, 30), 1, 1, 1},
        {"key pressure", shortKind(0x80, 60, 30), 1, 0, 0},
        {"NRPN record", shortKind(0x2, 1, 2, 3), 1, 0, 0},
        {"note off", shortKind(0x20, 60, 64), 0, 0, 0},
        {"GM System On",
         [](HostSongBuilder& b, CBlock* blk, std::uint8_t) { b.Data(blk, 0x10000, 0, {0x7E, 0x7F, 0x09, 0x01, 0xF7}); },
         1, 0, 0},
        {"XG part message, not the voice",
         [](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) {
             b.Data(blk, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, ch, 0x07, 0x40, 0xF7});
         },
         1, 1, 1},
        // Part 3 beside the converted part 0; part 0 (which has a work track) beside channel 5.
        {"XG part message of another part",
         [](HostSongBuilder& b, CBlock* blk, std::uint8_t ch) {
             const std::uint8_t part = ch == 0 ? 3 : 0;
             b.Data(blk, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, part, 0x07, 0x40, 0xF7});
         },
         0, 0, 0},
    };
    for (const Case& c : cases) {
        for (int output = 0; output < 3; ++output) {
            VceSong s;
            CBlock* blk = s.blk;
            std::uint8_t ch = 0;
            // Channel 0 has a work track and is ignored by the third output. That run needs
            // another channel, a track without a fixed one, and a selected block.
            if (output == 2) {
                CTrack* t = s.AddTrack(11, -1);
                blk = s.b.AddBlock(t, 0, 960);
                s.b.Select(t, blk);
                ch = 5;
            }
            c.add(s.b, blk, ch);
            // The note always goes into the converted track's block; it sets the first note's time
            // for all three outputs.
            s.b.Note(s.blk, 960, 0, 60, 240);
            s.Prepare();
            CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
            const int status = output == 0   ? s.First(0)
                               : output == 1 ? s.mgr.OutEvntOtherBlk(&s.wrk, wb, 0, 0, 0)
                                             : s.mgr.OutEvntFirstBlkNonCh(&s.wrk, wb, 0);
            ASSERT_EQ(status, 0) << c.what << " " << output;
            EXPECT_EQ(wb->GetCount(), output == 0 ? c.first : output == 1 ? c.other : c.nonCh)
                << c.what << ", output " << output;
        }
    }
}

TEST(CArticEditorMgrVce, TheVoiceSetUpRemovesTheCollectedSourceEventsFromTheSong)
{
    VceSong s;
    // A bank MSB message on part 0, the source event that the voice set-up is expected to delete.
    CSongEvent* msb = s.b.Data(s.blk, 0x10000, 0, {0x43, 0x10, 0x4C, 0x08, 0x00, 0x01, 0x30, 0xF7});
    s.b.Note(s.blk, 960, 0, 60, 240);
    s.Prepare();
    s.driver.pgBsel = std::make_unique<CPgBsel>();
    s.driver.pgBsel->SetKPXManager(&s.facade);
    auto* entry = new CPgBselEvnt();
    entry->SetKind(1);
    // The entry names its event by track, block and event position, so it can be made only after
    // the event is in the song.
    entry->SetEventIDs(s.b.PosOf(s.trk), HostSongBuilder::PosOf(s.trk, s.blk), HostSongBuilder::PosOf(s.blk, msb));
    s.driver.pgBsel->InsertEvnt(entry);
    ASSERT_EQ(CArticEditorUtil::ProcVceSet(&s.wrk, s.driver.prm, 1), 0);
    // The position lookup finds nothing any more, which shows that the event has left the block.
    EXPECT_EQ(HostSongBuilder::PosOf(s.blk, msb), nullptr);
    EXPECT_EQ(s.mgr.GetMpLock(), nullptr);  // released

    // Without a driver there is nothing to set up.
    CArticEditorUtil::SetView(nullptr);
    EXPECT_EQ(CArticEditorUtil::ProcVceSet(&s.wrk, s.driver.prm, 1), 1);
}

TEST(CArticEditorMgrVce, SmallServices)
{
    VceSong s;
    std::uint8_t* copy = nullptr;
    const std::uint8_t bytes[] = {1, 2, 3};
    // An empty length and missing data are both refused with status 1.
    EXPECT_EQ(CArticEditorMgr::AllocData(bytes, 0, &copy), 1);
    EXPECT_EQ(CArticEditorMgr::AllocData(nullptr, 3, &copy), 1);
    ASSERT_EQ(CArticEditorMgr::AllocData(bytes, 3, &copy), 0);
    EXPECT_EQ(copy[2], 3);
    qv::TaskMemory::Free(copy);
    std::uint32_t base = 0;
    // Here 1 means success, unlike in the calls around it.
    EXPECT_EQ(s.mgr.GetTimeBase(&base), 1);
    EXPECT_EQ(base, 960u);
    CBlock* later = s.b.AddBlock(s.trk, 9600, 9700);
    std::int64_t start = 0;
    EXPECT_EQ(s.mgr.GetBlkTimeStart(s.b.PosOf(s.trk), HostSongBuilder::PosOf(s.trk, later), &start), 0);
    // 9600 song ticks at time base 960 become 4800, the same halved scale that the work events
    // use.
    EXPECT_EQ(start, 4800);
}
