// Tempo answers of the master-track steps kept by tempo interval, for one rule loop
// (CArticSrchMstrTempo, CArticSrchMstrTempo2).
//
// The bridge answers the tempo at time t with the last tempo event of the conductor block at or
// before t: its tempo and its time a. No tempo event lies in (a, t], so every time in [a, t]
// gets the same answer. The scripts ask at nearly every note's time, in time order; so a miss
// also asks at a time ahead of it (as far ahead as the span already reaches behind it, at least
// kMinReach): when that answer names the same event the span reaches there too, else it asks
// again just before the event named, until the span reaches the next event. A song of one tempo
// is then answered by a few questions per loop, a song of many by about two per tempo event.
//
// Invariant: a span [from, to] kept for a facade while loop L is in progress
// (CArticRulValCode::CurrentLoop) holds the tempo and event time the bridge answered in L, with
// result 0, for `to`, and from is that event time; so it is the answer for every time in
// [from, to]. Spans of one facade never overlap (a second event time lies after the first
// span's end). Answers with another result are not kept. Spans are read only while L is still
// the loop in progress; the first use in any other loop empties the cache, and outside a loop
// nothing is kept and every use asks. Nobody notifies it: the loop identity bounds its life.
// The span found last is looked at first (the notes come in time order): any kept span of the
// facade that holds t is the answer, spans of one facade never overlapping.
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticRulValCode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class CKPXManager;

class CArticSrchTempoSpans {
public:
    struct Answer {
        int result = 0;
        double bpm = 120.0;
        double at = 0.0;  // the time of the tempo event in effect
        bool operator==(const Answer&) const = default;
    };

    // How far ahead of a miss the cache asks at least (ticks).
    static constexpr std::uint32_t kMinReach = 1920;

    // The cache of this thread.
    static CArticSrchTempoSpans& ForThread();

    // The answer at (facade, t): from a kept span, or made by ask(t, Answer&) (which fills the
    // preset answer and its result).
    template <class Ask>
    Answer Get(CKPXManager* facade, std::uint32_t t, const Answer& preset, Ask&& ask)
    {
        const std::uint64_t loop = CArticRulValCode::CurrentLoop();
        if (loop == 0) return Asked(t, preset, ask);
        if (loop != m_loop) {
            m_spans.clear();
            m_loop = loop;
        }
        if (const Span* s = Find(facade, t)) {
            if constexpr (qv::audit::kOn) Audit(s->answer, t, preset, ask);
            return s->answer;
        }
        const Answer a = Asked(t, preset, ask);
        if (!Keeps(a, t)) return a;
        Keep(facade, a, t);
        const std::uint32_t reach = std::max(t - static_cast<std::uint32_t>(a.at), kMinReach);
        std::uint32_t ahead = t > UINT32_MAX - reach ? UINT32_MAX : t + reach;
        // Back from ahead, event by event, until a's span reaches the next event.
        for (;;) {
            const Answer b = Asked(ahead, preset, ask);
            if (!Keeps(b, ahead)) break;
            Keep(facade, b, ahead);
            if (b.at == a.at || b.at <= static_cast<double>(t) + 1.0) break;
            ahead = static_cast<std::uint32_t>(b.at) - 1;
        }
        return a;
    }

    // The kept answer at (facade, t) while a loop is in progress and the spans are its own, else
    // null (Get answers).
    const Answer* Kept(CKPXManager* facade, std::uint32_t t) const
    {
        const std::uint64_t loop = CArticRulValCode::CurrentLoop();
        if (loop == 0 || loop != m_loop) return nullptr;
        const Span* s = LastHolding(facade, t);
        if (!s) s = Find(facade, t);
        return s ? &s->answer : nullptr;
    }

    // Bridge queries asked through the cache on this thread (a step counter).
    std::uint64_t GetAsks() const { return m_asks; }

    // The cache audit's check, on every n-th use, of a kept answer at t against ask's (as Get
    // calls it). The question is not counted.
    template <class Ask>
    static void Audit(const Answer& kept, std::uint32_t t, const Answer& preset, Ask& ask)
    {
        static thread_local std::uint32_t uses = 0;
        if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
        Answer slow = preset;
        t_auditing = true;
        ask(t, slow);
        t_auditing = false;
        qv::audit::Expect("CArticSrchTempoSpans", kept, slow, "tempo at a time");
    }
    // True while the audit asks (a question a test that counts them leaves out).
    static bool Auditing() { return t_auditing; }

private:
    struct Span {
        CKPXManager* facade;
        std::uint32_t from;
        std::uint32_t to;
        Answer answer;
    };

    template <class Ask>
    Answer Asked(std::uint32_t t, const Answer& preset, Ask& ask)
    {
        Answer a = preset;
        ask(t, a);
        ++m_asks;
        return a;
    }
    // A span may be kept: the query succeeded and names an event time at or before t.
    static bool Keeps(const Answer& a, std::uint32_t t)
    {
        return a.result == 0 && a.at >= 0.0 && a.at <= static_cast<double>(t) &&
               a.at == static_cast<double>(static_cast<std::uint32_t>(a.at));
    }
    const Span* Find(CKPXManager* facade, std::uint32_t t) const;
    // The span found last, when it holds (facade, t).
    const Span* LastHolding(CKPXManager* facade, std::uint32_t t) const
    {
        if (m_last >= m_spans.size()) return nullptr;
        const Span& s = m_spans[m_last];
        return s.facade == facade && s.from <= t && t <= s.to ? &s : nullptr;
    }
    // Keeps [a.at, t], joined to the facade's span from the same event.
    void Keep(CKPXManager* facade, const Answer& a, std::uint32_t t);

    std::vector<Span> m_spans;  // by facade, then from
    mutable std::size_t m_last = 0;  // the index Find found last; checked before it is used
    std::uint64_t m_loop = 0;   // the loop the spans belong to
    std::uint64_t m_asks = 0;
    static inline thread_local bool t_auditing = false;
};
