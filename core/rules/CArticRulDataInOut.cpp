#include "rules/CArticRulDataInOut.h"

#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"

namespace {

double FactorOf(const CArticRulElm* elm) { return elm->GetPlus() != 0 ? 1.0 : -1.0; }

template <class T>
int ReadVariable(const CArticRulElm* elm, T** out)
{
    if (!elm || !out) return 1;
    T* var = CArticRulDataCast<T>(elm->GetRulData());
    if (!var) return 1;
    *out = var;
    return 0;
}

} // namespace

// ---- input slot ----

int CArticRulDataIn::GetData(const CArticRulElm* elm, CArticRulDataVAry** out) const
{
    return ReadVariable(elm, out);
}

int CArticRulDataIn::GetData(const CArticRulElm* elm, CArticRulDataAry** out) const
{
    return ReadVariable(elm, out);
}

int CArticRulDataIn::GetData(const CArticRulElm* elm, CArticWrkEvnt** out) const
{
    if (!elm || !out) return 1;
    auto* var = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    const int code = elm->GetDataType();
    if (!var || code < rul::kNavSelf || code > rul::kNavAllPre) return 1;
    *out = var->GetNavEvnt(code, 1);  // no event still counts as read
    return 0;
}

int CArticRulDataIn::GetData(const CArticRulElm* elm, qv::ByteString* out) const
{
    if (!elm || !out) return 1;
    CArticRulData* data = elm->GetRulData();
    if (data) {
        auto* str = CArticRulDataCast<CArticRulDataStr>(data);
        if (!str || elm->GetDataType() != 0) return 1;
        *out = str->GetData();
        return 0;
    }
    if (elm->GetDataType() != 0) return 1;
    qv::ByteString text = elm->GetStrData();
    *out = !text.empty() ? text
                         : qv::Format("%d", qv::Numbers::TruncToInt32(elm->GetData() * FactorOf(elm)));
    return 0;
}

int CArticRulDataIn::GetData(const CArticRulElm* elm, double* out) const
{
    if (!elm || !out) return 1;
    const double factor = FactorOf(elm);
    CArticRulData* data = elm->GetRulData();
    if (!data) {
        if (elm->GetDataType() != 0) return 1;
        *out = elm->GetData() * factor;
        return 0;
    }
    double value = 0.0;
    if (auto* val = CArticRulDataCast<CArticRulDataVal>(data)) {
        if (elm->GetDataType() != 0) return 1;
        value = val->GetData();
    } else if (auto* exv = CArticRulDataCast<CArticRulDataExv>(data)) {
        if (elm->GetDataType() != 0) return 1;
        value = exv->GetData();
    } else if (auto* evnt = CArticRulDataCast<CArticRulDataEvnt>(data)) {
        if (evnt->GetMember(elm->GetDataType(), elm->GetData(), &value) != 0) return 1;
    } else {
        return 1;
    }
    *out = value * factor;
    return 0;
}

int CArticRulDataIn::SetData(const CArticRulElm* elm)
{
    if (!elm || !m_data) return 1;
    if (auto* val = CArticRulDataCast<CArticRulDataVal>(m_data)) {
        double value = 0.0;
        if (GetData(elm, &value) != 0) return 1;
        val->SetData(value);
        return 0;
    }
    if (auto* str = CArticRulDataCast<CArticRulDataStr>(m_data)) {
        qv::ByteString text;
        if (GetData(elm, &text) != 0) return 1;
        str->SetData(&text);
        return 0;
    }
    if (auto* evntVar = CArticRulDataCast<CArticRulDataEvnt>(m_data)) {
        CArticWrkEvnt* evnt = nullptr;
        if (GetData(elm, &evnt) != 0) return 1;
        evntVar->SetEvnt(evnt, 1);
        return 0;
    }
    if (auto* ary = CArticRulDataCast<CArticRulDataAry>(m_data)) {
        CArticRulDataAry* src = nullptr;
        if (GetData(elm, &src) != 0) return 1;
        *ary = *src;
        return 0;
    }
    if (auto* vary = CArticRulDataCast<CArticRulDataVAry>(m_data)) {
        CArticRulDataVAry* src = nullptr;
        if (GetData(elm, &src) != 0) return 1;
        *vary = *src;
        return 0;
    }
    return 1;
}

// ---- output slot ----

int CArticRulDataOut::GetData(const CArticRulElm* elm, CArticRulDataVAry** out) const
{
    return ReadVariable(elm, out);
}

int CArticRulDataOut::GetData(const CArticRulElm* elm, CArticRulDataAry** out) const
{
    return ReadVariable(elm, out);
}

int CArticRulDataOut::SetData(const CArticRulElm* elm, CArticWrkEvnt* evnt)
{
    if (!elm) return 1;
    auto* target = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    if (!target) return 1;
    target->SetEvnt(evnt, 1);
    return 0;
}

int CArticRulDataOut::SetData(const CArticRulElm* elm, const qv::ByteString& text)
{
    if (!elm || elm->GetDataType() != 0) return 1;
    auto* target = CArticRulDataCast<CArticRulDataStr>(elm->GetRulData());
    if (!target) return 1;
    target->SetData(&text);
    return 0;
}

int CArticRulDataOut::SetData(const CArticRulElm* elm, double value)
{
    if (!elm || elm->GetDataType() != 0) return 1;
    auto* target = CArticRulDataCast<CArticRulDataVal>(elm->GetRulData());
    if (!target) return 1;
    target->SetData(value);
    return 0;
}

int CArticRulDataOut::SetData(const CArticRulElm* elm)
{
    if (!elm || !m_data) return 1;
    if (auto* val = CArticRulDataCast<CArticRulDataVal>(m_data)) return SetData(elm, val->GetData());
    if (auto* str = CArticRulDataCast<CArticRulDataStr>(m_data)) return SetData(elm, str->GetData());
    if (auto* evnt = CArticRulDataCast<CArticRulDataEvnt>(m_data)) return SetData(elm, evnt->GetEvnt(1));
    if (auto* ary = CArticRulDataCast<CArticRulDataAry>(m_data)) {
        CArticRulDataAry* target = nullptr;
        if (GetData(elm, &target) != 0) return 1;
        *target = *ary;
        return 0;
    }
    if (auto* vary = CArticRulDataCast<CArticRulDataVAry>(m_data)) {
        CArticRulDataVAry* target = nullptr;
        if (GetData(elm, &target) != 0) return 1;
        *target = *vary;
        return 0;
    }
    return 1;
}
