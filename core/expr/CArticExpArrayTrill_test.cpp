// Trills on the stage fixture's block: the notes of stage 1, the deletion of stage 2, and the
// failures that keep the target.
#include "expr/CArticExpArrayTrill.h"

#include "expr/CArticExpDel.h"
#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

using qvtest::Events;
// (key, start, end) of the created notes.
using Notes = std::vector<std::tuple<int, std::int64_t, std::int64_t>>;

class ExpTrill : public qvtest::ExpStageTestFixture {
protected:
    Notes Created() const
    {
        Notes out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetCreate()) out.emplace_back(e->GetPost1(), e->GetTime(), e->GetTime() + e->GetGateTime());
        return out;
    }
};

TEST_F(ExpTrill, FrontTrillAndBackReplaceTheNote)
{
    CArticWrkEvnt* c4 = Note(0, 60, 960, 77);
    const Targets t = List({c4});
    auto* trill = new CArticExpArrayTrill1(blk, 1, &t, 60, 2, 1, 2, 120, 6, 180);
    EXPECT_EQ(Run(trill), 0);
    Notes want = {{62, 0, 30}, {60, 30, 60}, {59, 60, 90}, {60, 90, 120}};
    for (int i = 0; i < 11; ++i) want.emplace_back(i % 2 ? 62 : 60, 120 + i * 60, 180 + i * 60);
    for (auto n : Notes{{60, 780, 840}, {62, 840, 900}, {60, 900, 960}}) want.push_back(n);
    EXPECT_EQ(Created(), want);
    for (CArticWrkEvnt* e : Events(wblk)) EXPECT_EQ(e->GetPost2(), 77);
    EXPECT_EQ(Stage2(trill), 0);
    EXPECT_FALSE(Holds(c4));
    EXPECT_EQ(Created().size(), Events(wblk).size());
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(ExpTrill, PatternLengthsAndNeighbours)
{
    struct Case {
        const char* what;
        std::int8_t trillNote;
        std::uint8_t front;
        std::uint32_t frontTime;
        std::uint8_t back;
        std::uint32_t backTime;
        std::int64_t gate;
        Notes want;
    };
    const Case cases[] = {
        // FrontTime 0: no front ornament, the trill starts with the note.
        {"no front", 2, 2, 0, 0, 0, 200, {{60, 0, 100}, {62, 100, 200}}},
        {"back 8 of 7", 2, 0, 0, 8, 7, 207, {{60, 0, 100}, {62, 100, 200}, {60, 200, 201}, {62, 201, 202},
                                             {60, 202, 203}, {62, 203, 207}}},
        // A negative TrillNote: front 1 is the note itself, U still two above.
        {"front 1 of -2", -2, 1, 50, 3, 20, 270, {{60, 0, 50}, {62, 50, 150}, {60, 150, 250}, {62, 250, 260},
                                                 {60, 260, 270}}},
        // Not longer than BackTime: nothing.
        {"too short", 2, 0, 0, 1, 300, 300, {}},
        {"no length", 2, 0, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 60, c.gate);
        const Targets t = List({n});
        auto* trill = new CArticExpArrayTrill1(blk, 1, &t, 100, c.trillNote, 1, c.front, c.frontTime, c.back,
                                               c.backTime);
        EXPECT_EQ(Run(trill), 0) << c.what;
        EXPECT_EQ(Created(), c.want) << c.what;
        // A note that got no trill stays through stage 2.
        EXPECT_EQ(Stage2(trill), 0) << c.what;
        EXPECT_EQ(Holds(n), c.want.empty()) << c.what;
    }
}

TEST_F(ExpTrill, FailuresReportBothPatternsAndKeepTheTarget)
{
    struct Case {
        std::uint8_t front, back;
        std::uint32_t trillTime;
        std::int64_t gate;
        std::size_t created;
        const char* detail;
    };
    const Case cases[] = {
        {2, 15, 60, 960, 4 + 11, "2  "},  // front and trill stay, back refused
        {4, 6, 60, 960, 0, "4  "},        // refused before anything
        // Sized by script values: 99,880 notes asked for, nothing written.
        {2, 0, 1, 100000, 0, "2  "},
        {2, 0, 0, 960, 0, "2  "},  // no unit
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 60, c.gate);
        const Targets t = List({n});
        auto* trill = new CArticExpArrayTrill1(blk, 1, &t, c.trillTime, 2, 1, c.front, 120, c.back, 180);
        EXPECT_EQ(Run(trill), 1) << int{c.front} << "/" << int{c.back};
        EXPECT_EQ(Created().size(), c.created) << int{c.front} << "/" << int{c.back};
        EXPECT_TRUE(Reported(qv::txt::kExpTrillMsg));
        const qv::ByteString detail = qv::ByteString(qv::txt::kExpTrillFrontLabel) + c.detail +
                                      qv::txt::kExpTrillBackLabel + std::to_string(c.back);
        EXPECT_TRUE(Reported(detail.c_str())) << int{c.front} << "/" << int{c.back};
        trill->SetError(1);  // as the stage loop records the failure
        EXPECT_EQ(Stage2(trill), 0);
        EXPECT_TRUE(Holds(n));
    }
    // A first target that is not a note-on: 1, reported, nothing written.
    Fresh();
    CArticWrkEvnt* cc = m->Cc(wblk, 0, 11, 1);
    cc->SetGateTime(960);
    const Targets t = List({cc});
    EXPECT_EQ(Run(new CArticExpArrayTrill1(blk, 1, &t, 60, 2, 1, 0, 0, 0, 0)), 1);
    EXPECT_TRUE(Created().empty());
    EXPECT_TRUE(Reported(qv::txt::kExpTrillMsg));
}

// A deletion earlier in stage 2 frees the trill's target: the trill must not free it again.
TEST_F(ExpTrill, ATargetDeletedEarlierInStageTwoIsReportedNotFreedAgain)
{
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    auto* del = new CArticExpDel(blk, 1, &t);
    blk->AddTail(del);
    auto* trill = new CArticExpArrayTrill1(blk, 2, &t, 60, 2, 1, 0, 0, 0, 0);
    ASSERT_EQ(Run(trill), 0);
    EXPECT_EQ(Stage2(del), 0);
    EXPECT_FALSE(Holds(n));
    EXPECT_EQ(Stage2(trill), 1);
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilDelEvntMsg));
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilEditStage2Title));
    EXPECT_EQ(Created().size(), Events(wblk).size());  // the trill's notes stay
}

// The same through the block's stage loops: the note goes once, the trill's stage 2 fails.
TEST_F(ExpTrill, TheStageLoopsDeleteANoteOnlyOnce)
{
    CArticWrkEvnt* n = Note(0, 60, 960);
    const Targets t = List({n});
    blk->AddTail(new CArticExpDel(blk, 1, &t));
    blk->AddTail(new CArticExpArrayTrill1(blk, 2, &t, 60, 2, 1, 0, 0, 6, 180));
    blk->PasnExp(&pasn);
    EXPECT_EQ(blk->ConvToWrk(), 0);
    EXPECT_EQ(blk->ConvToWrkCombine(), 0);
    EXPECT_EQ(blk->ConvToWrk2(), 1);
    EXPECT_FALSE(Holds(n));
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilDelEvntMsg));
    EXPECT_EQ(Created().size(), 16u);  // 13 trill notes and 3 of the back
    EXPECT_EQ(Created().size(), Events(wblk).size());
}

TEST_F(ExpTrill, DiatonicNeighboursFollowTheKey)
{
    m->KeySig(0, 0, 0);  // C major: D above C, B below
    CArticWrkEvnt* n = Note(0, 60, 400);
    const Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpArrayTrill2(blk, 1, &t, 100, 0, 0, 0, 3, 100, 1, 100)), 0);
    EXPECT_EQ(Created(), (Notes{{59, 0, 25}, {60, 25, 50}, {62, 50, 75}, {60, 75, 100}, {60, 100, 200},
                                {62, 200, 300}, {60, 300, 400}}));
}

} // namespace
