// The walk in event-number order over the tracks of a working model, shared by the toolkit's
// navigation and level queries (internal to the edit folder).
#pragma once

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

namespace qv::edit {

// The walk of WalkNumbers from number i on (forward) or down, i included; the model has its
// event-position array.
template <class Visit>
void WalkNumbersFrom(CArticWrk& wrk, std::int64_t i, bool forward, bool selOnly, Visit visit)
{
    const std::int64_t size = wrk.GetEvntPosArray()->GetSize();
    const std::int64_t step = forward ? 1 : -1;
    for (; i >= 0 && i < size; i += step) {
        CArticWrkEvnt* ev = wrk.GetEvntInEvntPosArray(static_cast<std::uint32_t>(i), 1);
        if (!ev || (selOnly && !ev->GetSelTrk())) continue;
        if (!visit(ev)) break;
    }
}

// Visits the resolvable events above (below) e's number in the model's event-position array,
// nearest first, of the selected tracks only when selOnly, until visit returns false.
// False when e has no block or model.
template <class Visit>
bool WalkNumbers(CArticWrkEvnt* e, bool forward, bool selOnly, Visit visit)
{
    CArticWrk* wrk = (e && e->GetOwner()) ? e->GetWrk() : nullptr;
    if (!wrk || !wrk->GetEvntPosArray()) return false;
    WalkNumbersFrom(*wrk, static_cast<std::int64_t>(e->GetEvntNo()) + (forward ? 1 : -1), forward, selOnly, visit);
    return true;
}

} // namespace qv::edit
