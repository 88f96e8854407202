// Fixtures of the guitar lead rows on the static engine: the worked slide, hammer-on and vibrato,
// each on a script of the analysis layer, one lead group and the commits, computed from the
// expressions' formulas.
#include "rules/RuleFamilyGuitarLead.h"
#include "rules/RuleFamilies.h"

#include "engine/ArticProgramFolder.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

namespace {

// The phrase-file rows look for their files in the library folder beside the program, as the
// engine's front sets it; the static engine of these tests is set the same way.
struct LibFolder : ::testing::Environment {
    void SetUp() override { CArticUtil::SetLibPath((engine::GetProgramFolder() + "Lib\\").c_str()); }
};
const auto* const kLibFolder = ::testing::AddGlobalTestEnvironment(new LibFolder);

} // namespace
