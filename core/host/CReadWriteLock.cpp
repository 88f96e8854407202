#include "host/CReadWriteLock.h"

void CReadWriteLock::Create()
{
    std::lock_guard<std::mutex> guard(m_state);
    m_dataFree = true;
    m_readersIn = false;
    m_writerOwned = false;
    m_readers = -1;
    m_mode = 0;
}

void CReadWriteLock::Lock(int mode)
{
    if (mode == 1) {
        std::unique_lock<std::mutex> guard(m_state);
        m_changed.wait(guard, [this] { return !m_writerOwned; });
        m_writerOwned = true;
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_mode = 1;
        return;
    }
    if (++m_readers == 0) {
        std::unique_lock<std::mutex> guard(m_state);
        m_changed.wait(guard, [this] { return m_dataFree; });
        m_dataFree = false;
        m_readersIn = true;
        m_mode = mode;
        m_changed.notify_all();
    }
    std::unique_lock<std::mutex> guard(m_state);
    m_changed.wait(guard, [this] { return m_readersIn; });
}

void CReadWriteLock::Unlock()
{
    std::lock_guard<std::mutex> guard(m_state);
    if (m_mode == 1) {
        m_mode = 0;
        m_dataFree = true;
        m_writerOwned = false;
        m_changed.notify_all();
        return;
    }
    if (--m_readers < 0) {
        m_readersIn = false;
        m_dataFree = true;
        m_changed.notify_all();
    }
}
