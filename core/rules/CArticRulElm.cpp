/*
 * Stores the fields of one expression operand and keeps two things in step with them: the global
 * edit counters, by which flat forms built earlier are known to be stale, and the operand class
 * and factor that number reads use. A setter counts the edit, writes its field and reclassifies
 * where that field matters to the class or factor. Copying recurses through nested groups, each
 * copy owning its own group while sharing the referenced variable.
 */
#include "rules/CArticRulElm.h"

#include "rules/CArticRulData.h"

#include <utility>

CArticRulElm::CArticRulElm() = default;

void CArticRulElm::CountEdit()
{
    s_edits.fetch_add(1, std::memory_order_relaxed);  // every value code built before is stale
    if (t_setOwnEdits == 0) s_changes.fetch_add(1, std::memory_order_relaxed);
}

CArticRulElm::CArticRulElm(const CArticRulElm& src) : qv::Object()
{
    CopyFields(src);
}

CArticRulElm& CArticRulElm::operator=(const CArticRulElm& src)
{
    // Self-assignment changes nothing, so it must not move the stamps and make valid flat forms
    // stale.
    if (this == &src) return *this;
    CountEdit();
    CopyFields(src);
    return *this;
}

void CArticRulElm::CopyFields(const CArticRulElm& src)
{
    m_rulData = src.m_rulData;
    m_dataType = src.m_dataType;
    m_sign = src.m_sign;
    m_plus = src.m_plus;
    m_data = src.m_data;
    m_strData = src.m_strData;
    if (src.m_rulElmList) {
        // The new group is complete before the old one is released, so src may itself sit inside
        // the group being replaced.
        auto list = std::make_unique<CArticRulElmList>();
        list->AppendCopies(*src.m_rulElmList);
        m_rulElmList = std::move(list);
    } else {
        m_rulElmList.reset();
    }
    Classify();
}

void CArticRulElm::Classify()
{
    // Any nonzero plus counts as positive: 1 and 2 both give 1.0, only 0 gives -1.0.
    m_factor = m_plus != 0 ? 1.0 : -1.0;
    if (m_rulData) {
        // Reads the variable's kind at once, so the pointer must be valid when it is set.
        m_operand = m_dataType == 0 && m_rulData->GetKind() == CArticRulDataKind::kVal ? Operand::kVal : Operand::kOther;
    } else {
        // An empty group still makes the element kOther: the test is for the list's presence, not
        // its count.
        m_operand = !m_rulElmList && m_dataType == 0 && m_strData.empty() ? Operand::kNumber : Operand::kOther;
    }
}

CArticRulElm::~CArticRulElm() = default;

void CArticRulElm::Get(CArticRulData** data, std::uint8_t* dataType, std::uint8_t* sign, int* plus,
                       double* value, qv::ByteString* text, CArticRulElmList** list) const
{
    if (data) *data = m_rulData;
    if (dataType) *dataType = m_dataType;
    if (sign) *sign = m_sign;
    if (plus) *plus = m_plus;
    if (value) *value = m_data;
    if (text) *text = m_strData;
    if (list) *list = m_rulElmList.get();
}

int CArticRulElm::GetRulData(CArticRulData** out) const
{
    if (out) *out = m_rulData;
    return 1;
}

qv::ByteString CArticRulElm::GetStrData() const { return m_strData; }

void CArticRulElm::Set(CArticRulData* data, std::uint8_t dataType, std::uint8_t sign, int plus,
                       double value, const qv::ByteString& text, std::unique_ptr<CArticRulElmList> list)
{
    CountEdit();
    m_rulData = data;
    m_dataType = dataType;
    m_sign = sign;
    m_plus = plus;
    m_data = value;
    m_strData = text;
    m_rulElmList = std::move(list);
    Classify();
}

void CArticRulElm::SetRulData(CArticRulData* data)
{
    CountEdit();
    m_rulData = data;
    Classify();
}

void CArticRulElm::SetDataType(std::uint8_t dataType)
{
    CountEdit();
    m_dataType = dataType;
    Classify();
}

void CArticRulElm::SetSign(std::uint8_t sign)
{
    CountEdit();
    m_sign = sign;
}

void CArticRulElm::SetPlus(int plus)
{
    CountEdit();
    m_plus = plus;
    Classify();
}

// No Classify here: the class and factor do not depend on the constant's value.
void CArticRulElm::SetData(double value)
{
    CountEdit();
    m_data = value;
}

void CArticRulElm::SetStrData(const qv::ByteString& text)
{
    CountEdit();
    m_strData = text;
    Classify();
}

void CArticRulElm::SetRulElmList(std::unique_ptr<CArticRulElmList> list)
{
    CountEdit();
    m_rulElmList = std::move(list);
    Classify();
}

void CArticRulElm::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRulElm::GetClassName() const { return GetRuntimeClassName(); }

void CArticRulElm::NewRulElmList()
{
    CountEdit();
    m_rulElmList = std::make_unique<CArticRulElmList>();
    Classify();
}

void CArticRulElm::DeleteRulElmList()
{
    CountEdit();
    m_rulElmList.reset();
    Classify();
}

void CArticRulElm::ClearRulElmList()
{
    CountEdit();
    if (m_rulElmList) m_rulElmList->DeleteAll();
}

void CArticRulElm::CopyRulElmList(const qv::PtrList<CArticRulElm>* src)
{
    // Without an own group nothing is copied, and copying the group onto itself would empty it
    // first.
    if (!src || !m_rulElmList || src == m_rulElmList.get()) return;
    CountEdit();
    m_rulElmList->DeleteAll();
    m_rulElmList->AppendCopies(*src);
}

// Counts no edit; the element's group calls do that before coming here.
void CArticRulElmList::DeleteAll()
{
    while (!IsEmpty()) delete RemoveHead();
}

void CArticRulElmList::AppendCopies(const qv::PtrList<CArticRulElm>& src)
{
    // Appending to itself would lengthen the list while it is being walked.
    if (&src == this) return;
    for (const CArticRulElm* elm : src)
        if (elm) AddTail(new CArticRulElm(*elm));
}
