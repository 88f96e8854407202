/*
 * Answers time lookups in one block's event list from a sorted map of times to nodes, and the
 * latest end of earlier notes from two parallel arrays. The map only supplies a starting node and
 * a walk along the list finishes the lookup, which is why a time may lack an entry. Build fills
 * the map; AfterLink, BeforeUnlink and Changed then repair it one event at a time, and a state
 * they cannot follow ends in Drop. Sync must follow each link and unlink, or the recorded shape no
 * longer matches the list. The note arrays are not repaired: an edit makes them stale until
 * BuildRest refills them.
 */
#include "work/CArticWrkBlkIndex.h"

#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/WrkTime.h"

#include <algorithm>
#include <iterator>

using Order = CArticWrkOrder;

// Leaves the rest cache alone, since that has its own validity checks. Clearing the plain-walk
// count means a new build has to become due again.
void CArticWrkBlkIndex::Drop()
{
    m_ordered = false;
    m_last.clear();
    m_set = m_last.end();
    m_nextTime = kUnknown;
    m_stray = nullptr;
    m_omitted = 0;
    m_plainWork = 0;
}

bool CArticWrkBlkIndex::BuildDue(const EvntList& list) const
{
    // With 100 events a build is due after 4 * 100 + 256 = 656 nodes of plain walking.
    return list.GetCount() >= kMinCount &&
           m_plainWork >= kWalksPerBuild * static_cast<std::int64_t>(list.GetCount()) + 256;
}

bool CArticWrkBlkIndex::Build(const EvntList& list, const CArticWrkEvnt* moving)
{
    Drop();
    CArticWrkEvnt* stray = nullptr;
    for (qv::Position p = list.GetHeadPosition(); p; p = p->next) {
        CArticWrkEvnt* const e = list.GetAt(p);
        if (e && e == moving && !stray && Settled(e, p)) {
            stray = e;  // no entry: the move unlinks it first
            continue;
        }
        // Settled also rejects a null event, so Time can later dereference the events without a
        // check.
        if (!Settled(e, p) || (!m_last.empty() && e->GetTime() < std::prev(m_last.end())->first)) {
            Drop();
            return false;
        }
        // Of several nodes at one time the later one overwrites the entry, which leaves it naming
        // the last.
        if (!m_last.empty() && std::prev(m_last.end())->first == e->GetTime())
            std::prev(m_last.end())->second = p;
        else
            m_last.emplace_hint(m_last.end(), e->GetTime(), p);
    }
    m_ordered = true;
    m_stray = stray;
    Sync(list);
    return true;
}

bool CArticWrkBlkIndex::MatchesPlainWalks(const EvntList& list) const
{
    // An index that is out of order or has another shape is not compared, because Ready would
    // refuse it before any lookup.
    if (m_ordered && SameShape(list, m_count, m_head, m_tail, m_changes)) {
        // Times ascend apart from the stray, and each entry names the last node of its time.
        std::map<std::int64_t, qv::Position> last;
        bool strayListed = false;
        for (qv::Position p = list.GetHeadPosition(); p; p = p->next) {
            const CArticWrkEvnt* e = list.GetAt(p);
            if (e && e == m_stray) {
                strayListed = true;
                continue;
            }
            if (!Settled(e, p) || (!last.empty() && e->GetTime() < std::prev(last.end())->first)) return false;
            last[e->GetTime()] = p;
        }
        if (m_stray && !strayListed) return false;
        // Checked in this direction only: a listed time without an entry is allowed, an entry
        // without its node is not.
        for (const auto& [t, node] : m_last) {
            const auto it = last.find(t);
            if (it == last.end() || it->second != node) return false;
        }
        if (m_set != m_last.end() && m_nextTime != kUnknown) {
            const auto next = std::next(Last::const_iterator(m_set));
            if (m_nextTime != (next == m_last.end() ? INT64_MAX : next->first)) return false;
        }
    }
    if (RestReady(list)) {
        std::vector<std::int64_t> times;
        std::vector<std::int64_t> ends;
        for (qv::Position p = list.GetHeadPosition(); p; p = p->next) {
            const CArticWrkEvnt* e = list.GetAt(p);
            if (!e || !Order::IsNoteOn(e)) continue;
            ends.push_back(ends.empty() ? NoteEnd(e) : std::max(ends.back(), NoteEnd(e)));
            times.push_back(e->GetTime());
        }
        if (times != m_noteTimes || ends != m_noteEnds) return false;
    }
    return true;
}

inline void CArticWrkBlkIndex::SetLast(std::int64_t t, qv::Position node, bool mayOmit)
{
    // Events linked in time order find their entry at or just after the one set last; while the
    // time after that entry is known, a run's event between the two costs no step in the map.
    if (m_set != m_last.end()) {
        // Callers pass only the last node of a time, so overwriting is right here.
        if (m_set->first == t) {
            m_set->second = node;
            // With the entry at 10 set last and none after it, a run at 20, 30 and so on leaves 20
            // to 80 out (seven events), and 90 gets the next entry.
            return;
        }
        // m_nextTime > t is false while it is not known.
        if (mayOmit && m_set->first < t && m_nextTime > t && m_omitted < kRunStride - 1) {
            ++m_omitted;
            return;
        }
    }
    SetLastOut(t, node, mayOmit);
}

// Tries the entry after m_set before searching the whole map. When an event is left out, m_set
// stays and m_nextTime is now known, so the next event of the run can be settled in SetLast.
void CArticWrkBlkIndex::SetLastOut(std::int64_t t, qv::Position node, bool mayOmit)
{
    auto at = m_set;
    m_nextTime = kUnknown;
    if (at != m_last.end() && at->first < t) {
        const auto next = std::next(at);
        if (next == m_last.end() || next->first > t) {
            m_nextTime = next == m_last.end() ? INT64_MAX : next->first;
            // No entry for t: a run's event may go without one.
            if (mayOmit && m_omitted < kRunStride - 1) {
                ++m_omitted;
                return;
            }
            at = m_last.emplace_hint(next, t, node);
            m_omitted = 0;
        } else if (next->first == t)
            at = next;
        else
            at = m_last.try_emplace(t, node).first;
    } else if (at == m_last.end() || at->first != t) {
        // May find an existing entry instead of adding one; the assignment below then replaces its
        // node.
        at = m_last.try_emplace(t, node).first;
    }
    at->second = node;
    m_set = at;
}

void CArticWrkBlkIndex::AfterLink(const EvntList& list, qv::Position node, bool inRun)
{
    if (!m_ordered) return;
    const CArticWrkEvnt* e = list.GetAt(node);
    if (!Settled(e, node)) {
        Drop();
        return;
    }
    const std::int64_t t = e->GetTime();
    // Comparing the two neighbours is enough, as the rest of the list was in order before the
    // link.
    if ((node->prev && Time(list, node->prev) > t) || (node->next && Time(list, node->next) < t)) {
        Drop();
        return;
    }
    // A node followed by another of the same time is not the last one, so the entry stays as it
    // is.
    if (!node->next || Time(list, node->next) != t) SetLast(t, node, inRun);
    Sync(list);
}

void CArticWrkBlkIndex::BeforeUnlink(const EvntList& list, qv::Position node)
{
    if (!m_ordered) return;
    if (list.GetAt(node) == m_stray) {
        m_stray = nullptr;
        return;
    }
    const std::int64_t t = Time(list, node);
    auto it = m_last.find(t);
    // If the entry names another node, or the time has none, unlinking this node leaves the map
    // correct.
    if (it != m_last.end() && it->second == node) {
        if (node->prev && Time(list, node->prev) == t)
            it->second = node->prev;
        else
            Erase(it);
    }
}

void CArticWrkBlkIndex::Erase(Last::iterator it)
{
    // Must come before the erase, which would leave m_set dangling.
    if (it == m_set) m_set = m_last.end();
    m_nextTime = kUnknown;  // it may be the entry after m_set
    m_last.erase(it);
}

void CArticWrkBlkIndex::Sync(const EvntList& list)
{
    if (!m_ordered) return;
    m_count = list.GetCount();
    m_head = list.GetHeadPosition();
    m_tail = list.GetTailPosition();
    m_changes = list.GetChangeCount();
}

void CArticWrkBlkIndex::Changed(const EvntList& list, CArticWrkEvnt* e, bool retimed)
{
    // Counted even when the map is not in order, because the rest cache can be valid without it.
    Edit();
    if (!m_ordered) return;
    const qv::Position node = e->GetPosEvnt();
    // Only one stray can be recorded, so a second event changing while another is out of place
    // drops the index.
    if (!SameShape(list, m_count, m_head, m_tail, m_changes) || (m_stray && m_stray != e) || !list.Holds(node) ||
        list.GetAt(node) != e) {
        Drop();
        return;
    }
    // Same time: the map and the stray stay as they are.
    if (!retimed) return;
    const qv::Position prev = node->prev;
    const qv::Position next = node->next;
    if (m_stray != e) {
        // Out of its old time: that time lies between the neighbours' times.
        const std::int64_t lo = prev ? Time(list, prev) : INT64_MIN;
        const std::int64_t hi = next ? Time(list, next) : INT64_MAX;
        // The event already carries its new time, so its entry is found by node. With neighbours
        // at 10 and 30 and a change from 20 to 50, the scan covers 10 to 30, erases entry 20, and
        // the event becomes the stray.
        for (auto it = m_last.lower_bound(lo); it != m_last.end() && it->first <= hi; ++it) {
            if (it->second != node) continue;
            if (prev && Time(list, prev) == it->first)
                it->second = prev;
            else
                Erase(it);
            // Erase has invalidated the iterator, so the loop must not advance.
            break;
        }
    }
    const std::int64_t t = e->GetTime();
    if ((!prev || Time(list, prev) <= t) && (!next || Time(list, next) >= t)) {
        if (!next || Time(list, next) != t) SetLast(t, node);
        m_stray = nullptr;
    } else {
        m_stray = e; // out of order until it is moved or removed
    }
}

qv::Position CArticWrkBlkIndex::EntryBefore(Last::const_iterator it) const
{
    return it == m_last.begin() ? nullptr : std::prev(it)->second;
}

qv::Position CArticWrkBlkIndex::WalkToLast(const EvntList& list, qv::Position from, std::int64_t t,
                                           std::int64_t* visited)
{
    qv::Position last = from;
    for (qv::Position p = from ? from->next : list.GetHeadPosition(); p && Time(list, p) <= t; p = p->next) {
        last = p;
        if (visited) ++*visited;
    }
    return last;
}

qv::Position CArticWrkBlkIndex::SortAfter(const EvntList& list, const CArticWrkEvnt* e, std::int64_t* visited) const
{
    const std::int64_t t = e->GetTime();
    ++*visited;
    // The upper bound makes the entry before it the latest one at or before t, including t itself.
    const qv::Position last = WalkToLast(list, EntryBefore(m_last.upper_bound(t)), t, visited);
    if (!last || Time(list, last) < t) return last;
    // Steps back over same-time events that e sorts before. With note-ons 60, 64 and 67 at t, a
    // note-on 62 passes 67 and 64 and goes after 60.
    for (qv::Position p = last; p; p = p->prev) {
        ++*visited;
        const CArticWrkEvnt* q = list.GetAt(p);
        if (q->GetTime() == t && Order::SortGoesBefore(e, q)) continue;
        return p;
    }
    return nullptr;
}

qv::Position CArticWrkBlkIndex::LastAtOrBefore(const EvntList& list, std::int64_t t) const
{
    return WalkToLast(list, EntryBefore(m_last.upper_bound(t)), t, nullptr);
}

qv::Position CArticWrkBlkIndex::FirstAtOrAfter(const EvntList& list, std::int64_t t) const
{
    // The lower bound is needed because an entry at t names the last node of t, not the first.
    // Starting after the previous entry also meets nodes whose times have no entry.
    const qv::Position before = EntryBefore(m_last.lower_bound(t));
    qv::Position p = before ? before->next : list.GetHeadPosition();
    while (p && Time(list, p) < t) p = p->next;
    return p;
}

bool CArticWrkBlkIndex::RestReady(const EvntList& list) const
{
    // The edit count catches changes in place, which leave the list's shape as it was.
    return m_restValid && m_restEdits == m_edits && SameShape(list, m_restCount, m_restHead, m_restTail, m_restChanges);
}

bool CArticWrkBlkIndex::RestDue(const EvntList& list) const
{
    return list.GetCount() >= kMinCount && m_restWork >= 2 * static_cast<std::int64_t>(list.GetCount()) + 64;
}

bool CArticWrkBlkIndex::BuildRest(const EvntList& list)
{
    m_restValid = false;
    // Reset even if the build fails, so that an unordered list is not scanned again on every
    // query.
    m_restWork = 0;
    m_noteTimes.clear();
    m_noteEnds.clear();
    std::int64_t prev = INT64_MIN;
    for (qv::Position p = list.GetHeadPosition(); p; p = p->next) {
        const CArticWrkEvnt* e = list.GetAt(p);
        // Ascending times are required because NoteEndBefore does a binary search on them.
        if (!Settled(e, p) || e->GetTime() < prev) {
            m_noteTimes.clear();
            m_noteEnds.clear();
            return false;
        }
        prev = e->GetTime();
        if (!Order::IsNoteOn(e)) continue;
        const std::int64_t end = NoteEnd(e);
        // Notes at 0, 120 and 240 ending at 480, 240 and 600 store 480, 480 and 600.
        m_noteEnds.push_back(m_noteEnds.empty() ? end : std::max(m_noteEnds.back(), end));
        m_noteTimes.push_back(e->GetTime());
    }
    m_restValid = true;
    m_restEdits = m_edits;
    m_restCount = list.GetCount();
    m_restHead = list.GetHeadPosition();
    m_restTail = list.GetTailPosition();
    m_restChanges = list.GetChangeCount();
    return true;
}

bool CArticWrkBlkIndex::NoteEndBefore(std::int64_t t, std::int64_t* end) const
{
    // The index counts the notes strictly earlier than t. In that example t = 240 gives 2 and the
    // end 480, while t = 0 gives 0 and leaves *end untouched.
    const auto i = std::lower_bound(m_noteTimes.begin(), m_noteTimes.end(), t) - m_noteTimes.begin();
    if (i == 0) return false;
    *end = m_noteEnds[static_cast<std::size_t>(i - 1)];
    return true;
}

std::int64_t CArticWrkBlkIndex::NoteEnd(const CArticWrkEvnt* e)
{
    return WrkTime::End(e->GetTime(), e->GetGateTime());
}

std::int64_t CArticWrkBlkIndex::Time(const EvntList& list, qv::Position p)
{
    return list.GetAt(p)->GetTime();
}

bool CArticWrkBlkIndex::Settled(const CArticWrkEvnt* e, qv::Position p) const
{
    // Changed reaches the node through the event's own position, so an event that does not know
    // its node cannot be followed.
    return e && e->GetOwner() == m_blk && e->GetPosEvnt() == p;
}
