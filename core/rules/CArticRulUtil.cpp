#include "rules/CArticRulUtil.h"

#include "base/CacheAudit.h"

#include "base/Path.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulOperandMemo.h"
#include "work/CArticUtil.h"
#include "work/CExCursor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

constexpr char kUtilHeaderDelims[] = ":+-*/,(){}";
constexpr CExCursor::Delims kUtilHeaderDelimSet{kUtilHeaderDelims};

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

bool UtilStartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The first token of a line, as the unit headers are recognised (the token GetToken reads with
// the header delimiters), without copying the line.
std::string_view FirstToken(const qv::ByteString& line)
{
    const CExCursor::Span span = CExCursor::Scan(line, kUtilHeaderDelimSet, false);
    if (span.begin == std::string_view::npos) return {};
    return std::string_view(line).substr(span.begin, span.end - span.begin);
}

// True when the whole text reads as a decimal floating-point number, with its value in *value
// (may be null).
bool IsDecimalNumber(std::string_view s, double* value = nullptr)
{
    if (s.empty()) return false;
    for (char c : s)
        if (!IsDigitChar(c) && c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
    // A signed run of at most 15 digits is a whole number below 2^53: summed exactly, it is the
    // value strtod gives (a "-" before zero too, -0.0).
    const std::size_t sign = s[0] == '+' || s[0] == '-' ? 1 : 0;
    if (s.size() > sign && s.size() - sign <= 15 &&
        std::all_of(s.begin() + static_cast<std::ptrdiff_t>(sign), s.end(), IsDigitChar)) {
        std::int64_t whole = 0;
        for (std::size_t i = sign; i < s.size(); ++i) whole = whole * 10 + (s[i] - '0');
        const double v = static_cast<double>(whole);
        if (value) *value = s[0] == '-' ? -v : v;
        return true;
    }
    bool whole = false;
    const double v = CExCursor::ToDouble(s, &whole);
    if (value) *value = v;
    return whole;
}

// Reads a signed integer in C notation (decimal, octal after a leading zero); true only when
// the whole text is read.
bool UtilReadWholeLong(std::string_view text, int base, std::int32_t& value)
{
    if (text.empty()) return false;
    // Up to 9 decimal digits without a leading zero (never octal, never out of range): summed.
    if ((base == 0 || base == 10) && text.size() <= 9 && text[0] != '0' &&
        std::all_of(text.begin(), text.end(), IsDigitChar)) {
        std::int32_t whole = 0;
        for (char c : text) whole = whole * 10 + (c - '0');
        value = whole;
        return true;
    }
    bool whole = false;
    value = CExCursor::ToLong(text, base, &whole);
    return whole;
}

// The member number that ends token cut off (GetMemberNum on a view).
int CutMemberNum(std::string_view& token, int& memberNo)
{
    if (token.empty()) return 0;
    if (token.find('.', 1) == std::string_view::npos) return 0;
    if (IsDecimalNumber(token)) {
        memberNo = -1;
        return 0;
    }
    std::size_t first = token.size();
    while (first > 0 && IsDigitChar(token[first - 1])) --first;
    if (first == token.size()) return 0;
    // Read as every engine number is (a 32-bit strtol): a number past the range saturates.
    std::int32_t value = 0;
    if (!UtilReadWholeLong(token.substr(first), 0, value)) return 0;
    memberNo = value;
    token = token.substr(0, first);
    return 1;
}

// ---- include files ----

// A path that names the same file whatever way it was reached.
qv::ByteString FileIdentity(const qv::ByteString& path)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::canonical(std::filesystem::path(path), ec);
    return ec ? path : p.string();
}

// Resolves an include name inside the library folder; false for an empty name, a name that
// would leave the folder (absolute, or with a ".." component) and a name not found there.
bool ResolveInclude(const qv::ByteString& name, qv::ByteString& full)
{
    if (name.empty() || qv::Path::IsAbsolute(name) || qv::Path::HasParentStep(name)) return false;
    const qv::ByteString folder = CArticUtil::GetLibPath();
    if (folder.empty()) return false;
    return qv::Path::FindNoCase(folder, name, full) && qv::Path::IsFile(full);
}

// FirstToken(line) == "#include", without scanning the token of every other line to its end.
bool IsInclude(const qv::ByteString& line)
{
    constexpr std::string_view kInclude = "#include";
    std::size_t at = 0;
    while (at < line.size() && kUtilHeaderDelimSet.Has(line[at])) ++at;
    if (line.compare(at, kInclude.size(), kInclude) != 0) return false;
    const std::size_t end = at + kInclude.size();
    return end == line.size() || kUtilHeaderDelimSet.Has(line[end]);
}

int ExpandChain(const qv::StringList& source, std::vector<qv::ByteString>& open,
                qv::StringList& target, qv::ByteString& current)
{
    for (const qv::ByteString& line : source) {
        current = line;
        if (line.empty()) {
            target.AddTail(line);
            continue;
        }
        if (!IsInclude(line)) {
            target.AddTail(line);
            continue;
        }
        CExString rest(line);
        rest.GetToken(rest, kUtilHeaderDelims);
        const CExString name = rest.GetToken(rest, ":");
        qv::ByteString full;
        if (!ResolveInclude(name, full)) return 1;
        const qv::ByteString id = FileIdentity(full);
        if (std::find(open.begin(), open.end(), id) != open.end()) return 1;

        qv::StringList lines;
        if (CArticUtil::LoadStrFile(full, lines) != 0) return 1;
        qv::StringList expanded;
        open.push_back(id);
        const int result = ExpandChain(lines, open, expanded, current);
        open.pop_back();
        if (result != 0) return result;
        CArticUtil::AddTailStr(expanded, target, 0);
    }
    return 0;
}

// What happens to a line of the source while one unit is taken out.
enum class UnitStep { kSkip, kTake, kStop, kFail };

// Walks the source lines that have a first token (current: the line looked at last), moving
// those decide(first token) takes to target. 0 at the end or a stop, 1 on a failure.
template <class Decide>
int MoveUnitLines(qv::StringList& source, qv::StringList& target, qv::ByteString& current, Decide decide)
{
    for (qv::Position pos = source.GetHeadPosition(); pos;) {
        const qv::Position at = pos;
        qv::ByteString& line = source.GetNext(pos);
        current = line;
        if (line.empty()) continue;
        const std::string_view head = FirstToken(line);
        if (head.empty()) continue;
        switch (decide(head)) {
        case UnitStep::kSkip: continue;
        case UnitStep::kStop: return 0;
        case UnitStep::kFail: return 1;
        case UnitStep::kTake: break;
        }
        source.MoveToTail(at, target);
    }
    return 0;
}

} // namespace

int CArticRulUtil::Expand(const qv::StringList& source, qv::ByteString path, qv::StringList& target,
                          qv::ByteString& current)
{
    std::vector<qv::ByteString> open;
    if (!path.empty()) open.push_back(FileIdentity(path));
    return ExpandChain(source, open, target, current);
}

bool CArticRulUtil::HasInclude(const qv::StringList& source)
{
    return std::any_of(source.begin(), source.end(), IsInclude);
}

// ---- units ----

int CArticRulUtil::GetRulInit(qv::StringList& source, qv::StringList& target, qv::ByteString& current)
{
    bool collecting = false;
    return MoveUnitLines(source, target, current, [&collecting](std::string_view head) {
        if (UtilStartsWith(head, "#init")) {
            if (collecting) return UnitStep::kStop;
            collecting = true;
            return UnitStep::kTake;
        }
        if (head == "#set" || head == "#sub") return UnitStep::kStop;
        return collecting ? UnitStep::kTake : UnitStep::kSkip;
    });
}

int CArticRulUtil::GetRulInit(qv::StringList& source, int unitNo, qv::StringList& target,
                              qv::ByteString& current)
{
    const qv::ByteString header = unitNo > 0 ? qv::Format("#init%d", unitNo) : qv::ByteString("#init");
    bool collecting = false;
    return MoveUnitLines(source, target, current, [&](std::string_view head) {
        if (head == header || (unitNo == 2 && head == "#init")) {
            if (collecting) return UnitStep::kFail;
            collecting = true;
            return UnitStep::kTake;
        }
        if (UtilStartsWith(head, "#init") || head == "#set" || head == "#sub") return UnitStep::kStop;
        return collecting ? UnitStep::kTake : UnitStep::kSkip;
    });
}

int CArticRulUtil::GetRulSub(qv::StringList& source, qv::StringList& target, qv::ByteString& current)
{
    bool collecting = false;
    return MoveUnitLines(source, target, current, [&collecting](std::string_view head) {
        if (UtilStartsWith(head, "#init") || head == "#set") {
            collecting = false;
            return UnitStep::kSkip;
        }
        if (head == "#sub") collecting = true;
        return collecting ? UnitStep::kTake : UnitStep::kSkip;
    });
}

// ---- operands ----

int CArticRulUtil::GetMemberNum(CExString& token, int& memberNo)
{
    std::string_view cut = token;
    if (!CutMemberNum(cut, memberNo)) return 0;
    token.resize(cut.size());
    return 1;
}

int CArticRulUtil::DivParam(CExString& token, CExString& name, int& number, CExString& member,
                            int& memberNo, double& value, CExString& text, int& cls)
{
    Parts parts;
    const int result = Classify(token, parts);
    name.assign(parts.name);
    number = parts.number;
    member.assign(parts.member);
    memberNo = parts.memberNo;
    value = parts.value;
    text.assign(parts.text);
    cls = parts.cls;
    // The token left is a part of the token read.
    const std::size_t at = static_cast<std::size_t>(parts.token.data() - token.data());
    token.resize(at + parts.token.size());
    token.erase(0, at);
    return result;
}

int CArticRulUtil::Classify(std::string_view token, Parts& parts)
{
    // The same text classifies the same: a text met before on this thread is answered from
    // its memo.
    CArticRulOperandMemo& memo = CArticRulOperandMemo::ForThread();
    int result = 0;
    if (memo.Find(token, &result, &parts)) {
        if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            Parts slow;
            // Parts are views into the token: the same places in it, and the same values.
            if (qv::audit::Due(uses, qv::audit::kEvery) &&
                (ClassifyText(token, slow) != result || slow.token.data() != parts.token.data() ||
                 slow.token.size() != parts.token.size() || slow.name != parts.name || slow.number != parts.number ||
                 slow.member != parts.member || slow.memberNo != parts.memberNo ||
                 !(slow.value == parts.value || (slow.value != slow.value && parts.value != parts.value)) ||
                 slow.text != parts.text || slow.cls != parts.cls))
                qv::audit::Mismatch("CArticRulOperandMemo", "classification of an operand");
        }
        return result;
    }
    result = ClassifyText(token, parts);
    memo.Keep(token, result, parts);
    return result;
}

int CArticRulUtil::ClassifyText(std::string_view token, Parts& parts)
{
    parts = Parts{};
    parts.token = token;
    if (token.empty()) return 1;

    if (token.find('/') != std::string_view::npos) {
        parts.text = token;
        return 0;
    }

    if (token[0] == '$') {
        std::int32_t v = 0;
        if (!UtilReadWholeLong(token.substr(1), 16, v)) return 1;
        parts.value = v;
        return 0;
    }

    const int hasMemberNo = CutMemberNum(token, parts.memberNo);
    parts.token = token;

    // Numeric tail: digits and signs, with one point that has a digit or sign to its right.
    std::size_t start = token.size();
    bool point = false;
    while (start > 0) {
        const char c = token[start - 1];
        if (IsDigitChar(c) || c == '+' || c == '-') {
            --start;
        } else if (c == '.' && start < token.size() && !point) {
            point = true;
            --start;
        } else {
            break;
        }
    }
    const std::string_view prefix = token.substr(0, start);
    std::string_view numberText = token.substr(start);

    if (prefix.empty()) {
        double read = 0.0;
        if (!IsDecimalNumber(token, &read)) return 1;
        parts.value = read;
        return 0;
    }

    if (prefix.front() == '"' && prefix.back() == '"') {
        parts.text = prefix;
        return 0;
    }

    std::string_view& name = parts.name;
    if (prefix.front() == '_') {
        name = prefix.substr(1);
        if (!name.empty() && (name.front() == '_' || name.front() == '&')) return 1;
        parts.cls = rul::kClassRef;
    } else if (prefix.front() == '&') {
        if (prefix.size() < 2 || prefix[1] != '_') return 1;
        name = prefix.substr(2);
        if (!name.empty() && (name.front() == '_' || name.front() == '&')) return 1;
        parts.cls = rul::kClassOut;
    } else {
        name = prefix;
    }

    // Member: "evnt2.Time" gives the name "evnt", the number text "2" and the member "Time"
    // (the token left is "evnt2").
    const std::size_t dot = name.empty() ? std::string_view::npos : name.find('.', 1);
    if (dot != std::string_view::npos) {
        parts.member = name.substr(dot + 1);
        name = name.substr(0, dot);
        std::size_t digits = name.size();
        while (digits > 0 && IsDigitChar(name[digits - 1])) --digits;
        if (digits < name.size()) {
            parts.token = name;
            numberText = name.substr(digits);
            name = name.substr(0, digits);
        }
    }

    if (numberText.empty()) {
        if (name.empty()) return 1;
    } else {
        std::int32_t n = 0;
        if (!UtilReadWholeLong(numberText, 0, n) || n < 0 || n > rul::kMaxNo) return 1;
        parts.number = n;
    }

    // Prob and Cre always carry a rule-set number, also in the forms without underscore.
    if (!hasMemberNo && (parts.member == "Prob" || parts.member == "Cre")) return 1;
    if (hasMemberNo && (parts.memberNo < 0 || parts.memberNo > rul::kMaxNo)) return 1;
    return 0;
}

int CArticRulUtil::GetArgType(CArticRulDataTables* set, std::string_view name, int number,
                              std::string_view member, int /*memberNo*/, double /*value*/,
                              std::string_view text, int cls, int create, int& type)
{
    type = 0;
    if (cls == rul::kClassPlain) {
        if (name.empty() && member.empty()) type = text.empty() ? rul::kArgNum : rul::kArgText;
        return 0;
    }
    if (!set) return 0;

    using K = CArticRulDataTables::Kind;
    if (cls == rul::kClassRef) {
        struct Read {
            const char* name;
            K kind;
            int bit;
        };
        static constexpr Read kReads[] = {
            {"val", K::kVal, rul::kArgValIn},
            {"str", K::kStr, rul::kArgStrIn},
            {"ary", K::kAry, rul::kArgAryIn},
            {"vary", K::kVAry, rul::kArgVAryIn},
        };
        for (const Read& r : kReads) {
            if (name == r.name && member.empty()) {
                if (set->HasRulData(r.kind, number)) type = r.bit;
                return 0;
            }
        }
        if (name == "thisEvnt" || name == "evnt") {
            if (rul::NavCodeOf(member) != 0)
                type = rul::kArgEvnt;
            else if (rul::MemberCodeOf(member) != 0)
                type = rul::kArgEvntMember;
        }
        return 0;
    }

    if (cls == rul::kClassOut && member.empty()) {
        struct Write {
            const char* name;
            K kind;
            int bit;
        };
        static constexpr Write kWrites[] = {
            {"val", K::kVal, rul::kArgValOut},   {"evnt", K::kEvnt, rul::kArgEvntOut},
            {"str", K::kStr, rul::kArgStrOut},   {"ary", K::kAry, rul::kArgAryOut},
            {"vary", K::kVAry, rul::kArgVAryOut},
        };
        for (const Write& w : kWrites) {
            if (name != w.name) continue;
            type = w.bit;
            if (!create) return 0;
            if (set->HasRulData(w.kind, number)) return 1;
            return set->NewRulData(w.kind, number) ? 0 : 1;
        }
    }
    return 0;
}

void CArticRulUtil::ClearRulElmList(qv::PtrList<CArticRulElm>* list)
{
    if (!list) return;
    while (!list->IsEmpty()) delete list->RemoveHead();
}
