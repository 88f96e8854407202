#include "engine/CArticTransMgr.h"

#include "edit/CArticWrkUtil.h"
#include "engine/CArticEditorUtil.h"
#include "work/CArticPos.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <new>
#include <vector>

namespace {

// Ticks earlier than a note-on that its controllers and pitch bends move to.
constexpr std::int64_t kEarlyTicks = 5;

std::uint8_t Kind(const CArticWrkEvnt* e) { return e->GetStatus() & 0xF0; }
bool IsNoteOn(const CArticWrkEvnt* e) { return Kind(e) == 0x90; }
bool IsProgram(const CArticWrkEvnt* e) { return Kind(e) == 0xC0; }
bool IsControl(const CArticWrkEvnt* e) { return Kind(e) == 0xB0; }
bool IsControlOf(const CArticWrkEvnt* e, std::initializer_list<std::uint8_t> numbers)
{
    if (!IsControl(e)) return false;
    for (std::uint8_t n : numbers)
        if (e->GetPost1() == n) return true;
    return false;
}
bool IsBankSelect(const CArticWrkEvnt* e) { return IsControlOf(e, {0, 32}); }
bool IsDataEntry(const CArticWrkEvnt* e) { return IsControlOf(e, {6, 38}); }
bool IsParamNumber(const CArticWrkEvnt* e) { return IsControlOf(e, {98, 99, 100, 101}); }

// The node of e in blk's list: its own position when the list holds it there, else found by a
// walk (null when it is not listed).
qv::Position NodeOf(CArticWrkBlk::EvntList& list, CArticWrkEvnt* e)
{
    const qv::Position pos = e->GetPosEvnt();
    if (list.Holds(pos) && list.GetAt(pos) == e) return pos;
    return list.Find(e);
}

// The group holding the member at node: the run of adjacent members of its tick around it, in
// list order (empty entries do not end a run).
template <class Member>
void GroupAround(CArticWrkBlk::EvntList& list, qv::Position node, Member member, std::vector<CArticWrkEvnt*>& group)
{
    const std::int64_t t = list.GetAt(node)->GetTime();
    const auto joins = [&](const CArticWrkEvnt* e) { return member(e) && e->GetTime() == t; };
    qv::Position first = node;
    for (qv::Position p = node->prev; p; p = p->prev) {
        const CArticWrkEvnt* e = list.GetAt(p);
        if (!e) continue;
        if (!joins(e)) break;
        first = p;
    }
    group.clear();
    for (qv::Position p = first; p; p = p->next) {
        CArticWrkEvnt* e = list.GetAt(p);
        if (!e) continue;
        if (!joins(e)) break;
        group.push_back(e);
    }
}

// The ordering scheme shared by the three sorts. A group is a run of adjacent members of one
// tick; when it holds an anchor and a moved event, every moved event goes, in group order, just
// before the group's first anchor. Nothing outside a group moves. Only the groups of moved
// events can change, so only those are built, in list order (a move stays inside its group).
// candidates are the block's moved events in list order.
template <class Member, class Anchor, class Moved>
void SortGroupsOf(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& candidates, Member member, Anchor anchor,
                  Moved moved)
{
    CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return;
    std::vector<CArticWrkEvnt*> group;
    for (CArticWrkEvnt* c : candidates) {
        if (std::find(group.begin(), group.end(), c) != group.end()) continue;  // its group is done
        const qv::Position node = NodeOf(*list, c);
        if (!node) continue;
        GroupAround(*list, node, member, group);
        CArticWrkEvnt* first = nullptr;
        for (CArticWrkEvnt* e : group)
            if (anchor(e)) {
                first = e;
                break;
            }
        if (!first) continue;
        for (CArticWrkEvnt* e : group)
            if (moved(e)) blk->MoveBefore(NodeOf(*list, first), e, 1);
    }
}

template <class Member, class Anchor, class Moved>
void SortGroups(CArticWrkBlk* blk, Member member, Anchor anchor, Moved moved)
{
    CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return;
    std::vector<CArticWrkEvnt*> candidates;
    for (CArticWrkEvnt* e : *list)
        if (e && moved(e)) candidates.push_back(e);
    SortGroupsOf(blk, candidates, member, anchor, moved);
}

bool IsProgOrNote(const CArticWrkEvnt* e) { return IsNoteOn(e) || IsProgram(e); }
bool IsBankOrProg(const CArticWrkEvnt* e) { return IsBankSelect(e) || IsProgram(e); }
bool IsRpnNrpn(const CArticWrkEvnt* e) { return IsDataEntry(e) || IsParamNumber(e); }

} // namespace

CArticTransMgr::CArticTransMgr(CArticWrk* wrk, CKPXManager* facade, CArticPref* pref)
    : m_wrk(wrk), m_facade(facade), m_pref(pref), m_posList(new (std::nothrow) PosList),
      m_outPosList(new (std::nothrow) PosList), m_mstrPosList(new (std::nothrow) PosList)
{
}

CArticTransMgr::~CArticTransMgr()
{
    ClearPosList(m_posList.get());
    ClearPosList(m_outPosList.get());
    ClearPosList(m_mstrPosList.get());
}

int CArticTransMgr::GetCEditor(CKPXManager** out) const
{
    if (out) *out = m_facade;
    return 1;
}

int CArticTransMgr::GetPref(CArticPref** out) const
{
    if (out) *out = m_pref;
    return 1;
}

int CArticTransMgr::GetPosList(PosList** out) const
{
    if (out) *out = m_posList.get();
    return 1;
}

int CArticTransMgr::GetOutPosList(PosList** out) const
{
    if (out) *out = m_outPosList.get();
    return 1;
}

void CArticTransMgr::ClearPosList(PosList* list)
{
    if (!list) return;
    for (CArticPos* p : *list) delete p;
    list->RemoveAll();
}

void CArticTransMgr::CopyPosList(const PosList* list)
{
    if (!list || !m_posList) return;
    for (CArticPos* p : *list)
        if (p) m_posList->AddTail(new CArticPos(*p));
}

int CArticTransMgr::DelOutPos(qv::Position track, qv::Position block)
{
    if (!m_outPosList || !track || !block) return 1;
    for (qv::Position pos = m_outPosList->GetHeadPosition(); pos;) {
        const qv::Position here = pos;
        CArticPos* p = m_outPosList->GetNext(pos);
        if (p && p->GetTrk() == track && p->GetBlk() == block) {
            m_outPosList->RemoveAt(here);
            delete p;
            break;
        }
    }
    return 0;
}

void CArticTransMgr::Clear()
{
    if (!m_facade || !m_posList || !m_mstrPosList) return;
    ClearPosList(m_posList.get());
    ClearPosList(m_outPosList.get());
    if (!m_mstrPosList->IsEmpty()) ClearPosList(m_mstrPosList.get());
}

int CArticTransMgr::EditToWrk()
{
    if (!m_wrk) return 0;
    for (qv::Position pos = m_wrk->GetHeadPos(); pos;) {
        CArticWrkTrk* trk = m_wrk->GetNext(pos);
        if (!trk || trk->GetTrkNo() == 0) continue;
        if (const int r = EditToWrkTrk(trk)) return r;
    }
    return 0;
}

int CArticTransMgr::EditToWrkTrk(CArticWrkTrk* trk)
{
    if (!trk) return 0;
    for (qv::Position pos = trk->GetHeadPos(); pos;) {
        if (const int r = EditToWrkBlk(trk->GetNext(pos))) return r;
    }
    return 0;
}

int CArticTransMgr::EditToWrkBlk(CArticWrkBlk* blk)
{
    if (const int r = MoveEarlyControls(blk)) return r;
    SortAllGroups(blk);
    return 0;
}

void CArticTransMgr::SortAllGroups(CArticWrkBlk* blk)
{
    CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
    if (!list) return;
    // Each sort moves only its own kind, so the other sorts' candidates keep their list order:
    // one walk finds all three lists.
    std::vector<CArticWrkEvnt*> programs;
    std::vector<CArticWrkEvnt*> banks;
    std::vector<CArticWrkEvnt*> numbers;
    for (CArticWrkEvnt* e : *list) {
        if (!e) continue;
        if (IsProgram(e))
            programs.push_back(e);
        else if (IsBankSelect(e))
            banks.push_back(e);
        else if (IsParamNumber(e))
            numbers.push_back(e);
    }
    SortGroupsOf(blk, programs, IsProgOrNote, IsNoteOn, IsProgram);
    SortGroupsOf(blk, banks, IsBankOrProg, IsProgram, IsBankSelect);
    SortGroupsOf(blk, numbers, IsRpnNrpn, IsDataEntry, IsParamNumber);
}

int CArticTransMgr::MoveEarlyControls(CArticWrkBlk* blk)
{
    if (!blk || !blk->GetEvntList()) return 0;
    // The moved events take their measure positions in time order; no signature changes.
    const CArticWrkMeasRun run(blk->GetWrk());
    // A list in time order without empty entries (the usual one) is walked once for the events
    // to move: the controllers and pitch bends of a tick that has a note-on. Each goes before
    // the ticks still to come and each window lies before its own tick, so no window holds an
    // event still to move.
    std::vector<CArticWrkEvnt*> moved;
    std::size_t tickStart = 0;  // the walked tick's first entry in moved
    bool tickHasNote = false;
    bool plain = true;
    std::int64_t tickTime = std::numeric_limits<std::int64_t>::min();
    for (qv::Position pos = blk->GetHeadPos(); pos;) {
        CArticWrkEvnt* e = blk->GetNext(pos);
        if (!e || e->GetTime() < tickTime) {
            plain = false;
            break;
        }
        if (e->GetTime() != tickTime) {
            if (!tickHasNote) moved.resize(tickStart);
            tickStart = moved.size();
            tickHasNote = false;
            tickTime = e->GetTime();
        }
        if (IsNoteOn(e))
            tickHasNote = true;
        else if (IsControl(e) || Kind(e) == 0xE0)
            moved.push_back(e);
    }
    if (plain) {
        if (!tickHasNote) moved.resize(tickStart);
        for (CArticWrkEvnt* cur : moved)
            if (const int r = MoveEarly(blk, cur, cur->GetTime())) return r;
        return 0;
    }
    // Otherwise the note-ons in list order are matched against the list in one more walk.
    std::vector<CArticWrkEvnt*> notes;
    for (qv::Position pos = blk->GetHeadPos(); pos;) {
        CArticWrkEvnt* e = blk->GetNext(pos);
        if (e && IsNoteOn(e)) notes.push_back(e);
    }
    std::size_t note = 0;
    qv::Position pos = blk->GetHeadPos();
    CArticWrkEvnt* e = pos ? blk->GetNext(pos) : nullptr;
    while (e && note < notes.size()) {
        const std::int64_t t = notes[note]->GetTime();
        if (e->GetTime() < t) {
            e = pos ? blk->GetNext(pos) : nullptr;
            continue;
        }
        if (e->GetTime() > t) {
            ++note;
            continue;
        }
        // Take the next event first: the current one may move behind the walk.
        CArticWrkEvnt* cur = e;
        e = pos ? blk->GetNext(pos) : nullptr;
        if (!IsControl(cur) && Kind(cur) != 0xE0) continue;
        if (const int r = MoveEarly(blk, cur, t)) return r;
    }
    return 0;
}

int CArticTransMgr::MoveEarly(CArticWrkBlk* blk, CArticWrkEvnt* cur, std::int64_t t)
{
    const std::int64_t start = t > kEarlyTicks ? t - kEarlyTicks : 0;
    const std::int64_t end = t > 1 ? t - 1 : 0;
    if (start >= end) return 0;
    // The window lies before t, so it never holds the current or the next event.
    const int r = IsControl(cur) ? CArticWrkUtil::DelContCcTimeArea(blk->GetEvntList(), start, end, cur->GetPost1())
                                 : CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), start, end);
    if (r != 0) return r;
    cur->SetTime(start, 1);
    blk->Move(cur);
    return 0;
}

int CArticTransMgr::SortProgChng(CArticWrkBlk* blk)
{
    SortGroups(blk, IsProgOrNote, IsNoteOn, IsProgram);
    return 0;
}

int CArticTransMgr::SortBankSel(CArticWrkBlk* blk)
{
    SortGroups(blk, IsBankOrProg, IsProgram, IsBankSelect);
    return 0;
}

int CArticTransMgr::SortRpnNrpn(CArticWrkBlk* blk)
{
    SortGroups(blk, IsRpnNrpn, IsDataEntry, IsParamNumber);
    return 0;
}

int CArticTransMgr::SetTrkSolo(int trackNo, int on)
{
    return m_facade ? CArticEditorUtil::SetTrkSolo(m_facade, trackNo, on) : 1;
}

int CArticTransMgr::SetTrkMute(int trackNo, int on)
{
    return m_facade ? CArticEditorUtil::SetTrkMute(m_facade, trackNo, on) : 1;
}

int CArticTransMgr::ConvToCEditorRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes)
{
    if (!m_wrk || !m_facade) return 1;
    return CArticEditorUtil::ConvAllEvntRep(m_wrk, m_facade, m_pref, m_outPosList.get(), m_mstrPosList.get(), selTrack,
                                            selBlock, selTrackIndexes);
}
