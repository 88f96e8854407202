/*
 * Checks how CArticEditorUtil turns selected host blocks into a work model, and how its helpers
 * filter, reshape and refill that model. The conversion tests build a song, select a block, let
 * the manager take the selection and its positions, and only then call ConvWrk_ch. The resulting
 * tracks are compared as ordered lists of status and time. Other tests call a helper directly, on
 * a hand-built work or on plain lists. Song events are written in host ticks while the work counts
 * in engine ticks, two host ticks to one engine tick, so expected values depend on which side they
 * are read from.
 */
#include "engine/CArticEditorUtil.h"

#include "engine/CArticEditorMgr.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "testing/ServedDriver.h"
#include "testing/WrkTestModel.h"
#include "work/CArticArrayCh.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qvtest::DrivenHostSong;
using qvtest::HostSongBuilder;

namespace {

// A driven song whose selected blocks are handed to the manager as the driver does.
struct ConvSong : DrivenHostSong {
    // SelectBlock allocates the positions, so the list is emptied through the manager's helper
    // while sel still exists. Members are destroyed after this body, and the base with the manager
    // after them.
    ~ConvSong() { CArticEditorMgr::ClearPosList(&sel); }
    void SelectBlock(CTrack* t, CBlock* blk)
    {
        b.Select(t, blk);
        sel.AddTail(new CArticPos(b.PosOf(t), HostSongBuilder::PosOf(t, blk), nullptr));
    }
    // The manager's selection, times and arrays, then the conversion.
    int Convert()
    {
        b.BuildMaps();
        mgr.SetSelMode(0);
        mgr.SetSelectBlkPosList(&facade, &sel);  // more than 12 channels are reported here too
        // A failure here gives -1, not 1, so the test that expects 1 for thirteen channels cannot
        // pass because of this step.
        if (mgr.SetBlkPosList() != 0) return -1;
        return CArticEditorUtil::ConvWrk_ch(&facade, &sel, 1, 1, 0, 0, 10, 0, &wrk, 0, driver.prm, 1, 0,
                                            driver.prm.m_procKind, 240);
    }
    // (status, host time) of the events of a work track, in list order.
    std::vector<std::pair<int, std::int64_t>> Events(int track)
    {
        std::vector<std::pair<int, std::int64_t>> out;
        CArticWrkTrk* trk = wrk.Get(track);
        // A missing track or block yields an empty list, so a test fails on the comparison instead
        // of following a null pointer.
        CArticWrkBlk* blk = trk ? trk->Get(0) : nullptr;
        for (qv::Position p = blk ? blk->GetHeadPos() : nullptr; p;) {
            CArticWrkEvnt* e = blk->GetNext(p);
            // Controllers carry their number in the code, for example 0xB007 for controller 7 and
            // 0xB020 for controller 32. Other statuses stay at or below 0xFF, so the two ranges
            // cannot meet.
            const int code = e->GetStatus() == 0xB0 ? 0xB000 + e->GetPost1() : e->GetStatus();
            // Doubling brings engine time back to host ticks: a note entered at 960 is held as 480
            // and listed as 960.
            out.emplace_back(code, e->GetTime() * 2);
        }
        return out;
    }
    CArticEditorMgr::PosList sel;
    CArticWrk wrk;
};

using Ev = std::pair<int, std::int64_t>;

} // namespace

// The block's own program change sits before the first note, so it keeps its place at 0 but
// carries program 25 instead of 5. Only the two bank selects have to be added, and they land at
// negative times so that they precede everything in the block.
TEST(CArticEditorUtilConv, TheChannelGoesIntoItsTrackWithTheTargetVoiceBeforeTheFirstNote)
{
    ConvSong s;
    s.driver.prm.m_bankMsb = 104;
    s.driver.prm.m_bankLsb = 3;
    s.driver.prm.m_program = 25;
    s.b.Tempo(0, 500000);
    CTrack* t = s.AddTrack(11, 3);
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    s.b.Short(blk, 0x200, 0, 3, 5);   // before the first note: set-up, given the target program
    s.b.Note(blk, 960, 3, 60, 480);
    s.b.Short(blk, 0x20, 1440, 3, 60);  // a note-off never arrives
    s.b.Short(blk, 0x200, 1920, 3, 7);  // after the first note: dropped
    s.b.Note(blk, 1920, 3, 62, 480);
    s.b.Cc(blk, 2000, 3, 7, 90);
    s.SelectBlock(t, blk);

    ASSERT_EQ(s.Convert(), 0);
    ASSERT_EQ(s.wrk.GetCount(), 2);
    CArticWrkTrk* master = s.wrk.Get(0);
    // Track 0 is the master. Its channel and port values lie outside 0 to 15, so a search for a
    // real channel cannot hit it.
    EXPECT_EQ(master->GetCh(), 0xFFFFFFFEu);
    EXPECT_EQ(master->GetPort(), 0xFFFFFFFFu);
    EXPECT_EQ(s.Events(0), (std::vector<Ev>{{0xFF, 0}}));
    EXPECT_EQ(s.wrk.GetMeasBlk(), master->Get(0));

    CArticWrkTrk* trk = s.wrk.Get(1);
    EXPECT_EQ(trk->GetCh(), 3u);
    EXPECT_EQ(trk->GetPort(), 0u);
    EXPECT_EQ(trk->GetSelTrk(), 1);
    // The work track stores ids, not host handles. Resolving them must lead back to the very track
    // and block the events came from.
    EXPECT_EQ(CArticPos::GetHandleById(trk->GetOrgTrkID()), s.b.PosOf(t));
    EXPECT_EQ(CArticPos::GetHandleById(trk->GetOrgBlkID()), HostSongBuilder::PosOf(t, blk));
    // The missing bank selects stand 60 and 40 host ticks before the block's first event.
    EXPECT_EQ(s.Events(1), (std::vector<Ev>{{0xB000, -60}, {0xB020, -40}, {0xC0, 0}, {0x90, 960}, {0x90, 1920},
                                            {0xB007, 2000}}));
    CArticWrkBlk* wb = trk->Get(0);
    EXPECT_EQ(wb->Get(0)->GetPost2(), 104);
    EXPECT_EQ(wb->Get(1)->GetPost2(), 3);
    EXPECT_EQ(wb->Get(2)->GetPost1(), 25);
    // The flag separates voice set-up from played music, and DelWrkPB depends on it: it reduces a
    // flagged bend but deletes an unflagged one from a selected track.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(wb->Get(i)->GetVceSet(), 1) << i;
    EXPECT_EQ(wb->Get(3)->GetVceSet(), 0);
    ASSERT_NE(wb->Get(3)->GetFngrInfo(), nullptr);
    EXPECT_EQ(wb->Get(3)->GetFngrInfo()->GetGen(), 0);  // record 0 of the used channels

    CArticExp exp;
    ASSERT_EQ(CArticEditorUtil::CreExpFromWrk(&s.wrk, &exp), 0);
    ASSERT_EQ(exp.GetCount(), 2);
    EXPECT_EQ(exp.Get(1)->GetWrkTrk(), trk);
    EXPECT_EQ(CArticEditorUtil::CreExpFromWrk(nullptr, &exp), 1);
}

// With no program change in the block, all three voice events are created, 20 host ticks apart at
// -60, -40 and -20. The filter itself answers 1 for a note-off and for a bend in this mode, so
// passing IsConvWrkEvnt does not mean that an event reaches the finished list.
TEST(CArticEditorUtilConv, WithoutKeptControllersOnlyNotesAndTheVoiceSetUpStay)
{
    ConvSong s;
    s.pref.GetSetting()->SetKeepCont(0);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    s.b.Note(blk, 0, 0, 60, 480);
    s.b.Short(blk, 0x20, 480, 0, 60);
    s.b.Cc(blk, 600, 0, 7, 90);
    s.b.Short(blk, 0x800, 700, 0, 0, 0x50);
    s.b.Note(blk, 960, 0, 62, 480);
    s.SelectBlock(t, blk);
    ASSERT_EQ(s.Convert(), 0);
    EXPECT_EQ(s.Events(1), (std::vector<Ev>{{0xB000, -60}, {0xB020, -40}, {0xC0, -20}, {0x90, 0}, {0x90, 960}}));
}

// The extra track follows the selected one and is marked as not selected. It gets no bank or
// program events, just its note. Note times are relative to their block, so time 0 in a block
// starting at 1920 is listed as 1920.
TEST(CArticEditorUtilConv, UnselectedBlocksOfTheTrackGoIntoExtraTracksAndTextNamesThePart)
{
    ConvSong s;
    s.pref.GetSetting()->SetAllWrk(0);
    CTrack* t = s.AddTrack(11, 2);
    CBlock* sel = s.b.AddBlock(t, 0, 1920);
    CBlock* other = s.b.AddBlock(t, 1920, 3840);
    s.b.Meta(sel, 0, 0x01, {'M', 'e', 'l', 'o', 'd', 'y', ' ', '1'});
    s.b.Note(sel, 0, 2, 60, 480);
    s.b.Note(other, 0, 2, 64, 480);
    s.SelectBlock(t, sel);
    ASSERT_EQ(s.Convert(), 0);
    ASSERT_EQ(s.wrk.GetCount(), 3);
    // The attribute 3 comes from the text event "Melody 1" at the start of the selected block.
    EXPECT_EQ(s.wrk.Get(1)->GetTrkAttr(), 3);
    CArticWrkTrk* extra = s.wrk.Get(2);
    EXPECT_EQ(extra->GetSelTrk(), 0);
    EXPECT_EQ(CArticPos::GetHandleById(extra->GetOrgBlkID()), HostSongBuilder::PosOf(t, other));
    EXPECT_EQ(s.Events(2), (std::vector<Ev>{{0x90, 1920}}));
}

TEST(CArticEditorUtilConv, BlocksThatGiveTheModelNothingAreNotRead)
{
    for (bool muted : {false, true}) {
        ConvSong s;
        CTrack* t = s.AddTrack(11, 0);
        CBlock* blk = s.b.AddBlock(t, 0, 3840);
        s.b.Note(blk, 0, 0, 60, 480);
        s.b.Cc(blk, 600, 0, 7, 90);
        // Other channels' tracks, played or muted, outside the selection.
        for (std::uint32_t ch : {1u, 2u}) {
            CBlock* ob = s.b.AddBlock(s.AddTrack(11, static_cast<std::int32_t>(ch), muted), 0, 3840);
            // These notes run from 10 to 1990, inside the time span of the selected block, so it
            // is not their time that keeps them out.
            for (int i = 0; i < 100; ++i) s.b.Note(ob, 10 + i * 20, ch, 64, 10);
        }
        s.SelectBlock(t, blk);
        ASSERT_EQ(s.Convert(), 0) << muted;
        EXPECT_EQ(s.wrk.GetCount(), 2) << muted;
        EXPECT_EQ(s.Events(1), (std::vector<Ev>{{0xB000, -60}, {0xB020, -40}, {0xC0, -20}, {0x90, 0}, {0xB007, 600}}))
            << muted;
        // The selected block holds two events and each other block a hundred. Stepping through
        // even one of the others would exceed 40, which shows up work that the event lists alone
        // would hide.
        EXPECT_LT(s.services.eventSteps, 40) << muted;
    }
}

// Twelve channels is the largest selection that converts. The block's track has no fixed channel,
// so each note brings its own, and the count is taken from the events. Twelve channels give
// thirteen tracks because the master comes first.
TEST(CArticEditorUtilConv, ThirteenChannelsInTheSelectionFail)
{
    ConvSong s;
    CTrack* t = s.AddTrack(11, -1);  // no fixed channel
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    for (std::uint32_t ch = 0; ch < 13; ++ch) s.b.Note(blk, static_cast<std::int32_t>(ch * 10), ch, 60, 480);
    s.SelectBlock(t, blk);
    EXPECT_EQ(s.Convert(), 1);

    ConvSong twelve;
    CTrack* t2 = twelve.AddTrack(11, -1);
    CBlock* b2 = twelve.b.AddBlock(t2, 0, 3840);
    for (std::uint32_t ch = 0; ch < 12; ++ch) twelve.b.Note(b2, static_cast<std::int32_t>(ch * 10), ch, 60, 480);
    twelve.SelectBlock(t2, b2);
    EXPECT_EQ(twelve.Convert(), 0);
    EXPECT_EQ(twelve.wrk.GetCount(), 13);
}

TEST(CArticEditorUtilConv, TheEventFilterByKindVelocityAndTime)
{
    DrivenHostSong s;
    // This limit is in engine ticks. Host time 198 becomes 99 and is rejected, while 200 becomes
    // 100 and passes, so the limit itself is included.
    s.mgr.SetFirstNoteOnTime(100);
    const struct {
        std::uint32_t type;
        std::uint8_t d1, d2;
        std::int64_t hostTime;
        int keepCont;
        int expected;
    } cases[] = {
        {0x20, 60, 0, 400, 1, 0},    // note-off with kept controllers
        {0x20, 60, 64, 400, 0, 1},   // note-off without
        {0x100, 7, 90, 400, 1, 1},   {0x100, 7, 90, 400, 0, 0},   {0x100, 6, 2, 400, 0, 1},
        {0x100, 101, 0, 400, 0, 1},  {0x4, 0, 0, 400, 0, 1},      {0x4, 0, 1, 400, 0, 0},
        {0x800, 0, 64, 400, 0, 1},   {0x200, 5, 0, 400, 0, 0},    {0x40, 60, 100, 198, 1, 0},  // engine 99
        {0x40, 60, 100, 200, 1, 1},
    };
    // With controllers not kept, controller 7 and program changes are refused, yet controllers 6
    // and 101, bends and the 0x4 event with zero data still pass. These are the kinds DelWrkPB
    // reads to find the bend range, so narrowing the filter would take away its input.
    for (const auto& c : cases) {
        tagMPEVENT e{};
        e.type = c.type;
        e.time = c.hostTime;
        e.timeFormat = MPTF_TICKS;
        e.shortMsg.data1 = c.d1;
        e.shortMsg.data2 = c.d2;
        // The cast makes the message print a number, since a std::uint8_t would be streamed as a
        // character.
        EXPECT_EQ(CArticEditorUtil::IsConvWrkEvnt(e, 0, c.keepCont), c.expected) << c.type << " " << int(c.d1);
    }
    // Outside a conversion call no velocity limit holds.
    tagMPEVENT note{};
    note.type = 0x40;
    // Host time 400 is engine 200, past the first note time of 100, so the time check cannot
    // decide this result.
    note.time = 400;
    note.timeFormat = MPTF_TICKS;
    note.shortMsg.data2 = 0;
    EXPECT_EQ(CArticEditorUtil::IsConvWrkEvnt(note, 0, 1), 1);
}

// The limit of 10 is inclusive: velocity 10 is dropped and 11 stays. With the fixed velocity on,
// the quieter note is still dropped, so the limit is tested on the played velocity before 64
// replaces it.
TEST(CArticEditorUtilConv, VelocityLimitAndFixedVelocity)
{
    for (int musi = 0; musi < 2; ++musi) {
        ConvSong s;
        CTrack* t = s.AddTrack(11, 0);
        CBlock* blk = s.b.AddBlock(t, 0, 3840);
        s.b.Note(blk, 0, 0, 60, 480, 10);
        s.b.Note(blk, 960, 0, 62, 480, 11);
        s.SelectBlock(t, blk);
        s.b.BuildMaps();
        s.mgr.SetSelMode(0);
        ASSERT_EQ(s.mgr.SetSelectBlkPosList(&s.facade, &s.sel), 0);
        ASSERT_EQ(s.mgr.SetBlkPosList(), 0);
        ASSERT_EQ(CArticEditorUtil::ConvWrk_ch(&s.facade, &s.sel, 1, 0, musi, 1, 10, 0, &s.wrk, 0, s.driver.prm, 1, 0,
                                               0, 240),
                  0);
        CArticWrkBlk* wb = s.wrk.Get(1)->Get(0);
        // A count of 1 also shows that no bank or program events were added. The fourth argument
        // is 0 here, where Convert passes 1.
        ASSERT_EQ(wb->GetCount(), 1);
        EXPECT_EQ(wb->Get(0)->GetPost1(), 62);
        EXPECT_EQ(wb->Get(0)->GetPost2(), musi ? 64 : 11);
    }
}

// Types with no counterpart map to 0. Statuses from 0x10 to 0x50 lie below 0x80, so they cannot be
// mistaken for MIDI status bytes, which have the top bit set.
TEST(CArticEditorUtilConv, CheckStatusTable)
{
    const std::pair<std::uint32_t, int> table[] = {
        {0x2, 0x10},     {0x4, 0x20},     {0x8, 0x30},      {0x20, 0x80},   {0x40, 0x90},
        {0x80, 0xA0},    {0x100, 0xB0},   {0x200, 0xC0},    {0x400, 0xD0},  {0x800, 0xE0},
        {0x10000, 0xF0}, {0x20000, 0xF7}, {0x40000, 0x50},  {0x100000, 0xFF}, {0x200000, 0x40},
        {0x10, 0},       {0x80000, 0},    {0x1, 0},
    };
    for (const auto& [type, status] : table) EXPECT_EQ(CArticEditorUtil::CheckStatus(type), status) << type;
}

namespace {

// A selected part track of a hand-built model: range events, then a bend marked as set-up.
struct BendModel : WrkTestModel {
    BendModel()
    {
        trk1->SetSelTrk(1);
        // The manager is set through a static call and would outlast the song that set it. These
        // models have none, so it is cleared before DelWrkPB runs.
        CArticEditorUtil::SetEditorMgr(nullptr);
    }
    CArticWrkEvnt* Add(std::uint8_t status, std::uint8_t p1, std::uint8_t p2, std::uint8_t p3 = 0)
    {
        auto* e = new CArticWrkEvnt(blk, wrk.GetFreeEvntNo());
        e->SetStatus(status);
        // The current count serves as the time, so events get 0, 1, 2 and so on. A range event
        // added first therefore stands before the bend it applies to.
        e->SetTime(static_cast<std::int64_t>(blk->GetCount()), 0);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetPost3(p3);
        e->SetFngrInfo(0, 0, 0, 0);
        // Set-up is the default here. A test that needs a played bend clears the flag afterwards.
        e->SetVceSet(1);
        blk->AddTail(e, 1);
        return e;
    }
    CArticWrkEvnt* Sys(const std::vector<std::uint8_t>& bytes)
    {
        CArticWrkEvnt* e = Add(0xF0, 0, 0);
        e->SetMeta(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return e;
    }
};

} // namespace

TEST(CArticEditorUtilConv, BendsKeepOnlyTheirPartBelowASemitoneAndARangeOfZeroLeavesThemAlone)
{
    // 14-bit value 8192 + 4096 + 100 with the default range of 2: one semitone (4096) goes.
    {
        BendModel m;
        // The value 12388 splits into 96 for the upper seven bits and 100 for the lower ones, as
        // 96 * 128 + 100 is 12388. Removing 4096 leaves 8292, which is 100 above the centre of
        // 8192.
        CArticWrkEvnt* bend = m.Add(0xE0, 100, (8192 + 4096 + 100) >> 7);
        ASSERT_EQ(CArticEditorUtil::DelWrkPB(&m.wrk), 0);
        EXPECT_EQ(bend->GetPost2() * 128 + bend->GetPost1(), 8192 + 100);
    }
    // A range of 0 from each of its three sources: the bend stays as it is.
    enum Source { Rpn, DataEntry, Xg };
    // A semitone is 8192 divided by the range, which has no value for a range of 0. Each source
    // gets a fresh model, so a range from one cannot affect the next.
    for (Source src : {Rpn, DataEntry, Xg}) {
        BendModel m;
        if (src == Rpn) m.Add(0x20, 0, 0, 0);
        if (src == DataEntry) {
            // Controllers 101 and 100 must come first, because they select the parameter that data
            // entry in controller 6 then sets.
            m.Add(0xB0, 101, 0);
            m.Add(0xB0, 100, 0);
            m.Add(0xB0, 6, 0);
        }
        if (src == Xg) m.Sys({0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 0x00, 0xF7});
        // This bend is 0x70 * 128 + 0x11 = 14353, or 6161 above the centre. Under the default
        // range of 2 it would lose 4096, so an unchanged value proves that the zero was read.
        CArticWrkEvnt* bend = m.Add(0xE0, 0x11, 0x70);
        ASSERT_EQ(CArticEditorUtil::DelWrkPB(&m.wrk), 0) << src;
        EXPECT_EQ(bend->GetPost1(), 0x11) << src;
        EXPECT_EQ(bend->GetPost2(), 0x70) << src;
    }
    // A bend that is not set-up is deleted from a selected track.
    BendModel m;
    CArticWrkEvnt* bend = m.Add(0xE0, 0, 0x50);
    bend->SetVceSet(0);
    ASSERT_EQ(CArticEditorUtil::DelWrkPB(&m.wrk), 0);
    EXPECT_EQ(m.blk->GetCount(), 0);
}

TEST(CArticEditorUtilConv, RangeMessagesMoveToTheRangeListOfThePartTheyName)
{
    auto wrk = std::make_unique<CArticWrk>();
    CArticWrkTrk* tracks[3] = {};
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Track 0 is the master, and tracks 1 and 2 play channels 0 and 1, so a part number is one
        // less than the index of its track.
        tracks[i] = new CArticWrkTrk(wrk.get(), i, i == 0 ? 0xFFFFFFFEu : i - 1, 0);
        wrk->AddTail(tracks[i]);
        tracks[i]->NewBlk();
    }
    // A range message for part 0x01 (channel 1) and one for a part no track plays, both
    // found in channel 0's block.
    CArticWrkBlk* from = tracks[1]->Get(0);
    for (std::uint8_t part : {0x01, 0x07}) {
        auto* e = new CArticWrkEvnt(from, wrk->GetFreeEvntNo());
        e->SetStatus(0xF0);
        e->SetTime(part, 0);
        const std::uint8_t bytes[] = {0x43, 0x10, 0x4C, 0x08, part, 0x23, 0x4C, 0xF7};
        e->SetMeta(0, bytes, 8);
        from->Sort(e, 1);
        ASSERT_EQ(from->SetCondPosMulti(e, 127, 127), 0);
    }
    // Both messages must be listed before the move, or the empty source list checked afterwards
    // would prove nothing.
    ASSERT_EQ(from->GetCond()->GetPbRangeList()->GetCount(), 2);
    EXPECT_EQ(CArticEditorUtil::ReassignPartPrmInWrkCond(wrk.get()), 0);
    // The message for part 0x07 leaves the source too, although no track takes it, so it is
    // dropped and not left with the wrong channel.
    EXPECT_EQ(from->GetCond()->GetPbRangeList()->GetCount(), 0);
    CArticWrkCond::EvntList* to = tracks[2]->Get(0)->GetCond()->GetPbRangeList();
    ASSERT_EQ(to->GetCount(), 1);
    // The moved entry must belong to the block that now lists it, as its lifetime follows that
    // block and not the one it was found in.
    EXPECT_EQ(to->GetHead()->GetOwner(), tracks[2]->Get(0));
    wrk.reset();  // the copies go with their own blocks
}

TEST(CArticEditorUtilConv, TimeRangesMergeAndTimeListsSortOnce)
{
    CArticEditorUtil::TimeRangeList ranges;
    CArticEditorUtil::SetTimeRangeList(&ranges, 100, 200);
    const struct {
        std::int64_t start, end;
        std::vector<std::pair<std::int64_t, std::int64_t>> after;
    } steps[] = {
        {100, 200, {{100, 200}}},              // equal: ignored
        {120, 150, {{100, 200}}},              // inside: ignored
        {50, 300, {{50, 300}}},                // around: replaces
        {250, 400, {{50, 400}}},               // overlapping: extended
        {500, 600, {{50, 400}, {500, 600}}},   // apart: appended
    };
    // The steps build on one another. Each expected list is the starting point of the next step,
    // so the order of the table matters.
    for (const auto& st : steps) {
        CArticEditorUtil::SetTimeRangeList(&ranges, st.start, st.end);
        std::vector<std::pair<std::int64_t, std::int64_t>> got;
        for (const _TIME_RANGE& r : ranges) got.emplace_back(r.start, r.end);
        EXPECT_EQ(got, st.after) << st.start << ".." << st.end;
    }

    CArticEditorUtil::TimeList src;
    CArticEditorUtil::TimeList dst;
    // The target already holds 15, which the source contains as well, and the source has 10 twice.
    // Each value must appear once in the result, whichever list it came from.
    dst.AddTail(15);
    for (std::int64_t t : {30, 10, 20, 10, 15}) src.AddTail(t);
    CArticEditorUtil::SortTimeList(&src, &dst);
    EXPECT_TRUE(src.IsEmpty());
    EXPECT_EQ(std::vector<std::int64_t>(dst.begin(), dst.end()), (std::vector<std::int64_t>{10, 15, 20, 30}));
}

TEST(CArticEditorUtilConv, PatternModeFillsTheEmptyMeasuresOfTheSelection)
{
    ConvSong s;
    // The last argument is the denominator as a power of two, so 2 means quarter notes. A measure
    // is then 4 * 960 = 3840 host ticks.
    s.b.TimeSig(0, 4, 2);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* blk = s.b.AddBlock(t, 0, 3 * 3840);  // three measures of 4/4
    s.b.Note(blk, 0, 0, 60, 960);
    // Measures 1 and 3 each hold a note, so only measure 2 is empty. The silent rest of measure 1
    // after its note is not filled, because emptiness is judged by whole measures.
    s.b.Note(blk, 2 * 3840, 0, 64, 960);
    s.SelectBlock(t, blk);
    s.b.BuildMaps();
    s.mgr.SetSelMode(0);
    s.mgr.SetSelectBlkPosList(&s.facade, &s.sel);
    s.mgr.SetBlkPosList();
    // Convert is not used because it passes 0 for the pattern switch. The interval of 480 is in
    // engine ticks, so the strokes appear 960 host ticks apart and four of them fit into the
    // measure.
    ASSERT_EQ(CArticEditorUtil::ConvWrk_ch(&s.facade, &s.sel, 1, 0, 0, 0, 10, 0, &s.wrk, 0, s.driver.prm, 1, 1, 4, 480),
              0);
    // Measure 2 (engine 1920 .. 3839) gets the stroke note every 480 ticks.
    const std::vector<Ev> filled{{0x90, 0}, {0x90, 3840}, {0x90, 4800}, {0x90, 5760}, {0x90, 6720}, {0x90, 7680}};
    EXPECT_EQ(s.Events(1), filled);
    ASSERT_EQ(s.mgr.GetPatternPosList()->GetCount(), 1);

    // Deletion takes out only the strokes and leaves the two played notes. Both this call and
    // ResetPattern return 1 here, unlike ConvWrk_ch, where 0 is success.
    EXPECT_EQ(CArticEditorUtil::DeleteStrokePattern(&s.wrk), 1);
    EXPECT_EQ(s.Events(1), (std::vector<Ev>{{0x90, 0}, {0x90, 7680}}));
    // ResetPattern runs after the deletion and must rebuild the same four strokes, neither missing
    // nor doubled.
    EXPECT_EQ(CArticEditorUtil::ResetPattern(&s.wrk, &s.mgr, 4, 480), 1);
    EXPECT_EQ(s.Events(1), filled);
}
