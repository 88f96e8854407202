/*
 * Carries out the steps that read the shared event array of the rule container and those that
 * compare, combine or select array variables. A step reads its inputs, looks up its outputs and,
 * where needed, the container, and works only when all of them are present. Value and event
 * outputs that exist are still written on failure, but array outputs then keep their contents. The
 * set operations turn arrays into event lists, compare events by address and write the result back
 * from index 0, whereas the selecting step copies a whole array with its indexes.
 */
#include "search/CArticSrchGetArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulEvntArray.h"
#include "rules/CArticRulTimeView.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

[[gnu::hot]] int CArticSrchGetArrayEvnt::Search()
{
    double index = 0.0;
    bool ok = ReadNumI(1, &index);
    // The sign is tested before truncation, because -0.5 would otherwise become slot 0.
    if (ok && index < 0.0) ok = false;  // no report
    CArticRulDataEvnt* out = FindEvntO(1);
    CArticRul* rul = Container();
    CArticWrkEvnt* evnt = nullptr;
    if (ok && out && rul) {
        // Going through 64 bits keeps indexes that a signed 32-bit number cannot hold: 3000000000
        // stays as it is, while 4294967297 wraps to slot 1.
        const auto slot = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(index));
        const CArticRulEvntArray* array = rul->GetRulDataEvntArray();
        evnt = array ? array->EvntAt(slot, 0) : nullptr;
    }
    // The output is set on both paths, so a failed step cannot leave the event of an earlier
    // search bound.
    if (out) out->SetEvnt(evnt, 1);
    return ok && out && rul ? 0 : 1;
}

namespace {

using EvntList = qv::PtrList<CArticWrkEvnt>;

// The events of a list, each once, in the order of their first occurrence.
EvntList Distinct(const EvntList& list)
{
    EvntList out;
    // Events are told apart by address: two notes with equal data are still two events.
    std::unordered_set<const CArticWrkEvnt*> seen;
    for (CArticWrkEvnt* e : list)
        if (seen.insert(e).second) out.AddTail(e);
    return out;
}

std::unordered_set<const CArticWrkEvnt*> SetOf(const EvntList& list)
{
    return std::unordered_set<const CArticWrkEvnt*>(list.begin(), list.end());
}

EvntList EvntsOf(CArticRulDataAry* ary)
{
    // GetEvntList leaves out holes, so positions in the list need not match the indexes in the
    // array.
    EvntList list;
    ary->GetEvntList(&list);
    return list;
}

// Empties ary, writes evnts at 0, 1, ... and gives their number.
int WriteAry(CArticRulDataAry* ary, const EvntList& evnts)
{
    // Without this, a result shorter than the old contents would leave old events at the higher
    // indexes.
    ary->ClearRulDataEvntArray();
    std::uint32_t k = 0;
    for (CArticWrkEvnt* e : evnts) ary->SetDataEvnt(k++, e);
    return static_cast<int>(k);
}

} // namespace

int CArticSrchGetArrayEvntType::Search()
{
    double type = 0.0, value = 0.0;
    // A negative value is refused and reported while reading; the type has no such check and is
    // sorted out by the switch below.
    const bool ok = ReadInsI(1, &type, NumIn{&value, [](double v) { return !(v < 0.0); }});
    CArticRulDataEvnt* out = FindEvntO(1);
    CArticRul* rul = Container();
    CArticWrkEvnt* evnt = nullptr;
    int status = ok && out && rul ? 0 : 1;
    if (status == 0) {
        const std::int32_t t = qv::Numbers::TruncToInt32(type);
        // The same value is narrowed in two ways, and the type decides which one is used. As a key
        // or Gen, 316 becomes 60; as a time, 4294967776 becomes 480.
        const auto byte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(value)));
        const auto time = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(value));
        // Even types search forwards and odd ones backwards: 0 and 1 by key, 2 and 3 by start
        // time, 4 and 5 by Gen. The type is already truncated, so 1.9 means 1. Finding nothing
        // leaves evnt null with status 0.
        switch (t) {
        case 0: rul->SearchFwdKeyRulDataEvntArray(byte, &evnt); break;
        case 1: rul->SearchRvsKeyRulDataEvntArray(byte, &evnt); break;
        case 2: rul->SearchFwdTimeRulDataEvntArray(time, &evnt); break;
        case 3: rul->SearchRvsTimeRulDataEvntArray(time, &evnt); break;
        case 4: rul->SearchFwdGenRulDataEvntArray(byte, &evnt); break;
        case 5: rul->SearchRvsGenRulDataEvntArray(byte, &evnt); break;
        default: status = 1; break;  // no report
        }
    }
    if (out) out->SetEvnt(status == 0 ? evnt : nullptr, 1);
    return status;
}

int CArticSrchAddArrayEvntNoteInfo::Search()
{
    double slot = 0.0, amount = 0.0;
    // The range is tested on the untruncated number: 9.9 is accepted and becomes slot 9, but -0.5
    // is refused although it would truncate to 0.
    const auto isSlot = [](double v) { return v >= 0.0 && v < CArticWrkEvnt::kNoteInfoCount; };
    const bool ok = ReadInsI(1, NumIn{&slot, isSlot}, &amount);
    CArticRul* rul = Container();
    if (!ok || !rul) return 1;
    const int k = qv::Numbers::TruncToInt32(slot);
    const auto step = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(amount));
    // The total is unsigned so that it wraps at 32 bits; a signed sum would be undefined on
    // overflow.
    std::uint32_t total = 0;
    EvntList members;
    rul->GetRulDataEvntAll(&members);
    for (CArticWrkEvnt* e : members) {
        // The amount is added for each member together with its old value: amount 10 with old
        // values 5 and 0 stores 15 and 25. An event held twice is added twice, the second time
        // with the total just stored in it.
        total += step + static_cast<std::uint32_t>(e->GetNoteInfo(k));
        e->SetNoteInfo(k, static_cast<std::int32_t>(total));
    }
    return 0;
}

[[gnu::hot]] int CArticSrchGetArrayEvntAry::Search()
{
    CArticRulDataAry* ary = FindAryO(1);
    CArticRulDataVal* count = FindValO(2);
    CArticRul* rul = Container();
    int n = 0;
    if (ary && count && rul) {
        // The members straight from the shared array, in index order, without a list.
        ary->ClearRulDataEvntArray();
        // n advances only for a slot that holds a note, which closes the holes: a, hole, c gives a
        // at 0, c at 1 and a count of 2. Without a shared array the output is just emptied, and
        // the step still succeeds.
        if (const CArticRulEvntArray* array = rul->GetRulDataEvntArray())
            for (int i = 0; i < array->GetSize(); ++i)
                if (CArticWrkEvnt* e = array->EvntAt(i)) ary->SetDataEvnt(static_cast<std::uint32_t>(n++), e);
    }
    if (count) count->Write(n);
    return ary && count && rul ? 0 : 1;
}

int CArticSrchGetDupArrayEvnt::Search()
{
    CArticRulDataAry* ary = FindAryO(1);
    CArticRulDataVal* count = FindValO(2);
    CArticRul* rul = Container();
    int n = 0;
    if (ary && count && rul) {
        EvntList members;
        rul->GetRulDataEvntAll(&members);
        std::unordered_map<const CArticWrkEvnt*, int> seen;
        // Counting needs its own pass, since at the first occurrence it is not yet known whether
        // the event comes again. For a, b, a, c, b, a the counts are 3, 2 and 1, and the second
        // pass lists a, b.
        for (CArticWrkEvnt* e : members) ++seen[e];
        EvntList dup;
        for (CArticWrkEvnt* e : members) {
            // This must be a reference: setting it to 0 below changes the map and so keeps later
            // occurrences out.
            int& times = seen[e];
            if (times > 1) dup.AddTail(e);
            times = 0;  // listed once
        }
        n = WriteAry(ary, dup);
    }
    if (count) count->Write(n);
    return ary && count && rul ? 0 : 1;
}

int CArticSrchProcArea::Search()
{
    CArticRulDataVal* start = FindValO(1);
    CArticRulDataVal* end = FindValO(2);
    CArticRul* rul = Container();
    const CArticRulTimeView* range = rul ? rul->GetTimeInfo() : nullptr;
    // The two outputs stand or fall together: if one is missing or there is no range, the other
    // gets 0.0.
    const bool ok = start && end && range;
    if (start) start->Write(ok ? static_cast<double>(range->GetTimeS()) : 0.0);
    if (end) end->Write(ok ? static_cast<double>(range->GetTimeE()) : 0.0);
    return ok ? 0 : 1;
}

int CArticSrchGetHarmoArrayEvntAry::Search()
{
    CArticWrkEvnt* note = nullptr;
    bool ok = ReadEvntI(1, &note, true);
    CArticRulDataAry* ary = FindAryO(1);
    CArticRulDataVal* count = FindValO(2);
    CArticRul* rul = Container();
    // An input that is not a note fails the step here, before its times are read.
    ok = ok && ary && count && rul && CArticRulEvntArray::IsNote(note);
    int n = 0;
    if (ok) {
        const std::int64_t t0 = note->GetTime();
        EvntList members, sounding;
        rul->GetRulDataEvntAll(&members);
        for (CArticWrkEvnt* v : members) {
            const std::int64_t s = v->GetTime();
            const std::int64_t g = v->GetGateTime();
            // s <= t0 < s + g, without forming s + g
            const auto since = static_cast<std::uint64_t>(t0) - static_cast<std::uint64_t>(s);
            // The unsigned difference is meaningful only with s <= t0, and g > 0 keeps a negative
            // length from turning into a huge one. For t0 = 480, a member at 240 with length 480
            // sounds (240 < 480); one at 0 with length 480 has just ended.
            if (s <= t0 && g > 0 && since < static_cast<std::uint64_t>(g)) sounding.AddTail(v);
        }
        n = WriteAry(ary, sounding);
    }
    if (count) count->Write(n);
    return ok ? 0 : 1;
}

int CArticSrchCmpAry::Search()
{
    CArticRulDataAry* a = ReadAryI(1);
    CArticRulDataAry* b = ReadAryI(2);
    CArticRulDataVal* out = FindValO(1);
    bool equal = false;
    if (a && b && out) {
        const EvntList la = Distinct(EvntsOf(a));
        const EvntList lb = Distinct(EvntsOf(b));
        // Two empty arrays do not count as equal. With repeats removed and equal counts, finding
        // all of A in B is enough; no check the other way is needed.
        if (la.GetCount() > 0 && la.GetCount() == lb.GetCount()) {
            const auto inB = SetOf(lb);
            equal = std::all_of(la.begin(), la.end(), [&](const CArticWrkEvnt* e) { return inB.count(e) > 0; });
        }
    }
    if (out) out->Write(equal ? 1.0 : 0.0);
    return a && b && out ? 0 : 1;
}

// Shared frame of the two set operations: pick receives the events of both inputs as lists and
// returns the events to store, in order.
template <class Pick>
int CArticSrchGetDupAry::Produce(Pick&& pick)
{
    CArticRulDataAry* a = ReadAryI(1);
    CArticRulDataAry* b = ReadAryI(2);
    CArticRulDataAry* ary = FindAryO(1);
    CArticRulDataVal* count = FindValO(2);
    const bool ok = a && b && ary && count;
    int n = 0;
    if (ok) {
        ary->ClearRulDataEvntArray();  // first: an input that is also the output reads as empty
        n = WriteAry(ary, pick(EvntsOf(a), EvntsOf(b)));
    }
    if (count) count->Write(n);
    return ok ? 0 : 1;
}

int CArticSrchGetDupAry::Search()
{
    // Repeats in A are dropped and A's order is kept: A = a, b, a with B = b, a gives a, b.
    return Produce([](const EvntList& a, const EvntList& b) {
        const auto inB = SetOf(b);
        EvntList out;
        for (CArticWrkEvnt* e : Distinct(a))
            if (inB.count(e)) out.AddTail(e);
        return out;
    });
}

int CArticSrchGetExvAry::Search()
{
    // Unlike the intersection, this keeps repeats: A = a, b, a with B = b gives a, a.
    return Produce([](const EvntList& a, const EvntList& b) {
        const auto inB = SetOf(b);
        EvntList out;
        for (CArticWrkEvnt* e : a)
            if (!inB.count(e)) out.AddTail(e);
        return out;
    });
}

int CArticSrchSelAry::Search()
{
    double sw = 0.0;
    // An unreadable switch ends the step with status 0 and leaves the output array as it was.
    if (!ReadNumI(1, &sw)) return 0;
    CArticRulDataAry* a = ReadAryI(2);
    CArticRulDataAry* b = ReadAryI(3);
    CArticRulDataAry* out = FindAryO(1);
    // Both inputs must exist, also the one the switch does not select.
    if (!a || !b || !out) return 1;
    // The assignment keeps an array copied onto itself (a subroutine's arrays keep their
    // contents between calls, so "&_ary2" may name a filled B).
    *out = sw != 0.0 ? *b : *a;
    return 0;
}
