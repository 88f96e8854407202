/*
 * Keeps an array of times and list positions beside a condition list and answers binary searches
 * on it. Build fills the array and is the one step that marks it valid; the searches then give
 * places in it, which the caller hands to Insert and Erase to keep the array in step with its own
 * changes to the list. Running out of memory leaves no index rather than a partial one.
 */
#include "work/CArticWrkCondIndex.h"

#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <new>

namespace {

// The argument orders differ because std::lower_bound calls its comparison with the entry first,
// std::upper_bound with the searched time first.
bool Before(const CArticWrkCondIndex::Entry& e, std::int64_t t) { return e.time < t; }
bool After(std::int64_t t, const CArticWrkCondIndex::Entry& e) { return t < e.time; }

} // namespace

bool CArticWrkCondIndex::Build(const EvntList& list) noexcept
{
    Drop();
    try {
        m_entries.reserve(static_cast<std::size_t>(list.GetCount()));
        for (qv::Position pos = list.GetHeadPosition(); pos;) {
            const qv::Position here = pos;
            const CArticWrkEvnt* evnt = list.GetNext(pos);
            if (!evnt || (!m_entries.empty() && evnt->GetTime() <= m_entries.back().time)) {
                m_entries.clear();
                return false;
            }
            m_entries.push_back({evnt->GetTime(), here});
        }
    } catch (const std::bad_alloc&) {
        m_entries.clear();
        return false;
    }
    m_valid = true;
    return true;
}

void CArticWrkCondIndex::Drop() noexcept
{
    m_entries.clear();
    m_valid = false;
}

std::size_t CArticWrkCondIndex::UpperBound(std::int64_t t) const
{
    return static_cast<std::size_t>(std::upper_bound(m_entries.begin(), m_entries.end(), t, After) - m_entries.begin());
}

std::size_t CArticWrkCondIndex::LowerBound(std::int64_t t) const
{
    return static_cast<std::size_t>(std::lower_bound(m_entries.begin(), m_entries.end(), t, Before) - m_entries.begin());
}

// With entries 10, 20 and 30, a time of 40 gives 3 without a search; 30 is searched and gives 3
// too, the place behind its equal.
std::size_t CArticWrkCondIndex::PlaceOf(std::int64_t t) const
{
    return !m_entries.empty() && m_entries.back().time < t ? m_entries.size() : UpperBound(t);
}

void CArticWrkCondIndex::Insert(std::size_t at, std::int64_t t, qv::Position pos) noexcept
{
    try {
        if (at == m_entries.size())
            m_entries.push_back({t, pos});
        else
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{t, pos});
    } catch (const std::bad_alloc&) {
        // The list then holds an event the index lacks, so the remaining entries cannot be kept
        // either.
        Drop();
    }
}

void CArticWrkCondIndex::Erase(std::size_t first, std::size_t last)
{
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(first),
                    m_entries.begin() + static_cast<std::ptrdiff_t>(last));
}
