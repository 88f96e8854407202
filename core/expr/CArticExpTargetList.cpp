/*
 * Holds references to work events that other expressions may delete, and asks the model's registry
 * about an entry before reading it. Filling the list also records how many event serials have been
 * issued, which later tells an original target from a newer event at the same address. The stage
 * helpers get their model from ModelOf and filter entries through Usable. CArticExpTargetEvnt
 * passes its virtual list operations on to one such list.
 */
#include "expr/CArticExpTargetList.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkEvnt.h"

CArticExpTargetList::CArticExpTargetList(const EvntList* targets) : m_list(std::make_unique<EvntList>())
{
    Taken();
    Copy(targets);
}

CArticExpTargetList& CArticExpTargetList::operator=(const CArticExpTargetList& src)
{
    // Self-assignment must leave here, since Clear would empty the source before it is copied.
    if (this == &src) return *this;
    Clear();
    Copy(src.Get());
    return *this;
}

void CArticExpTargetList::Clear() { CArticWrkUtil::ClearEvntList(m_list.get()); }

void CArticExpTargetList::Copy(const EvntList* list)
{
    Taken();
    // Once Delete has run there is no list to append to, and entries are dropped until Set
    // supplies one. Passing the list to itself adds nothing.
    if (list && m_list && list != m_list.get()) CArticWrkUtil::CopyEvntList(const_cast<EvntList*>(list), m_list.get());
}

void CArticExpTargetList::Taken() { m_serialsBefore = CArticWrkEvnt::SerialsIssued(); }

// With m_serialsBefore at 40, a registered event with serial 39 passes and one with serial 40 does
// not.
bool CArticExpTargetList::IsGivenEvnt(CArticWrk* wrk, CArticWrkEvnt* e) const
{
    // Registered first: only then is e known to be alive and its serial readable.
    return e && wrk && wrk->IsEvntPos(e) && e->GetSerial() < m_serialsBefore;
}

CArticWrk* CArticExpTargetList::ModelOf(const CArticExpEvnt& evnt)
{
    CArticWrk* model = evnt.GetMidWrk();
    return model ? model : evnt.GetWrk();
}

// Without a model there is no registry to ask, so a non-null entry passes unchecked and must still
// be alive.
bool CArticExpTargetList::Usable(CArticWrk* model, CArticWrkEvnt* e)
{
    return e && (!model || model->IsEvntPos(e));
}

CArticWrkBlk* CArticExpTargetList::OwnerOf(CArticWrkEvnt* e) { return e->GetOwner(); }

// The search ends at the first registered entry even if its owner is null; later entries are not
// tried.
CArticWrkBlk* CArticExpTargetList::FirstRegisteredBlk(CArticWrk* wrk) const
{
    if (!wrk || !m_list) return nullptr;
    for (CArticWrkEvnt* e : *m_list)
        if (e && wrk->IsEvntPos(e)) return e->GetOwner();
    return nullptr;
}

// Owners A, A, B give 0 from either end: the last entry differs from the head, the first from the
// tail.
int CArticExpTargetList::AllInOneBlk(CArticWrk* model, bool fromTail) const
{
    if (!m_list || m_list->GetCount() < 2) return 0;
    CArticWrkEvnt* first = fromTail ? m_list->GetTail() : m_list->GetHead();
    if (!Usable(model, first) || !first->GetOwner()) return 0;
    const CArticWrkBlk* blk = first->GetOwner();
    for (CArticWrkEvnt* e : *m_list)
        if (!Usable(model, e) || e->GetOwner() != blk) return 0;
    return 1;
}

// ---- CArticExpTargetEvnt ----------------------------------------------------------------------

CArticExpTargetEvnt::CArticExpTargetEvnt(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpEvnt(owner, evntNo), m_targets(targets)
{
}

CArticExpTargetEvnt& CArticExpTargetEvnt::operator=(const CArticExpTargetEvnt& src)
{
    if (this == &src) return *this;
    CArticExpEvnt::operator=(src);
    // CopyEvntList appends, so without this the old targets would stay ahead of the copied ones.
    ClearEvntList();
    CopyEvntList(src.GetWrkEvntList());
    return *this;
}

// During destruction the virtual call resolves to this class's DeleteEvntList, never to a derived
// override.
CArticExpTargetEvnt::~CArticExpTargetEvnt() { DeleteEvntList(); }

int CArticExpTargetEvnt::ReLinkWrkEvntList(CArticWrk* wrk) { return ReLinkTargets(wrk, m_targets.Get()); }

// The list stays owned here, so the pointer is invalid after DeleteEvntList or SetWrkEvntList.
int CArticExpTargetEvnt::GetWrkEvntList(EvntList** out) const
{
    if (out) *out = m_targets.Get();
    return 1;
}

CArticExpTargetEvnt::EvntList* CArticExpTargetEvnt::GetWrkEvntList() const { return m_targets.Get(); }
void CArticExpTargetEvnt::SetWrkEvntList(std::unique_ptr<EvntList> list) { m_targets.Set(std::move(list)); }
void CArticExpTargetEvnt::ClearEvntList() { m_targets.Clear(); }
void CArticExpTargetEvnt::CopyEvntList(const EvntList* list) { m_targets.Copy(list); }
void CArticExpTargetEvnt::DeleteEvntList() { m_targets.Delete(); }
