#include "work/CArticWrkMeasRun.h"

#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <vector>

namespace {

using Meas = std::array<std::uint32_t, 3>;

struct MeasModel {
    MeasModel()
    {
        trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        blk = trk0->NewBlk();
        wrk.SetMeasBlk(blk);
    }
    // A signature num/4 whose own position is meas/1/0 (num 0: no measure length).
    CArticWrkEvnt* Sig(std::int64_t t, std::uint8_t num, std::uint32_t meas)
    {
        auto* e = new CArticWrkEvnt(blk, no++);
        e->SetStatus(0xFF);
        e->SetTime(t, 0);
        std::uint8_t body[4] = {};
        CArticUtil::SetBeat(body, num, 4, 480);
        e->SetMeta(0x58, body, 4);
        e->SetMeas(meas, 1, 0);
        return e;
    }
    Meas At(std::int64_t t)
    {
        Meas m{};
        EXPECT_EQ(wrk.GetEvntMeas(t, &m[0], &m[1], &m[2]), 0);
        return m;
    }

    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* blk = nullptr;
    std::uint32_t no = 0;
};

} // namespace

// Signatures in time order and out of it, some without a measure length; times asked mostly
// rising, sometimes back; signatures added, moved and repositioned while the run is open: the
// run answers as the model does without it.
TEST(CArticWrkMeasRunTest, AnswersAsTheModelWithoutARun)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        MeasModel m;
        const bool ordered = round % 2 == 0;
        std::vector<CArticWrkEvnt*> sigs;
        for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i) {
            const std::int64_t t = ordered ? i * 2000 : static_cast<std::int64_t>(rng() % 12000);
            sigs.push_back(m.Sig(t, static_cast<std::uint8_t>(rng() % 5), 1 + i * 3));
            m.blk->AddTail(sigs.back(), 1);
        }
        std::vector<std::int64_t> times;
        std::int64_t t = -100;
        for (int i = 0; i < 300; ++i) {
            t += rng() % 7 == 0 ? -static_cast<std::int64_t>(rng() % 3000) : static_cast<std::int64_t>(rng() % 90);
            times.push_back(t);
        }
        // One edit of the signatures in the middle of the run (none in every fourth round).
        const auto edit = [&]() {
            switch (round % 4) {
            case 0: m.blk->AddTail(m.Sig(static_cast<std::int64_t>(rng() % 12000), 3, 20), 1); break;
            case 1:
                if (!sigs.empty()) sigs.front()->SetTime(static_cast<std::int64_t>(rng() % 12000), 0);
                break;
            case 2:
                if (!sigs.empty()) sigs.back()->SetMeas(7, 2, 0);
                break;
            default: break;
            }
        };
        std::vector<Meas> inRun;
        {
            const CArticWrkMeasRun run(&m.wrk);
            for (std::size_t i = 0; i < times.size(); ++i) {
                if (i == times.size() / 2) edit();
                inRun.push_back(m.At(times[i]));
            }
        }
        // The same answers once the run is closed; the edit was made before the second half.
        for (std::size_t i = times.size() / 2; i < times.size(); ++i)
            EXPECT_EQ(inRun[i], m.At(times[i])) << "round " << round << " time " << times[i];
    }
}

// A second scope on a model with an open one leaves the model to the first, which keeps
// answering once the second is gone.
TEST(CArticWrkMeasRunTest, InnerScopeLeavesTheModelToTheOuterOne)
{
    MeasModel m;
    m.blk->AddTail(m.Sig(0, 3, 1), 1);
    m.blk->AddTail(m.Sig(3000, 4, 5), 1);
    const Meas before = m.At(3500);
    {
        const CArticWrkMeasRun outer(&m.wrk);
        EXPECT_EQ(m.At(2000), (Meas{2, 2, 80}));
        {
            const CArticWrkMeasRun inner(&m.wrk);
            EXPECT_EQ(m.At(3500), before);
        }
        EXPECT_EQ(m.At(3500), before);
        EXPECT_EQ(m.At(100), (Meas{1, 1, 100}));
    }
    EXPECT_EQ(m.At(3500), (Meas{5, 2, 20}));
}
