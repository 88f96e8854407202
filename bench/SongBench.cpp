// Timed cases of the program's song model: reading a format-1 song, merging its tracks into one
// and writing it back, as opening and saving a song does. Reports the time per event.
#include "SmfBytes.h"
#include "song/CSmf.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>

namespace {

// A format-1 song of 16 tracks, one per channel, holding about `events` events in all: notes
// with their note-offs and a controller every eighth note, the tracks' events interleaved in time.
QByteArray Song(int events)
{
    qvtest::SmfBytes file;
    file.Header(1, 16, 480);
    const int perTrack = events / 16;
    for (int ch = 0; ch < 16; ++ch) {
        qvtest::TrackBytes track;
        track.Program(0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch * 5));
        std::uint32_t tick = static_cast<std::uint32_t>(ch);
        for (int i = 1; i + 1 < perTrack; i += 2) {
            const auto note = static_cast<std::uint8_t>(36 + (i * 7 + ch) % 48);
            if (i % 16 == 1)
                track.Control(tick, static_cast<std::uint8_t>(ch), 11, static_cast<std::uint8_t>(i % 128));
            track.NoteOn(tick, static_cast<std::uint8_t>(ch), note, 90);
            track.NoteOff(tick + 100, static_cast<std::uint8_t>(ch), note);
            tick += 120;
        }
        file.Track(track.End(tick));
    }
    const auto& bytes = file.Data();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void BM_SongReadMergeWrite(benchmark::State& state)
{
    const QByteArray image = Song(static_cast<int>(state.range(0)));
    std::size_t events = 0;
    for (auto _ : state) {
        CSmf song;
        song.Load(image);
        song.ConvertFormat(1, 0);
        QByteArray saved;
        song.Save(&saved);
        events = song.GetTracks().empty() ? 0 : song.GetTracks()[0]->GetEvents().size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["per_event"] = benchmark::Counter(static_cast<double>(events),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_SongReadMergeWrite)->Arg(7500)->Arg(30000)->Arg(120000)->Unit(benchmark::kMillisecond);

} // namespace
