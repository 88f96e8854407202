/*
 * Checks GetPrevCcInEvntPosArray against a plain downward walk on small random models that are
 * edited and queried again in turn. PlainPrevCc gives the expected event and the number of cells
 * the walk looked at. The test compares the events for each query, and compares that count with
 * the growth of GetNavSteps to prove that the index, not just the walk, gave some of the answers.
 */
#include "work/CArticWrk.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using qvtest::WrkModelBuilder;

// The walk the index replaces: down from below no over the resolvable events; *cells counts
// the cells it looked at.
CArticWrkEvnt* PlainPrevCc(CArticWrk& w, std::uint32_t no, std::int64_t t, std::uint8_t c, std::uint64_t* cells)
{
    *cells = 0;
    const auto size = static_cast<std::uint32_t>(w.GetEvntPosArray()->GetSize());
    // A number equal to size is still valid, since the walk starts one below it; anything higher
    // gives null with a count of 0.
    if (no > size) return nullptr;
    // The test comes before the decrement, so the unsigned i never wraps: no = 3 looks at cells 2,
    // 1, 0 and no = 0 at none.
    for (std::uint32_t i = no; i-- > 0;) {
        ++*cells;
        CArticWrkEvnt* e = w.GetEvntInEvntPosArray(i, 1);
        if (e && e->GetStatus() == 0xB0 && e->GetPost1() == c && e->GetTime() < t) return e;
    }
    return nullptr;
}

class CArticWrkCcIndexTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override { CArticErr::Delete(); }
};

} // namespace

// Random models of notes and changes of three controllers, edited between sweeps over every
// number: the answers from the cells (first queries after an edit) and from the index (the
// later ones) are those of the plain walk.
TEST_F(CArticWrkCcIndexTest, AnswersAsThePlainWalkOnRandomModelsAndEdits)
{
    const std::uint8_t controllers[] = {1, 7, 11};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rnd(seed);
        WrkModelBuilder b;
        CArticWrk& w = b.Wrk();
        std::vector<CArticWrkTrk*> trks = {b.AddTrk(1), b.AddTrk(2, 0)};
        b.AddBlk(trks[0]);
        std::vector<CArticWrkBlk*> blks;
        for (CArticWrkTrk* trk : trks)
            for (CArticWrkBlk* blk : *trk->GetBlkList()) blks.push_back(blk);
        auto addEvent = [&]() {
            CArticWrkBlk* blk = blks[rnd() % blks.size()];
            // 70 events share 40 possible values of t (0 to 2340 in steps of 60), so repeated
            // times are certain.
            const std::int64_t t = static_cast<std::int64_t>(rnd() % 40) * 60;
            if (rnd() % 2) b.Note(blk, t, static_cast<std::uint8_t>(48 + rnd() % 24), 100);
            else b.Cc(blk, t, controllers[rnd() % 3], static_cast<std::uint8_t>(rnd() % 128));
        };
        for (int i = 0; i < 70; ++i) addEvent();
        // Seeds 1 and 3 start renumbered, 2 and 4 with the numbers their events got when added.
        if (seed % 2) w.Renumber();

        bool indexUsed = false;
        for (unsigned round = 0; round < 10; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            std::vector<CArticWrkEvnt*> events = qvtest::PartEvents(w);
            CArticWrkEvnt* e = events[rnd() % events.size()];
            // Ten rounds in a row cover all eight cases whatever the seed; seed 1 runs 1 to 7,
            // then 0, 1, 2.
            switch ((round + seed) % 8) {
            case 0: e->SetTime(static_cast<std::int64_t>(rnd() % 40) * 60, 1); break;
            case 1: e->SetStatus(e->GetStatus() == 0xB0 ? 0x90 : 0xB0); break;
            case 2: e->SetPost1(controllers[rnd() % 3]); break;
            case 3: w.DeleteEvnt(e); break;
            case 4: addEvent(); break;
            case 5: EXPECT_EQ(w.Renumber(), 0); break;
            case 6: EXPECT_EQ(w.MergeBlk(), 0); break;
            default: {
                _WRK_EVNT rec;
                e->Get(rec);
                rec.Status = 0xB0;
                rec.Post1 = controllers[rnd() % 3];
                e->Set(rec);
                break;
            }
            }
            const auto size = static_cast<std::uint32_t>(w.GetEvntPosArray()->GetSize());
            std::vector<std::uint32_t> numbers;
            // Runs past both ends: 0 has no cell below it, and size + 1 lies beyond the array.
            for (std::uint32_t n = 0; n <= size + 1; ++n) numbers.push_back(n);
            for (int pass = 0; pass < 2; ++pass) {
                std::shuffle(numbers.begin(), numbers.end(), rnd);
                for (std::uint32_t no : numbers) {
                    // Gives -30 to 2460, on the 60 grid or halfway between, so the strict "before
                    // t" is tried at and around event times.
                    const std::int64_t t = static_cast<std::int64_t>(rnd() % 42) * 60 - 30 * static_cast<std::int64_t>(rnd() % 2);
                    for (std::uint8_t c : controllers) {
                        const std::uint64_t before = w.GetNavSteps();
                        CArticWrkEvnt* got = w.GetPrevCcInEvntPosArray(no, t, c);
                        // Taken before PlainPrevCc runs, so its own lookups cannot count towards
                        // the steps.
                        const std::uint64_t steps = w.GetNavSteps() - before;
                        std::uint64_t cells = 0;
                        ASSERT_EQ(got, PlainPrevCc(w, no, t, c, &cells))
                            << "number " << no << " time " << t << " controller " << int(c);
                        // Fewer steps than the cells of the plain walk: the index answered.
                        if (steps < cells) indexUsed = true;
                    }
                }
            }
        }
        // Without this the test would also pass if the index never answered.
        EXPECT_TRUE(indexUsed);
    }
}
