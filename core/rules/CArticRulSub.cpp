/*
 * Loads a numbered subroutine in two passes and manages its input and output parameters.
 * CheckHeader reads a line's header and, in the creating pass, makes empty parameters; LoadLine1
 * then checks bodies and may create an input's variable. LoadLine2 binds the parameters through
 * FindParamData, so it relies on what the first pass left in the tables. Both passes split
 * parameter bodies with FirstOperand, so they agree on what a body names. Copying follows a
 * similar order: variables first, then parameters, then the binding between them.
 */
#include "rules/CArticRulSub.h"

#include "base/Texts.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSetParse.h"
#include "rules/CArticRulUtil.h"

using rulparse::kDelims;

namespace {

// The variable kind a parameter body may name without member; false for another name.
bool PlainKind(const CExString& name, CArticRulDataTables::Kind& kind)
{
    using K = CArticRulDataTables::Kind;
    // "evnt" is left out because the callers treat it apart: its member rules differ from those of
    // these four kinds. On false, kind is not written.
    if (name == "val") kind = K::kVal;
    else if (name == "str") kind = K::kStr;
    else if (name == "ary") kind = K::kAry;
    else if (name == "vary") kind = K::kVAry;
    else return false;
    return true;
}

// Splits the body's first token. 0 with the parts, 1 for an empty body or token, or the
// operand scanner's result.
int FirstOperand(const CExString& body, CExString& name, int& number, CExString& member, int& cls)
{
    // Only the first token counts and the rest of the body is dropped. The scanner's member
    // number, value and text are dropped too; callers judge the operand by class, name, number and
    // member.
    if (body.empty()) return 1;
    qv::ByteString rest;
    CExString token = body.GetToken(rest, kDelims);
    if (token.empty()) return 1;
    CExString text;
    int memberNo = -1;
    double value = 0.0;
    return CArticRulUtil::DivParam(token, name, number, member, memberNo, value, text, cls);
}

template <class T>
void CopyParams(std::unique_ptr<CArticRulTable<T>>& dst, const CArticRulTable<T>& src, CArticRulSet* owner)
{
    // Builds a new table, so parameters dst held before are deleted rather than merged with those
    // of src.
    dst = std::make_unique<CArticRulTable<T>>(CArticRulSub::kTableSize);
    for (int i = 0; i < src.GetSize(); ++i) {
        const T* param = src.Get(i);
        // Empty slots are skipped but the index goes on, so parameter 7 of src lands in slot 7
        // here even when 0 to 6 are empty.
        if (!param) continue;
        auto copy = std::make_unique<T>(owner, param->GetDataNo());
        *copy = *param;
        dst->Store(i, std::move(copy));
    }
}

} // namespace

CArticRulSub::CArticRulSub(CArticRul* rul, CArticWrk* wrk) : CArticRulSet(rul, wrk)
{
    // Virtual calls made in a constructor run this class's versions, so an override in a derived
    // class has no effect here.
    NewDataInArray();
    NewDataOutArray();
}

CArticRulSub::~CArticRulSub()
{
    DeleteDataInArray();
    DeleteDataOutArray();
}

CArticRulSub& CArticRulSub::operator=(const CArticRulSub& src)
{
    if (this == &src) return *this;
    CArticRulSet::operator=(src);
    // Goes through StoreSubNo, not a plain assignment, so that the container holding this
    // subroutine hears of the new number.
    StoreSubNo(src.m_subNo);
    if (src.m_dataInArray) CopyDataInArray(src);
    if (src.m_dataOutArray) CopyDataOutArray(src);
    // Has to come last: it looks for this subroutine's own variables, which the rule-set copy
    // brings, and it walks the parameter tables just copied. Without it the copies would still
    // refer to variables of src.
    RebindParams(src);
    return *this;
}

void CArticRulSub::NewDataInArray() { m_dataInArray = std::make_unique<DataInArray>(kTableSize); }
void CArticRulSub::NewDataOutArray() { m_dataOutArray = std::make_unique<DataOutArray>(kTableSize); }
void CArticRulSub::DeleteDataInArray() { m_dataInArray.reset(); }
void CArticRulSub::DeleteDataOutArray() { m_dataOutArray.reset(); }

void CArticRulSub::ClearDataInArray()
{
    // The table object itself stays, so SetDataIn still accepts parameters afterwards; after
    // DeleteDataInArray it refuses them until NewDataInArray runs.
    if (m_dataInArray) m_dataInArray->Clear();
}

void CArticRulSub::ClearDataOutArray()
{
    if (m_dataOutArray) m_dataOutArray->Clear();
}

void CArticRulSub::CopyDataInArray(const CArticRulSub& src)
{
    if (src.m_dataInArray) CopyParams(m_dataInArray, *src.m_dataInArray, this);
}

void CArticRulSub::CopyDataOutArray(const CArticRulSub& src)
{
    if (src.m_dataOutArray) CopyParams(m_dataOutArray, *src.m_dataOutArray, this);
}

void CArticRulSub::RebindParams(const CArticRulSub& src)
{
    if (m_dataInArray)
        for (int i = 0; i < m_dataInArray->GetSize(); ++i)
            if (CArticRulDataIn* param = m_dataInArray->Get(i)) param->SetData(MapRulData(param->GetData(), src));
    if (m_dataOutArray)
        for (int i = 0; i < m_dataOutArray->GetSize(); ++i)
            if (CArticRulDataOut* param = m_dataOutArray->Get(i)) param->SetData(MapRulData(param->GetData(), src));
}

int CArticRulSub::GetInCount() const { return m_dataInArray ? m_dataInArray->GetCount() : 0; }
int CArticRulSub::GetOutCount() const { return m_dataOutArray ? m_dataOutArray->GetCount() : 0; }

int CArticRulSub::GetDataIn(std::uint32_t no, CArticRulDataIn** out) const
{
    CArticRulDataIn* param = GetDataIn(no);
    // Null is written when the parameter is not found, so the caller's pointer never keeps an old
    // value. A caller that only wants the result may pass null for out.
    if (out) *out = param;
    return param ? 1 : 0;
}


int CArticRulSub::GetDataOut(std::uint32_t no, CArticRulDataOut** out) const
{
    CArticRulDataOut* param = GetDataOut(no);
    if (out) *out = param;
    return param ? 1 : 0;
}


void CArticRulSub::SetSubNo(std::int32_t no) { StoreSubNo(no); }

void CArticRulSub::StoreSubNo(std::int32_t no)
{
    // An unchanged number is not reported to the container.
    if (no == m_subNo) return;
    // Stored before the container is told, so a GetSubNo call made from SubNoChanged already gives
    // the new number.
    m_subNo = no;
    if (m_holder) m_holder->SubNoChanged();
}

int CArticRulSub::SetDataIn(std::unique_ptr<CArticRulDataIn> param)
{
    if (!m_dataInArray || !param) return 0;
    // Read before the move: within one call the order of arguments is unspecified, and param could
    // be emptied before its number was read.
    const std::uint32_t no = param->GetDataNo();
    return m_dataInArray->Store(no, std::move(param));
}

int CArticRulSub::SetDataOut(std::unique_ptr<CArticRulDataOut> param)
{
    if (!m_dataOutArray || !param) return 0;
    const std::uint32_t no = param->GetDataNo();
    return m_dataOutArray->Store(no, std::move(param));
}

// ---- "#in" and "#out" lines ----

int CArticRulSub::CheckInParam(CExString& body)
{
    CExString name, member;
    int number = -1, cls = 0;
    if (int r = FirstOperand(body, name, number, member, cls)) return r;
    if (cls != rul::kClassRef) return 1;
    Kind kind;
    if (name == "evnt") {
        kind = kEvnt;
        // An existing event variable is taken as it is; with a member it is refused.
        if (HasRulData(kind, number)) return member.empty() ? 0 : 1;
    } else {
        if (!PlainKind(name, kind) || !member.empty()) return 1;
        // Two inputs may name the same variable; the second finds it here and passes.
        if (HasRulData(kind, number)) return 0;
    }
    return NewRulData(kind, number) ? 0 : 1;
}

int CArticRulSub::CheckOutParam(CExString& body)
{
    CExString name, member;
    int number = -1, cls = 0;
    if (int r = FirstOperand(body, name, number, member, cls)) return r;
    if (cls != rul::kClassRef || !member.empty()) return 1;
    // Preset for "evnt", the one name for which the next test skips PlainKind.
    Kind kind = kEvnt;
    if (name != "evnt" && !PlainKind(name, kind)) return 1;
    // Nothing is created here, unlike for an input: the variable has to exist by the time this
    // line is checked.
    return HasRulData(kind, number) ? 0 : 1;
}

CArticRulData* CArticRulSub::FindParamData(CExString& body) const
{
    CExString name, member;
    int number = -1, cls = 0;
    if (FirstOperand(body, name, number, member, cls) != 0 || cls != rul::kClassRef) return nullptr;
    // A member is not looked at for an event, so an input that CheckInParam accepted with one
    // still binds to the whole event variable.
    if (name == "evnt") return GetDataEvnt(number);
    Kind kind;
    if (!PlainKind(name, kind) || !member.empty()) return nullptr;
    // A getter that finds no variable of that number gives null, which MakeInInfo and MakeOutInfo
    // turn into a line error.
    switch (kind) {
    case kVal: return GetDataVal(number);
    case kStr: return GetDataStr(number);
    case kAry: return GetDataAry(number);
    case kVAry: return GetDataVAry(number);
    default: return nullptr;
    }
}

int CArticRulSub::MakeInInfo(CExString& body, const CExString& keyword, int number)
{
    // A negative number has to be refused before the cast below, which would turn -1 into
    // 4294967295.
    if (keyword != "in" || number < 0) return 1;
    CArticRulDataIn* param = GetDataIn(static_cast<std::uint32_t>(number));
    // The parameter was made by CheckHeader in the creating pass; this step only binds it.
    if (!param) return 1;
    CArticRulData* data = FindParamData(body);
    if (!data) return 1;
    param->SetData(data);
    return 0;
}

int CArticRulSub::MakeOutInfo(CExString& body, const CExString& keyword, int number)
{
    if (keyword != "out" || number < 0) return 1;
    CArticRulDataOut* param = GetDataOut(static_cast<std::uint32_t>(number));
    if (!param) return 1;
    CArticRulData* data = FindParamData(body);
    if (!data) return 1;
    param->SetData(data);
    return 0;
}

// ---- loading ----

int CArticRulSub::Load(const qv::StringList& lines)
{
    int dup = 0;
    return CArticRulSet::Load(lines, &dup);
}

void CArticRulSub::Clear()
{
    CArticRulSet::Clear();
    // Besides dropping the old number, -1 lets the next "#sub" header set one, since CheckHeader
    // takes a number only while none is set.
    StoreSubNo(-1);
    ClearDataInArray();
    ClearDataOutArray();
}

int CArticRulSub::LoadLine1(CExString& body, const CExString& keyword, int number)
{
    if (keyword == "in") return CheckInParam(body);
    if (keyword == "out") return CheckOutParam(body);
    if (keyword == "val") return CheckArithmetic(body);
    if (keyword == "str") return CheckStrParam(body);
    if (keyword == "evnt") return CheckEvntParam(body);
    if (keyword == "func") return CheckSrchFunc(body);
    // The number tells a call from the unit's own header: CheckHeader leaves -1 for "#sub:12",
    // which falls through to 0, while a call "#sub12" carries 12.
    if (keyword == "sub" && number >= 0) return CheckSrchSubRoutine(body, number);
    return 0;
}

int CArticRulSub::LoadLine2(CExString& body, const CExString& keyword, int number)
{
    if (keyword == "in") return MakeInInfo(body, keyword, number);
    if (keyword == "out") return MakeOutInfo(body, keyword, number);
    if (keyword == "val") return MakeArithmetic(body, keyword, number);
    if (keyword == "str") return MakeStrInfo(body, keyword, number);
    if (keyword == "evnt") return MakeEvntInfo(body, keyword, number);
    // A number that already has a step is a line error, so a second "#func" line cannot replace
    // the first.
    if (keyword == "func") return GetSrchEvnt(number) ? 1 : MakeSrchFunc(body, keyword, number);
    if (keyword == "sub" && number >= 0) return MakeSrchSubRoutine(body, keyword, number);
    return 0;
}

int CArticRulSub::CheckHeader(CExString& header, CExString& body, CExString& keyword, CExString& member,
                              int& number, int create, int* dup)
{
    keyword.clear();
    member.clear();
    number = -1;
    if (dup) *dup = 0;

    if (header == "set" || header == "exv" || header == "searched" || header == "prob") return 1;
    if (header == "sub") {
        if (body.empty()) return 1;
        qv::ByteString rest;
        const std::int32_t no = body.GetToken(rest, kDelims).ToLong(10);
        // Checked on every "#sub" header, even when the number is not going to be stored.
        if (no < 0 || no > rul::kMaxNo) return 1;
        // With no number yet, a creating pass over "12" stores 12. A later header "13", or the
        // pass that creates nothing, is accepted and leaves 12 in place.
        if (m_subNo == -1 && create && GetRul()) {
            StoreSubNo(no);
            // A number already in use is only flagged; it stays stored and the header is still
            // accepted.
            if (GetRul()->GetBySubNo(no) && dup) *dup = 1;
        }
        keyword = header;
        return 0;
    }
    if (header == "name") return CArticRulSet::CheckHeader(header, body, keyword, member, number, create, dup);

    CExString name, text;
    int memberNo = -1, cls = 0;
    double value = 0.0;
    // Scans a copy, so that header reaches the rule-set check below unchanged.
    CExString work(header);
    if (int r = CArticRulUtil::DivParam(work, name, number, member, memberNo, value, text, cls)) return r;
    keyword = name;
    // Refuses a member on the left side for every keyword that gets this far; "sub" headers and
    // "name" have returned already.
    if (!member.empty()) return 1;

    if (name == "in" || name == "out") {
        if (cls != rul::kClassPlain || number < 0) return 1;
        const auto no = static_cast<std::uint32_t>(number);
        const bool exists = name == "in" ? GetDataIn(no) != nullptr : GetDataOut(no) != nullptr;
        // For "#in3", the creating pass needs slot 3 empty and fills it, so a second "#in3" is an
        // error. The other pass needs the slot filled and creates nothing.
        if (!create) return exists ? 0 : 1;
        if (exists) return 1;
        if (name == "in") return SetDataIn(std::make_unique<CArticRulDataIn>(this, no)) ? 0 : 1;
        return SetDataOut(std::make_unique<CArticRulDataOut>(this, no)) ? 0 : 1;
    }
    if (name == "val" || name == "str" || name == "evnt")
        return CArticRulSet::CheckHeader(header, body, keyword, member, number, create, dup);
    // The number is not checked here; for "sub" the line handlers test it themselves.
    if (name == "func" || name == "sub") return 0;
    return 1;
}

void CArticRulSub::DispLoadErrMsg(const qv::ByteString& pass, const qv::ByteString& line, int result)
{
    if (!result) return;
    // The number can still be -1 here, when an error comes before a valid "#sub" header; the text
    // then says undefined instead of showing -1.
    const qv::ByteString no = m_subNo == -1 ? qv::ByteString(qv::txt::kRulUndefined) : qv::Format("%d", m_subNo);
    ReportLoadErr(qv::txt::kRulSubNoLabel + no, pass, line, result);
}

void CArticRulSub::DispSrchErrMsg(CArticSrchEvnt* step, int errFlag)
{
    if (!IsSrchErrReported(step, errFlag)) return;  // the text is built only when reported
    ReportSrchErr(qv::txt::kRulSubNoLabel + qv::IntText(m_subNo), step, errFlag);
}
