/*
 * Checks the expression class registry against two tables written out here, the class names and
 * their argument masks, then its lookups, its file-name reader, its answers for classes without a
 * description and the test that tells whether a tree equals its own copy. The two tables are
 * compared index by index, so a new class has to be entered in both at its place in the registry
 * order, and the expected count of 97 raised with it. The error store is shared state, so the test
 * that counts its records clears it first. The last test builds a work model and lets
 * CArticLoadMgr make the expression tree that it then alters.
 */
#include "loader/CArticExpUtil.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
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

// Looks each registered name up in the table and requires its position to rise from entry to
// entry. That alone would accept gaps, for example positions 0, 1, 3; the test of the argument
// descriptions closes them by requiring exactly 97 entries.
TEST(CArticExpUtil, ClassNamesAreTheNinetySevenInRegistryOrder)
{
    ASSERT_EQ(std::size(kClassNames), 97u);
    // Starts below the first valid position, so that position 0 passes the strict comparison.
    int last = -1;
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* e = CArticExpUtil::GetEntry(i);
        const auto* found = std::find_if(std::begin(kClassNames), std::end(kClassNames),
                                         [&](const char* n) { return std::string(n) == e->name; });
        // Fatal, because the distance taken next is a position in the table only when the name was
        // found.
        ASSERT_NE(found, std::end(kClassNames)) << e->name;
        const int at = static_cast<int>(found - std::begin(kClassNames));
        EXPECT_GT(at, last) << e->name;  // registry order, no name twice
        last = at;
        // GetArgmentInfo writes count masks into an array of kMaxArg entries, so a larger count
        // would run past its end. A class without arguments is not expected either.
        EXPECT_GE(e->count, 1);
        EXPECT_LE(e->count, CArticExpUtil::kMaxArg);
    }
    // The count itself is the first index outside the registry and has to give null.
    EXPECT_EQ(CArticExpUtil::GetEntry(CArticExpUtil::GetEntryCount()), nullptr);
}

TEST(CArticExpUtil, ArgumentDescriptions)
{
    // Each class's masks in argument order: N number, T text, L target list, S text variable,
    // V value-array output.
    struct Row {
        const char* name;
        const char* masks;
    };
    // Same order as kClassNames. A row's length is also the expected argument count: "LN" stands
    // for two arguments with the masks 17024 and 4117.
    const Row rows[] = {
        {"CArticExpTempoAbs", "NTNN"},
        {"CArticExpTempoAbsRel", "NT"},
        {"CArticExpTempoRelFix", "NTN"},
        {"CArticExpTempoRelCrv", "NTTNNNN"},
        {"CArticExpTempoFermata", "NLNN"},
        {"CArticExpTempoBreath", "NLNN"},
        {"CArticExpInitPrmChange", "TTTT"},
        {"CArticExpInitPrmChange2", "NNTTTT"},
        {"CArticExpInitPrmChange3", "LNTTT"},
        {"CArticExpInitPrmChangeXg", "TTT"},
        {"CArticExpInitPrmChangeXg2", "NNTTT"},
        {"CArticExpInitPrmChangeXg3", "LNTT"},
        {"CArticExpInitXginit", "T"},
        {"CArticExpInitXginit2", "NNT"},
        {"CArticExpInitPro", "TNNN"},
        {"CArticExpInitPro2", "NNTNNN"},
        {"CArticExpInitPro3", "LNNNN"},
        {"CArticExpInitPbRange", "NTN"},
        {"CArticExpInitPbRange2", "NNNTN"},
        {"CArticExpInitPbRange3", "LNN"},
        {"CArticExpStresVeloNoteAbs", "LN"},
        {"CArticExpStresVeloNoteRel", "LN"},
        {"CArticExpStresVeloTimeAbs", "NTN"},
        {"CArticExpStresVeloTimeRel", "NTN"},
        {"CArticExpStresVeloTimeRelCrv", "NLTTNNN"},
        {"CArticExpDurRel", "LN"},
        {"CArticExpDurRel2", "LN"},
        {"CArticExpDurAbs", "LN"},
        {"CArticExpDurBp", "LNN"},
        {"CArticExpDurAll", "TTNN"},
        {"CArticExpKeySft", "LN"},
        {"CArticExpArraySlurPb", "LN"},
        {"CArticExpArraySlurDur", "LNN"},
        {"CArticExpArrayTie", "LN"},
        {"CArticExpArrayTurn1", "LNNN"},
        {"CArticExpArrayTurn2", "LNNN"},
        {"CArticExpArrayTurn3", "LNNN"},
        {"CArticExpArrayTurn4", "LNNNN"},
        {"CArticExpArrayTurn5", "LNNNN"},
        {"CArticExpArrayTurn6", "LNNNN"},
        {"CArticExpArrayTrill1", "LNNNNNNN"},
        {"CArticExpArrayTrill2", "LNNNNNNNN"},
        {"CArticExpArrayStop", "LNNN"},
        {"CArticExpArrayUsrStop", "LTNTTNNN"},
        {"CArticExpStresContCcTimeAbs", "NTNN"},
        {"CArticExpStresContCcTimeRelFix", "NTNN"},
        {"CArticExpStresContCcTimeRelAreaFix", "NTTNNN"},
        {"CArticExpStresContCcTimeRelCrv", "NTTNNNNN"},
        {"CArticExpStresContCcNoteCrv", "LNNNNNNNN"},
        {"CArticExpStresContCcNoteCreAbs", "LNNNN"},
        {"CArticExpStresContCcNoteCreAbs2", "LNNNNN"},
        {"CArticExpStresContCcNoteCreRel", "LNNNN"},
        {"CArticExpStresContCcNoteCreRel2", "LNNNNN"},
        {"CArticExpPackNrpnNoteCreAbs", "LNNNNN"},
        {"CArticExpPackNrpnNoteCreRel", "LNNNNN"},
        {"CArticExpPackRpnNoteCreAbs", "LNNNNN"},
        {"CArticExpPackRpnNoteCreRel", "LNNNNN"},
        {"CArticExpPitchCrv", "NTTNNNN"},
        {"CArticExpPitchCrv2", "LNNNNNNN"},
        {"CArticExpPitchSlide", "LNNNNNNN"},
        {"CArticExpPitchSlide2", "LNNNNNNN"},
        {"CArticExpPitchGtrBend", "LNNNNNN"},
        {"CArticExpPitchGtrSlide", "LNNNNNN"},
        {"CArticExpTimeSft", "LN"},
        {"CArticExpTimeSft2", "LNN"},
        {"CArticExpTimeSwing", "LNNNNN"},
        {"CArticExpTimeWaltz", "LNNNNNNN"},
        {"CArticExpFileSmfContCc", "LTNSSNN"},
        {"CArticExpFileSmfContCc2", "LTNNNNN"},
        {"CArticExpFileSmfContCc3", "LTNNNNNN"},
        {"CArticExpFileSmfContPb", "LTNSSN"},
        {"CArticExpFileSmfContPb2", "LTNNNN"},
        {"CArticExpFileSmfContPb3", "LTNNNNN"},
        {"CArticExpFileSmfContPb4", "LTNNNNNN"},
        {"CArticExpFileSmfContPbEg", "LTNNNNNNNN"},
        {"CArticExpFileSmfContPbEg2", "LTNNNNNNNNN"},
        {"CArticExpFileSmfNoteTril2", "LTTTNNNNNNNNN"},
        {"CArticExpFileSmfNoteTril3", "LTTTNNNNNN"},
        {"CArticExpFileSmfNoteTurn", "LTNNNNN"},
        {"CArticExpFileSmfNoteTurn2", "LTNNNN"},
        {"CArticExpFileSmfNoteMord2", "LTNNNN"},
        {"CArticExpFileSmfNoteTrml1", "LTNNNN"},
        {"CArticExpFileSmfNoteTrml2", "LLTNNNNNN"},
        {"CArticExpFileSmfNoteGlis1", "LTN"},
        {"CArticExpFileSmfNoteArpg", "LTN"},
        {"CArticExpFileSmfFree", "TT"},
        {"CArticExpOrgContCc", "LNNNNNN"},
        {"CArticExpLayerBow1", "LNN"},
        {"CArticExpLayerBow2", "LNNN"},
        {"CArticExpLayerNote1", "LNNNNNNNNN"},
        {"CArticExpLayerNote2", "LNNNNNNNNNV"},
        {"CArticExpCreNote", "LNNNNN"},
        {"CArticExpCreNote2", "LNNNNNN"},
        {"CArticExpDel", "L"},
        {"CArticExpDebug_i", "LN"},
        {"CArticExpDebug_i2", "LTN"},
        {"CArticExpDebug_d", "LN"},
    };
    // Both sizes are fatal checks because the loop uses one index for rows and kClassNames; a
    // shorter name table would be read past its end.
    ASSERT_EQ(std::size(rows), std::size(kClassNames));
    ASSERT_EQ(CArticExpUtil::GetEntryCount(), 97);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_STREQ(row.name, kClassNames[i]);
        std::vector<int> expected;
        // Turns the letters into mask values. "LTNSSNN" becomes 17024, 34, 4117, 32, 32, 4117,
        // 4117. V has no branch of its own: a letter other than N, T, L and S ends up as 1024.
        for (const char* m = row.masks; *m; ++m)
            expected.push_back(*m == 'N' ? 4117 : *m == 'T' ? 34 : *m == 'L' ? 17024 : *m == 'S' ? 32 : 1024);
        int count = -1;
        int masks[CArticExpUtil::kMaxArg] = {};
        // Fatal, since a refused name leaves count at -1 and the range built from masks on the
        // next line would then end before it starts.
        ASSERT_EQ(CArticExpUtil::GetArgmentInfo(row.name, &count, masks), 0) << row.name;
        // Comparing whole vectors covers the count as well, because a wrong count gives a vector
        // of another length.
        EXPECT_EQ(std::vector<int>(masks, masks + count), expected) << row.name;
    }
    // Near misses of real names: other case, a name cut before its suffix, the base class, a
    // trailing blank, and nothing at all. Each must be refused, which shows that neither prefixes
    // nor trimmed names match.
    for (const char* name : {"CArticExpdel", "CArticExpDebug", "CArticExpEvnt", "CArticExpDel ", ""}) {
        // -7 is neither a possible count nor one of the masks above, so finding it afterwards
        // proves that a refused name writes nothing. Only the first mask is preset and checked.
        int count = -7;
        int masks[CArticExpUtil::kMaxArg] = {-7};
        EXPECT_EQ(CArticExpUtil::GetArgmentInfo(name, &count, masks), 1) << name;
        EXPECT_EQ(count, -7);
        EXPECT_EQ(masks[0], -7);
    }
}

// The registry is closed: every row has its description, from which its printer, cloner and
// loader follow, so no registered class name takes the loaders' unmatched path. A made object
// is of the row's class.
TEST(CArticExpUtil, EveryRowHasPrinterClonerAndLoader)
{
    ASSERT_EQ(CArticExpUtil::GetEntryCount(), 97);
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* e = CArticExpUtil::GetEntry(i);
        const std::string name(e->name);
        // The description is tested first, so the fields behind it are not read through a null
        // pointer. The failure is not fatal and the loop goes on, so one run names every
        // incomplete class.
        if (!e->desc || !e->desc->make || !e->desc->assign || !e->desc->args) {
            ADD_FAILURE() << name << " has no printer, cloner or loader";
            continue;
        }
        // Made with a null owner and number 1; the unique_ptr deletes the event at the end of the
        // round.
        std::unique_ptr<CArticExpEvnt> made(e->desc->make(nullptr, 1));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->GetClassName(), name);
        // The row's count is derived from the description, so the two may not drift apart.
        EXPECT_EQ(e->desc->count, e->count) << name;
    }
}

// Asks through the rule engine's own function instead of the registry. The test does not call
// PlugRulEngine itself, so the registry has to be plugged in before it runs.
TEST(CArticExpUtil, TheRuleParsersFindTheRegistry)
{
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    ASSERT_EQ(rul::GetExpArgmentInfo("CArticExpTimeSft", &count, masks), 0);
    EXPECT_EQ(count, 2);
    // The mask table above expects 17024 for this argument, so both tests hold together only while
    // kMaskEvntList has that value.
    EXPECT_EQ(masks[0], rul::kMaskEvntList);
    EXPECT_EQ(rul::GetExpArgmentInfo("CArticExpNone", &count, masks), 1);
}

// Compares Find with a plain search from the front, which serves as the reference for the rule
// that the first equal name decides. Entries are compared by address, so a later row with the same
// name would not pass.
TEST(CArticExpUtil, FindGivesTheFirstRowOfEveryNameAndNothingElse)
{
    for (int i = 0; i < CArticExpUtil::GetEntryCount(); ++i) {
        const CArticExpUtil::Entry* entry = CArticExpUtil::GetEntry(i);
        // Stays the entry itself unless one of the rows before it has the same name.
        const CArticExpUtil::Entry* first = entry;
        for (int j = 0; j < i; ++j)
            if (CArticExpUtil::GetEntry(j)->name == entry->name) {
                first = CArticExpUtil::GetEntry(j);
                break;
            }
        EXPECT_EQ(CArticExpUtil::Find(entry->name), first) << entry->name;
        // The same tail behind another opening, or one byte short, is another name.
        const std::string other = "X" + std::string(entry->name.substr(1));
        // For "CArticExpDel" the two altered names are "XArticExpDel", of equal length with
        // another first byte, and "ArticExpDel", one byte shorter.
        const std::string shorter(entry->name.substr(1));
        for (const std::string& name : {other, shorter}) {
            const CArticExpUtil::Entry* found = CArticExpUtil::Find(name);
            // An altered name might be registered in its own right, so a hit is not wrong in
            // itself; it is wrong when the row found carries a different name.
            if (found) {
                EXPECT_EQ(found->name, name);
            }
        }
    }
    // Names that must miss: an empty view, whose data pointer is null, a single byte, the tail of
    // a registered name, and a registered name with a blank behind it.
    for (const std::string_view name : {std::string_view(), std::string_view("x"), std::string_view("TimeSft"),
                                        std::string_view("CArticExpTimeSft ")})
        EXPECT_EQ(CArticExpUtil::Find(name), nullptr) << name;
}

// Each case gives the text, the expected result, the name taken and what is left of the text.
// Where the result is 1 the name is null, meaning that the output must keep its old content.
TEST(CArticExpUtil, FileNameArgumentsStayInsideTheirToken)
{
    struct Case {
        const char* args;
        int result;
        const char* name;  // when taken
        const char* rest;
    };
    // Byte classes decide these cases. 0xB1 is a complete character, so the comma or quote after
    // it still counts; treating it as the first half of a pair would swallow that delimiter. 0x83
    // does open a pair, so the 0x22 after it belongs to the character although it is the code of
    // the double quote.
    const Case cases[] = {
        {"\"C:\\lib\\a.mid\",3)", 0, "C:\\lib\\a.mid", ",3)"},  // quotes go, the colon stays
        {"a\"b\"c,1", 0, "abc", ",1"},
        {"ab\xB1,5)", 0, "ab\xB1", ",5)"},                // ends in a half-width katakana byte
        {"\"ab\xB1\",5)", 0, "ab\xB1", ",5)"},            // a katakana byte before the closing quote
        {"\"\xDF\xA1\",5)", 0, "\xDF\xA1", ",5)"},
        {"\"\x83\x41\x83\x22x\",1)", 0, "\x83\x41\x83\x22x", ",1)"},  // a quote as trail byte stays
        {"abc)", 1, nullptr, ""},  // a closing delimiter at the end is not kept
        {"abc", 1, nullptr, ""},
        {"", 1, nullptr, ""},
    };
    for (const Case& c : cases) {
        // A fresh text for each case, since the call takes the argument off its front.
        CExString args(c.args);
        // The preset value shows whether a call with result 1 leaves the name alone.
        qv::ByteString name = "before";
        EXPECT_EQ(CArticExpUtil::GetFileName(args, name), c.result) << c.args;
        EXPECT_EQ(name, c.name ? c.name : "before") << c.args;
        EXPECT_EQ(args, c.rest) << c.args;
    }
}

// The null event is checked in any case. The rest needs a row without description and ends as
// skipped when the registry has none.
TEST(CArticExpUtil, ClassesNotBuiltAreNotPrintedNorCloned)
{
    // The record counts below are absolute, so records left by earlier tests have to go first.
    CArticErr::Clear();
    qv::StringList params;
    EXPECT_EQ(CArticExpUtil::GetEvntParam(nullptr, params), 0);
    EXPECT_TRUE(params.IsEmpty());
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    // A registered class whose expression class is not built yet (the first in registry order).
    static std::string name;
    for (int i = 0; i < CArticExpUtil::GetEntryCount() && name.empty(); ++i)
        if (!CArticExpUtil::GetEntry(i)->desc) name = std::string(CArticExpUtil::GetEntry(i)->name);
    // The skip returns from the test, so the code below runs only with a name.
    if (name.empty()) GTEST_SKIP() << "every registered class is built";
    // Stands in for an event of that class by giving its name, which is what the registry goes by.
    // The name is a static variable because a member function of a local class cannot use the
    // automatic variables around it.
    struct Unbuilt : CArticExpEvnt {
        const char* GetRuntimeClassName() const override { return name.c_str(); }
    } unbuilt;
    EXPECT_EQ(CArticExpUtil::GetEvntParam(&unbuilt, params), 1);
    CArticExpEvnt* out = nullptr;
    EXPECT_EQ(CArticExpUtil::CopyEvnt(&unbuilt, &out, nullptr, 1, nullptr), 1);
    // A refused clone leaves the caller's pointer as it was.
    EXPECT_EQ(out, nullptr);
    // One record from the printer and one from the cloner. The record read next is the cloner's,
    // the later of the two.
    ASSERT_EQ(CArticErr::GetMsgCount(), 2);
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kExpUtilCopyUnknown);
    EXPECT_EQ(cls, "CArticExpUtil");
    EXPECT_EQ(func, "CopyEvnt");
    EXPECT_EQ(detail, qv::ByteString(qv::txt::kClassNameLabel) + name);
    EXPECT_EQ(CArticErr::IsError(), 1);
    CArticErr::Delete();
}

} // namespace

// Starts each case from a tree that CheckExp has just built, applies one change and asks again.
// The unchanged tree must map, which shows that a false answer comes from the change.
TEST(CArticExpUtil, ATreeMapsAsCopiedOnlyWhenItsTracksAndBlocksAreTheModelsOfTheirNumbers)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // tree and the model as arguments.
        void (*spoil)(CArticExp& exp, CArticWrk& wrk);
        bool maps;
    };
    // A missing link counts against the tree only where the model has something to link to: a
    // block with its work block removed fails, while track 7, which the model lacks, passes with
    // no link.
    const Case cases[] = {
        {"as the check builds it", [](CArticExp&, CArticWrk&) {}, true},
        {"block without its work block", [](CArticExp& e, CArticWrk&) { e.Get(1u)->Get(0u)->SetWrkBlk(nullptr); }, false},
        {"track on another work track",
         [](CArticExp& e, CArticWrk& w) { e.Get(1u)->SetWrkTrk(w.Get(2u)); }, false},
        {"two blocks of one number",
         [](CArticExp& e, CArticWrk& w) {
             auto* blk = new CArticExpBlk(e.Get(1u), 0);
             // Linked correctly on purpose, so that the repeated number 0 is the only thing that
             // can make the answer false.
             blk->SetWrkBlk(w.Get(1u)->Get(0u));
             e.Get(1u)->AddTail(blk);
         },
         false},
        {"track of a number the model lacks, without link",
         [](CArticExp& e, CArticWrk&) { e.AddTail(new CArticExpTrk(&e, 7, 0, 0)); }, true},
    };
    for (const Case& c : cases) {
        // Declared before the tree, so it is destroyed after it: the tree's tracks and blocks hold
        // pointers into this model.
        qvtest::WrkModelBuilder model;
        model.Note(model.AddTrk(1)->Get(0), 480, 60, 240);
        // Gives the case with the wrong link a second work track to point at.
        model.AddTrk(2);
        CArticExp exp;
        CArticRul rul(&model.Wrk(), nullptr);
        CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
        // Fatal, because the changes reach into track 1 and its block 0 without testing for null.
        ASSERT_EQ(loader.CheckExp(), 0);
        c.spoil(exp, model.Wrk());
        EXPECT_EQ(CArticExpUtil::MapsAsCopied(&exp, &model.Wrk()), c.maps) << c.name;
    }
    EXPECT_FALSE(CArticExpUtil::MapsAsCopied(nullptr, nullptr));
}
