/*
 * Keeps a parameter buffer and text lines in heap objects that the record alone owns, so
 * assignment clones them instead of sharing.
 */
#include "work/CArticPrmExp.h"

#include <new>

CArticPrmExp::CArticPrmExp()
    : m_tolvanPrm(std::make_unique<CTolvanPrm>()),
      m_expStr(std::make_unique<qv::StringList>()),
      m_rel(std::make_unique<RelList>())
{
}

CArticPrmExp::~CArticPrmExp() = default;

CArticPrmExp& CArticPrmExp::operator=(const CArticPrmExp& src)
{
    // Without this, RemoveAll would empty the very lines about to be copied.
    if (this == &src) return *this;
    if (src.m_tolvanPrm) m_tolvanPrm = std::make_unique<CTolvanPrm>(*src.m_tolvanPrm);
    if (m_expStr) {
        m_expStr->RemoveAll();
        if (src.m_expStr) m_expStr->AddTail(*src.m_expStr);
    }
    m_rel.reset();
    return *this;
}

void CArticPrmExp::SetTolvanPrm(std::unique_ptr<CTolvanPrm> prm)
{
    m_tolvanPrm = std::move(prm);
}

int CArticPrmExp::AddExpStr(const qv::ByteString& line)
{
    if (!m_expStr) {
        // The nothrow form lets a failed allocation become return value 1.
        m_expStr.reset(new (std::nothrow) qv::StringList());
        if (!m_expStr) return 1;
    }
    m_expStr->AddTail(line);
    return 0;
}
