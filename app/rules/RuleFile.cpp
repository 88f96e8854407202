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
        m_text = m_source ? m_source() : QByteArray();
        m_source = nullptr;
        char* text = m_text.data();  // a copy of its own, ended by a zero
        const qsizetype size = m_text.size();
        qsizetype start = 0;
        while (start < size) {
            qsizetype end = m_text.indexOf('\n', start);
            if (end < 0) end = size;
            text[end] = '\0';  // each line is a C string in place (the last ends at the text's zero)
            m_lines.append(QByteArray::fromRawData(text + start, end - start));
            start = end + 1;
        }
    });
    return m_lines;
}
