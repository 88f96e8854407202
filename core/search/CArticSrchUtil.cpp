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

#include <new>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

// Constructs T(set, evntNo, elms[0], ..., elms[N - 1]).
template <class T, std::size_t... I>
std::unique_ptr<CArticSrchEvnt> MakeWith(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms,
                                         std::index_sequence<I...>)
{
    return std::make_unique<T>(set, evntNo, elms[I]...);
}

template <class T, std::size_t N>
std::unique_ptr<CArticSrchEvnt> Make(CArticRulSet* set, std::uint32_t evntNo, CArticRulElm* const* elms)
{
    return MakeWith<T>(set, evntNo, elms, std::make_index_sequence<N>{});
}

using Entry = CArticSrchUtil::Entry;

// One row per callable name: name, inputs and their masks, outputs and their masks, maker.
// Each search-step family adds its rows here with its classes.
constexpr int kNum = rul::kMaskNumIn;
constexpr int kNumText = rul::kMaskNumTextIn;
constexpr int kEvnt = rul::kMaskEvnt;
constexpr int kValOut = rul::kMaskValOut;
constexpr int kStrOut = rul::kArgStrOut;
constexpr int kEvntOut = rul::kArgEvntOut;
constexpr int kAryOut = rul::kArgAryOut;
constexpr int kAryIn = rul::kMaskEvntList;
constexpr int kText = rul::kMaskTextIn;

const Entry kEntries[] = {
    // Control.
    {"CArticSrchBreak", 1, {kNum}, 0, {}, &Make<CArticSrchBreak, 1>},
    // Value arithmetic.
    {"CArticSrchCopy", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchCopy, 2>},
    {"CArticSrchInt", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchInt, 2>},
    {"CArticSrchFrac", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchFrac, 2>},
    {"CArticSrchRnd", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchRnd, 2>},
    {"CArticSrchRem", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRem, 3>},
    {"CArticSrchPow", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPow, 3>},
    {"CArticSrchGetBit", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchGetBit, 3>},
    {"CArticSrchPutBit", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutBit, 4>},
    {"CArticSrchLim", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchLim, 4>},
    {"CArticSrchSelType", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchSelType, 4>},
    {"CArticSrchSelSw", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchSelSw, 4>},
    {"CArticSrchSelEvntSw", 3, {kNum, kEvnt, kEvnt}, 1, {kEvntOut}, &Make<CArticSrchSelEvntSw, 4>},
    // Value comparisons and rule globals.
    {"CArticSrchValCmp", 3, {kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValCmp, 4>},
    {"CArticSrchValLess", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValLess, 3>},
    {"CArticSrchValMore", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchValMore, 3>},
    {"CArticSrchValToHexStr", 2, {kNum, kNum}, 1, {kStrOut}, &Make<CArticSrchValToHexStr, 3>},
    {"CArticSrchGetGlobal", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchGetGlobal, 2>},
    {"CArticSrchPutGlobal", 2, {kNum, kNum}, 0, {}, &Make<CArticSrchPutGlobal, 2>},
    // Existence and neighbour tests.
    {"CArticSrchIsEvnt", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchIsEvnt, 2>},
    {"CArticSrchIsNext", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchIsNext, 2>},
    {"CArticSrchIsPre", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchIsPre, 2>},
    {"CArticSrchIsWrkNext", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchIsWrkNext, 2>},
    {"CArticSrchIsWrkPre", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchIsWrkPre, 2>},
    {"CArticSrchIsSameEvnt", 2, {kEvnt, kEvnt}, 1, {kValOut}, &Make<CArticSrchIsSameEvnt, 3>},
    // Note-property comparisons.
    {"CArticSrchKeyCmp", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchKeyCmp, 3>},
    {"CArticSrchKeyLess", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchKeyLess, 3>},
    {"CArticSrchKeyMore", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchKeyMore, 3>},
    {"CArticSrchKeySummit", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchKeySummit, 2>},
    {"CArticSrchVeloCmp", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchVeloCmp, 4>},
    {"CArticSrchVeloLess", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchVeloLess, 3>},
    {"CArticSrchVeloMore", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchVeloMore, 3>},
    {"CArticSrchDurCmp", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchDurCmp, 4>},
    {"CArticSrchDurLess", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchDurLess, 3>},
    {"CArticSrchDurMore", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchDurMore, 3>},
    {"CArticSrchDurCont", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchDurCont, 5>},
    // Note-info value comparisons.
    {"CArticSrchNoteInfoValCmp", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoValCmp, 5>},
    {"CArticSrchNoteInfoValLess", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoValLess, 4>},
    {"CArticSrchNoteInfoValMore", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoValMore, 4>},
    // Note-info slots, fingering data, processing marks and searched marks.
    {"CArticSrchGetGen", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchGetGen, 2>},
    {"CArticSrchGetGracedFlg", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchGetGracedFlg, 2>},
    {"CArticSrchGetNoteInfo", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchGetNoteInfo, 3>},
    {"CArticSrchGetNoteInfoBit", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchGetNoteInfoBit, 4>},
    {"CArticSrchGetNoteInfoBitType", 4, {kNum, kEvnt, kNum, kNum}, 1, {kValOut},
     &Make<CArticSrchGetNoteInfoBitType, 5>},
    {"CArticSrchGetNoteInfoType", 3, {kNum, kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchGetNoteInfoType, 4>},
    {"CArticSrchGetPbWhitenFlg", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchGetPbWhitenFlg, 2>},
    {"CArticSrchGetPos", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchGetPos, 2>},
    {"CArticSrchNoteInfoSwapDur", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoSwapDur, 3>},
    {"CArticSrchNoteInfoSwapKey", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoSwapKey, 3>},
    {"CArticSrchNoteInfoSwapOnTime", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoSwapOnTime, 3>},
    {"CArticSrchNoteInfoSwapVelo", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoSwapVelo, 3>},
    {"CArticSrchPutGen", 2, {kEvnt, kNum}, 0, {}, &Make<CArticSrchPutGen, 2>},
    {"CArticSrchPutGenType", 3, {kNum, kEvnt, kNum}, 0, {}, &Make<CArticSrchPutGenType, 3>},
    {"CArticSrchPutNoteInfo", 3, {kEvnt, kNum, kNum}, 0, {}, &Make<CArticSrchPutNoteInfo, 3>},
    {"CArticSrchPutNoteInfoBit", 4, {kEvnt, kNum, kNum, kNum}, 0, {}, &Make<CArticSrchPutNoteInfoBit, 4>},
    {"CArticSrchPutNoteInfoBitType", 5, {kNum, kEvnt, kNum, kNum, kNum}, 0, {}, &Make<CArticSrchPutNoteInfoBitType, 5>},
    {"CArticSrchPutNoteInfoType", 4, {kNum, kEvnt, kNum, kNum}, 0, {}, &Make<CArticSrchPutNoteInfoType, 4>},
    {"CArticSrchPutPos", 2, {kEvnt, kNum}, 0, {}, &Make<CArticSrchPutPos, 2>},
    {"CArticSrchPutPosType", 3, {kNum, kEvnt, kNum}, 0, {}, &Make<CArticSrchPutPosType, 3>},
    {"CArticSrchSetAryNoteInfoBitType", 5, {kNum, kAryIn, kNum, kNum, kNum}, 0, {},
     &Make<CArticSrchSetAryNoteInfoBitType, 5>},
    {"CArticSrchSetAryNoteInfoType", 4, {kNum, kAryIn, kNum, kNum}, 0, {}, &Make<CArticSrchSetAryNoteInfoType, 4>},
    {"CArticSrchSetSearched", 3, {kNum, kEvnt, kNum}, 0, {}, &Make<CArticSrchSetSearched, 3>},
    {"CArticSrchSetSearchedArea", 4, {kNum, kEvnt, kEvnt, kNum}, 0, {}, &Make<CArticSrchSetSearchedArea, 4>},
    {"CArticSrchSetSearchedAreaThis", 3, {kNum, kEvnt, kEvnt}, 0, {}, &Make<CArticSrchSetSearchedAreaThis, 3>},
    {"CArticSrchSetSearchedAry", 3, {kNum, kNum, kAryIn}, 0, {}, &Make<CArticSrchSetSearchedAry, 3>},
    {"CArticSrchSetSearchedAryThis", 2, {kNum, kAryIn}, 0, {}, &Make<CArticSrchSetSearchedAryThis, 2>},
    {"CArticSrchSetSearchedThis", 2, {kNum, kEvnt}, 0, {}, &Make<CArticSrchSetSearchedThis, 2>},
    {"CArticSrchSwapArrayEvntNoteInfo", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchSwapArrayEvntNoteInfo, 3>},
    // Rule-result lookups.
    {"CArticSrchProbPre", 1, {kNum}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbPre, 3>},
    {"CArticSrchProbNext", 1, {kNum}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbNext, 3>},
    {"CArticSrchProbWrkPre", 1, {kNum}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbWrkPre, 3>},
    {"CArticSrchProbWrkNext", 1, {kNum}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbWrkNext, 3>},
    {"CArticSrchProbPre2", 2, {kNum, kEvnt}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbPre2, 4>},
    {"CArticSrchProbNext2", 2, {kNum, kEvnt}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbNext2, 4>},
    {"CArticSrchProbWrkPre2", 2, {kNum, kEvnt}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbWrkPre2, 4>},
    {"CArticSrchProbWrkNext2", 2, {kNum, kEvnt}, 2, {kEvntOut, kValOut}, &Make<CArticSrchProbWrkNext2, 4>},
    // Neighbour counts and rests.
    {"CArticSrchNextNum", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchNextNum, 3>},
    {"CArticSrchPreNum", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchPreNum, 3>},
    {"CArticSrchWrkNextNum", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkNextNum, 3>},
    {"CArticSrchWrkPreNum", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkPreNum, 3>},
    {"CArticSrchPreRest", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPreRest, 3>},
    {"CArticSrchWrkPreRest", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchWrkPreRest, 3>},
    // First/last-event navigation.
    {"CArticSrchFirstEvnt", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchFirstEvnt, 2>},
    {"CArticSrchLastEvnt", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchLastEvnt, 2>},
    {"CArticSrchFirstEvntMeas", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchFirstEvntMeas, 2>},
    {"CArticSrchLastEvntMeas", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchLastEvntMeas, 2>},
    {"CArticSrchFirstEvntMeas2", 1, {kNum}, 1, {kEvntOut}, &Make<CArticSrchFirstEvntMeas2, 2>},
    {"CArticSrchLastEvntMeas2", 1, {kNum}, 1, {kEvntOut}, &Make<CArticSrchLastEvntMeas2, 2>},
    {"CArticSrchFirstEvntMeas3", 2, {kNum, kNum}, 1, {kEvntOut}, &Make<CArticSrchFirstEvntMeas3, 3>},
    {"CArticSrchLastEvntMeas3", 2, {kNum, kNum}, 1, {kEvntOut}, &Make<CArticSrchLastEvntMeas3, 3>},
    {"CArticSrchWrkFirstEvnt", 0, {}, 1, {kEvntOut}, &Make<CArticSrchWrkFirstEvnt, 1>},
    {"CArticSrchWrkLastEvnt", 0, {}, 1, {kEvntOut}, &Make<CArticSrchWrkLastEvnt, 1>},
    {"CArticSrchWrkFirstEvntMeas", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchWrkFirstEvntMeas, 2>},
    {"CArticSrchWrkLastEvntMeas", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchWrkLastEvntMeas, 2>},
    {"CArticSrchWrkFirstEvntMeas2", 1, {kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkFirstEvntMeas2, 2>},
    {"CArticSrchWrkLastEvntMeas2", 1, {kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkLastEvntMeas2, 2>},
    {"CArticSrchWrkFirstEvntMeas3", 2, {kNum, kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkFirstEvntMeas3, 3>},
    {"CArticSrchWrkLastEvntMeas3", 2, {kNum, kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkLastEvntMeas3, 3>},
    // On/off-time comparisons.
    {"CArticSrchOnTimeCmp", 3, {kEvnt, kNumText, kNum}, 1, {kValOut}, &Make<CArticSrchOnTimeCmp, 4>},
    {"CArticSrchOnTimeLess", 2, {kEvnt, kNumText}, 1, {kValOut}, &Make<CArticSrchOnTimeLess, 3>},
    {"CArticSrchOnTimeMore", 2, {kEvnt, kNumText}, 1, {kValOut}, &Make<CArticSrchOnTimeMore, 3>},
    {"CArticSrchOffTimeCmp", 3, {kEvnt, kNumText, kNum}, 1, {kValOut}, &Make<CArticSrchOffTimeCmp, 4>},
    {"CArticSrchOffTimeLess", 2, {kEvnt, kNumText}, 1, {kValOut}, &Make<CArticSrchOffTimeLess, 3>},
    {"CArticSrchOffTimeMore", 2, {kEvnt, kNumText}, 1, {kValOut}, &Make<CArticSrchOffTimeMore, 3>},
    {"CArticSrchWrkTime", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchWrkTime, 3>},
    // Harmony and non-chord tests.
    {"CArticSrchIsChord", 3, {kEvnt, kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchIsChord, 4>},
    {"CArticSrchHarmoNext", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchHarmoNext, 3>},
    {"CArticSrchHarmoPre", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchHarmoPre, 3>},
    {"CArticSrchHarmoWrkNext", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchHarmoWrkNext, 3>},
    {"CArticSrchHarmoWrkPre", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchHarmoWrkPre, 3>},
    {"CArticSrchNonChord", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchNonChord, 3>},
    {"CArticSrchWrkNonChord", 2, {kEvnt, kNum}, 1, {kEvntOut}, &Make<CArticSrchWrkNonChord, 3>},
    // Clearing and filtering the shared event array.
    {"CArticSrchClrAllArrayEvnt", 0, {}, 0, {}, &Make<CArticSrchClrAllArrayEvnt, 0>},
    {"CArticSrchClrAllArrayEvntType", 1, {kNum}, 0, {}, &Make<CArticSrchClrAllArrayEvntType, 1>},
    {"CArticSrchClrArrayEvnt", 1, {kNum}, 0, {}, &Make<CArticSrchClrArrayEvnt, 1>},
    {"CArticSrchClrDupArrayEvnt", 0, {}, 1, {kValOut}, &Make<CArticSrchClrDupArrayEvnt, 1>},
    {"CArticSrchClrExvArrayEvnt", 1, {kAryIn}, 1, {kValOut}, &Make<CArticSrchClrExvArrayEvnt, 2>},
    {"CArticSrchClrNumArrayEvnt", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchClrNumArrayEvnt, 3>},
    {"CArticSrchRmvArrayEvntAttri", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRmvArrayEvntAttri, 3>},
    {"CArticSrchRmvArrayEvntNoteInfoBitType", 3, {kNum, kNum, kNum}, 1, {kValOut},
     &Make<CArticSrchRmvArrayEvntNoteInfoBitType, 4>},
    {"CArticSrchRmvArrayEvntNoteInfoType", 3, {kNum, kNum, kNum}, 1, {kValOut},
     &Make<CArticSrchRmvArrayEvntNoteInfoType, 4>},
    {"CArticSrchRmvArrayEvntProb", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRmvArrayEvntProb, 3>},
    {"CArticSrchRmvArrayEvntTimeCmp", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchRmvArrayEvntTimeCmp, 2>},
    {"CArticSrchRmvArrayEvntType", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRmvArrayEvntType, 3>},
    // The shared event array: access, set operations and filling.
    {"CArticSrchAddArrayEvntNoteInfo", 2, {kNum, kNum}, 0, {}, &Make<CArticSrchAddArrayEvntNoteInfo, 2>},
    {"CArticSrchCmpAry", 2, {kAryIn, kAryIn}, 1, {kValOut}, &Make<CArticSrchCmpAry, 3>},
    {"CArticSrchGetArrayEvnt", 1, {kNum}, 1, {kEvntOut}, &Make<CArticSrchGetArrayEvnt, 2>},
    {"CArticSrchGetArrayEvntAry", 0, {}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetArrayEvntAry, 2>},
    {"CArticSrchGetArrayEvntType", 2, {kNum, kNum}, 1, {kEvntOut}, &Make<CArticSrchGetArrayEvntType, 3>},
    {"CArticSrchGetDupArrayEvnt", 0, {}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetDupArrayEvnt, 2>},
    {"CArticSrchGetDupAry", 2, {kAryIn, kAryIn}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetDupAry, 4>},
    {"CArticSrchGetExvAry", 2, {kAryIn, kAryIn}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetExvAry, 4>},
    {"CArticSrchGetHarmoArrayEvntAry", 1, {kEvnt}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetHarmoArrayEvntAry, 3>},
    {"CArticSrchProcArea", 0, {}, 2, {kValOut, kValOut}, &Make<CArticSrchProcArea, 2>},
    {"CArticSrchPutArrayEvnt", 2, {kNum, kEvnt}, 0, {}, &Make<CArticSrchPutArrayEvnt, 2>},
    {"CArticSrchPutArrayEvntArea", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntArea, 3>},
    {"CArticSrchPutArrayEvntAreaEvnt", 2, {kEvnt, kEvnt}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntAreaEvnt, 3>},
    {"CArticSrchPutArrayEvntAreaWrk", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntAreaWrk, 3>},
    {"CArticSrchPutArrayEvntAreaWrkByEvnt", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut},
     &Make<CArticSrchPutArrayEvntAreaWrkByEvnt, 5>},
    {"CArticSrchPutArrayEvntAry", 1, {kAryIn}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntAry, 2>},
    {"CArticSrchPutArrayEvntChord", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntChord, 3>},
    {"CArticSrchPutArrayEvntChord2", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntChord2, 5>},
    {"CArticSrchPutArrayEvntChord3", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntChord3, 5>},
    {"CArticSrchPutArrayEvntHarmo", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntHarmo, 3>},
    {"CArticSrchPutArrayEvntMeas", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntMeas, 2>},
    {"CArticSrchPutArrayEvntMeasWrk", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntMeasWrk, 2>},
    {"CArticSrchPutArrayEvntNumNext", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntNumNext, 3>},
    {"CArticSrchPutArrayEvntNumPre", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntNumPre, 3>},
    {"CArticSrchPutArrayEvntNumWrkNext", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntNumWrkNext, 3>},
    {"CArticSrchPutArrayEvntNumWrkPre", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchPutArrayEvntNumWrkPre, 3>},
    {"CArticSrchPutArrayEvntType", 3, {kNum, kNum, kEvnt}, 0, {}, &Make<CArticSrchPutArrayEvntType, 3>},
    {"CArticSrchSelAry", 3, {kNum, kAryIn, kAryIn}, 1, {kAryOut}, &Make<CArticSrchSelAry, 4>},
    // Sorting, evaluating and thinning the shared event array; chord and harmony registration.
    {"CArticSrchEvaArrayEvntArp", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchEvaArrayEvntArp, 2>},
    {"CArticSrchEvaArrayEvntRng", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchEvaArrayEvntRng, 2>},
    {"CArticSrchEvaArrayEvntType", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchEvaArrayEvntType, 3>},
    {"CArticSrchGetChord", 1, {kEvnt}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetChord, 3>},
    {"CArticSrchGetChordFirst", 1, {kEvnt}, 1, {kEvntOut}, &Make<CArticSrchGetChordFirst, 2>},
    {"CArticSrchGetHarmo", 1, {kEvnt}, 2, {kAryOut, kValOut}, &Make<CArticSrchGetHarmo, 3>},
    {"CArticSrchPutChord", 2, {kEvnt, kAryIn}, 0, {}, &Make<CArticSrchPutChord, 2>},
    {"CArticSrchPutChordAry", 2, {kAryIn, kAryIn}, 0, {}, &Make<CArticSrchPutChordAry, 2>},
    {"CArticSrchPutChordFirst", 2, {kEvnt, kEvnt}, 0, {}, &Make<CArticSrchPutChordFirst, 2>},
    {"CArticSrchPutChordFirstAry", 2, {kAryIn, kEvnt}, 0, {}, &Make<CArticSrchPutChordFirstAry, 2>},
    {"CArticSrchPutHarmo", 2, {kEvnt, kAryIn}, 0, {}, &Make<CArticSrchPutHarmo, 2>},
    {"CArticSrchPutHarmoAryAry", 2, {kAryIn, kAryIn}, 0, {}, &Make<CArticSrchPutHarmoAryAry, 2>},
    {"CArticSrchRmvArrayEvntChord", 2, {kNum, kNum}, 1, {kValOut}, &Make<CArticSrchRmvArrayEvntChord, 3>},
    {"CArticSrchSortArrayEvntFwdKey", 0, {}, 1, {kValOut}, &Make<CArticSrchSortArrayEvntFwdKey, 1>},
    {"CArticSrchSortArrayEvntFwdTime", 0, {}, 1, {kValOut}, &Make<CArticSrchSortArrayEvntFwdTime, 1>},
    {"CArticSrchSortArrayEvntNoteInfoType", 2, {kNum, kNum}, 1, {kValOut},
     &Make<CArticSrchSortArrayEvntNoteInfoType, 3>},
    {"CArticSrchSortArrayEvntRvsKey", 0, {}, 1, {kValOut}, &Make<CArticSrchSortArrayEvntRvsKey, 1>},
    {"CArticSrchSortArrayEvntRvsTime", 0, {}, 1, {kValOut}, &Make<CArticSrchSortArrayEvntRvsTime, 1>},
    {"CArticSrchSortArrayEvntType", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchSortArrayEvntType, 2>},
    // Controller and pitch-bend queries, cyclic pitch-bend detection.
    {"CArticSrchCcExist", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchCcExist, 5>},
    {"CArticSrchCcMaxMin", 4, {kEvnt, kNum, kNum, kNum}, 3, {kValOut, kValOut, kValOut}, &Make<CArticSrchCcMaxMin, 7>},
    {"CArticSrchCcNonCycle", 4, {kEvnt, kNum, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchCcNonCycle, 5>},
    {"CArticSrchGetCc", 4, {kEvnt, kNum, kNum, kNum}, 1, {kAryOut}, &Make<CArticSrchGetCc, 5>},
    {"CArticSrchGetAfctCc", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchGetAfctCc, 4>},
    {"CArticSrchPbExist", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPbExist, 4>},
    {"CArticSrchPbMaxMin", 3, {kEvnt, kNum, kNum}, 3, {kValOut, kValOut, kValOut}, &Make<CArticSrchPbMaxMin, 6>},
    {"CArticSrchPbNonCycle", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchPbNonCycle, 4>},
    {"CArticSrchGetPb", 3, {kEvnt, kNum, kNum}, 1, {kAryOut}, &Make<CArticSrchGetPb, 4>},
    {"CArticSrchGetAfctPb", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchGetAfctPb, 4>},
    {"CArticSrchPbCyclic", 7, {kEvnt, kNum, kNum, kNum, kNum, kNum, kNum}, 8,
     {kValOut, kValOut, kValOut, kValOut, kValOut, kValOut, kValOut, kValOut}, &Make<CArticSrchPbCyclic, 15>},
    // Time and measure conversions, master-track queries, area search and swing, song context.
    {"CArticSrchAreaType", 5, {kNum, kEvnt, kNum, kNum, kNum}, 2, {kEvntOut, kValOut}, &Make<CArticSrchAreaType, 7>},
    {"CArticSrchAreaTypeWrk", 5, {kNum, kEvnt, kNum, kNum, kNum}, 2, {kEvntOut, kValOut},
     &Make<CArticSrchAreaTypeWrk, 7>},
    {"CArticSrchGetSmfSize", 1, {kText}, 1, {kValOut}, &Make<CArticSrchGetSmfSize, 2>},
    {"CArticSrchMeasToBeat", 1, {kText}, 1, {kValOut}, &Make<CArticSrchMeasToBeat, 2>},
    {"CArticSrchMeasToMeas", 1, {kText}, 1, {kValOut}, &Make<CArticSrchMeasToMeas, 2>},
    {"CArticSrchMeasToTick", 1, {kText}, 1, {kValOut}, &Make<CArticSrchMeasToTick, 2>},
    {"CArticSrchMstrChord", 1, {kNum}, 4, {kValOut, kValOut, kValOut, kValOut}, &Make<CArticSrchMstrChord, 5>},
    {"CArticSrchMstrGetTimeFromKey", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchMstrGetTimeFromKey, 2>},
    {"CArticSrchMstrGetTimeFromMeter", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchMstrGetTimeFromMeter, 2>},
    {"CArticSrchMstrKey", 1, {kNum}, 2, {kValOut, kValOut}, &Make<CArticSrchMstrKey, 3>},
    {"CArticSrchMstrMeter", 1, {kNum}, 2, {kValOut, kValOut}, &Make<CArticSrchMstrMeter, 3>},
    {"CArticSrchMstrTempo", 1, {kNum}, 1, {kValOut}, &Make<CArticSrchMstrTempo, 2>},
    {"CArticSrchMstrTempo2", 1, {kNum}, 2, {kValOut, kValOut}, &Make<CArticSrchMstrTempo2, 3>},
    {"CArticSrchNoteInfoSwing", 8, {kNum, kEvnt, kNum, kNum, kNum, kNum, kNum, kNum}, 2, {kValOut, kValOut},
     &Make<CArticSrchNoteInfoSwing, 10>},
    {"CArticSrchNoteInfoTimeFromMeas", 2, {kEvnt, kNum}, 1, {kValOut}, &Make<CArticSrchNoteInfoTimeFromMeas, 3>},
    {"CArticSrchProNum", 1, {kEvnt}, 3, {kValOut, kValOut, kValOut}, &Make<CArticSrchProNum, 4>},
    {"CArticSrchProNumOfVexa", 0, {}, 3, {kValOut, kValOut, kValOut}, &Make<CArticSrchProNumOfVexa, 3>},
    {"CArticSrchSelTrk", 0, {}, 1, {kValOut}, &Make<CArticSrchSelTrk, 1>},
    {"CArticSrchSwing", 6, {kNum, kEvnt, kNum, kNum, kNum, kNum}, 2, {kValOut, kValOut}, &Make<CArticSrchSwing, 8>},
    {"CArticSrchTime", 3, {kEvnt, kNum, kNum}, 1, {kValOut}, &Make<CArticSrchTime, 4>},
    {"CArticSrchTimeFromMeas", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchTimeFromMeas, 2>},
    {"CArticSrchTimeToMeas", 1, {kNum}, 1, {kStrOut}, &Make<CArticSrchTimeToMeas, 2>},
    {"CArticSrchTrkAttri", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchTrkAttri, 2>},
    {"CArticSrchTrkSelected", 1, {kEvnt}, 1, {kValOut}, &Make<CArticSrchTrkSelected, 2>},
};

const std::unordered_map<std::string_view, const Entry*>& Index()
{
    static const auto index = [] {
        std::unordered_map<std::string_view, const Entry*> map;
        for (const Entry& e : kEntries) map.emplace(e.name, &e);
        return map;
    }();
    return index;
}

} // namespace

int CArticSrchUtil::GetEntryCount() { return static_cast<int>(std::size(kEntries)); }

const CArticSrchUtil::Entry* CArticSrchUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &kEntries[index];
}

const CArticSrchUtil::Entry* CArticSrchUtil::FindEntry(const qv::ByteString& name)
{
    const auto& index = Index();
    auto it = index.find(std::string_view(name));
    return it == index.end() ? nullptr : it->second;
}

int CArticSrchUtil::GetArgmentInfo(const qv::ByteString& name, int* inCount, int* inMasks, int* outCount,
                                   int* outMasks)
{
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    if (inCount) *inCount = e->inCount;
    if (outCount) *outCount = e->outCount;
    for (int i = 0; inMasks && i < e->inCount; ++i) inMasks[i] = e->inMasks[i];
    for (int i = 0; outMasks && i < e->outCount; ++i) outMasks[i] = e->outMasks[i];
    return 0;
}

CArticRulElm* CArticSrchUtil::GetRulElm(const ElmPtrList* list, int index)
{
    if (!list) return nullptr;
    qv::Position pos = list->FindIndex(index);
    return pos ? list->GetAt(pos) : nullptr;
}

int CArticSrchUtil::MakeEvnt(CArticRulSet* set, const qv::ByteString& name, std::uint32_t evntNo,
                             const ElmPtrList* elms, std::unique_ptr<CArticSrchEvnt>* out)
{
    if (out) out->reset();
    if (!elms || !out) return 1;
    const Entry* e = FindEntry(name);
    if (!e) return 1;
    CArticRulElm* args[2 * kMaxArg] = {};
    for (int i = 0; i < e->inCount + e->outCount; ++i) args[i] = GetRulElm(elms, i);
    try {
        *out = e->make(set, evntNo, args);
    } catch (const std::bad_alloc&) {
        out->reset();
    }
    return *out ? 0 : 1;
}

std::unique_ptr<CArticRulCallStep> CArticSrchUtil::MakeCall(CArticRulSet* set, std::uint32_t evntNo,
                                                            const CArticRulCallStep* from)
{
    // Every call step is made here, so a call step is always a CArticSrchSubRoutine.
    auto step = std::make_unique<CArticSrchSubRoutine>(set, evntNo);
    if (from) *step = static_cast<const CArticSrchSubRoutine&>(*from);
    return step;
}

const rul::SrchBinding& CArticSrchUtil::GetBinding()
{
    static constexpr rul::SrchBinding kBinding{&GetArgmentInfo, &MakeEvnt, &MakeCall};
    return kBinding;
}
