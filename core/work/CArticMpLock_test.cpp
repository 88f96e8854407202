// The lock object over a real song's services, and over a host without a document.
#include "work/CArticMpLock.h"

#include "base/MessageSink.h"
// Crosses to host: the lock is only worth testing against the song services it forwards to
// (CPluginManager, the provider the host fills in); a stand-in provider would test nothing.
#include "host/CPluginManager.h"
#include "testing/HostSongBuilder.h"
#include "work/CKPXManager.h"

#include <gtest/gtest.h>

namespace {

// The song's services, counting the lock calls that reach them.
class CountingServices : public CPluginManager {
public:
    using CPluginManager::CPluginManager;
    qv::HResult Lock(int mode, const wchar_t* name) override
    {
        ++locks;
        lastMode = mode;
        lastName = name ? name : L"<null>";
        return CPluginManager::Lock(mode, name);
    }
    qv::HResult Unlock(int flag) override
    {
        ++unlocks;
        return CPluginManager::Unlock(flag);
    }
    int locks = 0;
    int unlocks = 0;
    int lastMode = -1;
    std::wstring lastName;
};

struct Facade {
    explicit Facade(CQuorvelDoc* doc) : services(doc, 0) {}
    CountingServices services;
    CMPEventList events{&services};
    CKPXManager facade{&events, nullptr, nullptr, nullptr};
};

TEST(CArticMpLock, AnyNonZeroModeTakesTheWriteLockForOneUndoStep)
{
    qvtest::HostSongBuilder b;
    Facade f(&b.Doc());
    {
        CArticMpLock lock(&f.facade, 5);
        EXPECT_EQ(lock.GetResult(), qv::hr::Ok);
        EXPECT_EQ(lock.GetMode(), 5);
        EXPECT_EQ(f.services.lastMode, 1);
        EXPECT_EQ(f.services.lastName, L"");
        EXPECT_TRUE(f.services.IsWriteLocked());
        EXPECT_EQ(b.Doc().GetUndoLevel(), 1);
    }
    EXPECT_EQ(f.services.unlocks, 1);
    EXPECT_FALSE(f.services.IsWriteLocked());
    EXPECT_EQ(b.Doc().GetUndoLevel(), 0);
    {
        CArticMpLock reader(&f.facade, 0);
        EXPECT_EQ(f.services.lastMode, 0);
        EXPECT_FALSE(f.services.IsWriteLocked());
    }
    EXPECT_EQ(f.services.unlocks, 2);
}

TEST(CArticMpLock, ARefusedLockWarnsOnceAndIsNeverReleased)
{
    int warnings = 0;
    qv::MessageSink::SetHandler([&](const qv::ByteString&, const qv::ByteString&, unsigned type) {
        ++warnings;
        EXPECT_EQ(type, 0x30u);
        return qv::MessageSink::kIdOk;
    });
    Facade f(nullptr);
    {
        CArticMpLock lock(&f.facade, 1);
        EXPECT_EQ(lock.GetResult(), qv::hr::Fail);
        EXPECT_EQ(f.services.locks, 1);
    }
    EXPECT_EQ(f.services.unlocks, 0);
    EXPECT_EQ(warnings, 1);
    {
        CArticMpLock noFacade(nullptr, 1);
        EXPECT_EQ(noFacade.GetResult(), qv::hr::Fail);
    }
    EXPECT_EQ(warnings, 2);
    qv::MessageSink::SetHandler(nullptr);
}

} // namespace
