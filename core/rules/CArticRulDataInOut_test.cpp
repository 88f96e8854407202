/*
 * Checks the copies that a subroutine call makes through its slots, with one set playing the
 * caller and another the subroutine. Each test binds a single slot to variables of different kinds
 * in turn, hands it argument elements, and reads the destination variable back. The return code
 * tells a copy that was made (0) from an argument or target that was refused (1). The tests call
 * SetData directly and not Copy, so numbers take the general path here too.
 */
#include "rules/CArticRulDataInOut.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulSet.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rultest;

namespace {

// A caller set (number 4, current note key 62) and a subroutine-like set whose variables
// _val1, _str1, _evnt1, _ary1, _vary1 are bound to slots.
struct SlotFixture : ::testing::Test {
    // Members are destroyed in reverse order: the element goes first, then the two sets whose
    // variables it may reference, and notes last.
    Notes notes;
    CArticRulSet caller;
    CArticRulSet sub;
    CArticWrkEvnt* note = nullptr;
    std::unique_ptr<CArticRulElm> elm;

    void SetUp() override
    {
        caller.SetSetNo(4);
        note = notes.Make(30, 960, 62);
        caller.SetWrkEvnt(note);
        using K = CArticRulDataTables;
        // Both sets get a variable 1 of the same kinds, so that every copy has a source and a
        // destination in different sets.
        for (K::Kind kind : {K::kVal, K::kStr, K::kEvnt, K::kAry, K::kVAry}) {
            caller.NewRulData(kind, 1);
            sub.NewRulData(kind, 1);
        }
        caller.GetDataVal(1)->SetData(2.5);
        qv::ByteString text = "Key";
        // The variable copies the text, so the local string may end with SetUp.
        caller.GetDataStr(1)->SetData(&text);
    }

    CArticRulElm* Arg(CArticRulElm* e)
    {
        // Takes ownership and frees the element of the previous call, so a returned pointer holds
        // only until the next Arg.
        elm.reset(e);
        return elm.get();
    }
};

} // namespace

TEST_F(SlotFixture, InputSlotReadsTheArgumentByTheKindOfItsVariable)
{
    CArticRulDataIn in(&sub, 1);
    EXPECT_EQ(in.SetData(Arg(Num(3))), 1);  // no bound variable

    in.SetData(static_cast<CArticRulData*>(sub.GetDataVal(1)));
    // The last argument 0 clears the plus flag, which makes the factor -1: the caller's 2.5
    // arrives as -2.5.
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataVal(1), 0, 0, 0))), 0);
    EXPECT_DOUBLE_EQ(sub.GetDataVal(1)->GetData(), -2.5);
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataEvnt(), rul::kMemKey))), 0);
    EXPECT_DOUBLE_EQ(sub.GetDataVal(1)->GetData(), 62.0);
    EXPECT_EQ(in.SetData(Arg(Num(-4))), 0);
    EXPECT_DOUBLE_EQ(sub.GetDataVal(1)->GetData(), -4.0);
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataStr(1)))), 1);  // a text for a number fails
    // A navigation code designates an event, not a number, so a value variable cannot take it.
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataEvnt(), rul::kNavSelf))), 1);

    // Rebinding replaces the slot's pointer; the kind of the new variable decides how the next
    // arguments are read.
    in.SetData(static_cast<CArticRulData*>(sub.GetDataStr(1)));
    EXPECT_EQ(in.SetData(Arg(Num(5))), 0);  // the constant 5 reads as the text 5
    EXPECT_EQ(sub.GetDataStr(1)->GetData(), "5");
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataStr(1)))), 0);
    EXPECT_EQ(sub.GetDataStr(1)->GetData(), "Key");
    // The quotes belong to the constant's text and are copied with it.
    EXPECT_EQ(in.SetData(Arg(Text("\"Chord\""))), 0);
    EXPECT_EQ(sub.GetDataStr(1)->GetData(), "\"Chord\"");

    in.SetData(static_cast<CArticRulData*>(sub.GetDataEvnt(1)));
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataEvnt(), rul::kNavSelf))), 0);
    EXPECT_EQ(sub.GetDataEvnt(1)->GetEvnt(0), note);
    // The step before left the note in the variable, so the null below shows that a missing
    // neighbour overwrites the old event.
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataEvnt(), rul::kNavNext))), 0);  // none still counts as read
    EXPECT_EQ(sub.GetDataEvnt(1)->GetEvnt(0), nullptr);
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataEvnt(), rul::kMemKey))), 1);

    // The entry sits at index 3, yet the printed count is 1: only entries that hold an event are
    // counted.
    caller.GetDataAry(1)->SetDataEvnt(3, note);
    in.SetData(static_cast<CArticRulData*>(sub.GetDataAry(1)));
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataAry(1)))), 0);
    EXPECT_EQ(sub.GetDataAry(1)->GetData(), "1{:w30}");
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataVAry(1)))), 1);

    caller.GetDataVAry(1)->SetDataEvnt(0, 700u);
    in.SetData(static_cast<CArticRulData*>(sub.GetDataVAry(1)));
    EXPECT_EQ(in.SetData(Arg(Ref(caller.GetDataVAry(1), CArticRulExpEvnt::kVAryIn))), 0);
    EXPECT_EQ(sub.GetDataVAry(1)->GetData(), "1{:w700}");

    in.SetData(static_cast<CArticRulData*>(sub.GetDataExv()));
    EXPECT_EQ(in.SetData(Arg(Num(1))), 1);  // a variable of another kind
}

TEST_F(SlotFixture, OutputSlotWritesTheBoundVariableIntoTheCallersVariable)
{
    CArticRulDataOut out(&sub, 1);
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataVal(1)))), 1);

    // The slot keeps a pointer, not a value, so what counts is the variable's content when the
    // copy runs.
    sub.GetDataVal(1)->SetData(8.0);
    out.SetData(static_cast<CArticRulData*>(sub.GetDataVal(1)));
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataVal(1)))), 0);
    EXPECT_DOUBLE_EQ(caller.GetDataVal(1)->GetData(), 8.0);
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataStr(1)))), 1);  // no fitting target
    // A constant names no variable that could receive the 8.
    EXPECT_EQ(out.SetData(Arg(Num(1))), 1);

    qv::ByteString text = "Up";
    sub.GetDataStr(1)->SetData(&text);
    out.SetData(static_cast<CArticRulData*>(sub.GetDataStr(1)));
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataStr(1)))), 0);
    EXPECT_EQ(caller.GetDataStr(1)->GetData(), "Up");

    sub.GetDataEvnt(1)->SetEvnt(note, 1);
    out.SetData(static_cast<CArticRulData*>(sub.GetDataEvnt(1)));
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataEvnt(1)))), 0);
    EXPECT_EQ(caller.GetDataEvnt(1)->GetEvnt(0), note);

    sub.GetDataAry(1)->SetDataEvnt(0, note);
    out.SetData(static_cast<CArticRulData*>(sub.GetDataAry(1)));
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataAry(1)))), 0);
    EXPECT_EQ(caller.GetDataAry(1)->GetData(), "1{:w30}");
    // The target must have the kind of the bound variable: an event array does not go into a value
    // variable.
    EXPECT_EQ(out.SetData(Arg(Ref(caller.GetDataVal(1)))), 1);
}
