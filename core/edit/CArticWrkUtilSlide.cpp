// Pitch slides: the pitch-bend pipeline with its samples quantised into semitone steps.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

using namespace qv::edit::crv;

namespace {

// Cuts towards zero, so callers add 0.5 or -0.5 to round; with +0.5 a negative product such as
// -1365.33 gives -1364.
long long Trunc(double x) { return static_cast<long long>(std::trunc(x)); }

int Level(CArticWrkEvnt* e) { return PitchForm(0xE0).Level(e); }

void Put(CArticWrkEvnt* e, long long v)
{
    // The clamp matters at the upper end, where a computed threshold of 8192 is one more than a
    // bend can hold and becomes 8191.
    PitchForm(0xE0).SetLevel(e, static_cast<int>(std::clamp<long long>(v, -8192, 8191)));
}

// keep(e) for every event of list in order; the ones it refuses are taken out and deleted.
template <class Keep>
void Filter(EvntList* list, Keep keep)
{
    // pos has moved on before the current entry is removed, so the removal doesn't disturb the
    // walk. Refused events are deleted, so the list must own them and nothing else may still point
    // to them. keep runs once per event in list order, which the callers' counters and flags rely
    // on.
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        const qv::Position here = pos;
        CArticWrkEvnt* e = list->GetNext(pos);
        if (keep(e)) continue;
        list->RemoveAt(here);
        delete e;
    }
}

// The level a pitch-bend event takes for v.
int Clamped(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, -8192, 8191));
}

// What the semitone steps of a slide do with one level of its run.
enum class Step : char { kDrop, kKeep, kSet };

// The semitone steps of a slide of steps steps from start to end over a run of levels: the
// first level past each step's threshold takes the threshold (kSet, levels[i] changed), the
// other levels go (kDrop); the last level stays as it is (kKeep). No threshold lies beyond end:
// levels that reach end take end once. False, with nothing decided, without steps or when
// start is end.
bool SlideSteps(std::vector<int>& levels, std::vector<Step>& out, short start, short end, std::int16_t steps)
{
    if (steps < 1 || start == end) return false;
    const double e = (static_cast<double>(end) - start) / steps;
    const bool rising = e > 0;
    long long h = start;
    // Moves the base h from start to a rounded multiple of the step size: start 1000 with steps of
    // 2048 gives h = 2048, and start -1000 gives -2048. Just a rising slide can meet either test;
    // a falling one, a start of 0, or a start beyond 11 steps leaves h at start.
    for (int k = 1; k <= 11; ++k) {
        if (start >= 1 && Trunc(k * e + 0.5) >= start) {
            h = Trunc(k * e + 0.5);
            break;
        }
        if (start < 0 && Trunc(-0.5 - k * e) <= start) {
            h = Trunc(-0.5 - k * e);
            break;
        }
    }
    const auto threshold = [&](long long j) {
        const long long t = h + Trunc(j * e + (rising ? 0.5 : -0.5));
        return rising ? std::min<long long>(t, end) : std::max<long long>(t, end);
    };
    long long j = 1;
    long long t = threshold(j);
    // The number of the last threshold handed out; 0 means none, since j starts at 1.
    long long emitted = 0;
    out.assign(levels.size(), Step::kDrop);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Tested before the thresholds, so the run keeps its final level even when that level is
        // the only one.
        if (i + 1 == levels.size()) {
            out[i] = Step::kKeep;
            break;
        }
        // A steep curve may pass several thresholds between two levels, so the loop skips to the
        // first one still ahead. The test against end stops it: threshold stays at end from there
        // on, and a level at or past end would otherwise loop forever.
        const long long v = levels[i];
        while ((rising ? t <= v : t >= v) && t != end) t = threshold(++j);
        if (emitted == j) continue;
        levels[i] = Clamped(t);
        out[i] = Step::kSet;
        emitted = j;
    }
    return true;
}

// The double-step grid of a slide of semitone size s: the first threshold (and the top) is
// rounded towards the slide's direction, every later one by adding 0.5.
struct Grid {
    // The signed size of a semitone; its sign gives the slide's direction. Each threshold is
    // computed afresh from its index, so rounding doesn't add up: with 682.67, indices 1 and 2
    // give 683 and 1365. It must not be 0, because StartIndex divides by it.
    double s;
    bool rising() const { return s > 0; }
    long long First(long long k) const { return Trunc(s * static_cast<double>(k) + (rising() ? 0.5 : -0.5)); }
    long long Later(long long k) const { return Trunc(s * static_cast<double>(k) + 0.5); }
    // Truncation already gives the next semitone in the slide's direction when start lies on the
    // side of zero the slide comes from. On the other side it gives the one behind, hence the
    // extra 1: start 1000 with size 682.67 gives 1 + 1 = 2, which is level 1365.
    long long StartIndex(short start) const
    {
        return Trunc(start / s) + ((rising() ? start >= 1 : start < 0) ? 1 : 0);
    }
    // v has reached threshold d in the slide's direction.
    bool Reached(long long v, long long d) const { return rising() ? v >= d : v <= d; }
};

// The add step of a slide: existing list from *from*, samples over [t1, t2] (run one semitone
// past end with extend), aligned, quantised, merged with extend as keep-end flag.
int SlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t extend, bool lead, std::int64_t from, std::int64_t t1,
             std::int64_t t2, std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
             std::uint16_t step)
{
    const Form form = PitchForm(status);
    if (!wrk || !blk || !blk->GetEvntList() || !StatusFits(form) || t1 >= t2) return 1;
    // t3 can stretch the handled range of the existing curve past the slide's end, but the samples
    // still stop at t2.
    const std::int64_t last = std::max(t2, t3);
    EvntList orig;
    CurveList samples;
    if (OrigList(wrk, blk, form, orig, from, last)) return 1;
    const double s = CArticWrkUtil::GetSemitoneStep(blk, t1, start, end);
    // Just the value 1 runs the curve a semitone further, whereas any non-zero extend sets the
    // keep-end flag in Merge. With a size of 682.67 and end 1365 the target is 1365 + 683 = 2048.
    const int target = extend == 1 ? end + static_cast<int>(std::round(s)) : end;
    if (Samples(wrk, blk, form, samples.list, t1, t2, start, target, curve, step)) return 1;
    // Alignment comes before the quantising, so the semitone steps are taken from the adjusted
    // levels.
    if (Align(wrk, blk, form, orig, samples.list, start)) return 1;
    // A size of 0.0 (equal ends or no bend range) skips the quantising, and the aligned samples
    // are merged as they are.
    if (s != 0.0) {
        // A slide from a non-zero start without a lead-in keeps its first level and lands on end
        // itself; the others go to whole semitones only.
        const int r = !lead && start != 0 ? CArticWrkUtil::ModPitchSlideEvntList2(&samples.list, start, end, s, t1)
                                          : CArticWrkUtil::ModPitchSlideEvntList(&samples.list, start, end, s, t1);
        if (r) return r;
    }
    return Merge(blk, form, orig, samples.list, extend != 0, last);
}

int SlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t extend, bool lead, std::int64_t from,
                 std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status, short start, short end,
                 std::int8_t curve, std::uint16_t step)
{
    // The old curve is reset first, because SlideAdd collects the existing list from the block and
    // has to see the state after the reset. A failure here stops before any sample is made.
    if (const int r = ResetEnds(wrk, blk, PitchForm(status), from, std::max(t2, t3))) return r;
    return SlideAdd(wrk, blk, extend, lead, from, t1, t2, t3, status, start, end, curve, step);
}

// The slide entry points: the bound on points first, then start converted at t1 and end at t2.
int SlideEntry(const char* function, CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
               std::uint8_t unit, bool lead, std::int64_t from, std::int64_t t1, std::int64_t t2, std::int64_t t3,
               std::uint8_t status, short start, short end, std::int8_t curve, std::uint16_t step)
{
    // The preset 1 covers both a refused number of points and a kind other than 0 (replace) or 1
    // (add), so each of them is reported.
    int r = 1;
    if (!CArticWrkUtil::CheckStepCount(t1, t2, step)) {
        const short s = CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t1, start);
        const short e = CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t2, end);
        if (kind == 0) r = SlideReplace(wrk, blk, extend, lead, from, t1, t2, t3, status, s, e, curve, step);
        else if (kind == 1) r = SlideAdd(wrk, blk, extend, lead, from, t1, t2, t3, status, s, e, curve, step);
    }
    if (r) CArticWrkUtil::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilPitchCrvMsg, function, {});
    return r;
}

} // namespace

// The bend range in force at t divides 8192: a range of 12 gives 682.67 and a range of 2 gives
// 4096, negative for a falling slide. 0.0 tells callers that there is no semitone grid to use.
double CArticWrkUtilSlide::GetSemitoneStep(CArticWrkBlk* blk, std::int64_t t, double start, double end)
{
    if (!blk || start == end) return 0.0;
    const std::int32_t range = CArticWrkUtil::GetPbRange(blk, t);
    if (range == 0) return 0.0;
    const double s = 8192.0 / range;
    return start < end ? std::abs(s) : -std::abs(s);
}

int CArticWrkUtilSlide::CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                      std::uint8_t unit, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                      std::uint8_t status, short start, short end, std::int8_t curve,
                                      std::uint16_t step)
{
    // Without a lead-in the existing curve is taken from t1, where the samples begin.
    return SlideEntry("CArticWrkUtil::CrePitchSlide", wrk, blk, kind, extend, unit, false, t1, t1, t2, t3, status,
                      start, end, curve, step);
}

int CArticWrkUtilSlide::CrePitchSlideI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t extend,
                                       std::uint8_t unit, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                                       std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                                       std::uint16_t step)
{
    // The existing curve is taken from t0 while the samples begin at t1. The lead flag selects the
    // whole-semitone quantising even for a non-zero start.
    return SlideEntry("CArticWrkUtil::CrePitchSlideI", wrk, blk, kind, extend, unit, true, t0, t1, t2, t3, status,
                      start, end, curve, step);
}

int CArticWrkUtilSlide::ConvToWrkForSlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t extend,
                                             std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                             short start, short end, std::int8_t curve, std::uint16_t step)
{
    // Unlike the Cre entry points, the ConvToWrk forms take start and end as finished bend levels,
    // and they neither test the number of points nor report a failure.
    return SlideAdd(wrk, blk, extend, false, t1, t1, t2, t3, status, start, end, curve, step);
}

int CArticWrkUtilSlide::ConvToWrkForSlideAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t extend,
                                              std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                              std::uint8_t status, short start, short end, std::int8_t curve,
                                              std::uint16_t step)
{
    return SlideAdd(wrk, blk, extend, true, t0, t1, t2, t3, status, start, end, curve, step);
}

int CArticWrkUtilSlide::ConvToWrkForSlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t extend,
                                                 std::int64_t t1, std::int64_t t2, std::int64_t t3, std::uint8_t status,
                                                 short start, short end, std::int8_t curve, std::uint16_t step)
{
    // As the add form, but the range from t1 to the later of t2 and t3 is reset first.
    return SlideReplace(wrk, blk, extend, false, t1, t1, t2, t3, status, start, end, curve, step);
}

int CArticWrkUtilSlide::ConvToWrkForSlideReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t extend,
                                                  std::int64_t t0, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                                  std::uint8_t status, short start, short end, std::int8_t curve,
                                                  std::uint16_t step)
{
    return SlideReplace(wrk, blk, extend, true, t0, t1, t2, t3, status, start, end, curve, step);
}

int CArticWrkUtilSlide::ConvToWrkForSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                          short start, short end, std::int16_t steps, std::int8_t curve,
                                          std::uint16_t step)
{
    if (CArticWrkUtil::CheckStepCount(t1, t2, step)) {
        DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilPitchCrvMsg,
                       "CArticWrkUtil::ConvToWrkForSlide", {});
        return 1;
    }
    const Form form = PitchForm(0xE0);
    if (!wrk || !blk || !blk->GetEvntList() || t1 >= t2) return 1;
    EvntList orig;
    if (OrigList(wrk, blk, form, orig, t1, t2)) return 1;
    // The curve is worked out in values (samples, alignment, steps): most samples fall between
    // two steps and go, so only the points that stay become events.
    std::vector<Point> points;
    ForEachSample(form, t1, t2, start, end, curve, step, [&](std::int64_t t, int v) {
        points.push_back({t, Clamped(v)});
        return true;
    });
    PointCurve pointCurve{form, points};
    AlignCurve(orig, pointCurve, start);
    std::vector<int> levels;
    levels.reserve(points.size());
    // points, levels and kept share one index: time comes from points, the final level from levels
    // and the decision from kept.
    for (const Point& p : points) levels.push_back(p.level);
    std::vector<Step> kept;
    const bool stepped = SlideSteps(levels, kept, start, end, steps);
    CurveList samples;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // stepped is tested first because kept is empty when SlideSteps declines; in that case
        // every point becomes an event.
        if (stepped && kept[i] == Step::kDrop) continue;
        CArticWrkEvnt* e = NewEvnt(wrk, blk, form, points[i].t, levels[i]);
        // Leaving here comes before Merge, so a partly built curve is not merged into the block.
        if (!e) return 1;
        e->SetCreate(1);
        samples.list.AddTail(e);
    }
    return Merge(blk, form, orig, samples.list, false, t2);
}

int CArticWrkUtilSlide::CrePitchGtrSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                         short start, short end, short steps, std::int8_t curve, std::uint16_t step)
{
    int r = 1;
    // The bound is tested before the pitches are converted, and r stays 1 when it refuses.
    if (!CArticWrkUtil::CheckStepCount(t1, t2, step))
        r = ConvToWrkForSlide(wrk, blk, t1, t2, CArticWrkUtil::GetPitchAdd(wrk, blk, 0, t1, start),
                              CArticWrkUtil::GetPitchAdd(wrk, blk, 0, t2, end), steps, curve, step);
    if (r)
        DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchSlide",
                       {});
    return r;
}

// Whole-semitone form, where a kept event takes the next threshold ahead. With start 0, end 4096
// and step 2048, levels 0, 1000, 2048, 3000, 4096, 4096 leave 2048, 4096 and 4096. Events before
// t1 pass unchanged.
int CArticWrkUtilSlide::ModPitchSlideEvntList(EvntList* list, short start, short end, double step, std::int64_t t1)
{
    if (!list) return 1;
    if (step == 0.0) return 0;
    const Grid g{step};
    long long k = g.StartIndex(start);
    long long d = g.First(k);
    // The last whole semitone not beyond end: end 5000 with step 2048 gives index 2 and level
    // 4096.
    const long long top = g.First(Trunc(end / step));
    bool emitted = false;
    bool topSet = false;
    Filter(list, [&](CArticWrkEvnt* e) {
        if (e->GetTime() < t1) return true;
        const long long v = Level(e);
        // Tested before the thresholds, so samples running past end, as with extend, collapse into
        // one event at top instead of climbing to further semitones.
        if (g.Reached(v, top)) {
            if (topSet) return false;
            Put(e, top);
            topSet = true;
            return true;
        }
        // Passes every threshold the level has reached, and clearing emitted lets this event carry
        // the new one.
        while (g.Reached(v, d)) {
            d = g.Later(++k);
            emitted = false;
        }
        if (emitted) return false;
        Put(e, d);
        emitted = true;
        return true;
    });
    return 0;
}

// Here an event takes the threshold it has reached, not the next one. With start 1000, end 5000
// and step 2048, levels 1000, 1500, 2100, 3000, 4200, 5000 leave 1000, 2048, 4096 and 5000.
int CArticWrkUtilSlide::ModPitchSlideEvntList2(EvntList* list, short start, short end, double step, std::int64_t t1)
{
    if (!list) return 1;
    if (step == 0.0) return 0;
    const Grid g{step};
    long long k = g.StartIndex(start);
    long long d = g.First(k);
    bool belowSeen = false;
    bool endSet = false;
    Filter(list, [&](CArticWrkEvnt* e) {
        if (e->GetTime() < t1) return true;
        const long long v = Level(e);
        // end is used as it is, even between two semitones, and just the first event to reach it
        // stays.
        if (g.Reached(v, end)) {
            if (endSet) return false;
            Put(e, end);
            endSet = true;
            return true;
        }
        // One event moves the threshold on by one semitone, so after a jump over two of them the
        // following event takes the second.
        if (g.Reached(v, d)) {
            Put(e, d);
            d = g.Later(++k);
            return true;
        }
        // One event short of its threshold is kept for the whole run, normally the slide's first
        // level; later ones go.
        if (belowSeen) return false;
        belowSeen = true;
        return true;
    });
    return 0;
}

// The type of the fourth argument selects this overload: a count of steps instead of a semitone
// size. The time is not read, so the whole list takes part.
int CArticWrkUtilSlide::ModPitchSlideEvntList(EvntList* list, short start, short end, std::int16_t steps, std::int64_t)
{
    if (!list) return 1;
    std::vector<int> levels;
    levels.reserve(static_cast<std::size_t>(list->GetCount()));
    for (CArticWrkEvnt* e : *list) levels.push_back(Level(e));
    std::vector<Step> kept;
    // Without steps, or with equal ends, the list stays as it was and the call still succeeds.
    if (!SlideSteps(levels, kept, start, end, steps)) return 0;
    std::size_t i = 0;
    Filter(list, [&](CArticWrkEvnt* e) {
        // Counts along with Filter's single pass, which keeps each event matched to the decision
        // made for its level.
        const std::size_t at = i++;
        if (kept[at] == Step::kSet) Put(e, levels[at]);
        return kept[at] != Step::kDrop;
    });
    return 0;
}
