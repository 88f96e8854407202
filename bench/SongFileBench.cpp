// Timed cases of the song files: the host's reader and writer, the program's song model and an
// open MIDI-file library (portSMF) each read and write the same generated songs, so that their
// ratio is measured in one run; each reports events per second. Two more cases time the input
// shapes that once made a reader walk its list per event (a later track's events before an
// earlier track's; phrase-file notes whose note-offs come late).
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

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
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
