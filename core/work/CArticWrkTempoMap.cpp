/*
 * Answers which signature or tempo event governs a time or position, using tables in list order
 * with running minima or maxima that allow binary search. SigsFor and TemposFor rebuild a table
 * when the list or its change stamp differs, and Linked extends a current table after an append.
 * The lookups do not check whether their table is current, so the matching call must come first.
 * The Walk functions answer the same questions from the list itself and need no table.
 */
#include "work/CArticWrkTempoMap.h"

#include "work/CArticWrkEvnt.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kMapMeta = 0xFF;
constexpr std::uint8_t kMapMetaBeat = 0x58;
constexpr std::uint8_t kMetaTempo = 0x51;

} // namespace

bool CArticWrkTempoMap::IsSig(const CArticWrkEvnt* e)
{
    return e && e->GetStatus() == kMapMeta && e->GetMetaType() == kMapMetaBeat;
}

bool CArticWrkTempoMap::IsTempo(const CArticWrkEvnt* e)
{
    return e && e->GetStatus() == kMapMeta && e->GetMetaType() == kMetaTempo;
}

// Compares measure, then beat, then tick; equal positions count as "at".
bool CArticWrkTempoMap::PosAtOrBefore(const Pos& a, const Pos& b)
{
    if (a.meas != b.meas) return a.meas < b.meas;
    if (a.beat != b.beat) return a.beat < b.beat;
    return a.tick <= b.tick;
}

// The caller's stamp c is compared along with the list's own change count, so a change that leaves
// the list's links alone can still outdate a table by raising c.
bool CArticWrkTempoMap::Shape::Is(const EvntList& list, std::uint64_t c) const
{
    return changes == c && listChanges == list.GetChangeCount() && count == list.GetCount() &&
           head == list.GetHeadPosition() && tail == list.GetTailPosition();
}

void CArticWrkTempoMap::Shape::Take(const EvntList& list, std::uint64_t c)
{
    changes = c;
    count = list.GetCount();
    head = list.GetHeadPosition();
    tail = list.GetTailPosition();
    listChanges = list.GetChangeCount();
}

// Each minimum covers its own entry and all after it: times 0, 960, 480 give minima 0, 480, 480.
// They ascend even where the list's times do not, which the searches rely on.
void CArticWrkTempoMap::AddSig(CArticWrkEvnt* e)
{
    Pos p;
    e->GetMeas(&p.meas, &p.beat, &p.tick);
    const std::int64_t t = e->GetTime();
    m_sigs.push_back({e, t, p});
    m_sigTimeMin.push_back(t);
    m_sigPosMin.push_back(p);
    // The minima from each earlier entry on now include this one.
    for (std::size_t i = m_sigs.size() - 1; i-- > 0 && m_sigTimeMin[i] > t;) m_sigTimeMin[i] = t;
    // Stopping at the first minimum already at or before p is enough, as the earlier ones are no
    // later.
    for (std::size_t i = m_sigs.size() - 1; i-- > 0 && !PosAtOrBefore(m_sigPosMin[i], p);) m_sigPosMin[i] = p;
}

void CArticWrkTempoMap::AddTempo(CArticWrkEvnt* e)
{
    const std::int64_t t = e->GetTime();
    // The maxima run the other way, over this entry and all before it: times 0, 960, 480 give 0,
    // 960, 960. Emptiness is tested before m_tempos grows, so back() is not called on an empty
    // vector.
    m_tempoTimeMax.push_back(m_tempos.empty() ? t : std::max(m_tempoTimeMax.back(), t));
    m_tempos.push_back({e, t});
}

void CArticWrkTempoMap::SigsFor(const EvntList& list, std::uint64_t changes)
{
    if (m_sigShape.Is(list, changes)) return;
    m_sigs.clear();
    m_sigTimeMin.clear();
    m_sigPosMin.clear();
    for (CArticWrkEvnt* e : list)
        if (IsSig(e)) AddSig(e);
    m_sigShape.Take(list, changes);
    ++m_builds;
}

void CArticWrkTempoMap::TemposFor(const EvntList& list, std::uint64_t changes)
{
    if (m_tempoShape.Is(list, changes)) return;
    m_tempos.clear();
    m_tempoTimeMax.clear();
    for (CArticWrkEvnt* e : list)
        if (IsTempo(e)) AddTempo(e);
    m_tempoShape.Take(list, changes);
    ++m_builds;
}

// To be called after the link, with the stamps as raised by it. A node that is not the tail is
// ignored, and the changed shape makes the next SigsFor or TemposFor rebuild.
void CArticWrkTempoMap::Linked(const EvntList& list, qv::Position node, std::uint64_t sigChanges,
                               std::uint64_t tempoChanges)
{
    if (!node || node != list.GetTailPosition()) return;
    // The shape the list had before the link.
    Shape before;
    before.count = list.GetCount() - 1;
    before.tail = node->prev;
    // A node without a predecessor was linked into an empty list, whose head was null.
    before.head = node->prev ? list.GetHeadPosition() : nullptr;
    before.listChanges = list.GetChangeCount() - 1;
    const auto wasCurrent = [&before](const Shape& s, std::uint64_t c) {
        // Exactly one step on both counters is accepted. If anything else changed in between, the
        // table stays outdated and is rebuilt later, not extended from a wrong base.
        return s.changes + 1 == c && s.listChanges == before.listChanges && s.count == before.count &&
               s.head == before.head && s.tail == before.tail;
    };
    CArticWrkEvnt* e = list.GetAt(node);
    if (wasCurrent(m_sigShape, sigChanges)) {
        if (IsSig(e)) AddSig(e);
        // Taken even when e is no signature, so other appended events do not force a rebuild.
        m_sigShape.Take(list, sigChanges);
    }
    if (wasCurrent(m_tempoShape, tempoChanges)) {
        if (IsTempo(e)) AddTempo(e);
        m_tempoShape.Take(list, tempoChanges);
    }
}

CArticWrkEvnt* CArticWrkTempoMap::SigAtOrBefore(std::int64_t t) const
{
    std::int64_t until = 0;
    return SigAtOrBefore(t, &until);
}

CArticWrkEvnt* CArticWrkTempoMap::SigAtOrBefore(std::int64_t t, std::int64_t* until) const
{
    // The minima ascend: the last entry whose minimum is at or before t is the last signature
    // at or before t. One without a measure length is passed over, as the walk does. A later
    // time sees the same entries until it reaches the next minimum or the time of an entry
    // passed over as later.
    auto it = std::partition_point(m_sigTimeMin.begin(), m_sigTimeMin.end(), [t](std::int64_t m) { return m <= t; });
    const auto at = static_cast<std::size_t>(it - m_sigTimeMin.begin());
    *until = at < m_sigTimeMin.size() ? m_sigTimeMin[at] : INT64_MAX;
    // Entry at - 1 is itself at or before t, because its minimum is and the next one's is not. The
    // loop goes further back only when GetTimeSig refuses an entry, and only then can it meet
    // later ones.
    for (std::size_t i = at; i-- > 0;) {
        ++m_steps;
        const Sig& s = m_sigs[i];
        if (s.time > t) {
            *until = std::min(*until, s.time);
            continue;
        }
        if (s.evnt->GetTimeSig(nullptr, nullptr)) return s.evnt;
    }
    return nullptr;
}

// The same search by position; the test in the loop is still needed, since a minimum at or before
// the position may belong to a later entry.
CArticWrkEvnt* CArticWrkTempoMap::SigAtOrBefore(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick) const
{
    const Pos at{meas, beat, tick};
    auto it = std::partition_point(m_sigPosMin.begin(), m_sigPosMin.end(),
                                   [&at](const Pos& m) { return PosAtOrBefore(m, at); });
    for (auto i = static_cast<std::size_t>(it - m_sigPosMin.begin()); i-- > 0;) {
        ++m_steps;
        const Sig& s = m_sigs[i];
        if (PosAtOrBefore(s.pos, at) && s.evnt->GetTimeSig(nullptr, nullptr)) return s.evnt;
    }
    return nullptr;
}

// With times 0, 480, 480, 960, asking for 480 gives the first event at 480, asking for 500 gives
// the second, and a time before 0 gives null.
CArticWrkEvnt* CArticWrkTempoMap::TempoAt(std::int64_t t) const
{
    // Before the first later event every time is at or before t; the walk stops at the first of
    // them that is at t (the first whose running maximum reaches t), else at the last of them.
    const auto begin = m_tempoTimeMax.begin();
    const auto later = std::partition_point(begin, m_tempoTimeMax.end(), [t](std::int64_t m) { return m <= t; });
    const auto at = std::partition_point(begin, later, [t](std::int64_t m) { return m < t; });
    ++m_steps;
    if (at != later) return m_tempos[static_cast<std::size_t>(at - begin)].evnt;
    return later == begin ? nullptr : m_tempos[static_cast<std::size_t>(later - begin) - 1].evnt;
}

// The last match in list order wins, not the latest in time: for times 0, 960, 480 and t = 1000
// the event at 480 is returned.
CArticWrkEvnt* CArticWrkTempoMap::WalkSigAtOrBefore(const EvntList& list, std::int64_t t)
{
    for (qv::Position p = list.GetTailPosition(); p; p = p->prev) {
        CArticWrkEvnt* e = list.GetAt(p);
        if (IsSig(e) && e->GetTime() <= t && e->GetTimeSig(nullptr, nullptr)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrkTempoMap::WalkSigAtOrBefore(const EvntList& list, std::uint32_t meas, std::uint32_t beat,
                                                    std::uint32_t tick)
{
    const Pos at{meas, beat, tick};
    for (qv::Position p = list.GetTailPosition(); p; p = p->prev) {
        CArticWrkEvnt* e = list.GetAt(p);
        if (!IsSig(e)) continue;
        Pos pos;
        // The position is read from the event on every call, whereas the table keeps the one it
        // had when added.
        e->GetMeas(&pos.meas, &pos.beat, &pos.tick);
        if (PosAtOrBefore(pos, at) && e->GetTimeSig(nullptr, nullptr)) return e;
    }
    return nullptr;
}

CArticWrkEvnt* CArticWrkTempoMap::WalkTempoAt(const EvntList& list, std::int64_t t)
{
    CArticWrkEvnt* last = nullptr;
    for (CArticWrkEvnt* e : list) {
        if (!IsTempo(e)) continue;
        if (e->GetTime() == t) return e;
        // Ends at the first later event even if an earlier one follows: for times 0, 960, 480 and
        // t = 500 the answer is the event at 0. TempoAt gets the same from its running maxima.
        if (e->GetTime() > t) break;
        last = e;
    }
    return last;
}
