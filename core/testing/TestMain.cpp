// Entry point of every folder's test program: plugs the engine together as its start-up does,
// then runs the tests.
#include "engine/CArticEditorUtil.h"
#include "loader/CArticLoadMgr.h"
#include "testing/CacheAuditCatch.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    CArticLoadMgr::PlugRulEngine();
    CArticEditorUtil::PlugWork();
    qv::audit::SetHandler(&qvtest::FailOnMismatch);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
