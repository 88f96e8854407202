/*
 * Turns one template phrase into notes played at each target note, or refuses to. In the working
 * class, stage 1 loads the template once, walks the targets and hands each one's key, velocity and
 * start to the trill routine, which lays out the notes. Stage 2 is inherited and relies on the
 * record of written targets that stage 1 resets. The other class fails stage 1 at once and
 * overrides stage 2 to do nothing. The descriptions at the end tie both classes to their
 * expression lines.
 */
#include "expr/CArticExpFileSmfNoteTurn.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrkEvnt.h"

// ---- CArticExpFileSmfNoteTurn -----------------------------------------------------------------

CArticExpFileSmfNoteTurn::CArticExpFileSmfNoteTurn(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                                   const char* fileName, std::uint32_t time, std::uint8_t type,
                                                   std::int8_t temp, std::int8_t upShift, std::int8_t downShift)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift), m_type(type)
{
}

std::uint8_t CArticExpFileSmfNoteTurn::GetType() const { return m_type; }
void CArticExpFileSmfNoteTurn::SetType(std::uint8_t type) { m_type = type; }

int CArticExpFileSmfNoteTurn::ConvToWrk()
{
    return Frame(1, qv::txt::kFileSmfNoteTurnUnsupportedMsg, "CreWrkSmfNoteTurn");
}

// Overrides the inherited deletion: stage 1 played nothing, so the target notes must stay.
int CArticExpFileSmfNoteTurn::ConvToWrk2() { return 0; }

// ---- CArticExpFileSmfNoteTurn2 ----------------------------------------------------------------

CArticExpFileSmfNoteTurn2::CArticExpFileSmfNoteTurn2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* fileName,
                                                     std::uint32_t time, std::int8_t temp, std::int8_t upShift,
                                                     std::int8_t downShift)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift)
{
}

int CArticExpFileSmfNoteTurn2::CreWrkSmfNoteTurn2()
{
    ResetWritten();
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    // Loaded once, ahead of the walk, so a bad file returns 1 before any target is visited.
    if (OpenTemplate(io, "CreWrkSmfNoteTurn2", &tmpl)) return 1;
    // Time as a signed 32-bit length.
    const std::int64_t length = static_cast<std::int32_t>(GetTime());
    // All targets share the template and length; key, velocity and start are their own. A Time of
    // 4294967295 arrives as length -1.
    return ForNoteTargets([&](CArticWrkEvnt* e, CArticWrkBlk* blk, CArticWrk* wrk) {
        return InsertNoteTurn2(wrk, blk, tmpl, e->GetPost1(), e->GetPost2(), e->GetTime(), length);
    });
}

int CArticExpFileSmfNoteTurn2::InsertNoteTurn2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                                               std::uint8_t velocity, std::int64_t start, std::int64_t length)
{
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteTurnMsg, "InsertNoteTurn2",
                       [&](std::int64_t first, std::int64_t range) {
                           // A key the turn does not know fails before any note is made.
                           for (CArticWrkEvnt* e : *tmpl) {
                               // The check ignores times, so a stray key outside the played range
                               // also fails the turn.
                               if (!e || e->GetStatus() != 0x90) continue;
                               const std::uint8_t k = e->GetPost1();
                               if (k != 59 && k != 60 && k != 62) return 1;
                           }
                           // With no shifts in C major, a target on 64 gets 62 for template key
                           // 59, 64 for 60 and 65 for 62.
                           return CArticWrkUtil::InsNoteTrill(wrk, blk, tmpl, key, velocity, GetTemp(), GetUpShift(),
                                                              GetDownShift(), start, length, first, range, 0, nullptr);
                       });
}

int CArticExpFileSmfNoteTurn2::ConvToWrk()
{
    // Only the last target's result arrives here, so an earlier failure followed by a success
    // returns 0 and shows only in its own report.
    return Frame(CreWrkSmfNoteTurn2(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteTurn2");
}

// ---- Line descriptions ------------------------------------------------------------------------

// Targets, the file, Time, Type (Turn only), Temp, UpShift, DownShift (last).
namespace descFileSmfNoteTurn {
using C = CArticExpFileSmfNoteTurn;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), FileName(), NoteTime(), Field<&C::GetType, &C::SetType>(), NoteShifts());
// Without Type, the value after Time is Temp, so the two classes' lines are not interchangeable.
constexpr auto kArgs2 = Args(Targets(), FileName(), NoteTime(), NoteShifts());
} // namespace descFileSmfNoteTurn
const qv::desc::ExpDesc CArticExpFileSmfNoteTurn::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTurn>(descFileSmfNoteTurn::kArgs);
const qv::desc::ExpDesc CArticExpFileSmfNoteTurn2::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTurn2>(descFileSmfNoteTurn::kArgs2);
