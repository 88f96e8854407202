// The families' own rows of the built-in rule scripts, one source per family.
//
// RuleScriptWriter.cpp builds a script as the analysis layer, the family's rows (familyRows), the
// reserve rows that fill the rest of the budget, then the ties and commits. A family's rows come
// from its voice type. A family source stands on the step vocabulary (RuleTemplateSteps.h) and
// the groups several families share (RuleSharedGroups.h), never on another family's source.
#pragma once

#include "rules/RuleSetGroup.h"
#include "rules/RuleSharedGroups.h"

// The rows of the script's family, in unit order: guitars, mandolin and ukulele (voice types
// 0-8), basses (9-12), bowed strings (13), choir and pop vocal (14, 18), brass section, trumpet
// and tenor sax (15-17), drum kits (19-22). Empty for any other script.
ScriptTemplate familyRows(const ScriptInfo& info);

// Guitars: the lead rows (hammers, slides, bends, vibrato) and the rhythm rows (strums, mutes,
// let ring, flamenco and tremolo rows).
ScriptTemplate guitarLeadRows(const ScriptInfo& info);    // RuleFamilyGuitarLead.cpp
ScriptTemplate guitarRhythmRows(const ScriptInfo& info);  // RuleFamilyGuitarRhythm.cpp
ScriptTemplate bassRows(const ScriptInfo& info);          // RuleFamilyBass.cpp
ScriptTemplate stringRows(const ScriptInfo& info);        // RuleFamilyStrings.cpp
ScriptTemplate choirRows(const ScriptInfo& info);         // RuleFamilyChoir.cpp
ScriptTemplate hornRows(const ScriptInfo& info);          // RuleFamilyHorn.cpp
ScriptTemplate kitRows(const ScriptInfo& info);           // RuleFamilyKit.cpp
