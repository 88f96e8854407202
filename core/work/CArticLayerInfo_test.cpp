// Layer records: port, channel and voice of a layer, the list of layers, and the tree of layers
// as data.
#include "work/CArticLayerInfo.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticArrayCh.h"
#include "work/CArticPref.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The two missing preconditions are tested apart: first a record with a block but no port
// preferences, then one with both, whose block is taken away again by Clear.
TEST(LayerInfoData, PortNeedsPortPreferencesChannelAndVoiceDoNot)
{
    qvtest::WrkModelBuilder m;
    CArticWrkTrk* trk = m.AddTrk(1, 1, 5);
    trk->SetPort(2);
    CArticPrefSep sep;
    std::uint32_t port = 99;
    std::uint32_t ch = 99;

    // The block's track is on port 2, channel 5. Without port preferences the port calls return 0
    // even though the track has a port, while the channel calls go through.
    CArticLayerInfoData bare(nullptr, 3, trk->Get(0));
    EXPECT_EQ(bare.GetPort(&port), 0);
    EXPECT_EQ(bare.GetInfo(&port, &ch), 0);
    EXPECT_EQ(bare.SetPort(7), 0);
    EXPECT_EQ(bare.GetCh(&ch), 1);
    EXPECT_EQ(ch, 5u);
    // SetCh writes through to the track that owns the block, so the new channel is read back from
    // the track itself and not from the record.
    EXPECT_EQ(bare.SetCh(6), 1);
    EXPECT_EQ(trk->GetCh(), 6u);

    CArticLayerInfoData data(&sep, 3, trk->Get(0));
    EXPECT_EQ(data.SetInfo(4, 9), 1);
    EXPECT_EQ(data.GetInfo(&port, &ch), 1);
    EXPECT_EQ(port, 4u);
    EXPECT_EQ(ch, 9u);
    EXPECT_EQ(trk->GetPort(), 4u);
    // The port preferences survive Clear; it is the dropped block that makes GetPort return 0
    // afterwards.
    data.Clear();
    EXPECT_EQ(data.GetLayerNo(), CArticLayerInfoData::kNoLayer);
    EXPECT_EQ(data.GetWrkBlk(nullptr), 0);
    EXPECT_EQ(data.GetPort(&port), 0);

    std::uint8_t v = 0;
    EXPECT_EQ(data.GetProNo(4 * 256 + 9, &v), 0);  // no channel array
    // The array is declared after data and so is destroyed before it. That works because the
    // record only points to it and its destructor does not touch it.
    CArticArrayCh array;
    array.InitOrigiCh();
    array.UpdateProNo(4 * 256 + 9, 25);
    array.UpdateBSelMsb(4 * 256 + 9, 8);
    array.UpdateBSelLsb(4 * 256 + 9, 1);
    // The record has no block at this point: voice queries need just the array and the key, here 4
    // x 256 + 9 = 1033.
    data.SetClientCh(&array);
    EXPECT_EQ(data.GetProNo(4 * 256 + 9, &v), 1);
    EXPECT_EQ(v, 25);
    EXPECT_EQ(data.GetBSelMsb(4 * 256 + 9, &v), 1);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(data.GetBSelLsb(4 * 256 + 9, &v), 1);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(data.GetProNo(4 * 256 + 10, &v), 0);  // no record
}

// The source entries carry other port preferences and one channel array, so whatever a copy keeps
// or replaces shows up in the checks.
TEST(LayerInfo, CopiesTakeThisListsPortPreferencesAndNoChannelArray)
{
    qvtest::WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    CArticPrefSep mine;
    CArticPrefSep theirs;
    CArticArrayCh array;
    CArticLayerInfo src(&theirs);
    auto* first = new CArticLayerInfoData(&theirs, 1, blk);
    first->SetClientCh(&array);
    ASSERT_NE(src.AddTail(first), nullptr);
    src.AddTail(new CArticLayerInfoData(&theirs, 2, nullptr));

    CArticLayerInfo info(&mine);
    // Entry 9 is there to be thrown away: a count of 2 and not 3 after the copy proves that the
    // list was emptied first.
    info.AddTail(new CArticLayerInfoData(&mine, 9, nullptr));
    info.CopyLayerInfoDataList(src.GetList());
    ASSERT_EQ(info.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        CArticLayerInfoData* e = info.Get(i);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e, src.Get(i));
        EXPECT_EQ(e->GetPrefSep(), &mine);
        EXPECT_EQ(e->GetClientCh(), nullptr);
        EXPECT_EQ(e->GetLayerNo(), static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_EQ(info.Get(0)->GetWrkBlk(), blk);

    // By position: the same entry on repeated calls; a foreign or missing position gives none.
    qv::Position pos = info.GetPos(1);
    CArticLayerInfoData* a = nullptr;
    CArticLayerInfoData* b = nullptr;
    EXPECT_EQ(info.Get(pos, &a), 1);
    EXPECT_EQ(info.Get(pos, &b), 1);
    EXPECT_EQ(a, b);
    // A position of src is not found in info, so a position is only good for the list that gave
    // it.
    qv::Position foreign = src.GetPos(0);
    EXPECT_EQ(info.Get(foreign, &a), 0);
    EXPECT_EQ(info.GetPos(2), nullptr);
    EXPECT_EQ(info.Get(-1), nullptr);

    CArticLayerInfo copy;
    copy = src;
    EXPECT_EQ(copy.GetCount(), 2);
    EXPECT_EQ(copy.Get(0)->GetPrefSep(), &theirs);

    info.DeleteLayerInfoDataList();
    EXPECT_EQ(info.GetCount(), 0);
    // This entry lives on the stack; a list that took it over would later delete memory that did
    // not come from new.
    CArticLayerInfoData orphan;
    EXPECT_EQ(info.AddTail(&orphan), nullptr);  // no list: the entry stays the caller's
}

TEST(LayerCtrl, RootAndGroupsOnceSelectionByPairsChecksAndDeletion)
{
    CArticLayerCtrl tree;
    EXPECT_EQ(tree.InsertGroup(0, "none"), 0u);  // no root yet
    const auto root = tree.InsertRoot("Song");
    EXPECT_EQ(tree.InsertRoot("again"), root);
    // Groups go in as 1, 0, 2 to show that the index names the group, not the order of insertion.
    const auto g2 = tree.InsertGroup(1, "Parts");
    EXPECT_EQ(tree.InsertGroup(1, "again"), g2);
    tree.InsertGroup(0, "Ports");
    tree.InsertGroup(2, "Other");
    EXPECT_EQ(tree.InsertGroup(3, "x"), 0u);
    const auto partA = tree.InsertItem(g2, "A");
    tree.InsertItem(g2, "B");
    int host = 0;
    // B is child 1 of the second group and this is its first child, hence the pair {1, 0} used
    // below.
    const auto layer = tree.InsertHostItem("B", "layer 1", &host);
    ASSERT_NE(layer, 0u);
    EXPECT_EQ(tree.GetData(layer), &host);
    EXPECT_EQ(tree.InsertHostItem("C", "layer", &host), 0u);

    CArticLayerCtrl::Pair pair{9, 9};
    EXPECT_TRUE(tree.SelectRoot());
    EXPECT_EQ(tree.GetSelected(&pair), CArticLayerCtrl::kSelRoot);
    EXPECT_TRUE(tree.SelectGroup(2));
    EXPECT_EQ(tree.GetSelected(&pair), CArticLayerCtrl::kSelGroup3);
    EXPECT_TRUE(tree.IsExpanded(tree.GetGroup(2)));
    EXPECT_TRUE(tree.SelectPair({1, 0}));
    EXPECT_EQ(tree.GetSelectedItem(), layer);
    EXPECT_EQ(tree.GetSelected(&pair), CArticLayerCtrl::kSelPair);
    EXPECT_EQ(pair, (CArticLayerCtrl::Pair{1, 0}));
    EXPECT_TRUE(tree.SelectPair({0, -1}));
    EXPECT_EQ(tree.GetSelected(&pair), CArticLayerCtrl::kSelPair);
    EXPECT_EQ(pair, (CArticLayerCtrl::Pair{0, -1}));
    // A has no children, so grandchild 0 does not exist; -1 is what names A itself.
    EXPECT_FALSE(tree.SelectPair({0, 0}));

    // The pair {5, 5} names nothing and is passed over without disturbing the valid one.
    tree.SetCheck(std::vector<CArticLayerCtrl::Pair>{{1, 0}, {5, 5}});
    EXPECT_TRUE(tree.GetCheck(layer));
    EXPECT_EQ(tree.GetImage(layer), 1);
    EXPECT_FALSE(tree.GetCheck(partA));

    // A was the last item selected and goes with its group's children, which leaves no selection.
    tree.DeleteGroupItems(1);
    EXPECT_TRUE(tree.GetChildren(g2).empty());
    EXPECT_FALSE(tree.Exists(layer));
    EXPECT_EQ(tree.GetSelected(&pair), CArticLayerCtrl::kSelNone);
    tree.DeleteAllItems();
    EXPECT_EQ(tree.GetRoot(), 0u);
    EXPECT_EQ(tree.GetGroup(1), 0u);
    EXPECT_FALSE(tree.Exists(g2));
    EXPECT_NE(tree.InsertRoot("Song"), 0u);
}

} // namespace
