#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate guitarRhythmRows(const ScriptInfo&) { return {}; }
