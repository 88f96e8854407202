/*
 * Sorts the rule container's shared event array on behalf of a script step and hands back how many
 * notes remain. Each Search settles which container sort applies; SortAndWrite finds the output,
 * checks the container, runs the sort and writes the count. The steps with inputs read and check
 * them first and pass the verdict on as ok, so a refused argument still ends in a written 0.
 */
#include "search/CArticSrchSortArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrkEvnt.h"

#include <array>
#include <cstdint>

// sort is called only after every check has passed, so a callable may rely on the arguments that
// ok vouches for and on a non-null container.
template <class Sort>
int CArticSrchSortArrayEvnt::SortAndWrite(bool ok, Sort sort)
{
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = Container();
    if (!ok || !rul || !rul->GetRulDataEvntArray()) {
        out->Write(0.0);
        return 1;
    }
    out->Write(static_cast<double>(sort(rul)));
    return 0;
}

int CArticSrchSortArrayEvnt::SortFixed(SortOp sort)
{
    const int status = SortAndWrite(true, [sort](CArticRul* rul) { return (rul->*sort)(); });
    // A step without a rule set gets 0 here even when SortAndWrite returned 1.
    return GetRulSet() ? status : 0;
}

int CArticSrchSortArrayEvntFwdKey::Search() { return SortFixed(&CArticRul::SortFwdKeyRulDataEvntArray); }
int CArticSrchSortArrayEvntRvsKey::Search() { return SortFixed(&CArticRul::SortRvsKeyRulDataEvntArray); }
[[gnu::hot]] int CArticSrchSortArrayEvntFwdTime::Search() { return SortFixed(&CArticRul::SortFwdTimeRulDataEvntArray); }
[[gnu::hot]] int CArticSrchSortArrayEvntRvsTime::Search() { return SortFixed(&CArticRul::SortRvsTimeRulDataEvntArray); }

int CArticSrchSortArrayEvntType::Search()
{
    // By type code.
    static constexpr std::array<SortOp, 12> kSorts = {
        &CArticRul::SortFwdKeyRulDataEvntArray,  &CArticRul::SortRvsKeyRulDataEvntArray,
        &CArticRul::SortFwdTimeRulDataEvntArray, &CArticRul::SortRvsTimeRulDataEvntArray,
        &CArticRul::SortFwdNoRulDataEvntArray,   &CArticRul::SortRvsNoRulDataEvntArray,
        &CArticRul::SortFwdDurRulDataEvntArray,  &CArticRul::SortRvsDurRulDataEvntArray,
        &CArticRul::SortFwdOffRulDataEvntArray,  &CArticRul::SortRvsOffRulDataEvntArray,
        &CArticRul::SortFwdGenRulDataEvntArray,  &CArticRul::SortRvsGenRulDataEvntArray,
    };
    double value = 0.0;
    bool ok = ReadNumI(1, &value);
    const std::int32_t type = qv::Numbers::TruncToInt32(value);
    // Testing ok first keeps a failed read from setting error info here. 11.9 truncates to 11, the
    // last entry; 12 is refused.
    if (ok && (type < 0 || type >= static_cast<std::int32_t>(kSorts.size()))) {
        SetErrInfo(RulElmI(1));
        ok = false;
    }
    return SortAndWrite(ok, [type](CArticRul* rul) { return (rul->*kSorts[static_cast<std::size_t>(type)])(); });
}

int CArticSrchSortArrayEvntNoteInfoType::Search()
{
    double dirValue = 0.0, slotValue = 0.0;
    bool ok = ReadInsI(1, &dirValue, &slotValue);
    const std::int32_t dir = qv::Numbers::TruncToInt32(dirValue);
    const std::int32_t slot = qv::Numbers::TruncToInt32(slotValue);
    ok = ok && (dir == 0 || dir == 1) && slot >= 0 && slot < CArticWrkEvnt::kNoteInfoCount;  // no report
    return SortAndWrite(ok, [dir, slot](CArticRul* rul) {
        return dir == 0 ? rul->SortFwdNoteInfoRulDataEvntArray(slot) : rul->SortRvsNoteInfoRulDataEvntArray(slot);
    });
}
