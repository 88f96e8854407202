/*
 * Turns pitch bends inside notes into key changes: a note whose bend moves far enough is cut into
 * pieces with shifted keys. In the selected tracks, a block's events are spread by string over
 * position lists, and walking a list keeps track of the bend and range in force when a note
 * starts. The note then gets a curve of bend points, which is reduced to the indexes where its
 * rounded shift changes, and these are worked through from the note's end towards its start. The
 * bend events themselves are left as they are.
 */
#include "edit/CPbWhiten.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kStrings = 12;

// The bend range of one string and the RPN number its data entries set.
struct BendRange {
    // A range of 2 stands until a range message is read. 127/127 selects no RPN, so data entry is
    // ignored until 0/0 is chosen.
    int range = 2;
    int msb = 127;
    int lsb = 127;
};

// Follows the range-setting messages: RPN number controllers, data entry after RPN 0/0, a
// packed RPN 0/0 and the multi-part pitch-bend range message.
void ApplyRangeEvent(const CArticWrkEvnt& e, BendRange& s)
{
    switch (e.GetStatus()) {
    case 0xB0:
        if (e.GetPost1() == 101) s.msb = e.GetPost2();
        else if (e.GetPost1() == 100) s.lsb = e.GetPost2();
        else if (e.GetPost1() == 6 && s.msb == 0 && s.lsb == 0) s.range = e.GetPost2();
        break;
    case 0x20:
        if (e.GetPost1() == 0 && e.GetPost2() == 0) s.range = e.GetPost3();
        break;
    case 0xF0: {
        std::uint8_t* d = nullptr;
        const std::uint32_t length = e.GetSys(&d);
        if (d && length > 6 && d[0] == 0x43 && d[1] == 0x10 && d[2] == 0x4C && d[3] == 0x08 && d[5] == 0x23)
            s.range = d[6];
        break;
    }
    default:
        break;
    }
}

// Joins the two 7-bit halves and centres them: 64 and 0 give 0, and the span is -8192 to 8191.
int BendValue(const CArticWrkEvnt& e) { return e.GetPost2() * 128 + e.GetPost1() - 8192; }

std::uint8_t ShiftedNote(std::uint8_t note, int shift) { return static_cast<std::uint8_t>(std::clamp(note + shift, 0, 127)); }

std::int64_t WhitenEndOf(const CArticWrkEvnt& e)
{
    std::int64_t end = 0;
    if (__builtin_add_overflow(e.GetTime(), e.GetGateTime(), &end)) return e.GetGateTime() > 0 ? INT64_MAX : INT64_MIN;
    return end;
}

// The string a note or message belongs to: its fingering string number, -1 without fingering.
int WhitenStringOf(const CArticWrkEvnt& e) { return e.GetFngrInfo() ? e.GetFngrInfo()->GetGen() : -1; }

// The lists hold bare pointers made with new, so this has to run after each block and before an
// early return.
void DeletePositions(CPbWhiten::PosList& list)
{
    for (CArticPos* pos : list) delete pos;
    list.RemoveAll();
}

} // namespace

CPbWhiten::CPbWhiten() { Init(); }

// Also drops the model, so it has to be set again before the next pass.
void CPbWhiten::Init()
{
    m_wrk = nullptr;
    m_minSpritTime = 85;
    m_keySftMargin = 0.25;
    m_inputMargin = 6;
}

// Bend in semitones: 4096 at a range of 2 is 4096 / 4096 = 1.0.
double CPbWhiten::Offset(const CTimeVal& point)
{
    if (point.GetRange() == 0) return 0.0;  // no range: no shift, never a division by zero
    return point.GetValue() / (8192.0 / point.GetRange());
}

// Rounds to whole semitones with a lean in the direction of movement. With the margin of 0.25 a
// rising 0.3 gives 1, since 0.3 + 0.5 + 0.25 is cut to 1, while a falling 0.7 gives 0, from 0.95.
// The first point has no predecessor and takes its direction from the next; equal neighbours count
// as rising.
int CPbWhiten::Rounded(const Curve& curve, unsigned k) const
{
    const double x = Offset(*curve[k]);
    bool rising = true;
    if (k >= 1) rising = x >= Offset(*curve[k - 1]);
    else if (curve.size() > 1) rising = x <= Offset(*curve[1]);
    const double h = x >= 0 ? 0.5 : -0.5;
    const double s = rising ? m_keySftMargin : -m_keySftMargin;
    return static_cast<int>(x + h + s);
}

int CPbWhiten::WhitenPBtoKey()
{
    if (!m_wrk || !m_wrk->GetTrkList()) return 1;
    // Ranges and bends live outside the block loop, so a note at a block's start is still judged
    // by the last bend before it.
    std::array<BendRange, kStrings> ranges;
    std::array<int, kStrings> bends{};
    std::array<PosList, kStrings> lists;
    int result = 0;
    for (CArticWrkTrk* trk : *m_wrk->GetTrkList()) {
        if (!trk) {
            result = 1;
            continue;
        }
        if (!trk->GetSelTrk()) continue;
        if (!trk->GetBlkList()) {
            result = 1;
            continue;
        }
        for (CArticWrkBlk* blk : *trk->GetBlkList()) {
            CArticWrkBlk::EvntList* events = blk ? blk->GetEvntList() : nullptr;
            if (!events) {
                result = 1;
                break;
            }
            for (qv::Position p = events->GetHeadPosition(); p; p = p->next) {
                CArticWrkEvnt* e = events->GetAt(p);
                if (!e) {
                    result = 1;
                    break;
                }
                // Events without fingering go to list 0 but are skipped below, as their string is
                // -1. A note among them still ends the curve of a string 0 note.
                const int s = e->GetFngrInfo() ? e->GetFngrInfo()->GetGen() : 0;
                // Positions are gathered before the first cut, so pieces added to the block
                // meanwhile are not visited themselves.
                if (s < kStrings) lists[s].AddTail(new CArticPos(trk->GetPosTrk(), blk->GetPosBlk(), p, e, nullptr));
            }
            for (int s = 0; s < kStrings; ++s) {
                for (CArticPos* pos : lists[s]) {
                    CArticWrkEvnt* e = pos->GetWrkEvnt();
                    if (WhitenStringOf(*e) != s) continue;
                    if (e->GetStatus() == 0xE0) {
                        bends[s] = BendValue(*e);
                    } else if (e->GetStatus() == 0x90) {
                        if (const int r = WhitenPBtoKeyEachNote(&lists[s], pos, bends[s], ranges[s].range)) {
                            for (PosList& list : lists) DeletePositions(list);
                            return r;
                        }
                    } else {
                        ApplyRangeEvent(*e, ranges[s]);
                    }
                }
            }
            for (PosList& list : lists) DeletePositions(list);
        }
    }
    return result;
}

int CPbWhiten::WhitenPBtoKeyEachNote(PosList* list, CArticPos* notePos, int bend, int range)
{
    CArticWrkEvnt* note = notePos ? notePos->GetWrkEvnt() : nullptr;
    if (!note || !list) return 1;
    const int string = WhitenStringOf(*note);
    Curve curve;
    curve.push_back(std::make_unique<CTimeVal>(note->GetTime(), bend, range));
    BendRange state;
    state.range = range;
    std::int64_t stop = 0;  // later events cannot leave a piece long enough
    if (__builtin_sub_overflow(WhitenEndOf(*note), m_minSpritTime, &stop)) stop = m_minSpritTime > 0 ? INT64_MIN : INT64_MAX;
    bool passed = false;
    // The walk starts at the head of the list, not at the note, so that an RPN chosen earlier in
    // the block is known when data entry follows during the note.
    for (CArticPos* pos : *list) {
        CArticWrkEvnt* e = pos ? pos->GetWrkEvnt() : nullptr;
        if (!e) return 1;
        if (e->GetTime() > stop) break;
        if (e == note) {
            passed = true;
            continue;
        }
        if (passed && e->GetStatus() == 0x90) break;
        if (string < 0 || WhitenStringOf(*e) != string) continue;
        if (e->GetStatus() == 0xE0) {
            if (passed) curve.push_back(std::make_unique<CTimeVal>(e->GetTime(), BendValue(*e), state.range));
        } else {
            ApplyRangeEvent(*e, state);
        }
    }
    SplitList split;
    const int made = WhitenPB_MakePosListCrosHf(&curve, &split);
    return made | WhitenPB_SeparateNote(note, &curve, &split);
}

int CPbWhiten::WhitenPB_MakePosListCrosHf(const Curve* curve, SplitList* split)
{
    if (!curve || curve->empty() || !split) return 1;
    split->clear();
    const unsigned n = static_cast<unsigned>(curve->size());
    // WhitenPB_SeparateNote takes neighbouring indexes in pairs, so a list of one leaves the note
    // uncut and unshifted.
    if (n == 1) {
        split->push_back(0);
        return 0;
    }
    // Indexes run from the last point back to 0: rounded shifts of 0, 0, 1, 1, 2 give 4, 2, 0. The
    // last point is already in the list, so the loop leaves it out.
    split->push_back(n - 1);
    for (unsigned e = n - 1; e >= 1; --e)
        if (e != n - 1 && Rounded(*curve, e - 1) != Rounded(*curve, e)) split->push_back(e);
    split->push_back(0);
    return 0;
}

// A key 60 lasting from 0 to 960 with a rise of one semitone at 480 becomes 60 until 480 and 61
// from there. With the rise at 60 the span is not above 85, so no cut is made and the whole note
// becomes 61.
int CPbWhiten::WhitenPB_SeparateNote(CArticWrkEvnt* note, const Curve* curve, const SplitList* split)
{
    if (!note || !curve || !split) return 1;
    const std::int64_t start = note->GetTime();
    std::int64_t end = WhitenEndOf(*note);
    int shift = 0;
    int result = 0;
    for (std::size_t i = 1; i < split->size(); ++i) {
        const unsigned j = (*split)[i - 1];
        const unsigned k = (*split)[i];
        if (j >= curve->size() || k >= curve->size() || !(*curve)[j] || !(*curve)[k]) return 1;
        // After a span that was not cut the higher shift wins: -1 and 0 give 0.
        shift = i == 1 ? Rounded(*curve, j) : std::max(shift, Rounded(*curve, j));
        const int rounded = Rounded(*curve, k);
        const std::int64_t tj = (*curve)[j]->GetTime();
        if (tj - (*curve)[k]->GetTime() <= m_minSpritTime) continue;
        unsigned c = j;
        if (CalcCrvStart(curve, k, j, &c) != 0) result = 1;
        const std::int64_t s = (*curve)[c]->GetTime();
        // The piece and what remains in front of it must both be longer than the minimum.
        if ((c == j || tj - s > m_minSpritTime) && end - s > m_minSpritTime && s - start > m_minSpritTime) {
            const int failed = ExecSeparateNote(note, s, shift);
            if (failed) {
                result = 1;
            } else if (result == 0) {
                end = s;
                shift = rounded;
            }
        }
    }
    // The note keeps its first key until here because ExecSeparateNote derives the keys of the
    // pieces from it.
    if (shift != 0) note->SetPost1(ShiftedNote(note->GetPost1(), shift));
    return result;
}

int CPbWhiten::CalcCrvStart(const Curve* curve, unsigned from, unsigned to, unsigned* out)
{
    if (!curve || !out || from >= curve->size() || to >= curve->size()) return 1;
    for (unsigned i = std::min(from, to); i <= std::max(from, to); ++i)
        if (!(*curve)[i]) return 1;
    // *out is left alone here, which is why the caller presets it to j; the cut then falls on the
    // bend point itself.
    if (from == to || to == 1 || to == 2) return 0;
    const Curve& c = *curve;
    const int target = c[to]->GetValue();
    const bool rising = c[from]->GetValue() <= target;
    std::int64_t last = c[to]->GetTime();
    std::int64_t first = last;
    std::int64_t previous = last;
    bool found = false;
    for (unsigned i = from; i <= to; ++i) {
        const std::int64_t t = c[i]->GetTime();
        const bool shortOf = rising ? c[i]->GetValue() < target : c[i]->GetValue() > target;
        if (shortOf) {
            *out = i;
            last = t;
            if (!found) {
                first = t;
                found = true;
            }
        } else if (t < last - m_inputMargin) {
            if (c[to]->GetTime() - previous >= 2 * (c[to]->GetTime() - first)) *out = i;
            return 0;
        } else {
            *out = i;
        }
        previous = t;
    }
    return 0;
}

int CPbWhiten::ExecSeparateNote(CArticWrkEvnt* note, std::int64_t time, int shift)
{
    if (!note) return 1;
    const std::int64_t start = note->GetTime();
    const std::int64_t end = WhitenEndOf(*note);
    CArticWrkBlk* blk = note->GetOwner();
    // The cut has to lie strictly inside the note, or one part would have no length.
    if (time <= start || time >= end || !blk) return 1;
    CArticWrkEvnt* piece = nullptr;
    if (CArticWrkUtil::CreateWrkEvnt(blk, &piece) != 0 || !piece) return 1;
    *piece = *note;
    piece->SetTime(time, 1);
    piece->SetGateTime(end - time);
    piece->SetPbWhiten(1);
    piece->SetPost1(ShiftedNote(note->GetPost1(), shift));
    blk->Sort(piece, 1);
    // The note is shortened last, so the failures above leave it whole.
    note->SetGateTime(time - start);
    return 0;
}
