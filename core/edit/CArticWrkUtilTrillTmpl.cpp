/*
 * Builds ornaments by replaying a template phrase with its keys moved to the main note and its
 * neighbours. InsertNoteMord compares the template's length at the song's tempo with the note's
 * length and hands over to one of the other two methods. InsNoteTrill stretches the phrase and
 * creates notes while it reads, so an error midway leaves the earlier notes in the block.
 * InsertNoteTrill works in three passes, collecting, placing and creating, and its own refusals
 * come before the first note is made.
 */
#include "edit/CArticWrkUtil.h"
#include "edit/WrkPattern.h"

#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"

#include <cstdint>
#include <vector>

using namespace qv::pattern;

namespace {

using EvntList = CArticWrkUtil::EvntList;

// The song's tempo at t: the first block of the first track, the default without one.
std::uint32_t SongTempo(CArticWrk* wrk, std::int64_t t)
{
    // A null song, a song without tracks and a first track without blocks all end at the default
    // tempo.
    CArticWrkTrk* trk = wrk ? wrk->ByIndex(0) : nullptr;
    CArticWrkBlk* blk = trk ? trk->ByIndex(0) : nullptr;
    return blk ? CArticWrkUtil::GetCurrentTempo(blk, t) : CArticUtil::GetDefaultTempo();
}

// Factor from template ticks to song ticks. Tempo values are microseconds per quarter note, so a
// template at 1000000 in a song at 500000 gives 2.0, and a gate of 60 becomes 120. A song tempo of
// 0 can't be divided by and gives 1.0.
double TempoRatio(CArticWrk* wrk, EvntList* tmpl, std::int64_t tmplStart, std::int64_t start)
{
    const std::uint32_t song = SongTempo(wrk, start);
    return song ? static_cast<double>(CArticWrkUtil::GetCurrentTempo(tmpl, tmplStart)) / song : 1.0;
}

// The neighbour keys of the template's 59 / 60 / 62.
struct Neighbours {
    std::int32_t lower = 0;
    std::int32_t main = 0;
    std::int32_t upper = 0;

    // false for a key that stands for no neighbour.
    bool Map(std::uint8_t tmplKey, std::int32_t* out) const
    {
        switch (tmplKey) {
        case 59: *out = lower; return true;
        case 60: *out = main; return true;
        case 62: *out = upper; return true;
        default: return false;
        }
    }
};

// The third argument of GetDia1Note picks the side, 1 for the upper and 0 for the lower neighbour.
// The main key is taken as it is, without the alteration.
int GetNeighbours(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t start, std::uint8_t mainKey,
                  std::int8_t alteration, std::int8_t addUp, std::int8_t addDown, Neighbours* n)
{
    n->main = mainKey;
    if (const int r = CArticWrkUtil::GetDia1Note(wrk, blk, 1, start, mainKey, alteration, addUp, addDown, &n->upper))
        return r;
    return CArticWrkUtil::GetDia1Note(wrk, blk, 0, start, mainKey, alteration, addUp, addDown, &n->lower);
}

// A note of the trill's working list: the template note's record at its scaled time and gate.
struct Item {
    _WRK_EVNT rec;
    std::uint8_t tmplKey = 0;
    // Filled in by the placing pass, since collecting does not yet translate keys.
    std::int32_t key = 0;
};

} // namespace

int CArticWrkUtilTrillTmpl::InsNoteTrill(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                                         std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp,
                                         std::int8_t addDown, std::int64_t start, std::int64_t length,
                                         std::int64_t tmplStart, std::int64_t tmplLength, std::uint8_t which,
                                         CArticWrkEvnt** out)
{
    if (!wrk || !blk || !tmpl || tmplLength == 0) return 1;
    // The length of 0 refused above would be the divisor here.
    const double stretch = static_cast<double>(length) / static_cast<double>(tmplLength);
    Neighbours nb;
    if (const int r = GetNeighbours(wrk, blk, start, mainKey, alteration, addUp, addDown, &nb)) return r;
    std::int64_t veloOffset = 0;
    CArticWrkEvnt* first = nullptr;
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : *tmpl) {
        if (!IsNote(e)) continue;
        std::int32_t key = 0;
        if (!nb.Map(e->GetPost1(), &key)) return 1;
        // The first note gets exactly the wanted velocity and the others keep their distance from
        // it: template velocities 90, 100, 80 with 100 wanted give an offset of 10 and so 100,
        // 110, 90.
        if (!first) veloOffset = velocity - e->GetPost2();
        _WRK_EVNT rec;
        e->Get(rec);
        CArticWrkEvnt* made = nullptr;
        if (const int r = CreateNote(wrk, blk, rec, Clamp7(key), Clamp7(e->GetPost2() + veloOffset),
                                     Floor0(start + R(static_cast<double>(e->GetTime() - tmplStart) * stretch)),
                                     Floor0(R(static_cast<double>(e->GetGateTime()) * stretch)), 0, &made))
            return r;
        if (!first) first = made;
        last = made;
    }
    // A template without notes stores null here and still returns 0; a value of which other than 0
    // or 1 leaves *out alone.
    if (out && which == 1) *out = first;
    if (out && which == 0) *out = last;
    return 0;
}

int CArticWrkUtilTrillTmpl::InsertNoteTrill(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                                            std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp,
                                            std::int8_t addDown, std::int64_t start, std::int64_t length,
                                            std::int64_t tmplStart, std::int64_t /*tmplLength*/, int repeat,
                                            CArticWrkEvnt* prev, CArticWrkEvnt* next, CArticWrkEvnt** out)
{
    if (!wrk || !blk || !tmpl) return 1;
    Neighbours nb;
    if (const int r = GetNeighbours(wrk, blk, start, mainKey, alteration, addUp, addDown, &nb)) return r;
    const double ratio = TempoRatio(wrk, tmpl, tmplStart, start);

    // Collection at the song's tempo, repeated over the template while asked to, until a note
    // lies twice the length past the template's start.
    std::vector<Item> items;
    // Template ticks covered by the finished passes. It is added before the tempo ratio is
    // applied, so it must stay unscaled.
    std::int64_t offset = 0;
    const CArticWrkEvnt* lastNote = nullptr;
    int metSinceRestart = 0;
    qv::Position pos = tmpl->GetHeadPosition();
    for (bool collecting = true; collecting;) {
        if (!pos) {
            // The list ended without a marker, so the next pass starts where the last note stops.
            // A pass that met no note ends the collection, as further passes would find nothing
            // either and the loop would not stop.
            if (!repeat || !metSinceRestart || !lastNote) break;
            const std::int64_t add = lastNote->GetTime() + lastNote->GetGateTime() - tmplStart;
            if (add <= 0) break;  // a pass that adds no time
            offset += add;
            lastNote = nullptr;
            metSinceRestart = 0;
            pos = tmpl->GetHeadPosition();
            continue;
        }
        CArticWrkEvnt* e = tmpl->GetNext(pos);
        if (IsEod(e)) {
            // Without repeat the marker has no effect, and notes behind it are still read. With
            // repeat its time sets the length of the pass: a marker at 120 makes notes at 0 and 60
            // return at 120 and 180.
            if (!repeat) continue;
            const std::int64_t add = e->GetTime() - tmplStart;
            if (add <= 0 || !metSinceRestart) break;
            offset += add;
            lastNote = nullptr;
            metSinceRestart = 0;
            pos = tmpl->GetHeadPosition();
            continue;
        }
        if (!IsNote(e)) continue;
        Item it;
        e->Get(it.rec);
        it.tmplKey = e->GetPost1();
        it.rec.Gate = Floor0(R(static_cast<double>(e->GetGateTime()) * ratio));
        const std::int64_t scaled = R(static_cast<double>(e->GetTime() - tmplStart + offset) * ratio);
        it.rec.Time = Floor0(tmplStart + scaled);
        items.push_back(it);
        // Short templates over a long note could fill the memory, so the count is bounded while
        // collecting, before the block is touched.
        if (items.size() > kMaxStepEvnt) return 1;
        lastNote = e;
        ++metSinceRestart;
        // The surplus past the note's end is used below: dropping leading notes moves the rest
        // forward, and avoiding the next key can take notes from beyond the end.
        if (scaled > 2 * length) collecting = false;
    }

    // Placing and cutting at the end of the note.
    const std::int64_t end = start + length;
    std::vector<Item> kept;
    std::int64_t veloOffset = 0;
    std::int64_t firstTime = 0;
    double stretch = 1.0;
    for (Item& it : items) {
        if (!nb.Map(it.tmplKey, &it.key)) return 1;
        if (it.key > 127) it.key = 127;
        if (kept.empty()) {
            // Drops leading notes until one differs from the preceding key. Velocity and time
            // offsets are then taken from the first note kept, so that note lands on start with
            // the wanted velocity.
            if (prev && it.key == prev->GetPost1()) continue;
            veloOffset = velocity - it.rec.Post2;
            firstTime = it.rec.Time;
        }
        it.rec.Time = Floor0(it.rec.Time - firstTime + start);
        it.rec.Post2 = Clamp7(it.rec.Post2 + veloOffset);
        if (it.rec.Time >= end) {
            // The first candidate has just been moved to start, so a length of 0 ends here.
            if (kept.empty()) return 1;  // nothing before the cut
            // The trill would stop on the key that follows, so the note past the end is kept as
            // well and the cut moves on to a later one.
            if (next && kept.back().key == next->GetPost1()) {
                kept.push_back(it);
                continue;
            }
            // Scales so that the first note left out would fall exactly on the end. With a length
            // of 480 and that note at 540 the factor is 480 / 540, which turns gates of 60 into
            // 53. The test avoids a division by zero.
            if (it.rec.Time != start)
                stretch = static_cast<double>(length) / static_cast<double>(it.rec.Time - start);
            break;
        }
        kept.push_back(it);
    }
    // No notes in the template, or none with a key other than prev's: this counts as success, and
    // *out is not written.
    if (kept.empty()) return 0;

    // Stretching is measured from the first note, which therefore keeps its place.
    const std::int64_t placedStart = kept.front().rec.Time;
    for (const Item& it : kept) {
        CArticWrkEvnt* made = nullptr;
        if (const int r = CreateNote(wrk, blk, it.rec, Clamp7(it.key), it.rec.Post2,
                                     Floor0(placedStart + R(static_cast<double>(it.rec.Time - placedStart) * stretch)),
                                     Floor0(R(static_cast<double>(it.rec.Gate) * stretch)), 1, &made))
            return r;
        // Written after each note, so after a failure *out still names the last note that was
        // made.
        if (out) *out = made;
    }
    return 0;
}

int CArticWrkUtilTrillTmpl::InsertNoteMord(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t mainKey,
                                           std::uint8_t velocity, std::int8_t alteration, std::int8_t addUp,
                                           std::int8_t addDown, std::int64_t start, std::int64_t length,
                                           std::int64_t tmplStart, std::int64_t tmplLength)
{
    if (!wrk || !blk || !tmpl) return 1;
    const std::int64_t scaled = R(TempoRatio(wrk, tmpl, tmplStart, start) * static_cast<double>(tmplLength));
    CArticWrkEvnt* last = nullptr;
    // A template of 90 ticks in a note of 45 at equal tempo comes here and is halved by the
    // stretch; these notes don't carry the created mark.
    if (scaled > length)
        return InsNoteTrill(wrk, blk, tmpl, mainKey, velocity, alteration, addUp, addDown, start, length, tmplStart,
                            tmplLength, 0, &last);
    // One pass, with no neighbouring notes to avoid.
    if (const int r = InsertNoteTrill(wrk, blk, tmpl, mainKey, velocity, alteration, addUp, addDown, start, length,
                                      tmplStart, tmplLength, 0, nullptr, nullptr, &last))
        return r;
    // Closes the gap to the note's end: a last note at 60 with gate 30 in a note of 480 gets a
    // gate of 420. One that already reaches the end is not shortened.
    if (last && last->GetTime() + last->GetGateTime() < start + length)
        last->SetGateTime(Floor0(start + length - last->GetTime()));
    return 0;
}
