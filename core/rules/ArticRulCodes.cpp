/*
 * Translates between the words of the rule scripts and their codes by searching small constant
 * tables from the top. Matches are exact, case included, and a miss gives 0, an empty name or
 * null. Returned names and rows point into the tables, so they stay valid for the whole run.
 */
#include "rules/ArticRulCodes.h"

#include <iterator>

namespace rul {

namespace {

struct CodeName {
    std::uint8_t code;
    std::string_view name;
};

constexpr CodeName kMembers[] = {
    {kMemTime, "Time"}, {kMemDur, "Dur"}, {kMemKey, "Key"}, {kMemVelo, "Velo"},
    {kMemGen, "Gen"},   {kMemFng, "Fng"}, {kMemPos, "Pos"}, {kMemCho, "Cho"},
    {kMemProb, "Prob"}, {kMemCre, "Cre"},
};

// The empty text is a real entry here: an event with no word after it means the event itself, code
// 1.
constexpr CodeName kNavs[] = {
    {kNavSelf, ""},         {kNavNext, "Next"},       {kNavPre, "Pre"},
    {kNavWrkNext, "WrkNext"}, {kNavWrkPre, "WrkPre"}, {kNavAllNext, "AllNext"},
    {kNavAllPre, "AllPre"},
};

using U = KeywordUse;
// A row is found by name and numbered together, so "sub" has two: bare it is the header, numbered
// it is a call.
constexpr Keyword kKeywords[] = {
    {"set", false, U::kAllowed, U::kRefused},
    {"sub", false, U::kIgnored, U::kAllowed},
    {"name", false, U::kAllowed, U::kAllowed},
    {"dir", false, U::kAllowed, U::kRefused},
    {"exv", false, U::kAllowed, U::kRefused},
    {"searched", false, U::kAllowed, U::kRefused},
    {"prob", false, U::kAllowed, U::kRefused},
    {"val", true, U::kAllowed, U::kAllowed},
    {"str", true, U::kAllowed, U::kAllowed},
    {"evnt", true, U::kAllowed, U::kAllowed},
    {"func", true, U::kAllowed, U::kAllowed},
    {"sub", true, U::kAllowed, U::kAllowed},
    {"exp", true, U::kAllowed, U::kRefused},
    {"in", true, U::kRefused, U::kAllowed},
    {"out", true, U::kRefused, U::kAllowed},
};

} // namespace

std::uint8_t MemberCodeOf(std::string_view member)
{
    for (const CodeName& m : kMembers)
        if (m.name == member) return m.code;
    return 0;
}

std::uint8_t NavCodeOf(std::string_view member)
{
    for (const CodeName& n : kNavs)
        if (n.name == member) return n.code;
    // No table entry uses 0, so it can only mean an unknown word.
    return 0;
}

std::string_view MemberNameOf(int code)
{
    for (const CodeName& m : kMembers)
        if (m.code == code) return m.name;
    return {};
}

std::string_view NavNameOf(int code)
{
    for (const CodeName& n : kNavs)
        if (n.code == code) return n.name;
    // Code 1 also has an empty name, so an empty result alone does not tell it from an unknown
    // code.
    return {};
}

const Keyword* FindKeyword(std::string_view name, bool numbered)
{
    for (const Keyword& k : kKeywords)
        if (k.name == name && k.numbered == numbered) return &k;
    return nullptr;
}

} // namespace rul
