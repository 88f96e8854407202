/*
 * Finds notes in a working block for one step of a rule set, reads values out of rule elements and
 * reports errors back to the set or its events. The overloads taking an element first resolve it
 * to an event through GetWrkEvnt, then hand over to the overload that takes the event. Searches by
 * time start instead from the rule set's current event, whose owner block is the one walked.
 * Search results are 0 for a hit and nonzero for a failure, with the found event passed through an
 * optional out pointer. Search, GetProbe and the element list hooks have neutral bodies here.
 */
#include "rules/CArticSrchEvnt.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulPreTest.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/WrkTime.h"

namespace {

// The block walks share this test, so events that are not notes are skipped and never counted.
constexpr auto IsNote = &CArticWrkOrder::IsNoteOn;

// Only the measure is asked for; the result stays 0 if GetMeas writes nothing.
std::uint32_t MeasOf(const CArticWrkEvnt* evnt)
{
    std::uint32_t meas = 0;
    evnt->GetMeas(&meas, nullptr, nullptr);
    return meas;
}

// Reads the event elm designates with step's GetWrkEvnt and passes it to then; a failure to
// read is returned with *out cleared.
template <class Then>
int WithElmEvnt(CArticSrchEvnt& step, const CArticRulElm* elm, CArticWrkEvnt** out, Then then)
{
    CArticWrkEvnt* evnt = nullptr;
    if (int r = step.GetWrkEvnt(elm, &evnt); r != 0) {
        // GetWrkEvnt filled the local evnt, not the caller's out, so a stale pointer there has to
        // be cleared here. On success this is left to then.
        if (out) *out = nullptr;
        return r;
    }
    return then(evnt);
}

} // namespace

// The rule set is kept as a plain pointer and may be null; the methods that go through it check
// first.
CArticSrchEvnt::CArticSrchEvnt(CArticRulSet* rulSet, std::uint32_t evntNo) : m_rulSet(rulSet), m_evntNo(evntNo) {}

// Copies only the two counts. The rule set and the event number stay those of the destination, so
// assigning does not move a step to another set.
CArticSrchEvnt& CArticSrchEvnt::operator=(const CArticSrchEvnt& src)
{
    m_inNum = src.m_inNum;
    m_outNum = src.m_outNum;
    return *this;
}

CArticSrchEvnt::~CArticSrchEvnt() = default;

// Assigning destroys an element already held, so raw pointers to it gathered earlier by
// GetRulElmList become invalid.
void CArticSrchEvnt::NewRulElm(std::unique_ptr<CArticRulElm>& elm) { elm = std::make_unique<CArticRulElm>(); }
void CArticSrchEvnt::DeleteRulElm(std::unique_ptr<CArticRulElm>& elm) { elm.reset(); }

// ---- events of elements ----

int CArticSrchEvnt::GetWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out) { return ReadWrkEvnt(elm, out, 1); }

// Follows a navigation code from the event variable behind elm. The range check needs the
// navigation codes to lie together between kNavSelf and kNavAllPre; other codes fail before
// GetNavEvnt is called.
[[gnu::hot]] int CArticSrchEvnt::ReadNavEvnt(const CArticRulElm* elm, CArticWrkEvnt** out, int errFlag)
{
    if (out) *out = nullptr;
    if (!elm) return 1;
    auto* var = CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData());
    const int code = elm->GetDataType();
    if (!var || code < rul::kNavSelf || code > rul::kNavAllPre) return 1;
    CArticWrkEvnt* evnt = var->GetNavEvnt(code, errFlag);
    if (out) *out = evnt;
    return evnt ? 0 : 1;
}

// ---- first and last notes of a block ----

int CArticSrchEvnt::GetFirstWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    // Cleared before any check, so each failing return below leaves null behind.
    if (out) *out = nullptr;
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    if (!blk) return 1;
    // GetNext hands back the event at pos and moves pos on, so the loop ends when pos runs out
    // after the last event.
    for (qv::Position pos = blk->GetHeadPos(); pos;) {
        CArticWrkEvnt* e = blk->GetNext(pos);
        if (IsNote(e)) {
            if (out) *out = e;
            return 0;
        }
    }
    return 1;
}

// Mirror of the first-note search, walking from the tail. The given event only selects the block
// and need not be a note itself.
int CArticSrchEvnt::GetLastWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    if (!blk) return 1;
    for (qv::Position pos = blk->GetTailPos(); pos;) {
        CArticWrkEvnt* e = blk->GetPrev(pos);
        if (IsNote(e)) {
            if (out) *out = e;
            return 0;
        }
    }
    return 1;
}

int CArticSrchEvnt::GetFirstWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetFirstWrkEvnt(evnt, out); });
}

int CArticSrchEvnt::GetLastWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetLastWrkEvnt(evnt, out); });
}

// ---- notes of a measure ----

int CArticSrchEvnt::MeasOfBlock(CArticWrkEvnt* evnt, std::uint32_t meas, bool last, CArticWrkEvnt** out)
{
    // Leaves *out alone on failure; the callers clear it beforehand.
    CArticWrkBlk* blk = evnt ? evnt->GetOwner() : nullptr;
    if (!blk) return 1;
    qv::Position pos = last ? blk->GetTailPos() : blk->GetHeadPos();
    while (pos) {
        CArticWrkEvnt* e = last ? blk->GetPrev(pos) : blk->GetNext(pos);
        if (!IsNote(e)) continue;
        const std::uint32_t m = MeasOf(e);
        if (m == meas) {
            if (out) *out = e;
            return 0;
        }
        // Stopping early relies on the block being in time order. Looking for measure 5, a forward
        // walk ends at a note in measure 7 and a backward walk at one in measure 3.
        if (last ? m < meas : m > meas) break;
    }
    return 1;
}

int CArticSrchEvnt::GetFirstMeasWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    if (!evnt) return 1;
    return MeasOfBlock(evnt, MeasOf(evnt), false, out);
}

int CArticSrchEvnt::GetLastMeasWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    if (!evnt) return 1;
    return MeasOfBlock(evnt, MeasOf(evnt), true, out);
}

int CArticSrchEvnt::GetFirstMeasWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetFirstMeasWrkEvnt(evnt, out); });
}

int CArticSrchEvnt::GetLastMeasWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetLastMeasWrkEvnt(evnt, out); });
}

// With useMargin the notes are matched by time against a shifted window; without it they are
// matched by measure number and margin is ignored. A margin of 0 with useMargin set therefore
// still takes the time route.
int CArticSrchEvnt::MeasWindow(std::int64_t time, std::int64_t margin, bool useMargin, bool last,
                               CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    CArticWrkEvnt* current = CurrentEvnt();
    CArticWrk* wrk = m_rulSet ? m_rulSet->GetWrk() : nullptr;
    if (!current || !current->GetOwner() || !wrk) return 1;

    std::uint32_t meas = 0;
    std::uint32_t beat = 0;
    std::uint32_t tick = 0;
    // Error codes from the time conversions are passed on unchanged.
    if (int r = wrk->GetEvntMeas(time, &meas, &beat, &tick); r != 0) return r;
    if (!useMargin) return MeasOfBlock(current, meas, last, out);

    std::int64_t start = 0;
    std::int64_t end = 0;
    if (int r = wrk->GetEvntTime(meas, 1, 0, &start); r != 0) return r;
    if (int r = wrk->GetEvntTime(meas + 1, 1, 0, &end); r != 0) return r;
    // The window includes both ends, so the end steps back by one to keep out a note on the next
    // measure's first tick: a next measure at 1920 gives an end of 1919.
    if (end > 0) end -= 1;
    // Each bound moves earlier only if it is at least as large as the margin, which keeps it from
    // going below zero. With start 0, end 1919 and margin 100, start stays at 0 while end is still
    // shifted.
    if (start >= margin) start = WrkTime::Sub(start, margin);
    if (end >= margin) end = WrkTime::Sub(end, margin);

    CArticWrkBlk* blk = current->GetOwner();
    qv::Position pos = last ? blk->GetTailPos() : blk->GetHeadPos();
    while (pos) {
        CArticWrkEvnt* e = last ? blk->GetPrev(pos) : blk->GetNext(pos);
        if (!IsNote(e)) continue;
        const std::int64_t t = e->GetTime();
        // Past the far bound nothing later in the walk can match, given time order. Notes before
        // the near bound do not stop the walk, hence the full range test below.
        if (last ? t < start : t > end) break;
        if (t >= start && t <= end) {
            if (out) *out = e;
            return 0;
        }
    }
    return 1;
}

int CArticSrchEvnt::GetFirstMeasWrkEvnt(std::int64_t time, std::int64_t margin, CArticWrkEvnt** out)
{
    return MeasWindow(time, margin, true, false, out);
}

int CArticSrchEvnt::GetFirstMeasWrkEvnt(std::int64_t time, CArticWrkEvnt** out)
{
    return MeasWindow(time, 0, false, false, out);
}

int CArticSrchEvnt::GetLastMeasWrkEvnt(std::int64_t time, std::int64_t margin, CArticWrkEvnt** out)
{
    return MeasWindow(time, margin, true, true, out);
}

int CArticSrchEvnt::GetLastMeasWrkEvnt(std::int64_t time, CArticWrkEvnt** out)
{
    return MeasWindow(time, 0, false, true, out);
}

// ---- neighbours on the same string ----

int CArticSrchEvnt::StringNeighbour(CArticWrkEvnt* evnt, std::uint32_t n, bool forward, CArticWrkEvnt** out)
{
    if (out) *out = nullptr;
    // n counts from 1, the nearest match; 0 is refused, since the count below could never equal
    // it.
    if (!evnt || n == 0) return 1;
    CArticWrkBlk* blk = evnt->GetOwner();
    qv::Position pos = evnt->GetPosEvnt();
    if (!blk || !pos) return 1;
    const CArticFngrInfo* ref = evnt->GetFngrInfo();
    // An event without fingering info searches as gen 0, whereas a candidate without it is
    // skipped.
    const std::uint8_t gen = ref ? ref->GetGen() : 0;

    if (forward) blk->GetNext(pos); else blk->GetPrev(pos);  // step off evnt itself
    std::uint32_t count = 0;
    while (pos) {
        CArticWrkEvnt* e = forward ? blk->GetNext(pos) : blk->GetPrev(pos);
        if (!IsNote(e)) continue;
        const CArticFngrInfo* info = e->GetFngrInfo();
        if (!info || info->GetGen() != gen) continue;
        // Only matching notes count. With n = 2, reference gen 1 and following notes of gen 1, 2,
        // 1, the third note is returned.
        if (++count == n) {
            if (out) *out = e;
            return 0;
        }
    }
    return 1;
}

int CArticSrchEvnt::GetNextWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t n, CArticWrkEvnt** out)
{
    return StringNeighbour(evnt, n, true, out);
}

int CArticSrchEvnt::GetPrevWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t n, CArticWrkEvnt** out)
{
    return StringNeighbour(evnt, n, false, out);
}

int CArticSrchEvnt::GetNextWrkEvnt(const CArticRulElm* elm, std::uint32_t n, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetNextWrkEvnt(evnt, n, out); });
}

int CArticSrchEvnt::GetPrevWrkEvnt(const CArticRulElm* elm, std::uint32_t n, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetPrevWrkEvnt(evnt, n, out); });
}

// Without a count the choice of neighbour is left to CArticWrkUtil, and no gen is compared here.
[[gnu::hot]] int CArticSrchEvnt::GetNextWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    CArticWrkEvnt* next = evnt ? CArticWrkUtil::GetNextNoteEvnt(evnt) : nullptr;
    if (out) *out = next;
    return next ? 0 : 1;
}

[[gnu::hot]] int CArticSrchEvnt::GetPrevWrkEvnt(CArticWrkEvnt* evnt, CArticWrkEvnt** out)
{
    CArticWrkEvnt* prev = evnt ? CArticWrkUtil::GetPrevNoteEvnt(evnt) : nullptr;
    if (out) *out = prev;
    return prev ? 0 : 1;
}

int CArticSrchEvnt::GetNextWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetNextWrkEvnt(evnt, out); });
}

int CArticSrchEvnt::GetPrevWrkEvnt(const CArticRulElm* elm, CArticWrkEvnt** out)
{
    return WithElmEvnt(*this, elm, out, [&](CArticWrkEvnt* evnt) { return GetPrevWrkEvnt(evnt, out); });
}

// ---- variables and values of elements ----

int CArticSrchEvnt::GetData(const CArticRulElm* elm, qv::ByteString* out)
{
    return CArticRulDataStr::ReadArg(elm, out, CArticRulDataStr::Untexted::kRefused);
}

// Both elm and its data are supplied by the caller, and elm is used unchecked, so it must not be
// null. On failure *out keeps its old value, unlike in the event searches.
[[gnu::hot]] int CArticSrchEvnt::ReadMember(const CArticRulElm* elm, CArticRulData* data, double sign, double* out)
{
    auto* var = CArticRulDataCast<CArticRulDataEvnt>(data);
    if (!var) return 1;
    // The members read most from a bound variable, as GetMemberOf reads them from its event.
    // Time, gate, key and velocity are all read and the one wanted picked by its index: a jump
    // or a branch per member would mostly miss, the members read varying from call to call.
    const CArticWrkEvnt* evnt = var->GetBoundEvnt();
    // With no bound event the variable has to find one itself, which the slower route does.
    if (!evnt) return ReadOtherMember(elm, var, sign, out);
    const unsigned code = elm->GetDataType();
    double value = 0.0;
    // The subtraction is unsigned, so one comparison tests both ends: a code just below kMemTime
    // wraps to a huge number and fails, while kMemTime + 2 gives 2 and picks the key.
    if (code - rul::kMemTime < 4u) {
        // Guards the order of the array below; renumbering these codes must stop the build rather
        // than return the wrong member.
        static_assert(rul::kMemDur == rul::kMemTime + 1 && rul::kMemKey == rul::kMemTime + 2 &&
                      rul::kMemVelo == rul::kMemTime + 3);
        const std::int64_t fixed[4] = {evnt->GetTime(), evnt->GetGateTime(), evnt->GetPost1(), evnt->GetPost2()};
        value = static_cast<double>(fixed[code - rul::kMemTime]);
    } else if (code == rul::kMemProb) {
        // The element's number selects the set, cut to an integer: 2.7 reads set 2. A negative set
        // such as -1 yields 0 and still succeeds.
        const std::int32_t setNo = qv::Numbers::TruncToInt32(elm->GetData());
        if (setNo >= 0) value = evnt->GetProb(static_cast<std::uint32_t>(setNo));
    } else {
        return ReadOtherMember(elm, var, sign, out);
    }
    if (out) *out = sign * value;
    return 0;
}

// Handles unbound variables and the members ReadMember does not read directly, applying the sign
// in the same way.
int CArticSrchEvnt::ReadOtherMember(const CArticRulElm* elm, CArticRulDataEvnt* var, double sign, double* out)
{
    CArticWrkEvnt* evnt = var->GetEvnt(1);
    if (!evnt) return 1;
    double value = 0.0;
    if (var->GetMemberOf(evnt, elm->GetDataType(), elm->GetData(), &value) != 0) return 1;
    if (out) *out = sign * value;
    return 0;
}

// Adds nothing, so GetRulElmList yields an empty list unless a step supplies its own elements.
void CArticSrchEvnt::GetInRulElmList(RulElmPtrList*) {}
void CArticSrchEvnt::GetOutRulElmList(RulElmPtrList*) {}

// ---- identity ----

void CArticSrchEvnt::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticSrchEvnt::GetClassName() const { return GetRuntimeClassName(); }

int CArticSrchEvnt::GetRulSet(CArticRulSet** out) const
{
    if (out) *out = m_rulSet;
    return 1;
}

std::uint32_t CArticSrchEvnt::GetEvntNo() const { return m_evntNo; }
int CArticSrchEvnt::GetInNum() const { return m_inNum; }
int CArticSrchEvnt::GetOutNum() const { return m_outNum; }

int CArticSrchEvnt::GetErrInfo(const CArticRulElm* elm)
{
    auto* var = elm ? CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData()) : nullptr;
    return var ? var->GetErrInfo() : 0;
}

void CArticSrchEvnt::GetRulElmList(RulElmPtrList* list)
{
    if (!list) return;
    // Earlier contents are dropped; input elements then come before output elements.
    list->RemoveAll();
    GetInRulElmList(list);
    GetOutRulElmList(list);
}

int CArticSrchEvnt::GetRulElms(std::span<CArticRulElm*> out)
{
    RulElmPtrList list;
    GetRulElmList(&list);
    std::size_t n = 0;
    for (CArticRulElm* elm : list) {
        // Writes only what fits but keeps counting: five elements and room for three store three
        // and return 5. An empty span just asks for the count.
        if (n < out.size()) out[n] = elm;
        ++n;
    }
    return static_cast<int>(n);
}

void CArticSrchEvnt::SetRulSet(CArticRulSet* rulSet) { m_rulSet = rulSet; }
void CArticSrchEvnt::SetEvntNo(std::uint32_t evntNo) { m_evntNo = evntNo; }
void CArticSrchEvnt::SetInNum(int num) { m_inNum = num; }
void CArticSrchEvnt::SetOutNum(int num) { m_outNum = num; }

// ---- error reporting ----

void CArticSrchEvnt::SetErrInfo(const CArticRulElm* elm, int value)
{
    // The value is stored on the event variable, so elements backed by other data are ignored.
    auto* var = elm ? CArticRulDataCast<CArticRulDataEvnt>(elm->GetRulData()) : nullptr;
    if (var) var->SetErrInfo(value);
}

void CArticSrchEvnt::SetErrInfo(const CArticRulElm* elm)
{
    if (!elm) return;
    qv::ByteString name;
    CArticRulData* data = elm->GetRulData();
    if (data) {
        // Builds a name from kind and number, such as val3. Data of a kind not tested here leaves
        // the name empty.
        if (CArticRulDataCast<CArticRulDataVal>(data)) name = qv::Format("val%u", data->GetDataNo());
        else if (CArticRulDataCast<CArticRulDataStr>(data)) name = qv::Format("str%u", data->GetDataNo());
        else if (CArticRulDataCast<CArticRulDataAry>(data)) name = qv::Format("ary%u", data->GetDataNo());
        else if (CArticRulDataCast<CArticRulDataVAry>(data)) name = qv::Format("vary%u", data->GetDataNo());
    } else if (!elm->GetRulElmList()) {
        // A constant is reported by its text if it has one, otherwise as a signed integer: 4.9
        // with a plus flag of 0 becomes -4. An element holding a sublist gets no name.
        const qv::ByteString text = elm->GetStrData();
        const double sign = elm->GetPlus() != 0 ? 1.0 : -1.0;
        name = !text.empty() ? text : qv::Format("%d", qv::Numbers::TruncToInt32(sign * elm->GetData()));
    }
    if (!name.empty()) SetErrInfo(&name);  // an empty name counts as no report
}

void CArticSrchEvnt::SetErrInfo(const qv::ByteString* text)
{
    if (m_rulSet && text) m_rulSet->SetErrInfo(*text);
}

void CArticSrchEvnt::SetErrInfo(CArticWrkEvnt* evnt)
{
    // The set number becomes an unsigned index below, so a negative one must be turned away first.
    if (!m_rulSet || !evnt || m_rulSet->GetSetNo() < 0) return;
    evnt->SetErr(static_cast<std::uint32_t>(m_rulSet->GetSetNo()), 1);
}

void CArticSrchEvnt::SetErrInfo() { SetErrInfo(CurrentEvnt()); }

// Gives the event the set's own variable stands on, or null without a set, variable or event. The
// time searches and the SetErrInfo without arguments both depend on it.
CArticWrkEvnt* CArticSrchEvnt::CurrentEvnt() const
{
    CArticRulDataEvnt* current = m_rulSet ? m_rulSet->GetDataEvnt() : nullptr;
    return current ? current->GetEvnt(0) : nullptr;
}

// Reports success without searching.
int CArticSrchEvnt::Search() { return 0; }

// Returns false and leaves the probe untouched.
bool CArticSrchEvnt::GetProbe(CArticRulProbe* /*probe*/) const { return false; }
