/*
 * Checks the pure text functions on literal names, then the case-blind search on real files in a
 * temporary folder. The search test writes its own files, compares the path found with their
 * spelling on disk, and removes the folder at the end.
 */
#include "base/Path.h"
#include "base/TextFile.h"

#include <gtest/gtest.h>

#include <filesystem>

using qv::Path;

TEST(Path, AbsoluteNames)
{
    struct Row {
        const char* name;
        bool absolute;
    } rows[] = {
        {"/usr/lib", true}, {"\\Lib\\a.mid", true}, {"C:\\x", true}, {"c:x", true},
        {"A:", false},      {"Lib/a.mid", false},   {"1:\\x", false}, {"", false},
    };
    for (const Row& r : rows) EXPECT_EQ(Path::IsAbsolute(r.name), r.absolute) << r.name;
}

TEST(Path, SeparatorsAndParts)
{
    EXPECT_EQ(Path::Normalize("Lib\\sub\\a.mid"), "Lib/sub/a.mid");
    EXPECT_EQ(Path::Normalize("\x83\x5C\\x"), "\x83\x5C/x"); // a trail byte 0x5C stays
    EXPECT_EQ(Path::Join("/opt/q/Lib\\", "a.mid"), "/opt/q/Lib/a.mid");
    EXPECT_EQ(Path::Join("/opt/q/Lib", "\\a.mid"), "/opt/q/Lib/a.mid");
    EXPECT_EQ(Path::FileName("/a/b\\c.mid"), "c.mid");
    EXPECT_EQ(Path::Folder("/a/b\\c.mid"), "/a/b");
    EXPECT_EQ(Path::Folder("/c.mid"), "/");
    EXPECT_EQ(Path::Folder("c.mid"), "");
    EXPECT_TRUE(Path::HasParentStep("a/../b"));
    EXPECT_TRUE(Path::HasParentStep("..\\b"));
    EXPECT_FALSE(Path::HasParentStep("a..b/c"));
}

TEST(Path, LibraryFileIsFoundInAnotherLetterCase)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("qv_path_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "Sub");
    ASSERT_TRUE(qv::TextFile::WriteBytes((dir / "vib3-g02.mid").string(), {1, 2}));
    ASSERT_TRUE(qv::TextFile::WriteBytes((dir / "Sub" / "GlisDn.mid").string(), {3}));

    qv::ByteString found;
    ASSERT_TRUE(Path::FindNoCase(dir.string(), "Vib3-g02.mid", found));
    EXPECT_EQ(found, (dir / "vib3-g02.mid").string());
    // Both components differ in case from the disk: on a case-sensitive file system "sub" is
    // matched to "Sub" by reading the folder, then "GLISDN.MID" to "GlisDn.mid" inside it.
    ASSERT_TRUE(Path::FindNoCase(dir.string(), "sub\\GLISDN.MID", found));
    EXPECT_EQ(found, (dir / "Sub" / "GlisDn.mid").string());
    EXPECT_FALSE(Path::FindNoCase(dir.string(), "missing.mid", found));
    // A marker value, to show that the failed searches below do not write to found.
    found = "kept";
    EXPECT_FALSE(Path::FindNoCase(dir.string(), "", found));  // a name is needed
    EXPECT_FALSE(Path::FindNoCase(dir.string(), "/", found));
    EXPECT_EQ(found, "kept");
    // The literal is split because a hex escape takes in all hex digits that follow, and "a" is
    // one.
    EXPECT_TRUE(Path::EqualNoCase("\x83\x41" "a", "\x83\x41" "A"));
    EXPECT_FALSE(Path::EqualNoCase("\x83\x41", "\x83\x61")); // trail bytes are not folded
    fs::remove_all(dir);
}
