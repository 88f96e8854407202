/*
 * Turns time expressions into changed note times, in two ways. The plain shifts hand a tick offset
 * to one shared loop that moves each target, re-sorts it in its block and records the shift on its
 * source. Swing and waltz first choose a base tick for their groups, then pass a mapping function
 * to a second shared loop, which finds the group of each note's start and end and writes both back
 * together. Both loops work target by target without undoing earlier ones, so a failure part way
 * leaves the targets before it changed. The tables at the end tie the argument order of each
 * expression line to the getters and setters.
 */
#include "expr/CArticExpTime.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

// ---- CArticExpTime --------------------------------------------------------------------------

CArticExpTime::CArticExpTime(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

void CArticExpTime::ReportConv()
{
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpOpeCreMsg, "ConvToWrk", "");
}

// Looks at the head entry only: when the model does not hold it the result is null, even if later
// entries are usable. Swing and waltz take their group base from this event.
CArticWrkEvnt* CArticExpTime::FirstTarget() const
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return nullptr;
    CArticWrkEvnt* e = list->GetHead();
    return CArticExpTargetList::Usable(CArticExpTargetList::ModelOf(*this), e) ? e : nullptr;
}

int CArticExpTime::ShiftTargets(std::int32_t time, bool wipe)
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) {
        ReportConv();
        return 1;
    }
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    for (CArticWrkEvnt* e : *list) {
        // An unusable entry ends the whole shift here, whereas ReTime skips it and goes on.
        if (!CArticExpTargetList::Usable(model, e)) {
            ReportConv();
            return 1;
        }
        // The old time has to be read before SetTime, since both the source's shift and the wipe
        // range are worked out from it.
        const std::int64_t old = e->GetTime();
        std::int64_t now = WrkTime::Add(old, time);
        // Times stop at tick 0, so the shift made can be smaller than the one asked for: 40
        // shifted by -100 lands on 0, a shift of -40.
        if (now < 0) now = 0;
        e->SetTime(now, 1);
        CArticWrkBlk* blk = e->GetOwner();
        // Changing the time does not change the event's place in the block, so it is re-sorted
        // after SetTime. An event without a block or a position is only given its new time.
        if (blk && e->GetPosEvnt()) blk->Move(e);
        // Adds the clamped difference, not the requested time, so that repeated shifts sum
        // correctly: 40 shifted by -100 adds -40, and a following +30 leaves -10 in total.
        if (CArticWrkEvnt* src = e->GetProcWrkEvnt()) src->AddTimeShift(WrkTime::Sub(now, old));
        if (wipe) {
            // A failing wipe ends the loop after this target has already been moved and its source
            // updated.
            if (const int r = CArticWrkUtil::WipeContDataTimeArea(blk, now, old)) return r;
        }
    }
    return 0;
}

// Start and end are looked up separately, so each is mapped in its own group. With base 960 and
// groups of 480, a note from 1320 to 1680 has its start in the group at 960 and its end in the one
// at 1440. The map receives time, group start and result pointer for the start, then the same
// three for the end; a nonzero return ends the loop.
template <class Map>
int CArticExpTime::ReTime(std::int64_t base, std::uint32_t groupTime, Map map)
{
    const EvntList* list = GetWrkEvntList();
    if (!GetOwner() || !list || list->IsEmpty()) return 1;
    // The toolkit's failures here are this expression's, whoever runs it.
    const CArticWrkUtil::ExpEvntScope own(this);
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    // Stays 1 if every entry is skipped below, so a run that re-times nothing counts as a failure.
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        if (!CArticExpTargetList::Usable(model, e)) continue;
        const std::int64_t on = e->GetTime();
        const std::int64_t off = WrkTime::End(on, e->GetGateTime());
        std::int64_t gOn = 0;
        std::int64_t gOff = 0;
        // Fails for a time before base, for example a target at 100 when base is 960. Nothing has
        // been written to this note yet, so it keeps its times.
        if (const int r = CArticWrkUtil::GetMathGroupTime(base, groupTime, on, &gOn)) return r;
        if (const int r = CArticWrkUtil::GetMathGroupTime(base, groupTime, off, &gOff)) return r;
        // Preset to the present times, so a map that leaves a result alone keeps that end of the
        // note where it is.
        std::int64_t newOn = on;
        std::int64_t newOff = off;
        if (const int r = map(on, gOn, &newOn, off, gOff, &newOff)) return r;
        // Both ends are set in one call after both were mapped, so a mapping failure cannot leave
        // a note with only one end moved.
        result = CArticWrkUtil::ResetNoteOnOff(e, newOn, newOff);
        if (result != 0) break;
    }
    return result;
}

// ---- CArticExpTimeSft -----------------------------------------------------------------------

CArticExpTimeSft::CArticExpTimeSft(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::int32_t time)
    : CArticExpTime(owner, evntNo, targets), m_time(time)
{
}

std::int32_t CArticExpTimeSft::GetTime() const { return m_time; }
void CArticExpTimeSft::SetTime(std::int32_t time) { m_time = time; }
int CArticExpTimeSft::ConvToWrk() { return ShiftTargets(m_time, false); }

// ---- CArticExpTimeSft2 ----------------------------------------------------------------------

CArticExpTimeSft2::CArticExpTimeSft2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     std::int32_t time, std::uint8_t type)
    : CArticExpTime(owner, evntNo, targets), m_time(time), m_type(type)
{
}

std::int32_t CArticExpTimeSft2::GetTime() const { return m_time; }
std::uint8_t CArticExpTimeSft2::GetType() const { return m_type; }
void CArticExpTimeSft2::SetTime(std::int32_t time) { m_time = time; }
void CArticExpTimeSft2::SetType(std::uint8_t type) { m_type = type; }
// Only bit 0 of Type is looked at. With it set, moving a note from 200 to 100 also brings
// controllers at 150 and 200 to 100, while those at 90 and 201 stay.
int CArticExpTimeSft2::ConvToWrk() { return ShiftTargets(m_time, (m_type & 1) != 0); }

// ---- CArticExpTimeSwing ---------------------------------------------------------------------

CArticExpTimeSwing::CArticExpTimeSwing(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::uint32_t groupTime, std::uint8_t devNum,
                                       std::uint8_t point, std::uint32_t pointTime)
    : CArticExpTime(owner, evntNo, targets), m_type(type), m_groupTime(groupTime), m_devNum(devNum), m_point(point),
      m_pointTime(pointTime)
{
}

void CArticExpTimeSwing::GetType(std::uint8_t type) { m_type = type; }
std::uint8_t CArticExpTimeSwing::GetType() const { return m_type; }
std::uint32_t CArticExpTimeSwing::GetGroupTime() const { return m_groupTime; }
std::uint8_t CArticExpTimeSwing::GetDevNum() const { return m_devNum; }
std::uint8_t CArticExpTimeSwing::GetPoint() const { return m_point; }
std::uint32_t CArticExpTimeSwing::GetPointTime() const { return m_pointTime; }
void CArticExpTimeSwing::SetGroupTime(std::uint32_t groupTime) { m_groupTime = groupTime; }
void CArticExpTimeSwing::SetDevNum(std::uint8_t devNum) { m_devNum = devNum; }
void CArticExpTimeSwing::SetPoint(std::uint8_t point) { m_point = point; }
void CArticExpTimeSwing::SetPointTime(std::uint32_t pointTime) { m_pointTime = pointTime; }

int CArticExpTimeSwing::CreWrkSwingType01(std::uint8_t groupMode, std::uint8_t moveOn, std::uint8_t moveOff)
{
    // Repeated here although ConvToWrk tests GroupTime too, because this method can be called
    // directly and divides by it below. This path returns 1 without a report of its own.
    if (groupMode > 1 || m_groupTime == 0) return 1;
    const EvntList* list = GetWrkEvntList();
    if (!GetOwner() || !list || list->IsEmpty()) return 1;
    const CArticWrkEvnt* first = FirstTarget();
    // Without a usable head target the groups are counted from tick 0.
    std::int64_t base = first ? first->GetTime() : 0;
    if (groupMode == 1) {
        // Floor to a multiple of GroupTime counted from tick 0.
        std::int64_t k = base / m_groupTime;
        // Integer division rounds toward zero, so a negative base needs one step down: -100 with
        // GroupTime 480 gives 0, corrected to -1, hence -480. A base of 1000 gives 2, hence 960.
        if (base < 0 && base % m_groupTime != 0) --k;
        base = k * m_groupTime;
    }
    const std::int64_t len = m_groupTime;
    return ReTime(base, m_groupTime,
                  [&](std::int64_t on, std::int64_t gOn, std::int64_t* newOn, std::int64_t off, std::int64_t gOff,
                      std::int64_t* newOff) {
                      // With a group at 960, GroupTime 480, two divisions and point 1 moved to
                      // 320, the middle offset 240 becomes 320, so 1200 goes to 1280. Offset 360
                      // becomes 320 + 120 x 160 / 240 = 400, so 1320 goes to 1360.
                      if (moveOn) {
                          if (const int r = CArticWrkUtil::GetMathCopyFig(gOn, WrkTime::Add(gOn, len), on, m_devNum,
                                                                          m_point, m_pointTime, newOn))
                              return r;
                      }
                      // With only one end moved the length changes: a note from 1200 to 1320 whose
                      // start goes to 1280 keeps its end and shrinks to 40 ticks.
                      if (moveOff) {
                          if (const int r = CArticWrkUtil::GetMathCopyFig(gOff, WrkTime::Add(gOff, len), off,
                                                                          m_devNum, m_point, m_pointTime, newOff))
                              return r;
                      }
                      return 0;
                  });
}

int CArticExpTimeSwing::ConvToWrk()
{
    if (m_groupTime == 0) {
        ReportConv();
        return 1;
    }
    // Bits 1 and 2 are inverted on the way in, since a set bit means keep: Type 0 moves both ends,
    // Type 6 neither. Even then the group search runs and can fail.
    return CreWrkSwingType01(m_type & 1, (m_type & 2) ? 0 : 1, (m_type & 4) ? 0 : 1);
}

// ---- CArticExpTimeWaltz ---------------------------------------------------------------------

CArticExpTimeWaltz::CArticExpTimeWaltz(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::uint32_t groupTime, std::uint8_t devNum,
                                       std::uint8_t point1, std::uint32_t point1Time, std::uint8_t point2,
                                       std::uint32_t point2Time)
    : CArticExpTime(owner, evntNo, targets), m_type(type), m_groupTime(groupTime), m_devNum(devNum),
      m_point1(point1), m_point1Time(point1Time), m_point2(point2), m_point2Time(point2Time)
{
}

void CArticExpTimeWaltz::GetType(std::uint8_t type) { m_type = type; }
std::uint8_t CArticExpTimeWaltz::GetType() const { return m_type; }
std::uint32_t CArticExpTimeWaltz::GetGroupTime() const { return m_groupTime; }
std::uint8_t CArticExpTimeWaltz::GetDevNum() const { return m_devNum; }
std::uint8_t CArticExpTimeWaltz::GetPoint1() const { return m_point1; }
std::uint32_t CArticExpTimeWaltz::GetPoint1Time() const { return m_point1Time; }
std::uint8_t CArticExpTimeWaltz::GetPoint2() const { return m_point2; }
std::uint32_t CArticExpTimeWaltz::GetPoint2Time() const { return m_point2Time; }
void CArticExpTimeWaltz::SetGroupTime(std::uint32_t groupTime) { m_groupTime = groupTime; }
void CArticExpTimeWaltz::SetDevNum(std::uint8_t devNum) { m_devNum = devNum; }
void CArticExpTimeWaltz::SetPoint1(std::uint8_t point) { m_point1 = point; }
void CArticExpTimeWaltz::SetPoint1Time(std::uint32_t pointTime) { m_point1Time = pointTime; }
void CArticExpTimeWaltz::SetPoint2(std::uint8_t point) { m_point2 = point; }
void CArticExpTimeWaltz::SetPoint2Time(std::uint32_t pointTime) { m_point2Time = pointTime; }

int CArticExpTimeWaltz::CreWrkWaltzType01(std::uint8_t groupMode)
{
    if (groupMode > 1 || m_groupTime == 0) return 1;
    const EvntList* list = GetWrkEvntList();
    if (!GetOwner() || !list || list->IsEmpty()) return 1;
    std::int64_t base = 0;
    CArticWrkEvnt* first = FirstTarget();
    CArticWrkBlk* blk = first ? first->GetOwner() : nullptr;
    // Needs the model to find the beat; when the target, its block or the model is missing, base
    // stays 0.
    if (CArticWrk* model = blk ? blk->GetWrk() : nullptr) {
        base = first->GetTime();
        if (groupMode == 1) {
            // Replaces base in place with the head of its beat, such as 1500 with 1440 in 3/4. A
            // failure returns before any target is touched.
            if (const int r = CArticWrkUtil::GetTime(model, 2, &base)) return r;
        }
    }
    const std::int64_t len = m_groupTime;
    // Maps one time within the group starting at g. For a group of 1440 in three divisions with
    // the points at 400 and 900, offset 600 lies 120 past the first division and becomes 400 + 120
    // x 500 / 480 = 525.
    const auto image = [&](std::int64_t g, std::int64_t t, std::int64_t* out) {
        return CArticWrkUtil::GetMathCopyFig2(g, WrkTime::Add(g, len), t, m_devNum, m_point1, m_point1Time, m_point2,
                                              m_point2Time, out);
    };
    return ReTime(base, m_groupTime,
                  [&](std::int64_t on, std::int64_t gOn, std::int64_t* newOn, std::int64_t off, std::int64_t gOff,
                      std::int64_t* newOff) {
                      // Waltz has no keep bits, so both ends are mapped each time.
                      if (const int r = image(gOn, on, newOn)) return r;
                      return image(gOff, off, newOff);
                  });
}

int CArticExpTimeWaltz::ConvToWrk()
{
    if (m_groupTime == 0) {
        ReportConv();
        return 1;
    }
    return CreWrkWaltzType01(m_type & 1);
}

// ---- Line descriptions ----------------------------------------------------------------------
// The shifts read every argument whatever follows it; swing and waltz take all but their last
// only before a ",". Nothing after the last argument is looked at.

namespace descTime {
using namespace qv::desc;
using Sft = CArticExpTimeSft;
constexpr auto kSft = Args(Targets(), Field<&Sft::GetTime, &Sft::SetTime>(Read::Last));
using Sft2 = CArticExpTimeSft2;
constexpr auto kSft2 = Args(Targets(), Field<&Sft2::GetTime, &Sft2::SetTime>(Read::Always),
                            Field<&Sft2::GetType, &Sft2::SetType>(Read::Last));
// GetType names both the reader and the writer, so its bare address is ambiguous. The casts pick
// the const overload for reading and the one taking a value for storing.
template <class C>
constexpr Arg TypeOf()
{
    return Field<static_cast<std::uint8_t (C::*)() const>(&C::GetType),
                 static_cast<void (C::*)(std::uint8_t)>(&C::GetType)>();
}
using Sw = CArticExpTimeSwing;
constexpr auto kSwing = Args(Targets(), TypeOf<Sw>(), Field<&Sw::GetGroupTime, &Sw::SetGroupTime>(),
                             Field<&Sw::GetDevNum, &Sw::SetDevNum>(), Field<&Sw::GetPoint, &Sw::SetPoint>(),
                             Field<&Sw::GetPointTime, &Sw::SetPointTime>(Read::Last));
using Wz = CArticExpTimeWaltz;
// The order of the entries is the order of the arguments on the line, so swapping two would change
// how existing lines are read. It matches the constructor's parameters from the targets on.
constexpr auto kWaltz =
    Args(Targets(), TypeOf<Wz>(), Field<&Wz::GetGroupTime, &Wz::SetGroupTime>(), Field<&Wz::GetDevNum, &Wz::SetDevNum>(),
         Field<&Wz::GetPoint1, &Wz::SetPoint1>(), Field<&Wz::GetPoint1Time, &Wz::SetPoint1Time>(),
         Field<&Wz::GetPoint2, &Wz::SetPoint2>(), Field<&Wz::GetPoint2Time, &Wz::SetPoint2Time>(Read::Last));
} // namespace descTime
const qv::desc::ExpDesc CArticExpTimeSft::kDesc = qv::desc::Describe<CArticExpTimeSft>(descTime::kSft);
const qv::desc::ExpDesc CArticExpTimeSft2::kDesc = qv::desc::Describe<CArticExpTimeSft2>(descTime::kSft2);
const qv::desc::ExpDesc CArticExpTimeSwing::kDesc = qv::desc::Describe<CArticExpTimeSwing>(descTime::kSwing);
const qv::desc::ExpDesc CArticExpTimeWaltz::kDesc = qv::desc::Describe<CArticExpTimeWaltz>(descTime::kWaltz);
