// Note-info slot steps run from "#func" lines: reading and writing slots and bits, writing them
// on the events of an array variable, and the signatures of the slot, fingering and mark steps.
#include "search/CArticSrchGetNoteInfo.h"
#include "search/CArticSrchPutNoteInfo.h"
#include "search/CArticSrchSetAryNoteInfo.h"

#include "base/CacheAudit.h"
#include "rules/CArticRulDataAry.h"
#include "testing/CacheAuditCatch.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using NoteInfoSteps = srchtest::SrchStepFixture;

// A step that makes _ary1 (an array variable exists once a step writes it) and leaves it empty.
constexpr const char* kMakeAry1 = "#func9:CArticSrchGetCc( _thisEvnt, 0, 0, 0, &_ary1)";

// The status of step no of set, run again on the note the set holds.
int NoteInfoStatus(CArticRulSet* set, int no)
{
    // A missing step gives -1, which matches neither of the statuses the tests expect, 0 for
    // success and 1 for failure, so the caller's check fails as well.
    CArticSrchEvnt* step = set->GetSrchEvnt(no);
    EXPECT_NE(step, nullptr) << "no step " << no;
    return step ? step->Search() : -1;
}

} // namespace

// Each row gives a step's inputs and then its outputs. In this table a name ending in Type takes
// one more number in front, the condition, and the steps that write slots, values or marks have no
// output.
TEST(NoteInfoStepBinding, TheNamesRegisterTheirSignaturesAndBuildTheirOwnClasses)
{
    constexpr int E = 2048, N = 4117, V = 8, A = 17024;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchGetNoteInfo", {E, N}, {V}},
        {"CArticSrchGetNoteInfoBit", {E, N, N}, {V}},
        {"CArticSrchGetNoteInfoType", {N, E, N}, {V}},
        {"CArticSrchGetNoteInfoBitType", {N, E, N, N}, {V}},
        {"CArticSrchSetAryNoteInfoType", {N, A, N, N}, {}},
        {"CArticSrchSetAryNoteInfoBitType", {N, A, N, N, N}, {}},
        {"CArticSrchNoteInfoSwapOnTime", {E, N}, {V}},
        {"CArticSrchNoteInfoSwapDur", {E, N}, {V}},
        {"CArticSrchNoteInfoSwapKey", {E, N}, {V}},
        {"CArticSrchNoteInfoSwapVelo", {E, N}, {V}},
        {"CArticSrchSwapArrayEvntNoteInfo", {N, N}, {V}},
        {"CArticSrchPutNoteInfo", {E, N, N}, {}},
        {"CArticSrchPutNoteInfoBit", {E, N, N, N}, {}},
        {"CArticSrchPutNoteInfoType", {N, E, N, N}, {}},
        {"CArticSrchPutNoteInfoBitType", {N, E, N, N, N}, {}},
        {"CArticSrchGetGen", {E}, {V}},
        {"CArticSrchGetPos", {E}, {V}},
        {"CArticSrchGetGracedFlg", {E}, {V}},
        {"CArticSrchGetPbWhitenFlg", {E}, {V}},
        {"CArticSrchPutGen", {E, N}, {}},
        {"CArticSrchPutGenType", {N, E, N}, {}},
        {"CArticSrchPutPos", {E, N}, {}},
        {"CArticSrchPutPosType", {N, E, N}, {}},
        {"CArticSrchSetSearched", {N, E, N}, {}},
        {"CArticSrchSetSearchedThis", {N, E}, {}},
        {"CArticSrchSetSearchedArea", {N, E, E, N}, {}},
        {"CArticSrchSetSearchedAreaThis", {N, E, E}, {}},
        {"CArticSrchSetSearchedAry", {N, N, A}, {}},
        {"CArticSrchSetSearchedAryThis", {N, A}, {}},
    };
    // CArticSrchNoteInfoSwap is passed apart from the rows: it is the shared frame of the four
    // single-note exchanges and not a step that rules can call.
    srchtest::ExpectSignatures(rows, {"CArticSrchNoteInfoSwap"}, srchtest::BuildSteps::kYes);
}

// Runs the plain and the conditional readers side by side on the same slot and bit, so that one
// row fixes the rounding and range rules for all of them.
TEST_F(NoteInfoSteps, SlotsAndBitsAreTruncatedAndTestedUnsigned)
{
    CArticWrkEvnt* n = Note(0, 60);
    // 64 has only bit 6 set, so slot 0 reads 1 for bit 6 and 0 for bit 0.
    n->SetNoteInfo(0, 64);
    n->SetNoteInfo(2, 5);   // bits 0 and 2
    n->SetNoteInfo(9, -1);  // every bit, the sign bit included
    struct Row {
        const char* slot;
        const char* bit;
        double value;  // of the slot
        double set;    // of the bit
    };
    // The valid slots read here hold 64, 5 or -1, none of them zero, so the loop can take a zero
    // value to mean an invalid slot. Keep that true when adding rows. 4294967296 is 2 to the power
    // 32: a conversion that wrapped would turn it into slot 0 and read 64, which the expected 0
    // rules out.
    const Row rows[] = {
        {"2", "0", 5, 1},
        {"2", "1", 5, 0},
        {"2.9", "2.9", 5, 1},
        {"9.7", "31", -1, 1},
        {"9", "32", -1, 0},
        {"9", "-1", -1, 0},
        {"-0.5", "-0.5", 64, 0},  // both truncate to 0
        {"9.999", "31.999", -1, 1},
        {"-0.999", "-0.999", 64, 0},
        {"0", "6", 64, 1},
        {"10", "0", 0, 0},
        {"-1", "0", 0, 0},
        {"4294967296", "0", 0, 0},
        {"_val9", "0", 0, 0},  // NaN
        {"9", "_val9", -1, 0},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.slot) + " / " + r.bit);
        const std::string s = r.slot, b = r.bit;
        // Steps 3 and 4 have a set condition, and 0.5 counts as set because the condition is not
        // truncated. Steps 5 and 6 have a clear one and must write 0.0 whatever the slot holds.
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(++setNo),
            "#val9:0 / 0",
            "#func1:CArticSrchGetNoteInfo( _thisEvnt, " + s + ", &_val1)",
            "#func2:CArticSrchGetNoteInfoBit( _thisEvnt, " + s + ", " + b + ", &_val2)",
            "#func3:CArticSrchGetNoteInfoType( 1, _thisEvnt, " + s + ", &_val3)",
            "#func4:CArticSrchGetNoteInfoBitType( 0.5, _thisEvnt, " + s + ", " + b + ", &_val4)",
            "#func5:CArticSrchGetNoteInfoType( 0, _thisEvnt, " + s + ", &_val5)",
            "#func6:CArticSrchGetNoteInfoBitType( 0, _thisEvnt, " + s + ", " + b + ", &_val6)",
            "#prob:1",
        });
        Run(set, n);
        EXPECT_EQ(Val(set, 1), r.value);
        EXPECT_EQ(Val(set, 2), r.set);
        EXPECT_EQ(Val(set, 3), r.value);
        EXPECT_EQ(Val(set, 4), r.set);
        EXPECT_EQ(Val(set, 5), 0.0);
        EXPECT_EQ(Val(set, 6), 0.0);
        // The plain steps fail where the slot or bit is invalid; the conditional ones succeed.
        const bool slotOk = r.value != 0.0;
        EXPECT_EQ(NoteInfoStatus(set, 1), slotOk ? 0 : 1);
        // Step 2 is left out because its status depends on the bit as well as on the slot: with
        // slot 9 and bit 32 the slot is valid and the bit is not.
        for (int no = 3; no <= 6; ++no) EXPECT_EQ(NoteInfoStatus(set, no), 0) << no;
        // The readers must not write: all ten slots are compared with their starting values after
        // each row.
        for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(n->GetNoteInfo(slot), slot == 0 ? 64 : slot == 2 ? 5 : slot == 9 ? -1 : 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NoteInfoSteps, AMissingEventReadsZeroFailsAndLeavesNoMark)
{
    // The only note in the model, so Next, WrkNext and Pre all lead to no event.
    CArticWrkEvnt* last = Note(0, 60);
    last->SetNoteInfo(1, 7);
    CArticRulSet* set = Load({"#set:2", "#evnt4:_thisEvnt.Pre", "#func1:CArticSrchGetNoteInfo( _thisEvnt.Next, 1, &_val1)",
                              "#func2:CArticSrchGetNoteInfoType( 1, _thisEvnt.WrkNext, 1, &_val2)",
                              "#func3:CArticSrchGetNoteInfoBit( _evnt4, 1, 0, &_val3)",
                              "#func4:CArticSrchGetNoteInfo( _thisEvnt, 1, &_val4)", "#prob:1"});
    Run(set, last);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    // The fourth step reads the current note and still gives 7, so the three failures before it
    // neither stop the search nor disturb later steps.
    EXPECT_EQ(Val(set, 4), 7.0);
    // A set condition does not excuse a missing event: the conditional reader fails here, whereas
    // it succeeds on an invalid slot.
    EXPECT_EQ(NoteInfoStatus(set, 2), 1);
    EXPECT_EQ(Err(last, set), 0);
    EXPECT_TRUE(Reports().empty());
}

// Runs one array step per row on three events held by the array and on one event left outside it,
// then compares two slots of each.
TEST_F(NoteInfoSteps, ArrayStepsWriteEveryEventOfTheArrayWhenTheConditionIsSet)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* cc = model.Cc(blk1, 500, 1, 10);  // an array variable holds any event
    CArticWrkEvnt* outside = Note(960, 64);
    for (CArticWrkEvnt* e : {a, b, cc, outside}) e->SetNoteInfo(9, 0x10);
    struct Row {
        const char* line;
        int status;
        std::int32_t slot4;  // slot 4 of a, b and cc afterwards
        std::int32_t slot9;
    };
    // Slot 4 starts at 3 and slot 9 at 0x10, which is bit 4 alone, so these values mean that
    // nothing was written. Setting bit 3 gives 0x18, clearing bit 4 gives 0, and setting bit 31
    // gives 0x80000010. The value 0.5 sets a bit because it is not zero, while -0.5 written to a
    // slot truncates to 0. An invalid slot or bit still gives status 0.
    const Row rows[] = {
        {"CArticSrchSetAryNoteInfoType( 1, _ary1, 4, 64.9)", 0, 64, 0x10},
        {"CArticSrchSetAryNoteInfoType( 0.5, _ary1, 4, -0.5)", 0, 0, 0x10},
        {"CArticSrchSetAryNoteInfoType( 1, _ary1, 4, -7.9)", 0, -7, 0x10},
        {"CArticSrchSetAryNoteInfoType( 0, _ary1, 4, 64)", 0, 3, 0x10},
        {"CArticSrchSetAryNoteInfoType( 1, _ary1, 10, 64)", 0, 3, 0x10},
        {"CArticSrchSetAryNoteInfoType( 1, _ary1, -1, 64)", 0, 3, 0x10},
        {"CArticSrchSetAryNoteInfoBitType( 1, _ary1, 9, 3, 1)", 0, 3, 0x18},
        {"CArticSrchSetAryNoteInfoBitType( 1, _ary1, 9, 4, 0)", 0, 3, 0},
        {"CArticSrchSetAryNoteInfoBitType( 1, _ary1, 9, 31, 0.5)", 0, 3, static_cast<std::int32_t>(0x80000010u)},
        {"CArticSrchSetAryNoteInfoBitType( 0, _ary1, 9, 3, 1)", 0, 3, 0x10},
        {"CArticSrchSetAryNoteInfoBitType( 1, _ary1, 9, 32, 1)", 0, 3, 0x10},
        {"CArticSrchSetAryNoteInfoBitType( 1, _ary1, 10, 3, 1)", 0, 3, 0x10},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // Both slots are put back before each row, on the outside event too, so a row's result
        // does not depend on the rows before it.
        for (CArticWrkEvnt* e : {a, b, cc, outside}) {
            e->SetNoteInfo(4, 3);
            e->SetNoteInfo(9, 0x10);
        }
        CArticRulSet* set = Load(std::vector<std::string>{"#set:" + std::to_string(++setNo),
                                                          kMakeAry1, std::string("#func1:") + r.line,
                                                          "#prob:1"});
        // The current note is set without searching the set, and the array is then filled by hand.
        ASSERT_EQ(set->SetWrkEvnt(a), 0);
        CArticRulDataAry* ary = set->GetDataAry(1);
        ASSERT_NE(ary, nullptr);
        ary->SetDataEvnt(0, a);
        // The gap comes before b, so a step that stopped at the first empty element would leave cc
        // and b unwritten and fail the checks below.
        ary->SetDataEvnt(3, cc);  // index 1 and 2 empty
        ary->SetDataEvnt(4, b);
        // Runs step 1 alone. A search of the whole set would also run step 9, which writes _ary1.
        EXPECT_EQ(NoteInfoStatus(set, 1), r.status);
        for (CArticWrkEvnt* e : {a, b, cc}) {
            EXPECT_EQ(e->GetNoteInfo(4), r.slot4);
            EXPECT_EQ(e->GetNoteInfo(9), r.slot9);
        }
        EXPECT_EQ(outside->GetNoteInfo(4), 3);
        EXPECT_EQ(outside->GetNoteInfo(9), 0x10);
    }
    EXPECT_TRUE(Reports().empty());
}

// An array with no events counts as success for both steps, and the current note is not used in
// its place: slot 4 of a keeps its 3.
TEST_F(NoteInfoSteps, ArrayStepsWithAnEmptyArrayWriteNothingAndSucceed)
{
    CArticWrkEvnt* a = Note(0, 60);
    a->SetNoteInfo(4, 3);
    CArticRulSet* set = Load({"#set:1", kMakeAry1, "#func1:CArticSrchSetAryNoteInfoType( 1, _ary1, 4, 64)",
                              "#func2:CArticSrchSetAryNoteInfoBitType( 1, _ary1, 4, 3, 1)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(NoteInfoStatus(set, 1), 0);
    EXPECT_EQ(NoteInfoStatus(set, 2), 0);
    EXPECT_EQ(a->GetNoteInfo(4), 3);
    EXPECT_TRUE(Reports().empty());
}

// Covers the plain writers and their conditional forms in one table, with the same starting slots
// for each row.
TEST_F(NoteInfoSteps, WritersTruncateTheValueAndSetOrClearOneBit)
{
    CArticWrkEvnt* n = FngNote(0, 60, 1);
    CArticWrkEvnt* other = FngNote(480, 62, 2);  // on another string: n has no Next
    struct Row {
        const char* line;
        int status;
        std::int32_t slot3;  // afterwards; 11 before
        std::int32_t slot9;  // afterwards; -1 before
    };
    // Slot 3 starts at 11, binary 1011, so setting bit 2 gives 15. Slot 9 starts at -1, all bits
    // set, so clearing bit 3 gives -9 and clearing bit 31 gives 0x7FFFFFFF. An invalid slot or bit
    // fails in the plain writers but not in the conditional ones, while a missing event fails in
    // both. The condition -0.1 counts as set, though it would truncate to 0.
    const Row rows[] = {
        {"CArticSrchPutNoteInfo( _thisEvnt, 3, 64.9)", 0, 64, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt, 3, -0.5)", 0, 0, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt, 3.9, -7.9)", 0, -7, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt, 3, _val8)", 0, 2147483647, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt, 10, 5)", 1, 11, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt, -1, 5)", 1, 11, -1},
        {"CArticSrchPutNoteInfo( _thisEvnt.Next, 3, 5)", 1, 11, -1},
        {"CArticSrchPutNoteInfoBit( _thisEvnt, 9, 3, 0)", 0, 11, -9},
        {"CArticSrchPutNoteInfoBit( _thisEvnt, 3, 2, 0.5)", 0, 15, -1},
        {"CArticSrchPutNoteInfoBit( _thisEvnt, 9, 31, 0)", 0, 11, 0x7FFFFFFF},
        {"CArticSrchPutNoteInfoBit( _thisEvnt, 9, 32, 0)", 1, 11, -1},
        {"CArticSrchPutNoteInfoBit( _thisEvnt, 10, 3, 0)", 1, 11, -1},
        {"CArticSrchPutNoteInfoType( 0, _thisEvnt, 3, 64)", 0, 11, -1},
        {"CArticSrchPutNoteInfoType( -0.1, _thisEvnt, 3, 64)", 0, 64, -1},
        {"CArticSrchPutNoteInfoType( 1, _thisEvnt, 10, 64)", 0, 11, -1},
        {"CArticSrchPutNoteInfoType( 1, _thisEvnt.Next, 3, 64)", 1, 11, -1},
        {"CArticSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 3, 0)", 0, 11, -9},
        {"CArticSrchPutNoteInfoBitType( 0, _thisEvnt, 9, 3, 0)", 0, 11, -1},
        {"CArticSrchPutNoteInfoBitType( 1, _thisEvnt, 9, -1, 0)", 0, 11, -1},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        n->SetNoteInfo(3, 11);
        n->SetNoteInfo(9, -1);
        // The product in _val8 is about 1e22, far beyond 32 bits, and the row that stores it
        // expects the largest signed value and not a wrapped one.
        CArticRulSet* set = Load(std::vector<std::string>{"#set:" + std::to_string(++setNo),
                                                          "#val8:99999999999 * 99999999999",
                                                          std::string("#func1:") + r.line, "#prob:1"});
        ASSERT_EQ(set->SetWrkEvnt(n), 0);
        EXPECT_EQ(NoteInfoStatus(set, 1), r.status);
        EXPECT_EQ(n->GetNoteInfo(3), r.slot3);
        EXPECT_EQ(n->GetNoteInfo(9), r.slot9);
        // The second note must keep ten zero slots, which shows that a step with no Next to write
        // to does not fall on another note instead.
        for (int slot = 0; slot < 10; ++slot) EXPECT_EQ(other->GetNoteInfo(slot), 0);
        // Even a failing writer leaves no mark on the current note.
        EXPECT_EQ(Err(n, set), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

// Keeps the same three step objects through all rows and edits their arguments between runs, so a
// number worked out for an earlier run must not survive an edit.
TEST_F(NoteInfoSteps, AStepReadsItsSlotAndBitAsTheyStandAfterAnEdit)
{
    CArticWrkEvnt* n = Note(0, 60);
    n->SetNoteInfo(2, 5);  // bits 0 and 2
    n->SetNoteInfo(4, 6);  // bits 1 and 2
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 2, &_val1)",
                              "#func2:CArticSrchGetNoteInfoBit( _thisEvnt, 2, 0, &_val2)",
                              "#func3:CArticSrchPutNoteInfoBitType( 1, _thisEvnt, 3, 1, 1)", "#prob:1"});
    ASSERT_EQ(set->SetWrkEvnt(n), 0);
    // The concrete classes are needed to reach the argument objects that the loop edits.
    auto* get = dynamic_cast<CArticSrchGetNoteInfo*>(set->GetSrchEvnt(1));
    auto* bit = dynamic_cast<CArticSrchGetNoteInfoBit*>(set->GetSrchEvnt(2));
    auto* put = dynamic_cast<CArticSrchPutNoteInfoBitType*>(set->GetSrchEvnt(3));
    ASSERT_TRUE(get && bit && put);
    struct Row {
        const char* edit;
        double slot;     // of the readers
        double bitNo;    // of the bit reader
        double putSlot;  // of the writer
        double putBit;
        int status;      // of the readers
        double got;      // _val1
        double gotBit;   // _val2
        std::int32_t slot3, slot5;  // afterwards; 0 before
    };
    // Slot 4 holds 6, so its bit 0 reads 0 while bits 1 and 2 read 1. The writer sets one bit in a
    // cleared slot: bit 1 gives 2 and bit 3 gives 8. In the last row the readers fail and write 0,
    // while the writer does nothing.
    const Row rows[] = {
        {"as loaded", 2, 0, 3, 1, 0, 5, 1, 2, 0},
        {"slot 4", 4, 0, 3, 1, 0, 6, 0, 2, 0},
        {"bit 1 of slot 4", 4, 1, 5, 1, 0, 6, 1, 0, 2},
        {"writer's bit 3", 4, 2, 5, 3, 0, 6, 1, 0, 8},
        {"no slot 10, no bit 32", 10, 1, 5, 32, 1, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.edit);
        // Slots 3 and 5 are the writer's targets; clearing them shows which one this row wrote.
        // Slots 2 and 4, which the readers use, are never written here.
        n->SetNoteInfo(3, 0);
        n->SetNoteInfo(5, 0);
        // Each row sets all five arguments, so it states the full situation and does not lean on
        // the edits of the row before.
        get->GetRulElmI2()->SetData(r.slot);
        bit->GetRulElmI2()->SetData(r.slot);
        bit->GetRulElmI3()->SetData(r.bitNo);
        put->GetRulElmI3()->SetData(r.putSlot);
        put->GetRulElmI4()->SetData(r.putBit);
        EXPECT_EQ(get->Search(), r.status);
        EXPECT_EQ(bit->Search(), r.status);
        EXPECT_EQ(Val(set, 1), r.got);
        EXPECT_EQ(Val(set, 2), r.gotBit);
        // The writer succeeds in each row, bit 32 included, because it is a conditional step: a
        // bit out of range only means that nothing is written.
        EXPECT_EQ(put->Search(), 0);
        EXPECT_EQ(n->GetNoteInfo(3), r.slot3);
        EXPECT_EQ(n->GetNoteInfo(5), r.slot5);
    }
    // A step given another's arguments reads with those.
    CArticRulSet* other = Load({"#set:2", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 4, &_val1)", "#prob:1"});
    ASSERT_EQ(other->SetWrkEvnt(n), 0);
    *get = *dynamic_cast<CArticSrchGetNoteInfo*>(other->GetSrchEvnt(1));
    // The last row left this step on slot 10, where it failed. Success now, with 6 in the other
    // set's _val1, shows that both the slot and the output came over with the assignment.
    EXPECT_EQ(get->Search(), 0);
    EXPECT_EQ(Val(other, 1), 6.0);
    EXPECT_TRUE(Reports().empty());
}

// A reader's slot constant renewed in place, which moves no edit stamp (the way a value variable
// renews its own constant): the step's plan no longer stands for its arguments, and the audit
// reports it; nothing while the arguments are as the plan saw them.
TEST_F(NoteInfoSteps, AuditReportsAnArgumentChangedBehindThePlan)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    CArticWrkEvnt* n = Note(0, 60);
    n->SetNoteInfo(2, 5);
    // Two passes on a freshly loaded set: the first leaves the argument alone and must stay
    // silent, the second changes it and must be reported.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 2, &_val1)", "#prob:1"});
        ASSERT_EQ(set->SetWrkEvnt(n), 0);
        auto* get = dynamic_cast<CArticSrchGetNoteInfo*>(set->GetSrchEvnt(1));
        ASSERT_NE(get, nullptr);
        // This first search must come before the change, so that the step has already run with
        // slot 2 when the constant moves to 4.
        EXPECT_EQ(get->Search(), 0);
        qvtest::AuditCatch caught;
        if (changed) {
            // RenewConstant is used here and not SetData, because an edit that moves the stamp
            // would not leave the plan out of step with its argument.
            ASSERT_TRUE(get->GetRulElmI2()->RenewConstant(4.0));
        }
        for (int i = 0; i < 16; ++i) get->Search();
        // Compared with changed and not merely expected to be true, so a false report in the first
        // pass fails the test too.
        EXPECT_EQ(caught.Caught("CArticSrchNoteInfoPlan"), changed) << caught.Caches();
    }
}
