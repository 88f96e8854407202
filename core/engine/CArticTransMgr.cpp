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
#include <new>
#include <optional>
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
// events can change, so only those are built, in list order (a move stays inside its group);
// candidates are the moved events in list order.
template <class Member, class Anchor, class Moved>
void SortGroups(CArticWrkBlk* blk, const std::vector<CArticWrkEvnt*>& candidates, Member member, Anchor anchor,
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

// The events the tick-group sorts move, each kind in list order.
struct TickCandidates {
    std::vector<CArticWrkEvnt*> programs;
    std::vector<CArticWrkEvnt*> banks;
    std::vector<CArticWrkEvnt*> params;

    void Add(CArticWrkEvnt* e)
    {
        if (!IsProgram(e) && !IsControl(e)) return;
        if (IsProgram(e)) programs.push_back(e);
        else if (IsBankSelect(e)) banks.push_back(e);
        else if (IsParamNumber(e)) params.push_back(e);
    }
};

// The three sorts over candidates found in the list as it is now. Each sort moves only its own
// kind, inside its groups and without removing anything, so the later sorts' candidates keep
// their list order.
void SortTickCandidates(CArticWrkBlk* blk, const TickCandidates& c)
{
    SortGroups(blk, c.programs, [](const CArticWrkEvnt* e) { return IsNoteOn(e) || IsProgram(e); }, IsNoteOn,
               IsProgram);
    SortGroups(blk, c.banks, [](const CArticWrkEvnt* e) { return IsBankSelect(e) || IsProgram(e); }, IsProgram,
               IsBankSelect);
    SortGroups(blk, c.params, [](const CArticWrkEvnt* e) { return IsDataEntry(e) || IsParamNumber(e); },
               IsDataEntry, IsParamNumber);
}

// Collects the candidates of a time-ordered list behind a walk that moves events: a node
// earlier than every tick the walk may still move to or delete at is final, so it is taken
// once and in list order.
class TrailingCollect {
public:
    // range: widened by every event taken (null: not gathered).
    TrailingCollect(CArticWrkBlk* blk, CArticEditorUtil::WrkTimeRange* range)
        : m_list(*blk->GetEvntList()), m_range(range), m_dropsVce(CArticEditorUtil::DropsVceSet(blk))
    {
    }

    // Takes the nodes earlier than bound (all of them without bound); false when the node
    // taken last has left the list (the candidates are then incomplete).
    bool Upto(std::optional<std::int64_t> bound)
    {
        if (m_done && !m_list.Holds(m_done)) return false;
        for (qv::Position p = m_done ? m_done->next : m_list.GetHeadPosition(); p; p = p->next) {
            CArticWrkEvnt* e = m_list.GetAt(p);
            if (e && bound && e->GetTime() >= *bound) break;
            if (e) {
                m_found.Add(e);
                if (m_range) CArticEditorUtil::WidenWrkTimeRange(e, m_dropsVce, *m_range);
            }
            m_done = p;
        }
        return true;
    }
    const TickCandidates& Found() const { return m_found; }

private:
    const CArticWrkBlk::EvntList& m_list;
    CArticEditorUtil::WrkTimeRange* m_range;  // not owned
    bool m_dropsVce;
    qv::Position m_done = nullptr;  // the last node taken
    TickCandidates m_found;
};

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

int CArticTransMgr::EditToWrk(WrkTimeRange* range)
{
    if (!m_wrk) return 0;
    for (qv::Position pos = m_wrk->GetHeadPos(); pos;) {
        CArticWrkTrk* trk = m_wrk->GetNext(pos);
        if (!trk) continue;
        if (trk->GetTrkNo() != 0) {
            if (const int r = EditToWrkTrk(trk, range)) return r;
            continue;
        }
        // The conductor is left as it is: only its events' span is taken.
        for (qv::Position bp = range ? trk->GetHeadPos() : nullptr; bp;)
            CArticEditorUtil::WidenWrkTimeRange(trk->GetNext(bp), *range);
    }
    if (range) range->gathered = true;
    return 0;
}

int CArticTransMgr::EditToWrkTrk(CArticWrkTrk* trk, WrkTimeRange* range)
{
    if (!trk) return 0;
    for (qv::Position pos = trk->GetHeadPos(); pos;) {
        if (const int r = EditToWrkBlk(trk->GetNext(pos), range)) return r;
    }
    return 0;
}

int CArticTransMgr::EditToWrkBlk(CArticWrkBlk* blk, WrkTimeRange* range)
{
    bool sorted = false;
    if (const int r = MoveEarlyControls(blk, range, &sorted)) return r;
    return sorted ? 0 : SortTickGroups(blk, range);
}

int CArticTransMgr::MoveEarlyControls(CArticWrkBlk* blk, WrkTimeRange* range, bool* sorted)
{
    if (!blk || !blk->GetEvntList()) return 0;
    // A list in time order (as its time index vouches) is walked once, each tick's events
    // looked over for a note-on as the walk enters the tick; the tick-group sorts' candidates
    // are collected behind the walk, and the sorts run at its end.
    int ordered = 0;
    blk->GetTimePos(0, &ordered);
    std::optional<TrailingCollect> trail;
    if (ordered) trail.emplace(blk, range);
    bool trailing = ordered != 0;
    std::vector<CArticWrkEvnt*> notes;
    if (!ordered) {
        for (qv::Position pos = blk->GetHeadPos(); pos;) {
            CArticWrkEvnt* e = blk->GetNext(pos);
            if (e && IsNoteOn(e)) notes.push_back(e);
        }
    }
    const CArticWrkBlk::EvntList& list = *blk->GetEvntList();
    // The moved events take their measure positions in time order; no signature changes.
    const CArticWrkMeasRun run(blk->GetWrk());
    std::size_t note = 0;
    bool tickRead = false;
    std::int64_t tick = 0;
    bool noteOnTick = false;
    qv::Position pos = blk->GetHeadPos();
    CArticWrkEvnt* e = pos ? blk->GetNext(pos) : nullptr;
    while (e && (ordered || note < notes.size())) {
        std::int64_t t = 0;
        if (ordered) {
            t = e->GetTime();
            if (!tickRead || t != tick) {
                tickRead = true;
                tick = t;
                noteOnTick = IsNoteOn(e);
                for (qv::Position p = pos; p && !noteOnTick; p = p->next) {
                    const CArticWrkEvnt* later = list.GetAt(p);
                    if (!later) continue;
                    if (later->GetTime() != t) break;
                    noteOnTick = IsNoteOn(later);
                }
                // Moves and deletions on this tick and later ones reach back to its window start.
                if (noteOnTick && trailing) trailing = trail->Upto(t > kEarlyTicks ? t - kEarlyTicks : 0);
            }
            if (!noteOnTick) {
                e = pos ? blk->GetNext(pos) : nullptr;
                continue;
            }
        } else {
            t = notes[note]->GetTime();
            if (e->GetTime() < t) {
                e = pos ? blk->GetNext(pos) : nullptr;
                continue;
            }
            if (e->GetTime() > t) {
                ++note;
                continue;
            }
        }
        // Take the next event first: the current one may move behind the walk.
        CArticWrkEvnt* cur = e;
        e = pos ? blk->GetNext(pos) : nullptr;
        const std::int64_t start = t > kEarlyTicks ? t - kEarlyTicks : 0;
        const std::int64_t end = t > 1 ? t - 1 : 0;
        if (start >= end || (!IsControl(cur) && Kind(cur) != 0xE0)) continue;
        // The window lies before t, so it never holds the current or the next event.
        const int r = IsControl(cur) ? CArticWrkUtil::DelContCcTimeArea(blk->GetEvntList(), start, end, cur->GetPost1())
                                     : CArticWrkUtil::DelPbTimeArea(blk->GetEvntList(), start, end);
        if (r != 0) return r;
        cur->SetTime(start, 1);
        blk->Move(cur);
    }
    if (trailing && trail->Upto(std::nullopt)) {
        SortTickCandidates(blk, trail->Found());
        *sorted = true;
    }
    return 0;
}

int CArticTransMgr::SortTickGroups(CArticWrkBlk* blk, WrkTimeRange* range)
{
    if (!blk || !blk->GetEvntList()) return 0;
    // One walk finds all three kinds.
    TrailingCollect all(blk, range);
    all.Upto(std::nullopt);
    SortTickCandidates(blk, all.Found());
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

int CArticTransMgr::ConvToCEditorRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes,
                                     const WrkTimeRange* range)
{
    if (!m_wrk || !m_facade) return 1;
    return CArticEditorUtil::ConvAllEvntRep(m_wrk, m_facade, m_pref, m_outPosList.get(), m_mstrPosList.get(), selTrack,
                                            selBlock, selTrackIndexes, range);
}
