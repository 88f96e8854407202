/*
 * Draws pitch-bend curves loaded from a template file into an intermediate block, either once over
 * a window of positions or once per target note. Control enters at ConvToWrk, which runs its
 * class's CreWrk method and hands the result code to Frame. The note-anchored classes go from
 * there through EachTarget and their five-argument overload into the shared PasteTarget, and
 * differ in the Shape they fill in for it. On both paths the bend level to put back has to be read
 * before the paste, because the paste changes the event list it is read from. The tables at the
 * end tie the fields of an expression line to the getters and setters of these classes.
 */
#include "expr/CArticExpFileSmfContPb.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrkBlk.h"

#include <algorithm>

namespace {

using U = CArticWrkUtil;

// The level in force at e before the paste, set again at e (0 when e is not positive) after it.
struct Restore {
    // Kept as found, without clamping, so it can be negative; After does the clamping when it
    // writes.
    std::int64_t at = 0;
    short level = 0;

    // Has to run before the paste. Afterwards the lookup could return a value of the pasted curve
    // instead of the earlier bend.
    static Restore Before(U::EvntList* list, std::int64_t e) { return {e, U::GetPbLevel(list, e)}; }
    // Writes the saved level back as a single event. With at = 1900 the delete covers 1900 to 1900
    // and the level is set at 1900; with at = -30 the level that was read for -30 is set at tick
    // 0. Returns the first nonzero code.
    int After(CArticWrk* wrk, CArticWrkBlk* blk) const
    {
        const std::int64_t e = at > 0 ? at : 0;
        // The delete comes first so that a pasted bend on the same tick does not compete with the
        // restored one.
        if (const int r = U::DelPbTimeArea(blk->GetEvntList(), e, at)) return r;
        return U::CrePbTime(wrk, blk, e, 0, level);
    }
};

} // namespace

// ---- CArticExpFileSmfContPb -------------------------------------------------------------------

CArticExpFileSmfContPb::CArticExpFileSmfContPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                               const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                               const CArticMeas* endMeas, std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, meas, endMeas), m_mag(mag)
{
}

// The window is given as a start position and a width here. CreWrkSmfContPb adds that width to the
// start in its event type 2 branch.
CArticExpFileSmfContPb::CArticExpFileSmfContPb(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                               const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                               std::uint32_t timeW, std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, meas, timeW), m_mag(mag)
{
}

std::uint16_t CArticExpFileSmfContPb::GetMag() const { return m_mag; }
void CArticExpFileSmfContPb::SetMag(std::uint16_t mag) { m_mag = mag; }

// Works out three times before touching the block: start and end bound the paste, and e is where
// the earlier bend is read and set again. Event type 1 takes its end from the second position,
// type 2 from the width; other event types return 1, as do a missing block or file. Nonzero codes
// from the helpers are passed straight up.
int CArticExpFileSmfContPb::CreWrkSmfContPb()
{
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    qv::ByteString path;
    if (!MidBlock(&blk, &wrk) || !FindFile(&path)) return 1;
    const std::uint8_t type = GetEvntType();
    if (type != 1 && type != 2) return 1;
    std::int64_t t0 = 0;
    std::int64_t t1 = 0;
    if (const int r = WindowTimes(wrk, &t0, &t1)) return r;
    // Bit 0 set moves an edge of the window to a note; bit 2 is inverted, so a clear bit asks for
    // the restore.
    const bool fit = (GetType() & 0x01) != 0;
    const bool restore = !(GetType() & 0x04);
    std::int64_t start = t0;
    std::int64_t end = 0;
    std::int64_t e = 0;
    if (type == 1) {
        end = t1;
        if (fit) {
            // The note search starts from the window start here, not from t1, so with bit 0 set
            // the second position no longer decides the end.
            e = t0;
            if (restore) {
                if (const int r = U::GetNearNoteTime(blk, 11, &e)) return r;
                // Ends the window one tick past the restore time: a note at 1000 gives end 1001,
                // and a negative time counts as 0 and gives end 1.
                end = (e > 0 ? e : 0) + 1;
            } else {
                // With no restore there is no note to look up, and the window shrinks to a single
                // tick: t0 = 960 gives 960 to 961.
                end = t0 + 1;
            }
        } else if (restore) {
            // When neither bit asks for a note, e stays 0. The level is still read below, but it
            // is not written back.
            e = t1;
            if (const int r = U::GetNearNoteTime(blk, 1, &e)) return r;
        }
    } else {
        // The end is fixed before start may move, so fitting changes the length and not the end.
        // With t0 = 960 and a width of 480 the end is 1440; if the note is at 950, the curve
        // covers 950 to 1440.
        end = t0 + GetTimeW();
        if (fit) {
            if (const int r = U::GetNearNoteTime(blk, 0, &start)) return r;
            // A note can lie before tick 0, and the paste is not given a negative start in that
            // case.
            start = std::max<std::int64_t>(start, 0);
        }
        e = end;
        if (restore)
            if (const int r = U::GetNearNoteTime(blk, 1, &e)) return r;
    }
    // Last point at which the old bend can still be read, as the paste below alters this list.
    const Restore back = Restore::Before(blk->GetEvntList(), e);
    CArticFileIO io;
    U::EvntList* list = nullptr;
    // The list is obtained through io, which therefore stays in scope until the paste has used it.
    if (const int r = LoadFile(io, path, &list)) return r;
    // The raw Type is passed here, unlike in PasteTarget, which converts it first. The final 100
    // is the same time scale that a default Shape carries.
    if (const int r = U::CreFileSmfContPb(wrk, blk, start, end, list, GetType(), m_mag, 100)) return r;
    return restore ? back.After(wrk, blk) : 0;
}

int CArticExpFileSmfContPb::ConvToWrk()
{
    // The argument is evaluated first, so the paste has already finished when Frame receives its
    // code.
    return Frame(CreWrkSmfContPb(), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPb");
}

// ---- CArticExpFileSmfContPbNote ---------------------------------------------------------------

CArticExpFileSmfContPbNote::CArticExpFileSmfContPbNote(CArticExpBlk* owner, std::uint32_t evntNo,
                                                       const EvntList* targets, const char* fileName,
                                                       std::uint8_t type, std::int32_t start, std::int32_t end,
                                                       std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, nullptr, nullptr), m_start(start), m_end(end),
      m_mag(mag)
{
}

std::int32_t CArticExpFileSmfContPbNote::GetStart() const { return m_start; }
std::int32_t CArticExpFileSmfContPbNote::GetEnd() const { return m_end; }
std::uint16_t CArticExpFileSmfContPbNote::GetMag() const { return m_mag; }
void CArticExpFileSmfContPbNote::SetStart(std::int32_t start) { m_start = start; }
void CArticExpFileSmfContPbNote::SetEnd(std::int32_t end) { m_end = end; }
void CArticExpFileSmfContPbNote::SetMag(std::uint16_t mag) { m_mag = mag; }

// The one paste routine behind the note-anchored classes. It reads the old bend, loads the curve,
// pastes it with the toolkit call that suits the shape, thins it if asked, and finally sets the
// bend after the window. A nonzero code from any step returns at once, so a failed paste or
// thinning also skips the closing restore. Returns 1 when the target or the file is not ready.
int CArticExpFileSmfContPbNote::PasteTarget(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                            std::int64_t noteTime, std::uint8_t insertion, const Shape& shape)
{
    qv::ByteString path;
    if (!TargetReady(blk, &path)) return 1;
    // blk is used only after TargetReady has accepted it.
    CArticWrk* wrk = blk->GetWrk();
    U::EvntList* events = blk->GetEvntList();
    // The flags are tested on the converted value, not on GetType(). Both the restore test and the
    // paste calls use g, so they agree on the layout.
    const auto g = static_cast<std::uint8_t>(U::ResetPbType(GetType()));
    // Used only by the variants with a lead-in point. A note at -20 puts that point at 0, while
    // start and end are passed on unclamped.
    const std::int64_t at = std::max<std::int64_t>(noteTime, 0);
    const bool restore = !(g & 0x04);
    // The restore time: the note-on at or before the window end (the classes with a spacing
    // restore only when one was found); with bit 2 they hold the level in force at the end.
    Restore back;
    // Stays 0 unless GetNearNoteTime2 sets it, so the classes with a spacing skip the restore when
    // no note turns up.
    int found = 0;
    if (restore) {
        std::int64_t e = end;
        const int r = shape.withReso ? U::GetNearNoteTime2(blk, 1, &e, &found) : U::GetNearNoteTime(blk, 1, &e);
        if (r) return r;
        back = Restore::Before(events, e);
    } else if (shape.withReso) {
        // Without a restore the classes with a spacing still need a level, read at the window end
        // itself. CArticExpFileSmfContPb2 reads nothing in this case and leaves the curve's last
        // value standing.
        back = Restore::Before(events, end);
    }
    CArticFileIO io;
    U::EvntList* list = nullptr;
    if (const int r = LoadFile(io, path, &list)) return r;
    int r = 0;
    // Exactly 1 selects the variants that also take the note time; any other value selects the
    // plain ones.
    const bool lead = insertion == 1;
    // spread has to be tested before envelope. CArticExpFileSmfContPbEg2 sets both flags, and the
    // other order would send it to the plain envelope call and lose randMag.
    if (shape.spread) {
        r = lead ? U::CreFileSmfContPbEg2I(wrk, blk, at, start, end, list, g, shape.attack, shape.release, m_mag,
                                           shape.randMag, shape.timeMag)
                 : U::CreFileSmfContPbEg2(wrk, blk, start, end, list, g, shape.attack, shape.release, m_mag,
                                          shape.randMag, shape.timeMag);
    } else if (shape.envelope) {
        r = lead ? U::CreFileSmfContPbEgI(wrk, blk, at, start, end, list, g, shape.attack, shape.release, m_mag,
                                          shape.timeMag)
                 : U::CreFileSmfContPbEg(wrk, blk, start, end, list, g, shape.attack, shape.release, m_mag,
                                         shape.timeMag);
    } else {
        // Pb2, Pb3 and Pb4 all end up here. The first two leave timeMag at its default of 100.
        r = lead ? U::CreFileSmfContPbI(wrk, blk, at, start, end, list, g, m_mag, shape.timeMag)
                 : U::CreFileSmfContPb(wrk, blk, start, end, list, g, m_mag, shape.timeMag);
    }
    if (r) return r;
    // Thinning runs before the closing bend is written, so that event is not among those being
    // thinned.
    if (shape.withReso)
        if ((r = U::ResoContPb(wrk, blk, start, end, shape.reso))) return r;
    // From here there are three endings. Without a spacing, the restore depends on bit 2 alone.
    // With a spacing and bit 2 set, the level is held at end. With a spacing and bit 2 clear, it
    // goes back at the note, if one was found.
    if (!shape.withReso) return restore ? back.After(wrk, blk) : 0;
    // Writes at end directly instead of going through After, so nothing is deleted there first and
    // end is not clamped to 0.
    if (!restore) return U::CrePbTime(wrk, blk, end, 0, back.level);
    return found ? back.After(wrk, blk) : 0;
}

// ---- CArticExpFileSmfContPb2 ------------------------------------------------------------------

int CArticExpFileSmfContPb2::CreWrkSmfContPb2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                              std::int64_t noteTime, std::uint8_t insertion)
{
    // A default Shape means no thinning, no envelope, no random spread and a time scale of 100.
    return PasteTarget(blk, start, end, noteTime, insertion, Shape{});
}

// Calls the five-argument overload once per target. That overload is virtual, so a derived class
// can replace the handling of one note and keep this loop.
int CArticExpFileSmfContPb2::CreWrkSmfContPb2(std::uint8_t insertion)
{
    return EachTarget([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContPb2(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContPb2::ConvToWrk()
{
    // The insertion choice is made once from the start offset and shared by the targets. It reads
    // GetStart(), whereas EachTarget uses m_start directly, so overriding the getter would change
    // this choice but not the window.
    return Frame(CreWrkSmfContPb2(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPb2");
}

// ---- CArticExpFileSmfContPb3 ------------------------------------------------------------------

CArticExpFileSmfContPb3::CArticExpFileSmfContPb3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                 const char* fileName, std::uint8_t type, std::int32_t start,
                                                 std::int32_t end, std::uint16_t mag, std::uint16_t reso)
    : CArticExpFileSmfContPbNote(owner, evntNo, targets, fileName, type, start, end, mag), m_reso(reso)
{
}

std::uint16_t CArticExpFileSmfContPb3::GetReso() const { return m_reso; }
void CArticExpFileSmfContPb3::SetReso(std::uint16_t reso) { m_reso = reso; }

// Setting withReso does more than thin the curve: it also switches PasteTarget to the stricter
// restore that needs a found note, and to holding the level at end when bit 2 is set.
int CArticExpFileSmfContPb3::CreWrkSmfContPb3(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                              std::int64_t noteTime, std::uint8_t insertion)
{
    Shape shape;
    shape.withReso = true;
    shape.reso = m_reso;
    return PasteTarget(blk, start, end, noteTime, insertion, shape);
}

int CArticExpFileSmfContPb3::CreWrkSmfContPb3(std::uint8_t insertion)
{
    return EachTarget([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContPb3(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContPb3::ConvToWrk()
{
    return Frame(CreWrkSmfContPb3(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPb3");
}

// ---- CArticExpFileSmfContPb4 ------------------------------------------------------------------

CArticExpFileSmfContPb4::CArticExpFileSmfContPb4(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                 const char* fileName, std::uint8_t type, std::int32_t start,
                                                 std::int32_t end, std::uint16_t mag, std::uint16_t timeMag,
                                                 std::uint16_t reso)
    : CArticExpFileSmfContPbNote(owner, evntNo, targets, fileName, type, start, end, mag), m_timeMag(timeMag),
      m_reso(reso)
{
}

std::uint16_t CArticExpFileSmfContPb4::GetTimeMag() const { return m_timeMag; }
std::uint16_t CArticExpFileSmfContPb4::GetReso() const { return m_reso; }
void CArticExpFileSmfContPb4::SetTimeMag(std::uint16_t timeMag) { m_timeMag = timeMag; }
void CArticExpFileSmfContPb4::SetReso(std::uint16_t reso) { m_reso = reso; }

// Common starting point for this class and the envelope classes derived from it, which therefore
// inherit the thinning and its restore rules. The stored time scale replaces the default of 100.
CArticExpFileSmfContPbNote::Shape CArticExpFileSmfContPb4::Pb4Shape() const
{
    Shape shape;
    shape.withReso = true;
    shape.reso = m_reso;
    shape.timeMag = m_timeMag;
    return shape;
}

int CArticExpFileSmfContPb4::CreWrkSmfContPb4(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                              std::int64_t noteTime, std::uint8_t insertion)
{
    return PasteTarget(blk, start, end, noteTime, insertion, Pb4Shape());
}

int CArticExpFileSmfContPb4::CreWrkSmfContPb4(std::uint8_t insertion)
{
    return EachTarget([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContPb4(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContPb4::ConvToWrk()
{
    return Frame(CreWrkSmfContPb4(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPb4");
}

// ---- CArticExpFileSmfContPbEg -----------------------------------------------------------------

CArticExpFileSmfContPbEg::CArticExpFileSmfContPbEg(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                   const char* fileName, std::uint8_t type, std::int32_t start,
                                                   std::int32_t end, std::uint16_t mag, std::uint32_t atkTime,
                                                   std::uint32_t rlsTime, std::uint16_t timeMag, std::uint16_t reso)
    : CArticExpFileSmfContPb4(owner, evntNo, targets, fileName, type, start, end, mag, timeMag, reso),
      m_atkTime(atkTime), m_rlsTime(rlsTime)
{
}

std::uint32_t CArticExpFileSmfContPbEg::GetAtkTime() const { return m_atkTime; }
std::uint32_t CArticExpFileSmfContPbEg::GetRlsTime() const { return m_rlsTime; }
void CArticExpFileSmfContPbEg::SetAtkTime(std::uint32_t atkTime) { m_atkTime = atkTime; }
void CArticExpFileSmfContPbEg::SetRlsTime(std::uint32_t rlsTime) { m_rlsTime = rlsTime; }

// Builds on Pb4Shape so that spacing and time scale carry over. Neither helper is virtual: calling
// the inherited CreWrkSmfContPb4 on an envelope object still pastes without the envelope.
CArticExpFileSmfContPbNote::Shape CArticExpFileSmfContPbEg::EgShape() const
{
    Shape shape = Pb4Shape();
    shape.envelope = true;
    // The 32-bit unsigned times widen to 64-bit signed fields, so no value is lost or turns
    // negative.
    shape.attack = m_atkTime;
    shape.release = m_rlsTime;
    return shape;
}

int CArticExpFileSmfContPbEg::CreWrkSmfContPbEg(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                                std::int64_t noteTime, std::uint8_t insertion)
{
    return PasteTarget(blk, start, end, noteTime, insertion, EgShape());
}

int CArticExpFileSmfContPbEg::CreWrkSmfContPbEg(std::uint8_t insertion)
{
    return EachTarget([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContPbEg(blk, from, to, t, insertion);
    });
}

// This override is what makes an envelope object use its envelope, since the inherited ConvToWrk
// would run the Pb4 paste.
int CArticExpFileSmfContPbEg::ConvToWrk()
{
    return Frame(CreWrkSmfContPbEg(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPbEg");
}

// ---- CArticExpFileSmfContPbEg2 ----------------------------------------------------------------

CArticExpFileSmfContPbEg2::CArticExpFileSmfContPbEg2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* fileName, std::uint8_t type,
                                                     std::int32_t start, std::int32_t end, std::uint16_t mag,
                                                     std::uint32_t atkTime, std::uint32_t rlsTime,
                                                     std::uint16_t timeMag, std::uint16_t randMag, std::uint16_t reso)
    : CArticExpFileSmfContPbEg(owner, evntNo, targets, fileName, type, start, end, mag, atkTime, rlsTime, timeMag,
                               reso),
      m_randMag(randMag)
{
}

std::uint16_t CArticExpFileSmfContPbEg2::GetRandMag() const { return m_randMag; }
void CArticExpFileSmfContPbEg2::SetRandMag(std::uint16_t randMag) { m_randMag = randMag; }

int CArticExpFileSmfContPbEg2::CreWrkSmfContPbEg2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                                  std::int64_t noteTime, std::uint8_t insertion)
{
    // Keeps envelope set from EgShape and adds spread on top, which is why PasteTarget checks
    // spread first.
    Shape shape = EgShape();
    shape.spread = true;
    shape.randMag = m_randMag;
    return PasteTarget(blk, start, end, noteTime, insertion, shape);
}

int CArticExpFileSmfContPbEg2::CreWrkSmfContPbEg2(std::uint8_t insertion)
{
    return EachTarget([&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContPbEg2(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContPbEg2::ConvToWrk()
{
    return Frame(CreWrkSmfContPbEg2(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContPbEg2");
}

// ---- Line descriptions ------------------------------------------------------------------------

// Targets, the file, Type, the start position (a passed-over one refuses the line), the end
// position or a width (a token with text after its first "/" is a position; a passed-over one
// builds nothing), Mag (last).
namespace descFileSmfContPb {
using C = CArticExpFileSmfContPb;
using namespace qv::desc;
// The order of the entries is the order of the values on the line, so moving one changes how
// existing lines are read.
constexpr auto kArgs =
    Args(Targets(), FileName(), Field<&C::GetType, &C::SetType>(),
         MeasWndStart<C>(Read::Comma, Skip::Refuse, Kind::VarTime),
         MeasWndEnd<C>(Read::Comma, Skip::BuildNothing, TimeForm::EndBeforeLast, Kind::VarTime),
         Field<&C::GetMag, &C::SetMag>(Read::Last));
} // namespace descFileSmfContPb
const qv::desc::ExpDesc CArticExpFileSmfContPb::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPb>(descFileSmfContPb::kArgs);

// Targets, the file, Type, Start, End, Mag, then each class's own fields; the last is read
// whatever follows it.
namespace descFileSmfContPbNote {
using N = CArticExpFileSmfContPbNote;
using P3 = CArticExpFileSmfContPb3;
using P4 = CArticExpFileSmfContPb4;
using E = CArticExpFileSmfContPbEg;
using E2 = CArticExpFileSmfContPbEg2;
using namespace qv::desc;
// Shared start of the five note-anchored lines. Mag is left out because it closes the Pb2 line but
// has more values after it in the others, and so needs a different read mode.
constexpr auto kHead = Args(Targets(), FileName(), Field<&N::GetType, &N::SetType>(),
                            Field<&N::GetStart, &N::SetStart>(), Field<&N::GetEnd, &N::SetEnd>());
constexpr auto kPb2 = Args(kHead, Field<&N::GetMag, &N::SetMag>(Read::Last));
// Getters are named through the class that declares them: the common fields through N, the spacing
// through P3, which has its own Reso separate from the one in P4.
constexpr auto kPb3 = Args(kHead, Field<&N::GetMag, &N::SetMag>(), Field<&P3::GetReso, &P3::SetReso>(Read::Last));
constexpr auto kPb4 = Args(kHead, Field<&N::GetMag, &N::SetMag>(), Field<&P4::GetTimeMag, &P4::SetTimeMag>(),
                           Field<&P4::GetReso, &P4::SetReso>(Read::Last));
// Stops after TimeMag, the last value the two envelope lines have in common; what follows differs.
constexpr auto kEgHead = Args(kHead, Field<&N::GetMag, &N::SetMag>(), Field<&E::GetAtkTime, &E::SetAtkTime>(),
                              Field<&E::GetRlsTime, &E::SetRlsTime>(), Field<&P4::GetTimeMag, &P4::SetTimeMag>());
constexpr auto kEg = Args(kEgHead, Field<&P4::GetReso, &P4::SetReso>(Read::Last));
// RandMag sits between TimeMag and Reso. Closing values of 80, 120, 240, 100, 50, 10 are read as
// Mag 80, AtkTime 120, RlsTime 240, TimeMag 100, RandMag 50 and Reso 10. On a kEg line the value
// after TimeMag would already be Reso.
constexpr auto kEg2 = Args(kEgHead, Field<&E2::GetRandMag, &E2::SetRandMag>(),
                           Field<&P4::GetReso, &P4::SetReso>(Read::Last));
} // namespace descFileSmfContPbNote
const qv::desc::ExpDesc CArticExpFileSmfContPb2::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPb2>(descFileSmfContPbNote::kPb2);
const qv::desc::ExpDesc CArticExpFileSmfContPb3::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPb3>(descFileSmfContPbNote::kPb3);
const qv::desc::ExpDesc CArticExpFileSmfContPb4::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPb4>(descFileSmfContPbNote::kPb4);
const qv::desc::ExpDesc CArticExpFileSmfContPbEg::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPbEg>(descFileSmfContPbNote::kEg);
const qv::desc::ExpDesc CArticExpFileSmfContPbEg2::kDesc =
    qv::desc::Describe<CArticExpFileSmfContPbEg2>(descFileSmfContPbNote::kEg2);
