// The generator's table of search steps and expression classes against the engine's own step
// binding and class registry, and the typed writers' refusal of wrong calls.
#include "rules/RuleTemplateStepCalls.h"

#include "rules/RuleTemplateSteps.h"

#include "loader/CArticExpUtil.h"
#include "rules/ArticRulCodes.h"
#include "search/CArticSrchUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Wrong names do not compile; wrong counts and kinds are not callable.
static_assert(std::is_invocable_v<decltype(srch::Lim), UnitWriter&, QByteArray, int, int>);
// The output is an optional last argument: left out, the writer takes a fresh variable itself;
// given, it writes into one reserved earlier.
static_assert(std::is_invocable_v<decltype(srch::Lim), UnitWriter&, QByteArray, int, int, stepcall::Out>);
static_assert(!std::is_invocable_v<decltype(srch::Lim), UnitWriter&, QByteArray, int>);
// Only an Out may follow the last input, so a surplus number cannot pass for an output variable.
static_assert(!std::is_invocable_v<decltype(srch::Lim), UnitWriter&, QByteArray, int, int, int>);
static_assert(!std::is_invocable_v<decltype(srch::IsEvnt), UnitWriter&, int>);
static_assert(!std::is_invocable_v<decltype(srch::GetNoteInfo), UnitWriter&, stepcall::Out, int>);
static_assert(std::is_invocable_v<decltype(expc::Del), UnitWriter&, stepcall::Notes>);
// The note list has its own type, so a bare variable name is refused even for a single note.
static_assert(!std::is_invocable_v<decltype(expc::Del), UnitWriter&, QByteArray>);
static_assert(!std::is_invocable_v<decltype(expc::DurAbs), UnitWriter&, stepcall::Notes>);
// The line options come before the notes and may be left out, as the Del check above does.
static_assert(std::is_invocable_v<decltype(expc::DurAbs), UnitWriter&, stepcall::ExpLine, stepcall::Notes, int>);

// A writer writes its line when called, and C++ leaves open the order of a call's arguments and
// of the operands of +: a writer's result goes on only once named in a local, never straight
// into a writer's input, a step's argument or a +.
template <class L, class R>
concept Joinable = requires(L&& l, R&& r) { std::forward<L>(l) + std::forward<R>(r); };
static_assert(std::is_convertible_v<WriterResult, QByteArray>);
static_assert(std::is_convertible_v<const WriterResult&, WriterInput>);
// A plain type is tested here as a temporary and const WriterResult& as a named local, so these
// two checks together separate an unnamed result from a named one.
static_assert(!std::is_convertible_v<WriterResult, WriterInput>);
static_assert(std::is_invocable_v<decltype(srch::Lim), UnitWriter&, const WriterResult&, int, int>);
static_assert(!std::is_invocable_v<decltype(srch::Lim), UnitWriter&, WriterResult, int, int>);
static_assert(!std::is_invocable_v<decltype(expc::DurAbs), UnitWriter&, stepcall::Notes, WriterResult>);
static_assert(std::is_invocable_v<decltype(&requireAtMost), UnitWriter&, const WriterResult&, QByteArray>);
static_assert(!std::is_invocable_v<decltype(&requireAtMost), UnitWriter&, WriterResult, QByteArray>);
static_assert(!std::is_invocable_v<decltype(&operand), WriterResult>);
static_assert(Joinable<const WriterResult&, const char*>);
static_assert(!Joinable<WriterResult, const char*>);
// The right operand is checked as well, since a named QByteArray on the left does not settle when
// the writer on the right runs.
static_assert(!Joinable<QByteArray, WriterResult>);

// One mask per letter, in argument order: "EN" gives kMaskEvnt, then kMaskNumIn. A letter not
// listed falls through to the event list mask, and an empty string gives an empty vector.
std::vector<int> inputMasks(const char* kinds)
{
    std::vector<int> out;
    for (const char* k = kinds; *k; ++k)
        out.push_back(*k == 'N'   ? rul::kMaskNumIn
                      : *k == 'X' ? rul::kMaskNumTextIn
                      : *k == 'E' ? rul::kMaskEvnt
                      : *k == 'T' ? rul::kMaskTextIn
                                  : rul::kMaskEvntList);
    return out;
}

// Unlisted letters mean an array output here, so "AV" gives kArgAryOut, then kMaskValOut.
std::vector<int> outputMasks(const char* kinds)
{
    std::vector<int> out;
    for (const char* k = kinds; *k; ++k)
        out.push_back(*k == 'V' ? rul::kMaskValOut : *k == 'E' ? rul::kArgEvntOut : rul::kArgAryOut);
    return out;
}

TEST(RuleTemplateStepCalls, SearchStepsAreTheEnginesSignatures)
{
    const rul::SrchBinding& binding = CArticSrchUtil::GetBinding();
    // An empty table would skip the loop and pass without checking a step.
    ASSERT_FALSE(ruleSearchSteps().empty());
    for (const StepSignature& s : ruleSearchSteps()) {
        int inCount = -1, outCount = -1;
        int inMasks[rul::kMaxSrchArg] = {}, outMasks[rul::kMaxSrchArg] = {};
        // Must be an ASSERT: the counts start at -1 and become range ends below, so an unknown
        // name has to end the test first.
        ASSERT_EQ(binding.argmentInfo(s.name, &inCount, inMasks, &outCount, outMasks), 0) << s.name;
        // Comparing vectors checks the argument count along with each mask.
        EXPECT_EQ(std::vector<int>(inMasks, inMasks + inCount), inputMasks(s.in)) << s.name;
        EXPECT_EQ(std::vector<int>(outMasks, outMasks + outCount), outputMasks(s.outs)) << s.name;
    }
}

TEST(RuleTemplateStepCalls, ExpressionClassesAreTheRegistrysDescriptions)
{
    ASSERT_FALSE(ruleExpressionClasses().empty());
    for (const StepSignature& c : ruleExpressionClasses()) {
        int count = -1;
        int masks[CArticExpUtil::kMaxArg] = {};
        ASSERT_EQ(CArticExpUtil::GetArgmentInfo(c.name, &count, masks), 0) << c.name;
        const CArticExpUtil::Entry* entry = CArticExpUtil::Find(c.name);
        // Ends the test before the next line dereferences the entry.
        ASSERT_NE(entry, nullptr) << c.name;
        EXPECT_NE(entry->desc, nullptr) << c.name << " is not built";
        std::vector<int> expected;
        // Only N and T are told apart from the event list here; the E and X of the search steps
        // would be taken for lists.
        for (const char* k = c.in; *k; ++k)
            expected.push_back(*k == 'N' ? rul::kMaskNumIn : *k == 'T' ? rul::kMaskTextIn : rul::kMaskEvntList);
        EXPECT_EQ(std::vector<int>(masks, masks + count), expected) << c.name;
    }
}

TEST(RuleTemplateStepCalls, WritesTheEnginesLineForm)
{
    QList<QByteArray> lines;
    SubroutineTable subs;
    UnitWriter w(lines, subs);
    // Takes _val1 before any line is written, so the next step's own output is _val2: numbers
    // follow the order of reservation, not of use.
    const QByteArray early = w.outVal();
    const QByteArray lim = srch::Lim(w, "_thisEvnt.Dur", 1, 127);
    EXPECT_EQ(lim, "_val2");
    srch::GetNoteInfo(w, "_thisEvnt", 7, outVar(early));
    srch::ClrAllArrayEvnt(w);
    // Values and arrays are numbered separately, hence _ary1 beside _val3.
    const auto [chord, count] = srch::GetChord(w, "_thisEvnt");
    expc::Del(w, notes({"_thisEvnt", "_evnt1"}));
    // The third option writes the Mstr: prefix, and the empty first one names no variable.
    expc::TempoFermata(w, stepcall::ExpLine{{}, false, true}, 1, notes({"_thisEvnt"}), 130, 0);
    expc::DurAbs(w, stepcall::ExpLine{early}, notes({"_thisEvnt"}), 30);
    EXPECT_EQ(chord, "_ary1");
    EXPECT_EQ(count, "_val3");
    // Steps and expressions count their lines separately, and a note list is preceded by its
    // length, as in 2{_thisEvnt, _evnt1}.
    EXPECT_EQ(lines, (QList<QByteArray>{
                         "#func1:CArticSrchLim( _thisEvnt.Dur, 1, 127, &_val2)",
                         "#func2:CArticSrchGetNoteInfo( _thisEvnt, 7, &_val1)",
                         "#func3:CArticSrchClrAllArrayEvnt()",
                         "#func4:CArticSrchGetChord( _thisEvnt, &_ary1, &_val3)",
                         "#exp1:CArticExpDel( 2{_thisEvnt, _evnt1})",
                         "#exp2:Mstr:CArticExpTempoFermata( 1, 1{_thisEvnt}, 130, 0)",
                         "#exp3:_val1:CArticExpDurAbs( 1{_thisEvnt}, 30)",
                     }));
}

} // namespace
