#include "work/CArticMpLock.h"

#include "base/MessageSink.h"
#include "base/TaskMemory.h"
#include "work/CKPXManager.h"


namespace {
// Warning icon and OK button of the refusal box.
constexpr unsigned kWarningOk = 0x30;
} // namespace

CArticMpLock::CArticMpLock(CKPXManager* facade, int mode) : m_facade(facade), m_mode(mode)
{
    // The undo name, the caption and the warning text have no entries: all three are empty.
    m_name = qv::TaskMemory::DupWide(std::wstring());
    m_result = m_facade ? m_facade->Lock(mode != 0 ? 1 : 0, m_name) : qv::hr::Fail;
    if (qv::Failed(m_result)) qv::MessageSink::Show(qv::ByteString(), qv::ByteString(), kWarningOk);
}

CArticMpLock::~CArticMpLock()
{
    if (m_facade && qv::Succeeded(m_result)) m_facade->Unlock(1);
    qv::TaskMemory::Free(m_name);
    m_name = nullptr;
}
