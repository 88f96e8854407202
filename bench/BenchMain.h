// What the bench's main (EngineBench.cpp) serves besides Google Benchmark's cases.
//
// A case that times the first conversion of a process starts the bench program again with
// --qv_fresh=<shape>/<size>[/kept][/runs=<n>]: main hands that argument to runFreshConversions,
// which converts the shape's song runs times (2 by default) in this fresh process and prints, for
// each run, its milliseconds and page faults on one line. "kept" first sets the heap to keep its
// pages (never trimmed), the figure beside the default heap's.
#pragma once

#include <sys/resource.h>

#include <string_view>

inline constexpr std::string_view kFreshFlag = "--qv_fresh=";

// The exit code of the fresh process: 0 when every run converted.
int runFreshConversions(std::string_view spec);

// The folder of .mid files that BM_SongFileFolder reads and writes (SongFileBench.cpp).
inline constexpr const char* kSongFolderVariable = "QV_BENCH_SONGS";

// Page faults of this process so far.
inline long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}
