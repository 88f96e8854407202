#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

namespace {

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override { blk = WrkModelBuilder::Blk(m.AddTrk(1)); }
    U::EvntList* List() { return blk->GetEvntList(); }

    WrkModelBuilder m;
    CArticWrkBlk* blk = nullptr;
};

TEST_F(LevelTest, SensitivityFromEvents)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> ccs;  // controller, value at time 0 in order
        short expected;
    };
    const Case cases[] = {
        {"rpn 0/0 data entry", {{101, 0}, {100, 0}, {6, 12}}, 12},
        {"nrpn between", {{101, 0}, {100, 0}, {99, 0}, {6, 12}}, 2},
        {"nrpn cleared again", {{99, 0}, {101, 0}, {100, 0}, {6, 5}}, 5},
        {"other rpn", {{101, 0}, {100, 1}, {6, 12}}, 2},
        {"no rpn number", {{6, 12}}, 2},
    };
    for (const Case& c : cases) {
        WrkModelBuilder b;
        CArticWrkBlk* k = WrkModelBuilder::Blk(b.AddTrk(1));
        for (const auto& cc : c.ccs) b.Cc(k, 0, static_cast<std::uint8_t>(cc[0]), static_cast<std::uint8_t>(cc[1]));
        EXPECT_EQ(U::GetPbRangeWrk(k, 0), c.expected) << c.name;
    }
    m.Meta(blk, 0, 0, {});  // keeps the block's first event a non-sensitivity one
    CArticWrkEvnt* sys = m.Event(blk, 0xF0, 100);
    const std::uint8_t xg[] = {0x43, 0x10, 0x4C, 0x08, 0x00, 0x23, 0x4C};
    sys->SetSys(xg, sizeof xg);
    CArticWrkEvnt* other = m.Event(blk, 0xF0, 200);
    const std::uint8_t dev[] = {0x43, 0x11, 0x4C, 0x08, 0x00, 0x23, 0x44};
    other->SetSys(dev, sizeof dev);
    m.Packed(blk, 300, 0x20, 0, 0, 7);
    EXPECT_EQ(U::GetPbRangeWrk(blk, 99), 2);
    EXPECT_EQ(U::GetPbRangeWrk(blk, 100), 12);
    EXPECT_EQ(U::GetPbRangeWrk(blk, 250), 12);  // device 11 is ignored
    EXPECT_EQ(U::GetPbRangeWrk(sys, 300), 7);
    EXPECT_EQ(U::GetPbRangeWrk(static_cast<CArticWrkEvnt*>(nullptr), 300), 2);
    // The condition family: the same packed RPN seen through the block's PbRange condition.
    EXPECT_EQ(U::GetPbRange(blk, 300), 7);
    EXPECT_EQ(U::GetPbRange(nullptr, 300), 2);
    EXPECT_EQ(U::GetPitchSft(nullptr, 0, 12), 0);
    EXPECT_EQ(U::GetPitchSft(blk, 0, 12), 49146);
    EXPECT_EQ(U::GetPitchSft(blk, 0, -1), -4096);
}

TEST_F(LevelTest, ValuesInForceCountAnEventAtTDifferently)
{
    m.Cc(blk, 480, 11, 90);
    EXPECT_EQ(U::GetContCcLevel(List(), 480, 11), 90);
    EXPECT_EQ(U::GetFrontContVal(List(), 480, 11), 127);
    EXPECT_EQ(U::GetContCcLevel(List(), 481, 11), 90);
    EXPECT_EQ(U::GetFrontContVal(List(), 481, 11), 90);
    EXPECT_EQ(U::GetContCcLevel(static_cast<U::EvntList*>(nullptr), 481, 7), 100);
    EXPECT_EQ(U::GetFrontContVal(nullptr, 481, 11), 0);

    m.Packed(blk, 100, 0x10, 1, 8, 70);
    EXPECT_EQ(U::GetFrontPackedVal(List(), 100, 0x10, 1, 8), U::GetFrontPackedVal(List(), 0, 0x10, 1, 8));
    EXPECT_EQ(U::GetFrontPackedVal(List(), 101, 0x10, 1, 8), 70);

    std::int32_t level = -1;
    CArticWrkEvnt* out = nullptr;
    m.Cc(blk, 0, 11, 50);
    EXPECT_EQ(U::CheckSameTimeEvnt(List(), 480, 0xB0, 11, &level, &out), 1);
    EXPECT_EQ(level, 50);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetPost2(), 90);
    EXPECT_EQ(U::CheckSameTimeEvnt(List(), 300, 0xB0, 11, &level, &out), 0);
    EXPECT_EQ(level, 50);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(U::CheckSameTimeEvnt(List(), 300, 0xB0, 7, &level, &out), 0);
    EXPECT_EQ(level, 100);
    level = -1;
    EXPECT_EQ(U::CheckSameTimeEvnt(nullptr, 300, 0xB0, 7, &level, &out), 0);
    EXPECT_EQ(level, -1);

    CArticWrkEvnt* text = m.Text(blk, 200, "a");
    EXPECT_EQ(U::CheckSameTimeMetaEvnt(List(), 200, 0xFF, 1, &out), 1);
    EXPECT_EQ(out, text);
    EXPECT_EQ(U::CheckSameTimeMetaEvnt(List(), 300, 0xFF, 1, &out), 0);
    EXPECT_EQ(out, text);
    EXPECT_EQ(U::CheckSameTimeMetaEvnt(List(), 100, 0xFF, 1, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(LevelTest, SearchesAroundAnEventCrossTracks)
{
    CArticWrkBlk* other = WrkModelBuilder::Blk(m.AddTrk(2));
    CArticWrkEvnt* note = m.Note(blk, 480, 60, 100);
    CArticWrkEvnt* cc = m.Cc(other, 100, 7, 40);
    CArticWrkEvnt* pb = m.Pb(other, 480, 8191);
    m.Cc(blk, 600, 7, 10);  // after t: not in force
    m.Pb(blk, 0, -8192);
    CArticWrkEvnt* prog = m.Event(other, 0xC0, 50, 5);
    CArticWrkEvnt* msb = m.Cc(blk, 60, 0, 1);
    CArticWrkEvnt* sys = m.Event(blk, 0xF0, 70);
    const std::uint8_t lsb[] = {0x43, 0x12, 0x4C, 0x08, 0x00, 0x02, 0x03};
    sys->SetSys(lsb, sizeof lsb);
    m.Wrk().Renumber();  // event numbers follow time order over both tracks

    EXPECT_EQ(U::GetFrontContCcEvnt(note, 480, 7), cc);
    EXPECT_EQ(U::GetContCcLevel(note, 480, 7), 40);
    EXPECT_EQ(U::GetContCcLevel(note, 100, 7), 100);  // strictly before t
    // The bend at 480 is numbered after the note: it counts from 481 on, or when asked from
    // itself; the earlier bend at 0 is the one in force at 480 seen from the note.
    ASSERT_GT(pb->GetEvntNo(), note->GetEvntNo());
    EXPECT_EQ(U::GetPbLevel(note, 480, 0), -8192);
    EXPECT_EQ(U::GetPbLevel(note, 481, 0), 8191);
    EXPECT_EQ(U::GetPbLevel(pb, 480, 0), 8191);  // the event itself at t counts
    EXPECT_EQ(U::GetPbLevel(note, 481, 1), 199);
    EXPECT_EQ(U::GetPbLevel(note, 480, 1), -200);
    EXPECT_EQ(U::GetPbLevel(note, -1, 1), 0);
    EXPECT_EQ(U::GetFrontContCcEvnt(nullptr, 480, 7), nullptr);
    EXPECT_EQ(U::GetFrontVoiceEvnt(note, 480, 2), prog);
    EXPECT_EQ(U::GetFrontVoiceEvnt(note, 480, 0), msb);
    EXPECT_EQ(U::GetFrontVoiceEvnt(note, 480, 1), sys);
    EXPECT_EQ(U::GetFrontVoiceEvnt(note, 60, 0), nullptr);
}

TEST_F(LevelTest, ConditionQueries)
{
    m.Cc(blk, 960, 11, 80);  // an Expr condition
    EXPECT_EQ(U::GetEndTime(blk, 0, 0xB0, 11), 959);
    EXPECT_EQ(U::GetEndTime(blk, 960, 0xB0, 11), U::kNoTime);
    EXPECT_EQ(U::GetEndTime(blk, 0, 0xB0, 7), U::kNoTime);
    std::uint8_t v[3] = {9, 9, 9};
    U::GetVoice(blk, 0, &v[0], &v[1], &v[2]);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{0, 0, 0}));
    m.Packed(blk, 100, 0x30, 1, 2, 3);
    U::GetVoice(blk, 100, &v[0], &v[1], &v[2]);
    EXPECT_EQ((std::vector<int>{v[0], v[1], v[2]}), (std::vector<int>{1, 2, 3}));
}

TEST_F(LevelTest, CurveExtentAndDirection)
{
    struct Case {
        const char* name;
        std::vector<int> bends;  // at 100, 200, ...
        int direction;
    };
    const Case cases[] = {
        {"vibrato", {1000, -1000, 1000}, 0}, {"rising", {100, 100, 900}, 1},
        {"falling", {-100, -900}, 2},        {"none", {}, 3},
    };
    for (const Case& c : cases) {
        WrkModelBuilder b;
        CArticWrkBlk* k = WrkModelBuilder::Blk(b.AddTrk(1));
        CArticWrkEvnt* note = b.Note(k, 0, 60, 960);
        for (std::size_t i = 0; i < c.bends.size(); ++i) {
            b.Pb(k, 100 * static_cast<std::int64_t>(i + 1), c.bends[i]);
            b.Cc(k, 100 * static_cast<std::int64_t>(i + 1), 1, static_cast<std::uint8_t>(64 + c.bends[i] / 100));
        }
        int d = -1;
        EXPECT_EQ(U::GetAreaPbNonSycle(note, 0, 960, &d), 0) << c.name;
        EXPECT_EQ(d, c.direction) << c.name;
        d = -1;
        b.Cc(k, 0, 1, 64);
        EXPECT_EQ(U::GetAreaCcNonSycle(note, 0, 960, 1, &d), 0) << c.name;
        EXPECT_EQ(d, c.direction) << c.name;
    }

    CArticWrkEvnt* note = m.Note(blk, 0, 60, 960);
    m.Cc(blk, 0, 11, 90);
    m.Pb(blk, 0, 4096);  // one semitone under the default range of 2
    int found = -1;
    double hi = 0, lo = 0;
    EXPECT_EQ(U::GetAreaCcMaxMin(note, 100, 200, 11, &found, &hi, &lo), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(hi, 90.0);
    EXPECT_EQ(lo, 90.0);
    m.Cc(blk, 150, 11, 20);
    m.Cc(blk, 300, 11, 127);
    m.Pb(blk, 500, -8192);
    m.Wrk().Renumber();
    EXPECT_EQ(U::GetAreaCcMaxMin(note, 100, 200, 11, &found, &hi, &lo), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(hi, 90.0);
    EXPECT_EQ(lo, 20.0);
    EXPECT_EQ(U::GetAreaCcMaxMin(nullptr, 100, 200, 11, &found, &hi, &lo), 1);
    EXPECT_EQ(hi, -1.0);
    EXPECT_EQ(lo, 128.0);

    EXPECT_EQ(U::GetAreaPbMaxMin(note, 100, 600, &found, &hi, &lo), 0);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(hi, 1.0);
    EXPECT_DOUBLE_EQ(lo, -2.0);
    m.Packed(blk, 0, 0x20, 0, 0, 48);
    EXPECT_EQ(U::GetAreaPbMaxMin(note, 100, 600, &found, &hi, &lo), 1);  // beyond 24 semitones
}

TEST_F(LevelTest, DirectionCountsEachBendAtTheRangeOfItsOwnBlock)
{
    // The note's block keeps the default range 2; the bends lie in another track whose range
    // becomes 12 at 500: 4096 at 480 is one semitone, 2048 at 600 three. The pitch only rises.
    CArticWrkEvnt* note = m.Note(blk, 0, 60, 960);
    CArticWrkBlk* other = WrkModelBuilder::Blk(m.AddTrk(2));
    m.Packed(other, 500, 0x20, 0, 0, 12);
    m.Pb(other, 480, 4096);
    m.Pb(other, 600, 2048);
    m.Wrk().Renumber();
    int d = -1;
    EXPECT_EQ(U::GetAreaPbNonSycle(note, 0, 960, &d), 0);
    EXPECT_EQ(d, 1);

    // An event outside any block finds nothing: flat, and no block is read.
    CArticWrkEvnt loose(nullptr, 999);
    loose.SetStatus(0x90);
    d = -1;
    EXPECT_EQ(U::GetAreaPbNonSycle(&loose, 0, 960, &d), 0);
    EXPECT_EQ(d, 3);
    d = -1;
    EXPECT_EQ(U::GetAreaCcNonSycle(&loose, 0, 960, 1, &d), 0);
    EXPECT_EQ(d, 3);
}

} // namespace

// The controller level at every note of a growing part, as the rule search asks it: one
// expression change at the start, a volume change every eighth note and none of the modulation
// wheel. The model's work per note (counted by its navigation steps) does not grow with the
// part, and each answer is the change in force before the note.
TEST(LevelWork, FrontControllerPerNoteWorkDoesNotGrowWithThePart)
{
    auto perNote = [](int notes) {
        WrkModelBuilder b;
        CArticWrkBlk* part = WrkModelBuilder::Blk(b.AddTrk(1));
        CArticWrkEvnt* expr = b.Cc(part, 0, 11, 90);
        std::vector<CArticWrkEvnt*> ons;
        for (int i = 0; i < notes; ++i) {
            const std::int64_t t = 240 + std::int64_t{i} * 120;
            if (i % 8 == 0) b.Cc(part, t - 10, 7, static_cast<std::uint8_t>(i % 128));
            ons.push_back(b.Note(part, t, static_cast<std::uint8_t>(40 + i % 36), 100));
        }
        b.Wrk().Renumber();
        const std::uint64_t before = b.Wrk().GetNavSteps();
        for (int i = 0; i < notes; ++i) {
            CArticWrkEvnt* on = ons[static_cast<std::size_t>(i)];
            EXPECT_EQ(U::GetFrontContCcEvnt(on, on->GetTime(), 11), expr);
            EXPECT_EQ(U::GetContCcLevel(on, on->GetTime(), 7), (i / 8 * 8) % 128);
            EXPECT_EQ(U::GetFrontContCcEvnt(on, on->GetTime(), 1), nullptr);
        }
        return static_cast<double>(b.Wrk().GetNavSteps() - before) / notes;
    };
    const double small = perNote(100);
    const double large = perNote(1600);
    EXPECT_GT(small, 0.0);
    EXPECT_LE(large, small * 1.3 + 2.0);
}

// The change of controller c in force strictly before t seen from e, by the plain walks over
// event numbers: e itself, forward while events lie before t (the last change wins), else down
// to the first change before t.
static CArticWrkEvnt* PlainFrontCc(CArticWrkEvnt* e, std::int64_t t, std::uint8_t c)
{
    CArticWrk& w = *e->GetWrk();
    auto isCc = [&](CArticWrkEvnt* ev) { return ev->GetStatus() == 0xB0 && ev->GetPost1() == c; };
    CArticWrkEvnt* found = isCc(e) && e->GetTime() < t ? e : nullptr;
    const auto size = static_cast<std::uint32_t>(w.GetEvntPosArray()->GetSize());
    for (std::uint32_t i = e->GetEvntNo() + 1; i < size; ++i) {
        CArticWrkEvnt* ev = w.GetEvntInEvntPosArray(i, 1);
        if (!ev) continue;
        if (ev->GetTime() >= t) break;
        if (isCc(ev)) found = ev;
    }
    for (std::uint32_t i = e->GetEvntNo(); !found && i-- > 0;) {
        CArticWrkEvnt* ev = w.GetEvntInEvntPosArray(i, 1);
        if (ev && isCc(ev) && ev->GetTime() < t) found = ev;
    }
    return found;
}

// Several controllers asked at once (repeats and absent ones included) answer as each asked
// alone by the plain walks, on random two-track models numbered in and out of time order.
TEST(LevelWork, FrontControllersAtOnceAnswerAsEachAlone)
{
    const std::vector<std::vector<std::uint8_t>> asks = {{7}, {101, 100, 6, 99, 98}, {7, 11, 7, 1}, {}};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rnd(seed);
        WrkModelBuilder b;
        CArticWrkBlk* blks[] = {WrkModelBuilder::Blk(b.AddTrk(1)), WrkModelBuilder::Blk(b.AddTrk(2))};
        const std::uint8_t controllers[] = {7, 11, 101, 100, 6, 99, 98};
        for (int i = 0; i < 120; ++i) {
            CArticWrkBlk* blk = blks[rnd() % 2];
            const std::int64_t t = static_cast<std::int64_t>(rnd() % 30) * 40;
            if (rnd() % 3 == 0) b.Note(blk, t, static_cast<std::uint8_t>(48 + rnd() % 24), 100);
            else b.Cc(blk, t, controllers[rnd() % 7], static_cast<std::uint8_t>(rnd() % 128));
        }
        if (seed % 2) b.Wrk().Renumber();
        const std::vector<CArticWrkEvnt*> events = qvtest::PartEvents(b.Wrk());
        for (int q = 0; q < 200; ++q) {
            CArticWrkEvnt* e = events[rnd() % events.size()];
            const std::int64_t t = e->GetTime() + static_cast<std::int64_t>(rnd() % 200) - 60;
            for (const std::vector<std::uint8_t>& ask : asks) {
                std::vector<CArticWrkEvnt*> got(ask.size(), e);
                U::GetFrontContCcEvnts(e, t, ask.data(), static_cast<int>(ask.size()), got.data());
                for (std::size_t i = 0; i < ask.size(); ++i) {
                    CArticWrkEvnt* plain = PlainFrontCc(e, t, ask[i]);
                    ASSERT_EQ(got[i], plain) << "event " << e->GetEvntNo() << " t " << t << " cc " << int(ask[i]);
                    ASSERT_EQ(U::GetFrontContCcEvnt(e, t, ask[i]), plain);
                }
            }
        }
    }
    CArticWrkEvnt unset;
    CArticWrkEvnt* none[2] = {&unset, &unset};
    const std::uint8_t two[] = {7, 11};
    U::GetFrontContCcEvnts(nullptr, 0, two, 2, none);
    EXPECT_EQ(none[0], nullptr);
    EXPECT_EQ(none[1], nullptr);
}
