// Fills the program's tables once before the tests of this program run, as the main window
// does at start-up.
#include "song/VoiceTables.h"

#include <gtest/gtest.h>

namespace {

class TablesEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

const ::testing::Environment* const tables = ::testing::AddGlobalTestEnvironment(new TablesEnvironment);

} // namespace
