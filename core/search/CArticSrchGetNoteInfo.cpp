#include "search/CArticSrchGetNoteInfo.h"

#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrkEvnt.h"

bool CArticSrchGetNoteInfo::NoteInfoSlot(double number, int* slot)
{
    const auto n = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(number));
    if (n >= static_cast<std::uint32_t>(CArticWrkEvnt::kNoteInfoCount)) return false;
    if (slot) *slot = static_cast<int>(n);
    return true;
}

bool CArticSrchGetNoteInfo::NoteInfoBitMask(double number, std::uint32_t* mask)
{
    const auto b = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(number));
    if (b > 31u) return false;
    if (mask) *mask = std::uint32_t{1} << b;
    return true;
}

std::int32_t CArticSrchGetNoteInfo::WithNoteInfoBit(std::int32_t value, std::uint32_t mask, bool on)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(on ? bits | mask : bits & ~mask);
}

bool CArticSrchGetNoteInfo::WriteSlot(CArticRulDataVal* out, bool act, const CArticWrkEvnt* evnt, double slot,
                                      const double* bit)
{
    int index = 0;
    std::uint32_t mask = 0;
    const bool valid = act && evnt && NoteInfoSlot(slot, &index) && (!bit || NoteInfoBitMask(*bit, &mask));
    double value = 0.0;
    if (valid) {
        const std::int32_t held = evnt->GetNoteInfo(index);
        value = bit ? ((static_cast<std::uint32_t>(held) & mask) != 0 ? 1.0 : 0.0) : static_cast<double>(held);
    }
    if (out) out->SetData(value);
    return valid;
}

int CArticSrchGetNoteInfo::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &evnt, &slot);
    CArticRulDataVal* out = FindValO(1);
    const bool read = WriteSlot(out, ok, evnt, slot, nullptr);
    return read && out ? 0 : 1;
}

int CArticSrchGetNoteInfoBit::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    double bit = 0.0;
    const bool ok = ReadInsI(1, &evnt, &slot, &bit);
    CArticRulDataVal* out = FindValO(1);
    const bool read = WriteSlot(out, ok, evnt, slot, &bit);
    return read && out ? 0 : 1;
}

int CArticSrchGetNoteInfoType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double slot = 0.0;
    const bool ok = ReadInsI(1, &cond, &evnt, &slot);
    CArticRulDataVal* out = FindValO(1);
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
