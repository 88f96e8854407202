// The timing trace: its file, its line and the accumulators.
#include "work/CArticDebugMgr.h"

#include "base/TextFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DebugMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's directory.
        dir = fs::temp_directory_path() / ("qv_debugmgr_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // The trace file is static state that outlives the fixture. If a failed ASSERT left it
        // open, Open in the next test would return 0.
        CArticDebugMgr::Close();
        fs::remove_all(dir);
    }
    std::string Bytes(const fs::path& p) const
    {
        std::vector<std::uint8_t> bytes;
        qv::TextFile::ReadBytes(p.string(), bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    fs::path dir;
};

TEST_F(DebugMgr, TraceLineHasThreeDecimalsUnderAnyLocale)
{
    EXPECT_EQ(CArticDebugMgr::FormatLine("Load", 1234), "Load : 1.234 seconds\n");
    EXPECT_EQ(CArticDebugMgr::FormatLine("x", 5), "x : 0.005 seconds\n");
    // A null locale only queries. The name is copied because a later setlocale call may overwrite
    // the returned buffer.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // Tries two spellings of the same locale. When neither exists, setlocale changes nothing, so
    // the skip has nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no comma-decimal locale here";
    // This locale has a decimal comma, so formatting that followed it would give "1,234".
    EXPECT_EQ(CArticDebugMgr::FormatLine("Load", 1234), "Load : 1.234 seconds\n");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(DebugMgr, OneTraceFileAtATimeWrittenWithCrLf)
{
    const fs::path first = dir / "trace1.txt";
    const fs::path second = dir / "trace2.txt";
    EXPECT_EQ(CArticDebugMgr::WriteString("lost\n"), 0);
    EXPECT_EQ(CArticDebugMgr::Open(nullptr), 0);
    ASSERT_EQ(CArticDebugMgr::Open(first.string().c_str()), 1);
    EXPECT_EQ(CArticDebugMgr::Open(second.string().c_str()), 0);  // the first stays open
    EXPECT_FALSE(fs::exists(second));
    // 2234 - 1000 = 1234 ms, written as 1.234.
    CArticDebugMgr::TraceTime("Load", 1000, 2234);
    CArticDebugMgr::SetTime(100);
    EXPECT_EQ(CArticDebugMgr::GetTime(), 100u);
    // Measured from the start set just above: 350 - 100 = 250 ms, written as 0.250.
    CArticDebugMgr::TraceTime("Step", 350);
    CArticDebugMgr::TraceTime(nullptr, 350);
    CArticDebugMgr::AddTotalTime(9, 20);
    CArticDebugMgr::AddTotalTime(9, 22);
    // 20 + 22 = 42 ms, written as 0.042. Index 9 is the last valid one; index 10 below adds no
    // line.
    CArticDebugMgr::TraceTotalTime("Sum", 9);
    CArticDebugMgr::TraceTotalTime("None", 10);
    // The text does not end in a line feed, so the file ends in "b" with nothing after it.
    EXPECT_EQ(CArticDebugMgr::WriteString("a\nb"), 1);
    EXPECT_EQ(CArticDebugMgr::Close(), 1);
    EXPECT_EQ(CArticDebugMgr::Close(), 0);
    EXPECT_EQ(Bytes(first), "Load : 1.234 seconds\r\nStep : 0.250 seconds\r\nSum : 0.042 seconds\r\na\r\nb");
    // Reopening empties the file and the accumulators.
    ASSERT_EQ(CArticDebugMgr::Open(first.string().c_str()), 1);
    EXPECT_EQ(CArticDebugMgr::GetTotalTime(9), 0u);
    EXPECT_EQ(CArticDebugMgr::Close(), 1);
    EXPECT_EQ(Bytes(first), "");
    // fopen creates no directories, so the missing parent makes Open fail and leaves nothing for
    // Close to close.
    EXPECT_EQ(CArticDebugMgr::Open((dir / "no" / "such" / "t.txt").string().c_str()), 0);
    EXPECT_EQ(CArticDebugMgr::Close(), 0);
}

TEST_F(DebugMgr, AccumulatorsOutsideTheTenChangeNothing)
{
    // No Open here clears the totals, and they are static, so values from an earlier test in this
    // process could remain.
    CArticDebugMgr::ClearTotalTimeAll();
    CArticDebugMgr::SetTotalTime(0, 7);
    CArticDebugMgr::AddTotalTime(0, 3);
    // Just below the range, just above it and far above it.
    for (int index : {-1, 10, 1000}) {
        CArticDebugMgr::SetTotalTime(index, 5);
        CArticDebugMgr::AddTotalTime(index, 5);
        CArticDebugMgr::ClearTotalTime(index);
        EXPECT_EQ(CArticDebugMgr::GetTotalTime(index), 0u);
    }
    // 7 + 3 = 10, untouched by the calls with bad indexes.
    EXPECT_EQ(CArticDebugMgr::GetTotalTime(0), 10u);
    CArticDebugMgr::ClearTotalTime(0);
    EXPECT_EQ(CArticDebugMgr::GetTotalTime(0), 0u);
}

} // namespace
