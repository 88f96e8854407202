/*
 * Replaces target notes by patterns in two stages that are linked by m_written. In stage 1 a
 * worker loads the template through OpenTemplate, clears the flags, lays patterns out through
 * InsertFrame and sets the flags of targets whose insert returned 0. In stage 2 ConvToWrk2 hands
 * the flags to DeleteTargets. A flag belongs to a target by its index in the target list, so the
 * list must keep its order and length between the stages.
 */
#include "expr/CArticExpFileSmfNote.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

// m_written starts empty. Stage 2 without a stage 1 before it therefore takes no entry as written,
// deletes nothing and returns 0, given an owner and a target list.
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

// Both resizes and clears, so flags from an earlier run cannot make stage 2 delete a target this
// run did not replace. Without a target list the vector becomes empty.
void CArticExpFileSmfNote::ResetWritten()
{
    const EvntList* list = GetWrkEvntList();
    m_written.assign(list ? static_cast<std::size_t>(list->GetCount()) : 0, 0);
}

// An index past the end is ignored, which covers the empty vector that ResetWritten leaves when
// there is no list.
void CArticExpFileSmfNote::SetWritten(std::size_t index)
{
    if (index < m_written.size()) m_written[index] = 1;
}

// Usable is asked before e is read, because an entry may point to an event that has been freed.
// The status is compared as a whole byte: 0x90 passes, 0x91 does not. *blk and *wrk may be used
// only after a true result, since a false one can leave them unset or null.
bool CArticExpFileSmfNote::TargetNoteOn(CArticWrkEvnt* e, CArticWrkBlk** blk, CArticWrk** wrk) const
{
    if (!CArticExpTargetList::Usable(CArticExpTargetList::ModelOf(*this), e)) return false;
    *blk = e->GetOwner();
    *wrk = *blk ? (*blk)->GetWrk() : nullptr;
    return *wrk && e->GetStatus() == 0x90;
}

// The caller owns io and keeps it in scope while it works with *tmpl. The file is looked up before
// the target list is tested, so a missing file is reported even when there are no targets. A
// failing load is returned as 1 whatever code LoadFile gave.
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

// Lets the InsertFrame template in the header reach CArticWrkUtil without the header having to
// include it.
int CArticExpFileSmfNote::NoteRange(EvntList* tmpl, std::int64_t* first, std::int64_t* last)
{
    return CArticWrkUtil::GetNoteTimeRange(tmpl, first, last);
}

void CArticExpFileSmfNote::ReportInsert(const char* message, const char* step)
{
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, message, qv::ByteString("ConvToWrk -> ") + step,
               qv::txt::kFileSmfNoteInfoDetail);
}

// *deleted is added to and not reset, so the caller sets its start value; after a failing deletion
// it still counts those done before. With entries A, B, A and flags 1, 0, 1, the first A is
// deleted, B is skipped by its flag, the second A is no longer registered, and *deleted rises by
// 1.
int CArticExpFileSmfNote::DeleteTargets(CArticWrk* wrk, const CArticExpTargetList& list, const WrittenFlags* written,
                                        int* deleted)
{
    const EvntList* entries = list.Get();
    if (!entries) return 0;
    std::size_t index = 0;
    for (CArticWrkEvnt* e : *entries) {
        // The index moves on before either continue, otherwise a skipped entry would shift the
        // flags of the entries after it. An entry beyond the end of the flags counts as not
        // written.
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

// The count and the flags together decide the result. With flags 1, 1 and both targets already
// gone, deleted stays 0 and a set flag is found, so the result is 1; with flags 0, 0 it is 0.
int CArticExpFileSmfNote::ConvToWrk2()
{
    // Tested before owner and list, so a failed stage 1 gives 0 here even when one of those is
    // missing.
    if (GetError() != 0) return 0;
    if (!GetOwner() || !GetWrkEvntList()) return 1;
    int deleted = 0;
    if (const int r = DeleteTargets(CArticExpTargetList::ModelOf(*this), Targets(), &m_written, &deleted)) return r;
    if (deleted) return 0;
    // Nothing written (a pattern that laid nothing out) leaves nothing to delete.
    return std::find(m_written.begin(), m_written.end(), 1) != m_written.end() ? NoneLeftToDelete() : 0;
}

// ---- CArticExpFileSmfNoteArpg -----------------------------------------------------------------

CArticExpFileSmfNoteArpg::CArticExpFileSmfNoteArpg(CArticExpBlk* owner, std::uint32_t evntNo,
                                                   const EvntList* targets, const char* fileName, std::uint32_t time)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time)
{
}

int CArticExpFileSmfNoteArpg::CreWrkSmfNoteArpg()
{
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    if (const int r = OpenTemplate(io, "CreWrkSmfNoteArpg", &tmpl)) return r;
    ResetWritten();
    // The chord: the targets the model still holds (a freed entry is never read).
    EvntList chord;
    // Holds the target list index of each chord entry, as the chord may be shorter than the list.
    // If the second of three targets is freed, the chord has two entries and indexes holds 0 and
    // 2, so SetWritten marks the right flags.
    std::vector<std::size_t> indexes;
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    std::size_t index = 0;
    for (CArticWrkEvnt* e : *GetWrkEvntList()) {
        if (CArticExpTargetList::Usable(model, e)) {
            chord.AddTail(e);
            indexes.push_back(index);
        }
        ++index;
    }
    // The result of GetEvnt is not tested: when no event comes back, earliest stays null and the
    // chain below ends in a null wrk and a return of 1. A non-null wrk in turn proves that blk and
    // earliest can be read.
    CArticWrkEvnt* earliest = nullptr;
    CArticWrkUtil::GetEvnt(&chord, 0, &earliest);
    CArticWrkBlk* blk = earliest ? earliest->GetOwner() : nullptr;
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk || !blk->GetEvntList()) return 1;
    // Must be counted before the insert. With 10 events before and 16 after, the whole chord is
    // flagged; with 10 and 10 no flag is set and r is still 0, so stage 2 keeps the chord and
    // succeeds too.
    const int before = blk->GetEvntList()->GetCount();
    const int r = InsertNoteArpg(wrk, blk, &chord, tmpl, earliest->GetTime(), GetTime());
    // The routine succeeds also when it laid nothing out: the chord stays then.
    if (r == 0 && blk->GetEvntList()->GetCount() > before)
        for (std::size_t i : indexes) SetWritten(i);
    return r;
}

// The chord is tested here because InsertFrame does not know of it. The lambda receives the
// template's range: notes from 480 to 1920 give first 480 and span 1440. It captures by reference,
// which holds because InsertFrame calls it before returning.
int CArticExpFileSmfNoteArpg::InsertNoteArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, EvntList* tmpl,
                                             std::int64_t start, std::int64_t length)
{
    if (!chord) return 1;
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteArpgMsg, "InsertNoteArpg",
                       [&](std::int64_t first, std::int64_t span) {
                           return CArticWrkUtil::InsertNoteArpg(wrk, blk, chord, tmpl, start, length, first, span);
                       });
}

// The worker runs first, as an argument, and Frame receives its result.
int CArticExpFileSmfNoteArpg::ConvToWrk()
{
    return Frame(CreWrkSmfNoteArpg(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteArpg");
}

// ---- CArticExpFileSmfNoteGlis1 ----------------------------------------------------------------

CArticExpFileSmfNoteGlis1::CArticExpFileSmfNoteGlis1(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* fileName,
                                                     std::uint32_t time)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time)
{
}

int CArticExpFileSmfNoteGlis1::CreWrkSmfNoteGlis1()
{
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    if (const int r = OpenTemplate(io, "CreWrkSmfNoteGlis1", &tmpl)) return r;
    ResetWritten();
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    int result = 1;
    std::size_t index = 0;
    // GetNext moves pos on, so after it GetAt reads the following entry without stepping past it,
    // and an entry that was the end of one glide starts the next. Notes 60, 64, 67 give 60 to 64
    // and 64 to 67, which set flags 0 and 1; flag 2 stays clear. The index also advances on
    // continue.
    for (qv::Position pos = GetWrkEvntList()->GetHeadPosition(); pos; ++index) {
        CArticWrkEvnt* from = GetWrkEvntList()->GetNext(pos);
        if (!pos) break;  // the last entry glides nowhere
        CArticWrkEvnt* to = GetWrkEvntList()->GetAt(pos);
        CArticWrkBlk* blk = nullptr;
        CArticWrk* wrk = nullptr;
        if (!TargetNoteOn(from, &blk, &wrk) || !CArticExpTargetList::Usable(model, to) || to->GetStatus() != 0x90)
            continue;
        // Start, velocity and block come from the from note; the to note gives its pitch alone.
        result = InsertNoteGlis1(wrk, blk, tmpl, from->GetPost1(), to->GetPost1(), from->GetPost2(), from->GetTime(),
                                 GetTime());
        if (result == 0) SetWritten(index);
    }
    return result;
}

int CArticExpFileSmfNoteGlis1::InsertNoteGlis1(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl,
                                               std::uint8_t fromNote, std::uint8_t toNote, std::uint8_t velocity,
                                               std::int64_t start, std::int64_t length)
{
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteGlisMsg, "InsertNoteGlis1",
                       [&](std::int64_t first, std::int64_t span) {
                           return CArticWrkUtil::InsertNoteGlis(wrk, blk, tmpl, fromNote, toNote, velocity, start,
                                                                length, first, span);
                       });
}

int CArticExpFileSmfNoteGlis1::ConvToWrk()
{
    return Frame(CreWrkSmfNoteGlis1(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteGlis1");
}

// ---- CArticExpFileSmfNoteMord2 ----------------------------------------------------------------

CArticExpFileSmfNoteMord2::CArticExpFileSmfNoteMord2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* fileName,
                                                     std::uint32_t time, std::int8_t temp, std::int8_t upShift,
                                                     std::int8_t downShift)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time, temp, upShift, downShift)
{
}

int CArticExpFileSmfNoteMord2::CreWrkSmfNoteMord2()
{
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    if (const int r = OpenTemplate(io, "CreWrkSmfNoteMord2", &tmpl)) return r;
    // The template is loaded once and used for all targets of the walk. ForNoteTargets resets the
    // flags, so unlike the two workers above this one does not call ResetWritten.
    return ForNoteTargets([&](CArticWrkEvnt* e, CArticWrkBlk* blk, CArticWrk* wrk) {
        return InsertNoteMord2(wrk, blk, tmpl, e->GetPost1(), e->GetPost2(), e->GetTime(), GetTime());
    });
}

int CArticExpFileSmfNoteMord2::InsertNoteMord2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                               std::uint8_t velocity, std::int64_t start, std::int64_t length)
{
    return InsertFrame(wrk, blk, tmpl, length, qv::txt::kFileSmfNoteMordMsg, "InsertNoteMord2",
                       [&](std::int64_t first, std::int64_t span) {
                           return CArticWrkUtil::InsertNoteMord(wrk, blk, tmpl, note, velocity, GetTemp(),
                                                                GetUpShift(), GetDownShift(), start, length, first,
                                                                span);
                       });
}

int CArticExpFileSmfNoteMord2::ConvToWrk()
{
    return Frame(CreWrkSmfNoteMord2(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteMord2");
}

// ---- Line descriptions ------------------------------------------------------------------------
// Each class's arguments in line order: the target list, the quoted file name, Time (and the
// mordent's three shifts).

namespace descFileSmfNote {
using namespace qv::desc;
// The order here is the order on the line. Time closes the short form and so is read as the last
// argument; in kMord2 the shifts follow, so Time is read up to a comma.
constexpr auto kShort = Args(Targets(), FileName(), NoteTime(Read::Last));
constexpr auto kMord2 = Args(Targets(), FileName(), NoteTime(), NoteShifts());
} // namespace descFileSmfNote
const qv::desc::ExpDesc CArticExpFileSmfNoteArpg::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteArpg>(descFileSmfNote::kShort);
const qv::desc::ExpDesc CArticExpFileSmfNoteGlis1::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteGlis1>(descFileSmfNote::kShort);
const qv::desc::ExpDesc CArticExpFileSmfNoteMord2::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteMord2>(descFileSmfNote::kMord2);
