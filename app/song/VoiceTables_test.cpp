/*
 * Compares the constant voice and category tables with expected rows written out here. The fixture
 * fills the tables before a test body runs, and the tests read them through voiceTableEntry and
 * vexaVoiceRow. Two lists state the links backwards, from a category or rule script to the voices
 * that point to it, and a scan over the 156 voices must reproduce them exactly. Expectations are
 * row numbers, so inserting or reordering table rows breaks them.
 */
#include "song/VoiceTables.h"

#include "song/NameTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class VoiceTables : public ::testing::Test {
protected:
    // The initialisers have no failure path; running them again gives the same tables.
    void SetUp() override
    {
        // The order counts: the second call copies the note templates that the first one fills.
        // False is the normal result, so a true return fails the test.
        EXPECT_FALSE(initDrumInformation());
        EXPECT_FALSE(initVoiceTable());
        EXPECT_FALSE(initVexaVoiceTable());
    }

    // Scans from row 0 up, so the result is ascending and an expected list must be too. match is a
    // plain function pointer: a lambda passed here cannot capture, which is why the category or
    // group to look for travels separately in value.
    static std::vector<int> voicesWhere(bool (*match)(const VoiceTableEntry&, int), int value)
    {
        std::vector<int> rows;
        for (int v = 0; v < VoiceRowCount; ++v)
            if (match(*voiceTableEntry(v), value))
                rows.push_back(v);
        return rows;
    }
};

// The voice rows that point to each category row, row by row.
const std::vector<int> VoicesOfCategory[] = {
    {0, 1},
    {5},
    {},
    {12},
    {13},
    {14},
    {15},
    {22},
    {23},
    {25},
    {26},
    {27},
    {30},
    {32},
    {33, 34, 35},
    {36, 37, 38},
    {45, 46},
    {51},
    {52, 53},
    {16},
    {24},
    {28},
    {29},
    {31},
    {17},
    {18},
    {19},
    {20},
    {21},
    {39, 40, 41},
    {42, 43, 44},
    {54, 55, 56, 57, 58, 59},
    {},
    {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71},
    {2},
    {3},
    {4},
    {6},
    {7},
    {8},
    {9},
    {10},
    {11},
    {47, 48},
    {49, 50},
    {72},
    {73},
    {74},
    {75},
    {76},
    {77},
    {78},
    {79},
    {80},
    {81},
    {82, 83},
    {84, 85},
    {86},
    {87},
    {88},
    {89},
    {90},
    {91, 92, 93},
    {94, 95, 96},
    {97, 98, 99},
    {100, 101, 102},
    {103, 104, 105},
    {106, 107, 108},
    {109, 110, 111},
    {112, 113, 114},
    {115, 116, 117},
    {118},
    {119},
    {120, 121, 122, 123, 124, 125},
    {126, 127, 128, 129, 130, 131},
    {132, 133, 134, 135, 136, 137},
    {138, 139, 140, 141, 142, 143},
    {144},
    {145},
    {146},
    {147, 148, 149, 150, 151, 152},
    {153},
    {154, 155},
};

// voiceRows must be ascending, since it is compared with a scan in row order. An empty list, as
// for Debug, asserts that no voice names the script.
struct ScriptUse {
    const char* name;
    std::vector<int> voiceRows;
};

// The built-in rule scripts in registry order with the voice rows that name them.
const ScriptUse ScriptUses[] = {
    {"01", {0}},
    {"01_1", {1}},
    {"01_2", {2}},
    {"01_3", {3}},
    {"01_4", {4}},
    {"02", {5}},
    {"02_1", {6}},
    {"02_2", {7}},
    {"02_3", {8, 10}},
    {"02_4", {9, 11}},
    {"03", {12}},
    {"04", {13}},
    {"04_1", {14}},
    {"04_2", {15}},
    {"04_3", {16}},
    {"04_4", {17, 18}},
    {"04_6", {19, 20, 21}},
    {"05", {22, 23}},
    {"07", {24}},
    {"127_08_18_1", {122, 128, 134, 140}},
    {"127_08_18_2", {123, 129, 135, 141}},
    {"127_08_18_3", {124, 130, 136, 142}},
    {"127_08_18_4", {121, 127, 133, 139}},
    {"127_08_18_5", {120, 126, 132, 138}},
    {"127_08_76_1", {144}},
    {"127_08_76_2", {145}},
    {"127_08_77_1", {149}},
    {"127_08_77_2", {150}},
    {"127_08_77_3", {151}},
    {"127_08_77_4", {148}},
    {"127_08_77_5", {147}},
    {"17", {25}},
    {"18", {26}},
    {"18_1", {27}},
    {"18_2", {28}},
    {"18_3", {29}},
    {"19", {30}},
    {"19_1", {31}},
    {"20", {32}},
    {"49_0_2", {34}},
    {"49_1", {33}},
    {"49_1_1", {39, 42}},
    {"49_1_2", {40, 43}},
    {"49_1_3", {41, 44}},
    {"49_2", {35}},
    {"50_0_2", {37}},
    {"50_1", {36}},
    {"50_2", {38}},
    {"55_1", {54}},
    {"55_2", {55}},
    {"55_3", {56}},
    {"55_4", {57}},
    {"55_5", {58}},
    {"55_6", {59}},
    {"57", {45}},
    {"57_1", {46}},
    {"57_2", {48}},
    {"57_2_1", {47}},
    {"57_3", {50}},
    {"57_3_1", {49}},
    {"65", {51}},
    {"83_1", {52}},
    {"83_2", {53}},
    {"8_0_14", {73}},
    {"8_0_21", {86}},
    {"8_10_2", {74}},
    {"8_10_4", {118, 119}},
    {"8_11_2", {75, 76}},
    {"8_13_2", {87, 88, 89, 90}},
    {"8_2_19", {84}},
    {"8_2_19_1", {85}},
    {"8_2_50_1", {91, 94, 97, 100, 112, 115}},
    {"8_2_50_2", {92, 95, 98, 101, 113, 116}},
    {"8_2_50_3", {93, 96, 99, 102, 114, 117}},
    {"8_3_18", {82}},
    {"8_3_18_1", {83}},
    {"8_3_19", {79}},
    {"8_4_13", {72}},
    {"8_4_18", {77}},
    {"8_4_19", {80}},
    {"8_4_50_1", {103, 106, 109}},
    {"8_4_50_2", {104, 107, 110}},
    {"8_4_50_3", {105, 108, 111}},
    {"8_5_18", {78}},
    {"8_5_19", {81}},
    {"Debug", {}},
    {"Empty", {125, 131, 137, 143, 146, 152, 153}},
    {"L96_01", {60}},
    {"L96_02", {61}},
    {"L96_03", {62}},
    {"L96_04", {63}},
    {"L96_05", {64}},
    {"L96_06", {65}},
    {"L96_07", {66}},
    {"L96_08", {67}},
    {"L96_09", {68}},
    {"L96_10", {69}},
    {"L96_11", {70}},
    {"L96_12", {71}},
};

// The lists together hold 0 to 155 once each, so a voice moved to another category fails twice:
// for the row it left and the row it joined. Categories 2 and 32 must have no voices.
TEST_F(VoiceTables, EveryCategoryRowHasExactlyTheVoicesThatPointToIt)
{
    // Stops the test on a mismatch, because the loop would index past the end of a shorter list.
    ASSERT_EQ(std::size(VoicesOfCategory), static_cast<std::size_t>(VexaVoiceRowCount));
    for (int c = 0; c < VexaVoiceRowCount; ++c)
        EXPECT_EQ(voicesWhere([](const VoiceTableEntry& e, int row) { return e.category == row; }, c),
                  VoicesOfCategory[c]) << "category row " << c;
}

TEST_F(VoiceTables, EveryVoiceNamesTheRuleScriptsOfTheRegistry)
{
    ASSERT_EQ(std::size(ScriptUses), 99u);
    std::set<std::string> names;
    std::set<int> covered;
    for (const ScriptUse& use : ScriptUses) {
        names.insert(use.name);
        std::vector<int> rows;
        for (int v = 0; v < VoiceRowCount; ++v)
            if (voiceTableEntry(v)->ruleScript == use.name)
                rows.push_back(v);
        EXPECT_EQ(rows, use.voiceRows) << use.name;
        covered.insert(use.voiceRows.begin(), use.voiceRows.end());
    }
    // The collected rows are distinct and not negative, so 154 of them with 153 as the largest
    // must be exactly 0 to 153. Rows 154 and 155 are left over and use two names that the list
    // must not contain.
    EXPECT_EQ(covered.size(), 154u);
    EXPECT_EQ(*covered.rbegin(), 153);
    EXPECT_EQ(voiceTableEntry(OtherNormalVoicesRow)->ruleScript, "OtherNormal");
    EXPECT_EQ(voiceTableEntry(OtherDrumKitsRow)->ruleScript, "OtherDrum");
    EXPECT_EQ(names.count("OtherNormal") + names.count("OtherDrum"), 0u);
}

TEST_F(VoiceTables, SelectionGroupsHoldTheirMembers)
{
    // Inclusive first and last voice rows, in ascending order to match the scan. Group 2 has two
    // ranges, 33 to 44 and 91 to 117, which expand to 12 + 27 = 39 rows; group 1 must match no
    // voice.
    const std::vector<std::pair<int, int>> members[10] = {
        {{0, 1}},
        {},
        {{33, 44}, {91, 117}},
        {{45, 50}},
        {{52, 53}},
        {{54, 71}},
        {{82, 83}},
        {{84, 85}},
        {{120, 143}},
        {{147, 152}},
    };
    for (int g = 0; g < 10; ++g) {
        std::vector<int> want;
        for (auto [first, last] : members[g])
            for (int v = first; v <= last; ++v)
                want.push_back(v);
        EXPECT_EQ(voicesWhere([](const VoiceTableEntry& e, int group) { return e.selectionGroup == group; }, g),
                  want) << "group " << SelectionGroupKeys[static_cast<std::size_t>(g)];
    }
}

TEST_F(VoiceTables, RowsThatReadersRelyOn)
{
    struct Row { int row; int msb, lsb, program, generation; };
    // Rows 77, 78 and 79 carry the same bank, program and generation, as do 10 and 11, so these
    // values do not identify a category by themselves. Rows 2 and 32, which no voice points to,
    // have 255, the value of NoGeneration.
    const Row rows[] = {
        {0, 8, 0, 0, 1},   {10, 8, 0, 17, 0},  {11, 8, 0, 17, 0},  {2, 8, 0, 2, 255},
        {32, 8, 0, 51, 255}, {45, 8, 4, 12, 5}, {73, 127, 8, 17, 6}, {77, 127, 8, 75, 6},
        {78, 127, 8, 75, 6}, {79, 127, 8, 75, 6}, {81, 127, 8, 78, 6}, {82, 0, 0, 0, 255},
    };
    for (const Row& r : rows) {
        const VexaVoiceRow* v = vexaVoiceRow(r.row);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ((std::vector<int>{v->bankMsb, v->bankLsb, v->program, v->generation}),
                  (std::vector<int>{r.msb, r.lsb, r.program, r.generation})) << "category row " << r.row;
    }
    // Comparing two conditions checks both directions: categories 73 to 81 must have the drum kit
    // bank, and no other row may have it.
    for (int c = 0; c < VexaVoiceRowCount; ++c)
        EXPECT_EQ(vexaVoiceRow(c)->bankMsb == DrumKitBankMsb, c >= 73 && c <= 81) << c;

    const VoiceTableEntry& ukulele = *voiceTableEntry(73);
    // The trailing space belongs to the name: 15 letters plus the space give the 16 bytes checked
    // next.
    EXPECT_EQ(ukulele.displayName, QByteArray("UkleleThumbDown "));
    EXPECT_EQ(ukulele.displayName.size(), 16);
    const VoiceTableEntry& other = *voiceTableEntry(OtherNormalVoicesRow);
    EXPECT_EQ(other.displayName, "Other Normal Voices");
    EXPECT_EQ(other.category, 82);
    EXPECT_EQ((std::vector<int>{other.voiceType, other.voiceKind, other.selectionGroup}),
              (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(voiceTableEntry(OtherDrumKitsRow)->displayName, "Other Drum Kits");
    EXPECT_EQ(voiceTableEntry(5)->ruleScript, "02");
    EXPECT_EQ(voiceTableEntry(153)->displayName, "JazzStickKit(ChangePC)");
    EXPECT_EQ(voiceTableEntry(153)->offIcon, 66);
    EXPECT_EQ(voiceTableEntry(155)->onIcon, 1);
}

TEST_F(VoiceTables, TypesAndKindsStayInsideTheirNameTables)
{
    for (int v = 0; v < VoiceRowCount; ++v) {
        const VoiceTableEntry& e = *voiceTableEntry(v);
        // The special rows must lie outside both name tables. Row 155 counts as not drum below,
        // although its name is Other Drum Kits: its type and kind must stay under the first drum
        // values.
        const bool special = v >= OtherNormalVoicesRow;
        EXPECT_EQ(e.voiceType >= 0 && e.voiceType < int(VoiceTypeNames.size()), !special) << v;
        EXPECT_EQ(e.voiceKind >= 0 && e.voiceKind < int(VoiceKindNames.size()), !special) << v;
        const bool drum = v >= 120 && v <= 153;
        EXPECT_EQ(e.voiceType >= FirstDrumVoiceType, drum) << v;
        EXPECT_EQ(e.voiceKind >= FirstDrumVoiceKind, drum) << v;
        EXPECT_EQ(e.voiceType == 18, v >= 60 && v <= 71) << v;
    }
}

TEST_F(VoiceTables, DrumNoteSetsAreTheTemplatesOfTheirRows)
{
    using S = VoiceNoteTable;
    auto notesOf = [](int row, S::NoteSet set) {
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (voiceTableEntry(row)->noteTable.contains(set, n))
                notes.push_back(n);
        return notes;
    };
    // Takes the list by value and returns the extended copy, so the caller's list changes only if
    // the result is assigned back. Nested calls join ranges: 13 to 24 and 60 to 68 give 12 + 9 =
    // 21 notes.
    auto range = [](std::vector<int> notes, int first, int last) {
        for (int n = first; n <= last; ++n)
            notes.push_back(n);
        return notes;
    };

    // Notes 0 to 22 are 23 entries; the five added below make the 28 that count must report.
    const std::vector<int> closeKit = range({}, 0, 22);
    std::vector<int> rock = closeKit;
    rock.insert(rock.end(), {25, 26, 27, 28, 30});
    EXPECT_EQ(voiceTableEntry(123)->displayName, "RockDrumKit(Close)");
    EXPECT_EQ(notesOf(123, S::DeletedNotes), rock);
    EXPECT_EQ(voiceTableEntry(123)->noteTable.count(S::DeletedNotes), 28);

    // 0 to 24 gives 25 notes, 30 and 58 add two, and 60 to 127 adds 68: 95 in all. The pieces go
    // in ascending because notesOf returns them so.
    std::vector<int> brush = range({}, 0, 24);
    brush.insert(brush.end(), {30, 58});
    brush = range(brush, 60, 127);
    EXPECT_EQ(voiceTableEntry(148)->displayName, "JazzBrushExpd.(Open)");
    EXPECT_EQ(notesOf(148, S::DeletedNotes), brush);
    EXPECT_EQ(voiceTableEntry(148)->noteTable.count(S::DeletedNotes), 95);
    // In both rows checked here the second notes are deleted notes as well: 13 to 24 and 60 to 68
    // lie inside the deleted ranges of row 148, and 29 is in the list of row 144.
    EXPECT_EQ(notesOf(148, S::SecondNotes), range(range({}, 13, 24), 60, 68));
    EXPECT_EQ(notesOf(144, S::DeletedNotes), (std::vector<int>{23, 24, 29, 30}));
    EXPECT_EQ(notesOf(144, S::SecondNotes), (std::vector<int>{29}));

    const VoiceNoteTable& exp = voiceTableEntry(151)->noteTable;
    // Samples the words around a change: notes 13 and 22 have the same value in word 1, while note
    // 23 has 0 there and its value in word 0.
    EXPECT_EQ(exp.noteWord(13, 1), 0x5400u);
    EXPECT_EQ(exp.noteWord(22, 1), 0x5400u);
    EXPECT_EQ(exp.noteWord(23, 1), 0u);
    EXPECT_EQ(exp.noteWord(23, 0), 0x4000000u);
    EXPECT_EQ(exp.noteWord(24, 0), 0x10000000u);
    EXPECT_EQ(exp.noteWord(60, 0), 0x80000000u);
    EXPECT_EQ(exp.noteWord(68, 1), 0x144u);
    EXPECT_EQ(exp.noteWord(69, 0), 0u);
    EXPECT_EQ(voiceTableEntry(144)->noteTable.noteWord(29, 0), 0x10000000u);
    EXPECT_EQ(voiceTableEntry(120)->noteTable.noteWord(22, 1), 0x5400u);

    // Which template each row carries, by its sets' sizes.
    for (int v = 0; v < VoiceRowCount; ++v) {
        const VoiceTableEntry& e = *voiceTableEntry(v);
        int want = 0;
        if (v >= 120 && v <= 143 && !e.displayName.endsWith("(ChangePC)"))
            want = 28;
        else if (v >= 147 && v <= 151)
            want = 95;
        else if (v == 144)
            want = 4;
        EXPECT_EQ(e.noteTable.count(S::DeletedNotes), want) << v;
        // The count covers one set, so these rows are also compared whole with a default-built
        // table. Rows 154 and 155 are held to the count alone.
        if (e.displayName.endsWith("(ChangePC)") || v == 145 || v < 120) {
            EXPECT_EQ(e.noteTable, VoiceNoteTable()) << v;
        }
    }
}

TEST_F(VoiceTables, RowsOutsideTheTablesHaveNoEntry)
{
    // 156 is the first row past the end, as 83 is for the categories below; -1 exercises the lower
    // bound. The last valid rows are checked too, so a bound set too low also fails.
    for (int row : {-1, 156, 200})
        EXPECT_EQ(voiceTableEntry(row), nullptr) << row;
    for (int row : {-1, 83, 255})
        EXPECT_EQ(vexaVoiceRow(row), nullptr) << row;
    EXPECT_NE(voiceTableEntry(155), nullptr);
    EXPECT_NE(vexaVoiceRow(82), nullptr);
}

} // namespace
