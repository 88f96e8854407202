#include "rules/RuleFile.h"

#include <utility>

RuleFile::RuleFile(const QByteArray& name, const QByteArray& text)
    : RuleFile(name, [text] { return text; })
{
}

RuleFile::RuleFile(const QByteArray& name, TextSource source) : m_name(name), m_source(std::move(source)) {}

const QList<QByteArray>& RuleFile::GetLines() const
{
    std::call_once(m_cut, [this] {
        const QByteArray text = m_source ? m_source() : QByteArray();
        m_source = nullptr;
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0) end = text.size();
            m_lines.append(text.mid(start, end - start));
            start = end + 1;
        }
    });
    return m_lines;
}
