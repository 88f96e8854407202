// Navigation of the working model by event number.
#include "work/CArticWrk.h"

#include "work/CArticPos.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>

namespace {

bool IsNoteOn(const CArticWrkEvnt* e)
{
    return (e->GetStatus() & 0xF0) == 0x90;
}

bool Passes(const CArticWrkEvnt* e, int filter)
{
    return !filter || IsNoteOn(e);
}

std::uint32_t MeasOf(const CArticWrkEvnt* e)
{
    std::uint32_t meas = 0;
    e->GetMeas(&meas, nullptr, nullptr);
    return meas;
}

} // namespace

// ---- n-th match forms ----------------------------------------------------------------------

#define QV_NTH_FORMS(Name, dir, selectedOnly)                                                   \
    int CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter, CArticWrkEvnt** out)    \
    {                                                                                          \
        CArticWrkEvnt* e = Name(no, n, filter);                                                \
        if (out) *out = e;                                                                     \
        return e ? 1 : 0;                                                                      \
    }                                                                                          \
    int CArticWrk::Name(std::uint32_t no, int filter, CArticWrkEvnt** out)                     \
    {                                                                                          \
        return Name(no, 1u, filter, out);                                                      \
    }                                                                                          \
    CArticWrkEvnt* CArticWrk::Name(std::uint32_t no, int filter)                               \
    {                                                                                          \
        return Name(no, 1u, filter);                                                           \
    }                                                                                          \
    CArticWrkEvnt* CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter)              \
    {                                                                                          \
        return NthMatch(no, n, filter, dir, selectedOnly);                                     \
    }                                                                                          \
    int CArticWrk::Name(std::uint32_t no, std::uint32_t n, int filter, EvntList* list)         \
    {                                                                                          \
        return NextMatches(no, n, filter, list, dir, selectedOnly);                            \
    }

CArticWrkEvnt* CArticWrk::NthMatch(std::uint32_t no, std::uint32_t n, int filter, int dir, bool selectedOnly)
{
    if (!m_evntPosArray) return nullptr;
    std::int64_t size = m_evntPosArray->GetSize();
    if (n == 0 || n > static_cast<std::uint64_t>(std::max<std::int64_t>(size - 1, 0))) return nullptr;
    std::int64_t first = dir > 0 ? static_cast<std::int64_t>(no) + 1 : std::min<std::int64_t>(no, size) - 1;
    std::uint32_t count = 0;
    for (std::int64_t i = first; i >= 0 && i < size; i += dir) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        if (++count == n) return e;
    }
    return nullptr;
}

int CArticWrk::NextMatches(std::uint32_t no, std::uint32_t n, int filter, EvntList* list, int dir, bool selectedOnly)
{
    if (!m_evntPosArray || !list) return 1;
    std::int64_t size = m_evntPosArray->GetSize();
    std::int64_t first = dir > 0 ? static_cast<std::int64_t>(no) + 1 : std::min<std::int64_t>(no, size) - 1;
    std::uint32_t count = 0;
    for (std::int64_t i = first; count < n && i >= 0 && i < size; i += dir) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        list->AddTail(e);
        ++count;
    }
    return count == n ? 0 : 1;
}

QV_NTH_FORMS(GetNextEvntInEvntPosArray, 1, false)
QV_NTH_FORMS(GetPrevEvntInEvntPosArray, -1, false)
QV_NTH_FORMS(GetWrkNextEvntInEvntPosArray, 1, true)
QV_NTH_FORMS(GetWrkPrevEvntInEvntPosArray, -1, true)

#undef QV_NTH_FORMS

// ---- First / last ---------------------------------------------------------------------------

CArticWrkEvnt* CArticWrk::GetFirstEvntInEvntPosArray(int filter)
{
    if (!m_evntPosArray) return nullptr;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (e && Passes(e, filter) && IsSelected(e)) return e;
    }
    return nullptr;
}

int CArticWrk::GetFirstEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; count < n && i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !Passes(e, filter)) continue;
        list->AddTail(e);
        ++count;
    }
    return count == n ? 0 : 1;
}

CArticWrkEvnt* CArticWrk::GetLastEvntInEvntPosArray(int filter)
{
    if (!m_evntPosArray) return nullptr;
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (e && Passes(e, filter) && IsSelected(e)) return e;
    }
    return nullptr;
}

int CArticWrk::GetLastEvntInEvntPosArray(std::uint32_t n, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    std::uint32_t count = 0;
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; count < n && i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !Passes(e, filter)) continue;
        list->AddTail(e);
        ++count;
    }
    return count == n ? 0 : 1;
}

// ---- Measures and time windows --------------------------------------------------------------

CArticWrkEvnt* CArticWrk::FirstInMeas(std::uint32_t meas, int filter)
{
    if (!m_evntPosArray) return nullptr;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e)) continue;
        std::uint32_t m = MeasOf(e);
        if (m > meas) return nullptr;
        if (m == meas && Passes(e, filter)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrk::LastInMeas(std::uint32_t meas, int filter)
{
    if (!m_evntPosArray) return nullptr;
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !IsSelected(e)) continue;
        std::uint32_t m = MeasOf(e);
        if (m < meas) return nullptr;
        if (m == meas && Passes(e, filter)) return e;
    }
    return nullptr;
}

bool CArticWrk::MeasWindow(std::int64_t t, std::int64_t offset, std::int64_t* start, std::int64_t* end)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return false;
    std::int64_t t1 = 0;
    std::int64_t t2 = 0;
    if (GetEvntTime(meas, 1, 0, &t1) || GetEvntTime(meas + 1, 1, 0, &t2)) return false;
    t2 -= 1;
    if (t1 >= offset) t1 -= offset;
    if (t2 >= offset) t2 -= offset;
    *start = t1;
    *end = t2;
    return true;
}

CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter)
{
    if (!evnt) return nullptr;
    return FirstInMeas(MeasOf(evnt), filter);
}

CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(std::int64_t t, int filter)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return nullptr;
    return FirstInMeas(meas, filter);
}

CArticWrkEvnt* CArticWrk::GetFirstMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!m_evntPosArray || !MeasWindow(t, offset, &start, &end)) return nullptr;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e)) continue;
        if (e->GetTime() > end) return nullptr;
        if (e->GetTime() >= start && Passes(e, filter)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(CArticWrkEvnt* evnt, int filter)
{
    if (!evnt) return nullptr;
    return LastInMeas(MeasOf(evnt), filter);
}

CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(std::int64_t t, int filter)
{
    std::uint32_t meas = 0;
    if (GetEvntMeas(t, &meas, nullptr, nullptr)) return nullptr;
    return LastInMeas(meas, filter);
}

CArticWrkEvnt* CArticWrk::GetLastMeasEvntInEvntPosArray(std::int64_t t, std::int64_t offset, int filter)
{
    std::int64_t start = 0;
    std::int64_t end = 0;
    if (!m_evntPosArray || !MeasWindow(t, offset, &start, &end)) return nullptr;
    for (std::int64_t i = m_evntPosArray->GetSize() - 1; i >= 0; --i) {
        CArticWrkEvnt* e = Resolve(static_cast<std::uint32_t>(i));
        if (!e || !IsSelected(e)) continue;
        if (e->GetTime() < start) return nullptr;
        if (e->GetTime() <= end && Passes(e, filter)) return e;
    }
    return nullptr;
}

int CArticWrk::GetAreaWrkEvntInEvntPosArray(std::int64_t t1, std::int64_t t2, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list || t2 < t1) return 1;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e) || !Passes(e, filter)) continue;
        if (e->GetTime() >= t1 && e->GetTime() <= t2) list->AddTail(e);
    }
    return 0;
}

int CArticWrk::GetSameMeasWrkEvntInEvntPosArray(std::uint32_t meas, int filter, EvntList* list)
{
    if (!m_evntPosArray || !list) return 1;
    bool found = false;
    auto size = static_cast<std::uint32_t>(m_evntPosArray->GetSize());
    for (std::uint32_t i = 0; i < size; ++i) {
        CArticWrkEvnt* e = Resolve(i);
        if (!e || !IsSelected(e)) continue;
        std::uint32_t m = MeasOf(e);
        if (m > meas) break;
        if (m == meas && Passes(e, filter)) {
            list->AddTail(e);
            found = true;
        }
    }
    return found ? 0 : 1;
}

// ---- By time, through the stored event pointers ---------------------------------------------

CArticWrkEvnt* CArticWrk::NextByTime(std::int64_t t, int filter, bool selectedOnly)
{
    if (!m_evntPosArray) return nullptr;
    for (CArticPos* rec : *m_evntPosArray) {
        CArticWrkEvnt* e = rec ? rec->GetWrkEvnt() : nullptr;
        if (!e || !Passes(e, filter) || (selectedOnly && !IsSelected(e))) continue;
        if (e->GetTime() > t) return e;
    }
    return nullptr;
}

int CArticWrk::GetNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out)
{
    CArticWrkEvnt* e = NextByTime(t, filter, true);
    if (out) *out = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetNextTimeInEvntPosArray(std::int64_t t, int filter)
{
    return NextByTime(t, filter, true);
}

int CArticWrk::GetWrkNextTimeInEvntPosArray(std::uint32_t t, int filter, CArticWrkEvnt** out)
{
    CArticWrkEvnt* e = NextByTime(t, filter, false);
    if (out) *out = e;
    return e ? 1 : 0;
}

CArticWrkEvnt* CArticWrk::GetWrkNextTimeInEvntPosArray(std::int64_t t, int filter)
{
    return NextByTime(t, filter, false);
}

// ---- Rests and chord partners over the selected tracks --------------------------------------

int CArticWrk::GetWrkPrevRestInEvntPosArray(std::uint32_t no, std::int64_t* rest)
{
    if (!rest || !m_evntPosArray) return 1;
    *rest = 0;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return 1;
    std::int64_t start = e->GetTime();
    bool any = false;
    std::int64_t best = 0;
    for (std::int64_t i = std::min<std::int64_t>(no, m_evntPosArray->GetSize()) - 1; i >= 0; --i) {
        CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
        if (!p || !IsNoteOn(p) || !IsSelected(p) || p->GetTime() >= start) continue;
        std::int64_t gap = start - (p->GetTime() + p->GetGateTime());
        if (gap <= 0) {
            best = 0;
            any = true;
            break;
        }
        if (!any || gap < best) best = gap;
        any = true;
    }
    *rest = any ? best : 0;
    return 0;
}

CArticWrkEvnt* CArticWrk::GetWrkPrevChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap)
{
    if (!m_evntPosArray || minOverlap <= 0) return nullptr;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return nullptr;
    std::int64_t start = e->GetTime();
    std::int64_t end = start + e->GetGateTime();
    for (std::int64_t i = std::min<std::int64_t>(no, m_evntPosArray->GetSize()) - 1; i >= 0; --i) {
        CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
        if (!p || !IsNoteOn(p) || !IsSelected(p) || p->GetTime() > start) continue;
        std::int64_t pEnd = p->GetTime() + p->GetGateTime();
        std::int64_t overlap = pEnd >= start ? std::min(pEnd, end) - start : 0;
        if (overlap > minOverlap) return p;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrk::GetWrkNextChordInEvntPosArray(std::uint32_t no, std::int64_t minOverlap)
{
    if (!m_evntPosArray || minOverlap <= 0) return nullptr;
    CArticWrkEvnt* e = Resolve(no);
    if (!e || !IsNoteOn(e)) return nullptr;
    std::int64_t start = e->GetTime();
    std::int64_t end = start + e->GetGateTime();
    std::int64_t size = m_evntPosArray->GetSize();
    for (std::int64_t i = static_cast<std::int64_t>(no) + 1; i < size; ++i) {
        CArticWrkEvnt* p = Resolve(static_cast<std::uint32_t>(i));
        if (!p || !IsNoteOn(p) || !IsSelected(p)) continue;
        if (p->GetTime() < start || p->GetTime() > end) continue;
        std::int64_t pEnd = p->GetTime() + p->GetGateTime();
        if (std::min(pEnd, end) - p->GetTime() > minOverlap) return p;
    }
    return nullptr;
}
