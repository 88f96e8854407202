// The instrument-icon table: resource paths of the pictures that the channel rows show for a
// target voice, by icon number (even numbers "off", odd numbers "on"). The conversion context
// turns a voice's icon numbers into paths (ConvertContext::findIconPath); the pictures come with
// the window's resources.
#pragma once

#include <array>

// A voice's icon numbers are positions in this array, so entries may not be moved, removed or
// inserted without changing the numbers that refer to them. Pictures used by several voices are
// therefore repeated: 14 and 16 both give Tele1Off, and 18, 20 and 22 all give Tele2Off. Each
// "off" entry n has its "on" picture at n + 1, for example 34 and 35 for the finger bass or 66 and
// 67 for the drums. The last entry, 68, has no partner and is an "on" picture at an even number.
// With fewer than 69 initialisers the array would still compile and end in null pointers.
inline constexpr std::array<const char*, 69> InstrumentIconPaths{
    ":/res/InstIcon/Icon_NylonGtr_off.bmp", ":/res/InstIcon/Icon_NylonGtr_on.bmp",
    ":/res/InstIcon/SteelGOff.bmp", ":/res/InstIcon/SteelGOn.bmp",
    ":/res/InstIcon/12StringOff.bmp", ":/res/InstIcon/12StringOn.bmp",
    ":/res/InstIcon/CleanGOff.bmp", ":/res/InstIcon/CleanGOn.bmp",
    ":/res/InstIcon/Icon_CleanGtr-A_off.bmp", ":/res/InstIcon/Icon_CleanGtr-A_on.bmp",
    ":/res/InstIcon/Icon_CleanGtr-B_off.bmp", ":/res/InstIcon/Icon_CleanGtr-B_on.bmp",
    ":/res/InstIcon/StratOff.bmp", ":/res/InstIcon/StratOn.bmp",
    ":/res/InstIcon/Tele1Off.bmp", ":/res/InstIcon/Tele1On.bmp",
    ":/res/InstIcon/Tele1Off.bmp", ":/res/InstIcon/Tele1On.bmp",
    ":/res/InstIcon/Tele2Off.bmp", ":/res/InstIcon/Tele2On.bmp",
    ":/res/InstIcon/Tele2Off.bmp", ":/res/InstIcon/Tele2On.bmp",
    ":/res/InstIcon/Tele2Off.bmp", ":/res/InstIcon/Tele2On.bmp",
    ":/res/InstIcon/OrverDOff.bmp", ":/res/InstIcon/OrverDOn.bmp",
    ":/res/InstIcon/DistortionOff.bmp", ":/res/InstIcon/DistortionOn.bmp",
    ":/res/InstIcon/JazzGOff.bmp", ":/res/InstIcon/JazzGOn.bmp",
    ":/res/InstIcon/Icon_EthnicGtr_off.bmp", ":/res/InstIcon/Icon_EthnicGtr_on.bmp",
    ":/res/InstIcon/AcoBOff.bmp", ":/res/InstIcon/AcoBOn.bmp",
    ":/res/InstIcon/FingerBOff.bmp", ":/res/InstIcon/FingerBOn.bmp",
    ":/res/InstIcon/PrecRWOff.bmp", ":/res/InstIcon/PrecRWOn.bmp",
    ":/res/InstIcon/PrecFWOff.bmp", ":/res/InstIcon/PrecFWOn.bmp",
    ":/res/InstIcon/PickBOff.bmp", ":/res/InstIcon/PickBOn.bmp",
    ":/res/InstIcon/PrecPickOff.bmp", ":/res/InstIcon/PrecPickOn.bmp",
    ":/res/InstIcon/FretlessBOff.bmp", ":/res/InstIcon/FretlessBOn.bmp",
    ":/res/InstIcon/Icon_StringsSmall_off.bmp", ":/res/InstIcon/Icon_StringsSmall_on.bmp",
    ":/res/InstIcon/Icon_StringsLarge_off.bmp", ":/res/InstIcon/Icon_StringsLarge_on.bmp",
    ":/res/InstIcon/Icon_StringsSmall_off.bmp", ":/res/InstIcon/Icon_StringsSmall_on.bmp",
    ":/res/InstIcon/Icon_StringsLarge_off.bmp", ":/res/InstIcon/Icon_StringsLarge_on.bmp",
    ":/res/InstIcon/Icon_Brass_off.bmp", ":/res/InstIcon/Icon_Brass_on.bmp",
    ":/res/InstIcon/Icon_Trumpet_off.bmp", ":/res/InstIcon/Icon_Trumpet_on.bmp",
    ":/res/InstIcon/Icon_TenorSax_off.bmp", ":/res/InstIcon/Icon_TenorSax_on.bmp",
    ":/res/InstIcon/Choir1Off.bmp", ":/res/InstIcon/Choir1On.bmp",
    ":/res/InstIcon/Choir3Off.bmp", ":/res/InstIcon/Choir3On.bmp",
    ":/res/InstIcon/Choir5Off.bmp", ":/res/InstIcon/Choir5On.bmp",
    ":/res/InstIcon/Icon_Drum_off.bmp", ":/res/InstIcon/Icon_Drum_on.bmp",
    ":/res/InstIcon/DebugIOn.bmp"};

