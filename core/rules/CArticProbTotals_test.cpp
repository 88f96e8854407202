#include "rules/CArticProbTotals.h"

#include "rules/CArticCreExpMgr.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

// The draw's one-walk totals against the per-set walk, on models whose sums depend on the
// order and grouping of the additions (values of very different sizes and signs).
TEST(CArticProbTotals, MatchesTheWalkPerSetBitForBit)
{
    const std::vector<std::uint32_t> setNos = {1, 2, 7, 99999};
    const double magnitudes[] = {1e-3, 0.25, 1.0, 3e7, 1e16};
    int groupingMatters = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        qvtest::WrkModelBuilder model;
        CArticWrk& wrk = model.Wrk();
        std::vector<CArticWrkEvnt*> walk;  // every event, in walk order
        for (std::uint32_t t = 1; t <= 3; ++t) {
            CArticWrkTrk* trk = model.AddTrk(t, t != 2 ? 1 : 0, t);  // track 2 not selected
            std::vector<CArticWrkBlk*> blks = {qvtest::WrkModelBuilder::Blk(trk)};
            for (unsigned b = rng() % 3; b > 0; --b) blks.push_back(model.AddBlk(trk));
            for (CArticWrkBlk* blk : blks)
                for (int i = 0; i < 40; ++i) {
                    CArticWrkEvnt* e = rng() % 5 ? model.Note(blk, 60 * i, 60, 30) : model.Cc(blk, 60 * i, 11, 64);
                    for (std::uint32_t n : setNos) {
                        if (rng() % 3 == 0) continue;
                        const double sign = rng() % 4 ? 1.0 : -1.0;
                        e->SetProb(n, sign * magnitudes[rng() % 5] * (1 + rng() % 7));
                    }
                }
        }
        for (qv::Position tp = wrk.GetHeadPos(); tp;)
            for (CArticWrkTrk* trk = wrk.GetNext(tp); CArticWrkBlk* blk : *trk->GetBlkList())
                for (CArticWrkEvnt* e : *blk->GetEvntList()) walk.push_back(e);

        CArticCreExpMgr mgr{&wrk, nullptr, nullptr};
        CArticProbTotals totals;
        totals.Build(&wrk);
        for (std::uint32_t n : setNos) {
            const double want = mgr.GetProbAll(n);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(totals.Total(n)), std::bit_cast<std::uint64_t>(want)) << n;
            double flat = 0.0;
            for (CArticWrkEvnt* e : walk)
                if (e->GetStatus() == 0x90) flat += e->GetProb(n);
            if (flat != want) ++groupingMatters;
        }
        EXPECT_EQ(totals.Total(3), 0.0);
    }
    // The fixture tells a note-by-note sum from the grouped one.
    EXPECT_GT(groupingMatters, 0);
}

// A block's sum that comes back to 0.0 and goes on, and sums spread over several blocks and
// tracks, for set numbers held in place and above them.
TEST(CArticProbTotals, SumsThatPassZeroAndSpreadOverBlocks)
{
    struct Case {
        std::uint32_t setNo;
        std::vector<std::vector<double>> blocks;  // per block, the cells of its notes in order
    };
    const Case cases[] = {
        {5, {{1.5, -1.5, 0.25}, {0.125}}},
        {70000, {{1.5, -1.5, 0.25}, {0.125}}},
        {0, {{-2.0, 2.0}, {1e16, 1.0, -1e16}}},
        {65535, {{}, {0.5, -0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setNo);
        qvtest::WrkModelBuilder model;
        CArticWrk& wrk = model.Wrk();
        for (std::uint32_t t = 1; t <= 2; ++t) {
            CArticWrkTrk* trk = model.AddTrk(t, 1, t);
            CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(trk);
            for (std::size_t b = 0; b < c.blocks.size(); ++b) {
                if (b > 0) blk = model.AddBlk(trk);
                long time = 0;
                for (double prob : c.blocks[b]) model.Note(blk, time += 60, 60, 30)->SetProb(c.setNo, prob);
            }
        }
        CArticCreExpMgr mgr{&wrk, nullptr, nullptr};
        CArticProbTotals totals;
        totals.Build(&wrk);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(totals.Total(c.setNo)), std::bit_cast<std::uint64_t>(mgr.GetProbAll(c.setNo)));
        EXPECT_EQ(totals.Total(c.setNo + 1), 0.0);
    }
}
