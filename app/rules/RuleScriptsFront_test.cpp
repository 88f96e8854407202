// Every built-in script through the driver and the staged front on a played song: the run
// succeeds and every expression line the rules hand over names a class the loaders build (no
// unknown-class report, no refused line). Each script plays its trigger phrases until a few
// hundred notes; the lines repeat after one pass, so only the largest script also runs on a song
// of several thousand notes.
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "base/Cp932.h"
#include "expr/CArticExpBlk.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CQuorvelProc.h"
#include "loader/CArticExpUtil.h"
#include "rules/CArticRulExpLine.h"
#include "testing/ScriptEngineTest.h"
#include "testing/SmfBytes.h"
#include "work/CArticErr.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kNotes = 300;
constexpr int kLongSongNotes = 3000;

// The script's song at 480 ticks per quarter on ch, at least count notes: for a kit every key in
// turn, an eighth apart; otherwise the phrases that make each set with expression lines fire
// (previous note, the note the set reacts to, the next note, as its trigger says), over and over.
qvtest::Bytes ScriptSong(const RuleScriptPlan& plan, std::uint8_t ch, int count)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    int notes = 0;
    const auto note = [&](std::uint32_t t, int key, int dur, int velo) {
        evs.push_back({t, 1, {std::uint8_t(0x90 | ch), std::uint8_t(key), std::uint8_t(velo)}});
        evs.push_back({t + std::uint32_t(dur), 0, {std::uint8_t(0x80 | ch), std::uint8_t(key), 0}});
        ++notes;
    };
    std::uint32_t t = 480;
    while (notes < count) {
        const int before = notes;
        if (plan.family == RuleFamily::Kit) {
            for (int key = 0; key < 128; ++key, t += 240) note(t, key, 120, 100);
            continue;
        }
        for (const RuleSetPlan& set : plan.sets) {
            if (!set.emits) continue;
            const RuleSetTrigger& g = set.trigger;
            const int key = g.key >= 0 ? g.key : 60;
            note(t, 60, 120, g.preVelo);
            t += std::uint32_t(g.pre);
            note(t, key, g.dur, g.velo);
            note(t + std::uint32_t(g.gap), std::clamp(key + g.step, 1, 127), g.nextDur, 100);
            t += std::uint32_t(g.gap) + 1920;
        }
        if (notes == before) {  // a script without expression lines
            note(t, 60, 240, 100);
            t += 480;
        }
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    track.End(evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 960).Track(track).Data();
}

// The driver, every expression line the rules hand over checked on its way to the loader: a line
// counts as refused when its class has no description in the registry (the loaders' unknown-class
// path) or when the loader builds nothing from it.
struct CheckingFrontProc : CQuorvelProc {
    std::vector<std::string> refused;
    int lines = 0;

    // The rule loop hands every fired line over in pieces.
    int LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override
    {
        ++lines;
        qv::ByteString rendered;
        line.AppendText(rendered);
        const std::string text = rendered;
        const CArticExpUtil::Entry* entry = CArticExpUtil::Find(line.GetName());
        auto* expBlk = dynamic_cast<CArticExpBlk*>(blk);
        const int before = expBlk ? expBlk->GetCount() : 0;
        const int r = CQuorvelProc::LoadExpLine(line, evntNo, trk, blk);
        if (!entry || !entry->desc || !expBlk || expBlk->GetCount() != before + 1) refused.push_back(text);
        return r;
    }
};

template <class Base>
struct ThroughTheFront : Base {
    static void SetUpTestSuite()
    {
        // The script plans name their sets from the voice tables.
        qvtest::ScriptEngineTest::SetUpTestSuite();
        GetQuorvelApp().InitInstance();
    }
    void TearDown() override { CArticErr::Delete(); }
};
using ScriptsThroughTheFront = ThroughTheFront<::testing::TestWithParam<const char*>>;
using LongSongThroughTheFront = ThroughTheFront<::testing::Test>;

// Runs the script name on its song of at least count notes.
void RunThroughTheFront(const char* scriptName, int count)
{
    const RuleFileList files;
    const RuleFile* script = files.Find(scriptName);
    ASSERT_NE(script, nullptr);
    const std::string name = scriptName;
    // "Debug" is named by no voice: it runs on the guitar song of "01". Kits play on the drum
    // channel.
    RuleScriptPlan plan = ruleScriptPlan(scriptName);
    if (plan.family == RuleFamily::Debug) plan = ruleScriptPlan("01");
    // An empty plan would make the song and every check below vacuous.
    ASSERT_TRUE(plan.setCount == 0 || !plan.sets.empty()) << name;
    const std::uint8_t ch = plan.family == RuleFamily::Kit ? 9 : 3;
    const qvtest::Bytes smf = ScriptSong(plan, ch, count);

    CheckingFrontProc proc;
    proc.PresetPreference();
    CQVConvPrm& prm = proc.GetConvPrm();
    prm.m_ch = ch;
    prm.m_program = 25;
    for (const QByteArray& line : script->GetLines()) prm.GetRulLineList()->AddTail(line.toStdString());
    auto doc = CQuorvelDoc::Create();
    CDataManager data(doc.get());
    SongFileHeader header;
    ASSERT_EQ(data.ReadSong(smf.data(), smf.size(), header), 1);
    doc->SelectChannelBlocks(ch);
    proc.SetManager(doc->GetKPXManager());
    proc.SetCoreMN(true);
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    EXPECT_EQ(proc.Run(doc.get()), 0) << name << ": " << qv::Cp932::ToUtf8(proc.GetErrorText());
    EXPECT_EQ(proc.refused, std::vector<std::string>{}) << name;
    if (std::any_of(plan.sets.begin(), plan.sets.end(), [](const RuleSetPlan& set) { return set.emits; })) {
        EXPECT_GT(proc.lines, 0) << name;
    }
    proc.SetManager(nullptr);
}

} // namespace

TEST_P(ScriptsThroughTheFront, HandsOverOnlyLinesOfBuiltClasses) { RunThroughTheFront(GetParam(), kNotes); }

TEST_F(LongSongThroughTheFront, TheLargestScriptOnSeveralThousandNotes) { RunThroughTheFront("01", kLongSongNotes); }

INSTANTIATE_TEST_SUITE_P(BuiltIn, ScriptsThroughTheFront, ::testing::ValuesIn(std::begin(RuleFileNames), std::end(RuleFileNames)),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("s") + info.param;
                         });
