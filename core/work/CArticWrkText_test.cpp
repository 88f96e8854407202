/*
 * Checks the text that GetStrList builds from a model: a header for each track and block, then a
 * line for each event, with results on request. The fixture starts each test with track 0 and one
 * block in it set as the measure block, which event positions such as 2/1/0 are worked out from.
 * The tests add further tracks and events, ask for the text and compare its lines, including where
 * it stops on an event that has no word.
 */
#include "work/CArticWrk.h"

#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copied to a vector so that a whole text can be compared, and printed on a mismatch, in one
// expectation.
std::vector<std::string> TextLines(const qv::StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

class WorkDataTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The error state is reached through static calls and not through the model, so it has to
        // be reset between tests.
        CArticErr::Clear();
        trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        meas = trk0->NewBlk();
        wrk.SetMeasBlk(meas);
    }
    void TearDown() override { CArticErr::Delete(); }

    CArticWrkEvnt* Add(CArticWrkBlk* blk, std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0,
                       std::uint8_t p2 = 0, std::int64_t gate = 0)
    {
        // One counter numbers the events of all blocks in the order they are made, which gives the
        // w0, w1, ... of the expected lines.
        auto* e = new CArticWrkEvnt(blk, no++);
        e->SetStatus(status);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetGateTime(gate);
        e->SetTime(t, 1);
        blk->Sort(e, 1);
        return e;
    }
    // Always goes to the measure block. No time is set, and the expected text shows such events at
    // 1/1/0.
    CArticWrkEvnt* AddMeta(std::uint8_t type, std::vector<std::uint8_t> body)
    {
        auto* e = new CArticWrkEvnt(meas, no++);
        e->SetStatus(0xFF);
        e->SetMeta(type, body.data(), static_cast<std::uint32_t>(body.size()));
        meas->Sort(e, 1);
        return e;
    }

    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* meas = nullptr;
    std::uint32_t no = 0;
};

} // namespace

// Track 0 has channel 0xFFFFFFFE and port 0xFFFFFFFF, which both count as none, so its header is
// the number alone.
TEST_F(WorkDataTextTest, EmptyConductorTrackGivesTwoLines)
{
    qv::StringList out;
    EXPECT_EQ(wrk.GetStrList(out, 0, 0), 0);
    EXPECT_EQ(TextLines(out), (std::vector<std::string>{"TRK:0", "BLK:0"}));
}

TEST_F(WorkDataTextTest, SmallModelLineByLine)
{
    AddMeta(0x58, {3, 2, 24, 8});        // 3/4
    // High byte first: 7 * 65536 + 161 * 256 + 32 = 500000.
    AddMeta(0x51, {0x07, 0xA1, 0x20});   // 500000 microseconds per quarter
    auto* trk = new CArticWrkTrk(&wrk, 3, 9, 0);
    wrk.AddTail(trk);
    CArticWrkBlk* blk = trk->NewBlk();
    blk->SetPartMode(1);
    blk->SetBlkName("Lead");
    // These nodes are in no list; their addresses just serve as host handles.
    qv::ListNodeBase hostTrk;
    qv::ListNodeBase hostBlk;
    blk->SetPos(&hostTrk, &hostBlk);
    // With 3/4 and 480 ticks a beat a measure is 1440 ticks, so this note is at 2/1/0 and the
    // event at 1920 at 2/2/0.
    CArticWrkEvnt* note = Add(blk, 0x90, 1440, 60, 100, 240);
    Add(blk, 0xB0, 1920, 7, 90);
    // Results are stored under set 2, the set asked for below.
    note->SetProb(2, 0.75);
    note->SetOut(2, 1);
    auto* drums = new CArticWrkTrk(&wrk, 4, 0xFFFFFFFF, 1);
    wrk.AddTail(drums);
    drums->NewBlk()->SetPartMode(3);

    qv::StringList out;
    EXPECT_EQ(wrk.GetStrList(out, 2, 1), 0);
    const std::vector<std::string> expected{
        "TRK:0",
        "BLK:0",
        "w0:1/1/0, Beat, 480, 3, prob = 0.000000000, err = 0, out = 0",
        "w1:1/1/0, Tempo, 500000, prob = 0.000000000, err = 0, out = 0",
        "TRK:3, ch10, port0",
        qv::Format("BLK:0, Drum, name=\"Lead\", posTrk0=0x%08x, posBlk0=0x%08x", CArticPos::GetHandleId(&hostTrk),
                   CArticPos::GetHandleId(&hostBlk)),
        "w2:2/1/0, Note, C3, 240, 100, prob = 0.750000000, err = 0, out = 1",
        "w3:2/2/0, Cc, 7, 90, prob = 0.000000000, err = 0, out = 0",
        "TRK:4, port1",
        "BLK:0, DrumS2",
    };
    EXPECT_EQ(TextLines(out), expected);
    // The numbers written for host positions map back to the handles in the same run.
    EXPECT_EQ(CArticPos::GetHandleById(CArticPos::GetHandleId(&hostBlk)), &hostBlk);

    qv::StringList plain;
    EXPECT_EQ(wrk.GetStrList(plain, 0x7FFFFFFF, 1), 0);  // no results for the set 0x7FFFFFFF
    EXPECT_EQ(TextLines(plain)[6], "w2:2/1/0, Note, C3, 240, 100");
}

TEST_F(WorkDataTextTest, EventWithoutWordStopsTheText)
{
    auto* trk = new CArticWrkTrk(&wrk, 1, 0, 0);
    wrk.AddTail(trk);
    CArticWrkBlk* blk = trk->NewBlk();
    Add(blk, 0x90, 0, 60, 100, 10);
    Add(blk, 0x80, 10, 60);  // note-offs have no word
    Add(blk, 0x90, 20, 62, 100, 10);
    wrk.AddTail(new CArticWrkTrk(&wrk, 2, 1, 0));

    qv::StringList out;
    EXPECT_EQ(wrk.GetStrList(out, 0, 0), 1);
    // The note after the note-off and the whole of track 2 are missing: the nonzero return passes
    // up through block, track and model.
    EXPECT_EQ(TextLines(out), (std::vector<std::string>{"TRK:0", "BLK:0", "TRK:1, ch1, port0", "BLK:0",
                                                    "w0:1/1/0, Note, C3, 10, 100"}));
    EXPECT_EQ(CArticErr::IsError(), 1);
}
