/*
 * Lays a chord out as an arpeggio in the timing of a template phrase. InsertNoteArpg drives the
 * steps: it takes a tempo-adjusted template, finds its direction, sorts template and chord the
 * same way, and widens the template when the chord has more notes. The template notes are then
 * given the chord's keys, fitted between start and start + length, and stored in the block. The
 * steps share state through an information block on each note, so AddWrkArpgInfo or
 * CorrectNoteArpg must run before the placing steps.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkPattern.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace qv::pattern;

namespace {

using EvntList = CArticWrkUtil::EvntList;
constexpr std::int64_t kAllTime = std::numeric_limits<std::int64_t>::max();

// The information block a template note of the arpeggio carries (meta type 0, 40 bytes):
// velocity at byte 0, the offsets at bytes 8, 16, 24 and 32.
struct ArpgInfo {
    // Onsets are measured from the start of the phrase, ends from its end, so a note that stops
    // early has a negative end. on and end follow the placed note; on0 and end0 keep the
    // template's values, from which the squeezing steps scale.
    std::uint8_t velocity = 0;
    std::int64_t on = 0;
    std::int64_t end = 0;
    std::int64_t on0 = 0;
    std::int64_t end0 = 0;
};
constexpr std::uint32_t kInfoSize = 40;

bool ReadInfo(const CArticWrkEvnt* e, ArpgInfo* info)
{
    // The type starts as 0xFF so that a call that leaves it unset does not pass for type 0.
    std::uint8_t type = 0xFF;
    std::uint8_t* data = nullptr;
    if (!e || e->GetMeta(&type, &data) != kInfoSize || type != 0 || !data) return false;
    info->velocity = data[0];
    std::memcpy(&info->on, data + 8, 8);
    std::memcpy(&info->end, data + 16, 8);
    std::memcpy(&info->on0, data + 24, 8);
    std::memcpy(&info->end0, data + 32, 8);
    return true;
}

void WriteInfo(CArticWrkEvnt* e, const ArpgInfo& info)
{
    // Zeroed first so that bytes 1 to 7, which hold no field, have a defined value.
    std::uint8_t data[kInfoSize] = {};
    data[0] = info.velocity;
    std::memcpy(data + 8, &info.on, 8);
    std::memcpy(data + 16, &info.end, 8);
    std::memcpy(data + 24, &info.on0, 8);
    std::memcpy(data + 32, &info.end0, 8);
    e->SetMeta(0, data, kInfoSize);
}

// In a template running from 0 to 480, a note at 60 with gate 340 gets on = 60 and end = 400 - 480
// = -80.
void FreshInfo(CArticWrkEvnt* e, std::int64_t s, std::int64_t en)
{
    ArpgInfo info;
    info.velocity = e->GetPost2();
    info.on = info.on0 = e->GetTime() - s;
    info.end = info.end0 = e->GetTime() + e->GetGateTime() - en;
    WriteInfo(e, info);
}

// A list that disposes of its events when it leaves scope. It cannot be copied, so the clean-up
// runs once for each list.
struct LooseList {
    EvntList list;
    LooseList() = default;
    LooseList(const LooseList&) = delete;
    LooseList& operator=(const LooseList&) = delete;
    ~LooseList()
    {
        CArticWrkUtil::DelEvntList(&list);
        CArticWrkUtil::ClearEvntList(&list);
    }
};

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. NaN gives 0 and huge values saturate,
// because converting an out-of-range double to an integer is undefined.
std::int64_t RoundAway(double x)
{
    const double v = std::round(x);
    if (v != v) return 0;
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

} // namespace

// Compares the first note with the middle of the key range. For keys 60 to 67 a phrase that begins
// on 67 runs downward and one that begins on 60 runs upward; a first note exactly on the middle,
// as in a one-note phrase, counts as upward.
int CArticWrkUtilArpg::CheckNoteArpg(EvntList* notes, CArticWrkEvnt* first)
{
    if (!notes || !first) return 0;
    int low = 256;
    int high = -1;
    for (CArticWrkEvnt* e : *notes) {
        if (!e) continue;
        low = std::min<int>(low, e->GetPost1());
        high = std::max<int>(high, e->GetPost1());
    }
    if (high < 0) return 0;
    const std::int64_t middle = low + R((high - low) * 0.5);
    return middle < first->GetPost1() ? 1 : 0;
}

int CArticWrkUtilArpg::AddWrkArpgInfo(EvntList* notes, std::int64_t s, std::int64_t e)
{
    if (notes)
        for (CArticWrkEvnt* n : *notes)
            if (n) FreshInfo(n, s, e);
    return 1;
}

// Builds count notes at even key steps between the template's lowest and highest key and
// interpolates time, velocity and gate between the neighbouring template notes. The keys merely
// serve to find those neighbours, as NoteOnShiftAOfArpg replaces them with the chord's.
int CArticWrkUtilArpg::CorrectNoteArpg(EvntList* notes, std::int64_t s, std::int64_t e, EvntList* out, int count,
                                       int downward)
{
    if (!notes || !out || notes->GetCount() >= count || e <= s) return 1;
    CArticWrkEvnt* low = nullptr;
    CArticWrkEvnt* high = nullptr;
    CArticWrkUtil::GetEvnt(notes, 2, &low);
    CArticWrkUtil::GetEvnt(notes, 3, &high);
    if (!low || !high || low->GetPost1() >= high->GetPost1()) return 1;
    const int lk = low->GetPost1();
    const int span = high->GetPost1() - lk;
    for (int step = 0; step < count; ++step) {
        // A downward phrase is built from the top, so that the result pairs with a chord sorted
        // from high to low.
        const int i = downward ? count - 1 - step : step;
        // With keys 60 to 67 and count 5 the steps are 0, 1.4, 2.8, 4.2 and 5.6, which give 60,
        // 61, 63, 64 and 66; the top key itself is not reached.
        const auto key = static_cast<std::uint8_t>(std::min<std::int64_t>(127, lk + R(static_cast<double>(i) * span / count)));
        CArticWrkEvnt* a = nullptr;
        CArticWrkEvnt* b = nullptr;
        CArticWrkUtil::SearchWrkEvntList(notes, key, &a, &b);
        CArticWrkEvnt* n = nullptr;
        if (a && b) {
            const double d = key - a->GetPost1();
            const double dd = b->GetPost1() - a->GetPost1();
            // Key 61 between 60 at time 0 and 64 at time 60 lies a quarter of the way, so its time
            // is 15.
            n = CloneAt(a, Floor0(a->GetTime() + R(static_cast<double>(b->GetTime() - a->GetTime()) * d / dd)));
            n->SetPost1(key);
            n->SetPost2(Clamp7(a->GetPost2() + R((b->GetPost2() - a->GetPost2()) * d / dd)));
            n->SetGateTime(Floor0(a->GetGateTime() + R(static_cast<double>(b->GetGateTime() - a->GetGateTime()) * d / dd)));
        } else if (a || b) {
            CArticWrkEvnt* src = a ? a : b;
            n = CloneAt(src, src->GetTime());
        } else {
            continue;
        }
        FreshInfo(n, s, e);
        out->AddTail(n);
    }
    return 0;
}

// Pairs chord and template notes by list position, so both lists must be sorted in the same
// direction. The template events themselves are moved and put into out, not clones, and their
// owner must outlive it. A pair that cannot be used consumes one entry of each list, and surplus
// template notes are left out.
int CArticWrkUtilArpg::NoteOnShiftAOfArpg(EvntList* chord, EvntList* tmpl, EvntList* out, std::int64_t start)
{
    if (!chord || !tmpl || !out) return 1;
    int placed = 0;
    qv::Position cp = chord->GetHeadPosition();
    qv::Position tp = tmpl->GetHeadPosition();
    while (cp && tp) {
        CArticWrkEvnt* c = chord->GetNext(cp);
        CArticWrkEvnt* t = tmpl->GetNext(tp);
        ArpgInfo info;
        if (!IsNote(c) || !IsNote(t) || !ReadInfo(t, &info)) continue;
        const std::int64_t time = Floor0(start + info.on);
        t->SetTime(time, 0);
        t->SetPost1(c->GetPost1());
        out->AddTail(t);
        // Taken from the time really set, which Floor0 may have changed; on0 stays as it was.
        info.on = time - start;
        WriteInfo(t, info);
        ++placed;
    }
    return placed ? 0 : 1;
}

// Keeps each note's distance from the phrase end, now measured from start + length. With start
// 1000, length 960 and an end offset of 0, a note at 1060 gets gate 900.
int CArticWrkUtilArpg::NoteOffShiftAOfArpg(EvntList* placed, std::int64_t start, std::int64_t length)
{
    if (length <= 0) return 1;
    if (!placed) return 0;
    const std::int64_t end = start + length;
    for (CArticWrkEvnt* n : *placed) {
        ArpgInfo info;
        if (!ReadInfo(n, &info)) continue;
        const std::int64_t gate = Floor0(info.end + end - n->GetTime());
        n->SetGateTime(gate);
        info.end = n->GetTime() + gate - end;
        WriteInfo(n, info);
    }
    return 0;
}

// Without a readable note this gives the smallest integer, so the caller's test against half the
// length fails and no squeeze follows. GetEvntNoteOffMinInterval does the same with the largest.
std::int64_t CArticWrkUtilArpg::GetEvntNoteOnMaxInterval(EvntList* placed)
{
    std::int64_t best = std::numeric_limits<std::int64_t>::min();
    if (placed)
        for (CArticWrkEvnt* n : *placed) {
            ArpgInfo info;
            if (ReadInfo(n, &info)) best = std::max(best, info.on0);
        }
    return best;
}

std::int64_t CArticWrkUtilArpg::GetEvntNoteOffMinInterval(EvntList* placed)
{
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    if (placed)
        for (CArticWrkEvnt* n : *placed) {
            ArpgInfo info;
            if (ReadInfo(n, &info)) best = std::min(best, info.end0);
        }
    return best;
}

// Scales the onsets so that the latest falls on start + half. With half 60 and largest 120, the
// offsets 0, 60 and 120 become 0, 30 and 60.
int CArticWrkUtilArpg::NoteOnShiftCOfArpg(EvntList* placed, std::int64_t largest, std::int64_t half, std::int64_t start)
{
    if (!placed || largest == 0) return 1;
    const double factor = static_cast<double>(half) / static_cast<double>(largest);
    for (CArticWrkEvnt* n : *placed) {
        ArpgInfo info;
        if (!ReadInfo(n, &info)) continue;
        // Read before SetTime, because the note's end must stay where it is while its onset moves.
        const std::int64_t oldEnd = n->GetTime() + n->GetGateTime();
        const std::int64_t t = Floor0(start + RoundAway(static_cast<double>(info.on0) * factor));
        n->SetTime(t, 0);
        n->SetGateTime(Floor0(oldEnd - t));
        info.on = t - start;
        WriteInfo(n, info);
    }
    return 0;
}

// Scales the end offsets so that the earliest end falls half the length before start + length.
// Both arguments are negative, so the factor is positive: -480 over -600 is 0.8, and an offset of
// -300 becomes -240.
int CArticWrkUtilArpg::NoteOffShiftDOfArpg(EvntList* placed, std::int64_t smallest, std::int64_t negHalf,
                                           std::int64_t start, std::int64_t length)
{
    if (!placed || smallest == 0) return 1;
    const double factor = static_cast<double>(negHalf) / static_cast<double>(smallest);
    for (CArticWrkEvnt* n : *placed) {
        ArpgInfo info;
        if (!ReadInfo(n, &info)) continue;
        const std::int64_t noteEnd = start + length + RoundAway(static_cast<double>(info.end0) * factor);
        n->SetGateTime(Floor0(noteEnd - n->GetTime()));
        info.end = noteEnd - (start + length);
        WriteInfo(n, info);
    }
    return 0;
}

// Head and tail are the outer notes in key order. If the tail starts before the head has ended,
// the notes are taken to sound together, and the tail's end becomes the end for all.
int CArticWrkUtilArpg::NoteOffCheckOfArpg(EvntList* placed, std::int64_t* commonEnd)
{
    if (!placed || placed->IsEmpty()) return 0;
    CArticWrkEvnt* first = placed->GetHead();
    CArticWrkEvnt* last = placed->GetTail();
    if (!IsNote(first) || !IsNote(last) || last->GetTime() >= first->GetTime() + first->GetGateTime()) return 0;
    if (commonEnd) *commonEnd = last->GetTime() + last->GetGateTime();
    return 1;
}

int CArticWrkUtilArpg::NoteOffResetOfArpg(EvntList* placed, std::int64_t commonEnd)
{
    if (placed)
        for (CArticWrkEvnt* n : *placed)
            if (n) n->SetGateTime(Floor0(commonEnd - n->GetTime()));
    return 1;
}

// Shifts all velocities by one offset, so that the first note gets the wanted velocity and the
// others keep their distance: 80 and 70 with 90 wanted become 90 and 80. The first failure ends
// the loop without undoing earlier notes, and a list without notes gives 1.
int CArticWrkUtilArpg::StoreEvntOfArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* placed, std::uint8_t velocity)
{
    if (!placed) return 1;
    int result = 1;
    bool first = true;
    std::int64_t offset = 0;
    for (CArticWrkEvnt* n : *placed) {
        if (!IsNote(n)) continue;
        if (first) offset = velocity - n->GetPost2();
        first = false;
        _WRK_EVNT rec;
        n->Get(rec);
        result = CreateNote(wrk, blk, rec, n->GetPost1(), Clamp7(n->GetPost2() + offset), n->GetTime(),
                            n->GetGateTime());
        if (result) return result;
    }
    return result;
}

int CArticWrkUtilArpg::InsertNoteArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, EvntList* tmpl,
                                      std::int64_t start, std::int64_t length, std::int64_t /*t3*/, std::int64_t /*t4*/)
{
    if (!wrk || !blk || !chord || !tmpl) return 1;
    // The steps below rewrite the time, key, gate and information block of the notes they get, so
    // they work on this list instead of tmpl.
    LooseList copy;
    CArticWrkUtil::CopyEvntListByTempo(wrk, start, tmpl, &copy.list);
    if (copy.list.IsEmpty()) return 0;
    EvntList notes;
    std::int64_t s = 0;
    std::int64_t e = 0;
    CArticWrkUtil::CopyEvntList(&copy.list, &notes, 0x90, 0, 0, kAllTime, &s, &e, 0);
    CArticWrkUtil::SortByKey(&notes, 1);
    CArticWrkEvnt* earliest = nullptr;
    CArticWrkUtil::GetEvnt(&notes, 0, &earliest);
    if (!earliest) return 0;
    const int down = CheckNoteArpg(&notes, earliest);
    if (down) CArticWrkUtil::SortByKey(&notes, 0);
    AddWrkArpgInfo(&notes, s, e);
    EvntList chordNotes;
    CArticWrkUtil::CopyEvntList(chord, &chordNotes, 0x90, 0, 0, kAllTime, 0);
    CArticWrkUtil::SortByKey(&chordNotes, down ? 0 : 1);
    if (notes.IsEmpty() || chordNotes.IsEmpty()) return 0;
    // Declared before placed, which points to its notes, so it is destroyed after it.
    LooseList wide;
    EvntList* use = &notes;
    if (notes.GetCount() < chordNotes.GetCount()) {
        if (CorrectNoteArpg(&notes, s, e, &wide.list, chordNotes.GetCount(), down)) return 0;
        use = &wide.list;
    }
    EvntList placed;
    if (NoteOnShiftAOfArpg(&chordNotes, use, &placed, start)) return 0;
    // A length of 0 or less ends here with result 0 and nothing stored.
    if (NoteOffShiftAOfArpg(&placed, start, length)) return 0;
    const std::int64_t half = length / 2;
    const std::int64_t largest = GetEvntNoteOnMaxInterval(&placed);
    if (largest > half) NoteOnShiftCOfArpg(&placed, largest, half, start);
    const std::int64_t negHalf = length / -2;
    const std::int64_t smallest = GetEvntNoteOffMinInterval(&placed);
    if (smallest < negHalf) NoteOffShiftDOfArpg(&placed, smallest, negHalf, start, length);
    std::int64_t common = 0;
    if (NoteOffCheckOfArpg(&placed, &common)) NoteOffResetOfArpg(&placed, common);
    CArticWrkEvnt* first = nullptr;
    CArticWrkUtil::GetEvnt(chord, 0, &first);
    return StoreEvntOfArpg(wrk, blk, &placed, first ? first->GetPost2() : 0);
}
