// Value arithmetic steps: copy, integer and fractional part, random value, remainder, power,
// single bits, clamping and choices between two values or two events.
//
// CArticSrchCalc is the one-input, one-output shape base (not callable); the other shapes add
// inputs on top of it. Every step reads its numbers in argument order and writes one value
// output (CArticSrchSelEvntSw: one event output). Where a step "stops" on a failing input it
// reports that input, writes nothing and ends; the other steps report every failing input and
// write the neutral value the step names. A missing output is reported and nothing is written.
// Integers are taken with qv::Numbers::TruncToInt32 (bit values and states with the low 32
// bits of TruncToInt64), so values beyond the integer range saturate.
#pragma once

#include "search/CArticSrchShape.h"

// I1, O1. Search does nothing.
class CArticSrchCalc : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchCalc)

public:
    using CArticSrchShape::CArticSrchShape;
};

// (value, &out): out = value. Stops on a failing value.
class CArticSrchCopy : public CArticSrchCalc {
    QV_DECLARE_CLASS(CArticSrchCopy)

public:
    using CArticSrchCalc::CArticSrchCalc;
    int Search() override;
};

// (value, &out): the integer part (truncated to 32 bits, saturating); 0.0 for a value that is
// not finite. Stops on a failing value.
class CArticSrchInt : public CArticSrchCalc {
    QV_DECLARE_CLASS(CArticSrchInt)

public:
    using CArticSrchCalc::CArticSrchCalc;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes, from its inputs in argument order.
    static double Of(const double* in);
};

// (value, &out): value minus the integer part CArticSrchInt gives (-2.75 gives -0.75), so the
// two always add up to the value. A failing value is reported and 0.0 written.
class CArticSrchFrac : public CArticSrchCalc {
    QV_DECLARE_CLASS(CArticSrchFrac)

public:
    using CArticSrchCalc::CArticSrchCalc;
    int Search() override;
};

// (range, &out): CArticUtil::Rand3(-|range|, |range|); range 0, and a range whose size is not
// finite, give 0.0 without a draw. Stops on a failing range.
class CArticSrchRnd : public CArticSrchCalc {
    QV_DECLARE_CLASS(CArticSrchRnd)

public:
    using CArticSrchCalc::CArticSrchCalc;
    int Search() override;
};

// (dividend, divisor, &out): remainder of the 32-bit integer parts, signed like the dividend;
// 0.0 without a report for a divisor whose integer part is 0 (and for the smallest integer by
// -1). Stops at the first failing input.
class CArticSrchRem : public CArticSrchShape<CArticSrchCalc, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchRem)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes, from its inputs in argument order.
    static double Of(const double* in);
};

// (base, exponent, &out): std::pow. Every failing input is reported; 0.0 is written then.
// Also the shape base of the bit steps.
class CArticSrchPow : public CArticSrchShape<CArticSrchCalc, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPow)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

private:
    // What the step writes when both inputs read, from its inputs in argument order.
    static double Of(const double* in);
};

// (value, bit, &out): 1.0 when bit (0..31) of the value's low 32 bits is set, else 0.0; a bit
// outside 0..31 (NaN included) reads 0.0 without a report. Failing inputs: reported, 0.0.
class CArticSrchGetBit : public CArticSrchPow {
    QV_DECLARE_CLASS(CArticSrchGetBit)

public:
    using CArticSrchPow::CArticSrchPow;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes when both inputs read, from its inputs in argument order.
    static double Of(const double* in);
};

// (value, bit, state, &out): the value's low 32 bits with the bit set (state's low 32 bits not
// 0) or cleared, as an unsigned number; a bit outside 0..31 leaves them unchanged. Failing
// inputs: reported, 0.0.
class CArticSrchPutBit : public CArticSrchShape<CArticSrchPow, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchPutBit)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

private:
    // What the step writes when the three inputs read, from its inputs in argument order.
    static double Of(const double* in);
};

// (value, min, max, &out): the value clamped into [min, max]; unchanged when min > max. Every
// failing input is reported and the value as read is written (0.0 when the value failed).
class CArticSrchLim : public CArticSrchShape<CArticSrchEvnt, 3, 1> {
    QV_DECLARE_CLASS(CArticSrchLim)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes when every input reads, from its inputs in argument order.
    static double Of(const double* in);
};

// (type, a, b, &out): type 0 the larger of a and b, 1 the smaller, 2 a when not 0, else b when
// not 0, else 0.0; any other type (NaN included) is reported and 0.0 written. Stops at the
// first failing input. Shape base of the switch steps.
class CArticSrchSelType : public CArticSrchShape<CArticSrchCalc, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchSelType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (switch, a, b, &out): b when the switch is not 0, else a. A failing switch stops; a failing
// a or b is reported, and 0.0 is written when it is the chosen one.
class CArticSrchSelSw : public CArticSrchSelType {
    QV_DECLARE_CLASS(CArticSrchSelSw)

public:
    using CArticSrchSelType::CArticSrchSelType;
    int Search() override;
};

// (switch, event a, event b, &evnt): binds event b when the switch is not 0, else event a. A
// failing switch stops; an absent event leaves the current note's mark as it was, and the
// output unbound when it is the chosen one.
class CArticSrchSelEvntSw : public CArticSrchSelType {
    QV_DECLARE_CLASS(CArticSrchSelEvntSw)

public:
    using CArticSrchSelType::CArticSrchSelType;
    int Search() override;
};
