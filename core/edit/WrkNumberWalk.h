// The walk in event-number order over the tracks of a working model, shared by the toolkit's
// navigation and level queries (internal to the edit folder).
#pragma once

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

namespace qv::edit {

// Visits the resolvable events above (below) e's number in the model's event-position array,
// nearest first, of the selected tracks only when selOnly, until visit returns false.
// False when e has no block or model.
template <class Visit>
bool WalkNumbers(CArticWrkEvnt* e, bool forward, bool selOnly, Visit visit)
{
    CArticWrk* wrk = (e && e->GetOwner()) ? e->GetWrk() : nullptr;
    CArticWrk::PosArray* cells = wrk ? wrk->GetEvntPosArray() : nullptr;
    if (!cells) return false;
    const std::int64_t size = cells->GetSize();
    const std::int64_t step = forward ? 1 : -1;
    for (std::int64_t i = static_cast<std::int64_t>(e->GetEvntNo()) + step; i >= 0 && i < size; i += step) {
        CArticWrkEvnt* ev = wrk->GetEvntInEvntPosArray(static_cast<std::uint32_t>(i), 1);
        if (!ev || (selOnly && !ev->GetSelTrk())) continue;
        if (!visit(ev)) break;
    }
    return true;
}

} // namespace qv::edit
