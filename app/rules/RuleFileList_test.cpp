/*
 * Checks the list of rule scripts: its names, order and lookup, the lines a script yields, and
 * their hand-over to a sink. The lists draw on namedText, which makes a text out of the name asked
 * for, so a script paired with the wrong text shows in its first line. The last test sets the list
 * against the voice table, which must be initialised before its rows are read.
 */
#include "rules/RuleFileList.h"

#include "song/VoiceTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records the hand-over as the engine would see it.
struct RecordingSink : RuleLineSink {
    std::vector<std::string> lines;  // with their terminating zero
    int clears = 0;
    void ClearRuleLines() override
    {
        ++clears;
        lines.clear();
    }
    // The length counts the zero too. Built from the pointer alone, the string would end before
    // the zero and a missing one would go unseen.
    void AddRuleLine(const char* line, int length) override { lines.emplace_back(line, std::size_t(length)); }
    int GetRuleLineCount() override { return int(lines.size()); }
};

// Every script's text names it, so a found script shows whose text it got.
QByteArray namedText(const char* name)
{
    return QByteArray("; ") + name + "\n#init:\n\n\n#set:1\n";
}

} // namespace

TEST(RuleFileList, HoldsTheScriptsInTableOrderWithTheirLines)
{
    const RuleFileList list(&namedText);
    ASSERT_EQ(list.GetCount(), 99);
    EXPECT_EQ(list.Get(0)->GetName(), "01");
    EXPECT_EQ(list.Get(19)->GetName(), "127_08_18_1");
    EXPECT_EQ(list.Get(85)->GetName(), "Debug");
    EXPECT_EQ(list.Get(86)->GetName(), "Empty");
    EXPECT_EQ(list.Get(98)->GetName(), "L96_12");
    EXPECT_EQ(list.Get(99), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    // The set drops duplicates, so 99 entries from 99 scripts mean that no name occurs twice.
    std::set<QByteArray> names;
    for (int i = 0; i < list.GetCount(); ++i) names.insert(list.Get(i)->GetName());
    EXPECT_EQ(names.size(), 99u);
    EXPECT_EQ(list.Get(5)->GetLines(), (QList<QByteArray>{"; 02", "#init:", "", "", "#set:1"}));
}

TEST(RuleFileList, ReadsAScriptsTextOnlyWhenItsLinesAreAskedFor)
{
    std::vector<std::string> read;
    const RuleFileList list([&read](const char* name) {
        read.emplace_back(name);
        return namedText(name);
    });
    EXPECT_TRUE(read.empty());
    const RuleFile* file = list.Find("02");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(file->GetLines().front(), "; 02");
    EXPECT_EQ(file->GetLines().size(), 5);
    // The lines were asked for twice but the name is recorded once: the first request reads the
    // text and its lines are kept.
    EXPECT_EQ(read, std::vector<std::string>{"02"});
}

TEST(RuleFile, LinesAreCutAtLineFeedsOnly)
{
    struct Case {
        QByteArray text;
        QList<QByteArray> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"\n", {""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\nb", {"a\r", "b"}},  // a last line without LF is kept; CR is text
    };
    for (const Case& c : cases) {
        const RuleFile file("x", c.text);
        EXPECT_EQ(file.GetLines(), c.lines) << c.text.toStdString();
        // The hand-over reads each line with the zero after it, the last one's too.
        for (const QByteArray& line : file.GetLines()) EXPECT_EQ(line.constData()[line.size()], '\0') << c.text.toStdString();
    }
}

TEST(RuleFileList, FindsOnlyWholeExactNames)
{
    const RuleFileList list(&namedText);
    // 01 and 01_1 are both scripts, so a lookup by prefix could return the wrong one.
    for (const char* name : {"01", "01_1", "Empty", "Debug", "127_08_76_2", "L96_12"}) {
        const RuleFile* file = list.Find(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->GetName(), name);
        EXPECT_EQ(file->GetLines().front(), QByteArray("; ") + name);
    }
    for (const char* name : {"OtherNormal", "OtherDrum", "", "01 ", " 01", "0", "empty", "DEBUG", "01_"})
        EXPECT_EQ(list.Find(name), nullptr) << '"' << name << '"';
    // Three bytes, the last a zero: a comparison that stops at the zero would take this for 01.
    EXPECT_EQ(list.Find(QByteArray("01\0", 3)), nullptr);
}

TEST(RuleFileList, HandsEveryLineOverWithItsTerminatingZero)
{
    const RuleFileList list(&namedText);
    RecordingSink sink;
    // With this line there beforehand, the 6 returned below is the sink's count after the five
    // lines of 01_1, not the number handed over.
    sink.lines = {"kept"};
    // The caller clears; the hand-over only appends.
    EXPECT_EQ(handOverRuleLines(*list.Find("01_1"), sink), 6);
    EXPECT_EQ(sink.clears, 0);
    using namespace std::string_literals;
    // The s suffix keeps the written zero; without it the blank lines would be expected as empty
    // strings.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"kept", "; 01_1\0"s, "#init:\0"s, "\0"s, "\0"s, "#set:1\0"s}));
}

TEST(RuleFileList, EveryVoiceRowButTheOtherVoicesNamesARegistryScript)
{
    initDrumInformation();
    initVoiceTable();
    const RuleFileList list(&namedText);
    std::set<QByteArray> named;
    for (int row = 0; row < VoiceRowCount; ++row) {
        const QByteArray& script = voiceTableEntry(row)->ruleScript;
        const RuleFile* file = list.Find(script);
        EXPECT_EQ(file != nullptr, row <= 153) << row << ' ' << script.toStdString();
        named.insert(script);
    }
    EXPECT_EQ(named.count("Debug"), 0u);
    // Rows share scripts and the set folds them: 99 in the list less one is 98, and the two names
    // without a script make 100.
    EXPECT_EQ(named.size(), 98u + 2u);  // every script but "Debug", and the two other-voice names
}
