/*
 * Keeps event lists in time order and shifts packed values inside a time window. The whole-list
 * sort empties the list and feeds its events back one at a time through the single insertion, so
 * both follow the same ordering rule. The window edit relies on that order, because it stops at
 * the first event past the window.
 */
#include "edit/CArticWrkUtil.h"

#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <vector>

namespace {

bool IsNoteOn(const CArticWrkEvnt* e)
{
    return (e->GetStatus() & 0xF0) == 0x90;
}

} // namespace

qv::Position CArticWrkUtil::SortByTime(EvntList* list, CArticWrkEvnt* e)
{
    if (!list || !e) return nullptr;
    const std::int64_t t = e->GetTime();
    const bool note = IsNoteOn(e);
    const std::uint8_t key = e->GetPost1();
    for (qv::Position pos = list->GetTailPosition(); pos;) {
        qv::Position here = pos;
        CArticWrkEvnt* q = list->GetPrev(pos);
        if (!q) continue;
        const std::int64_t qt = q->GetTime();
        if (qt > t) continue;
        // Among notes of one time the walk passes keys at or above the new one: 60 lands before
        // 64, and a second 64 before the first.
        if (qt == t && note && IsNoteOn(q) && q->GetPost1() >= key) continue;
        return list->InsertAfter(here, e);
    }
    return list->AddHead(e);
}

int CArticWrkUtil::SortByTime(EvntList* list)
{
    if (!list) return 1;
    std::vector<CArticWrkEvnt*> events;
    events.reserve(static_cast<std::size_t>(list->GetCount()));
    for (CArticWrkEvnt* e : *list) events.push_back(e);
    list->RemoveAll();
    // Null entries vanish here, since the insertion refuses them.
    for (CArticWrkEvnt* e : events) SortByTime(list, e);
    return 0;
}

int CArticWrkUtil::ShiftPackedEvnt(EvntList* list, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
                                   std::int64_t t1, std::int64_t t2, short delta)
{
    if (!list) return 1;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (e->GetTime() > t2) break;
        if (e->GetTime() < t1 || e->GetStatus() != kind || e->GetPost1() != msb || e->GetPost2() != lsb) continue;
        _WRK_EVNT rec;
        e->Get(rec);
        rec.Post3 = static_cast<std::uint8_t>(std::clamp(rec.Post3 + delta, 0, 127));
        e->Set(rec);
    }
    return 0;
}
