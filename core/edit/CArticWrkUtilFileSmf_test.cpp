#include "edit/CArticWrkUtil.h"

#include "base/CacheAudit.h"
#include "base/Texts.h"
#include "testing/CacheAuditCatch.h"
#include "testing/PhraseLibFolder.h"
#include "testing/ReportDouble.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticCash.h"
#include "work/CArticFileIO.h"
#include "work/CArticPhraseForms.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qvtest::Events;
using qvtest::ReportDouble;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;

namespace {

using SmfPoints = std::vector<std::pair<std::int64_t, int>>;

int FileSmfPbValue(const CArticWrkEvnt* e) { return e->GetPost1() + (e->GetPost2() << 7) - 8192; }

CArticWrkEvnt* FileSmfLoosePb(std::int64_t t, int v)
{
    auto* e = new CArticWrkEvnt();
    const int u = v + 8192;
    e->SetStatus(0xE0);
    e->SetPost1(static_cast<std::uint8_t>(u & 0x7F));
    e->SetPost2(static_cast<std::uint8_t>(u >> 7));
    e->SetTime(t, 0);
    return e;
}

class FileSmfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        blk = WrkModelBuilder::Blk(m.AddTrk(1));
        U::SetExpEvnt(&report);
    }
    void TearDown() override
    {
        U::SetExpEvnt(nullptr);
        U::DelEvntList(&loose);
        loose.RemoveAll();
    }
    // The events of a phrase file written into the library folder.
    List* Template(const std::string& name)
    {
        ios.push_back(std::make_unique<CArticFileIO>());
        List* list = nullptr;
        EXPECT_EQ(U::LoadFileSmf(ios.back().get(), lib.Path(name).c_str(), &list), 0) << name;
        return list;
    }
    SmfPoints Pb() const
    {
        SmfPoints out;
        for (CArticWrkEvnt* e : Events(blk))
            if (e->GetStatus() == 0xE0) out.emplace_back(e->GetTime(), FileSmfPbValue(e));
        return out;
    }
    SmfPoints Cc(std::uint8_t controller) const
    {
        SmfPoints out;
        for (CArticWrkEvnt* e : Events(blk))
            if (e->GetStatus() == 0xB0 && e->GetPost1() == controller) out.emplace_back(e->GetTime(), e->GetPost2());
        return out;
    }
    static SmfPoints Values(const List& list)
    {
        SmfPoints out;
        for (CArticWrkEvnt* e : list) out.emplace_back(e->GetTime(), FileSmfPbValue(e));
        return out;
    }

    qvtest::PhraseLibFolder lib;
    std::vector<std::unique_ptr<CArticFileIO>> ios;
    WrkModelBuilder m;
    CArticWrkBlk* blk = nullptr;
    ReportDouble report;
    List loose;
};

TEST_F(FileSmfTest, PitchPastesAddToTheBendInForceAndHoldTheirEnd)
{
    lib.WritePb("rise.mid", {{0, 0}, {60, 200}, {120, 400}});
    m.Pb(blk, 0, 1000);
    m.Note(blk, 0, 60, 100);
    m.Note(blk, 480, 62, 100);
    List* rise = Template("rise.mid");
    ASSERT_NE(rise, nullptr);
    // Type 0: unchanged from t1, held to the next note-on after t2, where the offset goes back.
    EXPECT_EQ(U::CreFileSmfContPb(&m.Wrk(), blk, 100, 300, rise, 0, 100, 100), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{0, 1000}, {100, 1000}, {160, 1200}, {220, 1400}, {480, 1000}}));
    for (CArticWrkEvnt* e : Events(blk)) {
        if (e->GetStatus() == 0xE0 && e->GetTime() > 100 && e->GetTime() < 480) {
            EXPECT_EQ(e->GetCreate(), 1);
        }
    }

    // Type 0x04: the curve ends at t2, where the bend in force comes back.
    WrkModelBuilder m2;
    blk = WrkModelBuilder::Blk(m2.AddTrk(1));
    m2.Pb(blk, 0, 1000);
    m2.Note(blk, 480, 62, 100);
    EXPECT_EQ(U::CreFileSmfContPb(&m2.Wrk(), blk, 100, 300, rise, 0x04, 100, 100), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{0, 1000}, {100, 1000}, {160, 1200}, {220, 1400}, {300, 1000}}));

    // Without a later note the hold is open: the offset stays on every later bend.
    WrkModelBuilder m3;
    blk = WrkModelBuilder::Blk(m3.AddTrk(1));
    m3.Pb(blk, 1000, 50);
    EXPECT_EQ(U::CreFileSmfContPb(&m3.Wrk(), blk, 100, 300, rise, 0, 200, 100), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{100, 0}, {160, 400}, {220, 800}, {1000, 850}}));
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(FileSmfTest, ReplaceStretchAndRepeat)
{
    lib.WritePb("cycle.mid", {{0, 0}, {30, 100}, {60, 0}});
    List* cycle = Template("cycle.mid");
    ASSERT_NE(cycle, nullptr);
    m.Pb(blk, 0, 500);
    m.Pb(blk, 150, 700);
    // Replace (0x08) resets the ends to the centre; repeat (0x20) fills 0..150 with cycles
    // that join at their end points; held only to the end (0x04).
    EXPECT_EQ(U::CreFileSmfContPb(&m.Wrk(), blk, 0, 150, cycle, 0x08 | 0x20 | 0x04, 100, 100), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{0, 0}, {30, 100}, {60, 0}, {90, 100}, {120, 0}, {150, 100}}));
    // Stretch (0x10): the last template event lands on the end.
    WrkModelBuilder m2;
    blk = WrkModelBuilder::Blk(m2.AddTrk(1));
    EXPECT_EQ(U::CreFileSmfContPb(&m2.Wrk(), blk, 0, 240, cycle, 0x10 | 0x04, 100, 100), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{0, 0}, {120, 100}, {240, 0}}));
}

TEST_F(FileSmfTest, ControllerPastesCountFromTheCentreWhenCentred)
{
    lib.WriteCc("flat.mid", 11, {{0, 64}, {100, 64}});
    lib.WriteCc("fall.mid", 11, {{0, 64}, {100, 44}});
    List* flat = Template("flat.mid");
    List* fall = Template("fall.mid");
    m.Cc(blk, 0, 11, 100);
    EXPECT_EQ(U::CreFileSmfContCc(&m.Wrk(), blk, 200, 400, flat, 0x40 | 0x04, 11, 100), 0);
    EXPECT_EQ(Cc(11), (SmfPoints{{0, 100}, {200, 100}, {300, 100}, {400, 100}}));
    // Not centred, the value adds as it is; a centred Mag 50 halves the distance from 64.
    WrkModelBuilder m2;
    blk = WrkModelBuilder::Blk(m2.AddTrk(1));
    m2.Cc(blk, 0, 11, 20);
    EXPECT_EQ(U::CreFileSmfContCc(&m2.Wrk(), blk, 0, 100, fall, 0x04, 11, 100), 0);
    EXPECT_EQ(Cc(11), (SmfPoints{{0, 84}, {100, 64}}));
    WrkModelBuilder m3;
    blk = WrkModelBuilder::Blk(m3.AddTrk(1));
    m3.Cc(blk, 0, 11, 100);
    EXPECT_EQ(U::CreFileSmfContCc2(&m3.Wrk(), blk, 0, 100, fall, 0x04 | 0x20, 11, 50), 0);
    EXPECT_EQ(Cc(11), (SmfPoints{{0, 100}, {100, 90}}));
    // Expression (11) is held to the next expression condition, another controller is open.
    WrkModelBuilder m4;
    blk = WrkModelBuilder::Blk(m4.AddTrk(1));
    m4.Cc(blk, 0, 11, 100);
    m4.Cc(blk, 600, 11, 90);
    EXPECT_EQ(U::GetExpandAddEndTime(&m4.Wrk(), blk, 100, 0x40, 0xB0, 11), 600);
    EXPECT_EQ(U::GetExpandAddEndTime(&m4.Wrk(), blk, 100, 0x40, 0xB0, 7), U::kNoTime);
    EXPECT_EQ(U::GetExpandAddEndTime(&m4.Wrk(), blk, 100, 0x44, 0xB0, 11), 100);
    EXPECT_EQ(U::CreFileSmfContCc(&m4.Wrk(), blk, 0, 100, fall, 0x40, 11, 100), 0);
    EXPECT_EQ(Cc(11), (SmfPoints{{0, 100}, {100, 80}, {600, 90}}));
}

TEST_F(FileSmfTest, EnvelopeAttackAndRelease)
{
    // Attack 240 from 0: a pasted 1000 at 120 becomes 500.
    loose.AddTail(FileSmfLoosePb(0, 1000));
    loose.AddTail(FileSmfLoosePb(120, 1000));
    loose.AddTail(FileSmfLoosePb(480, 1000));
    EXPECT_EQ(U::EgSmfEvntList(&loose, 0, 960, 960, 240, 0, 0xE0, 0), 0);
    EXPECT_EQ(Values(loose), (SmfPoints{{0, 0}, {120, 500}, {240, 1000}, {480, 1000}}));
    // A release of 240 over 0..960 falls from 720; with the attack cut off at the release
    // start, the release starts from the part reached.
    EXPECT_EQ(U::EgSmfEvntList(&loose, 0, 960, 960, 0, 240, 0xE0, 0), 0);
    EXPECT_EQ(Values(loose), (SmfPoints{{0, 0}, {120, 500}, {240, 1000}, {480, 1000}, {720, 1000}, {960, 0}}));
    // A release longer than the range neutralises the list.
    EXPECT_EQ(U::EgSmfEvntList(&loose, 0, 960, 960, 0, 1000, 0xE0, 0), 0);
    for (CArticWrkEvnt* e : loose) EXPECT_EQ(FileSmfPbValue(e), 0);
    EXPECT_EQ(U::EgSmfEvntList(&loose, 0, 0, 0, 10, 0, 0xE0, 0), 1);
    EXPECT_EQ(U::EgSmfEvntList(&loose, 0, 0, 0, 0, 0, 0xE0, 0), 0);
}

TEST_F(FileSmfTest, ThinningKeepsTheEndsAndTheGap)
{
    for (std::int64_t t : {0, 10, 20, 40, 50}) m.Pb(blk, t, static_cast<int>(t));
    for (std::int64_t t : {0, 10, 20}) m.Cc(blk, t, 11, 1);
    m.Cc(blk, 15, 7, 1);
    EXPECT_EQ(U::ResoContPb(&m.Wrk(), blk, 0, 50, 30), 0);
    EXPECT_EQ(Pb(), (SmfPoints{{0, 0}, {40, 40}, {50, 50}}));
    EXPECT_EQ(U::ResoContCc(&m.Wrk(), blk, 11, 0, 20, 15), 0);
    EXPECT_EQ(Cc(11), (SmfPoints{{0, 1}, {20, 1}}));
    EXPECT_EQ(Cc(7), (SmfPoints{{15, 1}}));
    EXPECT_EQ(U::ResoContPb(&m.Wrk(), nullptr, 0, 50, 30), 1);
}

TEST_F(FileSmfTest, LoadingReportsAnUnreadableTemplateWithItsName)
{
    const std::string path = lib.Write("bad.mid", {'n', 'o', 't', ' ', 'm', 'i', 'd', 'i'});
    CArticFileIO io;
    List* list = nullptr;
    EXPECT_EQ(U::LoadFileSmf(&io, path.c_str(), &list), 1);
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_EQ(report.reports[0][1], qv::ByteString(qv::txt::kFileSmfReadMsg));
    EXPECT_EQ(report.reports[0][2], qv::ByteString("CArticWrkUtil::LoadFileSmf"));
    EXPECT_EQ(report.reports[0][3], qv::ByteString(qv::txt::kFileNameLabel) + path.c_str());
    // A list already given: it must hold an event.
    List empty;
    List* given = &empty;
    report.kind = 0;
    EXPECT_EQ(U::LoadFileSmf(&io, "x.mid", &given), 1);
    given = &loose;
    loose.AddTail(FileSmfLoosePb(0, 0));
    EXPECT_EQ(U::LoadFileSmf(&io, "x.mid", &given), 0);
    // A paste of a null template fails and reports once, naming the entry point.
    report.kind = 0;
    report.reports.clear();
    EXPECT_EQ(U::CreFileSmfContPb(&m.Wrk(), blk, 0, 100, nullptr, 0, 100, 100), 1);
    ASSERT_EQ(report.reports.size(), 1u);
    EXPECT_EQ(report.reports[0][1], qv::ByteString(qv::txt::kFileSmfPbPasteMsg));
    EXPECT_EQ(report.reports[0][2], qv::ByteString("CArticWrkUtil::CreFileSmfContPb"));
}

// A template from the phrase-file cache is prepared once per length and fixed factors: later
// pastes of that length copy the form and give what preparing gives, down to the random
// numbers drawn, and their events carry the same tables; pastes whose random factors spread are
// prepared every time. A paste whose end is held past its window also keeps the form its
// envelope shaped (a second form per length).
TEST_F(FileSmfTest, CachedTemplatesArePreparedOncePerLength)
{
    lib.WritePb("cycle.mid", {{0, 0}, {30, 100}, {60, 40}, {90, 0}});
    List* fresh = Template("cycle.mid");  // read from the file (and cached)
    List* cached = Template("cycle.mid");  // the cache's copy
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(cached, fresh);
    CArticPhraseForms* forms = CArticCash::FormsOf(cached);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(CArticCash::FormsOf(fresh), nullptr);

    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t spread;
        std::size_t kept;  // forms kept by the three pastes
    };
    const Case cases[] = {
        {"repeat, no spread", 0x20 | 0x04, 0, 2},
        {"scale and stretch, no spread", 0x10 | 0x04, 0, 2},
        {"time scale only, no spread", 0x04, 0, 2},
        {"repeat with spread", 0x20 | 0x04, 10, 0},
        {"scale with spread", 0x10 | 0x04, 25, 0},
        {"repeat, held past the window, no spread", 0x20, 0, 4},
        {"time scale only, held past the window, no spread", 0x00, 0, 4},
        {"repeat, held past the window, with spread", 0x20, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forms->Clear();
        // Two notes of one length, one of another, pasted from either list.
        const auto paste = [&](List* tmpl, SmfPoints* points, std::vector<bool>* tables) {
            WrkModelBuilder model;
            blk = WrkModelBuilder::Blk(model.AddTrk(1));
            model.Pb(blk, 0, 300);
            // A note after the windows holds the ends of the pastes without kind bit 0x04 there,
            // past a bend of the song.
            model.Pb(blk, 1400, -200);
            model.Note(blk, 1500, 60, 100);
            CArticUtil::SetRandState(7);
            const std::int64_t windows[][2] = {{0, 200}, {480, 680}, {960, 1300}};
            for (const auto& w : windows)
                EXPECT_EQ(U::CreFileSmfContPbEg2(&model.Wrk(), blk, w[0], w[1], tmpl, c.type, 20, 30, 150, c.spread, 80),
                          0);
            *points = Pb();
            for (CArticWrkEvnt* e : Events(blk)) {
                tables->push_back(e->GetProbCells() && e->GetProbCells()->GetSize() == 0);
                tables->push_back(e->GetSearchCells() && e->GetSearchCells()->GetSize() == 0);
                tables->push_back(e->GetOutArray() && e->GetOutArray()->GetSize() == 0);
            }
            return CArticUtil::GetRandState();
        };
        SmfPoints plain;
        SmfPoints kept;
        std::vector<bool> plainTables;
        std::vector<bool> keptTables;
        const std::uint32_t plainState = paste(fresh, &plain, &plainTables);
        EXPECT_EQ(forms->GetCount(), 0u);
        const std::uint32_t keptState = paste(cached, &kept, &keptTables);
        EXPECT_EQ(forms->GetCount(), c.kept);
        // The file's bends are plain events: their forms are copied by message.
        for (const std::int64_t len : {200, 340}) {
            const CArticPhraseForms::Form* form = forms->Find({c.type, 150, 80, 0xE0, 0, len, 1});
            EXPECT_EQ(form != nullptr, c.kept > 0) << len;
            if (form) {
                EXPECT_TRUE(form->plain) << len;
            }
        }
        EXPECT_EQ(kept, plain);
        EXPECT_EQ(keptTables, plainTables);
        EXPECT_EQ(keptState, plainState);
        EXPECT_GT(plain.size(), 6u);
    }
    EXPECT_TRUE(report.reports.empty());
}

TEST_F(FileSmfTest, RepetitionStopsAtTheBoundAndWarns)
{
    lib.WritePb("tick.mid", {{0, 0}, {100, 50}});
    List* tick = Template("tick.mid");
    List* pasted = nullptr;
    // Time scale 1 %: a period of one tick over a million ticks.
    EXPECT_EQ(U::CopySmfEvntList(&m.Wrk(), blk, 0, 1000000, 1000000, tick, &pasted, 0x20 | 0x04, 100, 1, 0xE0, 0),
              0);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(static_cast<std::uint64_t>(pasted->GetCount()), U::kMaxStepEvnt);
    EXPECT_EQ(report.warnings.size(), 1u);
    U::DelEvntList(pasted);
    delete pasted;
    pasted = nullptr;
    report.warnings.clear();
    EXPECT_EQ(U::CopySmfEvntList(&m.Wrk(), blk, 0, 480, 480, tick, &pasted, 0x20 | 0x04, 100, 1, 0xE0, 0), 0);
    EXPECT_EQ(pasted->GetCount(), 481);
    EXPECT_EQ(pasted->GetTail()->GetTime(), 480);
    EXPECT_TRUE(report.warnings.empty());
    U::DelEvntList(pasted);
    delete pasted;
}

} // namespace

// A cached file's events changed after forms were kept from them: a kept form is no longer what
// the preparation makes of the file, and the audit says so.
TEST_F(FileSmfTest, AuditReportsATemplateChangedBehindItsForms)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    lib.WritePb("cycle.mid", {{0, 0}, {30, 100}, {60, 40}, {90, 0}});
    Template("cycle.mid");  // read from the file (and cached)
    List* cached = Template("cycle.mid");
    ASSERT_NE(cached, nullptr);
    CArticPhraseForms* forms = CArticCash::FormsOf(cached);
    ASSERT_NE(forms, nullptr);
    CArticWrkEvnt* second = cached->GetAt(cached->FindIndex(1));
    const std::uint8_t was = second->GetPost2();
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "as read");
        forms->Clear();
        qvtest::AuditCatch caught;
        for (int i = 0; i < 16; ++i) {
            if (changed && i == 1) second->SetPost2(static_cast<std::uint8_t>(was + 2));
            EXPECT_EQ(U::CreFileSmfContPbEg2(&m.Wrk(), blk, 0, 200, cached, 0x20 | 0x04, 20, 30, 150, 0, 80), 0);
        }
        EXPECT_GT(forms->GetCount(), 0u);
        EXPECT_EQ(caught.Caught("CArticPhraseForms"), changed) << caught.Caches();
        second->SetPost2(was);
    }
}
