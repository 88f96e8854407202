// Shared helpers of the rule-set parser: delimiter sets, one classified operand, and the
// reading of whole numbers in C notation. Used only by the parser's own sources.
#pragma once

#include "base/ByteString.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulUtil.h"
#include "work/CExCursor.h"
#include "work/CExString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rulparse {

// Headers, arithmetic and most bodies.
inline constexpr std::string_view kDelimText = ":+-*/,(){}";
inline const qv::ByteString kDelims{kDelimText};
inline constexpr CExCursor::Delims kDelimSet{kDelimText};
// Argument lists.
inline constexpr std::string_view kArgDelimText = ":,(){}";
inline const qv::ByteString kArgDelims{kArgDelimText};
inline constexpr CExCursor::Delims kArgDelimSet{kArgDelimText};

// Reads an operand's sign off the front of text (colons before it are dropped with it): 1
// positive, 0 after a "-". Text of colons only (or nothing) stays as it is.
inline int TakeSign(CExCursor& text)
{
    const std::string_view rest = text.Rest();
    std::size_t i = 0;
    while (i < rest.size() && rest[i] == ':') ++i;
    if (i == rest.size()) return 1;
    const char c = rest[i];
    if (c == '+' || c == '-') {
        text.Skip(i + 1);
        return c == '+' ? 1 : 0;
    }
    text.Skip(i);
    return 1;
}

// One operand token as CArticRulUtil::DivParam classifies it; the parts are views into the
// token classified, which must outlive them.
struct Operand : CArticRulUtil::Parts {
    // 0 when well formed.
    int Classify(std::string_view token) { return CArticRulUtil::Classify(token, *this); }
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
