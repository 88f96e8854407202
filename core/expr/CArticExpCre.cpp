/*
 * Adds one new note per target, placed relative to that target. ConvToWrk hands the targets to the
 * shared per-target frame together with a callback to the virtual CreWrkNote. That method only
 * chooses the destination block; CreNoteIn then works out the start time and passes the note to
 * CArticWrkUtil. A subclass can therefore redirect notes by overriding CreWrkNote alone. The
 * descriptions at the end bind the getters and setters to argument positions, so their order is
 * part of the expression text format.
 */
#include "expr/CArticExpCre.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

// ---- CArticExpCre -------------------------------------------------------------------------

CArticExpCre::CArticExpCre(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, std::uint8_t type)
    : CArticExpTargetEvnt(owner, evntNo, targets), m_type(type)
{
}

std::uint8_t CArticExpCre::GetType() const { return m_type; }
void CArticExpCre::SetType(std::uint8_t type) { m_type = type; }

// ---- CArticExpCreNote ---------------------------------------------------------------------

CArticExpCreNote::CArticExpCreNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   std::uint8_t type, std::int32_t time, std::uint32_t dur, std::uint8_t key,
                                   std::uint8_t velo)
    : CArticExpCre(owner, evntNo, targets, type), m_time(time), m_dur(dur), m_key(key), m_velo(velo)
{
}

std::int32_t CArticExpCreNote::GetTime() const { return m_time; }
std::uint32_t CArticExpCreNote::GetDur() const { return m_dur; }
std::uint8_t CArticExpCreNote::GetKey() const { return m_key; }
std::uint8_t CArticExpCreNote::GetVelo() const { return m_velo; }
// Negative values are stored as given and put the new note before its target; the clamp at 0
// happens in CreNoteIn, once the target's start is known.
void CArticExpCreNote::SetTime(std::int32_t time) { m_time = time; }
void CArticExpCreNote::SetDur(std::uint32_t dur) { m_dur = dur; }
void CArticExpCreNote::SetKey(std::uint8_t key) { m_key = key; }
void CArticExpCreNote::SetVelo(std::uint8_t velo) { m_velo = velo; }

int CArticExpCreNote::ConvToWrk()
{
    // The lambda calls CreWrkNote through this, so virtual dispatch picks the CArticExpCreNote2
    // version for such objects and that class needs no ConvToWrk of its own.
    return Targets().RunPerTarget(*this, [this](CArticWrkEvnt* e) { return CreWrkNote(e); });
}

int CArticExpCreNote::CreWrkNote(CArticWrkEvnt* target)
{
    if (!target) return 1;
    // A target without an owner passes a null block on, which CreNoteIn answers with 1.
    return CreNoteIn(target, target->GetOwner());
}

int CArticExpCreNote::CreNoteIn(CArticWrkEvnt* target, CArticWrkBlk* blk) const
{
    // The model comes from the target's own block even when blk lies in another track, so blk must
    // belong to that same model; both versions of CreWrkNote choose it that way.
    CArticWrkBlk* own = target->GetOwner();
    CArticWrk* model = own ? own->GetWrk() : nullptr;
    if (!blk || !model) return 1;
    // The low 32 bits of the start plus Time, a signed 32-bit sum that wraps; never below 0.
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(target->GetTime()) +
                                               static_cast<std::uint32_t>(m_time));
    // A target at 960 with Time -120 gives 840; a target at 100 with Time -480 gives -380, which
    // becomes 0.
    const std::int64_t start = sum < 0 ? 0 : sum;
    // Dur is unsigned, so widening it to 64 bits keeps even values above 2147483647 positive.
    return CArticWrkUtil::CreNoteTime(model, blk, start, m_key, m_velo, static_cast<std::int64_t>(m_dur));
}

// ---- CArticExpCreNote2 --------------------------------------------------------------------

CArticExpCreNote2::CArticExpCreNote2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     std::uint8_t type, std::int32_t time, std::uint32_t dur, std::uint8_t key,
                                     std::uint8_t velo, std::uint8_t gen)
    : CArticExpCreNote(owner, evntNo, targets, type, time, dur, key, velo), m_gen(gen)
{
}

std::uint8_t CArticExpCreNote2::GetGen() const { return m_gen; }
void CArticExpCreNote2::SetGen(std::uint8_t gen) { m_gen = gen; }

// Climbs from the target through its block and model to the track list, then down to one block; a
// missing link on the way returns 1 before anything is created.
int CArticExpCreNote2::CreWrkNote(CArticWrkEvnt* target)
{
    if (!target) return 1;
    CArticWrkBlk* own = target->GetOwner();
    CArticWrk* model = own ? own->GetWrk() : nullptr;
    CArticWrk::TrkList* tracks = model ? model->GetTrkList() : nullptr;
    if (!tracks || tracks->IsEmpty()) return 1;
    CArticWrkTrk* trk = nullptr;
    int index = 0;
    // trk is assigned before the position test, so running off the end leaves the last track
    // selected. Positions count from 0: Gen 0 picks the second track, Gen 2 the fourth, and with
    // three tracks Gen 5 ends on the third. Gen + 1 is an int, so Gen 255 looks for position 256
    // and does not wrap to 0.
    for (CArticWrkTrk* t : *tracks) {
        trk = t;
        if (index++ == m_gen + 1) break;
    }
    CArticWrkBlk* blk = trk ? trk->Get(0) : nullptr;
    return blk ? CreNoteIn(target, blk) : 1;
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

// The target list and the fields from Type to Key, each under the comma rule.
namespace descCre {
using C = CArticExpCreNote;
using namespace qv::desc;
// Both note classes begin their lines with this head. CArticExpCreNote2 inherits the accessors
// named here, so adding, removing or moving a field changes the line format of both.
constexpr auto kHead = Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetDur, &C::SetDur>(), Field<&C::GetKey, &C::SetKey>());
} // namespace descCre

namespace descCreNote {
using C = CArticExpCreNote;
using namespace qv::desc;
constexpr auto kArgs = Args(descCre::kHead, Field<&C::GetVelo, &C::SetVelo>(Read::Last));
} // namespace descCreNote
const qv::desc::ExpDesc CArticExpCreNote::kDesc = qv::desc::Describe<CArticExpCreNote>(descCreNote::kArgs);

// Velo is read whatever follows it.
namespace descCreNote2 {
using C = CArticExpCreNote2;
using namespace qv::desc;
// Gen now closes the line, so Velo takes Read::Always in place of the Read::Last it has in
// CArticExpCreNote.
constexpr auto kArgs = Args(descCre::kHead, Field<&C::GetVelo, &C::SetVelo>(Read::Always),
                            Field<&C::GetGen, &C::SetGen>(Read::Last));
} // namespace descCreNote2
const qv::desc::ExpDesc CArticExpCreNote2::kDesc = qv::desc::Describe<CArticExpCreNote2>(descCreNote2::kArgs);
