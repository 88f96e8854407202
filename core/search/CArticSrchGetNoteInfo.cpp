/*
 * Copies one note-info slot of a note, or one bit of it, into a rule step's output. The plain
 * steps first try the event held by m_plan; when ReadyBound gives none, SearchRead prepares the
 * plan and retries, or else reads the arguments afresh. That fallback and the conditional steps
 * end in WriteSlot, which leaves the range checks to ReadSlot. GetProbe instead hands out
 * ProbedSlot, with its constant inputs checked beforehand.
 */
#include "search/CArticSrchGetNoteInfo.h"

#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrkEvnt.h"

bool CArticSrchGetNoteInfo::ReadSlot(const CArticWrkEvnt& evnt, double slot, const double* bit, double* value)
{
    int index = 0;
    std::uint32_t mask = 0;
    // On failure value is left untouched, so callers start theirs at 0.0. Slot 3.7 reads slot 3
    // and -0.5 reads slot 0, while 10.0 is refused.
    if (!NoteInfoSlot(slot, &index) || (bit && !NoteInfoBitMask(*bit, &mask))) return false;
    const std::int32_t held = evnt.GetNoteInfo(index);
    *value = bit ? BitOf(held, mask) : static_cast<double>(held);
    return true;
}

// In line in each reading step (all of them here).
[[gnu::always_inline]] inline bool CArticSrchGetNoteInfo::WriteSlot(CArticRulDataVal* out, bool act,
                                                                    const CArticWrkEvnt* evnt, double slot,
                                                                    const double* bit)
{
    double value = 0.0;
    // The null test must come before evnt is dereferenced.
    const bool valid = act && evnt && ReadSlot(*evnt, slot, bit, &value);
    if (out) out->Write(valid ? value : 0.0);
    return valid;
}

namespace {

// The probe of the two plain readers: the current note's slot (in[0]) or one bit (in[1]) of it.
template <bool Bit>
double ProbedSlot(const CArticWrkEvnt& note, const double* in)
{
    double value = 0.0;
    CArticSrchGetNoteInfo::ReadSlot(note, in[0], Bit ? &in[1] : nullptr, &value);
    return value;
}

} // namespace

[[gnu::hot]] int CArticSrchGetNoteInfo::Search()
{
    // The plan's event bound: the reads are the plan's; the rest out of line.
    const CArticWrkEvnt* note = m_plan.ReadyBound();
    if (!note) return SearchRead();
    m_plan.Out()->Write(static_cast<double>(note->GetNoteInfo(m_plan.Slot())));
    return 0;
}

int CArticSrchGetNoteInfo::SearchRead()
{
    // Bound is asked only once Ready holds. The qualified call skips virtual dispatch and
    // re-enters the planned read, where ReadyBound must now give a note, or the two methods would
    // keep calling each other.
    if (m_plan.Ready([this] {
            return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(1), .slot = RulElmI(2), .out = RulElmO(1), .reader = true};
        }) && m_plan.Bound())
        return CArticSrchGetNoteInfo::Search();
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &evnt, &slot);
    // Looked up even when the inputs failed, so that the output is set to 0.0 instead of keeping
    // an older value.
    CArticRulDataVal* out = FindValO(1);
    const bool read = WriteSlot(out, ok, evnt, slot, nullptr);
    return read && out ? 0 : 1;
}

bool CArticSrchGetNoteInfo::GetProbe(CArticRulProbe* probe) const
{
    // A valid constant slot: the read cannot fail.
    if (!ProbeNoteI(1) || !ProbeNumI(2, probe, 0, false) || !NoteInfoSlot(probe->in[0], nullptr)) return false;
    probe->inCount = 1;
    probe->fn = ProbedSlot<false>;
    probe->reads = CArticRulProbe::Reads::kNoteInfo;
    return ProbeValO(probe);
}

[[gnu::hot]] int CArticSrchGetNoteInfoBit::Search()
{
    const CArticWrkEvnt* note = m_plan.ReadyBound();
    if (!note) return SearchRead();
    m_plan.Out()->Write(BitOf(note->GetNoteInfo(m_plan.Slot()), m_plan.Mask()));
    return 0;
}

int CArticSrchGetNoteInfoBit::SearchRead()
{
    if (m_plan.Ready([this] {
            return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(1), .slot = RulElmI(2), .bit = RulElmI(3), .out = RulElmO(1),
                                                .bitForm = true, .reader = true};
        }) && m_plan.Bound())
        return CArticSrchGetNoteInfoBit::Search();
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    const bool ok = ReadInsI(1, &evnt, &slot, &bit);
    CArticRulDataVal* out = FindValO(1);
    const bool read = WriteSlot(out, ok, evnt, slot, &bit);
    return read && out ? 0 : 1;
}

bool CArticSrchGetNoteInfoBit::GetProbe(CArticRulProbe* probe) const
{
    // A valid constant slot and bit: the read cannot fail.
    if (!ProbeNoteI(1) || !ProbeNumI(2, probe, 0, false) || !ProbeNumI(3, probe, 1, false)) return false;
    // The probe keeps the untruncated numbers and ReadSlot truncates them at each call: 2.9 passes
    // here and reads slot 2.
    if (!NoteInfoSlot(probe->in[0], nullptr) || !NoteInfoBitMask(probe->in[1], nullptr)) return false;
    probe->inCount = 2;
    probe->fn = ProbedSlot<true>;
    probe->reads = CArticRulProbe::Reads::kNoteInfoBit;
    return ProbeValO(probe);
}

int CArticSrchGetNoteInfoType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &cond, &evnt, &slot);
    CArticRulDataVal* out = FindValO(1);
    // WriteSlot's result does not affect the status: condition 1 with slot 12 writes 0.0 and still
    // returns 0. A NaN condition compares unequal to 0.0, so it acts.
    WriteSlot(out, ok && cond != 0.0, evnt, slot, nullptr);
    return ok && out ? 0 : 1;
}

int CArticSrchGetNoteInfoBitType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    const bool ok = ReadInsI(1, &cond, &evnt, &slot, &bit);
    CArticRulDataVal* out = FindValO(1);
    WriteSlot(out, ok && cond != 0.0, evnt, slot, &bit);
    return ok && out ? 0 : 1;
}
