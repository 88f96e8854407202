// Master-track queries run from "#func" lines on a served host song.
#include "search/CArticSrchMstr.h"

#include "rules/CArticRulValCode.h"
#include "search/CArticSrchMstrCache.h"
#include "search/CArticSrchTempoSpans.h"
#include "testing/ServedHostSong.h"
#include "testing/SrchTestKit.h"
#include "work/ArticBridgePlug.h"

#include <gtest/gtest.h>

namespace {

// Host ticks are twice the engine ticks.
constexpr std::int32_t Host(std::int32_t engineTicks)
{
    // Songs are built in host ticks while the steps answer in engine ticks, so a change placed at
    // Host(1920), which is 3840, reads back as 1920.
    return engineTicks * 2;
}

class MstrSteps : public srchtest::SrchStepFixture {
protected:
    // Each step writes variables of its own, so one run fills _val1 to _val13 without overlap.
    // Both tempo steps are loaded, so _val1 and _val2 must agree at each time.
    CArticRulSet* LoadAll()
    {
        return Load({"#set:1", "#func1:CArticSrchMstrTempo( _thisEvnt.Time, &_val1)",
                     "#func2:CArticSrchMstrTempo2( _thisEvnt.Time, &_val2, &_val3)",
                     "#func3:CArticSrchMstrMeter( _thisEvnt.Time, &_val4, &_val5)",
                     "#func4:CArticSrchMstrKey( _thisEvnt.Time, &_val6, &_val7)",
                     "#func5:CArticSrchMstrChord( _thisEvnt.Time, &_val8, &_val9, &_val10, &_val11)",
                     "#func6:CArticSrchMstrGetTimeFromMeter( _thisEvnt, &_val12)",
                     "#func7:CArticSrchMstrGetTimeFromKey( _thisEvnt, &_val13)", "#prob:1"});
    }
    // Tempo, meter, key and a chord meta that change along the song.
    static void MasterChanges(qvtest::ServedHostSong& s)
    {
        // Tempos are microseconds per quarter note: 60000000 / 500000 gives 120 and 60000000 /
        // 400000 gives 150. Tempo and meter change together at 1920, whereas key and chord start
        // earlier, at 480 and 960.
        s.b.Tempo(0, 500000);
        s.b.Tempo(Host(1920), 400000);
        s.b.TimeSig(Host(1920), 3, 2);
        s.b.KeySig(Host(480), -2, 1);
        // The last four bytes, 1 to 4, come back as the chord step's four outputs, in that order.
        s.b.Meta(s.b.CondBlock(), Host(960), 0x7F, {0x43, 0x7B, 0x01, 1, 2, 3, 4});
    }
    // Index i of the result holds the variable numbered i + 1, the order in which the expected
    // rows are written.
    std::vector<double> Vals(const CArticRulSet* set)
    {
        std::vector<double> out;
        for (int i = 1; i <= 13; ++i) out.push_back(Val(set, i));
        return out;
    }
};

} // namespace

TEST_F(MstrSteps, ValuesInEffectAtTheNotesTime)
{
    qvtest::ServedHostSong s;
    MasterChanges(s);
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = LoadAll();

    struct Row {
        std::int64_t time;
        std::vector<double> vals;
    };
    // Ticks 1919 and 1920 lie on either side of the tempo and meter change, which takes effect on
    // its own tick. Before the first meter the ticks are counted from the song's start, hence 1919
    // in the twelfth column; the key at 480 gives 1919 - 480 = 1439 in the last. The key's -2
    // comes out as the unsigned byte 256 - 2 = 254.
    const Row rows[] = {
        {0, {120, 120, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1919, {120, 120, 0, 0, 0, 254, 1, 1, 2, 3, 4, 1919, 1439}},
        {1920, {150, 150, 1920, 3, 2, 254, 1, 1, 2, 3, 4, 0, 1440}},
        {2400, {150, 150, 1920, 3, 2, 254, 1, 1, 2, 3, 4, 480, 1920}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        Run(set, Note(r.time, 60, 10, 100, blk2));
        EXPECT_EQ(Vals(set), r.vals);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MstrSteps, TempoRoundsToTheNearestBeat)
{
    qvtest::ServedHostSong s;
    // 60000000 / 333333 is about 180.0002, so an exact 180 shows that the answer is rounded.
    s.b.Tempo(0, 333333);
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = LoadAll();
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 180.0);
}

// One set runs in three states: without a facade, with a facade but an empty plug, and with both.
// The copy step stands last so that _val1 turns to 1 once the steps before it have succeeded.
TEST_F(MstrSteps, WithoutFacadeOrPlugTheDefaultsAreWritten)
{
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchMstrTempo2( _thisEvnt.Time, &_val2, &_val3)",
                              "#func2:CArticSrchMstrChord( _thisEvnt.Time, &_val8, &_val9, &_val10, &_val11)",
                              "#func3:CArticSrchMstrGetTimeFromMeter( _thisEvnt, &_val12)",
                              "#func4:CArticSrchCopy( 1, &_val1)", "#prob:1"});
    CArticWrkEvnt* note = Note(2400, 60);
    // 7 differs from the defaults, so a default found after the run must have been written by a
    // step. The set names no _val4 to _val7, hence the null check.
    for (int i = 2; i <= 12; ++i) {
        if (CArticRulDataVal* v = set->GetDataVal(i)) v->SetData(7.0);
    }
    Run(set, note);  // no facade
    EXPECT_EQ(Val(set, 2), 120.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    EXPECT_EQ(Val(set, 8), 0.0);
    EXPECT_EQ(Val(set, 11), 0.0);
    EXPECT_EQ(Val(set, 12), 0.0);
    EXPECT_EQ(Val(set, 1), 1.0);  // the steps succeeded

    qvtest::ServedHostSong s;
    s.b.Tempo(0, 400000);
    rul.SetCEditor(&s.facade);
    // The plug is set through a free function and does not belong to the song, so the old one is
    // kept and put back right after the run.
    const ArticBridgePlug plugged = work::GetBridgePlug();
    work::SetBridgePlug(ArticBridgePlug{});
    // The first run left 120 here, which would hide a step that writes nothing.
    set->GetDataVal(2)->SetData(7.0);
    Run(set, note);
    work::SetBridgePlug(plugged);
    EXPECT_EQ(Val(set, 2), 120.0);
    EXPECT_EQ(Val(set, 1), 1.0);
    // With the plug back, the same set and note give the song's 60000000 / 400000 = 150. The song
    // has no time signature, so _val12 counts from tick 0 and equals the note's own time.
    Run(set, note);
    EXPECT_EQ(Val(set, 2), 150.0);
    EXPECT_EQ(Val(set, 12), 2400.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MstrSteps, NegativeTimeFailsWithTheDefaults)
{
    qvtest::ServedHostSong s;
    s.b.Tempo(0, 400000);
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchMstrTempo( -1, &_val1)", "#prob:1"});
    // The song's tempo at the note is 150, so reading 120 shows that the constant -1 was refused
    // and the default written.
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 120.0);
    EXPECT_TRUE(Reports().empty());
}

// Inside a rule loop each question is asked once per facade and time (the tempo once per tempo
// span), with the answers of the uncached steps; a new loop asks again.
TEST_F(MstrSteps, RuleLoopAsksEachTimeOncePerFacade)
{
    qvtest::ServedHostSong s;
    MasterChanges(s);
    qvtest::ServedHostSong other;
    other.b.Tempo(0, 300000);
    other.b.TimeSig(0, 6, 3);
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = LoadAll();

    // Notes revisited out of order, two at one time, as the sets of a script walk them.
    const std::int64_t times[] = {0, 1919, 1920, 2400, 1920, 0, 2400, 1919};
    // The eight times are four distinct ones, each used twice, so half of the questions repeat
    // even within a single pass.
    std::vector<CArticWrkEvnt*> notes;
    for (std::int64_t t : times) notes.push_back(Note(t, 60, 10, 100, blk2));
    // One pass runs the set over the eight notes and collects thirteen values for each, so that
    // whole passes can be compared.
    const auto answers = [&] {
        std::vector<std::vector<double>> out;
        for (CArticWrkEvnt* note : notes) {
            Run(set, note);
            out.push_back(Vals(set));
        }
        return out;
    };
    CArticSrchMstrCache& cache = CArticSrchMstrCache::ForThread();
    // Meter, key, chord and the two since-signature steps use this cache. No two of them share a
    // Kind, so the number of questions is five as well.
    constexpr std::uint64_t kSteps = 5;  // the tempo steps ask through CArticSrchTempoSpans
    constexpr std::uint64_t kQuestions = 5;
    constexpr std::uint64_t kTimes = 4;
    CArticSrchTempoSpans& spans = CArticSrchTempoSpans::ForThread();
    const std::uint64_t tempoAsks = spans.GetAsks();

    std::uint64_t asks = cache.GetAsks();
    const auto plain = answers();
    // No loop is in progress, so repeats are asked anew: 5 * 8 = 40 queries here and 2 * 8 = 16
    // for the tempo.
    EXPECT_EQ(cache.GetAsks() - asks, kSteps * std::size(times));
    EXPECT_EQ(spans.GetAsks() - tempoAsks, 2 * std::size(times));
    rul.SetCEditor(&other.facade);
    const auto otherPlain = answers();
    // The songs must answer differently, or a cache that mixed up the facades would go unnoticed
    // below. At time 0 the tempo is 120 in one and 60000000 / 300000 = 200 in the other.
    EXPECT_NE(otherPlain, plain);

    {
        const CArticRulValCode::Loop loop;
        rul.SetCEditor(&s.facade);
        asks = cache.GetAsks();
        EXPECT_EQ(answers(), plain);
        EXPECT_EQ(answers(), plain);
        // Two passes cost 5 * 4 = 20 queries: the first asks each question at each distinct time,
        // the second finds the answers kept. The audit's extra queries do not raise this counter,
        // so the sum also holds with the audit on.
        EXPECT_EQ(cache.GetAsks() - asks, kQuestions * kTimes);
        rul.SetCEditor(&other.facade);
        asks = cache.GetAsks();
        EXPECT_EQ(answers(), otherPlain);
        EXPECT_EQ(cache.GetAsks() - asks, kQuestions * kTimes);
        // The facade is part of the cache key, so going to the other song and back within the loop
        // drops nothing.
        rul.SetCEditor(&s.facade);
        asks = cache.GetAsks();
        const std::uint64_t loopTempoAsks = spans.GetAsks();
        EXPECT_EQ(answers(), plain);
        EXPECT_EQ(cache.GetAsks() - asks, 0u);
        EXPECT_EQ(spans.GetAsks() - loopTempoAsks, 0u);
    }
    {
        // A new Loop has another identity, so the first use empties the cache and the 20 queries
        // are made again, though song and times are the same.
        const CArticRulValCode::Loop loop;
        asks = cache.GetAsks();
        EXPECT_EQ(answers(), plain);
        EXPECT_EQ(cache.GetAsks() - asks, kQuestions * kTimes);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MstrSteps, TheTempoStepReadsItsTimeInputAsItStandsAfterAnEdit)
{
    qvtest::ServedHostSong s;
    MasterChanges(s);
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchMstrTempo( _thisEvnt.Time, &_val1)", "#prob:1"});
    // This set is not run; its step is the source of the assignment further down.
    CArticRulSet* fixed = Load({"#set:2", "#func1:CArticSrchMstrTempo( 1920, &_val1)", "#prob:1"});
    auto* step = dynamic_cast<CArticSrchMstrTempo*>(set->GetSrchEvnt(1));
    ASSERT_NE(step, nullptr);
    const CArticRulValCode::Loop loop;
    // The note is bound once by hand, so that Search can be called on the step directly and
    // nothing is bound anew between the edits.
    ASSERT_EQ(set->SetWrkEvnt(Note(2400, 60, 10, 100, blk2)), 0);
    // The first run makes the plan and the second can use the kept one; both must give the tempo
    // at 2400.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(step->Search(), 0);
        EXPECT_EQ(Val(set, 1), 150.0);
    }
    // The edit raises the element edit stamp, so the plan holding the old sign is no longer
    // current. The time now reads as -2400 and is refused.
    step->GetRulElmI1()->SetPlus(0);  // -_thisEvnt.Time: fails with the default
    EXPECT_EQ(step->Search(), 1);
    EXPECT_EQ(Val(set, 1), 120.0);
    *step = *dynamic_cast<CArticSrchMstrTempo*>(fixed->GetSrchEvnt(1));  // (1920, &set 2's _val1)
    // The step now reads a constant, for which no plan becomes ready, and writes to the other
    // set's variable.
    EXPECT_EQ(step->Search(), 0);
    EXPECT_EQ(Val(fixed, 1), 150.0);
    EXPECT_TRUE(Reports().empty());
}

// The latest note start and end over the notes of every track, each block's start added, muted
// tracks too; 0 and 0 for a song without notes, without facade or without the plugged query. The
// question is asked again on every run, also inside a rule loop.
TEST_F(MstrSteps, SongEndOverEveryTrack)
{
    struct HostNote {
        std::int32_t blockStart;  // engine ticks, as the note's time and gate
        std::int32_t time;
        std::int32_t gate;
        bool muted;
    };
    struct Case {
        const char* name;
        std::vector<HostNote> notes;
        double start, end;
    };
    // The latest start and the latest end may belong to different notes: in the third case 1920 is
    // the latest start, yet 960 + 3840 = 4800 outlasts 1920 + 240 = 2160. In the fourth, the
    // block's start gives 1920 + 480 = 2400 and an end of 2400 + 240 = 2640.
    const Case cases[] = {
        {"no notes", {}, 0, 0},
        {"the last note to start ends last", {{0, 480, 480, false}, {0, 960, 960, false}}, 960, 1920},
        {"an earlier note of another track sounds longest", {{0, 1920, 240, false}, {0, 960, 3840, false}}, 1920, 4800},
        {"a late block's start counts", {{0, 1920, 240, false}, {1920, 480, 240, false}}, 2400, 2640},
        {"a muted track counts", {{0, 480, 240, false}, {0, 960, 960, true}}, 960, 1920},
    };
    const char* lines[] = {"#set:1", "#func1:CArticSrchMstrSongEnd( _thisEvnt.Time, &_val2, &_val3)",
                           "#func2:CArticSrchCopy( 1, &_val1)", "#prob:1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::ServedHostSong s;
        s.b.Tempo(0, 500000);
        std::int32_t ch = 0;
        for (const HostNote& n : c.notes) {
            // Each note gets a track and a channel number of its own, in a block that ends with
            // the note. The note's time is counted from its block, so the block's start is not
            // added to it below.
            CTrack* trk = s.AddTrack(11, ch, n.muted);
            CBlock* blk = s.b.AddBlock(trk, Host(n.blockStart), Host(n.blockStart + n.time + n.gate));
            s.b.Note(blk, Host(n.time), static_cast<std::uint32_t>(ch++), 60, Host(n.gate));
        }
        rul.SetCEditor(&s.facade);
        CArticRulSet* set = Load({lines[0], lines[1], lines[2], lines[3]});
        set->GetDataVal(2)->SetData(7.0);
        set->GetDataVal(3)->SetData(7.0);
        Run(set, Note(480, 60));
        EXPECT_EQ(Val(set, 2), c.start);
        EXPECT_EQ(Val(set, 3), c.end);
        EXPECT_EQ(Val(set, 1), 1.0);  // the step succeeded
        // The song is destroyed at the end of this pass, so the rule's pointer to its facade has
        // to be cleared first.
        rul.SetCEditor(nullptr);
    }

    qvtest::ServedHostSong s;
    CBlock* blk = s.b.AddBlock(s.AddTrack(11, 0), 0, Host(1920));
    s.b.Note(blk, Host(480), 0, 60, Host(480));
    CArticRulSet* set = Load({lines[0], lines[1], lines[2], lines[3]});
    CArticWrkEvnt* note = Note(480, 60);
    // Both outputs are preset to 7 on each call, so an answer left over from the run before cannot
    // pass for a new one.
    const auto ran = [&] {
        set->GetDataVal(2)->SetData(7.0);
        set->GetDataVal(3)->SetData(7.0);
        Run(set, note);
        return std::vector<double>{Val(set, 1), Val(set, 2), Val(set, 3)};
    };
    EXPECT_EQ(ran(), (std::vector<double>{1, 0, 0}));  // no facade
    rul.SetCEditor(&s.facade);
    const ArticBridgePlug plugged = work::GetBridgePlug();
    work::SetBridgePlug(ArticBridgePlug{});
    EXPECT_EQ(ran(), (std::vector<double>{1, 0, 0}));  // no query
    work::SetBridgePlug(plugged);
    {
        const CArticRulValCode::Loop loop;
        EXPECT_EQ(ran(), (std::vector<double>{1, 480, 960}));
        // A note added inside the loop tells an asked answer from a kept one: a kept one would
        // stay at 480 and 960, while the new note gives 960 and 960 + 960 = 1920.
        s.b.Note(blk, Host(960), 0, 64, Host(960));
        EXPECT_EQ(ran(), (std::vector<double>{1, 960, 1920}));
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MstrSteps, BindingSignatures)
{
    constexpr int N = 4117, E = 2048, V = 8;
    // Time-input steps are listed with N and the two event-input steps with E. Each output adds
    // one V, from one for the plain tempo to four for the chord.
    srchtest::ExpectSignatures({{"CArticSrchMstrTempo", {N}, {V}},
                                {"CArticSrchMstrTempo2", {N}, {V, V}},
                                {"CArticSrchMstrMeter", {N}, {V, V}},
                                {"CArticSrchMstrKey", {N}, {V, V}},
                                {"CArticSrchMstrChord", {N}, {V, V, V, V}},
                                {"CArticSrchMstrSongEnd", {N}, {V, V}},
                                {"CArticSrchMstrGetTimeFromMeter", {E}, {V}},
                                {"CArticSrchMstrGetTimeFromKey", {E}, {V}}},
                               {"CArticSrchMstr"}, srchtest::BuildSteps::kYes);
}
