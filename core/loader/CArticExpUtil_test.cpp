#include "loader/CArticExpUtil.h"

#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The expression classes, in registry order. Every registered class is one of them.
const char* const kClassNames[] = {
    "CArticExpTempoAbs", "CArticExpTempoAbsRel", "CArticExpTempoRelFix", "CArticExpTempoRelCrv",
    "CArticExpTempoFermata", "CArticExpTempoBreath", "CArticExpInitPrmChange", "CArticExpInitPrmChange2",
    "CArticExpInitPrmChange3", "CArticExpInitPrmChangeXg", "CArticExpInitPrmChangeXg2",
    "CArticExpInitPrmChangeXg3", "CArticExpInitXginit", "CArticExpInitXginit2", "CArticExpInitPro",
    "CArticExpInitPro2", "CArticExpInitPro3", "CArticExpInitPbRange", "CArticExpInitPbRange2",
    "CArticExpInitPbRange3", "CArticExpStresVeloNoteAbs", "CArticExpStresVeloNoteRel",
    "CArticExpStresVeloTimeAbs", "CArticExpStresVeloTimeRel", "CArticExpStresVeloTimeRelCrv", "CArticExpDurRel",
    "CArticExpDurRel2", "CArticExpDurAbs", "CArticExpDurBp", "CArticExpDurAll", "CArticExpKeySft",
    "CArticExpArraySlurPb", "CArticExpArraySlurDur", "CArticExpArrayTie", "CArticExpArrayTurn1",
    "CArticExpArrayTurn2", "CArticExpArrayTurn3", "CArticExpArrayTurn4", "CArticExpArrayTurn5",
    "CArticExpArrayTurn6", "CArticExpArrayTrill1", "CArticExpArrayTrill2", "CArticExpArrayStop",
    "CArticExpArrayUsrStop", "CArticExpStresContCcTimeAbs", "CArticExpStresContCcTimeRelFix",
    "CArticExpStresContCcTimeRelAreaFix", "CArticExpStresContCcTimeRelCrv", "CArticExpStresContCcNoteCrv",
    "CArticExpStresContCcNoteCreAbs", "CArticExpStresContCcNoteCreAbs2", "CArticExpStresContCcNoteCreRel",
    "CArticExpStresContCcNoteCreRel2", "CArticExpPackNrpnNoteCreAbs", "CArticExpPackNrpnNoteCreRel",
    "CArticExpPackRpnNoteCreAbs", "CArticExpPackRpnNoteCreRel", "CArticExpPitchCrv", "CArticExpPitchCrv2",
    "CArticExpPitchSlide", "CArticExpPitchSlide2", "CArticExpPitchGtrBend", "CArticExpPitchGtrSlide",
    "CArticExpTimeSft", "CArticExpTimeSft2", "CArticExpTimeSwing", "CArticExpTimeWaltz",
    "CArticExpFileSmfContCc", "CArticExpFileSmfContCc2", "CArticExpFileSmfContCc3", "CArticExpFileSmfContPb",
    "CArticExpFileSmfContPb2", "CArticExpFileSmfContPb3", "CArticExpFileSmfContPb4",
    "CArticExpFileSmfContPbEg", "CArticExpFileSmfContPbEg2", "CArticExpFileSmfNoteTril2",
    "CArticExpFileSmfNoteTril3", "CArticExpFileSmfNoteTurn", "CArticExpFileSmfNoteTurn2",
    "CArticExpFileSmfNoteMord2", "CArticExpFileSmfNoteTrml1", "CArticExpFileSmfNoteTrml2",
    "CArticExpFileSmfNoteGlis1", "CArticExpFileSmfNoteArpg", "CArticExpFileSmfFree", "CArticExpOrgContCc",
    "CArticExpLayerBow1", "CArticExpLayerBow2", "CArticExpLayerNote1", "CArticExpLayerNote2",
    "CArticExpCreNote", "CArticExpCreNote2", "CArticExpDel", "CArticExpDebug_i", "CArticExpDebug_i2",
    "CArticExpDebug_d",
};

TEST(CArticExpUtil, ClassNamesAreTheNinetySevenInRegistryOrder)
{
    ASSERT_EQ(std::size(kClassNames), 97u);
    int last = -1;
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* e = CArticExpUtil::GetEntry(i);
        const auto* found = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                         [&](const char* n) { return std::string(n) == e->name; });
        ASSERT_NE(found, std::end(kClassNames)) << e->name;
        const int at = static_cast<int>(found - std::begin(kClassNames));
        EXPECT_GT(at, last) << e->name;  // registry order, no name twice
        last = at;
        EXPECT_GE(e->count, 1);
        EXPECT_LE(e->count, CArticExpUtil::kMaxArg);
    }
    EXPECT_EQ(CArticExpUtil::GetEntry(CArticExpUtil::GetEntryCount()), nullptr);
}

TEST(CArticExpUtil, ArgumentDescriptions)
{
    struct Case {
        const char* name;
        std::vector<int> masks;
    };
    const Case cases[] = {
        {"CArticExpDel", {17024}},
        {"CArticExpTimeSft", {17024, 4117}},
        {"CArticExpDurAll", {34, 34, 4117, 4117}},
        {"CArticExpArrayTie", {17024, 4117}},
        {"CArticExpDebug_i2", {17024, 34, 4117}},
        {"CArticExpLayerNote2", {17024, 4117, 4117, 4117, 4117, 4117, 4117, 4117, 4117, 4117, 1024}},
    };
    for (const Case& c : cases) {
        int count = -1;
        int masks[CArticExpUtil::kMaxArg] = {};
        ASSERT_EQ(CArticExpUtil::GetArgmentInfo(c.name, &count, masks), 0) << c.name;
        EXPECT_EQ(std::vector<int>(masks, masks + count), c.masks) << c.name;
    }
    for (const char* name : {"CArticExpdel", "CArticExpDebug", "CArticExpEvnt", ""}) {
        int count = -7;
        EXPECT_EQ(CArticExpUtil::GetArgmentInfo(name, &count, nullptr), 1) << name;
        EXPECT_EQ(count, -7);
    }
}

TEST(CArticExpUtil, TheRuleParsersFindTheRegistry)
{
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    ASSERT_EQ(rul::GetExpArgmentInfo("CArticExpTimeSft", &count, masks), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(masks[0], rul::kMaskEvntList);
    EXPECT_EQ(rul::GetExpArgmentInfo("CArticExpNone", &count, masks), 1);
}

} // namespace
