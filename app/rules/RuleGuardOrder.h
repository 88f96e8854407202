// Puts the cheap guards of a written rule set ahead of the helper calls they do not read.
//
// The script writer (RuleScriptWriter.cpp) hands each set's lines over once its skeleton has
// written them. A set often calls a helper subroutine before it tests the note itself, so the
// engine's pre-test (core/rules/CArticRulPreTest), which takes only a leading run of note and
// value tests, never sees the test. The order only moves lines within the set's leading pure
// region: the lines up to the first one that could change anything but its own value
// variables or could fail (note and value tests, breaks, value lines, calls of pure helpers).
// Within it, the guard lines (tests, breaks and value lines that read only constants, members
// every note has and the outputs of earlier guard lines) go first, the others follow, each part
// in its written order; the step numbers are written anew. Since nothing in the region has an
// effect beyond its own variables or can fail, the set stops at one of the region's breaks, or
// runs past it with the same values, in either order.
#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

// Whether a subroutine unit's lines (from "#name:" on) are pure: value parameters only, and
// every step a note or value test, a break, a value line or a call of a unit pure[k - 1] marks.
bool isPureRuleUnit(const QList<QByteArray>& unit, const std::vector<bool>& pure);

// Reorders the set lines from index first on (the lines after "#dir:"), as above; pure[k - 1]
// tells whether unit "#subk" is pure.
void orderRuleSetGuards(QList<QByteArray>& lines, qsizetype first, const std::vector<bool>& pure);
