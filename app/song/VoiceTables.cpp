/*
 * Holds the fixed lists of voices and categories and copies them into the tables that the rest of
 * the program reads through vexaVoiceRow() and voiceTableEntry(). The order of the set-up matters
 * once: initDrumInformation() must run before initVoiceTable(), which copies its note templates
 * into the voices. initVexaVoiceTable() depends on neither. A voice refers to its category by row
 * number, and so do other files, so rows cannot be inserted or moved without changing those
 * numbers too.
 */
#include "song/VoiceTables.h"

#include <array>
#include <cstddef>

namespace {

// The constant form of a voice-table entry. It differs in the note table, which is given here as a
// template number and becomes a full copy in initVoiceTable(). The position of a row is the voice
// number that the selection groups store, for example 33 for SmallStrings(Legato).
struct VoiceRowSource {
    const char* displayName;
    // Row number in CategoryRows. Several voices may share one, as the six variants of RockDrumKit
    // share 73; the first of them in the table gives the category its name in the model files.
    std::int32_t category;
    // The ChangePC variants have the script name Empty. Other scripts are shared between voices,
    // such as 8_2_50_1 by several Kino strings.
    const char* ruleScript;
    // -1 in the last two rows, which stand for all other voices and drum kits.
    std::int32_t voiceType;
    // Coarser than voiceType: types 4 and 5 share kind 4, and types 6, 7 and 8 share kind 5. Rows
    // of the same type have the same kind.
    std::int32_t voiceKind;
    // The group of interchangeable voices, or -1 for none. No row uses group 1, so that group has
    // no first member to fall back on.
    std::int32_t selectionGroup;
    // Index into noteTemplates, 0 to 4. It is used without a check, so a new number needs a larger
    // NoteTemplateCount as well.
    int noteTemplate;
    // An even number in each row, with onIcon the number after it.
    std::int32_t offIcon;
    std::int32_t onIcon;
};

// Bank MSB, bank LSB, program and the generation that introduced the category. Rows may repeat a
// bank and program: rows 10 and 11 are both 8/0/17, and rows 77 to 79 are all 127/8/75. Generation
// 255 in rows 2, 32 and 82 keeps them out of each shipped model, whose generations end at 6. The
// array is sized by the count and not by its contents, so a missing row would compile and leave
// zeros at the end.
constexpr VexaVoiceRow CategoryRows[VexaVoiceRowCount] = {
    {8, 0, 0, 1},
    {8, 0, 1, 0},
    {8, 0, 2, 255},
    {8, 1, 2, 0},
    {8, 0, 3, 0},
    {8, 1, 3, 1},
    {8, 2, 3, 1},
    {8, 0, 4, 0},
    {8, 0, 5, 0},
    {8, 0, 16, 0},
    {8, 0, 17, 0},
    {8, 0, 17, 0},
    {8, 0, 18, 0},
    {8, 0, 19, 0},
    {8, 0, 48, 1},
    {8, 0, 49, 1},
    {8, 0, 56, 1},
    {8, 0, 64, 1},
    {8, 0, 82, 1},
    {8, 3, 3, 2},
    {8, 0, 6, 2},
    {8, 1, 17, 2},
    {8, 2, 17, 2},
    {8, 1, 18, 2},
    {8, 4, 3, 3},
    {8, 5, 3, 3},
    {8, 6, 3, 3},
    {8, 7, 3, 3},
    {8, 8, 3, 3},
    {8, 1, 48, 3},
    {8, 1, 49, 3},
    {8, 0, 54, 3},
    {8, 0, 51, 255},
    {8, 0, 100, 3},
    {8, 3, 0, 4},
    {8, 4, 0, 4},
    {8, 5, 0, 4},
    {8, 1, 1, 4},
    {8, 2, 1, 4},
    {8, 5, 1, 4},
    {8, 6, 1, 4},
    {8, 7, 1, 4},
    {8, 8, 1, 4},
    {8, 1, 56, 4},
    {8, 2, 56, 4},
    {8, 4, 12, 5},
    {8, 0, 13, 5},
    {8, 10, 1, 5},
    {8, 11, 1, 5},
    {8, 12, 1, 5},
    {8, 4, 17, 5},
    {8, 5, 17, 5},
    {8, 3, 18, 5},
    {8, 4, 18, 5},
    {8, 5, 18, 5},
    {8, 3, 17, 5},
    {8, 2, 18, 5},
    {8, 0, 20, 5},
    {8, 13, 1, 5},
    {8, 14, 1, 5},
    {8, 15, 1, 5},
    {8, 16, 1, 5},
    {8, 3, 48, 5},
    {8, 4, 48, 5},
    {8, 2, 49, 5},
    {8, 3, 49, 5},
    {8, 5, 48, 5},
    {8, 4, 49, 5},
    {8, 5, 49, 5},
    {8, 6, 48, 5},
    {8, 6, 49, 5},
    {8, 10, 3, 5},
    {8, 11, 3, 5},
    {127, 8, 17, 6},
    {127, 8, 73, 6},
    {127, 8, 74, 6},
    {127, 8, 77, 6},
    {127, 8, 75, 6},
    {127, 8, 75, 6},
    {127, 8, 75, 6},
    {127, 8, 76, 6},
    {127, 8, 78, 6},
    {0, 0, 0, 255},
};

// Row 73's display name keeps its trailing blank.
constexpr VoiceRowSource VoiceRows[VoiceRowCount] = {
    {"NylonGuitar(Hot)", 0, "01", 0, 0, 0, 0, 0, 1},
    {"NylonGuitar(Smooth)", 0, "01_1", 0, 0, 0, 0, 0, 1},
    {"FlamencoGuitar", 34, "01_2", 0, 0, -1, 0, 0, 1},
    {"SpanishMedium", 35, "01_3", 0, 0, -1, 0, 0, 1},
    {"SpanishHard", 36, "01_4", 0, 0, -1, 0, 0, 1},
    {"SteelGuitar", 1, "02", 1, 1, -1, 0, 2, 3},
    {"SteelAcousticPick", 37, "02_1", 1, 1, -1, 0, 2, 3},
    {"SteelAcousticSlap", 38, "02_2", 1, 1, -1, 0, 2, 3},
    {"SteelGuitarTwin1", 39, "02_3", 1, 1, -1, 0, 2, 3},
    {"SteelGuitarTwin2", 40, "02_4", 1, 1, -1, 0, 2, 3},
    {"12StringPickTwin1", 41, "02_3", 1, 1, -1, 0, 2, 3},
    {"12StringPickTwin2", 42, "02_4", 1, 1, -1, 0, 2, 3},
    {"12StringGuitar", 3, "03", 2, 2, -1, 0, 4, 5},
    {"CleanGuitar", 4, "04", 3, 3, -1, 0, 6, 7},
    {"SolidGuitar1", 5, "04_1", 3, 3, -1, 0, 8, 9},
    {"SolidGuitar2", 6, "04_2", 3, 3, -1, 0, 10, 11},
    {"SingleCoilGuitar", 19, "04_3", 3, 3, -1, 0, 12, 13},
    {"50sVintageFinger", 24, "04_4", 3, 3, -1, 0, 14, 15},
    {"50sVintageFingerSlap", 25, "04_4", 3, 3, -1, 0, 14, 15},
    {"50sVintagePick", 26, "04_6", 3, 3, -1, 0, 22, 23},
    {"50sVintageSlap", 27, "04_6", 3, 3, -1, 0, 22, 23},
    {"SlapAmpGuitar", 28, "04_6", 3, 3, -1, 0, 22, 23},
    {"OverdriveGuitar", 7, "05", 4, 4, -1, 0, 24, 25},
    {"DistortionGuitar", 8, "05", 5, 4, -1, 0, 26, 27},
    {"JazzGuitar", 20, "07", 6, 5, -1, 0, 28, 29},
    {"AcousticBass", 9, "17", 9, 6, -1, 0, 32, 33},
    {"ElectricBass(Normal)", 10, "18", 10, 7, -1, 0, 34, 35},
    {"ElectricBass(Slap)", 11, "18_1", 10, 7, -1, 0, 34, 35},
    {"VintageRound", 21, "18_2", 10, 7, -1, 0, 36, 37},
    {"VintageFlat", 22, "18_3", 10, 7, -1, 0, 38, 39},
    {"PickBass", 12, "19", 11, 8, -1, 0, 40, 41},
    {"VintagePick", 23, "19_1", 11, 8, -1, 0, 42, 43},
    {"FretlessBass", 13, "20", 12, 9, -1, 0, 44, 45},
    {"SmallStrings(Legato)", 14, "49_1", 13, 10, 2, 0, 46, 47},
    {"SmallStrings(Active)", 14, "49_0_2", 13, 10, 2, 0, 46, 47},
    {"SmallStrings(Pop)", 14, "49_2", 13, 10, 2, 0, 46, 47},
    {"LargeStrings(Legato)", 15, "50_1", 13, 10, 2, 0, 48, 49},
    {"LargeStrings(Active)", 15, "50_0_2", 13, 10, 2, 0, 48, 49},
    {"LargeStrings(Pop)", 15, "50_2", 13, 10, 2, 0, 48, 49},
    {"ClassicalStrings(Legato)", 29, "49_1_1", 13, 10, 2, 0, 46, 47},
    {"ClassicalStrings(Active)", 29, "49_1_2", 13, 10, 2, 0, 46, 47},
    {"ClassicalStrings(Pop)", 29, "49_1_3", 13, 10, 2, 0, 46, 47},
    {"SeattleStrings(Legato)", 30, "49_1_1", 13, 10, 2, 0, 48, 49},
    {"SeattleStrings(Active)", 30, "49_1_2", 13, 10, 2, 0, 48, 49},
    {"SeattleStrings(Pop)", 30, "49_1_3", 13, 10, 2, 0, 48, 49},
    {"Brass(Smooth)", 16, "57", 15, 12, 3, 0, 54, 55},
    {"Brass(Hot)", 16, "57_1", 15, 12, 3, 0, 54, 55},
    {"PopHorns1(Smooth)", 43, "57_2_1", 15, 12, 3, 0, 54, 55},
    {"PopHorns1(Hot)", 43, "57_2", 15, 12, 3, 0, 54, 55},
    {"PopHorns2(Smooth)", 44, "57_3_1", 15, 12, 3, 0, 54, 55},
    {"PopHorns2(Hot)", 44, "57_3", 15, 12, 3, 0, 54, 55},
    {"Trumpet", 17, "65", 16, 13, -1, 0, 56, 57},
    {"TenorSax(Smooth)", 18, "83_1", 17, 14, 4, 0, 58, 59},
    {"TenorSax(Hot)", 18, "83_2", 17, 14, 4, 0, 58, 59},
    {"GospelChoir(Multi)", 31, "55_1", 14, 11, 5, 0, 60, 61},
    {"GospelChoir(Adlib)", 31, "55_2", 14, 11, 5, 0, 60, 61},
    {"GospelChoir(Hmm)", 31, "55_3", 14, 11, 5, 0, 60, 61},
    {"GospelChoir(Wow)", 31, "55_4", 14, 11, 5, 0, 60, 61},
    {"GospelChoir(Hee)", 31, "55_5", 14, 11, 5, 0, 60, 61},
    {"GospelChoir(Aaa)", 31, "55_6", 14, 11, 5, 0, 60, 61},
    {"Girls/DaBaDoBe", 33, "L96_01", 18, 15, 5, 0, 62, 63},
    {"Girls/ShooBeeDooBah", 33, "L96_02", 18, 15, 5, 0, 62, 63},
    {"Girls/DoBeDoBe", 33, "L96_03", 18, 15, 5, 0, 62, 63},
    {"Girls/YaBaDaBa", 33, "L96_04", 18, 15, 5, 0, 62, 63},
    {"Girls/DoWeYoBe", 33, "L96_05", 18, 15, 5, 0, 62, 63},
    {"Girls/ShooBaDooBa", 33, "L96_06", 18, 15, 5, 0, 62, 63},
    {"Boys/DaBaDoBe", 33, "L96_07", 18, 15, 5, 0, 64, 65},
    {"Boys/ShooBeeDooBah", 33, "L96_08", 18, 15, 5, 0, 64, 65},
    {"Boys/DoBeDoBe", 33, "L96_09", 18, 15, 5, 0, 64, 65},
    {"Boys/YaBaDaBa", 33, "L96_10", 18, 15, 5, 0, 64, 65},
    {"Boys/DoWeYoBe", 33, "L96_11", 18, 15, 5, 0, 64, 65},
    {"Boys/ShooBaDooBa", 33, "L96_12", 18, 15, 5, 0, 64, 65},
    {"Mandolin", 45, "8_4_13", 7, 5, -1, 0, 30, 31},
    {"UkleleThumbDown ", 46, "8_0_14", 8, 5, -1, 0, 0, 1},
    {"D-FolkGuitar", 47, "8_10_2", 1, 1, -1, 0, 2, 3},
    {"SteelAcousticFinger", 48, "8_11_2", 1, 1, -1, 0, 2, 3},
    {"SteelAcThumbPick", 49, "8_11_2", 1, 1, -1, 0, 2, 3},
    {"ActiveBassFingHarm", 50, "8_4_18", 10, 7, -1, 0, 34, 35},
    {"ActiveBassFingSlap", 51, "8_5_18", 10, 7, -1, 0, 34, 35},
    {"ActiveBassPick", 52, "8_3_19", 11, 8, -1, 0, 40, 41},
    {"ActiveBassPickOpen", 53, "8_4_19", 11, 8, -1, 0, 40, 41},
    {"ActiveBassPickMute", 54, "8_5_19", 11, 8, -1, 0, 40, 41},
    {"ActiveBassFingHmrOn(Normal)", 55, "8_3_18", 10, 7, 6, 0, 34, 35},
    {"ActiveBassFingHmrOn(Mute)", 55, "8_3_18_1", 10, 7, 6, 0, 34, 35},
    {"ActiveBassPickHmrOn(Normal)", 56, "8_2_19", 11, 8, 7, 0, 40, 41},
    {"ActiveBassPickHmrOn(Mute)", 56, "8_2_19_1", 11, 8, 7, 0, 40, 41},
    {"ActiveBassSlap", 57, "8_0_21", 10, 7, -1, 0, 34, 35},
    {"D&HardFolkTwin1", 58, "8_13_2", 1, 1, -1, 0, 2, 3},
    {"D&WarmFolkTwin1", 59, "8_13_2", 1, 1, -1, 0, 2, 3},
    {"D&HardFolkTwin2", 60, "8_13_2", 1, 1, -1, 0, 2, 3},
    {"D&WarmFolkTwin2", 61, "8_13_2", 1, 1, -1, 0, 2, 3},
    {"KinoSmall(Legato)", 62, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoSmall(Active)", 62, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoSmall(Pop)", 62, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoSmallComp(Legato)", 63, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoSmallComp(Active)", 63, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoSmallComp(Pop)", 63, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoLarge(Legato)", 64, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoLarge(Active)", 64, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoLarge(Pop)", 64, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoLargeComp(Legato)", 65, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoLargeComp(Active)", 65, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoLargeComp(Pop)", 65, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoSmallCompOctCb(Legato)", 66, "8_4_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoSmallCompOctCb(Active)", 66, "8_4_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoSmallCompOctCb(Pop)", 66, "8_4_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoLargeOctCb(Legato)", 67, "8_4_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoLargeOctCb(Active)", 67, "8_4_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoLargeOctCb(Pop)", 67, "8_4_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbiOctCb(Legato)", 68, "8_4_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbiOctCb(Active)", 68, "8_4_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbiOctCb(Pop)", 68, "8_4_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoSmallAmbi(Legato)", 69, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoSmallAmbi(Active)", 69, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoSmallAmbi(Pop)", 69, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbi(Legato)", 70, "8_2_50_1", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbi(Active)", 70, "8_2_50_2", 13, 10, 2, 0, 48, 49},
    {"KinoLargeAmbi(Pop)", 70, "8_2_50_3", 13, 10, 2, 0, 48, 49},
    {"60sVintage", 71, "8_10_4", 3, 3, -1, 0, 8, 9},
    {"60sVintageSlap", 72, "8_10_4", 3, 3, -1, 0, 8, 9},
    {"RockDrumKit(FullOpen)", 73, "127_08_18_5", 19, 16, 8, 1, 66, 67},
    {"RockDrumKit(Open)", 73, "127_08_18_4", 19, 16, 8, 1, 66, 67},
    {"RockDrumKit(HalfOpen)", 73, "127_08_18_1", 19, 16, 8, 1, 66, 67},
    {"RockDrumKit(Close)", 73, "127_08_18_2", 19, 16, 8, 1, 66, 67},
    {"RockDrumKit(TightClose)", 73, "127_08_18_3", 19, 16, 8, 1, 66, 67},
    {"RockDrumKit(ChangePC)", 73, "Empty", 19, 16, 8, 0, 66, 67},
    {"PopDrumKit(FullOpen)", 74, "127_08_18_5", 19, 16, 8, 1, 66, 67},
    {"PopDrumKit(Open)", 74, "127_08_18_4", 19, 16, 8, 1, 66, 67},
    {"PopDrumKit(HalfOpen)", 74, "127_08_18_1", 19, 16, 8, 1, 66, 67},
    {"PopDrumKit(Close)", 74, "127_08_18_2", 19, 16, 8, 1, 66, 67},
    {"PopDrumKit(TightClose)", 74, "127_08_18_3", 19, 16, 8, 1, 66, 67},
    {"PopDrumKit(ChangePC)", 74, "Empty", 19, 16, 8, 0, 66, 67},
    {"VintageOpenKit(FullOpen)", 75, "127_08_18_5", 19, 16, 8, 1, 66, 67},
    {"VintageOpenKit(Open)", 75, "127_08_18_4", 19, 16, 8, 1, 66, 67},
    {"VintageOpenKit(HalfOpen)", 75, "127_08_18_1", 19, 16, 8, 1, 66, 67},
    {"VintageOpenKit(Close)", 75, "127_08_18_2", 19, 16, 8, 1, 66, 67},
    {"VintageOpenKit(TightClose)", 75, "127_08_18_3", 19, 16, 8, 1, 66, 67},
    {"VintageOpenKit(ChangePC)", 75, "Empty", 19, 16, 8, 0, 66, 67},
    {"VintageMutedKit(FullOpen)", 76, "127_08_18_5", 19, 16, 8, 1, 66, 67},
    {"VintageMutedKit(Open)", 76, "127_08_18_4", 19, 16, 8, 1, 66, 67},
    {"VintageMutedKit(HalfOpen)", 76, "127_08_18_1", 19, 16, 8, 1, 66, 67},
    {"VintageMutedKit(Close)", 76, "127_08_18_2", 19, 16, 8, 1, 66, 67},
    {"VintageMutedKit(TightClose)", 76, "127_08_18_3", 19, 16, 8, 1, 66, 67},
    {"VintageMutedKit(ChangePC)", 76, "Empty", 19, 16, 8, 0, 66, 67},
    {"JazzBrushCmp(fromBrushKit)", 77, "127_08_76_1", 20, 17, -1, 4, 66, 67},
    {"JazzBrushCmp(fromRealBrush)", 78, "127_08_76_2", 20, 17, -1, 3, 66, 67},
    {"JazzBrushCmp(ChangePC)", 79, "Empty", 20, 17, -1, 0, 66, 67},
    {"JazzBrushExpd.(FullOpen)", 80, "127_08_77_5", 21, 18, 9, 2, 66, 67},
    {"JazzBrushExpd.(Open)", 80, "127_08_77_4", 21, 18, 9, 2, 66, 67},
    {"JazzBrushExpd.(HalfOpen)", 80, "127_08_77_1", 21, 18, 9, 2, 66, 67},
    {"JazzBrushExpd.(Close)", 80, "127_08_77_2", 21, 18, 9, 2, 66, 67},
    {"JazzBrushExpd.(TightClose)", 80, "127_08_77_3", 21, 18, 9, 2, 66, 67},
    {"JazzBrushExpd.(ChangePC)", 80, "Empty", 21, 18, 9, 0, 66, 67},
    {"JazzStickKit(ChangePC)", 81, "Empty", 22, 19, -1, 0, 66, 67},
    {"Other Normal Voices", 82, "OtherNormal", -1, -1, -1, 0, 66, 67},
    {"Other Drum Kits", 82, "OtherDrum", -1, -1, -1, 0, 0, 1},
};

constexpr int NoteTemplateCount = 5;

// Working copies of the templates, read by initVoiceTable() alone. These tables are built during
// static initialisation, so an init call from another file's static initialiser could come too
// early and have its work cleared again.
std::array<VoiceNoteTable, NoteTemplateCount> noteTemplates;
// Filled from CategoryRows by initVexaVoiceTable(); the index is the category number.
std::array<VexaVoiceRow, VexaVoiceRowCount> vexaVoiceTable;
// Each entry carries its own copy of a note table, 520 words, so a change to one voice does not
// reach the others with the same template.
std::array<VoiceTableEntry, VoiceRowCount> voiceTable;

// Both ends belong to the range. Nothing is inserted when first is greater than last, and the
// table itself drops notes outside 0 to 127.
void insertRange(VoiceNoteTable& table, VoiceNoteTable::NoteSet set, int first, int last)
{
    for (int note = first; note <= last; ++note)
        table.insert(set, note);
}

// Writes the same word w into the row of each note from first to last and leaves the other three
// words of those rows alone. It replaces the old value, whereas insertRange() adds to a set.
void setNoteWords(VoiceNoteTable& table, int first, int last, int w, std::uint32_t value)
{
    for (int note = first; note <= last; ++note)
        table.setNoteWord(note, w, value);
}

} // namespace

// Rebuilds the note templates. In each of them the notes of the second set are also deleted notes,
// and row words are given only to notes of the second set; keep both when changing a range. The
// result is false on every path and tells nothing about success.
bool initDrumInformation()
{
    using S = VoiceNoteTable;
    // Empties the templates first, because insert() only adds bits: a repeated call would
    // otherwise keep notes that are no longer listed.
    for (VoiceNoteTable& t : noteTemplates)
        t = VoiceNoteTable();

    // 1: the open/close variants of the standard drum kits.
    VoiceNoteTable& kit = noteTemplates[1];
    // Together with the five single notes below this makes 28 deleted notes. Notes 23, 24 and 29
    // are left out of the set and stay.
    insertRange(kit, S::DeletedNotes, 0, 22);
    for (int note : {25, 26, 27, 28, 30})
        kit.insert(S::DeletedNotes, note);
    insertRange(kit, S::SecondNotes, 13, 22);
    // The one note of this second set without a row word; the range 13 to 22 gets its word below.
    kit.insert(S::SecondNotes, 25);
    // For note 13 this is word 8 + 4 * 13 + 1 = 61 of the table, and for note 22 word 97.
    setNoteWords(kit, 13, 22, 1, 0x5400);

    // 2: the variants of the expanded brush kit.
    VoiceNoteTable& brush = noteTemplates[2];
    insertRange(brush, S::DeletedNotes, 0, 24);
    brush.insert(S::DeletedNotes, 30);
    brush.insert(S::DeletedNotes, 58);
    // Runs to the last note there is. With 0 to 24, 30 and 58 this gives 25 + 2 + 68 = 95 deleted
    // notes.
    insertRange(brush, S::DeletedNotes, 60, 127);
    insertRange(brush, S::SecondNotes, 13, 24);
    // Second notes are now 13 to 24 and 60 to 68, 21 in all, and the lines below give a row word
    // to each of them.
    insertRange(brush, S::SecondNotes, 60, 68);
    setNoteWords(brush, 13, 22, 1, 0x5400);
    // Notes 23 and 24 use word 0 of their rows, unlike 13 to 22, which use word 1.
    brush.setNoteWord(23, 0, 0x4000000);
    brush.setNoteWord(24, 0, 0x10000000);
    // These nine notes need two words, so each range is written once for word 0 and once for word
    // 1.
    setNoteWords(brush, 60, 68, 0, 0x80000000);
    setNoteWords(brush, 60, 68, 1, 0x144);

    // 3 (the real brush comp) stays empty, like 0.

    // 4: the brush comp from the brush kit.
    VoiceNoteTable& comp = noteTemplates[4];
    for (int note : {23, 24, 29, 30})
        comp.insert(S::DeletedNotes, note);
    // Of the four deleted notes only 29 is in the second set, and it alone has a row word.
    comp.insert(S::SecondNotes, 29);
    comp.setNoteWord(29, 0, 0x10000000);
    return false;
}

// Copies each source row into the public table and replaces the template number by the template's
// content. If initDrumInformation() has not run, the entries are complete except that the drum
// voices get empty note tables. A later change to a template reaches the voices only when this is
// called again. It returns false in every case.
bool initVoiceTable()
{
    for (std::size_t i = 0; i < voiceTable.size(); ++i) {
        const VoiceRowSource& s = VoiceRows[i];
        VoiceTableEntry& e = voiceTable[i];
        // Makes a copy of the text up to its terminating zero, so trailing blanks are kept.
        e.displayName = QByteArray(s.displayName);
        e.category = s.category;
        e.ruleScript = QByteArray(s.ruleScript);
        e.voiceType = s.voiceType;
        e.voiceKind = s.voiceKind;
        e.selectionGroup = s.selectionGroup;
        // A copy by value of all 520 words. Template 0 stays empty and serves the voices without
        // note rules, among them the ChangePC variants of the drum kits.
        e.noteTable = noteTemplates[static_cast<std::size_t>(s.noteTemplate)];
        e.offIcon = s.offIcon;
        e.onIcon = s.onIcon;
    }
    return false;
}

// Can run before or after the other two, but must come before the shipped models are built, since
// they decide by generation what a model holds. Returns false in every case.
bool initVexaVoiceTable()
{
    for (std::size_t i = 0; i < vexaVoiceTable.size(); ++i)
        vexaVoiceTable[i] = CategoryRows[i];
    return false;
}

// Gives a pointer into the table itself, so it stays valid while the program runs and shows new
// values after another initVexaVoiceTable(). Callers that pass a category of -1 rely on the null
// pointer.
const VexaVoiceRow* vexaVoiceRow(int row)
{
    if (row < 0 || row >= VexaVoiceRowCount)
        return nullptr;
    return &vexaVoiceTable[static_cast<std::size_t>(row)];
}

// Rows 0 to 155 are valid, and row 156 gives a null pointer. A loop bounded by VoiceRowCount may
// use the result unchecked; a voice number from elsewhere needs a test first.
const VoiceTableEntry* voiceTableEntry(int row)
{
    if (row < 0 || row >= VoiceRowCount)
        return nullptr;
    return &voiceTable[static_cast<std::size_t>(row)];
}
