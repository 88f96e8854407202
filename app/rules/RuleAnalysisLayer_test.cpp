// The analysis and commit layer on the static engine: the slots it leaves on a hand-built line,
// read back through the "Debug" traces of the expression-data text, and the lines its ties,
// commits and resets emit for plans that a test decision set writes.
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleScriptWriter.h"

#include "expr/CArticExp.h"
#include "testing/ExpStagedRun.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The lines of a script of the layer around the given decision sets, with the Debug helpers.
qv::StringList scriptOf(const std::vector<ruleLayer::Set>& decisions)
{
    std::vector<ruleLayer::Set> sets = ruleLayer::analysisSets();
    sets.insert(sets.end(), decisions.begin(), decisions.end());
    for (auto& s : ruleLayer::tieSets()) sets.push_back(s);
    for (auto& s : ruleLayer::commitSets(12)) sets.push_back(s);
    qv::StringList lines;
    for (const char* l : {"#init:", "#procNest:1", ";##PbProc:0", "", ""}) lines.AddTail(l);
    int no = 0;
    for (const ruleLayer::Set& s : sets) {
        lines.AddTail("#set:" + std::to_string(++no));
        for (const QByteArray& l : s.lines) lines.AddTail(l.toStdString());
        lines.AddTail("");
        lines.AddTail("");
    }
    return lines;
}

qv::StringList scriptOf(const QByteArray& text)
{
    qv::StringList lines;
    for (const QByteArray& l : text.split('\n')) lines.AddTail(l.toStdString());
    return lines;
}

using qvtest::FirstError;

// Loads the script and runs the rule loop; keeps the expression-data text, one "e<number>:" line
// per loaded expression.
struct LayerRun {
    CArticExp exp;
    std::vector<std::string> text;
    int errors = 0;

    LayerRun(CArticWrk& wrk, const qv::StringList& lines, std::uint32_t grpTime, std::uint8_t pbCtrl = 0)
    {
        text = qvtest::RunRules(wrk, exp, lines, grpTime, true, pbCtrl).text;
        errors = CArticErr::GetMsgCount();
    }

    // label -> event number -> traced value.
    std::map<std::string, std::map<std::uint32_t, int>> Traces() const
    {
        static const std::regex trace(R"re(e\d+:CArticExpDebug_i2\(1\{:w(\d+)\},"(\w+)",(-?\d+)\))re");
        std::map<std::string, std::map<std::uint32_t, int>> out;
        std::smatch m;
        for (const std::string& l : text)
            if (std::regex_match(l, m, trace)) out[m[2]][std::uint32_t(std::stoul(m[1]))] = std::stoi(m[3]);
        return out;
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
};

struct AnalysisLayer : qvtest::ScriptEngineTest {};

// A note of the hand-built line, and what the layer's rules make of it.
struct Ref {
    std::int64_t t, d;
    int key, velo;
    bool graced;
    CArticWrkEvnt* e = nullptr;
    int head = -1, size = 0, rank = 0;
    int gap = ruleLayer::kNone, step = 0, onset = ruleLayer::kNone;
    int beat = 0, start = 0, end = 0, climax = 0, upper = 0, clock = 0, flags = 0;
    int alone = 0;
};

// The rules of the analysis sets at 120 bpm (ms(20) = 19.2 ticks) in 4/4, applied to notes
// given in time order (so event numbers and block order follow the list).
void analyse(std::vector<Ref>& n, int g, int role)
{
    const double ms20 = 120 * 0.16;
    const int count = int(n.size());
    for (int i = 0; i < count; ++i) {  // chord heads in visiting order
        if (n[i].head >= 0) continue;
        for (int j = i; j < count; ++j)
            if (n[j].t >= n[i].t && n[j].t <= n[i].t + std::int64_t(ms20)) n[j].head = i;
    }
    for (int i = 0; i < count; ++i) {
        Ref& r = n[i];
        for (const Ref& o : n)
            if (o.head == r.head) {
                ++r.size;
                r.rank += o.key > r.key;
            }
        // Next Line note: the head of the earliest of the next seven notes starting at or after
        // trunc(t + ms(20) + 1).
        int next = -1;
        for (int j = i + 1; j < std::min(count, i + 8); ++j)
            if (n[j].t >= std::int64_t(double(r.t) + ms20 + 1) && (next < 0 || n[j].t < n[next].t)) next = j;
        if (next >= 0) {
            const Ref& h = n[n[next].head];
            r.gap = int(h.t - r.t - r.d);
            r.step = h.key - r.key;
            r.onset = int(h.t - r.t);
        }
        const std::int64_t inBar = r.t % 1920;
        const int onBar = inBar <= ruleLayer::kGridTolerance;
        const int onBeat = (inBar + ruleLayer::kGridTolerance) % 480 <= 2 * ruleLayer::kGridTolerance;
        const int onEighth = (inBar + ruleLayer::kGridTolerance) % 240 <= 2 * ruleLayer::kGridTolerance;
        r.beat = 3 - onBar - onBeat - onEighth;
        // Rest before: 0 when an earlier note still sounds, else the smallest gap.
        std::int64_t rest = -1;
        bool sounding = false, earlier = false;
        for (int j = 0; j < i; ++j) {
            if (n[j].t >= r.t) continue;
            if (j >= i - 7) earlier = true;
            if (n[j].t + n[j].d > r.t) sounding = true;
            const std::int64_t gapBefore = r.t - n[j].t - n[j].d;
            if (rest < 0 || gapBefore < rest) rest = gapBefore;
        }
        r.start = !earlier || (!sounding && rest >= g);
        r.end = r.gap >= g;
        r.upper = r.key > 59;
        r.climax = i > 0 && i + 1 < count && n[i - 1].key < r.key && n[i + 1].key < r.key;
        if (!r.start) {
            int prev = -1;
            for (int j = std::max(0, i - 7); j < i; ++j)
                if (n[j].t < r.t && (prev < 0 || n[j].t >= n[prev].t)) prev = j;
            r.clock = n[prev].clock + int(r.t - n[prev].t);
        }
        // Sounds alone: no note before the chord's head in the list sounds into the head by more
        // than 10 ticks, every member ends within ms(20) of this note (the end bounds truncated
        // to ticks) and, in a chord, no member ties onward (a note of its key among the next
        // seven starting within 10 ticks of its end).
        const auto tiesOn = [&](int m) {
            for (int j = m + 1; j < std::min(count, m + 9); ++j)
                if (n[j].key == n[m].key && n[j].t > n[m].t && std::abs(n[j].t - n[m].t - n[m].d) <= 10) return true;
            return false;
        };
        const Ref& h = n[r.head];
        const std::int64_t headEnd = h.t + h.d;
        bool into = false;
        for (int j = 0; j < r.head; ++j)
            if (n[j].t <= h.t && std::min(n[j].t + n[j].d, headEnd) - h.t > 10) into = true;
        bool together = true;
        const double end = double(r.t + r.d);
        for (int m = 0; m < count; ++m) {
            const Ref& o = n[m];
            if (o.head != r.head) continue;
            if (o.t + o.d < std::int64_t(end - ms20) || o.t + o.d > std::int64_t(end + ms20)) together = false;
            if (r.size > 1 && tiesOn(m)) together = false;
        }
        r.alone = !into && together;
        if (tiesOn(i)) r.flags |= 1 << ruleLayer::kTiesOn;
        if (r.graced) {
            bool longer = false;
            for (const Ref& o : n)
                if (o.graced && std::abs(o.t - r.t) <= g / 5 && o.d > 2 * r.d) longer = true;
            if (longer) r.flags |= 1 << ruleLayer::kGrace;
        }
        (void)role;
    }
}

int contextCode(const Ref& r, int role)
{
    const int phrase = r.start + 2 * r.end + 4 * r.climax + 8 * r.upper + 16 * role + 128 * r.alone;
    return std::min(r.size, 15) + 16 * std::min(r.rank, 15) + 256 * r.beat + 4096 * phrase;
}

} // namespace

// A line with a three-note chord (one member 5 ticks late, one held on 40 ticks), a rest of two
// beats and a grace group before its last phrase, notes sounding 20 and 10 ticks into the next:
// every slot the analysis writes, through the Debug traces.
TEST_F(AnalysisLayer, SlotsOfALineWithAChordARestAndAGraceGroup)
{
    const int g = 240;
    std::vector<Ref> n = {
        {0, 260, 60, 90, false},      // C4 on the bar line, first note, ringing 20 ticks on
        {240, 240, 64, 80, false},    // E4 on beat 2, above both neighbours
        {480, 480, 60, 100, false},   // chord head C4
        {480, 520, 55, 70, false},    // G3 with it, held 40 ticks longer
        {485, 475, 64, 90, false},    // E4 5 ticks late, still the same chord
        {1410, 25, 74, 60, true},     // D5 grace after a rest of 410
        {1440, 490, 76, 100, true},   // E5 main note, ringing 10 ticks into the last
        {1920, 240, 72, 90, false},   // C5, the last note
    };
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    CArticWrkTrk* trk = model.AddTrk(1);
    for (Ref& r : n) {
        r.e = model.Note(qvtest::WrkModelBuilder::Blk(trk), r.t, std::uint8_t(r.key), r.d, std::uint8_t(r.velo));
        r.e->SetGraced(r.graced ? 1 : 0);
    }
    const int role = trk->GetTrkAttr();
    analyse(n, g, role);

    LayerRun run(model.Wrk(), scriptOf(ruleScriptText("Debug")), g);
    EXPECT_EQ(run.errors, 0) << FirstError();
    const auto traces = run.Traces();
    if (traces.empty())
        for (const std::string& l : run.text) ADD_FAILURE() << l;
    for (const Ref& r : n) {
        const std::uint32_t no = r.e->GetEvntNo();
        SCOPED_TRACE("note at " + std::to_string(r.t) + " key " + std::to_string(r.key));
        const struct {
            const char* label;
            int expected;
        } rows[] = {
            {"gap", r.gap},
            {"step", r.step},
            {"onset", r.onset},
            {"context", contextCode(r, role)},
            {"chord", r.size},
            {"rank", r.rank},
            {"beat", r.beat},
            {"start", r.start},
            {"end", r.end},
            {"climax", r.climax},
            {"upper", r.upper},
            {"clock", r.clock},
            {"flags", r.flags},
            {"grace", (r.flags >> ruleLayer::kGrace) & 1},
            {"planStart", int(r.t)},
            {"planGate", int(r.d)},
            {"planKey", r.key},
            {"planVelo", r.velo},
            {"grp", g},
            {"ms20", 19},
        };
        for (const auto& row : rows) {
            ASSERT_TRUE(traces.count(row.label)) << row.label;
            ASSERT_TRUE(traces.at(row.label).count(no)) << row.label;
            EXPECT_EQ(traces.at(row.label).at(no), row.expected) << row.label;
        }
    }
    // The worked figures the reference follows: the chord, the rest, the grace, and which notes
    // sound alone (not E4 under the ringing C4, not the chord whose G3 rings on; C5 under the
    // 10 ticks of E5).
    EXPECT_EQ(n[4].head, 2);
    EXPECT_EQ(n[2].gap, 1410 - 960);
    std::vector<int> alone;
    for (const Ref& r : n) alone.push_back(r.alone);
    EXPECT_EQ(alone, (std::vector<int>{1, 0, 0, 0, 0, 1, 1, 1}));
    EXPECT_TRUE(n[5].start && !n[6].start && n[6].clock == 30);
    EXPECT_EQ(n[5].flags, 1 << ruleLayer::kGrace);
    EXPECT_EQ(n[6].flags, 0);
}

namespace {

// Notes of one key in the intermediate model after the staged road.
struct Played {
    std::int64_t t, d;
    int key, velo;
    bool operator==(const Played&) const = default;
};

std::vector<Played> notesAfter(qvtest::ExpStagedRun& run)
{
    std::vector<Played> out;
    for (qv::Position p = run.Mid().GetHeadPos(); p;)
        if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
            for (int b = 0; b < t->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(t->Get(b)))
                    if ((e->GetStatus() & 0xF0) == 0x90)
                        out.push_back({e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2()});
    return out;
}

void expectCleanRoad(qvtest::ExpStagedRun& run)
{
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
}

} // namespace

// Two notes of one key: joined into the first when the second follows within 10 ticks and is
// at most 0.7 of the first's velocity, or starts a measure; left alone otherwise.
TEST_F(AnalysisLayer, TiesJoinRepeatsThatAreSoftOrOnABarLine)
{
    const struct {
        const char* what;
        std::int64_t t1, d1;
        int v1;
        std::int64_t t2, d2;
        int v2, key2;
        bool joined;
    } cases[] = {
        {"soft repeat", 0, 480, 90, 480, 480, 40, 64, true},
        {"10 ticks of rest", 0, 470, 90, 480, 480, 40, 64, true},
        {"11 ticks of rest", 0, 469, 90, 480, 480, 40, 64, false},
        {"at 0.7 of the velocity", 0, 480, 90, 480, 480, 63, 64, true},
        {"above 0.7 of the velocity", 0, 480, 90, 480, 480, 64, 64, false},
        {"louder, on the bar line", 1440, 480, 90, 1920, 480, 100, 64, true},
        {"another key", 0, 480, 90, 480, 480, 40, 65, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        qvtest::WrkModelBuilder model;
        model.TimeSig(0, 4, 4);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        model.Note(blk, c.t1, 64, c.d1, std::uint8_t(c.v1));
        model.Note(blk, c.t2, std::uint8_t(c.key2), c.d2, std::uint8_t(c.v2));
        LayerRun rules(model.Wrk(), scriptOf(ruleScriptText("Debug")), 240);
        EXPECT_EQ(rules.errors, 0) << FirstError();
        EXPECT_EQ(rules.Lines("CArticExpArrayTie").size(), c.joined ? 1u : 0u);
        if (!c.joined) continue;  // nothing but traces: no stage has work
        qvtest::ExpStagedRun run(model.Wrk(), rules.exp);
        expectCleanRoad(run);
        EXPECT_EQ(notesAfter(run), (std::vector<Played>{{c.t1, c.t2 + c.d2 - c.t1, 64, c.v1}}));
    }
}

// Chains of three repeats where each pair qualifies for a tie (soft, or on the bar line then
// soft): every line still loads and runs clean, and the sounding time is kept.
TEST_F(AnalysisLayer, AChainOfTiedRepeatsRunsClean)
{
    const struct {
        const char* what;
        std::int64_t t0;
        int v[3];
    } cases[] = {
        {"soft, soft", 0, {90, 40, 20}},
        {"on the bar line, then soft", 1440, {90, 100, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        qvtest::WrkModelBuilder model;
        model.TimeSig(0, 4, 4);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        for (int i = 0; i < 3; ++i) model.Note(blk, c.t0 + 480 * i, 64, 480, std::uint8_t(c.v[i]));
        LayerRun rules(model.Wrk(), scriptOf(ruleScriptText("Debug")), 240);
        EXPECT_EQ(rules.errors, 0) << FirstError();
        EXPECT_FALSE(rules.Lines("CArticExpArrayTie").empty());
        qvtest::ExpStagedRun run(model.Wrk(), rules.exp);
        expectCleanRoad(run);
        std::int64_t sounding = 0;
        for (const Played& p : notesAfter(run)) sounding += p.d;
        EXPECT_EQ(sounding, 1440);
    }
}

// The worked tie: E4 at 0 (480 ticks, velocity 90) and E4 at 480 (480 ticks, velocity 40) play
// as one E4 of gate 960, and the claims say so.
TEST_F(AnalysisLayer, TheWorkedTieBecomesOneNoteOfGate960)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    CArticWrkEvnt* first = model.Note(blk, 0, 64, 480, 90);
    CArticWrkEvnt* second = model.Note(blk, 480, 64, 480, 40);
    LayerRun rules(model.Wrk(), scriptOf(ruleScriptText("Debug")), 240);
    EXPECT_EQ(rules.Lines("CArticExpArrayTie"),
              std::vector<std::string>{"CArticExpArrayTie(2{:w" + std::to_string(first->GetEvntNo()) + ",:w" +
                                       std::to_string(second->GetEvntNo()) + "},0)"});
    const auto traces = rules.Traces();
    EXPECT_EQ(traces.at("joinedNext").at(first->GetEvntNo()), 1);
    EXPECT_EQ(traces.at("joinedPrev").at(second->GetEvntNo()), 1);
    qvtest::ExpStagedRun run(model.Wrk(), rules.exp);
    expectCleanRoad(run);
    EXPECT_EQ(notesAfter(run), (std::vector<Played>{{0, 960, 64, 90}}));
}

namespace {

// A decision set for the tests: plans a new start, half the gate and velocity 200 for G4 notes,
// and marks E4 notes as curved at their end.
ruleLayer::Set testPlans()
{
    ruleLayer::Set set{"TestPlans", {"#name:TestPlans", "#dir:0"}};
    auto& l = set.lines;
    l += {"#func1:CArticSrchKeyCmp( _thisEvnt, 67, &_val1)", "#func2:CArticSrchKeyCmp( _thisEvnt, 64, &_val2)",
          "#val3:_thisEvnt.Time + 6", "#val4:_thisEvnt.Dur / 2",
          "#func3:CArticSrchPutNoteInfoType( _val1, _thisEvnt, 0, _val3)",
          "#func4:CArticSrchPutNoteInfoType( _val1, _thisEvnt, 1, _val4)",
          "#func5:CArticSrchPutNoteInfoType( _val1, _thisEvnt, 3, 200)"};
    int no = 6;
    for (int bit : {ruleLayer::kDurPlanned, ruleLayer::kVeloPlanned, ruleLayer::kTimePlanned})
        l += "#func" + QByteArray::number(no++) + ":CArticSrchPutNoteInfoBitType( _val1, _thisEvnt, 9, " +
             QByteArray::number(bit) + ", 1)";
    l += "#func" + QByteArray::number(no) + ":CArticSrchPutNoteInfoBitType( _val2, _thisEvnt, 9, " +
         QByteArray::number(ruleLayer::kCurveEnd) + ", 1)";
    l += "#prob:0";
    return set;
}

} // namespace

// Plans become one duration, time and velocity line each (the velocity clamped to 127); the
// first curved note of a phrase gets the pitch-bend range 115 ticks (120 ms) ahead, and the next
// Line note after it the reset to the centre. The staged road runs them all without a report.
TEST_F(AnalysisLayer, CommitsResetAndRangeFollowThePlans)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    model.Note(blk, 0, 60, 480, 80);
    CArticWrkEvnt* g4 = model.Note(blk, 480, 67, 480, 90);
    CArticWrkEvnt* e4 = model.Note(blk, 960, 64, 480, 70);
    CArticWrkEvnt* f4 = model.Note(blk, 1440, 65, 480, 70);
    model.Note(blk, 1920, 64, 240, 70);  // curved too, but in the same phrase

    LayerRun rules(model.Wrk(), scriptOf(std::vector<ruleLayer::Set>{testPlans()}), 240);
    EXPECT_EQ(rules.errors, 0) << FirstError();
    auto w = [](CArticWrkEvnt* e) { return "1{:w" + std::to_string(e->GetEvntNo()) + "}"; };
    EXPECT_EQ(rules.Lines("CArticExpDurAbs"), std::vector<std::string>{"CArticExpDurAbs(" + w(g4) + ",240)"});
    EXPECT_EQ(rules.Lines("CArticExpTimeSft"), std::vector<std::string>{"CArticExpTimeSft(" + w(g4) + ",6)"});
    EXPECT_EQ(rules.Lines("CArticExpStresVeloNoteAbs"),
              std::vector<std::string>{"CArticExpStresVeloNoteAbs(" + w(g4) + ",127)"});
    EXPECT_EQ(rules.Lines("CArticExpInitPbRange3"),
              std::vector<std::string>{"CArticExpInitPbRange3(" + w(e4) + ",-115,12)"});
    EXPECT_EQ(rules.Lines("CArticExpPitchCrv2"),
              std::vector<std::string>{"CArticExpPitchCrv2(" + w(f4) + ",30,0,1,0,0,0,1)"});

    qvtest::ExpStagedRun run(model.Wrk(), rules.exp);
    expectCleanRoad(run);
    const auto notes = notesAfter(run);
    ASSERT_EQ(notes.size(), 5u);
    EXPECT_EQ(notes[1], (Played{486, 240, 67, 127}));
    // The range: RPN 0/0 selected at 835, data entry 12 at 840, ahead of E4 at 960.
    std::vector<std::pair<std::int64_t, std::pair<int, int>>> ccs;
    for (qv::Position p = run.Mid().GetHeadPos(); p;)
        if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
            for (CArticWrkEvnt* e : qvtest::Events(t->Get(0)))
                if ((e->GetStatus() & 0xF0) == 0xB0) ccs.push_back({e->GetTime(), {e->GetPost1(), e->GetPost2()}});
    EXPECT_EQ(ccs, (std::vector<std::pair<std::int64_t, std::pair<int, int>>>{
                       {835, {101, 0}}, {835, {100, 0}}, {840, {6, 12}}}));

    // A part that bends already keeps its own bends: no reset and no range, the commits stay.
    CArticErr::Clear();
    LayerRun bent(model.Wrk(), scriptOf(std::vector<ruleLayer::Set>{testPlans()}), 240, 1);
    EXPECT_TRUE(bent.Lines("CArticExpInitPbRange3").empty());
    EXPECT_TRUE(bent.Lines("CArticExpPitchCrv2").empty());
    EXPECT_EQ(bent.Lines("CArticExpDurAbs").size(), 1u);
}
