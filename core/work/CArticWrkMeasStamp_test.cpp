#include "work/CArticWrkMeasStamp.h"

#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

using Meas = std::array<std::uint32_t, 3>;

// A model with a measure block (track 0) and a block of events (track 1).
struct Model {
    CArticWrk wrk;
    CArticWrkBlk* measBlk = nullptr;
    CArticWrkBlk* blk = nullptr;
    std::uint32_t no = 1;

    explicit Model(bool withMeasBlk)
    {
        auto* trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        measBlk = trk0->NewBlk();
        if (withMeasBlk) wrk.SetMeasBlk(measBlk);
        auto* trk1 = new CArticWrkTrk(&wrk, 1, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk1);
        blk = trk1->NewBlk();
    }
    // A time signature num/4 at t whose own position is meas/beat/0.
    void Sig(std::int64_t t, std::uint8_t num, std::uint32_t meas, std::uint32_t beat)
    {
        auto* e = new CArticWrkEvnt(measBlk, no++);
        e->SetStatus(0xFF);
        e->SetTime(t, 0);
        std::uint8_t body[4] = {};
        CArticUtil::SetBeat(body, num, 4, 480);
        e->SetMeta(0x58, body, 4);
        e->SetMeas(meas, beat, 0);
        measBlk->Sort(e, 1);
    }
    // A pitch bend of owner at t, not listed, with a stale measure position.
    std::unique_ptr<CArticWrkEvnt> Bend(CArticWrkBlk* owner, std::int64_t t)
    {
        auto e = std::make_unique<CArticWrkEvnt>(owner, no++);
        e->SetStatus(0xE0);
        e->SetTime(t, 0);
        return e;
    }
};

Meas MeasOf(const CArticWrkEvnt& e)
{
    Meas m{};
    e.GetMeas(&m[0], &m[1], &m[2]);
    return m;
}

} // namespace

// Rising runs of times (some repeated, some before the first signature) under signatures of
// several lengths and positions, for an event block, the measure block itself and a model
// without a measure block: each stamped event takes the position SetMeas(t) gives its twin.
TEST(CArticWrkMeasStampTest, SetsThePositionSetMeasSets)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 24; ++round) {
        const int kind = round % 3;  // 0: event block, 1: the measure block, 2: no measure block
        Model m(kind != 2);
        for (int i = 0, n = static_cast<int>(rng() % 4); i < n; ++i)
            m.Sig(300 + i * 2500 + static_cast<std::int64_t>(rng() % 700), static_cast<std::uint8_t>(1 + rng() % 7),
                  1 + static_cast<std::uint32_t>(i) * 4, 1 + static_cast<std::uint32_t>(rng() % 2));
        CArticWrkBlk* owner = kind == 1 ? m.measBlk : m.blk;
        CArticWrkMeasRun run(&m.wrk);
        CArticWrkMeasStamp stamp(owner, run);
        std::int64_t t = static_cast<std::int64_t>(rng() % 200);
        for (int i = 0; i < 200; ++i) {
            t += rng() % 5 == 0 ? 0 : static_cast<std::int64_t>(rng() % 160);
            auto stamped = m.Bend(owner, t);
            auto asked = m.Bend(owner, t);
            stamp.Set(stamped.get(), t);
            asked->SetMeas(t);
            EXPECT_EQ(MeasOf(*stamped), MeasOf(*asked)) << "round " << round << " time " << t;
        }
    }
}
