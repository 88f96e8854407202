// Range edits of controllers and velocities: velocities up to the next Note condition, a
// relative controller change with a fixed start, the area steps over collected changes, and
// the rescaling of an existing controller curve over its existing list.
#include "edit/CArticWrkUtil.h"
#include "edit/WrkCrvPipe.h"
#include "edit/WrkListWalk.h"

#include "base/Texts.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

namespace {

using EvntList = CArticWrkUtil::EvntList;
constexpr std::int64_t kNoTime = CArticWrkUtil::kNoTime;

// The time of blk's next Note condition after t; kNoTime without one.
std::int64_t NextNoteCond(CArticWrkBlk* blk, std::int64_t t)
{
    CArticWrkCond* cond = blk->GetCond();
    CArticWrkEvnt* found = nullptr;
    // A missing condition store, a non-zero result and a null event are treated alike, so callers
    // have just one "no limit" value to handle.
    if (!cond || cond->GetNextEvntNote(t, &found) != 0 || !found) return kNoTime;
    return found->GetTime();
}

// velocity(old) for every note-on (status exactly 0x90) of blk's list with t <= time < the next
// Note condition after t.
template <class Velocity>
void SetNoteVelo(CArticWrkBlk* blk, std::int64_t t, Velocity velocity)
{
    EvntList* list = blk->GetEvntList();
    const std::int64_t end = NextNoteCond(blk, t);
    bool ordered = false;
    // TimeStart gives the entry point, and the loop still tests each time against t, so a start
    // somewhat before t does no harm. Leaving at the first event at or past end relies on the list
    // being in time order. Without a later condition, end is kNoTime, which has to compare as
    // later than the events so that the walk reaches the list's tail.
    for (qv::Position pos = qv::edit::TimeStart(list, t, &ordered); pos;) {
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        if (e->GetTime() >= end) break;
        if (e->GetTime() >= t && e->GetStatus() == 0x90) e->SetPost2(velocity(e->GetPost2()));
    }
}

} // namespace

// A condition at t itself doesn't limit the change, because the search looks past t: with
// conditions at 0 and 960, a call at 960 also changes the notes at 960 and after. The result is
// that of SetCondPos, so a non-zero value can come back after the velocities have been changed.
int CArticWrkUtilRange::NoteVeloTimeAbs(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t velocity)
{
    if (!wrk || !blk || !blk->GetEvntList()) return 1;
    SetNoteVelo(blk, t, [velocity](std::uint8_t) { return velocity; });
    // The block keeps its own copy of the condition.
    CArticWrkEvnt cond;
    cond.SetStatus(0x90);
    cond.SetPost2(velocity);
    cond.SetTime(t, 0);
    return blk->SetCondPos(&cond);
}

int CArticWrkUtilRange::NoteVeloTimeRel(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int8_t delta)
{
    if (!wrk || !blk || !blk->GetEvntList()) return 1;
    // v + delta is computed as int and clamped before the narrowing cast, so 120 + 20 gives 127
    // and 30 - 100 gives 0 instead of wrapping round.
    SetNoteVelo(blk, t, [delta](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v + delta, 0, 127)); });
    return 0;
}

int CArticWrkUtilRange::ContCcTimeRelFix(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                         std::uint8_t mode, std::uint8_t centred, std::uint8_t controller,
                                         std::uint16_t percent, std::int8_t add)
{
    EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!wrk || !list) return 1;
    std::int64_t on = kNoTime;
    std::uint8_t noted = 0;
    CArticWrkEvnt* atOn = nullptr;
    // Mode 1 replaces the caller's t2 with the start of the following note. The search runs in two
    // steps, first to a note end from t1 and then to a note start from that end.
    if (mode == 1) {
        const std::int64_t off = CArticWrkUtil::GetNearNoteOffTime(list, t1, 2);
        int found = 0;
        on = CArticWrkUtil::GetNearNoteOnTime2(list, off, 3, &found);
        if (found) {
            on = std::max<std::int64_t>(on, 0);
            t2 = on;
            // The value to put back is read here, before anything is scaled. atOn decides later
            // whether an existing change is overwritten or a new one is made.
            noted = CArticWrkUtil::GetFrontContVal(list, on, controller);
            std::int32_t level = 0;
            if (!CArticWrkUtil::CheckSameTimeEvnt(list, on, 0xB0, controller, &level, &atOn)) atOn = nullptr;
        } else {
            // Without a following note the edit goes on as in mode 0: the caller's t2 stands and
            // nothing is put back.
            mode = 0;
        }
    }
    std::int32_t level = 0;
    CArticWrkEvnt* atT1 = nullptr;
    // Scaling acts on existing changes, so without one at t1 the edit would begin at the first
    // later change. The added change carries the value already in force there.
    if (!CArticWrkUtil::CheckSameTimeEvnt(list, t1, 0xB0, controller, &level, &atT1))
        if (const int r = CArticWrkUtil::CreContCcTime(wrk, blk, t1, controller,
                                                       CArticWrkUtil::GetFrontContVal(list, t1, controller)))
            return r;
    if (mode == 1) {
        if (atOn) atOn->SetPost2(noted);
        else if (const int r = CArticWrkUtil::CreContCcTime(wrk, blk, on, controller, noted))
            return r;
    }
    // The change at t2 stays outside the scaled range, which protects the value put back in mode
    // 1: for t2 = 960 the range ends at 959. For t2 of 0 the end is held at 0 instead of going
    // negative.
    const std::int64_t end = t2 <= 1 ? 0 : t2 - 1;
    EvntList changes;
    CArticWrkUtil::CopyEvntList(list, &changes, 0xB0, controller, t1, end, 0);
    // Nothing is written back afterwards, so the edit depends on changes referring to the block's
    // own events.
    CArticWrkUtil::MagAddEvntList(&changes, t1, end, percent, add, centred);
    return 0;
}

int CArticWrkUtilRange::CcTimeRelAreaFix(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                         std::int64_t t2, std::uint8_t status, std::uint8_t controller,
                                         std::uint16_t mag, std::int8_t add, std::uint8_t clamp, std::uint8_t mode,
                                         std::uint8_t value, std::uint8_t restore)
{
    // Starting from 1 makes a null argument end in the same report as a failed step.
    int r = 1;
    if (wrk && blk && list) {
        r = list->IsEmpty() ? CArticWrkUtil::ConvToWrkForNoEvnt(wrk, blk, list, t1, t2, status, controller, mag, add,
                                                                clamp, mode, value)
                            : CArticWrkUtil::ConvToWrkForSomeEvnt(wrk, blk, list, t1, t2, status, controller, mag, add,
                                                                  clamp, mode, value, restore);
    }
    if (r)
        DispExpEvntErr(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilCcAreaFixMsg,
                       "CArticWrkUtil::CcTimeRelAreaFix", {});
    return r;
}

int CArticWrkUtilRange::ModWrkOrgContCc(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                        std::uint8_t controller, std::uint16_t offset, std::uint16_t percent)
{
    if (!wrk || !blk) return 1;
    EvntList curve;
    if (const int r = CreOrigWrkCcEvntList(wrk, blk, &curve, t1, t2, 0, 0xB0, controller)) return r;
    // The cast restores the sign of offset: 65526 is -10, so with percent 50 a value of 80 becomes
    // -10 + 40 = 30. The boundary changes made by CreOrigWrkCcEvntList are in the list too, so
    // both edges are scaled with the rest.
    CArticWrkUtil::MagAddEvntList(&curve, t1, t2, percent, static_cast<std::int16_t>(offset), 0);
    return 0;
}

int CArticWrkUtilRange::CreOrigWrkCcEvntList(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* list, std::int64_t t1,
                                             std::int64_t t2, std::uint8_t, std::uint8_t status,
                                             std::uint8_t controller)
{
    if (!wrk || !blk || !list || status != 0xB0) return 1;
    return qv::edit::crv::OrigList(wrk, blk, qv::edit::crv::CcForm(status, controller, 0), *list, t1, t2, true);
}
