// The pitch-bend and controller curve pipelines: existing list, samples, trimming, alignment
// and merge, written once over the two value forms.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"

using namespace qv::edit::crv;

// Returns 1 for a refusal and 0 for a pass, the same sense as the error codes here, so a caller
// can store the result directly as its own status.
int CArticWrkUtilCrvPipe::CheckStepCount(std::int64_t t1, std::int64_t t2, std::uint16_t step)
{
    // Tested before the range, so a step of 0 is refused even for an empty span (5 to 5 gives 1),
    // and the division below cannot divide by zero.
    if (step == 0) return 1;
    // An empty or reversed range passes. A caller that cannot accept one has to test for it
    // separately, as ContCcTimeRelCrv does.
    if (t1 >= t2) return 0;
    // Both times are cast before subtracting because a signed difference could overflow when they
    // lie far apart. The added 1 counts the point at t1: 0 to 65535 in steps of 1 is 65536 points.
    const std::uint64_t points = (static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1)) / step + 1;
    return points > kMaxStepEvnt ? 1 : 0;
}

// Start and end go through GetPitchAdd, each at its own time, before Entry runs. With unit 1 a
// bend range change between t1 and t2 therefore affects the two ends differently; under a range of
// 2, 50 cents becomes 2048.
int CArticWrkUtilCrvPipe::CrePitchCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                      std::uint8_t trim, std::uint8_t unit, std::int64_t t1, std::int64_t t2,
                                      std::int64_t t3, std::uint8_t status, short start, short end, std::int8_t curve,
                                      std::uint16_t step)
{
    // t1 is passed twice because this form has no separate lead-in: the existing list and the
    // curve start together.
    return Entry(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrv", wrk, blk, PitchForm(status), kind, keepEnd,
                 trim, false, t1, t1, t2, t3, CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t1, start),
                 CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t2, end), curve, step);
}

// Takes the existing list from t0 while the curve itself runs from t1 to t2. The cents conversion
// still uses t1 and t2, never t0.
int CArticWrkUtilCrvPipe::CrePitchCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                       std::uint8_t trim, std::uint8_t unit, std::int64_t t0, std::int64_t t1,
                                       std::int64_t t2, std::int64_t t3, std::uint8_t status, short start, short end,
                                       std::int8_t curve, std::uint16_t step)
{
    return Entry(qv::txt::kWrkUtilPitchCrvMsg, "CArticWrkUtil::CrePitchCrvI", wrk, blk, PitchForm(status), kind,
                 keepEnd, trim, true, t0, t1, t2, t3, CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t1, start),
                 CArticWrkUtil::GetPitchAdd(wrk, blk, unit, t2, end), curve, step);
}

// The unnamed kind argument is ignored: this form adds whatever the caller passes. Start and end
// must already be raw bend values, since no unit conversion happens here.
int CArticWrkUtilCrvPipe::ConvToWrkForAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t keepEnd,
                                          std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                          std::uint8_t status, short start, short end, std::int8_t curve,
                                          std::uint16_t step)
{
    return AddStep(wrk, blk, PitchForm(status), keepEnd, trim, false, t1, t1, t2, t3, start, end, curve, step);
}

int CArticWrkUtilCrvPipe::ConvToWrkForAddI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t keepEnd,
                                           std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                                           std::int64_t t3, std::uint8_t status, short start, short end,
                                           std::int8_t curve, std::uint16_t step)
{
    return AddStep(wrk, blk, PitchForm(status), keepEnd, trim, true, t0, t1, t2, t3, start, end, curve, step);
}

// Also ignores kind, and always takes the replacing path. As in the adding form, the ends are raw
// bend values.
int CArticWrkUtilCrvPipe::ConvToWrkForReplace(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t keepEnd,
                                              std::uint8_t trim, std::int64_t t1, std::int64_t t2, std::int64_t t3,
                                              std::uint8_t status, short start, short end, std::int8_t curve,
                                              std::uint16_t step)
{
    return ReplaceStep(wrk, blk, PitchForm(status), keepEnd, trim, false, t1, t1, t2, t3, start, end, curve, step);
}

int CArticWrkUtilCrvPipe::ConvToWrkForReplaceI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t, std::uint8_t keepEnd,
                                               std::uint8_t trim, std::int64_t t0, std::int64_t t1, std::int64_t t2,
                                               std::int64_t t3, std::uint8_t status, short start, short end,
                                               std::int8_t curve, std::uint16_t step)
{
    return ReplaceStep(wrk, blk, PitchForm(status), keepEnd, trim, true, t0, t1, t2, t3, start, end, curve, step);
}

// Shares Entry with the pitch curves; CcForm carries what differs, namely the status, controller
// number and centred flag. The ends are used as given, with no unit conversion. Adding 0 to 40
// over 0 to 480 in steps of 120 onto a level of 100 gives 100, 110, 120, 127, 127, as the sums
// stop at 127.
int CArticWrkUtilCrvPipe::CreContCcCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                       std::uint8_t trim, std::uint8_t centred, std::int64_t t1, std::int64_t t2,
                                       std::int64_t t3, std::uint8_t status, std::uint8_t controller, short start,
                                       short end, std::int8_t curve, std::uint16_t step)
{
    return Entry(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrv", wrk, blk,
                 CcForm(status, controller, centred), kind, keepEnd, trim, false, t1, t1, t2, t3, start, end, curve,
                 step);
}

int CArticWrkUtilCrvPipe::CreContCcCrvI(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t kind, std::uint8_t keepEnd,
                                        std::uint8_t trim, std::uint8_t centred, std::int64_t t0, std::int64_t t1,
                                        std::int64_t t2, std::int64_t t3, std::uint8_t status, std::uint8_t controller,
                                        short start, short end, std::int8_t curve, std::uint16_t step)
{
    return Entry(qv::txt::kWrkUtilCcCrvMsg, "CArticWrkUtil::CreContCcCrvI", wrk, blk,
                 CcForm(status, controller, centred), kind, keepEnd, trim, true, t0, t1, t2, t3, start, end, curve,
                 step);
}

int CArticWrkUtilCrvPipe::ContCcTimeRelCrv(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                           std::uint8_t status, std::uint8_t controller, std::int8_t start,
                                           std::int8_t end, std::int8_t curve, std::uint16_t step, EvntList* follow)
{
    // This refusal returns without a report, unlike the failures below.
    if (t1 >= t2) return 1;
    // The count is checked before RelCurve so that an oversized request is refused while the block
    // is still unchanged.
    int r = CheckStepCount(t1, t2, step);
    if (!r) r = RelCurve(wrk, blk, status, controller, t1, t2, start, end, curve, step);
    if (r) {
        DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilCcRelCrvMsg,
                       "CArticWrkUtil::ContCcTimeRelCrv", {});
        return r;
    }
    // Events after the curve are moved by its end offset, so the level does not jump back where
    // the curve stops: with an end of 20, a following 50 becomes 70. This runs only once the curve
    // has succeeded, and its own error code is returned without a report.
    return CArticWrkUtil::MagAddEvntList(follow, controller, end);
}

// Handles an area where the controller has no events: the scaled value is written at t1 and the
// unscaled value at t2. With value 90, mag 100 and add 10, t1 gets 100 and t2 gets 90 again.
int CArticWrkUtilCrvPipe::ConvToWrkForNoEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                             std::int64_t t2, std::uint8_t status, std::uint8_t controller,
                                             std::uint16_t mag, std::int8_t add, std::uint8_t clamp, std::uint8_t mode,
                                             std::uint8_t value)
{
    if (!wrk || !blk || !list) return 1;
    // A filled list is not an error here, just nothing to do; ConvToWrkForSomeEvnt is the
    // counterpart and returns 1 for an empty one.
    if (!list->IsEmpty()) return 0;
    if (clamp == 1) {
        t1 = std::max<std::int64_t>(t1, 0);
        t2 = std::max<std::int64_t>(t2, 0);
    }
    if (const int r = CreArea(wrk, blk, t1, status, controller, CArticWrkUtil::CalcMagLevel(mode, value, mag, add)))
        return r;
    // Without an end time no restoring point is written, so the scaled value stays in force after
    // t1.
    if (t2 == kNoTime) return 0;
    return CreArea(wrk, blk, t2, status, controller, value);
}

// Scales the collected events in place, then creates the edge points that no event already
// occupies. At 50 percent over 400 to 600, with value 100, restore 20 and an 80 at 500, the result
// is 50, 40, 20.
int CArticWrkUtilCrvPipe::ConvToWrkForSomeEvnt(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                               std::int64_t t2, std::uint8_t status, std::uint8_t controller,
                                               std::uint16_t mag, std::int8_t add, std::uint8_t clamp,
                                               std::uint8_t mode, std::uint8_t value, std::uint8_t restore)
{
    if (!wrk || !blk || !list || list->IsEmpty()) return 1;
    bool atT1 = false;
    bool atT2 = false;
    for (CArticWrkEvnt* e : *list) {
        if (!e || e->GetStatus() != status || e->GetPost1() != controller) continue;
        e->SetPost2(static_cast<std::uint8_t>(CArticWrkUtil::CalcMagLevel(mode, e->GetPost2(), mag, add)));
        // The time is read before any move, so an edge event shifted to 0 below still counts as
        // the one at t1 or t2 and no second point is created for it.
        const std::int64_t t = e->GetTime();
        atT1 |= t == t1;
        atT2 |= t == t2;
        if (clamp == 1 && (t == t1 || t == t2) && t < 0) {
            e->SetTime(0, 1);
            // Changing the time alone does not update the block, so Move follows, but only for an
            // event this block owns and that has a position in it.
            if (e->GetOwner() == blk && e->GetPosEvnt()) blk->Move(e);
        }
    }
    if (!atT1)
        if (const int r = CreArea(wrk, blk, t1, status, controller, CArticWrkUtil::CalcMagLevel(mode, value, mag, add)))
            return r;
    // The restore value is written unscaled, and only when the area has an end and no listed event
    // of this controller stood there.
    if (!atT2 && t2 != kNoTime) return CreArea(wrk, blk, t2, status, controller, restore);
    return 0;
}
