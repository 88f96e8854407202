/*
 * Writes tremolos into the work from a loaded template phrase in stage 1 and, for the two-chord
 * kind, deletes the notes they replace in stage 2. In both classes ConvToWrk runs a CreWrk method
 * that opens the template, finds where to play, and hands over to an InsertNote method, which
 * calls CArticWrkUtil for the notes. The single-note class walks its targets one by one, while the
 * two-chord class takes block and start from its first target and plays once. That one result is
 * kept in m_played, which ConvToWrk2 reads, so stage 1 has to run before stage 2. The descriptions
 * at the end tie the line arguments to the accessors.
 */
#include "expr/CArticExpFileSmfNoteTrml.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticFileIO.h"
#include "work/CArticWrkEvnt.h"

namespace {

// Time as the pattern's length: the DWORD read as a signed 32-bit value.
std::int64_t Length(std::uint32_t time) { return static_cast<std::int32_t>(time); }

} // namespace

// ---- CArticExpFileSmfNoteTrml1 ----------------------------------------------------------------

CArticExpFileSmfNoteTrml1::CArticExpFileSmfNoteTrml1(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const char* fileName,
                                                     std::uint32_t time, std::uint8_t num, std::uint8_t randTime,
                                                     std::uint8_t randVelo)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time), m_num(num), m_randTime(randTime),
      m_randVelo(randVelo)
{
}

std::uint8_t CArticExpFileSmfNoteTrml1::GetNum() const { return m_num; }
std::uint8_t CArticExpFileSmfNoteTrml1::GetRandTime() const { return m_randTime; }
std::uint8_t CArticExpFileSmfNoteTrml1::GetRandVelo() const { return m_randVelo; }
void CArticExpFileSmfNoteTrml1::SetNum(std::uint8_t num) { m_num = num; }
void CArticExpFileSmfNoteTrml1::SetRandTime(std::uint8_t randTime) { m_randTime = randTime; }
void CArticExpFileSmfNoteTrml1::SetRandVelo(std::uint8_t randVelo) { m_randVelo = randVelo; }

int CArticExpFileSmfNoteTrml1::CreWrkSmfNoteTrml1()
{
    // Done before the template is opened, so the early return below cannot leave marks from a
    // previous run.
    ResetWritten();
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    if (OpenTemplate(io, "CreWrkSmfNoteTrml1", &tmpl)) return 1;
    // A Time of 0 or one that turns negative, such as 0xFFFFFFFF read as -1, is not caught here;
    // InsertNoteTrml1 refuses it for each target.
    const std::int64_t length = Length(GetTime());
    // Key, velocity and start come from the target itself. The insert is a virtual call, so a
    // subclass can refuse single notes. Because the last target decides the result, 0 does not
    // prove that each one got its pattern: with three targets and a failure on the second, the
    // walk still gives 0.
    return ForNoteTargets([&](CArticWrkEvnt* e, CArticWrkBlk* blk, CArticWrk* wrk) {
        return InsertNoteTrml1(wrk, blk, tmpl, e->GetPost1(), e->GetPost2(), e->GetTime(), length);
    });
}

// With m_num 8 and a four-note template of velocities 100, 90, 80, 70, a target of velocity 110
// gets template notes 1, 2, 3, 4, 2, 3, 4, 2. The contour is raised by 10 to meet the target,
// giving 110, 100, 90, 80, 100, 90, 80, 100.
int CArticExpFileSmfNoteTrml1::InsertNoteTrml1(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t key,
                                               std::uint8_t velocity, std::int64_t start, std::int64_t length)
{
    // These refusals return 1 without the tremolo text; that text is kept for failures of the
    // toolkit call below. ConvToWrk still passes the 1 to Frame, which reports it under the CreWrk
    // name.
    if (!wrk || !blk || !tmpl || length <= 0) return 1;
    const int r = CArticWrkUtil::InsertNoteTrml(wrk, blk, tmpl, key, velocity, m_num, m_randTime, m_randVelo, start,
                                                length);
    if (r != 0) ReportInsert(qv::txt::kFileSmfNoteTrmlMsg, "InsertNoteTrml1");
    return r;
}

int CArticExpFileSmfNoteTrml1::ConvToWrk()
{
    return Frame(CreWrkSmfNoteTrml1(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteTrml1");
}

// ---- CArticExpFileSmfNoteTrml2 ----------------------------------------------------------------

CArticExpFileSmfNoteTrml2::CArticExpFileSmfNoteTrml2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, const EvntList* targets2,
                                                     const char* fileName, std::uint32_t time, std::uint8_t num,
                                                     std::uint8_t randTime, std::uint8_t randVelo,
                                                     std::int8_t lowVelo, std::int8_t midVelo)
    : CArticExpFileSmfNote(owner, evntNo, targets, fileName, time), m_targets2(targets2), m_num(num),
      m_randTime(randTime), m_randVelo(randVelo), m_lowVelo(lowVelo), m_midVelo(midVelo)
{
}

// Within a destructor the virtual call resolves to this class's DeleteEvntList2, so an override in
// a subclass is not reached from here.
CArticExpFileSmfNoteTrml2::~CArticExpFileSmfNoteTrml2() { DeleteEvntList2(); }

int CArticExpFileSmfNoteTrml2::GetWrkEvntList2(EvntList** out) const
{
    if (out) *out = m_targets2.Get();
    return 1;
}

CArticExpFileSmfNoteTrml2::EvntList* CArticExpFileSmfNoteTrml2::GetWrkEvntList2() const { return m_targets2.Get(); }
std::uint8_t CArticExpFileSmfNoteTrml2::GetNum() const { return m_num; }
std::uint8_t CArticExpFileSmfNoteTrml2::GetRandTime() const { return m_randTime; }
std::uint8_t CArticExpFileSmfNoteTrml2::GetRandVelo() const { return m_randVelo; }
std::int8_t CArticExpFileSmfNoteTrml2::GetLowVelo() const { return m_lowVelo; }
std::int8_t CArticExpFileSmfNoteTrml2::GetMidVelo() const { return m_midVelo; }
void CArticExpFileSmfNoteTrml2::SetWrkEvntList2(std::unique_ptr<EvntList> list) { m_targets2.Set(std::move(list)); }
void CArticExpFileSmfNoteTrml2::SetNum(std::uint8_t num) { m_num = num; }
void CArticExpFileSmfNoteTrml2::SetRandTime(std::uint8_t randTime) { m_randTime = randTime; }
void CArticExpFileSmfNoteTrml2::SetRandVelo(std::uint8_t randVelo) { m_randVelo = randVelo; }
void CArticExpFileSmfNoteTrml2::SetLowVelo(std::int8_t lowVelo) { m_lowVelo = lowVelo; }
void CArticExpFileSmfNoteTrml2::SetMidVelo(std::int8_t midVelo) { m_midVelo = midVelo; }
void CArticExpFileSmfNoteTrml2::ClearEvntList2() { m_targets2.Clear(); }
void CArticExpFileSmfNoteTrml2::CopyEvntList2(const EvntList* list) { m_targets2.Copy(list); }
void CArticExpFileSmfNoteTrml2::DeleteEvntList2() { m_targets2.Delete(); }

int CArticExpFileSmfNoteTrml2::ReLinkWrkEvntList2(CArticWrk* wrk) { return ReLinkTargets(wrk, m_targets2.Get()); }

int CArticExpFileSmfNoteTrml2::CreWrkSmfNoteTrml2()
{
    // Cleared first so that each early return below leaves it false and stage 2 then keeps both
    // chords.
    m_played = false;
    CArticFileIO io;
    EvntList* tmpl = nullptr;
    if (OpenTemplate(io, "CreWrkSmfNoteTrml2", &tmpl)) return 1;
    // The head of the first list alone fixes block and start; the times of the other chord notes
    // are not consulted here, so the order of the list matters.
    CArticWrkEvnt* first = GetWrkEvntList()->IsEmpty() ? nullptr : GetWrkEvntList()->GetHead();
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    if (!TargetNoteOn(first, &blk, &wrk)) return 1;
    const int r = InsertNoteTrml2(wrk, blk, tmpl, first->GetTime(), Length(GetTime()));
    // One insert covers both lists, so a single flag is enough to decide over all their notes.
    m_played = r == 0;
    return r;
}

int CArticExpFileSmfNoteTrml2::InsertNoteTrml2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl,
                                               std::int64_t start, std::int64_t length)
{
    if (!wrk || !blk || !tmpl || length <= 0) return 1;
    // The chords as the model still holds them: an entry it no longer registers is left out,
    // never read.
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    const auto held = [model](const EvntList* list) {
        EvntList out;
        // A null list gives an empty chord. Entries are the same event pointers, in list order,
        // and duplicates stay: a lower list of 60, 67, 60 sounds three notes each time.
        if (list)
            for (CArticWrkEvnt* e : *list)
                if (CArticExpTargetList::Usable(model, e)) out.AddTail(e);
        return out;
    };
    EvntList lower = held(GetWrkEvntList());
    EvntList upper = held(GetWrkEvntList2());
    // For two template pairs over 960 ticks the lower chord falls at 0 and 480, the upper at 240
    // and 720. With targets of velocity 80, m_lowVelo -10 and m_midVelo 5, lower notes 60, 64, 67
    // get 70, 85, 80. The upper pair note is 10 softer in the template, so 72 and 76 get 60 and
    // 70.
    const int r = CArticWrkUtil::InsertNoteTrml2(wrk, blk, &lower, &upper, tmpl, m_num, m_randTime, m_randVelo,
                                                 m_lowVelo, m_midVelo, start, length);
    if (r != 0) ReportInsert(qv::txt::kFileSmfNoteTrmlMsg, "InsertNoteTrml2");
    return r;
}

int CArticExpFileSmfNoteTrml2::ConvToWrk()
{
    return Frame(CreWrkSmfNoteTrml2(), qv::txt::kExpNoteEditMsg, "CreWrkSmfNoteTrml2");
}

int CArticExpFileSmfNoteTrml2::ConvToWrk2()
{
    // A recorded stage 1 failure has been reported already, so this ends quietly with 0 and the
    // targets stay.
    if (GetError() != 0) return 0;
    if (!GetOwner() || !GetWrkEvntList() || !GetWrkEvntList2()) return 1;
    if (!m_played) return NoneLeftToDelete();
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    // Shared by both passes, so the outcome is judged over the two lists together.
    int deleted = 0;
    // An error here returns before the second list is touched.
    if (const int r = DeleteTargets(model, Targets(), nullptr, &deleted)) return r;
    if (const int r = DeleteTargets(model, m_targets2, nullptr, &deleted)) return r;
    // A note in both lists is gone after the first pass. With lower notes 60, 67, 60 and upper
    // note 67, the second pass finds nothing, yet the count from the first still makes the result
    // 0.
    return deleted ? 0 : NoneLeftToDelete();
}

// ---- Line descriptions ------------------------------------------------------------------------

// Targets, the file, Time, Num, RandTime, RandVelo (last).
namespace descFileSmfNoteTrml1 {
using C = CArticExpFileSmfNoteTrml1;
using namespace qv::desc;
// The entries stand in the order of the line's arguments, so moving one changes how existing lines
// are read; Read::Last belongs to the final entry.
constexpr auto kArgs = Args(Targets(), FileName(), NoteTime(), Field<&C::GetNum, &C::SetNum>(),
                            Field<&C::GetRandTime, &C::SetRandTime>(),
                            Field<&C::GetRandVelo, &C::SetRandVelo>(Read::Last));
} // namespace descFileSmfNoteTrml1
const qv::desc::ExpDesc CArticExpFileSmfNoteTrml1::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTrml1>(descFileSmfNoteTrml1::kArgs);

// Targets, the second list, the file, Time, Num, RandTime, RandVelo, LowVelo, MidVelo (last).
namespace descFileSmfNoteTrml2 {
using C = CArticExpFileSmfNoteTrml2;
using namespace qv::desc;
// The second list is filled through CopyEvntList2, which appends to what is there instead of
// replacing it.
constexpr auto kArgs =
    Args(Targets(), List<C, &C::GetWrkEvntList2, &C::CopyEvntList2>(Kind::Targets2), FileName(), NoteTime(),
         Field<&C::GetNum, &C::SetNum>(), Field<&C::GetRandTime, &C::SetRandTime>(),
         Field<&C::GetRandVelo, &C::SetRandVelo>(), Field<&C::GetLowVelo, &C::SetLowVelo>(),
         Field<&C::GetMidVelo, &C::SetMidVelo>(Read::Last));
} // namespace descFileSmfNoteTrml2
const qv::desc::ExpDesc CArticExpFileSmfNoteTrml2::kDesc =
    qv::desc::Describe<CArticExpFileSmfNoteTrml2>(descFileSmfNoteTrml2::kArgs);
