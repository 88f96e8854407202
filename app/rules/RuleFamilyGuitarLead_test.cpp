// Fixtures of the guitar lead rows on the static engine: slides of every step, hammer-ons, the
// pentatonic thirds, trills, slide-ins, falls and vibrato, each on a script of the analysis
// layer, one lead group and the commits. Expected values come from the formulas: ms(x) =
// trunc(x * bpm * 8 / 1000), one semitone = 8192 / R at range R (8191 / R above the centre).
#include "rules/RuleFamilyGuitarLead.h"
#include "rules/RuleSharedGroups.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

#include "engine/ArticProgramFolder.h"
#include "expr/CArticExp.h"
#include "testing/ExpStagedRun.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The phrase-file rows look for their files in the library folder beside the program, as the
// engine's front sets it; the static engine of these tests is set the same way.
struct LibFolder : ::testing::Environment {
    void SetUp() override { CArticUtil::SetLibPath((engine::GetProgramFolder() + "Lib\\").c_str()); }
};
const auto* const kLibFolder = ::testing::AddGlobalTestEnvironment(new LibFolder);

constexpr int kBpm = 120;
constexpr int kGrp = 240;
constexpr int kRange = 12;
int Ms(int x) { return qvtest::ms(x, kBpm); }
using qvtest::FirstError;

// A script of the analysis layer, the groups of `rows` and the ties and commits; the helpers are
// written in place.
qv::StringList ScriptOf(const ScriptInfo& info, const ScriptTemplate& rows)
{
    SubroutineTable subs = familyHelpers(true);
    subs.setHeld(0);
    QList<QByteArray> body;
    int no = 0;
    auto layer = [&](const std::vector<ruleLayer::Set>& sets) {
        for (const ruleLayer::Set& s : sets) {
            body << "#set:" + num(++no);
            body += s.lines;
            body << "" << "";
        }
    };
    layer(ruleLayer::analysisSets());
    for (const SetGroup& g : rows.groups)
        for (const SetRow& r : g.rows) {
            body << "#set:" + num(++no) << "#name:" + r.name << "#dir:0";
            UnitWriter w(body, subs);
            g.skeleton(w, info, r);
            body << "" << "";
        }
    layer(ruleLayer::tieSets());
    layer(ruleLayer::commitSets(kRange));
    qv::StringList lines;
    for (const char* l : {"#init:", "#procNest:1", ";##PbProc:0", "", ""}) lines.AddTail(l);
    for (const QByteArray& l : body) lines.AddTail(l.toStdString());
    return lines;
}

ScriptInfo Guitar(const char* variant, int voiceType = 0)
{
    ScriptInfo info;
    info.name = "01";
    info.family = RuleFamily::Plucked;
    info.variant = variant;
    info.voiceType = voiceType;
    info.setCount = 98;
    info.subCount = 6;
    return info;
}

struct LeadNote {
    std::int64_t t, d;
    int key, velo;
    bool operator==(const LeadNote&) const = default;
};
std::ostream& operator<<(std::ostream& os, const LeadNote& n) { return os << "{" << n.t << " " << n.d << " " << n.key << " " << n.velo << "}"; }

using Points = std::vector<std::pair<std::int64_t, int>>;

// One channel at 120 bpm in 4/4, the rule loop of the script and the staged road after it.
struct LeadRun {
    qvtest::WrkModelBuilder model;
    CArticWrkBlk* blk = nullptr;
    CArticExp exp;
    std::vector<std::string> text;
    std::vector<LeadNote> notes;
    Points bends;
    std::vector<std::pair<std::int64_t, std::pair<int, int>>> ccs;

    explicit LeadRun(const std::vector<LeadNote>& source)
    {
        model.TimeSig(0, 4, 4);
        model.Tempo(0, 60000000 / kBpm);
        blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        for (const LeadNote& n : source) model.Note(blk, n.t, std::uint8_t(n.key), n.d, std::uint8_t(n.velo));
    }
    std::uint32_t No(std::size_t i)
    {
        std::vector<CArticWrkEvnt*> on;
        for (CArticWrkEvnt* e : qvtest::Events(blk))
            if ((e->GetStatus() & 0xF0) == 0x90) on.push_back(e);
        return on.at(i)->GetEvntNo();
    }
    // stages: run the staged road too (a run without lines has nothing to stage).
    void Convert(const qv::StringList& lines, bool stages = true)
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        qvtest::RuleRunResult rules = qvtest::RunRules(model.Wrk(), exp, lines, kGrp);
        if (!rules.ok) return;
        text = std::move(rules.text);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
        if (!stages) {
            CArticErr::Delete();
            return;
        }
        qvtest::ExpStagedRun run(model.Wrk(), exp);
        for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
            EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
        EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
        for (qv::Position p = run.Mid().GetHeadPos(); p;)
            if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
                for (CArticWrkEvnt* e : qvtest::Events(t->Get(0))) {
                    const int status = e->GetStatus() & 0xF0;
                    if (status == 0x90) notes.push_back({e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2()});
                    if (status == 0xE0) bends.push_back({e->GetTime(), e->GetPost1() + (e->GetPost2() << 7) - 8192});
                    if (status == 0xB0) ccs.push_back({e->GetTime(), {e->GetPost1(), e->GetPost2()}});
                }
        CArticErr::Delete();
    }
    std::vector<std::string> Lines(const std::string& cls) const
    {
        std::vector<std::string> out;
        for (const std::string& l : text)
            if (l.rfind(cls + "(", 0) == 0) out.push_back(l);
        return out;
    }
    // The bend in force at t (the last event at or before it), 0 before any.
    int BendAt(std::int64_t t) const
    {
        int v = 0;
        for (const auto& [at, value] : bends)
            if (at <= t) v = value;
        return v;
    }
};

struct GuitarLead : qvtest::ScriptEngineTest {};

} // namespace

// C4 slides into C4 + step, for every step of the table: the target starts with C4, |step|
// semitones off, and slides to its own pitch in semitone steps over the last min(ms(90), 460/3)
// ticks before its own start; C4 is gone.
TEST_F(GuitarLead, SlideJoinsThePairAndStepsInSemitones)
{
    const ScriptInfo info = Guitar("plain");
    for (int step : guitarLead::fullTables(info).slideSteps) {
        SCOPED_TRACE("step " + std::to_string(step));
        guitarLead::Tables tables;
        tables.slideSteps = {step};
        LeadRun run({{960, 460, 60, 90}, {1440, 480, 60 + step, 85}, {1920, 480, 72, 90}});
        const std::string c4 = ":w" + std::to_string(run.No(0)), target = ":w" + std::to_string(run.No(1));
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)));

        const int span = std::min(Ms(90), 460 / 3);
        EXPECT_EQ(run.Lines("CArticExpPitchGtrSlide"),
                  std::vector<std::string>{"CArticExpPitchGtrSlide(2{" + c4 + "," + target + "},3," + std::to_string(-span) +
                                           ",0,3,-3,1)"});
        // The range ms(120) ahead of the pair: selection 10 ticks and data entry 5 ticks before.
        const std::int64_t at = 960 - Ms(120);
        EXPECT_EQ(run.ccs, (std::vector<std::pair<std::int64_t, std::pair<int, int>>>{
                               {at - 10, {101, 0}}, {at - 10, {100, 0}}, {at - 5, {6, kRange}}}));
        ASSERT_EQ(run.notes.size(), 2u);
        EXPECT_EQ(run.notes[0], (LeadNote{960, 960, 60 + step, 85}));
        EXPECT_EQ(run.notes[1], (LeadNote{1920, 480, 72, 90}));

        const int semitone = int(std::lround(8192.0 / kRange)) * (step > 0 ? 1 : -1);
        // The bend's positive half reaches 8191.
        const int start = int(std::lround(-step * (step < 0 ? 8191.0 : 8192.0) / kRange));
        EXPECT_EQ(run.BendAt(960), start);
        EXPECT_EQ(run.BendAt(1440 - span - 1), start);
        // |step| semitone steps inside [1440 - span, 1440), towards 0, ending there.
        std::vector<int> levels;
        for (const auto& [t, v] : run.bends)
            if (t >= 1440 - span && t < 1439 && (levels.empty() || levels.back() != v)) levels.push_back(v);
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.back(), 0);
        int prev = start, steps = 0;
        for (int v : levels) {
            if (v == prev) continue;
            EXPECT_NEAR(v - prev, semitone, 1) << "a step of one semitone";
            prev = v;
            ++steps;
        }
        EXPECT_EQ(steps, std::abs(step));
        EXPECT_EQ(run.BendAt(1440), 0);
        EXPECT_EQ(run.BendAt(1920), 0);
    }
}

// D4 and a step of 1 or 2 either way in sixteenths (Hot): D4 overlaps the second note by ms(8)
// and the second is 12 softer; no bend. Near misses one step across each threshold stay as they
// were.
TEST_F(GuitarLead, HotHammerOnOverlapsAndSoftensTheSecondNote)
{
    const ScriptInfo info = Guitar("hot");
    for (int step : {1, 2, -1, -2}) {
        SCOPED_TRACE("step " + std::to_string(step));
        guitarLead::Tables tables;
        tables.hammerSteps = {step};
        LeadRun run({{0, 120, 62, 100}, {120, 120, 62 + step, 96}});
        const std::string d4 = ":w" + std::to_string(run.No(0)), second = ":w" + std::to_string(run.No(1));
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)));
        EXPECT_EQ(run.Lines("CArticExpArraySlurDur"),
                  std::vector<std::string>{"CArticExpArraySlurDur(2{" + d4 + "," + second + "},0," + std::to_string(-Ms(8)) + ")"});
        EXPECT_EQ(run.notes, (std::vector<LeadNote>{{0, 120 + Ms(8), 62, 100}, {120, 120, 62 + step, 96 - 12}}));
        EXPECT_TRUE(run.bends.empty());
    }
    guitarLead::Tables tables;
    tables.hammerSteps = {2};
    const struct {
        const char* what;
        std::vector<LeadNote> notes;
    } misses[] = {
        {"the second note 9 louder", {{0, 120, 62, 100}, {120, 120, 64, 109}}},
        {"a rest of G/8 + 1", {{0, 120 - kGrp / 8 - 1, 62, 100}, {120, 120, 64, 96}}},
        {"a step of 3", {{0, 120, 62, 100}, {120, 120, 65, 96}}},
        {"an onset of ms(180) + 1", {{0, Ms(180) + 1, 62, 100}, {Ms(180) + 1, 120, 64, 96}}},
    };
    for (const auto& m : misses) {
        LeadRun run(m.notes);
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)), false);
        EXPECT_EQ(run.text, std::vector<std::string>{}) << m.what;
    }
}

// The pentatonic thirds: E4 G4 E4 in sixteenths hammers the first pair only (the pull-off row
// finds G4 joined); a third that does not come back, or comes a G/2 + 1 later, stays picked.
TEST_F(GuitarLead, ThirdsAreHammeredOnlyInTheFigureThatComesBack)
{
    const ScriptInfo info = Guitar("hot");
    guitarLead::Tables tables;
    tables.hammerSteps = {3, -3};
    const struct {
        const char* what;
        std::vector<LeadNote> notes;
        int lines;
    } cases[] = {
        {"E4 G4 E4", {{0, 120, 64, 100}, {120, 120, 67, 96}, {240, 120, 64, 96}}, 1},
        {"E4 G4 A4", {{0, 120, 64, 100}, {120, 120, 67, 96}, {240, 120, 69, 96}}, 0},
        {"an onset of G/2 + 1", {{0, kGrp / 2 + 1, 64, 100}, {kGrp / 2 + 1, 120, 67, 96}, {kGrp + 2, 120, 64, 96}}, 0},
    };
    for (const auto& c : cases) {
        LeadRun run(c.notes);
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)), false);
        const std::vector<std::string> lines = run.Lines("CArticExpArraySlurDur");
        ASSERT_EQ(int(lines.size()), c.lines) << c.what;
        if (c.lines == 1) {
            EXPECT_EQ(lines.front(), "CArticExpArraySlurDur(2{:w" + std::to_string(run.No(0)) + ",:w" +
                                         std::to_string(run.No(1)) + "},0," + std::to_string(-Ms(8)) + ")")
                << c.what;
        }
    }
}

// Trills by hammers (Hot): every pair of four or more sixteenths alternating a tone or a semitone
// apart is hammered or pulled, chained from the first pair; each later note is 12 softer and each
// note but the last overlaps the next by ms(8). The trill ends where the alternation does; three
// notes, a third apart, onsets of G/2 + 1 or rests of G/8 + 1 make no trill.
TEST_F(GuitarLead, TrillHammersEveryPairOfTheAlternation)
{
    const ScriptInfo info = Guitar("hot");
    guitarLead::Tables tables;
    tables.trills = true;
    // Sixteenth notes from keys, each 110 long and 100 loud.
    const auto run16 = [](std::vector<int> keys, std::int64_t onset = 120, std::int64_t dur = 110) {
        std::vector<LeadNote> notes;
        for (std::size_t i = 0; i < keys.size(); ++i) notes.push_back({std::int64_t(i) * onset, dur, keys[i], 100});
        notes.push_back({std::int64_t(keys.size()) * onset + 960, 480, 72, 100});
        return notes;
    };
    const struct {
        const char* what;
        std::vector<LeadNote> notes;
        int pairs;  // the first `pairs` pairs are joined
    } cases[] = {
        {"D4 E4 D4 E4", run16({62, 64, 62, 64}), 3},
        {"E4 F4 six times", run16({64, 65, 64, 65, 64, 65}), 5},
        {"D4 E4 D4 E4 then up to F4", run16({62, 64, 62, 64, 65}), 3},
        {"three notes", run16({62, 64, 62}), 0},
        {"a third apart", run16({62, 65, 62, 65}), 0},
        {"onsets of G/2 + 1", run16({62, 64, 62, 64}, kGrp / 2 + 1), 0},
        {"rests of G/8 + 1", run16({62, 64, 62, 64}, 120, 120 - kGrp / 8 - 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LeadRun run(c.notes);
        std::vector<std::string> expected;
        for (int i = 0; i < c.pairs; ++i)
            expected.push_back("CArticExpArraySlurDur(2{:w" + std::to_string(run.No(std::size_t(i))) + ",:w" +
                               std::to_string(run.No(std::size_t(i) + 1)) + "},0," + std::to_string(-Ms(8)) + ")");
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)), c.pairs > 0);
        if (c.pairs == 0) {
            EXPECT_EQ(run.text, std::vector<std::string>{});
            continue;
        }
        std::vector<std::string> lines = run.Lines("CArticExpArraySlurDur");
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
        ASSERT_EQ(run.notes.size(), c.notes.size());
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            const LeadNote& n = c.notes[i];
            const bool first = int(i) < c.pairs, second = i > 0 && int(i) <= c.pairs;
            const std::int64_t onset = i + 1 < c.notes.size() ? c.notes[i + 1].t - n.t : 0;
            EXPECT_EQ(run.notes[i], (LeadNote{n.t, first ? onset + Ms(8) : n.d, n.key, second ? n.velo - 12 : n.velo})) << i;
        }
        EXPECT_TRUE(run.bends.empty());
    }
}

// A loud note starting a phrase slides in from below in semitone steps over ms(70), in each
// length band of the table; the draw takes it 1 in 2 (C#4 at the bar line draws 1, C4 0), and a note too short
// for the first band, too soft or drawn 0 keeps its pitch.
TEST_F(GuitarLead, SlideInsByLengthBand)
{
    const ScriptInfo info = Guitar("plain");
    const auto bands = guitarLead::fullTables(info).slideInBands;
    struct Case {
        std::string what;
        LeadNote note;
        bool slides;
    };
    std::vector<Case> cases;
    for (const auto& [lo, hi] : bands) {
        const std::int64_t len = std::int64_t(lo) * kGrp / 8;
        cases.push_back({"from " + std::to_string(len), {0, len, 61, 100}, true});
        if (hi > 0) cases.push_back({"up to " + std::to_string(hi * kGrp / 8 - 1), {0, hi * kGrp / 8 - 1, 61, 100}, true});
    }
    cases.push_back({"2G - 1", {0, 2 * kGrp - 1, 61, 100}, false});
    cases.push_back({"velocity 79", {0, 2 * kGrp, 61, 79}, false});
    cases.push_back({"drawn 0", {0, 2 * kGrp, 60, 100}, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guitarLead::Tables tables;
        tables.slideInBands = bands;
        LeadRun run({c.note, {c.note.d + 960, 240, 64, 90}});
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)), c.slides);
        const std::string self = "1{:w" + std::to_string(run.No(0)) + "}";
        EXPECT_EQ(run.Lines("CArticExpPitchSlide2"),
                  c.slides ? std::vector<std::string>{"CArticExpPitchSlide2(" + self + ",5,0," + std::to_string(Ms(70)) +
                                                      ",-300,0,-3,1)"}
                           : std::vector<std::string>{});
        if (!c.slides) continue;
        // From below in whole semitones up to the pitch by ms(70).
        const int semitone = int(std::lround(8192.0 / kRange));
        EXPECT_LE(run.BendAt(0), -semitone + 1);
        int prev = run.BendAt(0);
        for (const auto& [t, v] : run.bends) {
            if (t <= 0 || t > Ms(70) || v == prev) continue;
            EXPECT_NEAR(v - prev, semitone, 1) << "at " << t;
            prev = v;
        }
        EXPECT_EQ(run.BendAt(Ms(70)), 0);
    }
}

// Falls before rests: the last note of a phrase bends down at its end and rings ms(60) longer.
// The hot nylon slides 7 semitones over the last ms(200); the overdrive pastes the five-semitone
// fall and the expression glide over the last ms(250), and puts the earlier expression back by
// the window's end, so the next phrase starts at it.
TEST_F(GuitarLead, FallsBendDownAndGiveTheLevelsBackBeforeTheNextPhrase)
{
    const struct {
        const char* what;
        const char* variant;
        int voiceType;
        const char* name;
        int span;  // ms
        bool glide;
    } cases[] = {
        {"hot nylon", "hot", 0, "01", 200, false},
        {"overdrive", "plain", 4, "05", 250, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptInfo info = Guitar(c.variant, c.voiceType);
        info.name = c.name;
        guitarLead::Tables tables;
        tables.fallBands = guitarLead::fullTables(info).fallBands;
        ASSERT_FALSE(tables.fallBands.empty());
        // D4 (drawn 0) ends a phrase 400 long, a rest of 560 before the next one.
        LeadRun run({{240, 230, 60, 90}, {480, 400, 62, 100}, {1440, 240, 64, 90}});
        run.Convert(ScriptOf(info, guitarLead::rows(info, tables)));
        ASSERT_EQ(run.notes.size(), 3u);
        EXPECT_EQ(run.notes[1], (LeadNote{480, 400 + Ms(60), 62, 100}));
        // Level until the window, below a semitone down inside it, back at 0 for the next note.
        const std::int64_t from = 480 + 400 - Ms(c.span);
        EXPECT_EQ(run.BendAt(from - 1), 0);
        int low = 0;
        for (const auto& [t, v] : run.bends)
            if (t >= from && t <= 480 + 400 + Ms(60)) low = std::min(low, v);
        EXPECT_LT(low, -int(8192 / kRange));
        EXPECT_EQ(run.BendAt(1440), 0);
        int glide = 127, back = 127;
        for (const auto& [t, cc] : run.ccs) {
            if (cc.first != 11) continue;
            if (t <= 480 + 400 + Ms(60)) glide = std::min(glide, cc.second);
            if (t < 1440) back = cc.second;
        }
        EXPECT_EQ(glide < 127, c.glide);
        EXPECT_EQ(back, 127) << "the expression ahead of the next phrase";
    }
}

// A4 held for a bar: the pasted vibrato starts ms(180) in, grows over ms(300), runs at 6 Hz and
// 20 cents x Mag 16 % at range 12 (the file's 20 cents at range 2), and is back at 0 at the
// next note.
TEST_F(GuitarLead, VibratoOnALongNoteFromThePhraseFile)
{
    const ScriptInfo info = Guitar("plain");
    guitarLead::Tables tables = guitarLead::fullTables(info);
    tables = guitarLead::Tables{{}, {}, {}, {}, {}, tables.vibratoBands, 0};
    LeadRun run({{0, 1920, 69, 90}, {1920, 240, 72, 90}});
    run.Convert(ScriptOf(info, guitarLead::rows(info, tables)));
    ASSERT_EQ(run.Lines("CArticExpFileSmfContPbEg2").size(), 1u);

    const int delay = Ms(180), attack = Ms(300);
    std::vector<std::pair<std::int64_t, int>> inside;
    for (const auto& [t, v] : run.bends) {
        if (v != 0) {
            EXPECT_GE(t, delay);
            EXPECT_LE(t, 1920);
        }
        if (t > 0 && t < 1920) inside.push_back({t, v});
    }
    ASSERT_GT(inside.size(), 20u);
    auto peakIn = [&](std::int64_t from, std::int64_t to) {
        int p = 0;
        for (const auto& [t, v] : inside)
            if (t >= from && t < to) p = std::max(p, std::abs(v));
        return p;
    };
    // The envelope grows: the first sixth of the attack stays below the full depth.
    EXPECT_LT(peakIn(delay, delay + attack / 6), peakIn(delay + attack, 1920));
    // Zero crossings (sign changes of the non-zero values) after the attack: two per cycle.
    std::vector<std::int64_t> crossings;
    int sign = 0;
    for (const auto& [t, v] : inside) {
        if (t < delay + attack || v == 0) continue;
        const int s = v > 0 ? 1 : -1;
        if (sign != 0 && s != sign) crossings.push_back(t);
        sign = s;
    }
    ASSERT_GE(crossings.size(), 4u);
    const double seconds = double(crossings.back() - crossings.front()) / 480.0 * 60.0 / kBpm;
    const double hz = double(crossings.size() - 1) / 2.0 / seconds;
    EXPECT_NEAR(hz, 6.0, 6.0 * 0.05);
    const double mag = 100 * 2 / kRange;  // 100 x R_ref / R, in percent
    const double cents = peakIn(delay + attack, 1920) * double(kRange) / 8192.0 * 100.0;
    EXPECT_NEAR(cents, 20.0 * mag / 100.0 * kRange / 2.0, 2.0);
    EXPECT_EQ(run.BendAt(1920), 0);
}

// A held note that a soft restrike of its key ties onward keeps its vibrato: the guitar plays
// through the join, and the joined note carries the curve up to it.
TEST_F(GuitarLead, VibratoPlaysThroughATie)
{
    const ScriptInfo info = Guitar("plain");
    guitarLead::Tables tables = guitarLead::fullTables(info);
    tables = guitarLead::Tables{{}, {}, {}, {}, {}, tables.vibratoBands, 0};
    LeadRun run({{0, 1920, 69, 90}, {1920, 400, 69, 40}});
    run.Convert(ScriptOf(info, guitarLead::rows(info, tables)));
    const std::string first = ":w" + std::to_string(run.No(0));
    const std::vector<std::string> lines = run.Lines("CArticExpFileSmfContPbEg2");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("1{" + first + "}"), std::string::npos) << lines.front();
    ASSERT_EQ(run.notes.size(), 1u);
    EXPECT_EQ(run.notes.front().d, 1920 + 400);
}

// The shared phrase-file vibrato of every family that has one: on a long single note each pastes
// its file once, at the family's depth (cents of a 20-cent file at range 2, at the script's
// range), and the staged road runs clean.
TEST_F(GuitarLead, EachFamilysVibratoPastesItsDepth)
{
    const struct {
        int voiceType;
        const char* displayName;
        const char* name;
        int cents;
    } cases[] = {
        {12, "FretlessBass", "Vib1", 15}, {14, "ChoirAdlib", "Vib2", 20}, {15, "Brass", "BrassVib", 12},
        {16, "Trumpet", "Vib2", 25},      {17, "TenorSax", "Vib2", 30},   {18, "GirlsScat", "Vib2", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.displayName);
        ScriptInfo info = Guitar("plain", c.voiceType);
        info.displayName = c.displayName;
        const SetGroup g = familyVibratoRows(info);
        ASSERT_FALSE(g.rows.empty());
        EXPECT_EQ(g.rows.front().name, QByteArray(c.name));
        ScriptTemplate t;
        t.add(g);
        LeadRun run({{0, 3840, 72, 90}, {3840, 240, 74, 90}});
        run.Convert(ScriptOf(info, t));
        const std::vector<std::string> lines = run.Lines("CArticExpFileSmfContPbEg2");
        ASSERT_EQ(lines.size(), 1u);
        std::vector<std::string> fields;
        std::string field;
        for (char ch : lines.front().substr(lines.front().find('}') + 2)) {
            if (ch == ',' || ch == ')') {
                fields.push_back(field);
                field.clear();
            } else {
                field += ch;
            }
        }
        ASSERT_GE(fields.size(), 5u);
        EXPECT_EQ(fields[1], "18");
        // The depth varies by the note's hash within the spread; the engine draws nothing (RandMag 0).
        const int mag = 100 * 2 * c.cents / (20 * info.pbRange);
        EXPECT_GE(std::stoi(fields[4]), mag * (100 - kVibratoDepthSpread) / 100);
        EXPECT_LE(std::stoi(fields[4]), mag * (100 + kVibratoDepthSpread) / 100 + 1);
        EXPECT_EQ(std::stoi(fields[8]), 0);
        EXPECT_FALSE(run.bends.empty());
    }
    // A voice without a vibrato of its own gets no rows.
    ScriptInfo kit = Guitar("plain", 19);
    EXPECT_TRUE(vibratoFileGroup(kit).rows.empty());
}

// The fretless bass's vibrato from the family rows: on a bass note of a bar it starts ms(250) in,
// runs at the file's 6 Hz and peaks at 15 cents (Mag = 10 x 15 / R of the file's 20 cents at
// range 2) within the depth spread, and is back at 0 at the next note. A note shorter than 3G
// and a note the ties will join to a restrike of its key get none.
TEST_F(GuitarLead, FretlessVibratoWithinItsDepthAndRate)
{
    ScriptInfo info = Guitar("plain", 12);
    info.displayName = "FretlessBass";
    ScriptTemplate t;
    t.add(familyVibratoRows(info));
    ASSERT_FALSE(t.groups.empty());

    LeadRun run({{0, 1920, 40, 70}, {1920, 240, 43, 70}});
    run.Convert(ScriptOf(info, t));
    ASSERT_EQ(run.Lines("CArticExpFileSmfContPbEg2").size(), 1u);
    const int delay = Ms(250), attack = Ms(300);
    Points inside;
    for (const auto& [at, v] : run.bends) {
        if (v != 0) {
            EXPECT_GE(at, delay) << at;
        }
        if (at >= delay + attack && at < 1920) inside.push_back({at, v});
    }
    ASSERT_GT(inside.size(), 20u);
    int peak = 0, sign = 0;
    std::vector<std::int64_t> crossings;
    for (const auto& [at, v] : inside) {
        peak = std::max(peak, std::abs(v));
        if (v == 0) continue;
        const int s = v > 0 ? 1 : -1;
        if (sign != 0 && s != sign) crossings.push_back(at);
        sign = s;
    }
    ASSERT_GE(crossings.size(), 4u);
    const double seconds = double(crossings.back() - crossings.front()) / 480.0 * 60.0 / kBpm;
    EXPECT_NEAR(double(crossings.size() - 1) / 2.0 / seconds, 6.0, 6.0 * 0.05);
    const int mag = 10 * 15 / kRange;
    const double full = std::lround(20 * 40.96) * mag / 100.0;
    const double spread = kVibratoDepthSpread / 100.0;
    EXPECT_GE(peak, full * (1 - spread) - 2);
    EXPECT_LE(peak, full * (1 + spread) + 2);
    EXPECT_EQ(run.BendAt(1920), 0);

    const struct {
        const char* what;
        std::vector<LeadNote> notes;
    } misses[] = {
        {"a note of 3G - 1", {{0, 3 * kGrp - 1, 40, 70}, {1920, 240, 43, 70}}},
        {"a restrike of its key right after it", {{0, 1920, 40, 70}, {1920, 240, 40, 70}}},
    };
    for (const auto& m : misses) {
        LeadRun miss(m.notes);
        miss.Convert(ScriptOf(info, t), false);
        EXPECT_TRUE(miss.Lines("CArticExpFileSmfContPbEg2").empty()) << m.what;
    }
}
