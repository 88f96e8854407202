// Every built-in script converts its family's song through the engine library, as the program
// calls it.
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "SmfBytes.h"
#include "SmfEvents.h"
#include "host/CQuorvelCoreIF.h"
#include "song/VoiceTables.h"
#include "convert/ConvertThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using qvtest::Bytes;

// Zero-based, so this is the channel General MIDI counts as 10 and keeps for percussion.
constexpr int kDrumChannel = 9;

// The object comes from the library's create function, so it goes back through the library's own
// delete function. As a unique_ptr deleter this also covers the early returns in Convert.
struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};

// The arguments are ignored and 1 is returned for each call, so nothing here waits for a user.
int Answer(const char*, const char*, unsigned) { return 1; }
const QuorvelModule kModule{kQuorvelModuleVersion, &Answer};

// Ticks count 480 to a quarter, and dur is a length, not an end tick.
struct DllNote {
    std::uint32_t tick;
    std::uint8_t key;
    std::uint8_t velo;
    std::uint32_t dur;
};

// The song of a script's family at 480 ticks per quarter, from the second beat on: for a kit
// every key once, an eighth apart; otherwise one phrase per emitting set (previous note, the
// note the set reacts to, the next note, as its trigger says).
std::vector<DllNote> FamilyNotes(const RuleScriptPlan& plan)
{
    std::vector<DllNote> notes;
    if (plan.family == RuleFamily::Kit) {
        // Key 0 falls on tick 480 and key 127 on 480 + 240 * 127 = 30960. The length of 120 is
        // half the spacing, so no two kit notes overlap.
        for (int key = 0; key < 128; ++key)
            notes.push_back({480u + 240u * std::uint32_t(key), std::uint8_t(key), 100, 120});
        return notes;
    }
    std::uint32_t t = 480;
    for (const RuleSetPlan& set : plan.sets) {
        if (!set.emits) continue;
        const RuleSetTrigger& g = set.trigger;
        // A negative key means the trigger asks for no particular one, and 60 stands in.
        const int key = g.key >= 0 ? g.key : 60;
        notes.push_back({t, 60, std::uint8_t(g.preVelo), 120});
        // With pre 240 and gap 480, a phrase begun at 480 has its own note at 720 and the next
        // note at 1200; the following phrase begins at 720 + 480 + 1920 = 3120.
        t += std::uint32_t(g.pre);
        notes.push_back({t, std::uint8_t(key), std::uint8_t(g.velo), std::uint32_t(g.dur)});
        // The clamp keeps the stepped key a valid data byte: key 120 with step 12 gives 127, where
        // 132 would have its high bit set and read as a status byte.
        notes.push_back({t + std::uint32_t(g.gap), std::uint8_t(std::clamp(key + g.step, 1, 127)), 100, std::uint32_t(g.nextDur)});
        t += std::uint32_t(g.gap) + 1920;
    }
    return notes;
}

Bytes Song(const std::vector<DllNote>& notes, std::uint8_t ch)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        Bytes bytes;
    };
    std::vector<Ev> evs;
    for (const DllNote& n : notes) {
        evs.push_back({n.tick, 1, {std::uint8_t(0x90 | ch), n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {std::uint8_t(0x80 | ch), n.key, 0}});
    }
    // When a key is struck again on the tick where its last note ends, the note-off has to come
    // first or it would end the new note. Events equal in tick and order stay as they were added.
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    // A plan without emitting sets leaves no events, and back() on an empty vector is undefined,
    // so the track then ends at tick 0.
    track.End(evs.empty() ? 0 : evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

// One run in the program's calling order for one channel, with the script's lines; the
// converted bytes (empty on FALSE).
Bytes Convert(const Bytes& song, std::uint8_t ch, int voiceRow, const RuleFile& script, int* result)
{
    std::unique_ptr<CQuorvelCoreIF, CoreDeleter> core(CreateQuorvelCore(&kModule));
    *result = -1;
    // The result stays -1 when ConvertSmf is not reached, which the caller can tell from a
    // conversion that returned 0.
    if (!core) return {};
    Bytes out;
    core->CreateProcessor();
    core->CreateDocument();
    // This has to agree with the division of 480 that Song writes in the header.
    core->SetResolution(480);
    // The parameters are fetched once for each of the sixteen channels, but only the pass for ch
    // fills in the rest and converts; the others set just the resolution.
    for (int c = 0; c < 16; ++c) {
        CQVConvPrm* prm = core->GetConvParam();
        if (!prm) return {};
        prm->m_resolution = 480;
        if (c != ch) continue;
        prm->m_active = 1;
        prm->m_ch = ch;
        prm->m_bankMsb = 0;
        prm->m_bankLsb = 0;
        prm->m_program = 1;
        prm->m_pbCtrl = 0;
        ConvertThread::setProcessingKind(voiceRow, prm);
        // The rule lines have to be in place before ConvertSmf runs, and clearing first leaves
        // only this script's lines.
        core->ClearRuleLines();
        // The length passed includes the terminating zero, which QByteArray keeps behind its data.
        for (const QByteArray& line : script.GetLines())
            core->AddRuleLine(line.constData(), int(line.size() + 1));
        // ConvertSmf gets writable access, so it works on a copy: the caller converts the same
        // song a second time for comparison.
        Bytes input = song;
        std::uint8_t* data = input.data();
        int length = int(input.size());
        *result = core->ConvertSmf(&data, &length);
        // Both pointer and length are passed by address, so the result is read through data, not
        // input, and copied before the processor and document are deleted.
        if (*result && data) out.assign(data, data + length);
    }
    core->DeleteProcessor();
    core->DeleteDocument();
    return out;
}

std::vector<qvtest::SmfEvent> ChannelEvents(const Bytes& song, int ch)
{
    std::vector<qvtest::SmfEvent> events;
    const qvtest::SmfFile file = qvtest::ReadSmf(song);
    EXPECT_TRUE(file.ok);
    // The converted file has twice the input's resolution, so an input tick of 480 is found at
    // 960.
    EXPECT_EQ(file.division, 960);
    for (const qvtest::SmfEvent& ev : file.events)
        if (ev.Channel() == ch) events.push_back(ev);
    return events;
}

struct ScriptsThroughTheLibrary : ::testing::TestWithParam<const char*> {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
    }
};

} // namespace

// The same song is converted twice, with the script under test and with "Empty". The second result
// shows what the library does without rules, so the differences can be put down to the script.
TEST_P(ScriptsThroughTheLibrary, ConvertsItsFamilysSong)
{
    const RuleFileList files;
    const RuleScriptPlan plan = ruleScriptPlan(GetParam());
    const RuleFile* script = files.Find(plan.name);
    const RuleFile* empty = files.Find("Empty");
    ASSERT_TRUE(script && empty);
    // "Debug" is named by no voice: it runs on the guitar song of "01".
    const RuleScriptPlan songPlan = plan.family == RuleFamily::Debug ? ruleScriptPlan("01") : plan;
    // front() below needs at least one row; only the first voice naming the script is tried.
    ASSERT_FALSE(songPlan.voiceRows.empty());
    const int row = songPlan.voiceRows.front();
    const bool kit = plan.family == RuleFamily::Kit;
    const std::uint8_t ch = kit ? kDrumChannel : 0;
    const std::vector<DllNote> notes = FamilyNotes(songPlan);
    const Bytes song = Song(notes, ch);

    int result = 0;
    const Bytes converted = Convert(song, ch, row, *script, &result);
    ASSERT_EQ(result, 1);
    int baseResult = 0;
    const Bytes base = Convert(song, ch, row, *empty, &baseResult);
    ASSERT_EQ(baseResult, 1);
    const auto events = ChannelEvents(converted, ch);
    const auto baseEvents = ChannelEvents(base, ch);

    auto noteOns = [](const std::vector<qvtest::SmfEvent>& evs) {
        return std::count_if(evs.begin(), evs.end(), [](const qvtest::SmfEvent& ev) { return ev.IsNoteOn(); });
    };
    switch (plan.family) {
    case RuleFamily::Debug:
        // Traces change nothing; only the layer's ties join notes.
        EXPECT_LE(noteOns(events), noteOns(baseEvents));
        break;
    case RuleFamily::Kit: {
        EXPECT_NE(converted, base);
        // The deleted keys come from the voice table and not from the script's plan, so a script
        // that deletes the wrong keys is noticed.
        std::set<int> deleted;
        for (int key = 0; key < 128; ++key)
            if (voiceTableEntry(row)->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) deleted.insert(key);
        // A multimap keeps doubled note-ons apart, so the count of exactly one below fails for a
        // lost note and for a repeated one.
        std::multimap<std::pair<std::uint32_t, int>, int> ons;  // (tick, key) -> velocity
        for (const qvtest::SmfEvent& ev : events) {
            if (!ev.IsNoteOn()) continue;
            EXPECT_EQ(deleted.count(ev.data[0]), 0u) << "deleted key " << int(ev.data[0]) << " at " << ev.tick;
            ons.insert({{ev.tick, ev.data[0]}, ev.data[1]});
        }
        // Every other key keeps its musical time; humanising and accents move velocities a little.
        for (const DllNote& n : notes) {
            if (deleted.count(n.key)) continue;
            // Key 10 was written at 480 + 240 * 10 = 2880 and is looked up at 5760.
            const auto [from, to] = ons.equal_range({n.tick * 2, n.key});
            ASSERT_EQ(std::distance(from, to), 1) << "key " << int(n.key);
            EXPECT_NEAR(from->second, n.velo, 8) << "key " << int(n.key);
        }
        break;
    }
    default: {
        // Velocities and gates are shaped; only the strokes of a tremolo or a rasgueado add
        // notes, on the keys of the notes they replace.
        EXPECT_NE(converted, base);
        const bool strokes = std::any_of(plan.sets.begin(), plan.sets.end(), [](const RuleSetPlan& set) {
            return set.name.startsWith("MandolinTremolo") || set.name.startsWith("Rasgueado");
        });
        // Without stroke sets, notes may be joined or dropped, but their number must not grow.
        if (!strokes) {
            EXPECT_LE(noteOns(events), noteOns(baseEvents));
            break;
        }
        // Strokes change the number and times of the notes, so only the keys are compared with the
        // input.
        std::set<int> keys;
        for (const DllNote& n : notes) keys.insert(n.key);
        for (const qvtest::SmfEvent& ev : events) {
            if (ev.IsNoteOn()) {
                EXPECT_EQ(keys.count(ev.data[0]), 1u) << "key " << int(ev.data[0]) << " at " << ev.tick;
            }
        }
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, ScriptsThroughTheLibrary,
                         ::testing::ValuesIn([] {
                             // "Empty" is the baseline, and comparing it with itself would fail
                             // the check that the output differs.
                             std::vector<const char*> names;
                             for (const char* name : RuleFileNames)
                                 if (std::string(name) != "Empty") names.push_back(name);
                             return names;
                         }()),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("s") + info.param;
                         });
