#include "host/CQuorvelDoc.h"

#include "base/MessageSink.h"
#include "host/CQuorvelApp.h"
#include "host/CTrack.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the boxes that reach the message sink.
class SinkRecorder {
public:
    SinkRecorder()
    {
        qv::MessageSink::SetHandler([this](const qv::ByteString&, const qv::ByteString&, unsigned type) {
            styles.push_back(type);
            return qv::MessageSink::kIdOk;
        });
    }
    ~SinkRecorder() { qv::MessageSink::SetHandler(nullptr); }
    std::vector<unsigned> styles;
};

} // namespace

TEST(CQuorvelApp, InitialisesEmptyMapsInTheProgramFolder)
{
    CQuorvelApp app;
    EXPECT_EQ(app.GetOutPortMap(), nullptr);
    ASSERT_TRUE(app.InitInstance());
    ASSERT_FALSE(app.GetProgramFolder().empty());
    EXPECT_EQ(app.GetProgramFolder().front(), '/');
    EXPECT_EQ(app.GetProgramFolder().back(), '/');
    ASSERT_NE(app.GetInPortMap(), nullptr);
    ASSERT_NE(app.GetOutPortMap(), nullptr);
    ASSERT_NE(app.GetToneMaps(), nullptr);
    ASSERT_NE(app.GetPluginEnumrater(), nullptr);
    EXPECT_EQ(app.GetOutPortMap()->GetCount(), 0);
    EXPECT_EQ(app.GetPluginEnumrater()->GetCount(), 0);

    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_EQ(app.GetToneMaps(), nullptr);
    EXPECT_EQ(app.GetOutPortMap(), nullptr);
}

TEST(CQuorvelDocSetUp, NewDocumentHoldsTheDefaultSongAndEmptyPortMaps)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    auto doc = CQuorvelDoc::Create();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetSetUpFailed(), 0);
    ASSERT_NE(doc->GetKPXManager(), nullptr);
    ASSERT_NE(doc->GetPluginManager(), nullptr);
    EXPECT_EQ(doc->GetPluginManager()->GetDocument(), doc.get());
    EXPECT_EQ(doc->GetSongKind(), 0);
    ASSERT_NE(doc->GetOutPortMap(), nullptr);
    ASSERT_NE(doc->GetInPortMap(), nullptr);
    EXPECT_EQ(doc->GetOutPortMap()->GetCount(), 0);
    EXPECT_EQ(doc->GetInPortMap()->GetCount(), 0);
    EXPECT_TRUE(doc->GetOutPortIndex().empty());
    EXPECT_TRUE(doc->GetBlockSelection().empty());
    EXPECT_TRUE(doc->GetEventSelection().empty());
    EXPECT_EQ(doc->GetUndoGroupCount(), 0);
    ASSERT_EQ(doc->GetTrackCount(), 25);
    int midi = 0;
    for (const CTrack* track : doc->GetTrackList()) {
        if (track->GetInfo().type != kTrackMidi || track->GetInfo().index == 0) continue;
        ++midi;
        EXPECT_EQ(track->GetInfo().port, 0);
    }
    EXPECT_EQ(midi, 16);
    EXPECT_EQ(doc->GetMeterMap().GetCount(), 1);
}

TEST(CQuorvelDocSetUp, DocumentCopiesAndIndexesTheApplicationsDevicePorts)
{
    CQuorvelApp& app = GetQuorvelApp();
    ASSERT_TRUE(app.InitInstance());
    auto port = [](const char* name, std::int32_t kind, std::int32_t device, bool active) {
        auto p = std::make_unique<CMidiPort>();
        p->Info().name = name;
        p->Info().kind = kind;
        p->Info().device = device;
        p->Info().enabled = p->Info().available = active ? 1 : 0;
        return p;
    };
    app.GetOutPortMap()->AddPort(port("off", kPortDevice, 4, false));  // 1
    app.GetOutPortMap()->AddPort(port("out", kPortDevice, 5, true));   // 2
    app.GetOutPortMap()->AddPort(port("added", kPortAdded, 6, true));  // 3
    app.GetInPortMap()->AddPort(port("in", kPortDevice, 9, true));     // 1
    auto doc = CQuorvelDoc::Create();
    app.ExitInstance();
    ASSERT_TRUE(app.InitInstance());

    EXPECT_EQ(doc->GetOutPortMap()->GetCount(), 3);
    EXPECT_EQ(doc->GetOutPortIndex(), (std::unordered_map<std::uint32_t, std::int32_t>{{2, 5}}));
    EXPECT_EQ(doc->GetInPortIndex(), (std::unordered_map<std::int32_t, std::uint32_t>{{9, 1}}));
    // The MIDI tracks take the first active device port; a track's port is usable when active.
    const CTrack* last = doc->GetTrackList().GetTail();
    EXPECT_EQ(last->GetInfo().port, 2);
    EXPECT_TRUE(doc->IsUsableOutPort(2));
    EXPECT_TRUE(doc->IsUsableOutPort(3));
    EXPECT_FALSE(doc->IsUsableOutPort(1));
    EXPECT_FALSE(doc->IsUsableOutPort(-1));
}

TEST(CQuorvelDocSetUp, BatchModeLogsBoxesAndSkipsWarnings)
{
    struct Case {
        const char* what;
        int batch, skip;
        unsigned style;
        const char* logLine;  // null: nothing logged
        bool shown;
        int answer;
    } cases[] = {
        {"outside batch mode", 0, 1, 0x30, nullptr, true, qv::MessageSink::kIdOk},
        {"warning skipped", 1, 1, 0x30, "    Warning : ", false, 0},
        {"question is a warning", 1, 1, 0x20, "    Warning : ", false, 0},
        {"information is a warning", 1, 1, 0x40, "    Warning : ", false, 0},
        {"error still shown", 1, 1, 0x10, "    Error : ", true, qv::MessageSink::kIdOk},
        {"plain box has no tag", 1, 1, 0x00, "     : ", true, qv::MessageSink::kIdOk},
        {"warning shown without skip", 1, 0, 0x30, "    Warning : ", true, qv::MessageSink::kIdOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SinkRecorder sink;
        auto doc = CQuorvelDoc::Create();
        doc->Batch().batch = c.batch;
        doc->Batch().skipWarnings = c.skip;
        EXPECT_EQ(doc->MessageBox(1, c.style), c.answer);
        EXPECT_EQ(sink.styles.size(), c.shown ? 1u : 0u);
        if (c.logLine) {
            EXPECT_EQ(doc->GetMessageLog(), std::vector<qv::ByteString>{c.logLine});
            EXPECT_EQ(doc->Batch().messagesCollected, 1);
        } else {
            EXPECT_TRUE(doc->GetMessageLog().empty());
        }
    }
}

TEST(CQuorvelDocSetUp, ResetNoticeVoiceTestAndBatchTitle)
{
    SinkRecorder sink;
    auto doc = CQuorvelDoc::Create();
    EXPECT_EQ(doc->ShowResetNotice(), -1);  // no dialog template: the failure result
    doc->Batch().batch = 1;
    EXPECT_EQ(doc->ShowResetNotice(), -1);
    doc->Batch().skipWarnings = 1;
    EXPECT_EQ(doc->ShowResetNotice(), 1);
    EXPECT_EQ(doc->GetMessageLog(), (std::vector<qv::ByteString>{"    Warning : ", "    Warning : "}));
    EXPECT_TRUE(sink.styles.empty());

    EXPECT_TRUE(CQuorvelDoc::IsVoiceTest(0x1208, 0, 0));
    EXPECT_FALSE(CQuorvelDoc::IsVoiceTest(0x0809, 0, 0));
    EXPECT_EQ(CQuorvelDoc::StatusBegin(1, 2, 3), 0);

    doc->Batch().count = 7;
    doc->Batch().index = 2;
    doc->SetPathAndTitle("/songs/a.mid", "a.mid");
    EXPECT_EQ(doc->GetPathName(), "/songs/a.mid");
    EXPECT_EQ(doc->GetTitle(), "a.mid  (3/7)");
    doc->Batch().batch = 0;
    doc->SetPathAndTitle("/songs/b.mid", "b.mid");
    EXPECT_EQ(doc->GetTitle(), "b.mid");
}
