// The built-in scripts on the generated style songs: every script converts each style song of
// its voice's family through the library interface as the program does, quietly and the same
// way from two different generator states, and the converted channel keeps the properties of SongProperties.h.
// The rule-set coverage rates on the same songs are compared with the committed rate file.
#include "convert/ConvertThread.h"
#include "rules/RuleSharedGroups.h"
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"
#include "song/VoiceTables.h"

#include "ArticulationReport.h"
#include "ChannelConversion.h"
#include "StyleSongs.h"
#include "testing/SongProperties.h"

#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "expr/CArticExp.h"
#include "testing/RuleRun.h"
#include "testing/SmfEvents.h"
#include "testing/WrkModelBuilder.h"
#include "engine/ArticProgramFolder.h"
#include "work/CArticErr.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr std::uint32_t kSongSeed = 1;
constexpr std::uint32_t kEngineSeed = 7;
// A second generator state: the scripts give the same bytes whatever the engine's random state.
constexpr std::uint32_t kOtherEngineSeed = 0x9E3779B9u;
constexpr int kGrouping = 240;  // the window's beat resolution at start

// Properties that today's scripts break, each with the scripts that break it on
// at least one of their style songs. The family issues delete a script from its row when its
// script comes to hold the property; a listed script that holds it fails the test, so the table
// never goes stale. Property::FamilyRates is switched on per family in kRatesOn instead.
struct ExpectedFailure {
    Property property;
    const char* scripts;  // names separated by spaces
};
const std::vector<ExpectedFailure> kExpectedToFail = {};

// The families whose solo-guitar rates are checked.
const std::set<RuleFamily> kRatesOn = {RuleFamily::Plucked};

bool ExpectedToFail(const std::string& script, Property property)
{
    for (const ExpectedFailure& e : kExpectedToFail) {
        if (e.property != property) continue;
        std::istringstream names(e.scripts);
        for (std::string name; names >> name;)
            if (name == script) return true;
    }
    return false;
}

struct ScriptCase {
    std::string script;
    RuleFamily family = RuleFamily::Empty;
    int voiceRow = -1;
    std::vector<Style> styles;
};

// The voice row a script converts for ("Debug", named by no voice, converts for "01"'s) and the
// style songs of that voice's type.
ScriptCase CaseOf(const char* name)
{
    ScriptCase c;
    c.script = name;
    const RuleScriptPlan plan = ruleScriptPlan(name);
    c.family = plan.family;
    const RuleScriptPlan voicePlan = plan.family == RuleFamily::Debug ? ruleScriptPlan("01") : plan;
    if (voicePlan.voiceRows.empty()) return c;
    c.voiceRow = voicePlan.voiceRows.front();
    if (const VoiceTableEntry* e = voiceTableEntry(c.voiceRow)) c.styles = stylesForVoiceType(e->voiceType);
    return c;
}

std::vector<const char*> ScriptsButEmpty()
{
    std::vector<const char*> names;
    for (const char* name : RuleFileNames)
        if (std::string(name) != "Empty") names.push_back(name);
    return names;
}

std::set<int> DeletedKeys(int row)
{
    std::set<int> keys;
    if (const VoiceTableEntry* e = voiceTableEntry(row))
        for (int key = 0; key < 128; ++key)
            if (e->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) keys.insert(key);
    return keys;
}

// Brass section, trumpet and tenor sax voices.
bool IsHorn(int row)
{
    const VoiceTableEntry* e = voiceTableEntry(row);
    return e && e->voiceType >= 15 && e->voiceType <= 17;
}

std::string Listed(const std::vector<std::string>& lines, std::size_t most = 6)
{
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < most; ++i) out += "\n  " + lines[i];
    if (lines.size() > most) out += "\n  ... " + std::to_string(lines.size() - most) + " more";
    return out;
}

struct Harness : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
        // The phrase-file rows find their files beside the program, also on the static engine.
        CArticUtil::SetLibPath((engine::GetProgramFolder() + "Lib\\").c_str());
    }
};

} // namespace

// ---- The style songs ---------------------------------------------------------------------------

TEST_F(Harness, StyleSongsAreSeededSmallAndPlayTheirInstrument)
{
    for (Style style : AllStyles) {
        SCOPED_TRACE(std::string(styleName(style)));
        const StyleSong a = makeStyleSong(style, 3);
        EXPECT_EQ(makeStyleSong(style, 3).smf, a.smf);  // one seed, one song
        EXPECT_NE(makeStyleSong(style, 4).smf, a.smf);  // another seed, another song
        EXPECT_GE(a.notes.size(), 12u);
        // The fill and stab parts are as long and dense as real parts, the driving bass as long
        // as a whole song.
        const bool dense = style == Style::RockFills || style == Style::StabChart;
        if (style == Style::DrivingBass) EXPECT_GE(a.notes.size(), 2000u);
        else EXPECT_LE(a.notes.size(), dense ? 600u : 200u);
        const ChannelPart part = readChannel(a.smf, a.channel);
        ASSERT_TRUE(part.ok);
        ASSERT_EQ(part.notes.size(), a.notes.size());
        EXPECT_EQ(part.bpm, a.bpm);
        Style back;
        EXPECT_TRUE(styleByName(styleName(style), &back));
        EXPECT_EQ(back, style);
        const bool drums = style == Style::RockGroove || style == Style::BrushGroove || style == Style::RockFills;
        EXPECT_EQ(a.channel, drums ? 9 : 0);
        for (const StyleNote& n : a.notes) EXPECT_GE(n.tick, 4u * StyleDivision) << "the first bar stays empty";
    }
    // The figures the scripts react to are there: block chords to strum, ghost notes between
    // louder neighbours, grace notes ahead of long notes.
    const auto chords = [](const StyleSong& s) {
        std::map<std::uint32_t, int> at;
        for (const StyleNote& n : s.notes) ++at[n.tick];
        int count = 0;
        for (const auto& [tick, n] : at) count += n >= 3;
        return count;
    };
    EXPECT_GE(chords(makeStyleSong(Style::FolkStrum, 1)), 8);
    int ghosts = 0;
    for (const StyleNote& n : makeStyleSong(Style::FunkBass, 1).notes) ghosts += n.velo <= 45;
    EXPECT_GE(ghosts, 4);
    // Line styles tie held notes: a repeat of a key within 10 ticks of its end, once on a bar
    // line at much the same velocity and once restruck softly (at most 0.7 of the first).
    for (Style style : {Style::RockSolo, Style::WalkingBass, Style::StringPads, Style::HornStabs, Style::SaxBallad,
                        Style::ScatLine}) {
        SCOPED_TRACE(std::string(styleName(style)));
        const StyleSong song = makeStyleSong(style, 1);
        int onBar = 0, soft = 0;
        for (const StyleNote& a : song.notes)
            for (const StyleNote& b : song.notes) {
                if (a.key != b.key || b.tick < a.tick + a.dur || b.tick > a.tick + a.dur + 10) continue;
                if (b.velo * 10 <= a.velo * 7) ++soft;
                else if (b.tick % (4 * StyleDivision) == 0) ++onBar;
            }
        EXPECT_GE(onBar, 1);
        EXPECT_GE(soft, 1);
    }
    EXPECT_FALSE(styleByName("polka", nullptr));
    for (int type = 0; type <= 22; ++type) EXPECT_FALSE(stylesForVoiceType(type).empty()) << "voice type " << type;
}

// ---- The articulation report -------------------------------------------------------------------

namespace {

// A channel 0 song at 480 per quarter, 120 bpm, from raw timed events.
struct RawEvent {
    std::uint32_t tick;
    qvtest::Bytes bytes;
};
qvtest::Bytes RawSong(std::vector<RawEvent> events)
{
    std::stable_sort(events.begin(), events.end(), [](const RawEvent& a, const RawEvent& b) { return a.tick < b.tick; });
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).TimeSig(0, 4, 2);
    for (const RawEvent& e : events) track.At(e.tick, e.bytes);
    track.End(events.empty() ? 0 : events.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}
void AddNote(std::vector<RawEvent>& ev, std::uint32_t on, std::uint8_t key, std::uint8_t velo, std::uint32_t dur)
{
    ev.push_back({on, {0x90, key, velo}});
    ev.push_back({on + dur, {0x80, key, 0}});
}
void Bend(std::vector<RawEvent>& ev, std::uint32_t tick, int value)
{
    const int raw = value + 8192;
    ev.push_back({tick, {0xE0, std::uint8_t(raw & 0x7F), std::uint8_t(raw >> 7)}});
}
void Range(std::vector<RawEvent>& ev, std::uint32_t tick, std::uint8_t semitones)
{
    ev.push_back({tick, {0xB0, 101, 0}});
    ev.push_back({tick, {0xB0, 100, 0}});
    ev.push_back({tick, {0xB0, 6, semitones}});
    ev.push_back({tick, {0xB0, 101, 127}});
    ev.push_back({tick, {0xB0, 100, 127}});
}

} // namespace

// Each case converts a small source by hand and names the one count it must raise.
TEST(ArticulationReport, CountsWhatTheConversionDid)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<RawEvent>& before, std::vector<RawEvent>& after)> build;
        int ArticulationCounts::*count;
        int expected;
    };
    const Case cases[] = {
        {"slide: four semitone steps into the note", [](auto& b, auto& a) {
             AddNote(b, 960, 64, 90, 480);
             AddNote(a, 960, 64, 90, 480);
             Range(a, 900, 12);
             for (int s = 0; s < 5; ++s) Bend(a, 960 + 20 * std::uint32_t(s), -2731 + 683 * s);
         }, &ArticulationCounts::slides, 1},
        {"slide placed 10 ticks ahead of its note: the note sounding into it keeps none", [](auto& b, auto& a) {
             AddNote(b, 0, 60, 90, 490), AddNote(b, 480, 64, 90, 480);
             AddNote(a, 0, 60, 90, 490), AddNote(a, 480, 64, 90, 480);
             Range(a, 0, 12);
             for (int s = 0; s < 5; ++s) Bend(a, 470 + 20 * std::uint32_t(s), -2731 + 683 * s);
         }, &ArticulationCounts::slides, 1},
        {"slide placed 11 ticks ahead: the note sounding into it falls", [](auto& b, auto& a) {
             AddNote(b, 0, 60, 90, 490), AddNote(b, 480, 64, 90, 480);
             AddNote(a, 0, 60, 90, 490), AddNote(a, 480, 64, 90, 480);
             Range(a, 0, 12);
             for (int s = 0; s < 5; ++s) Bend(a, 469 + 20 * std::uint32_t(s), -2731 + 683 * s);
         }, &ArticulationCounts::falls, 1},
        {"bend up and back, not in whole steps", [](auto& b, auto& a) {
             AddNote(b, 0, 64, 90, 480);
             AddNote(a, 0, 64, 90, 480);
             Range(a, 0, 12);
             for (int s = 1; s <= 6; ++s) Bend(a, 40 * std::uint32_t(s), 200 * std::min(s, 7 - s));
             Bend(a, 300, 0);
         }, &ArticulationCounts::bends, 1},
        {"vibrato: eight zero crossings", [](auto& b, auto& a) {
             AddNote(b, 0, 69, 90, 1920);
             AddNote(a, 0, 69, 90, 1920);
             for (int s = 0; s < 16; ++s) Bend(a, 200 + 40 * std::uint32_t(s), s % 2 ? -120 : 120);
             Bend(a, 1900, 0);
         }, &ArticulationCounts::vibratoNotes, 1},
        {"vibrato sampled at its zero crossings", [](auto& b, auto& a) {
             AddNote(b, 0, 69, 90, 1920);
             AddNote(a, 0, 69, 90, 1920);
             for (int s = 0; s < 24; ++s) Bend(a, 200 + 40 * std::uint32_t(s), (s % 4 == 1) ? 120 : (s % 4 == 3) ? -120 : 0);
         }, &ArticulationCounts::vibratoNotes, 1},
        {"fall: level, then down at the end", [](auto& b, auto& a) {
             AddNote(b, 0, 67, 110, 960);
             AddNote(a, 0, 67, 110, 960);
             Range(a, 0, 12);
             for (int s = 1; s <= 4; ++s) Bend(a, 700 + 50 * std::uint32_t(s), -683 * s);
             Bend(a, 960, 0);
         }, &ArticulationCounts::falls, 1},
        {"hammer-on: a step made legato", [](auto& b, auto& a) {
             AddNote(b, 0, 62, 100, 100);
             AddNote(b, 120, 64, 96, 120);
             AddNote(a, 0, 62, 100, 127);
             AddNote(a, 120, 64, 84, 120);
         }, &ArticulationCounts::hammerOns, 1},
        {"ghost note: softened and shortened", [](auto& b, auto& a) {
             AddNote(b, 0, 40, 40, 120);
             AddNote(a, 0, 40, 28, 25);
         }, &ArticulationCounts::ghostNotes, 1},
        {"strum: a block chord spread", [](auto& b, auto& a) {
             for (int k = 0; k < 6; ++k) AddNote(b, 0, std::uint8_t(40 + 5 * k), 90, 480);
             for (int k = 0; k < 6; ++k) AddNote(a, 9 * std::uint32_t(k), std::uint8_t(40 + 5 * k), 90, 480 - 9 * std::uint32_t(k));
         }, &ArticulationCounts::strums, 1},
        {"block chord left alone is no strum", [](auto& b, auto& a) {
             for (int k = 0; k < 6; ++k) AddNote(b, 0, std::uint8_t(40 + 5 * k), 90, 480);
             for (int k = 0; k < 6; ++k) AddNote(a, 0, std::uint8_t(40 + 5 * k), 90, 480);
         }, &ArticulationCounts::strums, 0},
        {"swell: a CC11 curve", [](auto& b, auto& a) {
             AddNote(b, 0, 60, 80, 1920);
             AddNote(a, 0, 60, 80, 1920);
             for (int s = 0; s < 6; ++s) a.push_back({std::uint32_t(100 * s), {0xB0, 11, std::uint8_t(90 + 5 * s)}});
         }, &ArticulationCounts::swells, 1},
        {"flam: a soft grace just ahead", [](auto& b, auto& a) {
             AddNote(b, 960, 38, 118, 60);
             AddNote(a, 939, 38, 64, 30);
             AddNote(a, 960, 38, 118, 60);
         }, &ArticulationCounts::flams, 1},
        {"tie: two notes become one", [](auto& b, auto& a) {
             AddNote(b, 0, 64, 90, 480);
             AddNote(b, 480, 64, 40, 480);
             AddNote(a, 0, 64, 90, 960);
         }, &ArticulationCounts::deleted, 1},
        {"legato join: the second note moved back over the first", [](auto& b, auto& a) {
             AddNote(b, 960, 45, 90, 470), AddNote(b, 1440, 40, 90, 400);
             AddNote(a, 960, 40, 90, 880);
         }, &ArticulationCounts::legatoJoins, 1},
        {"foreign curve: a slide of the melody bends the chord ringing under it", [](auto& b, auto& a) {
             AddNote(b, 0, 48, 70, 1900), AddNote(b, 0, 55, 70, 1900), AddNote(b, 960, 67, 90, 480);
             AddNote(a, 0, 48, 70, 1900), AddNote(a, 0, 55, 70, 1900), AddNote(a, 960, 67, 90, 480);
             Range(a, 0, 12);
             for (int s = 0; s < 5; ++s) Bend(a, 960 + 20 * std::uint32_t(s), -2731 + 683 * s);
         }, &ArticulationCounts::foreignCurveNotes, 2},
        {"a double stop sliding as one bends only itself", [](auto& b, auto& a) {
             AddNote(b, 0, 48, 70, 900), AddNote(b, 960, 64, 90, 480), AddNote(b, 960, 67, 90, 480);
             AddNote(a, 0, 48, 70, 900), AddNote(a, 960, 64, 90, 480), AddNote(a, 960, 67, 90, 480);
             Range(a, 0, 12);
             for (int s = 0; s < 5; ++s) Bend(a, 960 + 20 * std::uint32_t(s), -2731 + 683 * s);
         }, &ArticulationCounts::foreignCurveNotes, 0},
        {"joined share: one join in four notes", [](auto& b, auto& a) {
             AddNote(b, 960, 45, 90, 470), AddNote(b, 1440, 40, 90, 400), AddNote(b, 1920, 43, 90, 400), AddNote(b, 2400, 45, 90, 400);
             AddNote(a, 960, 40, 90, 880), AddNote(a, 1920, 43, 90, 400), AddNote(a, 2400, 45, 90, 400);
         }, &ArticulationCounts::joinedPermille, 250},
        {"slap: a pop over a louder thumb", [](auto& b, auto& a) {
             AddNote(b, 960, 40, 100, 100), AddNote(b, 1080, 52, 90, 200);
             AddNote(a, 960, 40, 112, 110), AddNote(a, 1080, 52, 102, 120);
         }, &ArticulationCounts::thumbs, 1},
        {"a louder low note without pops is no thumb", [](auto& b, auto& a) {
             AddNote(b, 960, 40, 100, 400);
             AddNote(a, 960, 40, 106, 400);
         }, &ArticulationCounts::thumbs, 0},
        {"dead note added", [](auto& b, auto& a) {
             AddNote(b, 480, 45, 100, 240);
             AddNote(a, 480, 45, 100, 240);
             AddNote(a, 400, 33, 30, 30);
         }, &ArticulationCounts::added, 1},
    };
    for (const Case& c : cases) {
        std::vector<RawEvent> before, after;
        c.build(before, after);
        const ArticulationCounts counts = articulationReport(readChannel(RawSong(before), 0), readChannel(RawSong(after), 0));
        EXPECT_EQ(counts.*(c.count), c.expected) << c.name << "\n" << formatReport(counts);
    }
}

// Basses: a converted walking line slides in and off with few ghosts and keeps the attacks of its
// crotchets on the beats; a sixteenth line joins now and then (under 3 % of its notes); a funk
// line gets its ghosts, and on a slap voice thumbs and pops that the normal electric bass does
// not play.
TEST_F(Harness, BassReportsShowTheirArticulations)
{
    const RuleFileList files;
    const auto report = [&](const char* script, Style style) {
        const StyleSong song = makeStyleSong(style, kSongSeed);
        const ChannelRequest request{song.channel, CaseOf(script).voiceRow, kGrouping};
        const ConversionOutcome out = convertOnce(song.smf, request, *files.Find(script), kEngineSeed);
        EXPECT_EQ(out.result, 1) << script;
        return articulationReport(readChannel(song.smf, song.channel), readChannel(out.song, song.channel));
    };
    const ArticulationCounts walking = report("18", Style::WalkingBass);
    EXPECT_GE(walking.slides, 2) << formatReport(walking);
    EXPECT_EQ(walking.legatoJoins, 0) << formatReport(walking);
    EXPECT_LE(walking.ghostNotes * 10, walking.notesBefore) << formatReport(walking);
    const ArticulationCounts sixteenths = report("18", Style::SixteenthBass);
    EXPECT_GE(sixteenths.legatoJoins, 1) << formatReport(sixteenths);
    EXPECT_LE(sixteenths.joinedPermille, 30) << formatReport(sixteenths);
    const ArticulationCounts slap = report("18_1", Style::FunkBass);
    EXPECT_GE(slap.ghostNotes * 5, slap.notesBefore) << formatReport(slap);
    EXPECT_GE(slap.thumbs, 2) << formatReport(slap);
    EXPECT_GE(slap.pops, 2) << formatReport(slap);
    const ArticulationCounts normal = report("18", Style::FunkBass);
    EXPECT_EQ(normal.ghostNotes, slap.ghostNotes) << formatReport(normal);
    EXPECT_EQ(normal.pops + normal.thumbs, 0) << formatReport(normal);
}

// The fretless bass pastes "vib3-g02.mid" on a held note that no slide touches: nothing before
// ms(250), then the file's cycles at its rate (3 a quarter at the file's 120 bpm) and its depth
// scaled by Mag = 100 x 15 / 20 x R_ref 2 / R 12 (15 cents), within the random depth spread.
TEST_F(Harness, FretlessVibratoWithinItsDepthAndRate)
{
    std::ifstream in(std::string(engine::GetProgramFolder()) + "Lib/vib3-g02.mid", std::ios::binary);
    const qvtest::Bytes fileBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ChannelPart file = readChannel(fileBytes, 0);
    ASSERT_TRUE(file.ok);
    ASSERT_FALSE(file.bends.empty());
    // Sign changes of the non-zero values from t on, and the peak, of a list of bends.
    const auto crossings = [](const std::vector<PartBend>& bends, std::uint32_t from) {
        std::vector<std::uint32_t> at;
        int sign = 0;
        for (const PartBend& b : bends) {
            if (b.tick < from || b.value == 0) continue;
            const int s = b.value > 0 ? 1 : -1;
            if (sign != 0 && s != sign) at.push_back(b.tick);
            sign = s;
        }
        return at;
    };
    const auto peakCents = [](const std::vector<PartBend>& bends) {
        double peak = 0;
        for (const PartBend& b : bends) peak = std::max(peak, std::abs(b.value) * double(b.range) / 8192.0 * 100.0);
        return peak;
    };
    const double fileCents = peakCents(file.bends);
    const double fileQuarters = double(file.bends.back().tick) / ReportDivision;
    const double cyclesPerQuarter = (double(crossings(file.bends, 0).size()) + 1.0) / 2.0 / fileQuarters;

    // 120 bpm: the note before touches the held note a little apart, a step off a slide.
    std::vector<RawEvent> ev;
    AddNote(ev, 1920, 36, 96, 420);
    AddNote(ev, 2400, 43, 96, 1880);
    AddNote(ev, 4320, 44, 90, 400);
    const qvtest::Bytes song = RawSong(ev);
    const RuleFileList files;
    const ConversionOutcome out = convertOnce(song, {0, CaseOf("20").voiceRow, kGrouping}, *files.Find("20"), kEngineSeed);
    ASSERT_EQ(out.result, 1);
    const ChannelPart a = readChannel(out.song, 0);
    const auto held = std::find_if(a.notes.begin(), a.notes.end(), [](const PartNote& n) { return n.key == 43; });
    ASSERT_NE(held, a.notes.end());
    const std::vector<PartBend> inside = a.BendsIn(held->on, held->off);
    ASSERT_GT(inside.size(), 20u);
    for (const PartBend& b : inside) {
        if (b.value != 0) {
            EXPECT_GE(b.tick, held->on + a.Ms(250)) << "bend at " << b.tick;
        }
    }

    const int mag = 100 * 15 * 2 / (20 * 12);
    const double cents = fileCents * mag / 100.0 * 12 / 2;
    const double spread = kVibratoDepthSpread / 100.0;
    EXPECT_GE(peakCents(inside), cents * (1 - spread) - 1);
    EXPECT_LE(peakCents(inside), cents * (1 + spread) + 1);
    EXPECT_LE(cents, 15.0);
    // After the attack (ms(300)), two crossings a cycle.
    const std::vector<std::uint32_t> cross = crossings(inside, held->on + a.Ms(250 + 300));
    ASSERT_GE(cross.size(), 4u);
    const double seconds = double(cross.back() - cross.front()) / ReportDivision * 60.0 / a.bpm;
    const double hz = double(cross.size() - 1) / 2.0 / seconds;
    EXPECT_NEAR(hz, cyclesPerQuarter * a.bpm / 60.0, 0.05 * cyclesPerQuarter * a.bpm / 60.0);
    ASSERT_NE(held + 1, a.notes.end());
    EXPECT_EQ(a.BendAt((held + 1)->on), 0);
}

// ---- Property predicates on hand-made faults -----------------------------------------------------

// Each predicate finds the fault it is written for, and passes the same song without it.
TEST(SongProperties, EachPredicateCatchesItsFault)
{
    struct Case {
        const char* name;
        Violations (*predicate)(const ConvertedChannel&);
        std::function<void(std::vector<RawEvent>& before, std::vector<RawEvent>& after, bool fault)> build;
        bool drums = false;
    };
    const Case cases[] = {
        {"a bend left over into the next note", pitchBendHygiene, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 60, 90, 400), AddNote(b, 480, 62, 90, 400);
             AddNote(a, 0, 60, 90, 400), AddNote(a, 480, 62, 90, 400);
             Range(a, 0, 12);
             Bend(a, 100, -683), Bend(a, 200, -1366);
             if (!fault) Bend(a, 400, 0);
         }},
        {"a slide bending a chord still ringing under it", pitchBendHygiene, [](auto& b, auto& a, bool fault) {
             const std::uint32_t held = fault ? 1200 : 900;
             AddNote(b, 0, 48, 70, held), AddNote(b, 0, 55, 70, held), AddNote(b, 960, 67, 90, 480);
             AddNote(a, 0, 48, 70, held), AddNote(a, 0, 55, 70, held), AddNote(a, 960, 67, 90, 480);
             Range(a, 0, 12);
             for (int s = 0; s < 4; ++s) Bend(a, 960 + 20 * std::uint32_t(s), -2731 + 683 * s);
             Bend(a, 1040, 0);
         }},
        {"a bass join onto the beat", bassRates, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 45, 90, 470), AddNote(b, 480, 40, 90, 400);
             if (fault) AddNote(a, 0, 40, 90, 880);
             else AddNote(a, 0, 45, 90, 470), AddNote(a, 480, 40, 90, 400);
         }},
        {"a note bent without the range set up", rangeSetUp, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 60, 90, 400);
             AddNote(a, 0, 60, 90, 400);
             if (!fault) Range(a, 0, 12);
             Bend(a, 100, -683), Bend(a, 200, 0);
         }},
        {"an earlier RPN selection not put back", rangeSetUp, [](auto& b, auto& a, bool fault) {
             for (auto* ev : {&b, &a}) ev->push_back({0, {0xB0, 101, 0}}), ev->push_back({0, {0xB0, 100, 1}});
             AddNote(b, 480, 60, 90, 400);
             AddNote(a, 480, 60, 90, 400);
             a.push_back({400, {0xB0, 101, 0}}), a.push_back({400, {0xB0, 100, 0}}), a.push_back({400, {0xB0, 6, 12}});
             if (!fault) a.push_back({470, {0xB0, 101, 0}}), a.push_back({470, {0xB0, 100, 1}});
             Bend(a, 560, -683), Bend(a, 660, 0);
         }},
        {"a note lost without a join", noteAccounting, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 60, 90, 400), AddNote(b, 480, 64, 90, 400);
             AddNote(a, 0, 60, 90, fault ? 400 : 880);
         }},
        {"RPN 0/0 left selected ahead of a data entry of the source", rangeSetUp, [](auto& b, auto& a, bool fault) {
             // With no selection and no data entry in the source, leaving RPN 0/0 selected is harmless.
             AddNote(b, 0, 40, 90, 400), AddNote(a, 0, 40, 90, 400);
             a.push_back({0, {0xB0, 101, 0}}), a.push_back({0, {0xB0, 100, 0}}), a.push_back({0, {0xB0, 6, 12}});
             Bend(a, 100, -683), Bend(a, 200, 0);
             if (fault) b.push_back({960, {0xB0, 6, 64}}), a.push_back({960, {0xB0, 6, 64}});
         }},
        {"a melody note moved by 20 ticks", timing, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 60, 90, 400), AddNote(b, 480, 64, 90, 400);
             AddNote(a, 0, 60, 90, 400), AddNote(a, fault ? 500 : 486, 64, 90, 380);
         }},
        {"a snare on the beat moved", timing, [](auto& b, auto& a, bool fault) {
             AddNote(b, 960, 38, 110, 60);
             AddNote(a, fault ? 962 : 960, 38, 110, 60);
         }, true},
        {"an off-beat hat moved by 4 ticks", timing, [](auto& b, auto& a, bool fault) {
             AddNote(b, 240, 42, 60, 60);
             AddNote(a, fault ? 244 : 243, 42, 60, 60);
         }, true},
        {"the hat accents of one key reversed", velocity, [](auto& b, auto& a, bool fault) {
             for (int i = 0; i < 8; ++i) AddNote(b, 240 * std::uint32_t(i), 42, std::uint8_t(60 + 4 * i), 60);
             for (int i = 0; i < 8; ++i) AddNote(a, 240 * std::uint32_t(i), 42, std::uint8_t(fault ? 88 - 4 * i : 62 + 4 * i), 60);
             AddNote(b, 0, 36, 100, 60), AddNote(a, 0, 36, 100, 60);
         }, true},
        {"the order of accents reversed", velocity, [](auto& b, auto& a, bool fault) {
             for (int i = 0; i < 8; ++i) AddNote(b, 240 * std::uint32_t(i), 60, std::uint8_t(60 + 5 * i), 200);
             for (int i = 0; i < 8; ++i) AddNote(a, 240 * std::uint32_t(i), 60, std::uint8_t(fault ? 95 - 5 * i : 62 + 5 * i), 200);
         }},
        {"CC11 left low at the next phrase", controllers, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 60, 90, 400), AddNote(b, 1920, 62, 90, 400);
             AddNote(a, 0, 60, 90, 400), AddNote(a, 1920, 62, 90, 400);
             a.push_back({200, {0xB0, 11, 80}});
             if (!fault) a.push_back({400, {0xB0, 11, 127}});
             // The next phrase's own swell, starting a few ticks ahead of it, is no fault.
             a.push_back({1915, {0xB0, 11, 60}});
             a.push_back({2300, {0xB0, 11, 127}});
         }},
        {"a bass note added on a key the line does not play", [](const ConvertedChannel& c) { return addedNotesNearLine(c, 10); },
         [](auto& b, auto& a, bool fault) {
             for (int i = 0; i < 10; ++i) AddNote(b, 480 * std::uint32_t(i), 40, 90, 400), AddNote(a, 480 * std::uint32_t(i), 40, 90, 400);
             AddNote(a, 1200, fault ? 41 : 52, 30, 40);  // between two E1s: F1 is foreign, E2 is their octave
         }},
        {"vibrato at 2 Hz", contourSanity, [](auto& b, auto& a, bool fault) {
             AddNote(b, 0, 69, 90, 3840);
             AddNote(a, 0, 69, 90, 3840);
             const std::uint32_t half = fault ? 240 : 80;  // half periods at 120 bpm: 2 Hz, 6 Hz
             for (int s = 0; s < 16; ++s) Bend(a, 100 + half * std::uint32_t(s), s % 2 ? -100 : 100);
             Bend(a, 3800, 0);
         }},
    };
    for (const Case& c : cases) {
        for (bool fault : {false, true}) {
            std::vector<RawEvent> before, after;
            c.build(before, after, fault);
            const ChannelPart b = readChannel(RawSong(before), 0), a = readChannel(RawSong(after), 0);
            const Violations v = c.predicate({b, a, c.drums, {}, kGrouping});
            EXPECT_EQ(v.empty(), !fault) << c.name << (fault ? ": not caught" : ": false alarm") << Listed(v);
        }
    }
}

// The solo-guitar rates hold when nothing is articulated, and fail when every pair slides or
// every note breathes.
TEST(SongProperties, FamilyRatesCountEligiblePairs)
{
    std::vector<RawEvent> before, plain, sliding, breathing;
    for (int i = 0; i < 8; ++i) AddNote(before, 240 * std::uint32_t(i), std::uint8_t(60 + 2 * (i % 3)), 90, 236);
    for (int i = 0; i < 8; ++i) AddNote(breathing, 240 * std::uint32_t(i), std::uint8_t(60 + 2 * (i % 3)), 90, 100);
    plain = before;
    sliding = before;
    Range(sliding, 0, 12);
    for (int i = 1; i < 8; ++i)
        for (int s = 0; s < 3; ++s) Bend(sliding, 240 * std::uint32_t(i) + 20 * std::uint32_t(s), -1366 + 683 * s);
    const ChannelPart b = readChannel(RawSong(before), 0);
    const ChannelPart p = readChannel(RawSong(plain), 0), s = readChannel(RawSong(sliding), 0);
    EXPECT_EQ(familyRates({b, p, false, {}, kGrouping}), Violations{});
    EXPECT_FALSE(familyRates({b, s, false, {}, kGrouping}).empty());
    const ChannelPart br = readChannel(RawSong(breathing), 0);
    EXPECT_FALSE(familyRates({b, br, false, {}, kGrouping}).empty());  // a breath on every note
}

// The vocal rates: a breath-spaced, shaped long part holds them; breaths 2 s apart, a fall into
// the next note and a long sustained part left without CC1 or CC11 each break them.
TEST(SongProperties, VocalRatesCatchCloseBreathsFallsAndUnshapedParts)
{
    // Nine bars of legato half notes at 120 bpm (480 a quarter).
    const auto line = [](std::vector<RawEvent>& ev, std::function<std::uint32_t(int)> gate) {
        for (int i = 0; i < 18; ++i) AddNote(ev, 960 * std::uint32_t(i), std::uint8_t(60 + 2 * (i % 3)), 80, gate(i));
    };
    const auto legato = [](int) { return 950u; };
    const auto shaped = [](std::vector<RawEvent>& a) {
        for (int s = 0; s < 4; ++s) a.push_back({std::uint32_t(100 * s), {0xB0, 11, std::uint8_t(100 + 5 * s)}});
        a.push_back({500, {0xB0, 11, 127}});
    };
    struct Case {
        const char* name;
        std::function<void(std::vector<RawEvent>& before, std::vector<RawEvent>& after)> build;
        bool holds;
    };
    const Case cases[] = {
        {"one breath in 9 s, swells", [&](auto& b, auto& a) {
             line(b, legato);
             line(a, [](int i) { return i == 8 ? 850u : 950u; });
             shaped(a);
         }, true},
        {"breaths 2 s apart", [&](auto& b, auto& a) {
             line(b, legato);
             line(a, [](int i) { return i == 4 || i == 8 ? 850u : 950u; });
             shaped(a);
         }, false},
        {"a fall into the next note", [&](auto& b, auto& a) {
             line(b, legato);
             line(a, legato);
             shaped(a);
             Range(a, 0, 2);
             for (int s = 1; s <= 4; ++s) Bend(a, 800 + 30 * std::uint32_t(s), -1024 * s);
             Bend(a, 950, 0);
         }, false},
        {"nine bars held without shaping", [&](auto& b, auto& a) {
             line(b, legato);
             line(a, legato);
         }, false},
        {"four bars held without shaping", [&](auto& b, auto& a) {
             for (int i = 0; i < 8; ++i) AddNote(b, 960 * std::uint32_t(i), 60, 80, 950), AddNote(a, 960 * std::uint32_t(i), 60, 80, 950);
         }, true},
    };
    for (const Case& c : cases) {
        std::vector<RawEvent> before, after;
        c.build(before, after);
        const ChannelPart b = readChannel(RawSong(before), 0), a = readChannel(RawSong(after), 0);
        const Violations v = vocalRates({b, a, false, {}, kGrouping});
        EXPECT_EQ(v.empty(), c.holds) << c.name << Listed(v);
    }
}

// The range set-up puts back a selection the source made, and may leave RPN 0/0 selected where
// the source selected nothing.
TEST(SongProperties, RangeSetUpRestoresOnlyASelectionTheSourceMade)
{
    for (bool sourceNull : {false, true}) {
        std::vector<RawEvent> before, after;
        AddNote(before, 480, 60, 90, 400);
        AddNote(after, 480, 60, 90, 400);
        if (sourceNull)
            for (auto* ev : {&before, &after}) ev->push_back({0, {0xB0, 101, 127}}), ev->push_back({0, {0xB0, 100, 127}});
        after.push_back({400, {0xB0, 101, 0}});
        after.push_back({400, {0xB0, 100, 0}});
        after.push_back({405, {0xB0, 6, 2}});
        Bend(after, 600, -1024), Bend(after, 700, 0);
        const ChannelPart b = readChannel(RawSong(before), 0), a = readChannel(RawSong(after), 0);
        EXPECT_EQ(rangeSetUp({b, a, false, {}, kGrouping}).empty(), !sourceNull) << (sourceNull ? "null selection kept" : "none");
    }
}

// Horn rates: a fall or doit (a late bend of a semitone or more) needs a rest of G after its
// note; breaths at most one per 5 s. Each case is a phrase of two notes, the first one bent late.
TEST(SongProperties, HornRatesFindLateBendsBeforeShortRestsAndCrowdedBreaths)
{
    struct Case {
        const char* name;
        std::uint32_t next;  // onset of the second note
        int end;             // the late bend's end value, 0 none
        bool fault;
    };
    const Case cases[] = {
        {"fall before a rest of G", 360 + 240, -4779, false},
        {"fall before a rest shorter than G", 360 + 200, -4779, true},
        {"doit before a rest shorter than G", 360 + 100, 3413, true},
        {"shallow late bend (vibrato) before a short rest", 360 + 100, 400, false},
        {"no bend", 360 + 100, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<RawEvent> before, after;
        AddNote(before, 0, 67, 110, 360), AddNote(before, c.next, 67, 100, 240);
        AddNote(after, 0, 67, 110, 360 + 100), AddNote(after, c.next, 67, 100, 240);
        Range(after, 0, 12);
        if (c.end != 0) Bend(after, 320, c.end / 2), Bend(after, 400, c.end), Bend(after, 460, 0);
        const ChannelPart b = readChannel(RawSong(before), 0), a = readChannel(RawSong(after), 0);
        EXPECT_EQ(hornRates({b, a, false, {}, kGrouping}).empty(), !c.fault) << c.name;
    }
    // Eight legato notes, each ending 100 ticks early in the conversion: a breath on every note.
    std::vector<RawEvent> before, breathing;
    for (int i = 0; i < 8; ++i) AddNote(before, 240 * std::uint32_t(i), 60, 90, 236);
    for (int i = 0; i < 8; ++i) AddNote(breathing, 240 * std::uint32_t(i), 60, 90, 100);
    const ChannelPart b = readChannel(RawSong(before), 0);
    EXPECT_EQ(hornRates({b, b, false, {}, kGrouping}), Violations{});
    EXPECT_FALSE(hornRates({b, readChannel(RawSong(breathing), 0), false, {}, kGrouping}).empty());
}

// Bass joins: every merge that takes a Line note's attack counts, whichever note the conversion
// keeps and whether it slurs by overlap, except a tie. Each case edits a line of six bars of
// sixteenths (keys 40 40 42 43 a beat, 120 bpm) and joins some of its pairs, a pair named by its
// first note; the second note of pair k sits on a beat when k + 1 is a multiple of 4.
TEST(SongProperties, BassRatesCountEveryJoinButTies)
{
    struct Note {
        std::uint32_t on;
        std::uint8_t key, velo;
        std::uint32_t dur;
        bool gone = false;
    };
    using Line = std::vector<Note>;
    const auto keepLast = [](Line& a, int k) {  // a slide or pitch-bend hammer
        Note& y = a[std::size_t(k + 1)];
        y.dur += y.on - a[std::size_t(k)].on, y.on = a[std::size_t(k)].on;
        a[std::size_t(k)].gone = true;
    };
    const auto keepFirst = [](Line& a, int k) {  // a merge keeping the first note, as a tie does
        Note& y = a[std::size_t(k + 1)];
        a[std::size_t(k)].dur = y.on + y.dur - a[std::size_t(k)].on;
        y.gone = true;
    };
    const auto overlap = [](Line& a, int k) {  // a slur by overlap, left to the voice's legato
        a[std::size_t(k)].dur = a[std::size_t(k + 1)].on - a[std::size_t(k)].on + 20;
    };
    struct Case {
        const char* name;
        std::function<void(Line&)> source;  // changes to the line before the conversion
        std::function<void(Line&)> join;    // the conversion's joins
        const char* fault;                  // a text of the violation it must find, "" none
        int joins, ties;
    };
    const auto none = [](Line&) {};
    const Case cases[] = {
        {"nothing joined", none, none, "", 0, 0},
        {"a slide off the beat", none, [&](Line& a) { keepLast(a, 1); }, "", 1, 0},
        {"a hammer by overlap off the beat", none, [&](Line& a) { overlap(a, 2); }, "", 1, 0},
        {"a slide onto the beat", none, [&](Line& a) { keepLast(a, 3); }, "on the beat", 1, 0},
        {"a slur by overlap onto the beat", none, [&](Line& a) { overlap(a, 3); }, "on the beat", 1, 0},
        {"a repeat merged at full velocity onto the beat", [](Line& b) { b[7].key = 40; },
         [&](Line& a) { keepFirst(a, 7); }, "on the beat", 1, 0},
        {"a slide, then a slur by overlap", none, [&](Line& a) { keepLast(a, 1), overlap(a, 2); }, "after another join", 2, 0},
        // Two slides and a repeat merged loud: three joins on 96 notes; a soft repeat is a tie.
        {"a repeat merged loud beside two slides", none, [&](Line& a) { keepFirst(a, 4), keepLast(a, 9), keepLast(a, 13); },
         "at most 3 %", 3, 0},
        {"a soft repeat tied beside two slides", [](Line& b) { b[5].velo = 70; },
         [&](Line& a) { keepFirst(a, 4), keepLast(a, 9), keepLast(a, 13); }, "", 2, 1},
        {"a repeat tied on the bar line beside two slides", [](Line& b) { b[15].key = 40; },
         [&](Line& a) { keepFirst(a, 15), keepLast(a, 9), keepLast(a, 13); }, "", 2, 1},
        // Octave leaps but for two steps around note 1: one join on two eligible pairs.
        {"a join on half the eligible pairs",
         [](Line& b) {
             for (std::size_t i = 0; i < b.size(); ++i) b[i].key = std::uint8_t(i == 1 ? 42 : i % 2 ? 52 : 40);
         },
         [&](Line& a) { keepLast(a, 1); }, "at most a quarter", 1, 0},
    };
    for (const Case& c : cases) {
        Line line;
        static constexpr std::uint8_t kKeys[] = {40, 40, 42, 43};
        for (std::uint32_t i = 0; i < 96; ++i) line.push_back({120 * i, kKeys[i % 4], std::uint8_t(i % 4 ? 90 : 100), 110});
        c.source(line);
        Line joined = line;
        c.join(joined);
        std::vector<RawEvent> before, after;
        for (const Note& n : line) AddNote(before, n.on, n.key, n.velo, n.dur);
        for (const Note& n : joined)
            if (!n.gone) AddNote(after, n.on, n.key, n.velo, n.dur);
        const ChannelPart b = readChannel(RawSong(before), 0), a = readChannel(RawSong(after), 0);
        const ConvertedChannel channel{b, a, false, {}, kGrouping};
        const BassJoins counts = bassJoins(channel);
        EXPECT_EQ(counts.joins, c.joins) << c.name;
        EXPECT_EQ(counts.ties, c.ties) << c.name;
        const Violations v = bassRates(channel);
        if (*c.fault == '\0') {
            EXPECT_TRUE(v.empty()) << c.name << ": false alarm" << Listed(v);
        } else {
            EXPECT_TRUE(std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.find(c.fault) != std::string::npos; }))
                << c.name << ": not caught" << Listed(v);
        }
    }
}

// ---- The seeded conversion ------------------------------------------------------------------------

// A script that draws a random velocity for every note: one seed gives one song, another seed
// another, so the engine's random state is what the harness sets.
TEST_F(Harness, ConvertOnceRepeatsTheEnginesRandomDrawsForOneSeed)
{
    const RuleFile script("Random", "#init:\n#procNest:1\n\n"
                                    "#set:1\n#name:GetGrpTime\n#dir:0\n#prob:480\n\n"
                                    "#set:2\n#name:RandomVelo\n#dir:0\n"
                                    "#func1:CArticSrchRnd( 30, &_val1)\n"
                                    "#func2:CArticSrchInt( _val1, &_val2)\n"
                                    "#val3:80 + _val2\n#prob:1\n"
                                    "#exp1:nSrch:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, _val3)\n");
    const StyleSong song = makeStyleSong(Style::ScatLine, kSongSeed);
    const ChannelRequest request{song.channel, CaseOf("L96_01").voiceRow, kGrouping};
    const ConversionOutcome a = convertOnce(song.smf, request, script, 11);
    const ConversionOutcome b = convertOnce(song.smf, request, script, 11);
    const ConversionOutcome c = convertOnce(song.smf, request, script, 12);
    ASSERT_EQ(a.result, 1);
    EXPECT_FALSE(a.storeHasErrors) << a.firstError;
    EXPECT_EQ(a.song, b.song);
    EXPECT_NE(a.song, c.song);
    std::set<int> velocities;
    for (const PartNote& n : readChannel(a.song, song.channel).notes) velocities.insert(n.velo);
    EXPECT_GT(velocities.size(), 5u);  // drawn, not the song's own
    for (int v : velocities) {
        EXPECT_GE(v, 50);
        EXPECT_LE(v, 110);
    }
}

// ---- The fermata --------------------------------------------------------------------------------

// The tempo is the song's, so the fermata belongs to the song's last chord: a strings or choir part
// whose last chord ends the song slows the tempo over it (the opening tempo, the slower one, the
// opening one back), a part that ends while the band plays on three more bars leaves it alone.
TEST_F(Harness, FermataOnlyWhereThePartEndsTheSong)
{
    struct Case {
        const char* script;
        Style style;
        std::size_t tempos;  // tempo events in the converted song
    };
    const Case cases[] = {
        {"49_1", Style::StringLines, 3},
        {"49_1", Style::BandStrings, 1},
        {"55_1", Style::ChoirPhrases, 3},
        {"55_1", Style::BandStrings, 1},
    };
    const RuleFileList files;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " on " + std::string(styleName(c.style)));
        const RuleFile* script = files.Find(c.script);
        ASSERT_NE(script, nullptr);
        const StyleSong song = makeStyleSong(c.style, kSongSeed);
        const ChannelRequest request{song.channel, CaseOf(c.script).voiceRow, kGrouping};
        const ConversionOutcome out = convertOnce(song.smf, request, *script, kEngineSeed);
        ASSERT_EQ(out.result, 1) << out.firstError;
        std::vector<std::uint32_t> tempos;
        for (const qvtest::SmfEvent& e : qvtest::ReadSmf(out.song).events)
            if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3)
                tempos.push_back((std::uint32_t(e.data[0]) << 16) | (std::uint32_t(e.data[1]) << 8) | e.data[2]);
        ASSERT_EQ(tempos.size(), c.tempos);
        if (c.tempos == 3) {
            EXPECT_GT(tempos[1], tempos[0]);  // slower
            EXPECT_EQ(tempos[2], tempos[0]);
        }
    }
}

// ---- Every script on its style songs --------------------------------------------------------------

struct EachScriptOnStyleSongs : Harness, ::testing::WithParamInterface<const char*> {};

TEST_P(EachScriptOnStyleSongs, ConvertsQuietlyRepeatablyAndKeepsTheProperties)
{
    const ScriptCase sc = CaseOf(GetParam());
    ASSERT_GE(sc.voiceRow, 0);
    ASSERT_FALSE(sc.styles.empty());
    // The script the program finds for the voice row ("Debug" is named by no row).
    const QByteArray name =
        sc.family == RuleFamily::Debug ? QByteArray("Debug") : ConvertThread::getRuleFileName(sc.voiceRow);
    ASSERT_EQ(name, QByteArray(GetParam()));
    const RuleFileList files;
    const RuleFile* script = files.Find(name);
    ASSERT_NE(script, nullptr);
    const bool drums = sc.family == RuleFamily::Kit;
    const std::set<int> deleted = drums ? DeletedKeys(sc.voiceRow) : std::set<int>{};

    std::map<Property, std::vector<std::string>> found;
    for (Style style : sc.styles) {
        const StyleSong song = makeStyleSong(style, kSongSeed);
        const std::string where = std::string(styleName(style)) + ": ";
        const ChannelRequest request{song.channel, sc.voiceRow, kGrouping};
        const ConversionOutcome first = convertOnce(song.smf, request, *script, kEngineSeed);
        const ConversionOutcome second = convertOnce(song.smf, request, *script, kOtherEngineSeed);
        ASSERT_EQ(first.result, 1) << where << first.firstError;
        if (first.storeHasErrors || first.messageBoxes)
            found[Property::QuietRun].push_back(where + first.firstError + " (" + std::to_string(first.messageBoxes) + " boxes)");
        if (first.song != second.song) {
            std::size_t differ = std::max(first.song.size(), second.song.size()) - std::min(first.song.size(), second.song.size());
            for (std::size_t i = 0; i < std::min(first.song.size(), second.song.size()); ++i) differ += first.song[i] != second.song[i];
            found[Property::Determinism].push_back(where + "two generator states give two results (" + std::to_string(differ) +
                                                   " bytes differ)");
        }

        const ChannelPart before = readChannel(song.smf, song.channel);
        const ChannelPart after = readChannel(first.song, song.channel);
        ASSERT_TRUE(after.ok) << where;
        const ConvertedChannel channel{before, after, drums, deleted, kGrouping};
        const std::pair<Property, Violations (*)(const ConvertedChannel&)> predicates[] = {
            {Property::PitchBendHygiene, pitchBendHygiene}, {Property::RangeSetUp, rangeSetUp},
            {Property::FamilyRates, familyRates},           {Property::NoteAccounting, noteAccounting},
            {Property::Timing, timing},                     {Property::Velocity, velocity},
            {Property::Controllers, controllers},           {Property::ContourSanity, contourSanity},
        };
        for (const auto& [property, predicate] : predicates) {
            // Horns (brass section, trumpet, tenor sax): their breath and fall rates on each style song.
            if (property == Property::FamilyRates && IsHorn(sc.voiceRow)) {
                for (const std::string& v : hornRates(channel)) found[property].push_back(where + v);
                continue;
            }
            // The solo songs; the mandolin plays the legato lead's held notes as tremolo strokes,
            // which the guitars' vibrato and breath rates do not describe.
            const VoiceTableEntry* voice = voiceTableEntry(sc.voiceRow);
            const bool mandolin = voice && voice->voiceType == 7;
            const bool solo = style == Style::RockSolo || (style == Style::LegatoLead && !mandolin);
            if (property == Property::FamilyRates && (!kRatesOn.count(sc.family) || !solo)) continue;
            for (const std::string& v : predicate(channel)) found[property].push_back(where + v);
        }
        // Bowed strings, choir and pop vocal keep the sustained voices' rates on every style song.
        if (const VoiceTableEntry* e = voiceTableEntry(sc.voiceRow);
            e && (e->voiceType == 13 || e->voiceType == 14 || e->voiceType == 18))
            for (const std::string& v : vocalRates(channel)) found[Property::FamilyRates].push_back(where + v);
        // Drum graces only in real fills; horn falls and doits as phrase accents.
        if (drums)
            for (const std::string& v : drumGraces(channel)) found[Property::DrumGraces].push_back(where + v);
        if (IsHorn(sc.voiceRow))
            for (const std::string& v : phraseAccents(channel)) found[Property::PhraseAccents].push_back(where + v);
        // Basses add few notes, each on a key of the line around it; they count under note accounting.
        // They keep their attacks: few joins, none on the beats, never two in a row.
        if (sc.family == RuleFamily::Bass) {
            for (const std::string& v : addedNotesNearLine(channel, 10)) found[Property::NoteAccounting].push_back(where + v);
            for (const std::string& v : bassRates(channel)) found[Property::FamilyRates].push_back(where + v);
        }
        RecordProperty(std::string(styleName(style)), formatReport(articulationReport(before, after)));
    }

    for (Property property : {Property::PitchBendHygiene, Property::RangeSetUp, Property::FamilyRates,
                              Property::NoteAccounting, Property::Timing, Property::Velocity, Property::Controllers,
                              Property::QuietRun, Property::Determinism, Property::ContourSanity,
                              Property::DrumGraces, Property::PhraseAccents}) {
        const std::vector<std::string>& v = found[property];
        if (ExpectedToFail(sc.script, property)) {
            EXPECT_FALSE(v.empty()) << propertyName(property) << " holds now: delete the script from its row of kExpectedToFail";
        } else {
            EXPECT_TRUE(v.empty()) << propertyName(property) << ":" << Listed(v);
        }
    }
}

// The report of a converted rock groove shows what a drummer adds: the hi-hat in its context,
// flams in the fill, ghost snare notes; and no kick or backbeat has moved.
TEST_F(Harness, ArticulationReportOfAConvertedGrooveShowsTheKitArticulations)
{
    const RuleFileList files;
    const RuleFile* script = files.Find("127_08_18_1");
    ASSERT_NE(script, nullptr);
    const StyleSong song = makeStyleSong(Style::RockGroove, kSongSeed);
    const ConversionOutcome out = convertOnce(song.smf, ChannelRequest{song.channel, 122, kGrouping}, *script, kEngineSeed);
    ASSERT_EQ(out.result, 1) << out.firstError;
    const ArticulationCounts c = articulationReport(readChannel(song.smf, song.channel), readChannel(out.song, song.channel));
    const std::string report = formatReport(c);
    EXPECT_GT(c.hatContext, 0) << report;
    EXPECT_GT(c.fillFlams, 0) << report;
    EXPECT_EQ(c.fillFlams, c.flams) << report;
    EXPECT_GT(c.ghostSnares, 0) << report;
    EXPECT_EQ(c.movedBeats, 0) << report;
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, EachScriptOnStyleSongs, ::testing::ValuesIn(ScriptsButEmpty()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string("s") + info.param; });

// The hot nylon script on the solo: slides, bends, hammer-ons and vibrato all show in the report.
TEST_F(Harness, GuitarSoloReportShowsTheLeadArticulations)
{
    const ScriptCase sc = CaseOf("01");
    const RuleFileList files;
    const RuleFile* script = files.Find("01");
    ASSERT_NE(script, nullptr);
    const StyleSong song = makeStyleSong(Style::RockSolo, kSongSeed);
    const ConversionOutcome out = convertOnce(song.smf, {song.channel, sc.voiceRow, kGrouping}, *script, kEngineSeed);
    ASSERT_EQ(out.result, 1) << out.firstError;
    const ArticulationCounts counts =
        articulationReport(readChannel(song.smf, song.channel), readChannel(out.song, song.channel));
    EXPECT_GT(counts.slides, 0) << formatReport(counts);
    EXPECT_GT(counts.bends, 0) << formatReport(counts);
    EXPECT_GT(counts.hammerOns, 0) << formatReport(counts);
    EXPECT_GT(counts.vibratoNotes, 0) << formatReport(counts);
}

// The strummed flamenco part: every script strums its chords with spread onsets; notes are
// added only by the scripts whose rows replace notes by strokes (the flamenco guitar's
// rasgueado, the mandolin's tremolo), and every added note is a stroke on the key of a replaced
// note, inside that note's length.
TEST_F(Harness, StrummedPartReportShowsSpreadStrumsAndAddsOnlyStrokes)
{
    const struct {
        const char* script;
        bool strokes;
    } cases[] = {{"02", false}, {"8_0_14", false}, {"01_2", true}, {"8_4_13", true}};
    const StyleSong song = makeStyleSong(Style::FlamencoTremolo, kSongSeed);
    const ChannelPart before = readChannel(song.smf, song.channel);
    const RuleFileList files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ScriptCase sc = CaseOf(c.script);
        const RuleFile* script = files.Find(c.script);
        ASSERT_NE(script, nullptr);
        const ConversionOutcome out = convertOnce(song.smf, {song.channel, sc.voiceRow, kGrouping}, *script, kEngineSeed);
        ASSERT_EQ(out.result, 1) << out.firstError;
        const ChannelPart after = readChannel(out.song, song.channel);
        const ArticulationCounts counts = articulationReport(before, after);
        const std::string report = formatReport(counts);
        EXPECT_GT(counts.strums, 0) << report;
        if (!c.strokes) {
            EXPECT_EQ(counts.added, 0) << report;
            continue;
        }
        EXPECT_GT(counts.added, 0) << report;
        const NoteMatch m = matchNotes(before, after);
        for (std::size_t i = 0; i < after.notes.size(); ++i) {
            if (m.afterToBefore[i] >= 0) continue;
            const PartNote& x = after.notes[i];
            bool replaced = false;
            for (const PartNote& n : before.notes)
                replaced = replaced || (n.key == x.key && x.on >= n.on && x.on < n.off);
            EXPECT_TRUE(replaced) << "an added note of key " << int(x.key) << " at " << x.on;
        }
    }
}

// ---- Controller shaping of sustained parts ----------------------------------------------------------

// Voice types whose scripts must shape every long-note part with a swell (bowed strings, choir,
// pop vocal).
const std::set<int> kSwellTypes = {13, 14, 18};

// Every script of those types, on each of its style songs eight bars long, leaves a swell (a
// CC11 curve) on the converted part when the part holds notes of at least four grouping times.
TEST_F(Harness, SustainedPartsOfEightBarsAreShapedBySwells)
{
    for (const char* name : ScriptsButEmpty()) {
        const ScriptCase sc = CaseOf(name);
        const VoiceTableEntry* voice = sc.voiceRow >= 0 ? voiceTableEntry(sc.voiceRow) : nullptr;
        if (!voice || !kSwellTypes.count(voice->voiceType)) continue;
        const RuleFile script(name, ruleScriptText(name));
        for (Style style : sc.styles) {
            const StyleSong song = makeStyleSong(style, kSongSeed, 8);
            const ChannelPart before = readChannel(song.smf, song.channel);
            const bool longNotes = std::any_of(before.notes.begin(), before.notes.end(), [&](const PartNote& n) {
                return n.off - n.on >= 4u * kGrouping * ReportDivision / 480;
            });
            ASSERT_TRUE(longNotes) << styleName(style);
            const ConversionOutcome out = convertOnce(song.smf, {song.channel, sc.voiceRow, kGrouping}, script, kEngineSeed);
            ASSERT_EQ(out.result, 1) << name;
            const ArticulationCounts counts = articulationReport(before, readChannel(out.song, song.channel));
            EXPECT_GE(counts.swells, 1) << name << " on " << styleName(style) << ": no swell";
        }
    }
}

// ---- Rule-set coverage ----------------------------------------------------------------------------

namespace {

// Counts the notes each set fires on: the loop hands over a firing set's lines, none for a set
// that only plans or claims.
struct CountingLoop : CArticCreExpMgr {
    using CArticCreExpMgr::CArticCreExpMgr;
    std::map<std::uint32_t, int> handed;
    int SetPrmExpLinesOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo, std::span<CArticRulExpLine> lines,
                                int master) override
    {
        ++handed[setNo];
        return CArticCreExpMgr::SetPrmExpLinesOnWrkEvnt(evnt, setNo, lines, master);
    }
};

// A set row of a plan that the generator marks as a reserve (engine-layer stand-in for a family
// row); plans without the mark have family rows only.
template <typename SetPlan>
bool IsReserve(const SetPlan& set)
{
    if constexpr (requires { set.reserve; }) return bool(set.reserve);
    else return false;
}

// The sets of a script whose probability is the constant 0: analysis sets, which only write
// note-info slots and never fire.
std::set<int> AnalysisSets(const RuleFile& file)
{
    std::set<int> sets;
    int set = -1;
    for (const QByteArray& line : file.GetLines()) {
        if (line.startsWith("#set:")) set = line.mid(5).trimmed().toInt();
        else if (set >= 0 && line.startsWith("#prob:") && line.mid(6).split(';').front().trimmed() == "0") sets.insert(set);
    }
    return sets;
}

// Layer rows: commits, the pitch-bend reset and "init_cc" of the shared layer, which fire only on
// notes a family row planned or curved; their rates are checked, their silence is not.
enum class RowKind { Family, Reserve, Analysis, Layer };

const char* KindName(RowKind kind)
{
    switch (kind) {
    case RowKind::Reserve: return "reserve";
    case RowKind::Analysis: return "analysis";
    case RowKind::Layer: return "layer";
    case RowKind::Family: break;
    }
    return "family";
}

struct RateRow {
    std::string script;
    int set = 0;
    std::string name;
    RowKind kind = RowKind::Family;
    int fired = 0;
    int notes = 0;
    double Rate() const { return notes > 0 ? double(fired) / notes : 0.0; }
    std::string Key() const { return script + " #" + std::to_string(set) + " " + name; }
};

// The rule loop of a script on the static engine over its style songs, one after the other in
// one part (two empty bars apart, at the first song's tempo): the notes each set fires on. Adds
// to rows (one per set of the plan, in plan order).
void MeasureRates(const RuleFile& file, const RuleScriptPlan& plan, const std::vector<StyleSong>& songs,
                  std::vector<RateRow>& rows)
{
    if (songs.empty()) return;
    qvtest::WrkModelBuilder model;
    model.TimeSig(0, 4, 4);
    model.Tempo(0, std::uint32_t(60000000 / songs.front().bpm));
    CArticWrkTrk* trk = model.AddTrk(1, 1, songs.front().channel);
    std::int64_t offset = 0;
    int notes = 0;
    for (const StyleSong& song : songs) {
        for (const StyleNote& n : song.notes)
            model.Note(qvtest::WrkModelBuilder::Blk(trk), offset + n.tick, n.key, n.dur, n.velo);
        notes += int(song.notes.size());
        offset += std::int64_t(song.bars + 3) * 4 * StyleDivision;
    }

    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    CArticExp exp;
    CArticRul rul(&model.Wrk(), nullptr);
    CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
    loader.SetGrpTime(kGrouping);
    qv::StringList lines;
    for (const QByteArray& line : file.GetLines()) lines.AddTail(line.toStdString());
    ASSERT_EQ(loader.LoadRul(0, lines), 0) << plan.name.constData();
    CountingLoop loop(&model.Wrk(), &exp, &rul);
    // Hands every line to the load manager, as the conversion driver does.
    qvtest::LoadingProc proc(loader);
    loop.SetProcDialog(&proc);
    loop.Create();
    CArticErr::Delete();
    for (std::size_t i = 0; i < plan.sets.size(); ++i) {
        rows[i].fired += loop.handed[std::uint32_t(plan.sets[i].no)];
        rows[i].notes += notes;
    }
}

// A part of the style's songs without notes, for the figures the style songs leave out.
StyleSong EmptySong(Style style)
{
    StyleSong song = makeStyleSong(style, kSongSeed, 1);
    song.notes.clear();
    song.smf = {};
    return song;
}

// A kit part playing every key once, a sixteenth apart, at a middle velocity: each deleted-key
// row of a kit script fires on it.
StyleSong EveryKeySong()
{
    StyleSong song = EmptySong(Style::RockGroove);
    for (int key = 0; key < 128; ++key)
        song.notes.push_back({std::uint32_t(4 * StyleDivision + key * StyleDivision / 4), std::uint8_t(key), 90, 60});
    song.bars = 1 + 128 / 16;  // the empty bar, then eight of sixteenths
    return song;
}

// Kit figures the grooves leave out, so that each kit row fires: sixteenth hats on both pedals,
// open hats on and off the beat, ride on the beats, three fills (opened by an accent of the rimshot
// snare on the bar line, a flam; by one at the end of a snare run, a drag; by a snare accent on a
// beat, a flam), a ghost, a snare roll in 32nds and a written flam pair.
StyleSong KitFiguresSong()
{
    StyleSong song = EmptySong(Style::RockGroove);
    const std::uint32_t t = 4 * StyleDivision, bar = 4 * StyleDivision, q = StyleDivision;
    auto add = [&](std::uint32_t at, int key, int velo, std::uint32_t dur = 60) {
        song.notes.push_back({at, std::uint8_t(key), std::uint8_t(velo), dur});
    };
    for (std::uint32_t i = 0; i < 8; ++i) add(t + i * q / 4, 42, i % 2 ? 60 : 80);
    for (std::uint32_t i = 0; i < 4; ++i) add(t + 2 * q + i * q / 4, 44, i % 2 ? 50 : 70);
    add(t + 3 * q, 46, 90);
    add(t + 3 * q + q / 2, 46, 80);
    add(t, 51, 80);
    add(t + q, 51, 76);
    add(t, 36, 110);
    add(t + bar, 40, 118);
    for (std::uint32_t i = 1; i <= 3; ++i) add(t + bar + i * q / 4, 49 - int(i), 100);
    for (std::uint32_t i = 0; i < 4; ++i) add(t + bar + 3 * q + i * q / 4, 48 - 2 * int(i), 100);
    for (std::uint32_t i = 0; i < 3; ++i) add(t + 2 * bar + 2 * q + i * q / 4, 38, 90);
    add(t + 2 * bar + 2 * q + 3 * q / 4, 38, 120);
    for (std::uint32_t i = 0; i < 3; ++i) add(t + 2 * bar + 3 * q + i * q / 4, 41 + 2 * int(i), 100);
    for (std::uint32_t i = 0; i < 8; ++i) add(t + 3 * bar + q + i * q / 8, 38, 70);
    add(t + 3 * bar + 3 * q / 4, 38, 40, 40);
    add(t + 3 * bar + 3 * q - 20, 38, 60);
    add(t + 3 * bar + 3 * q, 38, 110);
    add(t + 4 * bar + q, 38, 120);
    for (std::uint32_t i = 1; i <= 5; ++i) add(t + 4 * bar + q + i * q / 4, 50 - int(i), 100);
    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const StyleNote& a, const StyleNote& b) { return std::tie(a.tick, a.key) < std::tie(b.tick, b.key); });
    song.bars = 6;
    return song;
}

// Lead figures the solo leaves out at the measured seed, so that each guitar bend and ornament
// row fires: graces 1-4 semitones below and 2 above a long note, a short note touching one 2
// below, blue notes held over the key of C, a loud held climax, double stops starting phrases and
// moving in parallel, a short phrase end before a plain phrase start. Each figure is its own phrase, played six times 11 grouping times apart, so
// its first notes fall on every residue of the draws of 2 and 3 together.
StyleSong GuitarFiguresSong()
{
    StyleSong song = EmptySong(Style::RockSolo);
    const std::uint32_t bar = 4 * StyleDivision;
    std::uint32_t t = bar;
    auto add = [&](std::uint32_t at, int key, int velo, std::uint32_t dur) {
        song.notes.push_back({t + at, std::uint8_t(key), std::uint8_t(velo), dur});
    };
    using Figure = std::function<void()>;
    const std::vector<Figure> figures = {
        [&] { add(0, 63, 84, 40), add(40, 64, 100, 860); },                        // grace a semitone below
        [&] { add(0, 62, 84, 40), add(40, 64, 100, 860); },                        // a tone below
        [&] { add(0, 66, 84, 40), add(40, 64, 100, 860); },                        // a tone above
        [&] { add(0, 60, 84, 40), add(40, 64, 100, 860); },                        // a major third below
        [&] { add(0, 66, 96, 110), add(120, 64, 96, 600); },                       // short, a tone above
        [&] { add(0, 63, 96, 600); },                                              // blue notes over C
        [&] { add(0, 70, 96, 600); },
        [&] { add(0, 60, 90, 220), add(240, 62, 96, 220), add(480, 67, 112, 1000); },  // a held climax
        [&] { add(0, 64, 100, 600), add(0, 69, 100, 600); },                       // double stops
        [&] { add(0, 64, 100, 1000), add(0, 69, 100, 1000); },
        [&] { add(0, 62, 96, 220), add(0, 67, 96, 220), add(240, 64, 96, 480), add(240, 69, 96, 480); },
        [&] { add(0, 64, 96, 220), add(0, 69, 96, 220), add(240, 62, 96, 480), add(240, 67, 96, 480); },
        [&] { add(0, 64, 96, 360), add(960, 62, 70, 200); },  // a phrase end of 1.5G, a soft start after
    };
    for (const Figure& f : figures)
        for (int i = 0; i < 6; ++i) {
            f();
            t += 11 * kGrouping;
        }
    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const StyleNote& a, const StyleNote& b) { return std::tie(a.tick, a.key) < std::tie(b.tick, b.key); });
    song.bars = int(t / bar) + 1;
    return song;
}

// Horn figures the style songs leave out, so that each scoop row fires: a leap up of five
// semitones from a short note onto a loud one of 1.25G inside a phrase, played six times 11
// grouping times apart. (A leap after a held note, which the vibrato colours, takes no scoop.)
StyleSong HornFiguresSong()
{
    StyleSong song = EmptySong(Style::HornStabs);
    const std::uint32_t bar = 4 * StyleDivision;
    std::uint32_t t = bar;
    for (int i = 0; i < 6; ++i) {
        song.notes.push_back({t, 60, 80, 220});
        song.notes.push_back({t + 240, 65, 100, 300});
        t += 11 * kGrouping;
    }
    song.bars = int(t / bar) + 1;
    return song;
}

// Bass joins the style lines leave out under the join budget, so that each join row fires: a
// legato slide of each width up and down onto an off-beat eighth, a hammer-on or pull-off of one
// and two semitones onto a sixteenth, each after the lead-in the budget needs.
StyleSong BassFiguresSong()
{
    StyleSong song = EmptySong(Style::WalkingBass);
    const std::uint32_t bar = 4 * StyleDivision;
    std::uint32_t t = bar;
    auto add = [&](std::uint32_t at, int key, int velo, int dur) {
        song.notes.push_back({at, std::uint8_t(key), std::uint8_t(velo), std::uint32_t(dur)});
    };
    const auto figure = [&](int step, bool hammer) {
        for (const TriggerNote& n : triggerLeadIn()) add(t + std::uint32_t(n.at), n.key, n.velo, n.dur);
        t += 4 * bar;
        if (hammer) add(t + 480, 45, 96, 110), add(t + 600, 45 + step, 90, 200);
        else add(t + 240, 45, 96, 470), add(t + 720, 45 + step, 90, 400);
        t += 2 * bar;
    };
    for (int step : {2, -2, 3, -3, 4, -4, 5, -5, 7, -7}) figure(step, false);
    for (int step : {2, -2, 1, -1}) figure(step, true);
    std::stable_sort(song.notes.begin(), song.notes.end(),
                     [](const StyleNote& a, const StyleNote& b) { return std::tie(a.tick, a.key) < std::tie(b.tick, b.key); });
    song.bars = int(t / bar) + 1;
    return song;
}

std::vector<RateRow> MeasureAll()
{
    std::vector<RateRow> all;
    const RuleFileList files;
    for (const char* name : ScriptsButEmpty()) {
        const ScriptCase sc = CaseOf(name);
        const RuleScriptPlan plan = ruleScriptPlan(name);
        const RuleFile* file = files.Find(name);
        if (!file) continue;
        std::vector<RateRow> rows;
        const std::set<int> analysis = AnalysisSets(*file);
        for (const RuleSetPlan& set : plan.sets) {
            const RowKind kind = IsReserve(set)            ? RowKind::Reserve
                                 : analysis.count(set.no) ? RowKind::Analysis
                                 : set.needsPlan          ? RowKind::Layer
                                                          : RowKind::Family;
            rows.push_back({name, set.no, set.name.toStdString(), kind, 0, 0});
        }
        std::vector<StyleSong> songs;
        for (Style style : sc.styles) songs.push_back(makeStyleSong(style, kSongSeed));
        if (sc.family == RuleFamily::Kit && !songs.empty()) {
            songs.push_back(EveryKeySong());
            songs.push_back(KitFiguresSong());
        }
        if (sc.family == RuleFamily::Plucked && !songs.empty()) songs.push_back(GuitarFiguresSong());
        if (sc.family == RuleFamily::Bass && !songs.empty()) songs.push_back(BassFiguresSong());
        if (IsHorn(sc.voiceRow) && !songs.empty()) songs.push_back(HornFiguresSong());
        MeasureRates(*file, plan, songs, rows);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    return all;
}

const char kRateHeader[] =
    "# Firing rates of the built-in rule sets on the style songs: for each set, the notes it fires on\n"
    "# (fired) among the notes of its script's style songs (notes), measured by\n"
    "# the rule loop on the static engine over the songs in one part (seed 1, grouping time 240).\n"
    "# Reserve rows and analysis rows (probability 0: they only write slots) are listed but not\n"
    "# checked; layer rows (commits, pitch-bend reset, range set-up: they fire only after a family\n"
    "# row plans or curves) are checked for moved rates, not for silence. Rewrite it on purpose,\n"
    "# with the change that moves the rates:\n"
    "#   QV_WRITE_RULE_SET_RATES=1 build/test/app/rules/app_rules_harness_tests --gtest_filter='*RuleSetCoverage*'\n"
    "# script\tset\tname\tkind\tfired\tnotes\n";

std::map<std::string, RateRow> ReadRates(const char* path)
{
    std::map<std::string, RateRow> rows;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        RateRow r;
        std::string kind;
        std::getline(fields, r.script, '\t');
        fields >> r.set;
        fields.ignore(1);
        std::getline(fields, r.name, '\t');
        std::getline(fields, kind, '\t');
        fields >> r.fired >> r.notes;
        for (RowKind k : {RowKind::Reserve, RowKind::Analysis, RowKind::Layer})
            if (kind == KindName(k)) r.kind = k;
        rows[r.Key()] = r;
    }
    return rows;
}

} // namespace

// Every family set fires on its script's style songs, and no firing rate moves by more than a
// quarter from the committed file.
TEST_F(Harness, RuleSetCoverageMatchesTheRateFile)
{
    const std::vector<RateRow> measured = MeasureAll();
    ASSERT_FALSE(measured.empty());
    if (std::getenv("QV_WRITE_RULE_SET_RATES")) {
        std::ofstream out(QV_RULE_SET_RATES);
        out << kRateHeader;
        for (const RateRow& r : measured)
            out << r.script << '\t' << r.set << '\t' << r.name << '\t'
                << KindName(r.kind) << '\t'
                << r.fired << '\t' << r.notes << '\n';
        ASSERT_TRUE(out.good()) << QV_RULE_SET_RATES;
        GTEST_SKIP() << "rates written to " << QV_RULE_SET_RATES;
    }
    const std::map<std::string, RateRow> stored = ReadRates(QV_RULE_SET_RATES);
    ASSERT_FALSE(stored.empty()) << "no rates in " << QV_RULE_SET_RATES;
    std::vector<std::string> moved, unlisted, silent, gone;
    std::map<std::string, int> silentPerScript;
    std::set<std::string> seen;
    for (const RateRow& r : measured) {
        seen.insert(r.Key());
        const auto it = stored.find(r.Key());
        if (it == stored.end()) {
            unlisted.push_back(r.Key());
            continue;
        }
        if (r.kind != RowKind::Family && r.kind != RowKind::Layer) continue;
        if (r.kind == RowKind::Family && r.fired == 0) {
            ++silentPerScript[r.script];
            if (!ExpectedToFail(r.script, Property::Coverage)) silent.push_back(r.Key());
        }
        const double was = it->second.Rate(), now = r.Rate();
        if (std::abs(now - was) > 0.25 * was || (was == 0.0 && now > 0.0))
            moved.push_back(r.Key() + ": " + std::to_string(was) + " -> " + std::to_string(now));
    }
    for (const auto& [key, row] : stored)
        if (!seen.count(key)) gone.push_back(key);
    for (const char* name : ScriptsButEmpty())
        if (ExpectedToFail(name, Property::Coverage) && !silentPerScript.count(name))
            ADD_FAILURE() << name << ": every family set fires now: delete it from the coverage row of kExpectedToFail";
    EXPECT_TRUE(silent.empty()) << "family sets that never fire:" << Listed(silent, 40);
    EXPECT_TRUE(moved.empty()) << "rates moved by more than 25 %:" << Listed(moved, 40);
    EXPECT_TRUE(unlisted.empty()) << "sets missing from the rate file:" << Listed(unlisted, 40);
    EXPECT_TRUE(gone.empty()) << "rate-file rows no script has:" << Listed(gone, 40);
}

