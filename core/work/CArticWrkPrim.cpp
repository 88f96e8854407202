// Time-order insertion, deletion, the current expression event and the fingering flag.
#include "work/CArticWrkPrim.h"

#include "base/Texts.h"
#include "work/CArticExpEvntReport.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"

#include <algorithm>
#include <vector>

namespace {

// The expression event whose stage operation is running.
CArticExpEvntReport* g_expEvnt = nullptr;

} // namespace

void CArticWrkPrim::SetExpEvnt(CArticExpEvntReport* evnt)
{
    g_expEvnt = evnt;
}

CArticExpEvntReport* CArticWrkPrim::GetExpEvnt()
{
    return g_expEvnt;
}

void CArticWrkPrim::DispExpEvntErr(const qv::ByteString& title, const qv::ByteString& message,
                                   const qv::ByteString& function, const qv::ByteString& detail)
{
    if (g_expEvnt && g_expEvnt->GetErrKind() == 0) g_expEvnt->DispErrMsg(title, message, function, detail);
}

void CArticWrkPrim::DispExpEvntWarn(const qv::ByteString& message, const qv::ByteString& function)
{
    if (g_expEvnt) g_expEvnt->DispWarnMsg(message, function);
}

int CArticWrkPrim::DelEvnt(CArticWrkEvnt* e)
{
    CArticWrkBlk* blk = e ? e->GetOwner() : nullptr;
    qv::Position pos = e ? e->GetPosEvnt() : nullptr;
    // The block unlinks its own node of e; an event that is not in its block's list (its
    // position is another list's) stays where it is.
    if (!blk || !pos || !blk->GetWrk() || !blk->Remove(e, nullptr)) {
        DispExpEvntErr(qv::txt::kWrkUtilEditStage2Title, qv::txt::kWrkUtilDelEvntMsg, "CArticWrkUtil::DelEvnt", "");
        return 1;
    }
    delete e;
    return 0;
}

qv::Position CArticWrkPrim::SortByTime(EvntList* list, CArticWrkEvnt* e)
{
    if (!list || !e) return nullptr;
    for (qv::Position pos = list->GetTailPosition(); pos;) {
        qv::Position here = pos;
        CArticWrkEvnt* q = list->GetPrev(pos);
        if (!q || CArticWrkOrder::TimeGoesBefore(e, q)) continue;
        return list->InsertAfter(here, e);
    }
    return list->AddHead(e);
}

std::unordered_set<CArticWrkEvnt*> CArticWrkPrim::TakeOwnPositions(EvntList* list)
{
    std::unordered_set<CArticWrkEvnt*> own;
    for (qv::Position p = list->GetHeadPosition(); p; p = p->next) {
        CArticWrkEvnt* e = list->GetAt(p);
        if (e && e->GetPosEvnt() == p) own.insert(e);
    }
    for (CArticWrkEvnt* e : own) e->SetPosEvnt(nullptr);
    return own;
}

int CArticWrkPrim::SortByTime(EvntList* list)
{
    if (!list) return 1;
    std::vector<CArticWrkEvnt*> events;
    events.reserve(static_cast<std::size_t>(list->GetCount()));
    for (CArticWrkEvnt* e : *list)
        if (e) events.push_back(e);
    const std::unordered_set<CArticWrkEvnt*> own = TakeOwnPositions(list);
    list->RemoveAll();
    // Inserting the events one by one in this order gathers each time's events in time order;
    // within a time, each insertion passes back over the notes whose number is not below its
    // own. That walk is done per time, on the time's events alone.
    std::stable_sort(events.begin(), events.end(),
                     [](const CArticWrkEvnt* a, const CArticWrkEvnt* b) { return a->GetTime() < b->GetTime(); });
    std::vector<CArticWrkEvnt*> same;
    for (std::size_t i = 0; i < events.size();) {
        const std::int64_t t = events[i]->GetTime();
        same.clear();
        for (; i < events.size() && events[i]->GetTime() == t; ++i) {
            CArticWrkEvnt* e = events[i];
            std::size_t at = same.size();
            while (at > 0 && CArticWrkOrder::TimeGoesBefore(e, same[at - 1])) --at;
            same.insert(same.begin() + static_cast<std::ptrdiff_t>(at), e);
        }
        for (CArticWrkEvnt* e : same) {
            const qv::Position p = list->AddTail(e);
            if (own.count(e)) e->SetPosEvnt(p);
        }
    }
    return 0;
}

int CArticWrkPrim::ShiftPackedEvnt(EvntList* list, std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb,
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

// The process-wide fingering flag.
namespace {
int g_fng = 0;
} // namespace

int CArticWrkPrim::GetFng()
{
    return g_fng;
}

void CArticWrkPrim::SetFng(int fng)
{
    g_fng = fng;
}
