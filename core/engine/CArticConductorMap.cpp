/*
 * Finds the last accepted meta event at or before a time, either by walking the block directly or
 * from arrays filled by one whole walk. Last chooses the path: loop number 0 goes to Plain, while
 * any other number refills the arrays if the loop or facade has changed and then searches them.
 * The two paths use separate byte buffers, so Audit can compare their answers.
 */
#include "engine/CArticConductorMap.h"

#include "base/CacheAudit.h"
#include "rules/CArticRulValCode.h"

#include <algorithm>
#include <cstring>

CArticConductorMap& CArticConductorMap::ForThread()
{
    static thread_local CArticConductorMap map;
    return map;
}

CArticConductorMap::Found CArticConductorMap::Plain(CKPXManager* facade, std::int64_t t, Walk walk,
                                                    std::uint8_t first, Accept accept)
{
    Found found;
    bool any = false;
    found.ok = walk(facade, [&](std::int64_t time, const std::uint8_t* d, std::uint32_t len) {
        if (time > t) return false;
        // Each later match overwrites the scratch copy, so the last one is left when the walk
        // ends.
        if (d && len > 0 && d[0] == first && accept(d, len)) {
            m_scratch.assign(d, d + len);
            found.time = time;
            any = true;
        }
        return true;
    });
    // The pointer is taken only after the walk, because assign may move the buffer while it runs.
    if (any) {
        found.data = m_scratch.data();
        found.length = static_cast<std::uint32_t>(m_scratch.size());
    }
    return found;
}

void CArticConductorMap::Fill(CKPXManager* facade, Walk walk)
{
    m_times.clear();
    m_timeMax.clear();
    for (auto& metas : m_metas) metas.clear();
    m_bytes.clear();
    m_ok = walk(facade, [&](std::int64_t time, const std::uint8_t* d, std::uint32_t len) {
        if (d && len > 0) {
            // An offset is stored, not a pointer, because m_bytes may move as it grows.
            // m_times.size() is this event's own index only because the time is pushed further
            // down.
            m_metas[d[0]].push_back({m_times.size(), static_cast<std::uint32_t>(m_bytes.size()), len});
            m_bytes.insert(m_bytes.end(), d, d + len);
        }
        // The search needs a non-decreasing array even if times step back: 0, 480, 240, 960 become
        // 0, 480, 480, 960.
        m_timeMax.push_back(m_timeMax.empty() ? time : std::max(m_timeMax.back(), time));
        m_times.push_back(time);
        return true;
    });
    m_facade = facade;
    ++m_fills;
}

CArticConductorMap::Found CArticConductorMap::Last(CKPXManager* facade, std::int64_t t, Walk walk,
                                                   std::uint8_t first, Accept accept)
{
    const std::uint64_t loop = CArticRulValCode::CurrentLoop();
    if (loop == 0) return Plain(facade, t, walk, first, accept);
    // A failed fill is kept as well, so the same loop does not walk the block again.
    if (loop != m_loop || facade != m_facade) {
        m_loop = loop;
        Fill(facade, walk);
    }
    // The walk stops at the first later event; when there is none it reaches its end.
    const auto later = std::partition_point(m_timeMax.begin(), m_timeMax.end(), [t](std::int64_t m) { return m <= t; });
    // With the maxima 0, 480, 480, 960 and t = 300 the limit is 1: the event at 240 stays out,
    // since a walk would have stopped at 480.
    const auto limit = static_cast<std::size_t>(later - m_timeMax.begin());
    Found found;
    // A later event stops the walk before any failure at its end, so m_ok counts only when there
    // is none.
    found.ok = later != m_timeMax.end() || m_ok;
    const std::vector<Meta>& metas = m_metas[first];
    auto it = std::partition_point(metas.begin(), metas.end(), [limit](const Meta& m) { return m.event < limit; });
    while (it != metas.begin()) {
        const Meta& m = *--it;
        const std::uint8_t* d = m_bytes.data() + m.offset;
        if (!accept(d, m.length)) continue;
        found.data = d;
        found.length = m.length;
        found.time = m_times[m.event];
        break;
    }
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, 4 * qv::audit::kEvery)) Audit(found, facade, t, walk, first, accept);
    }
    return found;
}

void CArticConductorMap::Audit(const Found& found, CKPXManager* facade, std::int64_t t, Walk walk,
                               std::uint8_t first, Accept accept)
{
    // The plain answer's bytes live in the scratch buffer, the map's in its own.
    const Found slow = Plain(facade, t, walk, first, accept);
    // Lengths are compared before memcmp, which could otherwise read past the shorter copy.
    const bool same = found.ok == slow.ok && (found.data == nullptr) == (slow.data == nullptr) &&
                      (!found.data || (found.time == slow.time && found.length == slow.length &&
                                       std::memcmp(found.data, slow.data, found.length) == 0));
    if (!same) qv::audit::Mismatch("CArticConductorMap", "last meta event of a kind at a time");
}
