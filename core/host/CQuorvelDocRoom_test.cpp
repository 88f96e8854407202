// Room for the converted block's set-up events, made under the write lock of the document's
// services as after a conversion.
#include "host/CQuorvelDoc.h"

#include "host/CBlock.h"
#include "host/CPluginManager.h"
#include "host/CTrack.h"
#include "testing/HostSongBuilder.h"
#include "work/CArticMpLock.h"
#include "work/CKPXManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using qvtest::HostSongBuilder;

namespace {

// An event as "<what>@<song time>": "N60", "C" (program), "B<controller>", "X" (system
// exclusive), "L" (lyric), "T" (tempo), "M" (meter), "K" (key), "F" (other meta).
std::string Name(const SongEventRecord& r)
{
    switch (r.kind) {
    case kSongNoteOn: return "N" + std::to_string(r.data1);
    case kSongProgram: return "C";
    case kSongControl: return "B" + std::to_string(r.data1);
    case kSongSysex: return "X";
    case kSongMeta:
        switch (r.data[0]) {
        case 0x05: return "L";
        case 0x51: return "T";
        case 0x58: return "M";
        case 0x59: return "K";
        default: return "F";
        }
    default: return "?";
    }
}

std::vector<std::string> Render(const CBlock* blk)
{
    std::vector<std::string> out;
    for (const CSongEvent* ev : blk->GetEventList())
        out.push_back(Name(ev->GetRecord()) + "@" + std::to_string(blk->GetInfo().start + ev->GetTime()));
    return out;
}

const std::vector<std::uint8_t> kXgReset = {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const std::vector<std::uint8_t> kGmReset = {0x7E, 0x7F, 0x09, 0x01, 0xF7};

// A conductor at 120 bpm in 4/4 and the converted track (channel 0) with one block, served
// through a facade over the document's services.
struct RoomSong {
    explicit RoomSong(std::int32_t blockStart = 0)
    {
        b.TimeSig(0, 4, 2);
        b.Tempo(0, 500000);
        b.KeySig(0, 0, 0);
        trk = b.AddTrack(0);
        blk = b.AddBlock(trk, blockStart, blockStart + 3840);
    }
    // Builds the maps, then runs the pass under the write lock with multiplier 2.
    void Run(std::int64_t engineFirstNoteOn)
    {
        b.BuildMaps();
        {
            CArticMpLock lock(&facade, 1);
            ASSERT_EQ(lock.GetResult(), qv::hr::Ok);
            b.Doc().MakeRoomBeforeFirstNote(b.PosOf(trk), HostSongBuilder::PosOf(trk, blk), engineFirstNoteOn, 2);
        }
        steps = b.Doc().GetUndoGroupCount();  // an empty group is dropped
    }
    CSongEvent* Program(std::int32_t t) { return b.Short(blk, kSongProgram, t, 0, 5); }

    HostSongBuilder b;
    CPluginManager services{&b.Doc(), 0};
    CMPEventList events{&services};
    CKPXManager facade{&events, nullptr, nullptr, nullptr};
    CTrack* trk;
    CBlock* blk;
    int steps = 0;  // undo groups after the pass
};

} // namespace

TEST(CQuorvelDocRoom, SetUpEventsCloseToTheFirstNoteMoveEarlier)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const std::vector<std::uint8_t>*, std::int32_t>> setups;  // null: program change
        std::int64_t engineNote;                                                        // the note at 2 x this
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a program change 10 ticks before the note stays", {{nullptr, 470}}, 240, {"C@470", "N60@480"}},
        {"one 2 ticks before stays", {{nullptr, 478}}, 240, {"C@478", "N60@480"}},
        {"one on the note's tick moves 2 ticks earlier, the earlier one stays",
         {{nullptr, 380}, {nullptr, 480}},
         240,
         {"C@380", "C@478", "N60@480"}},
        // 50 ms at 120 bpm are 96 ticks, and 25 engine ticks 50 host ticks.
        {"an XG reset 146 ticks before the note stays", {{&kXgReset, 334}}, 240, {"X@334", "N60@480"}},
        {"an XG reset 145 ticks before moves to 146", {{&kXgReset, 335}}, 240, {"X@334", "N60@480"}},
        {"a GM reset likewise", {{&kGmReset, 400}}, 240, {"X@334", "N60@480"}},
        {"a reset before another set-up event counts as set-up only",
         {{&kXgReset, 400}, {nullptr, 479}},
         240,
         {"X@400", "C@478", "N60@480"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomSong s;
        for (const auto& [bytes, t] : c.setups) {
            if (bytes)
                s.b.Data(s.blk, kSongSysex, t, *bytes);
            else
                s.Program(t);
        }
        s.b.Note(s.blk, 480, 0, 60, 240);
        s.Run(c.engineNote);
        EXPECT_EQ(Render(s.blk), c.expected);
    }
}

TEST(CQuorvelDocRoom, NothingHappensWithoutNoteOrRoom)
{
    {
        SCOPED_TRACE("a block without note-on");
        RoomSong s;
        s.Program(100);
        s.b.Cc(s.blk, 200, 0, 7, 100);
        s.Run(0);
        EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"C@100", "B7@200"}));
        EXPECT_EQ(s.steps, 0);
    }
    {
        SCOPED_TRACE("the engine's note-less first time, doubled, does not overflow");
        RoomSong s;
        s.Program(100);
        s.Run(std::numeric_limits<std::int64_t>::max());
        EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"C@100"}));
    }
    {
        SCOPED_TRACE("no room, and the last set-up event is not after the first note");
        RoomSong s;
        s.b.Cc(s.blk, 0, 0, 7, 100);
        s.Program(0);
        s.b.Note(s.blk, 1, 0, 60, 240);
        s.Run(1);
        EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"B7@0", "C@0", "N60@1"}));
        EXPECT_EQ(s.steps, 0);
    }
    {
        SCOPED_TRACE("no room, set-up events after the note, and no later measure in the tick range");
        RoomSong s;
        s.b.Note(s.blk, 480, 0, 60, 240);
        s.b.Cc(s.blk, 960, 0, 7, 100);
        s.Run(std::numeric_limits<std::int64_t>::max());
        EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"N60@480", "B7@960"}));
    }
}

TEST(CQuorvelDocRoom, NotesAndLyricsInsideTheRunStay)
{
    RoomSong s;
    s.b.Cc(s.blk, 0, 0, 7, 100);
    s.Program(12);
    s.b.Note(s.blk, 14, 0, 60, 240);
    s.b.Meta(s.blk, 16, 0x05, {'l', 'a'});
    s.Program(20);
    s.Run(10);  // host 20: the program change at 20 must go to 12, the gap before it is 8
    EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"B7@0", "C@4", "C@12", "N60@14", "L@16"}));
}

TEST(CQuorvelDocRoom, SetUpEventsMovedBeforeTheBlockStartMoveTheBlockToZero)
{
    RoomSong s(960);
    s.b.Cc(s.blk, 0, 0, 0, 1);
    s.b.Cc(s.blk, 0, 0, 32, 2);
    s.Program(0);
    s.b.Note(s.blk, 0, 0, 64, 240);
    s.b.Note(s.blk, 0, 0, 60, 240);  // a chord in list order 64, 60
    s.b.Cc(s.blk, 100, 0, 7, 100);
    s.Run(480);
    EXPECT_EQ(s.blk->GetInfo().start, 0);
    // The set-up events come back in their order; the rest keep song times and order.
    EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"B0@958", "B32@958", "C@958", "N64@960", "N60@960", "B7@1060"}));
    EXPECT_EQ(s.steps, 1);  // one undo step
}

TEST(CQuorvelDocRoom, InsertedMeasuresDelayTheOtherTracksAndTheConductor)
{
    RoomSong s;
    // The converted block: no room before the program change after the note.
    s.b.Cc(s.blk, 10, 0, 7, 100);
    s.b.Note(s.blk, 10, 0, 60, 240);
    s.Program(20);
    // The conductor: its time-0 maps, a marker before the other tracks' first note, a tempo after.
    s.b.Meta(s.b.CondBlock(), 100, 0x06, {'A'});
    s.b.Tempo(3840, 600000);
    // Another track: a controller before its first note stays, the rest moves.
    CTrack* other = s.b.AddTrack(1);
    CBlock* otherBlk = s.b.AddBlock(other, 0, 1920);
    s.b.Cc(otherBlk, 0, 1, 7, 100);
    s.b.Cc(otherBlk, 480, 1, 10, 64);
    s.b.Note(otherBlk, 480, 1, 62, 240);
    s.b.Cc(otherBlk, 600, 1, 11, 90);

    s.Run(10);  // host 20
    // One 4/4 measure went in before the notes; then the program change found its room.
    EXPECT_EQ(Render(s.blk), (std::vector<std::string>{"B7@10", "C@3848", "N60@3850"}));
    EXPECT_EQ(Render(otherBlk), (std::vector<std::string>{"B7@0", "B10@4320", "N62@4320", "B11@4440"}));
    EXPECT_EQ(Render(s.b.CondBlock()), (std::vector<std::string>{"M@0", "T@0", "K@0", "F@100", "T@7680"}));
}
