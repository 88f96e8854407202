// Holds the song host's data lock for the lifetime of one object.
//
// The editor manager creates one in write mode before it writes a conversion back into the
// song (and before the program and bank-select source events are deleted) and deletes it
// afterwards: every change made meanwhile forms one undo step in the host. Any non-zero mode
// asks for the write lock. A refused lock shows a warning and is never released.
#pragma once

#include "base/Object.h"
#include "base/Result.h"

class CKPXManager;

class CArticMpLock : public qv::Object {
    QV_DECLARE_CLASS(CArticMpLock)
public:
    CArticMpLock(CKPXManager* facade, int mode);
    CArticMpLock(const CArticMpLock&) = delete;
    CArticMpLock& operator=(const CArticMpLock&) = delete;
    // Releases a granted lock (flag 1); frees the undo name.
    ~CArticMpLock() override;

    long GetResult() const { return m_result; }
    int GetMode() const { return m_mode; }

private:
    CKPXManager* m_facade;  // not owned
    int m_mode;
    qv::HResult m_result = qv::hr::Fail;
    wchar_t* m_name = nullptr;  // task memory, owned
};
