// The rule-set parser's argument-list lines: search steps ("#func"), subroutine calls
// ("#subN(...)") and expression calls ("#exp").
#include "rules/CArticRulSet.h"

#include "rules/ArticRulExpCatalog.h"
#include "rules/ArticRulSrchCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulCallStep.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulSetParse.h"
#include "rules/CArticRulSub.h"
#include "rules/CArticSrchEvnt.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

using rulparse::kArgDelimSet;
using rulparse::kArgDelims;
using rulparse::kDelimSet;
using rulparse::kDelims;
using rulparse::Operand;

namespace {

// Room for the masks of a search signature (inputs or outputs).
constexpr int kSrchMasks = rul::kMaxSrchArg;

// The argument signature of a search-step class.
struct SrchSignature {
    int inCount = 0;
    int outCount = 0;
    int inMasks[kSrchMasks] = {};
    int outMasks[kSrchMasks] = {};
};

// Reads the class name that opens a "#func" body and its signature (className and rest, what
// follows it: views into body).
int ReadSrchClass(const CExString& body, std::string_view& rest, std::string_view& className, SrchSignature& sig)
{
    if (body.empty()) return 1;
    CExCursor cursor(body);
    className = cursor.Token(kDelimSet);
    rest = cursor.Rest();
    return rul::GetSrchArgmentInfo(className, &sig.inCount, sig.inMasks, &sig.outCount, sig.outMasks);
}

// Whether an input argument of type fits a subroutine parameter bound to data.
bool FitsInput(int type, CArticRulData* data)
{
    if (type & (rul::kArgNum | rul::kArgValIn | rul::kArgMaskOnly | rul::kArgEvntMember))
        return CArticRulDataCast<CArticRulDataVal>(data) != nullptr;
    if (type & (rul::kArgText | rul::kArgStrIn)) return CArticRulDataCast<CArticRulDataStr>(data) != nullptr;
    if (type & rul::kArgEvnt) return CArticRulDataCast<CArticRulDataEvnt>(data) != nullptr;
    if (type & rul::kArgAryIn) return CArticRulDataCast<CArticRulDataAry>(data) != nullptr;
    if (type & rul::kArgVAryIn) return CArticRulDataCast<CArticRulDataVAry>(data) != nullptr;
    return false;
}

// Whether an output argument of type fits a subroutine parameter bound to data; -1 for a
// type that is no output.
int FitsOutput(int type, CArticRulData* data)
{
    switch (type) {
    case rul::kArgValOut: return CArticRulDataCast<CArticRulDataVal>(data) != nullptr;
    case rul::kArgStrOut: return CArticRulDataCast<CArticRulDataStr>(data) != nullptr;
    case rul::kArgEvntOut: return CArticRulDataCast<CArticRulDataEvnt>(data) != nullptr;
    case rul::kArgAryOut: return CArticRulDataCast<CArticRulDataAry>(data) != nullptr;
    case rul::kArgVAryOut: return CArticRulDataCast<CArticRulDataVAry>(data) != nullptr;
    default: return -1;
    }
}

bool LineStartsWith(const qv::ByteString& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Drops the separators that end the previous argument (",", parentheses), so that a sign
// written before an argument ("-_val5") is seen; braces stay, they mark event groups.
void SkipArgSeparators(CExCursor& body)
{
    while (!body.empty() && (body.Front() == ',' || body.Front() == '(' || body.Front() == ')')) body.Skip(1);
}

void SkipArgSeparators(CExString& body)
{
    CExCursor cursor(body);
    SkipArgSeparators(cursor);
    cursor.StoreRest(body);
}

} // namespace

// Fills elm from a classified argument as search steps and subroutine calls take it:
// variables of the four plain kinds (which must exist), events with a navigation word or a
// member, numbers, and (textOk) text constants. 0, or 1 for any other form.
static int FillArgument(const CArticRulSet& set, const Operand& op, int textOk, CArticRulElm& elm)
{
    if (op.member.empty()) {
        CArticRulData* var = nullptr;
        bool named = true;
        if (op.name == "val")
            var = set.GetDataVal(op.number);
        else if (op.name == "str")
            var = set.GetDataStr(op.number);
        else if (op.name == "ary")
            var = set.GetDataAry(op.number);
        else if (op.name == "vary")
            var = set.GetDataVAry(op.number);
        else
            named = false;
        if (named) {
            if (!var) return 1;
            elm.SetRulData(var);
            return 0;
        }
        if (op.name == "exv") return 1;
    }
    if (op.IsEvntName()) {
        std::uint8_t code = rul::NavCodeOf(op.member);
        if (code == 0) {
            code = rul::MemberCodeOf(op.member);
            if (code == 0) return 1;
            if (code == rul::kMemProb || code == rul::kMemCre) {
                if (op.memberNo < 0) return 1;
                elm.SetData(op.memberNo);
            }
        }
        // An event variable no line defines leaves the element without variable.
        elm.SetRulData(op.name == "thisEvnt" ? set.GetDataEvnt() : set.GetDataEvnt(op.number));
        elm.SetDataType(code);
        return 0;
    }
    if (op.IsNumber()) {
        elm.SetData(op.value);
        return 0;
    }
    if (textOk && op.IsText()) {
        elm.SetStrData(qv::ByteString(op.text));
        return 0;
    }
    return 1;
}

// ReadCallArgument's reading: the element comes from newElm() (CArticRulElm&), asked once a token
// is classified; *read is set when it holds a whole argument.
template <class NewElm>
static int ReadArgumentInto(const CArticRulSet& set, CExCursor& body, int textOk, int& cls, NewElm newElm, bool* read)
{
    *read = false;
    SkipArgSeparators(body);
    const int plus = rulparse::TakeSign(body);
    const std::string_view tok = body.Token(kArgDelimSet);
    if (tok.empty()) return 0;
    Operand op;
    if (int r = op.Classify(tok)) return r;
    cls = op.cls;
    CArticRulElm& elm = newElm();
    elm.SetPlus(plus);
    if (int r = FillArgument(set, op, textOk, elm)) return r;
    *read = true;
    return 0;
}

int CArticRulSet::ReadCallArgument(CExCursor& body, int textOk, int& cls, std::unique_ptr<CArticRulElm>& elm)
{
    std::unique_ptr<CArticRulElm> made;
    bool read = false;
    const auto newElm = [&made]() -> CArticRulElm& {
        made = std::make_unique<CArticRulElm>();
        return *made;
    };
    if (int r = ReadArgumentInto(*this, body, textOk, cls, newElm, &read)) return r;
    if (read) elm = std::move(made);
    return 0;
}

// The one argument loop of "#func" and "#sub" lines: readOne(args, cls, elm) reads the next
// argument (as ReadCallArgument), each element read is handed with its class to keep. 0, or the
// first failure.
template <class ReadOne, class Keep>
static int ReadCallArguments(CExCursor& args, ReadOne readOne, Keep keep)
{
    while (!args.empty()) {
        int cls = 0;
        std::unique_ptr<CArticRulElm> elm;
        if (int r = readOne(args, cls, elm)) return r;
        if (elm) keep(cls, std::move(elm));
    }
    return 0;
}

// Walks the tokens of a call's argument list as the checks see them: each classified and typed,
// then handed to take, which answers 0 to go on, -1 to stop and anything else as the failure.
template <class Take>
static int WalkArgTypes(CArticRulSet* set, CExCursor rest, Take take)
{
    while (!rest.empty()) {
        const std::string_view tok = rest.Token(kArgDelimSet);
        if (tok.empty()) continue;
        Operand op;
        if (int r = op.Classify(tok)) return r;
        int type = 0;
        if (int r = op.ArgType(set, 1, type)) return r;
        if (int r = take(op, type)) return r < 0 ? 0 : r;
    }
    return 0;
}

// ---- search steps ----

int CArticRulSet::CheckSrchFunc(CExString& body)
{
    std::string_view rest;
    std::string_view className;
    SrchSignature sig;
    if (int r = ReadSrchClass(body, rest, className, sig)) return r;
    return CheckSrchArgument(rest, sig.inCount, sig.inMasks, sig.outCount, sig.outMasks);
}

int CArticRulSet::CheckSrchArgument(std::string_view body, int inCount, const int* inMasks, int outCount,
                                    const int* outMasks)
{
    int in = 0;
    int out = 0;
    const int r = WalkArgTypes(this, CExCursor(body), [&](const Operand&, int type) {
        if (in < inCount) {
            if (!rul::ArgFits(type, inMasks[in])) return -1;
            ++in;
        } else if (out < outCount) {
            if (!rul::ArgFits(type, outMasks[out])) return -1;
            ++out;
        }
        return 0;
    });
    if (r) return r;
    return in == inCount && out == outCount ? 0 : 1;
}

int CArticRulSet::MakeSrchFunc(CExString& body, const CExString& /*keyword*/, int number)
{
    std::string_view rest;
    std::string_view className;
    SrchSignature sig;
    if (int r = ReadSrchClass(body, rest, className, sig)) return r;
    if (number < 0) return 1;
    return MakeSrchArgument(rest, className, static_cast<std::uint32_t>(number), sig.inCount, sig.inMasks,
                            sig.outCount, sig.outMasks);
}

int CArticRulSet::MakeSrchArgument(std::string_view body, std::string_view className, std::uint32_t stepNo,
                                   int inCount, const int* /*inMasks*/, int outCount, const int* /*outMasks*/)
{
    // The arguments are read into elements of the line's own (the step copies them); those past
    // the most a step takes are only counted, which fails the line.
    std::array<std::optional<CArticRulElm>, rul::kMaxSrchElms> held;
    std::array<CArticRulElm*, rul::kMaxSrchElms> elms{};
    std::optional<CArticRulElm> spare;
    std::size_t count = 0;
    CExCursor args(body);
    const auto newElm = [&]() -> CArticRulElm& { return count < held.size() ? held[count].emplace() : spare.emplace(); };
    while (!args.empty()) {
        int cls = 0;
        bool read = false;
        // Text constants are no search-step arguments, whatever a signature admits.
        if (int r = ReadArgumentInto(*this, args, 0, cls, newElm, &read)) return r;
        if (!read) continue;
        if (count < held.size()) elms[count] = &*held[count];
        ++count;
    }
    if (count != static_cast<std::size_t>(inCount + outCount)) return 1;
    if (GetSrchEvnt(static_cast<int>(stepNo))) return 1;

    std::unique_ptr<CArticSrchEvnt> step;
    if (int r = rul::MakeSrchEvnt(this, className, stepNo, std::span<CArticRulElm* const>(elms.data(), std::min(count, elms.size())),
                                &step))
        return r;
    if (!step) return 1;
    CArticSrchEvnt* raw = step.get();
    if (!SetSrchEvnt(std::move(step))) return 1;
    return AddTailSrchEvntList(raw) ? 0 : 1;
}

// ---- subroutine calls ----

// Reads the optional condition of a call ("#sub10:_val3(...)"): 0 and *cond for a valid
// condition, 1 without one (or for a token that is no condition), the failure of a token
// that names no existing value variable in *bad.
static int ReadCallCondition(const CArticRulSet& set, CExString& body, CArticRulDataVal** cond, int* bad)
{
    *cond = nullptr;
    *bad = 0;
    if (body.empty() || body[0] != ':') return 1;
    const CExString tok = body.GetToken(body, kDelims);
    if (tok.empty() || tok[0] != '_') return 1;  // dropped: the call has no condition
    Operand op;
    if (int r = op.Classify(tok)) {
        *bad = r;
        return 1;
    }
    if (op.cls != rul::kClassRef || op.name != "val" || !op.member.empty() || !set.GetDataVal(op.number)) {
        *bad = 1;
        return 1;
    }
    *cond = set.GetDataVal(op.number);
    return 0;
}

int CArticRulSet::CheckSrchSubRoutine(CExString& body, int subNo)
{
    if (!m_rul || subNo < 0) return 1;
    CArticRulDataVal* cond = nullptr;
    int bad = 0;
    CExString args(body);  // the body stays as it is for pass 2
    const int verdict = ReadCallCondition(*this, args, &cond, &bad);
    if (bad) return bad;
    CArticRulSub* sub = m_rul->GetBySubNo(subNo);
    if (!sub) return verdict;
    return CheckSrchSubArgument(args, sub);
}

int CArticRulSet::CheckSrchSubArgument(CExString& body, CArticRulSub* sub)
{
    if (!sub) return 1;
    const int inCount = sub->GetInCount();
    const int outCount = sub->GetOutCount();
    int in = 0;
    int out = 0;
    const int r = WalkArgTypes(this, CExCursor(body), [&](const Operand& op, int type) {
        if (op.cls == rul::kClassOut) {
            CArticRulDataOut* param = sub->GetDataOut(static_cast<std::uint32_t>(out + 1));
            if (!param || !param->GetData()) return 1;
            const int fits = FitsOutput(type, param->GetData());
            if (fits < 0) return 1;
            if (fits) ++out;
        } else {
            CArticRulDataIn* param = sub->GetDataIn(static_cast<std::uint32_t>(in + 1));
            if (!param || !param->GetData() || type == 0) return 1;
            if (FitsInput(type, param->GetData())) ++in;
        }
        return 0;
    });
    if (r) return r;
    return in == inCount && out == outCount ? 0 : 1;
}

int CArticRulSet::MakeSrchSubRoutine(CExString& body, const CExString& /*keyword*/, int subNo)
{
    if (!m_rul || subNo < 0) return 1;
    CArticRulDataVal* cond = nullptr;
    int bad = 0;
    const int verdict = ReadCallCondition(*this, body, &cond, &bad);
    if (bad) return bad;
    CArticRulSub* sub = m_rul->GetBySubNo(subNo);
    if (!sub) return verdict;  // accepted only with a condition; nothing is built

    std::unique_ptr<CArticRulCallStep> step = rul::MakeSrchCall(this, static_cast<std::uint32_t>(m_subRoutineCount));
    if (!step) return 1;
    if (int r = MakeSrchSubArgment(body, sub, step.get())) return r;
    step->SetCondition(cond);
    step->SetSubNo(subNo);
    CArticRulCallStep* raw = step.get();
    int result = SetSubRoutine(std::move(step)) && AddTailSrchEvntList(raw) ? 0 : 1;
    ++m_subRoutineCount;
    return result;
}

int CArticRulSet::MakeSrchSubArgment(CExString& body, CArticRulSub* sub, CArticRulCallStep* step)
{
    if (!sub || !step) return 1;
    CArticRulElmList* ins = step->GetRulElmInList();
    CArticRulElmList* outs = step->GetRulElmOutList();
    if (!ins || !outs) return 1;

    CExCursor args(body);
    const auto readOne = [this](CExCursor& a, int& cls, std::unique_ptr<CArticRulElm>& elm) {
        return ReadCallArgument(a, 1, cls, elm);
    };
    int result = ReadCallArguments(args, readOne, [&](int cls, std::unique_ptr<CArticRulElm> elm) {
        (cls == rul::kClassOut ? outs : ins)->AddTail(elm.release());
    });
    if (result == 0 && (ins->GetCount() != sub->GetInCount() || outs->GetCount() != sub->GetOutCount()))
        result = 1;
    if (result) {
        ins->DeleteAll();
        outs->DeleteAll();
    }
    return result;
}

// ---- expression calls ----

int CArticRulSet::CheckExpFunc(CExString& body)
{
    int verdict = 1;
    CExString rest(body);
    while (!rest.empty()) {
        const CExString tok = rest.GetToken(rest, kDelims);
        if (tok.empty()) continue;
        if (tok[0] == '_') {
            Operand op;
            if (int r = op.Classify(tok)) return r;
            if (op.cls != rul::kClassRef || op.name != "val" || !op.member.empty() || !GetDataVal(op.number))
                return 1;
            continue;
        }
        if (tok == "nSrch" || tok == "Mstr") {
            verdict = 0;
            continue;
        }
        int count = 0;
        int masks[rul::kMaxExpArg] = {};
        if (int r = rul::GetExpArgmentInfo(tok, &count, masks)) return r;
        return CheckExpArgument(rest, count, masks);
    }
    return verdict;
}

int CArticRulSet::CheckExpArgument(CExString& body, int count, const int* masks)
{
    int index = 0;
    bool groupOpen = false;
    std::int32_t groupCount = 0;
    int members = 0;
    CExString rest(body);
    while (!rest.empty()) {
        CExString tok = rest.GetTokenMB(rest, kArgDelims);
        if (tok.empty()) continue;

        bool isMember = true;
        if (!groupOpen && LineStartsWith(rest, "{")) {
            if (!rulparse::ReadWholeNumber(tok, groupCount)) return 1;
            groupOpen = true;
            members = 0;
            if (LineStartsWith(rest, "{}")) {
                rest.erase(0, 1);  // an empty group: "}" closes it below
                isMember = false;
            } else {
                tok = rest.GetTokenMB(rest, kArgDelims);
                isMember = !tok.empty();
            }
        }

        if (isMember) {
            Operand op;
            if (int r = op.Classify(tok)) return r;
            int type = 0;
            if (int r = op.ArgType(this, 1, type)) return r;
            if (groupOpen) {
                if (type != rul::kArgEvnt || members + 1 > groupCount) return 1;
                ++members;
            } else if (index < count) {
                if (!rul::ArgFits(type, masks[index])) return 1;
                ++index;
            }
        }

        if (groupOpen && LineStartsWith(rest, "}")) {
            if (members != groupCount || index >= count || !(masks[index] & rul::kArgEvntGroup)) return 1;
            groupOpen = false;
            ++index;
        }
    }
    return index == count ? 0 : 1;
}

int CArticRulSet::MakeExpFunc(CExString& body, const CExString& /*keyword*/, int number)
{
    CArticRulDataVal* cond = nullptr;
    int searched = 1;
    int mstr = 0;
    bool prefix = false;
    CExString rest(body);
    while (!rest.empty()) {
        const CExString tok = rest.GetToken(rest, kArgDelims);
        if (tok.empty()) continue;
        if (tok[0] == '_') {
            Operand op;
            if (int r = op.Classify(tok)) return r;
            if (op.cls != rul::kClassRef || op.name != "val" || !op.member.empty()) return 1;
            cond = GetDataVal(op.number);
            if (!cond) return 1;
            continue;
        }
        if (tok == "nSrch") {
            searched = 0;
            prefix = true;
            continue;
        }
        if (tok == "Mstr") {
            mstr = 1;
            prefix = true;
            continue;
        }

        int count = 0;
        int masks[rul::kMaxExpArg] = {};
        if (int r = rul::GetExpArgmentInfo(tok, &count, masks)) return r;
        if (GetRulExpEvnt(number)) return 1;

        auto elms = std::make_unique<CArticRulElmList>();
        int result = MakeExpArgument(rest, elms.get());
        if (result == 0) {
            auto rec = std::make_unique<CArticRulExpEvnt>(this, static_cast<std::uint32_t>(number));
            rec->SetExpEvntName(tok);
            rec->SetRulElmList(std::move(elms));
            rec->SetRulDataVal(cond);
            rec->SetSearched(searched);
            rec->SetMstr(mstr);
            CArticRulExpEvnt* raw = rec.get();
            result = SetRulExpEvnt(std::move(rec)) && AddTailRulExpEvntList(raw) ? 0 : 1;
        }
        SetHasExp(1);
        return result;
    }
    return prefix ? 0 : 1;
}

int CArticRulSet::MakeExpArgument(CExString& body, CArticRulElmList* list)
{
    if (!list) return 1;
    CArticRulElmList built;  // the line's elements until all are read
    CArticRulElmList* group = nullptr;
    while (!body.empty()) {
        SkipArgSeparators(body);
        const int plus = CheckSign(body, kDelims);
        CExString tok = body.GetTokenMB(body, kArgDelims);
        if (tok.empty()) continue;

        bool isMember = true;
        if (!group && LineStartsWith(body, "{")) {
            // An event group: one element whose nested list holds the events.
            auto elm = std::make_unique<CArticRulElm>();
            elm->SetPlus(plus);
            elm->NewRulElmList();
            group = elm->GetRulElmList();
            built.AddTail(elm.release());
            if (LineStartsWith(body, "{}")) {
                body.erase(0, 1);
                isMember = false;
            } else {
                tok = body.GetTokenMB(body, kArgDelims);
                isMember = !tok.empty();
            }
        }

        if (isMember) {
            Operand op;
            if (int r = op.Classify(tok)) return r;
            auto elm = std::make_unique<CArticRulElm>();
            elm->SetPlus(group ? 1 : plus);
            if (op.cls == rul::kClassOut) {
                CArticRulDataVAry* vary = op.name == "vary" && op.member.empty() ? GetDataVAry(op.number) : nullptr;
                if (!vary) return 1;
                elm->SetRulData(vary);
                elm->SetDataType(CArticRulExpEvnt::kVAryOut);
            } else if (op.cls != rul::kClassRef && !op.IsNumber() && !op.IsText()) {
                return 1;  // a name without underscore
            } else {
                if (int r = FillArgument(*this, op, 1, *elm)) return r;
                if (op.name == "vary" && op.member.empty()) elm->SetDataType(CArticRulExpEvnt::kVAryIn);
            }
            (group ? group : static_cast<CArticRulElmList*>(&built))->AddTail(elm.release());
        }

        if (group && LineStartsWith(body, "}")) {
            group = nullptr;
            body.erase(0, 1);
        }
    }
    // Hand the elements over to the caller's list.
    while (!built.IsEmpty()) list->AddTail(built.RemoveHead());
    return 0;
}
