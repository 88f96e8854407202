#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate choirRows(const ScriptInfo&) { return {}; }

SetGroup breathGroup(const ScriptInfo&) { return {}; }
