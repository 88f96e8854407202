// Text variable of a rule set (_strN): a fixed text from a "#str" line, or a text that a search
// step writes. ReadArg is the one text read of an argument element, shared by the search steps
// (CArticSrchEvnt::GetData) and a subroutine's input slot (CArticRulDataIn).
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulData.h"

class CArticRulElm;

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

    // What a constant without a text of its own reads as.
    enum class Untexted {
        kRefused,  // fails, as does any group (the search steps)
        kNumber,   // the decimal text of its integer part, sign applied (the input slot)
    };
    // The text of an argument element: a text variable's text, or a constant's own text; 0 when
    // read, 1 (out untouched) for a null element or out, any other variable, a member or
    // navigation code, or an untexted constant that untexted refuses. The sign is not applied
    // to a text.
    static int ReadArg(const CArticRulElm* elm, qv::ByteString* out, Untexted untexted);

private:
    qv::ByteString m_text;
};
