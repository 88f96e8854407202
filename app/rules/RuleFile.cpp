#include "rules/RuleFile.h"

RuleFile::RuleFile(const QByteArray& name, const QByteArray& text) : m_name(name)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = text.size();
        m_lines.append(text.mid(start, end - start));
        start = end + 1;
    }
}
