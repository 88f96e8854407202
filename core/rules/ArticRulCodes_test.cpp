/*
 * Checks the word and code tables in both directions and the keyword rows, each through a table of
 * cases that includes near misses such as wrong case or a number left on the word.
 */
#include "rules/ArticRulCodes.h"

#include <gtest/gtest.h>

TEST(ArticRulCodes, MemberAndNavigationNames)
{
    // "Prob35" must fail, so a caller has to cut the set number off before looking up the member.
    struct Row {
        const char* text;
        int member;
        int nav;
    } rows[] = {
        {"Time", 11, 0}, {"Dur", 12, 0},    {"Key", 13, 0},     {"Velo", 14, 0},   {"Gen", 21, 0},
        {"Fng", 22, 0},  {"Pos", 23, 0},    {"Cho", 24, 0},     {"Prob", 31, 0},   {"Cre", 32, 0},
        {"", 0, 1},      {"Next", 0, 2},    {"Pre", 0, 3},      {"WrkNext", 0, 4}, {"WrkPre", 0, 5},
        {"AllNext", 0, 6}, {"AllPre", 0, 7}, {"time", 0, 0},    {"Note", 0, 0},    {"Prob35", 0, 0},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(rul::MemberCodeOf(r.text), r.member) << r.text;
        EXPECT_EQ(rul::NavCodeOf(r.text), r.nav) << r.text;
        if (r.member) {
            EXPECT_EQ(rul::MemberNameOf(r.member), r.text);
        }
        // Code 1 is left out because its empty name is also the answer for unknown codes and would
        // prove nothing.
        if (r.nav > 1) {
            EXPECT_EQ(rul::NavNameOf(r.nav), r.text);
        }
    }
    EXPECT_EQ(rul::MemberNameOf(0), "");
    // 8 is the first value past the last navigation code, 7.
    EXPECT_EQ(rul::NavNameOf(8), "");
}

TEST(ArticRulCodes, HeaderKeywords)
{
    using U = rul::KeywordUse;
    // Where known is false, the two uses are only fillers and are not compared.
    struct Row {
        const char* name;
        bool numbered;
        bool known;
        U inSet, inSub;
    } rows[] = {
        {"set", false, true, U::kAllowed, U::kRefused},
        {"set", true, false, U::kRefused, U::kRefused},   // a number after a bare keyword
        {"sub", false, true, U::kIgnored, U::kAllowed},   // the subroutine header
        {"sub", true, true, U::kAllowed, U::kAllowed},    // a subroutine call
        {"val", false, false, U::kRefused, U::kRefused},  // a missing number
        {"exp", true, true, U::kAllowed, U::kRefused},
        {"in", true, true, U::kRefused, U::kAllowed},
        {"out", true, true, U::kRefused, U::kAllowed},
        {"searched", false, true, U::kAllowed, U::kRefused},
        {"procNest", false, false, U::kRefused, U::kRefused},
        {"Val", true, false, U::kRefused, U::kRefused},   // keywords are case-sensitive
    };
    for (const Row& r : rows) {
        const rul::Keyword* k = rul::FindKeyword(r.name, r.numbered);
        // ASSERT ends the test on a mismatch, so past this line k is null only for rows expected
        // to be unknown, which the next line skips.
        ASSERT_EQ(k != nullptr, r.known) << r.name;
        if (!k) continue;
        EXPECT_EQ(k->inSet, r.inSet) << r.name;
        EXPECT_EQ(k->inSub, r.inSub) << r.name;
    }
}
