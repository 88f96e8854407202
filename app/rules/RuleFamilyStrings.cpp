#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate stringRows(const ScriptInfo&) { return {}; }

SetGroup releaseAlignGroup(const ScriptInfo&) { return {}; }

SetGroup fermataGroup(const ScriptInfo&) { return {}; }
