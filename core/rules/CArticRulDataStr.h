// Text variable of a rule set (_strN): a fixed text from a "#str" line, or a text that a search
// step writes.
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulData.h"

class CArticRulDataStr : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataStr)
    QV_DECLARE_RULDATA_KIND(kStr)

public:
    explicit CArticRulDataStr(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulData(owner, dataNo) {}
    CArticRulDataStr& operator=(const CArticRulDataStr& src)
    {
        m_text = src.m_text;
        return *this;
    }
    ~CArticRulDataStr() override = default;

    virtual qv::ByteString GetData() const { return m_text; }
    virtual void SetData(const qv::ByteString* text) { if (text) m_text = *text; }

private:
    qv::ByteString m_text;
};
