// The memory-status lines: their form, the list and its file.
#include "work/CDebugMessage.h"

#include "base/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(DebugMessage, LineHasTheAsctimeStampAndFullWidthFigures)
{
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 5;
    when.tm_wday = 6;
    when.tm_hour = 9;
    when.tm_min = 3;
    when.tm_sec = 7;
    // Figures above 2 GB stay positive.
    EXPECT_EQ(CDebugMessage::FormatLine("Start", when, 3000000000ull, 140737488355328ull),
              "Start : Sat Dec  5 09:03:07 2026 : 3000000000 : 140737488355328\n");
    std::uint64_t physical = 0;
    std::uint64_t space = 0;
    CDebugMessage::GetMemoryStatus(&physical, &space);
    EXPECT_GT(physical, 0u);
    EXPECT_GT(space, 0u);
}

TEST(DebugMessage, ListIsWrittenInOrderAndCleared)
{
    const fs::path dir = fs::temp_directory_path() / ("qv_debugmsg_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "mem.txt";
    CDebugMessage msg;
    msg.WriteMessage(file.string().c_str());
    EXPECT_FALSE(fs::exists(file));  // no list yet
    msg.AddMessage("one");
    msg.AddMessage("two");
    ASSERT_NE(msg.GetList(), nullptr);
    EXPECT_EQ(msg.GetList()->GetCount(), 2);
    msg.WriteMessage(file.string().c_str());
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qv::TextFile::ReadBytes(file.string(), bytes));
    const std::string text(bytes.begin(), bytes.end());
    const std::regex form("one : \\w{3} \\w{3} [ \\d]\\d \\d\\d:\\d\\d:\\d\\d \\d{4} : \\d+ : \\d+\r\n"
                          "two : .* : \\d+ : \\d+\r\n");
    EXPECT_TRUE(std::regex_match(text, form)) << text;
    msg.ClearMessage();
    EXPECT_EQ(msg.GetList()->GetCount(), 0);
    msg.WriteMessage(file.string().c_str());
    EXPECT_EQ(fs::file_size(file), 0u);
    fs::remove_all(dir);
}

} // namespace
