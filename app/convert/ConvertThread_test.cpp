/*
 * Tests the conversion thread against a fake engine core that plays back scripted results and
 * records its calls. One fixture fills the voice tables and checks the static lookups of
 * processing kind and script name. A second one builds on it with a context on a real model,
 * switches channels on, runs the thread and compares the recorded calls, the messages and the
 * resulting song. The fake core keeps its state outside the test objects, so each test resets it
 * with a script before starting a thread. The last tests cover a message box raised in mid-run and
 * the diagnostic traces.
 */
#include "convert/ConvertThread.h"

#include "host/CQuorvelCoreIF.h"
#include "rules/RuleFileList.h"
#include "song/CVexaChInfo.h"
#include "song/ConvertContext.h"
#include "song/ModelDatabase.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "testing/FakeCore.h"
#include "testing/ModalAnswer.h"
#include "convert/CoreClient.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

class ConvertThreadVoiceTest : public testing::Test {
protected:
    // Static and inherited, so it runs once for this suite and once more for the suite of the
    // derived fixture, before any voiceTableEntry() lookup in either.
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }

    // Processing kind and flag written into a record whose fields start elsewhere.
    static std::pair<int, int> processing(int voiceIndex)
    {
        CQVConvPrm record;
        // No expected row holds 99, so a field that setProcessingKind() failed to write shows up
        // in the returned pair.
        record.m_procKind = 99;
        record.m_procFlag = 99;
        ConvertThread::setProcessingKind(voiceIndex, &record);
        return {record.m_procKind, record.m_procFlag};
    }

    // The lowest voice row of that voice kind.
    static int firstVoiceOfKind(const char* kind)
    {
        for (int v = 0; v < VoiceRowCount; ++v) {
            const int k = voiceTableEntry(v)->voiceKind;
            // The special voices have a negative kind, which must not be used as an index into the
            // names.
            if (k >= 0 && std::string(VoiceKindNames[std::size_t(k)]) == kind)
                return v;
        }
        // A non-fatal failure, since a function that returns a value can't use ASSERT; the test
        // goes on with voice 0 but is marked as failed.
        ADD_FAILURE() << "no voice of kind " << kind;
        return 0;
    }
};

TEST_F(ConvertThreadVoiceTest, ProcessingKindFollowsTheVoiceKind)
{
    struct Row {
        const char* voiceKind;
        int kind;
        int flag;
    };
    // One row for each voice kind, written out independently of the table under test. Trumpet is
    // the odd one: it shares kind 3 with Brass but has flag 0.
    const Row rows[] = {
        {"NylonGuitar", 0, 1}, {"SteelGuitar", 0, 1}, {"12StringGtr", 0, 1},
        {"CleanGuitar", 0, 1}, {"AmpGuitar", 0, 1}, {"OtherGuitar", 0, 1},
        {"AcousticBass", 0, 1}, {"ElectricBass", 0, 1}, {"PickBass", 0, 1},
        {"FretlessBass", 0, 1}, {"Strings", 2, 1}, {"GospelChoir", 5, 1}, {"Brass", 3, 1},
        {"Trumpet", 3, 0}, {"TenorSax", 4, 1}, {"PopVocal", 5, 1}, {"StdDrum", 6, 1},
        {"JazzBrushComp", 6, 1}, {"JazzBrushExp", 6, 1}, {"JazzStickKit", 6, 1},
    };
    for (const Row& row : rows) {
        int voices = 0;
        // Goes through the whole voice table, so each voice of the kind is checked and not just
        // the first.
        for (int v = 0; v < VoiceRowCount; ++v) {
            const VoiceTableEntry* e = voiceTableEntry(v);
            if (e->voiceKind < 0 || std::string(VoiceKindNames[e->voiceKind]) != row.voiceKind)
                continue;
            ++voices;
            EXPECT_EQ(processing(v), std::make_pair(row.kind, row.flag)) << row.voiceKind << " voice " << v;
        }
        // Without this a misspelt kind name would match no voice and the row would pass unchecked.
        EXPECT_GT(voices, 0) << row.voiceKind;
    }
    // The two special voices have no kind; an index outside the table counts as a guitar.
    for (int v : {OtherNormalVoicesRow, OtherDrumKitsRow, -1, 156, 1000})
        EXPECT_EQ(processing(v), std::make_pair(0, 1)) << v;
    ConvertThread::setProcessingKind(0, nullptr);  // no record: nothing to write
}

TEST_F(ConvertThreadVoiceTest, RuleFileNameIsTheVoicesScript)
{
    // Takes in ordinary rows, the fallback row itself, both special voices and indexes on either
    // side of the table. -1, 156 and -1000 must all give "02", the same script as voice 5.
    const struct {
        int voice;
        const char* script;
    } rows[] = {
        {0, "01"}, {1, "01_1"}, {5, "02"}, {10, "02_3"}, {153, "Empty"},
        {OtherNormalVoicesRow, "OtherNormal"}, {OtherDrumKitsRow, "OtherDrum"},
        {-1, "02"}, {156, "02"}, {-1000, "02"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ConvertThread::getRuleFileName(row.voice), QByteArray(row.script)) << row.voice;
}

// A switched-on channel: its target voice and the bank and program the context reports for it.
struct Target {
    int channel = 0;
    int voice = 0;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 0;
    bool pitchBend = false;
};

using Names = std::vector<std::string>;

std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The record's fields in a comparable form: active, kind, flag, channel, resolution, bank MSB,
// bank LSB, program, pitch-bend control.
using Fields = std::tuple<int, int, int, int, int, int, int, int, int>;
// All nine members are ints, so the compiler wouldn't notice two of them swapped; the order here
// must match the one described for Fields.
Fields fields(const fake_core::RecordFields& f)
{
    return {f.active, f.procKind, f.procFlag, f.ch, f.resolution, f.bankMsb, f.bankLsb, f.program, f.pbCtrl};
}

// The lines of a voice's built-in script as the engine receives them, terminating zero included.
std::vector<std::string> scriptLines(int voice)
{
    std::vector<std::string> lines;
    const RuleFileList files;
    // A voice without a built-in script gives an empty list. The appended zero counts as an
    // ordinary character of the std::string, so a line of 5 bytes has size 6 here, the length the
    // engine call should report.
    if (const RuleFile* file = files.Find(ConvertThread::getRuleFileName(voice)))
        for (const QByteArray& line : file->GetLines())
            lines.push_back(text(line) + '\0');
    return lines;
}

// A context on a shipped model whose channels the tests switch on one by one; the runs go to
// the fake core.
class ConvertThreadRunTest : public ConvertThreadVoiceTest {
protected:
    // Each test gets a fresh context, so channels switched on in one test don't reach the next. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        context = std::make_shared<ConvertContext>();
        ASSERT_EQ(context->loadModels(), 0);
        ASSERT_EQ(context->setModel(QStringLiteral("Lumare")), 0);
        bass = firstVoiceOfKind("ElectricBass");
    }

    // The song's voice is an electric bass; the target is then chosen as the after lists do.
    void switchOn(const Target& t)
    {
        ChannelVoiceRecord song;
        song.program = 33;
        // A failed ASSERT leaves only this helper, not the calling test, which would go on with
        // the channel not set up.
        ASSERT_EQ(context->setChannelVoice(t.channel, song), 0);
        CVexaChInfo& record = *context->database()->channel(unsigned(t.channel));
        record.afterOn = 1;
        // Stored unchecked, which lets a test plant an index such as 200 that lies outside the
        // voice table.
        record.voiceIndex = t.voice;
        record.afterProgram = {t.bankMsb, t.bankLsb, t.program};
        record.pitchBendFlag = t.pitchBend ? 1 : 0;
    }

    // Starts the thread and waits for finished() and the thread's end.
    static void runOnce(ConvertThread& thread)
    {
        // Created before start() so the signal can't be missed. The spy is connected directly and
        // counts in the emitting thread, so no event loop has to run here.
        QSignalSpy finished(&thread, &QThread::finished);
        thread.start();
        thread.wait();
        EXPECT_EQ(finished.count(), 1);
    }

    std::shared_ptr<ConvertContext> context;
    int bass = 0;
    const QByteArray song = "MThd-song";
};

TEST_F(ConvertThreadRunTest, FillsTheRecordAndSendsTheScriptOfEachSwitchedOnChannel)
{
    const int trumpet = firstVoiceOfKind("Trumpet");
    const int strings = firstVoiceOfKind("Strings");
    // Channels with gaps between them, so the test also sees what happens at switched-off ones.
    // Voices, banks and programs differ from row to row, which would reveal values left over from
    // an earlier channel.
    const std::vector<Target> targets = {
        {0, bass, 0, 0, 33, false},
        {3, trumpet, 0, 112, 56, true},
        {9, strings, 8, 1, 48, false},
        {12, 200, 1, 2, 3, false},  // outside the voice table: script "02", a guitar's kind
    };
    for (const Target& t : targets)
        switchOn(t);
    fake_core::Script script;
    // One scripted success for each switched-on channel, in channel order. Each output names its
    // channel, so the input of the next conversion shows where it came from.
    for (const char* out : {"after 0", "after 3", "after 9", "after 12"})
        script.conversions.push_back({true, out, false, {}});
    fake_core::Reset(script);

    ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
    thread.songData = song;
    // Differs from the default of 480, so the test fails if the thread ignores the value set by
    // its owner.
    thread.beatResolution = 960;
    runOnce(thread);
    EXPECT_TRUE(thread.converted);
    EXPECT_TRUE(thread.messages.isEmpty());
    EXPECT_EQ(thread.songData, "after 12");

    struct Expected {
        const Target* target;
        Fields fields;
    };
    // An empty entry stands for a switched-off channel, for which only GetConvParam is expected.
    std::vector<std::optional<Expected>> channels(16);
    channels[0] = Expected{&targets[0], {1, 0, 1, 0, 960, 0, 0, 33, 0}};
    // Read in the order of Fields: active 1, kind 3 and flag 0 for a trumpet, channel 3,
    // resolution 960, bank 0 and 112, program 56, pitch bend 1.
    channels[3] = Expected{&targets[1], {1, 3, 0, 3, 960, 0, 112, 56, 1}};
    channels[9] = Expected{&targets[2], {1, 2, 1, 9, 960, 8, 1, 48, 0}};
    channels[12] = Expected{&targets[3], {1, 0, 1, 12, 960, 1, 2, 3, 0}};
    // Ensures that the lines expected for channel 12 below really are those of the fallback
    // script.
    EXPECT_EQ(scriptLines(200), scriptLines(5));

    // The expected calls in full, starting with the engine's creation. The loop adds one
    // GetConvParam for each of the 16 channels, and the script and conversion calls just for those
    // switched on.
    Names names = {"CreateQuorvelCore", "CreateProcessor", "CreateDocument", "SetResolution"};
    for (const auto& channel : channels) {
        names.push_back("GetConvParam");
        if (!channel)
            continue;
        names.push_back("ClearRuleLines");
        // One AddRuleLine for each line of the script, so a skipped or doubled line changes the
        // sequence.
        names.insert(names.end(), scriptLines(channel->target->voice).size(), "AddRuleLine");
        names.push_back("GetRuleLineCount");
        names.push_back("ConvertSmf");
    }
    names.push_back("DeleteProcessor");
    names.push_back("DeleteDocument");
    // Fatal on purpose: the walk below steps through the calls by position and would read the
    // wrong entries, or run past the end, if the sequence differed.
    ASSERT_EQ(fake_core::CallNames(), names);

    const std::vector<fake_core::Call> calls = fake_core::Calls();
    // Skips the three creation calls and lands on SetResolution.
    auto call = calls.begin() + 3;
    EXPECT_EQ(call->number, 960);
    std::string input = text(song);
    for (int ch = 0; ch < 16; ++ch) {
        SCOPED_TRACE(ch);
        ++call;  // GetConvParam: the previous channel, converted or not, wrote the resolution
        // At channel 0 no earlier pass of this run has written the record yet, so there is nothing
        // to compare.
        if (ch > 0) {
            EXPECT_EQ(call->fields.resolution, 960);
        }
        const auto& channel = channels[std::size_t(ch)];
        if (!channel)
            continue;
        ++call;  // ClearRuleLines
        for (const std::string& line : scriptLines(channel->target->voice)) {
            ++call;
            EXPECT_EQ(call->bytes, line);
            // The length passed to the engine includes the terminating zero.
            EXPECT_EQ(call->number, int(line.size()));
        }
        ++call;  // GetRuleLineCount
        ++call;
        EXPECT_EQ(call->bytes, input);  // each channel converts the previous result
        EXPECT_EQ(fields(call->fields), channel->fields);
        // Switched-off channels don't get here, so the input carries over them: channel 3 expects
        // "after 0", channel 9 "after 3" and channel 12 "after 9".
        input = "after " + std::to_string(ch);
    }
}

TEST_F(ConvertThreadRunTest, FailuresGiveTheirMessagesAndTheRunGoesOnOrEnds)
{
    using fake_core::Conversion;
    // The fake offers an output even though it reports failure. That text must never turn up in
    // songData, which the expected songs below check.
    const Conversion fails{false, "written anyway", false, {}};
    struct Case {
        const char* what;
        std::vector<Target> on;
        std::deque<Conversion> conversions;
        int records;  // the fake's records before null; -1: always
        QStringList messages;
        bool converted;
        QByteArray song;
        int clears;   // ClearRuleLines calls
        int conversionCalls;
        bool engineDeleted;
    };
    const QString noChannel = QStringLiteral("There is no process channel");
    const QString loadError = QStringLiteral("Algorithm Load Error!!");
    const QString convError = QStringLiteral("Conversion Error!!");
    // For example, with records at 2 channels 0 and 1 get a record and channel 2 gets null.
    // Channel 0 has converted by then, so the song is "after 0", with one clear, one conversion,
    // no message and no engine deletion. In the missing-script cases the clears outnumber the
    // conversions, because run() clears the lines before it looks for the script.
    const Case cases[] = {
        {"no channel switched on", {}, {}, -1, {noChannel}, false, song, 0, 0, true},
        {"the second conversion fails", {{0, bass}, {3, bass}}, {{true, "after 0", false, {}}, fails}, -1,
         {convError}, true, "after 0", 2, 2, true},
        {"a missing script, then a channel that converts", {{1, OtherNormalVoicesRow}, {2, bass}},
         {{true, "after 2", false, {}}}, -1, {loadError}, true, "after 2", 2, 1, true},
        {"two conversions fail", {{4, bass}, {5, bass}}, {fails, fails}, -1,
         {convError, convError, noChannel}, false, song, 2, 2, true},
        {"two scripts are missing", {{6, OtherNormalVoicesRow}, {7, OtherDrumKitsRow}}, {}, -1,
         {loadError, loadError, noChannel}, false, song, 2, 0, true},
        {"no record at the third channel", {{0, bass}, {2, bass}}, {{true, "after 0", false, {}}}, 2, {},
         true, "after 0", 1, 1, false},
        {"no record at all", {{0, bass}}, {}, 0, {}, false, song, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The context is shared by all the cases, so the channels of the previous one have to be
        // switched off first.
        ASSERT_EQ(context->resetChannels(), 0);
        for (const Target& t : c.on)
            switchOn(t);
        fake_core::Script script;
        script.conversions = c.conversions;
        script.records = c.records;
        fake_core::Reset(script);
        {
            // The thread holds the sole reference to its client, so both are gone when the calls
            // are counted below. The zero deletions expected after an early end therefore cover
            // the client's destruction too.
            ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
            thread.songData = song;
            thread.beatResolution = 720;
            runOnce(thread);
            EXPECT_EQ(thread.messages, c.messages);
            EXPECT_EQ(thread.converted, c.converted);
            EXPECT_EQ(thread.songData, c.song);
        }
        const Names names = fake_core::CallNames();
        const auto count = [&](const char* op) { return std::count(names.begin(), names.end(), op); };
        // Set once per run, before the channel loop, and so present even when the first record is
        // already null.
        EXPECT_EQ(count("SetResolution"), 1);
        EXPECT_EQ(count("ClearRuleLines"), c.clears);
        EXPECT_EQ(count("ConvertSmf"), c.conversionCalls);
        EXPECT_EQ(count("DeleteProcessor"), c.engineDeleted ? 1 : 0);
        EXPECT_EQ(count("DeleteDocument"), c.engineDeleted ? 1 : 0);
        // An early end asks for no further record; a full run asks once per channel.
        EXPECT_EQ(count("GetConvParam"), c.records < 0 ? 16 : c.records + 1);
        if (c.engineDeleted) {
            // Channel 15, switched off here, wrote the beat resolution into the record too.
            const std::vector<fake_core::Call> calls = fake_core::Calls();
            const auto deleteProcessor = std::find_if(calls.begin(), calls.end(),
                                                      [](const auto& call) { return call.op == "DeleteProcessor"; });
            // Both checks are fatal because the lines after them read through the iterator and its
            // record.
            ASSERT_NE(deleteProcessor, calls.end());
            ASSERT_TRUE(deleteProcessor->hasRecord);
            EXPECT_EQ(deleteProcessor->fields.resolution, 720);
        }
    }
}

TEST_F(ConvertThreadRunTest, EachRunStartsAfreshAlsoAfterAnEarlyEnd)
{
    // One thread object goes through three runs: an early end, a run in which both conversions
    // fail, and a run in which both succeed. Messages and the converted flag must describe the
    // latest run alone.
    switchOn({0, bass});
    switchOn({2, bass});
    fake_core::Script script;
    // Enough for channels 0 and 1; the request for channel 2 gets null, so the conversion waiting
    // there never takes place.
    script.records = 2;
    script.conversions = {{true, "run 1", false, {}}};
    fake_core::Reset(script);
    ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
    thread.songData = song;
    runOnce(thread);  // ends at channel 2, leaving the engine's processor and document
    EXPECT_TRUE(thread.messages.isEmpty());
    EXPECT_TRUE(thread.converted);
    EXPECT_EQ(thread.songData, "run 1");

    fake_core::Conversion fails{false, "", false, {}};
    // Records are unlimited again, and there is one failure for each of the two switched-on
    // channels.
    fake_core::Reset(fake_core::Script{false, {fails, fails}, -1});
    runOnce(thread);
    EXPECT_EQ(thread.messages, (QStringList{"Conversion Error!!", "Conversion Error!!",
                                            "There is no process channel"}));
    EXPECT_FALSE(thread.converted);
    // A run doesn't reset songData, and failed conversions leave it alone, so the first run's
    // result is still there.
    EXPECT_EQ(thread.songData, "run 1");
    Names names = fake_core::CallNames();
    // front() and back() on an empty vector are undefined, hence the fatal check.
    ASSERT_FALSE(names.empty());
    // A first run starts with CreateQuorvelCore. Here the same client is used again, so the core
    // isn't created a second time, but the processor and document left by the early end are
    // replaced.
    EXPECT_EQ(names.front(), "CreateProcessor");
    EXPECT_EQ(names.back(), "DeleteDocument");

    fake_core::Reset(fake_core::Script{false, {{true, "run 3a", false, {}}, {true, "run 3b", false, {}}}, -1});
    runOnce(thread);
    EXPECT_TRUE(thread.messages.isEmpty());
    EXPECT_TRUE(thread.converted);
    // Channel 2 converts last, so its output is what remains.
    EXPECT_EQ(thread.songData, "run 3b");
}

TEST_F(ConvertThreadRunTest, RunsOnItsOwnThreadAndGoesOnAfterAnEngineBox)
{
    switchOn({0, bass});
    fake_core::Script script;
    // This conversion succeeds, but first raises a box with the given text and then stays held
    // until the test releases it.
    script.conversions = {{true, "after 0", true, "algorithm error!"}};
    fake_core::Reset(script);
    ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
    thread.songData = song;
    QSignalSpy finished(&thread, &QThread::finished);
    // Set up before start(), so it is in place when the worker's box appears.
    ModalAnswer answer;
    thread.start();
    // The worker waits for the box, which the GUI thread shows; then the conversion is held.
    while (answer.answered == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(answer.onGuiThread);
    EXPECT_EQ(answer.title, QStringLiteral("QUORVEL"));
    EXPECT_EQ(answer.text, QStringLiteral("algorithm error!"));
    // From here on the worker is known to be inside the conversion, so the two checks that follow
    // don't depend on timing.
    fake_core::WaitUntilHeld();
    EXPECT_TRUE(thread.isRunning());
    EXPECT_EQ(finished.count(), 0);
    // Must come before wait(), which would otherwise block forever on the held conversion.
    fake_core::Release();
    thread.wait();
    EXPECT_EQ(finished.count(), 1);
    // Exactly one box was answered, and its answer got back to the engine.
    EXPECT_EQ(fake_core::MessageAnswers(), std::vector<int>{1});
    EXPECT_TRUE(thread.converted);
    EXPECT_TRUE(thread.messages.isEmpty());
    EXPECT_EQ(thread.songData, "after 0");
}

// Guards the list below, because the handler runs in whichever thread logs: the worker appends
// while the test's thread clears and reads.
std::mutex traceMutex;
QStringList traces;

// Qt takes a plain function pointer as message handler, so the collected lines have to live
// outside the test object. Messages of other categories are dropped while it is installed.
void captureTraces(QtMsgType, const QMessageLogContext& where, const QString& message)
{
    // The category may be null, and its text is compared because equal names need not share one
    // pointer.
    if (where.category && qstrcmp(where.category, lcConvertTrace().categoryName()) == 0) {
        std::lock_guard<std::mutex> lock(traceMutex);
        traces.append(message);
    }
}

TEST_F(ConvertThreadRunTest, TracesEachScriptAndItsLineCountWhenSwitchedOn)
{
    switchOn({0, bass});
    // This voice has no built-in script, so run() logs its name and moves on before the line-count
    // trace. That is why three traces are expected and not four.
    switchOn({1, OtherNormalVoicesRow});
    const QString name = QString::fromLatin1(ConvertThread::getRuleFileName(bass));
    const int lines = int(scriptLines(bass).size());
    // With an empty script the expected count would be 0 and prove little about the hand-over.
    ASSERT_GT(lines, 1);

    {
        std::lock_guard<std::mutex> lock(traceMutex);
        traces.clear();
    }
    const QtMessageHandler previous = qInstallMessageHandler(captureTraces);
    ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
    fake_core::Reset();
    // The category starts at warning level, so this first run must add nothing; the final
    // comparison would show its traces as extra entries.
    EXPECT_FALSE(lcConvertTrace().isDebugEnabled());
    runOnce(thread);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.convert.trace.debug=true"));
    // No conversions are scripted, which doesn't matter here: both traces of a channel are written
    // before its conversion starts.
    fake_core::Reset();
    runOnce(thread);
    // The filter rules and the message handler are global to the process, so both are put back for
    // the tests that follow.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    std::lock_guard<std::mutex> lock(traceMutex);
    EXPECT_EQ(traces, (QStringList{name, QStringLiteral("%1 - %2 lines").arg(name).arg(lines),
                                   QStringLiteral("OtherNormal")}));
}

} // namespace
