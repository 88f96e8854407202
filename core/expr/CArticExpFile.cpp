/*
 * Supplies the common steps for expressions that take their material from a phrase file: turning
 * the stored name into a path, finding and loading the file, and reporting a failed run. A derived
 * class runs its worker, which calls FindFile and then LoadFile, and passes the worker's result
 * through Frame. The window classes add a start position with either an end position or a width,
 * and the constructor used decides the event type that tells the two apart.
 */
#include "expr/CArticExpFile.h"

#include "expr/CArticExpStres.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

// ---- CArticExpFile ----------------------------------------------------------------------------

CArticExpFile::CArticExpFile(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                             const char* fileName)
    : CArticExpTargetEvnt(owner, evntNo, targets), m_fileName(fileName ? fileName : "")
{
}

int CArticExpFile::GetFileName(qv::ByteString* out) const
{
    if (out) *out = m_fileName;
    return 1;
}

qv::ByteString CArticExpFile::GetFileName() const { return m_fileName; }
void CArticExpFile::SetFileName(const qv::ByteString& name) { m_fileName = name; }
void CArticExpFile::SetFileName(const char* name) { m_fileName = name ? name : ""; }
qv::ByteString CArticExpFile::GetPathName() const { return CArticUtil::GetLibFullPath(m_fileName); }

bool CArticExpFile::FindFile(qv::ByteString* path) const
{
    // FindLibFile returns 0 when it finds the file, so the result is turned round into a bool
    // here.
    return CArticUtil::FindLibFile(GetPathName(), path) == 0;
}

int CArticExpFile::LoadFile(CArticFileIO& io, const qv::ByteString& path, qv::PtrList<CArticWrkEvnt>** list)
{
    *list = nullptr;
    // The list pointer is null before the load starts, so a caller never sees a stale one after a
    // failure.
    return CArticWrkUtil::LoadFileSmf(&io, path, list);
}

int CArticExpFile::Frame(int result, const char* message, const char* worker)
{
    // A non-zero error kind means a step inside the worker has already reported; a second message
    // is held back, but the result is still passed on.
    if (result != 0 && GetErrKind() == 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, qv::ByteString("ConvToWrk -> ") + worker, "");
    return result;
}

// ---- CArticExpFileSmf -------------------------------------------------------------------------

CArticExpFileSmf::CArticExpFileSmf(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                   const CArticMeas* endMeas)
    : CArticExpFile(owner, evntNo, targets, fileName), m_type(type)
{
    if (meas) m_meas = *meas;
    if (endMeas) m_endMeas = *endMeas;
    // Type 1 ends the window at m_endMeas.
    SetEvntType(1);
}

CArticExpFileSmf::CArticExpFileSmf(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                   const char* fileName, std::uint8_t type, const CArticMeas* meas,
                                   std::uint32_t timeW)
    : CArticExpFile(owner, evntNo, targets, fileName), m_type(type)
{
    m_timeW = timeW;
    if (meas) m_meas = *meas;
    // Type 2 ends the window by m_timeW, and m_endMeas keeps its default.
    SetEvntType(2);
}

std::uint8_t CArticExpFileSmf::GetType() const { return m_type; }
void CArticExpFileSmf::SetType(std::uint8_t type) { m_type = type; }

bool CArticExpFileSmf::MidBlock(CArticWrkBlk** blk, CArticWrk** wrk) const
{
    *blk = GetOwner() ? GetMidWrkBlk(0) : nullptr;
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk && (*blk)->GetEvntList();
}

int CArticExpFileSmf::WindowTimes(CArticWrk* wrk, std::int64_t* t0, std::int64_t* t1) const
{
    // GetTime receives pointers to local copies, so this const method leaves the stored positions
    // alone.
    CArticMeas meas = m_meas;
    CArticMeas endMeas = m_endMeas;
    // If the first lookup fails, *t1 is not written.
    if (const int r = CArticWrkUtil::GetTime(wrk, 0, &meas, t0)) return r;
    return CArticWrkUtil::GetTime(wrk, 0, &endMeas, t1);
}

// ---- CArticExpFileSmfCont ---------------------------------------------------------------------

bool CArticExpFileSmfCont::TargetReady(CArticWrkBlk* blk, qv::ByteString* path) const
{
    // The order matters: blk is tested before it is used, and the file is looked up only once the
    // rest is present.
    return GetOwner() && blk && blk->GetWrk() && blk->GetEvntList() && FindFile(path);
}

std::int64_t CArticExpFileSmfCont::NoteTime(const CArticWrkEvnt* e) { return e->GetTime(); }
