// The tempo spans against a plain walk over a conductor of tempo events.
#include "search/CArticSrchTempoSpans.h"

#include "base/CacheAudit.h"
#include "rules/CArticRulValCode.h"
#include "search/CArticSrchMstrCache.h"
#include "testing/CacheAuditCatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Answer = CArticSrchTempoSpans::Answer;

// A conductor: tempo events (time, bpm) in time order; the answer at t is the last event at or
// before t (120 at 0 without one); times from failAt on fail with the preset.
struct Conductor {
    std::vector<std::pair<std::uint32_t, double>> events;
    std::uint32_t failAt = UINT32_MAX;
    int asks = 0;

    void Ask(std::uint32_t t, Answer& a)
    {
        if (!CArticSrchTempoSpans::Auditing()) ++asks;
        if (t >= failAt) {
            a.result = 1;
            return;
        }
        for (const auto& [at, bpm] : events) {
            if (at > t) break;
            a.bpm = bpm;
            a.at = at;
        }
    }
    Answer Plain(std::uint32_t t)
    {
        Answer a;
        Ask(t, a);
        --asks;
        return a;
    }
};

CKPXManager* FacadeNo(std::uintptr_t n)
{
    return reinterpret_cast<CKPXManager*>(n * 64);
}

void ExpectSame(const Answer& got, const Answer& want)
{
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.bpm, want.bpm);
    EXPECT_EQ(got.at, want.at);
}

} // namespace

// Times in order, revisited and out of order: every answer is the plain walk's, and a song of
// a few tempo changes is answered by a few questions.
TEST(CArticSrchTempoSpans, AnswersAsThePlainWalkWithFewQuestions)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, double>> events;
        int maxAsks;
    };
    const Case cases[] = {
        {"no tempo event", {}, 14},
        {"one tempo", {{0, 100}}, 14},
        {"changes", {{0, 100}, {1920, 150}, {1921, 90}, {7000, 60}}, 30},
        {"late first event", {{5000, 80}}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conductor cond{c.events};
        CArticSrchTempoSpans& spans = CArticSrchTempoSpans::ForThread();
        const CArticRulValCode::Loop loop;
        const std::uint64_t asks = spans.GetAsks();
        std::vector<std::uint32_t> times;
        for (std::uint32_t t = 0; t <= 20000; t += 37) times.push_back(t);
        for (std::uint32_t t : {1919u, 1920u, 1921u, 0u, 6999u, 7000u, 5000u, 4999u}) times.push_back(t);
        for (std::uint32_t t : times) {
            SCOPED_TRACE(t);
            ExpectSame(spans.Get(FacadeNo(1), t, Answer{}, [&](std::uint32_t at, Answer& a) { cond.Ask(at, a); }),
                       cond.Plain(t));
        }
        EXPECT_LE(cond.asks, c.maxAsks);
        EXPECT_EQ(spans.GetAsks() - asks, static_cast<std::uint64_t>(cond.asks));
    }
}

// Facades keep their own spans, failed answers are not kept, a new loop asks again and outside
// a loop every use asks.
TEST(CArticSrchTempoSpans, KeepsSpansPerFacadeAndLoopOnly)
{
    Conductor a{{{0, 100}, {960, 140}}};
    Conductor b{{{0, 60}}};
    b.failAt = 3000;
    CArticSrchTempoSpans& spans = CArticSrchTempoSpans::ForThread();
    const auto get = [&](Conductor& c, std::uintptr_t no, std::uint32_t t) {
        return spans.Get(FacadeNo(no), t, Answer{}, [&](std::uint32_t at, Answer& ans) { c.Ask(at, ans); });
    };
    {
        const CArticRulValCode::Loop loop;
        ExpectSame(get(a, 1, 500), a.Plain(500));
        ExpectSame(get(b, 2, 500), b.Plain(500));
        ExpectSame(get(a, 1, 1000), a.Plain(1000));
        ExpectSame(get(b, 2, 1000), b.Plain(1000));
        const int asksA = a.asks;
        ExpectSame(get(a, 1, 400), a.Plain(400));
        ExpectSame(get(a, 1, 960), a.Plain(960));
        EXPECT_EQ(a.asks, asksA);

        const int asksB = b.asks;
        ExpectSame(get(b, 2, 3500), b.Plain(3500));
        ExpectSame(get(b, 2, 3500), b.Plain(3500));
        EXPECT_EQ(b.asks, asksB + 2);  // a failure is asked again
    }
    {
        const CArticRulValCode::Loop loop;
        const int asksA = a.asks;
        ExpectSame(get(a, 1, 400), a.Plain(400));
        EXPECT_GT(a.asks, asksA);
    }
    const int asksA = a.asks;
    ExpectSame(get(a, 1, 400), a.Plain(400));
    ExpectSame(get(a, 1, 400), a.Plain(400));
    EXPECT_EQ(a.asks, asksA + 2);
}

// An answer changed behind the master-track caches inside a loop (the conductor edited while
// the loop runs): the audit reports the kept answers; answers left alone are reported by none.
TEST(CArticSrchTempoSpans, AuditReportsAnAnswerChangedBehindTheMasterTrackCaches)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    // Asks at 1000 before and after change (when set) and answers whether the audit reported
    // cache.
    using Run = bool (*)(bool change, const char* cache);
    const Run tempo = [](bool change, const char* cache) {
        Conductor cond{{{0, 100}, {960, 140}}};
        CArticSrchTempoSpans& spans = CArticSrchTempoSpans::ForThread();
        const auto get = [&] {
            return spans.Get(FacadeNo(1), 1000, Answer{}, [&](std::uint32_t at, Answer& a) { cond.Ask(at, a); });
        };
        const CArticRulValCode::Loop loop;
        get();
        if (change) cond.events[1].second = 150;
        qvtest::AuditCatch caught;
        for (std::uint32_t i = 0; i < qv::audit::kEvery; ++i) EXPECT_EQ(get().bpm, 140);
        return caught.Caught(cache);
    };
    const Run meter = [](bool change, const char* cache) {
        double numerator = 4;
        CArticSrchMstrCache& answers = CArticSrchMstrCache::ForThread();
        const auto get = [&] {
            return answers.Get(FacadeNo(1), CArticSrchMstrCache::Kind::kMeter, 1000, {},
                               [&](CArticSrchMstrCache::Answer& a) { a.values[0] = numerator; });
        };
        const CArticRulValCode::Loop loop;
        get();
        if (change) numerator = 3;
        qvtest::AuditCatch caught;
        for (std::uint32_t i = 0; i < qv::audit::kEvery; ++i) EXPECT_EQ(get().values[0], 4);
        return caught.Caught(cache);
    };
    const struct {
        const char* cache;
        Run run;
    } cases[] = {{"CArticSrchTempoSpans", tempo}, {"CArticSrchMstrCache", meter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cache);
        EXPECT_FALSE(c.run(false, c.cache));
        EXPECT_TRUE(c.run(true, c.cache));
    }
}
