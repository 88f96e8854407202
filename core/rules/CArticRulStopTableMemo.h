// The stop tables of pre-test breaks on the note's key or velocity, kept per thread.
//
// CArticRulPreTest's compiler works out, for a break whose value follows from the note's key
// or velocity alone, on which of the 256 byte values it stops, by computing the break's steps
// on each value. The sets of a script open with the same few tests again and again ("key above
// 47", "velocity below 64"), so the compiler keeps each table it worked out here under a key
// that spells out the computation, and takes the table from here when the same key comes again.
//
// Invariant: an entry's table holds, for each byte value, whether the computation its key
// spells out stops on a note whose key (or velocity, as the key says) is that byte. The key
// holds the field and every op the break reads, in the order they are computed, with all that
// computing them reads (kind, probe function, member and argument, inputs and terms with their
// factors and links, each operand as its place in that order); probes are pure functions of the
// note and their inputs, and every other field of the note the computation reads is the same for
// all. Entries are never changed; at most kMaxEntries are kept, later tables are not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

class CArticRulStopTableMemo {
public:
    // Bit v of the table: the break stops on byte value v.
    using Table = std::array<std::uint64_t, 4>;

    static constexpr std::size_t kMaxEntries = 4096;

    // The calling thread's memo.
    static CArticRulStopTableMemo& ForThread();

    // The table kept under key; null when there is none.
    const Table* Find(const std::string& key) const;
    // Keeps table under key, unless the memo is full or holds the key.
    void Keep(const std::string& key, const Table& table);
    void Clear() { m_tables.clear(); }
    std::size_t GetCount() const { return m_tables.size(); }

private:
    std::unordered_map<std::string, Table> m_tables;

    // Defined only by tests: changes a table without telling anyone (the cache audit's tests).
    friend struct CArticRulStopTableMemoSilentEdit;
};
