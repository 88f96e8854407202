// One built-in rule script: its name and its lines, without line terminators.
//
// The registry (RuleFileList) builds one per script from the program's constant script text;
// the conversion thread reads the lines and hands them to the engine. A script made from a text
// source reads and cuts its text when its lines are first asked for: the registry is built for
// every channel converted, and only the channel's own script is read.
#pragma once

#include <QByteArray>
#include <QList>

#include <functional>
#include <mutex>

class RuleFile {
public:
    using TextSource = std::function<QByteArray()>;

    // The lines of text, each ended by LF: the text is cut at every LF, and a last line without
    // LF is kept as well.
    RuleFile(const QByteArray& name, const QByteArray& text);
    // The same with the text that source gives, taken when the lines are first asked for.
    RuleFile(const QByteArray& name, TextSource source);
    RuleFile(const RuleFile&) = delete;
    RuleFile& operator=(const RuleFile&) = delete;

    const QByteArray& GetName() const { return m_name; }
    // The lines view the file's own text (no copy per line) and live as long as the file; each
    // is followed by a zero byte, so constData() reads as a C string.
    const QList<QByteArray>& GetLines() const;

private:
    QByteArray m_name;
    mutable TextSource m_source;  // until the lines are cut
    mutable std::once_flag m_cut;
    mutable QByteArray m_text;  // the text with every LF made a zero; the lines point into it
    mutable QList<QByteArray> m_lines;
};
