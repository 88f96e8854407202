// A text input of a rule-script writer (UnitWriter's line writers, the step writers of
// RuleTemplateSteps.h, operand and minusConst): a variable, a constant, arithmetic over them, or
// a writer's result once it is named in a local. An unnamed WriterResult does not convert, so a
// writer's result never goes straight into another writer's arguments, whose order C++ leaves
// open (see RuleWriterResult.h).
#pragma once

#include "rules/RuleWriterResult.h"

#include <QByteArray>

class WriterInput : public QByteArray {
public:
    WriterInput() = default;
    WriterInput(const QByteArray& text) : QByteArray(text) {}
    WriterInput(const char* text) : QByteArray(text) {}
    WriterInput(const WriterResult& named) : QByteArray(named) {}
    // Name the result in a local first: `const QByteArray v = slotOf(w, e, 4);`.
    WriterInput(WriterResult&&) = delete;
};
