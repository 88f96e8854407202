// Fixtures of the drum-kit rows, on the static engine: the built-in kit scripts run over small
// hand-built parts, and the notes of the intermediate model after the stages are checked against
// values computed here from the rows' formulas (kitMs(x) = x * bpm * 8 / 1000 ticks).
#include "rules/RuleFamilies.h"
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "expr/CArticExp.h"
#include "testing/ExpStagedRun.h"
#include "testing/ScriptEngineTest.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticCash.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kKitBpm = 120;
int kitMs(int x) { return qvtest::ms(x, kKitBpm); }

struct Hit {
    std::int64_t time;
    int key;
    int velo;
    std::int64_t gate = 60;
    bool operator<(const Hit& o) const { return std::tie(time, key, velo, gate) < std::tie(o.time, o.key, o.velo, o.gate); }
};

using qvtest::FirstError;

// The notes of the intermediate model after the kit script ran over hits (4/4, 120 bpm, a
// grouping time of 240).
std::multiset<Hit> Convert(const char* script, const std::vector<Hit>& hits)
{
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, 60000000 / kKitBpm);
    CArticWrkTrk* trk = model.AddTrk(1, 1, 9);
    for (const Hit& h : hits)
        model.Note(qvtest::WrkModelBuilder::Blk(trk), h.time, std::uint8_t(h.key), h.gate, std::uint8_t(h.velo));
    const RuleFileList files;
    const RuleFile* file = files.Find(script);
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    qv::StringList lines;
    for (const QByteArray& line : file->GetLines()) lines.AddTail(line.toStdString());
    CArticExp exp;
    qvtest::RunRules(model.Wrk(), exp, lines, 240);
    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(qvtest::ExpStagedRun::Step(step)), 0) << "step " << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0) << FirstError();
    std::multiset<Hit> out;
    for (qv::Position p = run.Mid().GetHeadPos(); p;) {
        CArticWrkTrk* t = run.Mid().GetNext(p);
        if (!t || t->GetTrkNo() == 0) continue;
        for (int b = 0; b < t->GetCount(); ++b)
            for (CArticWrkEvnt* e : qvtest::Events(t->Get(b)))
                if ((e->GetStatus() & 0xF0) == 0x90)
                    out.insert({e->GetTime(), e->GetPost1(), e->GetPost2(), e->GetGateTime()});
    }
    return out;
}

// The converted notes of key that start at none of the source's onsets of that key.
std::vector<Hit> Added(const std::multiset<Hit>& after, const std::vector<Hit>& before, int key)
{
    std::set<std::int64_t> onsets;
    for (const Hit& h : before)
        if (h.key == key) onsets.insert(h.time);
    std::vector<Hit> out;
    for (const Hit& h : after)
        if (h.key == key && !onsets.count(h.time)) out.push_back(h);
    return out;
}

// hits followed by three groove bars (kick on one and three, a backbeat too soft to be an
// accent), so that a bar of snare and tom hits stands out as a fill against the part's usual bars.
std::vector<Hit> WithGrooveBars(std::vector<Hit> hits)
{
    for (std::int64_t bar = 2; bar <= 4; ++bar)
        for (std::int64_t beat = 0; beat < 4; ++beat) hits.push_back({bar * 1920 + beat * 480, beat % 2 ? 38 : 36, 100});
    return hits;
}

struct KitRows : qvtest::ScriptEngineTest {};

} // namespace

// A loud snare on the bar line of a fill gets a flam: a new snare kitMs(22) early, gate 30, at 0.55
// of its velocity; one velocity step, one sixteenth or a quiet fill around it, and there is none.
TEST_F(KitRows, FlamsOnlyAccentedSnareHitsOnTheBeatInFills)
{
    struct Case {
        const char* what;
        std::int64_t at;
        int velo;
        int tomVelo;
        bool flam;
    };
    const Case cases[] = {
        {"accent on the bar line in a fill", 1920, 118, 100, true},
        {"one velocity step too soft", 1920, 111, 100, false},
        {"fill too quiet to be one", 1920, 118, 79, false},
        {"on a beat of the fill", 2400, 120, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Hit> hits = {{c.at, 38, c.velo}};
        for (int i = 1; i <= 3; ++i) hits.push_back({c.at + 120 * i, 49 - i, c.tomVelo});  // toms 48, 47, 46->45
        hits.back().key = 45;
        hits = WithGrooveBars(hits);
        const std::vector<Hit> added = Added(Convert("127_08_18_1", hits), hits, 38);
        if (!c.flam) {
            EXPECT_TRUE(added.empty());
            continue;
        }
        ASSERT_EQ(added.size(), 1u);
        EXPECT_EQ(added[0].time, c.at - kitMs(22));
        EXPECT_EQ(added[0].gate, 30);
        EXPECT_EQ(added[0].velo, c.velo * 55 / 100);
    }
}

// The worked fixture: snare at 1920 (velocity 118) in a fill, a new 38 at 1899, gate 30, velocity 64.
TEST_F(KitRows, DrumFlamFixture)
{
    const std::vector<Hit> hits =
        WithGrooveBars({{1920, 36, 110}, {1920, 38, 118}, {2040, 48, 96}, {2160, 47, 94}, {2280, 45, 92}});
    const std::vector<Hit> added = Added(Convert("127_08_18_1", hits), hits, 38);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].time, 1920 - 22 * 120 * 8 / 1000);
    EXPECT_EQ(added[0].time, 1899);
    EXPECT_EQ(added[0].gate, 30);
    EXPECT_EQ(added[0].velo, 118 * 55 / 100);
    EXPECT_EQ(added[0].velo, 64);
}

// An accent off the beat at the end of a snare run in a fill gets a drag: two graces kitMs(45) and
// kitMs(22) early at 0.45 of its velocity; the backbeat of a plain groove gets neither ornament.
TEST_F(KitRows, DragsOffBeatAccentsInFillsAndLeavesThePlainBackbeat)
{
    const std::vector<Hit> fill =
        WithGrooveBars({{1920, 40, 100}, {2040, 38, 90}, {2160, 38, 92}, {2280, 38, 120}, {2400, 48, 100}});
    const std::multiset<Hit> after = Convert("127_08_18_1", fill);
    const std::vector<Hit> added = Added(after, fill, 38);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].time, 2280 - kitMs(45));
    EXPECT_EQ(added[1].time, 2280 - kitMs(22));
    for (const Hit& h : added) {
        EXPECT_EQ(h.velo, 120 * 45 / 100);
        EXPECT_EQ(h.gate, 30);
    }
    // A groove bar: kick, hats, a loud backbeat, a ghost: nothing is added to the snare.
    std::vector<Hit> groove = {{1920, 36, 110}, {2400, 38, 118}, {2880, 36, 104}, {3360, 38, 118}, {3720, 38, 40}};
    for (int e = 0; e < 8; ++e) groove.push_back({1920 + 240 * e, 42, e % 2 ? 60 : 85});
    EXPECT_TRUE(Added(Convert("127_08_18_1", groove), groove, 38).empty());
}

// Flams and drags belong to real fills: a bar of snare and tom hits clearly above the part's
// usual bars, or one above them before a crash on the next bar line. A loud backbeat doubled by
// hand claps, a groove bar a little busier than the others and a lone loud accent get nothing;
// a fill's first accent gets one ornament, its later accents none; claps never get one.
TEST_F(KitRows, GracesOnlyOnTheFirstSnareAccentOfARealFill)
{
    // Bar 1 carries the case's hits; bars 2-4 are grooves with a soft backbeat.
    const std::vector<Hit> accentsFill = {{1920, 38, 118}, {2040, 48, 100}, {2160, 47, 100}, {2280, 38, 120},
                                          {2400, 45, 100}, {2520, 43, 100}};
    const struct {
        const char* what;
        std::vector<Hit> hits;
        std::vector<std::int64_t> graced;  // onsets of the snares that get graces
    } cases[] = {
        {"a loud backbeat doubled by claps", {{2400, 38, 120}, {2400, 39, 118}, {3360, 38, 120}, {3360, 39, 118}, {3600, 39, 120}}, {}},
        {"a groove bar one tom busier", {{2400, 38, 120}, {3360, 38, 120}, {3600, 45, 100}}, {}},
        {"a fill: one flam on its first accent", accentsFill, {1920}},
        {"a fill opened off the beat: one drag", {{2040, 38, 90}, {2160, 38, 92}, {2280, 38, 120}, {2400, 38, 116},
                                                  {2520, 48, 100}, {2640, 47, 100}}, {2280, 2280}},
        {"a fill opened by a clap: no drag on the clap", {{2280, 39, 120}, {2400, 48, 100}, {2520, 47, 100},
                                                          {2640, 45, 100}, {2760, 43, 100}}, {}},
        {"a busier bar before a crash", {{2400, 38, 120}, {3360, 38, 120}, {3600, 45, 100}, {3840, 49, 118}}, {2400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Hit> hits = WithGrooveBars(c.hits);
        const std::multiset<Hit> after = Convert("127_08_18_1", hits);
        std::vector<std::int64_t> graced;
        for (int key : {38, 39, 40})
            for (const Hit& h : Added(after, hits, key)) {
                EXPECT_NE(key, 39) << "a grace before a clap at " << h.time;
                for (const Hit& main : hits)
                    if (main.key == key && main.time > h.time && main.time - h.time <= kitMs(60)) {
                        graced.push_back(main.time);
                        break;
                    }
            }
        std::sort(graced.begin(), graced.end());
        EXPECT_EQ(graced, c.graced);
    }
}

// Ghosts: a soft snare off the beats drops to at most 32 with gate 30; the kick and the backbeat
// on the beats keep their time, the off-beat hats of a run move at most 3 ticks.
TEST_F(KitRows, GhostsSoftenAndTheBeatsStayInTime)
{
    std::vector<Hit> groove = {{1920, 36, 110}, {2400, 38, 112}, {2880, 36, 104}, {3360, 38, 114}, {3720, 38, 46, 40}};
    for (int e = 0; e < 8; ++e) groove.push_back({1920 + 240 * e, 42, e % 2 ? 60 : 85});
    const std::multiset<Hit> after = Convert("127_08_18_1", groove);
    for (const Hit& h : groove) {
        SCOPED_TRACE(std::to_string(h.key) + " at " + std::to_string(h.time));
        bool found = false;
        for (const Hit& x : after) {
            if (x.key != h.key || x.time < h.time - 3 || x.time > h.time + 3) continue;
            found = true;
            if (h.key != 42 || h.time % 480 == 0) {
                EXPECT_EQ(x.time, h.time);
            }
            if (h.key == 38 && h.velo <= 50) {
                EXPECT_EQ(x.velo, std::min(32, h.velo * 7 / 10));
                EXPECT_EQ(x.gate, 30);
            }
        }
        EXPECT_TRUE(found);
    }
}

// A part playing every key once loses exactly the voice's deleted set: the XG snare roll comes
// back as a snare roll from its onset (Dur / 60 hits, at least 2, from the tremolo phrase file;
// one snare hit where the library lacks the file), the slap as a clap at its time and velocity;
// every other key keeps its time and its velocity within the humanising; the lone open hat closes
// a beat later.
TEST_F(KitRows, EveryKeyOnceLosesTheDeletedSetAndRemapsRollAndSlap)
{
    std::vector<Hit> hits;
    for (int key = 0; key < 128; ++key) hits.push_back({480 + 240 * key, key, 100, 120});
    std::set<int> deleted;
    const VoiceTableEntry* row = voiceTableEntry(122);
    ASSERT_NE(row, nullptr);
    for (int key = 0; key < 128; ++key)
        if (row->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) deleted.insert(key);
    ASSERT_TRUE(deleted.count(25) && deleted.count(28));
    const std::int64_t roll = 480 + 240 * 25, slap = 480 + 240 * 28, open = 480 + 240 * 46;
    std::multiset<std::pair<std::int64_t, int>> expected;
    for (const Hit& h : hits)
        if (!deleted.count(h.key)) expected.insert({h.time, h.key});
    expected.insert({slap, 39});
    expected.insert({open + 480, 44});

    const qv::ByteString saved = CArticUtil::GetLibPath();
    const std::string shipped = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "Lib").string();
    for (const auto& [lib, rollHits] : {std::pair{shipped, std::clamp(120 / 60, 2, 32)}, std::pair{shipped + "-missing", 1}}) {
        SCOPED_TRACE(lib);
        CArticUtil::SetLibPath(lib.c_str());
        CArticCash::Clear();
        const std::multiset<Hit> after = Convert("127_08_18_1", hits);
        std::multiset<std::pair<std::int64_t, int>> got;
        int rolled = 0;
        for (const Hit& h : after) {
            EXPECT_EQ(deleted.count(h.key), 0u) << "deleted key " << h.key << " at " << h.time;
            if (h.key == 38 && h.time >= roll && h.time < roll + 120) {
                ++rolled;
                continue;
            }
            got.insert({h.time, h.key});
            if (h.key == 39 && h.time == slap) {
                EXPECT_EQ(h.velo, 100);
            } else if (!(h.key == 44 && h.time == open + 480)) {
                EXPECT_NEAR(h.velo, 100, 8) << h.key;
            }
        }
        EXPECT_EQ(rolled, rollHits);
        EXPECT_EQ(got, expected);
    }
    CArticUtil::SetLibPath(saved.c_str());
    CArticCash::Clear();
}

// Brush kits align swung off-beat eighths to the one ratio (0.66 of the beat below 160 bpm) by at
// most 3 ticks; straight eighths stay where they are.
TEST_F(KitRows, BrushSwingAlignsSwungEighthsOnly)
{
    const std::vector<Hit> swung = {{1920, 51, 70}, {1920 + 320, 51, 55}, {2400, 51, 70}, {2400 + 330, 51, 55}};
    const std::vector<Hit> straight = {{1920, 51, 70}, {1920 + 240, 51, 55}, {2400, 51, 70}, {2400 + 360, 51, 55}};
    const int target = 480 * 66 / 100 + 1;  // 0.66 of the beat, rounded
    for (const auto& [hits, moved] : {std::pair{swung, true}, std::pair{straight, false}}) {
        const std::multiset<Hit> after = Convert("127_08_77_1", hits);
        for (const Hit& h : hits) {
            const std::int64_t off = h.time % 480;
            std::int64_t want = h.time;
            if (moved && off != 0) want = h.time + std::clamp<std::int64_t>(target - off, -3, 3);
            bool found = false;
            for (const Hit& x : after) found = found || (x.key == 51 && x.time == want);
            EXPECT_TRUE(found) << h.time << " -> " << want;
        }
    }
}

namespace {

// The humanising draw: (trunc(t / G) * 7 + key * 13) mod 11, spread over [-r, r] with r = 1
// below velocity 64, 2 below 96, else most; G = 240.
int draw(std::int64_t t, int key, int velo, int most = 3)
{
    const int r = std::clamp(velo / 32, 1, most);
    const int h = int(((t / 240) * 7 + key * 13) % 11);
    return h * (2 * r + 1) / 11 - r;
}

int beatClass(std::int64_t t) { return t % 1920 == 0 ? 0 : t % 480 == 0 ? 1 : t % 240 == 0 ? 2 : 3; }

} // namespace

// The planned velocities and gates each row writes, note by note: hat accents by beat class,
// kick accents on the one and off the beats, humanised snares with the backbeat lift, a tom, a
// roll's crescendo from -12 to 0, the first note of a written flam pair at 0.55 with gate 30, a
// crash left ringing for a beat; the off-beat hats of a run move by the draw, nothing else moves.
TEST_F(KitRows, VelocityGateAndTimePlansFollowTheRows)
{
    struct Want {
        Hit hit;
        int velo;
        std::int64_t gate;
        int moved = 0;
    };
    std::vector<Want> want = {
        {{1920, 42, 80}, 80 + 6, 60},
        {{2160, 42, 60}, 60 - 2, 60, draw(2160, 42, 100)},
        {{2280, 42, 60}, 60 - 4, 60, draw(2280, 42, 100)},
        {{2400, 42, 80}, 80 + 4, 60},
        {{1920, 36, 100}, 100 + 3 + draw(1920, 36, 100), 60},
        {{2160, 36, 90}, 90 - 2 + draw(2160, 36, 90), 60},
        {{2400, 38, 110}, 110 + draw(2400, 38, 110) + 2, 60},
        {{2640, 45, 90}, 90 + draw(2640, 45, 90), 60},
        {{1920, 49, 100}, 100, 480},
        {{8380, 38, 60}, 60 * 55 / 100 + draw(8380, 38, 60), 30},
        {{8400, 38, 110}, 110 + draw(8400, 38, 110), 60},
    };
    for (int i = 0; i < 8; ++i) {
        const std::int64_t t = 5760 + 60 * i;
        const int before = std::min(i, 5), after = std::min(7 - i, 5);
        want.push_back({{t, 38, 80}, 80 - after * 12 / (before + after) + draw(t, 38, 80) + (beatClass(t) == 1 ? 2 : 0), 60});
    }
    std::vector<Hit> hits;
    for (const Want& w : want) hits.push_back(w.hit);
    const std::multiset<Hit> after = Convert("127_08_18_1", hits);
    for (const Want& w : want) {
        SCOPED_TRACE(std::to_string(w.hit.key) + " at " + std::to_string(w.hit.time));
        int found = 0;
        for (const Hit& x : after)
            if (x.key == w.hit.key && x.time == w.hit.time + w.moved) {
                ++found;
                EXPECT_EQ(x.velo, w.velo);
                EXPECT_EQ(x.gate, w.gate);
            }
        EXPECT_EQ(found, 1);
    }
}
