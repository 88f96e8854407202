// Channel and voice scans over hand-built host songs served through the facade.
#include "work/CArticArrayCh.h"

#include "testing/ServedHostSong.h"
#include "work/CArticPos.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using qvtest::ServedHostSong;

constexpr std::uint32_t kSysex = 0x10000;

// (key, MSB, LSB, program) of every record, in array order.
std::vector<std::tuple<std::uint32_t, int, int, int>> Records(const CArticArrayCh& a)
{
    std::vector<std::tuple<std::uint32_t, int, int, int>> out;
    for (int i = 0; i < a.GetOrigiChNum(); ++i) {
        const CArrayChInfo* r = a.GetOrigiCh(i);
        out.emplace_back(r->GetId(), r->GetBSelMsb(), r->GetBSelLsb(), r->GetProNo());
    }
    return out;
}

using Rec = std::tuple<std::uint32_t, int, int, int>;

TEST(CArticArrayCh, FixedChannelTracksTakeTheVoiceSetUpBeforeTheirFirstNote)
{
    ServedHostSong s;
    // Port "A 2" is list index 1: key 259.
    CTrack* t = s.AddTrack(12, 3);
    CBlock* blk = s.b.AddBlock(t, 0, 3840);
    s.b.Cc(blk, 0, 3, 0, 8);
    s.b.Cc(blk, 0, 3, 32, 0);
    s.b.Short(blk, 0x200, 10, 3, 24);
    s.b.Cc(blk, 20, 3, 0, 99);  // after the program change: not taken
    s.b.Note(blk, 30, 3, 60, 240);
    s.b.Short(blk, 0x200, 500, 3, 77);  // after the note: not taken

    CArticArrayCh a;
    int count = 0;
    ASSERT_EQ(a.ScanClientCh(&s.facade, 0, 1 << 30, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Records(a), (std::vector<Rec>{{259, 8, 0, 24}}));

    // A later block overrides; a block without a note gives nothing.
    CBlock* later = s.b.AddBlock(t, 7680, 9600);
    s.b.Short(later, 0x200, 0, 3, 40);
    s.b.Note(later, 10, 3, 60, 240);
    CBlock* silent = s.b.AddBlock(t, 11520, 12000);
    s.b.Short(silent, 0x200, 0, 3, 90);
    ASSERT_EQ(a.ScanClientCh(&s.facade, 0, 1 << 30, &count), 0);
    EXPECT_EQ(Records(a), (std::vector<Rec>{{259, 8, 0, 40}}));
}

TEST(CArticArrayCh, TracksWithoutFixedChannelTakeVoicesBeforeTheLimit)
{
    ServedHostSong s;
    CTrack* t = s.AddTrack(11, -1);
    CBlock* blk = s.b.AddBlock(t, 960, 9600);
    // Engine time = (block start + event time) / 2; the limit is 960 engine ticks.
    s.b.Short(blk, 0x200, 958, 1, 30);  // engine 959: taken
    s.b.Short(blk, 0x200, 960, 2, 31);  // engine 960: not taken, channel marked
    s.b.Short(blk, 0x8, 0, 4, 5, 6, 7); // bank and program
    s.b.Cc(blk, 100, 4, 0, 9);          // the latest wins
    CArticArrayCh a;
    int count = 0;
    ASSERT_EQ(a.ScanClientCh(&s.facade, 0, 960, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{1, 0, 0, 30}, {2, 0, 0, 0}, {4, 9, 6, 7}}));

    // Without a time conversion the scan fails.
    CArticEditorUtil::SetEditorMgr(nullptr);
    EXPECT_EQ(a.ScanClientCh(&s.facade, 0, 960, &count), 1);
    EXPECT_EQ(count, -1);
}

TEST(CArticArrayCh, MutedTracksAndTheConductor)
{
    ServedHostSong s;
    s.b.Short(s.b.CondBlock(), 0x200, 0, 0, 50);  // conductor: never scanned
    CTrack* muted = s.AddTrack(11, 5, true);
    CBlock* blk = s.b.AddBlock(muted, 0, 1920);
    s.b.Short(blk, 0x200, 0, 5, 33);
    s.b.Note(blk, 10, 5, 60, 100);
    CTrack* free = s.AddTrack(11, -1, true);
    s.b.Short(s.b.AddBlock(free, 0, 1920), 0x200, 0, 7, 44);

    CArticArrayCh a;
    int count = -5;
    ASSERT_EQ(a.ScanClientCh(&s.facade, 1, 1 << 30, &count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(a.ScanClientCh(&s.facade, 0, 1 << 30, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{5, 0, 0, 0}, {7, 0, 0, 0}}));

    EXPECT_EQ(a.ScanClientCh(nullptr, 0, 0, &count), 1);
    EXPECT_EQ(count, 0);
}

TEST(CArticArrayCh, XgPartMessagesCountUnderThePortOfTheirAddress)
{
    ServedHostSong s;
    CTrack* t = s.AddTrack(21, -1);  // port "B 1"
    CBlock* blk = s.b.AddBlock(t, 0, 1920);
    s.b.Data(blk, kSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x13, 0x03, 0x05, 0xF7});  // address 1 of device B
    s.b.Data(blk, kSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x02, 0x01, 0x11, 0xF7});  // address 0: "B 1"
    s.b.Data(blk, kSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x04, 0x03, 0x06, 0xF0});  // not ending in F7
    s.b.Data(blk, kSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x04, 0x03, 0x06, 0xF7, 0xF7});
    CArticArrayCh a;
    int count = 0;
    ASSERT_EQ(a.ScanClientCh(&s.facade, 0, 1 << 30, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{2 * 256 + 2, 0x11, 0, 0}, {3 * 256 + 3, 0, 0, 5}}));

    // In a fixed-channel track before its note, under the message's own key.
    ServedHostSong f;
    CTrack* ft = f.AddTrack(12, 0);  // port "A 2": address 1 of device A is "A 2" itself
    CBlock* fb = f.b.AddBlock(ft, 0, 1920);
    f.b.Data(fb, kSysex, 0, {0x43, 0x10, 0x4C, 0x08, 0x12, 0x03, 0x05, 0xF7});
    f.b.Note(fb, 10, 0, 60, 100);
    ASSERT_EQ(a.ScanClientCh(&f.facade, 0, 1 << 30, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{256, 0, 0, 0}, {258, 0, 0, 5}}));
}

TEST(CArticArrayCh, PartScansAndTheArray)
{
    ServedHostSong s;
    CTrack* fixed = s.AddTrack(11, 6);
    CBlock* fb = s.b.AddBlock(fixed, 0, 1920);
    s.b.Note(fb, 0, 6, 60, 100);
    s.b.Cc(fb, 5, 3, 7, 100);  // read for its channel only once a track without one was met
    CTrack* free = s.AddTrack(12, -1);
    CBlock* blk = s.b.AddBlock(free, 0, 1920);
    s.b.Cc(blk, 0, 1, 7, 100);
    CSongEvent* note = s.b.Note(blk, 10, 2, 60, 100);
    CArticArrayCh::PosList list;
    CArticPos a1(s.b.PosOf(fixed), s.b.PosOf(fixed, fb), nullptr);
    CArticPos a2(s.b.PosOf(free), s.b.PosOf(free, blk), qvtest::HostSongBuilder::PosOf(blk, note));
    list.AddTail(&a1);
    list.AddTail(&a2);

    CArticArrayCh a;
    int count = 0;
    ASSERT_EQ(a.ScanOrigiCh(&s.facade, &list, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{6, 0, 0, 0}, {257, 0, 0, 0}, {258, 0, 0, 0}}));
    CArticArrayCh::PosList freeFirst;
    freeFirst.AddTail(&a2);
    freeFirst.AddTail(&a1);
    ASSERT_EQ(a.ScanOrigiCh(&s.facade, &freeFirst, &count), 0);
    a.SortOrigiCh();
    EXPECT_EQ(Records(a), (std::vector<Rec>{{3, 0, 0, 0}, {6, 0, 0, 0}, {257, 0, 0, 0}, {258, 0, 0, 0}}));
    ASSERT_EQ(a.ScanUsedCh(&s.facade, &list, &count), 0);
    EXPECT_EQ(Records(a), (std::vector<Rec>{{6, 0, 0, 0}, {258, 0, 0, 0}}));
    a2 = CArticPos(s.b.PosOf(free), s.b.PosOf(free, blk), nullptr);
    ASSERT_EQ(a.ScanUsedCh(&s.facade, &list, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(a.ScanUsedCh(&s.facade, nullptr, &count), 1);

    // Array management.
    for (std::uint32_t key : {513u, 2u, 256u}) a.UpdateOrigiCh(key);
    a.SortOrigiCh();
    EXPECT_EQ(a.GetOrigiChId(0), 2u);
    EXPECT_EQ(a.GetOrigiChId(2), 513u);
    EXPECT_EQ(a.UpdateProNo(2, 9), 0);
    EXPECT_EQ(a.UpdateProNo(700, 9), 4);
    a.DeleteOrigiCh();
    EXPECT_EQ(a.GetOrigiChNum(), 0);
    EXPECT_EQ(a.SearchOrigiCh(2), -1);
    EXPECT_EQ(a.GetOrigiChId(0), 0xFFFFFFFFu);
}

} // namespace
