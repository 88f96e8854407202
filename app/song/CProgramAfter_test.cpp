/*
 * Builds voice records from table rows and compares them with fixed expected values, then checks
 * the search for a row by name. Both tests start from a name list made of the table's own display
 * names; the second changes entries of its copy to show that a record's name comes from the list,
 * while its program comes from the table. A record keeps a pointer to the list, so each list is
 * declared before the records that use it.
 */
#include "song/CProgramAfter.h"

#include "song/VoiceTables.h"

#include <gtest/gtest.h>

namespace {

// Adds the names in row order, so a list index is also a voice row; the writes to names[26] and
// names[30] below rely on that.
QList<QByteArray> displayNames()
{
    QList<QByteArray> names;
    for (int v = 0; v < VoiceRowCount; ++v)
        names.append(voiceTableEntry(v)->displayName);
    return names;
}

TEST(CProgramAfter, CarriesTheVoicesProgramNamesAndIcons)
{
    const QList<QByteArray> names = displayNames();
    struct Case {
        int voice;
        int msb, lsb, program;
        const char* name;
        const char* type;
        const char* kind;
        int offIcon, onIcon, voiceIndex;
    };
    // Rows 154 and 155 have a name and icons but give -1, as the search covers rows 0 to 153. Rows
    // 156, 200 and -1 lie outside the table and give the empty record.
    const Case cases[] = {
        {0, 8, 0, 0, "NylonGuitar(Hot)", "NylonGuitar", "NylonGuitar", 0, 1, 0},
        {27, 8, 0, 17, "ElectricBass(Slap)", "ElectricBass", "ElectricBass", 34, 35, 27},
        {73, 8, 0, 13, "UkleleThumbDown ", "Ukulele", "OtherGuitar", 0, 1, 73},
        {123, 127, 8, 17, "RockDrumKit(Close)", "RockDrum", "StdDrum", 66, 67, 123},
        {148, 127, 8, 76, "JazzBrushExpd.(Open)", "JazzBrushExpd", "JazzBrushExp", 66, 67, 148},
        {153, 127, 8, 78, "JazzStickKit(ChangePC)", "JazzStick", "JazzStickKit", 66, 67, 153},
        {154, 0, 0, 0, "Other Normal Voices", "", "", 66, 67, -1},
        {155, 0, 0, 0, "Other Drum Kits", "", "", 0, 1, -1},
        {156, 0, 0, 0, "", "", "", 0, 0, -1},
        {200, 0, 0, 0, "", "", "", 0, 0, -1},
        {-1, 0, 0, 0, "", "", "", 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        const CProgramAfter after(c.voice, &names);
        EXPECT_EQ((std::vector<int>{after.afterBankMsb(), after.afterBankLsb(), after.afterProgram()}),
                  (std::vector<int>{c.msb, c.lsb, c.program}));
        EXPECT_EQ(after.name(), c.name);
        EXPECT_EQ(after.typeName(), c.type);
        EXPECT_EQ(after.kindName(), c.kind);
        EXPECT_EQ(after.offIcon(), c.offIcon);
        EXPECT_EQ(after.onIcon(), c.onIcon);
        EXPECT_EQ(after.GetVoiceIndex(), c.voiceIndex);
    }
}

TEST(CProgramAfter, FindsItsVoiceByTheNamesOfTheList)
{
    // Renamed voices are found under their new names; the lowest row with the name wins.
    QList<QByteArray> names = displayNames();
    names[26] = "FingerBass(Normal)";
    names[30] = "FingerBass(Normal)";
    const CProgramAfter renamed(26, &names);
    EXPECT_EQ(renamed.name(), "FingerBass(Normal)");
    EXPECT_EQ(renamed.GetVoiceIndex(), 26);
    const CProgramAfter later(30, &names);
    EXPECT_EQ(later.GetVoiceIndex(), 26);

    // A name list that does not hold the row gives no name.
    const QList<QByteArray> shortList = names.mid(0, 10);
    // The list ends at row 9, so row 40 gets no name, yet program 48 is still read from the voice
    // table.
    const CProgramAfter beyond(40, &shortList);
    EXPECT_EQ(beyond.name(), QByteArray());
    EXPECT_EQ(beyond.afterProgram(), 48);
    const CProgramAfter noList(40, nullptr);
    EXPECT_EQ(noList.GetVoiceIndex(), -1);

    CProgramAfter reset(45, &names);
    reset.Reset();
    EXPECT_EQ(reset.name(), QByteArray());
    EXPECT_EQ(reset.typeName(), QByteArray());
    EXPECT_EQ(reset.onIcon(), 0);
    EXPECT_EQ(reset.afterBankMsb(), 0);
}

} // namespace

