/*
 * Checks the table that binds step names to builders by comparing it in both directions with a
 * fixed list of names, then building a step from each row and reading back its class, number, set
 * and argument counts. Further tests pin signatures, refusals, argument order and copying, down to
 * a copied rule set whose steps must refer to the copy's own variables. The last test turns the
 * signatures themselves into rule text and passes it through loading and running. The table is
 * read through the static calls of CArticSrchUtil, while the rule sets and steps are made afresh,
 * so no test depends on another having run first.
 */
#include "search/CArticSrchUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/ArticRulSrchCatalog.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "search/CArticSrchBreak.h"
#include "rules/CArticSrchEvnt.h"
#include "search/CArticSrchSubRoutine.h"
#include "testing/RulTestKit.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

using namespace rultest;

namespace {

// Every name a search line may call; the binding registers a subset of them until every step
// family has its classes.
const char* const kCallableNames[] = {
    "CArticSrchAddArrayEvntNoteInfo",
    "CArticSrchAreaType",
    "CArticSrchAreaTypeWrk",
    "CArticSrchBreak",
    "CArticSrchCcExist",
    "CArticSrchCcMaxMin",
    "CArticSrchCcNonCycle",
    "CArticSrchClrAllArrayEvnt",
    "CArticSrchClrAllArrayEvntType",
    "CArticSrchClrArrayEvnt",
    "CArticSrchClrDupArrayEvnt",
    "CArticSrchClrExvArrayEvnt",
    "CArticSrchClrNumArrayEvnt",
    "CArticSrchCmpAry",
    "CArticSrchCopy",
    "CArticSrchDurCmp",
    "CArticSrchDurCont",
    "CArticSrchDurLess",
    "CArticSrchDurMore",
    "CArticSrchEvaArrayEvntArp",
    "CArticSrchEvaArrayEvntRng",
    "CArticSrchEvaArrayEvntType",
    "CArticSrchFirstEvnt",
    "CArticSrchFirstEvntMeas",
    "CArticSrchFirstEvntMeas2",
    "CArticSrchFirstEvntMeas3",
    "CArticSrchFrac",
    "CArticSrchGetAfctCc",
    "CArticSrchGetAfctPb",
    "CArticSrchGetArrayEvnt",
    "CArticSrchGetArrayEvntAry",
    "CArticSrchGetArrayEvntType",
    "CArticSrchGetBit",
    "CArticSrchGetCc",
    "CArticSrchGetChord",
    "CArticSrchGetChordFirst",
    "CArticSrchGetDupArrayEvnt",
    "CArticSrchGetDupAry",
    "CArticSrchGetExvAry",
    "CArticSrchGetGen",
    "CArticSrchGetGlobal",
    "CArticSrchGetGracedFlg",
    "CArticSrchGetHarmo",
    "CArticSrchGetHarmoArrayEvntAry",
    "CArticSrchGetNoteInfo",
    "CArticSrchGetNoteInfoBit",
    "CArticSrchGetNoteInfoBitType",
    "CArticSrchGetNoteInfoType",
    "CArticSrchGetPb",
    "CArticSrchGetPbWhitenFlg",
    "CArticSrchGetPos",
    "CArticSrchGetSmfSize",
    "CArticSrchHarmoNext",
    "CArticSrchHarmoPre",
    "CArticSrchHarmoWrkNext",
    "CArticSrchHarmoWrkPre",
    "CArticSrchInt",
    "CArticSrchIsChord",
    "CArticSrchIsEvnt",
    "CArticSrchIsNext",
    "CArticSrchIsPre",
    "CArticSrchIsSameEvnt",
    "CArticSrchIsWrkNext",
    "CArticSrchIsWrkPre",
    "CArticSrchKeyCmp",
    "CArticSrchKeyLess",
    "CArticSrchKeyMore",
    "CArticSrchKeySummit",
    "CArticSrchLastEvnt",
    "CArticSrchLastEvntMeas",
    "CArticSrchLastEvntMeas2",
    "CArticSrchLastEvntMeas3",
    "CArticSrchLim",
    "CArticSrchMeasToBeat",
    "CArticSrchMeasToMeas",
    "CArticSrchMeasToTick",
    "CArticSrchMstrChord",
    "CArticSrchMstrGetTimeFromKey",
    "CArticSrchMstrGetTimeFromMeter",
    "CArticSrchMstrKey",
    "CArticSrchMstrMeter",
    "CArticSrchMstrSongEnd",
    "CArticSrchMstrTempo",
    "CArticSrchMstrTempo2",
    "CArticSrchNextNum",
    "CArticSrchNonChord",
    "CArticSrchNoteInfoSwapDur",
    "CArticSrchNoteInfoSwapKey",
    "CArticSrchNoteInfoSwapOnTime",
    "CArticSrchNoteInfoSwapVelo",
    "CArticSrchNoteInfoSwing",
    "CArticSrchNoteInfoTimeFromMeas",
    "CArticSrchNoteInfoValCmp",
    "CArticSrchNoteInfoValLess",
    "CArticSrchNoteInfoValMore",
    "CArticSrchOffTimeCmp",
    "CArticSrchOffTimeLess",
    "CArticSrchOffTimeMore",
    "CArticSrchOnTimeCmp",
    "CArticSrchOnTimeLess",
    "CArticSrchOnTimeMore",
    "CArticSrchPbCyclic",
    "CArticSrchPbExist",
    "CArticSrchPbMaxMin",
    "CArticSrchPbNonCycle",
    "CArticSrchPow",
    "CArticSrchPreNum",
    "CArticSrchPreRest",
    "CArticSrchProNum",
    "CArticSrchProNumOfVexa",
    "CArticSrchProbNext",
    "CArticSrchProbNext2",
    "CArticSrchProbPre",
    "CArticSrchProbPre2",
    "CArticSrchProbWrkNext",
    "CArticSrchProbWrkNext2",
    "CArticSrchProbWrkPre",
    "CArticSrchProbWrkPre2",
    "CArticSrchProcArea",
    "CArticSrchPutArrayEvnt",
    "CArticSrchPutArrayEvntArea",
    "CArticSrchPutArrayEvntAreaEvnt",
    "CArticSrchPutArrayEvntAreaWrk",
    "CArticSrchPutArrayEvntAreaWrkByEvnt",
    "CArticSrchPutArrayEvntAry",
    "CArticSrchPutArrayEvntChord",
    "CArticSrchPutArrayEvntChord2",
    "CArticSrchPutArrayEvntChord3",
    "CArticSrchPutArrayEvntHarmo",
    "CArticSrchPutArrayEvntMeas",
    "CArticSrchPutArrayEvntMeasWrk",
    "CArticSrchPutArrayEvntNumNext",
    "CArticSrchPutArrayEvntNumPre",
    "CArticSrchPutArrayEvntNumWrkNext",
    "CArticSrchPutArrayEvntNumWrkPre",
    "CArticSrchPutArrayEvntType",
    "CArticSrchPutBit",
    "CArticSrchPutChord",
    "CArticSrchPutChordAry",
    "CArticSrchPutChordFirst",
    "CArticSrchPutChordFirstAry",
    "CArticSrchPutGen",
    "CArticSrchPutGenType",
    "CArticSrchPutGlobal",
    "CArticSrchPutHarmo",
    "CArticSrchPutHarmoAryAry",
    "CArticSrchPutNoteInfo",
    "CArticSrchPutNoteInfoBit",
    "CArticSrchPutNoteInfoBitType",
    "CArticSrchPutNoteInfoType",
    "CArticSrchPutPos",
    "CArticSrchPutPosType",
    "CArticSrchRem",
    "CArticSrchRmvArrayEvntAttri",
    "CArticSrchRmvArrayEvntChord",
    "CArticSrchRmvArrayEvntNoteInfoBitType",
    "CArticSrchRmvArrayEvntNoteInfoType",
    "CArticSrchRmvArrayEvntProb",
    "CArticSrchRmvArrayEvntTimeCmp",
    "CArticSrchRmvArrayEvntType",
    "CArticSrchRnd",
    "CArticSrchSelAry",
    "CArticSrchSelEvntSw",
    "CArticSrchSelSw",
    "CArticSrchSelTrk",
    "CArticSrchSelType",
    "CArticSrchSetAryNoteInfoBitType",
    "CArticSrchSetAryNoteInfoType",
    "CArticSrchSetSearched",
    "CArticSrchSetSearchedArea",
    "CArticSrchSetSearchedAreaThis",
    "CArticSrchSetSearchedAry",
    "CArticSrchSetSearchedAryThis",
    "CArticSrchSetSearchedThis",
    "CArticSrchSortArrayEvntFwdKey",
    "CArticSrchSortArrayEvntFwdTime",
    "CArticSrchSortArrayEvntNoteInfoType",
    "CArticSrchSortArrayEvntRvsKey",
    "CArticSrchSortArrayEvntRvsTime",
    "CArticSrchSortArrayEvntType",
    "CArticSrchSwapArrayEvntNoteInfo",
    "CArticSrchSwing",
    "CArticSrchTime",
    "CArticSrchTimeFromMeas",
    "CArticSrchTimeToMeas",
    "CArticSrchTrkAttri",
    "CArticSrchTrkSelected",
    "CArticSrchValCmp",
    "CArticSrchValLess",
    "CArticSrchValMore",
    "CArticSrchValToHexStr",
    "CArticSrchVeloCmp",
    "CArticSrchVeloLess",
    "CArticSrchVeloMore",
    "CArticSrchWrkFirstEvnt",
    "CArticSrchWrkFirstEvntMeas",
    "CArticSrchWrkFirstEvntMeas2",
    "CArticSrchWrkFirstEvntMeas3",
    "CArticSrchWrkLastEvnt",
    "CArticSrchWrkLastEvntMeas",
    "CArticSrchWrkLastEvntMeas2",
    "CArticSrchWrkLastEvntMeas3",
    "CArticSrchWrkNextNum",
    "CArticSrchWrkNonChord",
    "CArticSrchWrkPreNum",
    "CArticSrchWrkPreRest",
    "CArticSrchWrkTime",
};

// A list of count empty elements, owned.
std::unique_ptr<CArticRulElmList> EmptyArgs(int count)
{
    // A count of 0 gives an empty list, not a null one. MakeEvnt refuses a null list, so the
    // difference matters for a row without arguments.
    auto list = std::make_unique<CArticRulElmList>();
    for (int i = 0; i < count; ++i) list->AddTail(new CArticRulElm());
    return list;
}

} // namespace

// Proves that the name list and the table hold the same names. The first loop looks for each
// listed name in the table, the second for each row in the list. Adding or removing a callable
// step therefore means changing kCallableNames, both counts here and the line count in the
// BindingSmoke test.
TEST(CArticSrchUtil, EveryRegisteredNameIsCallableAndBuildsItsOwnClass)
{
    // A set drops repeated names, so the count of 207 below also shows that kCallableNames has no
    // duplicate.
    const std::set<std::string> callable(std::begin(kCallableNames), std::end(kCallableNames));
    ASSERT_EQ(callable.size(), 207u);
    ASSERT_EQ(CArticSrchUtil::GetEntryCount(), 207);
    for (const std::string& name : callable) EXPECT_NE(CArticSrchUtil::FindEntry(name.c_str()), nullptr) << name;
    std::set<std::string> seen;
    for (int i = 0; i < CArticSrchUtil::GetEntryCount(); ++i) {
        const CArticSrchUtil::Entry* e = CArticSrchUtil::GetEntry(i);
        // The same checks run for each row, so the trace adds the row's name to a failure message.
        // A failed ASSERT ends the whole test, and the rows after it are then not visited.
        SCOPED_TRACE(e->name);
        EXPECT_EQ(callable.count(e->name), 1u);
        EXPECT_TRUE(seen.insert(e->name).second);  // one row per name
        EXPECT_GE(e->inCount, 0);
        EXPECT_LE(e->inCount, CArticSrchUtil::kMaxArg);
        EXPECT_GE(e->outCount, 0);
        EXPECT_LE(e->outCount, CArticSrchUtil::kMaxArg);

        // The counts start at -1 so that a stored 0 can be told from a count that was never
        // written; CArticSrchBreak, for one, has 0 outputs.
        int in = -1, out = -1, inMasks[CArticSrchUtil::kMaxArg] = {}, outMasks[CArticSrchUtil::kMaxArg] = {};
        ASSERT_EQ(CArticSrchUtil::GetArgmentInfo(e->name, &in, inMasks, &out, outMasks), 0);
        EXPECT_EQ(in, e->inCount);
        EXPECT_EQ(out, e->outCount);

        // Declared before the step, so it is destroyed after it: the step keeps a pointer to its
        // set.
        CArticRulSet set;
        // One element per argument, inputs first and outputs after them. CArticSrchPutBit with
        // three inputs and one output gets four, so no position is filled with null.
        auto args = EmptyArgs(e->inCount + e->outCount);
        std::unique_ptr<CArticSrchEvnt> step;
        ASSERT_EQ(CArticSrchUtil::MakeEvnt(&set, e->name, 42, args.get(), &step), 0);
        ASSERT_NE(step, nullptr);
        // Catches a row whose name and builder belong to different classes; a successful build
        // alone would not show that.
        EXPECT_STREQ(step->GetRuntimeClassName(), e->name);
        EXPECT_EQ(step->GetEvntNo(), 42u);
        EXPECT_EQ(step->GetRulSet(), &set);
        // The built step must report the same counts as the row, since the parser collects
        // arguments by the row and the step then uses them by its own lists.
        EXPECT_EQ(step->GetInNum(), e->inCount);
        EXPECT_EQ(step->GetOutNum(), e->outCount);
    }
}

// Every step hands out its argument elements as an array in the order of its lists, the full
// count also when the array is shorter; a step made from that array copies the same arguments.
TEST(CArticSrchUtil, StepsGiveTheirArgumentsAsTheirListsDo)
{
    // The list form and the array form of a step's arguments must agree, because a step can be
    // rebuilt from the array with MakeEvntFrom.
    for (int i = 0; i < CArticSrchUtil::GetEntryCount(); ++i) {
        const CArticSrchUtil::Entry* e = CArticSrchUtil::GetEntry(i);
        SCOPED_TRACE(e->name);
        CArticRulSet set;
        auto args = EmptyArgs(e->inCount + e->outCount);
        int k = 0;
        // Numbers the elements 1, 2, 3 and so on. With equal values, a copy that swapped two
        // arguments would still compare as equal further down.
        for (CArticRulElm* elm : *args) elm->SetData(++k);
        std::unique_ptr<CArticSrchEvnt> step;
        ASSERT_EQ(CArticSrchUtil::MakeEvnt(&set, e->name, 1, args.get(), &step), 0);
        CArticSrchEvnt::RulElmPtrList list;
        step->GetRulElmList(&list);
        CArticRulElm* elms[rul::kMaxSrchElms] = {};
        const int count = step->GetRulElms(elms);
        // Must hold before the loop below, which walks the list and uses its position as the index
        // into the array.
        ASSERT_EQ(count, list.GetCount());
        int at = 0;
        // Compares pointers, not contents: both forms must hand out the step's own elements.
        for (CArticRulElm* elm : list) EXPECT_EQ(elms[at++], elm);

        // A step with four arguments gets room for one here: it must still return 4 and fill only
        // the first place. A step with none gets an empty span, returns 0 and leaves the null in
        // place.
        CArticRulElm* first[1] = {};
        EXPECT_EQ(step->GetRulElms(std::span<CArticRulElm*>(first, count > 0 ? 1 : 0)), count);
        EXPECT_EQ(first[0], count > 0 ? list.GetHead() : nullptr);

        std::unique_ptr<CArticSrchEvnt> copy;
        // The span is cut to count, so the unused null places at the end of elms are not passed on
        // as arguments.
        ASSERT_EQ(CArticSrchUtil::MakeEvntFrom(&set, e->name, 2, std::span<CArticRulElm* const>(elms, count), &copy), 0);
        CArticRulElm* copied[rul::kMaxSrchElms] = {};
        ASSERT_EQ(copy->GetRulElms(copied), count);
        for (int n = 0; n < count; ++n) {
            // Different addresses with equal data show a real copy. If the two steps shared an
            // element, both would refer to the same object and the lifetime of one would bind the
            // other.
            EXPECT_NE(copied[n], elms[n]);
            EXPECT_EQ(copied[n]->GetData(), elms[n]->GetData());
        }
    }
}

// Pins the signature to literal values, so a changed mask constant shows up here even when the
// table and the step class change together.
TEST(CArticSrchUtil, TheBreakStepTakesOneNumber)
{
    int in = -1, out = -1, inMasks[CArticSrchUtil::kMaxArg] = {}, outMasks[CArticSrchUtil::kMaxArg] = {};
    ASSERT_EQ(CArticSrchUtil::GetArgmentInfo("CArticSrchBreak", &in, inMasks, &out, outMasks), 0);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(inMasks[0], 4117);
    EXPECT_EQ(out, 0);
}

TEST(CArticSrchUtil, ValueStepsTakeTheirSignatures)
{
    // The masks are written out as numbers instead of taken from the catalog, so a change of the
    // catalog's constants makes this test fail rather than follow along.
    constexpr int N = 4117, E = 2048, V = 8, S = 64, EO = 8192;
    // A row holds the name, the input masks in order and the output masks. CArticSrchSelEvntSw
    // expects 4117, 2048, 2048 in and 8192 out; CArticSrchPutGlobal expects two inputs and no
    // output.
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchCopy", {N}, {V}},
        {"CArticSrchInt", {N}, {V}},
        {"CArticSrchFrac", {N}, {V}},
        {"CArticSrchRnd", {N}, {V}},
        {"CArticSrchRem", {N, N}, {V}},
        {"CArticSrchPow", {N, N}, {V}},
        {"CArticSrchGetBit", {N, N}, {V}},
        {"CArticSrchPutBit", {N, N, N}, {V}},
        {"CArticSrchLim", {N, N, N}, {V}},
        {"CArticSrchSelType", {N, N, N}, {V}},
        {"CArticSrchSelSw", {N, N, N}, {V}},
        {"CArticSrchSelEvntSw", {N, E, E}, {EO}},
        {"CArticSrchValCmp", {N, N, N}, {V}},
        {"CArticSrchValLess", {N, N}, {V}},
        {"CArticSrchValMore", {N, N}, {V}},
        {"CArticSrchValToHexStr", {N, N}, {S}},
        {"CArticSrchGetGlobal", {N}, {V}},
        {"CArticSrchPutGlobal", {N, N}, {}},
    };
    srchtest::ExpectSignatures(rows, {});
}

TEST(CArticSrchUtil, OtherNamesAreRefused)
{
    // The names cover changed case, a trailing space, classes that exist but have no row, such as
    // CArticSrchSubRoutine, and the empty name. The lookup must neither trim nor fold case.
    for (const char* name : {"carticsrchbreak", "CArticSrchBREAK", "CArticSrchBreak ", "CArticSrchVal", "CArticSrchCalc",
                             "CArticSrchMeas", "CArticSrchMstr", "carticsrchmstrtempo", "CArticSrchEvnt", "CArticSrchSubRoutine", "CArticSrchUtil", ""}) {
        SCOPED_TRACE(name);
        // The value -7 cannot be a count, so finding it again afterwards proves that a refused
        // name leaves the caller's variables untouched. Both directions can share one mask array
        // because nothing is written to it.
        int in = -7, out = -7, masks[CArticSrchUtil::kMaxArg] = {};
        EXPECT_EQ(CArticSrchUtil::GetArgmentInfo(name, &in, masks, &out, masks), 1);
        EXPECT_EQ(in, -7);  // nothing stored
        EXPECT_EQ(out, -7);
        CArticRulSet set;
        auto args = EmptyArgs(1);
        // Starts with a real step in place, so the null check below proves that MakeEvnt empties
        // its output even when it refuses the name.
        auto step = std::make_unique<CArticSrchEvnt>(&set, 1);
        EXPECT_EQ(CArticSrchUtil::MakeEvnt(&set, name, 1, args.get(), &step), 1);
        EXPECT_EQ(step, nullptr);
    }
    CArticRulSet set;
    std::unique_ptr<CArticSrchEvnt> step;
    // The name is callable, so the refusal comes from the null list alone. A list that is merely
    // too short is not refused; its missing arguments become null elements.
    EXPECT_EQ(CArticSrchUtil::MakeEvnt(&set, "CArticSrchBreak", 1, nullptr, &step), 1);
    EXPECT_EQ(step, nullptr);
}

// Only the element is copied, not the variable it refers to: the copy must still point to variable
// 3 of the set.
TEST(CArticSrchUtil, MadeStepsKeepCopiesOfTheirArguments)
{
    CArticRulSet set;
    // NewRulData answers 1 on success while MakeEvnt answers 0, so the asserts in these tests
    // differ by call.
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, 3), 1);
    CArticRulElmList args;
    args.AddTail(Ref(set.GetDataVal(3), 0, '\0', 0));
    std::unique_ptr<CArticSrchEvnt> step;
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(&set, "CArticSrchBreak", 5, &args, &step), 0);
    // The caller's elements go before the step is read, so the checks below work only if the step
    // holds its own.
    args.DeleteAll();
    // The cast relies on the name passed above: a row builds the class it names, as the first test
    // checks.
    auto* brk = static_cast<CArticSrchBreak*>(step.get());
    ASSERT_NE(brk->GetRulElmI1(), nullptr);
    EXPECT_EQ(brk->GetRulElmI1()->GetRulData(), set.GetDataVal(3));
    EXPECT_EQ(brk->GetRulElmI1()->GetPlus(), 0);
    CArticSrchEvnt::RulElmPtrList list;
    brk->GetRulElmList(&list);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetHead(), brk->GetRulElmI1());
}

// With two elements, 0 and 1 are valid, while 2, -1 and a null list must all give null instead of
// reading outside the list.
TEST(CArticSrchUtil, GetRulElmCountsFromZeroAndStopsAtTheEnd)
{
    CArticRulSet set;
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, 3), 1);
    CArticRulElmList args;
    args.AddTail(Ref(set.GetDataVal(3), 0, '\0', 0));
    // Refers to the same variable as the first element, so only the element's address tells the
    // two apart.
    args.AddTail(Ref(set.GetDataVal(3), 0, '\0', 0));
    EXPECT_EQ(CArticSrchUtil::GetRulElm(&args, 0), args.GetHead());
    EXPECT_EQ(CArticSrchUtil::GetRulElm(&args, 1), args.GetTail());
    EXPECT_EQ(CArticSrchUtil::GetRulElm(&args, 2), nullptr);
    EXPECT_EQ(CArticSrchUtil::GetRulElm(&args, -1), nullptr);
    EXPECT_EQ(CArticSrchUtil::GetRulElm(nullptr, 0), nullptr);
    args.DeleteAll();
}

// Builds a set with one step made by name and one call step, copies it, destroys the source and
// then checks each reference. A pointer left over from the source would differ from the copy's
// variables.
TEST(CArticSrchUtil, CopiedStepsReferToTheCopysVariables)
{
    // Declared first because both rule sets are given its wrk and must not outlive it.
    Model m;
    auto src = std::make_unique<CArticRulSet>(nullptr, &m.wrk);
    src->SetSetNo(4);
    ASSERT_EQ(src->NewRulData(CArticRulDataTables::kVal, 1), 1);
    ASSERT_EQ(src->NewRulData(CArticRulDataTables::kVal, 2), 1);
    src->GetDataVal(1)->SetData(0.0);

    CArticRulElmList args;
    args.AddTail(Ref(src->GetDataVal(1)));
    std::unique_ptr<CArticSrchEvnt> brk;
    ASSERT_EQ(CArticSrchUtil::MakeEvnt(src.get(), "CArticSrchBreak", 3, &args, &brk), 0);
    // The raw pointer is taken before the move, which leaves brk empty; the execution list below
    // is filled with plain pointers to steps the set already holds.
    CArticSrchEvnt* brkRaw = brk.get();
    ASSERT_EQ(src->SetSrchEvnt(std::move(brk)), 1);
    auto call = std::make_unique<CArticSrchSubRoutine>(src.get(), 0);
    // Subroutine number 10 differs from step number 0, and the condition uses variable 2 where the
    // input uses variable 1, so a copy that mixes them up is noticed.
    call->SetSubNo(10);
    call->SetCondition(src->GetDataVal(2));
    // The variable sits inside a group, so the copy has to redirect references in nested elements
    // as well as those at the top level.
    call->GetRulElmInList()->AddTail(Group({Ref(src->GetDataVal(1)), Num(2)}));
    call->GetRulElmOutList()->AddTail(Ref(src->GetDataVal(2)));
    CArticSrchEvnt* callRaw = call.get();
    ASSERT_EQ(src->SetSubRoutine(std::move(call)), 1);
    // The call goes in first although it was made second. The casts on the copy's head and tail
    // further down depend on this order.
    src->AddTailSrchEvntList(callRaw);
    src->AddTailSrchEvntList(brkRaw);

    CArticRulSet copy(nullptr, &m.wrk);
    copy = *src;  // steps made anew by name, calls copied
    src.reset();

    ASSERT_EQ(copy.GetSrchEvntList()->GetCount(), 2);
    auto* copiedCall = static_cast<CArticSrchSubRoutine*>(copy.GetSrchEvntList()->GetHead());
    auto* copiedBrk = static_cast<CArticSrchBreak*>(copy.GetSrchEvntList()->GetTail());
    EXPECT_STREQ(copiedCall->GetRuntimeClassName(), "CArticSrchSubRoutine");
    // The list of the copy must name the very steps registered under numbers 0 and 3, not a second
    // set of duplicates.
    EXPECT_EQ(copiedCall, copy.GetSubRoutine(0));
    EXPECT_EQ(copiedBrk, copy.GetSrchEvnt(3));
    EXPECT_EQ(copiedBrk->GetRulSet(), &copy);
    EXPECT_EQ(copiedBrk->GetRulElmI1()->GetRulData(), copy.GetDataVal(1));
    EXPECT_EQ(copiedCall->GetRulSet(), &copy);
    EXPECT_EQ(copiedCall->GetSubNo(), 10);
    EXPECT_EQ(copiedCall->GetCondition(), copy.GetDataVal(2));
    const CArticRulElm* group = copiedCall->GetRulElmInList()->GetHead();
    // Looks inside the group: its first member must refer to variable 1 of the copy.
    EXPECT_EQ(group->GetRulElmList()->GetHead()->GetRulData(), copy.GetDataVal(1));
    EXPECT_EQ(copiedCall->GetRulElmOutList()->GetHead()->GetRulData(), copy.GetDataVal(2));

    // The copied break step reads the copy's variable.
    EXPECT_EQ(copiedBrk->Search(), 0);
    EXPECT_EQ(copy.GetBreak(), 1);
}

namespace {

using BindingSmoke = srchtest::SrchStepFixture;

// One "#func" line per bound name, arguments made from its masks: numbers as the constant 1,
// events as _thisEvnt, texts and arrays from variables of earlier lines, outputs as new
// variables. Steps with an array output come first so that later array inputs have one.
std::vector<std::string> OneLinePerName()
{
    // Text variable 1 is defined here, so the text counter below starts at 1 and the first text
    // output becomes _str2. The other counters start at 0.
    std::vector<std::string> lines = {"#set:1", "#str1:2/1/0"};
    int func = 0, val = 0, str = 1, evnt = 0, ary = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < CArticSrchUtil::GetEntryCount(); ++i) {
            const CArticSrchUtil::Entry* e = CArticSrchUtil::GetEntry(i);
            const bool makesArray =
                std::any_of(e->outMasks, e->outMasks + e->outCount, [](int m) { return m == rul::kArgAryOut; });
            // Pass 0 keeps the rows with an array output and pass 1 the rest, so each row is
            // written exactly once.
            if (makesArray != (pass == 0)) continue;
            std::vector<std::string> args;
            // Masks are compared for equality, not by single bits, and an input matching none of
            // the three named masks gets the constant 1. Array inputs all read _ary1, the first
            // array output written in pass 0.
            for (int k = 0; k < e->inCount; ++k) {
                const int m = e->inMasks[k];
                if (m == rul::kMaskEvnt) args.push_back("_thisEvnt");
                else if (m == rul::kMaskTextIn) args.push_back("_str1");
                else if (m == rul::kMaskEvntList) args.push_back("_ary1");
                else args.push_back("1");
            }
            // Each kind of output has its own counter, raised before use, so no two steps write to
            // the same variable.
            for (int k = 0; k < e->outCount; ++k) {
                const int m = e->outMasks[k];
                if (m == rul::kArgStrOut) args.push_back("&_str" + std::to_string(++str));
                else if (m == rul::kArgEvntOut) args.push_back("&_evnt" + std::to_string(++evnt));
                else if (m == rul::kArgAryOut) args.push_back("&_ary" + std::to_string(++ary));
                else args.push_back("&_val" + std::to_string(++val));
            }
            // With the counters at 5 and 2, a row with two plain inputs and one plain output
            // becomes "#func6:name( 1, 1, &_val3)". A row without arguments ends in "()".
            std::string line = "#func" + std::to_string(++func) + ":" + e->name + "(";
            for (std::size_t k = 0; k < args.size(); ++k) line += (k ? ", " : " ") + args[k];
            lines.push_back(line + ")");
        }
    }
    lines.push_back("#prob:1");
    return lines;
}

} // namespace

// Complements the direct builds above by going through the rule text: names, argument kinds and
// counts must pass the loader before the steps run. The values the steps produce are not compared
// here.
TEST_F(BindingSmoke, EveryNameLoadsAndRunsFromItsSignature)
{
    Note(0, 60);
    // The middle note is kept for Run, so steps that look forward or back from it have a note on
    // either side.
    CArticWrkEvnt* note = Note(480, 64, 480);
    Note(960, 67);
    // The entries at 500 and 600 lie between the second note at 480 and the third at 960, which
    // gives the Cc and Pb steps something to find.
    model.Cc(blk1, 500, 11, 90);
    model.Pb(blk1, 600, 1000);
    const std::vector<std::string> lines = OneLinePerName();
    // Two opening lines, one line per row and the closing "#prob:1" make 210. A smaller number
    // would mean that a row was skipped by both passes.
    ASSERT_EQ(lines.size(), 207u + 3u);
    CArticRulSet* set = Load(lines);
    Run(set, note);
}
