// The guitars' bends and grace ornaments (bends from graces, pre-bends, quarter-tone curls, long
// bends, graces played as hammer-ons or slides, double-stop slide-ins and slides) as parameter
// tables over their set groups.
//
// guitarLeadRows (RuleFamilies.h) puts a script's rows ahead of its falls and vibrato rows
// (addAheadOfFallsAndVibrato), so neither takes a note a bend row would curve.
#pragma once

#include "rules/RuleSetGroup.h"

#include <utility>
#include <vector>

namespace guitarBend {

struct Tables {
    std::vector<int> graceBends;                          // semitones the grace lies below its note
    std::vector<int> preBends;                            // semitones a short note lies above the next
    bool curl = false;                                    // quarter-tone curl on blue notes
    bool longBend = false;                                // slow bend up into a held climax
    bool graceHammer = false;                             // a grace 1-2 semitones away, played legato
    bool graceSlide = false;                              // a grace 3-5 below, slid up from
    std::vector<std::pair<int, int>> doubleSlideInBands;  // double-stop length [lo, hi) in eighths of G, hi 0: open
    std::vector<int> doubleSlideSteps;                    // signed semitone steps of parallel double stops
};

// No bends for the jazz guitar, the mandolin and the ukulele, nor for the strum-and-ring script.
bool bends(const ScriptInfo& info);
// The rows a script holds (the guitar figures of the rate measurement play each).
Tables scriptTables(const ScriptInfo& info);
ScriptTemplate rows(const ScriptInfo& info, const Tables& tables);
// Puts the script's rows into t ahead of its falls or, without falls, its vibrato rows (at the end
// where it has neither).
void addAheadOfFallsAndVibrato(ScriptTemplate& t, const ScriptInfo& info);

} // namespace guitarBend
