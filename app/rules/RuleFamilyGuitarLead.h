// The lead rows of the guitar, mandolin and ukulele scripts (trills, hammer-ons, bends, slides,
// slide-ins, falls, vibrato) as parameter tables over their set groups.
//
// guitarLeadRows (RuleFamilies.h) gives a script the rows of scriptTables; the fixtures build
// scripts from fullTables, every row the groups know, to check each row's lines on the engine.
#pragma once

#include "rules/RuleSetGroup.h"

#include <array>
#include <utility>
#include <vector>

namespace guitarLead {

struct Tables {
    std::vector<int> hammerSteps;                    // signed semitone steps
    std::vector<int> releaseBends;                   // bend sizes of X, X+d, X
    std::vector<int> slideSteps;                     // signed semitone steps
    std::vector<std::pair<int, int>> slideInBands;   // note length [lo, hi) in eighths of G, hi 0: open
    std::vector<std::array<int, 3>> fallBands;       // lo, hi, 1 for the part's last note (0: before a rest)
    std::vector<std::array<int, 3>> vibratoBands;    // lo, hi, register (0 below key 60, 1 from 60)
    int depthSpread = 0;                             // spread of the vibrato depth by the note's hash, percent
    bool trills = false;                             // the trill rows (start and chained pairs)
};

// The rows the script holds: the full tables, fewer slides, thirds and slide-in bands for the
// smaller budgets (the rest of a budget stays reserves).
Tables scriptTables(const ScriptInfo& info);
// Every row of the groups, with a fixed vibrato depth.
Tables fullTables(const ScriptInfo& info);
ScriptTemplate rows(const ScriptInfo& info, const Tables& tables);

} // namespace guitarLead
