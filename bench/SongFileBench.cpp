// Timed cases of the song files: the host's reader and writer, the program's song model and an
// open MIDI-file library (portSMF) each read and write the same generated songs, so that their
// ratio is measured in one run; each reports events per second. BM_SongFileSet and
// BM_SongFileFolder read and write a set of songs once each per pass with all three, the host
// with the heap at its defaults, and report the ratios of that run. Two more cases time the
// input shapes that once made a reader walk its list per event (a later track's events before
// an earlier track's; phrase-file notes whose note-offs come late).
#include "BenchMain.h"
#include "SmfBytes.h"
#include "host/CDataManager.h"
#include "host/CQuorvelDoc.h"
#include "song/CSmf.h"
#include "work/CArticSmf.h"
#include "work/CQVConvPrm.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using qvtest::Bytes;

// A generated song and the number of events its tracks hold.
struct Song {
    Bytes bytes;
    std::int64_t events = 0;
};

// A format-1 song of about `events` events: a tempo track (tempo changes, meter, a text) and
// sixteen channel tracks, each with a name, a reset, a program, then overlapping notes with
// controllers, pitch bends and an occasional system exclusive, at division 480.
Song FileSong(int events)
{
    Song song;
    qvtest::SmfBytes file;
    file.Header(1, 17, 480);
    qvtest::TrackBytes conductor;
    conductor.TimeSig(0, 4, 2).Tempo(0, 500000).Meta(0, 0x01, {'g', 'e', 'n'});
    const int perTrack = events / 16;
    const auto length = static_cast<std::uint32_t>(perTrack / 2 * 120);
    song.events += 4;  // three at the start and the end of track
    for (std::uint32_t t = 1920; t < length; t += 1920 * 8, ++song.events) conductor.Tempo(t, 480000 + t % 40000);
    file.Track(conductor.End(length));
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        qvtest::TrackBytes track;
        track.Name(0, "part").Control(0, ch, 121, 0).Program(0, ch, static_cast<std::uint8_t>(ch * 7));
        std::int64_t count = 3;
        std::uint32_t t = ch;
        const auto noteOf = [ch](int i) { return static_cast<std::uint8_t>(36 + (i * 5 + ch) % 48); };
        int i = 0;
        for (; count + 8 < perTrack; ++i, t += 120) {
            if (i >= 2) track.NoteOff(t, ch, noteOf(i - 2));  // each note lasts two steps
            track.NoteOn(t, ch, noteOf(i), static_cast<std::uint8_t>(64 + i % 60));
            count += i >= 2 ? 2 : 1;
            if (i % 4 == 0) {
                track.Control(t + 10, ch, 11, static_cast<std::uint8_t>(i % 128));
                track.At(t + 20, {static_cast<std::uint8_t>(0xE0 | ch), 0, static_cast<std::uint8_t>(i % 128)});
                count += 2;
            }
            if (i % 64 == 63) {
                track.SysEx(t + 30, {0x43, 0x10, 0x4C, 0x08, ch, 0x0C, static_cast<std::uint8_t>(i % 128), 0xF7});
                ++count;
            }
        }
        track.NoteOff(t, ch, noteOf(i - 2)).NoteOff(t, ch, noteOf(i - 1));
        count += 2;
        song.events += count + 1;
        file.Track(track.End(t + 120));
    }
    song.bytes = file.Data();
    return song;
}

void EventsPerSecond(benchmark::State& state, std::int64_t events)
{
    state.counters["events"] = static_cast<double>(events);
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate);
}

// portSMF reads the song into a sequence and writes it back.
void BM_PeerPortSmfReadWrite(benchmark::State& state)
{
    const Song song = FileSong(static_cast<int>(state.range(0)));
    const std::string bytes(song.bytes.begin(), song.bytes.end());
    for (auto _ : state) {
        std::istringstream in(bytes);
        Alg_seq seq(in, true);
        std::ostringstream out;
        seq.smf_write(out);
        benchmark::DoNotOptimize(out.tellp());
    }
    EventsPerSecond(state, song.events);
}
BENCHMARK(BM_PeerPortSmfReadWrite)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond);

// The host reads the song into a new document and writes it back, as a conversion does.
void BM_HostReadWriteSong(benchmark::State& state)
{
    const Song song = FileSong(static_cast<int>(state.range(0)));
    const CQVConvPrm request;
    for (auto _ : state) {
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        if (!mgr.ReadSong(song.bytes.data(), song.bytes.size(), header)) state.SkipWithError("not read");
        std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
        if (!mgr.WriteSong(buffer, length, request)) state.SkipWithError("not written");
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    EventsPerSecond(state, song.events);
}
BENCHMARK(BM_HostReadWriteSong)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond);

// The program's song model loads the song and saves it, as opening and saving a song does.
void BM_ProgramSmfReadWrite(benchmark::State& state)
{
    const Song song = FileSong(static_cast<int>(state.range(0)));
    const QByteArray image(reinterpret_cast<const char*>(song.bytes.data()), static_cast<qsizetype>(song.bytes.size()));
    for (auto _ : state) {
        CSmf smf;
        if (smf.Load(image) != 0) state.SkipWithError("not loaded");
        QByteArray saved;
        if (smf.Save(&saved) != 0) state.SkipWithError("not saved");
        benchmark::DoNotOptimize(saved.data());
    }
    EventsPerSecond(state, song.events);
}
BENCHMARK(BM_ProgramSmfReadWrite)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond);

// A song of real size (tens of kilobytes) as sequencers save them: a conductor track with tempo
// changes, markers and the meter, then one track per part, each with its name, set-up messages
// (bank, program, volume, pan, an XG part parameter) and its notes with controllers and pitch
// bends; the drums are split over two tracks of one channel, the melody carries lyrics, and a
// second melody track doubles it on its own channel. The seed varies the parts, the length and
// the density.
Bytes RealSizedSong(std::uint32_t seed)
{
    std::uint32_t s = seed * 2654435761u + 1u;
    const auto next = [&s](std::uint32_t n) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s % n;
    };
    constexpr std::uint32_t kBar = 4 * 480;
    const std::uint32_t bars = 48 + next(64);
    const std::uint32_t end = bars * kBar;
    // Parts: channel, lowest key, key span, notes a bar, note length, chord size.
    struct Part {
        std::uint8_t ch;
        int low, span;
        std::uint32_t perBar, length;
        int chord;
    };
    std::vector<Part> parts = {{9, 36, 1, 8, 60, 1},  {9, 42, 10, 8, 60, 1}, {1, 28, 24, 8, 220, 1},
                               {0, 60, 19, 6, 300, 1}, {3, 60, 19, 6, 300, 1}, {2, 48, 19, 4, 460, 3},
                               {4, 55, 12, 2, 900, 4}, {5, 40, 24, 8, 200, 2}};
    const std::size_t extra = next(5);
    for (std::size_t i = 0; i < extra; ++i)
        parts.push_back({static_cast<std::uint8_t>(6 + i + (i >= 3 ? 1 : 0)), 48, 24, 4 + next(8), 120 + next(400), 1 + int(next(3))});
    qvtest::SmfBytes file;
    file.Header(1, static_cast<std::uint16_t>(parts.size() + 1), 480);
    qvtest::TrackBytes conductor;
    conductor.Name(0, "song").TimeSig(0, 4, 2).Tempo(0, 500000);
    for (std::uint32_t t = kBar; t < end; t += kBar / 2) {
        if (t % (8 * kBar) == 0) conductor.Meta(t, 0x06, {'A', static_cast<std::uint8_t>('A' + t / (8 * kBar) % 26)});
        conductor.Tempo(t, 480000 + next(40000));
    }
    file.Track(conductor.End(end));
    for (const Part& part : parts) {
        const std::uint8_t ch = part.ch;
        qvtest::TrackBytes track;
        track.Name(0, "part").Control(0, ch, 0, 0).Control(0, ch, 32, 0).Program(0, ch, static_cast<std::uint8_t>(next(128)));
        track.Control(0, ch, 7, 100).Control(0, ch, 10, static_cast<std::uint8_t>(next(128)));
        track.SysEx(0, {0x43, 0x10, 0x4C, 0x08, ch, 0x0C, static_cast<std::uint8_t>(next(128)), 0xF7});
        struct Off {
            std::uint32_t at;
            std::uint8_t key;
        };
        std::vector<Off> offs;
        const std::uint32_t step = kBar / part.perBar;
        for (std::uint32_t t = kBar; t + step <= end; t += step) {
            // Note-offs due by now first, in time order.
            std::sort(offs.begin(), offs.end(), [](const Off& a, const Off& b) { return a.at < b.at; });
            std::size_t done = 0;
            for (; done < offs.size() && offs[done].at <= t; ++done) track.NoteOff(offs[done].at, ch, offs[done].key);
            offs.erase(offs.begin(), offs.begin() + static_cast<std::ptrdiff_t>(done));
            if (next(10) == 0) continue;  // a rest
            if (part.ch == 0 && next(2) == 0) track.Meta(t, 0x05, {'l', 'a'});
            if (next(6) == 0) track.Control(t, ch, 11, static_cast<std::uint8_t>(60 + next(68)));
            const int root = part.low + static_cast<int>(next(static_cast<std::uint32_t>(part.span)));
            for (int c = 0; c < part.chord; ++c) {
                const auto key = static_cast<std::uint8_t>(std::min(127, root + 4 * c));
                track.NoteOn(t, ch, key, static_cast<std::uint8_t>(50 + next(70)));
                offs.push_back({t + std::min(part.length, end - t), key});
            }
            if (part.ch == 5 && next(3) == 0)
                for (std::uint32_t b = 0; b < 4; ++b)
                    track.At(t + 10 + b * 10, {static_cast<std::uint8_t>(0xE0 | ch), 0, static_cast<std::uint8_t>(64 + b * 8)});
        }
        std::sort(offs.begin(), offs.end(), [](const Off& a, const Off& b) { return a.at < b.at; });
        for (const Off& off : offs) track.NoteOff(off.at, ch, off.key);
        file.Track(track.End(end));
    }
    return file.Data();
}

// The bench's set of real-sized songs.
std::vector<Bytes> RealSizedSongs()
{
    std::vector<Bytes> songs;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) songs.push_back(RealSizedSong(seed));
    return songs;
}

// The .mid files of the folder named by the environment (BenchMain.h), in name order.
std::vector<Bytes> FolderSongs(std::string& error)
{
    std::vector<Bytes> songs;
    const char* folder = std::getenv(kSongFolderVariable);
    if (!folder || !*folder) {
        error = std::string("set ") + kSongFolderVariable + " to a folder of .mid files";
        return songs;
    }
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && ext == ".mid") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        songs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (songs.empty()) error = std::string("no .mid file in ") + folder;
    return songs;
}

// One pass of each reader over the songs, read and write, in one run: the host (the case's
// time), portSMF and the program's CSmf, with the ratios and the host's page faults a pass.
// Songs the host does not read are left out of every reader's pass.
void SongFilePasses(benchmark::State& state, std::vector<Bytes> songs)
{
    const CQVConvPrm request;
    const auto host = [&request](const Bytes& bytes) {
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        if (!mgr.ReadSong(bytes.data(), bytes.size(), header)) return false;
        std::uint8_t* buffer = nullptr;
        std::size_t length = 0;
        const int written = mgr.WriteSong(buffer, length, request);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
        return written != 0;
    };
    const std::size_t offered = songs.size();
    songs.erase(std::remove_if(songs.begin(), songs.end(), [&](const Bytes& b) { return !host(b); }), songs.end());
    std::vector<std::string> peerBytes;
    std::vector<QByteArray> images;
    std::size_t total = 0;
    for (const Bytes& b : songs) {
        peerBytes.emplace_back(b.begin(), b.end());
        images.emplace_back(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
        total += b.size();
    }
    using Clock = std::chrono::steady_clock;
    double hostS = 0, peerS = 0, programS = 0, faults = 0;
    for (auto _ : state) {
        const long faultsBefore = PageFaults();
        auto start = Clock::now();
        for (const Bytes& b : songs) host(b);
        const double h = std::chrono::duration<double>(Clock::now() - start).count();
        faults += static_cast<double>(PageFaults() - faultsBefore);
        start = Clock::now();
        for (const std::string& bytes : peerBytes) {
            std::istringstream in(bytes);
            Alg_seq seq(in, true);
            std::ostringstream out;
            seq.smf_write(out);
            benchmark::DoNotOptimize(out.tellp());
        }
        const double p = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        for (const QByteArray& image : images) {
            CSmf smf;
            smf.Load(image);
            QByteArray saved;
            smf.Save(&saved);
            benchmark::DoNotOptimize(saved.data());
        }
        const double c = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(h);
        hostS += h;
        peerS += p;
        programS += c;
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["songs"] = static_cast<double>(songs.size());
    state.counters["songs_left_out"] = static_cast<double>(offered - songs.size());
    state.counters["kbytes"] = static_cast<double>(total) / 1024.0;
    state.counters["host_ms"] = benchmark::Counter(hostS * 1000.0, avg);
    state.counters["portsmf_ms"] = benchmark::Counter(peerS * 1000.0, avg);
    state.counters["csmf_ms"] = benchmark::Counter(programS * 1000.0, avg);
    state.counters["host_faults"] = benchmark::Counter(faults, avg);
    if (hostS > 0 && programS > 0) {  // how many times faster than portSMF the host and CSmf are
        state.counters["portsmf_per_host"] = peerS / hostS;
        state.counters["portsmf_per_csmf"] = peerS / programS;
    }
}

void BM_SongFileSet(benchmark::State& state) { SongFilePasses(state, RealSizedSongs()); }
BENCHMARK(BM_SongFileSet)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same over the songs of a folder of one's own: QV_BENCH_SONGS=<folder> quorvel_bench
// --benchmark_filter=BM_SongFileFolder
void BM_SongFileFolder(benchmark::State& state)
{
    std::string error;
    std::vector<Bytes> songs = FolderSongs(error);
    if (songs.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    SongFilePasses(state, std::move(songs));
}
BENCHMARK(BM_SongFileFolder)->UseManualTime()->Unit(benchmark::kMillisecond);

// Two tracks of one channel, the second's events all before the first's: the host reader keeps
// a channel's events in time order whatever the track order.
void BM_HostReadLateTrackFirst(benchmark::State& state)
{
    const int perTrack = static_cast<int>(state.range(0));
    qvtest::SmfBytes file;
    file.Header(1, 2, 480);
    for (int part = 1; part >= 0; --part) {
        qvtest::TrackBytes track;
        std::uint32_t t = static_cast<std::uint32_t>(part * perTrack * 10);
        for (int i = 0; i < perTrack; ++i, t += 10) track.Control(t, 0, 11, static_cast<std::uint8_t>(i % 128));
        file.Track(track.End(t));
    }
    const Bytes bytes = file.Data();
    for (auto _ : state) {
        std::unique_ptr<CQuorvelDoc> doc = CQuorvelDoc::Create();
        CDataManager mgr(doc.get());
        SongFileHeader header;
        benchmark::DoNotOptimize(mgr.ReadSong(bytes.data(), bytes.size(), header));
    }
    EventsPerSecond(state, 2 * std::int64_t{perTrack});
}
BENCHMARK(BM_HostReadLateTrackFirst)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// A phrase file of note-ons that all wait for note-offs at the end of the track.
void BM_PhraseReadLateNoteOffs(benchmark::State& state)
{
    const int notes = static_cast<int>(state.range(0));
    qvtest::TrackBytes track;
    for (int i = 0; i < notes; ++i) track.NoteOn(static_cast<std::uint32_t>(i), 0, static_cast<std::uint8_t>(i % 128));
    for (int i = 0; i < notes; ++i) track.NoteOff(static_cast<std::uint32_t>(notes + i), 0, static_cast<std::uint8_t>(i % 128));
    const Bytes bytes = qvtest::SmfBytes().Header(0, 1, 480).Track(track.End(2 * static_cast<std::uint32_t>(notes))).Data();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qv_bench_phrase_" + std::to_string(::getpid()) + ".mid")).string();
    {
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    for (auto _ : state) {
        CArticSmf smf;
        benchmark::DoNotOptimize(smf.LoadSmf(path));
    }
    std::remove(path.c_str());
    EventsPerSecond(state, 2 * std::int64_t{notes});
}
BENCHMARK(BM_PhraseReadLateNoteOffs)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace
