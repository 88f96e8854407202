// The library as the program meets it: only the two exported functions and the interface.
#include "host/CQuorvelCoreIF.h"

#include "ClientConversion.h"
#include "MelodySong.h"
#include "SmfBytes.h"
#include "SmfEvents.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <spawn.h>
#include <unistd.h>
#include <sys/wait.h>

#include <filesystem>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using qvtest::Bytes;

// The library allocates the core, so a test gives it back through the exported function and not
// with a plain delete. unique_ptr skips the deleter for null, so a refused creation can be held in
// a Core too.
struct CoreDeleter {
    void operator()(CQuorvelCoreIF* core) const { DeleteQuorvelCore(core); }
};
using Core = std::unique_ptr<CQuorvelCoreIF, CoreDeleter>;

// The names that the shared object holding `symbol` defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const void* symbol)
{
    // A failure on the way yields an empty set, which cannot equal the expected pair of names, so
    // the test fails instead of passing unread.
    Dl_info info{};
    if (!dladdr(symbol, &info) || !info.dli_fname) return {};
    // Opened at its end, the stream's position is the file size. A failed open gives -1, which max
    // turns into 0, and the read below then fails.
    std::ifstream in(info.dli_fname, std::ios::binary | std::ios::ate);
    std::vector<char> file(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(file.data(), static_cast<std::streamsize>(file.size()))) return {};
    // The size is compared with what remains after offset, so a huge value in a header cannot
    // overflow a sum. With 100 bytes, offset 90 and size 20, 20 <= 10 is false and the answer is
    // null.
    auto at = [&](std::size_t offset, std::size_t size) -> const char* {
        return offset <= file.size() && size <= file.size() - offset ? file.data() + offset : nullptr;
    };
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(at(0, sizeof(Elf64_Ehdr)));
    // The structures used from here on are the 64-bit ones, so a file of the other class is turned
    // away before its fields are read.
    if (!eh || std::memcmp(eh->e_ident, ELFMAG, SELFMAG) != 0 || eh->e_ident[EI_CLASS] != ELFCLASS64) return {};
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(at(eh->e_shoff, eh->e_shnum * sizeof(Elf64_Shdr)));
    if (!sections) return {};
    std::set<std::string> names;
    for (int i = 0; i < eh->e_shnum; ++i) {
        const Elf64_Shdr& sh = sections[i];
        // For a dynamic symbol section sh_link is the index of its string table, which must lie
        // within the section count before it is used as an index.
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= eh->e_shnum) continue;
        const Elf64_Shdr& strings = sections[sh.sh_link];
        const auto* syms = reinterpret_cast<const Elf64_Sym*>(at(sh.sh_offset, sh.sh_size));
        const char* text = at(strings.sh_offset, strings.sh_size);
        if (!syms || !text) return {};
        for (std::size_t k = 0; k < sh.sh_size / sizeof(Elf64_Sym); ++k) {
            const Elf64_Sym& s = syms[k];
            const int bind = ELF64_ST_BIND(s.st_info);
            // Undefined entries are imports, and local ones are not offered to other objects. Weak
            // definitions count as exports, because inline functions and template instances that
            // leak out of a C++ library usually appear as weak symbols.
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
    // Ticks are absolute. At 480 per quarter the note spans 480 to 960; the library writes 960 per
    // quarter, so the tests expect 960 to 1920.
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

struct Shown {
    std::string text, caption;
};
// Global because the message box is a plain function pointer, which cannot carry state of its own.
// It keeps growing until a test clears it.
std::vector<Shown> gShown;

int RecordBox(const char* text, const char* caption, unsigned)
{
    // The strings are copied, so the record does not depend on the library's text buffers after
    // the call. The answer 1 stands for OK.
    gShown.push_back({text, caption});
    return 1;
}

// What the program asks of one channel's conversion.
struct Request {
    std::uint8_t ch = 0;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    // One comment line keeps the script from being empty, which would bring up the "algorithm
    // error!" box and leave the song as parsed.
    std::vector<std::string> lines{"; one comment line"};
};

struct Outcome {
    // ConvertSmf answers 0 or 1, so -1 shows that the run ended before the conversion, for want of
    // a request record.
    int result = -1;
    bool pointerKept = false;  // the caller's pointer came back unchanged
    Bytes song;                // the bytes behind the pointer afterwards
};

// One run in the program's calling order, converting only the request's channel.
Outcome ConvertChannel(CQuorvelCoreIF& core, const Bytes& input, const Request& request)
{
    Outcome out;
    // The processor comes first because CreateDocument attaches the document's host services to
    // the processor that exists at that moment. The request record then needs both.
    core.CreateProcessor();
    core.CreateDocument();
    core.SetResolution(480);
    for (int ch = 0; ch < 16; ++ch) {
        CQVConvPrm* prm = core.GetConvParam();
        if (!prm) return out;
        prm->m_resolution = 480;
        // The other fifteen passes set just the resolution, in the same record, and go on without
        // converting.
        if (ch != request.ch) continue;
        prm->m_active = 1;
        prm->m_procKind = 0;
        prm->m_procFlag = 1;
        prm->m_ch = request.ch;
        prm->m_bankMsb = request.bankMsb;
        prm->m_bankLsb = request.bankLsb;
        prm->m_program = request.program;
        prm->m_pbCtrl = 0;
        // Lines pile up in the record until cleared, so a script from an earlier run on the same
        // processor would otherwise stay in front of this one.
        core.ClearRuleLines();
        // size() + 1 includes the terminating zero that c_str() guarantees.
        for (const std::string& line : request.lines)
            core.AddRuleLine(line.c_str(), static_cast<int>(line.size() + 1));
        EXPECT_EQ(core.GetRuleLineCount(), static_cast<int>(request.lines.size()));
        // ConvertSmf takes a writable pointer and may redirect it. The private copy keeps the
        // input intact for the caller and supplies the address that pointerKept is compared with.
        Bytes copy = input;
        std::uint8_t* data = copy.data();
        int length = static_cast<int>(copy.size());
        out.result = core.ConvertSmf(&data, &length);
        out.pointerKept = data == copy.data();
        // These bytes may lie in the core's output buffer, which the next conversion or the core's
        // deletion frees, so they are copied out now.
        if (data) out.song.assign(data, data + length);
    }
    // With the processor gone first, DeleteDocument finds nothing to detach from the document's
    // host services.
    core.DeleteProcessor();
    core.DeleteDocument();
    return out;
}

// The file of the shared object that holds `symbol`.
std::string SharedObjectOf(const void* symbol)
{
    Dl_info info{};
    return dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
}

// Runs `args` in a new process with this one's environment less GLIBC_TUNABLES; its exit
// status, or -1 when it did not start or end normally.
int RunWithoutTunables(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // The array borrows the strings of args, which outlive the child's start. posix_spawn expects
    // non-const pointers and a null at the end.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The 15 characters compared include the equals sign, so a variable whose name merely starts
    // the same way is passed on. Inherited tunables could change the room the loader reserves for
    // thread-local storage.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    // argv[0] is taken as a path, without a search through PATH. Failure is reported as a non-zero
    // error number, not as -1.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    // A child killed by a signal has no exit status, so a crash also ends in -1 and cannot be
    // mistaken for success.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(QuorvelDll, DefinesExactlyTheTwoFunctionsInItsDynamicSymbolTable)
{
    // Whole sets are compared, so one symbol too many fails the test just as a missing one does.
    EXPECT_EQ(DefinedDynamicSymbols(reinterpret_cast<const void*>(&CreateQuorvelCore)),
              (std::set<std::string>{"CreateQuorvelCore", "DeleteQuorvelCore"}));
}

TEST(QuorvelDll, TakesOnlyTheModuleRecordOfItsOwnVersion)
{
    DeleteQuorvelCore(nullptr);

    // Versions 0 and 2 around the library's 1 show that the check is for equality, not for a
    // minimum.
    const QuorvelModule older{kQuorvelModuleVersion - 1, nullptr};
    const QuorvelModule newer{kQuorvelModuleVersion + 1, nullptr};
    EXPECT_EQ(CreateQuorvelCore(&older), nullptr);
    EXPECT_EQ(CreateQuorvelCore(&newer), nullptr);

    const QuorvelModule own{kQuorvelModuleVersion, nullptr};
    Core withModule(CreateQuorvelCore(&own));
    EXPECT_NE(withModule, nullptr);
    // Destroying the first core shuts the application object down before the second is made. The
    // second, made without a module, neither starts it nor stops it.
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
    // A value other than the default marks this record, so that the one of the next processor can
    // be told from it.
    prm->m_ch = 5;

    // A second processor brings a fresh record without lines.
    ASSERT_NE(core->CreateProcessor(), nullptr);
    // The pointer is fetched again because the record is reached through the processor, and the
    // former processor was destroyed by the call above. prm must not be used from here on.
    CQVConvPrm* fresh = core->GetConvParam();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->m_ch, 0);
    EXPECT_EQ(core->GetRuleLineCount(), 0);

    // Without the document the record is out of reach again.
    core->DeleteDocument();
    EXPECT_EQ(core->GetConvParam(), nullptr);
    EXPECT_EQ(core->GetRuleLineCount(), 0);
    // Deleting what is already gone has to be harmless, so the processor is deleted twice, and the
    // document once more after its deletion above.
    core->DeleteProcessor();
    core->DeleteProcessor();
    core->DeleteDocument();
}

TEST(QuorvelDll, ConversionsThatDoNotReachASongLeaveTheCallersBuffer)
{
    const Bytes song = OneNoteSong();
    // Everything but the tag reads as a sound header: length 6, format 0, one track, and 0x01E0 =
    // 480 ticks per quarter. Just the x in place of d makes it unreadable.
    const Bytes notASong{'M', 'T', 'h', 'x', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0};
    struct Case {
        const char* name;
        bool processor;
        bool document;
        const Bytes* input;
        int result;
    };
    // Without a processor the answer is 1 whether or not there is a document, because Convert
    // returns before it looks at either the document or the bytes. A true result therefore does
    // not prove that a song was converted.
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
        // Pointer, length and bytes are checked separately: these early returns come before the
        // core stores anything through the two out parameters.
        EXPECT_EQ(data, c.input ? copy.data() : nullptr);
        EXPECT_EQ(length, static_cast<int>(copy.size()));
        if (c.input) {
            EXPECT_EQ(copy, *c.input);
        }
        // The processor is left to the core's destructor, which runs at the end of each pass.
        core->DeleteDocument();
    }

    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    std::uint8_t* data = nullptr;
    int length = 0;
    // This core has no processor, which alone would give 1. The 0 shows that the null arguments
    // are tested first.
    EXPECT_EQ(core->ConvertSmf(nullptr, &length), 0);
    EXPECT_EQ(core->ConvertSmf(&data, nullptr), 0);
}

TEST(QuorvelDll, CheckLibraryFilesFindsTheFiveTemplatesByTheirExactNames)
{
    namespace fs = std::filesystem;
    // The test relies on being started in the folder that holds Lib; the assertion below stops it
    // before anything is copied from elsewhere.
    const fs::path home = fs::current_path();
    ASSERT_TRUE(fs::exists(home / "Lib" / "vib3-g02.mid"));
    const fs::path other = fs::path(testing::TempDir()) / "qv_lib_check";
    fs::remove_all(other);
    fs::create_directories(other);
    // Without the recursive option, copy takes the files directly inside Lib and no subfolders.
    fs::copy(home / "Lib", other / "Lib");
    // Only the case of the first letter changes, so the lookup must fail on a file system that
    // tells cases apart.
    fs::rename(other / "Lib" / "vib3-g02.mid", other / "Lib" / "Vib3-g02.mid");

    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->CheckLibraryFiles(), 0);  // no processor
    // The program's start-up probe.
    ASSERT_NE(core->CreateProcessor(), nullptr);
    core->CreateDocument();
    EXPECT_EQ(core->CheckLibraryFiles(), 1);
    // The folder is looked up from the working directory: changing that alone turns the answer
    // from 1 to 0. The directory is process-wide, so it is put back at once, before the copy is
    // removed.
    fs::current_path(other);
    const int renamed = core->CheckLibraryFiles();
    fs::current_path(home);
    EXPECT_EQ(renamed, 0);
    core->DeleteProcessor();
    core->DeleteDocument();
    fs::remove_all(other);
}

TEST(QuorvelDll, ConvertsAFormat0SongForTheTargetVoiceOfItsChannel)
{
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    Request request;
    // Bank bytes 64 and 3 and program 25 all differ, so values written to the wrong event would
    // show.
    request.bankMsb = 0x40;
    request.bankLsb = 3;
    request.program = 25;
    const Outcome out = ConvertChannel(*core, OneNoteSong(), request);
    ASSERT_EQ(out.result, 1);

    const qvtest::SmfFile file = qvtest::ReadSmf(out.song);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.trackCount, 1);
    EXPECT_EQ(file.division, 960);
    const qvtest::SmfEvent* msb = nullptr;
    const qvtest::SmfEvent* lsb = nullptr;
    const qvtest::SmfEvent* program = nullptr;
    std::vector<const qvtest::SmfEvent*> notes;
    for (const qvtest::SmfEvent& ev : file.events) {
        if (ev.Channel() != 0) continue;
        if (ev.IsControl(0)) msb = &ev;
        if (ev.IsControl(32)) lsb = &ev;
        if (ev.IsProgram()) program = &ev;
        // Both statuses are collected because MIDI lets a note end with a note-off or with a
        // note-on of velocity 0.
        if (ev.Kind() == 0x80 || ev.Kind() == 0x90) notes.push_back(&ev);
    }
    // The note, unchanged at the new division, and its end.
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_TRUE(notes[0]->IsNoteOn());
    EXPECT_EQ(notes[0]->tick, 960u);
    EXPECT_EQ(notes[0]->data, (Bytes{60, 100}));
    EXPECT_FALSE(notes[1]->IsNoteOn());
    EXPECT_EQ(notes[1]->data[0], 60);
    EXPECT_EQ(notes[1]->tick, 1920u);
    // The target voice 60, 40 and 20 ticks (at 960) before it.
    ASSERT_NE(msb, nullptr);
    ASSERT_NE(lsb, nullptr);
    ASSERT_NE(program, nullptr);
    // The note starts at 960, which gives 960 - 60 = 900, then 920 and 940. Both bank bytes must
    // precede the program change, since a MIDI receiver applies a bank select at the next program
    // change.
    EXPECT_EQ(msb->tick, 900u);
    EXPECT_EQ(msb->data[1], 0x40);
    EXPECT_EQ(lsb->tick, 920u);
    EXPECT_EQ(lsb->data[1], 3);
    EXPECT_EQ(program->tick, 940u);
    EXPECT_EQ(program->data[0], 25);
}

TEST(QuorvelDll, FailedRunsGiveFalseAndAnEmptyScriptLeavesTheSong)
{
    // A channel without notes: the song as parsed comes back, with FALSE.
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    Request other;
    other.ch = 3;
    const Bytes song = OneNoteSong();
    Outcome out = ConvertChannel(*core, song, other);
    EXPECT_EQ(out.result, 0);
    // Unlike the cases that stop before parsing, a run that fails afterwards still hands over a
    // written song. FALSE alone does not tell the caller that the buffer is its own.
    EXPECT_FALSE(out.pointerKept);
    qvtest::SmfFile file = qvtest::ReadSmf(out.song);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.division, 960);
    // Kept as the yardstick for the second half, because file is assigned again there.
    const qvtest::SmfFile parsed = file;

    // No rule lines: the program's box says so, and the song comes back as parsed, with TRUE.
    gShown.clear();
    const QuorvelModule module{kQuorvelModuleVersion, &RecordBox};
    Core withBox(CreateQuorvelCore(&module));
    ASSERT_NE(withBox, nullptr);
    Request empty;
    empty.bankMsb = 0x40;
    empty.program = 25;
    empty.lines.clear();
    out = ConvertChannel(*withBox, song, empty);
    // The box does not make the run a failure: the result is 1 because the core's error text
    // stayed empty.
    EXPECT_EQ(out.result, 1);
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].text, "algorithm error!");
    file = qvtest::ReadSmf(out.song);
    ASSERT_TRUE(file.ok);
    // An equal event count without a bank select or program change shows that the requested voice
    // was not inserted, although the request names one.
    EXPECT_EQ(file.events.size(), parsed.events.size());
    for (const qvtest::SmfEvent& ev : file.events) {
        EXPECT_FALSE(ev.IsProgram());
        EXPECT_FALSE(ev.IsControl(0));
    }
}

TEST(QuorvelDll, SuccessiveConversionsAndDocumentsKeepNoStaleMemory)
{
    // Run under the sanitizers: each conversion takes the previous output buffer as its input,
    // which the core frees only after parsing it; a replaced document leaves nothing behind.
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    ASSERT_NE(core->CreateProcessor(), nullptr);
    core->CreateDocument();
    // The second call deletes the first document and attaches the same processor to the new one's
    // host services.
    core->CreateDocument();
    CQVConvPrm* prm = core->GetConvParam();
    ASSERT_NE(prm, nullptr);
    prm->m_resolution = 480;
    prm->m_bankMsb = 0x40;
    prm->m_program = 25;
    const char line[] = "; one comment line";
    core->AddRuleLine(line, sizeof line);

    Bytes song = OneNoteSong();
    std::uint8_t* data = song.data();
    int length = static_cast<int>(song.size());
    ASSERT_EQ(core->ConvertSmf(&data, &length), 1);
    // data now points into the core's buffer, which the next call replaces and frees, so the first
    // result must be copied before it.
    const Bytes first(data, data + length);
    // Handing back the core's own bytes is also the case in which the core may reuse its document
    // instead of reading the song again.
    ASSERT_EQ(core->ConvertSmf(&data, &length), 1);
    const Bytes second(data, data + length);
    EXPECT_EQ(second, first);  // the target voice is already there
    core->DeleteProcessor();
    core->DeleteDocument();
}

TEST(QuorvelDll, SetUpAtTheSongsStartIsWrittenInOrderAtTimeZero)
{
    // The program change at tick 0 is the block's first event: the bank select goes in ahead
    // of it, before the song's start, and is written at time 0.
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).Program(0, 0, 33).NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    const Bytes song = qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    Request request;
    request.bankMsb = 0x40;
    request.bankLsb = 3;
    request.program = 25;
    const Outcome out = ConvertChannel(*core, song, request);
    ASSERT_EQ(out.result, 1);

    const qvtest::SmfFile file = qvtest::ReadSmf(out.song);
    ASSERT_TRUE(file.ok);
    std::vector<const qvtest::SmfEvent*> setUp;
    const qvtest::SmfEvent* note = nullptr;
    for (const qvtest::SmfEvent& ev : file.events) {
        if (ev.Channel() != 0) continue;
        // Events are gathered in file order, so the index tells which was written first even when
        // the ticks are equal.
        if (ev.IsControl(0) || ev.IsControl(32) || ev.IsProgram()) setUp.push_back(&ev);
        if (ev.IsNoteOn()) note = &ev;
    }
    // Three and not four: program 33 of the song has given way to 25 instead of staying beside it.
    ASSERT_EQ(setUp.size(), 3u);
    EXPECT_TRUE(setUp[0]->IsControl(0));
    EXPECT_EQ(setUp[0]->data[1], 0x40);
    EXPECT_TRUE(setUp[1]->IsControl(32));
    EXPECT_EQ(setUp[1]->data[1], 3);
    EXPECT_TRUE(setUp[2]->IsProgram());
    EXPECT_EQ(setUp[2]->data[0], 25);
    for (const qvtest::SmfEvent* ev : setUp)
        EXPECT_EQ(ev->tick, 0u);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->tick, 960u);
    EXPECT_EQ(note->data, (Bytes{60, 100}));
}

TEST(QuorvelDll, LoadedAtRunTimeByAClientItConvertsAsWhenLinked)
{
    // A client not linked with the library loads it with dlopen in a process of its own, with
    // the default room for the thread-local storage of late-loaded libraries.
    const std::string library = SharedObjectOf(reinterpret_cast<const void*>(&CreateQuorvelCore));
    ASSERT_NE(library, "");
    const Bytes song = qvtest::MelodySong(2000, 0, 7);
    const std::string dir = testing::TempDir();
    const std::string songPath = dir + "qv_dll_client_song.mid";
    const std::string outPath = dir + "qv_dll_client_out.mid";
    // An output left by an earlier run must not pass for the client's result.
    std::filesystem::remove(outPath);
    {
        // The inner scope closes the stream, so the bytes are on file before the client opens it.
        std::ofstream out(songPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(song.data()), static_cast<std::streamsize>(song.size()));
    }
    ASSERT_EQ(RunWithoutTunables({QV_DLL_CLIENT, library, songPath, QV_RULE_SCRIPT, outPath}), 0);
    const Bytes loaded = qvtest::ReadFileBytes(outPath);

    qvtest::ClientRequest request;
    request.lines = qvtest::ReadScriptLines(QV_RULE_SCRIPT);
    // Guards against a script that was not read: both sides could then agree without having
    // applied a rule.
    ASSERT_GT(request.lines.size(), 100u);
    Core core(CreateQuorvelCore(nullptr));
    ASSERT_NE(core, nullptr);
    const Bytes linked = qvtest::ConvertAsClient(*core, song, request);
    ASSERT_FALSE(linked.empty());
    // Shows that the conversion changed something, so the comparison below is not between two
    // untouched songs.
    EXPECT_NE(linked, song);
    EXPECT_EQ(loaded.size(), linked.size());
    // Compared as a boolean so that a mismatch does not print both byte arrays; the sizes are
    // reported by the check before it.
    EXPECT_TRUE(loaded == linked) << "the client's conversion differs from the linked one";
    std::filesystem::remove(songPath);
    std::filesystem::remove(outPath);
}

TEST(QuorvelDll, ACoreGivenANewDocumentAfterAnotherCoreWasMadeConvertsWithItsOwnParts)
{
    // Core a's staged front is made again (its second document) after core b made its
    // processor; b's processor is gone before a converts. Run under the sanitizers.
    Request request;
    request.bankMsb = 0x40;
    request.bankLsb = 3;
    request.program = 25;
    Core alone(CreateQuorvelCore(nullptr));
    ASSERT_NE(alone, nullptr);
    // A core that ran with no other beside it supplies the reference bytes.
    const Outcome expected = ConvertChannel(*alone, OneNoteSong(), request);
    ASSERT_EQ(expected.result, 1);

    Core a(CreateQuorvelCore(nullptr));
    Core b(CreateQuorvelCore(nullptr));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->CreateProcessor(), nullptr);
    a->CreateDocument();
    ASSERT_NE(b->CreateProcessor(), nullptr);
    b->CreateDocument();
    // Replacing the document detaches a's processor and attaches it again, this time after b's
    // parts were made. That order is what the test is about.
    a->CreateDocument();
    b->DeleteProcessor();
    b->DeleteDocument();

    CQVConvPrm* prm = a->GetConvParam();
    ASSERT_NE(prm, nullptr);
    prm->m_resolution = 480;
    prm->m_active = 1;
    prm->m_procFlag = 1;
    prm->m_bankMsb = request.bankMsb;
    prm->m_bankLsb = request.bankLsb;
    prm->m_program = request.program;
    for (const std::string& line : request.lines)
        a->AddRuleLine(line.c_str(), static_cast<int>(line.size() + 1));
    Bytes song = OneNoteSong();
    std::uint8_t* data = song.data();
    int length = static_cast<int>(song.size());
    ASSERT_EQ(a->ConvertSmf(&data, &length), 1);
    // The whole song is compared, so an influence from b would show in whichever event it touched.
    EXPECT_EQ(Bytes(data, data + length), expected.song);
    a->DeleteProcessor();
    a->DeleteDocument();
}
