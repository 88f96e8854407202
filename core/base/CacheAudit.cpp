/*
 * Keeps one process-wide report handler in an atomic pointer, so that it can be exchanged while
 * other threads report.
 */
#include "base/CacheAudit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qv::audit {

namespace {
std::atomic<Handler> g_handler{nullptr};
}

void Mismatch(const char* cache, const char* what) noexcept
{
    // Loaded once into a local, so a handler reset to null meanwhile cannot be called as null.
    if (const Handler handler = g_handler.load(std::memory_order_acquire)) {
        handler(cache, what);
        return;
    }
    std::fprintf(stderr, "cache audit: %s answered otherwise than the computation it stands for: %s\n", cache,
                 what);
    std::abort();
}

Handler SetHandler(Handler handler) noexcept
{
    return g_handler.exchange(handler, std::memory_order_acq_rel);
}

} // namespace qv::audit
