// The program's constant voice data: the category table (VexaVoiceTable, one row per
// articulated keyboard voice) and the voice table (one VoiceTableEntry per voice a user can
// choose for a channel). The main window fills both once at start-up with initDrumInformation,
// initVoiceTable and initVexaVoiceTable, in that order; afterwards every thread reads them
// without locking. Voice row numbers are stored in the user settings, so the row order is fixed.
#pragma once

#include "song/VoiceNoteTable.h"

#include <QByteArray>

#include <cstdint>

// One category row: the keyboard voice's bank select and program and its generation, the
// index of the first model that has it (NoGeneration for none).
struct VexaVoiceRow {
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    std::uint8_t generation = 255;
};

struct VoiceTableEntry {
    QByteArray displayName;
    std::int32_t category = 0;     // row of the category table
    QByteArray ruleScript;         // name of the built-in rule script
    std::int32_t voiceType = -1;   // index into VoiceTypeNames, -1 for none
    std::int32_t voiceKind = -1;   // index into VoiceKindNames, -1 for none
    std::int32_t selectionGroup = -1; // 0..9, -1 for none
    VoiceNoteTable noteTable;
    std::int32_t offIcon = 0;
    std::int32_t onIcon = 0;
};

inline constexpr int VexaVoiceRowCount = 83;
inline constexpr int VoiceRowCount = 156;
inline constexpr std::uint8_t NoGeneration = 255;
inline constexpr std::uint8_t DrumKitBankMsb = 127;
// The two special voices: any melodic voice and any drum kit the model has no category for.
inline constexpr int OtherNormalVoicesRow = 154;
inline constexpr int OtherDrumKitsRow = 155;

// Fill the note templates, the voice table and the category table. Each returns false: they
// have no failure path. initVoiceTable copies the templates, so initDrumInformation runs first.
bool initDrumInformation();
bool initVoiceTable();
bool initVexaVoiceTable();

// Row 0..82 of the category table; null outside.
const VexaVoiceRow* vexaVoiceRow(int row);
// Row 0..155 of the voice table; null outside.
const VoiceTableEntry* voiceTableEntry(int row);
