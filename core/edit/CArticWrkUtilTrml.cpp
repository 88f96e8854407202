/*
 * Turns a template phrase into the notes of a tremolo, on one key or alternating between two
 * chords. Before a note is created, Collect copies the template's steps into a Collection,
 * repeating from the second step until the count is reached, so a template the pair rule refuses
 * leaves the block untouched. The collection's end time gives the stretch that fits times and
 * gates to the wanted length. Velocities keep the template's contour, moved to the asked level of
 * the first step. Notes created before a later failure stay in the block.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkPattern.h"

#include "work/CArticUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using EvntList = CArticWrkUtil::EvntList;
using namespace qv::pattern;

// A template note's record with its time moved by the repetition offset; no data bytes.
_WRK_EVNT RecordAt(const CArticWrkEvnt* e, std::int64_t offset)
{
    _WRK_EVNT rec;
    e->Get(rec);
    rec.Time = e->GetTime() + offset;
    rec.MetaType = 0;
    rec.Length = 0;
    rec.Data = nullptr;
    return rec;
}

// One collected step: a single note, or a pair (lead 60, tail 67) of the two-chord form.
struct TrmlStep {
    _WRK_EVNT lead;
    _WRK_EVNT tail;
};

// Steps hold times already moved by the repetition offset. first is the lead time of step one; end
// is where the figure would go on after the last step, or 0 when the template gives no such time.
struct Collection {
    std::vector<TrmlStep> steps;
    std::int64_t first = 0;
    std::int64_t end = 0;

    // Factor from template ticks to the wanted length: steps from 0 to an end of 480 fitted to 960
    // give 2.0. An end equal to first would divide by zero, and an end of 0 after a later first
    // means none was found, so both keep the template's timing.
    double Stretch(std::int64_t length) const
    {
        if (end == first || (end == 0 && first != 0)) return 1.0;
        return static_cast<double>(length) / static_cast<double>(end - first);
    }
};

enum class Read { Step, Marker, Skip, Fail };

// Reads the template event at pos (advancing it): a step (lead/tail set), an "EOD" marker,
// something passed over, or a template the pair rule refuses.
Read ReadEvent(const EvntList& tmpl, qv::Position& pos, bool pairs, CArticWrkEvnt** lead, CArticWrkEvnt** tail)
{
    CArticWrkEvnt* e = tmpl.GetNext(pos);
    if (IsEod(e)) return Read::Marker;
    if (!IsNote(e)) return Read::Skip;
    if (!pairs) {
        *lead = *tail = e;
        return Read::Step;
    }
    // A 67 met here has no 60 directly before it, for instance because a controller in between
    // made the 60 be passed over.
    if (e->GetPost1() != 60) return Read::Fail;
    if (!pos) return Read::Skip;  // a 60 closing the template has no pair
    CArticWrkEvnt* next = tmpl.GetAt(pos);
    if (IsEod(next)) return Read::Skip;  // the marker is read next
    if (!IsNote(next)) {
        tmpl.GetNext(pos);
        return Read::Skip;
    }
    if (next->GetPost1() != 67) return Read::Fail;
    tmpl.GetNext(pos);
    *lead = e;
    *tail = next;
    return Read::Step;
}

// Collects count steps, repeating from the second step on; 1 when the pair rule refuses the
// template. A pass over the loop that adds no time ends the collection with end time 0.
int Collect(const EvntList& tmpl, unsigned count, bool pairs, Collection& out)
{
    std::int64_t offset = 0;
    std::int64_t loopStart = 0;
    qv::Position loopPos = nullptr;
    const CArticWrkEvnt* last = nullptr;
    qv::Position pos = tmpl.GetHeadPosition();
    std::int64_t passOffset = 0;
    for (;;) {
        while (pos) {
            // ReadEvent moves pos on, so the event's own position is kept for fetching the marker
            // and for setting the loop start.
            const qv::Position at = pos;
            CArticWrkEvnt* lead = nullptr;
            CArticWrkEvnt* tail = nullptr;
            const Read r = ReadEvent(tmpl, pos, pairs, &lead, &tail);
            if (r == Read::Fail) return 1;
            if (r == Read::Skip) continue;
            if (r == Read::Marker) {
                CArticWrkEvnt* marker = tmpl.GetAt(at);
                // A marker ends the collection once the count is reached or while there is no
                // second step to repeat from. Otherwise its distance from the loop start is one
                // repetition: 360 - 120 = 240 for notes at 0, 120, 240 and a marker at 360.
                if (out.steps.size() >= count || !loopPos) {
                    out.end = marker->GetTime() + offset;
                    return 0;
                }
                offset += std::max<std::int64_t>(marker->GetTime() - loopStart, 0);
                // The marker has supplied the pass length, so the last note's end must not be
                // added to it below.
                last = nullptr;
                continue;
            }
            // One step beyond the count is read just for its time.
            if (out.steps.size() >= count) {
                out.end = lead->GetTime() + offset;
                return 0;
            }
            out.steps.push_back({RecordAt(lead, offset), RecordAt(tail, offset)});
            if (out.steps.size() == 1) out.first = out.steps.back().lead.Time;
            if (out.steps.size() == 2) {
                loopStart = out.steps.back().lead.Time;
                loopPos = at;
            }
            last = tail;
        }
        if (!loopPos) {
            out.end = 0;
            return 0;
        }
        // Without a marker the figure lasts until its last note ends: 240 + 100 - 120 = 220 moves
        // the second note's repeat from 120 to 340.
        if (last) offset += std::max<std::int64_t>(last->GetTime() + last->GetGateTime() - loopStart, 0);
        // With an unchanged offset the remaining steps would pile up on the same times.
        if (offset == passOffset) {
            out.end = 0;
            return 0;
        }
        passOffset = offset;
        last = nullptr;
        pos = loopPos;
    }
}

} // namespace

int CArticWrkUtilTrml::GetNoteLH(EvntList* list, std::uint8_t* lowest, std::uint8_t* highest)
{
    if (!list || list->IsEmpty()) return 1;
    // Both start outside the key range, so hi still at -1 means that no note was seen; the outputs
    // are then left unset.
    int lo = 256;
    int hi = -1;
    for (CArticWrkEvnt* e : *list) {
        if (!IsNote(e)) continue;
        lo = std::min<int>(lo, e->GetPost1());
        hi = std::max<int>(hi, e->GetPost1());
    }
    if (hi < 0) return 1;
    if (lowest) *lowest = static_cast<std::uint8_t>(lo);
    if (highest) *highest = static_cast<std::uint8_t>(hi);
    return 0;
}

int CArticWrkUtilTrml::InsertNoteTrml(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                                      std::uint8_t velocity, std::uint8_t count, std::uint8_t timeRange,
                                      std::uint8_t veloRange, std::int64_t start, std::int64_t length)
{
    if (!wrk || !blk || !tmpl || count == 0) return 1;
    Collection c;
    // The result can be ignored, because only the pair rule makes Collect return 1. A template
    // without notes yields no steps, so nothing is created and 0 comes back.
    Collect(*tmpl, count, false, c);
    const double stretch = c.Stretch(length);
    std::int64_t veloOffset = 0;
    int result = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const _WRK_EVNT& rec = c.steps[i].lead;
        // An asked velocity of 100 on a first note of 80 gives +20, so a following 90 is played at
        // 110.
        if (i == 0) veloOffset = static_cast<std::int16_t>(velocity - rec.Post2);
        const std::int64_t rel = R(static_cast<double>(rec.Time - c.first) * stretch);
        const std::int64_t gate = R(static_cast<double>(rec.Gate) * stretch);
        std::int64_t timeJitter = 0;
        std::int64_t veloJitter = 0;
        // Both draws are made even for a range of 0, so the random sequence does not depend on the
        // ranges.
        if (i > 0) {
            timeJitter = R(CArticUtil::Rand1() * timeRange);
            veloJitter = R(CArticUtil::Rand1() * veloRange);
        }
        result = CreateNote(wrk, blk, rec, key, Clamp7(rec.Post2 + veloOffset + veloJitter),
                            Floor0(start + timeJitter + rel), Floor0(gate));
        if (result) return result;
    }
    return result;
}

int CArticWrkUtilTrml::ExpandNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, const _WRK_EVNT& rec,
                                       std::int64_t start, std::int64_t firstTime, std::uint8_t timeRange,
                                       std::uint8_t veloRange, std::int8_t lowShift, std::int8_t innerShift,
                                       double stretch, std::int16_t veloOffset, std::uint8_t lowest,
                                       std::uint8_t highest, int& first)
{
    if (!wrk || !blk || !chord || chord->IsEmpty()) return 1;
    const std::int64_t rel = R(static_cast<double>(rec.Time - firstTime) * stretch);
    const std::int64_t gate = Floor0(R(static_cast<double>(rec.Gate) * stretch));
    int result = 0;
    for (CArticWrkEvnt* n : *chord) {
        if (!IsNote(n)) return 1;
        std::int64_t timeJitter = 0;
        std::int64_t veloJitter = 0;
        if (first) {
            first = 0;
        } else {
            timeJitter = R(CArticUtil::Rand1() * timeRange);
            veloJitter = R(CArticUtil::Rand1() * veloRange);
        }
        const std::uint8_t key = n->GetPost1();
        std::int64_t v = rec.Post2 + veloOffset + veloJitter;
        // The lowest key is tested first, so a chord of a single key gets lowShift; the highest
        // key of a larger chord keeps the plain velocity.
        if (key == lowest) v += lowShift;
        else if (key != highest) v += innerShift;
        result = CreateNote(wrk, blk, rec, key, Clamp7(v), Floor0(start + timeJitter + rel), gate);
        if (result) return result;
    }
    return result;
}

int CArticWrkUtilTrml::InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chordA, EvntList* chordB,
                                       EvntList* tmpl, std::uint8_t count, std::uint8_t timeRange,
                                       std::uint8_t veloRange, std::int8_t lowShift, std::int8_t innerShift,
                                       std::int64_t start, std::int64_t length)
{
    if (!wrk || !blk || !tmpl || count == 0) return 1;
    std::uint8_t lowA = 0, highA = 0, lowB = 0, highB = 0;
    if (const int r = GetNoteLH(chordA, &lowA, &highA)) return r;
    if (const int r = GetNoteLH(chordB, &lowB, &highB)) return r;
    // The level comes from the first event of chordA alone, and chordB follows the template's
    // contour from there. GetNoteLH has already refused a null or empty chordA.
    const std::uint8_t reference = chordA->GetHead() ? chordA->GetHead()->GetPost2() : 0;
    Collection c;
    if (Collect(*tmpl, count, true, c) != 0 || c.steps.empty()) return 1;
    const double stretch = c.Stretch(length);
    const auto veloOffset = static_cast<std::int16_t>(reference - c.steps.front().lead.Post2);
    int first = 1;
    int result = 0;
    for (const TrmlStep& s : c.steps) {
        result = ExpandNoteTrml2(wrk, blk, chordA, s.lead, start, c.first, timeRange, veloRange, lowShift,
                                 innerShift, stretch, veloOffset, lowA, highA, first);
        if (result) return result;
        result = ExpandNoteTrml2(wrk, blk, chordB, s.tail, start, c.first, timeRange, veloRange, lowShift,
                                 innerShift, stretch, veloOffset, lowB, highB, first);
        if (result) return result;
    }
    return result;
}
