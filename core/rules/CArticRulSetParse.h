// Shared helpers of the rule-set parser: delimiter sets, one classified operand, and the
// reading of whole numbers in C notation. Used only by the parser's own sources.
#pragma once

#include "base/ByteString.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulUtil.h"
#include "work/CExString.h"

#include <cstdint>

namespace rulparse {

// Headers, arithmetic and most bodies.
inline const qv::ByteString kDelims = ":+-*/,(){}";
// Argument lists.
inline const qv::ByteString kArgDelims = ":,(){}";

// One operand token as CArticRulUtil::DivParam classifies it.
struct Operand {
    CExString name;
    int number = -1;
    CExString member;
    int memberNo = -1;
    double value = 0.0;
    CExString text;
    int cls = rul::kClassPlain;

    // DivParam on a copy of token; 0 when well formed.
    int Classify(const CExString& token)
    {
        CExString work(token);
        return CArticRulUtil::DivParam(work, name, number, member, memberNo, value, text, cls);
    }
    bool IsNumber() const { return cls == rul::kClassPlain && name.empty() && member.empty() && text.empty(); }
    bool IsText() const { return cls == rul::kClassPlain && name.empty() && member.empty() && !text.empty(); }
    bool IsEvntName() const { return name == "thisEvnt" || name == "evnt"; }
    // The argument-type bit of the operand; with create set an output variable is created
    // in set. GetArgType's result.
    int ArgType(CArticRulDataTables* set, int create, int& type) const
    {
        return CArticRulUtil::GetArgType(set, name, number, member, memberNo, value, text, cls, create, type);
    }
};

// Reads text wholly as a whole number in C notation (radix by prefix: 0x hexadecimal, a
// leading 0 octal). False for text that is not wholly a number.
inline bool ReadWholeNumber(const CExString& text, std::int32_t& out)
{
    if (text.empty()) return false;
    qv::ByteString rest;
    out = text.ToLong(rest, 0);
    return rest.empty();
}

// A mark or rule-set number of a script line: wholly a number, 0 to rul::kMaxNo.
inline bool ReadMarkNumber(const CExString& text, std::int32_t& out)
{
    return ReadWholeNumber(text, out) && out >= 0 && out <= rul::kMaxNo;
}

} // namespace rulparse
