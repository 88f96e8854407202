/*
 * Exercises the front with a served host song, or with a null facade where no host is needed. Most
 * checks read results back from the real engine object; SetLayer is tested with a subclass that
 * records the part-assignment call. The program folder plug, the message handler and the error
 * store are shared by the whole process, so the tests that change them clear or reset them. The
 * last test converts the same kind of pair once by copy and once by takeover and compares what the
 * stages leave.
 */
#include "engine/CArticCoreMN.h"

#include "base/MessageSink.h"
#include "base/TextFile.h"
#include "base/Texts.h"
#include "engine/ArticProgramFolder.h"
#include "engine/CArticCore.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/ServedHostSong.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticArrayCh.h"
#include "work/CArticErr.h"
#include "work/CArticPref.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <string>
#include <vector>

namespace {

qv::ByteString TestProgramFolder()
{
    // The closing slash is needed, as Preset appends the library folder directly.
    return "/opt/prog/";
}

// The engine object with a recorded part assignment of a fixed result.
class LayerCore : public CArticCore {
public:
    // Builds the full base object, so ports and preferences work as usual and only ResetPasnData
    // is replaced.
    LayerCore(CKPXManager* facade, int result) : CArticCore(facade), m_result(result) {}
    int ResetPasnData(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, CArticArrayCh*, CArticArrayCh*,
                      CArticArrayCh*, CArticArrayCh* newCh) override
    {
        // Of the arrays only the presence of newCh is kept, since SetLayer has to supply that one
        // itself.
        calls.push_back({portCount, port, ch, newCh != nullptr});
        return m_result;
    }
    struct Call {
        std::uint32_t portCount, port, ch;
        bool newArray;
    };
    std::vector<Call> calls;

private:
    int m_result;
};

// Message boxes captured for one test.
struct CapturedBoxes {
    CapturedBoxes()
    {
        // The handler captures this, so the object must stay where it is until its destructor
        // takes the handler out.
        qv::MessageSink::SetHandler([this](const qv::ByteString& text, const qv::ByteString&, unsigned type) {
            shown.push_back({text, type});
            return qv::MessageSink::kIdOk;
        });
    }
    // Without this reset a later message would call into a destroyed object.
    ~CapturedBoxes() { qv::MessageSink::SetHandler(nullptr); }
    std::vector<std::pair<std::string, unsigned>> shown;
};

// A channel's pair as the rule side leaves it: three notes (the first on a string when asked),
// expressions on them and a trace expression.
struct RulePair {
    std::unique_ptr<CArticWrk> wrk = std::make_unique<CArticWrk>();
    std::unique_ptr<CArticExp> exp = std::make_unique<CArticExp>();

    explicit RulePair(bool fingering)
    {
        qvtest::WrkModelBuilder model;
        CArticWrkTrk* trk = model.AddTrk(1);
        // The trailing 2 puts the note on a string. One such note is enough to send TakeWrkExp
        // down its copying branch.
        CArticWrkEvnt* a = fingering ? model.Note(trk->Get(0), 480, 60, 240, 100, 2) : model.Note(trk->Get(0), 480, 60, 240);
        CArticWrkEvnt* b = model.Note(trk->Get(0), 960, 62, 240);
        CArticWrkEvnt* c = model.Note(trk->Get(0), 1440, 64, 240);
        *wrk = model.Wrk();
        CArticRul rul(wrk.get(), nullptr);
        CArticLoadMgr loader(wrk.get(), exp.get(), &rul);
        EXPECT_EQ(loader.CheckExp(), 0);
        CArticExpTrk* expTrk = exp->Get(1u);
        // The notes belong to the builder's model while the loader works on the copy in wrk, so
        // they are named by event number, not by pointer. Number 7 would give "1{:w7}".
        const std::string wa = "1{:w" + std::to_string(a->GetEvntNo()) + "}";
        const std::string wb = "1{:w" + std::to_string(b->GetEvntNo()) + "}";
        const std::string wc = "1{:w" + std::to_string(c->GetEvntNo()) + "}";
        std::uint32_t no = 0;
        // The second note carries both the trace expression and a key shift, so removing the first
        // must leave the other in place.
        for (const std::string& line : {"CArticExpTimeSft(" + wa + ",10)", "CArticExpDebug_i(" + wb + ",5)",
                                        "CArticExpKeySft(" + wb + ",-12)", "CArticExpCreNote(" + wa + ",0,240,120,67,80)",
                                        "CArticExpDel(" + wc + ")"}) {
            CExString text(line);
            EXPECT_EQ(loader.LoadExpEvnt(text, no++, expTrk, expTrk->Get(0u)), 0) << line;
        }
    }
};

// The engine object's steps after the pair reached it, and what they leave.
struct StagedResult {
    std::vector<std::string> mid, tree;
    int errors = 0;
    bool operator==(const StagedResult&) const = default;
};

// Follows ConvertHeld's order with ReLink, leaving out the separation, part assignment and
// transfer, so it runs without a host.
StagedResult RunStages(CArticCore& core)
{
    core.Copy();
    core.ReLink();
    core.Convert();
    core.ConvertCombine();
    core.Convert2();
    core.Convert3();
    StagedResult r;
    qv::StringList mid, tree;
    core.GetMidStrList(mid);
    core.GetExpStrList(tree);
    for (const qv::ByteString& line : mid) r.mid.push_back(line);
    for (const qv::ByteString& line : tree) r.tree.push_back(line);
    // The count belongs to the whole process; it can be compared between two runs only if the
    // store was cleared before each.
    r.errors = CArticErr::GetMsgCount();
    return r;
}

} // namespace

TEST(CArticCoreMN, PresetsItsEngineObjectWithTheProgramFoldersLibrary)
{
    // Set before the front is built, because the library path is worked out once, in the
    // constructor.
    engine::SetProgramFolderPlug(&TestProgramFolder);
    {
        CArticCoreMN front(nullptr);
        CArticPrefSetting* s = front.GetPrefSetting();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(front.GetPrefSep(), front.GetCore()->GetPref()->GetSep());
        struct Preset {
            const char* name;
            int value, expected;
        };
        const Preset presets[] = {
            {"WrkReNum", s->GetWrkReNum(), 0}, {"WrkMerge", s->GetWrkMerge(), 1}, {"WrkMstr", s->GetWrkMstr(), 0},
            {"WrkTempo", s->GetWrkTempo(), 1}, {"InitSep", s->GetInitSep(), 1},   {"ExiFile", s->GetExiFile(), 0},
            {"TAD", s->GetTAD(), 0},
        };
        for (const Preset& p : presets) EXPECT_EQ(p.value, p.expected) << p.name;
        EXPECT_EQ(front.GetWrkReNum(), 0);
        EXPECT_EQ(front.GetWrkMerge(), 1);
        EXPECT_EQ(s->GetDefBlkName(), "ZuviDovodadovuro");
        EXPECT_EQ(s->GetWrkPath(), "");
        EXPECT_EQ(s->GetExiPath(), "");
        EXPECT_EQ(s->GetExiFileName(), "");
        EXPECT_EQ(s->GetRulPath(), "");
        EXPECT_EQ(s->GetLibPath(), "/opt/prog/Lib\\");
        EXPECT_EQ(CArticUtil::GetLibPath(), "/opt/prog/Lib\\");  // the process-wide folder is its own
    }
    // With no plug the folder is empty, which leaves "Lib\" alone as the path.
    engine::SetProgramFolderPlug(nullptr);
    CArticCoreMN unplugged(nullptr);
    EXPECT_EQ(unplugged.GetPrefSetting()->GetLibPath(), "Lib\\");

    // With no engine object the getters fall back: no settings, merge 1 and a port count of 0.
    CArticCoreMN without(nullptr, nullptr);
    EXPECT_EQ(without.GetPrefSetting(), nullptr);
    EXPECT_EQ(without.GetWrkMerge(), 1);
    EXPECT_EQ(without.ResetPortName(), 0);
}

TEST(CArticCoreMN, PortNamesAndTheTracksPortsAndChannels)
{
    qvtest::ServedHostSong song({{11, "A 1"}, {12, "NO PORT"}, {21, "B 1"}});
    CArticCoreMN front(&song.facade);
    qv::StringList names;
    std::vector<std::uint32_t> ids;
    ASSERT_EQ(front.GetPortName(&names, &ids), 3);
    // The second port keeps its id and its place in the list although its name is shown as dashes.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"A 1", "---", "B 1"}));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{11, 12, 21}));
    EXPECT_EQ(front.ResetPortName(), 3);
    EXPECT_EQ(front.GetPrefSep()->GetPortIDCount(), 3);

    // Fourteen part tracks: the first twelve count; a track without port gives 0xFFFFFFFF.
    qvtest::WrkModelBuilder w;
    for (std::uint32_t no = 1; no <= 14; ++no) {
        CArticWrkTrk* trk = w.AddTrk(no, 1, no);
        // Track 2 goes without a port; the others get port 2, which the host maps to id 21.
        trk->SetPort(no == 2 ? 0xFFFFFFFF : 2);
    }
    // The engine object takes over both new objects; the next statement then fills the held model
    // with the built tracks.
    front.RestoreWrkExp(new CArticWrk, new CArticExp);
    *front.GetCore()->GetWrk() = w.Wrk();
    // One slot more than the twelve GetPortChNo may fill. The 7 put there beforehand must survive,
    // which shows that tracks 13 and 14 were not written.
    std::uint32_t ports[13];
    std::uint32_t chs[13];
    std::fill(std::begin(ports), std::end(ports), 7u);
    std::fill(std::begin(chs), std::end(chs), 7u);
    front.GetPortChNo(ports, chs);
    for (int i = 0; i < 12; ++i) {
        // Index 1 is track 2, since the first slot belongs to track 1. The conductor takes none.
        EXPECT_EQ(ports[i], i == 1 ? 0xFFFFFFFFu : 21u) << i;
        EXPECT_EQ(chs[i], static_cast<std::uint32_t>(i + 1)) << i;
    }
    EXPECT_EQ(ports[12], 7u);
    EXPECT_EQ(chs[12], 7u);
}

TEST(CArticCoreMN, SetLayerPassesTheFirstUsedChannelAndWarnsWhenTheAssignmentFails)
{
    qvtest::ServedHostSong song;
    struct Case {
        std::vector<std::uint32_t> keys;
        int result;
        std::uint32_t port, ch;
        std::size_t boxes;
    };
    // No key leaves both markers in place. With 0x0103 and 0x0205 only the first counts, giving
    // port 1 and channel 3. The last case differs from it by the failing result, which must raise
    // one box.
    const Case cases[] = {
        {{}, 0, 0xFFFFFFFF, 0xFFFFFFFE, 0},
        {{0x0103, 0x0205}, 0, 1, 3, 0},
        {{0x0103}, 1, 1, 3, 1},
    };
    for (const Case& c : cases) {
        CapturedBoxes boxes;
        auto core = std::make_unique<LayerCore>(&song.facade, c.result);
        // The front takes the engine object over below, so this plain pointer is good only while
        // front lives.
        LayerCore* raw = core.get();
        CArticCoreMN front(&song.facade, std::move(core));
        CArticArrayCh used;
        used.InitOrigiCh();
        for (const std::uint32_t key : c.keys) used.UpdateOrigiCh(key);
        front.SetLayer(&used, nullptr, nullptr);
        ASSERT_EQ(raw->calls.size(), 1u);
        // The count SetLayer gets from ResetPortName, here the ports of the default song.
        EXPECT_EQ(raw->calls[0].portCount, 4u);
        EXPECT_EQ(raw->calls[0].port, c.port);
        EXPECT_EQ(raw->calls[0].ch, c.ch);
        EXPECT_TRUE(raw->calls[0].newArray);
        // Must stop the test on a mismatch, because the first box is read below.
        ASSERT_EQ(boxes.shown.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.shown[0].first, qv::txt::kLayerWarning);
            EXPECT_EQ(boxes.shown[0].second, qv::MessageSink::kIconWarning);
        }
    }
}

TEST(CArticCoreMN, ConvertRepWithoutInputSetsOnlyTheModesAndWithoutEngineObjectNothing)
{
    qvtest::ServedHostSong song;
    CArticCoreMN none(&song.facade, nullptr);
    EXPECT_EQ(none.ConvertRep(nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1, 960, nullptr, nullptr, nullptr), 0);
    // Still 0 although 1 was passed: without an engine object there is no way to the editor
    // manager.
    EXPECT_EQ(song.mgr.GetTransMode(), 0);

    CArticCoreMN front(&song.facade);
    CArticWrk* held = front.GetCore()->GetWrk();
    CArticExp exp;
    // The model alone is missing, so StartRep has already run when the call gives up.
    EXPECT_EQ(front.ConvertRep(nullptr, &exp, nullptr, nullptr, nullptr, 1, 1, 960, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(song.mgr.GetTransMode(), 1);
    EXPECT_EQ(song.mgr.GetSelMode(), 1);
    EXPECT_EQ(song.mgr.GetFirstNoteOnTime(), 960);
    // The same pointer as before shows that the held model was not replaced.
    EXPECT_EQ(front.GetCore()->GetWrk(), held);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST(CArticCoreMN, ANewDocumentsServicesReachTheEngineObject)
{
    qvtest::ServedHostSong first;
    qvtest::ServedHostSong second;
    CArticCoreMN front(&first.facade);
    front.SetCEditor(&second.facade);
    EXPECT_EQ(front.GetCEditor(), &second.facade);
    EXPECT_EQ(front.GetCore()->GetCEditor(), &second.facade);
    front.SetCEditor(nullptr);
    EXPECT_EQ(front.GetCore()->GetCEditor(), nullptr);
    // The front's own facade is null too, so no ports are counted.
    EXPECT_EQ(front.ResetPortName(), 0);
}

TEST(CArticCoreMN, SortOrderFileLines)
{
    CArticCoreMN front(nullptr);
    qv::StringList list;
    // An old entry shows that the list is emptied even when the file cannot be read.
    list.AddTail("old");
    EXPECT_EQ(front.ResetStrList("no-such-sort-file.txt", list), 0);
    EXPECT_TRUE(list.IsEmpty());
    const char* path = "sort-order-test.txt";
    {
        qv::StringList lines;
        for (const char* l : {"CArticExpDel", "", "CArticExpCreNote"}) lines.AddTail(l);
        ASSERT_TRUE(qv::TextFile::WriteLines(path, lines));
    }
    EXPECT_EQ(front.ResetStrList(path, list), 1);
    // The blank line has to survive in its place.
    EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()),
              (std::vector<std::string>{"CArticExpDel", "", "CArticExpCreNote"}));
    front.RemoveStrList(list);
    EXPECT_TRUE(list.IsEmpty());
    std::remove(path);
}

TEST(CArticCoreMN, ATakenPairConvertsAsItsCopyWouldAndIsCopiedOnlyWithFingering)
{
    for (const bool fingering : {false, true}) {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        RulePair given(fingering);
        CArticCoreMN copying(nullptr);
        copying.CopyWrkExp(given.wrk.get(), given.exp.get());
        const StagedResult copied = RunStages(*copying.GetCore());
        // Guards the comparison below, which two empty dumps would also pass.
        EXPECT_NE(copied.mid, std::vector<std::string>{});

        // Lets the second run count its errors from the same start as the first.
        CArticErr::Clear();
        RulePair taken(fingering);
        // Saved before the move empties the smart pointer; it serves only to compare addresses.
        CArticWrk* takenWrk = taken.wrk.get();
        CArticCoreMN taking(nullptr);
        taking.TakeWrkExp(std::move(taken.wrk), std::move(taken.exp));
        // Converted in place unless the separation by string needs the copy.
        EXPECT_EQ(taking.GetCore()->GetWrk() == takenWrk, !fingering);
        // Compares the intermediate dump, the tree dump and the error count together.
        EXPECT_EQ(RunStages(*taking.GetCore()), copied) << fingering;
        // The trace expression is gone from the tree either way.
        for (const std::string& line : copied.tree) EXPECT_EQ(line.find("Debug"), std::string::npos) << line;
        // A kept pair goes after the engine object's models, which link back to it.
        taking.Clear();
        EXPECT_EQ(taking.GetCore()->GetMidWrk()->GetEvntNum(), 0u);
        CArticErr::Delete();
    }
}
