// Set groups several families share: the phrase-file vibrato, scoops, breaths, chord release
// alignment, the fermata and the reserve groups that fill a budget.
//
// Each group takes its constants from the script's family, voice type and variant (ScriptInfo)
// and has no rows for a script it does not serve. The family sources (RuleFamily*.cpp) call them;
// they stand on the step vocabulary (RuleTemplateSteps.h) only.
#pragma once

#include "rules/RuleSetGroup.h"

#include <array>
#include <vector>

// Spread of the vibrato depth by the note's hash, percent.
constexpr int kVibratoDepthSpread = 12;

// The guitars' vibrato length bands (lo, hi in eighths of G, hi 0: open; register 0 below key
// 60, 1 from 60): every band, or (every false) the bands the script holds.
std::vector<std::array<int, 3>> guitarVibratoBands(const ScriptInfo& info, bool every);
// Rows of the family's vibrato by length band and register (-1 any); none when the family has
// no vibrato.
SetGroup vibratoBandRows(const ScriptInfo& info, const std::vector<std::array<int, 3>>& bands, int spread);
// The family's vibrato rows at its own bands and depth spread.
SetGroup familyVibratoRows(const ScriptInfo& info);
// The phrase-file vibrato of the families whose songs hold free long notes.
SetGroup vibratoFileGroup(const ScriptInfo& info);

SetGroup releaseAlignGroup(const ScriptInfo& info);  // chord release alignment (strings, choir, pop vocal)
SetGroup fermataGroup(const ScriptInfo& info);       // fermata on the last chord (strings, choir)
SetGroup breathGroup(const ScriptInfo& info);        // breaths by the phrase clock (choir, horns, pop vocal)
SetGroup scoopGroup(const ScriptInfo& info);         // scoops into notes (horns, choir, pop vocal)

// n reserve rows for the script's family: each reserve group's best rows, taken in turn, so that
// a small budget still gets every kind of refinement.
std::vector<SetGroup> reserveGroups(const ScriptInfo& info, int n);
// The basses' own reserves, which leave claimed notes alone: gates by duration band and
// following rest, metric accents and humanising.
SetGroup bassGateReserves();
SetGroup bassVeloReserves();
