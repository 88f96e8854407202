// Rule scripts kept once loaded, for the whole process.
//
// CArticLoadMgr::LoadRul asks the process's cache before it parses a script into its rule
// container and hands it every clean load it made (one that succeeded and reported nothing), so
// the later channels and conversions that load the same script under the same settings copy
// the kept container instead of parsing the script again. Every engine front of the process,
// on any thread, shares it.
//
// Invariant: an entry holds exactly what a clean load of its key built in a rule container:
// the key is everything such a load reads besides the container's own links (the script's
// lines after include expansion, the pitch-bend control byte, the loader's pitch-bend
// processing before the load, the grouping time and the settings the container's init units
// keep from earlier loads), the entry is a container of its own linked to no working model,
// master, time range or editor, never run and never changed once stored, and it is read and
// stored only under the cache's lock; a copy handed out shares nothing with the entry. In the
// test build the loader compares, every n-th time, a copy with a parse of the script of its own.
#pragma once

#include "base/List.h"
#include "loader/CArticRulLoadStamp.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class CArticRul;

class CArticRulScriptCache {
public:
    using Outcome = CArticRulLoadStamp::Outcome;

    // What a load of script into rul reads besides the lines: the control byte, the loader's
    // processing mode and grouping time, and rul's init-unit settings.
    class Key {
    public:
        Key(const qv::StringList& script, std::uint8_t pbCtrl, int pbProc, std::uint32_t grpTime, const CArticRul& rul);
        const std::string& Bytes() const { return m_bytes; }

    private:
        std::string m_bytes;
    };

    // The entries kept at most, each a whole loaded script; the oldest goes first.
    static constexpr std::size_t kMaxEntries = 16;

    // The process's cache; it is never destroyed, so leaving the process does not take its
    // scripts apart one object at a time.
    static CArticRulScriptCache& Process();

    // Makes rul's script a copy of the entry of key (over rul's own links) and gives the load's
    // outcome; false, rul untouched, when there is none.
    bool CopyTo(const Key& key, CArticRul& rul, Outcome& outcome) const;
    // Keeps a copy of loaded, the container a clean load of key built, unless key is kept.
    void Store(const Key& key, const CArticRul& loaded, const Outcome& outcome);
    void Clear();
    std::size_t GetCount() const;

private:
    struct Entry {
        std::unique_ptr<CArticRul> rul;
        Outcome outcome;
    };

    mutable std::mutex m_lock;
    std::unordered_map<std::string, Entry> m_entries;
    std::deque<const std::string*> m_order;  // the entries' keys, oldest first
};
