// The memory-status lines: their form, the list and its file.
#include "work/CDebugMessage.h"

#include "base/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Whether text matches shape character by character: in shape 'w' stands for a letter, digit or
// underscore, 'd' for a digit, '_' for a space or a digit; any other character for itself.
bool HasShape(const std::string& text, const std::string& shape)
{
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool ok = shape[i] == 'w'   ? (std::isalnum(c) || c == '_')
                        : shape[i] == 'd' ? std::isdigit(c) != 0
                        : shape[i] == '_' ? (c == ' ' || std::isdigit(c))
                                          : c == static_cast<unsigned char>(shape[i]);
        if (!ok)
            return false;
    }
    return true;
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Whether line is "<name> : <stamp> : <number> : <number>" and its stamp has stampShape, or,
// without a shape, is any text on one line.
bool IsMemoryLine(const std::string& line, const std::string& name, const char* stampShape)
{
    const std::string head = name + " : ";
    if (line.compare(0, head.size(), head) != 0)
        return false;
    const std::string rest = line.substr(head.size());
    const std::size_t last = rest.rfind(" : ");
    if (last == std::string::npos || last == 0)
        return false;
    const std::size_t middle = rest.rfind(" : ", last - 1);
    if (middle == std::string::npos)
        return false;
    const std::string stamp = rest.substr(0, middle);
    return IsNumber(rest.substr(middle + 3, last - middle - 3)) && IsNumber(rest.substr(last + 3)) &&
           (stampShape ? HasShape(stamp, stampShape) : stamp.find_first_of("\r\n") == std::string::npos);
}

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
    // Two lines, each ended by CR LF: the first with an asctime stamp, the second with any stamp.
    const std::size_t end1 = text.find("\r\n");
    ASSERT_NE(end1, std::string::npos) << text;
    const std::size_t end2 = text.find("\r\n", end1 + 2);
    ASSERT_EQ(end2, text.size() - 2) << text;
    EXPECT_TRUE(IsMemoryLine(text.substr(0, end1), "one", "www www _d dd:dd:dd dddd")) << text;
    EXPECT_TRUE(IsMemoryLine(text.substr(end1 + 2, end2 - end1 - 2), "two", nullptr)) << text;
    msg.ClearMessage();
    EXPECT_EQ(msg.GetList()->GetCount(), 0);
    msg.WriteMessage(file.string().c_str());
    EXPECT_EQ(fs::file_size(file), 0u);
    fs::remove_all(dir);
}

} // namespace
