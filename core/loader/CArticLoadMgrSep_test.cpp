// The part separation: routing by string and owner track, the master copy, and the parts'
// channels, voices and pre-note events.
#include "loader/CArticLoadMgr.h"

#include "testing/WrkModelBuilder.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticArrayCh.h"
#include "work/CArticErr.h"
#include "work/CArticPref.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvtest::WrkModelBuilder;
using Nos = std::vector<std::uint32_t>;

// A source model (conductor with a time signature and a tempo), the preferences and the
// output model.
class Separation : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        src.TimeSig(0, 4, 4);
        src.Tempo(0, 500000);
        pref.GetSetting()->SetDefBlkName("Part");
        for (int i = 0; i < 12; ++i) {
            pref.GetSep()->SetCh(i, 20u + static_cast<std::uint32_t>(i));
            pref.GetSep()->SetPort(i, 40u + static_cast<std::uint32_t>(i));
        }
    }
    void TearDown() override { CArticErr::Delete(); }

    int Run(CArticArrayCh* used = nullptr, CArticArrayCh* client = nullptr)
    {
        return mgr.Separate(nullptr, pref.GetSep(), pref.GetSetting(), &out, 'x', used, client);
    }
    // Track numbers of the output model in list order.
    Nos TrkNos()
    {
        Nos nos;
        for (int i = 0; i < out.GetCount(); ++i) nos.push_back(out.Get(i)->GetTrkNo());
        return nos;
    }
    // The events of the output track numbered trkNo (block 0).
    std::vector<CArticWrkEvnt*> Part(std::uint32_t trkNo)
    {
        CArticWrkTrk* trk = out.Get(trkNo);
        return trk && trk->Get(0) ? qvtest::Events(trk->Get(0)) : std::vector<CArticWrkEvnt*>{};
    }
    Nos PartNos(std::uint32_t trkNo)
    {
        Nos nos;
        for (CArticWrkEvnt* e : Part(trkNo)) nos.push_back(e->GetEvntNo());
        return nos;
    }
    CArticWrkEvnt* Fingered(CArticWrkBlk* blk, std::int64_t t, std::uint8_t gen, std::uint32_t group)
    {
        CArticWrkEvnt* e = src.Note(blk, t, 60, 100, 64, gen);
        e->SetOrgTrkID(group);
        return e;
    }

    WrkModelBuilder src;
    CArticPref pref;
    CArticWrk out;
    CArticLoadMgr mgr{&src.Wrk(), nullptr, nullptr};
};

TEST_F(Separation, WithoutFingeringEverySelectedEventGoesToOnePart)
{
    CArticWrkTrk* t1 = src.AddTrk(1, 1, 3);
    t1->SetOrgTrkID(0x11);
    t1->SetTrkAttr(2);
    t1->SetSeqTrkNo(7);
    WrkModelBuilder::Blk(t1)->SetPos(0, t1->GetPosTrk(), nullptr);
    CArticWrkEvnt* a = src.Note(WrkModelBuilder::Blk(t1), 480, 60, 100);
    CArticWrkTrk* off = src.AddTrk(2, 0, 4);  // not selected
    src.Note(WrkModelBuilder::Blk(off), 0, 61, 100);
    CArticWrkTrk* t3 = src.AddTrk(3, 1, 5);
    CArticWrkEvnt* b = src.Note(WrkModelBuilder::Blk(t3), 240, 62, 100);
    CArticWrkEvnt* c = src.Cc(src.AddBlk(t3), 960, 7, 90);
    out.NewTrk(0);  // cleared first

    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(TrkNos(), (Nos{0, 1}));
    // The master copy keeps the numbers and is the measure block.
    const std::vector<CArticWrkEvnt*> master = Part(0);
    ASSERT_EQ(master.size(), 2u);
    EXPECT_EQ(master[0]->GetEvntNo(), qvtest::Events(src.MeasBlk())[0]->GetEvntNo());
    EXPECT_EQ(out.GetMeasBlk(), out.Get(0u)->Get(0));
    EXPECT_EQ(out.Get(0u)->GetCh(), 0xFFFFFFFEu);
    // Part 0 holds every event of the selected tracks by time, under their numbers.
    EXPECT_EQ(PartNos(1), (Nos{b->GetEvntNo(), a->GetEvntNo(), c->GetEvntNo()}));
    EXPECT_EQ(out.GetEvntInEvntPosArray(c->GetEvntNo(), 1), Part(1)[2]);
    CArticWrkTrk* part = out.Get(1u);
    EXPECT_EQ(part->GetCh(), 3u);  // the first source track's channel and port
    EXPECT_EQ(part->GetPort(), 0u);
    EXPECT_EQ(part->GetOrigCh(), 3u);
    EXPECT_EQ(part->GetSelTrk(), 1);
    EXPECT_EQ(part->GetOrgTrkID(), 0x11u);  // copied unchanged
    EXPECT_EQ(part->GetTrkAttr(), 2);
    EXPECT_EQ(part->GetSeqTrkNo(), 7);
    EXPECT_EQ(part->Get(0)->GetBlkName(), "Part");
    ASSERT_EQ(part->Get(0)->GetPosArray()->GetSize(), WrkModelBuilder::Blk(t1)->GetPosArray()->GetSize());
    // The source model is left as it was.
    EXPECT_EQ(qvtest::Events(WrkModelBuilder::Blk(t1)).size(), 1u);

    // Missing links.
    CArticLoadMgr noWrk(nullptr, nullptr, nullptr);
    EXPECT_EQ(noWrk.Separate(nullptr, pref.GetSep(), pref.GetSetting(), &out, 0, nullptr, nullptr), 1);
    EXPECT_EQ(mgr.Separate(nullptr, nullptr, pref.GetSetting(), &out, 0, nullptr, nullptr), 1);
    EXPECT_EQ(mgr.Separate(nullptr, pref.GetSep(), nullptr, &out, 0, nullptr, nullptr), 1);
    EXPECT_EQ(mgr.Separate(nullptr, pref.GetSep(), pref.GetSetting(), nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(TrkNos(), (Nos{0, 1}));
}

TEST_F(Separation, WithoutSourceBlocksOrMasterOnlyWhatExistsIsMade)
{
    auto* bare = new CArticWrkTrk(&src.Wrk(), 1, 0, 0);  // a selected track without blocks
    src.Wrk().AddTail(bare);
    bare->SetSelTrk(1);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(TrkNos(), (Nos{0}));

    CArticWrk noMaster;
    auto* trk = new CArticWrkTrk(&noMaster, 2, 1, 0);
    noMaster.AddTail(trk);
    trk->SetSelTrk(1);
    trk->NewBlk();
    CArticLoadMgr other(&noMaster, nullptr, nullptr);
    ASSERT_EQ(other.Separate(nullptr, pref.GetSep(), pref.GetSetting(), &out, 0, nullptr, nullptr), 0);
    EXPECT_EQ(TrkNos(), (Nos{1}));
    EXPECT_EQ(out.GetMeasBlk(), nullptr);
}

TEST_F(Separation, StringsAndOwnerTracksChooseTheParts)
{
    CArticWrkTrk* t1 = src.AddTrk(1, 1, 0);
    CArticWrkBlk* b1 = WrkModelBuilder::Blk(t1);
    CArticWrkEvnt* early = src.Cc(b1, 0, 1, 0);
    early->SetVceSet(1);  // before any routed event: dropped
    CArticWrkEvnt* g0a = Fingered(b1, 10, 0, 5);
    CArticWrkEvnt* g1a = Fingered(b1, 20, 1, 5);
    CArticWrkEvnt* g1b = Fingered(b1, 30, 1, 7);  // slot 1 is group 5's: a new part for slot 2
    CArticWrkEvnt* g12 = Fingered(b1, 40, 12, 9);  // beyond the strings: part 0
    CArticWrkEvnt* plain = src.Note(b1, 50, 64, 10);   // group 0: the first free slot above 0
    CArticWrkBlk* b2 = src.AddBlk(t1);
    CArticWrkEvnt* g1b2 = Fingered(b2, 60, 1, 7);  // group 7's own slot above
    CArticWrkEvnt* vce = src.Cc(b2, 60, 0, 1);
    vce->SetVceSet(1);  // follows the previous event
    CArticWrkTrk* t2 = src.AddTrk(2, 1, 1);
    CArticWrkEvnt* vce2 = src.Cc(WrkModelBuilder::Blk(t2), 0, 32, 1);
    vce2->SetVceSet(1);  // across the track boundary too
    CArticWrkEvnt* g0b = Fingered(WrkModelBuilder::Blk(t2), 70, 0, 7);  // slot 0 is group 5's
    CArticWrkEvnt* plain2 = src.Note(WrkModelBuilder::Blk(t2), 80, 65, 10);  // the free slot has a part now

    ASSERT_EQ(Run(), 0);
    // Parts 1 and 2 for strings 0 and 1; no track 3; conflicts get 4 and 5.
    EXPECT_EQ(TrkNos(), (Nos{0, 1, 2, 4, 5}));
    EXPECT_EQ(PartNos(1), (Nos{g0a->GetEvntNo(), g12->GetEvntNo()}));
    EXPECT_EQ(PartNos(2), (Nos{g1a->GetEvntNo()}));
    EXPECT_EQ(PartNos(4), (Nos{vce2->GetEvntNo(), g1b->GetEvntNo(), g1b2->GetEvntNo(), vce->GetEvntNo(),
                               g0b->GetEvntNo()}));
    EXPECT_EQ(PartNos(5), (Nos{plain->GetEvntNo(), plain2->GetEvntNo()}));
    // A conflict part: its slot's channel and port, the group as owner id, no voice.
    CArticWrkTrk* conflict = out.Get(4u);
    EXPECT_EQ(conflict->GetCh(), 22u);
    EXPECT_EQ(conflict->GetPort(), 42u);
    EXPECT_EQ(conflict->GetOrgTrkID(), 7u);
    EXPECT_EQ(out.Get(5u)->GetOrgTrkID(), 0u);
    EXPECT_EQ(conflict->Get(0)->GetBlkName(), "Part");
    // The parts made for strings take the source tracks' channels.
    EXPECT_EQ(out.Get(1u)->GetCh(), 0u);
    EXPECT_EQ(out.Get(2u)->GetCh(), 1u);
}

TEST_F(Separation, ALastStringOwnedByAnotherGroupFallsBackToPartZero)
{
    CArticWrkBlk* blk = WrkModelBuilder::Blk(src.AddTrk(1, 1, 0));
    CArticWrkEvnt* a = Fingered(blk, 0, 11, 5);
    CArticWrkEvnt* b = Fingered(blk, 10, 11, 7);
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(out.GetCount(), 13);
    EXPECT_EQ(PartNos(12), (Nos{a->GetEvntNo()}));
    EXPECT_EQ(PartNos(1), (Nos{b->GetEvntNo()}));
}

TEST_F(Separation, PreNoteEventsVoicesAndSourceChannels)
{
    // Track 1 (port 1, channel 3) and track 2 (port 2, channel 4); string 2 has no source track.
    CArticWrkTrk* t1 = src.AddTrk(1, 1, 3);
    t1->SetPort(1);
    CArticWrkBlk* b1 = WrkModelBuilder::Blk(t1);
    CArticWrkEvnt* cc = src.Cc(b1, 0, 7, 100);
    src.Text(b1, 0, "intro");
    src.Pb(b1, 10, 100);
    CArticWrkEvnt* sysex3 = src.Event(b1, 0xF0, 20);
    const std::uint8_t part3[] = {0x43, 0x10, 0x4C, 0x08, 0x03 + 16, 0x01, 0x02, 0xF7};
    sysex3->SetSys(part3, sizeof part3);
    src.Note(b1, 480, 60, 100, 64, 0);
    src.Cc(b1, 240, 10, 64);  // at the first note: not before it
    CArticWrkTrk* t2 = src.AddTrk(2, 1, 4);
    t2->SetPort(2);
    CArticWrkBlk* b2 = WrkModelBuilder::Blk(t2);
    CArticWrkEvnt* prg = src.Event(b2, 0xC0, 5, 33);
    src.Note(b2, 240, 62, 100, 64, 2);

    // Used channels: port 1 / channel 3, port 2 / channel 4; client voices for both.
    CArticArrayCh used, client;
    used.InitOrigiCh();
    client.InitOrigiCh();
    used.UpdateOrigiCh(1 * 256 + 3);
    used.UpdateOrigiCh(2 * 256 + 4);
    client.UpdateProNo(1 * 256 + 3, 10);
    client.UpdateBSelMsb(1 * 256 + 3, 11);
    client.UpdateBSelLsb(1 * 256 + 3, 12);
    client.UpdateProNo(2 * 256 + 4, 20);

    // Port 1's parts sit at address 1 of their device.
    const ArticBridgePlug saved = work::GetBridgePlug();
    ArticBridgePlug plug = saved;
    plug.portAdrsFromPortNo = [](CKPXManager*, std::uint32_t port, std::uint32_t* address) {
        *address = port == 1 ? 1 : 9;
        return port == 1 ? 0 : 1;
    };
    work::SetBridgePlug(plug);
    const int result = Run(&used, &client);
    work::SetBridgePlug(saved);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(TrkNos(), (Nos{0, 1, 2, 3}));

    // Channels and ports: the source tracks', and for the part without one the first source
    // track's as its source channel.
    struct Expect {
        std::uint32_t trkNo, ch, port, origCh, origPort, proNo, msb, lsb;
    };
    for (const Expect& x : {Expect{1, 3, 1, 3, 1, 10, 11, 12}, Expect{2, 4, 2, 4, 2, 20, 0, 0},
                            Expect{3, 0xFFFFFFFE, 0, 3, 1, 10, 11, 12}}) {
        CArticWrkTrk* trk = out.Get(x.trkNo);
        ASSERT_NE(trk, nullptr) << x.trkNo;
        EXPECT_EQ(trk->GetCh(), x.ch) << x.trkNo;
        EXPECT_EQ(trk->GetPort(), x.port) << x.trkNo;
        EXPECT_EQ(trk->GetOrigCh(), x.origCh) << x.trkNo;
        EXPECT_EQ(trk->GetOrigPort(), x.origPort) << x.trkNo;
        EXPECT_EQ(trk->Get(0)->GetProNo(), x.proNo) << x.trkNo;
        EXPECT_EQ(trk->Get(0)->GetBSelMsb(), x.msb) << x.trkNo;
        EXPECT_EQ(trk->Get(0)->GetBSelLsb(), x.lsb) << x.trkNo;
    }
    // The source blocks with pre-note events take their voices.
    EXPECT_EQ(b1->GetProNo(), 10);
    EXPECT_EQ(b1->GetBSelLsb(), 12);
    EXPECT_EQ(b2->GetProNo(), 20);

    // Part 0: every routed event (track 2's program change too), then again every pre-note
    // event of track 1 but the text, under new numbers.
    const std::vector<CArticWrkEvnt*> p0 = Part(1);
    std::vector<std::uint8_t> statuses;
    for (CArticWrkEvnt* e : p0) statuses.push_back(e->GetStatus());
    EXPECT_EQ(statuses, (std::vector<std::uint8_t>{0xB0, 0xFF, 0xB0, 0xC0, 0xE0, 0xE0, 0xF0, 0xF0, 0xB0, 0x90}));
    EXPECT_EQ(p0[0]->GetEvntNo(), cc->GetEvntNo());
    EXPECT_NE(p0[2]->GetEvntNo(), cc->GetEvntNo());
    EXPECT_EQ(out.GetEvntInEvntPosArray(p0[2]->GetEvntNo(), 1), p0[2]);
    // Part 1 routed nothing and takes track 2's program change (a new number). Part 2, without
    // a source track, filters track 1's list with channel 3 at port 1's address 1: the
    // controller and the parameter message of part 3 + 16, not the pitch bend.
    ASSERT_EQ(Part(2).size(), 1u);
    EXPECT_EQ(Part(2)[0]->GetStatus(), 0xC0);
    EXPECT_NE(Part(2)[0]->GetEvntNo(), prg->GetEvntNo());
    std::vector<std::uint8_t> p2;
    for (CArticWrkEvnt* e : Part(3)) p2.push_back(e->GetStatus());
    EXPECT_EQ(p2, (std::vector<std::uint8_t>{0xB0, 0xF0, 0x90}));

    // Without a used-channel array nothing is collected and the voices stay 0.
    ASSERT_EQ(Run(nullptr, &client), 0);
    EXPECT_EQ(Part(1).size(), 7u);
    EXPECT_EQ(Part(2).size(), 0u);
    EXPECT_EQ(out.Get(1u)->Get(0)->GetProNo(), 0);
}

} // namespace
