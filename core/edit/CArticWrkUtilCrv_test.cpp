#include "edit/CArticWrkCrvUtil.h"
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"

#include "base/Texts.h"
#include "testing/ReportDouble.h"
#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using qvtest::Events;
using qvtest::ReportDouble;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;

namespace {

using CrvPoints = std::vector<std::pair<std::int64_t, int>>;

int PbValue(const CArticWrkEvnt* e) { return e->GetPost1() + (e->GetPost2() << 7) - 8192; }

// A loose event (no block) for list transforms.
CArticWrkEvnt* Loose(std::uint8_t status, std::int64_t t, std::uint8_t p1, std::uint8_t p2)
{
    auto* e = new CArticWrkEvnt();
    e->SetStatus(status);
    e->SetPost1(p1);
    e->SetPost2(p2);
    e->SetTime(t, 0);
    return e;
}

CArticWrkEvnt* LoosePb(std::int64_t t, int v)
{
    const int u = v + 8192;
    return Loose(0xE0, t, static_cast<std::uint8_t>(u & 0x7F), static_cast<std::uint8_t>(u >> 7));
}

class OwnedList {
public:
    ~OwnedList()
    {
        U::DelEvntList(&list);
        list.RemoveAll();
    }
    List list;
};

class CurveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blk = WrkModelBuilder::Blk(m.AddTrk(1));
        U::SetExpEvnt(&report);
    }
    void TearDown() override { U::SetExpEvnt(nullptr); }

    CrvPoints Pb() const
    {
        CrvPoints out;
        for (CArticWrkEvnt* e : Events(blk))
            if (e->GetStatus() == 0xE0) out.emplace_back(e->GetTime(), PbValue(e));
        return out;
    }
    CrvPoints Cc(std::uint8_t controller) const
    {
        CrvPoints out;
        for (CArticWrkEvnt* e : Events(blk))
            if (e->GetStatus() == 0xB0 && e->GetPost1() == controller) {
                EXPECT_EQ(e->GetPost3(), 0) << e->GetTime();
                out.emplace_back(e->GetTime(), e->GetPost2());
            }
        return out;
    }
    // Every field that a failed call must leave alone.
    std::vector<std::tuple<std::int64_t, int, int, int, int>> Snapshot() const
    {
        std::vector<std::tuple<std::int64_t, int, int, int, int>> out;
        for (CArticWrkEvnt* e : Events(blk))
            out.emplace_back(e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetPost2(), e->GetPost3());
        return out;
    }
    void ExpectOneReport(const char* message, const char* function)
    {
        ASSERT_EQ(report.reports.size(), 1u) << function;
        EXPECT_EQ(report.reports[0],
                  (std::vector<qv::ByteString>{qv::txt::kWrkUtilEditStage1Title, message, function, ""}));
        report.reports.clear();
        report.kind = 0;
    }

    WrkModelBuilder m;
    CArticWrkBlk* blk = nullptr;
    ReportDouble report;
};

TEST(CurveArithmetic, ShapesOfTheCurveParameter)
{
    // With len = range = 127 the offset is the shape itself.
    const int xs[] = {0, 32, 64, 96, 127};
    const std::vector<std::pair<int, std::vector<int>>> cases = {
        {0, {0, 32, 64, 96, 127}},   {16, {0, 0, 4, 31, 127}},     {8, {0, 16, 34, 63, 127}},
        {-8, {0, 65, 94, 112, 127}}, {-16, {0, 97, 124, 127, 127}},
    };
    for (const auto& [curve, shape] : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(U::CalcTempoCrvMag(xs[i], 127, 127, 0, static_cast<std::int8_t>(curve)), shape[i])
                << "curve " << curve << " x " << xs[i];
}

TEST(CurveArithmetic, RoundingSaturationAndPositionsOutsideTheSpan)
{
    EXPECT_EQ(U::CalcPitchCrvLevel(240, 480, 1000, 0, 0), 504);
    EXPECT_EQ(CArticWrkCrvUtil::CalcPitchCrvLevel(240, 480, 1000, 0, 0), 504);
    EXPECT_EQ(U::CalcCrvLevel(240, 480, 100, 0, 16), 3);
    EXPECT_EQ(U::CalcCrvLevel(240, 480, -100, 100, 0), 50);  // -50.4 rounds to -50
    EXPECT_EQ(U::CalcCrvLevel(240, 480, -101, 0, 0), -51);   // -50.9 rounds away from zero
    EXPECT_EQ(U::CalcCrvLevel(480, 480, 300, 0, 0), 127);
    EXPECT_EQ(U::CalcCrvLevel(480, 480, -300, 0, 0), -128);
    EXPECT_EQ(U::CalcPitchCrvLevel(480, 480, 20000, 0, 0), 8191);
    EXPECT_EQ(U::CalcPitchCrvLevel(480, 480, -20000, 0, 0), -8192);
    EXPECT_EQ(U::CalcTempoCrvMag(480, 480, 20000, 100, 0), 20100);
    EXPECT_EQ(U::CalcCrvLevel(300, 0, 100, 7, 16), 7);  // len 0: the start
    // Positions outside 0..len read the table's ends, never beyond them.
    for (const std::int8_t curve : {std::int8_t{16}, std::int8_t{-16}, std::int8_t{8}}) {
        EXPECT_EQ(U::CalcCrvLevel(-480, 480, 100, 0, curve), 0) << int(curve);
        EXPECT_EQ(U::CalcCrvLevel(4800, 480, 100, 0, curve), 100) << int(curve);
        EXPECT_EQ(U::CalcCrvLevel(240, -480, 100, 0, curve), 0) << int(curve);
        EXPECT_EQ(U::CalcCrvLevel(INT64_MIN, 1, 100, 0, curve), 0) << int(curve);
    }
}

TEST(CurveArithmetic, MagnifiedLevels)
{
    struct Case {
        std::uint8_t mode;
        short level;
        std::uint16_t mag;
        std::int8_t add;
        short expected;
    };
    const Case cases[] = {
        {1, 100, 50, 0, 82},  {0, 100, 150, 0, 127}, {0, 300, 100, 0, 300}, {1, -5, 100, 0, -5},
        {1, 0, 200, 0, 0},    {1, 20, 50, 0, 42},    {1, 100, 100, 100, 127}, {0, 10, 100, -20, 0},
        {0, 63, 50, 0, 32},
    };
    for (const Case& c : cases)
        EXPECT_EQ(U::CalcMagLevel(c.mode, c.level, c.mag, c.add), c.expected)
            << int(c.mode) << " " << c.level << " " << c.mag << " " << int(c.add);
}

TEST_F(CurveTest, CentsFollowTheRangeInForce)
{
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), blk, 0, 100), 4096);
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), blk, 0, -50), -2048);
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), nullptr, 0, 100), 0);
    m.Packed(blk, 480, 0x20, 0, 0, 12);
    m.Packed(blk, 960, 0x20, 0, 0, 0);
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), blk, 480, 100), 683);
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), blk, 480, -100), -683);
    EXPECT_NEAR(CArticWrkCrvUtil::ConvToPBFromCent(&m.Wrk(), blk, 480, 100), 682.6667, 1e-3);
    EXPECT_EQ(U::ConvToPBFromCent(&m.Wrk(), blk, 960, 100), 0);
    EXPECT_EQ(CArticWrkCrvUtil::ConvToPBFromCent(&m.Wrk(), blk, 960, 100), 0.0);
    EXPECT_EQ(U::GetPitchAdd(&m.Wrk(), blk, 0, 0, 9000), 8191);
    EXPECT_EQ(U::GetPitchAdd(&m.Wrk(), blk, 0, 0, -9000), -8192);
    EXPECT_EQ(U::GetPitchAdd(&m.Wrk(), blk, 1, 0, 50), 2048);
    EXPECT_EQ(U::GetPitchAdd(&m.Wrk(), blk, 1, 0, 300), 8191);
    EXPECT_EQ(CArticWrkCrvUtil::GetPitchAdd(&m.Wrk(), blk, 0, 300), 8191.0);
    EXPECT_EQ(CArticWrkCrvUtil::GetPitchAdd(&m.Wrk(), blk, 0, -25), -1024.0);
    // Up and down scale differently.
    EXPECT_EQ(U::CalcPbLevel(blk, 0, 1, 0), 4096);
    EXPECT_EQ(U::CalcPbLevel(blk, 0, -1, 0), -4096);
    EXPECT_EQ(U::CalcPbLevel(blk, 480, 1, 100), 783);
    EXPECT_EQ(U::CalcPbLevel(blk, 0, 2, 100), 8191);
    EXPECT_EQ(U::CalcPbLevel(nullptr, 0, 2, 100), 0);
}

TEST(CurveListTransforms, ValueScaling)
{
    OwnedList l;
    l.list.AddTail(LoosePb(0, 8000));
    l.list.AddTail(LoosePb(10, -8000));
    l.list.AddTail(Loose(0xB0, 20, 10, 64));
    l.list.AddTail(Loose(0xB0, 30, 10, 0));
    l.list.AddTail(Loose(0x90, 40, 60, 100));  // other statuses are left alone
    U::MagEvntList(&l.list, 200, 1);
    const std::vector<CArticWrkEvnt*> ev = Events(l.list);
    EXPECT_EQ(PbValue(ev[0]), 8191);
    EXPECT_EQ(PbValue(ev[1]), -8192);
    EXPECT_EQ(ev[2]->GetPost2(), 64);
    EXPECT_EQ(ev[3]->GetPost2(), 0);
    EXPECT_EQ(ev[4]->GetPost2(), 100);

    OwnedList c;
    c.list.AddTail(Loose(0xB0, 0, 11, 100));
    c.list.AddTail(Loose(0xB0, 0, 11, 100));
    U::MagEvnt(Events(c.list)[0], 1.5, 0);
    U::MagEvnt(Events(c.list)[1], 1.5, 1);
    EXPECT_EQ(Events(c.list)[0]->GetPost2(), 127);
    EXPECT_EQ(Events(c.list)[1]->GetPost2(), 118);

    OwnedList pan;
    pan.list.AddTail(Loose(0xB0, 0, 10, 64));
    pan.list.AddTail(Loose(0xB0, 0, 10, 0));
    EXPECT_EQ(U::MagAddEvntList(&pan.list, 10, -10), 0);
    EXPECT_EQ(Events(pan.list)[0]->GetPost2(), 54);
    EXPECT_EQ(Events(pan.list)[1]->GetPost2(), 0);

    OwnedList window;
    for (std::int64_t t : {0, 100, 200}) window.list.AddTail(Loose(0xB0, t, 7, 50));
    U::MagAddEvntList(&window.list, 50, 150, 100, 5, 0);
    EXPECT_EQ(Events(window.list)[0]->GetPost2(), 50);
    EXPECT_EQ(Events(window.list)[1]->GetPost2(), 55);
    EXPECT_EQ(Events(window.list)[2]->GetPost2(), 50);
}

TEST(CurveListTransforms, TimeStretchExpansionAndShift)
{
    auto times = [](List& list) {
        std::vector<std::int64_t> out;
        for (CArticWrkEvnt* e : list) out.push_back(e->GetTime());
        return out;
    };
    OwnedList half;
    for (std::int64_t t : {0, 480, 960}) half.list.AddTail(Loose(0xB0, t, 7, 1));
    U::TimeMagEvntList(&half.list, 50, 0, 300);  // the third event is removed and destroyed
    EXPECT_EQ(times(half.list), (std::vector<std::int64_t>{0, 240}));
    OwnedList twice;
    for (std::int64_t t : {0, 480, 960}) twice.list.AddTail(Loose(0xB0, t, 7, 1));
    U::TimeMagEvntList(&twice.list, 200, 0, 300);
    EXPECT_EQ(times(twice.list), (std::vector<std::int64_t>{0}));

    OwnedList exps;
    for (std::int64_t t : {0, 100, 200}) exps.list.AddTail(Loose(0xB0, t, 7, 1));
    U::ExpsEvntList(&exps.list, 100, 400);
    EXPECT_EQ(times(exps.list), (std::vector<std::int64_t>{0, 150, 300}));
    OwnedList zero;
    zero.list.AddTail(Loose(0xB0, 0, 7, 1));
    U::ExpsEvntList(&zero.list, 0, 400);  // the last event at 0 leaves the times as they are
    EXPECT_EQ(times(zero.list), (std::vector<std::int64_t>{0}));
    U::ShiftTimeEvntList(&exps.list, -200);
    EXPECT_EQ(times(exps.list), (std::vector<std::int64_t>{0, 0, 100}));
    U::ShiftTimeEvntList(&exps.list, INT64_MAX);
    EXPECT_EQ(times(exps.list).back(), INT64_MAX);
}

TEST(CurveListTransforms, PointsCopiesAndRepetition)
{
    OwnedList l;
    l.list.AddTail(Loose(0xB0, 0, 11, 100));
    l.list.AddTail(Loose(0xB0, 960, 11, 40));
    EXPECT_EQ(U::CreateWrkEvnt(&l.list, 0xB0, 11, 480), 0);
    EXPECT_EQ(U::CreateWrkEvnt(&l.list, 0xB0, 11, 960), 0);
    EXPECT_EQ(U::CreateWrkEvnt(&l.list, 0xB0, 7, 480), 0);  // none of its own: the default, at the tail
    std::vector<std::pair<std::int64_t, int>> got;
    for (CArticWrkEvnt* e : l.list) got.emplace_back(e->GetTime(), e->GetPost1() * 1000 + e->GetPost2());
    EXPECT_EQ(got, (std::vector<std::pair<std::int64_t, int>>{{0, 11100}, {480, 11100}, {960, 11040}, {480, 7100}}));
    EXPECT_EQ(U::CreateWrkEvnt(static_cast<List*>(nullptr), 0xB0, 11, 0), 1);

    U::DupLastEvntList(&l.list, 1200, 1, 1);
    EXPECT_EQ(l.list.GetTail()->GetTime(), 1200);
    EXPECT_EQ(l.list.GetTail()->GetPost2(), 64);
    EXPECT_EQ(l.list.GetTail()->GetCreate(), 1);
    U::AddInitEvntList(&l.list, -10);
    EXPECT_EQ(l.list.GetHead()->GetTime(), -10);
    EXPECT_EQ(l.list.GetHead()->GetPost2(), 100);

    auto rep = [](std::vector<std::int64_t> pattern, std::int64_t length) {
        OwnedList r;
        for (std::int64_t t : pattern) r.list.AddTail(Loose(0xB0, t, 1, 10));
        r.list.AddTail(Loose(0xB0, 5, 2, 10));  // another controller is dropped
        U::RepEvntList(&r.list, 0xB0, 1, 0, length);
        std::vector<std::int64_t> out;
        for (CArticWrkEvnt* e : r.list) out.push_back(e->GetTime());
        return out;
    };
    EXPECT_EQ(rep({0, 240}, 960), (std::vector<std::int64_t>{0, 240, 480, 720, 960}));
    EXPECT_EQ(rep({30, 240}, 960), (std::vector<std::int64_t>{30, 240, 270, 480, 510, 720, 750, 960}));
    EXPECT_EQ(rep({0}, 960), (std::vector<std::int64_t>{}));
    EXPECT_EQ(rep({0, 1}, INT64_MAX).size(), U::kMaxStepEvnt);

    // Each repetition scaled (spread 0: the percentage alone), centred on 64 in mode 1.
    OwnedList scaled;
    scaled.list.AddTail(Loose(0xB0, 0, 10, 100));
    scaled.list.AddTail(Loose(0xB0, 240, 10, 0));
    U::RepEvntList(&scaled.list, 0xB0, 10, 1, 50, 0, 0, 480);
    std::vector<int> values;
    for (CArticWrkEvnt* e : scaled.list) values.push_back(e->GetPost2());
    // The third repetition's first point replaces the second one's end point at 480.
    EXPECT_EQ(values, (std::vector<int>{82, 82, 82}));
    U::MagEvntList(&scaled.list, 200, 0, 1);
    EXPECT_EQ(Events(scaled.list)[2]->GetPost2(), 100);

    EXPECT_EQ(U::ResetCcType(0x3F), 0x08 + 0x04 + 0x10 + 0x20 + 0x40);
    EXPECT_EQ(U::ResetPbType(0x3F), 0x08 + 0x04 + 0x10 + 0x20);
    EXPECT_EQ(U::ResetCcType(0xC2), 0);
}

TEST_F(CurveTest, WindowDeletionsAndShifts)
{
    for (std::int64_t t : {100, 200, 200, 300}) m.Pb(blk, t, 7800);
    m.Cc(blk, 100, 7, 120);
    m.Cc(blk, 150, 7, 50);
    m.Cc(blk, 150, 8, 50);
    EXPECT_EQ(U::DelPbTimeArea(blk->GetEvntList(), 200, 200), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{100, 7800}, {300, 7800}}));
    EXPECT_EQ(U::ShiftPbEvnt(blk->GetEvntList(), 0, 100, 1000), 0);
    EXPECT_EQ(U::ShiftPbEvnt(blk->GetEvntList(), 300, 300, -20000), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{100, 8191}, {300, -8192}}));
    EXPECT_EQ(U::ShiftCcEvnt(blk->GetEvntList(), 7, 100, 100, 20), 0);
    EXPECT_EQ(U::ShiftCcEvnt(blk->GetEvntList(), 7, 150, 150, -200), 0);
    EXPECT_EQ(Cc(7), (CrvPoints{{100, 127}, {150, 0}}));
    EXPECT_EQ(Cc(8), (CrvPoints{{150, 50}}));
    EXPECT_EQ(U::DelContCcTimeArea(blk->GetEvntList(), 0, 1000, 7), 0);
    EXPECT_EQ(Cc(7), CrvPoints{});
    EXPECT_EQ(U::DelPbTimeArea(nullptr, 0, 1), 1);
    EXPECT_EQ(U::ShiftCcEvnt(nullptr, 7, 0, 1, 1), 1);

    // The walk stops at the first event later than t2 even in an unordered list.
    OwnedList l;
    for (std::int64_t t : {0, 500, 100}) l.list.AddTail(Loose(0xB0, t, 7, 10));
    U::ShiftCcEvnt(&l.list, 7, 0, 200, 5);
    EXPECT_EQ(Events(l.list)[0]->GetPost2(), 15);
    EXPECT_EQ(Events(l.list)[2]->GetPost2(), 10);
}

TEST_F(CurveTest, PackedWindowEditsCarryThePitchBendRange)
{
    m.Packed(blk, 0, 0x20, 0, 0, 12);
    m.Packed(blk, 480, 0x20, 0, 0, 4);
    m.Packed(blk, 480, 0x10, 0, 0, 4);
    EXPECT_EQ(U::GetPbRange(blk, 600), 4);
    EXPECT_EQ(U::ShiftPackedEvnt(blk, 0x20, 0, 0, 400, 500, 2), 0);
    EXPECT_EQ(U::GetPbRange(blk, 600), 6);
    EXPECT_EQ(U::DelPackedTimeArea(blk, 400, 500, 0x20, 0, 0), 0);
    EXPECT_EQ(U::GetPbRange(blk, 600), 12);
    ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, 600, 1, 0), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{600, 683}}));  // the range before the window
    int packed = 0;
    for (CArticWrkEvnt* e : Events(blk)) packed += (e->GetStatus() & 0xF0) == 0x10 || e->GetStatus() == 0x20;
    EXPECT_EQ(packed, 2);  // the NRPN and the first RPN stay
    EXPECT_EQ(U::DelPackedTimeArea(static_cast<CArticWrkBlk*>(nullptr), 0, 1, 0x20, 0, 0), 1);
}

TEST_F(CurveTest, GatheringAtTheWindowStartLeavesNotes)
{
    m.Cc(blk, 50, 7, 1);
    CArticWrkEvnt* note = m.Note(blk, 130, 60, 100);
    CArticWrkEvnt* cc = m.Cc(blk, 130, 7, 2);
    CArticWrkEvnt* pb = m.Pb(blk, 200, 5);
    m.Cc(blk, 250, 7, 3);
    EXPECT_EQ(U::WipeContDataTimeArea(blk, 100, 200), 0);
    EXPECT_EQ(note->GetTime(), 130);
    EXPECT_EQ(cc->GetTime(), 100);
    EXPECT_EQ(pb->GetTime(), 100);
    EXPECT_EQ(Events(blk)[0]->GetTime(), 50);
    EXPECT_EQ(Events(blk).back()->GetTime(), 250);
}

TEST_F(CurveTest, PitchCurveAddedToAndReplacingTheSongsBend)
{
    struct Case {
        const char* name;
        std::uint8_t kind, keepEnd;
        bool extra;
        CrvPoints expected;
    };
    const Case cases[] = {
        {"add", 1, 0, false, {{0, 1000}, {120, 2032}, {240, 3064}, {360, 4064}, {480, 5096}}},
        {"add keep-end", 1, 1, false, {{0, 1000}, {120, 2032}, {240, 3064}, {360, 4064}, {480, 1000}}},
        {"replace", 0, 0, false, {{0, 0}, {120, 1032}, {240, 2064}, {360, 3064}, {480, 4096}}},
        {"replace keep-end", 0, 1, false, {{0, 0}, {120, 1032}, {240, 2064}, {360, 3064}, {480, 0}}},
        {"replace inner", 0, 0, true, {{0, 0}, {120, 1032}, {240, 2564}, {360, 3564}, {480, 4096}}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder b;
        CArticWrkBlk* k = WrkModelBuilder::Blk(b.AddTrk(1));
        b.Pb(k, 0, 1000);
        if (c.extra) b.Pb(k, 240, 500);
        blk = k;
        EXPECT_EQ(U::CrePitchCrv(&b.Wrk(), k, c.kind, c.keepEnd, 0, 0, 0, 480, 480, 0xE0, 0, 4096, 0, 120), 0)
            << c.name;
        EXPECT_EQ(Pb(), c.expected) << c.name;
        int created = 0;
        for (CArticWrkEvnt* e : Events(k)) created += e->GetCreate();
        EXPECT_GE(created, 3) << c.name;
    }
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, PitchCurveHoldTrimAndSaturation)
{
    // Hold end later than the curve end: the end value is added up to it; keep-end keeps the
    // song's value at the hold end.
    m.Pb(blk, 0, 1000);
    m.Pb(blk, 600, 100);
    EXPECT_EQ(U::CrePitchCrv(&m.Wrk(), blk, 1, 1, 0, 0, 0, 480, 720, 0xE0, 0, 4096, 0, 120), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{0, 1000}, {120, 2032}, {240, 3064}, {360, 4064}, {480, 5096}, {600, 4196}, {720, 100}}));

    // Trim mode 1 with start 0 and curve 16: the leading flat samples go, the rest is stretched
    // back over the range and starts with a value other than 0.
    WrkModelBuilder b;
    blk = WrkModelBuilder::Blk(b.AddTrk(1));
    EXPECT_EQ(U::CrePitchCrv(&b.Wrk(), blk, 1, 0, 1, 0, 0, 480, 480, 0xE0, 0, 4096, 16, 60), 0);
    const CrvPoints trimmed = Pb();
    ASSERT_EQ(trimmed.size(), 6u);
    EXPECT_EQ(trimmed.front(), (std::pair<std::int64_t, int>{0, 32}));
    EXPECT_EQ(trimmed[1].first, 96);
    EXPECT_EQ(trimmed.back(), (std::pair<std::int64_t, int>{480, 4096}));

    // A step beyond the range draws two samples; sums saturate.
    WrkModelBuilder s;
    blk = WrkModelBuilder::Blk(s.AddTrk(1));
    s.Pb(blk, 0, 8000);
    EXPECT_EQ(U::CrePitchCrv(&s.Wrk(), blk, 1, 0, 0, 0, 0, 480, 480, 0xE0, -500, 4096, 0, 1000), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{0, 7500}, {480, 8191}}));
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, PitchCurveInCentsAndWithALeadIn)
{
    m.Pb(blk, 0, 300);
    // Cents at the start and at the end; the existing list starts at the lead-in time.
    EXPECT_EQ(U::CrePitchCrvI(&m.Wrk(), blk, 1, 0, 0, 1, 0, 240, 480, 480, 0xE0, 0, 100, 0, 240), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{0, 300}, {240, 300}, {480, 4396}}));
}

TEST_F(CurveTest, CurvesRefuseBadArgumentsAndReportOnce)
{
    m.Pb(blk, 0, 1000);
    m.Cc(blk, 0, 11, 100);
    const auto before = Snapshot();
    EXPECT_EQ(U::CrePitchCrv(&m.Wrk(), blk, 1, 0, 0, 0, 240, 240, 240, 0xE0, 0, 10, 0, 10), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrv");
    EXPECT_EQ(U::CrePitchCrv(&m.Wrk(), blk, 2, 0, 0, 0, 0, 240, 240, 0xE0, 0, 10, 0, 10), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrv");
    EXPECT_EQ(U::CrePitchCrvI(&m.Wrk(), blk, 0, 0, 0, 0, 0, 0, 240, 240, 0xE0, 0, 10, 0, 0), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrvI");
    EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, 0, 0, 0, 0, 0, 240, 240, 0xB0, 11, 0, 10, 0, 0), 1);
    ExpectOneReport(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrv");
    EXPECT_EQ(U::CreContCcCrvI(&m.Wrk(), blk, 1, 0, 0, 0, 0, 0, 240, 240, 0x90, 11, 0, 10, 0, 10), 1);
    ExpectOneReport(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrvI");
    EXPECT_EQ(U::ContCcTimeRelCrv(&m.Wrk(), blk, 0, 240, 0xB0, 11, 0, 10, 0, 0, nullptr), 1);
    ExpectOneReport(qv::txt::kWrkUtilCcRelCrvMsg, "CArticWrkUtil::ContCcTimeRelCrv");
    EXPECT_EQ(U::ContCcTimeRelCrv(&m.Wrk(), blk, 240, 240, 0xB0, 11, 0, 10, 0, 10, nullptr), 1);
    EXPECT_TRUE(report.reports.empty());  // t1 not before t2: no report
    EXPECT_EQ(Snapshot(), before);

    // Reported once per expression event.
    U::CrePitchCrv(&m.Wrk(), blk, 2, 0, 0, 0, 0, 240, 240, 0xE0, 0, 10, 0, 10);
    U::CrePitchCrv(&m.Wrk(), blk, 2, 0, 0, 0, 0, 240, 240, 0xE0, 0, 10, 0, 10);
    EXPECT_EQ(report.reports.size(), 1u);
}

TEST_F(CurveTest, SteppedCurvesAreBoundedBeforeAnythingChanges)
{
    EXPECT_EQ(U::CheckStepCount(0, 65535, 1), 0);
    EXPECT_EQ(U::CheckStepCount(0, 65536, 1), 1);
    EXPECT_EQ(U::CheckStepCount(INT64_MIN, INT64_MAX, 65535), 1);
    EXPECT_EQ(U::CheckStepCount(5, 5, 1), 0);
    EXPECT_EQ(U::CheckStepCount(5, 5, 0), 1);

    m.Pb(blk, 100, 10);
    m.Cc(blk, 100, 11, 10);
    const auto before = Snapshot();
    for (std::uint8_t kind : {0, 1}) {
        EXPECT_EQ(U::CrePitchCrv(&m.Wrk(), blk, kind, 0, 0, 0, 0, 65536, 65536, 0xE0, 0, 100, 0, 1), 1);
        ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrv");
        EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, kind, 0, 0, 1, 0, 65536, 65536, 0xB0, 11, 0, 10, 0, 1), 1);
        ExpectOneReport(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrv");
        EXPECT_EQ(U::CreContCcCrvI(&m.Wrk(), blk, kind, 0, 0, 1, 0, 0, INT64_MAX, INT64_MAX, 0xB0, 11, 0, 10, 0, 1), 1);
        ExpectOneReport(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrvI");
        EXPECT_EQ(U::CrePitchCrvI(&m.Wrk(), blk, kind, 0, 0, 0, 0, 0, 2147483647, 2147483647, 0xE0, 0, 1, 0, 1), 1);
        ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrvI");
        EXPECT_EQ(Snapshot(), before);
    }
    EXPECT_EQ(U::ContCcTimeRelCrv(&m.Wrk(), blk, 0, 65536, 0xB0, 11, 0, 10, 0, 1, nullptr), 1);
    ExpectOneReport(qv::txt::kWrkUtilCcRelCrvMsg, "CArticWrkUtil::ContCcTimeRelCrv");
    EXPECT_EQ(Snapshot(), before);

    EXPECT_EQ(U::CrePitchCrv(&m.Wrk(), blk, 1, 0, 0, 0, 0, 65535, 65535, 0xE0, 0, 100, 0, 1), 0);
    EXPECT_EQ(Pb().size(), 65536u);
    EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, 1, 0, 0, 0, 0, 65535, 65535, 0xB0, 11, 0, 10, 0, 1), 0);
    EXPECT_EQ(Cc(11).size(), 65536u);
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, ControllerCurveAddsInLevelFormAndReplaces)
{
    m.Cc(blk, 0, 11, 100);
    EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, 1, 0, 0, 0, 0, 480, 480, 0xB0, 11, 0, 40, 0, 120), 0);
    EXPECT_EQ(Cc(11), (CrvPoints{{0, 100}, {120, 110}, {240, 120}, {360, 127}, {480, 127}}));

    // No existing change: the default value (100 for controller 7) before and after.
    EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, 1, 0, 0, 0, 0, 480, 480, 0xB0, 7, 0, 10, 0, 240), 0);
    EXPECT_EQ(Cc(7), (CrvPoints{{0, 100}, {240, 105}, {480, 110}}));

    // Replace with the centred flag on pan, start = end = 0: 64 at every sample.
    m.Cc(blk, 0, 10, 30);
    m.Cc(blk, 200, 10, 100);
    m.Cc(blk, 900, 10, 5);
    EXPECT_EQ(U::CreContCcCrv(&m.Wrk(), blk, 0, 0, 0, 1, 0, 480, 480, 0xB0, 10, 0, 0, 0, 120), 0);
    EXPECT_EQ(Cc(10), (CrvPoints{{0, 64}, {120, 64}, {240, 64}, {360, 64}, {480, 64}, {900, 5}}));
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, RelativeControllerCurveSamplesExistingTimes)
{
    m.Cc(blk, 0, 11, 100);
    m.Cc(blk, 240, 11, 60);
    m.Cc(blk, 600, 11, 50);
    List follow;
    follow.AddTail(Events(blk).back());
    EXPECT_EQ(U::ContCcTimeRelCrv(&m.Wrk(), blk, 0, 480, 0xB0, 11, 0, 20, 0, 120, &follow), 0);
    EXPECT_EQ(Cc(11), (CrvPoints{{0, 100}, {120, 105}, {240, 70}, {240, 70}, {360, 75}, {480, 80}, {600, 70}}));
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, AreaStepsScaleAndRestore)
{
    List none;
    EXPECT_EQ(U::ConvToWrkForNoEvnt(&m.Wrk(), blk, &none, 100, U::kNoTime, 0xB0, 11, 50, 0, 0, 0, 100), 0);
    EXPECT_EQ(Cc(11), (CrvPoints{{100, 50}}));
    EXPECT_EQ(U::ConvToWrkForNoEvnt(&m.Wrk(), blk, &none, -10, 300, 0xB0, 7, 100, 10, 1, 0, 90), 0);
    EXPECT_EQ(Cc(7), (CrvPoints{{0, 100}, {300, 90}}));

    List some;
    some.AddTail(m.Cc(blk, 500, 1, 80));
    EXPECT_EQ(U::ConvToWrkForSomeEvnt(&m.Wrk(), blk, &some, 400, 600, 0xB0, 1, 50, 0, 0, 0, 100, 20), 0);
    EXPECT_EQ(Cc(1), (CrvPoints{{400, 50}, {500, 40}, {600, 20}}));
    List empty;
    EXPECT_EQ(U::ConvToWrkForSomeEvnt(&m.Wrk(), blk, &empty, 400, 600, 0xB0, 1, 50, 0, 0, 0, 100, 20), 1);
}

} // namespace

// A swell and a bend under every note of a growing part, as the note-anchored expressions draw
// them: the list work per note (insertion places, counted by the model) does not grow with
// the part, and every curve lands whole.
TEST(CurvePipelineWork, PerNoteWorkDoesNotGrowWithThePart)
{
    auto perNote = [](int notes) {
        WrkModelBuilder b;
        b.TimeSig(0, 4, 2);
        CArticWrkBlk* part = WrkModelBuilder::Blk(b.AddTrk(1));
        for (int i = 0; i < notes; ++i)
            b.Note(part, std::int64_t{i} * 120, static_cast<std::uint8_t>(40 + i % 36), 100);
        b.Wrk().Renumber();
        const std::uint64_t before = b.Wrk().GetListSteps();
        for (int i = 0; i < notes; ++i) {
            const std::int64_t t = std::int64_t{i} * 120;
            EXPECT_EQ(U::CreContCcCrv(&b.Wrk(), part, 1, 1, 0, 0, t, t + 100, t + 100, 0xB0, 11, 0, -20, 8, 10), 0);
            EXPECT_EQ(U::CrePitchCrv(&b.Wrk(), part, 1, 1, 0, 0, t, t + 100, t + 100, 0xE0, 0, 500, -8, 10), 0);
        }
        // Each note keeps its note-on, and its two curves of eleven points and their ends.
        EXPECT_EQ(part->GetCount(), notes * 23);
        return static_cast<double>(b.Wrk().GetListSteps() - before) / notes;
    };
    const double small = perNote(80);
    const double large = perNote(480);
    EXPECT_GT(small, 0.0);
    EXPECT_LE(large, small * 1.2 + 1.0);
}

namespace {

// (time, value) of a loose pitch-bend list.
CrvPoints PbOf(const List& list)
{
    CrvPoints out;
    for (CArticWrkEvnt* e : list) out.emplace_back(e->GetTime(), PbValue(e));
    return out;
}

TEST(SlideQuantisers, StaircasesOfTheThreeForms)
{
    // Samples at ticks 0..7 of a rising curve; a grid of 512.
    const std::vector<int> rising = {0, 300, 600, 900, 1200, 1500, 1800, 2048};
    struct Case {
        const char* name;
        std::vector<int> values;
        int (*quantise)(List*);
        CrvPoints expected;
    };
    const Case cases[] = {
        // From 0: the grid value just above 0 already at t1, one event per step.
        {"double step from 0", rising, [](List* l) { return U::ModPitchSlideEvntList(l, 0, 2048, 512.0, 0); },
         {{0, 512}, {2, 1024}, {4, 1536}, {6, 2048}, {7, 2048}}},
        // From a non-zero start: the start kept at t1, each grid value when the curve reaches it.
        {"double step 2 from 100", {100, 300, 600, 900, 1200, 1500, 1800, 2048},
         [](List* l) { return U::ModPitchSlideEvntList2(l, 100, 2048, 512.0, 0); },
         {{0, 100}, {2, 512}, {4, 1024}, {6, 1536}, {7, 2048}}},
        // Three equal steps; the list's last event is never touched.
        {"count form", {0, 100, 350, 500, 700, 850},
         [](List* l) { return U::ModPitchSlideEvntList(l, 0, 900, std::int16_t{3}, 0); },
         {{0, 300}, {2, 600}, {4, 900}, {5, 850}}},
        // A semitone size of 0 (start = end or a range of 0) leaves the samples as they are.
        {"step 0", rising, [](List* l) { return U::ModPitchSlideEvntList(l, 0, 2048, 0.0, 0); },
         {{0, 0}, {1, 300}, {2, 600}, {3, 900}, {4, 1200}, {5, 1500}, {6, 1800}, {7, 2048}}},
        {"two-point step 0", rising,
         [](List* l) { return CArticWrkCrvUtil::ModPitchSlideEvntList(l, 0.0, 2048.0, 0.0, 0); },
         {{0, 0}, {1, 300}, {2, 600}, {3, 900}, {4, 1200}, {5, 1500}, {6, 1800}, {7, 2048}}},
    };
    for (const Case& c : cases) {
        OwnedList l;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            l.list.AddTail(LoosePb(static_cast<std::int64_t>(i), c.values[i]));
        EXPECT_EQ(c.quantise(&l.list), 0) << c.name;
        EXPECT_EQ(PbOf(l.list), c.expected) << c.name;
    }
    EXPECT_EQ(U::ModPitchSlideEvntList(nullptr, 0, 2048, 512.0, 0), 1);
}

TEST(SlideQuantisers, CountFormStopsOnTheEndValue)
{
    // Four steps of 683 (range 12); the curve reaches the end before the list's last event.
    // The samples at the end take the end once: no step beyond it, either way.
    struct Case {
        const char* name;
        short start, end;
        std::vector<int> values;
        CrvPoints expected;
    };
    const Case cases[] = {
        {"falling", 2731, 0, {2731, 2000, 1300, 600, 0, 0, 0}, {{0, 2048}, {1, 1365}, {2, 683}, {3, 0}, {6, 0}}},
        {"rising", 0, 2732, {0, 700, 1400, 2100, 2732, 2732}, {{0, 683}, {1, 1366}, {2, 2049}, {3, 2732}, {5, 2732}}},
        {"rising from below", -2731, 0, {-2731, -2000, -1300, -600, 0, 0},
         {{0, -2048}, {1, -1365}, {2, -683}, {3, 0}, {5, 0}}},
    };
    for (const Case& c : cases) {
        OwnedList l;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            l.list.AddTail(LoosePb(static_cast<std::int64_t>(i), c.values[i]));
        EXPECT_EQ(U::ModPitchSlideEvntList(&l.list, c.start, c.end, std::int16_t{4}, 0), 0) << c.name;
        EXPECT_EQ(PbOf(l.list), c.expected) << c.name;
    }
}

TEST_F(CurveTest, TwoPointSlideWithoutKeepEndLandsOnTheEndTimeWithTheEndValue)
{
    // Range 2: a rise of 200 cents is two semitones of 4096. The staircase starts on the start
    // (0), takes 4096 when the curve is nearer it (30) and the end when nearer that (80); then it
    // is stretched so that the end lands on 100.
    EXPECT_EQ(CArticWrkCrvUtil::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 0, 0, 100, 100, 0, 200, 0, 10), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{0, 0}, {38, 4096}, {100, 8191}}));
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(CurveTest, TwoPointSlideSoundsEverySemitoneFromItsStartToItsEnd)
{
    // Range 12 (683 a semitone): a slide in from 300 cents below over 67 ticks, fast start
    // (curve -3), and a fall of 700 cents, slow start (curve 3). The first step is the start
    // itself; the steps never pass the end; every semitone between sounds once.
    struct Case {
        const char* name;
        short start, end;
        std::int8_t curve;
        std::vector<int> levels;
    };
    const Case cases[] = {
        {"slide in", -300, 0, -3, {-2048, -1365, -683, 0}},
        {"fall", 0, -700, 3, {0, -683, -1365, -2048, -2731, -3413, -4096, -4779}},
    };
    for (const Case& c : cases) {
        SetUp();
        m.Packed(blk, 0, 0x20, 0, 0, 12);
        EXPECT_EQ(CArticWrkCrvUtil::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 960, 960, 1027, 1027, c.start, c.end,
                                                  c.curve, 1),
                  0)
            << c.name;
        std::vector<int> levels;
        for (const auto& [t, v] : Pb())
            if (levels.empty() || levels.back() != v) levels.push_back(v);
        EXPECT_EQ(levels, c.levels) << c.name;
        EXPECT_EQ(Pb().front().first, 960) << c.name;
    }
}

TEST_F(CurveTest, SlideUnderARangeOfZeroMergesTheSamplesUnchanged)
{
    m.Packed(blk, 0, 0x20, 0, 0, 0);
    EXPECT_EQ(CArticWrkCrvUtil::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 0, 0, 100, 100, 0, 200, 0, 10), 0);
    for (const auto& [t, v] : Pb()) EXPECT_EQ(v, 0) << t;
    EXPECT_FALSE(Pb().empty());
    // The slide steps: raw 0 to 1000 under a range of 0 keep the linear samples.
    EXPECT_EQ(U::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 0, 200, 300, 300, 0xE0, 0, 1000, 0, 50), 0);
    CrvPoints ramp;
    for (const auto& p : Pb())
        if (p.first >= 200) ramp.push_back(p);
    EXPECT_EQ(ramp, (CrvPoints{{200, 0}, {250, U::CalcPitchCrvLevel(50, 100, 1000, 0, 0)}, {300, 1000}}));
}

TEST_F(CurveTest, SlideEntryPointsRefuseTooManyPointsBeforeAnyChange)
{
    m.Pb(blk, 0, 100);
    const auto before = Snapshot();
    CArticWrk* wrk = blk->GetWrk();
    EXPECT_EQ(CArticWrkCrvUtil::CrePitchSlide(wrk, blk, 0, 0, 0, 0, 2147483647, 2147483647, 0, 200, 0, 1), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkCrvUtil::CrePitchSlide");
    EXPECT_EQ(U::CrePitchSlide(wrk, blk, 0, 0, 1, 0, 2147483647, 2147483647, 0xE0, 0, 200, 0, 1), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlide");
    EXPECT_EQ(U::CrePitchSlideI(wrk, blk, 1, 0, 1, 0, 0, 100, 100, 0xE0, 0, 200, 0, 0), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlideI");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CurveTest, GuitarSlideAddsSemitoneStepsAndRefusesBeforeAnyChange)
{
    // Range 12: four semitones of 683 over 360..480, added onto a level of 100 in force.
    m.Packed(blk, 0, 0x20, 0, 0, 12);
    m.Pb(blk, 0, 100);
    CArticWrk* wrk = blk->GetWrk();
    EXPECT_EQ(U::CrePitchGtrSlide(wrk, blk, 360, 480, 0, 2732, 4, 0, 1), 0);
    EXPECT_TRUE(report.reports.empty());
    std::vector<int> levels;
    for (const auto& [t, v] : Pb())
        if (levels.empty() || levels.back() != v) levels.push_back(v);
    EXPECT_EQ(levels, (std::vector<int>{100, 100 + 683, 100 + 1366, 100 + 2049, 100 + 2732}));
    EXPECT_EQ(Pb().back(), (std::pair<std::int64_t, int>{480, 100 + 2732}));

    // A step of 0 or too many points: 1, the slide's report, nothing changed.
    const auto before = Snapshot();
    EXPECT_EQ(U::CrePitchGtrSlide(wrk, blk, 600, 700, 0, 2732, 4, 0, 0), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlide");
    EXPECT_EQ(U::CrePitchGtrSlide(wrk, blk, 0, 2147483647, 0, 2732, 4, 0, 1), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlide");
    // A start not before the end is refused too.
    EXPECT_EQ(U::CrePitchGtrSlide(wrk, blk, 700, 700, 0, 2732, 4, 0, 1), 1);
    ExpectOneReport(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlide");
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(CurveTest, SlideFromZeroStartsOneSemitoneUpAndStopsOnTheLastGridPointBelowTheEnd)
{
    // Range 2, 0 to 200 cents over 0..100: 4096 already at 0; the grid point 8192 lies beyond
    // the end (8191), so the curve reaching the top (4096 at 50) ends the staircase; the
    // existing event at 100, later than the last step, keeps the song's level.
    EXPECT_EQ(U::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 1, 0, 100, 100, 0xE0, 0, 200, 0, 10), 0);
    EXPECT_EQ(Pb(), (CrvPoints{{0, 4096}, {50, 4096}, {100, 0}}));
    // Range 4: the rise of 200 cents climbs 2048 at once, then 4096 on the top grid point.
    SetUp();
    m.Packed(blk, 0, 0x20, 0, 0, 4);
    EXPECT_EQ(U::CrePitchSlide(blk->GetWrk(), blk, 1, 0, 1, 0, 100, 100, 0xE0, 0, 200, 0, 10), 0);
    const CrvPoints pb = Pb();
    ASSERT_GE(pb.size(), 3u);
    EXPECT_EQ(pb[0], (std::pair<std::int64_t, int>{0, 2048}));
    EXPECT_EQ(pb[pb.size() - 2].second, 4096);
}

} // namespace

namespace {

// (time, value, creation mark, measure, beat, tick) of the pitch-bend events of a block.
std::vector<std::tuple<std::int64_t, int, int, std::uint32_t, std::uint32_t, std::uint32_t>> Bends(CArticWrkBlk* b)
{
    std::vector<std::tuple<std::int64_t, int, int, std::uint32_t, std::uint32_t, std::uint32_t>> out;
    for (CArticWrkEvnt* e : Events(b)) {
        if (e->GetStatus() != 0xE0) continue;
        std::uint32_t meas = 0, beat = 0, tick = 0;
        e->GetMeas(&meas, &beat, &tick);
        out.emplace_back(e->GetTime(), PbValue(e), e->GetCreate(), meas, beat, tick);
    }
    return out;
}

// Two equal parts in 3/2 with a bend range of 12 and the given bends: one for the slide under
// test, one for the event pipeline it is held against.
struct SlideParts {
    explicit SlideParts(const CrvPoints& bends) : a(Part(tested, bends)), b(Part(evented, bends)) {}
    static CArticWrkBlk* Part(WrkModelBuilder& m, const CrvPoints& bends)
    {
        m.TimeSig(0, 3, 2);
        CArticWrkBlk* part = WrkModelBuilder::Blk(m.AddTrk(1));
        m.Packed(part, 0, 0x20, 0, 0, 12);
        for (const auto& [t, v] : bends) m.Pb(part, t, v);
        return part;
    }
    WrkModelBuilder tested;
    WrkModelBuilder evented;
    CArticWrkBlk* a;
    CArticWrkBlk* b;
};

} // namespace

// The guitar slide works its curve out in values: it gives what the event pipeline (existing
// list, samples, alignment, semitone steps, merge) gives, and makes events only for the
// points that stay.
TEST(GuitarSlide, WorkedOutInValuesItGivesTheEventPipelinesResultWithOnlyTheEventsThatStay)
{
    struct Case {
        const char* name;
        std::int64_t t1, t2;
        short start, end;
        std::int16_t steps;
        std::int8_t curve;
        std::uint16_t step;
        CrvPoints bends;  // in the block before
    };
    const Case cases[] = {
        {"rising, bends on a sample and between samples", 360, 480, 0, 2732, 4, 0, 1, {{0, 100}, {400, 50}, {437, -20}}},
        {"falling on a curve with a coarse step", 0, 960, 1000, -3000, 6, 20, 7, {{13, 300}, {500, 0}}},
        {"from below zero, over a bar line", 1800, 2100, -500, 1500, 3, -10, 3, {}},
        {"one step, a bend at the end", 0, 50, 0, 683, 1, 0, 1, {{50, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideParts parts(c.bends);
        CArticWrkBlk* a = parts.a;
        CArticWrkBlk* b = parts.b;

        const std::uint64_t before = CArticWrkEvnt::SerialsIssued();
        ASSERT_EQ(U::ConvToWrkForSlide(&parts.tested.Wrk(), a, c.t1, c.t2, c.start, c.end, c.steps, c.curve, c.step),
                  0);
        const std::uint64_t made = CArticWrkEvnt::SerialsIssued() - before;

        using namespace qv::edit::crv;
        const Form form = PitchForm(0xE0);
        List orig;
        CurveList samples;
        ASSERT_EQ(OrigList(&parts.evented.Wrk(), b, form, orig, c.t1, c.t2), 0);
        ASSERT_EQ(
            Samples(&parts.evented.Wrk(), b, form, samples.list, c.t1, c.t2, c.start, c.end, c.curve, c.step), 0);
        ASSERT_EQ(Align(&parts.evented.Wrk(), b, form, orig, samples.list, c.start), 0);
        ASSERT_EQ(U::ModPitchSlideEvntList(&samples.list, c.start, c.end, c.steps, c.t1), 0);
        ASSERT_EQ(Merge(b, form, orig, samples.list, false, c.t2), 0);

        EXPECT_EQ(Bends(a), Bends(b));
        EXPECT_GT(Bends(a).size(), c.bends.size());
        // Made: the two ends of the existing list at most, and the points that stay (in the
        // block now, or merged into an existing bend).
        EXPECT_LE(made, static_cast<std::uint64_t>(a->GetCount()) + c.bends.size() + 2);
    }
}

// The two-point slide puts its samples on the semitone grid as it makes them: it gives what
// the event pipeline (existing list, all samples, grid, stretch, merge) gives, and makes no
// event for a sample the grid drops.
TEST(TwoPointSlide, OnTheGridWhileSamplingItGivesTheEventPipelinesResult)
{
    struct Case {
        const char* name;
        std::uint8_t keepEnd;
        std::int64_t t1, t2, t3, t4;
        double start, end;
        std::int8_t curve;
        std::uint16_t step;
        CrvPoints bends;  // in the block before
    };
    const Case cases[] = {
        {"rise with a lead-in, stretched", 0, 300, 360, 480, 480, 0, 2732, 0, 1, {{0, 100}, {400, 50}, {437, -20}}},
        {"fall held to t4, coarse step", 1, 0, 0, 960, 1200, 1000, -3000, 20, 7, {{13, 300}, {500, 0}}},
        {"from below zero over a bar line", 0, 1800, 1800, 2100, 2100, -500, 1500, -10, 3, {}},
        {"beyond the bend range", 1, 0, 0, 200, 200, -9000, 9000, 0, 1, {{100, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlideParts parts(c.bends);

        const std::uint64_t before = CArticWrkEvnt::SerialsIssued();
        ASSERT_EQ(CArticWrkCrvUtil::PitchSlideAdd(&parts.tested.Wrk(), parts.a, 1, c.keepEnd, c.t1, c.t2, c.t3, c.t4,
                                                  c.start, c.end, c.curve, c.step),
                  0);
        const std::uint64_t made = CArticWrkEvnt::SerialsIssued() - before;

        const double s = U::GetSemitoneStep(parts.b, c.t2, c.start, c.end);
        ASSERT_NE(s, 0.0);
        List orig;
        qv::edit::crv::CurveList samples;
        ASSERT_EQ(CArticWrkCrvUtil::CrePitchOrigEvntList(&parts.evented.Wrk(), parts.b, &orig, c.t1, c.t3, c.t4), 0);
        ASSERT_EQ(CArticWrkCrvUtil::CrePitchCrvEvntList(&parts.evented.Wrk(), parts.b, &samples.list, c.t1, c.t2, c.t3,
                                                        c.t4, c.start, c.end, c.curve, c.step),
                  0);
        const std::size_t sampled = samples.list.GetCount();
        ASSERT_EQ(CArticWrkCrvUtil::ModPitchSlideEvntList(&samples.list, c.start, c.end, s, c.t2), 0);
        if (c.keepEnd == 0) {
            ASSERT_EQ(CArticWrkCrvUtil::MagTimeEvntList(&samples.list, c.start, c.end, c.t2, c.t3), 0);
        }
        ASSERT_EQ(CArticWrkCrvUtil::AddPitchCrvEvnt(parts.b, &orig, &samples.list, c.keepEnd, std::max(c.t3, c.t4)), 0);

        EXPECT_EQ(Bends(parts.a), Bends(parts.b));
        EXPECT_GT(Bends(parts.a).size(), c.bends.size());
        EXPECT_LT(made, sampled);
    }
}

// The add step merges its aligned points without making events for the points at existing
// times: every event of the block (values, creation marks, positions, numbers) is what the
// event pipeline (existing list, samples, trim, alignment, merge) leaves, for pitch bends and
// controllers (centred or not), with existing events on samples, between them and twice at one
// time, a kept end, trimming, and a range holding no existing event.
TEST(CurveAddStep, PointsMergeAsTheEventPipeline)
{
    using namespace qv::edit::crv;
    struct Case {
        const char* name;
        bool cc;
        std::uint8_t centred, keepEnd, trim;
        std::int64_t from, t1, t2, t3;
        int start, end;
        std::int8_t curve;
        std::uint16_t step;
        CrvPoints existing;  // bends, or controller 11 values
    };
    const Case cases[] = {
        {"bends on samples and between", false, 0, 0, 0, 0, 100, 400, 400, 0, 3000, 0, 30,
         {{0, 100}, {130, 50}, {145, -20}, {400, 7}}},
        {"bends twice at one time, kept end", false, 0, 1, 0, 50, 100, 400, 600, -2000, 2500, 10, 25,
         {{100, 1}, {100, 2}, {250, 300}, {600, -5}}},
        {"trimmed both ends", false, 0, 0, 2, 0, 0, 480, 480, 0, 4000, -20, 16, {{200, 100}}},
        {"no existing bend in range", false, 0, 0, 1, 1000, 1000, 1300, 1500, 0, 1200, 5, 7, {{10, 40}}},
        {"controller, existing on samples", true, 0, 0, 0, 0, 0, 480, 480, 20, 120, 0, 40,
         {{0, 64}, {40, 70}, {100, 90}, {480, 10}}},
        {"centred controller, kept end, trimmed", true, 1, 1, 1, 0, 60, 360, 500, 0, 50, -10, 12,
         {{60, 64}, {60, 66}, {200, 30}, {500, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder tested;
        WrkModelBuilder evented;
        const auto part = [&](WrkModelBuilder& m) {
            m.TimeSig(0, 3, 2);
            CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
            m.Note(blk, 0, 60, 900);
            for (const auto& [t, v] : c.existing) {
                if (c.cc) m.Cc(blk, t, 11, static_cast<std::uint8_t>(v));
                else m.Pb(blk, t, v);
            }
            return blk;
        };
        CArticWrkBlk* a = part(tested);
        CArticWrkBlk* b = part(evented);
        const Form form = c.cc ? CcForm(0xB0, 11, c.centred) : PitchForm(0xE0);

        ASSERT_EQ(AddStep(&tested.Wrk(), a, form, c.keepEnd, c.trim, false, c.from, c.t1, c.t2, c.t3, c.start, c.end,
                          c.curve, c.step),
                  0);

        // The event pipeline, as the step ran before.
        WrkModelBuilder& m = evented;
        const std::int64_t last = std::max(c.t2, c.t3);
        List orig;
        ASSERT_EQ(OrigList(&m.Wrk(), b, form, orig, c.from, last), 0);
        std::vector<Point> points;
        ASSERT_EQ(SamplePoints(form, points, c.t1, c.t2, c.start, c.end, c.curve, c.step), 0);
        const bool trimStart = c.trim == 2 || (c.trim == 1 && c.start == 0 && c.curve > 0);
        const bool trimEnd = c.trim == 2 || (c.trim == 1 && ((c.start == 0 && c.curve < 0) || c.t2 != c.t3));
        Trim(form, points, c.t1, c.t2, c.start, c.end, trimStart, trimEnd);
        CurveList samples;
        {
            const CArticWrkMeasRun run(&m.Wrk());
            ASSERT_EQ(MakeSamples(&m.Wrk(), b, form, points, samples.list), 0);
            ASSERT_EQ(Align(&m.Wrk(), b, form, orig, samples.list, c.start), 0);
            ASSERT_EQ(Merge(b, form, orig, samples.list, c.keepEnd != 0, last), 0);
        }

        const auto dump = [](CArticWrkBlk* blk) {
            std::vector<std::vector<std::int64_t>> out;
            for (CArticWrkEvnt* e : Events(blk)) {
                std::uint32_t meas = 0, beat = 0, tick = 0;
                e->GetMeas(&meas, &beat, &tick);
                out.push_back({e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetPost2(), e->GetPost3(),
                               e->GetCreate(), meas, beat, tick, e->GetEvntNo()});
            }
            return out;
        };
        EXPECT_EQ(dump(a), dump(b));
        EXPECT_GT(a->GetCount(), c.existing.size() + 2);
    }
}
