#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate hornRows(const ScriptInfo&) { return {}; }

SetGroup scoopGroup(const ScriptInfo&) { return {}; }
