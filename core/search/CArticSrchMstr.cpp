/*
 * Answers tempo, meter, key, chord and song-end questions by calling function pointers of the
 * bridge plug. SearchAtTime reads a time, asks through a cache where a kind is given, and writes
 * the outputs it found even on failure; SearchSince starts from a note event and writes one
 * number. The values a step passes in are presets, written when no answer comes. Both caches are
 * reached through ForThread rather than owned by a step, so steps on one thread can use each
 * other's answers.
 */
#include "search/CArticSrchMstr.h"

#include "search/CArticSrchTempoSpans.h"

#include "base/CacheAudit.h"
#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

namespace {

// Without a bridge function this returns 0 and leaves v alone, so the caller's preset stands as a
// good answer. With one, v is overwritten whatever the status: a failing call that sets nothing
// gives 120 at time 0.
int Tempo(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curTempo;
    if (!query) return 0;
    std::uint16_t bpm = 120;
    std::uint32_t time = 0;
    const int r = query(facade, t, &bpm, &time);
    v[0] = bpm;
    v[1] = time;
    return r;
}

// The tempo spans' question (CArticSrchTempoSpans::Get): query's tempo and event time at.
void AskTempo(CKPXManager* facade, int (*query)(CKPXManager*, std::uint32_t, double*), std::uint32_t at,
              CArticSrchTempoSpans::Answer& ans)
{
    double v[4] = {ans.bpm, ans.at};
    ans.result = query(facade, at, v);
    ans.bpm = v[0];
    ans.at = v[1];
}

int Meter(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curBeat;
    if (!query) return 0;
    std::uint8_t numerator = 0, denominator = 0;
    const int r = query(facade, t, &numerator, &denominator);
    v[0] = numerator;
    v[1] = denominator;
    return r;
}

int Key(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curKey;
    if (!query) return 0;
    std::uint8_t sf = 0, mi = 0;
    const int r = query(facade, t, &sf, &mi);
    v[0] = sf;
    v[1] = mi;
    return r;
}

int Chord(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curChord;
    if (!query) return 0;
    std::uint8_t c[4] = {};
    const int r = query(facade, t, &c[0], &c[1], &c[2], &c[3]);
    for (int i = 0; i < 4; ++i) v[i] = c[i];
    return r;
}

int SongEnd(CKPXManager* facade, std::uint32_t, double* v)
{
    auto query = work::GetBridgePlug().songEnd;
    if (!query) return 0;
    std::int64_t start = 0, end = 0;
    const int r = query(facade, &start, &end);
    // Unlike the queries above, a failed status leaves v alone, so the step's zeros are written.
    if (r != 0) return r;
    v[0] = static_cast<double>(start);
    v[1] = static_cast<double>(end);
    return 0;
}

} // namespace

CKPXManager* CArticSrchMstr::Facade() const
{
    CArticRulSet* set = GetRulSet();
    return set ? set->GetCEditor() : nullptr;
}

// values must hold four numbers whatever n is, because the path through CArticSrchMstrCache copies
// all four in and out. outs and values are paired by index.
[[gnu::hot]] int CArticSrchMstr::SearchAtTime(CArticRulElm* const* outs, int n, double* values, TimeQuery query,
                                 std::optional<CArticSrchMstrCache::Kind> kind)
{
    bool ok = true;
    double time = 0.0;
    if (GetData(RulElmI(1), &time) != 0) {
        SetErrInfo(RulElmI(1));
        ok = false;
    } else if (time < 0.0) {
        ok = false;
    }
    CArticRulDataVal* vars[4] = {};
    // The loop goes on after a missing output, so each missing one is marked and the others are
    // still written.
    for (int i = 0; i < n; ++i) {
        if (GetRulDataVal(outs[i], &vars[i]) != 0 || !vars[i]) {
            vars[i] = nullptr;
            SetErrInfo(outs[i]);
            ok = false;
        }
    }
    int r = ok ? 0 : 1;
    // Without a rule set or its facade the presets are written with status 0; with bad arguments
    // they are written with status 1, so the tempo step at time -1 writes 120 and fails.
    if (ok && GetRulSet()) {
        const auto t = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(time));
        if (CKPXManager* facade = Facade(); facade && kind == CArticSrchMstrCache::Kind::kTempo) {
            const CArticSrchTempoSpans::Answer a = CArticSrchTempoSpans::ForThread().Get(
                facade, t, {0, values[0], values[1]},
                [&](std::uint32_t at, CArticSrchTempoSpans::Answer& ans) { AskTempo(facade, query, at, ans); });
            values[0] = a.bpm;
            values[1] = a.at;
            r = a.result;
        } else if (facade && kind) {
            CArticSrchMstrCache::Answer preset;
            std::copy(values, values + 4, preset.values);
            const CArticSrchMstrCache::Answer a = CArticSrchMstrCache::ForThread().Get(
                facade, *kind, t, preset, [&](CArticSrchMstrCache::Answer& ans) { ans.result = query(facade, t, ans.values); });
            std::copy(a.values, a.values + 4, values);
            r = a.result;
        } else if (facade) {
            r = query(facade, t, values);
        }
    }
    for (int i = 0; i < n; ++i) {
        if (vars[i]) vars[i]->Write(values[i]);
    }
    return r;
}

int CArticSrchMstr::SearchSince(SinceQuery query, CArticSrchMstrCache::Kind kind)
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = GetWrkEvnt(RulElmI(1), &evnt) == 0 && evnt;
    if (!found) SetErrInfo(RulElmI(1));
    CArticRulDataVal* out = nullptr;
    if (GetRulDataVal(RulElmO(1), &out) != 0 || !out) {
        SetErrInfo(RulElmO(1));
        return 1;
    }
    // Zero is written before the query, and a failed status leaves it there. A missing event
    // fails, while a missing facade or bridge function counts as success with 0.0.
    out->Write(0.0);
    if (!found) return 1;
    CKPXManager* facade = Facade();
    if (!facade || !query) return 0;
    const std::int64_t t = evnt->GetTime();
    const CArticSrchMstrCache::Answer a = CArticSrchMstrCache::ForThread().Get(
        facade, kind, t, {}, [&](CArticSrchMstrCache::Answer& ans) { ans.result = query(facade, t, &ans.since); });
    if (a.result == 0) out->Write(static_cast<double>(a.since));
    return a.result;
}

[[gnu::hot]] int CArticSrchMstrTempo::Search()
{
    // The note's time through the plan and the tempo kept for it: no argument is taken apart.
    double time = 0.0;
    // The short path needs a current plan, a time that is neither negative nor NaN, a facade and a
    // kept tempo. If one is missing, SearchRead takes the arguments the long way and does the
    // marking, so no error is marked here.
    if (!m_plan.IsCurrent() || !m_plan.Time(&time) || !(time >= 0.0)) return SearchRead();
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, qv::audit::kEvery) && !m_plan.Holds(RulElmI(1), RulElmO(1)))
            qv::audit::Mismatch("CArticSrchMstrTempoPlan", "plan of the step's arguments");
    }
    CKPXManager* facade = Facade();
    if (!facade) return SearchRead();
    const auto t = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(time));
    const CArticSrchTempoSpans::Answer* kept = CArticSrchTempoSpans::ForThread().Kept(facade, t);
    if (!kept) return SearchRead();
    if constexpr (qv::audit::kOn) {
        auto ask = [facade](std::uint32_t at, CArticSrchTempoSpans::Answer& ans) { AskTempo(facade, &Tempo, at, ans); };
        CArticSrchTempoSpans::Audit(*kept, t, {0, 120.0, 0.0}, ask);
    }
    m_plan.Out()->Write(kept->bpm);
    return kept->result;
}

int CArticSrchMstrTempo::SearchRead()
{
    // The plan is renewed before the full read, so a later Search can take the short path once a
    // tempo is kept as well.
    if (!m_plan.IsCurrent()) m_plan.Make(RulElmI(1), RulElmO(1));
    CArticRulElm* outs[] = {RulElmO(1)};
    double v[4] = {120.0, 0.0};
    return SearchAtTime(outs, 1, v, &Tempo, CArticSrchMstrCache::Kind::kTempo);
}

// Asks the same question through the same spans as CArticSrchMstrTempo, with the event time in
// v[1] as second output. It has no plan and goes through SearchAtTime on each run.
int CArticSrchMstrTempo2::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[4] = {120.0, 0.0};
    return SearchAtTime(outs, 2, v, &Tempo, CArticSrchMstrCache::Kind::kTempo);
}

[[gnu::hot]] int CArticSrchMstrMeter::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    // The meter starts from zeros, so without an answer 0 and 0 are written, where the tempo steps
    // write 120.
    double v[4] = {};
    return SearchAtTime(outs, 2, v, &Meter, CArticSrchMstrCache::Kind::kMeter);
}

int CArticSrchMstrKey::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[4] = {};
    return SearchAtTime(outs, 2, v, &Key, CArticSrchMstrCache::Kind::kKey);
}

int CArticSrchMstrSongEnd::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[4] = {};
    // The answer does not depend on the time, yet the time input must still be valid. No kind is
    // passed, so the bridge is asked on each run.
    return SearchAtTime(outs, 2, v, &SongEnd, std::nullopt);
}

int CArticSrchMstrChord::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2), RulElmO(3), RulElmO(4)};
    double v[4] = {};
    return SearchAtTime(outs, 4, v, &Chord, CArticSrchMstrCache::Kind::kChord);
}

int CArticSrchMstrGetTimeFromMeter::Search()
{
    // The pointer is fetched on each run and may be null; SearchSince tests it before it touches
    // the cache.
    return SearchSince(work::GetBridgePlug().timeFromMeter, CArticSrchMstrCache::Kind::kSinceMeter);
}

int CArticSrchMstrGetTimeFromKey::Search()
{
    return SearchSince(work::GetBridgePlug().timeFromKey, CArticSrchMstrCache::Kind::kSinceKey);
}
