#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

ScriptTemplate guitarLeadRows(const ScriptInfo&) { return {}; }

SetGroup vibratoFileGroup(const ScriptInfo&) { return {}; }
