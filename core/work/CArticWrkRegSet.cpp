/*
 * Counts the holders of an event as one page bit plus any excess in m_extra. Lookups go through
 * Find, which remembers the last page it found, so whatever erases a page must also drop that
 * pointer.
 */
#include "work/CArticWrkRegSet.h"

CArticWrkRegSet::Page* CArticWrkRegSet::Find(std::uintptr_t key) const
{
    if (m_lastPage && m_lastKey == key) return m_lastPage;
    auto it = m_pages.find(key);
    if (it == m_pages.end()) return nullptr;
    m_lastKey = key;
    // The pointer outlasts later insertions, because unordered_map does not move its elements when
    // it rehashes.
    m_lastPage = const_cast<Page*>(&it->second);
    return m_lastPage;
}

void CArticWrkRegSet::AddOut(const CArticWrkEvnt* e)
{
    const std::uintptr_t key = Key(e);
    Page* page = Find(key);
    if (!page) {
        page = &m_pages[key];
        m_lastKey = key;
        m_lastPage = page;
    }
    if (!Mark(*page, e)) {
        ++m_extra[e];
        return;
    }
    ++m_held;
}

bool CArticWrkRegSet::Remove(const CArticWrkEvnt* e)
{
    const std::uintptr_t key = Key(e);
    Page* page = Find(key);
    if (!page) return false;
    const std::size_t slot = Slot(e);
    std::uint64_t& word = page->bits[slot / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if (!(word & bit)) return false;
    // The excess is used up before the bit: with a count of 3, m_extra holds 2, two calls return
    // false and the third clears the bit and returns true.
    if (!m_extra.empty()) {
        auto it = m_extra.find(e);
        if (it != m_extra.end()) {
            if (--it->second == 0) m_extra.erase(it);
            return false;
        }
    }
    word &= ~bit;
    --m_held;
    if (--page->held == 0) {
        if (m_lastPage == page) m_lastPage = nullptr;
        m_pages.erase(key);
    }
    return true;
}

std::uint32_t CArticWrkRegSet::RemoveAll(const CArticWrkEvnt* e)
{
    const std::uint32_t held = Count(e);
    // With the excess gone first, the single Remove below reaches the bit.
    if (held > 1) m_extra.erase(e);
    if (held) Remove(e);
    return held;
}

std::uint32_t CArticWrkRegSet::Count(const CArticWrkEvnt* e) const
{
    const Page* page = Find(Key(e));
    if (!page) return 0;
    const std::size_t slot = Slot(e);
    if (!(page->bits[slot / 64] & (std::uint64_t{1} << (slot % 64)))) return 0;
    if (m_extra.empty()) return 1;
    auto it = m_extra.find(e);
    return it == m_extra.end() ? 1 : 1 + it->second;
}

void CArticWrkRegSet::Clear()
{
    m_pages.clear();
    m_extra.clear();
    m_lastPage = nullptr;
    m_held = 0;
}
