/*
 * Drives the library core through creating its processor and document, converting SMF bytes and
 * deleting the core, and checks what each step leaves behind. Two subclasses replace the core's
 * virtual steps: one makes a chosen step throw or fail, the other counts destroyed documents. The
 * conversion tests create the processor first, then the document, and pass ConvertSmf a pointer
 * and a length, which a successful conversion redirects to the core's own output. The application
 * object and the message sink outlive a single core, so the test that starts them first resets
 * them.
 */
#include "host/CQuorvelCoreImpl.h"

#include "base/CacheAudit.h"
#include "base/MessageSink.h"
#include "engine/CArticCoreMN.h"
#include "host/CBlock.h"
#include "host/CDataManager.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "host/CQuorvelProc.h"
#include "host/CTrack.h"
#include "testing/CacheAuditCatch.h"
#include "testing/SmfBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using qvtest::Bytes;

namespace {

// A core whose parts can be made to fail or to throw.
class TestCore : public CQuorvelCoreImpl {
public:
    enum class Part { None, Processor, Document, Write };

    TestCore() : CQuorvelCoreImpl(false) {}

    Part throwing = Part::None;
    bool writeFails = false;

protected:
    std::unique_ptr<CQuorvelProc> NewProcessor() override
    {
        if (throwing == Part::Processor) throw std::runtime_error("processor");
        return CQuorvelCoreImpl::NewProcessor();
    }
    std::unique_ptr<CQuorvelDoc> NewDocument() override
    {
        if (throwing == Part::Document) throw std::bad_alloc();
        return CQuorvelCoreImpl::NewDocument();
    }
    int WriteSong(CDataManager& writer, std::uint8_t*& buffer, std::size_t& length) override
    {
        // An int is not a std::exception, so this case passes only if the core catches more than
        // the standard exceptions. The other two parts throw a runtime_error and a bad_alloc.
        if (throwing == Part::Write) throw 7;
        // A write that reports failure without throwing: the base write never runs, and the null
        // buffer and zero length set here are what the caller is later expected to see.
        if (writeFails) {
            buffer = nullptr;
            length = 0;
            return 0;
        }
        return CQuorvelCoreImpl::WriteSong(writer, buffer, length);
    }
};

// A format 0 song with one track at 480 ticks per quarter note. Its tempo of 500000 microseconds
// per quarter note is 120 beats a minute.
Bytes OneNoteSong()
{
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

struct Shown {
    std::string text, caption;
    unsigned type;
};
// Global because the box function is a plain function pointer with no place for a context; the
// test using it clears it before each case.
std::vector<Shown> gShown;

int RecordBox(const char* text, const char* caption, unsigned type)
{
    gShown.push_back({text, caption, type});
    // The test expects this 2 back from Show, which proves that the answer came from the module's
    // function and not from the sink's default.
    return 2;
}

} // namespace

// Each case makes a core from a null module, a module with a box function or a module without one,
// then checks the application's maps and where a message goes, both while the core lives and after
// its deletion.
TEST(CQuorvelCoreImpl, AModuleStartsTheApplicationAndItsBoxFunctionUntilTheCoreGoes)
{
    struct Case {
        const char* name;
        bool module;
        QuorvelModule::MessageBoxFn box;
    };
    const Case cases[] = {
        {"null handle", false, nullptr},
        {"module with a box", true, &RecordBox},
        {"module without a box", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuorvelApp& app = GetQuorvelApp();
        // Puts the shared application back to its stopped state, so that the maps found below can
        // only come from the core made in this case.
        app.ExitInstance();
        gShown.clear();
        // Declared before the core is made and still in scope when it is deleted, so the core may
        // keep using the record all its life.
        const QuorvelModule record{kQuorvelModuleVersion, c.box};
        CQuorvelCoreIF* core = CreateQuorvelCore(c.module ? &record : nullptr);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(static_cast<CQuorvelCoreImpl*>(core)->IsAppInitialised(), c.module);
        EXPECT_EQ(app.GetOutPortMap() != nullptr, c.module);
        EXPECT_EQ(app.GetToneMaps() != nullptr, c.module);
        if (c.module) {
            ASSERT_FALSE(app.GetProgramFolder().empty());
            EXPECT_EQ(app.GetProgramFolder().back(), '/');
        }

        // Without a box function the sink writes the text to stderr and answers kIdOk; with one,
        // stderr must stay free of it. Capturing shows which way the message took.
        testing::internal::CaptureStderr();
        const int answer = qv::MessageSink::Show("text", "caption", 0x30);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.box ? 2 : qv::MessageSink::kIdOk);
        EXPECT_EQ(gShown.size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(gShown[0].text, "text");
            EXPECT_EQ(gShown[0].caption, "caption");
            EXPECT_EQ(gShown[0].type, 0x30u);
        }
        EXPECT_EQ(err.find("text") != std::string::npos, !c.box);

        // A core made without the module must not shut the application down.
        DeleteQuorvelCore(CreateQuorvelCore(nullptr));
        EXPECT_EQ(app.GetOutPortMap() != nullptr, c.module);

        DeleteQuorvelCore(core);
        EXPECT_EQ(app.GetOutPortMap(), nullptr);
        // With the core gone, even the case that had a box function must fall back to stderr. The
        // count in gShown staying at 1 shows that the function was not called again.
        testing::internal::CaptureStderr();
        EXPECT_EQ(qv::MessageSink::Show("after", "caption", 0), qv::MessageSink::kIdOk);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("after"), std::string::npos);
        EXPECT_EQ(gShown.size(), c.box ? 1u : 0u);
    }
}

// Makes the processor, the document and the write throw in turn on one core. Each exception has to
// end inside the core and show up as a null part or a 0, and the same core must then convert
// normally.
TEST(CQuorvelCoreImpl, AnOperationWhosePartThrowsAnswersFailure)
{
    const Bytes song = OneNoteSong();
    TestCore core;

    core.throwing = TestCore::Part::Processor;
    EXPECT_EQ(core.CreateProcessor(), nullptr);
    EXPECT_EQ(core.GetProcessor(), nullptr);

    core.throwing = TestCore::Part::None;
    ASSERT_NE(core.CreateProcessor(), nullptr);
    core.throwing = TestCore::Part::Document;
    core.CreateDocument();
    EXPECT_EQ(core.GetDocument(), nullptr);
    // The request record is reachable only while there is a document, so a failed creation leaves
    // this null too.
    EXPECT_EQ(core.GetConvParam(), nullptr);

    core.throwing = TestCore::Part::None;
    core.CreateDocument();
    ASSERT_NE(core.GetDocument(), nullptr);
    core.throwing = TestCore::Part::Write;
    Bytes copy = song;
    std::uint8_t* data = copy.data();
    int length = static_cast<int>(copy.size());
    EXPECT_EQ(core.ConvertSmf(&data, &length), 0);
    // After a throw the caller's pointer and length are as they were passed in. That differs from
    // a write that returns 0, which hands back a null pointer and length 0.
    EXPECT_EQ(data, copy.data());
    EXPECT_EQ(length, static_cast<int>(song.size()));

    // The core still works afterwards.
    core.throwing = TestCore::Part::None;
    EXPECT_EQ(core.ConvertSmf(&data, &length), 1);
    // Success moves the pointer from the caller's bytes to the core's output.
    EXPECT_NE(data, copy.data());
    core.DeleteDocument();
}

TEST(CQuorvelCoreImpl, AFailedWriteGivesFalseWithAnErrorText)
{
    const Bytes song = OneNoteSong();
    TestCore core;
    ASSERT_NE(core.CreateProcessor(), nullptr);
    core.CreateDocument();

    Bytes copy = song;
    std::uint8_t* data = copy.data();
    int length = static_cast<int>(copy.size());
    // A good conversion comes first, so that the error text is known to be empty before the write
    // is made to fail.
    ASSERT_EQ(core.ConvertSmf(&data, &length), 1);
    EXPECT_TRUE(core.GetErrorText().empty());
    ASSERT_NE(data, nullptr);
    EXPECT_GT(length, 0);

    core.writeFails = true;
    copy = song;
    // The first conversion left data pointing at the core's output, so pointer and length have to
    // be set to the caller's bytes again.
    data = copy.data();
    length = static_cast<int>(copy.size());
    EXPECT_EQ(core.ConvertSmf(&data, &length), 0);
    EXPECT_EQ(core.GetErrorText(), CQuorvelCoreImpl::kSaveError);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0);
    core.DeleteDocument();
}

// A song the reader refuses is not converted; the caller's bytes stay as they were.
TEST(CQuorvelCoreImpl, ASongTheReaderRefusesGivesFalseWithTheLoadError)
{
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).NoteOn(480, 0, 60, 100).NoteOff(960, 0, 60).End(960);
    // The SMPTE division 0xE728 splits into 0xE7, which is -25 as a signed byte, and 0x28, which
    // is 40 ticks a frame. The set top bit is what tells it from a count of ticks per quarter
    // note.
    const struct {
        const char* what;
        std::uint16_t division;
        int result;
    } cases[] = {
        {"ticks per quarter note", 480, 1},
        {"division 0", 0, 0},
        {"SMPTE: 25 frames of 40 ticks", 0xE728, 0},
    };
    // One core serves all rows: the good song runs first with an empty error text, and the
    // refusals after it must set the text anew.
    TestCore core;
    ASSERT_NE(core.CreateProcessor(), nullptr);
    core.CreateDocument();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes song = qvtest::SmfBytes().Header(0, 1, c.division).Track(track).Data();
        Bytes copy = song;
        std::uint8_t* data = copy.data();
        int length = static_cast<int>(copy.size());
        EXPECT_EQ(core.ConvertSmf(&data, &length), c.result);
        if (c.result) {
            EXPECT_TRUE(core.GetErrorText().empty());
            continue;
        }
        EXPECT_EQ(core.GetErrorText(), CQuorvelCoreImpl::kLoadError);
        EXPECT_EQ(data, copy.data());
        // Compares the contents as well as the pointer, since a reader could leave the pointer
        // alone and still alter the bytes in place.
        EXPECT_EQ(copy, song);
    }
    core.DeleteDocument();
}

// A core whose documents count their deaths.
class CountingCore : public CQuorvelCoreImpl {
public:
    // The counter is held by reference and is still written while the core is being deleted, so it
    // must outlive the core.
    explicit CountingCore(int& deaths) : CQuorvelCoreImpl(false), m_deaths(deaths) {}

protected:
    // Makes a bare document without the creation step, which is enough here because these tests
    // only count destructions and convert nothing.
    std::unique_ptr<CQuorvelDoc> NewDocument() override { return std::make_unique<Counted>(m_deaths); }

private:
    class Counted : public CQuorvelDoc {
    public:
        explicit Counted(int& deaths) : m_deaths(deaths) {}
        ~Counted() override { ++m_deaths; }

    private:
        int& m_deaths;
    };
    int& m_deaths;
};

// The core deletes the documents it made, also when the program skips DeleteDocument, and
// leaves a document it was given to its giver.
TEST(CQuorvelCoreImpl, DeletingTheCoreDeletesTheDocumentItMadeAndLeavesOneItWasGiven)
{
    // The steps are lambdas without captures, so they fit a plain function pointer; what they work
    // on comes in as arguments.
    struct Row {
        const char* what;
        void (*steps)(CQuorvelCoreImpl& core, CQuorvelDoc& given);
        int deathsBefore;  // the core goes
        int deathsAfter;
    };
    const Row rows[] = {
        {"made", [](CQuorvelCoreImpl& core, CQuorvelDoc&) { core.CreateDocument(); }, 0, 1},
        {"made with a processor",
         [](CQuorvelCoreImpl& core, CQuorvelDoc&) {
             core.CreateProcessor();
             core.CreateDocument();
         },
         0, 1},
        {"made twice",
         [](CQuorvelCoreImpl& core, CQuorvelDoc&) {
             core.CreateDocument();
             // The second creation destroys the first document at once, hence 1 death before the
             // core goes and 2 after.
             core.CreateDocument();
         },
         1, 2},
        {"made, then another given",
         [](CQuorvelCoreImpl& core, CQuorvelDoc& given) {
             core.CreateDocument();
             // Setting a foreign document does not destroy the one the core made: it stays owned,
             // with 0 deaths so far, and dies with the core.
             core.SetDocument(&given);
         },
         0, 1},
        {"made and deleted",
         [](CQuorvelCoreImpl& core, CQuorvelDoc&) {
             core.CreateDocument();
             core.DeleteDocument();
         },
         1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int deaths = 0;
        std::unique_ptr<CQuorvelDoc> given = CQuorvelDoc::Create();
        // Made with a bare new because DeleteQuorvelCore takes the core over and deletes it.
        auto* core = new CountingCore(deaths);
        row.steps(*core, *given);
        EXPECT_EQ(deaths, row.deathsBefore);
        DeleteQuorvelCore(core);
        EXPECT_EQ(deaths, row.deathsAfter);
        int ticks = 0;
        // The time base is read through the document's own facade, so this also shows that its
        // host services are still there.
        EXPECT_TRUE(given->GetTimeBase(ticks));  // the given document is untouched
    }
}

TEST(CQuorvelCoreImpl, ReplacingTheDocumentMovesTheProcessorAndItsStagedFrontToTheNewOne)
{
    const Bytes song = OneNoteSong();
    CQuorvelCoreImpl core(false);
    ASSERT_NE(core.CreateProcessor(), nullptr);
    core.CreateDocument();
    core.CreateDocument();
    ASSERT_NE(core.GetDocument(), nullptr);
    // The processor was made before both documents, so it has to be pointed at the second one's
    // facade; the first facade went with its document.
    CQuorvelProc* proc = core.GetProcessor();
    CKPXManager* facade = core.GetDocument()->GetKPXManager();
    EXPECT_EQ(proc->GetManager(), facade);
    ASSERT_NE(proc->GetCoreMN(), nullptr);
    EXPECT_EQ(proc->GetCoreMN()->GetCEditor(), facade);

    Bytes copy = song;
    std::uint8_t* data = copy.data();
    int length = static_cast<int>(copy.size());
    const char line[] = "; comment";
    // The size includes the terminating zero: 9 characters and the zero make 10.
    core.AddRuleLine(line, sizeof line);
    EXPECT_EQ(core.ConvertSmf(&data, &length), 1);

    // A deleted document leaves nothing behind in the processor, whatever document comes next.
    core.DeleteDocument();
    EXPECT_EQ(proc->GetManager(), nullptr);
    EXPECT_EQ(proc->GetCoreMN(), nullptr);
    // A document built by its default constructor has no facade to give the processor, so the
    // conversion below must fail instead of using anything left from the deleted document.
    CQuorvelDoc bare;
    core.SetDocument(&bare);
    copy = song;
    data = copy.data();
    length = static_cast<int>(copy.size());
    EXPECT_EQ(core.ConvertSmf(&data, &length), 0);
    // The bare document is declared after the core and so is destroyed before it; it is taken out
    // here so that the core does not end up holding a dead pointer.
    core.SetDocument(nullptr);
}

// A conversion of the bytes the core wrote last, of a document unchanged since, takes the
// document as it stands (its blocks stay); anything else reads the bytes (new blocks).
TEST(CQuorvelCoreImpl, OnlyTheBytesWrittenLastOfAnUnchangedDocumentSkipTheRead)
{
    using Change = void (*)(TestCore&, Bytes&);
    struct Case {
        const char* name;
        Change change;  // between the conversion that wrote bytes and the next one (none: the
                        // next one converts the core's output buffer itself)
        bool reads;
    };
    const Case cases[] = {
        {"the output buffer handed back", nullptr, false},
        {"the bytes written, copied", [](TestCore&, Bytes&) {}, false},
        {"one byte edited",
         [](TestCore&, Bytes& bytes) {
             const std::uint8_t on[] = {0x90, 60};
             auto at = std::search(bytes.begin(), bytes.end(), std::begin(on), std::end(on));
             ASSERT_NE(at, bytes.end());
             // 99 becomes 98 and any other value becomes 99, so the byte after the key changes
             // whatever the conversion wrote there and stays a legal data byte.
             at[2] = static_cast<std::uint8_t>(at[2] == 99 ? 98 : 99);
         },
         true},
        {"one byte more", [](TestCore&, Bytes& bytes) { bytes.push_back(0); }, true},
        {"a new document", [](TestCore& core, Bytes&) { core.CreateDocument(); }, true},
        {"the document set again", [](TestCore& core, Bytes&) { core.SetDocument(core.GetDocument()); }, true},
        {"an edit of the document",
         [](TestCore& core, Bytes&) {
             CQuorvelDoc& doc = *core.GetDocument();
             const qv::Position track = doc.GetTrackList().GetHeadPosition();
             SongEventRecord rec;
             InitEventRecord(rec);
             rec.kind = kSongControl;
             rec.data1 = 7;
             rec.data2 = 90;
             // The insertion needs an open undo group. Going through the document's own operations
             // moves its edit generation, unlike the changes the audit test makes.
             ASSERT_TRUE(doc.BeginUndoGroup("edit"));
             doc.InsertEvent(track, doc.GetFirstBlockPosition(track), rec, 0, 0);
             doc.EndUndoGroup();
         },
         true},
        {"the conversion undone", [](TestCore& core, Bytes&) { core.GetDocument()->Undo(); }, true},
        {"a failed write of the same bytes",
         [](TestCore& core, Bytes& bytes) {
             // The failed write must cancel what the core remembers of its last output, though
             // bytes and document look the same. The flag is cleared again so that the next
             // conversion can succeed.
             core.writeFails = true;
             Bytes copy = bytes;
             std::uint8_t* data = copy.data();
             int length = static_cast<int>(copy.size());
             EXPECT_EQ(core.ConvertSmf(&data, &length), 0);
             core.writeFails = false;
         },
         true},
    };
    // A copy of bytes converted; the core's output, empty when the conversion failed.
    const auto convert = [](TestCore& core, Bytes bytes, std::uint8_t*& data, int& length) {
        // The parameter is a copy that dies on return. After a success data points at the core's
        // output instead, so the caller can go on using it.
        data = bytes.data();
        length = static_cast<int>(bytes.size());
        return core.ConvertSmf(&data, &length) ? Bytes(data, data + length) : Bytes();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second core has written nothing in this case, so it has to read the bytes; its
        // result is the reference for the core that may skip the read.
        TestCore core, reader;
        for (TestCore* made : {&core, &reader}) {
            ASSERT_NE(made->CreateProcessor(), nullptr);
            made->CreateDocument();
        }
        std::uint8_t* data = nullptr;
        int length = 0;
        Bytes written = convert(core, OneNoteSong(), data, length);
        ASSERT_FALSE(written.empty());
        // A read builds new blocks with new serials, so comparing the conductor block's serial
        // tells whether the bytes were read or the document was reused.
        const std::uint64_t before = core.GetDocument()->GetConductorBlock()->GetSerial();
        Bytes converted;
        if (c.change) {
            c.change(core, written);
            converted = convert(core, written, data, length);
        } else if (core.ConvertSmf(&data, &length)) {
            converted.assign(data, data + length);
        }
        ASSERT_FALSE(converted.empty());
        EXPECT_EQ(core.GetDocument()->GetConductorBlock()->GetSerial() != before, c.reads);
        // The same bytes read by a core of their own convert alike.
        EXPECT_EQ(convert(reader, written, data, length), converted);
    }
}


// The last event of every track that has one moved later in place, behind its block's event stamp and the
// document's edit generation: the conversion's caches answer for the song as it was, and the
// audit reports each of them; a song left alone is reported by none.
TEST(CQuorvelCoreImpl, AuditReportsASongChangedBehindTheConversionCaches)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    // The unchanged pass is the control: without it, an audit that reported every song would pass
    // too.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "left alone");
        TestCore core;
        ASSERT_NE(core.CreateProcessor(), nullptr);
        core.CreateDocument();
        Bytes song = qvtest::ConductorAndNotesSong();
        std::uint8_t* data = song.data();
        int length = static_cast<int>(song.size());
        ASSERT_EQ(core.ConvertSmf(&data, &length), 1);
        if (changed) {
            for (const CTrack* track : core.GetDocument()->GetTrackList()) {
                const auto& events = track->GetBlockList().GetHead()->GetEventList();
                if (events.IsEmpty()) continue;
                CSongEvent* last = events.GetTail();
                SongEventRecord rec = last->GetRecord();
                // Moving only the last event later keeps the list in time order, so the song stays
                // well formed and differs from the caches in its times alone.
                rec.time += 100;
                // Writes to the event directly and not through the document, so the edit
                // generation does not count the change.
                ASSERT_EQ(last->SetRecord(rec, 1), 1);
            }
        }
        // The catch is set up after the first conversion, so it sees only the repeated ones. They
        // run for twice kEvery rounds, so a check made once in kEvery uses comes up wherever its
        // count stood.
        qvtest::AuditCatch caught;
        // Each conversion takes the output of the one before.
        for (std::uint32_t i = 0; i < 2 * qv::audit::kEvery; ++i) ASSERT_EQ(core.ConvertSmf(&data, &length), 1);
        for (const char* cache : {"ReadFormCache", "SongReadCache", "TrackChunkCache"})
            EXPECT_EQ(caught.Caught(cache), changed) << cache << ": " << caught.Caches();
    }
}
