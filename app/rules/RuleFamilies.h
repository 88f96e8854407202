// The families' own rows of the built-in rule scripts, one source per family.
//
// RuleScriptWriter.cpp builds a script as the analysis layer, the family's rows (familyRows), the
// reserve rows that fill the rest of the budget, then the ties and commits. A family's rows come
// from its voice type; the few groups several families share are built once, in the source of
// the family that owns them, and read the script they are for from ScriptInfo.
#pragma once

#include "rules/RuleSetGroup.h"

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

// Groups shared by several families; each takes its constants from the script's family, voice
// type and variant, and has no rows for a script it does not serve.
SetGroup vibratoFileGroup(const ScriptInfo& info);   // phrase-file vibrato (RuleFamilyVibrato.cpp)
SetGroup releaseAlignGroup(const ScriptInfo& info);  // chord release alignment (RuleFamilyStrings.cpp)
SetGroup fermataGroup(const ScriptInfo& info);       // fermata on the last chord (RuleFamilyStrings.cpp)
SetGroup breathGroup(const ScriptInfo& info);        // breaths by the phrase clock (RuleFamilyChoir.cpp)
SetGroup scoopGroup(const ScriptInfo& info);         // scoops into notes (RuleFamilyHorn.cpp)
