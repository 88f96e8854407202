// Fixtures of the choir and pop-vocal rows, on the static engine: the lines a script emits for a
// hand-built phrase and what the staged road makes of them, computed from the formulas.
#include "rules/RuleFamilies.h"
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "expr/CArticExp.h"
#include "testing/ExpStagedRun.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

using qvtest::FirstError;

// A built-in script run over a model: the rule loop, then the expression-data text.
struct ScriptRun {
    CArticExp exp;
    std::vector<std::string> text;

    ScriptRun(CArticWrk& wrk, const char* script, std::uint32_t grpTime)
    {
        const RuleFileList files;
        const RuleFile* file = files.Find(script);
        EXPECT_NE(file, nullptr) << script;
        if (!file) return;
        qv::StringList lines;
        for (const QByteArray& line : file->GetLines()) lines.AddTail(line.toStdString());
        text = qvtest::RunRules(wrk, exp, lines, grpTime, true).text;
    }
    // The lines of class cls, without their "eN:" prefix.
    std::vector<std::string> Lines(const std::string& cls) const
    {
        std::vector<std::string> out;
        for (const std::string& l : text)
            if (auto colon = l.find(':'); colon != std::string::npos && l.compare(colon + 1, cls.size() + 1, cls + "(") == 0)
                out.push_back(l.substr(colon + 1));
        return out;
    }
    std::map<std::string, std::map<std::uint32_t, int>> Traces() const
    {
        static const std::regex trace(R"re(e\d+:CArticExpDebug_i2\(1\{:w(\d+)\},"(\w+)",(-?\d+)\))re");
        std::map<std::string, std::map<std::uint32_t, int>> out;
        std::smatch m;
        for (const std::string& l : text)
            if (std::regex_match(l, m, trace)) out[m[2]][std::uint32_t(std::stoul(m[1]))] = std::stoi(m[3]);
        return out;
    }
};

struct ChoirRows : qvtest::ScriptEngineTest {};

} // namespace

namespace {

using qvtest::ms;
// Rounded down to whole curve steps, as the curve rows take their windows.
int msSteps(int x, int step) { return ms(x) / step * step; }
// Pitch-bend units of cents at the choir's range of 2 semitones, rounded half away from zero.
int cents(int c) { return int(std::lround(c * 4096.0 / 100.0)); }

std::string w(const CArticWrkEvnt* e) { return "1{:w" + std::to_string(e->GetEvntNo()) + "}"; }

struct Point {
    std::int64_t t;
    int v;
    bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Point& p) { return o << p.t << ":" << p.v; }

// The pitch bends and one controller's values in the intermediate model after the staged road.
std::vector<Point> events(qvtest::ExpStagedRun& run, int status, int cc = -1)
{
    std::vector<Point> out;
    for (qv::Position p = run.Mid().GetHeadPos(); p;)
        if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
            for (int b = 0; b < t->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(t->Get(b))) {
                    if ((e->GetStatus() & 0xF0) != status) continue;
                    if (status == 0xE0) out.push_back({e->GetTime(), e->GetPost1() + 128 * e->GetPost2() - 8192});
                    else if (e->GetPost1() == cc) out.push_back({e->GetTime(), e->GetPost2()});
                }
    return out;
}

std::vector<Point> within(const std::vector<Point>& v, std::int64_t from, std::int64_t to)
{
    std::vector<Point> out;
    for (const Point& p : v)
        if (p.t >= from && p.t <= to) out.push_back(p);
    return out;
}

void expectCleanChoirRoad(qvtest::ExpStagedRun& run)
{
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
}

std::int64_t gateOf(qvtest::ExpStagedRun& run, std::int64_t on)
{
    for (qv::Position p = run.Mid().GetHeadPos(); p;)
        if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
            for (int b = 0; b < t->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(t->Get(b)))
                    if ((e->GetStatus() & 0xF0) == 0x90 && e->GetTime() == on) return e->GetGateTime();
    return -1;
}

} // namespace

// A legato line of half notes, a fourth apart (no glide): each note is held ms(20) into the next;
// the first note whose phrase clock has reached ms(7000) and whose next note starts a bar
// breathes, ms(150) shorter; the clock restarts, so no second breath follows within the phrase.
TEST_F(ChoirRows, TheChoirBreathesOnceTheClockReachesSevenSeconds)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 500000);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < 12; ++i) notes.push_back(model.Note(blk, 1920 + 960 * i, std::uint8_t(i % 2 ? 65 : 60), 950, 80));
    ScriptRun run(model.Wrk(), "55_1", 240);
    // Clock of note i: 960 i; the breath falls on the first at or past ms(7000) before a bar line.
    int breath = -1;
    for (int i = 0; i + 1 < 12 && breath < 0; ++i)
        if (960 * i >= ms(7000) && (1920 + 960 * (i + 1)) % 1920 == 0) breath = i;
    ASSERT_EQ(breath, 7);
    std::vector<std::string> expected;
    for (int i = 0; i + 1 < 12; ++i)
        expected.push_back("CArticExpDurAbs(" + w(notes[std::size_t(i)]) + "," +
                           std::to_string(960 + ms(20) - (i == breath ? ms(150) : 0)) + ")");
    EXPECT_EQ(run.Lines("CArticExpDurAbs"), expected);
    qvtest::ExpStagedRun road(model.Wrk(), run.exp);
    expectCleanChoirRoad(road);
    EXPECT_EQ(gateOf(road, 1920 + 960 * breath), 960 + ms(20) - ms(150));
    EXPECT_EQ(gateOf(road, 1920 + 960 * (breath + 1)), 960 + ms(20));
}

// Adlib: a run of four sixteenths (onsets G/2, rests of 10 ticks) after a held note scoops into
// its first note from 80 cents below over ms(80) in whole steps of 10 ticks, with the range of
// 2 semitones ms(120) ahead; the later notes and the held note before are not bent.
TEST_F(ChoirRows, TheAdlibMelismaScoopsIntoItsFirstNote)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 500000);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    model.Note(blk, 1920, 67, 940, 80);
    std::vector<CArticWrkEvnt*> run4;
    const int keys[] = {72, 71, 69, 71};
    for (int k = 0; k < 4; ++k) run4.push_back(model.Note(blk, 2880 + 120 * k, std::uint8_t(keys[k]), 110, 86));
    model.Note(blk, 3360, 72, 900, 90);
    ScriptRun rules(model.Wrk(), "55_2", 240);
    const int len = msSteps(80, 10);
    EXPECT_EQ(rules.Lines("CArticExpPitchCrv2").front(),
              "CArticExpPitchCrv2(" + w(run4[0]) + ",5,0," + std::to_string(len) + ",-80,0,-4,10)");
    EXPECT_EQ(rules.Lines("CArticExpInitPbRange3"),
              std::vector<std::string>{"CArticExpInitPbRange3(" + w(run4[0]) + "," + std::to_string(-ms(120)) + ",2)"});
    qvtest::ExpStagedRun road(model.Wrk(), rules.exp);
    expectCleanChoirRoad(road);
    const std::vector<Point> bends = within(events(road, 0xE0), 1920, 2880 + len);
    ASSERT_EQ(bends.size(), std::size_t(len / 10 + 1));
    EXPECT_EQ(bends.front(), (Point{2880, cents(-80)}));
    EXPECT_EQ(bends.back(), (Point{2880 + len, 0}));
    for (std::size_t i = 1; i < bends.size(); ++i) {
        EXPECT_EQ(bends[i].t - bends[i - 1].t, 10);
        EXPECT_GE(bends[i].v, bends[i - 1].v) << "rises into the note";
    }
}

// Wow: a phrase-end note of 2G up to 4G falls by 150 cents over its last ms(180) (in whole steps
// of 10 ticks), its last point a step before the end, CC11 following it down by 30; both are
// back at the note's end.
TEST_F(ChoirRows, TheWowFallsAtThePhraseEndWithItsCc11)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 500000);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    model.Note(blk, 960, 60, 240, 80);
    CArticWrkEvnt* held = model.Note(blk, 1920, 67, 700, 90);
    model.Note(blk, 3840, 65, 240, 80);
    ScriptRun rules(model.Wrk(), "55_4", 240);
    const int from = 700 - msSteps(180, 10);
    EXPECT_EQ(rules.Lines("CArticExpPitchCrv2").front(),
              "CArticExpPitchCrv2(" + w(held) + ",5," + std::to_string(from) + ",700,0,-150,6,10)");
    const std::string cc11 = "CArticExpStresContCcNoteCrv(" + w(held) + ",2,11," + std::to_string(from) + ",700,0,-30,4,10)";
    const std::vector<std::string> curves = rules.Lines("CArticExpStresContCcNoteCrv");
    EXPECT_NE(std::find(curves.begin(), curves.end(), cc11), curves.end());
    qvtest::ExpStagedRun road(model.Wrk(), rules.exp);
    expectCleanChoirRoad(road);
    // The curves anchor at the note's start with the level in force there, then run in their window.
    EXPECT_EQ(within(events(road, 0xE0), 1920, 1920), (std::vector<Point>{{1920, 0}}));
    EXPECT_EQ(within(events(road, 0xB0, 11), 1920, 1920), (std::vector<Point>{{1920, 127}}));
    const std::vector<Point> bends = within(events(road, 0xE0), 1921, 2620);
    ASSERT_FALSE(bends.empty());
    // In the window: points at least a step of 10 ticks apart from its start, falling (the eased curve leaves the level
    // slowly), to -150 cents a step before the end, back to 0 at the end.
    EXPECT_EQ(bends.front().t, 1920 + from);
    EXPECT_LT(std::abs(bends.front().v), std::abs(cents(-150)) / 10);
    EXPECT_EQ(bends[bends.size() - 2], (Point{1920 + 700 - 10, cents(-150)}));
    EXPECT_EQ(bends.back(), (Point{1920 + 700, 0}));
    for (std::size_t i = 1; i + 1 < bends.size(); ++i) {
        EXPECT_GE(bends[i].t - bends[i - 1].t, 10);
        EXPECT_LE(bends[i].v, bends[i - 1].v);
    }
    const std::vector<Point> cc = within(events(road, 0xB0, 11), 1921, 2620);
    ASSERT_FALSE(cc.empty());
    EXPECT_EQ(cc.front().t, 1920 + from);
    EXPECT_GE(cc.front().v, 127 - 3);
    EXPECT_EQ(cc[cc.size() - 2], (Point{1920 + 700 - 10, 127 - 30}));
    EXPECT_EQ(cc.back(), (Point{1920 + 700, 127}));
    for (std::size_t i = 1; i + 1 < cc.size(); ++i) EXPECT_LE(cc[i].v, cc[i - 1].v);
}

namespace {

// The controller level in force at t: the last of the events up to t, in model order (127, the
// default, before the first).
int levelAt(const std::vector<Point>& v, std::int64_t t)
{
    int level = 127;
    for (const Point& p : v)
        if (p.t <= t) level = p.v;
    return level;
}

} // namespace

// A held note inside a phrase swells: CC11 added to the level in force, from the shape's start
// level up to 0 over the first half (whole steps of 20 ticks), the level back at the half; from
// 4G on it falls back over the rest to the shape's end level, a step before the note's end, and
// the level comes back there. Multi choir -25/-15, pop vocal -18/-10. A note of 2G up to 4G only
// crescendos.
TEST_F(ChoirRows, LongNotesSwellAndRestoreTheirLevel)
{
    struct Case {
        const char* script;
        int dur;
        int from, to;  // the shape's levels
    } cases[] = {{"55_1", 1000, -25, -15}, {"55_1", 700, -25, 0}, {"L96_01", 1000, -18, -10}, {"L96_01", 700, -18, 0}};
    const int g = 240;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " dur " + std::to_string(c.dur));
        CArticErr::Clear();
        qvtest::WrkModelBuilder model;
        model.TimeSig(0, 4, 4);
        model.Tempo(0, 500000);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        model.Note(blk, 960, 60, 240, 80);
        CArticWrkEvnt* held = model.Note(blk, 1920, 67, c.dur, 90);
        model.Note(blk, 1920 + c.dur + 10, 72, 240, 80);
        ScriptRun rules(model.Wrk(), c.script, g);
        const bool longer = c.dur >= 4 * g;
        const int half = c.dur / 2 / 20 * 20, end = c.dur - 20;
        const int dimFrom = end - (end - half - 20) / 20 * 20;
        std::vector<std::string> expected = {"CArticExpStresContCcNoteCrv(" + w(held) + ",2,11,0," + std::to_string(half) + "," +
                                             std::to_string(c.from) + ",0,4,20)"};
        if (longer)
            expected.push_back("CArticExpStresContCcNoteCrv(" + w(held) + ",2,11," + std::to_string(dimFrom) + "," +
                               std::to_string(end) + ",0," + std::to_string(c.to) + ",-4,20)");
        std::vector<std::string> curves;
        for (const std::string& l : rules.Lines("CArticExpStresContCcNoteCrv"))
            if (l.find(w(held) + ",2,11,") != std::string::npos) curves.push_back(l);
        EXPECT_EQ(curves, expected);
        qvtest::ExpStagedRun road(model.Wrk(), rules.exp);
        expectCleanChoirRoad(road);
        const std::vector<Point> cc = events(road, 0xB0, 11);
        const std::int64_t on = 1920;
        EXPECT_EQ(levelAt(cc, on), 127 + c.from);
        const std::vector<Point> rise = within(cc, on + 1, on + half - 1);
        ASSERT_GE(rise.size(), 3u);
        for (std::size_t i = 1; i < rise.size(); ++i) {
            EXPECT_GE(rise[i].t - rise[i - 1].t, 20);
            EXPECT_GE(rise[i].v, rise[i - 1].v) << rise[i].t;
        }
        EXPECT_EQ(levelAt(cc, on + half), 127);
        if (longer) {
            const std::vector<Point> fall = within(cc, on + dimFrom, on + end - 1);
            ASSERT_GE(fall.size(), 3u);
            for (std::size_t i = 1; i < fall.size(); ++i) EXPECT_LE(fall[i].v, fall[i - 1].v) << fall[i].t;
            EXPECT_EQ(levelAt(cc, on + end - 20), 127 + c.to);
            EXPECT_EQ(levelAt(cc, on + end), 127);
        } else {
            EXPECT_TRUE(within(cc, on + half + 1, on + c.dur).empty());
        }
        // The next note finds the level the swell found.
        EXPECT_EQ(levelAt(cc, on + c.dur + 10), 127);
    }
}

// A choir note running into the next Line note (a rest of at most G/4, an overlap shorter than
// ms(30)) is held until ms(20) after the next one starts; a wider rest, or an overlap of ms(30),
// leaves it alone.
TEST_F(ChoirRows, LegatoPairHeldIntoTheNextNote)
{
    const int g = 240, on = 1920, dur = 400;
    struct Case {
        int rest;  // from the first note's end to the second's start; negative: overlap
        bool held;
    } cases[] = {{10, true}, {g / 4, true}, {g / 4 + 1, false}, {-(ms(30) - 1), true}, {-ms(30), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("rest " + std::to_string(c.rest));
        CArticErr::Clear();
        qvtest::WrkModelBuilder model;
        model.TimeSig(0, 4, 4);
        model.Tempo(0, 500000);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        CArticWrkEvnt* first = model.Note(blk, on, 60, dur, 80);
        model.Note(blk, on + dur + c.rest, 62, 400, 80);
        ScriptRun rules(model.Wrk(), "55_1", g);
        std::vector<std::string> gates;
        for (const std::string& l : rules.Lines("CArticExpDurAbs"))
            if (l.find(w(first)) != std::string::npos) gates.push_back(l);
        const int onset = dur + c.rest;
        if (c.held) {
            EXPECT_EQ(gates, std::vector<std::string>{"CArticExpDurAbs(" + w(first) + "," + std::to_string(onset + ms(20)) + ")"});
        } else {
            EXPECT_TRUE(gates.empty());
        }
        qvtest::ExpStagedRun road(model.Wrk(), rules.exp);
        expectCleanChoirRoad(road);
        EXPECT_EQ(gateOf(road, on), c.held ? onset + ms(20) : dur);
    }
}
