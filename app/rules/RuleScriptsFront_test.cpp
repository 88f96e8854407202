// Every built-in script through the driver and the staged front on a played song of a few
// thousand notes: the run succeeds and every expression line the rules hand over names a class
// the loaders build (no unknown-class report, no refused line).
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "base/Cp932.h"
#include "base/Texts.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CQuorvelProc.h"
#include "testing/SmfBytes.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kNotes = 3000;

// A played part of count notes on ch: steps, leaps and repeats, rests, accents, short and long
// notes and now and then a chord of two, from a fixed seed.
qvtest::Bytes PlayedSong(std::uint8_t ch, int lowKey, int highKey, int count)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    std::uint32_t seed = 2024u + ch;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto note = [&](std::uint32_t t, int key, std::uint32_t dur, std::uint32_t velo) {
        evs.push_back({t, 1, {std::uint8_t(0x90 | ch), std::uint8_t(key), std::uint8_t(velo)}});
        evs.push_back({t + dur, 0, {std::uint8_t(0x80 | ch), std::uint8_t(key), 0}});
    };
    const int span = highKey - lowKey;
    std::uint32_t t = 480;
    int key = lowKey + span / 2;
    static const std::uint32_t kSteps[] = {60, 120, 120, 240, 240, 240, 480, 480, 960};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t step = kSteps[next(std::size(kSteps))];
        const int move = int(next(5)) == 0 ? int(next(13)) - 6 : int(next(5)) - 2;
        key = std::clamp(key + move, lowKey, highKey);
        const std::uint32_t velo = next(4) == 0 ? 110 + next(18) : 50 + next(60);
        const std::uint32_t dur = next(3) == 0 ? step * 2 : std::max<std::uint32_t>(30, step - next(step / 2 + 1));
        note(t, key, dur, velo);
        if (next(12) == 0 && i + 1 < count) {
            note(t, std::clamp(key + 4 + int(next(4)), lowKey, highKey), dur, velo);
            ++i;
        }
        t += step + (next(10) == 0 ? 480 : 0);
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    track.End(evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

struct ScriptsThroughTheFront : ::testing::TestWithParam<const char*> {
    static void SetUpTestSuite() { GetQuorvelApp().InitInstance(); }
    void TearDown() override { CArticErr::Delete(); }
};

} // namespace

TEST_P(ScriptsThroughTheFront, HandsOverOnlyLinesOfBuiltClasses)
{
    const RuleFileList files;
    const RuleFile* script = files.Find(GetParam());
    ASSERT_NE(script, nullptr);
    const std::string name = GetParam();
    // Kits play on the drum channel over the kit's keys.
    const bool kit = ruleScriptPlan(GetParam()).family == RuleFamily::Kit;
    const std::uint8_t ch = kit ? 9 : 3;
    const qvtest::Bytes smf = kit ? PlayedSong(ch, 35, 81, kNotes) : PlayedSong(ch, 40, 84, kNotes);

    CQuorvelProc proc;
    proc.PresetPreference();
    CQVConvPrm& prm = proc.GetConvPrm();
    prm.m_ch = ch;
    prm.m_program = 25;
    for (const QByteArray& line : script->GetLines()) prm.GetRulLineList()->AddTail(line.toStdString());
    auto doc = CQuorvelDoc::Create();
    CDataManager data(doc.get());
    SongFileHeader header;
    ASSERT_EQ(data.ReadSong(smf.data(), smf.size(), header), 0);
    doc->SelectChannelBlocks(ch);
    proc.SetManager(doc->GetKPXManager());
    proc.SetCoreMN(true);
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    EXPECT_EQ(proc.Run(doc.get()), 0) << name << ": " << qv::Cp932::ToUtf8(proc.GetErrorText());
    const qv::ByteString all = CArticErr::GetErrDlg()->GetAllMsg();
    EXPECT_EQ(all.find(qv::txt::kExpUtilParamUnknown), qv::ByteString::npos) << name << ": " << qv::Cp932::ToUtf8(all);
    EXPECT_EQ(all.find(qv::txt::kExpLoadCreMsg), qv::ByteString::npos) << name << ": " << qv::Cp932::ToUtf8(all);
    proc.SetManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ScriptsThroughTheFront, ::testing::ValuesIn(std::begin(RuleFileNames), std::end(RuleFileNames)),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("s") + info.param;
                         });
