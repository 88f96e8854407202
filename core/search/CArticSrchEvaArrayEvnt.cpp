/*
 * Reduces the events of the container's shared array to one number for a rule. Each Search reads
 * its inputs, gives up with 1 when there is no output, takes the collection through Collect, and
 * writes the result or 0. The figure step tries group sizes upward: GetRenpu cuts the list with
 * the tightest group in front, GetRenpuInfo supplies spans and contours to compare with it, and
 * EvaInterval cuts again in list order to check the turns. The summary step works in one pass, and
 * the spacing step leaves the comparison to the container.
 */
#include "search/CArticSrchEvaArrayEvnt.h"

#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulEvntArray.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

using EvntList = qv::PtrList<CArticWrkEvnt>;

bool IsNote(const CArticWrkEvnt* e) { return CArticRulEvntArray::IsNote(e); }

// The collection of the container's shared array; false without container, array or events.
bool Collect(CArticRul* rul, EvntList* list)
{
    // The order matters: the container is tested before it is used, and a nonzero status from the
    // fill counts as failure.
    return rul && rul->GetRulDataEvntArray() && rul->GetRulDataEvntAll(list) == 0 && !list->IsEmpty();
}

std::uint32_t EvaLow32(std::int64_t v) { return static_cast<std::uint32_t>(v); }

// Signed difference of the low 32 bits of two starts.
std::int32_t Span(const CArticWrkEvnt* first, const CArticWrkEvnt* last)
{
    // Subtracting unsigned avoids signed overflow; the cast then restores the sign, so starts 340
    // and 100 give -240.
    return static_cast<std::int32_t>(EvaLow32(last->GetTime()) - EvaLow32(first->GetTime()));
}

// The sum divided by the count, rounded half up.
double Mean(std::uint32_t sum, std::uint32_t count)
{
    // The count must not be 0. A sum of 121 over 2 gives 60.5, plus 0.5 is 61.
    return static_cast<double>(qv::Numbers::TruncToInt64(static_cast<double>(sum) / count + 0.5));
}

} // namespace

// ---- repeated figures ----

int CArticSrchEvaArrayEvntArp::Search()
{
    double tol = 0.0;
    bool ok = ReadNumI(1, &tol);
    // Checked before truncation, so -0.5 is rejected too instead of becoming 0.
    if (ok && tol < 0.0) {
        SetErrInfo(RulElmI(1));
        ok = false;
    }
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    EvntList all;
    ok = ok && Collect(Container(), &all);
    const int size = ok ? EvaArpg(&all, static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(tol))) : 0;
    out->Write(static_cast<double>(size));
    // A collection without a figure still returns 0 with size 0 written; 1 means the input or the
    // collection failed.
    return ok ? 0 : 1;
}

void CArticSrchEvaArrayEvntArp::ClearRenpuList(RenpuList* groups)
{
    if (groups) groups->clear();
}

CArticWrkEvnt* CArticSrchEvaArrayEvntArp::GetNextRenpuEvnt(const EvntList* list, const CArticWrkEvnt* e)
{
    if (!list || !e) return nullptr;
    // GetNext moves pos past the entry it returns, so at the match pos already stands on the
    // follower, or is null at the end.
    for (qv::Position pos = list->GetHeadPosition(); pos;)
        if (list->GetNext(pos) == e) return pos ? list->GetAt(pos) : nullptr;
    return nullptr;
}

void CArticSrchEvaArrayEvntArp::GetRenpuDir(const EvntList* group, int* up, int* down)
{
    *up = 0;
    *down = 0;
    const CArticWrkEvnt* before = nullptr;
    for (const CArticWrkEvnt* e : *group) {
        // Equal neighbours set neither flag, and a group that rises and falls sets both.
        if (before && e->GetPost1() > before->GetPost1()) *up = 1;
        if (before && e->GetPost1() < before->GetPost1()) *down = 1;
        before = e;
    }
}

int CArticSrchEvaArrayEvntArp::GetRenpu(const EvntList* list, int size, int reorder, RenpuList* groups)
{
    ClearRenpuList(groups);
    const int n = list->GetCount();
    if (n <= 3 || size <= 0 || n % size != 0) return 0;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        // One event that is not a note-on cancels the whole cut, including groups already built.
        if (!IsNote(e)) {
            ClearRenpuList(groups);
            return 0;
        }
        if (groups->empty() || groups->back()->GetCount() == size) groups->push_back(std::make_unique<EvntList>());
        groups->back()->AddTail(e);
    }
    if (groups->empty()) return 0;
    std::size_t tightest = 0;
    std::int32_t least = 0;
    for (std::size_t i = 0; i < groups->size(); ++i) {
        const EvntList& g = *(*groups)[i];
        const std::int32_t span = Span(g.GetHead(), g.GetTail());
        // The strict comparison keeps the earliest group when spans tie.
        if (i == 0 || span < least) {
            least = span;
            tightest = i;
        }
    }
    // The rotation lifts one group to the front and shifts those before it back by one: A B C with
    // C tightest becomes C A B.
    if (reorder == 1 && tightest != 0)
        std::rotate(groups->begin(), groups->begin() + static_cast<std::ptrdiff_t>(tightest),
                    groups->begin() + static_cast<std::ptrdiff_t>(tightest) + 1);
    return 1;
}

int CArticSrchEvaArrayEvntArp::GetRenpuInfo(const EvntList* group, std::uint32_t* span,
                                            std::vector<std::uint8_t>* pattern)
{
    pattern->clear();
    *span = 0;
    if (group->GetCount() < 2) return 1;
    const std::int32_t s = Span(group->GetHead(), group->GetTail());
    *span = s < 0 ? 0 : static_cast<std::uint32_t>(s);
    const CArticWrkEvnt* before = nullptr;
    for (const CArticWrkEvnt* e : *group) {
        if (before) {
            const std::uint8_t from = before->GetPost1();
            const std::uint8_t to = e->GetPost1();
            // A fall is stored as 255 because the pattern holds unsigned bytes; C E G C gives 1,
            // 1, 255.
            pattern->push_back(to > from ? 1 : to < from ? 255 : 0);
        }
        before = e;
    }
    return 0;
}

int CArticSrchEvaArrayEvntArp::EvaArpg(const EvntList* list, std::uint32_t tolerance)
{
    const int n = list->GetCount();
    if (n <= 3) return 0;
    int result = 0;
    RenpuList groups;
    // Sizes stop where two groups no longer fit: six notes try 2 and 3.
    for (int size = 2; n / size >= 2; ++size) {
        if (GetRenpu(list, size, 1, &groups) == 0) continue;
        std::uint32_t s0 = 0;
        std::vector<std::uint8_t> reference;
        GetRenpuInfo(groups.front().get(), &s0, &reference);
        const std::uint32_t top = s0 + tolerance;  // 32-bit, wrapping
        const bool alike = std::all_of(groups.begin() + 1, groups.end(), [&](const std::unique_ptr<EvntList>& g) {
            std::uint32_t s = 0;
            std::vector<std::uint8_t> pattern;
            GetRenpuInfo(g.get(), &s, &pattern);
            // The front group is the reference, so its span is the lower bound. With spans 240 and
            // 250, tolerance 10 passes and 9 does not.
            return s0 <= s && s <= top && pattern == reference;
        });
        if (!alike) continue;
        result = EvaInterval(list, size);
        // EvaInterval returns either 0 or the size, so the smallest size that passes wins and a
        // missing turn lets the next size be tried.
        if (result > 1) break;
    }
    ClearRenpuList(&groups);
    return result;
}

int CArticSrchEvaArrayEvntArp::EvaInterval(const EvntList* list, int size)
{
    RenpuList groups;
    // Reorder stays 0 because the turn check needs each group followed by its real neighbour in
    // the list.
    if (GetRenpu(list, size, 0, &groups) == 0) return 0;
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        int up = 0, down = 0;
        GetRenpuDir(groups[i].get(), &up, &down);
        // A group of equal notes has no direction to turn back from, so it rules the size out.
        if (!up && !down) return 0;
        // A group that moves both ways has no single direction, so its boundary is accepted
        // without a check.
        if (up && down) continue;
        const CArticWrkEvnt* last = groups[i]->GetTail();
        const CArticWrkEvnt* next = GetNextRenpuEvnt(list, last);
        if (!next) return 0;
        // An equal note is no turn: after C E G the next note must be below G.
        if (up && !(next->GetPost1() < last->GetPost1())) return 0;
        if (down && !(next->GetPost1() > last->GetPost1())) return 0;
    }
    return size;
}

// ---- summary values ----

int CArticSrchEvaArrayEvntRng::Search()
{
    double typeValue = 0.0;
    const bool ok = ReadNumI(1, &typeValue);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    EvntList all;
    std::uint32_t count = 0;
    // Highs start at the bottom and lows at the top of the range, so the first note replaces them.
    std::uint8_t keyHigh = 0, keyLow = 127, veloHigh = 0, veloLow = 127;
    std::int64_t gateLong = 0, gateShort = std::numeric_limits<std::int32_t>::max();
    std::uint32_t keySum = 0, gateSum = 0, veloSum = 0;
    // A failed read or collection leaves count at 0 and so shares the exit of a collection without
    // note-ons.
    if (ok && Collect(Container(), &all)) {
        for (const CArticWrkEvnt* e : all) {
            if (!IsNote(e)) continue;
            ++count;
            keyHigh = std::max(keyHigh, e->GetPost1());
            keyLow = std::min(keyLow, e->GetPost1());
            veloHigh = std::max(veloHigh, e->GetPost2());
            veloLow = std::min(veloLow, e->GetPost2());
            gateLong = std::max(gateLong, e->GetGateTime());
            gateShort = std::min(gateShort, e->GetGateTime());
            keySum += e->GetPost1();
            veloSum += e->GetPost2();
            gateSum += EvaLow32(e->GetGateTime());
        }
    }
    const auto low32 = [](std::int64_t v) { return static_cast<double>(static_cast<std::int32_t>(EvaLow32(v))); };
    double result = 0.0;
    bool found = count > 0;
    // Also keeps Mean from dividing by zero.
    if (found) {
        switch (qv::Numbers::TruncToInt32(typeValue)) {
        case 0: result = keyHigh; break;
        case 1: result = keyLow; break;
        case 2: result = Mean(keySum, count); break;
        case 3: result = low32(gateLong); break;
        case 4: result = low32(gateShort); break;
        case 5: result = Mean(gateSum, count); break;
        case 6: result = veloHigh; break;
        case 7: result = veloLow; break;
        case 8: result = Mean(veloSum, count); break;
        default: found = false; break;
        }
    }
    out->Write(result);
    return found ? 0 : 1;
}

// ---- spacing ----

int CArticSrchEvaArrayEvntType::Search()
{
    double typeValue = 0.0, limit = 0.0;
    bool ok = ReadInsI(1, &typeValue, NumIn{&limit, [](double v) { return !(v < 0.0); }});
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = Container();
    EvntList all;
    // Collect has tested rul once ok is true, so the switch may use it without another check.
    ok = ok && Collect(rul, &all);
    // Truncated to 64 bits first so that the narrowing below keeps the low bits: 4294967536
    // becomes 240 for the time types, and 261 becomes 5 for the key type.
    const std::int64_t bound = qv::Numbers::TruncToInt64(limit);
    int result = 0;
    if (ok) {
        switch (qv::Numbers::TruncToInt32(typeValue)) {
        case 0: result = rul->GapTimeRulDataEvntArray(EvaLow32(bound)); break;
        case 1: result = rul->IntervalTimeRulDataEvntArray(EvaLow32(bound)); break;
        case 2: result = rul->IntervalKeyRulDataEvntArray(static_cast<std::uint8_t>(bound)); break;
        default: ok = false; break;
        }
    }
    out->Write(ok ? static_cast<double>(result) : 0.0);
    return ok ? 0 : 1;
}
