// The program's constant name tables, indexed by number: keyboard-model names (by generation),
// voice types and kinds (target-voice records), selection-group keys (the "AlgLastSel" settings),
// model-family file prefixes (model loading) and note names (the deleted-note list).
// Texts are plain ASCII byte strings; readers index only inside each table's length.
#pragma once

#include <array>

inline constexpr std::array<const char*, 7> ModelNames{
    "Zentro(1)", "Zentro2", "Zentro3", "Zentro4", "Zentro5", "Lumare", "Lumare(Sendo)"};

inline constexpr std::array<const char*, 23> VoiceTypeNames{
    "NylonGuitar", "SteelGuitar", "12StringGtr", "CleanGuitar", "OverdriveGtr", "DistortionGtr",
    "JazzGuitar", "Mandolin", "Ukulele", "AcousticBass", "ElectricBass", "PickBass",
    "FretlessBass", "Strings", "Vocal", "Brass", "Trumpet", "TenorSax", "PopVocal", "RockDrum",
    "JazzBrushComp", "JazzBrushExpd", "JazzStick"};

inline constexpr std::array<const char*, 20> VoiceKindNames{
    "NylonGuitar", "SteelGuitar", "12StringGtr", "CleanGuitar", "AmpGuitar", "OtherGuitar",
    "AcousticBass", "ElectricBass", "PickBass", "FretlessBass", "Strings", "GospelChoir", "Brass",
    "Trumpet", "TenorSax", "PopVocal", "StdDrum", "JazzBrushComp", "JazzBrushExp", "JazzStickKit"};

inline constexpr std::array<const char*, 10> SelectionGroupKeys{
    "Nylon", "EleBass", "Str", "BrassSec", "TSax", "Vocal", "StingFingHmerOn", "StingPickHmerOn",
    "RockDrum", "JazzBrushExp"};

inline constexpr std::array<const char*, 4> ModelFamilies{"Corta", "Pelmo", "Zentro", "Lumare"};

inline constexpr std::array<const char*, 12> NoteNames{
    "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Voice types 19 to 22 and voice kinds 16 to 19 are the drum kits; type 13 is the strings.
inline constexpr int StringsVoiceType = 13;
inline constexpr int FirstDrumVoiceType = 19;
inline constexpr int FirstDrumVoiceKind = 16;

// The pitch-class name of a MIDI note number 0..127; empty outside.
const char* noteName(int note);
