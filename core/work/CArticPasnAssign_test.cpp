// Port and channel searches and assignment of the part assignment, on hand-built work models
// and a host song served through the facade.
#include "work/CArticPasn.h"

#include "testing/ServedHostSong.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticArrayCh.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using Pair = std::pair<std::uint32_t, std::uint32_t>;
constexpr std::uint32_t kParked = 7;  // a port no search looks at

Pair PairOf(const CArticWrkTrk* trk)
{
    return {trk->GetPort(), trk->GetCh()};
}

// A work model and a part assignment on a served song.
struct Assign {
    Assign()
    {
        for (std::uint32_t n = 1; n <= 4; ++n) {
            CArticWrkTrk* trk = w.AddTrk(n);
            trk->SetPort(kParked);
            trks.push_back(trk);
        }
    }
    CArticWrkBlk* Blk(int i) const { return qvtest::WrkModelBuilder::Blk(trks[static_cast<std::size_t>(i)]); }
    // A data with base block i and layer blocks ls, appended to the assignment.
    CArticPasnData* Data(int base, std::initializer_list<int> layers)
    {
        auto* d = new CArticPasnData(&pasn);
        d->AddTail(base < 0 ? qvtest::WrkModelBuilder::Blk(w.CondTrk()) : Blk(base));
        for (int l : layers) d->AddTail(Blk(l));
        pasn.AddTail(d);
        return d;
    }

    qvtest::ServedHostSong s;
    qvtest::WrkModelBuilder w;
    std::vector<CArticWrkTrk*> trks;
    CArticPasn pasn{&s.facade};
};

// A channel array holding these (key, MSB, LSB, program) records.
void Fill(CArticArrayCh& a, std::initializer_list<std::tuple<std::uint32_t, int, int, int>> recs)
{
    for (const auto& [key, msb, lsb, program] : recs) {
        a.UpdateBSelMsb(key, static_cast<std::uint8_t>(msb));
        a.UpdateBSelLsb(key, static_cast<std::uint8_t>(lsb));
        a.UpdateProNo(key, static_cast<std::uint8_t>(program));
    }
}

TEST(CArticPasnAssign, ResetAllGivesEveryLayerTheGivenPair)
{
    Assign a;
    a.Data(0, {1, 2});
    a.pasn.GetCommon()->Set(0, qvtest::WrkModelBuilder::Blk(a.w.CondTrk()), a.Blk(0));
    ASSERT_EQ(a.pasn.ResetAll(1, 4), 0);
    EXPECT_EQ(PairOf(a.trks[0]), Pair(kParked, 0));  // the base block's track stays
    EXPECT_EQ(PairOf(a.trks[1]), Pair(1, 4));
    EXPECT_EQ(PairOf(a.trks[2]), Pair(1, 4));
    EXPECT_EQ(PairOf(a.w.CondTrk()), Pair(1, 4));  // the common counts every track
}

TEST(CArticPasnAssign, ArraySearchesReuseTheWantedVoiceOrTakeAFreeChannel)
{
    Assign a;
    CArticPasnData* d = a.Data(0, {1});
    CArticArrayCh a1, a2, a3, a4;
    Fill(a1, {{0x100, 8, 0, 24}});
    Fill(a2, {{0x101, 8, 0, 24}, {0x104, 1, 0, 0}, {0x105, 8, 0, 24}});
    a4.UpdateOrigiCh(0x101);
    std::uint32_t port = 0, ch = 0;
    a.Blk(1)->SetOutVceSet(1);
    ASSERT_EQ(d->GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, &a1, &a2, &a3, &a4), 1);
    EXPECT_EQ(Pair(port, ch), Pair(1, 5));
    EXPECT_EQ(a.Blk(1)->GetOutVceSet(), 0);
    EXPECT_GE(a4.SearchOrigiCh(0x105), 0);

    // No candidate left: the first channel of the search port (the last match's) in neither
    // the song's nor the assigned set.
    Fill(a3, {{0x100, 0, 0, 0}, {0x102, 0, 0, 0}});
    ASSERT_EQ(d->GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, &a1, &a2, &a3, &a4), 1);
    EXPECT_EQ(Pair(port, ch), Pair(1, 3));
    EXPECT_EQ(a.Blk(1)->GetOutVceSet(), 1);
    // Without a match the incoming port is searched.
    CArticArrayCh none;
    port = 2;
    ASSERT_EQ(d->GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, &none, &none, &a3, &a4), 1);
    EXPECT_EQ(Pair(port, ch), Pair(2, 0));

    // Channel 9 is never handed out, even as the only free one or a matching candidate.
    CArticArrayCh full, assigned, drums;
    for (std::uint32_t c = 0; c < 16; ++c)
        if (c != 9) full.UpdateOrigiCh(0x300 + c);
    Fill(drums, {{0x309, 0, 0, 0}});
    port = 3;
    a.Blk(1)->SetOutVceSet(0);
    EXPECT_EQ(d->GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, &none, &drums, &full, &assigned), 0);
    EXPECT_EQ(a.Blk(1)->GetOutVceSet(), 1);
    EXPECT_EQ(assigned.GetOrigiChNum(), 0);
    // Missing arrays or facade.
    EXPECT_EQ(d->GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, nullptr, &a2, &a3, &a4), 0);
    CArticPasnData orphan(nullptr);
    EXPECT_EQ(orphan.GetEmptyPortCh(a.trks[1], a.Blk(1), &port, &ch, &a1, &a2, &a3, &a4), 0);
}

TEST(CArticPasnAssign, PortCountSearchesStartAtTheGivenPortThenGoUp)
{
    Assign a;
    CArticPasnData* d = a.Data(0, {1});
    // Port 1 (id 12) is full in the song except for channel 3 on a muted track; the work model
    // uses channel 0 of port 0.
    for (std::uint32_t c = 0; c < 16; ++c) {
        if (c == 9) continue;
        CTrack* t = a.s.AddTrack(12, static_cast<std::int32_t>(c), c == 3);
        a.s.b.AddBlock(t, 0, 960);
    }
    a.trks[3]->SetPort(0);
    a.trks[3]->SetCh(0);
    std::uint32_t port = 1, ch = 0;
    ASSERT_EQ(d->GetEmptyPortCh(a.trks[1], 3, &port, &ch), 1);
    EXPECT_EQ(Pair(port, ch), Pair(0, 1));
    port = 1;
    ASSERT_EQ(d->GetEmptyPortCh2(a.trks[1], 3, &port, &ch), 1);
    EXPECT_EQ(Pair(port, ch), Pair(1, 3));
    // Channel 9 of a port otherwise full is not taken: port 2 next.
    for (std::uint32_t c = 1; c < 16; ++c) {
        CArticWrkTrk* trk = a.w.AddTrk(10 + c);
        trk->SetPort(0);
        trk->SetCh(c);
    }
    port = 1;
    ASSERT_EQ(d->GetEmptyPortCh(a.trks[1], 3, &port, &ch), 1);
    EXPECT_EQ(Pair(port, ch), Pair(2, 0));
    port = 1;
    EXPECT_EQ(d->GetEmptyPortCh(a.trks[1], 2, &port, &ch), 0);

    // The port-count assignment: layers get the searched pair, else the given one.
    ASSERT_EQ(a.pasn.ResetSeqAll(3, 1, 0), 0);
    EXPECT_EQ(PairOf(a.trks[1]), Pair(2, 0));
}

TEST(CArticPasnAssign, BaseBlocksKeepTheirPairOrGetTheHostTracks)
{
    Assign a;
    CTrack* host = a.s.AddTrack(21, 5);
    CBlock* hostBlk = a.s.b.AddBlock(host, 0, 960);
    a.Blk(0)->SetPos(a.s.b.PosOf(host), qvtest::HostSongBuilder::PosOf(host, hostBlk));
    a.trks[0]->SetPort(1);
    a.trks[0]->SetCh(3);
    a.Data(0, {});
    a.Data(1, {});
    CArticArrayCh a1, a2, a3, a4;
    Fill(a3, {{0x000, 0, 0, 0}});

    // The first part keeps its real pair; the next one, without host positions, searches.
    ASSERT_EQ(a.pasn.ResetSeqOrig(0, 0, &a1, &a2, &a3, &a4), 0);
    EXPECT_EQ(PairOf(a.trks[0]), Pair(1, 3));
    EXPECT_EQ(a.Blk(0)->GetOutVceSet(), 0);
    EXPECT_EQ(PairOf(a.trks[1]), Pair(0, 1));
    EXPECT_GE(a4.SearchOrigiCh(0x103), 0);

    // ResetOrig and the port-count form read the host track: port "B 1" is index 2.
    ASSERT_EQ(a.pasn.ResetOrig(0, 0), 0);
    EXPECT_EQ(PairOf(a.trks[0]), Pair(2, 5));
    EXPECT_EQ(PairOf(a.trks[1]), Pair(0, 0));
    a.trks[0]->SetCh(1);
    ASSERT_EQ(a.pasn.ResetSeqOrig(3, 0, 0), 0);
    EXPECT_EQ(PairOf(a.trks[0]), Pair(2, 5));
    EXPECT_EQ(PairOf(a.trks[1]), Pair(0, 0));  // a pair already set stays
}

TEST(CArticPasnAssign, APartOnTrackZeroIsLeftAlone)
{
    Assign a;
    a.Data(-1, {1});
    CArticWrkTrk* cond = a.w.CondTrk();
    const Pair before = PairOf(cond);
    CArticArrayCh a1, a2, a3, a4;
    EXPECT_EQ(a.pasn.ResetOrig(2, 2), 0);
    EXPECT_EQ(a.pasn.ResetSeqOrig(2, 2, &a1, &a2, &a3, &a4), 0);
    EXPECT_EQ(a.pasn.ResetSeqOrig(3, 2, 2), 0);
    EXPECT_EQ(a.pasn.ResetSeqOrig2(3, 2, 2), 0);
    EXPECT_EQ(PairOf(cond), before);
    EXPECT_EQ(a4.GetOrigiChNum(), 0);

    CArticPasn empty(&a.s.facade);
    EXPECT_EQ(empty.ResetOrig(0, 0), 1);
    EXPECT_EQ(empty.ResetSeqOrig(3, 0, 0), 1);
    EXPECT_EQ(empty.ResetSeqOrig(0, 0, &a1, &a2, &a3, &a4), 0);
    EXPECT_EQ(empty.GetPortFromPortID(22), 3u);
    EXPECT_EQ(CArticPasn(nullptr).GetPortFromPortID(22), 0u);
}

} // namespace
