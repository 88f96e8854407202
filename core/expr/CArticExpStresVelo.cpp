/*
 * Changes note velocities in stage 1 in three ways: on an expression's target notes, at a
 * position, and along a curve over a range. ConvToWrk is the entry for each way and returns 0 on
 * success. The target classes supply a per-event edit that a common base runs over the targets.
 * The position classes resolve a tick in the base and leave the edit at that tick to Apply. The
 * curve class takes its block from its first target's event and walks that block's list itself.
 * The descriptions at the end tie getters and setters to the fields of each class's text line.
 */
#include "expr/CArticExpStresVelo.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "edit/WrkListWalk.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CExString.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {

using U = CArticWrkUtil;

// The whole type byte goes into the text as a number, so type 2 gives the label followed by 2.
qv::ByteString VeloTypeDetail(std::uint8_t type)
{
    CExString text;
    text.SetLong(type);
    return qv::ByteString(qv::txt::kExpTypeDetail) + text;
}

// Takes an int so that a sum or a negative level arrives unwrapped and is cut to the range only
// here: 120 + 20 gives 127, and 10 - 30 gives 0.
std::uint8_t VeloClamped(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 127)); }

} // namespace

// ---- Bases ----------------------------------------------------------------------------------

CArticExpStresVelo::CArticExpStresVelo(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpStres(owner, evntNo, targets)
{
}

CArticExpStresVeloNote::CArticExpStresVeloNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpStresVelo(owner, evntNo, targets)
{
}

// The loop over the targets lives in RunPerTarget; the derived class decides through the virtual
// ModWrkNoteVel what happens to one event. An override must return non-zero for an event it cannot
// edit.
int CArticExpStresVeloNote::ConvToWrk()
{
    return Targets().RunPerTarget(*this, [this](CArticWrkEvnt* e) { return ModWrkNoteVel(e); });
}

// ---- Target notes ---------------------------------------------------------------------------

CArticExpStresVeloNoteAbs::CArticExpStresVeloNoteAbs(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, std::uint8_t velo)
    : CArticExpStresVeloNote(owner, evntNo, targets), m_velo(velo)
{
}

std::uint8_t CArticExpStresVeloNoteAbs::GetVelo() const { return m_velo; }
void CArticExpStresVeloNoteAbs::SetVelo(std::uint8_t velo) { m_velo = velo; }

// The whole status byte must be 0x90, so a note-on with a channel in its low bits, such as 0x91,
// is refused with 1 and left as it was. The curve walk below masks those bits off instead.
int CArticExpStresVeloNoteAbs::ModWrkNoteVel(CArticWrkEvnt* evnt)
{
    if (!evnt || evnt->GetStatus() != 0x90) return 1;
    evnt->SetPost2(m_velo);
    return 0;
}

CArticExpStresVeloNoteRel::CArticExpStresVeloNoteRel(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, std::int8_t add)
    : CArticExpStresVeloNote(owner, evntNo, targets), m_add(add)
{
}

std::int8_t CArticExpStresVeloNoteRel::GetAdd() const { return m_add; }
void CArticExpStresVeloNoteRel::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpStresVeloNoteRel::ConvToWrk()
{
    // With nothing to add, the targets are not even looked at, so an expression with an add of 0
    // succeeds whatever its target list holds.
    if (m_add == 0) return 0;
    return CArticExpStresVeloNote::ConvToWrk();
}

int CArticExpStresVeloNoteRel::ModWrkNoteVel(CArticWrkEvnt* evnt)
{
    if (!evnt || evnt->GetStatus() != 0x90) return 1;
    // The sum is formed as an int before clamping, so a signed add works in both directions: 100
    // with -20 gives 80, and 120 with 20 gives 127.
    evnt->SetPost2(VeloClamped(evnt->GetPost2() + m_add));
    return 0;
}

// ---- Position -------------------------------------------------------------------------------

CArticExpStresVeloTime::CArticExpStresVeloTime(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                               const CArticMeas* meas)
    : CArticExpStresVelo(owner, evntNo, nullptr), m_type(type)
{
    // A null position leaves m_meas at the value it was constructed with.
    if (meas) m_meas = *meas;
}

std::uint8_t CArticExpStresVeloTime::GetType() const { return m_type; }
void CArticExpStresVeloTime::SetType(std::uint8_t type) { m_type = type; }

// Types 0 and 1 are the supported ones; a higher number is reported with its value and returns 1
// before any block is looked up. A failure of the edit itself is reported here once, under the
// name of the step that ran, and its code is returned unchanged.
int CArticExpStresVeloTime::ConvToWrk()
{
    const char* title = qv::txt::kWrkUtilEditStage1Title;
    if (m_type > 1) {
        DispErrMsg(title, qv::txt::kExpUnknownTypeMsg, "ConvToWrk", VeloTypeDetail(m_type));
        return 1;
    }
    const bool nearest = m_type == 1;
    const int r = nearest ? ResetWrkVeloType1() : ResetWrkVeloType0();
    if (r != 0)
        DispErrMsg(title, nearest ? qv::txt::kExpVeloNearMsg : qv::txt::kExpVeloTimeMsg,
                   nearest ? "ConvToWrk => ResetWrkVeloType1" : "ConvToWrk => ResetWrkVeloType0", "");
    return r;
}

int CArticExpStresVeloTime::ResetWrkVeloType0() { return ResetWrkVelo(false); }
int CArticExpStresVeloTime::ResetWrkVeloType1() { return ResetWrkVelo(true); }

// Works on intermediate block 0 and needs an owner, that block and its model; without one of them
// it returns 1. The position becomes a tick first, then moves to the nearest note if asked, and
// only then goes to Apply, so the derived classes receive a final tick.
int CArticExpStresVeloTime::ResetWrkVelo(bool nearest)
{
    CArticWrkBlk* blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    std::int64_t t = 0;
    // GetTime takes a pointer it could write through, so it gets a copy and the expression's own
    // position stays as it was read.
    CArticMeas meas = m_meas;
    if (const int r = U::GetTime(wrk, 0, &meas, &t)) return r;
    if (nearest) {
        int found = 0;
        if (const int r = U::GetNearNoteTime2(blk, 0, &t, &found)) return r;
        // Without a note to move to there is no tick to edit at, so type 1 fails here and
        // ConvToWrk reports it with the nearest-note message.
        if (!found) return 1;
    }
    return Apply(wrk, blk, t);
}

CArticExpStresVeloTimeAbs::CArticExpStresVeloTimeAbs(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                                     const CArticMeas* meas, std::uint8_t velo)
    : CArticExpStresVeloTime(owner, evntNo, type, meas), m_velo(velo)
{
}

std::uint8_t CArticExpStresVeloTimeAbs::GetVelo() const { return m_velo; }
void CArticExpStresVeloTimeAbs::SetVelo(std::uint8_t velo) { m_velo = velo; }

int CArticExpStresVeloTimeAbs::Apply(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t)
{
    // The result travels back through ResetWrkVelo to ConvToWrk, which does the reporting, so no
    // message is raised here.
    return U::NoteVeloTimeAbs(wrk, blk, t, m_velo);
}

CArticExpStresVeloTimeRel::CArticExpStresVeloTimeRel(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                                     const CArticMeas* meas, std::int8_t add)
    : CArticExpStresVeloTime(owner, evntNo, type, meas), m_add(add)
{
}

std::int8_t CArticExpStresVeloTimeRel::GetAdd() const { return m_add; }
void CArticExpStresVeloTimeRel::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpStresVeloTimeRel::Apply(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t)
{
    return U::NoteVeloTimeRel(wrk, blk, t, m_add);
}

// ---- Curve over a range ---------------------------------------------------------------------

CArticExpStresVeloTimeRelCrv::CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo,
                                                           std::uint8_t type, const EvntList* targets,
                                                           const CArticMeas* meas, const CArticMeas* endMeas,
                                                           std::int8_t startAdd, std::int8_t endAdd,
                                                           std::int8_t curve)
    : CArticExpStresVelo(owner, evntNo, targets), m_type(type), m_startAdd(startAdd), m_endAdd(endAdd),
      m_curve(curve)
{
    if (meas) m_meas = *meas;
    if (endMeas) m_endMeas = *endMeas;
    // Event type 1 tells CreWrkVelo to take the end of the range from m_endMeas; m_timeW is then
    // not read.
    SetEvntType(1);
}

CArticExpStresVeloTimeRelCrv::CArticExpStresVeloTimeRelCrv(CArticExpBlk* owner, std::uint32_t evntNo,
                                                           std::uint8_t type, const EvntList* targets,
                                                           const CArticMeas* meas, std::uint32_t timeW,
                                                           std::int8_t startAdd, std::int8_t endAdd,
                                                           std::int8_t curve)
    : CArticExpStresVelo(owner, evntNo, targets), m_type(type), m_startAdd(startAdd), m_endAdd(endAdd),
      m_curve(curve)
{
    if (meas) m_meas = *meas;
    m_timeW = timeW;
    // Event type 2 makes CreWrkVelo compute the end as start plus m_timeW, and m_endMeas is then
    // not read.
    SetEvntType(2);
}

std::uint8_t CArticExpStresVeloTimeRelCrv::GetType() const { return m_type; }
std::int8_t CArticExpStresVeloTimeRelCrv::GetStartAdd() const { return m_startAdd; }
std::int8_t CArticExpStresVeloTimeRelCrv::GetEndAdd() const { return m_endAdd; }
std::int8_t CArticExpStresVeloTimeRelCrv::GetCurve() const { return m_curve; }
void CArticExpStresVeloTimeRelCrv::SetType(std::uint8_t type) { m_type = type; }
void CArticExpStresVeloTimeRelCrv::SetStartAdd(std::int8_t startAdd) { m_startAdd = startAdd; }
void CArticExpStresVeloTimeRelCrv::SetEndAdd(std::int8_t endAdd) { m_endAdd = endAdd; }
void CArticExpStresVeloTimeRelCrv::SetCurve(std::int8_t curve) { m_curve = curve; }

// The targets serve here only to find the block: the first target's work event names it, and the
// curve then applies to the notes of that block by time, whether or not they are targets. An empty
// list or an unusable first event is reported and returns 1.
int CArticExpStresVeloTimeRelCrv::ConvToWrk()
{
    EvntList* list = GetWrkEvntList();
    CArticWrkEvnt* first = (list && !list->IsEmpty()) ? list->GetHead() : nullptr;
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    CArticWrkBlk* blk = CArticExpTargetList::Usable(model, first) ? first->GetOwner() : nullptr;
    if (!blk) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, "", "ConvToWrk", "");
        return 1;
    }
    // Type is a set of bits: 1 moves both ends to the nearest notes, 2 replaces velocities instead
    // of adding to them, 4 carries the end value on past the range. Type 6, for example, replaces
    // and carries on between the exact positions. Higher bits are ignored.
    const std::uint8_t mode = (m_type & 2) ? 1 : 0;
    const std::uint8_t tail = (m_type & 4) ? 1 : 0;
    const bool nearest = (m_type & 1) != 0;
    const int r = nearest ? CreWrkVeloType1(blk, mode, tail) : CreWrkVeloType0(blk, mode, tail);
    if (r != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, nearest ? qv::txt::kExpVeloNearMsg : qv::txt::kExpVeloTimeMsg,
                   nearest ? "ConvToWrk => CreWrkVeloType1" : "ConvToWrk => CreWrkVeloType0", "");
    return r;
}

int CArticExpStresVeloTimeRelCrv::CreWrkVeloType0(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t tail)
{
    return CreWrkVelo(blk, false, mode, tail);
}

int CArticExpStresVeloTimeRelCrv::CreWrkVeloType1(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t tail)
{
    return CreWrkVelo(blk, true, mode, tail);
}

int CArticExpStresVeloTimeRelCrv::CreWrkVelo(CArticWrkBlk* blk, bool nearest, std::uint8_t mode, std::uint8_t tail)
{
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    // An expression whose event type is still 0 has no form for the end of its range, so it fails
    // before any time is computed.
    if (!wrk || GetEvntType() == 0) return 1;
    std::int64_t start = 0;
    std::int64_t end = 0;
    CArticMeas meas = m_meas;
    if (const int r = U::GetTime(wrk, 0, &meas, &start)) return r;
    if (GetEvntType() == 1) {
        CArticMeas endMeas = m_endMeas;
        if (const int r = U::GetTime(wrk, 0, &endMeas, &end)) return r;
    } else {
        // The width counts from the exact start, before any move to a note: a start of 1920 with a
        // width of 480 ends at 2400.
        end = WrkTime::Add(start, m_timeW);
    }
    // Each end moves to its own nearest note, so the range can grow or shrink. Both may land on
    // the same note; start then equals end and the curve part changes nothing, though the tail may
    // still apply.
    if (nearest) {
        int found = 0;
        if (const int r = U::GetNearNoteTime2(blk, 0, &start, &found)) return r;
        if (const int r = U::GetNearNoteTime2(blk, 0, &end, &found)) return r;
    }
    if (mode == 0) return AddVeloCrv(blk, start, end, tail);
    if (mode == 1) return ReplaceVeloCrv(blk, start, end, tail);
    return 0;
}

// The walk shared by adding and replacing. inRange maps an old velocity and the curve level to the
// new velocity for notes from start to end, both included; inTail maps the old velocity for notes
// after end. A block without an event list gives 1.
template <class InRange, class InTail>
int CArticExpStresVeloTimeRelCrv::VeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                          std::uint8_t tail, InRange inRange, InTail inTail)
{
    U::EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return 1;
    std::int64_t limit = U::kNoTime;
    CArticWrkEvnt* next = nullptr;
    // The tail stops before the next note entry the block's conditions give for end; without
    // conditions or such an entry, limit stays at kNoTime. With an end of 3840 and an entry at
    // 4500, a note at 3900 belongs to the tail and one at 4500 does not.
    if (CArticWrkCond* cond = blk->GetCond(); cond && cond->GetNextEvntNote(end, &next) == 0 && next)
        limit = next->GetTime();
    if (start >= limit) return 0;
    const std::int64_t length = WrkTime::Sub(end, start);
    // Held wider than the two int8 values because their difference may not fit in one: from -100
    // to 100 is 200.
    const std::int32_t range = m_endAdd - m_startAdd;
    bool ordered = false;
    // Events before start are passed over, so the walk may begin at start.
    for (qv::Position pos = qv::edit::TimeStart(list, start, &ordered); pos;) {
        // GetNext moves pos on before the event is examined, so skipping an empty entry cannot
        // stall the loop.
        CArticWrkEvnt* e = list->GetNext(pos);
        if (!e) continue;
        const std::int64_t t = e->GetTime();
        const bool note = (e->GetStatus() & 0xF0) == 0x90;
        if (t >= start && t <= end) {
            // Requiring start < end keeps a zero length away from CalcCrvLevel. The level depends
            // on the distance from start: in a range from 1920 to 3840, a note at 2400 is 480
            // ticks into a length of 1920.
            if (note && start < end)
                e->SetPost2(inRange(e->GetPost2(), U::CalcCrvLevel(t - start, length, range, m_startAdd, m_curve)));
        } else if (t > end) {
            // Without a tail, the first event past end finishes the walk, whether it is a note or
            // not.
            if (tail == 0) break;
            if (tail == 1 && t < limit && note) e->SetPost2(inTail(e->GetPost2()));
        }
    }
    return 0;
}

// The curve level is an offset on each note's own velocity, so differences between notes survive
// until the clamp: level 40 turns 60 into 100 but 100 into 127. Tail notes get the constant
// m_endAdd.
int CArticExpStresVeloTimeRelCrv::AddVeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                             std::uint8_t tail)
{
    return VeloCrv(
        blk, start, end, tail, [](std::uint8_t v, std::int8_t level) { return VeloClamped(v + level); },
        [this](std::uint8_t v) { return VeloClamped(v + m_endAdd); });
}

// The old velocity is ignored and the level itself becomes the new one, so startAdd and endAdd act
// as absolute velocities here; a negative level gives 0. Tail notes are all set to m_endAdd.
int CArticExpStresVeloTimeRelCrv::ReplaceVeloCrv(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                                 std::uint8_t tail)
{
    return VeloCrv(
        blk, start, end, tail, [](std::uint8_t, std::int8_t level) { return VeloClamped(level); },
        [this](std::uint8_t) { return VeloClamped(m_endAdd); });
}

// ---- Line descriptions ----------------------------------------------------------------------

namespace descStresVeloNoteAbs {
using C = CArticExpStresVeloNoteAbs;
using namespace qv::desc;
// Each description sits in its own namespace because C and kArgs are reused for every class in
// this file.
constexpr auto kArgs = Args(Targets(), Field<&C::GetVelo, &C::SetVelo>(Read::Last));
} // namespace descStresVeloNoteAbs
// kArgs is constexpr, so it is ready at compile time and kDesc does not depend on the order in
// which other static objects are initialised.
const qv::desc::ExpDesc CArticExpStresVeloNoteAbs::kDesc =
    qv::desc::Describe<CArticExpStresVeloNoteAbs>(descStresVeloNoteAbs::kArgs);

namespace descStresVeloNoteRel {
using C = CArticExpStresVeloNoteRel;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresVeloNoteRel
const qv::desc::ExpDesc CArticExpStresVeloNoteRel::kDesc =
    qv::desc::Describe<CArticExpStresVeloNoteRel>(descStresVeloNoteRel::kArgs);

// Type and the position (required) that open both position lines.
namespace descStresVeloTime {
using C = CArticExpStresVeloTime;
using namespace qv::desc;
// Both position classes inherit these accessors from CArticExpStresVeloTime, so one head serves
// both; changing it changes the start of both lines.
constexpr auto kHead = Args(Field<&C::GetType, &C::SetType>(),
                            MeasWndStart<C>(Read::Comma, Skip::Refuse));
} // namespace descStresVeloTime

namespace descStresVeloTimeAbs {
using C = CArticExpStresVeloTimeAbs;
using namespace qv::desc;
constexpr auto kArgs = Args(descStresVeloTime::kHead, Field<&C::GetVelo, &C::SetVelo>(Read::Last));
} // namespace descStresVeloTimeAbs
const qv::desc::ExpDesc CArticExpStresVeloTimeAbs::kDesc =
    qv::desc::Describe<CArticExpStresVeloTimeAbs>(descStresVeloTimeAbs::kArgs);

namespace descStresVeloTimeRel {
using C = CArticExpStresVeloTimeRel;
using namespace qv::desc;
constexpr auto kArgs = Args(descStresVeloTime::kHead, Field<&C::GetAdd, &C::SetAdd>(Read::Last));
} // namespace descStresVeloTimeRel
const qv::desc::ExpDesc CArticExpStresVeloTimeRel::kDesc =
    qv::desc::Describe<CArticExpStresVeloTimeRel>(descStresVeloTimeRel::kArgs);

// Lenient: a passed-over start or end, or no block, builds nothing and counts as read.
namespace descStresVeloTimeRelCrv {
using C = CArticExpStresVeloTimeRelCrv;
using namespace qv::desc;
// Type comes before the targets here, and the start comes before the end. Unlike the position
// lines, which refuse a skipped position, this one uses BuildNothing for both ends.
constexpr auto kArgs = Args(Field<&C::GetType, &C::SetType>(), Targets(),
                            MeasWndStart<C>(Read::Comma, Skip::BuildNothing),
                            MeasWndEnd<C>(Read::Comma, Skip::BuildNothing, TimeForm::EndBeforeLast),
                            Field<&C::GetStartAdd, &C::SetStartAdd>(), Field<&C::GetEndAdd, &C::SetEndAdd>(),
                            Field<&C::GetCurve, &C::SetCurve>(Read::Last));
} // namespace descStresVeloTimeRelCrv
const qv::desc::ExpDesc CArticExpStresVeloTimeRelCrv::kDesc = qv::desc::Describe<CArticExpStresVeloTimeRelCrv>(
    descStresVeloTimeRelCrv::kArgs, qv::desc::Closing::Ignore, qv::desc::NoBlock::BuildNothing);
