/*
 * Sets a MIDI controller around target notes, either to one value or along a curve, and where
 * asked brings back the level that was in force before. ConvToWrk decodes the Type bits into flags
 * and calls the flag-only CreWrkContCc, which sends the targets through ForTargets to the overload
 * that edits one block. The set forms find a restore point with RestorePoint and leave the edit to
 * SetAt, while the curve form does its own restoring around the curve builders. Levels to be
 * restored, or to be added to, are read before the block is changed, and later edits must keep
 * that order. Results are 0 for success and nonzero for failure, and a failure ends the run over
 * the targets.
 */
#include "expr/CArticExpStres.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

using U = CArticWrkUtil;
// Has two uses here: RestorePoint returns it when no note follows, and SetAt passes it as the
// upper end of a window that has no limit.
constexpr std::int64_t kNoTime = CArticWrkUtil::kNoTime;

// Start (or end) of a target plus an offset, never below 0.
std::int64_t At(std::int64_t base, std::int64_t offset) { return std::max<std::int64_t>(WrkTime::Add(base, offset), 0); }

// The value of controller in force at x: the last change at or before x, else the default.
std::uint8_t ValueAt(CArticWrkBlk* blk, std::int64_t x, std::uint8_t controller)
{
    // A change exactly at x counts as in force, so callers that delete or replace the event at x
    // have to read the value first.
    return static_cast<std::uint8_t>(U::GetContCcLevel(blk->GetEvntList(), x, controller));
}

// The tests run in this order so that a null block is never dereferenced. The single-block methods
// call it before they search for notes or read levels.
bool Usable(CArticWrkBlk* blk) { return blk && blk->GetWrk() && blk->GetEvntList(); }

} // namespace

// ---- CArticExpStres and its bases ---------------------------------------------------------

CArticExpStres::CArticExpStres(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

CArticExpStresCont::CArticExpStresCont(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpStres(owner, evntNo, targets)
{
}

CArticExpStresContCc::CArticExpStresContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                           std::uint8_t contNo)
    : CArticExpStresCont(owner, evntNo, targets), m_contNo(contNo)
{
}

std::uint8_t CArticExpStresContCc::GetContNo() const { return m_contNo; }
void CArticExpStresContCc::SetContNo(std::uint8_t contNo) { m_contNo = contNo; }

CArticExpStresContCcNote::CArticExpStresContCcNote(CArticExpBlk* owner, std::uint32_t evntNo,
                                                   const EvntList* targets, std::uint8_t type, std::uint8_t contNo)
    : CArticExpStresContCc(owner, evntNo, targets, contNo), m_type(type)
{
}

std::uint8_t CArticExpStresContCcNote::GetType() const { return m_type; }
void CArticExpStresContCcNote::SetType(std::uint8_t type) { m_type = type; }

// Runs perTarget on the targets still registered in the model and reports once if the outcome is a
// failure. Success needs at least one processed target and a 0 from those processed; an empty
// list, or one whose targets are all gone, gives 1. Edits made to earlier targets are not undone
// here when a later one fails.
template <class PerTarget>
int CArticExpStresContCcNote::ForTargets(const char* message, PerTarget perTarget)
{
    // Starts as failure so that a missing model or a missing list is reported as well.
    int result = 1;
    // A target that an earlier expression deleted is no longer registered in the model: it is
    // passed over, never dereferenced.
    CArticWrk* model = GetMidWrk();
    // The intermediate model is preferred; the work itself stands in when there is none. IsEvntPos
    // must be asked of this same model.
    if (!model) model = GetWrk();
    if (EvntList* list = model ? GetWrkEvntList() : nullptr) {
        bool processed = false;
        for (CArticWrkEvnt* e : *list) {
            // The registration test comes before GetOwner because the pointer may belong to a
            // deleted event. It is made inside the loop, just before the target is used, so it
            // also sees what the edits for earlier targets did.
            CArticWrkBlk* blk = (e && model->IsEvntPos(e)) ? e->GetOwner() : nullptr;
            if (!blk) continue;
            processed = true;
            result = perTarget(blk, e);
            if (result != 0) break;
        }
        if (!processed) result = 1;
    }
    // The message text is the caller's, so the set forms and the curve form report differently
    // through the same path.
    if (result != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, "ConvToWrk => CreWrkContCc", "");
    return result;
}

// Finds where the old level comes back: the note following base, moved by timeR and kept at 0 or
// later. With a following note at 1440 and timeR -20 the result is 1420. When found is 0 the
// returned time is only a marker, and SetAt checks found before it calculates with it.
std::int64_t CArticExpStresContCcNote::RestorePoint(CArticWrkBlk* blk, std::int64_t base, std::int64_t timeR,
                                                    int* found)
{
    std::int64_t r = base;
    *found = 0;
    // r goes in as the time to search from and comes out as the time of the note found.
    U::GetNearNoteTime2(blk, 13, &r, found);
    // Without a following note the restore point is the end: no time to compute with.
    if (!*found) return kNoTime;
    return At(r, timeR);
}

// The edit shared by the set forms: v is written at t, then the stretch up to r is cleared,
// shifted or left alone, and the old level is optionally put back at r. For example, with level
// 100 in force, v 40, t 960 and r 1440, restore and clear leave 40 at 960 and 100 at 1440. The
// first step that fails ends the method with its code, and the steps before it stay done.
int CArticExpStresContCcNote::SetAt(CArticWrkBlk* blk, std::int64_t t, std::int64_t r, int found, std::uint8_t v,
                                    int restore, int clear, int shift, std::int8_t add)
{
    if (!GetOwner() || !Usable(blk)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    U::EvntList* list = blk->GetEvntList();
    const std::uint8_t cc = GetContNo();
    // The window opens one tick after t so that the value just written is neither cleared nor
    // shifted.
    const std::int64_t after = WrkTime::Add(t, 1);
    // The upper ends of the windows: before r, or everything later when no note follows.
    const std::int64_t beforeR = found ? r - 1 : kNoTime;
    // Includes r itself, because a restored level replaces whatever change stood there.
    const std::int64_t uptoR = found ? r : kNoTime;
    // Must be read before the first deletion. If no change lies between t and r, a later read
    // would find v at t and restore the new value instead of the old one.
    const std::uint8_t restored = (restore && found) ? ValueAt(blk, r, cc) : 0;
    // The old change at t goes first, so that the new value does not share its tick with an
    // earlier one of the same controller.
    if (int e = U::DelContCcTime(blk, t, cc)) return e;
    if (int e = U::CreContCcTime(wrk, blk, t, cc, v)) return e;
    // Without restore the window stops before r, so a change already standing on r survives. Clear
    // is tested first, which means that shift has no effect when both are set.
    if (!restore) {
        if (clear) return U::DelContCcTimeArea(list, after, beforeR, cc);
        if (shift) return U::ShiftCcEvnt(list, cc, after, beforeR, add);
        return 0;
    }
    int e = 0;
    // With restore, the event at r has to go in both branches. Clearing takes it along with the
    // window; otherwise the window is shifted up to r - 1 and the event at r is deleted
    // separately, so the shift does not touch the restored level.
    if (clear) {
        e = U::DelContCcTimeArea(list, after, uptoR, cc);
    } else {
        if (shift) e = U::ShiftCcEvnt(list, cc, after, beforeR, add);
        if (!e) e = U::DelContCcTime(blk, uptoR, cc);
    }
    // With no following note there is no place to restore at, so v stays in force after t.
    if (!e && found) e = U::CreContCcTime(wrk, blk, r, cc, restored);
    return e;
}

// ---- Set forms ----------------------------------------------------------------------------

CArticExpStresContCcNoteCreAbs::CArticExpStresContCcNoteCreAbs(CArticExpBlk* owner, std::uint32_t evntNo,
                                                               const EvntList* targets, std::uint8_t type,
                                                               std::uint8_t contNo, std::int32_t time,
                                                               std::uint8_t val)
    : CArticExpStresContCcNote(owner, evntNo, targets, type, contNo), m_time(time), m_val(val)
{
}

// Time is an offset in ticks from the start of the target note and may be negative; the resulting
// position is clamped to 0.
std::int32_t CArticExpStresContCcNoteCreAbs::GetTime() const { return m_time; }
std::uint8_t CArticExpStresContCcNoteCreAbs::GetVal() const { return m_val; }
void CArticExpStresContCcNoteCreAbs::SetTime(std::int32_t time) { m_time = time; }
void CArticExpStresContCcNoteCreAbs::SetVal(std::uint8_t val) { m_val = val; }

int CArticExpStresContCcNoteCreAbs::ConvToWrk()
{
    // Bits 1 and 2 switch behaviour off, so Type 0 is the fullest form: it restores and clears.
    // Type 1 clears without restoring, Type 2 restores but keeps the changes in between, and Type
    // 3 just replaces the value at one time.
    const std::uint8_t type = GetType();
    return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1);
}

int CArticExpStresContCcNoteCreAbs::CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime,
                                                 int restore, int clear)
{
    if (!Usable(blk)) return 1;
    int found = 0;
    // The search starts from the note and not from t, so a Time offset moves the set value without
    // changing which note ends it.
    const std::int64_t r = RestorePoint(blk, noteTime, 0, &found);
    return SetAt(blk, t, r, found, m_val, restore, clear, 0, 0);
}

int CArticExpStresContCcNoteCreAbs::CreWrkContCc(int restore, int clear)
{
    // The position of the new value is worked out per target, while the unshifted note time is
    // passed along as the base of the restore search.
    return ForTargets(qv::txt::kExpStresCcMsg, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
        return CreWrkContCc(blk, At(e->GetTime(), m_time), e->GetTime(), restore, clear);
    });
}

CArticExpStresContCcNoteCreAbs2::CArticExpStresContCcNoteCreAbs2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                                 const EvntList* targets, std::uint8_t type,
                                                                 std::uint8_t contNo, std::int32_t time,
                                                                 std::int32_t timeR, std::uint8_t val)
    : CArticExpStresContCcNoteCreAbs(owner, evntNo, targets, type, contNo, time, val), m_timeR(timeR)
{
}

// TimeR is added to the following note's time, not to the target's. At -20 the old level returns
// 20 ticks before that note.
std::int32_t CArticExpStresContCcNoteCreAbs2::GetTimeR() const { return m_timeR; }
void CArticExpStresContCcNoteCreAbs2::SetTimeR(std::int32_t timeR) { m_timeR = timeR; }

int CArticExpStresContCcNoteCreAbs2::ConvToWrk()
{
    // Bit 4 works the other way round from bits 1 and 2: setting it turns on the search from the
    // note's end.
    const std::uint8_t type = GetType();
    return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 4) ? 1 : 0);
}

int CArticExpStresContCcNoteCreAbs2::CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime,
                                                  std::int64_t noteGate, int restore, int clear, int fromEnd)
{
    if (!Usable(blk)) return 1;
    int found = 0;
    // Searching from the end passes over notes that begin while the target still sounds. For a
    // note at 960 with gate 480 the base becomes 1440, so an overlapping note at 1200 lies before
    // the search.
    const std::int64_t base = fromEnd ? WrkTime::End(noteTime, noteGate) : noteTime;
    const std::int64_t r = RestorePoint(blk, base, m_timeR, &found);
    return SetAt(blk, t, r, found, GetVal(), restore, clear, 0, 0);
}

int CArticExpStresContCcNoteCreAbs2::CreWrkContCc(int restore, int clear, int fromEnd)
{
    return ForTargets(qv::txt::kExpStresCcMsg, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
        return CreWrkContCc(blk, At(e->GetTime(), GetTime()), e->GetTime(), e->GetGateTime(), restore, clear,
                            fromEnd);
    });
}

CArticExpStresContCcNoteCreRel::CArticExpStresContCcNoteCreRel(CArticExpBlk* owner, std::uint32_t evntNo,
                                                               const EvntList* targets, std::uint8_t type,
                                                               std::uint8_t contNo, std::int32_t time,
                                                               std::int8_t add)
    : CArticExpStresContCcNote(owner, evntNo, targets, type, contNo), m_time(time), m_add(add)
{
}

// Add is signed and is used twice: for the value at t and, in the shifting form, for the later
// changes up to the restore point.
std::int32_t CArticExpStresContCcNoteCreRel::GetTime() const { return m_time; }
std::int8_t CArticExpStresContCcNoteCreRel::GetAdd() const { return m_add; }
void CArticExpStresContCcNoteCreRel::SetTime(std::int32_t time) { m_time = time; }
void CArticExpStresContCcNoteCreRel::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpStresContCcNoteCreRel::ConvToWrk()
{
    // Bit 4 turns shifting off, but it matters only together with bit 2, since SetAt looks at
    // shift only when it does not clear. Type 2 therefore shifts the changes in between, and Type
    // 6 leaves them as they are.
    const std::uint8_t type = GetType();
    return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 4) ? 0 : 1);
}

// Takes the level in force at t, including a change exactly at t, and adds the offset. The sum is
// formed as int and clamped to the 7-bit controller range: 100 with +40 gives 127, and 10 with -20
// gives 0.
std::uint8_t CArticExpStresContCcNoteCreRel::RelValue(CArticWrkBlk* blk, std::int64_t t) const
{
    return static_cast<std::uint8_t>(std::clamp(ValueAt(blk, t, GetContNo()) + m_add, 0, 127));
}

int CArticExpStresContCcNoteCreRel::CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime,
                                                 int restore, int clear, int shift)
{
    if (!Usable(blk)) return 1;
    int found = 0;
    const std::int64_t r = RestorePoint(blk, noteTime, 0, &found);
    // RelValue is evaluated as an argument, so it reads the old level before SetAt deletes the
    // change at t. In a Type 2 example with level 80, Add +20, a change to 90 at 1000 and the next
    // note at 1440, the value set is 100 and the level restored at 1440 is the unshifted 90.
    return SetAt(blk, t, r, found, RelValue(blk, t), restore, clear, shift, m_add);
}

int CArticExpStresContCcNoteCreRel::CreWrkContCc(int restore, int clear, int shift)
{
    return ForTargets(qv::txt::kExpStresCcMsg, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
        return CreWrkContCc(blk, At(e->GetTime(), m_time), e->GetTime(), restore, clear, shift);
    });
}

CArticExpStresContCcNoteCreRel2::CArticExpStresContCcNoteCreRel2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                                 const EvntList* targets, std::uint8_t type,
                                                                 std::uint8_t contNo, std::int32_t time,
                                                                 std::int32_t timeR, std::int8_t add)
    : CArticExpStresContCcNoteCreRel(owner, evntNo, targets, type, contNo, time, add), m_timeR(timeR)
{
}

std::int32_t CArticExpStresContCcNoteCreRel2::GetTimeR() const { return m_timeR; }
void CArticExpStresContCcNoteCreRel2::SetTimeR(std::int32_t timeR) { m_timeR = timeR; }

int CArticExpStresContCcNoteCreRel2::ConvToWrk()
{
    // Bit 4 already controls shifting in this form, so the search from the note's end is on bit 8
    // here, unlike in CArticExpStresContCcNoteCreAbs2 where it is on bit 4.
    const std::uint8_t type = GetType();
    return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 4) ? 0 : 1, (type & 8) ? 1 : 0);
}

int CArticExpStresContCcNoteCreRel2::CreWrkContCc(CArticWrkBlk* blk, std::int64_t t, std::int64_t noteTime,
                                                  std::int64_t noteGate, int restore, int clear, int shift,
                                                  int fromEnd)
{
    if (!Usable(blk)) return 1;
    int found = 0;
    // Only the base of the restore search depends on fromEnd; the value at t is still placed from
    // the note's start.
    const std::int64_t base = fromEnd ? WrkTime::End(noteTime, noteGate) : noteTime;
    const std::int64_t r = RestorePoint(blk, base, m_timeR, &found);
    return SetAt(blk, t, r, found, RelValue(blk, t), restore, clear, shift, GetAdd());
}

int CArticExpStresContCcNoteCreRel2::CreWrkContCc(int restore, int clear, int shift, int fromEnd)
{
    return ForTargets(qv::txt::kExpStresCcMsg, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
        return CreWrkContCc(blk, At(e->GetTime(), GetTime()), e->GetTime(), e->GetGateTime(), restore, clear, shift,
                            fromEnd);
    });
}

// ---- Curve --------------------------------------------------------------------------------

CArticExpStresContCcNoteCrv::CArticExpStresContCcNoteCrv(CArticExpBlk* owner, std::uint32_t evntNo,
                                                         const EvntList* targets, std::uint8_t type,
                                                         std::uint8_t contNo, std::int32_t start, std::int32_t end,
                                                         std::int16_t startAdd, std::int16_t endAdd,
                                                         std::int8_t curve, std::uint16_t devide)
    : CArticExpStresContCcNote(owner, evntNo, targets, type, contNo), m_start(start), m_end(end),
      m_startAdd(startAdd), m_endAdd(endAdd), m_curve(curve), m_devide(devide)
{
}

// Start and End are both offsets from the note's start, so End is a position and not a length.
std::int32_t CArticExpStresContCcNoteCrv::GetStart() const { return m_start; }
std::int32_t CArticExpStresContCcNoteCrv::GetEnd() const { return m_end; }
// StartAdd and EndAdd go to the curve builders as they are, without a clamp in this class. EndAdd
// also decides where the curve stops in the form that ends at End.
std::int16_t CArticExpStresContCcNoteCrv::GetStartAdd() const { return m_startAdd; }
std::int16_t CArticExpStresContCcNoteCrv::GetEndAdd() const { return m_endAdd; }
std::int8_t CArticExpStresContCcNoteCrv::GetCurve() const { return m_curve; }
// Used as a tick distance when the curve's end is pulled back from the restore time.
std::uint16_t CArticExpStresContCcNoteCrv::GetDevide() const { return m_devide; }
void CArticExpStresContCcNoteCrv::SetStart(std::int32_t start) { m_start = start; }
void CArticExpStresContCcNoteCrv::SetEnd(std::int32_t end) { m_end = end; }
void CArticExpStresContCcNoteCrv::SetStartAdd(std::int16_t startAdd) { m_startAdd = startAdd; }
void CArticExpStresContCcNoteCrv::SetEndAdd(std::int16_t endAdd) { m_endAdd = endAdd; }
void CArticExpStresContCcNoteCrv::SetCurve(std::int8_t curve) { m_curve = curve; }
void CArticExpStresContCcNoteCrv::SetDevide(std::uint16_t devide) { m_devide = devide; }

int CArticExpStresContCcNoteCrv::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // The note anchor is used only for a Start above 0, when there is a stretch between the
    // note-on and the start of the curve. With bit 4 set, or with Start at or below 0, the plain
    // builder is used.
    const int noteAnchor = (type & 4) ? 0 : (m_start > 0 ? 1 : 0);
    return CreWrkContCc((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, noteAnchor, (type & 8) ? 1 : 0);
}

// Draws the curve for one note and restores the level after it. Without toNext the old level
// returns at t2; with toNext the curve ends at t2, its hold reaches to the next note, and the old
// level returns there.
int CArticExpStresContCcNoteCrv::CreWrkContCc(CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                              std::int64_t noteTime, int add, int toNext, int noteAnchor, int centre)
{
    if (!GetOwner() || !Usable(blk)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    const std::uint8_t cc = GetContNo();
    // Start of the span handed to the anchored builder, kept off negative times.
    const std::int64_t s = std::max<std::int64_t>(noteTime, 0);
    const auto kind = static_cast<std::uint8_t>(add);
    const auto centred = static_cast<std::uint8_t>(centre);
    // Both forms share this call and differ in its two times: the form ending at End passes the
    // shortened end and t2, the other passes t2 and the time of the next note.
    auto curve = [&](std::int64_t to, std::int64_t hold) {
        // The anchored builder takes the note's start s in addition to t1; the remaining arguments
        // are the same in both calls. 0xB0 is the MIDI control change status, with cc as the
        // controller number.
        if (noteAnchor)
            return U::CreContCcCrvI(wrk, blk, kind, 1, 1, centred, s, t1, to, hold, 0xB0, cc, m_startAdd, m_endAdd,
                                    m_curve, m_devide);
        return U::CreContCcCrv(wrk, blk, kind, 1, 1, centred, t1, to, hold, 0xB0, cc, m_startAdd, m_endAdd, m_curve,
                               m_devide);
    };
    if (!toNext) {
        // A curve ending on a nonzero offset stops one step early, leaving t2 to the restored
        // level: t2 1060 with Devide 10 ends the curve at 1050. With EndAdd 0 it may run up to t2
        // itself.
        std::int64_t e = m_endAdd != 0 ? t2 - m_devide : t2;
        if (t2 <= m_devide) e = 0;
        // Nothing is left to draw when the shortened end reaches the start. With t1 960, t2 1060
        // and Devide 100 the end would be 960, and the target fails before the block is changed.
        if (e <= t1) return 1;
        // Read before the curve is drawn, since afterwards the level at t2 would be the curve's
        // own.
        const std::uint8_t restored = ValueAt(blk, t2, cc);
        if (int r = curve(e, t2)) return r;
        // Removes a change left on t2, be it an old one or the curve's last point, so that the
        // restored level takes its place.
        if (int r = U::DelContCcTime(blk, t2, cc)) return r;
        return U::CreContCcTime(wrk, blk, t2, cc, restored);
    }
    // The next note start at or after t2 (found), else the nearest note end at or after t2.
    U::EvntList* list = blk->GetEvntList();
    // Whether a note-on was found is kept for the end of the method: a note end found instead
    // limits the hold but gets no restored level.
    int found = 0;
    std::int64_t n = U::GetNearNoteOnTime2(list, t2, 3, &found);
    if (!found) n = U::GetNearNoteOffTime(list, t2, 2);
    const std::int64_t n0 = std::max<std::int64_t>(n, 0);
    // Also read before drawing, for the same reason as in the form ending at End.
    const std::uint8_t restored = ValueAt(blk, n, cc);
    if (int r = curve(t2, n0)) return r;
    // For a time of 0 or later both ends are equal, so this clears the single tick on which the
    // restored level is then written.
    if (int r = U::DelContCcTimeArea(list, n0, n, cc)) return r;
    return found ? U::CreContCcTime(wrk, blk, n0, cc, restored) : 0;
}

int CArticExpStresContCcNoteCrv::CreWrkContCc(int add, int toNext, int noteAnchor, int centre)
{
    return ForTargets(qv::txt::kExpStresCcCrvMsg, [&](CArticWrkBlk* blk, CArticWrkEvnt* e) {
        // Both times are clamped to 0 separately, so a span wholly before the song start
        // collapses: a note at 100 with Start -300 and End -200 gives 0 and 0. An empty or
        // reversed span fails, which also stops the targets after it.
        const std::int64_t t1 = At(e->GetTime(), m_start);
        const std::int64_t t2 = At(e->GetTime(), m_end);
        if (t1 >= t2) return 1;
        return CreWrkContCc(blk, t1, t2, e->GetTime(), add, toNext, noteAnchor, centre);
    });
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

// The target list, Type and ContNo that open every note-anchored controller line.
namespace descStresContCcNote {
using C = CArticExpStresContCcNote;
using namespace qv::desc;
// Shared by the descriptions below, so a change here alters the opening arguments of all five line
// forms at once.
constexpr auto kHead = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetContNo, &C::SetContNo>());
} // namespace descStresContCcNote

namespace descStresContCcNoteCreAbs {
using C = CArticExpStresContCcNoteCreAbs;
using namespace qv::desc;
// Follows the order of the constructor's arguments after ContNo. Read::Last sits on the final
// field and has to move if another field is appended.
constexpr auto kArgs = Args(descStresContCcNote::kHead, Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetVal, &C::SetVal>(Read::Last));
} // namespace descStresContCcNoteCreAbs
const qv::desc::ExpDesc CArticExpStresContCcNoteCreAbs::kDesc =
    qv::desc::Describe<CArticExpStresContCcNoteCreAbs>(descStresContCcNoteCreAbs::kArgs);

namespace descStresContCcNoteCreAbs2 {
using C = CArticExpStresContCcNoteCreAbs2;
using namespace qv::desc;
// TimeR stands between Time and Val, so this line is not the shorter form with an argument added
// at its end.
constexpr auto kArgs = Args(descStresContCcNote::kHead, Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetTimeR, &C::SetTimeR>(), Field<&C::GetVal, &C::SetVal>(Read::Last));
} // namespace descStresContCcNoteCreAbs2
const qv::desc::ExpDesc CArticExpStresContCcNoteCreAbs2::kDesc =
    qv::desc::Describe<CArticExpStresContCcNoteCreAbs2>(descStresContCcNoteCreAbs2::kArgs);

namespace descStresContCcNoteCreRel {
using C = CArticExpStresContCcNoteCreRel;
using namespace qv::desc;
// Has the same shape as the absolute form's line, but the last argument is the signed Add and not
// a value.
constexpr auto kArgs = Args(descStresContCcNote::kHead, Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresContCcNoteCreRel
const qv::desc::ExpDesc CArticExpStresContCcNoteCreRel::kDesc =
    qv::desc::Describe<CArticExpStresContCcNoteCreRel>(descStresContCcNoteCreRel::kArgs);

namespace descStresContCcNoteCreRel2 {
using C = CArticExpStresContCcNoteCreRel2;
using namespace qv::desc;
// TimeR comes before Add, matching the absolute form that has a restore offset.
constexpr auto kArgs = Args(descStresContCcNote::kHead, Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetTimeR, &C::SetTimeR>(), Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresContCcNoteCreRel2
const qv::desc::ExpDesc CArticExpStresContCcNoteCreRel2::kDesc =
    qv::desc::Describe<CArticExpStresContCcNoteCreRel2>(descStresContCcNoteCreRel2::kArgs);

namespace descStresContCcNoteCrv {
using C = CArticExpStresContCcNoteCrv;
using namespace qv::desc;
// Devide alone carries a NonZero check, as it is the distance between curve points and a step of 0
// would not advance.
constexpr auto kArgs = Args(descStresContCcNote::kHead,
                            Field<&C::GetStart, &C::SetStart>(),
                            Field<&C::GetEnd, &C::SetEnd>(),
                            Field<&C::GetStartAdd, &C::SetStartAdd>(),
                            Field<&C::GetEndAdd, &C::SetEndAdd>(),
                            Field<&C::GetCurve, &C::SetCurve>(),
                            Field<&C::GetDevide, &C::SetDevide>(Read::Last, Skip::Keep, Check::NonZero));
} // namespace descStresContCcNoteCrv
const qv::desc::ExpDesc CArticExpStresContCcNoteCrv::kDesc =
    qv::desc::Describe<CArticExpStresContCcNoteCrv>(descStresContCcNoteCrv::kArgs);
