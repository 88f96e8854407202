/*
 * Runs the three passes over rule script lines on small hand-written sets and units: moving guards
 * forward, judging whether a unit is pure, and writing pure calls in line. The tests go through
 * tables of cases, many of them refusals, where the lines must come back exactly as they went in.
 * The passes work on text, so spacing, step numbers and trailing comments count in the comparison.
 */
#include "rules/RuleGuardOrder.h"

#include <gtest/gtest.h>

namespace {

QList<QByteArray> guardLines(std::initializer_list<const char*> lines)
{
    QList<QByteArray> out;
    for (const char* l : lines) out.append(l);
    return out;
}

} // namespace

TEST(RuleGuardOrder, GuardsGoAheadOfPureLinesOnly)
{
    struct Case {
        const char* name;
        std::vector<bool> pure;
        QList<QByteArray> in;
        QList<QByteArray> out;  // empty: unchanged
    };
    // The leading region is the seven lines before CArticSrchPutNoteInfo, which ends it. With unit
    // 1 pure, the steps writing _val5 and _val3, the value line and the break on _val4 are guards;
    // the compare of _val1 stays behind because the helper writes that variable, and so does its
    // break on _val2. The key test after the write stays put although it reads only the note.
    // Steps are renumbered, so #func3 becomes #func1, but #val4 keeps its number, which names a
    // variable.
    const QList<QByteArray> helperFirst = guardLines({
        "#sub1( &_val1)",
        "#func1:CArticSrchValCmp( _val1, 0, 0, &_val2)",
        "#func2:CArticSrchBreak( _val2)",
        "#func3:CArticSrchLim( _thisEvnt.Prob1, 1, 99999, &_val5)",
        "#func4:CArticSrchGetNoteInfoBit( _thisEvnt, 9, 22, &_val3)",
        "#val4:1 - _val3",
        "#func5:CArticSrchBreak( _val4)   ; unclaimed",
        "#func6:CArticSrchPutNoteInfo( _thisEvnt, 3, _val5)",
        "#func7:CArticSrchKeyMore( _thisEvnt, 60, &_val6)",
        "#func8:CArticSrchBreak( _val6)",
        "#prob:1",
    });
    // Why the unchanged cases stay: an impure or unknown helper on the first line leaves no region
    // at all, and a neighbour search ends it just as early. Slot 12 is outside 0 to 9, so that
    // read is a barrier. A neighbour's member makes the value line unfit as a guard, and the break
    // reading it stays too. A variable with two writers cannot be moved. In the last two cases an
    // earlier line that stays behind reads _val3, so moving its writer ahead would change what
    // that line reads.
    const std::vector<Case> cases = {
        {"the note's own tests before a pure helper and the test of its output",
         {true},
         helperFirst,
         guardLines({
             "#func1:CArticSrchLim( _thisEvnt.Prob1, 1, 99999, &_val5)",
             "#func2:CArticSrchGetNoteInfoBit( _thisEvnt, 9, 22, &_val3)",
             "#val4:1 - _val3",
             "#func3:CArticSrchBreak( _val4)   ; unclaimed",
             "#sub1( &_val1)",
             "#func4:CArticSrchValCmp( _val1, 0, 0, &_val2)",
             "#func5:CArticSrchBreak( _val2)",
             "#func6:CArticSrchPutNoteInfo( _thisEvnt, 3, _val5)",
             "#func7:CArticSrchKeyMore( _thisEvnt, 60, &_val6)",
             "#func8:CArticSrchBreak( _val6)",
             "#prob:1",
         })},
        {"a helper with effects", {false}, helperFirst, {}},
        {"a helper the script does not hold as a unit", {}, helperFirst, {}},
        {"a neighbour search",
         {},
         guardLines({"#func1:CArticSrchGetChordFirst( _thisEvnt, &_evnt1)", "#func2:CArticSrchKeyMore( _thisEvnt, 60, &_val1)",
                     "#func3:CArticSrchBreak( _val1)"}),
         {}},
        {"a slot read that can fail",
         {true},
         guardLines({"#sub1( &_val1)", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 12, &_val2)", "#func2:CArticSrchBreak( _val2)"}),
         {}},
        {"a neighbour's member in the guard",
         {true},
         guardLines({"#sub1( &_val1)", "#val2:_evnt1.Key - 60", "#func1:CArticSrchBreak( _val2)"}),
         {}},
        {"a variable written twice",
         {true},
         guardLines({"#sub1( &_val1)", "#func1:CArticSrchKeyMore( _thisEvnt, 60, &_val2)", "#func2:CArticSrchBreak( _val2)",
                     "#func3:CArticSrchValMore( _val1, 0, &_val2)"}),
         {}},
        {"a guard's output an earlier helper call reads",
         {true},
         guardLines({"#sub1( _val3, &_val1)", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val3)",
                     "#func2:CArticSrchValMore( _val1, 0, &_val2)", "#func3:CArticSrchBreak( _val2)", "#prob:1"}),
         {}},
        {"a guard's output an earlier value line reads",
         {},
         guardLines({"#val1:_val3 + 1", "#func1:CArticSrchKeyMore( _thisEvnt, 60, &_val3)", "#func2:CArticSrchBreak( _val1)"}),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three header lines lie before index 3 and are not parsed; #dir:0 would otherwise be
        // a barrier and stop all reordering.
        QList<QByteArray> lines = guardLines({"#set:5", "#name:x", "#dir:0"}) + c.in;
        orderRuleSetGuards(lines, 3, c.pure);
        EXPECT_EQ(lines, guardLines({"#set:5", "#name:x", "#dir:0"}) + (c.out.isEmpty() ? c.in : c.out));
    }
}

TEST(RuleGuardOrder, PureUnitsOnlyTestAndCompute)
{
    struct Case {
        const char* name;
        QList<QByteArray> unit;
        bool pure;
    };
    const std::vector<bool> units = {true, false};
    // The break would pass as a guard in a set, but inside a unit it is refused on its own
    // account. The event parameter fails because parameters must be _valN variables, whatever the
    // steps do.
    const std::vector<Case> cases = {
        {"tests and arithmetic",
         guardLines({"#name:BeatClass", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 7, &_val1)", "#val4:_val1 / 256",
                     "#func2:CArticSrchInt( _val4, &_val2)", "#func3:CArticSrchRem( _val2, 16, &_val3)", "#out1:_val3"}),
         true},
        {"a call of a pure unit", guardLines({"#name:a", "#in1:_val1", "#sub1( _val1, &_val2)", "#out1:_val2"}), true},
        {"a call of an impure unit", guardLines({"#name:a", "#sub2( &_val1)", "#out1:_val1"}), false},
        {"an event parameter", guardLines({"#name:a", "#in1:_evnt1", "#func1:CArticSrchKeyMore( _thisEvnt, 1, &_val1)"}), false},
        {"a write", guardLines({"#name:a", "#func1:CArticSrchPutNoteInfo( _thisEvnt, 3, 1)"}), false},
        {"a break", guardLines({"#name:a", "#func1:CArticSrchBreak( 1)"}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isPureRuleUnit(c.unit, units), c.pure);
    }
}

TEST(RuleGuardOrder, PureCallsWrittenInLineOnlyWhenTheyComputeTheSame)
{
    struct Case {
        const char* name;
        QList<QByteArray> in;
        QList<QByteArray> out;  // empty: unchanged
    };
    // Unit 1 takes a gate and bands the note's length; unit 2 reads a variable before writing
    // it; unit 3 writes the note.
    const std::vector<QList<QByteArray>> units = {
        guardLines({"#name:Band", "#in1:_val1", "#func1:CArticSrchLim( _val1, 1, 99999, &_val2)", "#val3:_val2 / 2",
                    "#func2:CArticSrchValMore( _thisEvnt.Dur, _val3, &_val4)", "#val5:_val4 + 1", "#out1:_val5"}),
        guardLines({"#name:Stale", "#func1:CArticSrchValMore( _val2, 0, &_val1)", "#func2:CArticSrchInt( 3, &_val2)",
                    "#out1:_val1"}),
        guardLines({"#name:Write", "#func1:CArticSrchPutNoteInfo( _thisEvnt, 3, 1)", "#out1:_val1"}),
    };
    // Stale is marked pure on purpose: it has no effects, so its refusal has to come from the
    // check that a step reads no variable before its writer has run.
    const std::vector<bool> pure = {true, true, false};
    // In the first case the set uses variables up to _val3, so the helper's own start at _val4:
    // its _val2, _val3 and _val4 become _val4, _val5 and _val6, its input becomes 240 and its
    // output _val5 becomes the caller's _val1. The refusals protect values: an argument must have
    // one writer, ahead of the call, and an output must be written by the call alone and not be
    // read earlier, even through a value line such as #val2. A negated argument is refused since
    // arguments are pasted in as text, where a minus could meet another.
    const std::vector<Case> cases = {
        {"a constant argument; the helper's variables numbered past the set's",
         guardLines({"#sub1( 240, &_val1)", "#func1:CArticSrchBreak( _val1)", "#val3:_val1 * 2", "#prob:_val3"}),
         guardLines({"#func1:CArticSrchLim( 240, 1, 99999, &_val4)", "#val5:_val4 / 2",
                     "#func2:CArticSrchValMore( _thisEvnt.Dur, _val5, &_val6)", "#val1:_val6 + 1",
                     "#func3:CArticSrchBreak( _val1)", "#val3:_val1 * 2", "#prob:_val3"})},
        {"an argument written ahead by a step",
         guardLines({"#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val2)", "#sub1( _val2, &_val1)", "#prob:_val1"}),
         guardLines({"#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val2)", "#func2:CArticSrchLim( _val2, 1, 99999, &_val3)",
                     "#val4:_val3 / 2", "#func3:CArticSrchValMore( _thisEvnt.Dur, _val4, &_val5)", "#val1:_val5 + 1",
                     "#prob:_val1"})},
        {"an argument written after the call",
         guardLines({"#sub1( _val2, &_val1)", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val2)", "#prob:_val1"}),
         {}},
        {"an argument written twice",
         guardLines({"#func1:CArticSrchInt( 2, &_val2)", "#func2:CArticSrchInt( 3, &_val2)", "#sub1( _val2, &_val1)",
                     "#prob:_val1"}),
         {}},
        {"a negated argument", guardLines({"#sub1( -_thisEvnt.Dur, &_val1)", "#prob:_val1"}), {}},
        {"an output the set also writes",
         guardLines({"#sub1( 240, &_val1)", "#func1:CArticSrchInt( 3, &_val1)", "#prob:_val1"}),
         {}},
        {"an output read ahead of the call",
         guardLines({"#val2:_val1 + 1", "#func1:CArticSrchBreak( _val2)", "#sub1( 240, &_val1)", "#prob:_val1"}),
         {}},
        {"a helper variable read before it is written", guardLines({"#sub2( &_val1)", "#prob:_val1"}), {}},
        {"a helper with effects", guardLines({"#sub3( &_val1)", "#prob:_val1"}), {}},
        {"arguments short of the parameters", guardLines({"#sub1( &_val1)", "#prob:_val1"}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<QByteArray> lines = guardLines({"#set:5", "#name:x", "#dir:0"}) + c.in;
        // Each unit counts as already called once; otherwise the first call in the set would be
        // kept and no case would show a change.
        std::vector<bool> kept = {true, true, true};
        inlinePureRuleCalls(lines, 3, units, pure, kept);
        EXPECT_EQ(lines, guardLines({"#set:5", "#name:x", "#dir:0"}) + (c.out.isEmpty() ? c.in : c.out));
    }
}

TEST(RuleGuardOrder, TheFirstCallOfEachHelperStays)
{
    const std::vector<QList<QByteArray>> units = {
        guardLines({"#name:Gap", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val1)", "#out1:_val1"})};
    const QList<QByteArray> call = guardLines({"#sub1( &_val1)", "#prob:_val1"});
    const QList<QByteArray> inLine = guardLines({"#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val1)", "#prob:_val1"});
    std::vector<bool> kept;
    // The flags in kept carry over from round to round while the lines start afresh. The first
    // round finds kept empty, grows it to one entry, marks the unit and leaves the call; the later
    // two find the mark and write the step in line.
    for (const QList<QByteArray>& want : {call, inLine, inLine}) {
        QList<QByteArray> lines = call;
        inlinePureRuleCalls(lines, 0, units, {true}, kept);
        EXPECT_EQ(lines, want);
    }
}
