// Master-track answers of the search steps, kept for one rule loop (CArticSrchMstr).
//
// Every rule set of a script asks the editor bridge for the meter, key or chord at the notes'
// times (the tempo is kept by span, CArticSrchTempoSpans), or for the ticks since the last
// signature before them; the answers depend only on the host song's master track, which a
// rule loop reads and never changes (it writes expression lines; they are carried out after
// the loop). So inside a loop each question is asked once per facade and the answer kept.
//
// Invariant: an entry made while loop L is in progress (CArticRulValCode::CurrentLoop) holds,
// for its (facade, question, time), the result code and values the bridge query answered in L,
// and it is read only while L is still the loop in progress. The first use in any other loop
// empties the cache; outside a loop nothing is kept and every use asks. Nobody notifies it: the
// loop identity bounds its life.
#pragma once

#include "base/CacheAudit.h"
#include "rules/CArticRulValCode.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

class CKPXManager;

class CArticSrchMstrCache {
public:
    // The question asked; each is one bridge query.
    enum class Kind : std::uint8_t { kTempo, kMeter, kKey, kChord, kSinceMeter, kSinceKey };

    struct Answer {
        int result = 0;
        double values[4] = {};      // the time queries' outputs
        std::int64_t since = 0;     // the since queries' output
        bool operator==(const Answer&) const = default;
    };

    // The cache of this thread.
    static CArticSrchMstrCache& ForThread();

    // The answer to (facade, kind, time): kept, or made by ask(Answer&) (which fills the
    // preset answer and its result) and kept while a loop is in progress.
    template <class Ask>
    Answer Get(CKPXManager* facade, Kind kind, std::int64_t time, const Answer& preset, Ask&& ask)
    {
        const std::uint64_t loop = CArticRulValCode::CurrentLoop();
        if (loop == 0) {
            Answer a = preset;
            ask(a);
            ++m_asks;
            return a;
        }
        if (loop != m_loop) {
            m_answers.clear();
            m_loop = loop;
        }
        const auto [it, made] = m_answers.try_emplace(Key{facade, time, kind}, preset);
        if (made) {
            ask(it->second);
            ++m_asks;
        } else if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery)) {
                Answer slow = preset;
                ask(slow);
                qv::audit::Expect("CArticSrchMstrCache", it->second, slow, "master-track answer at a time");
            }
        }
        return it->second;
    }

    // Bridge queries asked through the cache on this thread (a step counter).
    std::uint64_t GetAsks() const { return m_asks; }

private:
    struct Key {
        CKPXManager* facade;
        std::int64_t time;
        Kind kind;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept
        {
            auto h = static_cast<std::uint64_t>(k.time) * 0x9E3779B97F4A7C15ull;
            h ^= reinterpret_cast<std::uintptr_t>(k.facade) + static_cast<std::uint64_t>(k.kind) * 0xC2B2AE3D27D4EB4Full;
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };

    std::unordered_map<Key, Answer, KeyHash> m_answers;
    std::uint64_t m_loop = 0;  // the loop the entries belong to
    std::uint64_t m_asks = 0;
};
