/*
 * Checks loading, caching and saving of phrase files against real files in a temporary library
 * directory. The fixture points the library path there and empties the cache before a test, then
 * deletes the cache, restores the path and removes the directory. Phrases carry one recognisable
 * controller value, which tells whether a load was answered from the disk or from the cache.
 */
#include "work/CArticFileIO.h"

#include "work/CArticCash.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A format-0 file with one controller-11 event of the given value at tick 0.
std::string PhraseFile(std::uint8_t value)
{
    const std::string track = {0x00, char(0xB0), 11, char(value), 0x00, char(0xFF), 0x2F, 0x00};
    // The explicit length 14 keeps the zero bytes that would end a C string: 4 for the tag, 4 for
    // the header length, 6 for format 0, one track and 480 ticks per quarter note. The track has 8
    // bytes, so its big-endian length is 00 00 00 08; this form holds up to 255.
    return std::string("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14) + "MTrk" + std::string("\0\0\0", 3) +
           char(track.size()) + track;
}

int CacheCount()
{
    // Stays null when there is no cache, so -1 is told apart from an empty cache, which counts 0.
    CArticCash::BufList* list = nullptr;
    CArticCash::GetSmfBufList(&list);
    return list ? list->GetCount() : -1;
}

class CArticFileIOFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = CArticUtil::GetLibPath();
        // The process id keeps test runs going on at the same time out of each other's directory.
        root_ = fs::temp_directory_path() / ("qv_fileio_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "Lib");
        CArticUtil::SetLibPath((root_ / "Lib").string().c_str());
        CArticCash::Clear();
    }
    void TearDown() override
    {
        CArticCash::Delete();
        CArticUtil::SetLibPath(saved_.c_str());
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the teardown.
        fs::remove_all(root_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const fs::path p = root_ / "Lib" / name;
        std::ofstream f(p, std::ios::binary);
        f << bytes;
        return p.string();
    }
    static int FirstValue(const CArticFileIO& io)
    {
        CArticFileIO::EvntList* list = nullptr;
        // -1 stands for no list or an empty one, and matches none of the values the tests write.
        if (!io.GetEvntList(&list) || list->IsEmpty()) return -1;
        return list->GetHead()->GetPost2();
    }
    qv::ByteString saved_;
    fs::path root_;
};

} // namespace

TEST(CArticFileIO, CheckPrefixReadsTheLastExtensionInAnyCase)
{
    // Everything from the last dot on is compared, so "a.mid.bak" is judged by ".bak", and
    // "dir.x\file" by ".x\file" because path separators are not looked at.
    const std::pair<const char*, int> cases[] = {
        {"a.MID", 0}, {"a.mid", 0}, {"x.dat", 1}, {"X.DaT", 1}, {"a.midi", 2}, {"noext", 2},
        {"dir.x\\file", 2}, {"a.mid.bak", 2}, {"", 2}, {".mid", 0},
    };
    CArticFileIO io;
    for (const auto& [path, expected] : cases) EXPECT_EQ(io.CheckPrefix(path), expected) << path;
}

TEST_F(CArticFileIOFiles, LoadReadsTheDiskOncePerPathUntilTheCacheIsCleared)
{
    const std::string path = Write("a.mid", PhraseFile(10));
    CArticFileIO io;
    ASSERT_EQ(io.Load(path), 1);
    EXPECT_EQ(FirstValue(io), 10);
    EXPECT_EQ(CacheCount(), 1);

    // The file changes on disk: the cached copy still answers, without a second entry.
    Write("a.mid", PhraseFile(20));
    CArticFileIO second;
    ASSERT_EQ(second.Load(path), 1);
    EXPECT_EQ(FirstValue(second), 10);
    EXPECT_EQ(CacheCount(), 1);
    CArticSmfBuf* buf = nullptr;
    ASSERT_EQ(CArticCash::IsSmfBuf(path, &buf), 1);
    ASSERT_NE(buf, nullptr);
    // A hit hands out the cache's own list rather than a further copy, hence the same pointer.
    EXPECT_EQ(second.GetEvntList(), buf->GetEvntList());
    EXPECT_EQ(buf->GetEvntList()->GetHead()->GetEvntNo(), 0u);
    EXPECT_EQ(buf->GetEvntList()->GetHead()->GetOwner(), nullptr);

    // Another spelling of the same file is another entry, found whatever its case.
    const std::string upper = (root_ / "Lib" / "A.MID").string();
    // The cache has no entry under this spelling, so the disk is read and the changed value 20
    // appears.
    ASSERT_EQ(second.Load(upper), 1);
    EXPECT_EQ(FirstValue(second), 20);
    EXPECT_EQ(CacheCount(), 2);

    CArticCash::Clear();
    EXPECT_EQ(CacheCount(), 0);
    ASSERT_EQ(second.Load(path), 1);
    EXPECT_EQ(FirstValue(second), 20);

    // Without a cache nothing is kept, and loading still works.
    CArticCash::Delete();
    EXPECT_EQ(CacheCount(), -1);
    EXPECT_EQ(second.Load(path), 1);
    // With no cache the lookup still returns 1 but gives a null entry, which is why Load tests
    // both.
    EXPECT_EQ(CArticCash::IsSmfBuf(path, &buf), 1);
    EXPECT_EQ(buf, nullptr);
    EXPECT_EQ(CArticCash::IsSmfBuf(path, nullptr), 0);
    EXPECT_EQ(CArticCash::GetSmfBufList(nullptr), 0);
}

TEST_F(CArticFileIOFiles, LoadFindsLibraryNamesInAnyCaseAndRefusesOtherKinds)
{
    Write("vib3-g02.mid", PhraseFile(30));
    Write("x.dat", PhraseFile(30));
    Write("bad.mid", "MThd");
    CArticFileIO io;
    EXPECT_EQ(io.Load(CArticUtil::GetLibFullPath("Vib3-g02.mid")), 1);
    EXPECT_EQ(FirstValue(io), 30);
    // The same io is used on purpose: the list from the successful load must not survive a failed
    // one.
    for (const char* name : {"x.dat", "bad.mid", "missing.mid"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(io.Load(CArticUtil::GetLibFullPath(name)), 0);
        EXPECT_EQ(io.GetEvntList(), nullptr);
    }
    EXPECT_EQ(CacheCount(), 1);
}

TEST_F(CArticFileIOFiles, SaveWritesOnlyMidPaths)
{
    CArticFileIO io;
    const std::string out = (root_ / "Lib" / "out.mid").string();
    EXPECT_EQ(io.Save(out), 0);  // no current list
    CArticFileIO::EvntList list;
    CArticWrkEvnt e;
    e.SetStatus(0xB0);
    e.SetPost1(11);
    e.SetPost2(99);
    list.AddTail(&e);
    // The list and its event are on the stack, so io may only borrow them.
    io.SetEvntList(&list);
    const std::string dat = (root_ / "Lib" / "out.dat").string();
    EXPECT_EQ(io.Save(dat), 0);
    EXPECT_FALSE(fs::exists(dat));
    ASSERT_EQ(io.Save(out), 1);
    // This path was never loaded, so the value 99 can only come back through the written file.
    CArticFileIO reader;
    ASSERT_EQ(reader.Load(out), 1);
    EXPECT_EQ(FirstValue(reader), 99);
    EXPECT_EQ(io.GetEvntList(), &list);
}
