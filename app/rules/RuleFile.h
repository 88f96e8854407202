// One built-in rule script: its name and its lines, without line terminators.
//
// The registry (RuleFileList) builds one per script from the program's constant script text;
// the conversion thread reads the lines and hands them to the engine.
#pragma once

#include <QByteArray>
#include <QList>

class RuleFile {
public:
    // The lines of text, each ended by LF: the text is cut at every LF, and a last line without
    // LF is kept as well.
    RuleFile(const QByteArray& name, const QByteArray& text);

    const QByteArray& GetName() const { return m_name; }
    const QList<QByteArray>& GetLines() const { return m_lines; }

private:
    QByteArray m_name;
    QList<QByteArray> m_lines;
};
