/*
 * Finds the first or last note of a block, a measure or the working model and binds it to the
 * step's event output. A step reads its inputs, looks up its output and hands both to Bind with a
 * lambda that does the search. Bind runs the lambda only when inputs and output resolved, so a
 * lambda may use the values read without testing them again. The block steps call the search
 * functions they inherit, and the Wrk steps ask the working model reached through the rule set. A
 * search that finds nothing still returns 0, because the return value tells about the arguments
 * alone.
 */
#include "search/CArticSrchWrk.h"

#include "base/Numbers.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrk.h"

namespace {

// Time and margin inputs: readable and not negative (else reported), truncated to ticks.
bool NotNegative(double v) { return v >= 0.0; }
// The 64-bit result goes to the searches that take a time, whose overloads share their names with
// the ones that take an event.
std::int64_t Ticks(double value) { return qv::Numbers::TruncToInt32(value); }

// The end of every navigation step: when the inputs (ok) and the output resolved, find() runs
// and, with mark set, a failed search marks the current note; the output is bound to the
// note found or left unbound. 0 when every argument resolved.
template <class Find>
int Bind(CArticSrchEvnt& step, bool ok, CArticRulDataEvnt* out, bool mark, Find find)
{
    if (!out) return 1;
    // Stays null when an input failed, so the output is unbound and does not keep the note of an
    // earlier run.
    CArticWrkEvnt* found = nullptr;
    if (ok) {
        found = find();
        // Sits inside the ok branch, so an input that failed does not also count as a search
        // without result.
        if (!found && mark) step.SetErrInfo();
    }
    out->SetEvnt(found, 1);
    return ok ? 0 : 1;
}

// Null without a rule set; the lambdas turn a null model into a null note, which Bind treats like
// a search that found nothing.
CArticWrk* WrkOf(const CArticSrchEvnt& step)
{
    CArticRulSet* set = step.GetRulSet();
    return set ? set->GetWrk() : nullptr;
}

constexpr int kNotes = 1;  // the model's walks are asked for note-ons only

} // namespace

// ---- block scope ----

int CArticSrchFirstEvnt::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    // The output is looked up whether or not the event resolved. Mark is false here, so finding no
    // note leaves the current note unmarked.
    return Bind(*this, ok, FindEvntO(1), false, [&] {
        CArticWrkEvnt* out = nullptr;
        GetFirstWrkEvnt(evnt, &out);
        return out;
    });
}

int CArticSrchLastEvnt::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    return Bind(*this, ok, FindEvntO(1), false, [&] {
        CArticWrkEvnt* out = nullptr;
        GetLastWrkEvnt(evnt, &out);
        return out;
    });
}

int CArticSrchFirstEvntMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    // Mark is true from here on for the measure searches: a measure without a note in the block is
    // shown on the current note.
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        GetFirstMeasWrkEvnt(evnt, &out);
        return out;
    });
}

int CArticSrchLastEvntMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        GetLastMeasWrkEvnt(evnt, &out);
        return out;
    });
}

int CArticSrchFirstEvntMeas2::Search()
{
    double t = 0.0;
    // NotNegative is also false for NaN, so such a time is refused before Ticks sees it. 0 is
    // accepted.
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        // No event is passed, only the time in ticks, so 2000.7 searches the measure that holds
        // tick 2000.
        GetFirstMeasWrkEvnt(Ticks(t), &out);
        return out;
    });
}

int CArticSrchLastEvntMeas2::Search()
{
    double t = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        GetLastMeasWrkEvnt(Ticks(t), &out);
        return out;
    });
}

int CArticSrchFirstEvntMeas3::Search()
{
    double t = 0.0;
    double margin = 0.0;
    // One call reads both values, and ok needs both: a good time with a margin of -1 starts no
    // search.
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative}, NumIn{&margin, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        GetFirstMeasWrkEvnt(Ticks(t), Ticks(margin), &out);
        return out;
    });
}

int CArticSrchLastEvntMeas3::Search()
{
    double t = 0.0;
    double margin = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative}, NumIn{&margin, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&] {
        CArticWrkEvnt* out = nullptr;
        GetLastMeasWrkEvnt(Ticks(t), Ticks(margin), &out);
        return out;
    });
}

// ---- working-model scope ----

int CArticSrchWrkFirstEvnt::Search()
{
    // There are no inputs to fail, so ok is simply true and the return value depends on the output
    // alone.
    return Bind(*this, true, FindEvntO(1), false, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetFirstEvntInEvntPosArray(kNotes) : nullptr;
    });
}

int CArticSrchWrkLastEvnt::Search()
{
    return Bind(*this, true, FindEvntO(1), false, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetLastEvntInEvntPosArray(kNotes) : nullptr;
    });
}

int CArticSrchWrkFirstEvntMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    // The return type is spelled out because the conditional yields a CArticWrkEvnt pointer or
    // nullptr. A missing model marks the current note here, unlike in the two steps above.
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetFirstMeasEvntInEvntPosArray(evnt, kNotes) : nullptr;
    });
}

int CArticSrchWrkLastEvntMeas::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    const bool ok = ReadEvntI(1, &evnt, true);
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetLastMeasEvntInEvntPosArray(evnt, kNotes) : nullptr;
    });
}

int CArticSrchWrkFirstEvntMeas2::Search()
{
    double t = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative});
    // Same flow as the block form, but the search goes over the model's selected tracks, so the
    // note found may lie in another block than the current note.
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetFirstMeasEvntInEvntPosArray(Ticks(t), kNotes) : nullptr;
    });
}

int CArticSrchWrkLastEvntMeas2::Search()
{
    double t = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetLastMeasEvntInEvntPosArray(Ticks(t), kNotes) : nullptr;
    });
}

int CArticSrchWrkFirstEvntMeas3::Search()
{
    double t = 0.0;
    double margin = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative}, NumIn{&margin, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        // Time and margin are truncated separately before the model shifts the window: 2000.9 and
        // 60.9 search with 2000 and 60.
        return wrk ? wrk->GetFirstMeasEvntInEvntPosArray(Ticks(t), Ticks(margin), kNotes) : nullptr;
    });
}

int CArticSrchWrkLastEvntMeas3::Search()
{
    double t = 0.0;
    double margin = 0.0;
    const bool ok = ReadInsI(1, NumIn{&t, NotNegative}, NumIn{&margin, NotNegative});
    return Bind(*this, ok, FindEvntO(1), true, [&]() -> CArticWrkEvnt* {
        CArticWrk* wrk = WrkOf(*this);
        return wrk ? wrk->GetLastMeasEvntInEvntPosArray(Ticks(t), Ticks(margin), kNotes) : nullptr;
    });
}
