// Judging the shared event array as a whole: repeated figures, summary values of a note
// property, and the spacing of consecutive notes.
#include "search/CArticSrchEvaArrayEvnt.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Evnts = std::vector<CArticWrkEvnt*>;

// Each check goes through a loaded rule set, so argument parsing, the step and its output are
// exercised together.
class EvaArraySteps : public srchtest::SrchStepFixture {
protected:
    // Runs "<call>" (whose output is &_val1, set to -1 before) on the first member, or on a new
    // note when there is none; what it wrote.
    double Eva(const std::string& call, const Evnts& members)
    {
        // A new set number per call keeps the many calls of one test from loading the same number
        // twice.
        CArticRulSet* set =
            Load(std::vector<std::string>{"#set:" + std::to_string(++m_sets), "#func1:" + call, "#prob:1"});
        // No expected result is -1, so a step that fails to write its 0 shows up.
        set->GetDataVal(1)->SetData(-1.0);
        SetSharedArray(members);
        // The set needs a note to run on even when the array is empty; the substitute is not put
        // into the array.
        Run(set, !members.empty() && members.front() ? members.front() : Note(9600, 60, 240, 100, blk2));
        return Val(set, 1);
    }
    // Notes of these keys at these starts, in a fresh block.
    Evnts Notes(const std::vector<int>& keys, const std::vector<std::int64_t>& starts,
                std::vector<std::int64_t> gates = {})
    {
        // The case tables build their notes before any case runs, so a block of its own keeps one
        // case's notes apart from another's.
        CArticWrkBlk* blk = model.AddBlk(trk1);
        Evnts out;
        for (std::size_t i = 0; i < keys.size(); ++i)
            out.push_back(Note(starts[i], static_cast<std::uint8_t>(keys[i]), gates.empty() ? 100 : gates[i], 100, blk));
        return out;
    }
    // Keys at a spacing of 120 ticks.
    Evnts Even(const std::vector<int>& keys)
    {
        // Even spacing gives groups of one size the same span, so tolerance 0 suffices and only
        // contour and turns decide.
        std::vector<std::int64_t> starts;
        for (std::size_t i = 0; i < keys.size(); ++i) starts.push_back(120 * static_cast<std::int64_t>(i));
        return Notes(keys, starts);
    }

private:
    int m_sets = 0;
};

// D lies above B here, so G B D is a rising figure like C E G.
constexpr int C = 60, E = 64, G = 67, B = 71, D = 74;

} // namespace

TEST(EvaArrayBinding, TheEvaluationNamesRegisterTheirSignatures)
{
    constexpr int N = 4117, V = 8;
    srchtest::ExpectSignatures({{"CArticSrchEvaArrayEvntArp", {N}, {V}},
                                {"CArticSrchEvaArrayEvntRng", {N}, {V}},
                                {"CArticSrchEvaArrayEvntType", {N, N}, {V}}},
                               {}, srchtest::BuildSteps::kYes);
}

TEST_F(EvaArraySteps, ARepeatedFigureGivesItsSize)
{
    struct Case {
        const char* what;
        Evnts members;
        const char* tolerance;
        double size;
    };
    // In C E G C E G C E, size 2 fails because C E rises and G C falls, size 3 does not divide 8,
    // and size 4 gives the contours up, up, down and up, down, up. In the no-turn case the second
    // figure starts on the G that ended the first, which is not lower.
    const Case cases[] = {
        {"C E G C E G", Even({C, E, G, C, E, G}), "0", 3},
        {"G E C G E C", Even({G, E, C, G, E, C}), "0", 3},
        {"C E G C E G C E", Even({C, E, G, C, E, G, C, E}), "0", 0},
        {"C E C E", Even({C, E, C, E}), "0", 2},
        {"C E G", Even({C, E, G}), "0", 0},
        {"C E G then G B D: no turn", Even({C, E, G, G, B, D}), "0", 0},
        {"second figure 10 ticks wider", Notes({C, E, G, C, E, G}, {0, 120, 240, 360, 480, 610}), "0", 0},
        {"second figure wider, tolerance 10", Notes({C, E, G, C, E, G}, {0, 120, 240, 360, 480, 610}), "10.9", 3},
        {"first figure wider, tolerance 10", Notes({C, E, G, C, E, G}, {0, 130, 250, 360, 480, 600}), "10", 3},
        {"first figure wider, tolerance 9", Notes({C, E, G, C, E, G}, {0, 130, 250, 360, 480, 600}), "9", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Eva(std::string("CArticSrchEvaArrayEvntArp( ") + k.tolerance + ", &_val1)", k.members), k.size);
    }
    EXPECT_TRUE(Reports().empty());
    // Runs after the check for no reports, so the rejected tolerance is the one entry expected
    // below.
    EXPECT_EQ(Eva("CArticSrchEvaArrayEvntArp( -1, &_val1)", Even({C, E, C, E})), 0.0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"-1"});
}

TEST_F(EvaArraySteps, TheGroupOperationsOnTheirOwn)
{
    // The group operations work on their arguments alone, so the step needs no rule set or
    // container.
    CArticSrchEvaArrayEvntArp step(nullptr, 1, nullptr, nullptr);
    CArticSrchEvaArrayEvntArp::EvntList list;
    const Evnts notes = Notes({C, E, G, C, E, G}, {0, 130, 250, 360, 480, 600});
    for (CArticWrkEvnt* e : notes) list.AddTail(e);
    CArticSrchEvaArrayEvntArp::RenpuList groups;
    // The first figure spans 250 ticks and the second 600 - 360 = 240, so reordering has something
    // to move.
    ASSERT_EQ(step.GetRenpu(&list, 3, 1, &groups), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0]->GetHead(), notes[3]);  // the tighter figure first
    ASSERT_EQ(step.GetRenpu(&list, 3, 0, &groups), 1);
    EXPECT_EQ(groups[0]->GetHead(), notes[0]);
    // Six notes do not split into fours; the groups of the previous cut must be gone as well.
    EXPECT_EQ(step.GetRenpu(&list, 4, 0, &groups), 0);
    EXPECT_TRUE(groups.empty());

    std::uint32_t span = 0;
    std::vector<std::uint8_t> pattern;
    // The whole list serves as one group: 600 - 0 ticks, with the fall from G to C as the third
    // step.
    EXPECT_EQ(step.GetRenpuInfo(&list, &span, &pattern), 0);
    EXPECT_EQ(span, 600u);
    EXPECT_EQ(pattern, (std::vector<std::uint8_t>{1, 1, 255, 1, 1}));
    EXPECT_EQ(step.GetNextRenpuEvnt(&list, notes[2]), notes[3]);
    EXPECT_EQ(step.GetNextRenpuEvnt(&list, notes[5]), nullptr);
    EXPECT_EQ(step.GetNextRenpuEvnt(&list, nullptr), nullptr);
}

TEST_F(EvaArraySteps, SummaryValuesOfTheNotes)
{
    CArticWrkEvnt* low = Note(0, 60, 0, 100);
    CArticWrkEvnt* high = Note(10, 61, 120, 101);
    CArticWrkEvnt* cc = model.Cc(blk1, 20, 11, 90);
    // Indexed by type. The means round up from halves: keys 121 / 2 = 60.5 to 61, velocities 201 /
    // 2 = 100.5 to 101; the gates give 120 / 2 = 60.
    const double expected[] = {61, 60, 61, 120, 0, 60, 101, 100, 101};
    for (int type = 0; type <= 8; ++type) {
        SCOPED_TRACE(type);
        // The controller event and the hole must not count; a third member in the divisor would
        // lower the means.
        EXPECT_EQ(Eva("CArticSrchEvaArrayEvntRng( " + std::to_string(type) + ", &_val1)", {low, cc, nullptr, high}),
                  expected[type]);
    }
    EXPECT_EQ(Eva("CArticSrchEvaArrayEvntRng( 9, &_val1)", {low, high}), 0.0);
    EXPECT_EQ(Eva("CArticSrchEvaArrayEvntRng( 8, &_val1)", {}), 0.0);
    // Here 0 is the real longest gate, not a failure.
    EXPECT_EQ(Eva("CArticSrchEvaArrayEvntRng( 3, &_val1)", {low}), 0.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(EvaArraySteps, TheSpacingOfConsecutiveNotes)
{
    struct Case {
        const char* args;
        Evnts members;
        double result;
    };
    // The limits are exclusive. With a gate of 100 and limit 10 the next note must start before
    // 110, so 109 passes and 110 fails; keys 60 and 65 differ by 5, which is not less than 5.
    const Case cases[] = {
        {"1, 240", Notes({C, E, G}, {0, 200, 430}), 1},
        {"1, 240", Notes({C, E}, {0, 240}), 0},
        {"1, 4294967536", Notes({C, E}, {0, 200}), 1},  // low 32 bits: 240
        {"0, 10", Notes({C, E}, {0, 109}, {100, 100}), 1},
        {"0, 10", Notes({C, E}, {0, 110}, {100, 100}), 0},
        {"2, 5", Notes({C, E, C}, {0, 10, 20}), 1},
        {"2, 5", Notes({C, 65}, {0, 10}), 0},
        {"2, 261", Notes({C, E}, {0, 10}), 1},  // low byte: 5
        {"0, 1000", Notes({C}, {0}), 0},
        {"1, 1000", Notes({C}, {0}), 0},
        {"2, 100", Notes({C}, {0}), 0},
        {"3, 100", Notes({C, E}, {0, 10}), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        EXPECT_EQ(Eva(std::string("CArticSrchEvaArrayEvntType( ") + k.args + ", &_val1)", k.members), k.result);
    }
    EXPECT_TRUE(Reports().empty());
    // A negative limit is reported with its argument text, unlike the unknown type 3 above, which
    // fails silently.
    EXPECT_EQ(Eva("CArticSrchEvaArrayEvntType( 1, -1, &_val1)", Notes({C, E}, {0, 10})), 0.0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"-1"});
}
