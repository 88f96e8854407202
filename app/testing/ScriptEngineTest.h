// The fixture of the program's tests that run the built-in scripts on the static engine: the
// program's voice tables filled once per suite, as the main window fills them at start-up, and
// the engine's error store emptied around each test.
#pragma once

#include "song/VoiceTables.h"
#include "testing/RuleRun.h"

namespace qvtest {

struct ScriptEngineTest : ErrStoreTest {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
    }
};

} // namespace qvtest
