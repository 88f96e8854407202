// Fixtures of the bass rows on the static engine: a phrase is converted by a bass script whose
// reserve rows are emptied (so the family rows' plans reach the commits unchanged), and the
// expression lines are checked against values computed here from the formulas (120 bpm, G 240,
// ms(x) = trunc(x * 120 * 8 / 1000)).
#include "rules/RuleScriptWriter.h"

#include "expr/CArticExp.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kG = 240;
using qvtest::ms;

// The script's lines with every reserve set reduced to "#prob:0".
qv::StringList familyOnly(const char* name)
{
    std::set<int> reserve;
    for (const RuleSetPlan& s : ruleScriptPlan(name).sets)
        if (s.reserve) reserve.insert(s.no);
    qv::StringList lines;
    bool skipping = false;
    for (const QByteArray& l : ruleScriptText(name).split('\n')) {
        if (l.startsWith("#set:")) {
            skipping = reserve.count(l.mid(5).toInt()) > 0;
            lines.AddTail(l.toStdString());
            if (skipping) lines.AddTail("#prob:0");
            continue;
        }
        if (skipping && l.startsWith('#')) continue;
        lines.AddTail(l.toStdString());
    }
    return lines;
}

struct BassNote {
    std::int64_t t, d;
    int key, velo;
};

// Whole bars ahead of a phrase that follows the join budget's lead-in.
constexpr std::int64_t kLeadInBars = 4 * 1920;

// The expression lines of the script's family rows on the notes (one part, 4/4, 120 bpm), with
// every event written as "n<index>" (the index into notes). With leadIn, the notes follow the
// lead-in a join budget needs (its notes written "l<index>"), kLeadInBars later.
std::vector<std::string> convert(const char* script, const std::vector<BassNote>& notes, bool leadIn = false)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 500000);
    CArticWrkTrk* trk = model.AddTrk(1, 1, 0);
    std::vector<CArticWrkEvnt*> events, lead;
    if (leadIn)
        for (const TriggerNote& n : triggerLeadIn())
            lead.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk), n.at, std::uint8_t(n.key), n.dur, std::uint8_t(n.velo)));
    const std::int64_t shift = leadIn ? kLeadInBars : 0;
    for (const BassNote& n : notes)
        events.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk), shift + n.t, std::uint8_t(n.key), n.d, std::uint8_t(n.velo)));
    CArticExp exp;
    const std::vector<std::string> text = qvtest::RunRules(model.Wrk(), exp, familyOnly(script), kG).text;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << script;
    // Event numbers follow the order the notes were added in.
    std::vector<std::string> out;
    static const std::regex ref(R"(:w(\d+))");
    std::vector<std::uint32_t> numbers, leadNumbers;
    for (CArticWrkEvnt* e : events) numbers.push_back(e->GetEvntNo());
    for (CArticWrkEvnt* e : lead) leadNumbers.push_back(e->GetEvntNo());
    for (const std::string& l : text) {
        std::string s;
        auto it = std::sregex_iterator(l.begin(), l.end(), ref);
        std::size_t last = 0;
        for (; it != std::sregex_iterator(); ++it) {
            const std::uint32_t no = std::uint32_t(std::stoul((*it)[1]));
            const auto at = std::find(numbers.begin(), numbers.end(), no);
            const std::string name = at != numbers.end()
                                         ? "n" + std::to_string(at - numbers.begin())
                                         : "l" + std::to_string(std::find(leadNumbers.begin(), leadNumbers.end(), no) - leadNumbers.begin());
            s += l.substr(last, std::size_t(it->position()) - last) + name;
            last = std::size_t(it->position() + it->length());
        }
        out.push_back(s + l.substr(last));
    }
    return out;
}

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
int countOf(const std::vector<std::string>& lines, const std::string& cls)
{
    // cls alone, or a line's opening text up to its targets.
    const std::string head = cls.find('(') == std::string::npos ? cls + "(" : cls;
    return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; }));
}
std::string n(int v) { return std::to_string(v); }

struct BassRows : qvtest::ScriptEngineTest {};

} // namespace

// A phrase start on the bar line slides in from 500 cents below over ms(90) (ms(120) when longer
// than 2G); off the bar line, shorter than G or after too short a rest it does not.
TEST_F(BassRows, SlideIntoAPhraseStartOnTheBarLine)
{
    struct Case {
        std::int64_t at, dur;
        std::int64_t restBefore;  // from the end of an earlier note
        int len;                  // slide length, 0 for none
    } cases[] = {
        {1920, 400, 960, ms(90)},   // downbeat, G..2G
        {1920, 600, 960, ms(120)},  // longer than 2G
        {1920, kG - 1, 960, 0},     // shorter than G
        {2400, 400, 960, 0},        // on a beat, not the bar line
        {1920, 400, kG - 1, 0},     // the rest before is no phrase break
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + n(int(c.at)) + " dur " + n(int(c.dur)) + " rest " + n(int(c.restBefore)));
        const std::vector<std::string> lines =
            convert("18", {{c.at - c.restBefore - 200, 200, 36, 90}, {c.at, c.dur, 40, 100}, {c.at + c.dur + 40, 200, 40, 90}});
        const std::string slide = "CArticExpPitchSlide2(1{n1},5,0," + n(c.len) + ",-500,0,-3,1)";
        EXPECT_EQ(has(lines, slide), c.len > 0);
        if (c.len == 0) {
            EXPECT_EQ(countOf(lines, "CArticExpPitchSlide2"), 0);
        }
    }
}

// The last note before a rest of 2G slides off over the last ms(250) of the gate it will sound,
// never its first half: an octave on the pick bass, 500 cents on the others; one tick less of
// rest, none.
TEST_F(BassRows, SlideOffBeforeARestOfTwoG)
{
    struct Case {
        const char* script;
        std::int64_t dur, rest;
        int depth;  // 0 for none
        int keptPct = 100;  // the gate a muted voice plans, percent
        int firstKey = 43;
    } cases[] = {
        {"18", 600, 2 * kG, -500},
        {"19", 600, 2 * kG, -1200},
        {"18", 300, 2 * kG, -500},  // ms(250) would reach past half of the note
        {"18", 600, 2 * kG - 1, 0},
        {"18", kG - 1, 2 * kG, 0},
        // A muted pick bass plays the note at 65 %: the slide ends with it, not after it.
        {"8_5_19", 600, 2 * kG, -1200, 65, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " dur " + n(int(c.dur)) + " rest " + n(int(c.rest)));
        // On a beat, after a touching note: no slide in.
        const std::vector<std::string> lines =
            convert(c.script, {{1920, 460, c.firstKey, 90}, {2400, c.dur, 43, 90}, {2400 + c.dur + c.rest, 200, 36, 90}});
        const int gate = int(c.dur) * c.keptPct / 100;
        const int from = std::clamp(gate - ms(250), gate / 2, gate - 2);
        const std::string slide =
            "CArticExpPitchSlide2(1{n1},5," + n(from) + "," + n(gate) + ",0," + n(c.depth) + ",3,1)";
        EXPECT_EQ(has(lines, slide), c.depth != 0);
        // The first note, a phrase start on the bar line, slides in; the second never slides but here.
        EXPECT_EQ(countOf(lines, "CArticExpPitchSlide2(1{n1}"), c.depth != 0 ? 1 : 0);
    }
}

// Two touching Line notes a fourth apart join by a stepped slide (keep the second, ms(80) at most
// a third of the first); the fretless glides instead, in steps of 10 ticks. A wider rest, a step
// the rows do not take or too short a first note leave the pair alone.
TEST_F(BassRows, LegatoSlideOfAFourth)
{
    struct Case {
        const char* script;
        std::int64_t dur;
        int rest, step;
        std::string line;  // empty for none
    } cases[] = {
        {"18", 470, 10, -5, "CArticExpPitchGtrSlide(2{n0,n1},3," + n(-ms(80)) + ",0,3,-3,1)"},
        {"18", 470, kG / 8, -5, "CArticExpPitchGtrSlide(2{n0,n1},3," + n(-ms(80)) + ",0,3,-3,1)"},
        {"20", 470, 10, -5, "CArticExpPitchGtrBend(2{n0,n1},3," + n(-(ms(80) / 10 * 10)) + ",0,3,-3,10)"},
        {"18", 470, kG / 8 + 1, -5, ""},
        {"18", 470, 10, -6, ""},
        {"18", ms(200) - 1, 10, -5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " dur " + n(int(c.dur)) + " rest " + n(c.rest) + " step " + n(c.step));
        const std::int64_t second = 2160 + c.dur + c.rest;
        const std::vector<std::string> lines = convert(c.script, {{2160, c.dur, 45, 90}, {second, 400, 45 + c.step, 90}}, true);
        if (c.line.empty()) {
            EXPECT_EQ(countOf(lines, "CArticExpPitchGtrSlide") + countOf(lines, "CArticExpPitchGtrBend"), 0);
        } else {
            EXPECT_TRUE(has(lines, c.line));
        }
    }
}

// The join budget: a slide of a fourth after `before` notes, of which the first `pairs` + 1 step
// legato (pairs a slide takes), the others repeat one key staccato, then another pair a slide
// would take, onto the eighth after the target. A join waits for the 34th note and the fourth
// pair a join would take and never lands on the bar line or a beat; after a join the budget
// starts over, so the next pair keeps its attack, while a refused pair leaves the budget to it.
TEST_F(BassRows, JoinsKeepToTheBudget)
{
    struct Case {
        const char* what;
        int before, pairs;
        std::int64_t target;  // onset of the slide's target, the first note G + 10 ticks ahead
        bool first, second;   // whether the pair, and the pair after it, slide
    } cases[] = {
        {"33 notes and 3 pairs ahead, onto an off-beat eighth", 33, 3, 8400, true, false},
        {"onto a sixteenth", 33, 3, 8520, true, false},
        {"32 notes ahead", 32, 3, 8400, false, false},  // the next pair lands on a beat
        {"2 pairs ahead", 33, 2, 8400, false, false},
        {"onto a beat", 33, 3, 8640, false, true},
        {"onto the bar line", 33, 3, 9600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BassNote> notes;
        static constexpr int kLegato[] = {45, 47, 50, 52, 55};
        for (int i = 0; i < c.before; ++i)
            notes.push_back(i <= c.pairs ? BassNote{240 * i, 230, kLegato[i], 90} : BassNote{1200 + 120 * i, 60, 45, 80});
        notes.push_back({c.target - 480, 470, 45, 90});
        notes.push_back({c.target, 230, 40, 90});
        notes.push_back({c.target + 240, 230, 43, 90});
        const std::vector<std::string> lines = convert("18", notes);
        const auto slide = [&](int from) {
            return countOf(lines, "CArticExpPitchGtrSlide(2{n" + n(from) + ",n" + n(from + 1) + "},3,");
        };
        EXPECT_EQ(slide(c.before), c.first ? 1 : 0);
        EXPECT_EQ(slide(c.before + 1), c.second ? 1 : 0);
        EXPECT_EQ(countOf(lines, "CArticExpPitchGtrSlide"), int(c.first) + int(c.second));
    }
}

// A join and a tie never take one note: the ties come after the joins, so a note a slide or a
// pitch-bend hammer starts from (and deletes) is not tied to the note before it, while the same
// note with no join after it is. A held note split at the bar line, then a slide of a fourth onto
// the off-beat eighth; a soft restrike on a sixteenth, then a hammer a tone up.
TEST_F(BassRows, TiesLeaveTheNotesAJoinDeletes)
{
    struct Case {
        const char* what;
        std::vector<BassNote> notes;
        const char* join;  // the join from n1 to n2, "" none
        bool tie;          // n1 tied to n0
    } cases[] = {
        {"a slide from the bar line", {{1440, 470, 45, 90}, {1920, 230, 45, 90}, {2160, 400, 50, 90}}, "CArticExpPitchGtrSlide", false},
        {"a tritone from the bar line", {{1440, 470, 45, 90}, {1920, 230, 45, 90}, {2160, 400, 51, 90}}, "", true},
        {"a hammer from a soft restrike", {{1920, 110, 45, 100}, {2040, 110, 45, 60}, {2160, 400, 47, 90}}, "CArticExpArraySlurPb", false},
        {"a leap from a soft restrike", {{1920, 110, 45, 100}, {2040, 110, 45, 60}, {2160, 400, 57, 90}}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = convert("18", c.notes, true);
        if (*c.join != '\0') {
            EXPECT_EQ(countOf(lines, std::string(c.join) + "(2{n1,n2},"), 1);
        }
        EXPECT_EQ(countOf(lines, "CArticExpPitchGtrSlide") + countOf(lines, "CArticExpArraySlurPb"), *c.join != '\0' ? 1 : 0);
        EXPECT_EQ(countOf(lines, "CArticExpArrayTie(2{n0,n1},"), c.tie ? 1 : 0);
        EXPECT_EQ(countOf(lines, "CArticExpArrayTie"), c.tie ? 1 : 0);
    }
}

// Slap: a thumb on the bar line and the pop an octave above a sixteenth later. The thumb is
// accented (+6 for the bar line, +6 as the root) and held to the pop less 10 ticks; the pop gets
// +12 and a gate of at most G/2. The normal electric bass only holds the thumb.
TEST_F(BassRows, SlapThumbAndPop)
{
    const std::vector<BassNote> pair = {{1920, 100, 40, 100}, {2040, 200, 52, 90}};
    const std::vector<std::string> slap = convert("18_1", pair);
    EXPECT_TRUE(has(slap, "CArticExpDurAbs(1{n0}," + n(120 - 10) + ")"));
    EXPECT_TRUE(has(slap, "CArticExpStresVeloNoteAbs(1{n0}," + n(100 + 6 + 6) + ")"));
    EXPECT_TRUE(has(slap, "CArticExpDurAbs(1{n1}," + n(kG / 2) + ")"));
    EXPECT_TRUE(has(slap, "CArticExpStresVeloNoteAbs(1{n1}," + n(90 + 12) + ")"));

    const std::vector<std::string> normal = convert("18", pair);
    EXPECT_TRUE(has(normal, "CArticExpDurAbs(1{n0}," + n(120 - 10) + ")"));
    EXPECT_TRUE(has(normal, "CArticExpStresVeloNoteAbs(1{n0}," + n(100 + 6) + ")"));
    EXPECT_FALSE(has(normal, "CArticExpStresVeloNoteAbs(1{n1}," + n(90 + 12) + ")"));
}

// A quiet short note between louder neighbours becomes a ghost (gate 25, velocity at most 30);
// one velocity step louder, or a neighbour less than 20 louder, it stays as it is.
TEST_F(BassRows, GhostNotesBetweenLouderNeighbours)
{
    struct Case {
        int velo, neighbour;
        int ghostVelo;  // 0 for none
    } cases[] = {{34, 100, 28}, {40, 100, 28}, {45, 100, 30}, {46, 100, 0}, {40, 59, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("velo " + n(c.velo) + " neighbours " + n(c.neighbour));
        const std::vector<std::string> lines =
            convert("18", {{1920, 100, 40, c.neighbour}, {2040, 40, 47, c.velo}, {2160, 100, 43, c.neighbour}});
        EXPECT_EQ(has(lines, "CArticExpDurAbs(1{n1},25)"), c.ghostVelo > 0);
        if (c.ghostVelo > 0) {
            EXPECT_TRUE(has(lines, "CArticExpStresVeloNoteAbs(1{n1}," + n(c.ghostVelo) + ")"));
        }
    }
}

// Legato slides by step: every step of 2, 3, 4, 5 and 7 semitones up and down joins the touching
// pair (the fretless glides); the tritone, a semitone and a ninth do not.
TEST_F(BassRows, LegatoSlidesByStep)
{
    struct Case {
        const char* script;
        int step;
        bool joined;
    } cases[] = {
        {"18", 2, true},  {"18", -2, true}, {"18", 3, true},  {"18", -3, true}, {"18", 4, true},
        {"18", -4, true}, {"18", 5, true},  {"18", -5, true}, {"18", 7, true},  {"18", -7, true},
        {"20", 7, true},  {"20", -2, true}, {"18", 6, false}, {"18", -6, false}, {"18", 1, false},
        {"18", 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " step " + n(c.step));
        const std::vector<std::string> lines = convert(c.script, {{2160, 470, 45, 90}, {2640, 400, 45 + c.step, 90}}, true);
        const bool fretless = std::string(c.script) == "20";
        const std::string slide = fretless
                                      ? "CArticExpPitchGtrBend(2{n0,n1},3," + n(-(ms(80) / 10 * 10)) + ",0,3,-3,10)"
                                      : "CArticExpPitchGtrSlide(2{n0,n1},3," + n(-ms(80)) + ",0,3,-3,1)";
        EXPECT_EQ(has(lines, slide), c.joined);
        EXPECT_EQ(countOf(lines, "CArticExpPitchGtrSlide") + countOf(lines, "CArticExpPitchGtrBend"), c.joined ? 1 : 0);
    }
}

// Slap thumbs: a note up to key 40 on the bar line, a beat or an off-beat eighth is accented +6,
// +4, +2 (the bar line's root +6 more); on a sixteenth, or a key higher, it is no thumb. The normal
// electric bass only accents the root.
TEST_F(BassRows, SlapThumbsByBeatClass)
{
    struct Case {
        const char* script;
        std::int64_t at;
        int key;
        int velo;  // expected, 0 for no accent line
    } cases[] = {
        {"18_1", 1920, 40, 100 + 6 + 6}, {"18_1", 2400, 40, 100 + 4}, {"18_1", 2160, 40, 100 + 2},
        {"18_1", 2160, 33, 100 + 2},     {"18_1", 2040, 40, 0},       {"18_1", 2160, 41, 0},
        {"18", 1920, 40, 100 + 6},       {"18", 2400, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + n(int(c.at)) + " key " + n(c.key));
        const std::vector<std::string> lines =
            convert(c.script, {{c.at - 960, 200, 45, 90}, {c.at, 100, c.key, 100}, {c.at + 480, 200, 45, 90}});
        if (c.velo > 0) {
            EXPECT_TRUE(has(lines, "CArticExpStresVeloNoteAbs(1{n1}," + n(c.velo) + ")"));
        } else {
            EXPECT_EQ(countOf(lines, "CArticExpStresVeloNoteAbs(1{n1},"), 0);
        }
    }
}

// Slap pops: a note at least 10 semitones above a thumb (key up to 40), or from key 48 on a
// sixteenth, gets +12 and a gate of at most G/2; a leap of 9, a higher note before, or a high
// note off the sixteenths does not pop.
TEST_F(BassRows, SlapPopsAfterAThumbOrHighOnASixteenth)
{
    struct Case {
        int preKey;
        std::int64_t at;  // of the pop, after the note before at 1920
        int key;
        bool pop;
    } cases[] = {
        {40, 2040, 52, true},  // after a thumb, a sixteenth later
        {40, 2160, 50, true},  // after a thumb, on an off-beat eighth
        {40, 2160, 49, false}, // a leap of 9
        {41, 2160, 53, false}, // no thumb before
        {44, 2040, 50, true},  // high on a sixteenth
        {44, 2040, 47, false}, // not high enough
        {44, 2160, 50, false}, // high, off the sixteenths
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pre " + n(c.preKey) + " at " + n(int(c.at)) + " key " + n(c.key));
        const std::vector<std::string> lines = convert("18_1", {{1920, 100, c.preKey, 100}, {c.at, 200, c.key, 90}});
        EXPECT_EQ(has(lines, "CArticExpStresVeloNoteAbs(1{n1}," + n(90 + 12) + ")"), c.pop);
        EXPECT_EQ(has(lines, "CArticExpDurAbs(1{n1}," + n(kG / 2) + ")"), c.pop);
    }
    const std::vector<std::string> normal = convert("18", {{1920, 100, 40, 100}, {2040, 200, 52, 90}});
    EXPECT_EQ(countOf(normal, "CArticExpStresVeloNoteAbs(1{n1},"), 0);
}

// Octave pops: a note followed by its octave within G is held to it less 10 ticks, on the bar
// line, a beat or an off-beat eighth; a sixteenth, a major seventh or an onset past G are left.
TEST_F(BassRows, OctaveThumbHeldToItsPop)
{
    struct Case {
        std::int64_t at;
        int onset, step;
        bool held;
    } cases[] = {
        {1920, 120, 12, true},  {2400, 240, 12, true},  {2160, 120, 12, true},
        {2040, 120, 12, false}, {1920, 120, 11, false}, {1920, kG + 120, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + n(int(c.at)) + " onset " + n(c.onset) + " step " + n(c.step));
        const std::vector<std::string> lines =
            convert("18", {{c.at, 100, 40, 100}, {c.at + c.onset, 80, 40 + c.step, 100}});
        EXPECT_EQ(has(lines, "CArticExpDurAbs(1{n0}," + n(c.onset - 10) + ")"), c.held);
    }
}

// Sustain: a note touching the next (a gap up to G/4) is held to its onset less ms(15), on the
// acoustic bass less ms(30) and only from G up; a wider gap, or a hold that would shorten the
// note, leaves it alone.
TEST_F(BassRows, SustainToTheNextOnsetByLengthBand)
{
    struct Case {
        const char* script;
        std::int64_t dur;
        int gap;
        int gate;  // 0 for none
    } cases[] = {
        {"18", 100, 20, 120 - ms(15)},      // up to G
        {"18", 460, 20, 480 - ms(15)},      // to 2G
        {"18", 960, 40, 1000 - ms(15)},     // longer
        {"18", 460, kG / 4, 460 + kG / 4 - ms(15)},
        {"18", 460, kG / 4 + 1, 0},
        {"17", 460, 40, 500 - ms(30)},
        {"17", 460, 20, 0},  // the onset less ms(30) would shorten it
        {"17", 960, 40, 1000 - ms(30)},
        {"17", 100, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " dur " + n(int(c.dur)) + " gap " + n(c.gap));
        // A ninth up: no join, no octave pop.
        const std::vector<std::string> lines =
            convert(c.script, {{2400, c.dur, 40, 90}, {2400 + c.dur + c.gap, 100, 54, 90}});
        if (c.gate > 0) {
            EXPECT_TRUE(has(lines, "CArticExpDurAbs(1{n0}," + n(c.gate) + ")"));
        } else {
            EXPECT_EQ(countOf(lines, "CArticExpDurAbs(1{n0},"), 0);
        }
    }
}

// Muted voices: a run of repeated notes of one length keeps 55 % of each gate, any other note
// 65 %, short, a beat or held (a ninth up: no join); the open voice of the same kind keeps its
// gates.
TEST_F(BassRows, MutedGatesByLengthBandAndRun)
{
    struct Case {
        const char* script;
        std::vector<BassNote> notes;
        int gate;  // of n0, 0 for none
    } cases[] = {
        {"8_5_19", {{2400, 100, 40, 90}, {2520, 100, 40, 90}, {2640, 100, 40, 90}, {2760, 100, 40, 90}}, 100 * 55 / 100},
        {"8_5_19", {{2400, 100, 40, 90}, {2880, 100, 49, 90}}, 100 * 65 / 100},
        {"8_5_19", {{2400, 460, 40, 90}, {2880, 100, 49, 90}}, 460 * 65 / 100},
        {"8_5_19", {{2400, 900, 40, 90}, {3360, 100, 49, 90}}, 900 * 65 / 100},
        {"8_3_19", {{2400, 100, 40, 90}, {2880, 100, 49, 90}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " dur " + n(int(c.notes[0].d)) + " notes " + n(int(c.notes.size())));
        const std::vector<std::string> lines = convert(c.script, c.notes);
        if (c.gate > 0) {
            EXPECT_TRUE(has(lines, "CArticExpDurAbs(1{n0}," + n(c.gate) + ")"));
        } else {
            EXPECT_EQ(countOf(lines, "CArticExpDurAbs(1{n0},"), 0);
        }
    }
}

// Root accents: a root on the bar line gains 6 up to the open E string and 4 above it; off the
// bar line, or leading into the next note by a semitone (no chord known), it gains nothing.
TEST_F(BassRows, RootAccentsOnTheBarLineByRegister)
{
    struct Case {
        std::int64_t at;
        int key, step;
        int velo;  // 0 for none
    } cases[] = {
        {1920, 36, 5, 96}, {1920, 40, 5, 96}, {1920, 41, 5, 94}, {1920, 43, -5, 94},
        {2400, 43, 5, 0},  {1920, 43, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + n(int(c.at)) + " key " + n(c.key) + " step " + n(c.step));
        const std::vector<std::string> lines =
            convert("18", {{c.at, 200, c.key, 90}, {c.at + 480, 200, c.key + c.step, 90}});
        if (c.velo > 0) {
            EXPECT_TRUE(has(lines, "CArticExpStresVeloNoteAbs(1{n0}," + n(c.velo) + ")"));
        } else {
            EXPECT_EQ(countOf(lines, "CArticExpStresVeloNoteAbs(1{n0},"), 0);
        }
    }
}

// Ghost notes by beat class: the walking bass ghosts only a soft note on an off-beat eighth; the
// electric bass also ghosts soft and middling sixteenths, never a note on a beat.
TEST_F(BassRows, GhostNotesByBeatClass)
{
    struct Case {
        const char* script;
        std::int64_t at;
        int velo;
        int ghostVelo;  // 0 for none
    } cases[] = {
        {"18", 2040, 34, 28}, {"18", 2040, 44, 30}, {"18", 2160, 34, 28}, {"18", 2160, 40, 0},
        {"18", 2400, 34, 0},  {"17", 2160, 34, 28}, {"17", 2040, 34, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + n(int(c.at)) + " velo " + n(c.velo));
        const std::vector<std::string> lines =
            convert(c.script, {{c.at - 120, 100, 40, 100}, {c.at, 40, 47, c.velo}, {c.at + 120, 100, 43, 100}});
        EXPECT_EQ(has(lines, "CArticExpDurAbs(1{n1},25)"), c.ghostVelo > 0);
        if (c.ghostVelo > 0) {
            EXPECT_TRUE(has(lines, "CArticExpStresVeloNoteAbs(1{n1}," + n(c.ghostVelo) + ")"));
        }
    }
}
