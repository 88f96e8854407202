/*
 * Answers lookups by number from a hash map built at the first Find after a drop, and walks the
 * list instead while memory for the map cannot be had.
 */
#include "rules/CArticRulSubIndex.h"

#include "base/CacheAudit.h"
#include "rules/CArticRulSub.h"

#include <atomic>
#include <new>

std::uint64_t CArticRulSubIndex::NextStamp()
{
    static std::atomic<std::uint64_t> last{0};
    // The old value plus one is returned, so stamps start at 1 and 0 stays free for a link that
    // keeps nothing.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

CArticRulSub* CArticRulSubIndex::Find(const RulSubList* list, std::int32_t no)
{
    if (!m_current) Build(list);
    if (!m_current) return Walk(list, no);  // no room for the index
    const auto it = m_first.find(no);
    CArticRulSub* found = it == m_first.end() ? nullptr : it->second;
    if constexpr (qv::audit::kOn) {
        static thread_local std::uint32_t uses = 0;
        if (qv::audit::Due(uses, qv::audit::kEvery))
            qv::audit::Expect("CArticRulSubIndex", found, Walk(list, no), "subroutine by number");
    }
    return found;
}

CArticRulSub* CArticRulSubIndex::Walk(const RulSubList* list, std::int32_t no)
{
    if (list)
        for (CArticRulSub* sub : *list)
            if (sub && sub->GetSubNo() == no) return sub;
    return nullptr;
}

void CArticRulSubIndex::Added(CArticRulSub* sub, bool atHead)
{
    m_stamp = NextStamp();
    if (!m_current || !sub) return;
    try {
        // At the head it comes before every other of its number; at the tail after them.
        if (atHead)
            m_first.insert_or_assign(sub->GetSubNo(), sub);
        else
            m_first.try_emplace(sub->GetSubNo(), sub);
    } catch (const std::bad_alloc&) {
        Drop();
    }
}

void CArticRulSubIndex::Drop()
{
    m_stamp = NextStamp();
    m_current = false;
    m_first.clear();
}

void CArticRulSubIndex::Build(const RulSubList* list)
{
    Drop();
    // Set before the loop because Added leaves the map alone while the index is not current; it
    // turns false inside the loop only when Added ran out of memory and dropped the half-built
    // map.
    m_current = true;
    if (!list) return;
    for (CArticRulSub* sub : *list) {
        Added(sub, false);
        if (!m_current) return;
    }
}
