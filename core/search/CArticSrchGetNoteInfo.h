// Note-info slots read by rule steps: a note's slot, or one bit of it, into a value variable.
//
// A work event carries ten signed 32-bit note-info slots (0..9) through which one rule set
// leaves plans and marks for later ones. Slot and bit numbers are truncated
// (qv::Numbers::TruncToInt32) and tested unsigned, so a negative or NaN number is invalid:
// slots 0..9, bits 0..31 (bit 31 is the sign). An event input that does not resolve fails the
// step with neither a message nor a mark on the current note; an unreadable number and a
// missing output are reported by name. The output, when it exists, gets the slot's value (or
// 1.0 / 0.0 for a bit), else 0.0. The plain steps fail on an invalid slot or bit; the "Type"
// steps act only when the condition is not exactly 0.0 and succeed once their arguments
// resolved. The note-info writers, the array steps and the exchanges share the slot and bit
// helpers here.
#pragma once

#include "base/Numbers.h"
#include "search/CArticSrchNoteInfoPlan.h"
#include "search/CArticSrchVelo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

class CArticRulDataVal;

// (event, slot, &value).
class CArticSrchGetNoteInfo : public CArticSrchVelo {
    QV_DECLARE_CLASS(CArticSrchGetNoteInfo)

public:
    using CArticSrchVelo::CArticSrchVelo;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

    // The slot index of a number: true with 0..9, false otherwise (nothing stored). In line: the
    // note-info steps take every slot number through it.
    // The truncation is a slot just for the numbers in (-1, 10), which NaN is not in.
    static bool NoteInfoSlot(double number, int* slot)
    {
        if (!(number > -1.0 && number < CArticWrkEvnt::kNoteInfoCount)) return false;
        if (slot) *slot = static_cast<int>(number);
        return true;
    }
    // The mask of a bit number: true with 1 << b for b in 0..31, false otherwise (the numbers
    // in (-1, 32) truncate to a bit).
    static bool NoteInfoBitMask(double number, std::uint32_t* mask)
    {
        if (!(number > -1.0 && number < 32.0)) return false;
        if (mask) *mask = std::uint32_t{1} << static_cast<int>(number);
        return true;
    }
    // 1.0 when the mask's bit of value is set, else 0.0.
    static double BitOf(std::int32_t value, std::uint32_t mask)
    {
        return (static_cast<std::uint32_t>(value) & mask) != 0 ? 1.0 : 0.0;
    }
    // value with the mask's bit set (on) or cleared.
    static std::int32_t WithNoteInfoBit(std::int32_t value, std::uint32_t mask, bool on)
    {
        const auto bits = static_cast<std::uint32_t>(value);
        return static_cast<std::int32_t>(on ? bits | mask : bits & ~mask);
    }
    // The note's slot value, or with a bit number 1.0 / 0.0 for that bit: true with *value when
    // the slot (and bit) are valid.
    static bool ReadSlot(const CArticWrkEvnt& evnt, double slot, const double* bit, double* value);

protected:
    // The end of every reading step: out (when it exists) gets slot's value of evnt, or with a
    // bit number 1.0 / 0.0 for that bit, when act holds and the slot (and bit) are valid, else
    // 0.0. True when the value was read.
    static bool WriteSlot(CArticRulDataVal* out, bool act, const CArticWrkEvnt* evnt, double slot,
                          const double* bit);

    // The plain readers' arguments (the Type forms read theirs each run).
    CArticSrchNoteInfoPlan m_plan;

private:
    // Search past the planned read of a bound event: the plan made when stale, the plain
    // reads when it does not serve.
    [[gnu::noinline]] int SearchRead();
};

// (event, slot, bit, &value): 1.0 when the bit of the slot is set.
class CArticSrchGetNoteInfoBit : public CArticSrchShape<CArticSrchGetNoteInfo, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchGetNoteInfoBit)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    [[gnu::noinline]] int SearchRead();
};

// (condition, event, slot, &value): the slot when the condition is set, else 0.0.
class CArticSrchGetNoteInfoType : public CArticSrchShape<CArticSrchGetNoteInfo, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchGetNoteInfoType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (condition, event, slot, bit, &value): the bit test when the condition is set, else 0.0.
class CArticSrchGetNoteInfoBitType : public CArticSrchShape<CArticSrchGetNoteInfoBit, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchGetNoteInfoBitType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
