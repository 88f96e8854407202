/*
 * Resolves each element of the inherited list to an event through its event variable, then writes
 * the value into that event's search cell numbered by the owner's set number. Elements that
 * designate no event are skipped without failing the call.
 */
#include "rules/CArticRulDataSrchd.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrkEvnt.h"

int CArticRulDataSrchd::SetSearchFlag(int value)
{
    CArticRulSet* owner = GetRulSet();
    const CArticRulElmList* list = GetRulElmList();
    if (!list || !owner) return 1;
    const std::int32_t setNo = owner->GetSetNo();
    for (const CArticRulElm* elm : *list) {
        CArticWrkEvnt* evnt = nullptr;
        if (!elm || GetWrkEvnt(elm, &evnt) != 0) continue;
        // A negative set number would wrap to a huge cell index in the cast.
        if (setNo >= 0) evnt->SetSearch(static_cast<std::uint32_t>(setNo), value);
    }
    return 0;
}

int CArticRulDataSrchd::GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    if (!elm) return 1;
    auto* var = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    if (!var) return 1;
    // A missing neighbour here is no error of the current note.
    const int errBefore = var->GetErrInfo();
    CArticWrkEvnt* evnt = var->GetNavEvnt(elm->GetDataType(), 1);
    // Clears only an error raised by this lookup; an earlier one stays.
    if (errBefore == 0 && var->GetErrInfo() == 1) var->SetErrInfo(0);
    if (!evnt) return 1;
    if (out) *out = evnt;
    return 0;
}
