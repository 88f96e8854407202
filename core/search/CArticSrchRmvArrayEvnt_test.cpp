// Filtering the shared event array: by a note property, the rule result of another set, the
// track attribute, the distance from the first member and note-information values and bits.
// Each filter keeps its members in their order at 0 .. n - 1 and writes n.
#include "search/CArticSrchRmvArrayEvnt.h"

#include "rules/CArticRulEvntArray.h"
#include "testing/SrchTestKit.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Evnts = std::vector<CArticWrkEvnt*>;

class RmvArraySteps : public srchtest::SrchStepFixture {
protected:
    // Runs "<step>( <args>, &_val1)" on note a over the members, _val1 set to -1 before; what
    // it wrote.
    double Filter(const std::string& step, const std::string& args, const Evnts& members)
    {
        CArticRulSet* set = Load(std::vector<std::string>{"#set:" + std::to_string(++m_sets),
                                                          "#func1:" + step + "( " + args + ", &_val1)", "#prob:1"});
        set->GetDataVal(1)->SetData(-1.0);
        SetSharedArray(members);
        Run(set, a);
        return Val(set, 1);
    }

    // Start, key, gate, velocity; b and d on strings 3 and 2, the others without fingering.
    CArticWrkEvnt* a = Note(0, 40, 100, 90);
    CArticWrkEvnt* b = FngNote(100, 42, 3, 300, 60);
    CArticWrkEvnt* c = Note(200, 43, 50, 100);
    CArticWrkEvnt* d = FngNote(300, 45, 2, 480, 127);
    CArticWrkEvnt* cc = model.Cc(blk1, 400, 11, 90);  // stored, it leaves its member without an event
    const Evnts all{a, nullptr, b, c, d};

private:
    int m_sets = 0;
};

} // namespace

TEST_F(RmvArraySteps, NotePropertiesKeepTheirMembersInOrderFromIndexZero)
{
    struct Case {
        const char* args;
        Evnts kept;
    };
    const Case cases[] = {
        {"0, 100", {b, c, d}},        // start >= 100
        {"1, 100", {a, b}},           // start <= 100
        {"0, -5", {a, b, c, d}},      // a negative tick value is 0
        {"1, 4294967396", {a, b}},    // the low 32 bits: 100
        {"2, 300", {b, d}},           // gate >= 300
        {"3, 100", {a, c}},           // gate <= 100
        {"4, 400", {b, d}},           // end >= 400
        {"5, 250", {a, c}},           // end <= 250
        {"6, 100", {c, d}},           // velocity >= 100
        {"7, 90.9", {a, b}},          // velocity <= 90
        {"8, 43", {c, d}},            // note number >= 43
        {"9, 42", {a, b}},            // note number <= 42
        {"9, 298", {a, b}},           // the low byte: 42
        {"8, -1", {a, b, c, d}},      // a negative byte value is 0
        {"10, 1", {a, b, c, d}},      // a value that is not 0 keeps every note
        {"10, 256", {}},              // its low byte is 0
        {"11, 0", {a, b, c, d}},
        {"11, -1", {}},               // 255
        {"12, 3", {a, c, d}},         // no fingering, or a string other than 3
        {"13, 3", {a, b, c}},         // no fingering, or string 3
        {"12.9, 259", {a, c, d}},     // type 12, string 3
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        EXPECT_EQ(Filter("CArticSrchRmvArrayEvntType", k.args, all), static_cast<double>(k.kept.size()));
        EXPECT_EQ(SharedArray(), k.kept);
        EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), static_cast<int>(k.kept.size()) - 1);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RmvArraySteps, RuleResultsTrackAttributesAndTheFirstMembersTime)
{
    b->SetProb(127, 1.0);
    d->SetProb(127, 0.25);
    c->SetProb(127, -1.0);
    trk1->SetTrkAttr(2);
    CArticWrkEvnt* other = Note(150, 50, 240, 100, blk2);  // track 2, attribute 0
    CArticWrkEvnt* at95 = Note(95, 41);
    CArticWrkEvnt* at111 = Note(111, 44);
    CArticWrkEvnt* at120 = Note(120, 46);
    struct Case {
        const char* step;
        const char* args;
        Evnts members;
        Evnts kept;
    };
    const Case cases[] = {
        {"CArticSrchRmvArrayEvntProb", "0, 127", all, {b, d}},
        {"CArticSrchRmvArrayEvntProb", "1, 127", all, {a}},
        {"CArticSrchRmvArrayEvntProb", "1.9, 126", all, {a, b, c, d}},
        {"CArticSrchRmvArrayEvntProb", "2, 127", all, {}},
        {"CArticSrchRmvArrayEvntProb", "3, 127", all, {}},
        {"CArticSrchRmvArrayEvntAttri", "0, 2", {a, other, b}, {other}},
        {"CArticSrchRmvArrayEvntAttri", "1, 2", {a, other, b}, {a, b}},
        {"CArticSrchRmvArrayEvntAttri", "2, 5", {a, other, b}, {a, b}},
        {"CArticSrchRmvArrayEvntAttri", "3, 5", {a, other, b}, {other}},
        {"CArticSrchRmvArrayEvntAttri", "4, 0", {a, other, b}, {}},
        {"CArticSrchRmvArrayEvntTimeCmp", "10", {b, at95, at111, at120}, {b, at95}},
        {"CArticSrchRmvArrayEvntTimeCmp", "10.9", {b, at95, nullptr, at111, at120}, {b, at95}},
        {"CArticSrchRmvArrayEvntTimeCmp", "96", {at95, a, at111, d}, {at95, a, at111}},  // from 0
        {"CArticSrchRmvArrayEvntTimeCmp", "0", {nullptr, a, b}, {}},  // no note in slot 0
        // The tolerance's low 32 bits, as the chord filter takes it: 2^32 + 10 acts as 10.
        {"CArticSrchRmvArrayEvntTimeCmp", "4294967306", {b, at95, at111, at120}, {b, at95}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.step) + "( " + k.args + ")");
        EXPECT_EQ(Filter(k.step, k.args, k.members), static_cast<double>(k.kept.size()));
        EXPECT_EQ(SharedArray(), k.kept);
        EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), static_cast<int>(k.kept.size()) - 1);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RmvArraySteps, NoteInformationValuesAndBits)
{
    a->SetNoteInfo(9, 1 << 27);
    b->SetNoteInfo(9, -7);  // every bit but 1 and 2 set
    c->SetNoteInfo(9, 5);
    d->SetNoteInfo(9, 0);
    struct Case {
        const char* step;
        const char* args;
        Evnts kept;
    };
    const Case cases[] = {
        {"CArticSrchRmvArrayEvntNoteInfoType", "9, 0, 5", {a, c}},
        {"CArticSrchRmvArrayEvntNoteInfoType", "9, 1, 5.9", {b, c, d}},
        {"CArticSrchRmvArrayEvntNoteInfoType", "9, 2, 5", {a, b, d}},
        {"CArticSrchRmvArrayEvntNoteInfoType", "9.5, 3, -7", {b}},
        {"CArticSrchRmvArrayEvntNoteInfoType", "9, 4, 5", {a, b, c, d}},  // another type keeps all
        {"CArticSrchRmvArrayEvntNoteInfoType", "0, 3, 0", {a, b, c, d}},
        {"CArticSrchRmvArrayEvntNoteInfoBitType", "9, 27, 1", {c, d}},  // drops a and b
        {"CArticSrchRmvArrayEvntNoteInfoBitType", "9, 59, 0", {a, b}},  // the low 5 bits: 27
        {"CArticSrchRmvArrayEvntNoteInfoBitType", "9, 0, 0", {b, c}},
        {"CArticSrchRmvArrayEvntNoteInfoBitType", "9, 2, 1", {a, b, d}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.step) + "( " + k.args + ")");
        EXPECT_EQ(Filter(k.step, k.args, all), static_cast<double>(k.kept.size()));
        EXPECT_EQ(SharedArray(), k.kept);
    }
    // Another mode leaves the array as it is and writes 0.
    EXPECT_EQ(Filter("CArticSrchRmvArrayEvntNoteInfoBitType", "9, 27, 2", all), 0.0);
    EXPECT_EQ(SharedArray(), all);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RmvArraySteps, OutOfRangeInputsAreReportedAndChangeNothing)
{
    struct Case {
        const char* step;
        const char* args;
        const char* report;
    };
    const Case cases[] = {
        {"CArticSrchRmvArrayEvntType", "14, 0", "14"},
        {"CArticSrchRmvArrayEvntType", "-0.5, 0", "0"},
        {"CArticSrchRmvArrayEvntType", "13.5, 0", "13"},
        {"CArticSrchRmvArrayEvntProb", "3.5, 127", "3"},
        {"CArticSrchRmvArrayEvntProb", "0, -1", "-1"},
        {"CArticSrchRmvArrayEvntAttri", "4.5, 0", "4"},
        {"CArticSrchRmvArrayEvntAttri", "1, -0.5", "0"},
        {"CArticSrchRmvArrayEvntTimeCmp", "-1", "-1"},
        {"CArticSrchRmvArrayEvntNoteInfoType", "10, 0, 0", "10"},
        {"CArticSrchRmvArrayEvntNoteInfoType", "-1, 0, 0", "-1"},
        {"CArticSrchRmvArrayEvntNoteInfoBitType", "10, 27, 1", "10"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.step) + "( " + k.args + ")");
        ClearReports();
        EXPECT_EQ(Filter(k.step, k.args, all), 0.0);
        EXPECT_EQ(SharedArray(), (Evnts{a, nullptr, b, c, d}));
        EXPECT_EQ(Reports(), std::vector<std::string>{k.report});
    }
}

TEST_F(RmvArraySteps, AnArrayOfMembersWithoutEventsIsEmptied)
{
    const char* const filters[][2] = {
        {"CArticSrchRmvArrayEvntType", "0, 0"},           {"CArticSrchRmvArrayEvntProb", "1, 127"},
        {"CArticSrchRmvArrayEvntAttri", "0, 9"},          {"CArticSrchRmvArrayEvntTimeCmp", "1000"},
        {"CArticSrchRmvArrayEvntNoteInfoType", "0, 2, 0"}, {"CArticSrchRmvArrayEvntNoteInfoBitType", "0, 1, 1"},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f[0]);
        EXPECT_EQ(Filter(f[0], f[1], {cc, nullptr, cc}), 0.0);
        EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);
        EXPECT_EQ(rul.GetRulDataEvnt(0), nullptr);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(RmvArraySteps, WithoutAContainerOrItsArrayTheFiltersWriteZero)
{
    struct NoArrayRul : CArticRul {
        using CArticRul::CArticRul;
        void Drop() { DeleteRulDataEvntArray(); }
    };
    NoArrayRul bare(&model.Wrk(), nullptr);
    bare.Drop();
    const auto lines = rultest::Lines({
        "#set:1",
        "#func1:CArticSrchRmvArrayEvntType( 9, 42, &_val1)",
        "#func2:CArticSrchRmvArrayEvntProb( 0, 1, &_val2)",
        "#func3:CArticSrchRmvArrayEvntAttri( 1, 0, &_val3)",
        "#func4:CArticSrchRmvArrayEvntTimeCmp( 10, &_val4)",
        "#func5:CArticSrchRmvArrayEvntNoteInfoType( 0, 0, 0, &_val5)",
        "#func6:CArticSrchRmvArrayEvntNoteInfoBitType( 0, 0, 0, &_val6)",
        "#prob:1",
    });
    for (CArticRul* container : {static_cast<CArticRul*>(&bare), static_cast<CArticRul*>(nullptr)}) {
        SCOPED_TRACE(container ? "no array" : "no container");
        CArticRulSet set(container, &model.Wrk());
        int dup = 0;
        ASSERT_EQ(set.Load(lines, &dup), 0);
        for (int i = 1; i <= 6; ++i) set.GetDataVal(i)->SetData(-1.0);
        Run(&set, a);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(Val(&set, i), 0.0) << "_val" << i;
    }
    CArticSrchRmvArrayEvntChord chord(nullptr, 1, nullptr, nullptr, nullptr);
    CArticRulEvntArray::EvntList list;
    int kept = -1;
    EXPECT_EQ(chord.MakeEvntList(&list), 1);
    EXPECT_EQ(chord.MakeRulDataEvntArray(&list, &kept), 1);
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(Reports().empty());
}

namespace {

// Chord thinning over C4, E4, G4 at tick 0 and C5 at 480, and a few smaller sets.
class ChordThinning : public RmvArraySteps {
protected:
    CArticWrkEvnt* c4 = Note(0, 60, 240, 100, blk2);
    CArticWrkEvnt* e4 = Note(0, 64, 240, 100, blk2);
    CArticWrkEvnt* g4 = Note(0, 67, 240, 100, blk2);
    CArticWrkEvnt* c4b = Note(0, 60, 240, 100, blk2);  // a second C4 at the same tick
    CArticWrkEvnt* p5 = Note(5, 62, 240, 100, blk2);
    CArticWrkEvnt* q10 = Note(10, 59, 240, 100, blk2);
    CArticWrkEvnt* r11 = Note(11, 55, 240, 100, blk2);
    CArticWrkEvnt* c5 = Note(480, 72, 240, 100, blk2);
    CArticWrkEvnt* x500 = Note(500, 64, 240, 100, blk2);
};

} // namespace

TEST(ChordThinningBinding, TheChordStepRegistersItsSignature)
{
    srchtest::ExpectSignatures({{"CArticSrchRmvArrayEvntChord", {4117, 4117}, {8}}}, {}, srchtest::BuildSteps::kYes);
}

TEST_F(ChordThinning, EachTypeThinsEveryChordAndTheWalkGoesOnFromTheFirstEntryLeft)
{
    struct Case {
        const char* args;
        Evnts members;
        Evnts after;
    };
    const Evnts chords{c4, e4, g4, c5};
    const Case cases[] = {
        {"0, 10", chords, {g4, c5}},
        {"1, 10", chords, {c4, c5}},
        {"2, 10", chords, {c4, e4, c5}},
        {"2.9, 10", chords, {c4, e4, c5}},
        // C4 goes from the walk's position, so the next chord starts at E4 and loses it too.
        {"3, 10", chords, {g4, c5}},
        {"0, 10", {c4, nullptr, e4, cc, g4}, {g4}},  // holes and members without events are dropped
        // Not sorted: the member at 500 ends the first chord, the one at 5 starts its own.
        {"0, 10", {c4, x500, p5}, {c4, x500, p5}},
        // A member starting before the chord's first ends it too.
        {"1, 10", {q10, c4}, {q10, c4}},
        // One note number: the first member stays.
        {"0, 0", {c4, c4b}, {c4}},
        {"2, 0", {c4, c4b}, {c4}},
        {"3, 0", {c4b, c4}, {c4b}},
        // The tolerance is inclusive; after E4 goes, the next chord starts at the member at 10 and
        // takes the one at 11.
        {"1, 10", {e4, q10, r11}, {r11}},
        {"1, 9", {e4, q10, r11}, {e4, r11}},
        // Only the low 32 bits of the tolerance count: 2^32 + 9 acts as 9, 2^32 as 0.
        {"1, 4294967305", {e4, q10, r11}, {e4, r11}},
        {"0, 4294967296", {c4, c4b}, {c4}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        EXPECT_EQ(Filter("CArticSrchRmvArrayEvntChord", k.args, k.members), static_cast<double>(k.after.size()));
        EXPECT_EQ(SharedArray(), k.after);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ChordThinning, ASingleMemberOrARefusedInputLeavesTheArray)
{
    struct Case {
        const char* args;
        Evnts members;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {"0, 10", {nullptr, c4}, {}},
        {"3.5, 10", {c4, e4}, {"3"}},
        {"-0.5, 10", {c4, e4}, {"0"}},
        {"0, -1", {c4, e4}, {"-1"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        ClearReports();
        EXPECT_EQ(Filter("CArticSrchRmvArrayEvntChord", k.args, k.members), 0.0);
        EXPECT_EQ(SharedArray(), k.members);
        EXPECT_EQ(Reports(), k.reports);
    }
}

TEST_F(ChordThinning, ChordOperationsOnTheirOwn)
{
    CArticSrchRmvArrayEvntChord step(nullptr, 1, nullptr, nullptr, nullptr);
    CArticSrchRmvArrayEvntChord::EvntList chord, toDelete;
    for (CArticWrkEvnt* e : {g4, c4, e4, c4b}) chord.AddTail(e);
    const auto listed = [](const CArticSrchRmvArrayEvntChord::EvntList& list) { return Evnts(list.begin(), list.end()); };
    const Evnts expected[] = {{c4, e4, c4b}, {g4, e4, c4b}, {g4}, {c4, c4b}};
    for (int type = 0; type <= 3; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(step.EvaChordList(&chord, type, &toDelete), 0);
        EXPECT_EQ(listed(toDelete), expected[type]);
    }
    EXPECT_EQ(step.EvaChordList(&chord, 4, &toDelete), 1);
    EXPECT_TRUE(toDelete.IsEmpty());

    // From the head, the first entry equal to the first event goes, then the next one equal to
    // the second; the position moves on past a removed entry and no further.
    CArticSrchRmvArrayEvntChord::EvntList list;
    for (CArticWrkEvnt* e : {e4, c4, g4, e4}) list.AddTail(e);
    qv::Position pos = list.GetHeadPosition();
    list.GetNext(pos);  // at c4
    toDelete.RemoveAll();
    toDelete.AddTail(c4);
    toDelete.AddTail(e4);
    EXPECT_EQ(step.DelEvnt(&list, pos, &toDelete), 1);
    EXPECT_EQ(listed(list), (Evnts{e4, g4}));
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(list.GetAt(pos), g4);

    int kept = -1;
    EXPECT_EQ(step.RmvChord(0, 10, &kept), 1);  // no rule set
    EXPECT_EQ(kept, 0);
}
