/*
 * Keeps the spans sorted by facade, then by start, so that Find and Keep locate a place by binary
 * search, with a shortcut through the last hit.
 */
#include "search/CArticSrchTempoSpans.h"

#include <functional>

namespace {

template <class Span>
bool Before(const Span& s, CKPXManager* facade, std::uint32_t from)
{
    // Built-in < promises no order for unrelated pointers; std::less does.
    const std::less<CKPXManager*> less;
    return less(s.facade, facade) || (s.facade == facade && s.from < from);
}

} // namespace

[[gnu::hot]] CArticSrchTempoSpans& CArticSrchTempoSpans::ForThread()
{
    static thread_local CArticSrchTempoSpans cache;
    return cache;
}

[[gnu::hot]] const CArticSrchTempoSpans::Span* CArticSrchTempoSpans::Find(CKPXManager* facade, std::uint32_t t) const
{
    if (const Span* last = LastHolding(facade, t)) return last;
    // The first span past the one that may hold t.
    auto it = std::partition_point(m_spans.begin(), m_spans.end(),
                                   [&](const Span& s) { return Before(s, facade, t) || (s.facade == facade && s.from == t); });
    if (it == m_spans.begin()) return nullptr;
    const Span& s = *(it - 1);
    if (s.facade != facade || t < s.from || s.to < t) return nullptr;
    // An insert in Keep may shift spans under this index, hence LastHolding's recheck.
    m_last = static_cast<std::size_t>(it - 1 - m_spans.begin());
    return &s;
}

void CArticSrchTempoSpans::Keep(CKPXManager* facade, const Answer& a, std::uint32_t t)
{
    // Keeps has shown a.at to be whole and non-negative, so the cast is exact.
    const auto from = static_cast<std::uint32_t>(a.at);
    auto it = std::partition_point(m_spans.begin(), m_spans.end(), [&](const Span& s) { return Before(s, facade, from); });
    if (it != m_spans.end() && it->facade == facade && it->from == from) {
        // A smaller t must not shorten the span.
        it->to = std::max(it->to, t);
        return;
    }
    m_spans.insert(it, Span{facade, from, t, a});
}
