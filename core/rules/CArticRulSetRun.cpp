// The rule-set runner: running the steps for one note, the step-error report, the searched
// marks and the expression lines of a fired set.
#include "rules/CArticRulSet.h"

#include "base/Texts.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulExpLine.h"
#include "rules/CArticSrchEvnt.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>

namespace {

// Empties the event arrays of the held array variables.
void ClearTableEvnts(CArticRulSet::DataAryArray* table)
{
    if (!table) return;
    for (int i = 0; i < table->GetTop(); ++i)
        if (CArticRulDataAry* var = table->Get(i)) var->ClearRulDataEvntArray();
}

} // namespace

void CArticRulSet::ClearOnlyEvntOfDataAryArray() { ClearAryEvnts(); }

void CArticRulSet::ClearAryEvnts() { ClearTableEvnts(m_dataAryArray.get()); }

int CArticRulSet::Search(CArticWrkEvnt* evnt)
{
    if (int r = SetWrkEvnt(evnt)) return r;
    return Search();
}

bool CArticRulSet::PassesOverPastLead(const CArticRulPreTest::Facts& note)
{
    if (m_preTest.EnterPastLead(note)) return true;
    m_entered = note.note;
    return false;
}

void CArticRulSet::RunSteps(int skip)
{
    if (!m_srchEvntList) return;
    // Each step starts with an empty error text. A step that leaves one is reported; the text
    // stays for whoever reads it after the last step run, else it is emptied before the next.
    // The steps write the text, never its holder.
    qv::ByteString* const err = m_errInfo.get();
    const std::span<CArticSrchEvnt* const> steps = m_steps.Of(*m_srchEvntList);
    if (!steps.empty() && err) err->clear();
    UpdateHalt();
    CArticSrchEvnt* const* at = steps.data();
    CArticSrchEvnt* const* const end = at + steps.size();
    if (skip > 0) at += std::min(static_cast<std::size_t>(skip), steps.size());
    // Loaded step lists hold no null entry: their walk asks for none.
    if (m_steps.HasNull()) RunStepRange<true>(at, end, err);
    else RunStepRange<false>(at, end, err);
}

template <bool kNulls>
void CArticRulSet::RunStepRange(CArticSrchEvnt* const* at, CArticSrchEvnt* const* end, qv::ByteString* err)
{
    while (at != end) {
        CArticSrchEvnt* step = *at++;
        if (kNulls && !step) {
            if (m_break) break;
            continue;
        }
        step->Search();  // a failing step leaves its reason in the error text
        if (!m_halt) [[likely]]
            continue;
        if (err && !err->empty()) {
            if (m_errKind == 0) DispSrchErrMsg(step, 1);
            if (m_break) break;
            if (at != end) {
                err->clear();
                m_halt = false;  // the break flag is down
            }
            continue;
        }
        if (m_break) break;
    }
}

void CArticRulSet::DispSrchErrMsg(CArticSrchEvnt* step, int errFlag)
{
    if (!IsSrchErrReported(step, errFlag)) return;  // the text is built only when reported
    ReportSrchErr(qv::txt::kRulSetNoLabel + qv::IntText(m_setNo), step, errFlag);
}

void CArticRulSet::ReportSrchErr(const qv::ByteString& unit, CArticSrchEvnt* step, int errFlag)
{
    if (!IsSrchErrReported(step, errFlag)) return;
    qv::ByteString detail = unit;
    detail += qv::txt::kRulStepNoLabel + qv::IntText(step->GetEvntNo()) + " ( " + step->GetClassName() + " )";
    if (IsErrInfo()) {
        detail += qv::txt::kRulDataLabel + GetErrInfo();
        ClearErrInfo();
    }
    if (const CArticWrkEvnt* evnt = GetWrkEvnt())
        detail += qv::txt::kRulNoteNoLabel + qv::IntText(evnt->GetEvntNo());
    DispErrMsg(qv::txt::kRulSrchErrTitle, qv::txt::kRulSrchErrMsg, "Search", detail);
}

int CArticRulSet::SetSearchFlag(int flag)
{
    int result = 1;
    bool marked = true;
    if (m_rulExpEvntList) {
        result = 0;
        for (CArticRulExpEvnt* rec : *m_rulExpEvntList) {
            if (!rec) continue;
            const double create = rec->GetCreateFlag();
            const bool fits = flag != 0 ? create > 0.0 : create == 0.0;
            if (!fits || rec->GetSearched() == 0) continue;
            if (int r = rec->SetSearchFlag(flag)) {
                result = r;
                marked = false;
                break;
            }
        }
    }
    if (marked && m_dataSrchd) m_dataSrchd->SetSearchFlag(flag);
    return result;
}

bool CArticRulSet::FiresBare() const
{
    if (m_rulExpEvntList && !m_rulExpEvntList->IsEmpty()) return false;
    const CArticRulElmList* searched = m_dataSrchd ? m_dataSrchd->GetRulElmList() : nullptr;
    return !searched || searched->IsEmpty();
}

int CArticRulSet::GetExpEvnt(qv::StringList& lines, int* mstr)
{
    lines.RemoveAll();
    std::vector<CArticRulExpLine> rendered;
    std::size_t count = 0;
    const int result = GetExpLines(rendered, &count, mstr);
    for (std::size_t i = 0; i < count; ++i) {
        qv::ByteString text;
        rendered[i].AppendText(text);
        lines.AddTail(std::move(text));
    }
    return result;
}

int CArticRulSet::GetExpLines(std::vector<CArticRulExpLine>& lines, std::size_t* count, int* mstr)
{
    *count = 0;
    if (mstr) *mstr = 0;
    if (!m_rulExpEvntList) return 1;
    for (CArticRulExpEvnt* rec : *m_rulExpEvntList) {
        if (!rec || rec->RendersEmpty()) continue;
        if (mstr) *mstr = rec->GetMstr();
        if (lines.size() == *count) lines.emplace_back();
        CArticRulExpLine& line = lines[*count];
        // The line is rendered only when it is kept, unless rendering also fills an output
        // array (then it is rendered first, as always).
        const bool stores = rec->RenderStoresCount();
        if (stores) rec->Render(line);
        if (!(rec->GetCreateFlag() > 0.0)) continue;
        if (!stores) rec->Render(line);
        line.SetMstr(rec->GetMstr() != 0);
        ++*count;
    }
    return *count == 0 ? 1 : 0;
}

int CArticRulSet::GetExpEvnt(qv::StringList& lines) { return GetExpEvnt(lines, nullptr); }
