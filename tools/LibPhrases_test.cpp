#include "tools/LibPhrases.h"

#include "work/CArticFileIO.h"
#include "work/CArticSmf.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

const char* const kNames[] = {"GlisDn.mid", "Sdn5nt.mid", "vib3-g02.mid", "vib3-g03.mid", "vib4-g02.mid"};

Bytes Read(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The copy of data/Lib that the build puts beside this test program.
fs::path InstalledLib() { return fs::read_symlink("/proc/self/exe").parent_path() / "Lib"; }

int Value(const CArticWrkEvnt& e)
{
    return e.GetStatus() == 0xE0 ? (e.GetPost2() << 7 | e.GetPost1()) - 8192 : e.GetPost2();
}

} // namespace

TEST(LibPhrases, TheCommittedFilesAreTheGeneratorsOutputAndLieBesideThePrograms)
{
    const fs::path out = fs::temp_directory_path() / ("qv_libphrases_" + std::to_string(::getpid()));
    fs::create_directories(out);
    ASSERT_TRUE(qvtools::WriteLibPhrases(out.string()));
    ASSERT_EQ(qvtools::LibPhrases().size(), std::size(kNames));
    for (const char* name : kNames) {
        SCOPED_TRACE(name);
        const Bytes generated = Read(out / name);
        ASSERT_GT(generated.size(), 22u);
        EXPECT_EQ(generated, Read(fs::path(QV_SOURCE_DIR) / "data" / "Lib" / name));
        EXPECT_EQ(generated, Read(InstalledLib() / name));
        // One format-0 track at 480 ticks per quarter note, ending with FF 2F 00, nothing after.
        EXPECT_EQ(Bytes(generated.begin(), generated.begin() + 18),
                  Bytes({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'}));
        EXPECT_EQ(Bytes(generated.end() - 4, generated.end()), Bytes({0x00, 0xFF, 0x2F, 0x00}));
        EXPECT_EQ(generated.size() - 22, static_cast<std::size_t>(generated[20] << 8 | generated[21]));
    }
    std::error_code ec;
    fs::remove_all(out, ec);
}

TEST(LibPhrases, EachFileLoadsWithItsShape)
{
    const qv::ByteString saved = CArticUtil::GetLibPath();
    CArticUtil::SetLibPath(InstalledLib().string().c_str());
    std::vector<std::vector<int>> vibValues;
    for (const qvtools::LibPhrase& phrase : qvtools::LibPhrases()) {
        SCOPED_TRACE(phrase.name);
        qv::ByteString path;
        ASSERT_EQ(CArticUtil::FindLibFile(CArticUtil::GetLibFullPath(phrase.name), &path), 0);
        EXPECT_EQ(fs::path(path).filename(), phrase.name);
        CArticSmf smf;
        ASSERT_EQ(smf.LoadSmf(path), 1);
        EXPECT_EQ(smf.GetKind(), CArticSmf::kFormat0);
        const CArticSmf::EvntList& list = *smf.GetEvntList(1);
        std::vector<const CArticWrkEvnt*> curve;
        for (const CArticWrkEvnt* e : list)
            if (e->GetStatus() == phrase.status) curve.push_back(e);
        ASSERT_EQ(curve.size() + 1, static_cast<std::size_t>(list.GetCount()));
        ASSERT_GE(curve.size(), 2u);
        const CArticWrkEvnt& first = *curve.front();
        const CArticWrkEvnt& last = *curve.back();
        EXPECT_EQ(first.GetTime(), 0);
        EXPECT_GT(last.GetTime(), 0);
        // The end of track lies at the last point: the file's length is its period.
        EXPECT_EQ(list.GetTail()->GetStatus(), 0xFF);
        EXPECT_EQ(list.GetTail()->GetMetaType(), 0x2F);
        EXPECT_EQ(list.GetTail()->GetTime(), last.GetTime());
        std::vector<int> values;
        for (const CArticWrkEvnt* e : curve) values.push_back(Value(*e));
        const std::string name = phrase.name;
        if (name == "GlisDn.mid") {
            EXPECT_EQ(first.GetPost1(), 11);
            EXPECT_EQ(values.front(), 64);
        } else if (name == "Sdn5nt.mid") {
            EXPECT_EQ(values.front(), 0);
        }
        if (name == "GlisDn.mid" || name == "Sdn5nt.mid") {
            for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i], values[i - 1]);
        } else {
            EXPECT_EQ(values.front(), 0);
            EXPECT_EQ(values.back(), values.front());
            EXPECT_GT(*std::max_element(values.begin(), values.end()), 0);
            EXPECT_LT(*std::min_element(values.begin(), values.end()), 0);
            vibValues.push_back(values);
        }
    }
    ASSERT_EQ(vibValues.size(), 3u);
    EXPECT_NE(vibValues[0], vibValues[1]);
    // Scripts write "Vib3-g02.mid": the installed "vib3-g02.mid" answers.
    CArticFileIO io;
    EXPECT_EQ(io.Load(CArticUtil::GetLibFullPath("Vib3-g02.mid")), 1);
    CArticUtil::SetLibPath(saved.c_str());
}
