/*
 * Writes a pitch slide into a block as pitch bend events: an optional lead-in, then a sampled
 * curve from start to end. CrePitchSlide checks the step count, turns cents into bend units and,
 * for kind 0, has the range reset first; both kinds then meet in PitchSlideAdd. That gathers the
 * existing bends in one list and the new samples in another, set on a semitone grid if there is
 * one, and merges the two into the block. Results are 0 for success and nonzero for failure.
 */
#include "edit/CArticWrkCrvUtil.h"

#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"

#include <algorithm>
#include <cmath>
#include <limits>

short CArticWrkCrvUtil::CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range,
                                          std::int32_t start, std::int8_t curve)
{
    return CArticWrkUtil::CalcPitchCrvLevel(pos, len, range, start, curve);
}

double CArticWrkCrvUtil::ConvToPBFromCent(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents)
{
    if (!blk) return 0.0;
    const std::int32_t range = CArticWrkUtil::GetPbRange(blk, t);
    if (range == 0) return 0.0;
    // With a range of 2, 100 cents give 4096. With a range of 12, 1200 cents give about 8192,
    // which GetPitchAdd then clamps to 8191.
    return cents * 4096.0 / 100.0 * (2.0 / range);
}

double CArticWrkCrvUtil::GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short cents)
{
    return std::clamp(ConvToPBFromCent(wrk, blk, t, cents), -8192.0, 8191.0);
}

// ---- The two-point slide ----------------------------------------------------------------------

namespace {

using qv::edit::crv::PitchForm;

long long CrvRoundAway(double x) { return static_cast<long long>(std::round(x)); }

int CrvLevel(CArticWrkEvnt* e) { return PitchForm(0xE0).Level(e); }

// Takes the wide type so that the clamp comes before the narrowing to int.
void CrvPut(CArticWrkEvnt* e, long long v)
{
    PitchForm(0xE0).SetLevel(e, static_cast<int>(std::clamp<long long>(v, -8192, 8191)));
}

// The samples of the slide's curve in time order: add(t, level) for the lead-in at t1 (when
// before t2), every step ticks from t2 and a last one at t3; false when add refuses one, or
// for no step, t2 after t3 or too many steps (nothing added then).
template <class Add>
bool ForEachSlideSample(std::int64_t t1, std::int64_t t2, std::int64_t t3, double start, double end,
                        std::int8_t curve, std::uint16_t step, Add add)
{
    if (step == 0 || t2 > t3 || CArticWrkUtil::CheckStepCount(t2, t3, step)) return false;
    const auto s = static_cast<std::int32_t>(CrvRoundAway(start));
    const auto e = static_cast<std::int32_t>(CrvRoundAway(end));
    if (t1 < t2 && !add(t1, s)) return false;
    const std::int64_t len = t3 - t2;
    // Counts the whole steps in the ramp. For t2 = 0, t3 = 100 and step 30, n is 3: samples fall
    // at 0, 30, 60 and 90, and the return line adds the one at 100. With t3 = 90 the loop already
    // ends on t3 and nothing is added.
    const std::uint64_t n = (static_cast<std::uint64_t>(t3) - static_cast<std::uint64_t>(t2)) / step;
    std::int64_t t = t2;
    for (std::uint64_t k = 0; k <= n; ++k) {
        t = t2 + static_cast<std::int64_t>(k * step);
        // The third argument is the signed distance from start to end, negative for a falling
        // slide, not the block's bend range.
        if (!add(t, CArticWrkUtil::CalcPitchCrvLevel(t - t2, len, e - s, s, curve))) return false;
    }
    return t == t3 || add(t3, CArticWrkUtil::CalcPitchCrvLevel(len, len, e - s, s, curve));
}

// The semitone grid of a slide: each level from t2 on, in time order, takes the grid point
// nearest it: the start's own point while the curve is within half a semitone of it, the end
// once the curve is that near the end, never a point beyond the end. One level per point; Take
// is false for the others, which go.
class SlideGrid {
public:
    SlideGrid(double start, double end, double step) : m_start(start), m_step(step), m_last(CrvRoundAway(end)) {}

    bool Take(int level, long long* q)
    {
        // Adding 0.5 before truncating picks the nearest point, and the max holds a level on the
        // far side of start at point 0. With start 0, step 100 and end 250, level 49 gives point
        // 0, level 50 gives 100, and level 250 gives 300, which is cut to 250 below. The step must
        // not be 0 and must have the sign of the slide's direction.
        long long k = std::max<long long>(0, static_cast<long long>(std::trunc((level - m_start) / m_step + 0.5)));
        *q = CrvRoundAway(m_start + static_cast<double>(k) * m_step);
        if (m_step > 0 ? *q >= m_last : *q <= m_last) {
            *q = m_last;
            // Larger than any point's index, so once the end is taken every later level is
            // refused.
            k = kEnd;
        }
        // Points are only taken in rising order, so a curve that turns back adds nothing. Starting
        // m_emitted at -1 lets point 0 through once.
        if (k <= m_emitted) return false;
        m_emitted = k;
        return true;
    }

private:
    static constexpr long long kEnd = std::numeric_limits<long long>::max();
    double m_start;
    double m_step;
    long long m_last;
    long long m_emitted = -1;
};

} // namespace

int CArticWrkCrvUtil::CrePitchSlide(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                    std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4, short start,
                                    short end, std::int8_t curve, std::uint16_t step)
{
    // Stays 1 for a refused step count and for a kind other than 0 or 1, so both are reported
    // below.
    int r = 1;
    if (!CArticWrkUtil::CheckStepCount(t2, t3, step)) {
        // Each end is converted with the range in force at its own time, so equal cents can give
        // different levels at t2 and t3.
        const double s = GetPitchAdd(wrk, blk, t2, start);
        const double e = GetPitchAdd(wrk, blk, t3, end);
        if (kind == 0) r = PitchSlideReplace(wrk, blk, kind, keepEnd, t1, t2, t3, t4, s, e, curve, step);
        else if (kind == 1) r = PitchSlideAdd(wrk, blk, kind, keepEnd, t1, t2, t3, t4, s, e, curve, step);
    }
    if (r)
        CArticWrkUtil::DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilPitchCrvMsg,
                                      "CArticWrkCrvUtil::CrePitchSlide", {});
    return r;
}

int CArticWrkCrvUtil::PitchSlideReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                        std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4,
                                        double start, double end, std::int8_t curve, std::uint16_t step)
{
    // Must come first: PitchSlideAdd reads the block's bends again and has to find them as the
    // reset left them.
    if (const int r = qv::edit::crv::ResetEnds(wrk, blk, PitchForm(0xE0), t1, std::max(t3, t4))) return r;
    return PitchSlideAdd(wrk, blk, kind, keepEnd, t1, t2, t3, t4, start, end, curve, step);
}

int CArticWrkCrvUtil::PitchSlideAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t keepEnd,
                                    std::int64_t t1, std::int64_t t2, std::int64_t t3, std::int64_t t4, double start,
                                    double end, std::int8_t curve, std::uint16_t step)
{
    // A ramp of no length is refused here, although ForEachSlideSample would accept t2 equal to
    // t3.
    if (!wrk || !blk || !blk->GetEvntList() || t2 >= t3) return 1;
    EvntList orig;
    qv::edit::crv::CurveList samples;
    if (CrePitchOrigEvntList(wrk, blk, &orig, t1, t3, t4)) return 1;
    const double s = CArticWrkUtil::GetSemitoneStep(blk, t2, start, end);
    if (s == 0.0) {
        if (CrePitchCrvEvntList(wrk, blk, &samples.list, t1, t2, t3, t4, start, end, curve, step)) return 1;
    } else {
        // The curve put on the grid as it is sampled: the samples the grid drops are never made.
        SlideGrid grid(start, end, s);
        const bool made = ForEachSlideSample(t1, t2, t3, start, end, curve, step, [&](std::int64_t t, int v) {
            long long q = v;
            // The lead-in before t2 skips the grid, so it keeps its level and does not use up the
            // start's point. A dropped sample returns true, because false would stop the sampling
            // as a failure.
            if (t >= t2 && !grid.Take(std::clamp(v, -8192, 8191), &q)) return true;
            const int level = t >= t2 ? static_cast<int>(std::clamp<long long>(q, -8192, 8191)) : v;
            CArticWrkEvnt* ev = qv::edit::crv::NewEvnt(wrk, blk, PitchForm(0xE0), t, level);
            if (ev) samples.list.AddTail(ev);
            return ev != nullptr;
        });
        if (!made) return 1;
        // The curve can come near the end level before t3, and the grid then drops the later
        // samples. The stretch moves the last one kept out to t3.
        if (keepEnd == 0) MagTimeEvntList(&samples.list, start, end, t2, t3);
    }
    return AddPitchCrvEvnt(blk, &orig, &samples.list, keepEnd, std::max(t3, t4));
}

int CArticWrkCrvUtil::CrePitchOrigEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                           std::int64_t t2, std::int64_t t3)
{
    if (!wrk || !blk || !list) return 1;
    // PitchSlideAdd passes its t3 and t4 as t2 and t3 here, so the range runs to the later of ramp
    // end and hold end, the same end it gives to the merge.
    return qv::edit::crv::OrigList(wrk, blk, PitchForm(0xE0), *list, t1, std::max(t2, t3));
}

int CArticWrkCrvUtil::CrePitchCrvEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                          std::int64_t t2, std::int64_t t3, std::int64_t, double start, double end,
                                          std::int8_t curve, std::uint16_t step)
{
    if (!list) return 1;
    // If an event cannot be made midway, those already added stay in list for the caller to free.
    const bool made = ForEachSlideSample(t1, t2, t3, start, end, curve, step, [&](std::int64_t t, int v) {
        CArticWrkEvnt* ev = qv::edit::crv::NewEvnt(wrk, blk, PitchForm(0xE0), t, v);
        if (ev) list->AddTail(ev);
        return ev != nullptr;
    });
    return made ? 0 : 1;
}

int CArticWrkCrvUtil::ModPitchSlideEvntList(EvntList* list, double start, double end, double step, std::int64_t t2)
{
    if (!list) return 1;
    if (step == 0.0) return 0;
    // The grid remembers the last point taken, so the list must be in time order.
    SlideGrid grid(start, end, step);
    for (qv::Position pos = list->GetHeadPosition(); pos;) {
        const qv::Position here = pos;
        // Moves pos on before the node at here may be removed.
        CArticWrkEvnt* e = list->GetNext(pos);
        if (e->GetTime() < t2) continue;
        long long q = 0;
        if (!grid.Take(CrvLevel(e), &q)) {
            list->RemoveAt(here);
            // The event itself is destroyed, so nothing else may still point to it.
            delete e;
            continue;
        }
        CrvPut(e, q);
    }
    return 0;
}

int CArticWrkCrvUtil::MagTimeEvntList(EvntList* list, double, double end, std::int64_t t2, std::int64_t t3)
{
    if (!list) return 1;
    bool any = false;
    std::int64_t m = 0;
    std::int64_t x = 0;
    for (CArticWrkEvnt* e : *list) {
        const std::int64_t t = e->GetTime();
        if (t < t2 || t > t3) continue;
        m = any ? std::min(m, t) : t;
        x = any ? std::max(x, t) : t;
        any = true;
    }
    // Needs two different times: a lone event stays where it is, and the division below never
    // meets 0.
    if (any && !(m == t2 && x == t3) && x > m) {
        const double ratio = (static_cast<double>(t3) - static_cast<double>(t2)) / static_cast<double>(x - m);
        for (CArticWrkEvnt* e : *list) {
            const std::int64_t t = e->GetTime();
            if (t < t2 || t > t3) continue;
            // With t2 = 0, t3 = 100 and events from 0 to 80, the ratio is 1.25, so 40 moves to 50
            // and 80 to 100. Offsets count from t2, so the first event must lie on t2, as it does
            // for PitchSlideAdd, whose first ramp sample is always taken.
            e->SetTime(t2 + static_cast<std::int64_t>(std::trunc(static_cast<double>(t - t2) * ratio + 0.5)), 1);
        }
    }
    if (!list->IsEmpty()) CrvPut(list->GetTail(), CrvRoundAway(end));
    return 0;
}

int CArticWrkCrvUtil::AddPitchCrvEvnt(CArticWrkBlk* blk, EvntList* orig, EvntList* curve, std::uint8_t keepEnd,
                                      std::int64_t end)
{
    if (!blk || !orig || !curve) return 1;
    // Any nonzero keepEnd counts as true, matching PitchSlideAdd, which leaves out the stretch in
    // that case.
    return qv::edit::crv::Merge(blk, PitchForm(0xE0), *orig, *curve, keepEnd != 0, end);
}
