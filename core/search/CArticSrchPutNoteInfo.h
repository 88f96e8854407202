// Note-info slots written by rule steps: a value into a note's slot, or one bit of it set or
// cleared.
//
// Slot and bit numbers follow CArticSrchGetNoteInfo (truncated, tested unsigned: slots 0..9,
// bits 0..31); the value is truncated (qv::Numbers::TruncToInt32), a bit is set when "on" is not
// exactly 0.0. An event input that does not resolve writes nothing and fails with neither a
// message nor a mark on the current note; an unreadable number is reported by name. The plain
// steps fail without writing on an invalid slot or bit; the "Type" steps write only when the
// condition is not exactly 0.0 and succeed once their arguments resolved.
#pragma once

#include "search/CArticSrchNoteInfoPlan.h"
#include "search/CArticSrchPutArrayEvnt.h"

#include <cstdint>

class CArticWrkEvnt;

// (event, slot, value).
class CArticSrchPutNoteInfo : public CArticSrchShape<CArticSrchPutArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutNoteInfo)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    // Stores the truncated value in the slot of evnt or, with a bit number, sets (value not 0.0)
    // or clears that bit of the slot. False, writing nothing, without event or on an invalid
    // slot or bit.
    static bool PutSlot(CArticWrkEvnt* evnt, double slot, double value, const double* bit);
    // PutSlot past its checks: slot index of evnt gets the truncated value or, with a mask, that
    // bit set (value not 0.0) or cleared.
    static void Store(CArticWrkEvnt* evnt, int index, double value, const std::uint32_t* mask);
    // A run through the ready plan: the condition (the Type forms; readCond answers true
    // without one), event and value ("on") inputs read in argument order, every failing one
    // reported, as the plain reads are; the value stored into the planned slot (and bit).
    template <class ReadCond, class ReadEvnt, class ReadValue>
    int RunPlanned(ReadCond readCond, ReadEvnt readEvnt, ReadValue readValue, bool typed, bool bit)
    {
        double cond = 1.0;
        double value = 0.0;
        CArticWrkEvnt* note = nullptr;
        bool read = readCond(&cond);
        read = m_plan.ReadEvnt(&note, readEvnt) && read;
        read = readValue(&value) && read;
        if (!read) return 1;
        if (!note) return typed ? 0 : 1;
        if (cond != 0.0) {
            const std::uint32_t mask = m_plan.Mask();
            Store(note, m_plan.Slot(), value, bit ? &mask : nullptr);
        }
        return 0;
    }

    // The step's event, slot and bit inputs (every form; the value, "on" and condition inputs
    // are read each run).
    CArticSrchNoteInfoPlan m_plan;

private:
    // Search past the planned write to a bound event: the plan made when stale, the plain
    // reads when it does not serve.
    [[gnu::noinline]] int SearchRead();
};

// (event, slot, bit, on).
class CArticSrchPutNoteInfoBit : public CArticSrchShape<CArticSrchPutNoteInfo, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutNoteInfoBit)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

private:
    [[gnu::noinline]] int SearchRead();
};

// (condition, event, slot, value).
class CArticSrchPutNoteInfoType : public CArticSrchShape<CArticSrchPutNoteInfo, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutNoteInfoType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (condition, event, slot, bit, on).
class CArticSrchPutNoteInfoBitType : public CArticSrchShape<CArticSrchPutNoteInfoBit, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutNoteInfoBitType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
