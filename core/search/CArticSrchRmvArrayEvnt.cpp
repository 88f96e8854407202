/*
 * Filters the event array that the rule container shares between steps. A Search reads and
 * range-checks its inputs, then hands a filter to Finish, which runs it only when the inputs, the
 * output and the array are all there, and then writes the count kept. Most filters work in place
 * through RmvWith or directly on the array, with a test for each member. Chord thinning instead
 * copies the events to a list, deletes from that list and rebuilds the array from what is left.
 */
#include "search/CArticSrchRmvArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulEvntArray.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

// The container when it holds its shared array, else null.
CArticRul* WithArray(CArticRul* rul) { return rul && rul->GetRulDataEvntArray() ? rul : nullptr; }


// NaN fails this comparison too, so it is rejected like a negative number.
bool RmvNotNegative(double v) { return v >= 0.0; }
// Tests the value before truncation: 9.9 passes and becomes slot 9, while -0.5 is refused although
// it would truncate to 0.
bool IsSlot(double v) { return v >= 0.0 && v < CArticWrkEvnt::kNoteInfoCount; }


// The end of a filter's Search: finds the output (reported when missing: then nothing
// changes), runs run(container, &kept) when the inputs passed and the container (rul) has its
// array, and writes kept (0 otherwise). The status of run, or 1.
template <class Run>
int Finish(CArticSrchEvnt& step, bool ok, CArticRul* rul, const CArticRulElm* outElm, Run run)
{
    // The exact class, as GetRulDataVal finds it: written without the virtual calls.
    CArticRulDataVal* out = outElm ? CArticRulDataCast<CArticRulDataVal>(outElm->GetRulData()) : nullptr;
    // Checked before the filter runs, because a count that cannot be written must not go with a
    // changed array.
    if (!out) {
        step.SetErrInfo(outElm);
        return 1;
    }
    // A failed input is turned into a null container, so bad inputs and a missing array share one
    // path: nothing runs, 0 is written and the status is 1.
    rul = ok ? WithArray(rul) : nullptr;
    int kept = 0;
    const int status = rul ? run(rul, &kept) : 1;
    // Written whatever the status, so a filter that returns 1 can still report a count.
    out->Write(static_cast<double>(kept));
    return status;
}

// Tick values: 0 when negative, else the low 32 bits of the truncation.
std::uint32_t RmvTicks(double v) { return v < 0.0 ? 0 : static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(v)); }
// Byte values: 0 when negative, else the low byte of the truncation.
std::uint8_t ClampedByte(double v) { return v < 0.0 ? 0 : static_cast<std::uint8_t>(qv::Numbers::TruncToInt64(v)); }
// The low byte of the truncation, unclamped (-1 gives 255).
std::uint8_t LowByte(double v) { return static_cast<std::uint8_t>(qv::Numbers::TruncToInt64(v)); }

bool RmvIsNote(const CArticWrkEvnt* e) { return CArticRulEvntArray::IsNote(e); }

// The note properties the type filter compares.
std::int64_t OnTimeOf(const CArticWrkEvnt* e) { return e->GetTime(); }
// These readers return 64 bits so that one template serves ticks and bytes, and a threshold such
// as 4000000000 stays positive.
std::int64_t GateTimeOf(const CArticWrkEvnt* e) { return e->GetGateTime(); }
std::int64_t OffTimeOf(const CArticWrkEvnt* e) { return WrkTime::End(e->GetTime(), e->GetGateTime()); }
std::int64_t VeloOf(const CArticWrkEvnt* e) { return e->GetPost2(); }
std::int64_t KeyOf(const CArticWrkEvnt* e) { return e->GetPost1(); }

// Keeps the notes of array whose number is at least (dir 0) or at most (dir 1) v, every note
// for another dir; the count kept. The direction chosen once, not per member.
template <std::int64_t (*Number)(const CArticWrkEvnt*)>
[[gnu::noinline, gnu::hot]] int KeepAtLeastMost(CArticRulEvntArray& array, int dir, std::int64_t v)
{
    // Both directions include the limit: a note starting at 480 passes against v = 480 with dir 0
    // and with dir 1.
    if (dir == 0) return array.KeepNotesIf([v](const CArticWrkEvnt* e) { return Number(e) >= v; });
    if (dir == 1) return array.KeepNotesIf([v](const CArticWrkEvnt* e) { return Number(e) <= v; });
    // Still goes through the array's note filter, so members that are not notes are dropped even
    // though the test accepts everything.
    return array.KeepNotesIf([](const CArticWrkEvnt*) { return true; });
}

// KeepAtLeastMost by the start time; by the array's time order when it knows one.
[[gnu::hot]] int KeepOnTime(CArticRulEvntArray& array, int dir, std::int64_t v)
{
    if (dir == 0 || dir == 1) {
        // A negative result means the time order could not be used and the full comparison must
        // follow. Zero is a valid count, with no note kept, so it has to be returned as it is.
        const int n = array.KeepNotesByTimeOrder(dir == 1, v);
        if (n >= 0) return n;
    }
    return KeepAtLeastMost<OnTimeOf>(array, dir, v);
}

} // namespace

// ---- time window around the first member ----

int CArticSrchRmvArrayEvntTimeCmp::Search()
{
    double tol = 0.0;
    const bool ok = ReadInsI(1, NumIn{&tol, RmvNotNegative});
    // The tolerance keeps only its low 32 bits after truncation: 2.9 gives 2, and 4294967296.0
    // gives 0. The status is 0 even when no member is left.
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul* rul, int* kept) {
        *kept = rul->RmvTimeCmpRulDataEvntArray(static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(tol)));
        return 0;
    });
}

// ---- collect and rebuild ----

int CArticSrchRmvArrayEvntChord::MakeEvntList(EvntList* list)
{
    CArticRul* rul = WithArray(Container());
    if (!rul || !list) return 1;
    rul->GetRulDataEvntAll(list);
    return 0;
}

int CArticSrchRmvArrayEvntChord::MakeRulDataEvntArray(const EvntList* list, int* kept)
{
    if (kept) *kept = 0;
    CArticRul* rul = WithArray(Container());
    if (!rul || !list) return 1;
    // Clearing waits until the checks have passed, so a failure leaves the array as it was. The
    // events must already be in the list, since the array cannot supply them afterwards.
    rul->ClearRulDataEvntArray();
    std::uint32_t n = 0;
    // The index moves on only after a successful store, so the members stay without gaps: A, null,
    // B puts A at 0 and B at 1.
    for (CArticWrkEvnt* e : *list)
        if (e && rul->SetRulDataEvnt(n, e) == 1) ++n;
    if (kept) *kept = static_cast<int>(n);
    return 0;
}

// ---- chord thinning ----

int CArticSrchRmvArrayEvntChord::Search()
{
    double type = 0.0;
    double tol = 0.0;
    // The type limit applies before truncation: 0.7 runs as type 0, but 3.5 is reported rather
    // than run as type 3.
    const bool ok = ReadInsI(1, NumIn{&type, [](double t) { return t >= 0.0 && t <= 3.0; }}, NumIn{&tol, RmvNotNegative});
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul*, int* kept) {
        return RmvChord(qv::Numbers::TruncToInt32(type), static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(tol)),
                        kept);
    });
}

// Each turn builds the chord starting at pos, deletes from it and moves pos forward. With type 0,
// tolerance 10 and keys 60, 64, 67 starting at 0, 5, 8, the first turn deletes 60 and 64 and
// leaves pos on 67, which then begins the next chord.
int CArticSrchRmvArrayEvntChord::RmvChord(int type, std::uint32_t tolerance, int* kept)
{
    if (kept) *kept = 0;
    EvntList all;
    if (MakeEvntList(&all) != 0) return 1;
    if (all.GetCount() < 2) return 0;  // the array stays
    EvntList chord;
    EvntList toDelete;
    qv::Position pos = all.GetHeadPosition();
    while (pos) {
        const bool single = MakeChordList(&all, pos, tolerance, &chord) != 0;
        if (!single) EvaChordList(&chord, type, &toDelete);
        // single must be tested first: EvaChordList was not called in that case, so toDelete still
        // holds the entries of an earlier chord.
        if (single || toDelete.IsEmpty()) all.GetNext(pos);
        else DelEvnt(&all, pos, &toDelete);
    }
    return MakeRulDataEvntArray(&all, kept);
}

int CArticSrchRmvArrayEvntChord::MakeChordList(const EvntList* list, qv::Position start, std::uint32_t tolerance,
                                               EvntList* chord)
{
    chord->RemoveAll();
    // The time of the chord's first note, which does not move as notes are added. With tolerance
    // 10, starts 0, 8, 16 give a chord of the first two: 16 is compared with 0, not with 8.
    std::int64_t base = 0;
    for (qv::Position pos = start; pos;) {
        CArticWrkEvnt* e = list->GetNext(pos);
        // Other events are passed over without ending the chord. They stay in the list, so
        // RmvChord stores them back.
        if (!RmvIsNote(e)) continue;
        const std::int64_t t = e->GetTime();
        if (chord->IsEmpty()) {
            base = t;
        } else if (t < base || static_cast<std::uint64_t>(t) - static_cast<std::uint64_t>(base) > tolerance) {
            // A start before base also ends the chord, since the list need not be in time order.
            // That test comes first, so the unsigned difference is taken only when it cannot be
            // negative.
            break;
        }
        chord->AddTail(e);
    }
    return chord->GetCount() < 2 ? 1 : 0;
}

int CArticSrchRmvArrayEvntChord::EvaChordList(const EvntList* chord, int type, EvntList* toDelete)
{
    toDelete->RemoveAll();
    if (type < 0 || type > 3) return 1;
    // The search starts from the opposite ends of the MIDI note range, so the first member can
    // replace either value.
    std::uint8_t low = 127;
    std::uint8_t high = 0;
    for (const CArticWrkEvnt* e : *chord) {
        low = std::min(low, e->GetPost1());
        high = std::max(high, e->GetPost1());
    }
    const bool top = type == 0 || type == 2;
    const std::uint8_t key = top ? high : low;
    // Counted before anything is deleted, because types 2 and 3 must know whether the whole chord
    // sits on one key. Type 2 on 60, 64, 67 deletes 67; on 60, 60 it spares the first and deletes
    // the second. A chord therefore never vanishes entirely.
    int matching = 0;
    for (const CArticWrkEvnt* e : *chord)
        if (e->GetPost1() == key) ++matching;
    const bool keepOne = type <= 1 || matching == chord->GetCount();
    bool keptOne = false;
    for (CArticWrkEvnt* e : *chord) {
        const bool match = e->GetPost1() == key;
        if (type <= 1) {
            // keep the first member on the key, delete the rest
            if (match && !keptOne) keptOne = true;
            else toDelete->AddTail(e);
        } else if (match) {
            // delete the members on the key; all but the first when every member is on it
            if (keepOne && !keptOne) keptOne = true;
            else toDelete->AddTail(e);
        }
    }
    return 0;
}

// Walks the list once for all targets, which relies on toDelete being in list order, as
// MakeChordList and EvaChordList produce it. A target lying behind the walk would not be found.
int CArticSrchRmvArrayEvntChord::DelEvnt(EvntList* list, qv::Position& position, const EvntList* toDelete)
{
    bool moved = false;
    qv::Position walk = list->GetHeadPosition();
    for (CArticWrkEvnt* target : *toDelete) {
        while (walk) {
            // GetNext advances walk before the comparison, so the entry's own position is saved
            // for RemoveAt and walk already stands on the entry after it.
            const qv::Position at = walk;
            if (list->GetNext(walk) != target) continue;
            // The caller's position must leave the entry before it is removed. This can happen
            // several times in one call when neighbouring entries are deleted.
            if (at == position) {
                position = walk;
                moved = true;
            }
            list->RemoveAt(at);
            break;
        }
    }
    // When the starting entry survives, stepping past it keeps RmvChord from building a chord from
    // the same entry again.
    if (!moved && position) list->GetNext(position);
    return 1;
}

// ---- rule results ----

int CArticSrchRmvArrayEvntProb::Search()
{
    double type = 0.0;
    double set = 0.0;
    const bool ok = ReadInsI(1, NumIn{&type, [](double t) { return t >= 0.0 && t <= 3.0; }}, NumIn{&set, RmvNotNegative});
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul*, int* kept) {
        return RmvProb(qv::Numbers::TruncToInt32(type), static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(set)),
                       kept);
    });
}

int CArticSrchRmvArrayEvntProb::RmvProb(int type, std::uint32_t set, int* kept)
{
    // Uses RmvBy without NotesOnly, so events other than notes are tested as well. A result below
    // 0.0 passes neither type 0 nor type 1, and types 2 and 3 empty the array.
    return RmvBy(
        [type, set](const CArticWrkEvnt* e) {
            if (type == 0) return e->GetProb(set) > 0.0;
            if (type == 1) return e->GetProb(set) == 0.0;
            return false;
        },
        kept);
}

// ---- note properties ----

[[gnu::hot]] int CArticSrchRmvArrayEvntType::Search()
{
    double type = 0.0;
    double value = 0.0;
    const bool ok = ReadInsI(1, NumIn{&type, [](double t) { return t >= 0.0 && t <= 13.0; }}, &value);
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul* rul, int* kept) {
        // type passed [0, 13]: its truncation needs no guard and has no sign to carry.
        const auto t = static_cast<unsigned>(type);
        // The low bit of the type is the direction and the remaining bits choose the property.
        // Type 7 gives dir 1 and 7 >> 1 = 3, so it keeps velocities at most the value.
        const int dir = static_cast<int>(t & 1u);
        // The comparisons straight on the array Finish found (the Rmv... members' work).
        CArticRulEvntArray& array = *rul->GetRulDataEvntArray();
        switch (t >> 1) {
        case 0: *kept = KeepOnTime(array, dir, RmvTicks(value)); return 0;
        case 1: *kept = KeepAtLeastMost<GateTimeOf>(array, dir, RmvTicks(value)); return 0;
        case 2: *kept = KeepAtLeastMost<OffTimeOf>(array, dir, RmvTicks(value)); return 0;
        // Negative values clamp to 0, but large ones wrap: 300 compares as 44.
        case 3: *kept = KeepAtLeastMost<VeloOf>(array, dir, ClampedByte(value)); return 0;
        case 4: *kept = KeepAtLeastMost<KeyOf>(array, dir, ClampedByte(value)); return 0;
        // The last two properties take the byte unclamped, so -1 arrives as 255 and RmvGen can
        // match it as a signed -1.
        case 5: return RmvVal(dir, LowByte(value), kept);
        default: return RmvGen(dir, LowByte(value), kept);
        }
    });
}

// Finds the array through RmvWith, so the virtual members built on it can be called without Finish
// and still return 1 with kept 0 when there is no array.
template <std::int64_t (*Number)(const CArticWrkEvnt*)>
int CArticSrchRmvArrayEvntType::RmvAtLeastMost(int dir, std::int64_t v, int* kept)
{
    return RmvWith([dir, v](CArticRulEvntArray& array) { return KeepAtLeastMost<Number>(array, dir, v); }, kept);
}

int CArticSrchRmvArrayEvntType::RmvOnTime(int dir, std::uint32_t v, int* kept)
{
    return RmvWith([dir, v](CArticRulEvntArray& array) { return KeepOnTime(array, dir, v); }, kept);
}

int CArticSrchRmvArrayEvntType::RmvGateTime(int dir, std::uint32_t v, int* kept)
{
    return RmvAtLeastMost<GateTimeOf>(dir, v, kept);
}

int CArticSrchRmvArrayEvntType::RmvOffTime(int dir, std::uint32_t v, int* kept)
{
    return RmvAtLeastMost<OffTimeOf>(dir, v, kept);
}

int CArticSrchRmvArrayEvntType::RmvVelo(int dir, std::uint8_t v, int* kept)
{
    return RmvAtLeastMost<VeloOf>(dir, v, kept);
}

int CArticSrchRmvArrayEvntType::RmvKey(int dir, std::uint8_t v, int* kept)
{
    return RmvAtLeastMost<KeyOf>(dir, v, kept);
}

int CArticSrchRmvArrayEvntType::RmvVal(int dir, std::uint8_t v, int* kept)
{
    // The answer depends on v alone, so it is worked out once for all notes. Since v is a low
    // byte, a step value of 256 counts as 0.
    const bool all = dir == 0 ? v != 0 : dir == 1 ? v == 0 : true;
    return RmvBy<true>([all](const CArticWrkEvnt*) { return all; }, kept);
}

int CArticSrchRmvArrayEvntType::RmvGen(int dir, std::uint8_t v, int* kept)
{
    return RmvBy<true>(
        [dir, v](const CArticWrkEvnt* e) {
            const CArticFngrInfo* f = e->GetFngrInfo();
            // A note without fingering has nothing to compare and stays in both directions.
            if (!f) return true;
            // Both sides are converted to signed bytes so that equal bit patterns match: v = 255
            // equals a stored -1.
            const auto gen = static_cast<std::int8_t>(f->GetGen());
            if (dir == 0) return gen != static_cast<std::int8_t>(v);
            if (dir == 1) return gen == static_cast<std::int8_t>(v);
            return true;
        },
        kept);
}

// ---- note information ----

[[gnu::hot]] int CArticSrchRmvArrayEvntNoteInfoType::Search()
{
    double slot = 0.0;
    double type = 0.0;
    double value = 0.0;
    // Only the slot is range-checked here; an unknown type is left for RmvNoteInfo to answer
    // through its status.
    const bool ok = ReadInsI(1, NumIn{&slot, IsSlot}, &type, &value);
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul*, int* kept) {
        return RmvNoteInfo(qv::Numbers::TruncToInt32(type), qv::Numbers::TruncToInt32(slot),
                           qv::Numbers::TruncToInt32(value), kept);
    });
}

[[gnu::hot]] int CArticSrchRmvArrayEvntNoteInfoType::RmvNoteInfo(int type, int slot, std::int32_t v, int* kept)
{
    if (kept) *kept = 0;
    // Must precede the filter, whose test reads this slot from every note. It is repeated here
    // because the method can be called without Search's range check.
    if (slot < 0 || slot >= CArticWrkEvnt::kNoteInfoCount) return 1;
    const int status = RmvBy<true>(
        [type, slot, v](const CArticWrkEvnt* e) {
            const std::int32_t d = e->GetNoteInfo(slot);
            switch (type) {
            // The comparison is signed, so a slot with bit 31 set is negative and falls below v =
            // 0.
            case 0: return d >= v;
            case 1: return d <= v;
            case 2: return d != v;
            case 3: return d == v;
            default: return true;
            }
        },
        kept);
    // The filter has already run by now. An unknown type has kept the notes, dropped other members
    // and set the count, and only the status shows the failure.
    return type >= 0 && type <= 3 ? status : 1;
}

int CArticSrchRmvArrayEvntNoteInfoBitType::Search()
{
    double slot = 0.0;
    double bit = 0.0;
    double mode = 0.0;
    const bool ok = ReadInsI(1, NumIn{&slot, IsSlot}, &bit, &mode);
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul*, int* kept) {
        return RmvNoteInfoBit(qv::Numbers::TruncToInt32(mode), qv::Numbers::TruncToInt32(slot),
                              qv::Numbers::TruncToInt32(bit), kept);
    });
}

int CArticSrchRmvArrayEvntNoteInfoBitType::RmvNoteInfoBit(int mode, int slot, int bit, int* kept)
{
    if (kept) *kept = 0;
    if (slot < 0 || slot >= CArticWrkEvnt::kNoteInfoCount) return 1;
    if (mode != 0 && mode != 1) return 0;  // the array stays as it is
    // Masking keeps the shift below 32, where it is defined: bit 33 acts as bit 1 with mask 2, and
    // -1 as bit 31.
    const std::uint32_t mask = 1u << (static_cast<std::uint32_t>(bit) & 31u);
    const bool wantSet = mode == 0;
    return RmvBy<true>(
        [slot, mask, wantSet](const CArticWrkEvnt* e) {
            // One comparison serves both modes. For slot value 5 and bit 1 the masked result is 0,
            // so mode 1 keeps the note and mode 0 drops it.
            return ((static_cast<std::uint32_t>(e->GetNoteInfo(slot)) & mask) != 0) == wantSet;
        },
        kept);
}

// ---- track attribute ----

int CArticSrchRmvArrayEvntAttri::Search()
{
    double type = 0.0;
    double attr = 0.0;
    const bool ok = ReadInsI(1, NumIn{&type, [](double t) { return t >= 0.0 && t <= 4.0; }}, NumIn{&attr, RmvNotNegative});
    // The container does the filtering itself; this step passes the truncated numbers, so
    // attribute 2.7 is compared as 2. An empty result still returns 0.
    return Finish(*this, ok, Container(), GetRulElmO1(), [&](CArticRul* rul, int* kept) {
        *kept = rul->RmvAttriRulDataEvntArray(qv::Numbers::TruncToInt32(type), qv::Numbers::TruncToInt32(attr));
        return 0;
    });
}
