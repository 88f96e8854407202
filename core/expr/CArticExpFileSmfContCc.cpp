/*
 * Pastes controller curves from a phrase file into the block being edited, in three forms. The
 * first works on one window given by positions or by a width; the second and third work around
 * each target note, and the third also thins the pasted curve. In all of them ConvToWrk runs a
 * worker that finds and loads the file and hands its events to CArticWrkUtil, and Frame reports a
 * failure. The two note forms share PasteTarget, reached through ForTargets once per placed
 * target. The descriptions at the end tie each class's fields to the arguments of its expression
 * line.
 */
#include "expr/CArticExpFileSmfContCc.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrkBlk.h"

#include <algorithm>

// ---- CArticExpFileSmfContCc -------------------------------------------------------------------

CArticExpFileSmfContCc::CArticExpFileSmfContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                               const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                               const CArticMeas* endMeas, std::uint8_t contNo, std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, meas, endMeas), m_contNo(contNo), m_mag(mag)
{
}

CArticExpFileSmfContCc::CArticExpFileSmfContCc(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                               const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                               std::uint32_t timeW, std::uint8_t contNo, std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, meas, timeW), m_contNo(contNo), m_mag(mag)
{
}

std::uint8_t CArticExpFileSmfContCc::GetContNo() const { return m_contNo; }
std::uint16_t CArticExpFileSmfContCc::GetMag() const { return m_mag; }
void CArticExpFileSmfContCc::SetContNo(std::uint8_t contNo) { m_contNo = contNo; }
void CArticExpFileSmfContCc::SetMag(std::uint16_t mag) { m_mag = mag; }

// Works out the window, then loads and pastes. With t0 = 960 and t1 = 1920, event type 1 gives 960
// to 1920, or 960 to 961 when type bit 0x01 is set. Event type 2 with width 480 gives 960 to 1440,
// and there the bit moves only the start, to a nearby note. Returns 0 or the code of the first
// step that fails.
int CArticExpFileSmfContCc::CreWrkSmfContCc()
{
    using U = CArticWrkUtil;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    qv::ByteString path;
    if (!MidBlock(&blk, &wrk) || !FindFile(&path)) return 1;
    // Without one of these two event types there is no rule for the end of the window, so the run
    // stops before any lookup or load.
    if (GetEvntType() != 1 && GetEvntType() != 2) return 1;
    std::int64_t t0 = 0;
    std::int64_t t1 = 0;
    // Both positions are looked up even for event type 2, which does not use t1, so a failing end
    // position stops that form as well.
    if (const int r = WindowTimes(wrk, &t0, &t1)) return r;
    std::int64_t start = t0;
    std::int64_t end = t1;
    if (GetEvntType() == 1) {
        if (GetType() & 0x01) end = t0 + 1;
    } else {
        end = t0 + GetTimeW();
        if (GetType() & 0x01) {
            // start goes in as t0 and comes back as the note's time. end was already worked out
            // from t0 and does not move with it.
            if (const int r = U::GetNearNoteTime(blk, 1, &start)) return r;
            start = std::max<std::int64_t>(start, 0);
        }
    }
    // io has to live until the paste is done, because the loaded events belong to it or to its
    // cache.
    CArticFileIO io;
    U::EvntList* list = nullptr;
    if (const int r = LoadFile(io, path, &list)) return r;
    return U::CreFileSmfContCc(wrk, blk, start, end, list, GetType(), m_contNo, m_mag);
}

int CArticExpFileSmfContCc::ConvToWrk()
{
    return Frame(CreWrkSmfContCc(), qv::txt::kExpNoteEditMsg, "CreWrkSmfContCc");
}

// ---- CArticExpFileSmfContCc2 ------------------------------------------------------------------

CArticExpFileSmfContCc2::CArticExpFileSmfContCc2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                 const char* fileName, std::uint8_t type, std::int32_t start,
                                                 std::int32_t end, std::uint8_t contNo, std::uint16_t mag)
    : CArticExpFileSmfCont(owner, evntNo, targets, fileName, type, nullptr, nullptr), m_start(start), m_end(end),
      m_contNo(contNo), m_mag(mag)
{
}

std::int32_t CArticExpFileSmfContCc2::GetStart() const { return m_start; }
std::int32_t CArticExpFileSmfContCc2::GetEnd() const { return m_end; }
std::uint8_t CArticExpFileSmfContCc2::GetContNo() const { return m_contNo; }
std::uint16_t CArticExpFileSmfContCc2::GetMag() const { return m_mag; }
void CArticExpFileSmfContCc2::SetStart(std::int32_t start) { m_start = start; }
void CArticExpFileSmfContCc2::SetEnd(std::int32_t end) { m_end = end; }
void CArticExpFileSmfContCc2::SetContNo(std::uint8_t contNo) { m_contNo = contNo; }
void CArticExpFileSmfContCc2::SetMag(std::uint16_t mag) { m_mag = mag; }

// Handles one target: load, paste over start to end, thin if asked, then restore the controller's
// value at end if type bit 0x04 is set. The first failing step ends it with that step's code, and
// what earlier steps wrote to the block is not undone here.
int CArticExpFileSmfContCc2::PasteTarget(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                         std::int64_t noteTime, std::uint8_t insertion, bool thin, std::uint16_t reso)
{
    using U = CArticWrkUtil;
    qv::ByteString path;
    if (!TargetReady(blk, &path)) return 1;
    CArticWrk* wrk = blk->GetWrk();
    U::EvntList* events = blk->GetEvntList();
    // Only the inserting paste below uses the note time, and it never gets a negative one.
    const std::int64_t at = std::max<std::int64_t>(noteTime, 0);
    CArticFileIO io;
    U::EvntList* list = nullptr;
    if (const int r = LoadFile(io, path, &list)) return r;
    // Read before the paste, which changes the controller's events in this block; afterwards the
    // earlier value could no longer be told from the pasted curve.
    const std::uint8_t before = U::GetFrontContVal(events, end + 1, m_contNo);
    // Insertion 1 also passes the note's time; with 0 the paste knows only the window.
    const int r = insertion == 1 ? U::CreFileSmfContCc2I(wrk, blk, at, start, end, list, GetType(), m_contNo, m_mag)
                                 : U::CreFileSmfContCc2(wrk, blk, start, end, list, GetType(), m_contNo, m_mag);
    if (r) return r;
    if (thin)
        if (const int t = U::ResoContCc(wrk, blk, m_contNo, start, end, reso)) return t;
    // Comes after the thinning, so that the restored value is not thinned away. The controller's
    // event at end is deleted before the new one is made, which avoids two at the same tick. If
    // the value read earlier was 64 and end is 720, the block gets 64 at 720.
    if (GetType() & 0x04) {
        if (const int d = U::DelContCcTime(events, end, m_contNo)) return d;
        if (const int c = U::CreContCcTime(wrk, blk, end, m_contNo, before)) return c;
    }
    return 0;
}

int CArticExpFileSmfContCc2::CreWrkSmfContCc2(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                              std::int64_t noteTime, std::uint8_t insertion)
{
    // Thinning is off, so the resolution of 0 is never used.
    return PasteTarget(blk, start, end, noteTime, insertion, false, 0);
}

// Visits each placed target with its own window. With m_start = -120 and m_end = 240, a note at
// 480 gives 360 to 720, while a note at 100 gives 0 to 340 because times are held at 0 or above.
int CArticExpFileSmfContCc2::CreWrkSmfContCc2(std::uint8_t insertion)
{
    return ForTargets(m_start, m_end, [&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContCc2(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContCc2::ConvToWrk()
{
    // The insertion flag depends on the type and the start offset, not on a target, so one value
    // serves the whole walk: offset 0 gives 1, offset -120 gives 0, and type bit 0x02 gives 0 for
    // any offset.
    return Frame(CreWrkSmfContCc2(Insertion(m_start)), qv::txt::kExpNoteEditMsg, "CreWrkSmfContCc2");
}

// ---- CArticExpFileSmfContCc3 ------------------------------------------------------------------

CArticExpFileSmfContCc3::CArticExpFileSmfContCc3(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                 const char* fileName, std::uint8_t type, std::int32_t start,
                                                 std::int32_t end, std::uint8_t contNo, std::uint16_t mag,
                                                 std::uint16_t reso)
    : CArticExpFileSmfContCc2(owner, evntNo, targets, fileName, type, start, end, contNo, mag), m_reso(reso)
{
}

std::uint16_t CArticExpFileSmfContCc3::GetReso() const { return m_reso; }
void CArticExpFileSmfContCc3::SetReso(std::uint16_t reso) { m_reso = reso; }

int CArticExpFileSmfContCc3::CreWrkSmfContCc3(CArticWrkBlk* blk, std::int64_t start, std::int64_t end,
                                              std::int64_t noteTime, std::uint8_t insertion)
{
    // Same paste as the base class, with thinning switched on; m_reso is passed on as it is,
    // without a range check here.
    return PasteTarget(blk, start, end, noteTime, insertion, true, m_reso);
}

// The same walk as in the base class, but each window goes to the thinning paste. The offsets come
// through the getters because the fields belong to the base.
int CArticExpFileSmfContCc3::CreWrkSmfContCc3(std::uint8_t insertion)
{
    return ForTargets(GetStart(), GetEnd(), [&](CArticWrkBlk* blk, std::int64_t from, std::int64_t to, std::int64_t t) {
        return CreWrkSmfContCc3(blk, from, to, t, insertion);
    });
}

int CArticExpFileSmfContCc3::ConvToWrk()
{
    return Frame(CreWrkSmfContCc3(Insertion(GetStart())), qv::txt::kExpNoteEditMsg, "CreWrkSmfContCc3");
}

// ---- Line descriptions ------------------------------------------------------------------------

// Targets, the file, Type, the start position (a passed-over one refuses the line), the end
// position or a width (a token with text after its first "/" is a position; a passed-over one
// builds nothing), ContNo, Mag (last).
namespace descFileSmfContCc {
using C = CArticExpFileSmfContCc;
using namespace qv::desc;
// The order here is the order of the arguments on the line, so moving an entry changes which field
// each token fills.
constexpr auto kArgs =
    Args(Targets(), FileName(), Field<&C::GetType, &C::SetType>(),
         MeasWndStart<C>(Read::Comma, Skip::Refuse, Kind::VarTime),
         MeasWndEnd<C>(Read::Comma, Skip::BuildNothing, TimeForm::EndBeforeLast, Kind::VarTime),
         Field<&C::GetContNo, &C::SetContNo>(), Field<&C::GetMag, &C::SetMag>(Read::Last));
} // namespace descFileSmfContCc
const qv::desc::ExpDesc CArticExpFileSmfContCc::kDesc =
    qv::desc::Describe<CArticExpFileSmfContCc>(descFileSmfContCc::kArgs);

// Targets, the file, Type, Start, End, ContNo, Mag (last; Cc3: then Reso, last).
namespace descFileSmfContCc2 {
using C = CArticExpFileSmfContCc2;
using D = CArticExpFileSmfContCc3;
using namespace qv::desc;
// Stops before Mag, since Mag closes the line in one class and is followed by Reso in the other,
// and the closing argument has to be read with Read::Last.
constexpr auto kShared = Args(Targets(), FileName(), Field<&C::GetType, &C::SetType>(),
                              Field<&C::GetStart, &C::SetStart>(), Field<&C::GetEnd, &C::SetEnd>(),
                              Field<&C::GetContNo, &C::SetContNo>());
constexpr auto kArgs2 = Args(kShared, Field<&C::GetMag, &C::SetMag>(Read::Last));
constexpr auto kArgs3 = Args(kShared, Field<&C::GetMag, &C::SetMag>(), Field<&D::GetReso, &D::SetReso>(Read::Last));
} // namespace descFileSmfContCc2
const qv::desc::ExpDesc CArticExpFileSmfContCc2::kDesc =
    qv::desc::Describe<CArticExpFileSmfContCc2>(descFileSmfContCc2::kArgs2);
const qv::desc::ExpDesc CArticExpFileSmfContCc3::kDesc =
    qv::desc::Describe<CArticExpFileSmfContCc3>(descFileSmfContCc2::kArgs3);
