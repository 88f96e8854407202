// The check of the speed caches against the slow computations they stand for, compiled in only
// where QV_CACHE_AUDIT is defined (the test build): each cache that answers for a computation
// compares its answer with that computation's (on every use, or every n-th where that is too
// slow) and reports a difference here. Everywhere else kOn is false and the checks, written under
// `if constexpr (qv::audit::kOn)`, are not compiled.
//
// A slow computation only reads: it moves no step counter, builds no cache and reports nothing
// but the difference. The test programs' main turns a report into a failure of the running test;
// without a handler a report is written to stderr and the process aborts.
#pragma once

#include <cstdint>

namespace qv::audit {

#if defined(QV_CACHE_AUDIT)
inline constexpr bool kOn = true;
#else
inline constexpr bool kOn = false;
#endif

// Called with the cache's name and what differed.
using Handler = void (*)(const char* cache, const char* what);

// Reports that cache's answer differs from the slow computation's.
void Mismatch(const char* cache, const char* what) noexcept;
// Installs handler (null: the default, stderr and abort) and gives the one it replaces.
Handler SetHandler(Handler handler) noexcept;

// The sampling of a check that would cost a walk on every use of a hot cache.
inline constexpr std::uint32_t kEvery = 8;

// For a check made on every n-th use: true at the first use and then at every every-th, counted
// per thread in counter.
inline bool Due(std::uint32_t& counter, std::uint32_t every)
{
    return counter++ % every == 0;
}

// Mismatch(cache, what) when answer and slow differ.
template <class T>
void Expect(const char* cache, const T& answer, const T& slow, const char* what)
{
    if (!(answer == slow)) Mismatch(cache, what);
}

} // namespace qv::audit
