/*
 * Spreads a chord over two moments by moving starts and trimming gates. ConvToWrk chooses by the
 * number of targets, and CreWrkNoteStop finds the earliest start t and applies three small steps
 * to positions in the list. Those positions stand for pitch rank, so the list has to be sorted by
 * key whenever it is filled. The user variant adds stored arguments and shares the whole spread.
 */
#include "expr/CArticExpArrayStop.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExpStres.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <array>

namespace {

// A signed 32-bit difference (wrapping) of 64-bit times.
std::int32_t Diff32(std::int64_t a, std::int64_t b)
{
    // Unsigned subtraction is defined even when it wraps; only the low 32 bits are kept. 1440 less
    // 990 gives 450, and 980 less 990 gives -10, which callers can test as negative.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a) -
                                                                static_cast<std::uint64_t>(b)));
}

} // namespace

// ---- CArticExpArrayStop ---------------------------------------------------------------------

CArticExpArrayStop::CArticExpArrayStop(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::int8_t direction, std::uint32_t directionTime,
                                       std::uint32_t allowableTime)
    : CArticExpArray(owner, evntNo, targets), m_direction(direction), m_directionTime(directionTime),
      m_allowableTime(allowableTime)
{
    // A base constructor cannot reach this class's CopyEvntList override, so the targets it took
    // have to be sorted here.
    CArticWrkUtil::SortByKey(GetWrkEvntList(), 1);
}

std::int8_t CArticExpArrayStop::GetDirection() const { return m_direction; }
std::uint32_t CArticExpArrayStop::GetDirectionTime() const { return m_directionTime; }
std::uint32_t CArticExpArrayStop::GetAllowableTime() const { return m_allowableTime; }
void CArticExpArrayStop::SetDirection(std::int8_t direction) { m_direction = direction; }
void CArticExpArrayStop::SetDirectionTime(std::uint32_t directionTime) { m_directionTime = directionTime; }
void CArticExpArrayStop::SetAllowableTime(std::uint32_t allowableTime) { m_allowableTime = allowableTime; }

void CArticExpArrayStop::CopyEvntList(const EvntList* list)
{
    CArticExpArray::CopyEvntList(list);
    CArticWrkUtil::SortByKey(GetWrkEvntList(), 1);
}

// Gives the event at a sorted position only while the model still holds it, and null otherwise.
// The three editing steps rely on this and return 1 on null.
CArticWrkEvnt* CArticExpArrayStop::At(CArticWrk* wrk, int pos) const
{
    const EvntList* list = GetWrkEvntList();
    const qv::Position p = list ? list->FindIndex(pos) : nullptr;
    CArticWrkEvnt* e = p ? list->GetAt(p) : nullptr;
    return e && wrk && wrk->IsEvntPos(e) ? e : nullptr;
}

int CArticExpArrayStop::ResetWrkTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos)
{
    CArticWrkEvnt* e = blk ? At(wrk, pos) : nullptr;
    if (!e) return 1;
    // The old end has to be worked out before SetTime moves the start. A note at 970 with gate 470
    // ends at 1440, so with t = 960 its gate becomes 480.
    const std::int32_t gate = Diff32(WrkTime::End(e->GetTime(), e->GetGateTime()), t);
    // A note that ended before t would get a negative gate; it gets 0 instead.
    e->SetGateTime(gate < 0 ? 0 : gate);
    e->SetTime(t, 1);
    return 0;
}

int CArticExpArrayStop::ContractWrkDuration(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos)
{
    CArticWrkEvnt* e = blk ? At(wrk, pos) : nullptr;
    if (!e) return 1;
    const std::int64_t end = WrkTime::Add(WrkTime::Add(t, m_directionTime), m_allowableTime);
    // Only the end counts, not the old gate, so a shorter note is lengthened. With t = 960,
    // DirectionTime 30 and AllowableTime 60 the end is 1050, and a note starting at 960 gets gate
    // 90.
    e->SetGateTime(Diff32(end, e->GetTime()));
    const int r = CArticWrkUtil::LimitDuration(e, m_allowableTime);
    if (r != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilLimitDurMsg, "ContractWrkDuration", "");
    return r;
}

int CArticExpArrayStop::ShiftWrkTime(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, int pos)
{
    CArticWrkEvnt* e = blk ? At(wrk, pos) : nullptr;
    if (!e) return 1;
    const std::int64_t start = WrkTime::Add(t, m_directionTime);
    // Measured from the old end, before the start moves. With a new start of 990, a note ending at
    // 1440 gets 450; one ending at 980 gets -10, set to 0 on the next line and then raised by
    // LimitDuration to AllowableTime.
    const std::int32_t gate = Diff32(WrkTime::End(e->GetTime(), e->GetGateTime()), start);
    e->SetGateTime(gate < 0 ? 0 : gate);
    e->SetTime(start, 1);
    const int r = CArticWrkUtil::LimitDuration(e, m_allowableTime);
    if (r != 0) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kWrkUtilLimitDurMsg, "ShiftWrkTime", "");
    return r;
}

int CArticExpArrayStop::CreWrkNoteStop3() { return CreWrkNoteStop(3); }
int CArticExpArrayStop::CreWrkNoteStop4() { return CreWrkNoteStop(4); }

// Does the spread for both sizes. All checks, including Direction, come before the first edit, so
// a refused chord is left unchanged; a step that fails later leaves the edits made before it.
int CArticExpArrayStop::CreWrkNoteStop(int count)
{
    EvntList* list = GetWrkEvntList();
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!GetOwner() || !list || !wrk || list->GetCount() != count) return 1;
    // Looks at each target first, so that a missing one is found before its neighbours have been
    // moved.
    for (int i = 0; i < count; ++i)
        if (!At(wrk, i)) return 1;
    // GetFirstTime works on a copy, so the key order that the positions below depend on cannot be
    // disturbed.
    EvntList copy;
    CArticWrkUtil::CopyEvntList(list, &copy);
    std::int64_t t = 0;
    if (const int r = CArticWrkUtil::GetFirstTime(&copy, &t)) {
        DispErrMsg(qv::txt::kExpOpeTitle, qv::txt::kExpStopFirstTimeMsg, "CArticWrkUtil::GetFirstTime", "");
        return r;
    }
    if (m_direction == 0) return 1;
    // Positions in the sorted list: the leading side (low notes for Direction > 0) first.
    const bool up = m_direction > 0;
    // For four notes, Direction > 0 leads with positions 0 and 1 and brings in 2 and 3 late;
    // Direction < 0 swaps the pairs. For three notes only lead0 and late0 are used, giving 0 and 2
    // or 2 and 0, with position 1 in the middle.
    const int lead0 = up ? 0 : 2;
    const int lead1 = up ? 1 : 3;
    const int late0 = up ? 2 : 0;
    const int late1 = up ? 3 : 1;
    // The start is set to t first, then the end is cut. After the first nonzero result the
    // remaining steps are skipped.
    int r = ResetWrkTime(wrk, blk, t, lead0);
    if (r == 0) r = ContractWrkDuration(wrk, blk, t, lead0);
    if (count == 3) {
        // The middle note moves to t but keeps its end, so it sounds with the leading note and
        // with the late one.
        if (r == 0) r = ResetWrkTime(wrk, blk, t, 1);
        if (r == 0) r = ShiftWrkTime(wrk, blk, t, late0);
        return r;
    }
    // With four notes there is no middle one: the second leading note is cut just like the first,
    // and two notes enter late.
    if (r == 0) r = ResetWrkTime(wrk, blk, t, lead1);
    if (r == 0) r = ContractWrkDuration(wrk, blk, t, lead1);
    if (r == 0) r = ShiftWrkTime(wrk, blk, t, late0);
    if (r == 0) r = ShiftWrkTime(wrk, blk, t, late1);
    return r;
}

int CArticExpArrayStop::ConvToWrk()
{
    const EvntList* list = GetWrkEvntList();
    // Starting from 1 makes a missing list a failure, while a count other than 3 or 4 sets 0 and
    // passes without a message.
    int r = 1;
    if (list) {
        const int count = list->GetCount();
        if (count == 3) r = CreWrkNoteStop3();
        else if (count == 4) r = CreWrkNoteStop4();
        else r = 0;
    }
    if (r != 0) DispErrMsg(qv::txt::kExpOpeTitle, qv::txt::kExpOpeCreMsg, "ConvToOpe", "");
    return r;
}

// ---- CArticExpArrayUsrStop ------------------------------------------------------------------

CArticExpArrayUsrStop::CArticExpArrayUsrStop(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                             const char* strDummy, std::uint8_t dummy, const CArticMeas* meas,
                                             const CArticMeas* endMeas, std::int8_t direction,
                                             std::uint32_t directionTime, std::uint32_t allowableTime)
    : CArticExpArrayStop(owner, evntNo, targets, direction, directionTime, allowableTime),
      m_strDummy(strDummy ? strDummy : ""), m_dummy(dummy)
{
    if (meas) m_meas = *meas;
    if (endMeas) m_endMeas = *endMeas;
}

qv::ByteString CArticExpArrayUsrStop::GetStrDummy() const { return m_strDummy; }
std::uint8_t CArticExpArrayUsrStop::GetDummy() const { return m_dummy; }
void CArticExpArrayUsrStop::SetStrDummy(const qv::ByteString& text) { m_strDummy = text; }
void CArticExpArrayUsrStop::SetDummy(std::uint8_t dummy) { m_dummy = dummy; }

// ---- Line descriptions ----------------------------------------------------------------------
// All but the last argument only before a ","; a passed-over position refuses the line.

namespace descStop {
using namespace qv::desc;
using S = CArticExpArrayStop;
// Shared by both line forms. Its final field is read as the last argument, so kSpread has to stand
// at the end of any list that uses it.
constexpr auto kSpread =
    std::array{Field<&S::GetDirection, &S::SetDirection>(), Field<&S::GetDirectionTime, &S::SetDirectionTime>(),
               Field<&S::GetAllowableTime, &S::SetAllowableTime>(Read::Last)};
constexpr auto kStop = Args(Targets(), kSpread);
using StopU = CArticExpArrayUsrStop;
// The user form puts its own text, byte and two positions between the targets and the spread
// values.
constexpr auto kUsrStop =
    Args(Targets(), Field<&StopU::GetStrDummy, &StopU::SetStrDummy>(), Field<&StopU::GetDummy, &StopU::SetDummy>(),
         MeasWndStart<StopU>(Read::Comma, Skip::Refuse),
         MeasWndEndPos<StopU>(Read::Comma, Skip::Refuse), kSpread);
} // namespace descStop
const qv::desc::ExpDesc CArticExpArrayStop::kDesc = qv::desc::Describe<CArticExpArrayStop>(descStop::kStop);
const qv::desc::ExpDesc CArticExpArrayUsrStop::kDesc = qv::desc::Describe<CArticExpArrayUsrStop>(descStop::kUsrStop);
