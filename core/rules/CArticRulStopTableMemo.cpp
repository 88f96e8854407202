/*
 * Looks up and stores per-thread tables by exact key.
 */
#include "rules/CArticRulStopTableMemo.h"

CArticRulStopTableMemo& CArticRulStopTableMemo::ForThread()
{
    thread_local CArticRulStopTableMemo memo;
    return memo;
}

const CArticRulStopTableMemo::Table* CArticRulStopTableMemo::Find(const std::string& key) const
{
    const auto found = m_tables.find(key);
    // The pointer survives later Keep calls, since rehashing moves no elements; Clear invalidates
    // it.
    return found == m_tables.end() ? nullptr : &found->second;
}

void CArticRulStopTableMemo::Keep(const std::string& key, const Table& table)
{
    if (m_tables.size() < kMaxEntries) m_tables.emplace(key, table);
}
