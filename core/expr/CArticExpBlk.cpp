/*
 * Keeps one block's events in order and runs them through the conversion stages, the part
 * assignment, the flattening into another block and the sorts. AddHead, AddTail and the two
 * inserts register an event with the tree's root, while appending through GetElemList() does not;
 * the flattening and cloning steps use the second way. m_borrowed marks the listed events that
 * another block owns, and the code that deletes events goes by it, so that a shared event is
 * deleted by its owner alone. Re-linking and sorting against a work object build the list anew
 * from clones and drop the marks of the events they replace.
 */
#include "expr/CArticExpBlk.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/ArticExpRegistry.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "work/CArticPasn.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"

#include <algorithm>
#include <new>

CArticExpBlk::CArticExpBlk(CArticExpTrk* owner, std::uint32_t blkNo)
    : m_owner(owner),
      m_evntStrList(std::make_unique<qv::StringList>()),
      m_blkNo(blkNo)
{
}

CArticExpBlk& CArticExpBlk::operator=(const CArticExpBlk& src)
{
    // Has to come first: Clear would delete the very events that are to be cloned. In a block
    // without a root CopyEvntList does nothing, so such a block takes over the name and the text
    // lines but ends up without events.
    if (this == &src) return *this;
    m_blkName = src.m_blkName;
    Clear();
    CopyEvntList(*src.GetElemList());
    if (src.m_evntStrList) CopyEvntStrList(*src.m_evntStrList);
    return *this;
}

CArticExpBlk::~CArticExpBlk()
{
    // Must run while m_borrowed still exists, because ClearEvntList needs it to unlink borrowed
    // events instead of deleting them.
    DeleteEvntList();
    DeleteEvntStrList();
}

// ---- Text ---------------------------------------------------------------------------------

void CArticExpBlk::ClearEvntStrList()
{
    if (m_evntStrList) m_evntStrList->RemoveAll();
}

int CArticExpBlk::GetStrList(qv::StringList& out)
{
    // The number is printed as signed: 0xFFFFFFFF gives "BLK:-1".
    out.AddTail(qv::Format("BLK:%ld", static_cast<long>(static_cast<std::int32_t>(m_blkNo))));
    for (CArticExpEvnt* evnt : *GetElemList()) {
        if (!evnt) continue;
        if (int r = evnt->GetStrList(out)) return r;
    }
    return 0;
}

int CArticExpBlk::OutStrList(std::uint32_t& no, qv::StringList& out)
{
    out.AddTail(qv::Format("BLK:%ld", static_cast<long>(static_cast<std::int32_t>(m_blkNo))));
    if (!m_evntStrList) return 1;
    for (const qv::ByteString& line : *m_evntStrList) {
        // An empty line uses up no number. With no at 5, the lines "a", "" and "b" give "e5:a" and
        // "e6:b" and leave no at 7, from where the caller can go on with the next block.
        if (line.empty()) continue;
        out.AddTail(qv::Format("e%lu:", static_cast<unsigned long>(no)) + line);
        ++no;
    }
    return 0;
}

// ---- Event list ---------------------------------------------------------------------------

void CArticExpBlkEvnts::SetPos(CArticExpEvnt& evnt, qv::Position pos) { evnt.SetPosEvnt(pos); }
qv::Position CArticExpBlkEvnts::GetPos(const CArticExpEvnt& evnt) { return evnt.GetPosEvnt(); }
std::uint32_t CArticExpBlkEvnts::No(const CArticExpEvnt& evnt) { return evnt.GetEvntNo(); }

qv::Position CArticExpBlk::Registered(qv::Position at, CArticExpEvnt* evnt)
{
    // The list has already linked the event when this runs, as the insertion is evaluated as the
    // argument. A null position means nothing was linked, so nothing is registered.
    if (at && evnt) SetEvntPos(evnt);
    return at;
}

qv::Position CArticExpBlk::AddHead(CArticExpEvnt* evnt) { return Registered(OwningList::AddHead(evnt), evnt); }
qv::Position CArticExpBlk::AddTail(CArticExpEvnt* evnt) { return Registered(OwningList::AddTail(evnt), evnt); }

qv::Position CArticExpBlk::InsertAfter(qv::Position pos, CArticExpEvnt* evnt)
{
    return Registered(OwningList::InsertAfter(pos, evnt), evnt);
}

qv::Position CArticExpBlk::InsertBefore(qv::Position pos, CArticExpEvnt* evnt)
{
    return Registered(OwningList::InsertBefore(pos, evnt), evnt);
}

int CArticExpBlk::Remove(const CArticExpEvnt* evnt, qv::Position start)
{
    const EvntList& list = *GetElemList();
    // A position from another list is turned away before Find could start walking from it.
    if (start && !list.Holds(start)) return 0;
    qv::Position pos = list.Find(const_cast<CArticExpEvnt*>(evnt), start);
    if (!pos) return 0;
    Remove(pos);
    return 1;
}

void CArticExpBlk::Remove(qv::Position pos)
{
    // The mark goes together with the entry. A stale address left in m_borrowed could match a
    // later event allocated at the same place, which would then count as borrowed and not be
    // deleted with the block.
    if (CArticExpEvnt* evnt = Get(pos)) m_borrowed.erase(evnt);
    OwningList::Remove(pos);
}

void CArticExpBlk::RemoveAll()
{
    m_borrowed.clear();
    OwningList::RemoveAll();
}

int CArticExpBlk::GetEvntList(EvntList** out) const
{
    if (out) *out = GetEvntList();
    return 1;
}

CArticExpBlk::EvntList* CArticExpBlk::GetEvntList() const { return const_cast<EvntList*>(GetElemList()); }

int CArticExpBlk::GetEvntStrList(qv::StringList** out) const
{
    if (out) *out = m_evntStrList.get();
    return m_evntStrList ? 1 : 0;
}

qv::StringList* CArticExpBlk::GetEvntStrList() const { return m_evntStrList.get(); }

// ---- Links and fields ---------------------------------------------------------------------

int CArticExpBlk::GetOwner(CArticExpTrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticExpTrk* CArticExpBlk::GetOwner() const { return m_owner; }

int CArticExpBlk::GetExp(CArticExp** out) const
{
    CArticExp* exp = GetExp();
    if (out) *out = exp;
    return exp ? 1 : 0;
}

CArticExp* CArticExpBlk::GetExp() const { return m_owner ? m_owner->GetOwner() : nullptr; }

std::uint32_t CArticExpBlk::GetBlkNo() const { return m_blkNo; }
void CArticExpBlk::SetBlkNo(std::uint32_t no) { m_blkNo = no; }

int CArticExpBlk::GetBlkName(qv::ByteString* out) const
{
    if (out) *out = m_blkName;
    return 1;
}

qv::ByteString CArticExpBlk::GetBlkName() const { return m_blkName; }
void CArticExpBlk::SetBlkName(const qv::ByteString& name) { m_blkName = name; }

int CArticExpBlk::SetEvntPos(CArticExpEvnt* evnt)
{
    CArticExp* exp = GetExp();
    return exp ? exp->SetEvntPos(evnt) : 1;
}

void CArticExpBlk::Clear()
{
    ClearEvntList();
    ClearEvntStrList();
}

int CArticExpBlk::GetEvntNum() const { return GetCount(); }
qv::Position CArticExpBlk::GetPosBlk() const { return m_posBlk; }
void CArticExpBlk::SetPosBlk(qv::Position pos) { m_posBlk = pos; }

int CArticExpBlk::GetWrkBlk(CArticWrkBlk** out) const
{
    if (!m_wrkBlk) return 0;
    if (out) *out = m_wrkBlk;
    return 1;
}

CArticWrkBlk* CArticExpBlk::GetWrkBlk() const { return m_wrkBlk; }
void CArticExpBlk::SetWrkBlk(CArticWrkBlk* blk) { m_wrkBlk = blk; }
void CArticExpBlk::SetProcDialog(CArticProcView* proc) { m_procDialog = proc; }

// ---- Stages -------------------------------------------------------------------------------

void CArticExpBlk::StepProgress(int& count, std::size_t steps) const
{
    if (!m_procDialog) return;
    // As many single steps: the hook runs each time the count passes 50, then starts from 0.
    for (std::size_t left = steps; left > 0;) {
        // Steps still needed until the hook runs, worked out at once instead of counting one by
        // one. From count 0 that is 51, so 120 steps run the hook after 51 and after 102 and leave
        // count at 18. A count of 50 or more, such as the starting value 500, needs just one.
        const std::size_t toHook = count >= 50 ? 1 : static_cast<std::size_t>(51 - count);
        if (left < toHook) {
            count += static_cast<int>(left);
            return;
        }
        left -= toHook;
        m_procDialog->StepProgress(0);
        count = 0;
    }
}

int CArticExpBlk::RunStage(Stage stage)
{
    int result = 0;
    int progress = 500;  // the hook runs at the first event, then at every 51st
    for (CArticExpEvnt* evnt : *GetElemList()) {
        if (!evnt) continue;
        // Set around the stage call alone; it is null again before the progress hook runs.
        CArticWrkUtil::SetExpEvnt(evnt);
        int r = 0;
        switch (stage) {
        case Stage::One: r = evnt->ConvToWrk(); break;
        case Stage::OneTwo: r = evnt->ConvToWrkCombine(); break;
        case Stage::Two: r = evnt->ConvToWrk2(); break;
        case Stage::Three: r = evnt->ConvToWrk3(); break;
        }
        // The stored code lets a later stage see that stage 1 failed. A success does not clear a
        // code set earlier, and failures of stages 2 and 3 show only in the result.
        if (r != 0 && (stage == Stage::One || stage == Stage::OneTwo)) evnt->SetError(r);
        CArticWrkUtil::SetExpEvnt(nullptr);
        if (r != 0) result = r;
        StepProgress(progress);
    }
    return result;
}

int CArticExpBlk::ConvToWrk() { return RunStage(Stage::One); }
int CArticExpBlk::ConvToWrkCombine() { return RunStage(Stage::OneTwo); }
int CArticExpBlk::ConvToWrk2() { return RunStage(Stage::Two); }
int CArticExpBlk::ConvToWrk3() { return RunStage(Stage::Three); }

// ---- Part assignment, flattening, re-linking and sorting ---------------------------------

int CArticExpBlk::PasnExp(CArticPasn* pasn)
{
    if (!m_wrkBlk || !pasn) return 1;
    auto data = std::unique_ptr<CArticPasnData>(new (std::nothrow) CArticPasnData(pasn));
    if (!data) return 1;
    // Data the part assignment did not take would be left to no one: the events get none.
    if (!data->AddTail(m_wrkBlk)) return 1;
    if (!pasn->AddTail(data.get())) return 1;
    // Released only after pasn has accepted the data, so that each earlier return still deletes
    // it. All events of the block share this one object and do not own it.
    CArticPasnData* taken = data.release();  // the part assignment owns it now
    int progress = 0;
    for (CArticExpEvnt* evnt : *GetElemList()) {
        if (!evnt) continue;
        evnt->SetPasnData(taken);
        StepProgress(progress);
    }
    return 0;
}

int CArticExpBlk::CopyExp(CArticExpBlk* target)
{
    // Copying into itself would append to the list being walked, so the loop would not end, and it
    // would mark the block's own events as borrowed.
    if (!target || target == this) return 1;
    int progress = 0;
    for (CArticExpEvnt* evnt : *GetElemList()) {
        if (!evnt) continue;
        // Appended to the plain list, so the event's stored position and its registration go on
        // referring to the block that owns it.
        target->GetElemList()->AddTail(evnt);
        target->m_borrowed.insert(evnt);
        StepProgress(progress);
    }
    return 1;
}

bool CArticExpBlk::AppendCloneOf(CArticExpEvnt* evnt, CArticWrk* wrk)
{
    CArticExpEvnt* clone = nullptr;
    if (expr::CopyEvnt(evnt, &clone, this, evnt->GetEvntNo(), wrk) != 0 || !clone) return false;
    GetElemList()->AddTail(clone);
    return true;
}

void CArticExpBlk::AppendClone(CArticExpEvnt* evnt, CArticWrk* wrk)
{
    if (!AppendCloneOf(evnt, wrk)) {
        // Kept as it was, owned or borrowed as before; an owned event and its record follow
        // its new node.
        const qv::Position at = GetElemList()->AddTail(evnt);
        // A borrowed event's stored position belongs to its owner's list and must not be
        // overwritten.
        if (!Owns(evnt) || evnt->GetOwner() != this) return;
        evnt->SetPosEvnt(at);
        CArticExp* exp = GetExp();
        CArticPos* rec = nullptr;
        // The root's record is changed only if the number still leads to this very event; another
        // event registered under the same number keeps its record.
        if (exp && exp->GetRegisteredEvnt(evnt->GetEvntNo()) == evnt && exp->GetEvntPos(evnt, &rec) == 0)
            rec->SetEvnt(at);
        return;
    }
    // The original is gone after this if the block owned it, so callers must not touch evnt once
    // AppendClone returns.
    if (Owns(evnt)) delete evnt;
    else m_borrowed.erase(evnt);
}

CArticExpBlk::ClassGroups CArticExpBlk::GroupByClass(const EvntList& list)
{
    ClassGroups groups;
    for (qv::Position pos = list.GetHeadPosition(); pos;) {
        // Kept before GetNext moves pos on. Positions are collected rather than events because the
        // sorts move or remove the nodes themselves.
        qv::Position at = pos;
        if (CArticExpEvnt* evnt = list.GetNext(pos)) groups[evnt->GetClassName()].push_back(at);
    }
    return groups;
}

void CArticExpBlk::ReportUnsorted(CArticExpEvnt* evnt)
{
    evnt->DispErrMsg(qv::txt::kExpSortTitle, qv::txt::kExpSortText, qv::txt::kExpSortFunc,
                     qv::txt::kEvntNoLabel + qv::Format("%lu", static_cast<unsigned long>(evnt->GetEvntNo())));
    evnt->SetErrKind(0);
}

// Both sorts take each class's events in one go; the progress counter still counts what a
// pass over the list per class name would look at.
int CArticExpBlk::SortExp(const qv::StringList& classNames)
{
    // With no class names the order stays as it is and nothing is reported, unlike the sort
    // against wrk, which then reports and clones every event.
    if (classNames.IsEmpty() || GetCount() == 0) return 0;
    EvntList sorted;
    ClassGroups groups = GroupByClass(*GetElemList());
    std::size_t listed = 0;
    for (const auto& group : groups) listed += group.second.size();
    // The nodes themselves move, so every stored list position stays valid.
    int progress = 0;
    for (const qv::ByteString& name : classNames) {
        // listed holds the events not yet moved. With 10 events, 4 of them in the first class, the
        // first name counts 10 steps and the second 6; a name without events counts too.
        StepProgress(progress, listed);
        auto group = groups.find(name);
        if (group == groups.end()) continue;
        for (qv::Position at : group->second) GetElemList()->MoveToTail(at, sorted);
        listed -= group->second.size();
        // A name that appears twice finds no group the second time, so nodes already in sorted are
        // not moved again.
        groups.erase(group);
    }
    for (qv::Position pos = GetElemList()->GetHeadPosition(); pos;) {
        qv::Position at = pos;
        // pos must move on before the node does, as its links then belong to sorted. Null entries
        // are not moved and so do not reach the new list.
        CArticExpEvnt* evnt = GetElemList()->GetNext(pos);
        if (!evnt) continue;
        StepProgress(progress);
        ReportUnsorted(evnt);
        GetElemList()->MoveToTail(at, sorted);
    }
    *GetElemList() = std::move(sorted);  // the nodes now say they are this list's
    return 0;
}

int CArticExpBlk::SortExp(const qv::StringList& classNames, CArticWrk* wrk)
{
    if (!wrk) return 1;
    if (GetCount() == 0) return 0;
    EvntList pending;
    // Empties the block's list for the clones. Grouping comes after the swap, so the positions it
    // collects are looked up in pending, which now holds the entries.
    pending.Swap(*GetElemList());
    ClassGroups groups = GroupByClass(pending);
    int progress = 0;
    for (const qv::ByteString& name : classNames) {
        StepProgress(progress, static_cast<std::size_t>(pending.GetCount()));
        auto group = groups.find(name);
        if (group == groups.end()) continue;
        for (qv::Position at : group->second) {
            CArticExpEvnt* evnt = pending.GetAt(at);
            // Unlinked first, since AppendClone may delete the event. It also shrinks the count
            // that the next name's progress is based on.
            pending.RemoveAt(at);
            AppendClone(evnt, wrk);
        }
        groups.erase(group);
    }
    for (CArticExpEvnt* evnt : pending) {
        StepProgress(progress);
        if (!evnt) continue;
        // Must come before AppendClone, which may delete evnt.
        ReportUnsorted(evnt);
        AppendClone(evnt, wrk);
    }
    return 0;
}

int CArticExpBlk::ReLinkExp(CArticWrk* wrk) { return ReLinkExp(nullptr, wrk); }

int CArticExpBlk::ReLinkExp(CArticExp* tree, CArticWrk* wrk)
{
    if (!wrk) return 1;
    // The tree's blocks in order, each stepping its progress over its events as CopyExp does.
    std::vector<CArticExpBlk*> blocks;
    for (qv::Position tp = tree ? tree->GetHeadPos() : nullptr; tp;) {
        CArticExpTrk* trk = tree->GetNext(tp);
        for (qv::Position bp = trk ? trk->GetHeadPos() : nullptr; bp;) {
            CArticExpBlk* blk = trk->GetNext(bp);
            // This block's own events are handled through pending. Walking its list below while
            // appending to it would not end.
            if (!blk || blk == this) continue;
            const EvntList& list = *blk->GetElemList();
            int progress = 0;
            // Null entries are left out of the count because CopyExp skips them without a step.
            blk->StepProgress(progress, static_cast<std::size_t>(std::count_if(
                                            list.begin(), list.end(), [](const CArticExpEvnt* e) { return e; })));
            blocks.push_back(blk);
        }
    }
    EvntList pending;
    // The block's earlier events are re-linked first, so they stay ahead of the tree's events.
    pending.Swap(*GetElemList());
    int progress = 0;
    for (CArticExpEvnt* evnt : pending) {
        if (!evnt) continue;
        AppendClone(evnt, wrk);
        StepProgress(progress);
    }
    // The tree's events stay its own: a clone, or the event borrowed when it cannot be cloned.
    for (CArticExpBlk* blk : blocks) {
        for (CArticExpEvnt* evnt : *blk->GetElemList()) {
            if (!evnt) continue;
            // AppendClone would not do here: it would delete an original that this block has not
            // marked as borrowed. On failure the event is listed and marked, so that ClearEvntList
            // unlinks it and the tree's block remains the one to delete it.
            if (!AppendCloneOf(evnt, wrk)) {
                GetElemList()->AddTail(evnt);
                m_borrowed.insert(evnt);
            }
            StepProgress(progress);
        }
    }
    return 0;
}

// ---- Protected list handling --------------------------------------------------------------

void CArticExpBlk::ClearEvntList()
{
    // A borrowed event keeps its position in the list that owns it.
    EvntList& list = *GetElemList();
    for (qv::Position pos = m_borrowed.empty() ? nullptr : list.GetHeadPosition(); pos;) {
        const qv::Position at = pos;
        // GetNext moves pos on before the node is removed. The marks can be cleared only after
        // this loop, as Owns reads them; what is left in the list then belongs to this block and
        // can be deleted.
        if (!Owns(list.GetNext(pos))) list.RemoveAt(at);
    }
    m_borrowed.clear();
    DeleteAll();
}

void CArticExpBlk::CopyEvntList(const EvntList& list)
{
    // Its own list is refused because AddTail would lengthen the list being walked.
    if (!GetExp() || &list == GetElemList()) return;
    int progress = 0;
    for (CArticExpEvnt* src : list) {
        if (!src) continue;
        CArticExpEvnt* clone = nullptr;
        // Uses the block's AddTail, so these clones are registered with the root, unlike those of
        // AppendCloneOf. An event that cannot be cloned is passed over, so the copy can be shorter
        // than its source.
        if (expr::CopyEvnt(src, &clone, this, src->GetEvntNo(), nullptr) == 0 && clone) AddTail(clone);
        StepProgress(progress);
    }
}

void CArticExpBlk::DeleteEvntList()
{
    ClearEvntList();
}

void CArticExpBlk::CopyEvntStrList(const qv::StringList& lines)
{
    if (!m_evntStrList) return;
    for (const qv::ByteString& line : lines)
        if (!line.empty()) m_evntStrList->AddTail(line);
}

void CArticExpBlk::DeleteEvntStrList()
{
    // Leaves no list at all, after which OutStrList returns 1 behind its header; ClearEvntStrList
    // keeps an empty list, for which it returns 0.
    m_evntStrList.reset();
}
