/*
 * Writes controller changes into a work block at a start given as a position in the piece, not by
 * a list of target notes. ConvToWrk decodes the type number, a CreWrkContCcTypeN method fixes the
 * variant, and the class's CreWrkContCc does the work: Target fetches block and work, StartTime
 * gives the start, the range may move to notes or expression changes, and CArticWrkUtil edits the
 * event list. Zero means success all the way up; a failure passes through Reported or Unsupported,
 * which show a message. Levels and changes the edit depends on are read before it starts. The
 * descriptions at the end tie the fields of each expression line to getters and setters.
 */
#include "expr/CArticExpStresContCcTime.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

using U = CArticWrkUtil;
// Shares the utility's own marker, so NextExpr's "no change found" can be compared with it or used
// directly as a range end.
constexpr std::int64_t kCcTimeNoTime = CArticWrkUtil::kNoTime;
// The end of a fixed-start change without a later expression change.
constexpr std::int64_t kOpenEnd = 4294967295;

// x moved to the block's note-on nearest to it (later in list order on a tie); unchanged
// without notes. found tells whether there was one.
std::int64_t NearestOn(CArticWrkBlk* blk, std::int64_t x, int* found = nullptr)
{
    // The flag is optional because callers differ: the fixed-value form refuses to work without a
    // note, while the range forms simply go on with the unmoved time.
    int f = 0;
    U::GetNearNoteTime2(blk, 0, &x, &f);
    if (found) *found = f;
    return x;
}

// The nearest note-on strictly after x (mode 11) or note end (mode 14), with their fallbacks.
std::int64_t Snapped(CArticWrkBlk* blk, std::int64_t x, std::uint8_t mode)
{
    // x is a by-value copy moved in place, and the call's own result is not looked at: whatever
    // time it leaves in x is the answer.
    U::GetNearNoteTime(blk, mode, &x);
    return x;
}

// The first expression change (controller 11) of the block's conditions after x; kCcTimeNoTime
// (the end) without one.
std::int64_t NextExpr(CArticWrkBlk* blk, std::int64_t x)
{
    // A block without conditions, a non-zero result and a null event all end the same way, so
    // callers have a single "none" case to handle.
    CArticWrkCond* cond = blk->GetCond();
    CArticWrkEvnt* next = nullptr;
    if (!cond || cond->GetNextEvntExpr(x, &next) != 0 || !next) return kCcTimeNoTime;
    return next->GetTime();
}

// Snapping may give a time before the start of the piece; -10 becomes 0, while 25 stays 25.
std::int64_t AtLeast0(std::int64_t t) { return std::max<std::int64_t>(t, 0); }

} // namespace

// ---- CArticExpStresContCcTime -----------------------------------------------------------------

CArticExpStresContCcTime::CArticExpStresContCcTime(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                                   const CArticMeas* meas, std::uint8_t contNo)
    : CArticExpStresContCc(owner, evntNo, nullptr, contNo), m_type(type)
{
    // A null position is accepted and leaves m_meas as default-constructed; otherwise the value is
    // copied, so the caller's object need not outlive the call.
    if (meas) m_meas = *meas;
}

std::uint8_t CArticExpStresContCcTime::GetType() const { return m_type; }
void CArticExpStresContCcTime::SetType(std::uint8_t type) { m_type = type; }

// Finds where to write: the block comes from GetMidWrkBlk(0), asked only when there is an owner,
// and the work comes from the block. It succeeds only if the block has both a work and an event
// list, which lets callers use GetEvntList without another check. On false, *blk may still be set,
// so go by the return value.
bool CArticExpStresContCcTime::Target(CArticWrkBlk** blk, CArticWrk** wrk) const
{
    *blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk && (*blk)->GetEvntList();
}

int CArticExpStresContCcTime::PosTime(CArticWrk* wrk, const CArticMeas& meas, std::int64_t* t)
{
    // GetTime takes a pointer to a non-const position, so it gets a local copy and the
    // expression's stored position stays const.
    CArticMeas pos = meas;
    return U::GetTime(wrk, 0, &pos, t);
}

// Shows a message only for a non-zero result and returns that result unchanged, so each ConvToWrk
// can wrap its call in one return statement.
int CArticExpStresContCcTime::Reported(int r, const char* message, const char* function)
{
    if (r != 0) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, function, "");
    return r;
}

// Reports the whole type number, not just the bits that were tested: a curve of type 6 fails on
// its low bits (6 & 3 = 2), but the message says 6. The result is 1, so the caller sees a failure.
int CArticExpStresContCcTime::Unsupported()
{
    CExString number;
    number.SetLong(m_type);
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpUnknownTypeMsg, "ConvToWrk",
               qv::ByteString(qv::txt::kExpTypeDetail) + number);
    return 1;
}

// ---- CArticExpStresContCcTimeAbs --------------------------------------------------------------

CArticExpStresContCcTimeAbs::CArticExpStresContCcTimeAbs(CArticExpBlk* owner, std::uint32_t evntNo,
                                                         std::uint8_t type, const CArticMeas* meas,
                                                         std::uint8_t contNo, std::uint8_t contVal)
    : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo), m_contVal(contVal)
{
}

std::uint8_t CArticExpStresContCcTimeAbs::GetContVal() const { return m_contVal; }
void CArticExpStresContCcTimeAbs::SetContVal(std::uint8_t contVal) { m_contVal = contVal; }

int CArticExpStresContCcTimeAbs::CreWrkContCcType0() { return CreWrkContCc(false); }
int CArticExpStresContCcTimeAbs::CreWrkContCcType1() { return CreWrkContCc(true); }

// Puts one change with the stored value at the start position or, with nearest, at the note-on
// closest to it.
int CArticExpStresContCcTimeAbs::CreWrkContCc(bool nearest)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return 1;
    std::int64_t t = 0;
    if (const int r = StartTime(wrk, &t)) return r;
    if (nearest) {
        int found = 0;
        t = NearestOn(blk, t, &found);
        // Without any note there is nothing to anchor to, so the call fails before the list is
        // touched instead of falling back to the written position.
        if (!found) return 1;
        t = AtLeast0(t);
    }
    return U::CreContCcTime(wrk, blk, t, GetContNo(), m_contVal);
}

int CArticExpStresContCcTimeAbs::ConvToWrk()
{
    // The type is compared as a whole number here, not as option bits as in the Rel classes, so 2
    // and above are refused.
    switch (GetType()) {
    case 0:
        return Reported(CreWrkContCcType0(), qv::txt::kExpStresCcMsg, "ConvToWrk => CreWrkContCcType0");
    case 1:
        return Reported(CreWrkContCcType1(), qv::txt::kExpStresCcNearMsg, "ConvToWrk => CreWrkContCcType1");
    default:
        return Unsupported();
    }
}

// ---- CArticExpStresContCcTimeRel --------------------------------------------------------------

CArticExpStresContCcTimeRel::CArticExpStresContCcTimeRel(CArticExpBlk* owner, std::uint32_t evntNo,
                                                         std::uint8_t type, const CArticMeas* meas,
                                                         const CArticMeas* endMeas, std::uint8_t contNo)
    : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo)
{
    if (endMeas) m_endMeas = *endMeas;
    // The event type records which kind of end was given: 1 for a position, 2 for a length.
    // RangeEnd and the nearest-note branches choose by it, so it must agree with the member that
    // was filled.
    SetEvntType(1);
}

// The length form. The fixed-add class, which has no range of its own, passes 0u to land here: an
// unsigned zero matches this parameter exactly, while a plain 0 would convert equally well to the
// position pointer and make the call ambiguous.
CArticExpStresContCcTimeRel::CArticExpStresContCcTimeRel(CArticExpBlk* owner, std::uint32_t evntNo,
                                                         std::uint8_t type, const CArticMeas* meas,
                                                         std::uint32_t timeW, std::uint8_t contNo)
    : CArticExpStresContCcTime(owner, evntNo, type, meas, contNo)
{
    m_timeW = timeW;
    SetEvntType(2);
}

// Turns the stored end into a time. A position is converted by itself and ignores start; a length
// counts from start, so start 480 with length 240 gives 720. Other event types fail with 1 and
// leave *end alone.
int CArticExpStresContCcTimeRel::RangeEnd(CArticWrk* wrk, std::int64_t start, std::int64_t* end) const
{
    if (GetEvntType() == 1) return PosTime(wrk, m_endMeas, end);
    if (GetEvntType() != 2) return 1;
    *end = WrkTime::Add(start, m_timeW);
    return 0;
}

// ---- CArticExpStresContCcTimeRelAreaFix -------------------------------------------------------

CArticExpStresContCcTimeRelAreaFix::CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, std::uint32_t evntNo,
                                                                       std::uint8_t type, const CArticMeas* meas,
                                                                       const CArticMeas* endMeas,
                                                                       std::uint8_t contNo, std::uint16_t mag,
                                                                       std::int8_t add)
    : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, endMeas, contNo), m_mag(mag), m_add(add)
{
}

CArticExpStresContCcTimeRelAreaFix::CArticExpStresContCcTimeRelAreaFix(CArticExpBlk* owner, std::uint32_t evntNo,
                                                                       std::uint8_t type, const CArticMeas* meas,
                                                                       std::uint32_t timeW, std::uint8_t contNo,
                                                                       std::uint16_t mag, std::int8_t add)
    : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, timeW, contNo), m_mag(mag), m_add(add)
{
}

std::uint16_t CArticExpStresContCcTimeRelAreaFix::GetMag() const { return m_mag; }
std::int8_t CArticExpStresContCcTimeRelAreaFix::GetAdd() const { return m_add; }
void CArticExpStresContCcTimeRelAreaFix::SetMag(std::uint16_t mag) { m_mag = mag; }
void CArticExpStresContCcTimeRelAreaFix::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpStresContCcTimeRelAreaFix::CreWrkContCcType0(std::uint8_t centre) { return CreWrkContCc(false, centre); }
int CArticExpStresContCcTimeRelAreaFix::CreWrkContCcType1(std::uint8_t centre) { return CreWrkContCc(true, centre); }

// Settles the range t1..t2, collects what the controller does inside it, and hands both to
// CcTimeRelAreaFix with the magnitude and the add value.
int CArticExpStresContCcTimeRelAreaFix::CreWrkContCc(bool nearest, std::uint8_t centre)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return 1;
    std::int64_t t0 = 0;
    if (const int r = StartTime(wrk, &t0)) return r;
    const std::uint8_t type = GetType();
    std::int64_t t1 = t0;
    std::int64_t t2 = 0;
    // Without nearest the range is taken as written. With it, the start moves to a note-on and the
    // end depends on the event type.
    if (!nearest) {
        if (const int r = RangeEnd(wrk, t1, &t2)) return r;
    } else if (GetEvntType() == 1) {
        t1 = NearestOn(blk, t0);
        // The written end position is not used here: the end is the next note end (type bit 2) or
        // the next note-on, searched from the written start t0, not from the moved t1.
        t2 = Snapped(blk, t0, (type & 2) ? 14 : 11);
    } else if (GetEvntType() == 2) {
        t1 = NearestOn(blk, t0);
        // The length also counts from t0, so moving the start does not move the end: t0 = 470, a
        // nearest note-on at 480 and a length of 240 give the range 480..710.
        t2 = WrkTime::Add(t0, GetTimeW());
    } else {
        return 1;
    }
    // Unless bit 4 is set, the end found above is only where the search begins, and the range runs
    // on to the first later expression change. That search looks for controller 11 whichever
    // controller is being edited. With an end of 710 and an expression change at 960, t2 becomes
    // 960.
    if (!(type & 4)) t2 = NextExpr(blk, t2);
    const std::uint8_t cc = GetContNo();
    U::EvntList* list = blk->GetEvntList();
    // Both levels are read from the list as it stands before the edit. Reading them after
    // CcTimeRelAreaFix would pick up the changed values. The end level is looked up one tick past
    // t2.
    const std::uint8_t startLevel = U::GetFrontContVal(list, t1, cc);
    const std::uint8_t endLevel = U::GetFrontContVal(list, WrkTime::Add(t2, 1), cc);
    U::EvntList changes;
    // 0xB0 is the MIDI status for control changes; together with cc it limits the copy to this one
    // controller within t1..t2.
    U::CopyEvntList(list, &changes, 0xB0, cc, t1, t2, 0);
    return U::CcTimeRelAreaFix(wrk, blk, &changes, t1, t2, 0xB0, cc, m_mag, m_add, 0, centre, startLevel, endLevel);
}

// Option bits: 1 starts at the nearest note-on, 2 ends at a note end instead of a note-on, 4 keeps
// the end instead of running on to the next expression change, 8 passes centre. Bit 2 counts only
// together with bit 1 and an end given as a position. Type 13 (8 + 4 + 1) with such an end
// therefore runs from the nearest note-on to the next note-on, with centre set.
int CArticExpStresContCcTimeRelAreaFix::ConvToWrk()
{
    const std::uint8_t centre = (GetType() & 8) ? 1 : 0;
    if (GetType() & 1)
        return Reported(CreWrkContCcType1(centre), qv::txt::kExpStresCcNearAreaMsg, "ConvToWrk => CreWrkContCcType1");
    return Reported(CreWrkContCcType0(centre), qv::txt::kExpStresCcCrvMsg, "ConvToWrk => CreWrkContCcType0");
}

// ---- CArticExpStresContCcTimeRelCrv -----------------------------------------------------------

CArticExpStresContCcTimeRelCrv::CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo,
                                                               std::uint8_t type, const CArticMeas* meas,
                                                               const CArticMeas* endMeas, std::uint8_t contNo,
                                                               std::int8_t startAdd, std::int8_t endAdd,
                                                               std::int8_t curve, std::uint16_t devide)
    : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, endMeas, contNo), m_startAdd(startAdd),
      m_endAdd(endAdd), m_curve(curve), m_devide(devide)
{
}

CArticExpStresContCcTimeRelCrv::CArticExpStresContCcTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo,
                                                               std::uint8_t type, const CArticMeas* meas,
                                                               std::uint32_t timeW, std::uint8_t contNo,
                                                               std::int8_t startAdd, std::int8_t endAdd,
                                                               std::int8_t curve, std::uint16_t devide)
    : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, timeW, contNo), m_startAdd(startAdd), m_endAdd(endAdd),
      m_curve(curve), m_devide(devide)
{
}

std::int8_t CArticExpStresContCcTimeRelCrv::GetStartAdd() const { return m_startAdd; }
std::int8_t CArticExpStresContCcTimeRelCrv::GetEndAdd() const { return m_endAdd; }
std::int8_t CArticExpStresContCcTimeRelCrv::GetCurve() const { return m_curve; }
std::uint16_t CArticExpStresContCcTimeRelCrv::GetDevide() const { return m_devide; }
void CArticExpStresContCcTimeRelCrv::SetStartAdd(std::int8_t startAdd) { m_startAdd = startAdd; }
void CArticExpStresContCcTimeRelCrv::SetEndAdd(std::int8_t endAdd) { m_endAdd = endAdd; }
void CArticExpStresContCcTimeRelCrv::SetCurve(std::int8_t curve) { m_curve = curve; }
void CArticExpStresContCcTimeRelCrv::SetDevide(std::uint16_t devide) { m_devide = devide; }

// The kind handed on equals the low two bits of the type: 0 takes the range as written, 1 ends at
// a note-on, 3 at a note end. There is no kind 2.
int CArticExpStresContCcTimeRelCrv::CreWrkContCcType0(std::uint8_t restore) { return CreWrkContCc(0, restore); }
int CArticExpStresContCcTimeRelCrv::CreWrkContCcType1(std::uint8_t restore) { return CreWrkContCc(1, restore); }
int CArticExpStresContCcTimeRelCrv::CreWrkContCcType3(std::uint8_t restore) { return CreWrkContCc(3, restore); }

// Draws a curve from StartAdd to EndAdd over t1..t2, then either returns the controller to its
// earlier level at t2 (restore) or lets the later changes carry on from the curve.
int CArticExpStresContCcTimeRelCrv::CreWrkContCc(int kind, std::uint8_t restore)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Target(&blk, &wrk)) return 1;
    std::int64_t t0 = 0;
    if (const int r = StartTime(wrk, &t0)) return r;
    std::int64_t t1 = t0;
    std::int64_t t2 = 0;
    if (kind == 0) {
        if (const int r = RangeEnd(wrk, t1, &t2)) return r;
    } else if (GetEvntType() == 1) {
        // Both ends are searched from the written start t0. They are clamped separately, since
        // either search may give a negative time.
        t1 = AtLeast0(NearestOn(blk, t0));
        t2 = AtLeast0(Snapped(blk, t0, kind == 3 ? 14 : 11));
    } else if (GetEvntType() == 2) {
        // The length counts from t0, before the start moves to its note, so the end stays put when
        // the start is shifted.
        t2 = WrkTime::Add(t0, GetTimeW());
        t1 = AtLeast0(NearestOn(blk, t0));
    } else {
        return 1;
    }
    const std::uint8_t cc = GetContNo();
    U::EvntList* list = blk->GetEvntList();
    if (restore) {
        // The level just past the range must be read before the curve is drawn, because it is what
        // gets written back afterwards. If it was 90, the controller is back at 90 from t2 on,
        // whatever level the curve reached.
        const std::uint8_t held = U::GetFrontContVal(list, WrkTime::Add(t2, 1), cc);
        if (const int r = U::ContCcTimeRelCrv(wrk, blk, t1, t2, 0xB0, cc, m_startAdd, m_endAdd, m_curve, m_devide,
                                              nullptr))
            return r;
        // The old changes of this controller at t2 go first and the held level is written second.
        // In the reverse order the deletion would hit the new change as well.
        if (const int r = U::DelContCcTime(blk, t2, cc)) return r;
        return U::CreContCcTime(wrk, blk, t2, cc, held);
    }
    // The later changes, up to one tick before the next expression change for controller 11,
    // else to the end, carry EndAdd on.
    const std::int64_t from = WrkTime::Add(t2, 1);
    U::EvntList later;
    // The copy is taken before the curve is drawn and begins one tick after t2, so a change
    // exactly at t2 belongs to the curve's range and not to both.
    U::CopyEvntList(list, &later, 0xB0, cc, from, U::GetEndTime(blk, from, 0xB0, cc), 0);
    return U::ContCcTimeRelCrv(wrk, blk, t1, t2, 0xB0, cc, m_startAdd, m_endAdd, m_curve, m_devide, &later);
}

int CArticExpStresContCcTimeRelCrv::ConvToWrk()
{
    // Bit 4 selects restore independently of the low two bits: type 7 is kind 3 with restore, type
    // 3 the same range without it.
    const std::uint8_t restore = (GetType() & 4) ? 1 : 0;
    switch (GetType() & 3) {
    case 0:
        return Reported(CreWrkContCcType0(restore), qv::txt::kExpStresCcCrvMsg, "ConvToWrk => CreWrkContCcType0");
    case 1:
        return Reported(CreWrkContCcType1(restore), qv::txt::kExpStresCcNearAreaMsg,
                        "ConvToWrk => CreWrkContCcType1");
    case 3:
        return Reported(CreWrkContCcType3(restore), qv::txt::kExpStresCcNearOffAreaMsg,
                        "ConvToWrk => CreWrkContCcType3");
    // Only low bits of 2 get here, that is, a note-end request without the nearest-note bit.
    default:
        return Unsupported();
    }
}

// ---- CArticExpStresContCcTimeRelFix -----------------------------------------------------------

CArticExpStresContCcTimeRelFix::CArticExpStresContCcTimeRelFix(CArticExpBlk* owner, std::uint32_t evntNo,
                                                               std::uint8_t type, const CArticMeas* meas,
                                                               std::uint8_t contNo, std::int8_t add)
    : CArticExpStresContCcTimeRel(owner, evntNo, type, meas, 0u, contNo), m_add(add)
{
}

std::int8_t CArticExpStresContCcTimeRelFix::GetAdd() const { return m_add; }
void CArticExpStresContCcTimeRelFix::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpStresContCcTimeRelFix::CreWrkContCcType0(std::uint8_t toNote, std::uint8_t centre)
{
    return CreWrkContCc(false, toNote, centre);
}

int CArticExpStresContCcTimeRelFix::CreWrkContCcType1(std::uint8_t toNote, std::uint8_t centre)
{
    return CreWrkContCc(true, toNote, centre);
}

// Applies the add value from the start onwards, up to an end that depends on toNote.
int CArticExpStresContCcTimeRelFix::CreWrkContCc(bool nearest, std::uint8_t toNote, std::uint8_t centre)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    // A missing target or missing conditions counts as nothing to do: the result is 0, so
    // ConvToWrk shows no message. The other classes here answer 1 when they have no target.
    if (!Target(&blk, &wrk) || !blk->GetCond()) return 0;
    std::int64_t t = 0;
    if (const int r = StartTime(wrk, &t)) return r;
    // The found flag is not asked for, so in a block without notes the change simply starts at the
    // written position, clamped to 0.
    if (nearest) t = AtLeast0(NearestOn(blk, t));
    // The end starts open and is shortened only when toNote is off and a later expression change
    // exists. With t = 960 and the next change at 1920, e is 1920; without one it stays
    // 4294967295. With toNote on, e stays open and the flag goes on to ContCcTimeRelFix.
    std::int64_t e = kOpenEnd;
    if (!toNote)
        if (const std::int64_t next = NextExpr(blk, t); next != kCcTimeNoTime) e = next;
    return U::ContCcTimeRelFix(wrk, blk, t, e, toNote, centre, GetContNo(), 100, m_add);
}

// Bit 1 starts at the nearest note-on and bit 2 sets toNote; higher bits are not looked at, so no
// type is refused. Centre is always 0 from here, although the CreWrkContCc methods accept it.
int CArticExpStresContCcTimeRelFix::ConvToWrk()
{
    const std::uint8_t toNote = (GetType() & 2) ? 1 : 0;
    if (GetType() & 1)
        return Reported(CreWrkContCcType1(toNote, 0), qv::txt::kExpStresCcNearMsg, "ConvToWrk => CreWrkContCcType1");
    return Reported(CreWrkContCcType0(toNote, 0), qv::txt::kExpStresCcMsg, "ConvToWrk => CreWrkContCcType0");
}

// ---- Line descriptions ----------------------------------------------------------------------
// A passed-over start refuses the line; a passed-over end builds nothing.

namespace descStresContCcTime {
using C = CArticExpStresContCcTime;
using R = CArticExpStresContCcTimeRel;
using namespace qv::desc;
// The opening fields, type and start position, are shared by all four descriptions below, so a
// change here alters the line of every class in this group.
constexpr auto kHead = Args(Field<&C::GetType, &C::SetType>(),
                            MeasWndStart<C>(Read::Comma, Skip::Refuse));
// Adds the range end and then the controller number, for the two classes that work over a range.
// The other two have no end field and list the controller number themselves, right after the head.
constexpr auto kRange = Args(kHead, MeasWndEnd<R>(Read::Comma, Skip::BuildNothing, TimeForm::EndAfterLead),
                             Field<&C::GetContNo, &C::SetContNo>());
} // namespace descStresContCcTime

namespace descStresContCcTimeAbs {
using C = CArticExpStresContCcTimeAbs;
using namespace qv::desc;
// Read::Last goes on the final field only; a field added after it would have to take the mark
// over.
constexpr auto kArgs = Args(descStresContCcTime::kHead, Field<&C::GetContNo, &C::SetContNo>(),
                            Field<&C::GetContVal, &C::SetContVal>(Read::Last));
} // namespace descStresContCcTimeAbs
// kArgs is constexpr and so is ready before any start-up initialisation runs, which means Describe
// can use it here regardless of the order in which other globals are set up.
const qv::desc::ExpDesc CArticExpStresContCcTimeAbs::kDesc =
    qv::desc::Describe<CArticExpStresContCcTimeAbs>(descStresContCcTimeAbs::kArgs);

namespace descStresContCcTimeRelFix {
using C = CArticExpStresContCcTimeRelFix;
using namespace qv::desc;
// Same layout as the fixed-value line, but the last field is the signed add value instead of an
// absolute level.
constexpr auto kArgs = Args(descStresContCcTime::kHead, Field<&C::GetContNo, &C::SetContNo>(),
                            Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresContCcTimeRelFix
const qv::desc::ExpDesc CArticExpStresContCcTimeRelFix::kDesc =
    qv::desc::Describe<CArticExpStresContCcTimeRelFix>(descStresContCcTimeRelFix::kArgs, qv::desc::Closing::Empty);

namespace descStresContCcTimeRelAreaFix {
using C = CArticExpStresContCcTimeRelAreaFix;
using namespace qv::desc;
// The controller number already comes with kRange, so only magnitude and add follow it.
constexpr auto kArgs = Args(descStresContCcTime::kRange, Field<&C::GetMag, &C::SetMag>(),
                            Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresContCcTimeRelAreaFix
const qv::desc::ExpDesc CArticExpStresContCcTimeRelAreaFix::kDesc =
    qv::desc::Describe<CArticExpStresContCcTimeRelAreaFix>(descStresContCcTimeRelAreaFix::kArgs);

namespace descStresContCcTimeRelCrv {
using C = CArticExpStresContCcTimeRelCrv;
using namespace qv::desc;
// The non-zero check on the last field belongs to the line description; SetDevide and the
// constructors store the number as it comes, so code that builds a curve directly has to pass a
// non-zero value itself.
constexpr auto kArgs = Args(descStresContCcTime::kRange, Field<&C::GetStartAdd, &C::SetStartAdd>(),
                            Field<&C::GetEndAdd, &C::SetEndAdd>(), Field<&C::GetCurve, &C::SetCurve>(),
                            Field<&C::GetDevide, &C::SetDevide>(Read::Last, Skip::Keep, Check::NonZero));
} // namespace descStresContCcTimeRelCrv
const qv::desc::ExpDesc CArticExpStresContCcTimeRelCrv::kDesc =
    qv::desc::Describe<CArticExpStresContCcTimeRelCrv>(descStresContCcTimeRelCrv::kArgs);
