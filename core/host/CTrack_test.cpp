/*
 * Exercises a track both alone and inside a document: the order of its blocks, the copying of its
 * record, the spread of the document pointer, removal by position, and storage. BlockAt and Names
 * serve the ordering test, which needs no document. The removal and storage tests build their
 * tracks with HostSongBuilder, since they need several tracks or blocks with events. The storage
 * test loads into tracks without a document, so what it compares comes from the archive alone.
 */
#include "host/CTrack.h"

#include "base/Archive.h"
#include "host/CQuorvelDoc.h"
#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using qvtest::HostSongBuilder;

namespace {

// Creates the block through the track's own NewBlock but does not insert it; the caller passes it
// to AddBlock.
std::unique_ptr<CBlock> BlockAt(const CTrack& trk, std::int32_t start, const char* name)
{
    std::unique_ptr<CBlock> blk;
    EXPECT_EQ(trk.NewBlock(blk), 1);
    BlockInfo info;
    info.start = start;
    info.name = name;
    blk->SetInfo(info, 1);
    return blk;
}

// Lists the block names in list order, so that one comparison checks the whole order.
std::vector<qv::ByteString> Names(const CTrack& trk)
{
    std::vector<qv::ByteString> out;
    for (const CBlock* blk : trk.GetBlockList()) out.push_back(blk->GetName());
    return out;
}

} // namespace

TEST(CTrack, BlocksGoInStartOrderAndAnEqualStartGoesAfter)
{
    CTrack trk;
    // Block b goes before a, c after a because their starts are equal, d to the end, and e after c
    // but before d. Inserting before equal starts would give b, e, c, a, d.
    for (auto [start, name] : {std::pair{960, "a"}, {0, "b"}, {960, "c"}, {1920, "d"}, {960, "e"}}) {
        auto blk = BlockAt(trk, start, name);
        ASSERT_NE(trk.AddBlock(blk), nullptr);
        EXPECT_EQ(blk, nullptr);
    }
    EXPECT_EQ(Names(trk), (std::vector<qv::ByteString>{"b", "a", "c", "e", "d"}));
}

TEST(CTrack, DefaultsAndSetInfoKeepsThePartSettingsUnlessAsked)
{
    CTrack trk;
    EXPECT_STREQ(trk.GetRuntimeClassName(), "CTrack");
    EXPECT_EQ(trk.GetDocument(), nullptr);
    ASSERT_NE(trk.GetPluginManager(), nullptr);
    EXPECT_EQ(trk.GetPluginManager()->GetDocument(), nullptr);
    const TrackInfo& d = trk.GetInfo();
    EXPECT_EQ(d.type, 2);
    EXPECT_EQ(d.port, 1);
    EXPECT_EQ(d.channel, 0);
    EXPECT_EQ(d.parts.first, 1);
    EXPECT_EQ(d.parts.value7, 0x200040);

    TrackInfo info;
    info.type = 4;
    info.port = 3;
    info.channel = -1;
    info.fourth = 8;
    info.keyShift = -12;
    info.solo = 1;
    info.mute = 1;
    info.index = 5;
    info.name = "Bass";
    info.parts.first = 0;
    info.parts.text = "x";
    info.parts.bytes[15] = 7;
    // The part settings in info differ from the defaults, so the checks below would notice if any
    // of the three leaked through with withParts at 0.
    trk.SetInfo(info, 0);
    EXPECT_EQ(trk.GetInfo().channel, -1);
    EXPECT_EQ(trk.GetInfo().keyShift, -12);
    EXPECT_EQ(trk.GetInfo().index, 5);
    EXPECT_EQ(trk.GetInfo().name, "Bass");
    EXPECT_EQ(trk.GetInfo().parts.first, 1);
    EXPECT_EQ(trk.GetInfo().parts.text, "");
    EXPECT_EQ(trk.GetInfo().parts.bytes[15], 0);
    EXPECT_EQ(trk.SetInfo(info, 1), 1);
    EXPECT_EQ(trk.GetInfo().parts.first, 0);
    EXPECT_EQ(trk.GetInfo().parts.text, "x");
    EXPECT_EQ(trk.GetInfo().parts.bytes[15], 7);
}

TEST(CTrack, DocumentReachesTheTrackItsManagerAndItsNewBlocks)
{
    // Declared before the tracks so that it is destroyed after them: their destructors take its
    // lock.
    CQuorvelDoc doc;
    CTrack trk;
    trk.SetDocument(&doc);
    EXPECT_EQ(trk.GetDocument(), &doc);
    EXPECT_EQ(trk.GetPluginManager()->GetDocument(), &doc);
    std::unique_ptr<CBlock> blk;
    ASSERT_EQ(trk.NewBlock(blk), 1);
    EXPECT_EQ(blk->GetDocument(), &doc);

    CTrack owned(&doc);
    EXPECT_EQ(owned.GetPluginManager()->GetDocument(), &doc);
    EXPECT_EQ(owned.GetPluginManager()->GetValue(), 0);
    // The test holds the lock while AddBlock and RemoveBlockAt take it again on the same thread,
    // which works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> held(doc.GetCriticalSection());
    qv::Position pos = owned.AddBlock(blk);
    ASSERT_NE(pos, nullptr);
    // The returned owner is a temporary, so the block is deleted at the end of this statement.
    EXPECT_NE(owned.RemoveBlockAt(pos), nullptr);
}

TEST(CTrack, RemoveBlockAtTakesOnlyItsOwnLivePositions)
{
    HostSongBuilder song;
    CTrack* a = song.AddTrack(0);
    CTrack* b = song.AddTrack(1);
    CBlock* blk = song.AddBlock(a, 0, 960);
    song.Note(blk, 0, 0, 60, 480);
    CBlock* other = song.AddBlock(b, 0, 960);
    // Taken before the removal, so that the same position can be tried again once it is no longer
    // live.
    const qv::Position pos = a->GetBlockList().Find(blk);

    EXPECT_EQ(a->RemoveBlockAt(nullptr), nullptr);
    // This position is live, but in the list of the other track, so it must be refused as well.
    EXPECT_EQ(a->RemoveBlockAt(b->GetBlockList().Find(other)), nullptr);
    std::unique_ptr<CBlock> removed = a->RemoveBlockAt(pos);
    EXPECT_EQ(removed.get(), blk);
    EXPECT_EQ(removed->GetEventList().GetCount(), 1);  // unlinked with its events
    EXPECT_FALSE(a->GetBlockList().IsLive(pos));
    // The second attempt with a used position gives null and leaves the track as it is.
    EXPECT_EQ(a->RemoveBlockAt(pos), nullptr);
    EXPECT_EQ(b->GetBlockList().GetCount(), 1);
}

TEST(CTrack, StoredAndLoadedTrackKeepsRecordPartsAndBlocks)
{
    HostSongBuilder song;
    TrackInfo info;
    info.port = 3;
    info.channel = 9;
    info.fourth = -4;
    info.keyShift = 2;
    info.solo = 1;
    info.index = 10;
    info.name = "Drums";
    info.parts.first = 0;
    // The last elements of values and tail are set, so a transfer that stopped short of the
    // array's end would show up.
    info.parts.values[4] = 44;
    info.parts.text = "kit";
    info.parts.value6 = 6;
    info.parts.bytes[0] = 0x10;
    info.parts.value8 = -8;
    info.parts.tail[3] = 0x33;
    CTrack* trk = song.AddTrack(info);
    song.Note(song.AddBlock(trk, 0, 960), 0, 9, 36, 120);
    song.AddBlock(trk, 960, 1920);

    std::vector<std::uint8_t> buf;
    qv::Archive store(qv::Archive::Store, buf);
    trk->Serialize(store);

    CTrack loaded;
    qv::Archive load(qv::Archive::Load, buf);
    loaded.Serialize(load);
    // Nothing may be left over: a field written but not read would leave bytes here, even if the
    // values before it were right.
    EXPECT_EQ(load.Remaining(), 0u);
    const TrackInfo& l = loaded.GetInfo();
    EXPECT_EQ(l.port, 0);  // a MIDI track whose port the document cannot use
    EXPECT_EQ(l.channel, 9);
    EXPECT_EQ(l.fourth, -4);
    EXPECT_EQ(l.keyShift, 2);
    EXPECT_EQ(l.solo, 1);
    EXPECT_EQ(l.index, 10);
    EXPECT_EQ(l.name, "Drums");
    EXPECT_EQ(l.parts.first, 0);
    EXPECT_EQ(l.parts.values[4], 44);
    EXPECT_EQ(l.parts.text, "kit");
    EXPECT_EQ(l.parts.value6, 6);
    EXPECT_EQ(l.parts.bytes[0], 0x10);
    EXPECT_EQ(l.parts.value7, 0x200040);
    EXPECT_EQ(l.parts.value8, -8);
    EXPECT_EQ(l.parts.tail[3], 0x33);
    ASSERT_EQ(loaded.GetBlockList().GetCount(), 2);
    // The two blocks differ in events and start, so these checks also show that their order
    // survived.
    EXPECT_EQ(loaded.GetBlockList().GetHead()->GetEventList().GetCount(), 1);
    EXPECT_EQ(loaded.GetBlockList().GetTail()->GetInfo().start, 960);

    // Other kinds keep their port.
    info.type = 4;
    trk->SetInfo(info, 1);
    std::vector<std::uint8_t> buf4;
    qv::Archive store4(qv::Archive::Store, buf4);
    trk->Serialize(store4);
    CTrack loaded4;
    qv::Archive load4(qv::Archive::Load, buf4);
    loaded4.Serialize(load4);
    EXPECT_EQ(loaded4.GetInfo().port, 3);

    // Cut anywhere, the load raises end-of-file.
    for (std::size_t size : {std::size_t{3}, std::size_t{40}, buf.size() / 2, buf.size() - 1}) {
        // Three bytes end inside the type. Forty end inside the name: eight fields of 4 bytes make
        // 32, the length 4 and the letters of Drums 5, so the name is complete only at 41. The
        // last size cuts off the end of the block list.
        std::vector<std::uint8_t> cut(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(size));
        CTrack t;
        qv::Archive ar(qv::Archive::Load, cut);
        EXPECT_THROW(t.Serialize(ar), qv::ArchiveException) << size;
    }
}
