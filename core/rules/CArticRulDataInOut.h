// Input and output slots of a subroutine ("#inK", "#outK").
//
// Each slot is bound to a variable of the subroutine. A call copies its K-th input argument
// into the variable of input slot K before the subroutine runs (CArticRulDataIn::SetData) and
// the variable of output slot K back into the caller's K-th output variable afterwards
// (CArticRulDataOut::SetData); the copy follows the kind of the bound variable.
#pragma once

#include "base/ByteString.h"
#include "rules/CArticRulData.h"

#include <cstdint>

class CArticRulDataAry;
class CArticRulDataVAry;
class CArticRulElm;
class CArticWrkEvnt;

class CArticRulDataIn : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataIn)
    QV_DECLARE_RULDATA_KIND(kIn)

public:
    explicit CArticRulDataIn(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulData(owner, dataNo) {}
    CArticRulDataIn& operator=(const CArticRulDataIn& src)
    {
        m_data = src.m_data;
        return *this;
    }
    ~CArticRulDataIn() override = default;

    virtual int GetData(CArticRulData** out) const { if (out) *out = m_data; return 1; }
    virtual CArticRulData* GetData() const { return m_data; }
    // Copies the caller's argument into the bound variable. 0, or 1 when the argument does not
    // fit, or the element or a bound variable of a known kind is missing.
    virtual int SetData(const CArticRulElm* elm);
    virtual void SetData(CArticRulData* data) { m_data = data; }

protected:
    virtual int GetData(const CArticRulElm* elm, CArticRulDataVAry** out) const;
    virtual int GetData(const CArticRulElm* elm, CArticRulDataAry** out) const;
    virtual int GetData(const CArticRulElm* elm, CArticWrkEvnt** out) const;
    virtual int GetData(const CArticRulElm* elm, qv::ByteString* out) const;
    virtual int GetData(const CArticRulElm* elm, double* out) const;

private:
    CArticRulData* m_data = nullptr;  // not owned
};

class CArticRulDataOut : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataOut)
    QV_DECLARE_RULDATA_KIND(kOut)

public:
    explicit CArticRulDataOut(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0)
        : CArticRulData(owner, dataNo) {}
    CArticRulDataOut& operator=(const CArticRulDataOut& src)
    {
        m_data = src.m_data;
        return *this;
    }
    ~CArticRulDataOut() override = default;

    virtual int GetData(CArticRulData** out) const { if (out) *out = m_data; return 1; }
    virtual CArticRulData* GetData() const { return m_data; }
    // Copies the bound variable into the variable the caller's output element references.
    // 0, or 1 when the element, the bound variable or a fitting target is missing.
    virtual int SetData(const CArticRulElm* elm);
    virtual void SetData(CArticRulData* data) { m_data = data; }

protected:
    virtual int GetData(const CArticRulElm* elm, CArticRulDataVAry** out) const;
    virtual int GetData(const CArticRulElm* elm, CArticRulDataAry** out) const;
    virtual int SetData(const CArticRulElm* elm, CArticWrkEvnt* evnt);
    virtual int SetData(const CArticRulElm* elm, const qv::ByteString& text);
    virtual int SetData(const CArticRulElm* elm, double value);

private:
    CArticRulData* m_data = nullptr;  // not owned
};
