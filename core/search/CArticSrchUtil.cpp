/*
 * Turns the name of a search step into a step object through a table with one row per step class.
 * The compiler fills each row with the name, the masks and a pointer to a function that constructs
 * the class, and it stops the build when mask counts and constructor disagree. A lookup goes from
 * name to hash slot to row; GetArgmentInfo then copies the row's masks, while MakeEvntFrom lines
 * up the elements and calls the row's function. Call steps bypass the table and come from
 * MakeCall. Table and index are only read once built.
 */
#include "search/CArticSrchUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulElm.h"
#include "search/CArticSrchAreaType.h"
#include "search/CArticSrchBreak.h"
#include "search/CArticSrchCalc.h"
#include "search/CArticSrchCcExist.h"
#include "search/CArticSrchClrArrayEvnt.h"
#include "search/CArticSrchDur.h"
#include "search/CArticSrchEvaArrayEvnt.h"
#include "search/CArticSrchFngr.h"
#include "search/CArticSrchGetArrayEvnt.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "search/CArticSrchHarmo.h"
#include "search/CArticSrchIs.h"
#include "search/CArticSrchKey.h"
#include "search/CArticSrchMeas.h"
#include "search/CArticSrchMstr.h"
#include "search/CArticSrchNoteInfoSwap.h"
#include "search/CArticSrchNoteInfoVal.h"
#include "search/CArticSrchNum.h"
#include "search/CArticSrchOnTime.h"
#include "search/CArticSrchPbCyclic.h"
#include "search/CArticSrchPbExist.h"
#include "search/CArticSrchPreRest.h"
#include "search/CArticSrchProNum.h"
#include "search/CArticSrchProb.h"
#include "search/CArticSrchPutArrayEvnt.h"
#include "search/CArticSrchPutChord.h"
#include "search/CArticSrchPutNoteInfo.h"
#include "search/CArticSrchRmvArrayEvnt.h"
#include "search/CArticSrchSetAryNoteInfo.h"
#include "search/CArticSrchSetSearched.h"
#include "search/CArticSrchSortArrayEvnt.h"
#include "search/CArticSrchSubRoutine.h"
#include "search/CArticSrchVal.h"
#include "search/CArticSrchVelo.h"
#include "search/CArticSrchWrk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <string_view>
#include <utility>

namespace {

// Constructs T(set, evntNo, elms[0], ..., elms[N - 1]).
template <class T, std::size_t... I>
std::unique_ptr<CArticSrchEvnt> MakeWith(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms,
                                         std::index_sequence<I...>)
{
    // Expands to elms[0] up to elms[N - 1] with no length to check against, so the array passed in
    // needs at least N entries. Null elements go to the constructor as they are.
    return std::make_unique<T>(set, evntNo, elms[I]...);
}

// Hides T and N behind one plain signature, so that the address of each instance fits a row's make
// pointer. The count is fixed in the instance: the row of CArticSrchValCmp, with 3 masks in and 1
// out, stores Make<CArticSrchValCmp, 4>.
template <class T, std::size_t N>
std::unique_ptr<CArticSrchEvnt> Make(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms)
{
    return MakeWith<T>(set, evntNo, elms, std::make_index_sequence<N>{});
}

// Ignores its index; ElmArg<I>... over the indices 0, 1, 2 thus spells out three CArticRulElm*
// parameters.
template <std::size_t>
using ElmArg = CArticRulElm*;

template <class T, std::size_t... I>
constexpr bool TakesElms(std::index_sequence<I...>)
{
    return std::is_constructible_v<T, CArticRulSet*, std::uint32_t, ElmArg<I>...>;
}

// How many elements T's constructor takes: its shape's totals, or fewer for a step that
// narrows its counts with a constructor of its own; 0 when no count fits.
template <class T, std::size_t N = T::kArgTotal>
constexpr std::size_t ElmCount()
{
    // Tries the shape's total first, then one fewer each time, so the largest count that fits
    // wins. With kArgTotal 4 and a constructor taking 3 elements, N = 4 fails and 3 is returned.
    // The test for 0 ends the recursion before the unsigned N - 1 could wrap.
    if constexpr (TakesElms<T>(std::make_index_sequence<N>{})) return N;
    else if constexpr (N == 0) return 0;
    else return ElmCount<T, N - 1>();
}

using Entry = CArticSrchUtil::Entry;

// The row of step class T: its name, and the masks of its inputs and outputs, whose counts
// must be those its constructor takes (at most its shape's totals).
template <class T>
consteval Entry Row(std::initializer_list<int> in, std::initializer_list<int> out)
{
    constexpr std::size_t kElms = ElmCount<T>();
    // ElmCount gives 0 both for a constructor without elements and for no fit at all; the shape's
    // total tells the two apart.
    static_assert(kElms > 0 || T::kArgTotal == 0, "a step's constructor takes its elements");
    // Row is consteval, so reaching the throw is a build error and not an exception at run time.
    // CArticSrchPbCyclic has 7 + 8 masks and builds only if its constructor takes 15 elements.
    // Only counts are compared: two masks swapped within a list still build.
    if (in.size() + out.size() != kElms || in.size() > static_cast<std::size_t>(T::kInTotal) ||
        out.size() > static_cast<std::size_t>(T::kOutTotal))
        throw "the masks do not match the step's arguments";
    // The empty braces zero the mask arrays, so places past a row's counts hold 0. The make
    // instance takes exactly inCount + outCount elements, which MakeEvntFrom relies on when it
    // fills its array.
    Entry e{T::StaticClassName(), static_cast<int>(in.size()), {}, static_cast<int>(out.size()), {}, &Make<T, kElms>};
    std::copy(in.begin(), in.end(), e.inMasks);
    std::copy(out.begin(), out.end(), e.outMasks);
    return e;
}

// One row per callable step class: the masks of its inputs and of its outputs. Each search-step
// family adds its rows here with its classes.
constexpr int kNum = rul::kMaskNumIn;
constexpr int kNumText = rul::kMaskNumTextIn;
constexpr int kEvnt = rul::kMaskEvnt;
constexpr int kValOut = rul::kMaskValOut;
constexpr int kStrOut = rul::kArgStrOut;
constexpr int kEvntOut = rul::kArgEvntOut;
constexpr int kAryOut = rul::kArgAryOut;
constexpr int kAryIn = rul::kMaskEvntList;
constexpr int kText = rul::kMaskTextIn;

// A row's position is the index GetEntry takes, so inserting in the middle renumbers the rows
// after it; lookup by name does not depend on the order while names are unique. A new row needs
// the header of its class included above, because Row inspects the constructor.
const Entry kEntries[] = {
    // Control.
    Row<CArticSrchBreak>({kNum}, {}),
    // Value arithmetic.
    Row<CArticSrchCopy>({kNum}, {kValOut}),
    Row<CArticSrchInt>({kNum}, {kValOut}),
    Row<CArticSrchFrac>({kNum}, {kValOut}),
    Row<CArticSrchRnd>({kNum}, {kValOut}),
    Row<CArticSrchRem>({kNum, kNum}, {kValOut}),
    Row<CArticSrchPow>({kNum, kNum}, {kValOut}),
    Row<CArticSrchGetBit>({kNum, kNum}, {kValOut}),
    Row<CArticSrchPutBit>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchLim>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchSelType>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchSelSw>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchSelEvntSw>({kNum, kEvnt, kEvnt}, {kEvntOut}),
    // Value comparisons and rule globals.
    Row<CArticSrchValCmp>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchValLess>({kNum, kNum}, {kValOut}),
    Row<CArticSrchValMore>({kNum, kNum}, {kValOut}),
    Row<CArticSrchValToHexStr>({kNum, kNum}, {kStrOut}),
    Row<CArticSrchGetGlobal>({kNum}, {kValOut}),
    Row<CArticSrchPutGlobal>({kNum, kNum}, {}),
    // Existence and neighbour tests.
    Row<CArticSrchIsEvnt>({kEvnt}, {kValOut}),
    Row<CArticSrchIsNext>({kEvnt}, {kValOut}),
    Row<CArticSrchIsPre>({kEvnt}, {kValOut}),
    Row<CArticSrchIsWrkNext>({kEvnt}, {kValOut}),
    Row<CArticSrchIsWrkPre>({kEvnt}, {kValOut}),
    Row<CArticSrchIsSameEvnt>({kEvnt, kEvnt}, {kValOut}),
    // Note-property comparisons.
    Row<CArticSrchKeyCmp>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchKeyLess>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchKeyMore>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchKeySummit>({kEvnt}, {kValOut}),
    Row<CArticSrchVeloCmp>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchVeloLess>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchVeloMore>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchDurCmp>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchDurLess>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchDurMore>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchDurCont>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    // Note-info value comparisons.
    Row<CArticSrchNoteInfoValCmp>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchNoteInfoValLess>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchNoteInfoValMore>({kEvnt, kNum, kNum}, {kValOut}),
    // Note-info slots, fingering data, processing marks and searched marks.
    Row<CArticSrchGetGen>({kEvnt}, {kValOut}),
    Row<CArticSrchGetGracedFlg>({kEvnt}, {kValOut}),
    Row<CArticSrchGetNoteInfo>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchGetNoteInfoBit>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchGetNoteInfoBitType>({kNum, kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchGetNoteInfoType>({kNum, kEvnt, kNum}, {kValOut}),
    Row<CArticSrchGetPbWhitenFlg>({kEvnt}, {kValOut}),
    Row<CArticSrchGetPos>({kEvnt}, {kValOut}),
    Row<CArticSrchNoteInfoSwapDur>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchNoteInfoSwapKey>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchNoteInfoSwapOnTime>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchNoteInfoSwapVelo>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutGen>({kEvnt, kNum}, {}),
    Row<CArticSrchPutGenType>({kNum, kEvnt, kNum}, {}),
    Row<CArticSrchPutNoteInfo>({kEvnt, kNum, kNum}, {}),
    Row<CArticSrchPutNoteInfoBit>({kEvnt, kNum, kNum, kNum}, {}),
    Row<CArticSrchPutNoteInfoBitType>({kNum, kEvnt, kNum, kNum, kNum}, {}),
    Row<CArticSrchPutNoteInfoType>({kNum, kEvnt, kNum, kNum}, {}),
    Row<CArticSrchPutPos>({kEvnt, kNum}, {}),
    Row<CArticSrchPutPosType>({kNum, kEvnt, kNum}, {}),
    Row<CArticSrchSetAryNoteInfoBitType>({kNum, kAryIn, kNum, kNum, kNum}, {}),
    Row<CArticSrchSetAryNoteInfoType>({kNum, kAryIn, kNum, kNum}, {}),
    Row<CArticSrchSetSearched>({kNum, kEvnt, kNum}, {}),
    Row<CArticSrchSetSearchedArea>({kNum, kEvnt, kEvnt, kNum}, {}),
    Row<CArticSrchSetSearchedAreaThis>({kNum, kEvnt, kEvnt}, {}),
    Row<CArticSrchSetSearchedAry>({kNum, kNum, kAryIn}, {}),
    Row<CArticSrchSetSearchedAryThis>({kNum, kAryIn}, {}),
    Row<CArticSrchSetSearchedThis>({kNum, kEvnt}, {}),
    Row<CArticSrchSwapArrayEvntNoteInfo>({kNum, kNum}, {kValOut}),
    // Rule-result lookups.
    Row<CArticSrchProbPre>({kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchProbNext>({kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchProbWrkPre>({kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchProbWrkNext>({kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchProbPre2>({kNum, kEvnt}, {kEvntOut, kValOut}),
    Row<CArticSrchProbNext2>({kNum, kEvnt}, {kEvntOut, kValOut}),
    Row<CArticSrchProbWrkPre2>({kNum, kEvnt}, {kEvntOut, kValOut}),
    Row<CArticSrchProbWrkNext2>({kNum, kEvnt}, {kEvntOut, kValOut}),
    // Neighbour counts and rests.
    Row<CArticSrchNextNum>({kEvnt, kNum}, {kEvntOut}),
    Row<CArticSrchPreNum>({kEvnt, kNum}, {kEvntOut}),
    Row<CArticSrchWrkNextNum>({kEvnt, kNum}, {kEvntOut}),
    Row<CArticSrchWrkPreNum>({kEvnt, kNum}, {kEvntOut}),
    Row<CArticSrchPreRest>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchWrkPreRest>({kEvnt, kNum}, {kValOut}),
    // First/last-event navigation.
    Row<CArticSrchFirstEvnt>({kEvnt}, {kEvntOut}),
    Row<CArticSrchLastEvnt>({kEvnt}, {kEvntOut}),
    Row<CArticSrchFirstEvntMeas>({kEvnt}, {kEvntOut}),
    Row<CArticSrchLastEvntMeas>({kEvnt}, {kEvntOut}),
    Row<CArticSrchFirstEvntMeas2>({kNum}, {kEvntOut}),
    Row<CArticSrchLastEvntMeas2>({kNum}, {kEvntOut}),
    Row<CArticSrchFirstEvntMeas3>({kNum, kNum}, {kEvntOut}),
    Row<CArticSrchLastEvntMeas3>({kNum, kNum}, {kEvntOut}),
    Row<CArticSrchWrkFirstEvnt>({}, {kEvntOut}),
    Row<CArticSrchWrkLastEvnt>({}, {kEvntOut}),
    Row<CArticSrchWrkFirstEvntMeas>({kEvnt}, {kEvntOut}),
    Row<CArticSrchWrkLastEvntMeas>({kEvnt}, {kEvntOut}),
    Row<CArticSrchWrkFirstEvntMeas2>({kNum}, {kEvntOut}),
    Row<CArticSrchWrkLastEvntMeas2>({kNum}, {kEvntOut}),
    Row<CArticSrchWrkFirstEvntMeas3>({kNum, kNum}, {kEvntOut}),
    Row<CArticSrchWrkLastEvntMeas3>({kNum, kNum}, {kEvntOut}),
    // On/off-time comparisons.
    Row<CArticSrchOnTimeCmp>({kEvnt, kNumText, kNum}, {kValOut}),
    Row<CArticSrchOnTimeLess>({kEvnt, kNumText}, {kValOut}),
    Row<CArticSrchOnTimeMore>({kEvnt, kNumText}, {kValOut}),
    Row<CArticSrchOffTimeCmp>({kEvnt, kNumText, kNum}, {kValOut}),
    Row<CArticSrchOffTimeLess>({kEvnt, kNumText}, {kValOut}),
    Row<CArticSrchOffTimeMore>({kEvnt, kNumText}, {kValOut}),
    Row<CArticSrchWrkTime>({kNum, kNum}, {kValOut}),
    // Harmony and non-chord tests.
    Row<CArticSrchIsChord>({kEvnt, kEvnt, kNum}, {kValOut}),
    Row<CArticSrchHarmoNext>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchHarmoPre>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchHarmoWrkNext>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchHarmoWrkPre>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchNonChord>({kEvnt, kNum}, {kEvntOut}),
    Row<CArticSrchWrkNonChord>({kEvnt, kNum}, {kEvntOut}),
    // Clearing and filtering the shared event array.
    Row<CArticSrchClrAllArrayEvnt>({}, {}),
    Row<CArticSrchClrAllArrayEvntType>({kNum}, {}),
    Row<CArticSrchClrArrayEvnt>({kNum}, {}),
    Row<CArticSrchClrDupArrayEvnt>({}, {kValOut}),
    Row<CArticSrchClrExvArrayEvnt>({kAryIn}, {kValOut}),
    Row<CArticSrchClrNumArrayEvnt>({kNum, kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntAttri>({kNum, kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntNoteInfoBitType>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntNoteInfoType>({kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntProb>({kNum, kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntTimeCmp>({kNum}, {kValOut}),
    Row<CArticSrchRmvArrayEvntType>({kNum, kNum}, {kValOut}),
    // The shared event array: access, set operations and filling.
    Row<CArticSrchAddArrayEvntNoteInfo>({kNum, kNum}, {}),
    Row<CArticSrchCmpAry>({kAryIn, kAryIn}, {kValOut}),
    Row<CArticSrchGetArrayEvnt>({kNum}, {kEvntOut}),
    Row<CArticSrchGetArrayEvntAry>({}, {kAryOut, kValOut}),
    Row<CArticSrchGetArrayEvntType>({kNum, kNum}, {kEvntOut}),
    Row<CArticSrchGetDupArrayEvnt>({}, {kAryOut, kValOut}),
    Row<CArticSrchGetDupAry>({kAryIn, kAryIn}, {kAryOut, kValOut}),
    Row<CArticSrchGetExvAry>({kAryIn, kAryIn}, {kAryOut, kValOut}),
    Row<CArticSrchGetHarmoArrayEvntAry>({kEvnt}, {kAryOut, kValOut}),
    Row<CArticSrchProcArea>({}, {kValOut, kValOut}),
    Row<CArticSrchPutArrayEvnt>({kNum, kEvnt}, {}),
    Row<CArticSrchPutArrayEvntArea>({kNum, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntAreaEvnt>({kEvnt, kEvnt}, {kValOut}),
    Row<CArticSrchPutArrayEvntAreaWrk>({kNum, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntAreaWrkByEvnt>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntAry>({kAryIn}, {kValOut}),
    Row<CArticSrchPutArrayEvntChord>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntChord2>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntChord3>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntHarmo>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntMeas>({kEvnt}, {kValOut}),
    Row<CArticSrchPutArrayEvntMeasWrk>({kEvnt}, {kValOut}),
    Row<CArticSrchPutArrayEvntNumNext>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntNumPre>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntNumWrkNext>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntNumWrkPre>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchPutArrayEvntType>({kNum, kNum, kEvnt}, {}),
    Row<CArticSrchSelAry>({kNum, kAryIn, kAryIn}, {kAryOut}),
    // Sorting, evaluating and thinning the shared event array; chord and harmony registration.
    Row<CArticSrchEvaArrayEvntArp>({kNum}, {kValOut}),
    Row<CArticSrchEvaArrayEvntRng>({kNum}, {kValOut}),
    Row<CArticSrchEvaArrayEvntType>({kNum, kNum}, {kValOut}),
    Row<CArticSrchGetChord>({kEvnt}, {kAryOut, kValOut}),
    Row<CArticSrchGetChordFirst>({kEvnt}, {kEvntOut}),
    Row<CArticSrchGetHarmo>({kEvnt}, {kAryOut, kValOut}),
    Row<CArticSrchPutChord>({kEvnt, kAryIn}, {}),
    Row<CArticSrchPutChordAry>({kAryIn, kAryIn}, {}),
    Row<CArticSrchPutChordFirst>({kEvnt, kEvnt}, {}),
    Row<CArticSrchPutChordFirstAry>({kAryIn, kEvnt}, {}),
    Row<CArticSrchPutHarmo>({kEvnt, kAryIn}, {}),
    Row<CArticSrchPutHarmoAryAry>({kAryIn, kAryIn}, {}),
    Row<CArticSrchRmvArrayEvntChord>({kNum, kNum}, {kValOut}),
    Row<CArticSrchSortArrayEvntFwdKey>({}, {kValOut}),
    Row<CArticSrchSortArrayEvntFwdTime>({}, {kValOut}),
    Row<CArticSrchSortArrayEvntNoteInfoType>({kNum, kNum}, {kValOut}),
    Row<CArticSrchSortArrayEvntRvsKey>({}, {kValOut}),
    Row<CArticSrchSortArrayEvntRvsTime>({}, {kValOut}),
    Row<CArticSrchSortArrayEvntType>({kNum}, {kValOut}),
    // Controller and pitch-bend queries, cyclic pitch-bend detection.
    Row<CArticSrchCcExist>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchCcMaxMin>({kEvnt, kNum, kNum, kNum}, {kValOut, kValOut, kValOut}),
    Row<CArticSrchCcNonCycle>({kEvnt, kNum, kNum, kNum}, {kValOut}),
    Row<CArticSrchGetCc>({kEvnt, kNum, kNum, kNum}, {kAryOut}),
    Row<CArticSrchGetAfctCc>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchPbExist>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchPbMaxMin>({kEvnt, kNum, kNum}, {kValOut, kValOut, kValOut}),
    Row<CArticSrchPbNonCycle>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchGetPb>({kEvnt, kNum, kNum}, {kAryOut}),
    Row<CArticSrchGetAfctPb>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchPbCyclic>({kEvnt, kNum, kNum, kNum, kNum, kNum, kNum},
                            {kValOut, kValOut, kValOut, kValOut, kValOut, kValOut, kValOut, kValOut}),
    // Time and measure conversions, master-track queries, area search and swing, song context.
    Row<CArticSrchAreaType>({kNum, kEvnt, kNum, kNum, kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchAreaTypeWrk>({kNum, kEvnt, kNum, kNum, kNum}, {kEvntOut, kValOut}),
    Row<CArticSrchGetSmfSize>({kText}, {kValOut}),
    Row<CArticSrchMeasToBeat>({kText}, {kValOut}),
    Row<CArticSrchMeasToMeas>({kText}, {kValOut}),
    Row<CArticSrchMeasToTick>({kText}, {kValOut}),
    Row<CArticSrchMstrChord>({kNum}, {kValOut, kValOut, kValOut, kValOut}),
    Row<CArticSrchMstrGetTimeFromKey>({kEvnt}, {kValOut}),
    Row<CArticSrchMstrGetTimeFromMeter>({kEvnt}, {kValOut}),
    Row<CArticSrchMstrKey>({kNum}, {kValOut, kValOut}),
    Row<CArticSrchMstrMeter>({kNum}, {kValOut, kValOut}),
    Row<CArticSrchMstrSongEnd>({kNum}, {kValOut, kValOut}),
    Row<CArticSrchMstrTempo>({kNum}, {kValOut}),
    Row<CArticSrchMstrTempo2>({kNum}, {kValOut, kValOut}),
    Row<CArticSrchNoteInfoSwing>({kNum, kEvnt, kNum, kNum, kNum, kNum, kNum, kNum}, {kValOut, kValOut}),
    Row<CArticSrchNoteInfoTimeFromMeas>({kEvnt, kNum}, {kValOut}),
    Row<CArticSrchProNum>({kEvnt}, {kValOut, kValOut, kValOut}),
    Row<CArticSrchProNumOfVexa>({}, {kValOut, kValOut, kValOut}),
    Row<CArticSrchSelTrk>({}, {kValOut}),
    Row<CArticSrchSwing>({kNum, kEvnt, kNum, kNum, kNum, kNum}, {kValOut, kValOut}),
    Row<CArticSrchTime>({kEvnt, kNum, kNum}, {kValOut}),
    Row<CArticSrchTimeFromMeas>({kEvnt}, {kValOut}),
    Row<CArticSrchTimeToMeas>({kNum}, {kStrOut}),
    Row<CArticSrchTrkAttri>({kEvnt}, {kValOut}),
    Row<CArticSrchTrkSelected>({kEvnt}, {kValOut}),
};

// The rows by name: an open-addressed table with room for over twice the rows, whose hash reads
// two words of the name: the eight letters after the "CArticSrch" every name starts with and
// the last eight, which tell the names apart. The first row of a name is the one found.
class NameIndex {
public:
    // Enters the rows in table order. Each name lands in the first free slot at or after its home,
    // wrapping from 511 to 0, so the slots between home and name are all taken; Find depends on
    // that.
    NameIndex()
    {
        for (const Entry& e : kEntries) {
            const std::string_view name(e.name);
            std::size_t at = Home(name);
            while (m_slots[at].entry && m_slots[at].name != name) at = (at + 1) & kMask;
            // A taken slot here means the loop above stopped at the same name, so a later row of
            // that name is dropped.
            if (!m_slots[at].entry) m_slots[at] = {name, &e};
        }
    }

    // Walks the same path as the constructor. A free slot proves the name absent, since the name
    // would have been put there. For an unknown name the walk ends only because free slots are
    // left, which the static_assert below ensures.
    const Entry* Find(std::string_view name) const
    {
        for (std::size_t at = Home(name);; at = (at + 1) & kMask) {
            const Slot& slot = m_slots[at];
            // One return serves both outcomes, as the entry of a free slot is null. The whole name
            // is compared, so names that share a home are still told apart.
            if (!slot.entry || slot.name == name) return slot.entry;
        }
    }

private:
    // Must be a power of two for & kMask to wrap an index. The shift in Home is tied to it: >> 55
    // leaves 9 bits, the values 0 to 511. With 1024 slots it would have to be 54, or no name would
    // have its home in the upper half.
    static constexpr std::size_t kSlots = 512;
    static constexpr std::size_t kMask = kSlots - 1;
    static constexpr std::size_t kShared = 10;  // "CArticSrch"
    // Keeps the table at most half full, so walks stay short: up to 256 rows build, and one more
    // stops here until kSlots grows.
    static_assert(std::size(kEntries) * 2 <= kSlots);

    static std::size_t Home(std::string_view name)
    {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        // From 18 letters on, both 8-byte reads stay inside the name. They may overlap:
        // CArticSrchKeySummit, 19 letters long, has the head KeySummi and the tail eySummit.
        if (name.size() >= kShared + 8) {
            std::memcpy(&head, name.data() + kShared, 8);
            std::memcpy(&tail, name.data() + name.size() - 8, 8);
        } else {
            // Shorter names are gathered letter by letter, as reading 8 bytes from offset kShared
            // would run past their end. CArticSrchInt gives the head Int and, from the next line,
            // the tail cSrchInt. A name of 10 letters or fewer leaves head at 0.
            for (std::size_t i = kShared; i < name.size(); ++i) head = head << 8 | static_cast<unsigned char>(name[i]);
            // The size test keeps size() - 8 from wrapping to a huge offset, on which substr would
            // throw.
            for (char c : name.substr(name.size() > 8 ? name.size() - 8 : 0)) tail = tail << 8 | static_cast<unsigned char>(c);
        }
        // In an 18-letter name head and tail are the same 8 letters, so a plain tail ^ head would
        // be 0 and CArticSrchVeloLess and CArticSrchPbMaxMin would share one home; the * 31
        // prevents that. The large multiplier then carries differences in low bits upwards, and
        // the shift takes the top 9 bits, where they gather.
        return static_cast<std::size_t>(((tail ^ (head * 31) ^ name.size()) * 0x9E3779B97F4A7C15ULL) >> 55) & kMask;
    }

    // Free while entry is null. The name is a view and copies no letters; the row's text outlives
    // it.
    struct Slot {
        std::string_view name;
        const Entry* entry = nullptr;
    };
    std::array<Slot, kSlots> m_slots{};
};

// Built by the first lookup; the language lets one thread build it while others wait. Afterwards
// it is only read, so lookups take no lock of their own.
const NameIndex& Index()
{
    static const NameIndex index;
    return index;
}

} // namespace

int CArticSrchUtil::GetEntryCount() { return static_cast<int>(std::size(kEntries)); }

// Serves walks over the whole table, from 0 to GetEntryCount() - 1; other indices give null. The
// row is static, so the pointer stays valid and is not the caller's to delete.
const CArticSrchUtil::Entry* CArticSrchUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &kEntries[index];
}

// Takes the full class name, CArticSrch included, and gives null when no row has it.
const CArticSrchUtil::Entry* CArticSrchUtil::FindEntry(std::string_view name)
{
    return Index().Find(name);
}

// Reads a step's counts and masks without making the step. Each of the four pointers may be null
// and is then skipped, so a caller can ask for the counts first and for the masks afterwards.
int CArticSrchUtil::GetArgmentInfo(std::string_view name, int* inCount, int* inMasks, int* outCount,
                                   int* outMasks)
{
    const Entry* e = FindEntry(name);
    // Nothing has been written yet, so on an unknown name the caller's variables keep their old
    // values.
    if (!e) return 1;
    if (inCount) *inCount = e->inCount;
    if (outCount) *outCount = e->outCount;
    // Writes exactly inCount entries and leaves the rest of the array alone. No array length is
    // passed in, so the caller must provide the room, 8 places for CArticSrchNoteInfoSwing.
    for (int i = 0; inMasks && i < e->inCount; ++i) inMasks[i] = e->inMasks[i];
    for (int i = 0; outMasks && i < e->outCount; ++i) outMasks[i] = e->outMasks[i];
    return 0;
}

CArticRulElm* CArticSrchUtil::GetRulElm(const ElmPtrList* list, int index)
{
    if (!list) return nullptr;
    qv::Position pos = list->FindIndex(index);
    // Null is the answer for a missing list and for an index without a position alike.
    return pos ? list->GetAt(pos) : nullptr;
}

int CArticSrchUtil::MakeEvnt(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                             const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    // Comes before the checks, so that a null list also leaves *out empty; a step held there
    // before is destroyed even when no new one is made.
    if (out) out->reset();
    if (!elms || !out) return 1;
    // The SrchArgs temporary lives until this statement ends, after MakeEvntFrom has returned, so
    // a span into it stays valid during the call.
    return MakeEvntFrom(set, name, evntNo, rul::SrchArgs(*elms).Elms(), out);
}

// Finds the row, lays out the elements and lets the row's function construct the step, which *out
// then owns. A null out, an unknown name and exhausted memory all return 1, so the caller cannot
// tell them apart.
int CArticSrchUtil::MakeEvntFrom(CArticRulSet* set, std::string_view name, std::uint32_t evntNo,
                                 std::span<CArticRulElm* const> elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!out) return 1;
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    // Has to cover the largest row; CArticSrchPbCyclic fills 15 places.
    CArticRulElm* args[2 * kMaxArg] = {};
    // Evens out the length: missing elements become null and surplus ones are ignored, neither
    // being reported. CArticSrchValLess has 2 inputs and 1 output, so a span of two gives elms[0],
    // elms[1] and null.
    for (int i = 0; i < e->inCount + e->outCount; ++i)
        args[i] = static_cast<std::size_t>(i) < elms.size() ? elms[static_cast<std::size_t>(i)] : nullptr;
    try {
        *out = e->make(set, evntNo, args);
    } catch (const std::bad_alloc&) {
        // Only bad_alloc becomes a return code; another exception from a step's constructor passes
        // on to the caller.
        out->reset();
    }
    // A row's function uses make_unique, which does not return null, so *out is empty here only
    // after the catch.
    return *out ? 0 : 1;
}

// Makes an empty call step, or a copy when from is given. Unlike MakeEvntFrom it catches nothing,
// so a failed allocation reaches the caller as an exception.
std::unique_ptr<CArticRulCallStep> CArticSrchUtil::MakeCall(CArticRulSet* set, std::uint32_t evntNo,
                                                            const CArticRulCallStep* from)
{
    // Every call step is made here, so a call step is always a CArticSrchSubRoutine.
    auto step = std::make_unique<CArticSrchSubRoutine>(set, evntNo);
    // The cast is unchecked and holds only while no other class derived from CArticRulCallStep is
    // passed in. The assignment runs after construction, so whatever it copies replaces what set
    // and evntNo put there.
    if (from) *step = static_cast<const CArticSrchSubRoutine&>(*from);
    return step;
}

const rul::SrchBinding& CArticSrchUtil::GetBinding()
{
    // Bundles the lookup and the two factories as function pointers, so a user of the binding
    // needs no step class. Their signatures must match the fields of rul::SrchBinding, so a change
    // to one needs a change there too. Being static, the object outlives each reference handed
    // out.
    static constexpr rul::SrchBinding kBinding{&GetArgmentInfo, &MakeEvntFrom, &MakeCall};
    return kBinding;
}
