// Rule steps that read the master track of the host song through the editor bridge.
//
// The facade is the rule's (CArticRulSet::GetCEditor); the bridge's queries come through the
// work model's bridge plug. The time-input steps (time, &out...) preset their outputs with
// their defaults (tempo 120 and start 0, meter 0/0, key 0/0, chord 0/0/0/0), pass the low 32
// bits of the truncated time and write every resolved output; without a rule set, facade or
// plugged query they keep the defaults and succeed, a negative time fails without a report.
// The event-input steps (event, &out) write the ticks from the last time (key) signature at
// or before the note's start, 0.0 without event, facade or query; an absent event leaves the
// current note's error mark set. Inside a rule loop each question is asked once per facade
// (CArticSrchMstrCache), except the song's end (CArticSrchMstrSongEnd), which is asked on every
// run: its rows ask it only for the few notes that pass their cheaper tests.
#pragma once

#include "search/CArticSrchMstrCache.h"
#include "search/CArticSrchMstrTempoPlan.h"
#include "search/CArticSrchShape.h"

#include <cstdint>
#include <optional>

class CKPXManager;

// (input, &value): shape base of the master-track steps.
class CArticSrchMstr : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchMstr)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override { return 0; }

protected:
    // Fills values (preset with the defaults) from the facade at time t: the query's result.
    using TimeQuery = int (*)(CKPXManager* facade, std::uint32_t t, double* values);
    // The time-input steps: outs[0..n) are the output elements, values (four) their defaults.
    // Inside a rule loop the answer is the loop's cached one (CArticSrchMstrCache) for a kind;
    // without a kind the query is asked on every run.
    int SearchAtTime(CArticRulElm* const* outs, int n, double* values, TimeQuery query,
                     std::optional<CArticSrchMstrCache::Kind> kind);
    // Ticks since the last signature before t (or t): the event-input steps.
    using SinceQuery = int (*)(CKPXManager* facade, std::int64_t t, std::int64_t* out);
    int SearchSince(SinceQuery query, CArticSrchMstrCache::Kind kind);
    // The rule's facade; null without rule set or facade.
    CKPXManager* Facade() const;
};

class CArticSrchMstrTempo : public CArticSrchMstr {
    QV_DECLARE_CLASS(CArticSrchMstrTempo)

public:
    using CArticSrchMstr::CArticSrchMstr;
    int Search() override;

private:
    // Search past a kept answer at the planned time: the plan made when stale, the plain reads.
    [[gnu::noinline]] int SearchRead();

    CArticSrchMstrTempoPlan m_plan;
};

class CArticSrchMstrGetTimeFromMeter : public CArticSrchMstr {
    QV_DECLARE_CLASS(CArticSrchMstrGetTimeFromMeter)

public:
    using CArticSrchMstr::CArticSrchMstr;
    int Search() override;
};

class CArticSrchMstrGetTimeFromKey : public CArticSrchMstr {
    QV_DECLARE_CLASS(CArticSrchMstrGetTimeFromKey)

public:
    using CArticSrchMstr::CArticSrchMstr;
    int Search() override;
};

// (time, &tempo, &start of the tempo).
class CArticSrchMstrTempo2 : public CArticSrchShape<CArticSrchMstr, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchMstrTempo2)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (time, &numerator, &denominator power).
class CArticSrchMstrMeter : public CArticSrchShape<CArticSrchMstr, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchMstrMeter)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (time, &sharps/flats byte, &minor).
class CArticSrchMstrKey : public CArticSrchShape<CArticSrchMstr, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchMstrKey)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (time, &latest note start, &latest note end): over the notes of every track of the host song,
// in engine ticks (a note's end is its start plus its gate); 0 and 0 for a song without notes.
// The time is read and checked as the other time-input steps read theirs and otherwise unused.
class CArticSrchMstrSongEnd : public CArticSrchShape<CArticSrchMstr, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchMstrSongEnd)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (time, &chord root, &chord type, &bass root, &bass type).
class CArticSrchMstrChord : public CArticSrchShape<CArticSrchMstr, 0, 3> {
    QV_DECLARE_CLASS(CArticSrchMstrChord)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
