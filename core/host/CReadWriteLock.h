// The host data lock: many readers or one writer, not recursive, no time-out.
//
// One per CPluginManager; the engine takes it in write mode around its write-back. Built like
// a pair of events and a writer mutex: the first reader of a group takes the data for the
// whole group, and a reader arriving while a group holds the data enters at once, even when a
// writer waits. Writers queue on the writer mutex. The reader count starts at -1 (readers
// inside minus one). A lock must be released by the thread that took it: the lock knows which
// thread holds what, and a release by a thread that holds nothing is refused and changes
// nothing, whatever other threads hold.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <unordered_map>

class CReadWriteLock {
public:
    CReadWriteLock() { Create(); }
    CReadWriteLock(const CReadWriteLock&) = delete;
    CReadWriteLock& operator=(const CReadWriteLock&) = delete;

    // Data free, no reader group, writer mutex free, count -1, mode 0.
    void Create();
    // Mode 1 takes write access; any other mode read access.
    void Lock(int mode);
    // Releases what the calling thread took: false, and nothing changed, when it holds nothing.
    bool Unlock();
    // What the calling thread holds.
    enum class Held { Nothing, Read, Write };
    Held HeldByCaller();
    void Close() {}

    // 1 while a writer holds the lock, the mode of the reader group's first reader while a
    // group holds it, 0 when it is free.
    std::int32_t GetMode() const { return m_mode; }

private:
    std::mutex m_state;  // guards the flags and the count below
    std::condition_variable m_changed;
    bool m_dataFree = true;      // the data event: auto-reset, taken by a writer or a group
    bool m_readersIn = false;    // the reader event: manual-reset
    bool m_writerOwned = false;  // the writer mutex
    std::atomic<std::int32_t> m_readers{-1};
    bool m_writing = false;      // a writer holds the data
    std::thread::id m_writer;    // the thread that holds write access
    std::unordered_map<std::thread::id, std::int32_t> m_readShares;  // read access taken, per thread
    std::atomic<std::int32_t> m_mode{0};
};
