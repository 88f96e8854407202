/*
 * Checks the built-in rule scripts as text and as plans, without running them. The generated text
 * has to match both the committed file and the compiled-in copy byte for byte, and the plan
 * derived for a name has to agree with the lines found in its script. Families, voice rows and
 * deleted notes rest on the drum and voice tables, which the fixture fills once before its first
 * test and the tests then only read. Some expectations are fixed totals over all the scripts, so a
 * change to the generator or to the script list can require new numbers here.
 */
#include "rules/RuleFileList.h"
#include "rules/RuleScriptWriter.h"

#include "song/VoiceTables.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace {

// A file that can't be opened gives an empty array. The caller has already asserted that the
// generated text is not empty, so a missing file fails the comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct RuleScripts : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
    }
};

} // namespace

TEST_F(RuleScripts, CommittedFilesAreRegeneratedByteForByteAndCompiledIn)
{
    // QV_RULES_DIR is a macro that has to expand to a string literal, so the directory is fixed
    // when the test is compiled.
    const QDir committed(QStringLiteral(QV_RULES_DIR));
    for (const char* name : RuleFileNames) {
        SCOPED_TRACE(name);
        const QByteArray generated = ruleScriptText(name);
        ASSERT_FALSE(generated.isEmpty());
        EXPECT_TRUE(generated.endsWith('\n'));
        EXPECT_EQ(readFile(committed.filePath(QString::fromLatin1(name))), generated);
        EXPECT_EQ(builtInRuleText(name), generated);
    }
    // The loop finds missing or differing files; this count also finds a leftover file that no
    // name in the list accounts for.
    EXPECT_EQ(committed.entryList(QDir::Files).size(), RuleFileCount);
    // A name without a script gives empty text, not some default script.
    EXPECT_TRUE(builtInRuleText("OtherNormal").isEmpty());
    EXPECT_TRUE(ruleScriptText("OtherDrum").isEmpty());
}

TEST_F(RuleScripts, EmptyIsItsOneCommentLine)
{
    const RuleFileList list;
    const RuleFile* empty = list.Find("Empty");
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(empty->GetLines().size(), 1);
    const QByteArray line = empty->GetLines().front();
    EXPECT_TRUE(line.startsWith("; PC"));
    EXPECT_TRUE(line.endsWith("\t2017/9/12"));
    // That is 4 bytes for "; PC", 32 for the middle and 10 for the tab and date, 46 in all. In
    // UTF-8 the middle would take 48 bytes, so a script stored in the wrong encoding fails here.
    EXPECT_EQ(line.size(), 4 + 16 * 2 + 10);  // sixteen two-byte characters

    // Handed over as one line whose length counts its terminating zero.
    struct Sink : RuleLineSink {
        std::vector<QByteArray> lines;
        void ClearRuleLines() override { lines.clear(); }
        // Building the array from an explicit length keeps the zero at the end, so the 46-byte
        // line arrives as 47 bytes.
        void AddRuleLine(const char* text, int length) override { lines.emplace_back(text, length); }
        int GetRuleLineCount() override { return int(lines.size()); }
    } sink;
    EXPECT_EQ(handOverRuleLines(*empty, sink), 1);
    EXPECT_EQ(sink.lines, std::vector<QByteArray>{line + '\0'});
}

TEST_F(RuleScripts, FamiliesFollowTheVoiceTypesOfTheNamingRows)
{
    // The rows are compared as vectors, so their order counts too. "Debug" has none, while a
    // script such as "02_3" is shared by rows 8 and 10.
    const struct {
        const char* name;
        RuleFamily family;
        std::vector<int> rows;
    } cases[] = {
        {"01", RuleFamily::Plucked, {0}},
        {"02_3", RuleFamily::Plucked, {8, 10}},
        {"8_4_13", RuleFamily::Plucked, {72}},
        {"18", RuleFamily::Bass, {26}},
        {"8_0_21", RuleFamily::Bass, {86}},
        {"49_1_1", RuleFamily::Sustained, {39, 42}},
        {"57", RuleFamily::Sustained, {45}},
        {"65", RuleFamily::Sustained, {51}},
        {"L96_12", RuleFamily::Sustained, {71}},
        {"127_08_18_1", RuleFamily::Kit, {122, 128, 134, 140}},
        {"127_08_76_2", RuleFamily::Kit, {145}},
        {"Debug", RuleFamily::Debug, {}},
        {"Empty", RuleFamily::Empty, {125, 131, 137, 143, 146, 152, 153}},
    };
    for (const auto& c : cases) {
        const RuleScriptPlan plan = ruleScriptPlan(c.name);
        EXPECT_EQ(plan.family, c.family) << c.name;
        EXPECT_EQ(plan.voiceRows, c.rows) << c.name;
    }
    // Variants: hot voices accent the bar line harder than smooth ones.
    auto accent = [](const char* name) {
        for (const RuleSetPlan& set : ruleScriptPlan(name).sets)
            if (set.name == "Accent0MidF") return set.constants.back();
        // A missing accent set gives -1. The check that "01_1" is above 0 rules that out for it,
        // and "01" has to be higher still.
        return -1;
    };
    EXPECT_GT(accent("01"), accent("01_1"));   // NylonGuitar (Hot), (Smooth)
    EXPECT_GT(accent("01_1"), 0);
}

// Every line is short, free of CR, LF and zero; comments are ASCII; only the kinds and the
// unit shape of the registry's scripts occur.
TEST_F(RuleScripts, EveryScriptHasTheShapeAndUnitCounts)
{
    const RuleFileList list;
    int subs = 0, sets = 0, inits = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        const RuleFile* file = list.Get(i);
        SCOPED_TRACE(file->GetName().toStdString());
        const RuleScriptPlan plan = ruleScriptPlan(file->GetName().constData());
        EXPECT_EQ(plan.name, file->GetName());
        const bool empty = file->GetName() == "Empty";
        int fileInits = 0, fileSubs = 0, fileSets = 0, blanks = 0;
        std::set<int> subNos, called;
        // The stages only move forward: one "#init:", then any subroutines, then the sets. A set
        // may follow "#init:" directly, since a script can have no subroutines.
        enum { Head, Init, Subs, Sets } stage = Head;
        for (const QByteArray& line : file->GetLines()) {
            EXPECT_LE(line.size(), 189);
            EXPECT_FALSE(line.contains('\r') || line.contains('\n') || line.contains('\0'));
            if (!empty) {
                // char may be signed, and a byte such as 0x83 would then be negative and pass the
                // comparison without the cast.
                for (char c : line) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << line.toStdString();
            }
            EXPECT_TRUE(line.isEmpty() || line.startsWith(';') || line.startsWith('#')) << line.toStdString();
            if (line.isEmpty()) {
                ++blanks;
                continue;
            }
            // The run of empty lines just above is saved before the reset. A comment line resets
            // it as well, so the two empty lines must stand directly above a "#sub:" or "#set:"
            // header.
            const int before = blanks;
            blanks = 0;
            if (line.startsWith(';')) continue;
            if (line == "#init:") {
                EXPECT_EQ(stage, Head);
                stage = Init;
                ++fileInits;
            } else if (line.startsWith("#sub:")) {
                EXPECT_TRUE(stage == Init || stage == Subs);
                EXPECT_EQ(before, 2);
                stage = Subs;
                ++fileSubs;
                // The number follows the five characters of "#sub:", so "#sub:12" gives 12.
                subNos.insert(line.mid(5).toInt());
            } else if (line.startsWith("#set:")) {
                EXPECT_NE(stage, Head);
                EXPECT_EQ(before, 2);
                stage = Sets;
                ++fileSets;
            } else if (line.startsWith("#sub") && line.contains('(')) {
                // This is a call: for "#sub12(" the bracket is at index 6, and the two characters
                // from index 4 give 12. Headers also begin with "#sub", so their branch has to be
                // tested first.
                EXPECT_EQ(stage, Sets);
                called.insert(line.mid(4, line.indexOf('(') - 4).toInt());
            }
        }
        EXPECT_EQ(fileInits, empty ? 0 : 1);
        EXPECT_EQ(fileSubs, plan.subCount);
        EXPECT_EQ(fileSets, plan.setCount);
        EXPECT_EQ(int(plan.sets.size()), plan.setCount);
        // Equality works both ways, so a call to a number that no "#sub:" defines fails too.
        EXPECT_EQ(called, subNos);  // every subroutine is called
        inits += fileInits;
        subs += fileSubs;
        sets += fileSets;
        EXPECT_EQ(plan.family == RuleFamily::Empty, empty);
    }
    // The checks above compare text with plan, and both could drift together; these fixed totals
    // would still show it.
    EXPECT_EQ(inits, 98);
    EXPECT_EQ(subs, 561);
    EXPECT_EQ(sets, 6822);
}

// Sets differ in more than their number and name.
TEST_F(RuleScripts, NoTwoSetsOfAScriptDifferOnlyInNumberAndName)
{
    const RuleFileList list;
    for (int i = 0; i < list.GetCount(); ++i) {
        const RuleFile* file = list.Get(i);
        // The map is made anew for each file, so two different scripts may hold the same set.
        std::map<QByteArray, int> bodies;
        QByteArray body;
        bool inSet = false;
        auto flush = [&] {
            // Lines before the first "#set:" are gathered too, but dropped here without being
            // counted. A body's count starts at 0, so its second appearance gives 2 and fails.
            if (inSet) {
                EXPECT_EQ(++bodies[body], 1) << file->GetName().toStdString() << "\n" << body.toStdString();
            }
            body.clear();
        };
        for (const QByteArray& line : file->GetLines()) {
            if (line.startsWith("#set:")) {
                flush();
                inSet = true;
            } else if (!line.startsWith("#name:")) {
                // The line end keeps boundaries apart: "ab" then "c" must not equal "a" then "bc".
                body += line + "\n";
            }
        }
        // No later header closes the last set, so it is counted here.
        flush();
    }
}

TEST_F(RuleScripts, KitScriptsDeleteExactlyTheirVoicesDeletedNotes)
{
    for (const char* name : RuleFileNames) {
        const RuleScriptPlan plan = ruleScriptPlan(name);
        if (plan.family != RuleFamily::Kit) continue;
        SCOPED_TRACE(name);
        std::set<int> deleted;
        for (const RuleSetPlan& set : plan.sets)
            if (set.name.startsWith("DeleteKey")) deleted.insert(set.trigger.key);
        // Each voice row is checked by itself, so voices sharing a script must all delete the same
        // keys; "127_08_18_1", for one, serves four rows.
        for (int row : plan.voiceRows) {
            std::set<int> expected;
            for (int key = 0; key < 128; ++key)
                if (voiceTableEntry(row)->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) expected.insert(key);
            // Comparing whole sets finds a key the script fails to delete as well as one it
            // deletes needlessly.
            EXPECT_EQ(deleted, expected) << "row " << row;
        }
    }
}
