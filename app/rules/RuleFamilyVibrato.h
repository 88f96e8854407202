// The phrase-file vibrato of every family: which file a family pastes, how deep, after what
// delay and on which notes, as set rows by note length and register.
//
// The guitar lead rows take their length bands from their own tables (vibratoBandRows);
// vibratoFileGroup (RuleFamilies.h) gives the families it serves their rows (familyVibratoRows).
#pragma once

#include "rules/RuleSetGroup.h"

#include <array>
#include <vector>

// Random spread of the vibrato depth on the style songs, percent.
constexpr int kVibratoDepthSpread = 12;

// Rows of the family's vibrato by length band (lo, hi in eighths of G, hi 0: open) and register
// (-1 any, 0 below key 60, 1 from 60); none when the family has no vibrato.
SetGroup vibratoBandRows(const ScriptInfo& info, const std::vector<std::array<int, 3>>& bands, int randMag);
// The family's vibrato rows at its own bands and depth spread.
SetGroup familyVibratoRows(const ScriptInfo& info);
