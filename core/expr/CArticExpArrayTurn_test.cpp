// Turns on the stage fixture's block.
#include "expr/CArticExpArrayTurn.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

namespace {

using qvtest::Events;
// (key, length) of the created notes, which follow each other from the target's start.
using TurnNotes = std::vector<std::pair<int, std::int64_t>>;

class ExpTurn : public qvtest::ExpStageTestFixture {
protected:
    // Collects the created events in list order. Events without the created flag are skipped, so
    // the target, still in the block after stage 1, does not show up. Each created note must start
    // where the one before it ended; a gap or overlap fails here, while the keys and lengths are
    // left to the caller's comparison.
    TurnNotes Created(std::int64_t start) const
    {
        TurnNotes out;
        std::int64_t at = start;
        for (CArticWrkEvnt* e : Events(wblk)) {
            if (!e->GetCreate()) continue;
            EXPECT_EQ(e->GetTime(), at);
            at = e->GetTime() + e->GetGateTime();
            out.emplace_back(e->GetPost1(), e->GetGateTime());
        }
        return out;
    }
};

using Make = std::function<CArticExpArrayTurn*(CArticExpBlk*, const CArticExpArray::EvntList*, std::uint8_t)>;
// Binds the turn class and its distances, so that a table row only adds the Type. For classes 1 to
// 3, a and b are UpNote and DownNote and c is ignored; for classes 4 to 6 the three are Temp,
// UpShift and DownShift.
template <class C>
Make By(std::int8_t a, std::int8_t b, std::int8_t c = 0)
{
    return [=](CArticExpBlk* blk, const CArticExpArray::EvntList* t, std::uint8_t type) {
        return new C(blk, 1, t, type, a, b, c);
    };
}

TEST_F(ExpTurn, PatternsDivideTheNote)
{
    struct Case {
        const char* what;
        Make make;
        std::uint8_t type;
        int key;
        std::int64_t gate;
        TurnNotes want;
    };
    // Shares are whole-number divisions and the last note takes what is left: 487 / 5 gives 97,
    // four notes use 388, and the fifth gets 99. With a length of 4 the share is 0, so just the
    // last note remains, with all 4. In the clamped row 120 + 10 is held at 127.
    const Case cases[] = {
        {"1/0", By<CArticExpArrayTurn1>(2, -1), 0, 62, 480, {{62, 96}, {64, 96}, {62, 96}, {61, 96}, {62, 96}}},
        {"1/0 of 487", By<CArticExpArrayTurn1>(2, -1), 0, 62, 487, {{62, 97}, {64, 97}, {62, 97}, {61, 97}, {62, 99}}},
        {"1/1", By<CArticExpArrayTurn1>(2, -1), 1, 62, 480, {{64, 120}, {62, 120}, {61, 120}, {62, 120}}},
        {"1/2", By<CArticExpArrayTurn1>(2, -1), 2, 62, 480, {{62, 60}, {64, 60}, {62, 60}, {61, 60}, {62, 240}}},
        {"1/4", By<CArticExpArrayTurn1>(2, -1), 4, 62, 480, {{64, 40}, {62, 40}, {61, 40}, {62, 360}}},
        {"2/0", By<CArticExpArrayTurn2>(1, -2), 0, 62, 600, {{62, 100}, {63, 100}, {62, 100}, {60, 100}, {62, 200}}},
        {"2/1", By<CArticExpArrayTurn2>(1, -2), 1, 62, 900, {{62, 300}, {63, 100}, {62, 100}, {60, 100}, {62, 300}}},
        {"2/2", By<CArticExpArrayTurn2>(1, -2), 2, 62, 1200, {{62, 500}, {63, 100}, {62, 100}, {60, 100}, {62, 400}}},
        {"3/0", By<CArticExpArrayTurn3>(2, -1), 0, 62, 800, {{62, 400}, {61, 100}, {62, 100}, {64, 100}, {62, 100}}},
        {"3/1", By<CArticExpArrayTurn3>(2, -1), 1, 62, 800, {{62, 400}, {64, 100}, {62, 100}, {61, 100}, {62, 100}}},
        {"clamped", By<CArticExpArrayTurn1>(10, -1), 1, 120, 4, {{127, 1}, {120, 1}, {119, 1}, {120, 1}}},
        // Shares of no length are passed over; the turn still succeeds.
        {"shorter than the divisor", By<CArticExpArrayTurn1>(2, -1), 0, 62, 4, {{62, 4}}},
        // By the key (C major): E above D, C below.
        {"4/0", By<CArticExpArrayTurn4>(0, 0, 0), 0, 62, 500, {{62, 100}, {64, 100}, {62, 100}, {60, 100}, {62, 100}}},
        {"6/0", By<CArticExpArrayTurn6>(0, 0, 0), 0, 62, 800, {{62, 400}, {60, 100}, {62, 100}, {64, 100}, {62, 100}}},
    };
    for (const Case& c : cases) {
        Fresh();
        m->KeySig(0, 0, 0);
        CArticWrkEvnt* n = Note(0, static_cast<std::uint8_t>(c.key), c.gate, 70);
        const Targets t = List({n});
        CArticExpArrayTurn* turn = c.make(blk, &t, c.type);
        EXPECT_EQ(Run(turn), 0) << c.what;
        EXPECT_EQ(Created(0), c.want) << c.what;
        // Created has to be read before this call for the two stages to be told apart. Stage 2
        // deletes the target, so afterwards n serves only as an address to look up.
        EXPECT_EQ(Stage2(turn), 0) << c.what;
        EXPECT_EQ(m->Wrk().IsEvntPos(n), 0) << c.what;
        // Also shows that passing over shares of no length is not reported.
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << c.what;
    }
}

TEST_F(ExpTurn, AnUnofferedTypeIsReportedAndKeepsTheTarget)
{
    struct Case {
        Make make;
        std::uint8_t type;
    };
    // Type 3 falls in the gap between class 1's Types 2 and 4; the next two rows are one past the
    // last Type of their class, and 255 is the largest value the byte holds.
    for (const Case& c : {Case{By<CArticExpArrayTurn1>(2, -1), 3}, Case{By<CArticExpArrayTurn2>(2, -1), 3},
                          Case{By<CArticExpArrayTurn3>(2, -1), 2}, Case{By<CArticExpArrayTurn5>(0, 0, 0), 255}}) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 62, 480);
        const Targets t = List({n});
        CArticExpArrayTurn* turn = c.make(blk, &t, c.type);
        EXPECT_EQ(Run(turn), 1);
        EXPECT_TRUE(Reported(qv::txt::kExpTurnTypeMsg));
        EXPECT_TRUE(Reported((qv::ByteString(qv::txt::kExpTurnTypeLabel) + std::to_string(c.type)).c_str()));
        EXPECT_TRUE(Created(0).empty());
        // Sets what CArticExpBlk::RunStage would store after a failing stage 1. With the code set,
        // stage 2 succeeds but leaves the target in place.
        turn->SetError(1);
        EXPECT_EQ(Stage2(turn), 0);
        EXPECT_EQ(m->Wrk().IsEvntPos(n), 1);
    }
    // A failing pattern names its operation and both neighbour distances; the notes so far stay.
    Fresh();
    // Class 1 offers Type 4, so the Type check passes; the failure comes from the target, which is
    // not a note-on.
    CArticWrkEvnt* cc = m->Cc(wblk, 0, 11, 1);
    const Targets t = List({cc});
    EXPECT_EQ(Run(new CArticExpArrayTurn1(blk, 1, &t, 4, 2, -1)), 1);
    EXPECT_TRUE(Reported("ConvToWrk -> CreWrkTurnType4"));
    const qv::ByteString detail =
        qv::ByteString(qv::txt::kExpTurnUpLabel) + "2  " + qv::txt::kExpTurnDownLabel + "-1";
    EXPECT_TRUE(Reported(detail.c_str()));
}

} // namespace
