// The name a rule-script writer returns for the line it has just written: UnitWriter's val, str,
// evnt and call1, the srch:: steps of RuleTemplateStepCalls.h and the step writers of
// RuleTemplateSteps.h. A writer writes its line when it is called, so the order of two calls
// fixes the script's lines and numbers; C++ leaves open the order of a call's arguments and of
// the operands of +. A result therefore becomes text only as a named local
// (`const QByteArray g = grpPart(w, 1, 2);`): a writer's input (WriterInput), a step's argument
// and + refuse it while it is still unnamed, so two writers never share a statement that way.
#pragma once

#include <QByteArray>

#include <type_traits>
#include <utility>

class WriterResult {
public:
    WriterResult(QByteArray text) : m_text(std::move(text)) {}
    WriterResult(const char* text) : m_text(text) {}

    operator QByteArray() const& { return m_text; }
    operator QByteArray() && { return std::move(m_text); }

    // An unnamed result joined by +: name it first.
    template <class R, class T>
        requires std::is_same_v<R, WriterResult>
    friend QByteArray operator+(R&&, const T&) = delete;
    template <class T, class R>
        requires std::is_same_v<R, WriterResult>
    friend QByteArray operator+(const T&, R&&) = delete;

private:
    QByteArray m_text;
};
