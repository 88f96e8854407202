// Puts the cheap guards of a written rule set ahead of the helper calls they do not read, after
// writing the calls of pure helpers in line (their tests then join the guards).
//
// The script writer (RuleScriptWriter.cpp) hands each set's lines over once its skeleton has
// written them. A set often calls a helper subroutine before it tests the note itself, so the
// engine's pre-test (core/rules/CArticRulPreTest), which takes only a leading run of note and
// value tests, never sees the test. The order only moves lines within the set's leading pure
// region: the lines up to the first one that could change anything but its own value
// variables or could fail (note and value tests, breaks, value lines, calls of pure helpers).
// Within it, the guard lines (tests, breaks and value lines that read only constants, members
// every note has and the outputs of earlier guard lines, and whose outputs no earlier line that
// stays behind reads) go first, the others follow, each part in its written order; the step
// numbers are written anew. Which steps may be guards the writer's step table says
// (stepcall::Guard, RuleTemplateStepCalls.h). Since nothing in the region has an
// effect beyond its own variables or can fail, the set stops at one of the region's breaks, or
// runs past it with the same values, in either order.
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

// Whether a subroutine unit's lines (from "#name:" on) are pure: value parameters only, and
// every step a note or value test, a break, a value line or a call of a unit pure[k - 1] marks.
bool isPureRuleUnit(const QList<QByteArray>& unit, const std::vector<bool>& pure);

// Writes each call of a pure helper in the set lines from index first on in line: its steps
// and value lines take the call's place, the helper's input parameters replaced by the call's
// arguments, its outputs by the caller's output variables and its other variables by new ones
// of the set. A call is written in line only when that computes what the call computes: the
// helper's lines are all steps and value lines (no calls), each of its variables has one
// writer, no step reads a variable before its writer has run, and the caller's outputs are
// written by the call alone and its arguments are constants, members every note has, or
// variables with one writer ahead of the call whose values are then fixed. units[k - 1] holds
// the lines of unit "#subk" from "#name:" on. The script keeps one call of each unit as it is,
// its first: kept[k - 1] tells whether an earlier set kept one (set here when this set keeps it).
// Run before orderRuleSetGuards, so that the helper's tests join the set's guards.
void inlinePureRuleCalls(QList<QByteArray>& lines, qsizetype first, const std::vector<QList<QByteArray>>& units,
                         const std::vector<bool>& pure, std::vector<bool>& kept);

// Reorders the set lines from index first on (the lines after "#dir:"), as above; pure[k - 1]
// tells whether unit "#subk" is pure.
void orderRuleSetGuards(QList<QByteArray>& lines, qsizetype first, const std::vector<bool>& pure);
