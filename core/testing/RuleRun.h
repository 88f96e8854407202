// A rule script run on the static engine, for the engine's and the program's tests: the load
// manager reads the script into a fresh rule container, the rule loop runs it and hands every
// expression line to a processing double that keeps the line and loads it into the tree. Also
// the first-error text of the error store, a fixture that empties the store around each test
// and the scripts' millisecond ticks.
#pragma once

#include "base/List.h"
#include "rules/CArticRulProc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CArticExp;
class CArticLoadMgr;
class CArticWrk;

namespace qvtest {

// Ticks of x milliseconds at bpm (480 a quarter), truncated as the scripts compute them.
constexpr int ms(int x, int bpm = 120) { return x * bpm * 8 / 1000; }

// The first record of the error store as "text | class::function | detail" (text in UTF-8);
// empty when the store is.
std::string FirstError();

// The host procedure's double: every line the loop hands over goes to the load manager's
// expression-line reader and is kept in text (as "e<number>:<line>" when numbered).
class LoadingProc : public CArticRulProc {
public:
    explicit LoadingProc(CArticLoadMgr& mgr, bool numbered = false) : m_mgr(mgr), m_numbered(numbered) {}

    int LoadExpEvnt(const qv::ByteString& line, std::uint32_t no, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override;
    // Keeps the line's text and reads it as the conversion driver does (from its pieces when
    // the loader can).
    int LoadExpLine(CArticRulExpLine& line, std::uint32_t no, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override;
    void StepProgress(int) override {}

    std::vector<std::string> text;

private:
    CArticLoadMgr& m_mgr;
    bool m_numbered;
};

// Loads lines (pitch-bend control pbCtrl, grouping time grpTime) into a rule container on wrk
// and runs the rule loop, the expressions going into exp; each step is expected to return 0,
// with the first error as the message. The lines handed over, numbered as LoadingProc says;
// ok tells whether both steps returned 0.
struct RuleRunResult {
    std::vector<std::string> text;
    bool ok = false;
};
RuleRunResult RunRules(CArticWrk& wrk, CArticExp& exp, const qv::StringList& lines, std::uint32_t grpTime,
                       bool numbered = false, std::uint8_t pbCtrl = 0);

// The error store emptied and its dialog off before each test, its records deleted after.
struct ErrStoreTest : ::testing::Test {
    void SetUp() override;
    void TearDown() override;
};

} // namespace qvtest
