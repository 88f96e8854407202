/*
 * Checks how part blocks and shared blocks are stored, found, copied and re-linked, on small work
 * models built in memory. A CArticPasn holds CArticPasnData entries, which are slot arrays of
 * blocks, and a CArticPasnCommon with shared blocks and lists of the blocks that use them.
 * GetWrkBlkArray joins both sides for one base block. The storing calls return 1 on success, while
 * the re-link calls return 0.
 */
#include "work/CArticPasn.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Copied to a vector so that one EXPECT_EQ compares both length and order.
std::vector<CArticWrkBlk*> Blocks(const qv::PtrArray<CArticWrkBlk>& a) { return {a.begin(), a.end()}; }

// A model with tracks numbered 0..n-1, one block each.
struct PasnModel {
    // blks[i] is the block of track i, so a test can name a block by its track number.
    explicit PasnModel(int n)
    {
        for (int i = 0; i < n; ++i) {
            CArticWrkTrk* trk = wrk.NewTrk(0);
            blks.push_back(trk->NewBlk());
        }
    }
    CArticWrk wrk;
    std::vector<CArticWrkBlk*> blks;
};

} // namespace

TEST(CArticPasn, SlotArraysGrowByEightsToCoverTheIndex)
{
    PasnModel m(1);
    CArticWrkBlk* blk = m.blks[0];
    struct Case {
        std::uint32_t index;
        std::size_t size;
    };
    // The size is the next multiple of eight above the index: 15 gives 16, but 16 gives 24,
    // because 16 slots end at index 15. The used count is the highest set slot plus one, whatever
    // the size.
    for (const Case c : {Case{15, 16}, Case{16, 24}, Case{23, 24}, Case{30, 32}, Case{40, 48}}) {
        CArticPasnData data(nullptr);
        EXPECT_EQ(data.Set(c.index, blk), 1) << c.index;
        EXPECT_EQ(data.GetWrkBlkArray()->size(), c.size) << c.index;
        EXPECT_EQ(data.GetBlkNum(), c.index + 1) << c.index;
        EXPECT_EQ(data.Get(c.index), blk);
        EXPECT_EQ(data.Get(c.index - 1), nullptr);
    }

    CArticPasn pasn(nullptr);
    auto* data = new CArticPasnData(&pasn);
    EXPECT_EQ(pasn.Set(30, data), 1);
    EXPECT_EQ(pasn.GetDataNum(), 31u);
    CArticPasnData* got = nullptr;
    EXPECT_EQ(pasn.Get(30u, &got), 1);
    EXPECT_EQ(got, data);
    EXPECT_EQ(pasn.Get(29u, &got), 0);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(pasn.Get(32u), nullptr);  // beyond the array
    // Slot 30 is the last one used, so the tail entry lands in slot 31.
    auto* next = new CArticPasnData(&pasn);
    EXPECT_EQ(pasn.AddTail(next), 1);
    EXPECT_EQ(pasn.Get(31u), next);

    // Without arrays nothing is stored.
    pasn.DeletePasnDataArray();
    // A refused Set leaves the entry with the caller, so the test deletes it here.
    auto* orphan = std::make_unique<CArticPasnData>(&pasn).release();
    EXPECT_EQ(pasn.Set(0, orphan), 0);
    delete orphan;
    CArticPasnData none(nullptr);
    none.DeleteWrkBlkArray();
    EXPECT_EQ(none.AddTail(blk), 0);
    EXPECT_EQ(none.Get(0u), nullptr);
}

TEST(CArticPasn, PartBlocksThenSharedBlocksOfABaseBlock)
{
    // Declared before pasn, so the blocks outlive the slots that point at them.
    PasnModel m(6);
    CArticWrkBlk* base = m.blks[0];
    CArticWrkBlk* other = m.blks[1];
    CArticPasn pasn(nullptr);
    EXPECT_EQ(pasn.IsLayer(), 0);

    auto* first = new CArticPasnData(&pasn);
    first->AddTail(other);
    pasn.AddTail(first);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(base);
    data->Set(2, m.blks[2]);  // slot 1 stays empty
    pasn.AddTail(data);
    EXPECT_EQ(pasn.IsLayerPasnDataArray(), 1);
    EXPECT_EQ(pasn.Get(m.blks[2]), data);  // found by any of its blocks
    EXPECT_EQ(pasn.Get(m.blks[5]), nullptr);

    CArticPasnCommon* common = pasn.GetCommon();
    // Set stores a shared block and registers its first user in one call: base uses shared block
    // 0, other uses shared block 1.
    EXPECT_EQ(common->Set(0, m.blks[3], base), 1);
    EXPECT_EQ(common->Set(1, m.blks[4], other), 1);
    EXPECT_EQ(common->Entry(1, base), 1);
    EXPECT_EQ(common->Entry(1, base), 1);  // registered once
    EXPECT_EQ(common->Entry(20, base), 1);  // grows the user lists; no shared block there
    EXPECT_EQ(common->GetWrkBlkList(1)->GetCount(), 2);
    EXPECT_EQ(pasn.IsLayerPasnCommon(), 1);

    qv::PtrArray<CArticWrkBlk> blocks;
    blocks.Add(m.blks[5]);  // the output starts empty
    int count = -1;
    // Part blocks come first in slot order, skipping the empty slot, then shared blocks in index
    // order: slots 0 and 2, then shared 0 and 1, make four.
    EXPECT_EQ(pasn.GetWrkBlkArray(base, &count, blocks), 1);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Blocks(blocks), (std::vector<CArticWrkBlk*>{base, m.blks[2], m.blks[3], m.blks[4]}));
    EXPECT_EQ(pasn.GetWrkBlkArray(other, &count, blocks), 1);
    EXPECT_EQ(Blocks(blocks), (std::vector<CArticWrkBlk*>{other, m.blks[4]}));
    // Block 5 is in no slot and no user list, so the results of the previous call must be wiped.
    EXPECT_EQ(pasn.GetWrkBlkArray(m.blks[5], &count, blocks), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(blocks.IsEmpty());

    // A copy takes the data slots and the shared blocks, not who uses them.
    CArticPasn copy(nullptr);
    copy = pasn;
    EXPECT_EQ(copy.GetDataNum(), 2u);
    ASSERT_NE(copy.Get(1u), nullptr);
    EXPECT_NE(copy.Get(1u), data);
    EXPECT_EQ(copy.Get(1u)->GetOwner(), &copy);
    EXPECT_EQ(copy.Get(1u)->Get(2u), m.blks[2]);
    EXPECT_EQ(copy.GetCommon()->Get(1u), m.blks[4]);
    EXPECT_EQ(copy.GetCommon()->GetWrkBlkList(1), nullptr);
    EXPECT_EQ(copy.GetWrkBlkArray(base, &count, blocks), 1);
    // Without the user lists base no longer reaches shared blocks 0 and 1; only its two part
    // blocks remain.
    EXPECT_EQ(count, 2);

    pasn.Clear();
    EXPECT_EQ(pasn.GetDataNum(), 0u);
    EXPECT_EQ(pasn.IsLayer(), 0);
    EXPECT_EQ(pasn.GetCommon()->GetWrkBlkList(1), nullptr);
}

TEST(CArticPasn, ReLinkFollowsTheTrackByItsFirstNumber)
{
    PasnModel a(2);
    PasnModel b(3);
    // In b the track first numbered 1 is now track 2.
    b.wrk.Get(1u)->SetOrigTrkNo(9);
    b.wrk.Get(2u)->SetOrigTrkNo(1);
    // a.blks[1] lies on the track first numbered 1, so its match in b is the block of track 2, not
    // of track 1.
    CArticWrkBlk* target = b.blks[2];

    CArticPasn pasn(nullptr);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(a.blks[1]);
    data->AddTail(a.blks[0]);
    pasn.AddTail(data);
    EXPECT_EQ(data->ReLinkWrkBlk(&a.wrk), 0);  // already there
    EXPECT_EQ(data->Get(0u), a.blks[1]);
    // The common has no block 0: the whole re-link fails after the data succeeded.
    EXPECT_EQ(pasn.ReLinkWrkBlk(&b.wrk), 1);
    EXPECT_EQ(data->Get(0u), target);
    EXPECT_EQ(data->Get(1u), a.blks[0]);  // layer slots are not re-linked

    CArticPasnData lost(nullptr);
    lost.AddTail(a.blks[0]);  // track 0: b has no track first numbered 0
    b.wrk.Get(0u)->SetOrigTrkNo(5);
    // A failed re-link keeps the old pointer. An entry with no block at all fails too.
    EXPECT_EQ(lost.ReLinkWrkBlk(&b.wrk), 1);
    EXPECT_EQ(lost.Get(0u), a.blks[0]);
    EXPECT_EQ(CArticPasnData(nullptr).ReLinkWrkBlk(&b.wrk), 1);
}
