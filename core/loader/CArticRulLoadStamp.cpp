/*
 * Keeps one script with the key, change count and outcome belonging to it, and hands the outcome
 * back while all still agree. TakeScript comes first and leaves the stamp unset until Set.
 */
#include "loader/CArticRulLoadStamp.h"

void CArticRulLoadStamp::TakeScript(const qv::StringList& script)
{
    m_set = false;
    m_text.clear();
    m_lengths.clear();
    std::size_t size = 0;
    for (const qv::ByteString& line : script) size += line.size();
    m_text.reserve(size);
    m_lengths.reserve(static_cast<std::size_t>(script.GetCount()));
    for (const qv::ByteString& line : script) {
        m_text += line;
        // Lengths keep line breaks apart: "ab","c" and "a","bc" both join to "abc", but give 2,1
        // and 1,2.
        m_lengths.push_back(line.size());
    }
}

void CArticRulLoadStamp::Set(const Key& key, std::uint64_t changeCount, const Outcome& outcome)
{
    m_key = key;
    m_outcome = outcome;
    m_changeCount = changeCount;
    m_set = true;
}

const CArticRulLoadStamp::Outcome* CArticRulLoadStamp::Match(const Key& key, const qv::StringList& script,
                                                             std::uint64_t changeCount) const
{
    if (!m_set || changeCount != m_changeCount) return nullptr;
    if (key.rul != m_key.rul || key.wrk != m_key.wrk || key.pbCtrl != m_key.pbCtrl || key.grpTime != m_key.grpTime)
        return nullptr;
    // A differing pbProc rules out a match only if the outcome has initLoaded false.
    if (!m_outcome.initLoaded && key.pbProc != m_key.pbProc) return nullptr;
    // Equal counts keep m_lengths[i] in range below.
    if (static_cast<std::size_t>(script.GetCount()) != m_lengths.size()) return nullptr;
    std::size_t at = 0;
    std::size_t i = 0;
    for (const qv::ByteString& line : script) {
        if (line.size() != m_lengths[i] || m_text.compare(at, line.size(), line) != 0) return nullptr;
        at += line.size();
        ++i;
    }
    // Points into this object, so a later Set changes what the caller sees.
    return &m_outcome;
}
