// Whole songs converted as the program converts them: one core through the library interface,
// each switched-on channel in turn with the built-in script of its voice, each channel's run
// converting the previous run's result, with Lib/ beside the program and the heap at its
// defaults. The shapes: a six-part song (the time of each channel and the total), a fingerstyle
// part (a melody over ringing chords), a line whose every note is tied or slurred to the next,
// a strummed part (four-note chords on every beat) and a part under many tempo changes; each
// reports its time per note (or per tempo event).
// The cases named ...First time the first conversion of a fresh process and the later ones
// (first_ms, later_ms) with their page faults.
#include "ChannelConversion.h"
#include "StyleSongs.h"
#include "BenchMain.h"
#include "host/CQuorvelCoreIF.h"
#include "rules/RuleFileList.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "testing/SmfBytes.h"
#include "convert/ConvertThread.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

// The first voice row whose script is named name.
int RowOfScript(const char* name)
{
    for (int row = 0; row < VoiceRowCount; ++row) {
        const VoiceTableEntry* e = voiceTableEntry(row);
        if (e && e->ruleScript == name) return row;
    }
    return -1;
}

// One channel converted with the script of a voice row.
struct Channel {
    const char* label;
    std::uint8_t ch;
    int row;
};

// A song and the channels a conversion of it converts, in turn.
struct Conversion {
    qvtest::Bytes song;
    std::vector<Channel> channels;
    std::int64_t units = 0;  // notes, or tempo events for the tempo shape
    std::string error;       // why there is nothing to convert
};

void InitTables()
{
    static const bool done = [] {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
        return true;
    }();
    (void)done;
}

// A format-0 song of one part on channel 0 at 480 per quarter: the notes, and a tempo event every
// `tempoStep` ticks from the start when tempoStep is not 0 (swaying between 96 and 144 bpm).
qvtest::Bytes OnePart(const std::vector<StyleNote>& notes, int bpm, std::uint32_t tempoStep = 0)
{
    std::vector<Ev> evs;
    std::uint32_t last = 0;
    for (const StyleNote& n : notes) {
        evs.push_back({n.tick, 1, {0x90, n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {0x80, n.key, 0}});
        last = std::max(last, n.tick + n.dur);
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, static_cast<std::uint32_t>(60000000 / bpm)).TimeSig(0, 4, 2);
    std::size_t e = 0;
    for (std::uint32_t t = tempoStep, i = 0; tempoStep != 0 && t < last; t += tempoStep, ++i) {
        for (; e < evs.size() && evs[e].tick <= t; ++e) track.At(evs[e].tick, evs[e].bytes);
        track.Tempo(t, 60000000u / (96u + (i * 7u) % 49u));
    }
    for (; e < evs.size(); ++e) track.At(evs[e].tick, evs[e].bytes);
    track.End(last);
    return qvtest::SmfBytes().Header(0, 1, kDivision).Track(track).Data();
}

// A line of count notes, each tied or slurred to the next: a step to another key overlaps the
// next note by 30 ticks, a repeated key (every third note) is joined at the note's end.
std::vector<StyleNote> JoinedLine(int count)
{
    static constexpr int kSteps[] = {2, 1, -2, 3, -1, -2, 2, -3};
    std::vector<StyleNote> notes;
    int key = 64;
    std::uint32_t t = 4 * kDivision;
    for (int i = 0; i < count; ++i) {
        const bool tieNext = i % 3 == 1;
        notes.push_back({t, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(80 + i % 24),
                         tieNext ? 240u : 270u});
        if (!tieNext) key = std::clamp(key + kSteps[i % std::size(kSteps)], 52, 76);
        t += 240;
    }
    return notes;
}

// A guitar part of count notes, a four-note chord on every beat (fewer in the last): chord
// shapes moving between a few roots, the upper strings struck a little softer.
std::vector<StyleNote> StrummedChords(int count)
{
    static constexpr int kRoots[] = {40, 45, 43, 38, 40, 47, 45, 42};
    static constexpr int kShape[] = {0, 7, 12, 16};
    std::vector<StyleNote> notes;
    std::uint32_t t = kDivision;
    for (int i = 0; i < count; t += kDivision) {
        const int root = kRoots[(i / 32) % std::size(kRoots)];
        const auto velo = static_cast<std::uint8_t>(70 + (i / 4) % 5 * 8);
        for (int s = 0; s < 4 && i < count; ++s, ++i)
            notes.push_back({t, static_cast<std::uint8_t>(root + kShape[s]), static_cast<std::uint8_t>(velo - 4 * s),
                             kDivision - 20});
    }
    return notes;
}

// The song of a shape at a size; shapes: "song" (six parts, size notes), "fingerstyle",
// "joined", "strummed01" and "strummed02" (size notes; the strummed ones with script "01" or
// "02"), "tempo" (about 2,000 notes of a solo line under size tempo events).
Conversion MakeConversion(std::string_view shape, int size)
{
    InitTables();
    Conversion c;
    if (shape == "song") {
        std::array<SongPart, 6> parts = Parts();
        for (SongPart& part : parts) {
            part.row = FindRow(part);
            if (part.row < 0) {
                c.error = std::string("no voice for ") + part.label;
                return c;
            }
            c.channels.push_back({part.label, part.ch, part.row});
        }
        c.song = Song(parts, size);
        c.units = size;
        return c;
    }
    const char* const scriptName = shape == "strummed02" ? "02" : "01";
    const int row = RowOfScript(scriptName);
    if (row < 0) {
        c.error = std::string("no voice for script ") + scriptName;
        return c;
    }
    c.channels.push_back({"guitar", 0, row});
    if (shape == "fingerstyle") {
        // About ten notes a bar; bars enough for size notes.
        StyleSong song = makeStyleSong(Style::Fingerstyle, 1, std::max(1, size / 10));
        c.units = static_cast<std::int64_t>(song.notes.size());
        c.song = std::move(song.smf);
    } else if (shape == "joined") {
        c.song = OnePart(JoinedLine(size), 100);
        c.units = size;
    } else if (shape == "strummed01" || shape == "strummed02") {
        c.song = OnePart(StrummedChords(size), 100);
        c.units = size;
    } else if (shape == "tempo") {
        const StyleSong line = makeStyleSong(Style::RockSolo, 1, 250);
        const std::uint32_t length = line.notes.back().tick + line.notes.back().dur;
        c.song = OnePart(line.notes, line.bpm, std::max<std::uint32_t>(1, length / static_cast<std::uint32_t>(size)));
        c.units = size;
    } else {
        c.error = "no shape " + std::string(shape);
    }
    return c;
}

// One conversion of every channel on a new core, as the conversion thread runs it; adds each
// channel's seconds to seconds (when given). False with the reason in error when one fails.
bool ConvertAll(const Conversion& c, std::vector<double>* seconds, std::string& error)
{
    std::unique_ptr<CQuorvelCoreIF, CoreDeleter> core(CreateQuorvelCore(&kModule));
    if (!core) {
        error = "no core";
        return false;
    }
    core->CreateProcessor();
    core->CreateDocument();
    core->SetResolution(kDivision);
    qvtest::Bytes data = c.song;
    for (std::size_t i = 0; i < c.channels.size(); ++i) {
        const Channel& channel = c.channels[i];
        const auto start = std::chrono::steady_clock::now();
        const RuleFileList files;  // for every channel, as the conversion thread does
        const RuleFile* script = files.Find(ConvertThread::getRuleFileName(channel.row));
        if (!script || !convertChannel(*core, data, {channel.ch, channel.row, kDivision}, *script)) {
            error = std::string("channel did not convert: ") + channel.label;
            return false;
        }
        if (seconds) (*seconds)[i] += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    core->DeleteProcessor();
    core->DeleteDocument();
    benchmark::DoNotOptimize(data.data());
    return true;
}

void PerUnit(benchmark::State& state, const Conversion& c, const char* name)
{
    state.counters[name] = benchmark::Counter(static_cast<double>(c.units), benchmark::Counter::kIsIterationInvariantRate |
                                                                                benchmark::Counter::kInvert);
}

// The later conversions of a shape in this process: every iteration converts the song anew.
void WholeConversion(benchmark::State& state, std::string_view shape, const char* unit)
{
    const Conversion c = MakeConversion(shape, static_cast<int>(state.range(0)));
    if (!c.error.empty()) {
        state.SkipWithError(c.error.c_str());
        return;
    }
    std::vector<double> seconds(c.channels.size());
    std::string error;
    for (auto _ : state) {
        if (!ConvertAll(c, &seconds, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    if (c.channels.size() > 1)
        for (std::size_t i = 0; i < c.channels.size(); ++i)
            state.counters[std::string(c.channels[i].label) + "_ms"] =
                benchmark::Counter(seconds[i] * 1000.0, benchmark::Counter::kAvgIterations);
    PerUnit(state, c, unit);
}

// The program's run over the six-part song: one core, every part's channel in turn.
void BM_SongConversion(benchmark::State& state) { WholeConversion(state, "song", "per_note"); }
BENCHMARK(BM_SongConversion)->Arg(28000)->Unit(benchmark::kMillisecond);

// A fingerstyle part, melody over ringing chords, with script "01".
void BM_FingerstyleConversion(benchmark::State& state) { WholeConversion(state, "fingerstyle", "per_note"); }
BENCHMARK(BM_FingerstyleConversion)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A line whose every note is tied or slurred to the next, with script "01".
void BM_JoinedLineConversion(benchmark::State& state) { WholeConversion(state, "joined", "per_note"); }
BENCHMARK(BM_JoinedLineConversion)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// A guitar part strummed in four-note chords on every beat, with scripts "01" and "02".
void BM_StrummedConversion01(benchmark::State& state) { WholeConversion(state, "strummed01", "per_note"); }
BENCHMARK(BM_StrummedConversion01)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

void BM_StrummedConversion02(benchmark::State& state) { WholeConversion(state, "strummed02", "per_note"); }
BENCHMARK(BM_StrummedConversion02)->Arg(1750)->Arg(7000)->Arg(28000)->Unit(benchmark::kMillisecond);

// About 2,000 notes of a solo line under many tempo changes, with script "01": the time per tempo event.
void BM_TempoChangesConversion(benchmark::State& state) { WholeConversion(state, "tempo", "per_tempo_event"); }
BENCHMARK(BM_TempoChangesConversion)->Arg(1500)->Arg(6000)->Arg(24000)->Unit(benchmark::kMillisecond);

// ---- The first conversion of a fresh process ----

std::string ProgramPath()
{
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// Each iteration starts the bench program afresh (see BenchMain.h) and takes the time of
// its first conversion; later_ms is the mean of the conversions after it in the same process,
// faults the page faults of each.
void FreshConversion(benchmark::State& state, std::string_view shape, bool keptPages)
{
    const std::string spec = std::string(shape) + "/" + std::to_string(state.range(0)) + (keptPages ? "/kept" : "");
    const std::string command = "'" + ProgramPath() + "' " + std::string(kFreshFlag) + spec;
    double first = 0, later = 0, firstFaults = 0, laterFaults = 0;
    for (auto _ : state) {
        FILE* child = popen(command.c_str(), "r");
        if (!child) {
            state.SkipWithError("no fresh process");
            break;
        }
        std::vector<std::pair<double, double>> runs;
        double ms = 0, faults = 0;
        while (std::fscanf(child, "%lf %lf", &ms, &faults) == 2) runs.emplace_back(ms, faults);
        if (pclose(child) != 0 || runs.size() < 2) {
            state.SkipWithError(("the fresh process failed: " + spec).c_str());
            break;
        }
        state.SetIterationTime(runs[0].first / 1000.0);
        first += runs[0].first;
        firstFaults += runs[0].second;
        for (std::size_t i = 1; i < runs.size(); ++i) {
            later += runs[i].first / static_cast<double>(runs.size() - 1);
            laterFaults += runs[i].second / static_cast<double>(runs.size() - 1);
        }
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["first_ms"] = benchmark::Counter(first, avg);
    state.counters["later_ms"] = benchmark::Counter(later, avg);
    state.counters["first_faults"] = benchmark::Counter(firstFaults, avg);
    state.counters["later_faults"] = benchmark::Counter(laterFaults, avg);
}

void BM_SongConversionFirst(benchmark::State& state) { FreshConversion(state, "song", false); }
BENCHMARK(BM_SongConversionFirst)->Arg(28000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same with a heap that keeps every page it had (never trimmed): the figure beside it.
void BM_SongConversionFirstKeptPages(benchmark::State& state) { FreshConversion(state, "song", true); }
BENCHMARK(BM_SongConversionFirstKeptPages)->Arg(28000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FingerstyleConversionFirst(benchmark::State& state) { FreshConversion(state, "fingerstyle", false); }
BENCHMARK(BM_FingerstyleConversionFirst)->Arg(28000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_JoinedLineConversionFirst(benchmark::State& state) { FreshConversion(state, "joined", false); }
BENCHMARK(BM_JoinedLineConversionFirst)->Arg(28000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StrummedConversion01First(benchmark::State& state) { FreshConversion(state, "strummed01", false); }
BENCHMARK(BM_StrummedConversion01First)->Arg(28000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TempoChangesConversionFirst(benchmark::State& state) { FreshConversion(state, "tempo", false); }
BENCHMARK(BM_TempoChangesConversionFirst)->Arg(24000)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int runFreshConversions(std::string_view spec)
{
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at <= spec.size();) {
        const std::size_t slash = std::min(spec.find('/', at), spec.size());
        parts.push_back(spec.substr(at, slash - at));
        at = slash + 1;
    }
    int size = 0, runs = 2;
    if (parts.size() < 2 || std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), size).ec != std::errc{}) {
        std::fprintf(stderr, "expected %s<shape>/<size>[/kept][/runs=<n>]\n", kFreshFlag.data());
        return 2;
    }
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] == "kept") {
            mallopt(M_TRIM_THRESHOLD, INT_MAX);
            mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest the heap allocator takes
        } else if (parts[i].substr(0, 5) == "runs=") {
            std::from_chars(parts[i].data() + 5, parts[i].data() + parts[i].size(), runs);
        }
    }
    const Conversion c = MakeConversion(parts[0], size);
    if (!c.error.empty()) {
        std::fprintf(stderr, "%s\n", c.error.c_str());
        return 1;
    }
    std::string error;
    for (int run = 0; run < runs; ++run) {
        const long faults = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        if (!ConvertAll(c, nullptr, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.3f %ld\n", ms, PageFaults() - faults);
        std::fflush(stdout);
    }
    return 0;
}
