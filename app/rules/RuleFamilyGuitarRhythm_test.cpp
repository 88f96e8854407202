// Fixtures of the guitar rhythm rows on the static engine: the strum rows and the downstroke
// contour of a script's template, between the analysis layer and the commits, on hand-built
// chords; expected values from the strum's formulas.
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

#include "expr/CArticExp.h"
#include "testing/ExpStagedRun.h"
#include "testing/RuleRun.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using qvtest::FirstError;

// The script's rhythm groups whose titles begin with one of prefixes, between the analysis layer
// and the commits; helpers written in place. A vibrato claim on the notes of curvedKey, if any,
// runs ahead of them as an earlier pitch row would.
qv::StringList strumScript(const ScriptInfo& info, std::initializer_list<const char*> prefixes, int curvedKey = -1)
{
    ScriptTemplate t{familyHelpers(true), {}};
    t.include(guitarRhythmRows(info));
    qv::StringList lines;
    for (const char* l : {"#init:", "#procNest:1", ";##PbProc:0", "", ""}) lines.AddTail(l);
    int no = 0;
    auto addLayer = [&](const std::vector<ruleLayer::Set>& sets) {
        for (const ruleLayer::Set& s : sets) {
            lines.AddTail("#set:" + std::to_string(++no));
            for (const QByteArray& l : s.lines) lines.AddTail(l.toStdString());
            lines.AddTail("");
        }
    };
    addLayer(ruleLayer::analysisSets());
    if (curvedKey >= 0) {
        QList<QByteArray> body;
        UnitWriter w(body, t.subs);
        requireKeys(w, curvedKey, curvedKey);
        claim(w, "_thisEvnt", ruleLayer::kVibrato);
        w.prob("1");
        lines.AddTail("#set:" + std::to_string(++no));
        lines.AddTail("#name:Curved");
        lines.AddTail("#dir:0");
        for (const QByteArray& l : body) lines.AddTail(l.toStdString());
        lines.AddTail("");
    }
    for (const SetGroup& g : t.groups) {
        if (std::none_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return g.title.startsWith(p); }))
            continue;
        for (const SetRow& r : g.rows) {
            QList<QByteArray> body;
            UnitWriter w(body, t.subs);
            g.skeleton(w, info, r);
            lines.AddTail("#set:" + std::to_string(++no));
            lines.AddTail("#name:" + r.name.toStdString());
            lines.AddTail("#dir:0");
            for (const QByteArray& l : body) lines.AddTail(l.toStdString());
            lines.AddTail("");
        }
    }
    addLayer(ruleLayer::commitSets(12));
    return lines;
}

ScriptInfo guitarInfo(const char* name, int voiceType, const char* displayName)
{
    ScriptInfo info;
    info.name = name;
    info.family = RuleFamily::Plucked;
    info.variant = "plain";
    info.displayName = displayName;
    info.voiceType = voiceType;
    info.subCount = 6;
    info.setCount = 98;
    return info;
}

struct RhythmPlayed {
    std::int64_t t, d;
    int key, velo;
    bool operator==(const RhythmPlayed&) const = default;
};

void PrintTo(const RhythmPlayed& p, std::ostream* os) { *os << "{" << p.t << ", " << p.d << ", " << p.key << ", " << p.velo << "}"; }

struct Converted {
    std::vector<RhythmPlayed> notes;
    std::vector<std::string> lines;
};

// The rule loop and the staged road over the notes, at 120 bpm in 4/4, grouping time 240.
Converted convert(const qv::StringList& script, const std::vector<RhythmPlayed>& notes)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 500000);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
    for (const RhythmPlayed& n : notes) model.Note(blk, n.t, std::uint8_t(n.key), n.d, std::uint8_t(n.velo));
    Converted out;
    CArticExp exp;
    out.lines = qvtest::RunRules(model.Wrk(), exp, script, 240).text;
    if (out.lines.empty()) {  // nothing for the stages to do
        out.notes = notes;
        std::sort(out.notes.begin(), out.notes.end(), [](const RhythmPlayed& a, const RhythmPlayed& b) { return a.key != b.key ? a.key < b.key : a.t < b.t; });
        return out;
    }
    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
    for (qv::Position p = run.Mid().GetHeadPos(); p;)
        if (CArticWrkTrk* t = run.Mid().GetNext(p); t && t->GetTrkNo() != 0)
            for (int b = 0; b < t->GetCount(); ++b)
                for (CArticWrkEvnt* e : qvtest::Events(t->Get(b)))
                    if ((e->GetStatus() & 0xF0) == 0x90)
                        out.notes.push_back({e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2()});
    std::sort(out.notes.begin(), out.notes.end(), [](const RhythmPlayed& a, const RhythmPlayed& b) { return a.key != b.key ? a.key < b.key : a.t < b.t; });
    return out;
}

std::size_t count(const std::vector<std::string>& lines, const std::string& cls)
{
    return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(cls + "(", 0) == 0; }));
}

struct GuitarRhythm : qvtest::ErrStoreTest {};

int msTicks(int ms, int bpm) { return qvtest::ms(ms, bpm); }

} // namespace

// The worked strum: an E-major chord of six notes at 0 as a downstroke with a pick (spread
// ms(10)), each string k from the bass k spreads late with its end kept and velocity +6 - 3k; the
// same chord at 240 as an upstroke, 0.7 of the spread from the top string, the lowest three 20
// softer. A dyad is no strum. One time and one gate line per moved note, nothing else.
TEST_F(GuitarRhythm, TheWorkedStrumDownAndUp)
{
    const int keys[6] = {40, 47, 52, 56, 59, 64};  // E2 B2 E3 G#3 B3 E4
    const int velo = 90, downGate = 200, upGate = 480;
    std::vector<RhythmPlayed> source;
    for (int key : keys) source.push_back({0, downGate, key, velo});
    for (int key : keys) source.push_back({240, upGate, key, velo});
    source.push_back({1920, 480, 60, velo});
    source.push_back({1920, 480, 64, velo});

    const int spread = msTicks(10, 120);  // 9
    const int upSpread = spread * 7 / 10;  // 6
    ASSERT_EQ(spread, 9);
    ASSERT_EQ(upSpread, 6);
    std::vector<RhythmPlayed> expected;
    for (int k = 0; k < 6; ++k) expected.push_back({k * spread, downGate - k * spread, keys[k], velo + 6 - 3 * k});
    for (int k = 0; k < 6; ++k) {
        const int key = keys[5 - k];  // from the top string
        expected.push_back({240 + k * upSpread, upGate - k * upSpread, key, k >= 3 ? velo - 20 : velo});
    }
    expected.push_back({1920, 480, 60, velo});
    expected.push_back({1920, 480, 64, velo});
    std::sort(expected.begin(), expected.end(), [](const RhythmPlayed& a, const RhythmPlayed& b) { return a.key != b.key ? a.key < b.key : a.t < b.t; });

    const Converted c = convert(strumScript(guitarInfo("02", 1, "SteelGuitar"), {"strums", "downstroke"}), source);
    EXPECT_EQ(c.notes, expected);
    EXPECT_EQ(count(c.lines, "CArticExpTimeSft"), 10u);   // all but the first string of each stroke
    EXPECT_EQ(count(c.lines, "CArticExpDurAbs"), 10u);
    EXPECT_EQ(count(c.lines, "CArticExpDurRel2"), 0u);
    EXPECT_EQ(count(c.lines, "CArticExpStresVeloNoteAbs"), 12u);  // the downstroke contour and the upstroke
}

// The spread follows the voice: nylon thumb ms(25), ukulele thumb ms(30), jazz comping ms(8) on
// a triad (the electric scripts strum three-note chords); every stroke keeps its ends.
TEST_F(GuitarRhythm, SpreadsPerGuitarKind)
{
    const struct {
        const char* script;
        int type;
        const char* display;
        int ms;
        std::vector<int> keys;
    } cases[] = {
        {"01", 0, "NylonGuitar(Hot)", 25, {40, 45, 50, 55}},
        {"8_0_14", 8, "UkleleThumbDown ", 30, {55, 60, 64, 69}},
        {"8_11_2", 1, "SteelAcousticFinger", 18, {43, 47, 50, 55, 59}},
        {"07", 6, "JazzGuitar", 8, {48, 52, 55}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        CArticErr::Clear();
        std::vector<RhythmPlayed> source;
        for (int key : c.keys) source.push_back({480, 400, key, 80});
        const int n = int(c.keys.size()), spread = msTicks(c.ms, 120);
        std::vector<RhythmPlayed> expected;
        for (int k = 0; k < n; ++k) expected.push_back({480 + k * spread, 400 - k * spread, c.keys[std::size_t(k)], 80 + 6 - 3 * k});
        const Converted got = convert(strumScript(guitarInfo(c.script, c.type, c.display), {"strums", "downstroke"}), source);
        EXPECT_EQ(got.notes, expected);
    }
}

// The planning rows of one group at a time, each on a small line it must shape and notes it
// must leave alone (4/4 at 120 bpm, grouping time 240).
TEST_F(GuitarRhythm, PlanningRowsShapeTheirNotesOnly)
{
    const int kept85 = 100 * 85 / 100, kept90 = 300 * 90 / 100, kept94 = 600 * 94 / 100, muted = 150 * 7 / 10;
    const struct {
        const char* what;
        const char* script;
        int type;
        const char* display;
        const char* group;
        std::vector<RhythmPlayed> source, expected;
    } cases[] = {
        {"palm mute: a low run of six, the first three have four ahead; on-beat -8, off-beat -12", "05", 4,
         "OverdriveGuitar", "palm",
         {{0, 150, 40, 100}, {240, 150, 40, 100}, {480, 150, 40, 100}, {720, 150, 40, 100}, {960, 150, 40, 100}, {1200, 150, 40, 100}},
         {{0, muted, 40, 92}, {240, muted, 40, 88}, {480, muted, 40, 92}, {720, 150, 40, 100}, {960, 150, 40, 100}, {1200, 150, 40, 100}}},
        {"palm mute: the same run above key 52 rings", "05", 4, "OverdriveGuitar", "palm",
         {{0, 150, 53, 100}, {240, 150, 53, 100}, {480, 150, 53, 100}, {720, 150, 53, 100}, {960, 150, 53, 100}},
         {{0, 150, 53, 100}, {240, 150, 53, 100}, {480, 150, 53, 100}, {720, 150, 53, 100}, {960, 150, 53, 100}}},
        {"hot attack: a chord on the bar line +8, on a beat unchanged", "01", 0, "NylonGuitar(Hot)", "hot",
         {{0, 400, 40, 90}, {0, 400, 45, 90}, {0, 400, 50, 90}, {0, 400, 55, 90}, {480, 400, 43, 90}, {480, 400, 47, 90}, {480, 400, 50, 90}, {480, 400, 55, 90}},
         {{0, 400, 40, 98}, {0, 400, 45, 98}, {0, 400, 50, 98}, {0, 400, 55, 98}, {480, 400, 43, 90}, {480, 400, 47, 90}, {480, 400, 50, 90}, {480, 400, 55, 90}}},
        {"accents: bar line +4, beat +2, off-beat -1, sixteenth -2; the phrase end on a beat -4 + 2", "02", 1, "SteelGuitar", "accents",
         {{0, 400, 60, 80}, {480, 200, 62, 80}, {720, 100, 64, 80}, {840, 100, 65, 80}, {960, 240, 67, 80}},
         {{0, 400, 60, 84}, {480, 200, 62, 82}, {720, 100, 64, 79}, {840, 100, 65, 78}, {960, 240, 67, 78}}},
        {"picado: sixteenths alternate index +3 and middle -2; the last note has no run ahead", "01_2", 0, "FlamencoGuitar", "picado",
         {{0, 110, 60, 80}, {120, 110, 62, 80}, {240, 110, 64, 80}, {360, 110, 65, 80}, {480, 240, 67, 80}},
         {{0, 110, 60, 83}, {120, 110, 62, 78}, {240, 110, 64, 83}, {360, 110, 65, 78}, {480, 240, 67, 80}}},
        {"rest stroke: a long note on a beat +5, a short one and one off the beat unchanged", "01_3", 0, "SpanishMedium", "rest",
         {{0, 200, 60, 80}, {480, 480, 62, 80}, {1080, 480, 64, 80}},
         {{0, 200, 60, 80}, {480, 480, 62, 85}, {1080, 480, 64, 80}}},
        {"dead notes: short soft singles and soft dyads up to G/3 muted to 30 ticks and softer; a louder single and a longer dyad ring",
         "02", 1, "SteelGuitar", "dead",
         {{0, 40, 50, 15}, {240, 40, 50, 35}, {480, 40, 50, 41}, {720, 70, 45, 45}, {720, 70, 52, 45}, {960, 81, 45, 45}, {960, 81, 52, 45}},
         {{0, 30, 50, 10}, {240, 30, 50, 21}, {480, 40, 50, 41}, {720, 30, 45, 27}, {720, 30, 52, 27}, {960, 81, 45, 45}, {960, 81, 52, 45}}},
        {"let ring: a rising arpeggio rings to its last note's end; a minor third and a late note do not", "02", 1, "SteelGuitar", "let ring",
         {{0, 200, 40, 80}, {240, 200, 47, 80}, {480, 200, 52, 80}, {720, 200, 56, 80}, {960, 200, 54, 80}, {1440, 200, 60, 80}, {1680, 200, 63, 80}},
         {{0, 920, 40, 80}, {240, 680, 47, 80}, {480, 440, 52, 80}, {720, 200, 56, 80}, {960, 200, 54, 80}, {1440, 200, 60, 80}, {1680, 200, 63, 80}}},
        {"let ring: a note whose string is struck again before the figure ends does not ring over it", "02", 1, "SteelGuitar", "let ring",
         {{0, 200, 40, 80}, {240, 200, 47, 80}, {480, 200, 52, 80}, {720, 200, 56, 80}, {800, 100, 47, 80}},
         {{0, 920, 40, 80}, {240, 200, 47, 80}, {480, 440, 52, 80}, {720, 200, 56, 80}, {800, 100, 47, 80}}},
        {"alzapua: a bass note a triad follows within G/2, +6 on the beat, +3 off it; before a dyad or a late triad unchanged", "01_2", 0,
         "FlamencoGuitar", "alzapua",
         {{0, 110, 40, 80}, {120, 200, 52, 80}, {120, 200, 56, 80}, {120, 200, 59, 80}, {720, 110, 40, 80}, {840, 60, 52, 80}, {840, 60, 56, 80}, {840, 60, 59, 80},
          {1440, 110, 40, 80}, {1560, 200, 52, 80}, {1560, 200, 56, 80}, {1920, 110, 40, 80}, {2160, 200, 52, 80}, {2160, 200, 56, 80}, {2160, 200, 59, 80}},
         {{0, 110, 40, 86}, {120, 200, 52, 80}, {120, 200, 56, 80}, {120, 200, 59, 80}, {720, 110, 40, 83}, {840, 60, 52, 80}, {840, 60, 56, 80}, {840, 60, 59, 80},
          {1440, 110, 40, 80}, {1560, 200, 52, 80}, {1560, 200, 56, 80}, {1920, 110, 40, 80}, {2160, 200, 52, 80}, {2160, 200, 56, 80}, {2160, 200, 59, 80}}},
        {"p-a-m-i: four strokes of a key in a beat +6, -2, -4, -3; three strokes unchanged", "01_3", 0, "SpanishMedium", "p-a-m-i",
         {{0, 100, 71, 80}, {120, 100, 71, 80}, {240, 100, 71, 80}, {360, 100, 71, 80}, {480, 100, 71, 80}, {600, 100, 71, 80}, {720, 100, 71, 80}},
         {{0, 100, 71, 86}, {120, 100, 71, 78}, {240, 100, 71, 76}, {360, 100, 71, 77}, {480, 100, 71, 80}, {600, 100, 71, 80}, {720, 100, 71, 80}}},
        {"lengths: a short rest closed, notes before longer rests opened, the shorter the more", "02", 1, "SteelGuitar", "legato",
         {{0, 200, 60, 80}, {240, 100, 62, 80}, {480, 300, 64, 80}, {960, 600, 65, 80}},
         {{0, 240, 60, 80}, {240, kept85, 62, 80}, {480, kept90, 64, 80}, {960, kept94, 65, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        ScriptInfo info = guitarInfo(c.script, c.type, c.display);
        if (std::string(c.display).find("(Hot)") != std::string::npos) {
            info.variant = "hot";
            info.accentPct = 130;
        }
        std::vector<RhythmPlayed> expected = c.expected;
        std::sort(expected.begin(), expected.end(), [](const RhythmPlayed& a, const RhythmPlayed& b) { return a.key != b.key ? a.key < b.key : a.t < b.t; });
        EXPECT_EQ(convert(strumScript(info, {c.group}), c.source).notes, expected);
    }
}

// The bend wheel bends every sounding note: a figure does not ring over a later note of it that
// an earlier row curves, while a note that curves itself may still ring over the rest.
TEST_F(GuitarRhythm, LetRingLeavesFiguresOverCurvedNotes)
{
    const std::vector<RhythmPlayed> source = {{0, 200, 40, 80}, {240, 200, 47, 80}, {480, 200, 52, 80}, {720, 200, 56, 80}, {960, 200, 54, 80}};
    const struct {
        const char* what;
        int curvedKey;
        std::vector<std::int64_t> gates;
    } cases[] = {
        {"nothing curved: every note before the last rings to its end", -1, {920, 680, 440, 200, 200}},
        {"the last note curved: nothing rings", 56, {200, 200, 200, 200, 200}},
        {"the second note curved: the first does not ring, the second and third do", 47, {200, 680, 440, 200, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        const Converted got = convert(strumScript(guitarInfo("03", 2, "12StringGuitar"), {"let ring"}, c.curvedKey), source);
        ASSERT_EQ(got.notes.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            const auto it = std::find_if(got.notes.begin(), got.notes.end(), [&](const RhythmPlayed& p) { return p.key == source[i].key; });
            ASSERT_NE(it, got.notes.end()) << source[i].key;
            EXPECT_EQ(it->t, source[i].t) << source[i].key;
            EXPECT_EQ(it->d, c.gates[i]) << source[i].key;
        }
    }
}

// The mandolin's long single notes become the tremolo phrase's strokes on their key, one per
// ms(70), from the written onset over the written length, the first at the note's velocity; a
// note shorter than 2G and a note tied to the next of its key stay as written, and strokes are
// the only notes added.
TEST_F(GuitarRhythm, MandolinTremoloKeepsTheWrittenOnset)
{
    const std::vector<RhythmPlayed> source = {
        {960, 600, 57, 90},    // 2G to 4G
        {1920, 1000, 50, 84},  // 4G and longer
        {3200, 470, 62, 80},   // shorter than 2G
        {4000, 600, 55, 80},   // tied to the next 55
        {4600, 480, 55, 78},
    };
    const Converted c = convert(strumScript(guitarInfo("8_4_13", 7, "Mandolin"), {""}), source);
    EXPECT_EQ(count(c.lines, "CArticExpFileSmfNoteTrml1"), 2u);
    const int stroke = msTicks(70, 120);
    for (const RhythmPlayed& n : {source[0], source[1]}) {
        SCOPED_TRACE(n.key);
        std::vector<RhythmPlayed> strokes;
        for (const RhythmPlayed& p : c.notes)
            if (p.key == n.key) strokes.push_back(p);
        ASSERT_EQ(strokes.size(), std::size_t(n.d / stroke));
        EXPECT_EQ(strokes.front().t, n.t);
        EXPECT_EQ(strokes.front().velo, n.velo);
        // The strokes share the length evenly; each after the first moves by at most 4 ticks.
        const double step = double(n.d) / double(strokes.size());
        for (std::size_t i = 0; i < strokes.size(); ++i) {
            EXPECT_NEAR(double(strokes[i].t), double(n.t) + double(i) * step, 5.0) << i;
            EXPECT_LE(strokes[i].t + strokes[i].d, n.t + n.d + 8) << i;
        }
    }
    for (const RhythmPlayed& n : {source[2], source[3], source[4]})
        EXPECT_EQ(std::count_if(c.notes.begin(), c.notes.end(), [&](const RhythmPlayed& p) { return p.key == n.key && p.t == n.t; }), 1)
            << n.key << " at " << n.t;
    EXPECT_EQ(std::count_if(c.notes.begin(), c.notes.end(), [](const RhythmPlayed& p) { return p.key == 62 || p.key == 55; }), 3);
}

// A loud chord of at least G on a beat is fanned into five strokes over min(Dur, ms(250)), the
// lower half of its keys ahead of the upper half in each stroke; a softer chord, one off the
// beat, one shorter than G and a dyad are strummed or left as they are.
TEST_F(GuitarRhythm, RasgueadoFansLoudChordsIntoFiveStrokes)
{
    const struct {
        const char* what;
        std::vector<int> keys;
        int t, d, velo;
        bool fanned;
    } cases[] = {
        {"six loud notes on the bar line", {40, 47, 52, 56, 59, 64}, 0, 480, 110, true},
        {"three loud notes on a beat", {52, 56, 59}, 480, 300, 100, true},
        {"one velocity step too soft", {40, 47, 52, 56}, 0, 480, 99, false},
        {"off the beat", {45, 52, 57, 61}, 240, 480, 110, false},
        {"one tick shorter than G", {47, 51, 57, 59, 63}, 0, 239, 110, false},
        {"a dyad", {45, 52}, 0, 480, 110, false},
    };
    const int window = msTicks(250, 120);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CArticErr::Clear();
        std::vector<RhythmPlayed> source;
        for (int key : c.keys) source.push_back({c.t, c.d, key, c.velo});
        const Converted got = convert(strumScript(guitarInfo("01_2", 0, "FlamencoGuitar"), {"rasgueado", "strums"}), source);
        EXPECT_EQ(count(got.lines, "CArticExpFileSmfNoteTrml2"), c.fanned ? 1u : 0u);
        if (!c.fanned) {
            EXPECT_EQ(got.notes.size(), c.keys.size());
            continue;
        }
        const std::int64_t length = std::min(c.d, window);
        const std::size_t half = c.keys.size() / 2;
        std::vector<std::vector<std::int64_t>> onsets(c.keys.size());
        for (const RhythmPlayed& p : got.notes) {
            const auto it = std::find(c.keys.begin(), c.keys.end(), p.key);
            ASSERT_NE(it, c.keys.end()) << p.key;
            EXPECT_GE(p.t, c.t);
            EXPECT_LE(p.t + p.d, c.t + length + 3);
            onsets[std::size_t(it - c.keys.begin())].push_back(p.t);
        }
        for (std::size_t k = 0; k < c.keys.size(); ++k) ASSERT_EQ(onsets[k].size(), 5u) << c.keys[k];
        EXPECT_EQ(onsets[0][0], c.t);  // the first stroke starts on the chord
        for (int s = 0; s < 5; ++s) {
            std::int64_t lowLast = 0, highFirst = c.t + length;
            for (std::size_t k = 0; k < c.keys.size(); ++k) {
                if (k < half) lowLast = std::max(lowLast, onsets[k][std::size_t(s)]);
                else highFirst = std::min(highFirst, onsets[k][std::size_t(s)]);
            }
            EXPECT_LT(lowLast, highFirst) << "stroke " << s;
            if (s > 0) {
                EXPECT_GT(onsets[0][std::size_t(s)], onsets[0][std::size_t(s - 1)]) << "stroke " << s;
            }
        }
    }
}
