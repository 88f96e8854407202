#include "engine/CArticEditorUtil.h"

#include "base/MessageSink.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticProc.h"
#include "testing/ServedDriver.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qvtest::DrivenHostSong;
using qvtest::HostSongBuilder;

namespace {

// A driven song with the rule-driven front whose editor manager the bridge uses, as in a run.
struct RepSong : DrivenHostSong {
    RepSong()
    {
        front = std::make_unique<CArticProc>(&facade, &driver);
        front->SetIsFirst(1);
        driver.articProc = front.get();
        CArticEditorUtil::SetEditorMgr(front->GetEditorMgr());
        CArticEditorUtil::SetPref(&pref);
        pref.GetSetting()->SetWrkMstr(0);
        pref.GetSetting()->SetWrkTempo(1);
        qv::MessageSink::SetHandler([this](const qv::ByteString& text, const qv::ByteString&, unsigned) {
            messages.emplace_back(text);
            return qv::MessageSink::kIdOk;
        });
    }
    ~RepSong()
    {
        qv::MessageSink::SetHandler({});
        CArticEditorMgr::ClearPosList(&sel);
        CArticEditorMgr::ClearPosList(&out);
        CArticEditorMgr::ClearPosList(&mstr);
        front.reset();
    }
    CArticEditorMgr& Mgr() { return *front->GetEditorMgr(); }
    void SelectBlock(CTrack* t, CBlock* blk)
    {
        b.Select(t, blk);
        sel.AddTail(new CArticPos(b.PosOf(t), HostSongBuilder::PosOf(t, blk), nullptr));
    }
    // A selected block of one note on port 0, channel 0.
    CTrack* OneNote()
    {
        CTrack* t = AddTrack(11, 0);
        CBlock* blk = b.AddBlock(t, 0, 1920);
        b.Note(blk, 0, 0, 60, 480);
        SelectBlock(t, blk);
        return t;
    }
    // The channel of the selected blocks into the work model, as the preparation does it.
    void Convert()
    {
        b.BuildMaps();
        Mgr().SetCEditor(&facade);
        Mgr().SetSelMode(0);
        Mgr().SetSelectBlkPosList(&facade, &sel);
        Mgr().SetBlkPosList();
        ASSERT_EQ(CArticEditorUtil::ConvWrk_ch(&facade, &sel, 1, 1, 0, 0, 10, 0, &wrk, 0, driver.prm, 1, 0, 0, 240),
                  0);
    }
    int WriteBack()
    {
        qv::Position first = nullptr;
        return CArticEditorUtil::ConvAllEvntRep(&wrk, &facade, &pref, &out, &mstr, &first, nullptr, nullptr);
    }
    // (kind, host time in its block, first data byte) of the events of a host block.
    static std::vector<std::vector<long>> Events(const CBlock* blk)
    {
        std::vector<std::vector<long>> v;
        for (const CSongEvent* e : blk->GetEventList()) {
            const SongEventRecord& r = e->GetRecord();
            const long first = r.data && r.dataLength ? r.data[0] : r.data1;
            v.push_back({static_cast<long>(r.kind), r.time, first});
        }
        return v;
    }

    std::unique_ptr<CArticProc> front;
    CArticEditorMgr::PosList sel;
    CArticEditorMgr::PosList out;
    CArticEditorMgr::PosList mstr;
    CArticWrk wrk;
    std::vector<std::string> messages;
};

// A work event appended to the first block of a work track.
CArticWrkEvnt* AddWork(CArticWrk& wrk, int track, std::uint8_t status, std::int64_t t, std::uint8_t p1,
                       std::uint8_t p2 = 0, std::int64_t gate = 0)
{
    CArticWrkBlk* blk = wrk.Get(track)->Get(0);
    auto* e = new CArticWrkEvnt(blk, wrk.GetFreeEvntNo());
    e->SetStatus(status);
    e->SetTime(t, 0);
    e->SetGateTime(gate);
    e->SetPost1(p1);
    e->SetPost2(p2);
    blk->Sort(e, 1);
    return e;
}

} // namespace

TEST(CArticEditorUtilRep, TheChannelGoesIntoOneNewBlockAndTheMasterTrackTakesOnlyTempos)
{
    RepSong s;
    CSongEvent* tempo0 = s.b.Tempo(0, 500000);
    s.b.Tempo(1920, 600000);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* src = s.b.AddBlock(t, 0, 3840);
    s.b.Note(src, 960, 0, 60, 480);
    s.b.Note(src, 1920, 0, 62, 480);
    s.SelectBlock(t, src);
    s.Convert();

    // The converted model: a new tempo at 0 and a time signature the mode leaves out.
    CArticWrkEvnt* tempo = s.wrk.Get(0)->Get(0)->Get(0);
    ASSERT_EQ(tempo->GetMetaType(), 0x51);
    const std::uint8_t fast[] = {0x03, 0xD0, 0x90};  // 250000 us
    tempo->SetMeta(0x51, fast, 3);
    CArticWrkEvnt* meter = AddWork(s.wrk, 0, 0xFF, 240, 0);
    const std::uint8_t threeFour[] = {3, 2, 24, 8};
    meter->SetMeta(0x58, threeFour, 4);
    AddWork(s.wrk, 1, 0x80, 700, 60, 0);  // a note-off is never written

    ASSERT_EQ(s.WriteBack(), 0);
    EXPECT_EQ(CArticEditorUtil::GetResetEvnt(), 0);
    EXPECT_TRUE(s.messages.empty());

    // The host's time-0 tempo event took the new value in place; the one at 1920 was cleared
    // and written again from the model; the time signature was not written.
    const CBlock* cond = s.b.CondBlock();
    ASSERT_EQ(cond->GetEventList().GetCount(), 2);
    EXPECT_EQ(cond->GetEventList().GetHead(), tempo0);
    EXPECT_EQ(tempo0->GetData()[1], 0x03);
    EXPECT_EQ(tempo0->GetData()[3], 0x90);
    EXPECT_EQ(RepSong::Events(cond)[1], (std::vector<long>{0x100000, 1920, 0x51}));

    // The source block is gone; one new block spans the written time of the whole model (the
    // conductor's tempo at 0 to the end of the last note), the voice set-up included.
    ASSERT_EQ(t->GetBlockList().GetCount(), 1);
    const CBlock* written = t->GetBlockList().GetHead();
    EXPECT_NE(written, src);
    EXPECT_EQ(written->GetInfo().start, 0);
    EXPECT_EQ(written->GetInfo().end, 2400);
    const auto events = RepSong::Events(written);
    const std::vector<std::vector<long>> expected{
        {0x100, 900, 0}, {0x100, 920, 32}, {0x200, 940, 0}, {0x40, 960, 60}, {0x40, 1920, 62}};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(s.out.GetCount(), 1);  // the new block
}

TEST(CArticEditorUtilRep, ASecondWriteBackFirstRemovesWhatTheFirstCreated)
{
    RepSong s;
    s.b.Tempo(0, 500000);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* src = s.b.AddBlock(t, 0, 3840);
    s.b.Note(src, 960, 0, 60, 480);
    s.SelectBlock(t, src);
    s.Convert();
    ASSERT_EQ(s.WriteBack(), 0);
    s.front->SetIsFirst(0);
    ASSERT_EQ(s.WriteBack(), 0);
    ASSERT_EQ(t->GetBlockList().GetCount(), 1);
    EXPECT_EQ(RepSong::Events(t->GetBlockList().GetHead()).size(), 4u);
}

TEST(CArticEditorUtilRep, AnExtraTrackReadForAllWrkIsContextAndNotWrittenBack)
{
    RepSong s;
    s.pref.GetSetting()->SetWrkTempo(0);  // master track left alone
    s.b.Tempo(0, 500000);
    CTrack* t = s.AddTrack(11, 0);
    CBlock* src = s.b.AddBlock(t, 0, 1920);
    s.b.Note(src, 0, 0, 60, 480);
    CTrack* other = s.AddTrack(12, 1);
    CBlock* ob = s.b.AddBlock(other, 0, 1920);
    s.b.Note(ob, 0, 1, 70, 480);
    s.pref.GetSetting()->SetAllWrk(1);
    s.SelectBlock(t, src);
    s.b.BuildMaps();
    s.Mgr().SetCEditor(&s.facade);
    s.Mgr().SetSelMode(0);
    s.Mgr().SetSelectBlkPosList(&s.facade, &s.sel);
    s.Mgr().SetBlkPosList();
    ASSERT_EQ(CArticEditorUtil::ConvWrk_ch(&s.facade, &s.sel, 1, 0, 0, 0, 10, 1, &s.wrk, 1, s.driver.prm, 1, 0, 0, 240),
              0);
    ASSERT_EQ(s.wrk.GetCount(), 3);
    ASSERT_EQ(s.WriteBack(), 0);
    EXPECT_EQ(s.b.CondBlock()->GetEventList().GetCount(), 1);
    // The other track keeps its one block and its note once: nothing of it comes back twice.
    ASSERT_EQ(other->GetBlockList().GetCount(), 1);
    EXPECT_EQ(other->GetBlockList().GetHead(), ob);
    EXPECT_EQ(RepSong::Events(ob), (std::vector<std::vector<long>>{{0x40, 0, 70}}));
    EXPECT_EQ(other->GetInfo().channel, 1);
    // The selected track is written, as a channel of its own.
    ASSERT_EQ(t->GetBlockList().GetCount(), 1);
    EXPECT_NE(t->GetBlockList().GetHead(), src);
}

TEST(CArticEditorUtilRep, DataBytesAbove127AreWrittenAs127AndNumbersAbove127NotAtAll)
{
    RepSong s;
    CTrack* t = s.AddTrack(11, 0);
    CBlock* src = s.b.AddBlock(t, 0, 1920);
    s.b.Note(src, 0, 0, 60, 480);
    s.SelectBlock(t, src);
    s.Convert();
    CArticWrkEvnt* note = s.wrk.Get(1)->Get(0)->Get(static_cast<int>(s.wrk.Get(1)->Get(0)->GetCount()) - 1);
    ASSERT_EQ(note->GetStatus(), 0x90);
    note->SetPost2(200);
    AddWork(s.wrk, 1, 0xB0, 100, 7, 255);
    AddWork(s.wrk, 1, 0xB0, 101, 130, 5);  // no controller
    AddWork(s.wrk, 1, 0xD0, 102, 240);
    AddWork(s.wrk, 1, 0xE0, 103, 0x80, 0x90);
    CArticWrkEvnt* rpn = AddWork(s.wrk, 1, 0x20, 104, 0, 0);
    rpn->SetPost3(150);
    AddWork(s.wrk, 1, 0x10, 105, 200, 1);  // no parameter
    ASSERT_EQ(s.WriteBack(), 0);
    const CBlock* written = t->GetBlockList().GetHead();
    std::vector<SongEventRecord> recs;
    for (const CSongEvent* e : written->GetEventList())
        if (e->GetKind() != 0x200 && !(e->GetKind() == 0x100 && (e->GetRecord().data1 == 0 || e->GetRecord().data1 == 32)))
            recs.push_back(e->GetRecord());
    ASSERT_EQ(recs.size(), 5u);
    EXPECT_EQ(recs[0].data2, 127);  // velocity
    EXPECT_EQ(recs[1].data1, 7);
    EXPECT_EQ(recs[1].data2, 127);
    EXPECT_EQ(recs[2].data1, 127);  // channel pressure
    EXPECT_EQ(recs[3].data1, 127);  // bend LSB and MSB
    EXPECT_EQ(recs[3].data2, 127);
    EXPECT_EQ(recs[4].kind, 0x4u);
    EXPECT_EQ(recs[4].data3, 127);
}

TEST(CArticEditorUtilRep, SetUpBeforeTheSongsStartIsWrittenAtTimeZeroInItsOrder)
{
    // A program change at 0 draws the target bank select before it, before the song's start;
    // the program itself becomes the target's (0 here).
    RepSong s;
    CTrack* t = s.AddTrack(11, 0);
    CBlock* src = s.b.AddBlock(t, 0, 1920);
    s.b.Short(src, 0x200, 0, 0, 33);
    s.b.Note(src, 480, 0, 60, 480);
    s.SelectBlock(t, src);
    s.Convert();
    ASSERT_LT(s.wrk.Get(1)->Get(0)->Get(0)->GetTime(), 0);

    ASSERT_EQ(s.WriteBack(), 0);
    const CBlock* written = t->GetBlockList().GetHead();
    EXPECT_EQ(written->GetInfo().start, 0);
    const std::vector<std::vector<long>> expected{{0x100, 0, 0}, {0x100, 0, 32}, {0x200, 0, 0}, {0x40, 480, 60}};
    EXPECT_EQ(RepSong::Events(written), expected);
}

TEST(CArticEditorUtilRep, ARefusedLockOrAnUnpreparedDriverIsReportedAndWritesNothing)
{
    {
        RepSong s;
        CTrack* t = s.AddTrack(11, 0);
        CBlock* src = s.b.AddBlock(t, 0, 1920);
        s.b.Note(src, 0, 0, 60, 480);
        s.SelectBlock(t, src);
        s.Convert();
        s.driver.notPrepared = 1;
        EXPECT_EQ(s.WriteBack(), 1);
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_FALSE(s.messages[0].empty());
        EXPECT_EQ(t->GetBlockList().GetHead(), src);
        EXPECT_EQ(s.Mgr().GetMpLock(), nullptr);
    }
    {
        RepSong s;
        s.OneNote();
        s.Convert();
        ASSERT_EQ(s.Mgr().CreateMpLock(1), qv::hr::Ok);  // held elsewhere
        EXPECT_EQ(s.WriteBack(), 1);
        EXPECT_FALSE(s.messages.empty());
        s.Mgr().DeleteMpLock();
    }
    RepSong s;
    s.OneNote();
    s.driver.articProc = nullptr;  // a write-back that fails after it began
    s.Convert();
    CArticEditorUtil::SetResetEvnt(0);
    EXPECT_EQ(s.WriteBack(), 1);
    EXPECT_EQ(CArticEditorUtil::GetResetEvnt(), 1);
    CArticEditorUtil::SetResetEvnt(0);
    EXPECT_EQ(CArticEditorUtil::IsOutMstrTrk(), 2);
}

TEST(CArticEditorUtilRep, TheMasterTrackIsSavedResetToDefaultsAndRestored)
{
    RepSong s;
    CSongEvent* tempo0 = s.b.Tempo(0, 600000);
    CSongEvent* meter0 = s.b.TimeSig(0, 3, 2);
    s.b.Tempo(960, 400000);
    CTrack* t = s.AddTrack(11, 0);
    s.b.Note(s.b.AddBlock(t, 0, 960), 0, 0, 60, 480);
    s.b.BuildMaps();
    ASSERT_EQ(s.Mgr().CreateMpLock(1), qv::hr::Ok);
    ASSERT_EQ(CArticEditorUtil::LoadMstrTrk(&s.facade, &s.mstr), 0);
    ASSERT_EQ(s.mstr.GetCount(), 3);

    ASSERT_EQ(CArticEditorUtil::DeleteAll(&s.facade), 0);
    EXPECT_EQ(t->GetBlockList().GetCount(), 0);
    const CBlock* cond = s.b.CondBlock();
    ASSERT_EQ(cond->GetEventList().GetCount(), 2);  // the time-0 meter and tempo, now 4/4 and 120
    EXPECT_EQ(meter0->GetData()[1], 4);
    EXPECT_EQ(meter0->GetData()[2], 2);
    EXPECT_EQ((tempo0->GetData()[1] << 16) | (tempo0->GetData()[2] << 8) | tempo0->GetData()[3], 500000);

    ASSERT_EQ(CArticEditorUtil::StoreMstrTrk(&s.facade, &s.mstr), 0);
    ASSERT_EQ(cond->GetEventList().GetCount(), 3);
    EXPECT_EQ(meter0->GetData()[1], 3);
    EXPECT_EQ((tempo0->GetData()[1] << 16) | (tempo0->GetData()[2] << 8) | tempo0->GetData()[3], 600000);
    EXPECT_EQ(RepSong::Events(cond)[2], (std::vector<long>{0x100000, 960, 0x51}));
    s.Mgr().DeleteMpLock();
}

TEST(CArticEditorUtilRep, ClearingKeepsOnlyTheRememberedMeterAndTempoThemselves)
{
    // Kept is the event remembered at that track and block while remembered; the same handle
    // under another place, or with its flag down, is cleared like any time-0 meta.
    struct Case {
        const char* what;
        bool otherTrack;
        int isMeas;
        bool kept;
    };
    for (const Case& c : {Case{"remembered", false, 1, true}, Case{"another track's", true, 1, false},
                          Case{"flag down", false, 0, false}}) {
        RepSong s;
        CTrack* t = s.AddTrack(11, 0);
        s.b.Note(s.b.AddBlock(t, 0, 960), 0, 0, 60, 480);
        s.b.BuildMaps();
        ASSERT_EQ(s.Mgr().CreateMpLock(1), qv::hr::Ok);
        ASSERT_EQ(CArticEditorUtil::ClearMstrTrk(&s.facade), 0);  // write mode 3 from here
        CSongEvent* meta = s.b.KeySig(0, 2, 0);
        const qv::Position master = s.b.PosOf(s.b.CondTrack());
        const qv::Position block = HostSongBuilder::PosOf(s.b.CondTrack(), s.b.CondBlock());
        s.Mgr().SetIsMeas(c.isMeas);
        s.Mgr().SetMeasTrk(c.otherTrack ? s.b.PosOf(t) : master);
        s.Mgr().SetMeasBlk(block);
        s.Mgr().SetMeasEvnt(HostSongBuilder::PosOf(s.b.CondBlock(), meta));
        ASSERT_EQ(CArticEditorUtil::DeleteEvnt(&s.facade, master, block), 0) << c.what;
        EXPECT_EQ(s.b.CondBlock()->GetEventList().Find(meta) != nullptr, c.kept) << c.what;
        s.Mgr().DeleteMpLock();
    }
}

TEST(CArticEditorUtilRep, ABlockIsWrittenAtTimesFromItsHostBlocksStartAndAnUnreadableHostBlockTakesNothing)
{
    RepSong s;
    CTrack* t = s.OneNote();
    s.Convert();
    CBlock* target = s.b.AddBlock(t, 1920, 3840);
    CTrack* other = s.AddTrack(12, 1);
    CBlock* foreign = s.b.AddBlock(other, 0, 1920);
    for (const auto& [time, value] : {std::pair{2000, 10}, {2100, 20}, {3000, 30}})
        AddWork(s.wrk, 1, 0xB0, time, 7, static_cast<std::uint8_t>(value));
    CArticWrkBlk* blk = s.wrk.Get(1)->Get(0);
    const auto volumes = [](const CBlock* b) {
        std::vector<std::vector<long>> v;
        for (const auto& e : RepSong::Events(b))
            if (e[0] == 0x100 && e[2] == 7) v.push_back({e[1]});
        return v;
    };
    struct Case {
        const char* name;
        CTrack* owner;      // t, or another track: its block is no block of t
        CBlock* hostBlock;
        int result;
        std::vector<std::vector<long>> written;  // host times of the volume events in target after
    };
    // The host counts 960 per quarter note against the model's 480: the block's start, 1920,
    // is 960 in the model, and each time from it is doubled.
    const std::vector<std::vector<long>> fromStart{{2080}, {2280}, {4080}};
    const Case cases[] = {
        {"every event counts from the block's start", t, target, 0, fromStart},
        {"a block of another track: nothing more", other, foreign, 1, fromStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s.Mgr().CreateMpLock(1), qv::hr::Ok);
        const int before = foreign->GetEventList().GetCount();
        const qv::Position hostBlock = HostSongBuilder::PosOf(c.owner, c.hostBlock);
        EXPECT_EQ(CArticEditorUtil::ConvEvnt(blk, &s.facade, s.b.PosOf(t), hostBlock, 0), c.result);
        s.Mgr().DeleteMpLock();
        EXPECT_EQ(volumes(target), c.written);
        EXPECT_EQ(foreign->GetEventList().GetCount(), before);
    }
}

TEST(CArticEditorUtilRep, TheFirstBlockListIsEmptiedByEveryWriteBackAndGoesWithASuccessfulOne)
{
    RepSong s;
    CTrack* t = s.OneNote();
    CTrack* other = s.AddTrack(12, 1);
    const qv::Position track = s.b.PosOf(t);
    const qv::Position block = t->GetBlockList().GetHeadPosition();
    CBlock* otherBlk = s.b.AddBlock(other, 0, 960);
    const qv::Position elsewhere = HostSongBuilder::PosOf(other, otherBlk);

    EXPECT_EQ(CArticEditorUtil::AddFirstBlk(track, block), 0);
    EXPECT_EQ(CArticEditorUtil::AddFirstBlk(track, block), 0);  // listed once
    EXPECT_EQ(CArticEditorUtil::AddFirstBlk(nullptr, block), 1);
    EXPECT_EQ(CArticEditorUtil::IsFirstBlk(track, block), 1);
    EXPECT_EQ(CArticEditorUtil::IsFirstBlk(track, elsewhere), 0);
    EXPECT_EQ(CArticEditorUtil::IsFirstTrk(track), 1);
    EXPECT_EQ(CArticEditorUtil::IsFirstTrk(s.b.PosOf(other)), 0);

    // A write-back that fails after it began leaves an emptied list.
    s.driver.articProc = nullptr;
    s.Convert();
    EXPECT_EQ(s.WriteBack(), 1);
    EXPECT_EQ(CArticEditorUtil::IsFirstBlk(track, block), 0);
    EXPECT_EQ(CArticEditorUtil::IsFirstTrk(track), 0);
    CArticEditorUtil::SetResetEvnt(0);

    // A successful one deletes it.
    EXPECT_EQ(CArticEditorUtil::AddFirstBlk(s.b.PosOf(other), elsewhere), 0);
    s.driver.articProc = s.front.get();
    EXPECT_EQ(s.WriteBack(), 0);
    EXPECT_EQ(CArticEditorUtil::IsFirstBlk(s.b.PosOf(other), elsewhere), 0);
    EXPECT_EQ(CArticEditorUtil::IsFirstTrk(s.b.PosOf(other)), 0);
}

// The write-back of a block steps the progress once for every 11 events it walks, written or not.
TEST(CArticEditorUtilRep, ABlocksWriteBackStepsTheProgressEveryElevenEvents)
{
    struct Case {
        int walked;  // the converted events and those added after them
        int steps;
    };
    for (const Case c : {Case{10, 0}, Case{11, 1}, Case{21, 1}, Case{22, 2}, Case{45, 4}}) {
        SCOPED_TRACE(c.walked);
        RepSong s;
        CTrack* t = s.OneNote();
        s.Convert();
        CBlock* target = s.b.AddBlock(t, 1920, 3840);
        CArticWrkBlk* blk = s.wrk.Get(1)->Get(0);
        const int converted = blk->GetCount();
        ASSERT_LT(converted, 10);
        // Modulation messages, every third one a note-off instead, which is walked but not written.
        int written = 0;
        for (int i = converted; i < c.walked; ++i) {
            const bool off = i % 3 == 0;
            AddWork(s.wrk, 1, off ? 0x80 : 0xB0, 2000 + i, 1, static_cast<std::uint8_t>(i));
            written += off ? 0 : 1;
        }
        ASSERT_EQ(s.Mgr().CreateMpLock(1), qv::hr::Ok);
        const int before = s.driver.progress;
        EXPECT_EQ(CArticEditorUtil::ConvEvnt(blk, &s.facade, s.b.PosOf(t), HostSongBuilder::PosOf(t, target), 0), 0);
        EXPECT_EQ(s.driver.progress - before, c.steps);
        s.Mgr().DeleteMpLock();
        int modulations = 0;
        for (const auto& e : RepSong::Events(target)) modulations += e[0] == 0x100 && e[2] == 1 ? 1 : 0;
        EXPECT_EQ(modulations, written);
    }
}
