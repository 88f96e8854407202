// The rule-set parser: the two passes, headers, arithmetic, text, event, exclusion,
// "searched" and "#prob" lines, and the load-error report.
#include "rules/CArticRulSet.h"

#include "base/Texts.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSetParse.h"
#include "rules/CArticRulVarGraph.h"
#include "work/CArticErr.h"

#include <span>
#include <string_view>
#include <vector>

using rulparse::kDelims;
using rulparse::Operand;

namespace {

// Turns the text lines of a rule set into the set's variables, lists and settings, in two passes
// over the same cleaned lines. Pass 1 cuts each header off, creates the variable it names and
// checks the body; pass 2 runs only when no line failed and fills those variables from the bodies.
// The Check methods belong to pass 1 and their Make counterparts to pass 2. Both return 0 for
// success, and Load reports every line that gives another result. While a load runs, m_varGraph
// points at a graph that the Make methods consult to refuse circular definitions.
const qv::ByteString kPass1 = "Load (Phase-1)";
const qv::ByteString kPass2 = "Load (Phase-2)";

// Deepest parenthesis nesting an arithmetic body may have; groups are built recursively.
constexpr int kMaxGroupDepth = 100;

// Counts open parentheses without parsing: 100 nested groups pass, the 101st open one returns
// true. A ')' with nothing open is ignored, so stray ones cannot lower the count and hide real
// nesting that follows.
bool TooDeep(const qv::ByteString& text)
{
    int depth = 0;
    for (char c : text) {
        if (c == '(' && ++depth > kMaxGroupDepth) return true;
        if (c == ')' && depth > 0) --depth;
    }
    return false;
}

// out becomes raw as RemoveBlankOutsideQuote and then CutComment leave it (a ';' is never
// removed, so the comment starts at the first one in raw), in one pass; out's room is reused.
void CleanLine(const qv::ByteString& raw, CExString& out)
{
    // Without a ';' find gives npos and substr keeps the whole line. A ';' between quotes starts
    // the comment too.
    const std::string_view text = std::string_view(raw).substr(0, raw.find(';'));
    // The result can only be shorter than the text, so this size is enough for the writes through
    // the raw pointer.
    out.resize(text.size());
    char* to = out.data();
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        // Tabs go even inside quotes, blanks only outside them. The line #str1 "a b" ; x thus
        // becomes #str1"a b", with the quote characters kept.
        if (c == '\t' || (c == ' ' && !quoted)) continue;
        *to++ = c;
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
}

// One prepared line of a load: cleaned once and its header read once, in pass 1.
struct PreparedLine {
    // Points into the list passed to Load, so it may be read only while that load runs.
    const qv::ByteString* raw = nullptr;
    CExString body;  // the cleaned line until its header is cut off
    CExString keyword;
    // -1 means the header carried no number.
    int number = -1;
};

// The prepared lines of the loads on one thread, kept with their strings' room: a load reuses
// the strings of the load before it instead of allocating every line anew. A load that starts
// while another one on the thread holds them uses lines of its own.
struct PreparedLines {
    // Only grows during a load. Entries beyond the current line count are leftovers of earlier
    // loads and must not be read.
    std::vector<PreparedLine> lines;
    bool busy = false;
};

// "exv7" / "inv23": a condition token of a "#prob" line.
bool IsCondition(const CExString& tok)
{
    // Needs at least one character after the prefix, so a bare "exv" is not a condition and is
    // handed to the arithmetic part.
    return tok.size() > 3 && (tok.compare(0, 3, "exv") == 0 || tok.compare(0, 3, "inv") == 0);
}

} // namespace

// ---- the two passes ----

int CArticRulSet::Load(const qv::StringList& lines, int* dup)
{
    // The load changes only this set's elements; the set derives its pre-test at its end.
    const CArticRulElm::SetOwnEdits ownEdits;
    // Runs before the empty-list test, so even a load that fails for lack of lines has cleared the
    // set.
    Clear();
    if (lines.IsEmpty()) return 1;

    // The cycle checks of this load share one variable graph.
    CArticRulVarGraph graph;
    // The graph is a local of Load, so the member must return to null on every way out. Declared
    // after the graph, this guard is destroyed before it, and m_varGraph never outlives what it
    // points at.
    struct GraphScope {
        CArticRulVarGraph*& slot;
        ~GraphScope() { slot = nullptr; }
    } scope{m_varGraph};
    m_varGraph = &graph;

    // Each line is cleaned once and its header read once, in pass 1: pass 2 runs only when
    // every line passed, and a header read again (without creating) gives the same. The
    // pass 1 checks leave the body as they found it.
    thread_local PreparedLines kept;
    PreparedLines own;
    PreparedLines& prepared = kept.busy ? own : kept;
    // Releases the chosen lines on every return. Without it, one failed load would leave kept busy
    // and later loads on the thread would no longer reuse its strings.
    struct Hold {
        bool& busy;
        ~Hold() { busy = false; }
    } hold{prepared.busy};
    prepared.busy = true;
    std::size_t count = 0;
    for (const qv::ByteString& raw : lines) {
        if (count == prepared.lines.size()) prepared.lines.emplace_back();
        PreparedLine& line = prepared.lines[count];
        CleanLine(raw, line.body);
        // count is not raised here, so the next line overwrites this slot and blank or
        // comment-only lines leave no gap.
        if (line.body.empty()) continue;
        line.raw = &raw;
        // The slot may still hold the keyword and number of an earlier load.
        line.keyword.clear();
        line.number = -1;
        ++count;
    }
    // Taken only after the vector has stopped growing, because emplace_back can move the elements
    // and would invalidate the span.
    const std::span<PreparedLine> work(prepared.lines.data(), count);

    int result = 0;
    for (int pass = 1; pass <= 2; ++pass) {
        for (PreparedLine& line : work) {
            int flag = 0;
            int r = 0;
            if (pass == 1) {
                r = ReadLineHeader(line.body, line.keyword, line.number, 1, &flag);
                // ReadLineHeader has cut the header off body by now, so both passes work on the
                // same remaining text.
                if (r == 0) r = LoadLine1(line.body, line.keyword, line.number);
            } else {
                r = LoadLine2(line.body, line.keyword, line.number);
            }
            // The bit is only ever added, so the caller has to zero *dup before the load. A
            // duplicate set number is signalled this way and does not fail the load.
            if (flag && dup) *dup |= 1;
            DispLoadErrMsg(pass == 1 ? kPass1 : kPass2, *line.raw, r);
            // The loop goes on after a failure so that each bad line of the pass is reported; the
            // last nonzero result is the one returned.
            if (r) result = r;
        }
        // Pass 2 relies on the variables and cut bodies that pass 1 leaves, so it must not start
        // after a failed line.
        if (result) return result;
    }
    ResetPreTest(true);
    return 0;
}

// Splits the first token off text, leaving only the body there, and lets CheckHeader interpret the
// name behind the '#'. A line that starts with neither '#' nor ';' fails.
int CArticRulSet::ReadLineHeader(CExString& text, CExString& keyword, int& number, int create, int* dup)
{
    if (text.empty()) return 1;
    CExCursor cursor(text);
    const std::string_view token = cursor.Token(rulparse::kDelimSet);
    const char lead = token.empty() ? '\0' : token[0];
    CExString header;
    // For "#val7" this keeps "val7". The copy has to be made before StoreRest rewrites the string
    // that token looks into.
    if (lead == '#') header.assign(token.substr(1));
    cursor.StoreRest(text);  // the token is gone from here on
    if (lead == ';') return 0;
    if (lead != '#') return 1;

    CExString member;
    if (int r = CheckHeader(header, text, keyword, member, number, create, dup)) return r;
    return member.empty() ? 0 : 1;
}

// Picks the body check by keyword. Headers such as "set", "dir" and "name" fall through to 0
// because CheckHeader has already read and stored their values.
int CArticRulSet::LoadLine1(CExString& body, const CExString& keyword, int number)
{
    // A step or expression call without number passes here; pass 2 cannot file it.
    if (keyword == "func") return CheckSrchFunc(body);
    if (keyword == "val") return CheckArithmetic(body);
    if (keyword == "str") return CheckStrParam(body);
    if (keyword == "evnt") return CheckEvntParam(body);
    if (keyword == "exv") return CheckExvParam(body);
    if (keyword == "searched") return CheckSrchdParam(body);
    if (keyword == "sub") return number < 0 ? 0 : CheckSrchSubRoutine(body, number);
    if (keyword == "prob") return CheckProbParam(body);
    if (keyword == "exp") return CheckExpFunc(body);
    return 0;
}

// Fills what pass 1 created, using the stored keyword and number instead of reading the header
// again.
int CArticRulSet::LoadLine2(CExString& body, const CExString& keyword, int number)
{
    // CheckHeader lets "func" through without looking for an earlier definition, so a repeated
    // number is refused here.
    if (keyword == "func") return GetSrchEvnt(number) ? 1 : MakeSrchFunc(body, keyword, number);
    if (keyword == "val") return MakeArithmetic(body, keyword, number);
    if (keyword == "str") return MakeStrInfo(body, keyword, number);
    if (keyword == "evnt") return MakeEvntInfo(body, keyword, number);
    if (keyword == "searched") return MakeSrchdParam(body);
    if (keyword == "sub") return number < 0 ? 0 : MakeSrchSubRoutine(body, keyword, number);
    if (keyword == "prob") return MakeProbParam(body, keyword, number);
    if (keyword == "exp") return MakeExpFunc(body, keyword, number);
    return 0;  // exv (stored in pass 1), set, dir, name
}

// Recognises the header and, when create is set, carries out its effect: a setting is stored or a
// variable is made. Without create, a val, str or evnt header succeeds only if its variable
// already exists.
int CArticRulSet::CheckHeader(CExString& header, CExString& body, CExString& keyword, CExString& member,
                              int& number, int create, int* dup)
{
    keyword.clear();
    member.clear();
    number = -1;
    if (dup) *dup = 0;

    // A numbered header ("val7", "func12") ends in a digit, a named one never does.
    const bool named = header.empty() || header.back() < '0' || header.back() > '9';
    if (named && header == "set") {
        if (body.empty()) return 1;
        qv::ByteString rest;
        const std::int32_t no = body.GetToken(rest, kDelims).ToLong(10);
        if (no > rul::kMaxNo) return 1;
        // The first "#set" line wins; a later one is still range-checked and accepted but changes
        // nothing.
        if (m_setNo == -1 && create && m_rul) {
            m_setNo = no;
            if (m_rul->GetBySetNo(no) && dup) *dup = 1;
        }
        keyword = header;
        return 0;
    }
    if (named && header == "dir") {
        if (body.empty()) return 1;
        qv::ByteString rest;
        const std::int32_t dir = body.GetToken(rest, kDelims).ToLong(10);
        if (dir < 0 || dir > 3) return 1;
        // Unlike the set number and the name, a later "#dir" line replaces the earlier value.
        if (create) m_direction = dir;
        keyword = header;
        return 0;
    }
    if (named && header == "name") {
        if (body.empty()) return 1;
        qv::ByteString rest;
        const CExString name = body.GetToken(rest, kDelims);
        if (!m_name) return 1;
        // Only an empty name is filled, so the first "#name" line wins.
        if (m_name->empty() && create) *m_name = name;
        keyword = header;
        return 0;
    }
    if (named && (header == "exv" || header == "searched" || header == "prob")) {
        keyword = header;
        return 0;
    }

    Operand op;
    if (int r = op.Classify(header)) return r;
    keyword.assign(op.name);
    member.assign(op.member);
    number = op.number;
    // A header names a whole variable, so a member part is refused.
    if (!member.empty()) return 1;

    Kind kind;
    if (keyword == "val")
        kind = kVal;
    else if (keyword == "str")
        kind = kStr;
    else if (keyword == "evnt")
        kind = kEvnt;
    else if (keyword == "func" || keyword == "sub" || keyword == "exp")
        return 0;
    else
        return 1;

    // Only the plain form may define a variable; the reference form belongs in bodies.
    if (op.cls != rul::kClassPlain) return 1;
    const int exists = HasRulData(kind, number);
    if (!create) return exists ? 0 : 1;
    if (exists) return 1;  // a second definition
    return NewRulData(kind, number) ? 0 : 1;
}

// Removes what TakeSign consumed from the front of text and returns its result, which
// SetArithmetic stores in the element. It has to run before the operand token is taken.
int CArticRulSet::CheckSign(CExString& text, const qv::ByteString& /*delims*/)
{
    CExCursor cursor(text);
    const int plus = rulparse::TakeSign(cursor);
    cursor.StoreRest(text);
    return plus;
}

// ---- pass 1 ----

int CArticRulSet::CheckArithmetic(CExString& body)
{
    // Tested in pass 1 as well, so an overly nested body is reported before pass 2 would recurse
    // into it.
    if (TooDeep(body)) return 1;
    // Starts as failure, so a body without a single usable token is refused.
    int verdict = 1;
    CExCursor rest(body);
    while (!rest.empty()) {
        const std::string_view tok = rest.Token(rulparse::kDelimSet);
        if (tok.empty()) continue;
        Operand op;
        if (int r = op.Classify(tok)) return r;
        // Reset for each token, so the last token decides unless an earlier one returned at once.
        verdict = 1;
        if (op.cls == rul::kClassRef && op.name == "val" && op.member.empty()) {
            // The variable must already exist, which means its header stood on an earlier line or
            // on this one. A reference "_val2" above the "#val2" line fails here, while "_val1"
            // inside "#val1" passes and is left to the cycle check in pass 2.
            if (!GetDataVal(op.number)) return 1;
            verdict = 0;
        } else if (op.cls == rul::kClassRef && op.name == "exv" && op.member.empty()) {
            return 1;
        } else if (op.cls == rul::kClassRef && op.IsEvntName()) {
            if (op.name == "evnt" && !GetDataEvnt(op.number)) return 1;
            if (rul::MemberCodeOf(op.member) == 0) return 1;
            verdict = 0;
        } else if (op.IsNumber()) {
            verdict = 0;
        }
        // Any other form is settled by the tokens after it (pass 2 reads bare names).
    }
    return verdict;
}

// Looks at the first token only: it must refer to "thisEvnt" or an event variable created so far,
// with a member that NavCodeOf knows. A variable naming itself passes here, since its header has
// just created it; MakeEvntInfo refuses it.
int CArticRulSet::CheckEvntParam(CExString& body)
{
    if (body.empty()) return 1;
    qv::ByteString rest;
    const CExString tok = body.GetToken(rest, kDelims);
    Operand op;
    if (int r = op.Classify(tok)) return r;
    if (op.cls != rul::kClassRef) return 1;
    if (op.name == "evnt" ? !GetDataEvnt(op.number) : op.name != "thisEvnt") return 1;
    return rul::NavCodeOf(op.member) != 0 ? 0 : 1;
}

// Accepts any text, even none; MakeStrInfo then decides what is stored.
int CArticRulSet::CheckStrParam(CExString& /*body*/) { return 0; }

// Unlike the other checks this one already stores its numbers, which is why LoadLine2 has no
// branch for "exv". Running it twice on a line would add them twice.
int CArticRulSet::CheckExvParam(CExString& body)
{
    if (!m_dataExv || body.empty()) return 1;
    int count = 0;
    // Works on a copy because the body must stay as it was found.
    CExString rest(body);
    while (!rest.empty()) {
        const CExString tok = rest.GetToken(rest, kDelims);
        if (tok.empty()) continue;
        std::int32_t no = 0;
        if (!rulparse::ReadMarkNumber(tok, no)) return 1;
        m_dataExv->AddTailElm(no);
        ++count;
    }
    // A line made up of delimiters alone adds nothing and counts as an error.
    return count ? 0 : 1;
}

// Checks the form of the tokens but not whether a numbered event variable exists. Each token
// overwrites the verdict; SetSrchdParam stops at the first unsuitable one.
int CArticRulSet::CheckSrchdParam(CExString& body)
{
    if (!m_dataSrchd || body.empty()) return 1;
    int verdict = 1;
    CExCursor rest(body);
    while (!rest.empty()) {
        const std::string_view tok = rest.Token(rulparse::kDelimSet);
        if (tok.empty()) continue;
        Operand op;
        if (int r = op.Classify(tok)) return r;
        verdict = op.cls == rul::kClassRef && op.IsEvntName() && rul::NavCodeOf(op.member) != 0 ? 0 : 1;
    }
    return verdict;
}

// Skips the leading exv and inv conditions, checking their numbers, and hands everything from the
// first other token to CheckArithmetic.
int CArticRulSet::CheckProbParam(CExString& body)
{
    CExString rest(body);
    for (;;) {
        // Reading a token consumes it, so the text before it is kept. After exv7 and inv23 the
        // third round finds, say, _val1, and the arithmetic must still begin with that token.
        const CExString remembered(rest);
        const CExString tok = rest.GetToken(rest, kDelims);
        if (tok.empty()) return 1;  // no arithmetic part
        if (!IsCondition(tok)) {
            CExString arithmetic(remembered);
            return CheckArithmetic(arithmetic);
        }
        std::int32_t no = 0;
        // Drops the three-letter prefix, so "inv23" is read as "23".
        if (!rulparse::ReadMarkNumber(CExString(tok.substr(3)), no)) return 1;
    }
}

// ---- pass 2 ----

int CArticRulSet::MakeArithmetic(CExString& body, const CExString& keyword, int number)
{
    CArticRulDataVal* target = nullptr;
    if (keyword == "val" && number >= 0)
        target = GetDataVal(number);
    else if (keyword == "prob" && number == -1)
        target = m_dataVal.get();
    if (!target || TooDeep(body)) return 1;

    CArticRulElmList* list = target->GetRulElmList();
    int result = SetArithmetic(body, list);
    if (result == 0) {
        // A value variable whose expression comes back to itself could never be computed, and
        // one at the head of an overlong chain would exhaust the stack when read.
        if (m_varGraph ? m_varGraph->ReachesVal(target, list) : CArticRulVarGraph::WalkReachesVal(target, list))
            result = 1;
        else if ((m_varGraph ? m_varGraph->ValChain(list) : CArticRulVarGraph::WalkValChain(list)) >
                 CArticRulVarGraph::kMaxValChain)
            result = 1;
        else if (m_varGraph)
            m_varGraph->AcceptVal(list);
    }
    // A failed expression is dropped whole, so the target keeps neither a half-built list nor a
    // circular one.
    if (result && list) list->DeleteAll();
    // Told on success and failure alike, and only after the list has its final content.
    if (m_varGraph) m_varGraph->ChangedVal(target);
    return result;
}

// Consumes body from the left, one sign, operand and following operator per round, and appends one
// element each time. For 2*(_val1+3) the first element holds 2 with kSignMul; the second holds a
// nested list of _val1 with kSignAdd and 3 with no operator. Precedence is not resolved here: the
// list keeps the written order.
int CArticRulSet::SetArithmetic(CExString& body, CArticRulElmList* list)
{
    if (!list) return 1;
    while (!body.empty()) {
        const int plus = CheckSign(body, kDelims);
        int group = 0;
        const CExString tok = body.GetTokenParen(body, &group, kDelims);
        if (tok.empty()) continue;

        auto elm = std::make_unique<CArticRulElm>();
        elm->SetPlus(plus);
        // After the last operand nothing follows, and the element gets no operator.
        if (!body.empty()) {
            std::uint8_t sign = CArticRulElm::kSignNone;
            switch (body[0]) {
            case '+': sign = CArticRulElm::kSignAdd; break;
            case '-': sign = CArticRulElm::kSignSub; break;
            case '*': sign = CArticRulElm::kSignMul; break;
            case '/': sign = CArticRulElm::kSignDiv; break;
            default: break;
            }
            if (sign != CArticRulElm::kSignNone) {
                elm->SetSign(sign);
                // Only a recognised operator is removed; otherwise the next round would take it
                // for a sign of the following operand.
                body.erase(0, 1);
            }
        }

        if (group) {
            auto nested = std::make_unique<CArticRulElmList>();
            CExString inner(tok);
            // On an error the unique_ptrs free the nested list and this element. Elements already
            // added to the outer list stay there until MakeArithmetic empties it.
            if (int r = SetArithmetic(inner, nested.get())) return r;
            elm->SetRulElmList(std::move(nested));
        } else {
            Operand op;
            if (int r = op.Classify(tok)) return r;
            // Names are taken whatever the class: "val7" reads _val7, "thisEvnt.Key" _thisEvnt.Key.
            if (op.name == "val" && op.member.empty()) {
                CArticRulDataVal* var = GetDataVal(op.number);
                if (!var) return 1;
                elm->SetRulData(var);
            } else if (op.name == "exv" && op.member.empty()) {
                return 1;
            } else if (op.IsEvntName()) {
                CArticRulDataEvnt* var = op.name == "thisEvnt" ? m_dataEvnt.get() : GetDataEvnt(op.number);
                const std::uint8_t code = rul::MemberCodeOf(op.member);
                if (!var || code == 0) return 1;
                // These two members need an index behind them. CheckArithmetic does not test for
                // it, so such a line is refused only in pass 2.
                if ((code == rul::kMemProb || code == rul::kMemCre) && op.memberNo < 0) return 1;
                elm->SetRulData(var);
                elm->SetDataType(code);
                // For an indexed member the data field carries the index; for a plain number it
                // carries the value itself.
                if (code == rul::kMemProb || code == rul::kMemCre) elm->SetData(op.memberNo);
            } else if (op.IsNumber()) {
                elm->SetData(op.value);
            } else {
                return 1;
            }
        }
        // From here on the list owns the element.
        list->AddTail(elm.release());
    }
    return 0;
}

// Stores the text up to the first ':', so abc:def gives abc. Empty text is no error and leaves the
// variable as it was created.
int CArticRulSet::MakeStrInfo(CExString& body, const CExString& keyword, int number)
{
    if (keyword != "str" || number < 0) return 1;
    CArticRulDataStr* var = GetDataStr(number);
    if (!var) return 1;
    qv::ByteString rest;
    const qv::ByteString text = body.GetToken(rest, ":");
    if (!text.empty()) var->SetData(&text);
    return 0;
}

// Links the target to another event variable, or to the set's own m_dataEvnt for "thisEvnt",
// together with the navigation code of the member.
int CArticRulSet::MakeEvntInfo(CExString& body, const CExString& keyword, int number)
{
    if (keyword != "evnt" || number < 0) return 1;
    CArticRulDataEvnt* target = GetDataEvnt(number);
    if (!target) return 1;

    qv::ByteString rest;
    const CExString tok = body.GetToken(rest, kDelims);
    Operand op;
    if (int r = op.Classify(tok)) return r;
    if (op.cls != rul::kClassRef) return 1;
    CArticRulDataEvnt* src = nullptr;
    if (op.name == "thisEvnt")
        src = m_dataEvnt.get();
    else if (op.name == "evnt")
        src = GetDataEvnt(op.number);
    if (!src) return 1;
    const std::uint8_t code = rul::NavCodeOf(op.member);
    if (code == 0) return 1;
    // A variable that follows itself (directly or round a chain) designates nothing.
    if (m_varGraph ? m_varGraph->FollowsInto(src, target) : CArticRulVarGraph::WalkFollowsInto(src, target)) return 1;
    // Reached only after the loop check, so a refused line leaves the target unlinked.
    target->SetDataEvnt(src, code);
    if (m_varGraph) m_varGraph->AcceptEvnt(src);
    return 0;
}

int CArticRulSet::MakeSrchdParam(CExString& body)
{
    if (!m_dataSrchd) return 1;
    CArticRulElmList* list = m_dataSrchd->GetRulElmList();
    const int result = SetSrchdParam(body, list);
    // The list is shared by all "#searched" lines, so a failure also removes what earlier lines
    // added.
    if (result && list) list->DeleteAll();
    return result;
}

// Appends one element per token in written order and stops at the first token that is not an event
// reference with a known navigation member.
int CArticRulSet::SetSrchdParam(CExString& body, CArticRulElmList* list)
{
    if (!list) return 1;
    CExCursor rest(body);
    while (!rest.empty()) {
        const std::string_view tok = rest.Token(rulparse::kDelimSet);
        if (tok.empty()) continue;
        Operand op;
        if (int r = op.Classify(tok)) return r;
        if (op.cls != rul::kClassRef || !op.IsEvntName()) return 1;
        const std::uint8_t code = rul::NavCodeOf(op.member);
        if (code == 0) return 1;
        auto elm = std::make_unique<CArticRulElm>();
        // An event variable no line defines leaves the element without variable.
        elm->SetRulData(op.name == "thisEvnt" ? m_dataEvnt.get() : GetDataEvnt(op.number));
        // Holds a navigation code here, whereas SetArithmetic stores a member code in the same
        // field.
        elm->SetDataType(code);
        list->AddTail(elm.release());
    }
    return 0;
}

// Follows the same steps as CheckProbParam but files each condition in m_dataVal as it is read.
// Numbers added before a later failure on the line are not taken back here.
int CArticRulSet::MakeProbParam(CExString& body, const CExString& /*keyword*/, int /*number*/)
{
    if (!m_dataVal) return 1;
    CExString rest(body);
    for (;;) {
        const CExString remembered(rest);
        const CExString tok = rest.GetToken(rest, kDelims);
        if (tok.empty()) return 0;
        if (!IsCondition(tok)) {
            CExString arithmetic(remembered);
            // The keyword "prob" with number -1 is what makes MakeArithmetic choose m_dataVal as
            // its target.
            return MakeArithmetic(arithmetic, CExString("prob"), -1);
        }
        std::int32_t no = 0;
        if (!rulparse::ReadMarkNumber(CExString(tok.substr(3)), no)) return 1;
        // Any nonzero result from adding a number ends the line with that result.
        const int r = tok.compare(0, 3, "exv") == 0 ? m_dataVal->AddExvNo(no) : m_dataVal->AddInvNo(no);
        if (r) return r;
    }
}

// ---- reporting ----

void CArticRulSet::DispLoadErrMsg(const qv::ByteString& pass, const qv::ByteString& line, int result)
{
    if (!result) return;
    // m_setNo is -1 until a "#set" line has been read, so pass 1 errors on lines above it are
    // reported with the undefined label.
    const qv::ByteString no = m_setNo == -1 ? qv::ByteString(qv::txt::kRulUndefined) : qv::Format("%d", m_setNo);
    ReportLoadErr(qv::txt::kRulSetNoLabel + no, pass, line, result);
}

void CArticRulSet::ReportLoadErr(const qv::ByteString& unit, const qv::ByteString& pass, const qv::ByteString& line,
                                 int result)
{
    // Load calls the report for every line, so a zero result must stay silent.
    if (!result) return;
    DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadErrLineMsg, pass, unit + qv::txt::kRulLineLabel + line);
}

void CArticRulSet::DispErrMsg(const qv::ByteString& title, const qv::ByteString& message,
                              const qv::ByteString& function, const qv::ByteString& detail)
{
    const qv::ByteString className = GetClassName();
    // Recorded before the dialog opens, because the dialog call receives only a title and takes
    // its content from the last error.
    CArticErr::Set(message, className, function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    // Adds the detail as an entry of its own once the dialog has returned, and only if there is
    // any.
    if (!detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, className, function, qv::ByteString());
}
