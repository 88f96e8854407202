// Codes of the articulation rule-script language.
//
// The operand scanner, the rule parsers, the evaluator, the argument readers of the search
// steps and the expression-line writer share these: operand classes, argument-type bits and
// the masks built from them, event-member codes, navigation codes, the header keywords and the
// bound on numbers written in a script.
#pragma once

#include <cstdint>
#include <string_view>

namespace rul {

// Operand classes written by CArticRulUtil::DivParam.
enum OperandClass : int {
    kClassPlain = 1,   // a number, a text or a bare word
    kClassRef = 2,     // a variable reference (read)
    kClassOut = 4,     // an output reference "&_..." (written by the step)
};

// Argument-type bits. CArticRulUtil::GetArgType gives at most one of them for an operand;
// the catalogues of search functions and expression classes give one allowed mask per
// argument position.
enum ArgType : int {
    kArgNum = 1,            // numeric constant
    kArgText = 2,           // text constant
    kArgValIn = 4,          // _valN
    kArgValOut = 8,         // &_valN
    kArgMaskOnly = 16,      // never produced by an operand; a mask may carry it
    kArgStrIn = 32,         // _strN
    kArgStrOut = 64,        // &_strN
    kArgAryIn = 128,        // _aryN
    kArgAryOut = 256,       // &_aryN
    kArgVAryIn = 512,       // _varyN
    kArgVAryOut = 1024,     // &_varyN
    kArgEvnt = 2048,        // _thisEvnt or _evntN, alone or with a navigation word
    kArgEvntMember = 4096,  // an event member
    kArgEvntOut = 8192,     // &_evntN
    kArgEvntGroup = 16384,  // a position that takes an event group (expression calls only)
};

// Masks the catalogues use most.
inline constexpr int kMaskNumIn = kArgNum | kArgValIn | kArgMaskOnly | kArgEvntMember;   // 4117
inline constexpr int kMaskNumTextIn = kMaskNumIn | kArgText | kArgStrIn;                 // 4151
inline constexpr int kMaskEvnt = kArgEvnt;                                               // 2048
inline constexpr int kMaskValOut = kArgValOut;                                           // 8
inline constexpr int kMaskTextIn = kArgText | kArgStrIn;                                 // 34
inline constexpr int kMaskEvntList = kArgAryIn | kArgVAryIn | kArgEvntGroup;             // 17024

// An argument fits a position when every bit of its type is in the mask (type 0 fits all).
constexpr bool ArgFits(int type, int mask) { return (type & ~mask) == 0; }

// Event-member codes (DataType of an element that reads one value of an event).
enum MemberCode : std::uint8_t {
    kMemTime = 11,
    kMemDur = 12,
    kMemKey = 13,
    kMemVelo = 14,
    kMemGen = 21,
    kMemFng = 22,
    kMemPos = 23,
    kMemCho = 24,
    kMemProb = 31,  // followed by a rule-set number
    kMemCre = 32,   // followed by a rule-set number
};

// Navigation codes (DataType of a following event variable, or of an element that designates
// an event).
enum NavCode : std::uint8_t {
    kNavSelf = 1,
    kNavNext = 2,
    kNavPre = 3,
    kNavWrkNext = 4,
    kNavWrkPre = 5,
    kNavAllNext = 6,
    kNavAllPre = 7,
};

// The member code of a member name ("Time" -> 11, ...); 0 for any other text.
std::uint8_t MemberCodeOf(std::string_view member);
// The navigation code of a member text: 1 for the empty text, 2-7 for the navigation words;
// 0 for any other text.
std::uint8_t NavCodeOf(std::string_view member);
// The member name of a member code, or "" for another code.
std::string_view MemberNameOf(int code);
// The navigation word of a navigation code ("" for 1 and for codes outside 1-7).
std::string_view NavNameOf(int code);

// How a header keyword is treated inside a rule set or a subroutine.
enum class KeywordUse : std::uint8_t {
    kRefused,   // a line error
    kAllowed,
    kIgnored,   // accepted and without effect
};

// One row of the header keywords of rule sets and subroutines.
struct Keyword {
    std::string_view name;
    bool numbered;    // written with a number directly after the keyword
    KeywordUse inSet;
    KeywordUse inSub;
};

// The keyword row for a header keyword with (numbered) or without a number; null for a
// keyword that is not in the table in that form (a line error wherever it appears).
const Keyword* FindKeyword(std::string_view name, bool numbered);

// Largest variable, step, parameter, rule-set, subroutine or mark number a script may write.
// Script numbers become table sizes and per-note cell indexes; real scripts stay far below.
inline constexpr int kMaxNo = 100000;

} // namespace rul
