/*
 * Formats target lists as counted text and expands the header's two tables into run-time lists,
 * which therefore hold the same rows as the compile-time writers.
 */
#include "rules/RuleTemplateStepCalls.h"

stepcall::Notes notes(std::initializer_list<WriterInput> events) { return noteList({events.begin(), events.end()}); }

stepcall::Notes noteList(const std::vector<QByteArray>& events)
{
    // The count leads: events a and b give "2{a, b}", an empty list "0{}".
    QByteArray text = QByteArray::number(int(events.size())) + "{";
    bool first = true;
    for (const QByteArray& e : events) {
        text += (first ? "" : ", ") + e;
        first = false;
    }
    return {text + "}"};
}

const std::vector<StepSignature>& ruleSearchSteps()
{
#define QV_STEP_ROW(name, in, outs, guard) {"CArticSrch" #name, in, outs, stepcall::Guard::guard},
    // Built once, on the first call, so the returned reference stays valid.
    static const std::vector<StepSignature> steps = {QV_RULE_SEARCH_STEPS(QV_STEP_ROW)};
#undef QV_STEP_ROW
    return steps;
}

const std::vector<StepSignature>& ruleExpressionClasses()
{
// A class row leaves the guard at its default, None.
#define QV_CLASS_ROW(name, args) {"CArticExp" #name, args, ""},
    static const std::vector<StepSignature> classes = {QV_RULE_EXPRESSION_CLASSES(QV_CLASS_ROW)};
#undef QV_CLASS_ROW
    return classes;
}
