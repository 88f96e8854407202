/*
 * Turns everything that decides the result of a load into one byte string and keeps deep copies of
 * loaded containers under it. A loader builds a Key and tries CopyTo; after a miss it parses and
 * hands the result to Store. m_entries owns the containers and m_order points at their keys in the
 * order of storing, so the two must change together under m_lock. A hit does not move an entry
 * back in that order.
 */
#include "loader/CArticRulScriptCache.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"

namespace {

void PutNumber(std::string& out, std::uint32_t v)
{
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
    out.append(bytes, 4);
}

} // namespace

CArticRulScriptCache::Key::Key(const qv::StringList& script, std::uint8_t pbCtrl, int pbProc, std::uint32_t grpTime,
                               const CArticRul& rul)
{
    std::size_t size = 32 + 16 * CArticRul::kInitCount;
    for (const qv::ByteString& line : script) size += 4 + line.size();
    m_bytes.reserve(size);
    PutNumber(m_bytes, pbCtrl);
    PutNumber(m_bytes, static_cast<std::uint32_t>(pbProc));
    PutNumber(m_bytes, grpTime);
    for (int i = 0; i < CArticRul::kInitCount; ++i) {
        const CArticRulInit* init = rul.GetInit(i);
        PutNumber(m_bytes, init ? 1 : 0);
        if (!init) continue;
        PutNumber(m_bytes, init->GetInitNo());
        PutNumber(m_bytes, static_cast<std::uint32_t>(init->GetPbProc()));
        PutNumber(m_bytes, static_cast<std::uint32_t>(init->GetTgMode()));
        PutNumber(m_bytes, static_cast<std::uint32_t>(init->GetInstNum()));
    }
    for (const qv::ByteString& line : script) {
        // The length in front keeps the line borders in the key: "ab", "c" and "a", "bc" would
        // otherwise give the same bytes.
        PutNumber(m_bytes, static_cast<std::uint32_t>(line.size()));
        m_bytes += line;
    }
}

CArticRulScriptCache& CArticRulScriptCache::Process()
{
    static CArticRulScriptCache* const cache = new CArticRulScriptCache;  // never deleted
    return *cache;
}

bool CArticRulScriptCache::CopyTo(const Key& key, CArticRul& rul, Outcome& outcome) const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    const auto found = m_entries.find(key.Bytes());
    if (found == m_entries.end()) return false;
    rul.CopyScript(*found->second.rul);
    outcome = found->second.outcome;
    return true;
}

void CArticRulScriptCache::Store(const Key& key, const CArticRul& loaded, const Outcome& outcome)
{
    // The copy is made before the lock is taken, so other threads do not wait for it.
    auto copy = std::make_unique<CArticRul>();
    copy->CopyScript(loaded);
    const std::lock_guard<std::mutex> hold(m_lock);
    // Two threads can miss the same key and both parse; the later copy is dropped.
    if (m_entries.count(key.Bytes()) != 0) return;
    if (m_entries.size() >= kMaxEntries) {
        // The key must be looked up before the erase frees it; the pointer left in m_order is
        // dropped next.
        m_entries.erase(m_entries.find(*m_order.front()));
        m_order.pop_front();
    }
    const auto added = m_entries.emplace(key.Bytes(), Entry{std::move(copy), outcome}).first;
    m_order.push_back(&added->first);  // a map's keys stay where they are until erased
}

void CArticRulScriptCache::Clear()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
    m_order.clear();
}

std::size_t CArticRulScriptCache::GetCount() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}
