/*
 * Exercises the expression manager on a small working model: what it returns when links are
 * missing, its text listings by track and block index, and its lookup from a working block to
 * intermediate indexes or host positions. The fixture owns the models and passes the manager their
 * addresses, and SetUp copies the working model into the intermediate one before each test. In the
 * status results checked here, 0 is success and 1 a refused call.
 */
#include "expr/CArticExpMgr.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticPasn.h"
#include "work/CArticPos.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvtest::WrkModelBuilder;

// A working model of tracks 1 and 2 and its core copy as the intermediate model.
struct ExpManager : ::testing::Test {
    WrkModelBuilder w;
    CArticWrkTrk* trk1 = w.AddTrk(1);
    CArticWrkTrk* trk2 = w.AddTrk(2);
    CArticWrk mid;
    CArticExp exp;
    CArticExpBlk flat{nullptr, 0};
    CArticPasn pasn{nullptr};
    // Declared last because it takes the addresses of members above: they are built before it and
    // destroyed after it.
    CArticExpMgr mgr{&w.Wrk(), &exp, &flat, &pasn, &mid};

    void SetUp() override { mid.CopyForCore(w.Wrk()); }
};

TEST_F(ExpManager, MissingLinksGiveOne)
{
    CArticExpMgr bare(nullptr, nullptr, nullptr, nullptr, &mid);
    EXPECT_EQ(bare.ConvToWrk(), 1);
    EXPECT_EQ(mid.IsChangeEvntNo(), 1);  // renumbering is switched on all the same
    EXPECT_EQ(bare.ConvToWrkCombine(), 1);
    EXPECT_EQ(bare.ConvToWrk2(), 1);
    EXPECT_EQ(bare.ConvToWrk3(), 1);
    EXPECT_EQ(bare.ReLinkExp(), 1);
    EXPECT_EQ(bare.SortExp(qv::StringList()), 1);
    EXPECT_EQ(bare.GetSortExpEvntNum(), 0);
    qv::StringList lines;
    lines.AddTail("old");
    EXPECT_EQ(bare.GetWrkStrList(lines, 0, 0), 1);
    EXPECT_TRUE(lines.IsEmpty());
    std::vector<int> t, b;
    // Starts non-zero, so the 0 checked below must have been written by the call itself.
    int count = 9;
    EXPECT_EQ(bare.GetMidTrkBlkNo(0, 0, &count, t, b), 1);
    EXPECT_EQ(count, 0);
}

TEST_F(ExpManager, ReLinkOfAnEmptyTreeLeavesTheFlatBlockEmpty)
{
    EXPECT_EQ(mgr.ReLinkExp(), 0);
    EXPECT_EQ(mgr.GetSortExpEvntNum(), 0);
    // Nothing to convert counts as success, unlike missing links, which give 1.
    EXPECT_EQ(mgr.ConvToWrk(), 0);
}

TEST_F(ExpManager, ListingsByIndex)
{
    // Track number 1 and block number 3 both end up at index 0, so the listings below match only
    // if the arguments are taken as indexes.
    auto* trk = new CArticExpTrk(&exp, 1, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
    exp.AddTail(trk);
    trk->AddTail(new CArticExpBlk(trk, 3));
    qv::StringList lines;
    EXPECT_EQ(mgr.GetExpStrList(lines), 0);
    EXPECT_EQ(std::vector<qv::ByteString>(lines.begin(), lines.end()), (std::vector<qv::ByteString>{"TRK:1", "BLK:3"}));
    EXPECT_EQ(mgr.GetExpStrList(0, 0, lines), 0);
    EXPECT_EQ(std::vector<qv::ByteString>(lines.begin(), lines.end()), (std::vector<qv::ByteString>{"BLK:3"}));
    EXPECT_EQ(mgr.GetExpStrList(1, -1, lines), 1);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(mgr.GetExpStrList(0, 1, lines), 1);
    qv::StringList whole, one;
    EXPECT_EQ(mgr.GetMidStrList(whole), 0);
    EXPECT_EQ(mgr.GetMidStrList(1, 0, one), 0);
    EXPECT_FALSE(one.IsEmpty());
    EXPECT_LT(one.GetCount(), whole.GetCount());
    EXPECT_EQ(mgr.GetWrkStrList(-1, 0, one, 0, 0), 1);
    EXPECT_EQ(mgr.GetWrkStrList(1, 5, one, 0, 0), 1);
}

TEST_F(ExpManager, MidTrackAndBlockOfAWorkBlock)
{
    std::vector<int> t, b;
    int count = 0;
    // Work track index 1 (track 1) went to the intermediate track of the same original number.
    const int k = mid.GetOrigTrkIndex(1);
    ASSERT_GE(k, 0);
    EXPECT_EQ(mgr.GetMidTrkBlkNo(1, 0, &count, t, b), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t, std::vector<int>{k});
    EXPECT_EQ(b, std::vector<int>{0});
    // Block -1 asks for the track alone and comes back as -1 instead of an index.
    EXPECT_EQ(mgr.GetMidTrkBlkNo(1, -1, &count, t, b), 0);
    EXPECT_EQ(b, std::vector<int>{-1});
    // A layer block of that block adds its pair.
    CArticWrkBlk* midBlk = mid.Get(k)->Get(0);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(midBlk);
    pasn.AddTail(data);
    CArticWrkTrk* layer = mid.NewTrk(0);
    ASSERT_NE(layer, nullptr);
    data->Set(1u, layer->NewBlk());
    EXPECT_EQ(mgr.GetMidTrkBlkNo(1, 0, &count, t, b), 0);
    EXPECT_EQ(count, 2);
    // The two lists run in parallel: the target block's own pair first, then the layer's.
    EXPECT_EQ(t, (std::vector<int>{k, mid.GetIndex(layer)}));
    EXPECT_EQ(b, (std::vector<int>{0, 0}));
    // A working track with no intermediate counterpart.
    w.AddTrk(7);
    // Index 3 is the track just added, after the copy in SetUp; count falls from 2 to 0.
    EXPECT_EQ(mgr.GetMidTrkBlkNo(3, 0, &count, t, b), 1);
    EXPECT_EQ(count, 0);
}

TEST_F(ExpManager, HostPositionsOfAWorkBlock)
{
    std::vector<qv::Position> t, b;
    int count = 0;
    CArticWrkBlk* blk = trk1->Get(0);
    EXPECT_EQ(mgr.GetMidTrkBlkPos(1, 0, &count, t, b), 1);
    // Only the addresses serve, as distinct position values; the ints are never read.
    int host[4];
    blk->GetPosArray()->Add(new CArticPos(reinterpret_cast<qv::Position>(&host[0]), reinterpret_cast<qv::Position>(&host[1]), nullptr));
    blk->GetPosArray()->Add(new CArticPos(reinterpret_cast<qv::Position>(&host[2]), nullptr, nullptr));
    EXPECT_EQ(mgr.GetMidTrkBlkPos(1, 0, &count, t, b), 0);
    // Two entries were added, yet one position is counted, and it is the first entry's.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t.front(), reinterpret_cast<qv::Position>(&host[0]));
    // Unlike GetMidTrkBlkNo, this lookup refuses block -1.
    EXPECT_EQ(mgr.GetMidTrkBlkPos(1, -1, &count, t, b), 1);
}

} // namespace
