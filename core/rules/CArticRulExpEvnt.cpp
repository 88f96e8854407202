/*
 * Renders a named expression with its argument list into a line of text, and sets a search value
 * on the events its arguments refer to. Rendering runs from GetExpEvnt through Render and
 * RenderArgument to RenderElm, which goes back to RenderArgument for nested groups; SetSearchFlag
 * walks the same list in a recursion of its own. m_facts holds what was derived from the list, so
 * the methods here that replace or empty the list also drop the facts.
 */
#include "rules/CArticRulExpEvnt.h"

#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpLine.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrkEvnt.h"

#include <utility>


CArticRulExpEvnt::CArticRulExpEvnt(CArticRulSet* rulSet, std::uint32_t evntNo)
    : m_rulSet(rulSet), m_evntNo(evntNo), m_rulElmList(std::make_unique<CArticRulElmList>())
{
}

// The rule set and event number stay those of the target. The elements are copied, but the
// condition in m_rulDataVal is shared by pointer. A source without a list leaves the target's list
// as it is.
CArticRulExpEvnt& CArticRulExpEvnt::operator=(const CArticRulExpEvnt& src)
{
    if (this == &src) return *this;
    m_expEvntName = src.m_expEvntName;
    m_nameIsToken = src.m_nameIsToken;
    if (src.m_rulElmList) {
        // CopyRulElmList does nothing when the target has no list, as after DeleteRulElmList, so
        // one is made first.
        NewRulElmList();
        CopyRulElmList(src.m_rulElmList.get());
    }
    m_rulDataVal = src.m_rulDataVal;
    m_searched = src.m_searched;
    m_mstr = src.m_mstr;
    return *this;
}

CArticRulExpEvnt::~CArticRulExpEvnt() = default;

void CArticRulExpEvnt::NewRulElmList()
{
    m_rulElmList = std::make_unique<CArticRulElmList>();
    m_facts.Drop();
}

void CArticRulExpEvnt::DeleteRulElmList()
{
    m_rulElmList.reset();
    m_facts.Drop();
}

// Empties the list but keeps the list object, so a pointer from GetRulElmList stays usable;
// NewRulElmList and DeleteRulElmList destroy that object.
void CArticRulExpEvnt::ClearRulElmList()
{
    if (m_rulElmList) m_rulElmList->DeleteAll();
    m_facts.Drop();
}

void CArticRulExpEvnt::CopyRulElmList(const CArticRulElmList* src)
{
    // Copying a list onto itself must stop here: DeleteAll would empty the source before
    // AppendCopies reads it.
    if (!src || !m_rulElmList || src == m_rulElmList.get()) return;
    m_facts.Drop();
    m_rulElmList->DeleteAll();
    m_rulElmList->AppendCopies(*src);
}

void CArticRulExpEvnt::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRulExpEvnt::GetClassName() const { return GetRuntimeClassName(); }
CArticRulSet* CArticRulExpEvnt::GetRulSet() const { return m_rulSet; }
std::uint32_t CArticRulExpEvnt::GetEvntNo() const { return m_evntNo; }
qv::ByteString CArticRulExpEvnt::GetExpEvntName() const { return m_expEvntName; }

qv::ByteString CArticRulExpEvnt::GetExpEvnt()
{
    CArticRulExpLine line;
    Render(line);
    qv::ByteString text;
    line.AppendText(text);
    return text;
}

void CArticRulExpEvnt::Render(CArticRulExpLine& line)
{
    line.Start(m_expEvntName, m_nameIsToken);
    // With an empty name the arguments are left out altogether.
    if (!m_expEvntName.empty()) RenderArgument(m_rulElmList.get(), line);
}

bool CArticRulExpEvnt::RenderStoresCount() const { return m_facts.Of(m_rulElmList.get()).storesCount; }

void CArticRulExpEvnt::RenderArgument(const qv::PtrList<CArticRulElm>* list, CArticRulExpLine& line)
{
    if (!list) return;
    // Carries the count of the latest array to a later kVAryOut element, so element order matters:
    // after an array of 3, that element stores 3. Each nested group starts again at 0, and an
    // array inside a group does not change the count outside it.
    int lastAryCount = 0;
    for (const CArticRulElm* elm : *list) {
        if (elm) RenderElm(elm, lastAryCount, line);  // an element may render nothing
    }
}

// Answers whether anything was added to the line. An element with a data object is rendered from
// that object alone; its group or own value is looked at only when there is none.
bool CArticRulExpEvnt::RenderElm(const CArticRulElm* elm, int& lastAryCount, CArticRulExpLine& line)
{
    // The sign applies to numbers only; texts, arrays and event references are added without it.
    const double factor = elm->GetPlus() != 0 ? 1.0 : -1.0;
    const int dataType = elm->GetDataType();
    CArticRulData* data = elm->GetRulData();
    // A number is cut to a 32-bit integer.
    const auto addInt = [&line](double value) {
        line.AddInt(qv::Numbers::TruncToInt32(value));
        return true;
    };

    if (data) {
        switch (data->GetKind()) {
        case CArticRulDataVal::kKind:
            // The exact class: GetData without the virtual call.
            if (dataType == 0) return addInt(static_cast<CArticRulDataVal*>(data)->Read() * factor);
            break;
        case CArticRulDataExv::kKind:
            if (dataType == 0) return addInt(static_cast<CArticRulDataExv*>(data)->GetData() * factor);
            break;
        case CArticRulDataStr::kKind:
            if (dataType == 0) {
                line.AddText(static_cast<CArticRulDataStr*>(data)->GetData());
                return true;
            }
            break;
        case CArticRulDataAry::kKind:
            if (dataType == 0) {
                auto* ary = static_cast<CArticRulDataAry*>(data);
                lastAryCount = ary->GetCount();
                line.AddText(ary->GetData());
                return true;
            }
            break;
        case CArticRulDataVAry::kKind: {
            auto* vary = static_cast<CArticRulDataVAry*>(data);
            // Rendering changes the data object here, so it is not a pure read. With another data
            // type the object gives what it already holds.
            if (dataType == kVAryOut) vary->SetData(lastAryCount);
            line.AddText(vary->GetData());
            return true;
        }
        case CArticRulDataEvnt::kKind: {
            auto* evnt = static_cast<CArticRulDataEvnt*>(data);
            if (dataType >= rul::kNavSelf && dataType <= rul::kNavAllPre) {
                CArticWrkEvnt* target = evnt->GetNavEvnt(dataType, 0);
                // A missing target, or one numbered kNoEvntNo, adds nothing and the element
                // answers false.
                if (target && target->GetEvntNo() != CArticRulDataEvnt::kNoEvntNo) {
                    line.AddEvnt(target->GetEvntNo());
                    return true;
                }
            } else if (dataType == rul::kMemProb) {
                // This member keeps nine decimals where the others are cut to integers: 0.5 with a
                // negative sign becomes -0.500000000.
                double value = 0.0;
                evnt->GetMember(dataType, elm->GetData(), &value);
                line.AddText(qv::Format("%.9f", value * factor));
                return true;
            } else {
                double value = 0.0;
                // A result other than 0 means there is no value to show, so nothing is added.
                if (evnt->GetMember(dataType, elm->GetData(), &value) == 0) return addInt(value * factor);
            }
            break;
        }
        default: break;
        }
        return false;
    }

    if (const CArticRulElmList* group = elm->GetRulElmList()) {
        // The count is taken from the list before rendering, so elements that turn out to render
        // nothing are included in it.
        line.OpenGroup(group->GetCount());
        RenderArgument(group, line);
        line.CloseGroup();
        return true;
    }
    if (dataType == 0) {
        if (!elm->HasStrData()) return addInt(elm->GetData() * factor);
        line.AddText(elm->GetStrData());
        return true;
    }
    return false;
}

int CArticRulExpEvnt::GetRulElmList(CArticRulElmList** out) const
{
    if (out) *out = m_rulElmList.get();
    return 1;
}

CArticRulElmList* CArticRulExpEvnt::GetRulElmList() const { return m_rulElmList.get(); }

int CArticRulExpEvnt::GetRulDataVal(CArticRulDataVal** out) const
{
    if (out) *out = m_rulDataVal;
    return 1;
}

CArticRulDataVal* CArticRulExpEvnt::GetRulDataVal() const { return m_rulDataVal; }

// Without a condition the flag is 1.0; otherwise it is read from the condition at each call.
double CArticRulExpEvnt::GetCreateFlag() { return m_rulDataVal ? m_rulDataVal->GetData() : 1.0; }
int CArticRulExpEvnt::GetSearched() const { return m_searched; }
int CArticRulExpEvnt::GetMstr() const { return m_mstr; }

void CArticRulExpEvnt::SetRulSet(CArticRulSet* rulSet) { m_rulSet = rulSet; }
void CArticRulExpEvnt::SetDataNo(std::uint32_t evntNo) { m_evntNo = evntNo; }
void CArticRulExpEvnt::SetExpEvntName(const qv::ByteString& name)
{
    m_expEvntName = name;
    // Worked out once here so that Render need not test the name each time; the name and this flag
    // must change together.
    m_nameIsToken = CArticRulExpLine::NameIsToken(name);
}

// Takes ownership and destroys the former list, so pointers handed out by GetRulElmList before
// this call are no longer valid. Null is accepted: rendering then adds no arguments and
// SetSearchFlag answers 1.
void CArticRulExpEvnt::SetRulElmList(std::unique_ptr<CArticRulElmList> list)
{
    m_rulElmList = std::move(list);
    m_facts.Drop();
}

// Sets value on the events the list refers to, going down into groups. The current event is
// skipped, and a negative set number marks nothing because it cannot serve as the unsigned index.
int CArticRulExpEvnt::SetSearchFlag(CArticWrkEvnt* current, const qv::PtrList<CArticRulElm>* list, int value)
{
    if (!list || list->IsEmpty() || !m_rulSet) return 0;
    const std::int32_t setNo = m_rulSet->GetSetNo();
    auto mark = [&](CArticWrkEvnt* evnt) {
        if (evnt && evnt != current && setNo >= 0) evnt->SetSearch(static_cast<std::uint32_t>(setNo), value);
    };
    for (const CArticRulElm* elm : *list) {
        if (!elm) continue;
        CArticRulData* data = elm->GetRulData();
        if (data) {
            if (auto* evnt = CArticRulDataCast<CArticRulDataEvnt>(data)) {
                const int code = elm->GetDataType();
                // Only navigation codes lead to a mark; an element that reads a member of an event
                // marks nothing. The second argument is 1 here but 0 when rendering.
                if (code >= rul::kNavSelf && code <= rul::kNavAllPre) mark(evnt->GetNavEvnt(code, 1));
            } else if (auto* ary = CArticRulDataCast<CArticRulDataAry>(data)) {
                qv::PtrList<CArticWrkEvnt> events;
                // Each event the array lists is marked, whatever the element's data type, while
                // rendering requires type 0.
                ary->GetEvntList(&events);
                for (CArticWrkEvnt* evnt : events) mark(evnt);
            }
        } else if (const CArticRulElmList* group = elm->GetRulElmList()) {
            int result = SetSearchFlag(current, group, value);
            if (result != 0) return result;
        }
    }
    return 0;
}

// Answers 1 when the list, the rule set or the current event is missing, and 0 when the walk was
// done or could be spared.
int CArticRulExpEvnt::SetSearchFlag(int value)
{
    if (!m_rulElmList || !m_rulSet) return 1;
    CArticWrkEvnt* current = m_rulSet->GetWrkEvnt();
    if (!current) return 1;
    // Arguments that designate only the bound note itself mark nothing.
    const CArticRulExpEvntFacts::Facts& facts = m_facts.Of(m_rulElmList.get());
    // The facts describe the list, not the current event, so the binding is compared at each call.
    // Once it points to another event, the full walk is needed, since only the current event is
    // exempt from marking.
    if (facts.marksSelfOnly && (!facts.self || facts.self->GetBoundEvnt() == current)) return 0;
    return SetSearchFlag(current, m_rulElmList.get(), value);
}

void CArticRulExpEvnt::SetRulDataVal(CArticRulDataVal* condition) { m_rulDataVal = condition; }
void CArticRulExpEvnt::SetSearched(int searched) { m_searched = searched; }
void CArticRulExpEvnt::SetMstr(int mstr) { m_mstr = mstr; }
