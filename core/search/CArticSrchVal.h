// Value comparisons, hexadecimal text and the rule globals.
//
// CArticSrchVal is the two-input, one-output shape base (not callable) of the comparisons, the
// hexadecimal text and, in other families, the note-information comparisons and the time
// steps. The comparisons read every input (each failing one reported), then write 1.0 when
// the test holds and nothing failed, else 0.0. The global steps read and write the number
// table of the rule container (CArticRul::GetGlobal / SetGlobal) that every set and
// subroutine of the script shares from note to note; a negative (or NaN) index fails there
// without a report.
#pragma once

#include "search/CArticSrchShape.h"

// I1, I2, O1. Search does nothing.
class CArticSrchVal : public CArticSrchShape<CArticSrchEvnt, 2, 1> {
    QV_DECLARE_CLASS(CArticSrchVal)

public:
    using CArticSrchShape::CArticSrchShape;
};

// (value, centre, tolerance, &out): 1.0 when centre - |tolerance| <= value <= centre +
// |tolerance|.
class CArticSrchValCmp : public CArticSrchShape<CArticSrchVal, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchValCmp)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes, from its inputs in argument order.
    static double Of(const double* in);
};

// (a, b, &out): 1.0 when a < b.
class CArticSrchValLess : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchValLess)

public:
    using CArticSrchVal::CArticSrchVal;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes, from its inputs in argument order.
    static double Of(const double* in);
};

// (a, b, &out): 1.0 when a > b.
class CArticSrchValMore : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchValMore)

public:
    using CArticSrchVal::CArticSrchVal;
    int Search() override;
    bool GetProbe(CArticRulProbe* probe) const override;

private:
    // What the step writes, from its inputs in argument order.
    static double Of(const double* in);
};

// (value, bytes, &text): the value's integer part in lowercase hexadecimal, zero-padded to
// 2 x bytes digits ("000000ff"). A value that fails, is negative or NaN, and a bytes that
// fails or lies outside 1..kMaxBytes (NaN included) are reported and give the empty text. A
// value above the largest number the digits hold (16^digits - 1 up to 6 digits, else
// 2147483647) is reported against the output and written as that number.
class CArticSrchValToHexStr : public CArticSrchVal {
    QV_DECLARE_CLASS(CArticSrchValToHexStr)

public:
    // The largest byte count taken: far above the 4 bytes a 32-bit number needs.
    static constexpr int kMaxBytes = 1024;

    using CArticSrchVal::CArticSrchVal;
    int Search() override;
};

// (index, &out): the global of the truncated index (0.0 beyond the table). 0.0 when the index
// fails or is negative, and without rule set or container.
class CArticSrchGetGlobal : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchGetGlobal)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (index, value): sets the global of the truncated index, growing the table. A failing value
// ends the step; an index the container refuses (above CArticRul::kMaxGlobal) is reported and
// nothing is written. Nothing happens without rule set or container.
class CArticSrchPutGlobal : public CArticSrchShape<CArticSrchEvnt, 2, 0> {
    QV_DECLARE_CLASS(CArticSrchPutGlobal)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
