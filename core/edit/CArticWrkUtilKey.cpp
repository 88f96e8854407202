/*
 * Reads and writes the position records that link events into groups. Every access goes through
 * RecordOf, and whatever must reach the root goes through WalkChain with a small visitor. The key
 * getters and SetRefWrkEvnt touch only the event's own record, while the key setters write the
 * whole chain.
 */
#include "edit/CArticWrkUtil.h"

#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

namespace {

// The record of an event wrk registers, or null.
CArticPos* RecordOf(CArticWrk* wrk, CArticWrkEvnt* e)
{
    CArticPos* rec = nullptr;
    // The record must name e itself, because an event of another model can carry the same number
    // as one registered here.
    if (!wrk || !e || wrk->GetEvntPos(e, &rec) != 0 || !rec || rec->GetWrkEvnt() != e) return nullptr;
    return rec;
}

// visit(record) on e's record and each record up its chain: 0 once the root's record was
// visited; 1 for a missing record, a null reference or a chain longer than the records.
template <class Visit>
int WalkChain(CArticWrk* wrk, CArticWrkEvnt* e, Visit visit)
{
    if (!wrk) return 1;
    const CArticWrk::PosArray* records = wrk->GetEvntPosArray();
    const std::size_t bound = records ? static_cast<std::size_t>(records->GetSize()) : 0;
    // A chain without a loop visits each record at most once, so running past this bound means a
    // loop.
    for (std::size_t step = 0; step <= bound; ++step) {
        CArticPos* rec = RecordOf(wrk, e);
        if (!rec) return 1;
        // The visit comes before the reference is checked, so a broken chain keeps the keys
        // written up to the break.
        visit(rec);
        CArticWrkEvnt* ref = rec->GetRefWrkEvnt();
        if (ref == e) return 0;
        if (!ref) return 1;
        e = ref;
    }
    return 1;
}

} // namespace

int CArticWrkUtilKey::GetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt** root)
{
    if (root) *root = nullptr;
    CArticWrkEvnt* last = nullptr;
    if (WalkChain(wrk, e, [&](CArticPos* rec) { last = rec->GetWrkEvnt(); }) != 0) return 1;
    if (root) *root = last;
    return 0;
}

int CArticWrkUtilKey::SetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt* ref)
{
    CArticPos* rec = RecordOf(wrk, e);
    if (!rec) return 1;
    // ref is stored unchecked; a dead or looping reference only shows as a failure in a later
    // walk.
    rec->SetRefWrkEvnt(ref);
    return 0;
}

int CArticWrkUtilKey::GetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key)
{
    if (key) *key = 255;
    CArticPos* rec = RecordOf(wrk, e);
    if (!rec) return 1;
    if (key) *key = rec->GetKeyHead();
    return 0;
}

int CArticWrkUtilKey::GetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key)
{
    if (key) *key = 255;
    CArticPos* rec = RecordOf(wrk, e);
    if (!rec) return 1;
    if (key) *key = rec->GetKeyTail();
    return 0;
}

int CArticWrkUtilKey::SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return WalkChain(wrk, e, [key](CArticPos* rec) { rec->SetKeyHead(key); });
}

int CArticWrkUtilKey::SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return WalkChain(wrk, e, [key](CArticPos* rec) { rec->SetKeyTail(key); });
}
