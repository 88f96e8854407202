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
}

void CReadWriteLock::Lock(int mode)
{
    std::unique_lock<std::mutex> guard(m_state);
    if (mode == 1) {
        m_changed.wait(guard, [this] { return !m_writerOwned; });
        m_writerOwned = true;
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_writing = true;
        m_mode = 1;
        return;
    }
    if (++m_readers == 0) {
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_readersIn = true;
        m_mode = mode;
        m_changed.notify_all();
    }
    m_changed.wait(guard, [this] { return m_readersIn; });
}

bool CReadWriteLock::Unlock()
{
    std::lock_guard<std::mutex> guard(m_state);
    if (m_writing) {
        m_writing = false;
        m_mode = 0;
        m_dataFree = true;
        m_writerOwned = false;
        m_changed.notify_all();
        return true;
    }
    if (!m_readersIn || m_readers < 0) return false;
    if (--m_readers < 0) {
        m_readersIn = false;
        m_mode = 0;
        m_dataFree = true;
        m_changed.notify_all();
    }
    return true;
}
