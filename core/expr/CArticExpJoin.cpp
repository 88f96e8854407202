/*
 * Joins a run of notes into one, keeping either the first or the last note and bending its pitch
 * where the others sounded. JoinPairs walks neighbouring notes and puts each unjoined pair in
 * m_evntList2; the per-pair routines then derive the root and distinct-root lists from it, stretch
 * notes, shift existing pitch bends and add new ones. Each pair ends by recording a common root
 * and key span, which the next pair reads, so pairs must run outward from the kept note.
 * ConvToWrk2 is the separate step that deletes the notes not kept. Status codes are 0 for success
 * and nonzero for failure.
 */
#include "expr/CArticExpJoin.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <vector>

namespace {

using EvntList = CArticExpTargetList::EvntList;

// Appends to dst without clearing it, so repeated copies accumulate. A null src adds nothing, and
// src == &dst has to be refused because the loop would be appending to the list it is iterating.
void CopyNonNull(const EvntList* src, EvntList& dst)
{
    if (!src || src == &dst) return;
    for (CArticWrkEvnt* e : *src)
        if (e) dst.AddTail(e);
}

// to - from + gate on the low 32 bits, as a signed 32-bit value (wrapping), 0 if negative.
std::int64_t SpanGate(std::int64_t from, std::int64_t to, std::int64_t gate)
{
    const auto sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(to) + static_cast<std::uint32_t>(gate) -
                                               static_cast<std::uint32_t>(from));
    return sum < 0 ? 0 : sum;
}

} // namespace

template <class Base>
void CArticExpJoin<Base>::CopyEvntList2(const EvntList* list)
{
    CopyNonNull(list, m_evntList2);
}

template <class Base>
void CArticExpJoin<Base>::CopyRefEvntList(const EvntList* list)
{
    CopyNonNull(list, m_refEvntList);
}

template <class Base>
void CArticExpJoin<Base>::CopyPrsEvntList(const EvntList* list)
{
    CopyNonNull(list, m_prsEvntList);
}

// Fills m_refEvntList with one root per entry of m_evntList2, in the same order, so the head and
// tail roots line up with the earlier and later note. Roots may repeat. A failed lookup returns 1
// and leaves the list partly filled.
template <class Base>
int CArticExpJoin<Base>::SetRefEvntList(CArticWrk* wrk)
{
    ClearRefEvntList();
    if (m_evntList2.IsEmpty()) return 1;
    for (CArticWrkEvnt* e : m_evntList2) {
        CArticWrkEvnt* root = nullptr;
        if (GetRefWrkEvnt(wrk, e, &root) != 0) return 1;
        m_refEvntList.AddTail(root);
    }
    return 0;
}

// Keeps the first note of each stretch that shares a root: roots A, A, B give two entries, the
// first and the third note. The list holds the notes themselves, not their roots.
template <class Base>
int CArticExpJoin<Base>::SetPrsEvntList(CArticWrk* wrk)
{
    ClearPrsEvntList();
    if (m_evntList2.IsEmpty()) return 1;
    CArticWrkEvnt* prevRoot = nullptr;
    bool first = true;
    for (CArticWrkEvnt* e : m_evntList2) {
        CArticWrkEvnt* root = nullptr;
        GetRefWrkEvnt(wrk, e, &root);
        // The first flag is needed because prevRoot starts as null: a first note whose lookup left
        // root null would otherwise look like a repeat and be dropped.
        if (first || root != prevRoot) m_prsEvntList.AddTail(e);
        first = false;
        prevRoot = root;
    }
    return 0;
}

// Marks the pair as joined to the first note's root. The span takes its head key from the first
// root and its tail key from the last root, so spans 60 to 64 and 67 to 67 become 60 to 67.
template <class Base>
int CArticExpJoin<Base>::ResetRefEvntList0(CArticWrk* wrk, CArticWrkEvnt* first, CArticWrkEvnt* last)
{
    CArticWrkEvnt* firstRoot = nullptr;
    CArticWrkEvnt* lastRoot = nullptr;
    if (const int r = GetRefWrkEvnt(wrk, first, &firstRoot)) return r;
    if (const int r = GetRefWrkEvnt(wrk, last, &lastRoot)) return r;
    // Both keys are read before the loop, since the loop overwrites keys and roots on the very
    // notes they may come from.
    std::uint8_t head = 255;
    std::uint8_t tail = 255;
    if (const int r = GetKeyHead(wrk, firstRoot, &head)) return r;
    if (const int r = GetKeyTail(wrk, lastRoot, &tail)) return r;
    for (CArticWrkEvnt* e : m_evntList2) {
        if (const int r = SetKeyHead(wrk, e, head)) return r;
        if (const int r = SetKeyTail(wrk, e, tail)) return r;
        if (const int r = SetRefWrkEvnt(wrk, e, firstRoot)) return r;
    }
    return 0;
}

// Mirror of ResetRefEvntList0 for keeping the last note: the key span is built the same way, but
// the pair is tied to the last note's root and walked from the tail.
template <class Base>
int CArticExpJoin<Base>::ResetRefEvntList1(CArticWrk* wrk, CArticWrkEvnt* first, CArticWrkEvnt* last)
{
    CArticWrkEvnt* firstRoot = nullptr;
    CArticWrkEvnt* lastRoot = nullptr;
    if (const int r = GetRefWrkEvnt(wrk, first, &firstRoot)) return r;
    if (const int r = GetRefWrkEvnt(wrk, last, &lastRoot)) return r;
    std::uint8_t head = 255;
    std::uint8_t tail = 255;
    if (const int r = GetKeyHead(wrk, firstRoot, &head)) return r;
    if (const int r = GetKeyTail(wrk, lastRoot, &tail)) return r;
    for (qv::Position pos = m_evntList2.GetTailPosition(); pos;) {
        CArticWrkEvnt* e = m_evntList2.GetPrev(pos);
        if (const int r = SetRefWrkEvnt(wrk, e, lastRoot)) return r;
        if (const int r = SetKeyHead(wrk, e, head)) return r;
        if (const int r = SetKeyTail(wrk, e, tail)) return r;
    }
    return 0;
}

template <class Base>
int CArticExpJoin<Base>::GetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt** root)
{
    return CArticWrkUtil::GetRefWrkEvnt(wrk, e, root);
}

template <class Base>
int CArticExpJoin<Base>::SetRefWrkEvnt(CArticWrk* wrk, CArticWrkEvnt* e, CArticWrkEvnt* ref)
{
    return CArticWrkUtil::SetRefWrkEvnt(wrk, e, ref);
}

template <class Base>
int CArticExpJoin<Base>::GetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key)
{
    return CArticWrkUtil::GetKeyHead(wrk, e, key);
}

template <class Base>
int CArticExpJoin<Base>::SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return CArticWrkUtil::SetKeyHead(wrk, e, key);
}

template <class Base>
int CArticExpJoin<Base>::GetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t* key)
{
    return CArticWrkUtil::GetKeyTail(wrk, e, key);
}

template <class Base>
int CArticExpJoin<Base>::SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return CArticWrkUtil::SetKeyTail(wrk, e, key);
}

template <class Base>
int CArticExpJoin<Base>::DelWrkNoteType0(CArticWrk* wrk)
{
    return DelWrkNotes(wrk, false);
}

template <class Base>
int CArticExpJoin<Base>::DelWrkNoteType1(CArticWrk* wrk)
{
    return DelWrkNotes(wrk, true);
}

// Deletes the listed notes except the head, or the tail when fromTail is set, and drops each from
// the target list as well. Returns 0 once at least one note is deleted; a list with a single entry
// returns 1. Notes that cannot be removed are skipped, not treated as an error.
template <class Base>
int CArticExpJoin<Base>::DelWrkNotes(CArticWrk* wrk, bool fromTail)
{
    EvntList* list = this->GetWrkEvntList();
    if (!wrk || !list || list->IsEmpty()) return 1;
    int result = 1;
    // The kept entry (head or tail) is passed over.
    qv::Position pos = fromTail ? list->GetTailPosition() : list->GetHeadPosition();
    fromTail ? list->GetPrev(pos) : list->GetNext(pos);
    while (pos) {
        // The step below moves pos on before the entry is removed, so removing the saved position
        // does not disturb the walk.
        const qv::Position at = pos;
        CArticWrkEvnt* e = fromTail ? list->GetPrev(pos) : list->GetNext(pos);
        // Has to come before e->GetOwner(), because a listed pointer may refer to a note that has
        // already been deleted.
        if (!this->Targets().IsGivenEvnt(wrk, e)) continue;
        CArticWrkBlk* blk = e->GetOwner();
        // The block must let go of the note before it is deleted; if Remove fails, the note stays
        // in both the block and the list.
        if (!blk || !blk->GetWrk() || !blk->Remove(e, nullptr)) continue;
        delete e;
        list->RemoveAt(at);
        result = 0;
    }
    return result;
}

template <class Base>
int CArticExpJoin<Base>::ConvToWrk2()
{
    // An error recorded earlier skips the deletion and still returns 0, so the notes stay in place
    // and no second message is shown.
    if (this->GetError() != 0) return 0;
    CArticWrkBlk* blk = JoinBlk();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!wrk) return 1;
    const bool last = KeepLast();
    const int r = last ? DelWrkNoteType1(wrk) : DelWrkNoteType0(wrk);
    if (r != 0)
        this->DispErrMsg(qv::txt::kWrkUtilEditStage2Title, last ? qv::txt::kExpKeepLastMsg : qv::txt::kExpKeepFirstMsg,
                         last ? "ConvToWrk2 => DelWrkNoteType1" : "ConvToWrk2 => DelWrkNoteType0", "");
    return r;
}

// Bend units for one semitone when full bend spans range semitones, rounded to nearest for a
// positive range: 2 gives 4096, and 12 gives 682.67, so 683. A range of 0 gives 0, which avoids
// the division and turns any shift into no change.
template <class Base>
std::int32_t CArticExpJoin<Base>::SemitoneUnit(std::int32_t range)
{
    if (range == 0) return 0;
    return qv::Numbers::TruncToInt32(8192.0 / range + 0.5);
}

// Saturates instead of wrapping, so an oversized shift keeps its direction: 4096 * 12 = 49152
// becomes 32767, where a plain cast would give a negative value.
template <class Base>
short CArticExpJoin<Base>::Narrow(std::int64_t value)
{
    return static_cast<short>(std::clamp<std::int64_t>(value, -32768, 32767));
}

// Runs JoinTwin on each neighbouring pair, starting at the kept note. For notes n1, n2, n3 the
// pairs are (n1, n2), (n2, n3) when keeping the first, and (n2, n3), (n1, n2) when keeping the
// last. Stops at the first failure, leaving earlier pairs joined.
template <class Base>
int CArticExpJoin<Base>::JoinPairs(bool keepLast)
{
    const EvntList* list = this->GetWrkEvntList();
    CArticWrkBlk* blk = JoinBlk();
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    if (!this->GetOwner() || !list || !wrk || list->GetCount() < 2) return 1;
    std::vector<CArticWrkEvnt*> order(list->begin(), list->end());
    if (keepLast) std::reverse(order.begin(), order.end());
    int result = 1;
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The pair in time order: [earlier, later].
        CArticWrkEvnt* a = keepLast ? order[i] : order[i - 1];
        CArticWrkEvnt* b = keepLast ? order[i - 1] : order[i];
        // A target deleted since the list took it has no record.
        if (!this->Targets().IsGivenEvnt(wrk, a) || !this->Targets().IsGivenEvnt(wrk, b)) return 1;
        CArticWrkEvnt* rootA = nullptr;
        CArticWrkEvnt* rootB = nullptr;
        if (const int r = GetRefWrkEvnt(wrk, a, &rootA)) return r;
        if (const int r = GetRefWrkEvnt(wrk, b, &rootB)) return r;
        // Set before the root test, so a run whose pairs are all joined already still counts as
        // success and goes on to the velocity step.
        result = 0;
        if (rootA == rootB) continue;
        ClearEvntList2();
        m_evntList2.AddTail(a);
        m_evntList2.AddTail(b);
        if (const int r = JoinTwin(wrk, blk, keepLast)) return r;
    }
    if (result != 0) return result;
    return VelocityStep(wrk, keepLast);
}

// Bit 2 of the type asks for the last note's velocity. If that note is not the kept one, the value
// is copied from the opposite end of the list to the kept note's root. This must run before
// DelWrkNotes, which takes that opposite note out of the list.
template <class Base>
int CArticExpJoin<Base>::VelocityStep(CArticWrk* wrk, bool keepLast)
{
    const bool lastVelocity = (this->GetType() & 2) != 0;
    if (lastVelocity == keepLast) return 0;  // the kept note keeps its own velocity
    const EvntList* list = this->GetWrkEvntList();
    CArticWrkEvnt* kept = keepLast ? list->GetTail() : list->GetHead();
    CArticWrkEvnt* source = keepLast ? list->GetHead() : list->GetTail();
    if (!this->Targets().IsGivenEvnt(wrk, source)) return 1;
    CArticWrkEvnt* root = nullptr;
    if (const int r = GetRefWrkEvnt(wrk, kept, &root)) return r;
    root->SetPost2(source->GetPost2());
    return 0;
}

// Extends the first root to the end of the last one. With the first at 480 and the last at 960
// with gate 240, the new gate is 960 + 240 - 480 = 720. Needs m_refEvntList filled for the current
// pair.
template <class Base>
int CArticExpJoin<Base>::GrowFirst()
{
    if (m_refEvntList.IsEmpty()) return 1;
    CArticWrkEvnt* f = m_refEvntList.GetHead();
    CArticWrkEvnt* l = m_refEvntList.GetTail();
    f->SetGateTime(SpanGate(f->GetTime(), l->GetTime(), l->GetGateTime()));
    return 0;
}

// Pulls the last root back to the first root's start while its end stays put.
template <class Base>
int CArticExpJoin<Base>::GrowLast()
{
    if (m_refEvntList.IsEmpty()) return 1;
    CArticWrkEvnt* f = m_refEvntList.GetHead();
    CArticWrkEvnt* l = m_refEvntList.GetTail();
    CArticWrkBlk* owner = l->GetOwner();
    if (!owner) return 1;
    // The gate must be computed before SetTime, because it depends on the note's old start.
    l->SetGateTime(SpanGate(f->GetTime(), l->GetTime(), l->GetGateTime()));
    l->SetTime(f->GetTime(), 1);
    // The start time has changed, so the owning block is told to move the note; its failure is
    // reported as 1, with time and gate already altered.
    return owner->Move(l) ? 0 : 1;
}

// Saturating addition. The limits are compared by subtraction first, because the sum itself could
// overflow, which is undefined for signed integers.
template <class Base>
std::int64_t CArticExpJoin<Base>::Offset(std::int64_t t, std::int64_t offset)
{
    if (offset > 0 && t > INT64_MAX - offset) return INT64_MAX;
    if (offset < 0 && t < INT64_MIN - offset) return INT64_MIN;
    return t + offset;
}

template <class Base>
std::int64_t CArticExpJoin<Base>::NextNoteOn(CArticWrkBlk* blk, std::int64_t t)
{
    CArticWrkUtil::GetNearNoteTime2(blk, 3, &t, nullptr);
    return t;
}

// The template bodies are in this source file, so a further Base needs its own instantiation here
// to link.
template class CArticExpJoin<CArticExpArraySlur>;
template class CArticExpJoin<CArticExpPitch>;

// ---- CArticExpPbJoin ------------------------------------------------------------------------

template <class Base>
int CArticExpPbJoin<Base>::ConvToWrkCombine()
{
    // The same-block check comes first, so a refused join shows its message and returns before any
    // pitch work starts.
    const bool last = this->KeepLast();
    const char* title = qv::txt::kWrkUtilEditStage12Title;
    if (!IsSameBlk(last)) {
        this->DispErrMsg(title, qv::txt::kExpJoinBlkMsg,
                         last ? "ConvToWrkCombine => IsSameWrkBlkType1" : "ConvToWrkCombine => IsSameWrkBlkType0", "");
        return 1;
    }
    const int r = last ? CreWrkPitchType1() : CreWrkPitchType0();
    if (r != 0)
        this->DispErrMsg(title, last ? qv::txt::kExpKeepLastMsg : qv::txt::kExpKeepFirstMsg,
                         last ? "ConvToWrkCombine => CreWrkPitchType1" : "ConvToWrkCombine => CreWrkPitchType0", "");
    return r;
}

// Joins one pair while keeping the first note. GrowWrkNote0 must precede ShiftWrkPitch0, which
// uses its m_holdEnd and would alter the level it saves. ResetRefEvntList0 must come last: once
// the two share a root, SetPrsEvntList would collapse them and no bend would be made between them.
template <class Base>
int CArticExpPbJoin<Base>::CreWrkPitchType0Twin(CArticWrk* wrk, CArticWrkBlk* blk)
{
    const EvntList& pair = this->GetEvntList2();
    if (pair.GetCount() < 2) return 1;
    if (const int r = this->SetRefEvntList(wrk)) return r;
    if (const int r = GrowWrkNote0(blk)) return r;
    if (const int r = ShiftWrkPitch0(wrk, blk)) return r;
    if (const int r = this->SetPrsEvntList(wrk)) return r;
    const EvntList& prs = this->GetPrsEvntList();
    CArticWrkEvnt* p = nullptr;
    int left = prs.GetCount();
    for (CArticWrkEvnt* c : prs) {
        --left;
        // The first entry has no predecessor. With two entries, left is 1 and then 0, so the
        // single bend call is also flagged as the last.
        if (p)
            if (const int r = CreWrkPitchBend0(wrk, blk, p, c, left == 0)) return r;
        p = c;
    }
    if (const int r = CreWrkLastPitchBend0(wrk, blk, pair.GetTail())) return r;
    return this->ResetRefEvntList0(wrk, pair.GetHead(), pair.GetTail());
}

// Joins one pair while keeping the last note, creating bends from the tail back to the head. Bend
// levels are pinned at both note starts before anything is shifted, and the common root is again
// recorded last so that the earlier steps still see separate roots.
template <class Base>
int CArticExpPbJoin<Base>::CreWrkPitchType1Twin(CArticWrk* wrk, CArticWrkBlk* blk)
{
    const EvntList& pair = this->GetEvntList2();
    if (pair.GetCount() < 2) return 1;
    if (const int r = this->SetRefEvntList(wrk)) return r;
    if (const int r = SetWrkPbAllNote(wrk, blk)) return r;
    if (const int r = ShiftWrkPitch1(wrk, blk)) return r;
    if (const int r = this->SetPrsEvntList(wrk)) return r;
    const EvntList& prs = this->GetPrsEvntList();
    if (!prs.IsEmpty()) {
        qv::Position pos = prs.GetTailPosition();
        CArticWrkEvnt* later = prs.GetPrev(pos);
        bool first = true;
        while (pos) {
            CArticWrkEvnt* earlier = prs.GetPrev(pos);
            if (const int r = CreWrkPitchBend1(wrk, blk, later, earlier, first)) return r;
            first = false;
            later = earlier;
        }
        if (const int r = GrowWrkNote1(blk)) return r;
        if (const int r = CreWrkFirstPitchBend1(wrk, blk)) return r;
    }
    return this->ResetRefEvntList1(wrk, pair.GetHead(), pair.GetTail());
}

// Captures what the later steps need before bends change: the next note start after the later note
// ends, the bend level there, and the range at the later note's start. Defaults are set first, so
// an early failure does not leave range and level from the previous pair.
template <class Base>
int CArticExpPbJoin<Base>::GrowWrkNote0(CArticWrkBlk* blk)
{
    m_pbRange = 2;
    m_holdLevel = 0;
    const EvntList& pair = this->GetEvntList2();
    if (!blk || pair.IsEmpty()) return 1;
    CArticWrkEvnt* later = pair.GetTail();
    m_holdEnd = this->AtLeast0(this->NextNoteOn(blk, this->Offset(later->GetTime(), later->GetGateTime())));
    m_pbRange = CArticWrkUtil::GetPbRange(blk, later->GetTime());
    m_holdLevel = CArticWrkUtil::GetPbLevel(blk->GetEvntList(), m_holdEnd);
    return this->GrowFirst();
}

// Raises or lowers the bends from the later note's start to m_holdEnd by the span already joined
// under the earlier note's root. With keys 60 to 64 and range 12, that is 683 * 4 = 2732. Equal
// head and tail keys give a shift of 0.
template <class Base>
int CArticExpPbJoin<Base>::ShiftWrkPitch0(CArticWrk* wrk, CArticWrkBlk* blk)
{
    const EvntList& pair = this->GetEvntList2();
    if (!blk || pair.GetCount() < 2) return 1;
    qv::Position pos = pair.GetTailPosition();
    CArticWrkEvnt* later = pair.GetPrev(pos);
    CArticWrkEvnt* earlier = pair.GetPrev(pos);
    CArticWrkEvnt* root = nullptr;
    std::uint8_t head = 255;
    std::uint8_t tail = 255;
    if (const int r = this->GetRefWrkEvnt(wrk, earlier, &root)) return r;
    if (const int r = this->GetKeyHead(wrk, root, &head)) return r;
    if (const int r = this->GetKeyTail(wrk, root, &tail)) return r;
    const std::int64_t t1 = this->AtLeast0(later->GetTime());
    const std::int64_t unit = this->SemitoneUnit(CArticWrkUtil::GetPbRange(blk, t1));
    return CArticWrkUtil::ShiftPbEvnt(blk->GetEvntList(), t1, m_holdEnd, this->Narrow(unit * (tail - head)));
}

// Counterpart of ShiftWrkPitch0 for the kept last note: bends under the earlier note move by head
// minus tail of the later note's root. With keys 62 to 67 and range 2, that is 4096 * -5 = -20480.
template <class Base>
int CArticExpPbJoin<Base>::ShiftWrkPitch1(CArticWrk* wrk, CArticWrkBlk* blk)
{
    const EvntList& pair = this->GetEvntList2();
    if (!blk || pair.GetCount() < 2) return 1;
    CArticWrkEvnt* earlier = pair.GetHead();
    qv::Position pos = pair.GetHeadPosition();
    pair.GetNext(pos);
    CArticWrkEvnt* later = pair.GetNext(pos);
    CArticWrkEvnt* root = nullptr;
    std::uint8_t head = 255;
    std::uint8_t tail = 255;
    if (const int r = this->GetRefWrkEvnt(wrk, later, &root)) return r;
    if (const int r = this->GetKeyHead(wrk, root, &head)) return r;
    if (const int r = this->GetKeyTail(wrk, root, &tail)) return r;
    const std::int64_t t1 = this->AtLeast0(earlier->GetTime());
    const std::int64_t t2 = this->AtLeast0(later->GetTime());
    CArticWrkUtil::EvntList* list = blk->GetEvntList();
    // Writes the level in force as an explicit bend at t1, so the stretch to be shifted has an
    // event at its very start.
    if (const int r = RenewPb(wrk, blk, t1, CArticWrkUtil::GetPbLevel(list, t1))) return r;
    // The shift stops one tick before the later note, leaving the bend at its start untouched. If
    // both notes start together there is nothing to shift.
    if (t2 - 1 < t1) return 0;
    const std::int64_t unit = this->SemitoneUnit(CArticWrkUtil::GetPbRange(blk, t1));
    return CArticWrkUtil::ShiftPbEvnt(list, t1, t2 - 1, this->Narrow(unit * (head - tail)));
}

// Rewrites the level in force as an explicit bend at each note start. A bend holds until the next
// one, so without this a shift under the earlier note could carry on into the later note.
template <class Base>
int CArticExpPbJoin<Base>::SetWrkPbAllNote(CArticWrk* wrk, CArticWrkBlk* blk)
{
    const EvntList& pair = this->GetEvntList2();
    if (!blk || pair.IsEmpty()) return 1;
    for (CArticWrkEvnt* e : pair) {
        const std::int64_t t = this->AtLeast0(e->GetTime());
        if (const int r = RenewPb(wrk, blk, t, CArticWrkUtil::GetPbLevel(blk->GetEvntList(), t))) return r;
    }
    return 0;
}

template <class Base>
int CArticExpPbJoin<Base>::CreWrkLastPitchBend0(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkEvnt* later)
{
    if (!blk || !later) return 1;
    const std::int64_t next = this->NextNoteOn(blk, this->Offset(later->GetTime(), later->GetGateTime()));
    // Tested before AtLeast0 can change the value. With no following note there is no level to
    // restore, which counts as success.
    if (next == CArticWrkUtil::kNoTime) return 0;
    // Restores the level saved before the shift, so the next note starts with the bend it had
    // before the join.
    return RenewPb(wrk, blk, this->AtLeast0(next), m_holdLevel);
}

template <class Base>
int CArticExpPbJoin<Base>::CreWrkFirstPitchBend1(CArticWrk* wrk, CArticWrkBlk* blk)
{
    if (!wrk || !blk) return 0;
    return RenewPb(wrk, blk, this->AtLeast0(m_firstTime), m_firstLevel);
}

// Replaces whatever bend sits at t, so repeated calls for one time do not pile up events. Callers
// read the current level before calling, since the old bend is deleted first.
template <class Base>
int CArticExpPbJoin<Base>::RenewPb(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short level)
{
    if (const int r = CArticWrkUtil::DelPbTime(blk->GetEvntList(), t)) return r;
    return CArticWrkUtil::CrePbTime(wrk, blk, t, 0, level);
}

// Signed semitone distance from where the earlier note ends to where the later one begins: tail 64
// and head 67 give 3, the reverse gives -3. Keys are read from the notes passed in, without
// looking up their roots, and step is left unwritten on failure.
template <class Base>
int CArticExpPbJoin<Base>::KeyStep(CArticWrk* wrk, CArticWrkEvnt* earlier, CArticWrkEvnt* later, int* step)
{
    std::uint8_t head = 255;
    std::uint8_t tail = 255;
    if (const int r = this->GetKeyHead(wrk, later, &head)) return r;
    if (const int r = this->GetKeyTail(wrk, earlier, &tail)) return r;
    *step = head - tail;
    return 0;
}

template class CArticExpPbJoin<CArticExpArraySlur>;
template class CArticExpPbJoin<CArticExpPitch>;
