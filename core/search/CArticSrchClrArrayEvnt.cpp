/*
 * Removes members from the event array of the rule that Container() returns, by slot, by count, or
 * through the rule's own clearing routines. Deleting a single member stores a null event in its
 * slot, so the other members keep their indexes. Without a container the two steps that clear
 * everything still return 0. The others return 1, after writing 0 to their output if they have
 * one.
 */
#include "search/CArticSrchClrArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulEvntArray.h"

#include <cstdint>

namespace {

// Deletes the member at index (inside the array), leaving the slot empty.
void Erase(CArticRul* rul, std::int64_t index)
{
    rul->SetRulDataEvnt(static_cast<std::uint32_t>(index), static_cast<CArticWrkEvnt*>(nullptr));
}

} // namespace

[[gnu::hot]] int CArticSrchClrAllArrayEvnt::Search()
{
    if (CArticRul* rul = Container()) rul->ClearRulDataEvntArray();
    return 0;
}

int CArticSrchClrAllArrayEvntType::Search()
{
    double sw = 0.0;
    if (!ReadNumI(1, &sw)) return 1;
    CArticRul* rul = Container();
    if (sw != 0.0 && rul) rul->ClearRulDataEvntArray();
    return 0;
}

int CArticSrchClrArrayEvnt::Search()
{
    double index = 0.0;
    if (!ReadNumI(1, &index)) return 1;
    // Tested before truncation, so -0.5 fails instead of deleting slot 0, while 0.9 does delete
    // slot 0. A NaN passes here but is stopped by the negated size comparison, before the
    // conversion.
    if (index < 0.0) return 1;
    CArticRul* rul = Container();
    const CArticRulEvntArray* array = rul ? rul->GetRulDataEvntArray() : nullptr;
    if (!array) return 1;
    // A slot beyond the array holds nothing to delete; storing there would only grow it.
    if (!(index < static_cast<double>(array->GetSize()))) return 0;
    Erase(rul, qv::Numbers::TruncToInt64(index));
    return 0;
}

int CArticSrchClrNumArrayEvnt::Search()
{
    double mode = 0.0;
    double n = 0.0;
    const bool ok = ReadInsI(1, &mode, &n);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = Container();
    // The negated comparisons also turn away NaN.
    if (!ok || !(mode >= 0.0 && mode <= 1.0) || !(n >= 0.0) || !rul) {
        out->Write(0.0);
        return 1;
    }
    // Only a full 1 drops the leading members; a mode of 0.5 acts like 0.
    const bool dropFirst = mode >= 1.0;
    const std::int64_t count = qv::Numbers::TruncToInt64(n);
    std::int64_t seen = 0;
    std::int64_t remaining = 0;
    const CArticRulEvntArray* array = rul->GetRulDataEvntArray();
    const int last = rul->GetTailElmNoRulDataEvnt();
    for (int i = 0; i <= last; ++i) {
        if (!array || !array->Occupied(i)) continue;
        // Counts occupied slots only. With members in slots 0, 2 and 5 and n = 2, mode 1 deletes 0
        // and 2 and writes 1, while mode 0 deletes 5 and writes 2.
        const bool first = seen++ < count;
        if (first == dropFirst) Erase(rul, i);
        else ++remaining;
    }
    out->Write(static_cast<double>(remaining));
    return 0;
}

int CArticSrchClrDupArrayEvnt::Search()
{
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = Container();
    if (!rul) {
        out->Write(0.0);
        return 1;
    }
    out->Write(rul->ClearDupRulDataEvntArray());
    return 0;
}

int CArticSrchClrExvArrayEvnt::Search()
{
    CArticRulDataAry* ary = ReadAryI(1);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = Container();
    if (!ary || !rul) {
        out->Write(0.0);
        return 1;
    }
    CArticRul::EvntList list;
    ary->GetEvntList(&list);
    out->Write(rul->ClearExvRulDataEvntArray(&list));
    return 0;
}
