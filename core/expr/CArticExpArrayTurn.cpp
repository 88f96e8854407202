/*
 * Replaces a note by a turn of four or five notes that together fill its length. ConvToWrk fetches
 * the first target and checks that a pattern exists for the class's Group() and the stored type;
 * CreWrkTurnType then finds the neighbours, by semitones or by key as Diatonic() says, and writes
 * the notes. The expression is marked as written only after the last note succeeded.
 */
#include "expr/CArticExpArrayTurn.h"

#include "base/ByteString.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <array>

namespace {

// A turn pattern: its notes (N the note, U / L its neighbours) and their lengths in shares d
// of the note (d = gate div the sum of the shares; the last also takes the remainder).
struct TurnPattern {
    // group is compared with Group() and type with the stored Type; together they identify a row.
    // kinds ends at its terminating zero, and weights needs a value for each letter.
    int group;
    std::uint8_t type;
    const char* kinds;
    std::uint8_t weights[5];
};

// Type numbers need not be consecutive within a group, so rows are searched for and not indexed.
// Every row needs a weight sum above zero, because CreWrkTurnType divides by it.
constexpr TurnPattern kPatterns[] = {
    {1, 0, "NUNLN", {1, 1, 1, 1, 1}}, {1, 1, "UNLN", {1, 1, 1, 1}},    {1, 2, "NUNLN", {1, 1, 1, 1, 4}},
    {1, 4, "UNLN", {1, 1, 1, 9}},     {2, 0, "NUNLN", {1, 1, 1, 1, 2}}, {2, 1, "NUNLN", {3, 1, 1, 1, 3}},
    {2, 2, "NUNLN", {5, 1, 1, 1, 4}}, {3, 0, "NLNUN", {4, 1, 1, 1, 1}}, {3, 1, "NUNLN", {4, 1, 1, 1, 1}},
};

// A null result means that the group has no such type; both callers test for it before using the
// row.
const TurnPattern* Find(int group, std::uint8_t type)
{
    for (const TurnPattern& p : kPatterns)
        if (p.group == group && p.type == type) return &p;
    return nullptr;
}

std::uint8_t TurnKey(int k) { return static_cast<std::uint8_t>(std::clamp(k, 0, 127)); }

} // namespace

CArticExpArrayTurn::CArticExpArrayTurn(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::int8_t upNote, std::int8_t downNote,
                                       std::int8_t temp, std::int8_t upShift, std::int8_t downShift)
    : CArticExpArrayOrnament(owner, evntNo, targets), m_type(type), m_upNote(upNote), m_downNote(downNote),
      m_temp(temp), m_upShift(upShift), m_downShift(downShift)
{
}

std::uint8_t CArticExpArrayTurn::GetType() const { return m_type; }
std::int8_t CArticExpArrayTurn::GetUpNote() const { return m_upNote; }
std::int8_t CArticExpArrayTurn::GetDownNote() const { return m_downNote; }
std::int8_t CArticExpArrayTurn::GetTemp() const { return m_temp; }
std::int8_t CArticExpArrayTurn::GetUpShift() const { return m_upShift; }
std::int8_t CArticExpArrayTurn::GetDownShift() const { return m_downShift; }
void CArticExpArrayTurn::SetType(std::uint8_t type) { m_type = type; }
void CArticExpArrayTurn::SetUpNote(std::int8_t upNote) { m_upNote = upNote; }
void CArticExpArrayTurn::SetDownNote(std::int8_t downNote) { m_downNote = downNote; }
void CArticExpArrayTurn::SetTemp(std::int8_t temp) { m_temp = temp; }
void CArticExpArrayTurn::SetUpShift(std::int8_t upShift) { m_upShift = upShift; }
void CArticExpArrayTurn::SetDownShift(std::int8_t downShift) { m_downShift = downShift; }

// Time and gate pass through 32 unsigned bits, so the values handed on are never negative. The
// outputs are set only when 0 is returned.
int CArticExpArrayTurn::CreWrkEvntInfo(CArticWrkEvnt* evnt, std::int64_t* time, std::int64_t* gate,
                                       std::uint8_t* note, std::uint8_t* velocity)
{
    if (!evnt || evnt->GetStatus() != 0x90) return 1;
    *time = static_cast<std::uint32_t>(evnt->GetTime());
    *gate = static_cast<std::uint32_t>(evnt->GetGateTime());
    *note = evnt->GetPost1();
    *velocity = evnt->GetPost2();
    return 0;
}

// Everything that can be refused, from the pattern to the neighbours, is settled before the first
// note is written. Later failures come from the note creator and leave the notes already made.
// This method does not mark the expression as written; its caller does.
int CArticExpArrayTurn::CreWrkTurnType(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt)
{
    if (!wrk || !blk) return 1;
    const TurnPattern* p = Find(Group(), m_type);
    if (!p) return 1;
    std::int64_t start = 0;
    std::int64_t gate = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    if (const int r = CreWrkEvntInfo(evnt, &start, &gate, &note, &velocity)) return r;
    std::uint8_t upper = TurnKey(note + m_upNote);
    // DownNote is added with its sign, so -1 gives 59 from note 60. The trill differs: it
    // subtracts the size of its DownNote.
    std::uint8_t lower = TurnKey(note + m_downNote);
    // The neighbours in the key replace the semitone ones. Both are looked up at the start of the
    // note and hold for the whole turn.
    if (Diatonic()) {
        std::int32_t k = 0;
        if (const int r = CArticWrkUtil::GetDia1Note(wrk, blk, 1, start, note, m_temp, m_upShift, 0, &k)) return r;
        upper = TurnKey(k);
        if (const int r = CArticWrkUtil::GetDia1Note(wrk, blk, 0, start, note, m_temp, 0, m_downShift, &k)) return r;
        lower = TurnKey(k);
    }
    int count = 0;
    int k = 0;
    // Adds the shares. For "NUNLN" with weights 1, 1, 1, 1, 4 and gate 100, k is 8, d is 12 and
    // rest is 4, giving lengths 12, 12, 12, 12 and 52, which add up to 100.
    for (; p->kinds[count]; ++count) k += p->weights[count];
    const std::int64_t d = gate / k;
    const std::int64_t rest = gate % k;
    std::int64_t at = start;
    for (int i = 0; i < count; ++i) {
        const char kind = p->kinds[i];
        const std::uint8_t key = kind == 'U' ? upper : kind == 'L' ? lower : note;
        // A gate below k makes d 0, so the last note alone takes the full length: gate 3 over 5
        // shares gives 0, 0, 0, 0 and 3.
        const std::int64_t len = p->weights[i] * d + (i + 1 == count ? rest : 0);
        // A note of no length is passed over (the landed note creator makes nothing for it).
        if (const int r = CArticWrkUtil::CreNoteTime(wrk, blk, at, key, velocity, len)) return r;
        at = WrkTime::Add(at, len);
    }
    return 0;
}

int CArticExpArrayTurn::ConvToWrk()
{
    CArticWrk* wrk = nullptr;
    CArticWrkBlk* blk = nullptr;
    CArticWrkEvnt* first = nullptr;
    if (!Frame(&wrk, &blk, &first)) return 1;
    const char* title = qv::txt::kWrkUtilEditStage1Title;
    // Tested here as well as in CreWrkTurnType, so that an unknown type gets its own message with
    // the number and not the general turn failure.
    if (!Find(Group(), m_type)) {
        DispErrMsg(title, qv::txt::kExpTurnTypeMsg, "ConvToWrk", qv::txt::kExpTurnTypeLabel + qv::Format("%d", m_type));
        return 1;
    }
    const int r = CreWrkTurnType(wrk, blk, first);
    if (r != 0) {
        DispErrMsg(title, qv::txt::kExpTurnMsg, "ConvToWrk -> CreWrkTurnType" + qv::Format("%d", m_type),
                   qv::txt::kExpTurnUpLabel + qv::Format("%d  ", m_upNote) + qv::txt::kExpTurnDownLabel +
                       qv::Format("%d", m_downNote));
        return r;
    }
    // Failures have returned by now, so a partly written turn is not marked.
    MarkWritten();
    return 0;
}

// ---- Line descriptions ----------------------------------------------------------------------
// All but the last argument only before a ","; a passed-over one keeps 0.

namespace descTurn {
using namespace qv::desc;
using T = CArticExpArrayTurn;
// Line for turns 1 to 3, whose neighbours are given in semitones. The field order is the script's
// argument order, and Read::Last belongs to the final one.
constexpr auto kBySemitone = Args(Targets(), Field<&T::GetType, &T::SetType>(), Field<&T::GetUpNote, &T::SetUpNote>(),
                                  Field<&T::GetDownNote, &T::SetDownNote>(Read::Last));
// Line for turns 4 to 6: the same targets and type, then the three values that GetDia1Note uses in
// place of the semitone distances.
constexpr auto kByKey = Args(Targets(), Field<&T::GetType, &T::SetType>(), Field<&T::GetTemp, &T::SetTemp>(),
                             Field<&T::GetUpShift, &T::SetUpShift>(),
                             Field<&T::GetDownShift, &T::SetDownShift>(Read::Last));
} // namespace descTurn
const qv::desc::ExpDesc CArticExpArrayTurn1::kDesc = qv::desc::Describe<CArticExpArrayTurn1>(descTurn::kBySemitone);
const qv::desc::ExpDesc CArticExpArrayTurn2::kDesc = qv::desc::Describe<CArticExpArrayTurn2>(descTurn::kBySemitone);
const qv::desc::ExpDesc CArticExpArrayTurn3::kDesc = qv::desc::Describe<CArticExpArrayTurn3>(descTurn::kBySemitone);
const qv::desc::ExpDesc CArticExpArrayTurn4::kDesc = qv::desc::Describe<CArticExpArrayTurn4>(descTurn::kByKey);
const qv::desc::ExpDesc CArticExpArrayTurn5::kDesc = qv::desc::Describe<CArticExpArrayTurn5>(descTurn::kByKey);
const qv::desc::ExpDesc CArticExpArrayTurn6::kDesc = qv::desc::Describe<CArticExpArrayTurn6>(descTurn::kByKey);
