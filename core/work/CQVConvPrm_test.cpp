/*
 * Checks a new record's defaults, and that rule lines keep their exact byte count and can be
 * cleared without losing the list.
 */
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CQVConvPrm, FreshRecordHoldsTheDefaults)
{
    CQVConvPrm prm;
    EXPECT_EQ(prm.GetRuleLineCount(), 0);
    ASSERT_NE(prm.GetRulLineList(), nullptr);
    EXPECT_EQ(prm.m_resolution, 240);
    EXPECT_EQ(prm.m_bankMsb, 8);
    // The byte fields promote to int, so this sum cannot wrap to zero at 256.
    EXPECT_EQ(prm.m_active + prm.m_procKind + prm.m_procFlag + prm.m_ch + prm.m_bankLsb + prm.m_program +
                  prm.m_pbCtrl,
              0);
}

TEST(CQVConvPrm, LinesKeepExactlyTheBytesGiven)
{
    CQVConvPrm prm;
    const char* script[] = {"#set:1", "#prob:1.0", ""};
    for (const char* line : script) prm.AddRuleLine(line, std::strlen(line) + 1);  // with the zero
    prm.AddRuleLine("ignored", 0);
    prm.AddRuleLine(nullptr, 0);
    ASSERT_EQ(prm.GetRuleLineCount(), 5);

    const qv::StringList& lines = *prm.GetRulLineList();
    qv::Position p = lines.GetHeadPosition();
    // Six characters plus the zero make 7; without the explicit length the string would end before
    // the zero.
    EXPECT_EQ(lines.GetNext(p), std::string("#set:1\0", 7));
    EXPECT_EQ(lines.GetNext(p), std::string("#prob:1.0\0", 10));
    EXPECT_EQ(lines.GetNext(p), std::string(1, '\0'));
    // Length 0 wins over the text "ignored", leaving no bytes.
    EXPECT_EQ(lines.GetNext(p), "");
    EXPECT_EQ(lines.GetNext(p), "");

    prm.ClearRuleLines();
    EXPECT_EQ(prm.GetRuleLineCount(), 0);
    EXPECT_NE(prm.GetRulLineList(), nullptr);
}
