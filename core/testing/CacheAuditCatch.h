// Test support for the speed caches' checks (base/CacheAudit.h): the test main's handler, which
// fails the running test, and AuditCatch, which a test that changes data behind a cache's back
// holds to see the check report it instead of failing.
#pragma once

#include "base/CacheAudit.h"

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

// The test programs' handler: a difference fails the running test.
inline void FailOnMismatch(const char* cache, const char* what)
{
    ADD_FAILURE() << "cache audit: " << cache << " answered otherwise than the computation it stands for: " << what;
}

// While it lives, differences are counted here instead of failing the test; the handler before
// it is put back when it dies. One at a time, on the test's own thread.
class AuditCatch {
public:
    AuditCatch() : m_before(qv::audit::SetHandler(&Record))
    {
        s_count = 0;
        s_caches.clear();
    }
    ~AuditCatch() { qv::audit::SetHandler(m_before); }
    AuditCatch(const AuditCatch&) = delete;
    AuditCatch& operator=(const AuditCatch&) = delete;

    // Differences reported so far, and the names of the caches that reported them (each once,
    // joined by spaces).
    int Count() const { return s_count; }
    const std::string& Caches() const { return s_caches; }
    bool Caught(const char* cache) const { return (" " + s_caches + " ").find(std::string(" ") + cache + " ") != std::string::npos; }

private:
    static void Record(const char* cache, const char*)
    {
        ++s_count;
        if ((" " + s_caches + " ").find(std::string(" ") + cache + " ") != std::string::npos) return;
        if (!s_caches.empty()) s_caches += ' ';
        s_caches += cache;
    }
    static inline int s_count = 0;
    static inline std::string s_caches;
    qv::audit::Handler m_before;
};

} // namespace qvtest
