/*
 * Marks notes as searched for a set number: one event, a range of event numbers or the members of
 * an array. Each Search reads its inputs, takes the set number from ReadSetNo or OwnSetNo and
 * returns 1 before marking when one of these fails. Only then does the condition decide whether
 * SetSearch runs, and a condition below 1.0 is no failure. The area forms meet in MarkArea, which
 * also judges missing events, and the array forms in MarkAry.
 */
#include "search/CArticSrchSetSearched.h"

#include "base/List.h"
#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"

#include <algorithm>

namespace {

// A condition acts from 1.0 on.
bool Acts(double cond) { return cond >= 1.0; }

} // namespace

// The sign is tested before the cast, because -1 would otherwise become the set number 4294967295.
bool CArticSrchSetSearched::OwnSetNo(const CArticRulSet* set, std::uint32_t* setNo)
{
    if (!set || set->GetSetNo() < 0) return false;
    *setNo = static_cast<std::uint32_t>(set->GetSetNo());
    return true;
}

void CArticSrchSetSearched::MarkAry(CArticRulDataAry& ary, std::uint32_t setNo)
{
    qv::PtrList<CArticWrkEvnt> events;
    ary.GetEvntList(&events);
    for (CArticWrkEvnt* evnt : events)
        if (CArticWrkOrder::IsNoteOn(evnt)) evnt->SetSearch(setNo, 1);
}

// The range is tested on the untruncated value: -0.5 is refused although it would truncate to 0,
// and rul::kMaxNo + 0.9 passes as rul::kMaxNo. Writing the lower test as a negated comparison
// refuses NaN too, since NaN compares false with everything.
bool CArticSrchSetSearched::ReadSetNo(const CArticRulElm* elm, std::uint32_t* setNo)
{
    double value = 0.0;
    // A number no "#set:" line can carry would only grow the note's table of marks.
    if (GetData(elm, &value) != 0 || !(value >= 0.0) || value >= rul::kMaxNo + 1.0) {
        SetErrInfo(elm);
        return false;
    }
    *setNo = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(value));
    return true;
}

int CArticSrchSetSearched::MarkArea(const CArticWrkEvnt* first, const CArticWrkEvnt* second, std::uint32_t setNo,
                                    bool act) const
{
    CArticRulSet* set = GetRulSet();
    CArticWrk* wrk = set ? set->GetWrk() : nullptr;
    if (!wrk) return 1;
    // With one event missing, the other stands in for it, so the range shrinks to that single
    // event number.
    if (act && (first || second)) {
        const std::uint32_t a = (first ? first : second)->GetEvntNo();
        const std::uint32_t b = (second ? second : first)->GetEvntNo();
        const std::uint32_t hi = std::max(a, b);
        // The counter has 64 bits because a 32-bit one would wrap to 0 after 4294967295 and never
        // pass hi.
        for (std::uint64_t n = std::min(a, b); n <= hi; ++n)
            if (CArticWrkEvnt* evnt = wrk->GetNoteOnInEvntPosArray(static_cast<std::uint32_t>(n)))
                evnt->SetSearch(setNo, 1);
    }
    // A missing event fails the step even though the event that is present may have been marked
    // just above.
    return first && second ? 0 : 1;
}

int CArticSrchSetSearched::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    std::uint32_t setNo = 0;
    const bool ok = ReadInsI(1, &cond, &evnt);
    const bool okNo = ReadSetNo(RulElmI(3), &setNo);
    if (!(ok && okNo)) return 1;
    if (Acts(cond)) evnt->SetSearch(setNo, 1);
    return 0;
}

int CArticSrchSetSearchedThis::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    std::uint32_t setNo = 0;
    if (!ReadInsI(1, &cond, &evnt) || !CArticSrchSetSearched::OwnSetNo(GetRulSet(), &setNo)) return 1;
    if (Acts(cond)) evnt->SetSearch(setNo, 1);
    return 0;
}

int CArticSrchSetSearchedArea::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* first = nullptr;
    CArticWrkEvnt* second = nullptr;
    std::uint32_t setNo = 0;
    const bool okCond = ReadNumI(1, &cond);
    // The results of the two event reads are not tested here; a null pointer carries the absence
    // on to MarkArea.
    ReadEvntI(2, &first, true);
    ReadEvntI(3, &second, true);
    const bool okNo = ReadSetNo(RulElmI(4), &setNo);
    if (!(okCond && okNo)) return 1;
    return MarkArea(first, second, setNo, Acts(cond));
}

int CArticSrchSetSearchedAreaThis::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* first = nullptr;
    CArticWrkEvnt* second = nullptr;
    std::uint32_t setNo = 0;
    const bool okCond = ReadNumI(1, &cond);
    ReadEvntI(2, &first, true);
    ReadEvntI(3, &second, true);
    if (!okCond || !OwnSetNo(GetRulSet(), &setNo)) return 1;
    return MarkArea(first, second, setNo, Acts(cond));
}

int CArticSrchSetSearchedAry::Search()
{
    double cond = 0.0;
    std::uint32_t setNo = 0;
    const bool okCond = ReadNumI(1, &cond);
    const bool okNo = ReadSetNo(RulElmI(2), &setNo);
    CArticRulDataAry* ary = ReadAryI(3);
    if (!(okCond && okNo && ary)) return 1;
    if (Acts(cond)) MarkAry(*ary, setNo);
    return 0;
}

CArticSrchSetSearchedAryThis::CArticSrchSetSearchedAryThis(CArticRulSet* rulSet, std::uint32_t evntNo,
                                                           const CArticRulElm* cond, const CArticRulElm* ary)
    : CArticSrchSetSearched(rulSet, evntNo, cond, ary, nullptr)
{
    // The base constructor got a null third element, so the input count is set to the two that
    // exist.
    SetInNum(2);
}

int CArticSrchSetSearchedAryThis::Search()
{
    double cond = 0.0;
    std::uint32_t setNo = 0;
    const bool okCond = ReadNumI(1, &cond);
    CArticRulDataAry* ary = ReadAryI(2);
    if (!(okCond && ary) || !OwnSetNo(GetRulSet(), &setNo)) return 1;
    if (Acts(cond)) MarkAry(*ary, setNo);
    return 0;
}
