/*
 * Writes one packed RPN or NRPN setting per target note, then clears or shifts the parameter's
 * later settings up to the next note and can put the former value back just before it. ConvToWrk
 * turns the Type bits into flags, ForTargets finds the time for each note, and the per-block
 * CreWrkPack does the edit with Frame, ValueAt and SetAt. Values must be read before the events
 * they depend on are changed. A non-zero result ends the walk and is reported once.
 */
#include "expr/CArticExpPack.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>

namespace {
using U = CArticWrkUtil;
} // namespace

// ---- CArticExpPack ----------------------------------------------------------------------------

CArticExpPack::CArticExpPack(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, std::uint8_t type,
                             std::uint8_t msb, std::uint8_t lsb, std::uint8_t val)
    : CArticExpStres(owner, evntNo, targets), m_type(type), m_msb(msb), m_lsb(lsb), m_val(val)
{
}

std::uint8_t CArticExpPack::GetType() const { return m_type; }
std::uint8_t CArticExpPack::GetMSB() const { return m_msb; }
std::uint8_t CArticExpPack::GetLSB() const { return m_lsb; }
std::uint8_t CArticExpPack::GetVal() const { return m_val; }
void CArticExpPack::SetType(std::uint8_t type) { m_type = type; }
void CArticExpPack::SetMSB(std::uint8_t msb) { m_msb = msb; }
void CArticExpPack::SetLSB(std::uint8_t lsb) { m_lsb = lsb; }
void CArticExpPack::SetVal(std::uint8_t val) { m_val = val; }

// The body lives in this source file, so code in another file cannot instantiate it.
template <class PerTarget>
int CArticExpPack::ForTargets(std::int32_t time, PerTarget perTarget)
{
    return Targets().ForPlaced(*this, [&](CArticWrkEvnt* e, CArticWrkBlk* blk) {
        const std::int64_t t = e->GetTime();
        // The note's own time goes along unshifted, because the next note is searched from there.
        // A note at 960 with time -2000 gives at = 0 but still a note time of 960.
        return perTarget(blk, std::max<std::int64_t>(WrkTime::Add(t, time), 0), t);
    });
}

int CArticExpPack::Frame(CArticWrkBlk* blk, std::int64_t noteTime, int* found, std::int64_t* back) const
{
    if (!GetOwner() || !blk || !blk->GetWrk() || !blk->GetEvntList()) return 1;
    // Carries the note's time into the search and the next note's time out of it.
    std::int64_t next = noteTime;
    if (const int r = U::GetNearNoteTime2(blk, 13, &next, found)) return r;
    // With no later note the frame runs to the end of time, so clearing reaches all later
    // settings, while found stays 0 and the callers skip the restore. A next note at 1440 gives a
    // restore point of 1435.
    if (!*found) next = WrkTime::kMax;
    *back = next >= 6 ? next - 5 : 0;
    return 0;
}

int CArticExpPack::SetAt(CArticWrkBlk* blk, std::int64_t at, std::uint8_t v)
{
    // Deleting first keeps an old setting of the parameter from staying beside the new one on the
    // same tick.
    if (const int r = U::DelPackedTime(blk, at, Kind(), m_msb, m_lsb)) return r;
    return U::CrePackedTime(blk->GetWrk(), blk, at, Kind(), m_msb, m_lsb, v);
}

std::uint8_t CArticExpPack::ValueAt(CArticWrkBlk* blk, std::int64_t t) const
{
    // The search looks before the time it is given, so one tick is added to include a setting at t
    // itself: with 20 at 0 and 30 at 960, the value at 960 is 30.
    return U::GetFrontPackedVal(blk->GetEvntList(), WrkTime::Add(t, 1), Kind(), m_msb, m_lsb);
}

int CArticExpPack::Reported(int r)
{
    if (r != 0) {
        const bool nrpn = Kind() == 0x10;
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, nrpn ? qv::txt::kExpPackNrpnMsg : qv::txt::kExpPackRpnMsg,
                   nrpn ? "ConvToWrk => CreWrkPackNrpn" : "ConvToWrk => CreWrkPackRpn", "");
    }
    return r;
}

// ---- Abs ---------------------------------------------------------------------------------------

CArticExpPackAbs::CArticExpPackAbs(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::uint8_t type, std::uint8_t msb, std::uint8_t lsb, std::int32_t time,
                                   std::uint8_t val)
    : CArticExpPack(owner, evntNo, targets, type, msb, lsb, val), m_time(time)
{
}

std::int32_t CArticExpPackAbs::GetTime() const { return m_time; }
void CArticExpPackAbs::SetTime(std::int32_t time) { m_time = time; }

int CArticExpPackAbs::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // The bits switch steps off, so they are inverted here: Type 0 restores and clears, 1 only
    // clears, 2 only restores, and 3 just writes the setting.
    return Reported(CreWrkPack((type & 1) ? 0 : 1, (type & 2) ? 0 : 1));
}

int CArticExpPackAbs::CreWrkPack(std::uint8_t restore, std::uint8_t clear)
{
    return ForTargets(m_time, [&](CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime) {
        return CreWrkPack(blk, at, noteTime, restore, clear);
    });
}

int CArticExpPackAbs::CreWrkPack(CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime, std::uint8_t restore,
                                 std::uint8_t clear)
{
    int found = 0;
    std::int64_t back = 0;
    if (const int r = Frame(blk, noteTime, &found, &back)) return r;
    // Starting one tick later spares the setting about to be written at at.
    const std::int64_t after = WrkTime::Add(at, 1);
    if (!restore) {
        if (const int r = SetAt(blk, at, GetVal())) return r;
        return clear ? U::DelPackedTimeArea(blk, after, back - 1, Kind(), GetMSB(), GetLSB()) : 0;
    }
    // Read before any edit, or the new value would be found instead. With 45 set at 1200 and the
    // next note at 1440, prev is 45 and returns at 1435, even though the setting at 1200 is
    // cleared.
    const std::uint8_t prev = ValueAt(blk, back);
    if (const int r = SetAt(blk, at, GetVal())) return r;
    // Either way the tick at back is emptied, so the restored setting stands there alone.
    const int r = clear ? U::DelPackedTimeArea(blk, after, back, Kind(), GetMSB(), GetLSB())
                        : U::DelPackedTime(blk, back, Kind(), GetMSB(), GetLSB());
    if (r) return r;
    return found ? U::CrePackedTime(blk->GetWrk(), blk, back, Kind(), GetMSB(), GetLSB(), prev) : 0;
}

// ---- Rel ---------------------------------------------------------------------------------------

CArticExpPackRel::CArticExpPackRel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::uint8_t type, std::uint8_t msb, std::uint8_t lsb, std::int32_t time,
                                   std::int8_t add)
    : CArticExpPack(owner, evntNo, targets, type, msb, lsb, 0), m_time(time), m_add(add)
{
}

std::int32_t CArticExpPackRel::GetTime() const { return m_time; }
std::int8_t CArticExpPackRel::GetAdd() const { return m_add; }
void CArticExpPackRel::SetTime(std::int32_t time) { m_time = time; }
void CArticExpPackRel::SetAdd(std::int8_t add) { m_add = add; }

int CArticExpPackRel::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // Shifting takes effect only when clearing is off: Type 0 clears, 2 restores and shifts, 3
    // only shifts, and 7 just writes the setting.
    return Reported(CreWrkPack((type & 1) ? 0 : 1, (type & 2) ? 0 : 1, (type & 4) ? 0 : 1));
}

int CArticExpPackRel::CreWrkPack(std::uint8_t restore, std::uint8_t clear, std::uint8_t shift)
{
    return ForTargets(m_time, [&](CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime) {
        return CreWrkPack(blk, at, noteTime, restore, clear, shift);
    });
}

int CArticExpPackRel::CreWrkPack(CArticWrkBlk* blk, std::int64_t at, std::int64_t noteTime, std::uint8_t restore,
                                 std::uint8_t clear, std::uint8_t shift)
{
    int found = 0;
    std::int64_t back = 0;
    if (const int r = Frame(blk, noteTime, &found, &back)) return r;
    // Must come before SetAt, which deletes the setting at at that the sum may rest on. The sum is
    // an int, so it cannot wrap before the clamp: 30 - 128 gives 0 and 30 + 127 gives 127.
    const std::uint8_t v = static_cast<std::uint8_t>(std::clamp(ValueAt(blk, at) + m_add, 0, 127));
    const std::int64_t after = WrkTime::Add(at, 1);
    const std::uint8_t kind = Kind();
    if (!restore) {
        if (const int r = SetAt(blk, at, v)) return r;
        if (clear) return U::DelPackedTimeArea(blk, after, back - 1, kind, GetMSB(), GetLSB());
        // The range starts after the new setting, which already contains Add. With Add 10, 30 at
        // 960 becomes 40 once, and 40 at 1000 becomes 50.
        if (shift) return U::ShiftPackedEvnt(blk, kind, GetMSB(), GetLSB(), after, back - 1, m_add);
        return 0;
    }
    // Taken before the shift, so the restore brings back the unshifted value: 45 at 1435, not 55.
    const std::uint8_t prev = ValueAt(blk, back);
    if (const int r = SetAt(blk, at, v)) return r;
    int r = 0;
    if (clear) {
        r = U::DelPackedTimeArea(blk, after, back, kind, GetMSB(), GetLSB());
    } else {
        if (shift) r = U::ShiftPackedEvnt(blk, kind, GetMSB(), GetLSB(), after, back - 1, m_add);
        // A failed shift skips this step, and its code is returned below.
        if (!r) r = U::DelPackedTime(blk, back, kind, GetMSB(), GetLSB());
    }
    if (r) return r;
    return found ? U::CrePackedTime(blk->GetWrk(), blk, back, kind, GetMSB(), GetLSB(), prev) : 0;
}

// ---- Line descriptions ----------------------------------------------------------------------
// The target list, Type, MSB, LSB and Time, then Val (Abs) or Add (Rel).

namespace descPack {
using C = CArticExpPack;
using A = CArticExpPackAbs;
using R = CArticExpPackRel;
using namespace qv::desc;
constexpr auto kAbs = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetMSB, &C::SetMSB>(),
                           Field<&C::GetLSB, &C::SetLSB>(), Field<&A::GetTime, &A::SetTime>(),
                           Field<&C::GetVal, &C::SetVal>(Read::Last));
// Val has no field here: the Rel constructor passes 0 for it, and the written value is worked out
// from Add.
constexpr auto kRel = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetMSB, &C::SetMSB>(),
                           Field<&C::GetLSB, &C::SetLSB>(), Field<&R::GetTime, &R::SetTime>(),
                           Field<&R::GetAdd, &R::SetAdd>(Read::Last));
} // namespace descPack

// The NRPN and RPN leaves share a table per kind, since the accessors belong to their common bases
// and only Kind and the operation's name differ.
const qv::desc::ExpDesc CArticExpPackNrpnNoteCreAbs::kDesc =
    qv::desc::Describe<CArticExpPackNrpnNoteCreAbs>(descPack::kAbs);
const qv::desc::ExpDesc CArticExpPackNrpnNoteCreRel::kDesc =
    qv::desc::Describe<CArticExpPackNrpnNoteCreRel>(descPack::kRel);
const qv::desc::ExpDesc CArticExpPackRpnNoteCreAbs::kDesc =
    qv::desc::Describe<CArticExpPackRpnNoteCreAbs>(descPack::kAbs);
const qv::desc::ExpDesc CArticExpPackRpnNoteCreRel::kDesc =
    qv::desc::Describe<CArticExpPackRpnNoteCreRel>(descPack::kRel);
