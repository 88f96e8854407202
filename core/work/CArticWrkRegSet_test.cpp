#include "work/CArticWrkRegSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>

namespace {

// Addresses are only compared, never followed: any 8-byte aligned value names an event.
const CArticWrkEvnt* At(std::uintptr_t address) { return reinterpret_cast<const CArticWrkEvnt*>(address); }

// The set against a plain map of counts, over runs of adds and removes that share pages, cross
// page edges, hold an event in several cells and ask for addresses never added.
TEST(CArticWrkRegSet, AnswersAsAMapOfCounts)
{
    struct Case {
        const char* name;
        std::uintptr_t base;
        std::uintptr_t span;  // bytes the addresses spread over
        int removePercent;
    };
    const Case cases[] = {
        {"one page, many cells per event", 0x10000, 256, 40},
        {"page edges", 0x7FFF0FF0, 3 * 4096, 45},
        {"sparse over many pages", 0x200000, 64 << 20, 30},
        {"drains", 0x3000, 2 * 4096, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(7);
        CArticWrkRegSet set;
        std::map<std::uintptr_t, std::uint32_t> counts;
        const auto pick = [&] { return c.base + (rng() % (c.span / 8)) * 8; };
        for (int step = 0; step < 4000; ++step) {
            const std::uintptr_t a = pick();
            if (static_cast<int>(rng() % 100) < c.removePercent) {
                auto it = counts.find(a);
                const bool last = it != counts.end() && it->second == 1;
                if (it != counts.end() && --it->second == 0) counts.erase(it);
                ASSERT_EQ(set.Remove(At(a)), last) << step;
            } else {
                set.Add(At(a));
                ++counts[a];
            }
            const std::uintptr_t probe = pick();
            const auto it = counts.find(probe);
            ASSERT_EQ(set.Count(At(probe)), it == counts.end() ? 0u : it->second) << step;
        }
        std::set<std::uintptr_t> listed;
        set.ForEach([&](const CArticWrkEvnt* e) { EXPECT_TRUE(listed.insert(reinterpret_cast<std::uintptr_t>(e)).second); });
        std::set<std::uintptr_t> expected;
        for (const auto& [a, n] : counts) expected.insert(a);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(set.Empty(), counts.empty());
        for (const auto& [a, n] : counts)
            for (std::uint32_t k = 0; k < n; ++k) EXPECT_EQ(set.Remove(At(a)), k + 1 == n);
        EXPECT_TRUE(set.Empty());
        EXPECT_FALSE(set.Contains(At(c.base)));
    }
}

TEST(CArticWrkRegSet, ClearForgetsEverything)
{
    CArticWrkRegSet set;
    set.Add(At(0x1000));
    set.Add(At(0x1000));
    set.Add(At(0x5008));
    set.Clear();
    EXPECT_TRUE(set.Empty());
    EXPECT_EQ(set.Count(At(0x1000)), 0u);
    EXPECT_FALSE(set.Remove(At(0x5008)));
    set.Add(At(0x1000));
    EXPECT_EQ(set.Count(At(0x1000)), 1u);
}

} // namespace
