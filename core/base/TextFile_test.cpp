/*
 * Checks line reading, line writing and the failure results against real paths in the temporary
 * folder. The process id in the file name keeps test runs at the same time apart.
 */
#include "base/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(TextFile, LinesLoseCrLfAndLfEnds)
{
    namespace fs = std::filesystem;
    std::string path = (fs::temp_directory_path() / ("qv_text_" + std::to_string(::getpid()))).string();
    // Has a CR LF end, a bare LF, an empty line and a last line with no end.
    const std::string body = "one\r\ntwo\n\r\nlast";
    ASSERT_TRUE(qv::TextFile::WriteBytes(path, std::vector<std::uint8_t>(body.begin(), body.end())));
    std::vector<qv::ByteString> lines;
    ASSERT_TRUE(qv::TextFile::ReadLines(path, lines));
    EXPECT_EQ(lines, (std::vector<qv::ByteString>{"one", "two", "", "last"}));

    qv::StringList out;
    out.AddTail("a");
    out.AddTail("b");
    ASSERT_TRUE(qv::TextFile::WriteLines(path, out));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(qv::TextFile::ReadBytes(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a\r\nb\r\n");
    fs::remove(path);
    EXPECT_FALSE(qv::TextFile::ReadLines(path, lines));
}

// A folder opens as a stream, but reading it fails: no bytes, no exception.
TEST(TextFile, AFolderIsNoFile)
{
    // Filled beforehand, so the check below shows that the failed read cleared it.
    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_FALSE(qv::TextFile::ReadBytes(std::filesystem::temp_directory_path().string(), bytes));
    EXPECT_TRUE(bytes.empty());
}
