/*
 * Draws pitch-bend curves and slides into a working block, either around target notes or between
 * written positions. Each ConvToWrk unpacks the Type bits into flags, runs the matching
 * CreWrkPitch form and shows a message when the result is nonzero; zero means success throughout.
 * Note-anchored forms walk their targets through ForTargets, while the positional form works in
 * one block and may first snap its times to notes. Drawing goes to the CArticWrkUtil and
 * CArticWrkCrvUtil builders, mostly through Restoring, which reads the bend level before the curve
 * overwrites it and sets it again afterwards. That order of read, draw, delete and create must be
 * kept.
 */
#include "expr/CArticExpPitch.h"

#include "expr/CArticExpStres.h"

#include "base/Texts.h"
#include "edit/CArticWrkCrvUtil.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstdlib>

// ---- CArticExpPitch ---------------------------------------------------------------------------

CArticExpPitch::CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas,
                               const CArticMeas* endMeas)
    : CArticExpTargetEvnt(owner, evntNo, nullptr), m_type(type)
{
    // A null position leaves the member at its default. These members are inherited, so they are
    // assigned in the body and not in the initializer list.
    if (meas) m_meas = *meas;
    if (endMeas) m_endMeas = *endMeas;
    // The event type records which placement members are meaningful; CArticExpPitchCrv tests it to
    // choose between EndMeas and TimeW.
    SetEvntType(1);
}

CArticExpPitch::CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type, const CArticMeas* meas,
                               std::uint32_t timeW)
    : CArticExpTargetEvnt(owner, evntNo, nullptr), m_type(type)
{
    m_timeW = timeW;
    if (meas) m_meas = *meas;
    SetEvntType(2);
}

CArticExpPitch::CArticExpPitch(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, std::uint8_t type)
    : CArticExpTargetEvnt(owner, evntNo, targets), m_type(type)
{
    SetEvntType(3);
}

std::uint8_t CArticExpPitch::GetType() const { return m_type; }
void CArticExpPitch::SetType(std::uint8_t type) { m_type = type; }

bool CArticExpPitch::Usable(CArticWrkBlk* blk) const
{
    // The tests run left to right, so blk is checked before it is used. The event list is required
    // too, because Restoring passes it straight to the level functions.
    return GetOwner() && blk && blk->GetWrk() && blk->GetEvntList();
}

// Takes the drawing step as a callable so that curves and slides share one save and restore
// sequence. Any nonzero result from draw or a helper is returned at once, which skips the steps
// after it.
template <class Draw>
int CArticExpPitch::Restoring(CArticWrkBlk* blk, std::int64_t to, bool held, bool restore, Draw draw) const
{
    using U = CArticWrkUtil;
    U::EvntList* list = blk->GetEvntList();
    CArticWrk* wrk = blk->GetWrk();
    if (!held) {
        // Must be read before draw, since the curve may leave another level at this time.
        const short level = U::GetPbLevel(list, to);
        if (const int r = draw(to)) return r;
        // Without restore, whatever level the curve ends on stays in force.
        if (!restore) return 0;
        // Bends already at this time, including one the curve has just placed, are cleared first
        // so that the restored level is the one that counts.
        if (const int r = U::DelPbTime(list, to)) return r;
        return U::CrePbTime(wrk, blk, to, 0, level);
    }
    // The search moves next forward from to; if it fails, nothing has been drawn yet and the block
    // is unchanged.
    std::int64_t next = to;
    if (const int r = U::GetNearNoteTime2(blk, 1, &next, nullptr)) return r;
    // The search falls back on a note end; only a note-on restores the level.
    std::int64_t on = to;
    // The return value is ignored on purpose: finding no note-on is a normal outcome here and
    // shows as kNoTime in on.
    U::GetNearNoteTime2(blk, 3, &on, nullptr);
    const bool found = on != U::kNoTime;
    // A search result at or below 0 is drawn at 0. For example, next = 1920 gives nextAt = 1920,
    // and next = -5 gives 0.
    const std::int64_t nextAt = next <= 0 ? 0 : next;
    const short level = U::GetPbLevel(list, next);
    if (const int r = draw(nextAt)) return r;
    if (!restore) return 0;
    if (const int r = U::DelPbTimeArea(list, nextAt, next)) return r;
    // With no later note-on the bends at the end are still removed, but no level is written and
    // the result is success.
    return found ? U::CrePbTime(wrk, blk, nextAt, 0, level) : 0;
}

// ---- CArticExpPitchNote -----------------------------------------------------------------------

CArticExpPitchNote::CArticExpPitchNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::int32_t start, std::int32_t end, short startAdd,
                                       short endAdd, std::int8_t curve, std::uint16_t devide)
    : CArticExpPitch(owner, evntNo, targets, type), m_start(start), m_end(end), m_startAdd(startAdd),
      m_endAdd(endAdd), m_curve(curve), m_devide(devide)
{
}

std::int32_t CArticExpPitchNote::GetStart() const { return m_start; }
std::int32_t CArticExpPitchNote::GetEnd() const { return m_end; }
short CArticExpPitchNote::GetStartAdd() const { return m_startAdd; }
short CArticExpPitchNote::GetEndAdd() const { return m_endAdd; }
std::int8_t CArticExpPitchNote::GetCurve() const { return m_curve; }
std::uint16_t CArticExpPitchNote::GetDevide() const { return m_devide; }
void CArticExpPitchNote::SetStart(std::int32_t start) { m_start = start; }
void CArticExpPitchNote::SetEnd(std::int32_t end) { m_end = end; }
void CArticExpPitchNote::SetStartAdd(short startAdd) { m_startAdd = startAdd; }
void CArticExpPitchNote::SetEndAdd(short endAdd) { m_endAdd = endAdd; }
void CArticExpPitchNote::SetCurve(std::int8_t curve) { m_curve = curve; }
void CArticExpPitchNote::SetDevide(std::uint16_t devide) { m_devide = devide; }

// Defined here, where CArticWrkEvnt is a complete type, so that the ForTargets template in the
// header can call it with a mere declaration of the class.
std::int64_t CArticExpPitchNote::NoteTime(const CArticWrkEvnt* e) { return e->GetTime(); }

// ---- CArticExpPitchCrv2 -----------------------------------------------------------------------

int CArticExpPitchCrv2::CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                                    std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents,
                                    std::uint8_t startAtNote, std::uint8_t keep)
{
    // Returning 1 ends the ForTargets walk, so later targets are not drawn and ConvToWrk reports
    // the failure.
    if (!Usable(blk)) return 1;
    noteTime = std::max<std::int64_t>(noteTime, 0);
    std::int64_t curveEnd = to;
    if (!nearNote) {
        // When the curve ends at End with a nonzero EndAdd, it stops one point spacing early,
        // leaving to for the level that Restoring sets there. With to = 480 and Devide = 10 the
        // curve ends at 470, or at 480 when EndAdd is 0. If to does not exceed Devide the end
        // becomes 0, which the next test refuses because from is at least 0.
        curveEnd = to <= GetDevide() ? 0 : (GetEndAdd() != 0 ? to - GetDevide() : to);
        // Shortening can use up a brief span: from = 475, to = 480 and Devide = 10 give an end of
        // 470, so the target fails before anything is drawn.
        if (curveEnd <= from) return 1;
    }
    CArticWrk* wrk = blk->GetWrk();
    // Restoring calls this once with the builder end, which is to itself or the note time it
    // found. The captured curveEnd stays the end of the curve proper. With startAtNote the other
    // builder is used, which also receives the note-on time.
    const auto draw = [&](std::int64_t t3) {
        if (startAtNote)
            return CArticWrkUtil::CrePitchCrvI(wrk, blk, mode, keep, 1, cents, noteTime, from, curveEnd, t3, 0xE0,
                                               GetStartAdd(), GetEndAdd(), GetCurve(), GetDevide());
        return CArticWrkUtil::CrePitchCrv(wrk, blk, mode, keep, 1, cents, from, curveEnd, t3, 0xE0, GetStartAdd(),
                                          GetEndAdd(), GetCurve(), GetDevide());
    };
    // keep acts twice: the builder receives it, and it decides here whether the old level is set
    // again after the curve.
    return Restoring(blk, to, nearNote != 0, keep != 0, draw);
}

int CArticExpPitchCrv2::CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents,
                                    std::uint8_t startAtNote, std::uint8_t keep)
{
    return ForTargets([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkPitch(blk, from, to, t, mode, nearNote, cents, startAtNote, keep);
    });
}

int CArticExpPitchCrv2::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // Bits 1, 2 and 4 are inverted, so a set bit gives a 0 flag, while bit 0 maps directly. Type 5
    // with Start 120 gives mode 1, nearNote 0, cents 1, startAtNote 1 and keep 1. Type 0 with
    // Start 0 gives mode 1, nearNote 1, cents 0, startAtNote 0 and keep 1.
    const int r = CreWrkPitch((type & 2) ? 0 : 1, (type & 4) ? 0 : 1, (type & 1) ? 1 : 0,
                              !(type & 8) && GetStart() > 0 ? 1 : 0, (type & 16) ? 0 : 1);
    if (r) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpPitchTimeMsg, "ConvToWrk => CreWrkPitch", "");
    return r;
}

// ---- CArticExpPitchSlide2 ---------------------------------------------------------------------

short CArticExpPitchSlide2::RoundToSemitone(short cents)
{
    // Widening to 32 bits first keeps the magnitude of -32768 representable. Adding 50 before the
    // whole division rounds to the nearest hundred: 149 becomes 100 and 150 becomes 200.
    const std::int32_t magnitude = (std::abs(static_cast<std::int32_t>(cents)) + 50) / 100 * 100;
    // 32700 is the largest multiple of 100 that fits a short, so 32767, which rounds to 32800,
    // comes out as 32700. The sign is put back last, which is why -150 becomes -200.
    return static_cast<short>(std::min(magnitude, 32700) * (cents < 0 ? -1 : 1));
}

int CArticExpPitchSlide2::CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                                      std::uint8_t mode, std::uint8_t nearNote, short startCents, short endCents)
{
    if (!Usable(blk)) return 1;
    noteTime = std::max<std::int64_t>(noteTime, 0);
    // lead is the earlier of the note-on and the slide start. For a note at 960, a start at 840
    // gives 840 and a start at 1020 gives 960.
    const std::int64_t lead = noteTime >= from ? from : noteTime;
    CArticWrk* wrk = blk->GetWrk();
    const auto draw = [&](std::int64_t t4) {
        // The builder's flag is the reverse of nearNote, so it is 1 when the slide ends at End and
        // 0 when it is held to the next note.
        return CArticWrkCrvUtil::CrePitchSlide(wrk, blk, mode, nearNote ? 0 : 1, lead, from, to, t4, startCents,
                                               endCents, GetCurve(), GetDevide());
    };
    return Restoring(blk, to, nearNote != 0, true, draw);
}

int CArticExpPitchSlide2::CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote)
{
    // Rounded once before the walk, so every target gets the same whole semitones while the stored
    // StartAdd and EndAdd keep their written values.
    const short startCents = RoundToSemitone(GetStartAdd());
    const short endCents = RoundToSemitone(GetEndAdd());
    return ForTargets([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkPitch(blk, from, to, t, mode, nearNote, startCents, endCents);
    });
}

int CArticExpPitchSlide2::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // Only bits 1 and 2 are read here. Type 2 gives mode 0 and nearNote 1, so it replaces and is
    // held to the next note.
    const int r = CreWrkPitch((type & 2) ? 0 : 1, (type & 4) ? 0 : 1);
    if (r) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpPitchTimeMsg, "ConvToWrk => CreWrkPitch", "");
    return r;
}

// ---- CArticExpPitchSlide ----------------------------------------------------------------------

int CArticExpPitchSlide::CreWrkPitch(CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t noteTime,
                                     std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents,
                                     std::uint8_t startAtNote)
{
    if (!Usable(blk)) return 1;
    noteTime = std::max<std::int64_t>(noteTime, 0);
    CArticWrk* wrk = blk->GetWrk();
    // The reverse of nearNote, handed to either builder. Unlike CArticExpPitchCrv2, this form
    // never shortens the span by Devide; from and to reach the builder as they are.
    const std::uint8_t extend = nearNote ? 0 : 1;
    const auto draw = [&](std::int64_t t3) {
        if (startAtNote)
            return CArticWrkUtil::CrePitchSlideI(wrk, blk, mode, extend, cents, noteTime, from, to, t3, 0xE0,
                                                 GetStartAdd(), GetEndAdd(), GetCurve(), GetDevide());
        return CArticWrkUtil::CrePitchSlide(wrk, blk, mode, extend, cents, from, to, t3, 0xE0, GetStartAdd(),
                                            GetEndAdd(), GetCurve(), GetDevide());
    };
    return Restoring(blk, to, nearNote != 0, true, draw);
}

int CArticExpPitchSlide::CreWrkPitch(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents,
                                     std::uint8_t startAtNote)
{
    return ForTargets([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkPitch(blk, from, to, t, mode, nearNote, cents, startAtNote);
    });
}

int CArticExpPitchSlide::ConvToWrk()
{
    const std::uint8_t type = GetType();
    // Bit 4 has no effect here, since this form has no keep flag. Type 9 with Start 240 gives mode
    // 1, nearNote 1, cents 1 and startAtNote 0, because bit 3 overrides the positive Start.
    const int r = CreWrkPitch((type & 2) ? 0 : 1, (type & 4) ? 0 : 1, (type & 1) ? 1 : 0,
                              !(type & 8) && GetStart() > 0 ? 1 : 0);
    if (r) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpPitchTimeMsg, "ConvToWrk => CreWrkPitch", "");
    return r;
}

// ---- CArticExpPitchCrv ------------------------------------------------------------------------

CArticExpPitchCrv::CArticExpPitchCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                     const CArticMeas* meas, const CArticMeas* endMeas, short startAdd, short endAdd,
                                     std::int8_t curve, std::uint16_t devide)
    : CArticExpPitch(owner, evntNo, type, meas, endMeas), m_startAdd(startAdd), m_endAdd(endAdd), m_curve(curve),
      m_devide(devide)
{
}

CArticExpPitchCrv::CArticExpPitchCrv(CArticExpBlk* owner, std::uint32_t evntNo, std::uint8_t type,
                                     const CArticMeas* meas, std::uint32_t timeW, short startAdd, short endAdd,
                                     std::int8_t curve, std::uint16_t devide)
    : CArticExpPitch(owner, evntNo, type, meas, timeW), m_startAdd(startAdd), m_endAdd(endAdd), m_curve(curve),
      m_devide(devide)
{
}

short CArticExpPitchCrv::GetStartAdd() const { return m_startAdd; }
short CArticExpPitchCrv::GetEndAdd() const { return m_endAdd; }
std::int8_t CArticExpPitchCrv::GetCurve() const { return m_curve; }
std::uint16_t CArticExpPitchCrv::GetDevide() const { return m_devide; }
void CArticExpPitchCrv::SetStartAdd(short startAdd) { m_startAdd = startAdd; }
void CArticExpPitchCrv::SetEndAdd(short endAdd) { m_endAdd = endAdd; }
void CArticExpPitchCrv::SetCurve(std::int8_t curve) { m_curve = curve; }
void CArticExpPitchCrv::SetDevide(std::uint16_t devide) { m_devide = devide; }

// Both outputs are written even on failure, null where nothing was found. The event list must
// exist as well, since each caller uses it without a further check.
bool CArticExpPitchCrv::Block(CArticWrkBlk** blk, CArticWrk** wrk) const
{
    *blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk && (*blk)->GetEvntList();
}

int CArticExpPitchCrv::PosTime(CArticWrk* wrk, const CArticMeas& pos, std::int64_t* t) const
{
    // GetTime takes a non-const pointer, so it works on a copy and the expression's own position
    // stays as written for the next conversion.
    CArticMeas copy = pos;
    return CArticWrkUtil::GetTime(wrk, 0, &copy, t);
}

// to is the end of the curve, and end is how far the builder carries on, which differs when the
// level is held to a later note. Block, model and event list must already have passed Block.
int CArticExpPitchCrv::Draw(CArticWrkBlk* blk, std::uint8_t mode, std::uint8_t cents, std::int64_t from,
                            std::int64_t to, std::int64_t end) const
{
    return CArticWrkUtil::CrePitchCrv(blk->GetWrk(), blk, mode, 1, 0, cents, from, to, end, 0xE0, m_startAdd, m_endAdd,
                                      m_curve, m_devide);
}

namespace {
std::int64_t Clamped(std::int64_t t) { return t <= 0 ? 0 : t; }
} // namespace

int CArticExpPitchCrv::CreWrkPitchType0(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents)
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Block(&blk, &wrk)) return 1;
    std::int64_t from = 0;
    std::int64_t to = 0;
    if (const int r = PosTime(wrk, Meas(), &from)) return r;
    // ConvToWrk lets only event types 1 and 2 through, so the other branch is the width. A start
    // at 1920 with a width of 480 ends at 2400. Neither time is snapped to a note.
    if (GetEvntType() == 1) {
        if (const int r = PosTime(wrk, EndMeas(), &to)) return r;
    } else {
        to = from + GetTimeW();
    }
    return Restoring(blk, to, nearNote != 0, true,
                     [&](std::int64_t end) { return Draw(blk, mode, cents, from, to, end); });
}

// Reads the level at the following note, draws up to that note and sets the level again there. It
// does this itself and not through Restoring, because its search depends on the event type.
int CArticExpPitchCrv::CreWrkPitchType1(std::uint8_t mode, std::uint8_t, std::uint8_t cents)
{
    using U = CArticWrkUtil;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Block(&blk, &wrk)) return 1;
    std::int64_t on = 0;
    if (const int r = PosTime(wrk, Meas(), &on)) return r;
    // Computed before on is snapped, so a width counts from the written position. With Meas at
    // 1000, a width of 480 and the nearest note at 960, the search starts at 1480 and not at 1440.
    std::int64_t next = on + (GetEvntType() == 2 ? GetTimeW() : 0);
    if (const int r = U::GetNearNoteTime(blk, 0, &on)) return r;
    on = Clamped(on);
    // With event type 1 the written EndMeas is not used; the search for the end starts from the
    // snapped note.
    if (GetEvntType() == 1) next = on;
    // The next note-on (strictly after the start, or at or after the width's end), else a note
    // end; only a note-on restores the level.
    const std::uint8_t kind = GetEvntType() == 1 ? 11 : 1;
    // Copied before next is overwritten, so that both searches start from the same time.
    std::int64_t probe = next;
    if (const int r = U::GetNearNoteTime2(blk, kind, &next, nullptr)) return r;
    // kind + 2 is the search for note-ons alone, 13 or 3. Its return value is ignored because
    // probe itself tells whether one was found.
    U::GetNearNoteTime2(blk, kind + 2, &probe, nullptr);
    const std::int64_t to = Clamped(next);
    U::EvntList* list = blk->GetEvntList();
    // Taken before Draw for the same reason as in Restoring: afterwards the list would give the
    // curve's level.
    const short level = U::GetPbLevel(list, to);
    if (const int r = Draw(blk, mode, cents, on, to, to)) return r;
    if (const int r = U::DelPbTimeArea(list, to, next)) return r;
    return probe != U::kNoTime ? U::CrePbTime(wrk, blk, to, 0, level) : 0;
}

int CArticExpPitchCrv::CreWrkPitchType3(std::uint8_t mode, std::uint8_t nearNote, std::uint8_t cents)
{
    using U = CArticWrkUtil;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!Block(&blk, &wrk)) return 1;
    std::int64_t on = 0;
    if (const int r = PosTime(wrk, Meas(), &on)) return r;
    // As in CreWrkPitchType1, the width is added to the written position before on moves to the
    // nearest note.
    std::int64_t e = on + (GetEvntType() == 2 ? GetTimeW() : 0);
    if (const int r = U::GetNearNoteTime(blk, 0, &on)) return r;
    on = Clamped(on);
    int found = 0;
    // Event type 1 searches from the snapped note and event type 2 from the end of the width.
    // found matters only on the path without nearNote.
    if (GetEvntType() == 1) {
        e = on;
        if (const int r = U::GetNearNoteTime2(blk, 14, &e, &found)) return r;
    } else if (const int r = U::GetNearNoteTime2(blk, 2, &e, &found)) {
        return r;
    }
    // The curve still ends at e, but its last level is held on to the note that Restoring finds at
    // or after e, where the old level returns.
    if (nearNote)
        return Restoring(blk, Clamped(e), true, true,
                         [&](std::int64_t end) { return Draw(blk, mode, cents, on, e, end); });
    U::EvntList* list = blk->GetEvntList();
    const short level = U::GetPbLevel(list, e);
    if (const int r = Draw(blk, mode, cents, on, e, e)) return r;
    if (const int r = U::DelPbTime(list, e)) return r;
    // When the search reported nothing found, the bends at e stay removed, no level is written and
    // the result is still success.
    return found ? U::CrePbTime(wrk, blk, e, 0, level) : 0;
}

int CArticExpPitchCrv::ConvToWrk()
{
    // Returning 0 makes any other placement a silent success without a message.
    if (GetEvntType() != 1 && GetEvntType() != 2) return 0;
    const std::uint8_t type = GetType();
    // The bits are laid out differently from the note-anchored classes: replace is bit 3 here and
    // bit 1 there, cents bit 4 here and bit 0 there. A Type value therefore cannot be carried over
    // between them.
    const std::uint8_t mode = (type & 8) ? 0 : 1;
    const std::uint8_t nearNote = (type & 4) ? 0 : 1;
    const std::uint8_t cents = (type & 16) ? 1 : 0;
    const char* title = qv::txt::kWrkUtilEditStage1Title;
    int r = 0;
    // Bit 0 is tested first, so bit 1 counts only when bit 0 is set: 0 and 2 run Type0, 1 runs
    // Type1 and 3 runs Type3. Type 11 runs Type3 with mode 0, nearNote 1 and cents 0.
    if (!(type & 1)) {
        r = CreWrkPitchType0(mode, nearNote, cents);
        if (r)
            DispErrMsg(title, qv::txt::kExpPitchTimeMsg, "ConvToWrk => CreWrkPitchType0", "");
    } else if (!(type & 2)) {
        r = CreWrkPitchType1(mode, nearNote, cents);
        if (r)
            DispErrMsg(title, qv::txt::kExpPitchNearMsg, "ConvToWrk => CreWrkPitchType1", "");
    } else {
        r = CreWrkPitchType3(mode, nearNote, cents);
        if (r)
            DispErrMsg(title, qv::txt::kExpPitchNearMsg, "ConvToWrk => CreWrkPitchType3", "");
    }
    return r;
}

// ---- Line descriptions ------------------------------------------------------------------------
// The note-anchored forms: targets, Type, Start, End, StartAdd, EndAdd, Curve, Devide (last).

namespace descPitchNote {
using C = CArticExpPitchNote;
using namespace qv::desc;
// The entries stand in the order of the arguments on the line, so moving one changes how existing
// lines are read. They name members of CArticExpPitchNote, which lets the three derived classes
// share one table.
constexpr auto kArgs =
    Args(Targets(), Field<&C::GetType, &C::SetType>(), Field<&C::GetStart, &C::SetStart>(),
         Field<&C::GetEnd, &C::SetEnd>(), Field<&C::GetStartAdd, &C::SetStartAdd>(),
         Field<&C::GetEndAdd, &C::SetEndAdd>(), Field<&C::GetCurve, &C::SetCurve>(),
         Field<&C::GetDevide, &C::SetDevide>(Read::Last));
} // namespace descPitchNote
const qv::desc::ExpDesc CArticExpPitchCrv2::kDesc = qv::desc::Describe<CArticExpPitchCrv2>(descPitchNote::kArgs);
const qv::desc::ExpDesc CArticExpPitchSlide::kDesc = qv::desc::Describe<CArticExpPitchSlide>(descPitchNote::kArgs);
const qv::desc::ExpDesc CArticExpPitchSlide2::kDesc = qv::desc::Describe<CArticExpPitchSlide2>(descPitchNote::kArgs);

// Type, the start position (a passed-over one refuses the line), the end position or a width
// (a passed-over one builds nothing), StartAdd, EndAdd, Curve, Devide (last).
namespace descPitchCrv {
using C = CArticExpPitchCrv;
using namespace qv::desc;
// The end entry fills either EndMeas or the width and sets the event type, on which ConvToWrk and
// all three variants rely.
constexpr auto kArgs =
    Args(Field<&C::GetType, &C::SetType>(),
         MeasWndStart<C>(Read::Comma, Skip::Refuse),
         MeasWndEnd<C>(Read::Comma, Skip::BuildNothing, TimeForm::Slash),
         Field<&C::GetStartAdd, &C::SetStartAdd>(), Field<&C::GetEndAdd, &C::SetEndAdd>(),
         Field<&C::GetCurve, &C::SetCurve>(), Field<&C::GetDevide, &C::SetDevide>(Read::Last));
} // namespace descPitchCrv
const qv::desc::ExpDesc CArticExpPitchCrv::kDesc = qv::desc::Describe<CArticExpPitchCrv>(descPitchCrv::kArgs);
