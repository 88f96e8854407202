/*
 * Guards the name tables against shifted or missing entries, and noteName against wrong wrapping
 * or range checks.
 */
#include "song/NameTables.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(NameTables, CountsAndTheEntriesReadersDependOn)
{
    // Sizes are pinned because a dropped text would move each later entry to another number.
    EXPECT_EQ(ModelNames.size(), 7u);
    EXPECT_EQ(VoiceTypeNames.size(), 23u);
    EXPECT_EQ(VoiceKindNames.size(), 20u);
    EXPECT_EQ(SelectionGroupKeys.size(), 10u);
    EXPECT_EQ(ModelFamilies.size(), 4u);
    EXPECT_EQ(NoteNames.size(), 12u);

    struct Case { const char* got; std::string_view want; };
    // The type and kind tables number the same things differently: strings are type 13 but kind
    // 10, and the drum kits start at 19 and 16.
    const Case cases[] = {
        {VoiceTypeNames[StringsVoiceType], "Strings"},
        {VoiceKindNames[10], "Strings"},
        {VoiceTypeNames[21], "JazzBrushExpd"},
        {VoiceKindNames[18], "JazzBrushExp"},
        {VoiceTypeNames[FirstDrumVoiceType], "RockDrum"},
        {VoiceKindNames[FirstDrumVoiceKind], "StdDrum"},
        {VoiceTypeNames[22], "JazzStick"},
        {VoiceKindNames[19], "JazzStickKit"},
        {SelectionGroupKeys[2], "Str"},
        {SelectionGroupKeys[9], "JazzBrushExp"},
        {ModelFamilies[3], "Lumare"},
        {ModelNames[0], "Zentro(1)"},
        {ModelNames[6], "Lumare(Sendo)"},
    };
    // The string_view compares the texts; two plain pointers would be compared by address.
    for (const Case& c : cases)
        EXPECT_EQ(std::string_view(c.got), c.want);
}

TEST(NameTables, NoteNamesFollowThePitchClass)
{
    EXPECT_STREQ(noteName(0), "C");
    EXPECT_STREQ(noteName(61), "C#");
    // The highest valid note: 127 % 12 = 7, which is "G".
    EXPECT_STREQ(noteName(127), "G");
    EXPECT_STREQ(noteName(-1), "");
    EXPECT_STREQ(noteName(128), "");
}

} // namespace
