// Channels converted in a chain on one core, each run converting the previous run's bytes as the
// conversion thread does: the core that takes the bytes it wrote last without reading them gives
// the same results, byte for byte, as a core made to read every run.
#include "ChannelConversion.h"
#include "StyleSongs.h"

#include "convert/ConvertThread.h"
#include "host/CBlock.h"
#include "host/CQuorvelCoreImpl.h"
#include "host/CQuorvelDoc.h"
#include "rules/RuleFile.h"
#include "rules/RuleFileList.h"
#include "song/VoiceTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

int AnswerBox(const char*, const char*, unsigned) { return 1; }
const QuorvelModule kModule{kQuorvelModuleVersion, &AnswerBox};

struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};
using Core = std::unique_ptr<CQuorvelCoreIF, CoreDeleter>;

struct Part {
    Style style;
    std::uint8_t channel;
};

// The first voice row with a script whose voice type plays style.
int RowFor(Style style)
{
    for (int row = 0; row < VoiceRowCount; ++row) {
        const VoiceTableEntry* e = voiceTableEntry(row);
        if (!e || e->ruleScript.isEmpty()) continue;
        const std::vector<Style> styles = stylesForVoiceType(e->voiceType);
        if (std::find(styles.begin(), styles.end(), style) != styles.end()) return row;
    }
    return -1;
}

// A format-1 song: the conductor track, then each part's notes on its channel in a track of its own.
qvtest::Bytes PartsSong(const std::vector<Part>& parts)
{
    qvtest::TrackBytes conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).Tempo(1920, 450000).End(1920);
    qvtest::SmfBytes smf;
    smf.Header(1, static_cast<std::uint16_t>(parts.size() + 1), StyleDivision).Track(conductor);
    for (const Part& part : parts) {
        const StyleSong song = makeStyleSong(part.style, 1u);
        qvtest::TrackBytes track;
        track.Program(0, part.channel, 0);
        std::vector<std::pair<std::uint32_t, qvtest::Bytes>> events;
        for (const StyleNote& n : song.notes) {
            events.push_back({n.tick + n.dur, {std::uint8_t(0x80 | part.channel), n.key, 0}});
            events.push_back({n.tick, {std::uint8_t(0x90 | part.channel), n.key, n.velo}});
        }
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [tick, bytes] : events) track.At(tick, bytes);
        track.End(events.empty() ? 0 : events.back().first);
        smf.Track(track);
    }
    return smf.Data();
}

struct Step {
    std::uint8_t channel;
    int row;
};

// Converts song channel by channel on core, each run the result of the one before; forceRead
// sets the document again before each run, so that the core reads the bytes. The results and
// bytes of every run; reused counts the runs that kept the song's blocks (no read).
std::vector<std::pair<int, qvtest::Bytes>> Chain(const qvtest::Bytes& song, const std::vector<Step>& steps,
                                                 bool forceRead, int& reused)
{
    Core core(CreateQuorvelCore(&kModule));
    auto& impl = static_cast<CQuorvelCoreImpl&>(*core);
    core->CreateProcessor();
    core->CreateDocument();
    core->SetResolution(480);
    qvtest::Bytes data = song;
    std::vector<std::pair<int, qvtest::Bytes>> results;
    const RuleFileList files;
    for (const Step& step : steps) {
        if (forceRead) core->SetDocument(impl.GetDocument());
        const RuleFile* script = files.Find(ConvertThread::getRuleFileName(step.row));
        if (!script) {
            ADD_FAILURE() << "no script for row " << step.row;
            break;
        }
        const CBlock* before = impl.GetDocument()->GetConductorBlock();
        const std::uint64_t serial = before ? before->GetSerial() : 0;
        const int result = convertChannel(*core, data, {step.channel, step.row, 480}, *script);
        const CBlock* after = impl.GetDocument()->GetConductorBlock();
        if (before && after && after->GetSerial() == serial) ++reused;
        results.push_back({result, data});
    }
    core->DeleteProcessor();
    core->DeleteDocument();
    return results;
}

class ChannelChain : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

} // namespace

TEST_F(ChannelChain, TakingTheBytesWrittenLastGivesTheBytesOfReadingThem)
{
    const std::vector<Part> parts = {{Style::RockSolo, 0},   {Style::WalkingBass, 1}, {Style::StringPads, 2},
                                     {Style::HornStabs, 3}, {Style::SaxBallad, 4},   {Style::RockGroove, 9}};
    struct Case {
        std::string name;
        qvtest::Bytes song;
        std::vector<Step> steps;
    };
    std::vector<Case> cases;
    std::vector<Step> all;
    for (const Part& part : parts) {
        const int row = RowFor(part.style);
        ASSERT_GE(row, 0) << styleName(part.style);
        all.push_back({part.channel, row});
    }
    // Every part, twice over: the second round converts channels converted before.
    std::vector<Step> twice = all;
    twice.insert(twice.end(), all.begin(), all.end());
    cases.push_back({"six parts", PartsSong(parts), twice});
    // Each style alone (a format-0 song): its channel twice, then a channel without notes.
    for (Style style : AllStyles) {
        const StyleSong song = makeStyleSong(style, 1u);
        const int row = RowFor(style);
        if (row < 0) continue;
        cases.push_back({std::string(styleName(style)), song.smf,
                         {{song.channel, row}, {song.channel, row}, {std::uint8_t(song.channel == 5 ? 6 : 5), row}}});
    }

    int reusedAll = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int reused = 0, reusedRead = 0;
        const auto kept = Chain(c.song, c.steps, false, reused);
        const auto read = Chain(c.song, c.steps, true, reusedRead);
        EXPECT_EQ(reusedRead, 0);
        ASSERT_EQ(kept.size(), read.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].first, read[i].first) << "run " << i;
            EXPECT_TRUE(kept[i].second == read[i].second) << "run " << i;
        }
        reusedAll += reused;
        if (c.name == "six parts") {
            EXPECT_GE(reused, 4);
        }
    }
    EXPECT_GT(reusedAll, static_cast<int>(cases.size()));
}

namespace {

// How many XG System On messages the song holds, in any track.
int XgSystemOns(const qvtest::Bytes& song)
{
    const qvtest::Bytes xg{0xF0, 0x08, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    int count = 0;
    for (auto at = song.begin(); (at = std::search(at, song.end(), xg.begin(), xg.end())) != song.end(); ++at) ++count;
    return count;
}

} // namespace

// The song reader keeps every system exclusive in the track of channel 1. A conversion whose
// channel is not kept (channel 10 always moves to a free channel) writes its set-up copy of the
// song's XG System On beside the original, which stays where it was; a channel that keeps its
// own (a bass on channel 2), or the channel of that track, writes one.
TEST_F(ChannelChain, AnXgSystemOnIsWrittenAgainOnlyByAConversionThatMovesItsChannel)
{
    // A drum kit, a bass and a piano, each set up at 156 and playing from the second measure.
    const auto play = [](qvtest::TrackBytes& track) {
        track.Program(156, 9, 0).Program(156, 1, 33).Program(156, 0, 0);
        std::uint32_t end = 0;
        for (std::uint32_t beat = 0; beat < 32; ++beat) {
            const std::uint32_t tick = 1920 + beat * 480;
            end = tick + 240;
            track.NoteOn(tick, 9, 36).NoteOn(tick, 1, 40).NoteOn(tick, 0, 60);
            track.NoteOff(end, 9, 36).NoteOff(end, 1, 40).NoteOff(end, 0, 60);
        }
        track.End(end);
    };
    for (const std::uint16_t format : {std::uint16_t{0}, std::uint16_t{1}}) {
        qvtest::TrackBytes conductor;
        conductor.XgSystemOn(0).Tempo(0, 500000).TimeSig(0, 4, 2);
        qvtest::SmfBytes smf;
        if (format == 0) {
            play(conductor);
            smf.Header(0, 1, 480).Track(conductor);
        } else {
            conductor.End(0);
            qvtest::TrackBytes parts;
            play(parts);
            smf.Header(1, 2, 480).Track(conductor).Track(parts);
        }
        const qvtest::Bytes song = smf.Data();
        ASSERT_EQ(XgSystemOns(song), 1);
        const RuleFileList files;
        struct Case {
            std::uint8_t channel;
            int row;
            int expected;
        };
        for (const Case& c : {Case{9, 120, 2}, Case{1, 25, 1}}) {
            const RuleFile* script = files.Find(ConvertThread::getRuleFileName(c.row));
            ASSERT_NE(script, nullptr) << c.row;
            const ConversionOutcome out = convertOnce(song, {c.channel, c.row, 480}, *script, 1u);
            ASSERT_NE(out.result, 0) << "format " << format << ", channel " << int(c.channel) + 1;
            EXPECT_EQ(XgSystemOns(out.song), c.expected) << "format " << format << ", channel " << int(c.channel) + 1;
        }
    }
}
