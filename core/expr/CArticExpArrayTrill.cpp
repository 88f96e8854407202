/*
 * Replaces a note by a front ornament, a trill and a back ornament laid end to end. ConvToWrk
 * fetches the first target, and CreWrkTrillFrontBack splits its length into the three spans,
 * writes them in time order and marks the expression as written. CrePart turns a table row into
 * notes, asking the virtual Upper, Lower and FrontNote for pitches. CArticExpArrayTrill2 overrides
 * these and CreWrkOnlyTrill to find neighbours by key, while the timing stays shared.
 */
#include "expr/CArticExpArrayTrill.h"

#include "base/ByteString.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <cstdlib>

namespace {

// An ornament part: its notes (N the note, U / L its upper / lower neighbour, F the note of
// front pattern 1) and their lengths in shares of the part (the last also takes the remainder).
struct Pattern {
    // One letter per note; the terminating zero ends the pattern, so weights needs a value for
    // each letter and holds at most five. The tables are indexed by pattern number, with an empty
    // row 0 standing for no ornament.
    const char* kinds;
    std::uint8_t weights[5];
};

// Front patterns 1 to 3.
constexpr Pattern kFront[] = {
    {"", {}}, {"F", {1}}, {"UNLN", {1, 1, 1, 1}}, {"LNUN", {1, 1, 1, 1}},
};

// Back patterns 1 to 14.
constexpr Pattern kBack[] = {
    {"", {}},
    {"N", {1}},
    {"NU", {1, 1}},
    {"UN", {1, 1}},
    {"NUN", {2, 1, 1}},
    {"UNU", {2, 1, 1}},
    {"NUN", {1, 1, 1}},
    {"UNU", {1, 1, 1}},
    {"NUNU", {1, 1, 1, 1}},
    {"UNUN", {1, 1, 1, 1}},
    {"UNLN", {1, 1, 1, 1}},
    {"LNUN", {1, 1, 1, 1}},
    {"NUNUN", {1, 1, 1, 1, 1}},
    {"UNUNU", {1, 1, 1, 1, 1}},
    {"NUNLN", {1, 1, 1, 1, 1}},
};

// Takes an int so that the sum is limited before it is narrowed: 126 + 2 gives 127 and 1 - 2 gives
// 0, with no wrap to a distant key.
std::uint8_t Key(int k) { return static_cast<std::uint8_t>(std::clamp(k, 0, 127)); }

} // namespace

// ---- CArticExpArrayTrill --------------------------------------------------------------------

CArticExpArrayTrill::CArticExpArrayTrill(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                         std::uint32_t trillTime, std::int8_t trillNote, std::int8_t downNote,
                                         std::uint8_t front, std::uint32_t frontTime, std::uint8_t back,
                                         std::uint32_t backTime)
    : CArticExpArrayOrnament(owner, evntNo, targets), m_trillTime(trillTime), m_trillNote(trillNote),
      m_downNote(downNote), m_front(front), m_frontTime(frontTime), m_back(back), m_backTime(backTime)
{
}

std::uint32_t CArticExpArrayTrill::GetTrillTime() const { return m_trillTime; }
std::int8_t CArticExpArrayTrill::GetTrillNote() const { return m_trillNote; }
std::int8_t CArticExpArrayTrill::GetDownNote() const { return m_downNote; }
std::uint8_t CArticExpArrayTrill::GetFront() const { return m_front; }
std::uint32_t CArticExpArrayTrill::GetFrontTime() const { return m_frontTime; }
std::uint8_t CArticExpArrayTrill::GetBack() const { return m_back; }
std::uint32_t CArticExpArrayTrill::GetBackTime() const { return m_backTime; }
void CArticExpArrayTrill::SetTrillTime(std::uint32_t trillTime) { m_trillTime = trillTime; }
void CArticExpArrayTrill::SetTrillNote(std::int8_t trillNote) { m_trillNote = trillNote; }
void CArticExpArrayTrill::SetDownNote(std::int8_t downNote) { m_downNote = downNote; }
void CArticExpArrayTrill::SetFront(std::uint8_t front) { m_front = front; }
void CArticExpArrayTrill::SetFrontTime(std::uint32_t frontTime) { m_frontTime = frontTime; }
void CArticExpArrayTrill::SetBack(std::uint8_t back) { m_back = back; }
void CArticExpArrayTrill::SetBackTime(std::uint32_t backTime) { m_backTime = backTime; }

int CArticExpArrayTrill::CreWrkEvntInfo(CArticWrkEvnt* evnt, std::int64_t* time, std::int64_t* gate,
                                        std::uint8_t* note, std::uint8_t* velocity)
{
    // On failure the four outputs are left untouched, so a caller must test the result before
    // using them.
    if (!evnt || evnt->GetStatus() != 0x90) return 1;
    *time = evnt->GetTime();
    *gate = evnt->GetGateTime();
    *note = evnt->GetPost1();
    *velocity = evnt->GetPost2();
    return 0;
}

// Only the size of TrillNote counts here: with note 60, both 2 and -2 give 62.
int CArticExpArrayTrill::Upper(CArticWrk*, CArticWrkBlk*, std::int64_t, std::uint8_t note, std::uint8_t* out)
{
    *out = Key(note + std::abs(static_cast<int>(m_trillNote)));
    return 0;
}

// The size of DownNote is subtracted, so 1 and -1 both give 59 from note 60.
int CArticExpArrayTrill::Lower(CArticWrk*, CArticWrkBlk*, std::int64_t, std::uint8_t note, std::uint8_t* out)
{
    *out = Key(note - std::abs(static_cast<int>(m_downNote)));
    return 0;
}

// Here the sign matters, unlike in Upper: a TrillNote of zero or below gives the note itself.
int CArticExpArrayTrill::FrontNote(CArticWrk*, CArticWrkBlk*, std::int64_t, std::uint8_t note, std::uint8_t* out)
{
    *out = m_trillNote > 0 ? Key(note + m_trillNote) : note;
    return 0;
}

// TrillNote is handed on with its sign, not as the size that Upper uses.
int CArticExpArrayTrill::CreWrkOnlyTrill(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                         std::uint8_t note, std::uint8_t velocity)
{
    return CArticWrkUtil::CreTrillNote(wrk, blk, t1, t2, note, velocity, m_trillTime, m_trillNote);
}

// Divides len by the sum of the weights and lays the notes one after another from t. For "NUNU"
// over 7 ticks, k is 4, d is 1 and r is 3, so the lengths are 1, 1, 1 and 4. They always add up to
// len, which lets the next part start exactly where this one ends. A failing note stops the part,
// and the notes before it remain.
int CArticExpArrayTrill::CrePart(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int64_t len,
                                 const char* kinds, const std::uint8_t* weights, std::uint8_t note,
                                 std::uint8_t velocity)
{
    int k = 0;
    int count = 0;
    for (; kinds[count]; ++count) k += weights[count];
    // An empty pattern leaves here, before k, which is then 0, would be used as a divisor.
    if (count == 0) return 0;
    const std::int64_t d = len / k;
    const std::int64_t r = len % k;
    std::int64_t at = t;
    for (int i = 0; i < count; ++i) {
        std::uint8_t key = note;
        int fail = 0;
        // Neighbours are looked up at t, the start of the part, and not at the running position,
        // so one part uses one key throughout.
        switch (kinds[i]) {
        case 'U':
            fail = Upper(wrk, blk, t, note, &key);
            break;
        case 'L':
            fail = Lower(wrk, blk, t, note, &key);
            break;
        case 'F':
            fail = FrontNote(wrk, blk, t, note, &key);
            break;
        // 'N' arrives here and keeps the note's own key, set above.
        default:
            break;
        }
        if (fail) return fail;
        // When len is below k, d is 0 and the last note takes the whole part: 3 ticks over four
        // equal shares give 0, 0, 0 and 3.
        const std::int64_t gate = weights[i] * d + (i + 1 == count ? r : 0);
        if (const int res = CArticWrkUtil::CreNoteTime(wrk, blk, at, key, velocity, gate)) return res;
        at = WrkTime::Add(at, gate);
    }
    return 0;
}

// Works on the front and back numbers passed in, but takes their times from the members. The parts
// are written in time order: front on [start, from), trill on [from, to), back from to up to the
// end of the note.
int CArticExpArrayTrill::CreWrkTrillFrontBack(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* evnt,
                                              std::uint8_t front, std::uint8_t back)
{
    if (!wrk || !blk) return 1;
    std::int64_t start = 0;
    std::int64_t gate = 0;
    std::uint8_t note = 0;
    std::uint8_t velocity = 0;
    if (const int r = CreWrkEvntInfo(evnt, &start, &gate, &note, &velocity)) return r;
    // A pattern without time is dropped before its number is checked, so front 9 with FrontTime 0
    // is accepted as no front.
    if (m_frontTime == 0) front = 0;
    if (m_backTime == 0) back = 0;
    // The trill span; a note too short for it keeps its place and gets no trill.
    if (back ? gate <= static_cast<std::int64_t>(m_backTime) : gate <= 0) return 0;
    // The back is taken from the end of the note. With start 0, gate 960, BackTime 180 and
    // FrontTime 120, span is 780 and the trill covers [120, 780).
    const std::int64_t span = back ? gate - m_backTime : gate;
    // Keeps the index within kFront, and comes before the first write so that a refused front
    // leaves the block unchanged.
    if (front > 3) return 1;
    const std::int64_t from = front ? WrkTime::Add(start, m_frontTime) : start;
    const std::int64_t to = WrkTime::Add(start, span);
    // Sized by script values: refused before any note is written.
    if (CArticWrkUtil::CheckTrillCount(from, to, m_trillTime) != 0) return 1;
    if (front) {
        if (const int r = CrePart(wrk, blk, start, m_frontTime, kFront[front].kinds, kFront[front].weights, note,
                                  velocity))
            return r;
    }
    if (const int r = CreWrkOnlyTrill(wrk, blk, from, to, note, velocity)) return r;
    // Keeps the index within kBack. The return also bypasses MarkWritten, although front and trill
    // notes already exist.
    if (back > 14) return 1;
    if (back) {
        if (const int r = CrePart(wrk, blk, to, m_backTime, kBack[back].kinds, kBack[back].weights, note, velocity))
            return r;
    }
    // Reached only after all three parts succeeded. The early return for a too short note also
    // gives 0 but skips this mark, which is why stage 2 leaves that note in place.
    MarkWritten();
    return 0;
}

int CArticExpArrayTrill::ConvToWrk()
{
    CArticWrk* wrk = nullptr;
    CArticWrkBlk* blk = nullptr;
    CArticWrkEvnt* first = nullptr;
    if (!Frame(&wrk, &blk, &first)) return 1;
    const int r = CreWrkTrillFrontBack(wrk, blk, first, m_front, m_back);
    // The message shows the stored pattern numbers, even where a zero time made
    // CreWrkTrillFrontBack ignore one of them.
    if (r != 0)
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpTrillMsg, "ConvToWrk -> CreWrkTrillFrontBack",
                   qv::txt::kExpTrillFrontLabel + qv::Format("%d  ", m_front) + qv::txt::kExpTrillBackLabel +
                       qv::Format("%d", m_back));
    return r;
}

// ---- CArticExpArrayTrill2 -------------------------------------------------------------------

CArticExpArrayTrill2::CArticExpArrayTrill2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                           std::uint32_t trillTime, std::int8_t temp, std::int8_t upShift,
                                           std::int8_t downShift, std::uint8_t front, std::uint32_t frontTime,
                                           std::uint8_t back, std::uint32_t backTime)
    : CArticExpArrayTrill(owner, evntNo, targets, trillTime, 1, 1, front, frontTime, back, backTime), m_temp(temp),
      m_upShift(upShift), m_downShift(downShift)
{
}

std::int8_t CArticExpArrayTrill2::GetTemp() const { return m_temp; }
std::int8_t CArticExpArrayTrill2::GetUpShift() const { return m_upShift; }
std::int8_t CArticExpArrayTrill2::GetDownShift() const { return m_downShift; }
void CArticExpArrayTrill2::SetTemp(std::int8_t temp) { m_temp = temp; }
void CArticExpArrayTrill2::SetUpShift(std::int8_t upShift) { m_upShift = upShift; }
void CArticExpArrayTrill2::SetDownShift(std::int8_t downShift) { m_downShift = downShift; }

// Asks GetDia1Note with direction 1 and only the up shift; Lower asks with 0 and only the down
// shift. A failure is passed up and leaves out unchanged, while a found key is limited to 0..127.
int CArticExpArrayTrill2::Upper(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                                std::uint8_t* out)
{
    std::int32_t key = 0;
    if (const int r = CArticWrkUtil::GetDia1Note(wrk, blk, 1, t, note, m_temp, m_upShift, 0, &key)) return r;
    *out = Key(key);
    return 0;
}

int CArticExpArrayTrill2::Lower(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                                std::uint8_t* out)
{
    std::int32_t key = 0;
    if (const int r = CArticWrkUtil::GetDia1Note(wrk, blk, 0, t, note, m_temp, 0, m_downShift, &key)) return r;
    *out = Key(key);
    return 0;
}

// Front pattern 1 therefore starts on the upper neighbour in the key, whereas the base class may
// give the note itself.
int CArticExpArrayTrill2::FrontNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::uint8_t note,
                                    std::uint8_t* out)
{
    return Upper(wrk, blk, t, note, out);
}

// The neighbour is looked up once, at t1, so the interval stays the same for the whole trill even
// if the key changes within it. Note 60 with upper neighbour 62 gives 2. For notes in 0..127 the
// difference lies within -127..127 and fits the signed byte.
int CArticExpArrayTrill2::CreWrkOnlyTrill(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                          std::uint8_t note, std::uint8_t velocity)
{
    std::uint8_t upper = note;
    if (const int r = Upper(wrk, blk, t1, note, &upper)) return r;
    return CArticWrkUtil::CreTrillNote(wrk, blk, t1, t2, note, velocity, GetTrillTime(),
                                       static_cast<std::int8_t>(upper - note));
}

// ---- Line descriptions ----------------------------------------------------------------------
// All but the last argument only before a ","; a passed-over one keeps 0.

namespace descTrill {
using namespace qv::desc;
using T = CArticExpArrayTrill;
// The tail shared by both trill lines. BackTime carries Read::Last, so this group has to stay at
// the end of each argument list.
constexpr auto kPatterns =
    std::array{Field<&T::GetFront, &T::SetFront>(), Field<&T::GetFrontTime, &T::SetFrontTime>(),
               Field<&T::GetBack, &T::SetBack>(), Field<&T::GetBackTime, &T::SetBackTime>(Read::Last)};
// The order here is the order of the arguments in a script line; moving a field changes what
// existing scripts mean.
constexpr auto kTrill1 = Args(Targets(), Field<&T::GetTrillTime, &T::SetTrillTime>(),
                              Field<&T::GetTrillNote, &T::SetTrillNote>(), Field<&T::GetDownNote, &T::SetDownNote>(),
                              kPatterns);
using T2 = CArticExpArrayTrill2;
// Temp, UpShift and DownShift take the place of TrillNote and DownNote, so the pattern arguments
// start one position later than in kTrill1.
constexpr auto kTrill2 = Args(Targets(), Field<&T::GetTrillTime, &T::SetTrillTime>(),
                              Field<&T2::GetTemp, &T2::SetTemp>(), Field<&T2::GetUpShift, &T2::SetUpShift>(),
                              Field<&T2::GetDownShift, &T2::SetDownShift>(), kPatterns);
} // namespace descTrill
const qv::desc::ExpDesc CArticExpArrayTrill1::kDesc = qv::desc::Describe<CArticExpArrayTrill1>(descTrill::kTrill1);
const qv::desc::ExpDesc CArticExpArrayTrill2::kDesc = qv::desc::Describe<CArticExpArrayTrill2>(descTrill::kTrill2);
