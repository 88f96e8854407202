/*
 * Writes a note's information slot, either the whole number or one bit of it. A run first tries
 * m_plan, which can supply the event, slot and mask without reading those inputs again; otherwise
 * the inputs are read plainly and checked by PutSlot. Either way the write ends in Store, after
 * the reads it depends on have succeeded.
 */
#include "search/CArticSrchPutNoteInfo.h"

#include "base/Numbers.h"
#include "search/CArticSrchGetNoteInfo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

// Checks nothing, so evnt must be non-null and index valid before the call. The two forms treat
// fractions differently: 0.5 without a mask stores 0, while 0.5 with a mask sets the bit.
[[gnu::always_inline]] inline void CArticSrchPutNoteInfo::Store(CArticWrkEvnt* evnt, int index, double value,
                                                                const std::uint32_t* mask)
{
    if (!mask) evnt->SetNoteInfo(index, qv::Numbers::TruncToInt32(value));
    else evnt->SetNoteInfo(index, CArticSrchGetNoteInfo::WithNoteInfoBit(evnt->GetNoteInfo(index), *mask, value != 0.0));
}

[[gnu::hot]] bool CArticSrchPutNoteInfo::PutSlot(CArticWrkEvnt* evnt, double slot, double value, const double* bit)
{
    int index = 0;
    std::uint32_t mask = 0;
    // All checks come before Store, so a refused slot or bit leaves the event untouched.
    if (!evnt || !CArticSrchGetNoteInfo::NoteInfoSlot(slot, &index)) return false;
    if (bit && !CArticSrchGetNoteInfo::NoteInfoBitMask(*bit, &mask)) return false;
    Store(evnt, index, value, bit ? &mask : nullptr);
    return true;
}

[[gnu::hot]] int CArticSrchPutNoteInfo::Search()
{
    // The plan's event bound: only the value is read; the rest out of line.
    CArticWrkEvnt* note = m_plan.ReadyBound();
    if (!note) return SearchRead();
    double value = 0.0;
    if (!ReadNumI(3, &value)) return 1;
    Store(note, m_plan.Slot(), value, nullptr);
    return 0;
}

int CArticSrchPutNoteInfo::SearchRead()
{
    // The condition reader leaves RunPlanned's cond at 1.0, so the write is not suppressed. With
    // typed false, an event that does not resolve gives status 1.
    if (m_plan.Ready([this] { return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(1), .slot = RulElmI(2)}; }))
        return RunPlanned([](double*) { return true; }, [this](CArticWrkEvnt** e) { return ReadEvntI(1, e, true); },
                          [this](double* v) { return ReadNumI(3, v); }, false, false);
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    // PutSlot runs only after every input was read, and 0 needs both to succeed.
    return ReadInsI(1, &evnt, &slot, &value) && PutSlot(evnt, slot, value, nullptr) ? 0 : 1;
}

[[gnu::hot]] int CArticSrchPutNoteInfoBit::Search()
{
    CArticWrkEvnt* note = m_plan.ReadyBound();
    if (!note) return SearchRead();
    double on = 0.0;
    if (!ReadNumI(4, &on)) return 1;
    // Store takes the mask by address, and a null there would mean a whole-slot write.
    const std::uint32_t mask = m_plan.Mask();
    Store(note, m_plan.Slot(), on, &mask);
    return 0;
}

int CArticSrchPutNoteInfoBit::SearchRead()
{
    if (m_plan.Ready([this] {
            return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(1), .slot = RulElmI(2), .bit = RulElmI(3), .bitForm = true};
        }))
        return RunPlanned([](double*) { return true; }, [this](CArticWrkEvnt** e) { return ReadEvntI(1, e, true); },
                          [this](double* v) { return ReadNumI(4, v); }, false, true);
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    return ReadInsI(1, &evnt, &slot, &bit, &on) && PutSlot(evnt, slot, on, &bit) ? 0 : 1;
}

int CArticSrchPutNoteInfoType::Search()
{
    // The condition occupies input 1, so the event, slot and value each sit one place later than
    // in the plain form.
    if (m_plan.Ready([this] { return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(2), .slot = RulElmI(3)}; }))
        return RunPlanned([this](double* v) { return ReadNumI(1, v); }, [this](CArticWrkEvnt** e) { return ReadEvntI(2, e, true); },
                          [this](double* v) { return ReadNumI(4, v); }, true, false);
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double value = 0.0;
    if (!ReadInsI(1, &cond, &evnt, &slot, &value)) return 1;
    // The result of PutSlot is dropped on purpose of the status: an invalid slot writes nothing
    // and the step still returns 0.
    if (cond != 0.0) PutSlot(evnt, slot, value, nullptr);
    return 0;
}

[[gnu::hot]] int CArticSrchPutNoteInfoBitType::Search()
{
    if (m_plan.Ready([this] {
            return CArticSrchNoteInfoPlan::Elms{.evnt = RulElmI(2), .slot = RulElmI(3), .bit = RulElmI(4), .bitForm = true};
        }))
        return RunPlanned([this](double* v) { return ReadNumI(1, v); }, [this](CArticWrkEvnt** e) { return ReadEvntI(2, e, true); },
                          [this](double* v) { return ReadNumI(5, v); }, true, true);
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    double on = 0.0;
    if (!ReadInsI(1, &cond, &evnt, &slot, &bit, &on)) return 1;
    // Two zeros differ here: cond 0.0 skips the write, on 0.0 clears the bit.
    if (cond != 0.0) PutSlot(evnt, slot, on, &bit);
    return 0;
}
