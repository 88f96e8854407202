// The work-data reader: the work model's text dump read back.
#include "loader/CArticLoadMgr.h"

#include "base/Texts.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticPos.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using WrkLines = std::vector<qv::ByteString>;

qv::StringList WrkToList(const WrkLines& lines)
{
    qv::StringList list;
    for (const qv::ByteString& l : lines) list.AddTail(l);
    return list;
}

WrkLines TextOf(CArticWrk& wrk)
{
    qv::StringList out;
    wrk.GetStrList(out, 0x7FFFFFFF, 0);
    return WrkLines(out.begin(), out.end());
}

std::vector<std::uint8_t> DataOf(const CArticWrkEvnt* e)
{
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetSys(&data);
    return data ? std::vector<std::uint8_t>(data, data + len) : std::vector<std::uint8_t>{};
}

class WrkReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
    }
    void TearDown() override { CArticErr::Delete(); }

    // Reads lines into wrk; the header lines of a conductor and one part track come first.
    int Load(const WrkLines& body)
    {
        WrkLines lines = {"TRK:0", "BLK:0", "TRK:1, ch1, port0", "BLK:0"};
        lines.insert(lines.end(), body.begin(), body.end());
        return mgr.LoadWrk(WrkToList(lines));
    }
    // The events of track trkNo's first block.
    std::vector<CArticWrkEvnt*> EventsOf(std::uint32_t trkNo)
    {
        CArticWrkTrk* trk = wrk.Get(trkNo);
        return trk && trk->Get(0) ? qvtest::Events(trk->Get(0)) : std::vector<CArticWrkEvnt*>{};
    }

    CArticWrk wrk;
    CArticLoadMgr mgr{&wrk, nullptr, nullptr};
};

TEST_F(WrkReading, TheDumpOfAModelReadsBackToTheSameDump)
{
    // Two host positions whose per-run ids the dump prints.
    qv::PtrList<int> host;
    int a = 0, b = 0;
    const qv::Position hostTrk = host.AddTail(&a);
    const qv::Position hostBlk = host.AddTail(&b);

    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 3, 4);
    model.KeySig(0, -3, 0);
    model.TimeSig(2 * 1440, 6, 8);
    CArticWrkTrk* t1 = model.AddTrk(1, 1, 2);
    CArticWrkBlk* b1 = qvtest::WrkModelBuilder::Blk(t1);
    b1->SetBlkName("lead line");
    b1->SetPartMode(1);
    b1->SetPos(0, hostTrk, hostBlk);
    b1->SetPos(2, nullptr, hostBlk);
    model.Note(b1, 0, 60, 240, 64);
    model.Note(b1, 1440 + 480, 61, 100, 64);
    model.Note(b1, 2 * 1440 + 240, 127, 960, 64);
    CArticWrkTrk* t2 = model.AddTrk(3, 1, 9);
    model.Note(qvtest::WrkModelBuilder::Blk(t2), 480, 36, 120, 64);
    model.AddBlk(t2);

    const WrkLines text = TextOf(model.Wrk());
    ASSERT_EQ(mgr.LoadWrk(WrkToList(text)), 0);
    EXPECT_EQ(TextOf(wrk), text);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // Times follow the read time signatures; the positions are the host's handles.
    const std::vector<CArticWrkEvnt*> notes = EventsOf(1);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1]->GetTime(), 1440 + 480);
    EXPECT_EQ(notes[2]->GetTime(), 2 * 1440 + 240);
    EXPECT_EQ(notes[2]->GetEvntNo(), model.Wrk().Get(1u)->Get(0)->Get(2)->GetEvntNo());
    qv::Position trk = nullptr, blk = nullptr;
    wrk.Get(1u)->Get(0)->GetPos(0, trk, blk);
    EXPECT_EQ(trk, hostTrk);
    EXPECT_EQ(blk, hostBlk);
    EXPECT_EQ(wrk.GetMeasBlk(), wrk.Get(0u)->Get(0));
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(notes[0]->GetEvntNo(), 1), notes[0]);
}

TEST_F(WrkReading, EventKindsReadTheirParameters)
{
    struct Case {
        qv::ByteString line;
        std::uint8_t status;
        std::uint8_t metaType;
        std::vector<std::uint8_t> data;
        int key;  // -1: no note
    };
    const Case cases[] = {
        {"w5:1/1/0, Meter, -3", 0xFF, 0x59, {0xFD, 0x00}, -1},
        {"w5:1/1/0, Beat, 480, 3", 0xFF, 0x58, {3, 2, 24, 8}, -1},
        {"w5:1/1/0, Beat, 240, 6", 0xFF, 0x58, {6, 3, 12, 8}, -1},
        {"w5:1/1/0, Beat, 1920, 2", 0xFF, 0x58, {2, 2, 96, 8}, -1},  // 1920 is not in the table: a quarter
        {"w5:1/1/0, Note, 200, 240, 100", 0x90, 0, {}, 127},           // clamped; the velocity is not read
        {"w5:1/1/0, Note, -4, 240, 1", 0x90, 0, {}, 0},
        {"w5:1/1/0, Note, 0x3C, 240", 0x90, 0, {}, 60},
        {"w5:1/1/0, Note, C#3, 240, 127", 0x90, 0, {}, 61},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Load({c.line}), 0) << c.line;
        const std::vector<CArticWrkEvnt*> events = EventsOf(1);
        ASSERT_EQ(events.size(), 1u) << c.line;
        const CArticWrkEvnt* e = events[0];
        EXPECT_EQ(e->GetEvntNo(), 5u);
        EXPECT_EQ(e->GetStatus(), c.status) << c.line;
        EXPECT_EQ(e->GetMetaType(), c.metaType) << c.line;
        EXPECT_EQ(DataOf(e), c.data) << c.line;
        if (c.key >= 0) {
            EXPECT_EQ(e->GetPost1(), c.key) << c.line;
            EXPECT_EQ(e->GetPost2(), 64) << c.line;
            EXPECT_EQ(e->GetGateTime(), 240) << c.line;
        }
    }
}

TEST_F(WrkReading, RefusedLinesAreReportedAndReadingGoesOn)
{
    struct Case {
        qv::ByteString line;
        bool unknownWord;  // the status translation records its own error too
    };
    const Case cases[] = {
        {"w7:1/1/0, Cc, 7, 100", false},
        {"w7:1/1/0, Pb, 100", false},
        {"w7:1/1/0, Tempo, 500000", false},
        {"w7:1/1/0, Bogus, 1", true},
        {"w7:1/1/0, Note", false},            // no key
        {"w7:1/1/0, Note, H3, 240", false},   // no note name
        {"w7:1/1/0, Note, G#8, 240", false},  // a name above 127 (names are not clamped)
        {"w7:1/1/0, Note, 60, -1", false},    // negative gate
        {"w7:1/x/0, Note, 60, 240", false},   // bad position
        {"w7:1/1/0, Meter, 128", false},
        {"w7:1/1/0, Beat, 70000, 4", false},
        {"w7x:1/1/0, Note, 60, 240", false},
        {"w16777216:1/1/0, Note, 60, 240", false},  // above the highest event number
        {"w1048576:1/1/0, Note, 60, 240", false},   // above the highest a text may name
        {"x7:1/1/0", false},
        {"TRK:-1", false},
        {"TRK:2, ch0", false},
        {"BLK:1x", false},
        {"w7", false},
    };
    for (const Case& c : cases) {
        CArticErr::Clear();
        EXPECT_EQ(Load({c.line, "w8:1/1/0, Note, 62, 120, 64"}), 1) << c.line;
        const std::vector<CArticWrkEvnt*> events = EventsOf(1);
        ASSERT_FALSE(events.empty()) << c.line;
        EXPECT_EQ(events.back()->GetEvntNo(), 8u) << c.line;  // the next line is read
        EXPECT_EQ(events.front()->GetEvntNo(), 8u) << c.line;  // the refused event is dropped

        const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
        EXPECT_EQ(shown.rfind(qv::txt::kWrkLoadErrTitle, 0), 0u) << c.line;
        EXPECT_NE(shown.find(qv::txt::kExpLoadLineMsg), qv::ByteString::npos) << c.line;
        qv::StringList msgs;
        CArticErr::GetMsgStrList(msgs);
        CExString shownLine(c.line);
        shownLine.RemoveBlankOutsideQuote();
        EXPECT_EQ(WrkLines(msgs.begin(), msgs.end()), WrkLines{shownLine}) << c.line;
        EXPECT_EQ(CArticErr::GetMsgCount(), c.unknownWord ? 3 : 2) << c.line;
    }

    // An event of the measure block stays as read so far.
    ASSERT_EQ(mgr.LoadWrk(WrkToList({"TRK:0", "BLK:0", "w3:1/1/0, Tempo, 500000", "w4:1/1/0, Meter, 2"})), 1);
    const std::vector<CArticWrkEvnt*> meas = qvtest::Events(wrk.GetMeasBlk());
    ASSERT_EQ(meas.size(), 2u);
    EXPECT_EQ(meas[0]->GetEvntNo(), 3u);
    EXPECT_EQ(meas[0]->GetStatus(), 0xFF);
    EXPECT_EQ(DataOf(meas[1]), (std::vector<std::uint8_t>{2, 0}));
}

// The highest number a line may name reads and dumps back (a higher one is refused above).
TEST_F(WrkReading, TheHighestEventNumberOfATextReadsBack)
{
    ASSERT_EQ(Load({"w1048575:1/1/0, Note, 60, 240"}), 0);
    const std::vector<CArticWrkEvnt*> events = EventsOf(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->GetEvntNo(), 1048575u);
    const WrkLines text = TextOf(wrk);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back().rfind("w1048575:1/1/0, Note", 0), 0u);
}

TEST_F(WrkReading, ABlockNameHoldingAQuoteIsRefusedAndTheBlockKeepsTheItemsAfterIt)
{
    // A model whose block name holds a quote, or a delimiter: its dump reads back with the
    // reader's failure status, the name empty; the block and its event stay.
    qv::PtrList<int> host;
    int a = 0;
    const qv::Position hostTrk = host.AddTail(&a);
    for (const qv::ByteString name : {"\"", "say \"hi\"", "a,b", "x)"}) {
        qvtest::WrkModelBuilder model;
        CArticWrkBlk* b1 = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        b1->SetBlkName(name);
        b1->SetPos(0, hostTrk, nullptr);
        model.Note(b1, 0, 60, 240, 64);
        CArticErr::Clear();
        EXPECT_EQ(mgr.LoadWrk(WrkToList(TextOf(model.Wrk()))), 1) << name;
        EXPECT_EQ(CArticErr::GetMsgCount(), 2) << name;
        CArticWrkBlk* read = wrk.Get(1u) ? wrk.Get(1u)->Get(0) : nullptr;
        ASSERT_NE(read, nullptr) << name;
        EXPECT_EQ(read->GetBlkName(), "") << name;
        EXPECT_EQ(EventsOf(1).size(), 1u) << name;
    }
    // The header alone, as the shortest text shows it.
    EXPECT_EQ(Load({"TRK:0", "BLK:0,name=\"\"\",posTrk0=1"}), 1);
    EXPECT_EQ(Load({"TRK:5", "BLK:0,name=\"q\"\",Drum"}), 1);  // the items after it are read
    EXPECT_EQ(wrk.Get(5u)->Get(0)->GetPartMode(), 1);
}

TEST_F(WrkReading, WholeTextFramesAndMissingLinks)
{
    // An empty list clears the model; no model, nothing read.
    ASSERT_EQ(Load({}), 0);
    EXPECT_EQ(mgr.LoadWrk(qv::StringList()), 1);
    EXPECT_EQ(wrk.GetCount(), 0);
    CArticLoadMgr none(nullptr, nullptr, nullptr);
    EXPECT_EQ(none.LoadWrk(WrkToList({"TRK:0"})), 1);

    // Comments and blanks; an event or block before its track or block is refused.
    EXPECT_EQ(mgr.LoadWrk(WrkToList({"; dump", "\t TRK : 1 ", ";", "BLK:0"})), 0);
    EXPECT_EQ(mgr.LoadWrk(WrkToList({"BLK:0", "TRK:1", "w1:1/1/0, Note, 60, 10"})), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 4);
    EXPECT_EQ(wrk.GetCount(), 1);
    EXPECT_EQ(wrk.Get(0)->GetCount(), 0);
}

TEST_F(WrkReading, BlockHeadersReadModeNameAndKnownPositions)
{
    qv::PtrList<int> host;
    int a = 0;
    const qv::Position known = host.AddTail(&a);
    const std::uint32_t id = CArticPos::GetHandleId(known);
    const qv::ByteString hex = qv::Format("0x%08x", id);

    struct Case {
        qv::ByteString header;
        std::uint8_t mode;
        qv::ByteString name;
        int posCount;  // the block's position array size
        int knownAt;   // index of the record holding the known handle as track, -1: none
    };
    const Case cases[] = {
        {"BLK:0, DrumS2, name=\"a b  c\"", 3, "a b  c", 0, -1},
        {"BLK:0, Drum, drum, name=abc", 1, "", 0, -1},  // words are exact; unquoted name clears
        {"BLK:0, name=\"xy\", name=", 0, "xy", 0, -1},  // too short for a name item: ignored
        {"BLK:0, posTrk1=" + hex, 0, "", 2, 1},
        {"BLK:0, posTrk0=0x7ffffff0, posBlk0=0x7fffffff", 0, "", 0, -1},  // ids never handed out
        {"BLK:0, posTrk-1=" + hex + ", posTrk0=" + qv::Format("%u", id), 0, "", 0, -1},
        {"BLK:0, posTrk99999999=" + hex, 0, "", 0, -1},  // beyond any block's host positions
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mgr.LoadWrk(WrkToList({"TRK:1", c.header})), 0) << c.header;
        CArticWrkBlk* blk = wrk.Get(1u)->Get(0);
        ASSERT_NE(blk, nullptr) << c.header;
        EXPECT_EQ(blk->GetPartMode(), c.mode) << c.header;
        EXPECT_EQ(blk->GetBlkName(), c.name) << c.header;
        EXPECT_EQ(blk->GetPosArray()->GetSize(), c.posCount) << c.header;
        if (c.knownAt >= 0) {
            qv::Position trk = nullptr, other = nullptr;
            blk->GetPos(static_cast<std::uint32_t>(c.knownAt), trk, other);
            EXPECT_EQ(trk, known);
            EXPECT_EQ(other, nullptr);
        }
    }
}

TEST_F(WrkReading, MeasureBlockAndTrackIndexes)
{
    ASSERT_EQ(mgr.LoadWrk(WrkToList({"TRK:0", "BLK:0", "w0:1/1/0, Beat, 480, 3", "BLK:0", "w1:1/1/0, Meter, 1",
                                  "TRK:4", "BLK:0", "w2:2/1/0, Note, 60, 10", "TRK:0", "TRK:2", "BLK:0",
                                  "w3:1/1/0, Note, 62, 10"})),
              0);
    CArticWrkTrk* conductor = wrk.Get(0);
    EXPECT_EQ(wrk.GetMeasBlk(), conductor->Get(0));
    ASSERT_EQ(conductor->GetCount(), 2);
    EXPECT_EQ(conductor->Get(1)->Get(0)->GetFngrInfo(), nullptr);

    // The note at measure 2 lies one 3/4 measure in.
    CArticWrkEvnt* first = wrk.Get(4u)->Get(0)->Get(0);
    EXPECT_EQ(first->GetTime(), 1440);
    ASSERT_NE(first->GetFngrInfo(), nullptr);
    EXPECT_EQ(first->GetFngrInfo()->GetGen(), 0);
    // A second track 0 does not count; track 2 is the second part track.
    CArticWrkEvnt* second = wrk.Get(2u)->Get(0)->Get(0);
    ASSERT_NE(second->GetFngrInfo(), nullptr);
    EXPECT_EQ(second->GetFngrInfo()->GetGen(), 1);
}

} // namespace
