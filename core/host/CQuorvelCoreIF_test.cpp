// The library as the program meets it: only the two exported functions and the interface.
#include "host/CQuorvelCoreIF.h"

#include "SmfBytes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qvtest::Bytes;

struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};
using Core = std::unique_ptr<CQuorvelCoreIF, CoreDeleter>;

// The names that the shared object holding `symbol` defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const void* symbol)
{
    Dl_info info{};
    if (!dladdr(symbol, &info) || !info.dli_fname) return {};
    std::ifstream in(info.dli_fname, std::ios::binary | std::ios::ate);
    std::vector<char> file(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) return {};
    auto at = [&](std::size_t offset, std::size_t size) -> const char* {
        return offset <= file.size() && size <= file.size() - offset ? file.data() + offset : nullptr;
    };
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(at(0, sizeof(Elf64_Ehdr)));
    if (!eh || std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return {};
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(at(eh->e_shoff, eh->e_shnum * sizeof(Elf64_Shdr)));
    if (!sections) return {};
    std::set<std::string> names;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& sh = sections[i];
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= eh->e_shnum) continue;
        const Elf64_Shdr& strings = sections[sh.sh_link];
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(at(sh.sh_offset, sh.sh_size));
        const char* text = at(strings.sh_offset, strings.sh_size);
        if (!syms || !text) return {};
        for (std::size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym& s = syms[k];
            const int bind = ELF64_ST_BIND(s.st_info);
            if (s.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
            if (s.st_name < strings.sh_size) names.insert(text + s.st_name);
        }
    }
    return names;
}

// A format-0 song at 480 ticks per quarter: a tempo, then one note of channel 0 on the
// second beat.
Bytes OneNoteSong()
{
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

} // namespace

TEST(QuorvelDll, DefinesExactlyTheTwoFunctionsInItsDynamicSymbolTable)
{
    EXPECT_EQ(DefinedDynamicSymbols(reinterpret_cast<const void*>(&CreateQuorvelCore)),
              (std::set<std::string>{"CreateQuorvelCore", "DeleteQuorvelCore"}));
}

TEST(QuorvelDll, TakesOnlyTheModuleRecordOfItsOwnVersion)
{
    DeleteQuorvelCore(nullptr);

    const QuorvelModule older{kQuorvelModuleVersion - 1, nullptr};
    const QuorvelModule newer{kQuorvelModuleVersion + 1, nullptr};
    EXPECT_EQ(CreateQuorvelCore(&older), nullptr);
    EXPECT_EQ(CreateQuorvelCore(&newer), nullptr);

    const QuorvelModule own{kQuorvelModuleVersion, nullptr};
    Core withModule(CreateQuorvelCore(&own));
    EXPECT_NE(withModule, nullptr);
    withModule.reset();
    Core withoutModule(CreateQuorvelCore(nullptr));
    EXPECT_NE(withoutModule, nullptr);
}

TEST(QuorvelDll, RequestRecordAndRuleLinesNeedBothProcessorAndDocument)
{
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    const char line[] = "; comment";

    // Neither, then a processor alone: no record, silent line operations.
    for (int step = 0; step < 2; ++step) {
        if (step == 1) {
            ASSERT_NE(core->CreateProcessor(), nullptr);
        }
        EXPECT_EQ(core->GetConvParam(), nullptr);
        core->ClearRuleLines();
        core->AddRuleLine(line, sizeof line);
        EXPECT_EQ(core->GetRuleLineCount(), 0);
    }

    core->CreateDocument();
    CQVConvPrm* prm = core->GetConvParam();
    ASSERT_NE(prm, nullptr);
    core->AddRuleLine(line, sizeof line);
    core->AddRuleLine(line, sizeof line);
    EXPECT_EQ(core->GetRuleLineCount(), 2);
    core->ClearRuleLines();
    EXPECT_EQ(core->GetRuleLineCount(), 0);
    core->AddRuleLine(line, sizeof line);
    prm->m_ch = 5;

    // A second processor brings a fresh record without lines.
    ASSERT_NE(core->CreateProcessor(), nullptr);
    CQVConvPrm* fresh = core->GetConvParam();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_ch, 0);
    EXPECT_EQ(core->GetRuleLineCount(), 0);

    // Without the document the record is out of reach again.
    core->DeleteDocument();
    EXPECT_EQ(core->GetConvParam(), nullptr);
    EXPECT_EQ(core->GetRuleLineCount(), 0);
    core->DeleteProcessor();
    core->DeleteProcessor();
    core->DeleteDocument();
}

TEST(QuorvelDll, ConversionsThatDoNotReachASongLeaveTheCallersBuffer)
{
    const Bytes song = OneNoteSong();
    const Bytes notASong{'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
    struct Case {
        const char* name;
        bool processor;
        bool document;
        const Bytes* input;
        int result;
    };
    const Case cases[] = {
        {"no processor", false, true, &song, 1},
        {"no processor, no document", false, false, &song, 1},
        {"processor without document", true, false, &song, 0},
        {"bytes that are not a song", true, true, &notASong, 0},
        {"no bytes", true, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core core(CreateQuorvelCore(nullptr));
        ASSERT_NE(core, nullptr);
        if (c.processor) {
            ASSERT_NE(core->CreateProcessor(), nullptr);
        }
        if (c.document) core->CreateDocument();
        Bytes copy = c.input ? *c.input : Bytes{};
        std::uint8_t* data = c.input ? copy.data() : nullptr;
        int length = static_cast<int>(copy.size());
        EXPECT_EQ(core->ConvertSmf(&data, &length), c.result);
        EXPECT_EQ(data, c.input ? copy.data() : nullptr);
        EXPECT_EQ(length, static_cast<int>(copy.size()));
        if (c.input) {
            EXPECT_EQ(copy, *c.input);
        }
        core->DeleteDocument();
    }

    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    std::uint8_t* data = nullptr;
    int length = 0;
    EXPECT_EQ(core->ConvertSmf(nullptr, &length), 0);
    EXPECT_EQ(core->ConvertSmf(&data, nullptr), 0);
}

TEST(QuorvelDll, CheckLibraryFilesNeedsAProcessor)
{
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->CheckLibraryFiles(), 0);
}
