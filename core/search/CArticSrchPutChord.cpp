/*
 * Runs the rule steps that link work events to one another through the chord list, harmony list
 * and head pointer kept on the events, and that read those links back into rule variables. A
 * Search resolves its arguments first and returns 1 without changing a work event if a required
 * one is absent. Chord and harmony variants share one Search and differ only in the virtual Add or
 * List it calls. What a put step registers stays on the events, so a later get step reaches it
 * through the event alone.
 */
#include "search/CArticSrchPutChord.h"

#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

namespace {

using EvntList = qv::PtrList<CArticWrkEvnt>;

// The array variable of elm, unreported; null when there is none.
CArticRulDataAry* QuietAry(CArticSrchEvnt& step, const CArticRulElm* elm)
{
    CArticRulDataAry* var = nullptr;
    return step.GetRulDataAry(elm, &var) == 0 ? var : nullptr;
}

} // namespace

// ---- chord and harmony lists ----

int CArticSrchPutChord::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    CArticRulDataAry* ary = QuietAry(*this, RulElmI(2));
    if (!found || !evnt || !ary) return 1;
    ary->ForEachEvnt([&](CArticWrkEvnt* e) { Add(evnt, e); });
    return 0;
}

[[gnu::hot]] void CArticSrchPutChord::Add(CArticWrkEvnt* to, CArticWrkEvnt* e) { to->AddChordEvnt(e); }
void CArticSrchPutHarmo::Add(CArticWrkEvnt* to, CArticWrkEvnt* e) { to->AddHarmoEvnt(e); }

[[gnu::hot]] int CArticSrchPutChordAry::Search()
{
    CArticRulDataAry* a = QuietAry(*this, RulElmI(1));
    CArticRulDataAry* b = QuietAry(*this, RulElmI(2));
    if (!a || !b) return 1;
    std::vector<CArticWrkEvnt*>& members = m_members;  // taken first: A may be B
    // Clearing drops the previous run's events but keeps the capacity; without it they would be
    // registered again.
    members.clear();
    b->ForEachEvnt([&members](CArticWrkEvnt* e) { members.push_back(e); });
    const auto addAll = [&](CArticWrkEvnt* to) {
        for (CArticWrkEvnt* e : members) Add(to, e);
    };
    // The adds change chord lists only, so A = B still lists the members.
    if (a == b)
        for (CArticWrkEvnt* to : members) addAll(to);
    else
        a->ForEachEvnt(addAll);
    return 0;
}

void CArticSrchPutChordAry::Add(CArticWrkEvnt* to, CArticWrkEvnt* e) { to->AddChordEvnt(e); }
void CArticSrchPutHarmoAryAry::Add(CArticWrkEvnt* to, CArticWrkEvnt* e) { to->AddHarmoEvnt(e); }

[[gnu::hot]] int CArticSrchGetChord::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    CArticRulDataAry* ary = FindAryO(1);
    CArticRulDataVal* count = FindValO(2);
    const bool ok = found && evnt && ary;
    std::uint32_t n = 0;
    if (ok) {
        if (const EvntList* list = List(evnt)) {
            // Emptied only once a list is known to exist, so an event without one keeps the old
            // array contents.
            ary->ClearRulDataEvntArray();
            for (CArticWrkEvnt* e : *list)
                if (e && ary->SetDataEvnt(n, e) == 1) ++n;
        }
    }
    // Written on failure too, as 0, so a count from an earlier run cannot pass for this one.
    if (count) count->Write(static_cast<double>(n));
    return ok ? 0 : 1;
}

[[gnu::hot]] EvntList* CArticSrchGetChord::List(const CArticWrkEvnt* e) const { return e->GetChordEvntList(); }
EvntList* CArticSrchGetHarmo::List(const CArticWrkEvnt* e) const { return e->GetHarmoEvntList(); }

// ---- chord heads ----

int CArticSrchPutChordFirst::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    CArticWrkEvnt* head = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    const bool foundHead = ReadEvntI(2, &head, true);
    if (!found || !foundHead || !evnt || !head) return 1;
    evnt->SetChordFirstEvnt(head);
    return 0;
}

[[gnu::hot]] int CArticSrchPutChordFirstAry::Search()
{
    CArticRulDataAry* ary = QuietAry(*this, RulElmI(1));
    CArticWrkEvnt* head = nullptr;
    const bool foundHead = ReadEvntI(2, &head, true);
    if (!ary || !foundHead || !head) return 1;
    // The head may itself be in the array, in which case it becomes its own head.
    ary->ForEachEvnt([head](CArticWrkEvnt* e) { e->SetChordFirstEvnt(head); });
    return 0;
}

[[gnu::hot]] int CArticSrchGetChordFirst::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = ReadEvntI(1, &evnt, true);
    CArticRulDataEvnt* out = FindEvntO(1);
    if (!out) return 1;
    const bool ok = found && evnt;
    // A failed read still writes null, so the variable cannot keep the head of an earlier note.
    out->SetEvnt(ok ? evnt->GetChordFirstEvnt() : nullptr, 1);
    return ok ? 0 : 1;
}
