/*
 * Writes voice changes and the XG System On message into intermediate blocks. The placed
 * expressions obtain a block, its work and a tick from Placed, create one event, fill it and
 * insert it; a voice is then registered in the block's conditions. The per-note expression runs
 * CreInitPro on its target notes, which takes block and tick from the note itself. The numbered
 * forms only pass a track and block number to their base template and inherit the writing. The
 * tables at the end bind the accessors to the arguments of the expression line, so changing an
 * accessor also affects how a line is handled.
 */
#include "expr/CArticExpInitPro.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <limits>
#include <memory>

// ---- CArticExpInitPro -------------------------------------------------------------------------

CArticExpInitPro::CArticExpInitPro(CArticExpBlk* owner, std::uint32_t evntNo, std::int64_t time,
                                   std::uint8_t bsMsb, std::uint8_t bsLsb, std::uint8_t progNo)
    : CArticExpInit(owner, evntNo, time), m_bsMsb(bsMsb), m_bsLsb(bsLsb), m_progNo(progNo)
{
}

// The position form. The measure position becomes a tick only in ConvToWrk, when Placed delivers
// the time.
CArticExpInitPro::CArticExpInitPro(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas,
                                   std::uint8_t bsMsb, std::uint8_t bsLsb, std::uint8_t progNo)
    : CArticExpInit(owner, evntNo, meas), m_bsMsb(bsMsb), m_bsLsb(bsLsb), m_progNo(progNo)
{
}

std::uint8_t CArticExpInitPro::GetBsMsb() const { return m_bsMsb; }
std::uint8_t CArticExpInitPro::GetBsLsb() const { return m_bsLsb; }
std::uint8_t CArticExpInitPro::GetProgNo() const { return m_progNo; }
void CArticExpInitPro::SetBsMsb(std::uint8_t v) { m_bsMsb = v; }
void CArticExpInitPro::SetBsLsb(std::uint8_t v) { m_bsLsb = v; }
void CArticExpInitPro::SetProgNo(std::uint8_t v) { m_progNo = v; }

// Returns 0 when the record is written or when there is nothing to write. Only a failed placement
// is reported here; later failures just hand back their code.
int CArticExpInitPro::ConvToWrk()
{
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    std::int64_t t = 0;
    if (!Placed(&blk, &wrk, &t)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpInitEditInfoMsg, "ConvToWrk", Detail("", ""));
        return 1;
    }
    // A time at or past the limit counts as success with nothing written. The check stands before
    // CreateWrkEvnt, so there is no event to dispose of.
    if (t >= qv::init::kLastTime) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
    if (!e) return 0;
    // One event of status 0x30 carries the whole voice: 8, 3, 24 go to Post1, Post2 and Post3.
    // CArticExpInitPro3 writes three separate messages instead.
    e->SetStatus(0x30);
    e->SetPost1(m_bsMsb);
    e->SetPost2(m_bsLsb);
    e->SetPost3(m_progNo);
    // Insert gets only the block and the event, so the tick has to be in the event before the
    // call.
    e->SetTime(t, 1);
    if (!qv::init::Insert(blk, e)) return 1;
    // Registration needs the event in the block, so it comes last, and its result becomes the
    // result of the call.
    return blk->SetCondPos(e);
}

// Track and block number move to the front for the template; the rest keeps the order of the
// CArticExpInitPro constructor and must follow any change to it.
CArticExpInitPro2::CArticExpInitPro2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                     std::uint16_t blkNo, std::int64_t time, std::uint8_t bsMsb, std::uint8_t bsLsb,
                                     std::uint8_t progNo)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, time, bsMsb, bsLsb, progNo)
{
}

CArticExpInitPro2::CArticExpInitPro2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                     std::uint16_t blkNo, const CArticMeas& meas, std::uint8_t bsMsb,
                                     std::uint8_t bsLsb, std::uint8_t progNo)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, meas, bsMsb, bsLsb, progNo)
{
}

// ---- CArticExpInitPro3 ------------------------------------------------------------------------

CArticExpInitPro3::CArticExpInitPro3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                     std::int32_t time, std::uint8_t bsMsb, std::uint8_t bsLsb,
                                     std::uint8_t progNo)
    : CArticExpArray(owner, evntNo, targets), m_time(time), m_bsMsb(bsMsb), m_bsLsb(bsLsb), m_progNo(progNo)
{
}

// Time is a signed offset from the note's start here, whereas in CArticExpInitPro it is a place in
// the block.
std::int32_t CArticExpInitPro3::GetTime() const { return m_time; }
std::uint8_t CArticExpInitPro3::GetBsMsb() const { return m_bsMsb; }
std::uint8_t CArticExpInitPro3::GetBsLsb() const { return m_bsLsb; }
std::uint8_t CArticExpInitPro3::GetProgNo() const { return m_progNo; }
void CArticExpInitPro3::SetTime(std::int32_t time) { m_time = time; }
void CArticExpInitPro3::SetBsMsb(std::uint8_t v) { m_bsMsb = v; }
void CArticExpInitPro3::SetBsLsb(std::uint8_t v) { m_bsLsb = v; }
void CArticExpInitPro3::SetProgNo(std::uint8_t v) { m_progNo = v; }

// The targets helper runs the loop and gets the message text for its report; CreInitPro reports
// nothing itself and only returns a code.
int CArticExpInitPro3::ConvToWrk()
{
    return Targets().RunPerTarget(*this, qv::txt::kExpInitEditInfoMsg,
                                  [this](CArticWrkEvnt* e) { return CreInitPro(e); });
}

int CArticExpInitPro3::CreInitPro(CArticWrkEvnt* note)
{
    // A missing note, block or work ends in the same null check below, so the chain needs no
    // separate error paths.
    CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    // Already held at 0 or above: a note at 5 with Time -240 gives 0, not -235.
    const std::int64_t t = qv::init::NoteTime(note, m_time);
    // Tested before the bank selects, so a note out of range gets none of the three messages
    // rather than a bank without its program.
    if (t >= std::numeric_limits<std::int64_t>::max() - 1) return 0;
    // The bank selects go one tick ahead, never below tick 0 (then after nothing but each other).
    const std::int64_t bank = std::max<std::int64_t>(t - 1, 0);
    // MSB, then LSB, then the program change: a receiver applies the bank only when the program
    // change arrives. At tick 0 all three share the tick and the order of these calls alone keeps
    // them right.
    if (const int r = CArticWrkUtil::CreContCcTime(wrk, blk, bank, 0, m_bsMsb)) return r;
    if (const int r = CArticWrkUtil::CreContCcTime(wrk, blk, bank, 32, m_bsLsb)) return r;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
    if (!e) return 0;
    e->SetStatus(0xC0);
    e->SetPost1(m_progNo);
    e->SetTime(t, 1);
    if (!qv::init::Insert(blk, e)) return 1;
    // A 0xC0 event holds only the program number, so the bank bytes are handed over beside it to
    // make the voice complete.
    return blk->SetCondPosMulti(e, m_bsMsb, m_bsLsb);
}

// ---- CArticExpInitXginit ----------------------------------------------------------------------

int CArticExpInitXginit::ConvToWrk()
{
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    std::int64_t t = 0;
    // Success leaves from inside this branch. A failed placement and a message that could not be
    // built both fall through to the single report at the end.
    if (Placed(&blk, &wrk, &t)) {
        if (t >= qv::init::kLastTime) return 0;
        CArticWrkEvnt* e = nullptr;
        if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
        // The body stays owned here: SetMeta gets a raw pointer, and the array is freed when the
        // branch is left.
        std::unique_ptr<std::uint8_t[]> body;
        std::uint8_t status = 0;
        // Address 00 00 7E with data 00. The finished body is 43 10 4C 00 00 7E 00 F7, with the
        // status returned separately.
        const std::uint32_t length = CArticUtil::SetSysExParam(&body, &status, 0, 0, 0x7E, 0);
        if (e && body && length != 0) {
            e->SetStatus(status);
            e->SetTime(t, 1);
            e->SetGateTime(0);
            e->SetMeta(0, body.get(), length);
            // The last argument puts the message ahead of events already at the tick. System On
            // resets the tone generator, so settings standing before it at that tick would be
            // lost.
            return qv::init::Insert(blk, e, true) ? 0 : 1;
        }
        // The event was not inserted, so it still belongs to this function; deleting null does
        // nothing.
        delete e;
    }
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpInitEditInfoMsg, "ConvToWrk", Detail("", ""));
    return 1;
}

CArticExpInitXginit2::CArticExpInitXginit2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                           std::uint16_t blkNo, std::int64_t time)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, time)
{
}

CArticExpInitXginit2::CArticExpInitXginit2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                           std::uint16_t blkNo, const CArticMeas& meas)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, meas)
{
}

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descInitPro {
using C = CArticExpInitPro;
using namespace qv::desc;
// The entries stand in line order and Read::Last marks the final one. An argument added at the end
// has to take that mark over.
constexpr auto kArgs = Args(Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Comma, Skip::BuildNothing),
                            Field<&C::GetBsMsb, &C::SetBsMsb>(),
                            Field<&C::GetBsLsb, &C::SetBsLsb>(),
                            Field<&C::GetProgNo, &C::SetProgNo>(Read::Last));
} // namespace descInitPro
const qv::desc::ExpDesc CArticExpInitPro::kDesc = qv::desc::Describe<CArticExpInitPro>(descInitPro::kArgs);

namespace descInitPro2 {
using C = CArticExpInitPro2;
using namespace qv::desc;
// The base table is reused behind the track and block numbers, so a new argument of the base form
// appears here too.
constexpr auto kArgs = Args(C::NumberArgs(), descInitPro::kArgs);
} // namespace descInitPro2
const qv::desc::ExpDesc CArticExpInitPro2::kDesc = qv::desc::Describe<CArticExpInitPro2>(descInitPro2::kArgs);

namespace descInitPro3 {
using C = CArticExpInitPro3;
using namespace qv::desc;
// Spelled out rather than reused, because the targets come first and Time is a plain number
// instead of a tick or measure position.
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetTime, &C::SetTime>(),
                            Field<&C::GetBsMsb, &C::SetBsMsb>(),
                            Field<&C::GetBsLsb, &C::SetBsLsb>(),
                            Field<&C::GetProgNo, &C::SetProgNo>(Read::Last));
} // namespace descInitPro3
const qv::desc::ExpDesc CArticExpInitPro3::kDesc = qv::desc::Describe<CArticExpInitPro3>(descInitPro3::kArgs);

namespace descInitXginit {
using C = CArticExpInitXginit;
using namespace qv::desc;
// The time is the only argument and therefore also the last.
constexpr auto kArgs = Args(Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Last));
} // namespace descInitXginit
const qv::desc::ExpDesc CArticExpInitXginit::kDesc = qv::desc::Describe<CArticExpInitXginit>(descInitXginit::kArgs);

namespace descInitXginit2 {
using C = CArticExpInitXginit2;
using namespace qv::desc;
constexpr auto kArgs = Args(C::NumberArgs(), descInitXginit::kArgs);
} // namespace descInitXginit2
const qv::desc::ExpDesc CArticExpInitXginit2::kDesc = qv::desc::Describe<CArticExpInitXginit2>(descInitXginit2::kArgs);
