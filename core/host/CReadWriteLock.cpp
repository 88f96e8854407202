/*
 * Lets either one writer or a group of readers hold the data, using one mutex for the state and
 * one condition variable for all waits. Create must run before the first Lock. Ownership is
 * recorded by thread, so Unlock has to be called on the thread that locked.
 */
#include "host/CReadWriteLock.h"

void CReadWriteLock::Create()
{
    std::lock_guard<std::mutex> guard(m_state);
    m_dataFree = true;
    m_readersIn = false;
    m_writerOwned = false;
    m_writing = false;
    m_readers = -1;
    m_mode = 0;
    m_writer = {};
    m_readShares.clear();
}

void CReadWriteLock::Lock(int mode)
{
    std::unique_lock<std::mutex> guard(m_state);
    if (mode == 1) {
        m_changed.wait(guard, [this] { return !m_writerOwned; });
        m_writerOwned = true;
        // The writer's claim is made first, so other writers queue behind it while it waits for
        // the readers to leave.
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_writing = true;
        m_writer = std::this_thread::get_id();
        m_mode = 1;
        return;
    }
    // The count starts at -1: the first reader brings it to 0 and takes the data for the group,
    // later ones just join.
    if (++m_readers == 0) {
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_readersIn = true;
        m_mode = mode;
        m_changed.notify_all();
    }
    m_changed.wait(guard, [this] { return m_readersIn; });
    ++m_readShares[std::this_thread::get_id()];
}

CReadWriteLock::Held CReadWriteLock::HeldByCaller()
{
    std::lock_guard<std::mutex> guard(m_state);
    const std::thread::id me = std::this_thread::get_id();
    if (m_writing && m_writer == me) return Held::Write;
    return m_readShares.count(me) ? Held::Read : Held::Nothing;
}

bool CReadWriteLock::Unlock()
{
    std::lock_guard<std::mutex> guard(m_state);
    const std::thread::id me = std::this_thread::get_id();
    if (m_writing && m_writer == me) {
        m_writing = false;
        m_writer = {};
        m_mode = 0;
        m_dataFree = true;
        m_writerOwned = false;
        m_changed.notify_all();
        return true;
    }
    const auto share = m_readShares.find(me);
    if (share == m_readShares.end() || !m_readersIn || m_readers < 0) return false;
    if (--share->second == 0) m_readShares.erase(share);
    // Falling back to -1 means the last reader has left, and only then is the data freed.
    if (--m_readers < 0) {
        m_readersIn = false;
        m_mode = 0;
        m_dataFree = true;
        m_changed.notify_all();
    }
    return true;
}
