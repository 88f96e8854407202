/*
 * Replaces target notes by a trill built from three template files: a front, a body and a back.
 * CArticExpFileSmfNoteTrilBase keeps the extra names and times, and CArticExpFileSmfNoteTril3
 * finds and loads the files, then lays the parts out for one target after another, both ends
 * before the body that joins them. Its flags are set by ForNoteTargets and read by the inherited
 * ConvToWrk2. CArticExpFileSmfNoteTril2 can be described on a line but reports itself as
 * unsupported in stage 1 and deletes nothing in stage 2.
 */
#include "expr/CArticExpFileSmfNoteTril.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

// ---- CArticExpFileSmfNoteTrilBase ---------------------------------------------------------------

CArticExpFileSmfNoteTrilBase::CArticExpFileSmfNoteTrilBase(
    CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets, const char* frontFileName,
    const char* fileName, const char* backFileName, std::uint32_t time, std::uint32_t frontTime,
    std::uint32_t backTime, std::int8_t temp, std::int8_t upShift, std::int8_t downShift)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift),
      m_frontFileName(frontFileName ? frontFileName : ""),
      m_backFileName(backFileName ? backFileName : ""),
      m_frontTime(frontTime),
      m_backTime(backTime)
{
}

std::uint32_t CArticExpFileSmfNoteTrilBase::GetFrontTime() const { return m_frontTime; }
std::uint32_t CArticExpFileSmfNoteTrilBase::GetBackTime() const { return m_backTime; }

// Returns 1 with or without out, so the result does not tell whether the name was copied; it must
// not be read like the workers' results, where 1 is a failure.
int CArticExpFileSmfNoteTrilBase::GetFrontFileName(qv::ByteString* out) const
{
    if (out) *out = m_frontFileName;
    return 1;
}

qv::ByteString CArticExpFileSmfNoteTrilBase::GetFrontFileName() const { return m_frontFileName; }

int CArticExpFileSmfNoteTrilBase::GetBackFileName(qv::ByteString* out) const
{
    if (out) *out = m_backFileName;
    return 1;
}

qv::ByteString CArticExpFileSmfNoteTrilBase::GetBackFileName() const { return m_backFileName; }
void CArticExpFileSmfNoteTrilBase::SetFrontTime(std::uint32_t frontTime) { m_frontTime = frontTime; }
void CArticExpFileSmfNoteTrilBase::SetBackTime(std::uint32_t backTime) { m_backTime = backTime; }
void CArticExpFileSmfNoteTrilBase::SetFrontFileName(const qv::ByteString& name) { m_frontFileName = name; }
// Null is stored as an empty name, as in the constructor, so the pointer is never handed to the
// string.
void CArticExpFileSmfNoteTrilBase::SetFrontFileName(const char* name) { m_frontFileName = name ? name : ""; }
void CArticExpFileSmfNoteTrilBase::SetBackFileName(const qv::ByteString& name) { m_backFileName = name; }
void CArticExpFileSmfNoteTrilBase::SetBackFileName(const char* name) { m_backFileName = name ? name : ""; }

// The path is worked out from the current name on every call, so a later SetFrontFileName takes
// effect. Whether the file exists is settled later by FindLibFile.
qv::ByteString CArticExpFileSmfNoteTrilBase::GetFrontPathName() const
{
    return CArticUtil::GetLibFullPath(m_frontFileName);
}

qv::ByteString CArticExpFileSmfNoteTrilBase::GetBackPathName() const
{
    return CArticUtil::GetLibFullPath(m_backFileName);
}

// ---- CArticExpFileSmfNoteTril3 ----------------------------------------------------------------

CArticExpFileSmfNoteTril3::CArticExpFileSmfNoteTril3(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* frontFileName,
                                                     const char* fileName, const char* backFileName,
                                                     std::uint32_t time, std::uint32_t frontTime,
                                                     std::uint32_t backTime, std::int8_t temp, std::int8_t upShift,
                                                     std::int8_t downShift)
    : CArticExpFileSmfNoteTrilBase(owner, evntNo, targets, frontFileName, fileName, backFileName, time, frontTime,
                                   backTime, temp, upShift, downShift)
{
}

// Does the steps of OpenTemplate itself, since there are three files and each has its own text
// when missing. All three are found before one is loaded, and all are loaded before the first
// insert, so a missing or unreadable file leaves the block as it was.
int CArticExpFileSmfNoteTril3::CreWrkSmfNoteTril3()
{
    if (!GetOwner()) return 1;
    // front, body, back
    const qv::ByteString names[3] = {GetFrontPathName(), GetPathName(), GetBackPathName()};
    // Runs parallel to names, paths, io and tmpl: index 0 is the front, 1 the body, 2 the back.
    // Reordering one of them means reordering all, and the tmpl indexes in the lambda too.
    const char* const missing[3] = {qv::txt::kFileSmfNoteFrontNoLibDetail, qv::txt::kFileSmfNoteBodyNoLibDetail,
                                    qv::txt::kFileSmfNoteBackNoLibDetail};
    qv::ByteString paths[3];
    for (int i = 0; i < 3; ++i) {
        if (CArticUtil::FindLibFile(names[i], &paths[i]) != 0) {
            DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNoteEditMsg, "ConvToWrk -> CreWrkSmfNoteTril3",
                       missing[i]);
            return 1;
        }
    }
    if (!GetWrkEvntList()) return 1;
    // One reader per template, all in scope until the walk over the targets is done.
    CArticFileIO io[3];
    EvntList* tmpl[3] = {};
    for (int i = 0; i < 3; ++i)
        if (LoadFile(io[i], paths[i], &tmpl[i]) != 0 || !tmpl[i]) return 1;
    if (GetWrkEvntList()->IsEmpty()) return 1;
    const std::int64_t frontTime = GetFrontTime();
    // What the ends leave of Time: 960 with a front of 120 and a back of 240 gives 600. The cast
    // makes the subtraction signed; 100 - 80 - 60 gives -40, where 32-bit unsigned arithmetic
    // would wrap to a huge length. For 0 or less the body insert returns 1 and the target is not
    // flagged.
    const std::int64_t bodyLength = static_cast<std::int64_t>(GetTime()) - frontTime - GetBackTime();
    // A target at 1920 with the lengths 120, 600 and 240 gets its front at 1920, its body at 2040
    // and its back at 2640, which ends at 2880, Time 960 after the start. The first failing part
    // ends the work on this target, and its flag stays clear.
    return ForNoteTargets([&](CArticWrkEvnt* e, CArticWrkBlk* blk, CArticWrk* wrk) {
        const std::int64_t t = e->GetTime();
        const std::uint8_t note = e->GetPost1();
        const std::uint8_t velocity = e->GetPost2();
        const std::int64_t bodyStart = t + frontTime;
        // Fresh for each target, so the body is never joined to notes of the target before. Both
        // are filled by the end inserts, which is why the body comes last although it lies between
        // them in time. An end of length 0 leaves its pointer null.
        CArticWrkEvnt* frontNote = nullptr;
        CArticWrkEvnt* backNote = nullptr;
        // The last argument, the address of a pointer, selects the overload for the ends; the body
        // call passes two plain event pointers and so selects the other one.
        if (const int r = InsertNoteTril3(wrk, blk, tmpl[0], note, velocity, t, frontTime, 0, &frontNote)) return r;
        if (const int r = InsertNoteTril3(wrk, blk, tmpl[2], note, velocity, bodyStart + bodyLength, GetBackTime(), 1,
                                          &backNote))
            return r;
        return InsertNoteTril3(wrk, blk, tmpl[1], note, velocity, bodyStart, bodyLength, frontNote, backNote);
    });
}

// The body version: a length of 0 or less is a failure here, by the test in InsertFrame. The two
// join notes are handed on as they are, null included.
int CArticExpFileSmfNoteTril3::InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                               std::uint8_t velocity, std::int64_t start, std::int64_t length,
                                               CArticWrkEvnt* frontNote, CArticWrkEvnt* backNote)
{
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteTrilBodyMsg, "InsertNoteTril3",
                       [&](std::int64_t first, std::int64_t span) {
                           // Receives an output of the routine that is not used after the call.
                           CArticWrkEvnt* last = nullptr;
                           return CArticWrkUtil::InsertNoteTrill(wrk, blk, tmpl, note, velocity, GetTemp(),
                                                                 GetUpShift(), GetDownShift(), start, length, first,
                                                                 span, 1, frontNote, backNote, &last);
                       });
}

// The version for the front and back. Its result in *joinNote is what the body insert takes as
// frontNote or backNote; isBack is 0 for the front and 1 for the back.
int CArticExpFileSmfNoteTril3::InsertNoteTril3(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                               std::uint8_t velocity, std::int64_t start, std::int64_t length,
                                               std::uint8_t isBack, CArticWrkEvnt** joinNote)
{
    if (!wrk || !blk || !tmpl || length < 0) return 1;
    // An end of no length is a valid choice: it succeeds with nothing inserted and *joinNote
    // untouched. It has to be settled before InsertFrame, which returns 1 for length 0 and would
    // make a trill with FrontTime 0 fail. The pointers are tested above it, so a missing block
    // fails even then.
    if (length == 0) return 0;
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteTrilEndsMsg, "InsertNoteTril3",
                       [&](std::int64_t first, std::int64_t span) {
                           return CArticWrkUtil::InsNoteTrill(wrk, blk, tmpl, note, velocity, GetTemp(), GetUpShift(),
                                                              GetDownShift(), start, length, first, span, isBack,
                                                              joinNote);
                       });
}

int CArticExpFileSmfNoteTril3::ConvToWrk()
{
    return Frame(CreWrkSmfNoteTril3(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteTril3");
}

// ---- CArticExpFileSmfNoteTril2 ----------------------------------------------------------------

CArticExpFileSmfNoteTril2::CArticExpFileSmfNoteTril2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* frontFileName,
                                                     const char* fileName, const char* backFileName,
                                                     std::uint32_t time, std::uint32_t frontTime,
                                                     std::uint32_t backTime, std::uint8_t frontType,
                                                     std::uint8_t type, std::uint8_t backType, std::int8_t temp,
                                                     std::int8_t upShift, std::int8_t downShift)
    : CArticExpFileSmfNoteTrilBase(owner, evntNo, targets, frontFileName, fileName, backFileName, time, frontTime,
                                   backTime, temp, upShift, downShift),
      m_frontType(frontType),
      m_type(type),
      m_backType(backType)
{
}

// The three type bytes travel between the expression line and the object through kTril2; ConvToWrk
// below fails without reading them.
std::uint8_t CArticExpFileSmfNoteTril2::GetFrontType() const { return m_frontType; }
std::uint8_t CArticExpFileSmfNoteTril2::GetType() const { return m_type; }
std::uint8_t CArticExpFileSmfNoteTril2::GetBackType() const { return m_backType; }
void CArticExpFileSmfNoteTril2::SetFrontType(std::uint8_t type) { m_frontType = type; }
void CArticExpFileSmfNoteTril2::SetType(std::uint8_t type) { m_type = type; }
void CArticExpFileSmfNoteTril2::SetBackType(std::uint8_t type) { m_backType = type; }

// Inserts nothing and gives the failure result; ConvToWrk does not call it.
int CArticExpFileSmfNoteTril2::CreWrkSmfNoteTril2() { return 1; }

int CArticExpFileSmfNoteTril2::InsertNoteTril2(CArticWrkBlk*, EvntList*, std::int64_t, std::int64_t) { return 1; }

// Fails in every case, but reports only while no error kind is set, so an error already recorded
// is not followed by a second message.
int CArticExpFileSmfNoteTril2::ConvToWrk()
{
    if (GetErrKind() == 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kFileSmfNoteTrilUnsupportedMsg,
                   "ConvToWrk -> CreWrkSmfNoteTril2", "");
    return 1;
}

// Replaces the inherited stage 2, which would return 1 without an owner or target list. As no
// pattern was written, the targets stay and the result is 0.
int CArticExpFileSmfNoteTril2::ConvToWrk2() { return 0; }

// ---- Line descriptions ------------------------------------------------------------------------
// The target list, the front, body and back names, Time, FrontTime, BackTime, (the unsupported
// class's three type bytes,) Temp, UpShift, DownShift.

namespace descFileSmfNoteTril {
using B = CArticExpFileSmfNoteTrilBase;
using C2 = CArticExpFileSmfNoteTril2;
using namespace qv::desc;
// The part both trill lines share, in the order in which the arguments stand: the front name comes
// before the body name, and the three times follow the three names.
constexpr auto kHead = Args(Targets(), Field<&B::GetFrontFileNameArg, &B::SetFrontFileNameArg>(), FileName(),
                            Field<&B::GetBackFileNameArg, &B::SetBackFileNameArg>(), NoteTime(),
                            Field<&B::GetFrontTime, &B::SetFrontTime>(), Field<&B::GetBackTime, &B::SetBackTime>());
constexpr auto kTril3 = Args(kHead, NoteShifts());
// The type fields stand before NoteShifts because that group ends with DownShift, which is read as
// the last argument of the line; nothing can follow it.
constexpr auto kTril2 = Args(kHead, Field<&C2::GetFrontType, &C2::SetFrontType>(), Field<&C2::GetType, &C2::SetType>(),
                             Field<&C2::GetBackType, &C2::SetBackType>(), NoteShifts());
} // namespace descFileSmfNoteTril
const qv::desc::ExpDesc CArticExpFileSmfNoteTril3::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTril3>(descFileSmfNoteTril::kTril3);
const qv::desc::ExpDesc CArticExpFileSmfNoteTril2::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTril2>(descFileSmfNoteTril::kTril2);
