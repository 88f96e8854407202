#include "expr/CArticExpFileSmfNote.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

CArticExpFileSmfNote::CArticExpFileSmfNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                           const char* fileName, std::uint32_t time, std::int8_t temp,
                                           std::int8_t upShift, std::int8_t downShift)
    : CArticExpFile(owner, evntNo, targets, fileName),
      m_time(time),
      m_temp(temp),
      m_upShift(upShift),
      m_downShift(downShift)
{
}

std::uint32_t CArticExpFileSmfNote::GetTime() const { return m_time; }
std::int8_t CArticExpFileSmfNote::GetTemp() const { return m_temp; }
std::int8_t CArticExpFileSmfNote::GetUpShift() const { return m_upShift; }
std::int8_t CArticExpFileSmfNote::GetDownShift() const { return m_downShift; }
void CArticExpFileSmfNote::SetTime(std::uint32_t time) { m_time = time; }
void CArticExpFileSmfNote::SetTemp(std::int8_t temp) { m_temp = temp; }
void CArticExpFileSmfNote::SetUpShift(std::int8_t upShift) { m_upShift = upShift; }
void CArticExpFileSmfNote::SetDownShift(std::int8_t downShift) { m_downShift = downShift; }

void CArticExpFileSmfNote::ResetWritten()
{
    const EvntList* list = GetWrkEvntList();
    m_written.assign(list ? static_cast<std::size_t>(list->GetCount()) : 0, 0);
}

void CArticExpFileSmfNote::SetWritten(std::size_t index)
{
    if (index < m_written.size()) m_written[index] = 1;
}

bool CArticExpFileSmfNote::TargetNoteOn(CArticWrkEvnt* e, CArticWrkBlk** blk, CArticWrk** wrk) const
{
    if (!CArticExpTargetList::Usable(CArticExpTargetList::ModelOf(*this), e)) return false;
    *blk = e->GetOwner();
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk && e->GetStatus() == 0x90;
}

int CArticExpFileSmfNote::OpenTemplate(CArticFileIO& io, const char* worker, EvntList** tmpl)
{
    *tmpl = nullptr;
    if (!GetOwner()) return 1;
    qv::ByteString path;
    if (!FindFile(&path)) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpNoteEditMsg,
                   qv::ByteString("ConvToWrk -> ") + worker, qv::txt::kFileSmfNoLibDetail);
        return 1;
    }
    if (!GetWrkEvntList()) return 1;
    return LoadFile(io, path, tmpl) == 0 && *tmpl ? 0 : 1;
}

int CArticExpFileSmfNote::NoteRange(EvntList* tmpl, std::int64_t* first, std::int64_t* last)
{
    return CArticWrkUtil::GetNoteTimeRange(tmpl, first, last);
}

void CArticExpFileSmfNote::ReportInsert(const char* message, const char* step)
{
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, qv::ByteString("ConvToWrk -> ") + step,
               qv::txt::kFileSmfNoteInfoDetail);
}

int CArticExpFileSmfNote::DeleteTargets(CArticWrk* wrk, const CArticExpTargetList& list, const WrittenFlags* written,
                                        int* deleted)
{
    const EvntList* entries = list.Get();
    if (!entries) return 0;
    std::size_t index = 0;
    for (CArticWrkEvnt* e : *entries) {
        const std::size_t at = index++;
        if (written && (at >= written->size() || !(*written)[at])) continue;
        // Asked by identity: an earlier deletion may have freed it (and its address be reused).
        if (!list.IsGivenEvnt(wrk, e)) continue;
        if (const int r = CArticWrkUtil::DelEvnt(e)) return r;
        ++*deleted;
    }
    return 0;
}

int CArticExpFileSmfNote::NoneLeftToDelete()
{
    DispErrMsg(qv::txt::kWrkUtilEditStage2Title, qv::txt::kWrkUtilDelEvntMsg, "CArticWrkUtil::DelEvnt", "");
    return 1;
}

int CArticExpFileSmfNote::ConvToWrk2()
{
    if (GetError() != 0) return 0;
    if (!GetOwner() || !GetWrkEvntList()) return 1;
    int deleted = 0;
    if (const int r = DeleteTargets(CArticExpTargetList::ModelOf(*this), Targets(), &m_written, &deleted)) return r;
    return deleted ? 0 : NoneLeftToDelete();
}
