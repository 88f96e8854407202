#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate bassRows(const ScriptInfo&) { return {}; }
