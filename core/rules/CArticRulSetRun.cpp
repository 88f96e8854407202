// The rule-set runner: running the steps for one note, the step-error report, the searched
// marks and the expression lines of a fired set.
#include "rules/CArticRulSet.h"

#include "base/Texts.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticSrchEvnt.h"
#include "work/CArticWrkEvnt.h"

#include <utility>

int CArticRulSet::Search(CArticWrkEvnt* evnt)
{
    if (int r = SetWrkEvnt(evnt)) return r;
    return Search();
}

int CArticRulSet::Search()
{
    m_break = 0;
    if (!GetWrkEvnt()) return 1;
    if (!m_srchEvntList) return 0;
    // Each step starts with an empty error text; a text is emptied again only after a step
    // left one.
    bool dirty = true;
    for (CArticSrchEvnt* step : *m_srchEvntList) {
        if (dirty && m_errInfo) m_errInfo->clear();
        if (step) step->Search();  // a failing step leaves its reason in the error text
        dirty = m_errInfo && !m_errInfo->empty();
        if (dirty && IsSrchErrReported(step, 1)) DispSrchErrMsg(step, 1);
        if (m_break) break;
    }
    return 0;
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

int CArticRulSet::GetExpEvnt(qv::StringList& lines, int* mstr)
{
    lines.RemoveAll();
    if (mstr) *mstr = 0;
    if (!m_rulExpEvntList) return 1;
    for (CArticRulExpEvnt* rec : *m_rulExpEvntList) {
        if (!rec || rec->RendersEmpty()) continue;
        if (mstr) *mstr = rec->GetMstr();
        // The text is rendered only for a line that is kept, unless rendering also fills an
        // output array (then it is rendered first, as always).
        qv::ByteString text;
        const bool stores = rec->RenderStoresCount();
        if (stores) text = rec->GetExpEvnt();
        if (!(rec->GetCreateFlag() > 0.0)) continue;
        if (!stores) text = rec->GetExpEvnt();
        if (rec->GetMstr()) text += ", Mstr";
        lines.AddTail(std::move(text));
    }
    return lines.IsEmpty() ? 1 : 0;
}

int CArticRulSet::GetExpEvnt(qv::StringList& lines) { return GetExpEvnt(lines, nullptr); }
