// A whole song converted as the program converts it: one core through the library interface,
// each switched-on channel in turn with the built-in script of its voice, each channel's run
// converting the previous run's result. Reports the time of each channel and the total.
#include "ChannelConversion.h"
#include "host/CQuorvelCoreIF.h"
#include "rules/RuleFileList.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "testing/SmfBytes.h"
#include "convert/ConvertThread.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::uint16_t kDivision = 480;

// One channel of the song: the voice the program would find for it and the key range its
// phrases move in.
struct SongPart {
    const char* label;
    bool (*takes)(int voiceKind);
    std::uint8_t ch;
    int lowKey;
    int highKey;
    int row = -1;  // voice row, found at start-up
};

bool Guitar(int kind) { return kind >= 0 && kind <= 5; }
bool Bass(int kind) { return kind >= 6 && kind <= 9; }
bool Strings(int kind) { return kind == 10; }
bool Brass(int kind) { return kind == 12; }
bool Sax(int kind) { return kind == 14; }
bool Drums(int kind) { return kind >= FirstDrumVoiceKind; }

std::array<SongPart, 6> Parts()
{
    return {{{"guitar", Guitar, 0, 40, 76},
             {"bass", Bass, 1, 28, 55},
             {"strings", Strings, 2, 55, 84},
             {"brass", Brass, 3, 50, 77},
             {"sax", Sax, 4, 49, 75},
             {"drums", Drums, 9, 35, 59}}};
}

// The first voice row of the part's kind that names a script.
int FindRow(const SongPart& part)
{
    for (int row = 0; row < VoiceRowCount; ++row) {
        const VoiceTableEntry* e = voiceTableEntry(row);
        if (e && part.takes(e->voiceKind) && !e->ruleScript.isEmpty()) return row;
    }
    return -1;
}

struct Ev {
    std::uint32_t tick;
    int order;  // note-offs first at one tick
    qvtest::Bytes bytes;
};

// count notes of one part: phrases of steps, leaps and repeats with rests, accents, short and
// long notes and chords of two now and then, as played parts have.
void AddPart(std::vector<Ev>& evs, const SongPart& part, int count)
{
    std::uint32_t seed = 12345u + part.ch * 977u;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto status = [&part](std::uint8_t s) { return static_cast<std::uint8_t>(s | part.ch); };
    evs.push_back({0, 0, {status(0xC0), 0}});
    static constexpr int kSteps[] = {0, 1, -1, 2, -2, 3, -3, 5, -5, 7, -7, 12};
    static constexpr std::uint32_t kLengths[] = {60, 110, 120, 230, 240, 360, 480, 960};
    static constexpr std::uint32_t kGaps[] = {0, 0, 0, 10, 30, 60, 120, 240, 480};
    int key = (part.lowKey + part.highKey) / 2;
    std::uint32_t t = kDivision;
    for (int i = 0; i < count;) {
        const std::uint32_t len = kLengths[next(std::size(kLengths))];
        const auto velo = static_cast<std::uint8_t>(40 + next(88));
        key += kSteps[next(std::size(kSteps))];
        if (key < part.lowKey || key > part.highKey) key = (part.lowKey + part.highKey) / 2;
        const int chord = (next(8) == 0 && i + 1 < count) ? 2 : 1;
        for (int c = 0; c < chord; ++c, ++i) {
            const auto k = static_cast<std::uint8_t>(std::min(key + 4 * c, 127));
            evs.push_back({t, 1, {status(0x90), k, velo}});
            evs.push_back({t + len, 0, {status(0x80), k, 0}});
        }
        t += len + kGaps[next(std::size(kGaps))];
        if (i % 16 == 0) evs.push_back({t, 1, {status(0xB0), 11, static_cast<std::uint8_t>(64 + next(64))}});
    }
}

// A format-1 song: a conductor track and one track per part, notes shared out evenly.
qvtest::Bytes Song(const std::array<SongPart, 6>& parts, int notes)
{
    qvtest::SmfBytes smf;
    smf.Header(1, static_cast<std::uint16_t>(parts.size() + 1), kDivision)
        .Track(qvtest::TrackBytes().Tempo(0, 500000).TimeSig(0, 4, 2).End(0));
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const int count = notes / static_cast<int>(parts.size()) + (p < notes % parts.size() ? 1 : 0);
        std::vector<Ev> evs;
        AddPart(evs, parts[p], count);
        std::stable_sort(evs.begin(), evs.end(),
                         [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
        qvtest::TrackBytes track;
        for (const Ev& e : evs) track.At(e.tick, e.bytes);
        smf.Track(track.End(evs.back().tick));
    }
    return smf.Data();
}

struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};

int Answer(const char*, const char*, unsigned) { return 1; }
const QuorvelModule kModule{kQuorvelModuleVersion, &Answer};

// The program's run over the song: one core, every part's channel in turn.
void BM_SongConversion(benchmark::State& state)
{
    initDrumInformation();
    initVoiceTable();
    initVexaVoiceTable();
    const int notes = static_cast<int>(state.range(0));
    std::array<SongPart, 6> parts = Parts();
    for (SongPart& part : parts) {
        part.row = FindRow(part);
        if (part.row < 0) {
            state.SkipWithError((std::string("no voice for ") + part.label).c_str());
            return;
        }
    }
    const qvtest::Bytes song = Song(parts, notes);
    const RuleFileList files;
    std::array<double, 6> seconds{};
    for (auto _ : state) {
        std::unique_ptr<CQuorvelCoreIF, CoreDeleter> core(CreateQuorvelCore(&kModule));
        if (!core) {
            state.SkipWithError("no core");
            break;
        }
        core->CreateProcessor();
        core->CreateDocument();
        core->SetResolution(kDivision);
        qvtest::Bytes data = song;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const SongPart& part = parts[p];
            const auto start = std::chrono::steady_clock::now();
            const RuleFile* script = files.Find(ConvertThread::getRuleFileName(part.row));
            if (!script || !convertChannel(*core, data, {part.ch, part.row, kDivision}, *script)) {
                state.SkipWithError((std::string("channel did not convert: ") + part.label).c_str());
                break;
            }
            seconds[p] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        core->DeleteProcessor();
        core->DeleteDocument();
        benchmark::DoNotOptimize(data.data());
    }
    for (std::size_t p = 0; p < parts.size(); ++p)
        state.counters[std::string(parts[p].label) + "_ms"] =
            benchmark::Counter(seconds[p] * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["per_note"] = benchmark::Counter(notes, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_SongConversion)->Arg(28000)->Unit(benchmark::kMillisecond);

} // namespace
