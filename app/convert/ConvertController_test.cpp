// The conversion controller against the fake core, with a scripted view and no window: the
// output name, the song-file steps, saving a converted song, the folder run and "Error.log".
#include "convert/ConvertController.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <optional>

#include "SmfBytes.h"
#include "convert/ConvertThread.h"
#include "convert/EndOfRunGuard.h"
#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "song/EventFields.h"
#include "song/VoiceTables.h"
#include "testing/FakeCore.h"
#include "testing/ScriptedView.h"
#include "testing/TestFiles.h"

namespace {

using apptest::bytesOf;
using apptest::readFile;
using apptest::writeFile;
using qvtest::SmfBytes;
using qvtest::TrackBytes;
using View = ScriptedView;

// A format-0 song of one track.
QByteArray songOf(const TrackBytes &track)
{
    // The header declares format 0, one track and 480 ticks per quarter note, so an event time of
    // 480 in the songs built here is one quarter note in.
    return bytesOf(SmfBytes().Header(0, 1, 480).Track(track));
}

// Channel 0 plays a bass with notes, which converts with the models Lumare and Zentro5.
QByteArray bassSong(std::uint16_t format = 0)
{
    // The event times are absolute ticks: at 480 per quarter note the two notes start one and two
    // quarter notes in, and the end of track follows at three.
    TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 33);
    t.NoteOn(480, 0, 40).NoteOff(720, 0, 40).NoteOn(960, 0, 43).NoteOff(1200, 0, 43).End(1440);
    // Any format other than 0 takes the second way and gets a header of format 1, with a first
    // track that holds the tempo and nothing else.
    if (format == 0)
        return songOf(t);
    TrackBytes conductor;
    conductor.Tempo(0, 500000).End(0);
    return bytesOf(SmfBytes().Header(1, 2, 480).Track(conductor).Track(t));
}

// A bass song of many notes, some kilobytes long.
QByteArray longSong()
{
    // Each note has two events 120 ticks apart. Even with one-byte delta times and running status
    // an event takes three bytes, so the 4000 events need at least 12000. That is well past the
    // 4096-byte limit that the failing writes are tested with.
    TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 33);
    for (std::uint32_t n = 0; n < 2000; ++n)
        t.NoteOn(480 + n * 240, 0, 40).NoteOff(600 + n * 240, 0, 40);
    // The last note starts at 480 + 1999 * 240 = 480240 and ends at 480360, so the end of track at
    // 480480 lies behind it.
    t.End(480 + 2000 * 240);
    return songOf(t);
}

// How many events of the kind (0x90, 0xB0, ...) the song holds on the channel; -1 when it
// does not load.
int eventsOf(const QByteArray &song, std::uint8_t kind, std::uint8_t ch)
{
    // The song is parsed afresh from its bytes, so the count describes what was really written. A
    // song that loads but has no such event gives 0, which a test can tell from the -1 of a broken
    // one.
    CSmf smf;
    if (smf.Load(song) != 0)
        return -1;
    int count = 0;
    for (const auto &track : smf.GetTracks())
        for (const auto &event : track->GetEvents()) {
            const EventFields f = EventFields::Of(*event);
            if (f.kind == kind && f.channel == ch)
                ++count;
        }
    return count;
}

// The first line of "Error.log" without its line end; checks its form.
void expectFirstLine(const QByteArray &log)
{
    // indexOf gives -1 when there is no line end, and 0 would mean an empty first line; both fail
    // here. An ASSERT in this helper leaves the helper alone, so the calling test carries on with
    // its own checks.
    const qsizetype end = log.indexOf("\r\n");
    ASSERT_GT(end, 0);
    const QString first = QString::fromUtf8(log.left(end));
    // The pattern is anchored at both ends, so extra text on the line fails too. The date and time
    // between the angle brackets are captured for the check below.
    const QRegularExpression form(
        QStringLiteral("^\\*\\*\\* QUORVEL V2\\.0\\.0 <(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d)>$"));
    const QRegularExpressionMatch match = form.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    // Local date and time of the write.
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm"));
    // The pattern accepts any digits, such as month 99; parsing them as a date is what rules those
    // out.
    EXPECT_TRUE(stamp.isValid());
    // The stamp has no seconds and is compared with a later moment, so equality cannot be asked
    // for. A day either way still catches a wrong date.
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 24 * 3600);
}

// While it lives, a file of this process cannot grow past `bytes`: a write beyond fails as on a
// full disk.
class FileSizeLimit {
public:
    // The limit and the signal handler belong to the whole process, so the conversion thread and
    // any other file written meanwhile come under them too. Keep the scope of such an object as
    // small as the write under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Crossing the limit raises SIGXFSZ, which ends the process by default. It has to be
        // ignored before the limit is lowered; the write then returns an error that the code under
        // test can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit keeps its old value, so the destructor
        // can raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The steps are undone in reverse: the old limit comes back first, while the signal is still
    // ignored, and then the handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // A copy would restore the limit and the handler a second time, perhaps while another object
    // still relies on them.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// While it lives, the folder takes no new file and no changed one. Root ignores the permission
// bits, so under root the process also acts as the user nobody for that time (the folders
// above are opened to it; its files must be readable by all).
class ReadOnlyFolder {
public:
    // The order of the steps matters: both chmod calls need the rights of the folders' owner, so
    // they come before the process gives up being root.
    ReadOnlyFolder(const QTemporaryDir &top, const QString &path) : m_top(top.path()), m_path(path)
    {
        chmod(QFile::encodeName(m_path).constData(), 0555);
        // For an ordinary user the permission bits are enough, and the process keeps its identity.
        if (geteuid() != 0)
            return;
        // QTemporaryDir creates its folder for the owner alone. Without this, nobody could not
        // even reach the folder inside it, and the tests would fail on reading instead of on
        // writing.
        chmod(QFile::encodeName(m_top).constData(), 0755);
        // Only the effective user changes. The real and saved user ids stay root, and that is what
        // lets the destructor switch back.
        m_actingAsNobody = seteuid(65534) == 0;
        EXPECT_TRUE(m_actingAsNobody);
    }
    ~ReadOnlyFolder()
    {
        // Root has to be regained before the chmod below, since nobody does not own the folder and
        // could not change its mode. When the switch was not made there is nothing to undo.
        if (m_actingAsNobody) {
            EXPECT_EQ(seteuid(0), 0);
        }
        // With write permission back, later steps can create files here again and the temporary
        // folder can be removed at the end.
        chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

private:
    QString m_top, m_path;
    bool m_actingAsNobody = false;
};

// A controller on the fake core with the shipped models, answering through a scripted view.
class ControllerTest : public ::testing::Test {
protected:
    // The order is part of the setup: the fake core is cleared first, then the drum and voice
    // tables are filled, and the controller is made and loads its models after that. The model
    // Lumare is the starting point; a test that needs another one chooses it afterwards.
    void SetUp() override
    {
        fake_core::Reset();
        ASSERT_TRUE(folder.isValid());
        // Each of these calls returns true on failure. The || stops at the first one that fails,
        // so a failure here may leave the later tables unfilled.
        ASSERT_FALSE(initDrumInformation() || initVoiceTable() || initVexaVoiceTable());
        controller = std::make_unique<ConvertController>(view);
        ASSERT_GE(controller->context().loadModels(), 0);
        chooseModel(QStringLiteral("Lumare"));
    }
    void TearDown() override
    {
        // The conversion thread must have ended before the controller that owns access to it is
        // destroyed; a test may have stopped early with a conversion still going.
        controller->thread().wait();
        controller.reset();
    }

    void chooseModel(const QString &name)
    {
        // A new model is followed by a reset of the selection groups, so no selection made under
        // the previous model carries over into the test. A negative result means that the model
        // was not accepted.
        ASSERT_GE(controller->context().setModel(name), 0);
        controller->context().resetSelectionGroups();
    }
    // Opens the song as the open dialog does; no question is expected.
    void open(const QString &path)
    {
        // Clearing the record first makes the check below speak of this opening alone. When the
        // song is refused, the ASSERT leaves before setCurrentFile, so a failed opening does not
        // become the current file.
        view.seen.clear();
        ASSERT_GE(controller->openSong(path), 0);
        controller->setCurrentFile(path);
        EXPECT_TRUE(view.seen.isEmpty()) << view.seen.join(' ').toStdString();
        EXPECT_TRUE(view.songShown);
    }
    // Converts the open song with the answers and waits until its saving is over.
    void convert(std::deque<View::Answer> answers)
    {
        // The answers have to be in place before the call, because the view takes them from the
        // script as the controller asks its questions.
        view.script = std::move(answers);
        view.seen.clear();
        controller->convert();
        // convert() can return while the thread is still working. qWaitFor keeps the event loop
        // running, so the results get delivered. Both conditions are needed: the thread being
        // finished does not yet mean that the saving that follows it is over. After 20 seconds the
        // wait gives up and the test fails.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.busy && !controller->isConverting(); }, 20000));
    }
    int conversions() const
    {
        // Counts the conversion calls since the last fake_core::Reset, which clears the record. A
        // test that wants the number for one run resets before it.
        int n = 0;
        for (const std::string &name : fake_core::CallNames())
            n += name == "ConvertSmf";
        return n;
    }

    // Members are destroyed in reverse order, so the controller goes before the view it talks to
    // and the folder its files are in.
    QTemporaryDir folder;
    View view;
    std::unique_ptr<ConvertController> controller;
};

}  // namespace

TEST_F(ControllerTest, OutputNamesGetTheSuffixBeforeTheFirstDot)
{
    // The name is cut at the first dot after the last slash: "my.song.mid" becomes "my", the
    // suffix, then ".song.mid". A name without a dot still gets one at its end, and a name that
    // starts with a dot has nothing before the suffix. Dots in folder names do not count, and a
    // backslash is an ordinary character of the name.
    const struct {
        QString input, output;
    } cases[] = {
        {"/d/midi/song.mid", "/d/midi/song_vexa.mid"},
        {"/d/midi/my.song.mid", "/d/midi/my_vexa.song.mid"},
        {"/d/midi/noext", "/d/midi/noext_vexa."},
        {"/d/midi/.hidden.mid", "/d/midi/_vexa.hidden.mid"},
        {"/d/mi.di/a\\b.mid", "/d/mi.di/a\\b_vexa.mid"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(controller->makeOutputFileName(c.input), c.output) << c.input.toStdString();
    // A relative path lands in its absolute folder.
    EXPECT_EQ(controller->makeOutputFileName(QStringLiteral("x.mid")),
              QDir::currentPath() + QStringLiteral("/x_vexa.mid"));
}

TEST_F(ControllerTest, SaveAnswersAreSaveYesAndYesToAll)
{
    // The values are Qt's standard buttons. The first three are Save, Yes and YesToAll; No and
    // Cancel must not save, and neither must 0, which is no button at all.
    const struct {
        int answer;
        bool save;
    } cases[] = {{0x800, true}, {0x4000, true}, {0x8000, true}, {0x10000, false}, {0x400000, false}, {0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(ConvertController::isSaveAnswer(c.answer), c.save) << std::hex << c.answer;
}

TEST_F(ControllerTest, WriteSongFileFailsUnlessEveryByteReachedTheFile)
{
    // The old content is longer than the new one: 100 bytes against 4. A write over it without
    // cutting the file would leave 96 old bytes behind, and the comparison below would show them.
    const QString path = writeFile(folder, QStringLiteral("old.mid"), QByteArray(100, 'x'));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // The permissions are read back instead of being compared with the flags set above, because Qt
    // may also report flags for the current user.
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    EXPECT_EQ(ConvertController::writeSongFile(path, QByteArray("MThd")), 0);
    EXPECT_EQ(readFile(path), QByteArray("MThd"));  // replaced whole, with the old file's permissions
    EXPECT_EQ(QFile::permissions(path), permissions);

    // The result tells where it failed: 0x80000001 when the file cannot be opened, here because
    // its folder is missing, and 0x80000002 when the bytes do not get written. A song of no bytes
    // counts as the second kind. The cast is there because the literals are unsigned and the
    // function returns a signed number.
    EXPECT_EQ(ConvertController::writeSongFile(folder.filePath(QStringLiteral("no/such/folder.mid")), "MThd"),
              int(0x80000001));
    EXPECT_EQ(ConvertController::writeSongFile(folder.filePath(QStringLiteral("empty.mid")), QByteArray()),
              int(0x80000002));
    // A full disk shows only when the buffered bytes are flushed.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        // Four bytes stay in a buffer, so the write seems to succeed and the flush is what fails.
        // The megabyte in the next check does not fit a usual buffer and fails during the write
        // itself. Both ways have to end in the same code.
        EXPECT_EQ(ConvertController::writeSongFile(QStringLiteral("/dev/full"), "MThd"), int(0x80000002));
        EXPECT_EQ(ConvertController::writeSongFile(QStringLiteral("/dev/full"), QByteArray(1 << 20, 'x')),
                  int(0x80000002));
    }
}

TEST_F(ControllerTest, AWriteThatFailsLeavesTheFileItWouldReplaceAsItWas)
{
    // The same failures are tried on the file directly and through a symbolic link to it. The
    // content is read by the real path both times, so damage done through the link would show as
    // well.
    const QByteArray old("the old song");
    const QString path = writeFile(folder, QStringLiteral("song_vexa.mid"), old);
    const QString link = folder.filePath(QStringLiteral("link_vexa.mid"));
    ASSERT_TRUE(QFile::link(path, link));
    for (const QString &target : {path, link}) {
        SCOPED_TRACE(target.toStdString());
        {
            // 65536 bytes are to go into a file that may hold 4096, so the write breaks off part
            // of the way. The inner block lifts the limit again before the other checks.
            FileSizeLimit limit(4096);
            EXPECT_EQ(ConvertController::writeSongFile(target, QByteArray(1 << 16, 'x')), int(0x80000002));
        }
        // With the limit gone, the empty song still fails by its own rule and must not empty the
        // old file.
        EXPECT_EQ(ConvertController::writeSongFile(target, QByteArray()), int(0x80000002));
        EXPECT_EQ(readFile(path), old);
        // Nothing is left beside it.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
                  QStringList({QStringLiteral("link_vexa.mid"), QStringLiteral("song_vexa.mid")}));
    }
    // A link stays a link to the replaced file.
    EXPECT_EQ(ConvertController::writeSongFile(link, QByteArray("MThd")), 0);
    // A replacement put in place of the link itself would turn it into a plain file and leave the
    // old song behind it unchanged. This check and the next exclude both.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(path), QByteArray("MThd"));
}

TEST_F(ControllerTest, ChangeSongFormatConvertsFromTheLoadedFormat)
{
    // One track holds two channels, 0 and 1, so splitting by channel gives a different number of
    // tracks than keeping them together.
    TrackBytes two;
    two.Tempo(0, 500000).Program(0, 0, 33).Program(0, 1, 0).NoteOn(0, 0, 40).NoteOn(0, 1, 60).End(480);
    const QByteArray song = songOf(two);

    QByteArray same = song;
    // changeSongFormat starts from the format stored here, not from one passed in. When the wanted
    // format equals it, the bytes must come back exactly as they were, without being rewritten by
    // a load and a save.
    controller->setSongFormat(0);
    EXPECT_EQ(controller->changeSongFormat(same, 0), 0);
    EXPECT_EQ(same, song);

    // Going from format 0 to 1 divides the two channels over two tracks, while format 3 keeps the
    // single track.
    const struct {
        quint16 to;
        std::size_t tracks;
    } cases[] = {{1, 2}, {3, 1}};
    for (const auto &c : cases) {
        // The call replaces the bytes it is given, so each case starts from a fresh copy of the
        // format-0 song.
        QByteArray changed = song;
        ASSERT_EQ(controller->changeSongFormat(changed, c.to), 0) << c.to;
        CSmf result;
        ASSERT_EQ(result.Load(changed), 0);
        // 9 is not a format used here, so a GetFormat that leaves the variable alone cannot pass
        // as a match.
        quint16 format = 9;
        ASSERT_EQ(result.GetFormat(&format), 0);
        EXPECT_EQ(format, c.to);
        EXPECT_EQ(result.GetTracks().size(), c.tracks);
    }

    // Bytes that do not load fail in the first step, and are left alone.
    QByteArray bad("MThd\0\0\0\6\0", 9);
    // The nine bytes break off inside the header. The explicit length above is needed because the
    // text contains zero bytes, at which a plain C string would end.
    const QByteArray before = bad;
    const int code = controller->changeSongFormat(bad, 1);
    // The mask keeps the sign bit and the lowest four bits, which name the step that failed: 1 for
    // the load. The bits between carry the load's own code, so the whole number differs from the
    // bare 0x80000001.
    EXPECT_EQ(code & 0x8000000F, int(0x80000001)) << std::hex << code;
    EXPECT_NE(code, int(0x80000001));  // the load's own code is nested
    EXPECT_EQ(bad, before);
}

TEST_F(ControllerTest, TheChosenFormatIsAppliedBeforeTheSongIsWritten)
{
    TrackBytes conductor, part;
    conductor.Tempo(0, 500000).End(1440);
    part.Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(1440);
    const QString input =
        writeFile(folder, QStringLiteral("two.mid"), bytesOf(SmfBytes().Header(1, 2, 480).Track(conductor).Track(part)));
    // -1 stands for no choice and leaves the song in the format it was loaded in, which is 1. The
    // values 3 and 0 are real choices and must be found in the written file.
    for (const int chosen : {-1, 3, 0}) {
        SCOPED_TRACE(chosen);
        // The song is opened again for each round because saving empties it. The check that
        // follows also shows that the format chosen in the round before has not stuck.
        open(input);
        ASSERT_EQ(controller->songFormat(), 1);
        const QString output = folder.filePath(QStringLiteral("out%1.mid").arg(chosen));
        convert({View::file(output, chosen)});
        // The dialog proposes a name made from the input file, whatever name the answer then
        // gives.
        EXPECT_EQ(view.seen, QStringList{QStringLiteral("save: ") + folder.filePath(QStringLiteral("two_vexa.mid"))});
        EXPECT_EQ(view.offeredFormat, 1);
        CSmf written;
        ASSERT_EQ(written.Load(readFile(output)), 0);
        quint16 format = 9;
        ASSERT_EQ(written.GetFormat(&format), 0);
        EXPECT_EQ(format, chosen < 0 ? 1 : chosen);
        // The song still has its one note after the change of format. A file that does not load
        // would give -1 and fail as well.
        EXPECT_EQ(eventsOf(readFile(output), 0x90, 0), 1);
        EXPECT_FALSE(view.modified);
        EXPECT_FALSE(view.songShown);
        EXPECT_TRUE(controller->song().GetTracks().empty());
    }
}

TEST_F(ControllerTest, TheThreadGetsTheChosenBeatResolutionOr240)
{
    const QString input = writeFile(folder, QStringLiteral("bass.mid"), bassSong());
    // Indexes 0 to 14 select a resolution, with 80 at the lower end and 2880 at the upper. The
    // cases -1 and 15 lie just outside on both sides and fall back to 240, the value that index 4
    // also gives.
    const struct {
        int index, resolution;
    } cases[] = {{4, 240}, {14, 2880}, {0, 80}, {-1, 240}, {15, 240}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        open(input);
        view.resolutionIndex = c.index;
        // Resetting after the song is open leaves only the calls of the conversion in the record.
        fake_core::Reset();
        convert({View::file(folder.filePath(QStringLiteral("out.mid")))});
        std::vector<int> handed;
        for (const fake_core::Call &call : fake_core::Calls())
            if (call.op == "SetResolution")
                handed.push_back(call.number);
        // Comparing whole lists checks the number of calls too: the resolution has to be handed
        // over exactly once.
        EXPECT_EQ(handed, std::vector<int>{c.resolution});
        EXPECT_FALSE(view.modified);
    }
}

TEST_F(ControllerTest, TheRunsMessagesShowBeforeTheDialog)
{
    // Two channels play the same bass, so the run makes two conversions and can fail in one while
    // the other still gives something to save.
    TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 33).Program(0, 2, 33);
    t.NoteOn(480, 0, 40).NoteOn(480, 2, 40).NoteOff(720, 0, 40).NoteOff(720, 2, 40);
    t.End(1440);
    open(writeFile(folder, QStringLiteral("bass.mid"), songOf(t)));
    fake_core::Script script;
    script.conversions.push_back({false, "", false, {}});  // channel 0 fails, channel 2 converts
    fake_core::Reset(script);
    // The empty path is how the scripted view cancels the save dialog. The box with the error has
    // to be answered first, or the answers would not fit the questions.
    convert({View::button(View::Ok), View::file({})});
    EXPECT_EQ(view.seen, QStringList({QStringLiteral("box: Conversion Error!!"),
                                      QStringLiteral("save: ") + folder.filePath(QStringLiteral("bass_vexa.mid"))}));
    EXPECT_TRUE(view.modified);  // the dialog was cancelled
}

TEST_F(ControllerTest, ARunThatConvertedNothingSavesNothingAndClearsTheMark)
{
    open(writeFile(folder, QStringLiteral("bass.mid"), bassSong()));
    // The bass plays on channel 0 and nothing else does. With that channel off, no channel is left
    // to convert.
    ASSERT_EQ(controller->context().setAfterOnOff(0, false), 0);
    // The second answer is there in case a save dialog appears, which it must not. If it did, the
    // record would show the question and the file would exist.
    convert({View::button(View::Ok), View::file(folder.filePath(QStringLiteral("out.mid")))});
    EXPECT_EQ(view.seen, QStringList{QStringLiteral("box: There is no process channel")});
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("out.mid"))));
    // The modified mark is cleared although nothing was saved: the run changed nothing that could
    // be lost. A failed or cancelled save keeps the mark.
    EXPECT_FALSE(view.modified);
    EXPECT_FALSE(view.statusShown);
    EXPECT_FALSE(view.songShown);
    EXPECT_TRUE(controller->song().GetTracks().empty());
}

// A save that cannot write says so, naming the file; the song stays unsaved and the file it
// would replace stays as it was.
TEST_F(ControllerTest, ASaveThatCannotWriteSaysSoKeepsTheMarkAndTheFileItWouldReplace)
{
    // The outputs get a folder of their own, so it can be made read-only while the input beside it
    // stays usable.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("out")));
    const QString output = writeFile(folder, QStringLiteral("out/bass_vexa.mid"), QByteArray("old"));
    const QString input = writeFile(folder, QStringLiteral("bass.mid"), bassSong());
    enum Obstacle { FullDisk, ReadOnly, FullDevice };
    const struct {
        const char *what;
        Obstacle obstacle;
        QString target;
    } cases[] = {
        {"a full disk", FullDisk, output},
        {"a read-only folder", ReadOnly, output},
        {"a device that is full", FullDevice, QStringLiteral("/dev/full")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Not every system has this device; there the case is left out.
        if (c.obstacle == FullDevice && !QFileInfo::exists(c.target))
            continue;
        open(input);
        fake_core::Script script;
        // The fake core hands back a song longer than 4096 bytes. The limited file therefore fails
        // because of the result and not because of the input.
        script.conversions.push_back({true, longSong().toStdString(), false, {}});
        fake_core::Reset(script);
        {
            // Both obstacles are optional so that one block can serve all cases: at most one is
            // put up, and leaving the block takes it down before the files are looked at.
            std::optional<FileSizeLimit> limit;
            std::optional<ReadOnlyFolder> readOnly;
            if (c.obstacle == FullDisk)
                limit.emplace(4096);
            if (c.obstacle == ReadOnly)
                readOnly.emplace(folder, folder.filePath(QStringLiteral("out")));
            convert({View::file(c.target)});
        }
        // The dialog offers the default name, but the error names the file that was chosen, so the
        // user sees where the write failed.
        EXPECT_EQ(view.seen, QStringList({QStringLiteral("save: ") + folder.filePath(QStringLiteral("bass_vexa.mid")),
                                          QStringLiteral("box: \"%1\" write error.").arg(c.target)}));
        EXPECT_EQ(readFile(output), QByteArray("old"));
        // A temporary file left by the failed write would appear as a second entry.
        EXPECT_EQ(QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("bass_vexa.mid")});
        // The mark says that the result is unsaved even though the controller no longer holds the
        // song.
        EXPECT_TRUE(view.modified);
        EXPECT_TRUE(controller->song().GetTracks().empty());
        EXPECT_FALSE(view.busy);
        // The mark is taken back by hand so that the next round has to set it itself.
        view.modified = false;
    }
    // Written once nothing is in the way; no box.
    open(input);
    // The same target works once the obstacles are gone, so the failures above came from them and
    // not from the path.
    convert({View::file(output)});
    EXPECT_EQ(view.seen, QStringList{QStringLiteral("save: ") + folder.filePath(QStringLiteral("bass_vexa.mid"))});
    EXPECT_NE(readFile(output), QByteArray("old"));
    EXPECT_FALSE(view.modified);
}

TEST_F(ControllerTest, OpeningShowsTheSongOrSaysWhyNot)
{
    TrackBytes late;
    // The XG System On comes at tick 481, one tick after the first note, which is enough for the
    // song to be refused.
    late.Tempo(0, 500000).Program(0, 0, 33).NoteOn(480, 0, 40).XgSystemOn(481).NoteOff(720, 0, 40).End(960);
    TrackBytes gs;
    gs.Tempo(0, 500000).GsReset(0).Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(960);
    const QString gsText = QStringLiteral("This file may be GS song.\r\nThis application does not work well for GS song.");
    // Each case lists the answers given, the questions expected and whether the song opens. The
    // two GS cases have the same bytes and differ in the answer alone, so the answer decides.
    const struct {
        const char *what;
        QByteArray bytes;
        std::deque<View::Answer> answers;
        QStringList seen;
        bool shown;
    } cases[] = {
        {"song", bassSong(), {}, {}, true},
        {"no song", "not a song", {}, {QStringLiteral("box: Unexpected file.")}, false},
        {"a song the engine cannot read (format 2)",
         bytesOf(SmfBytes().Header(2, 1, 480).Track(TrackBytes().Program(0, 0, 33).NoteOn(0, 0, 40).End(480))),
         {},
         {QStringLiteral("box: Unexpected file.")},
         false},
        {"a division in SMPTE frames (25 frames of 40 ticks)",
         bytesOf(SmfBytes().Header(0, 1, 0xE728).Track(TrackBytes().Program(0, 0, 33).NoteOn(0, 0, 40).End(480))),
         {},
         {QStringLiteral("box: Unexpected file.")},
         false},
        {"XG System On late",
         songOf(late),
         {},
         {QStringLiteral("box: The song file which has XGon after the first note event can't be converted.\r\n")},
         false},
        {"GS accepted", songOf(gs), {View::button(View::Ok)}, {QStringLiteral("box: ") + gsText}, true},
        {"GS declined", songOf(gs), {View::button(View::No)}, {QStringLiteral("box: ") + gsText}, false},
    };
    // All cases use the same file name and the same controller, so a refused song also has to
    // clear away what the case before it had opened.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeFile(folder, QStringLiteral("song.mid"), c.bytes);
        view.script = c.answers;
        view.seen.clear();
        view.songShown = false;
        EXPECT_EQ(controller->openSong(path) >= 0, c.shown);
        EXPECT_EQ(view.seen, c.seen);
        EXPECT_EQ(view.songShown, c.shown);
        // For a refused song the right side is the value itself, so the check applies only when
        // the song is shown.
        EXPECT_EQ(view.shownSong, c.shown ? path : view.shownSong);
        EXPECT_EQ(controller->song().GetTracks().empty(), !c.shown);
    }
}

// The engine's time bound holds after the lead-in measure that opening inserts before the first
// note: a song that fits only without it is refused at open.
TEST_F(ControllerTest, TheTimeBoundCountsTheLeadInMeasureTheSongGets)
{
    // The end of the song has to lie below the bound. In the first case bound - 1 - 3840 moves by
    // 3840 to bound - 1 and fits. In the second the end lands exactly on the bound and is refused.
    // In the third it starts at bound - 1 and goes 3839 ticks past. In the fourth nothing is
    // inserted, so bound - 1 stays where it is.
    constexpr std::uint32_t bound = 1u << 28;  // at 960 per quarter note
    constexpr std::uint32_t measure = 3840;    // 4/4 at 960 per quarter note
    const struct {
        const char *what;
        std::uint32_t firstNote, last;
        bool opens;
    } cases[] = {
        {"just fits after the measure", 60, bound - 1 - measure, true},
        {"one tick past the bound after the measure", 60, bound - measure, false},
        {"a tick below the bound", 60, bound - 1, false},
        {"no measure needed: the song's own lead-in is long enough", 960, bound - 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TrackBytes t;
        // The early song has its program change at tick 0. In the late one it moves to 480, still
        // ahead of the note at 960.
        t.Tempo(0, 500000).Program(c.firstNote == 60 ? 0 : 480, 0, 33);
        t.NoteOn(c.firstNote, 0, 40).NoteOff(c.firstNote + 240, 0, 40).End(c.last);
        const QString path =
            writeFile(folder, QStringLiteral("late.mid"), bytesOf(SmfBytes().Header(0, 1, 960).Track(t)));
        view.seen.clear();
        EXPECT_EQ(controller->openSong(path) >= 0, c.opens);
        EXPECT_EQ(view.seen, c.opens ? QStringList() : QStringList{QStringLiteral("box: Unexpected file.")});
        EXPECT_EQ(controller->song().GetTracks().empty(), !c.opens);
        if (!c.opens)
            continue;
        // The song as the engine gets it ends below the bound.
        QByteArray prepared;
        // Saving and loading again puts the inserted measure into real bytes, so the check sees
        // the song with its final times and not the file as it was opened.
        ASSERT_EQ(controller->song().Save(&prepared), 0);
        CSmf reloaded;
        ASSERT_EQ(reloaded.Load(prepared), 0);
        EXPECT_EQ(reloaded.CheckConvertible(), 0);
    }
}

// The folder run.

TEST_F(ControllerTest, ErrorLogLinesCancelLinesAndTheBox)
{
    const QString song = writeFile(folder, QStringLiteral("a.mid"), QByteArray("x"));
    // The log's folder is taken from the current file, so the expected path below is the one
    // beside this song.
    controller->setCurrentFile(song);
    const QString log = QStringLiteral("\r\n>>> ") + song + QStringLiteral("\r\n    Warning : unexpected file.\r\n");
    // Two separate rules show in the cases. The file is written when there is text or when the run
    // did not finish; the box appears when there is text. A cancelled run without messages
    // therefore leaves a file but asks for no attention.
    const struct {
        const char *what;
        QString log;
        bool runFinished;
        bool written;
        QByteArray rest;  // after the first line
        bool box;
    } cases[] = {
        {"finished, empty", QString(), true, false, {}, false},
        {"finished", log, true, true, log.toUtf8(), true},
        {"cancelled, empty", QString(), false, true, "\r\n>>> Canceled.\r\n", false},
        {"cancelled", log, false, true, log.toUtf8() + "\r\n>>> Canceled.\r\n", true},
        // Non-ASCII names go out in the system's 8-bit encoding, UTF-8 here.
        {"accents", QStringLiteral("    Warning : caf\u00e9\r\n"), true, true, "    Warning : caf\xc3\xa9\r\n", true},
    };
    const QString errorLog = folder.filePath(QStringLiteral("Error.log"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a file left by the previous case would be taken for one written by this
        // call.
        QFile::remove(errorLog);
        view.seen.clear();
        controller->writeErrorLog(c.log, c.runFinished);
        ASSERT_EQ(QFile::exists(errorLog), c.written);
        EXPECT_EQ(view.seen, c.box ? QStringList{QStringLiteral("box: Some error occurred. Please confirm in Error.log file.")}
                                   : QStringList());
        if (!c.written)
            continue;
        const QByteArray bytes = readFile(errorLog);
        expectFirstLine(bytes);
        // The first line holds the time and cannot be compared byte for byte, so it is checked by
        // its form. The 2 skips its line end.
        EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.rest);
        // The text already carries \r\n. Converting the line ends once more while writing would
        // produce \r\r\n.
        EXPECT_FALSE(bytes.contains("\r\r"));
    }
}

TEST_F(ControllerTest, ErrorLogGoesBesideTheCurrentSongOrIntoTheRunsFolder)
{
    QDir(folder.path()).mkdir(QStringLiteral("songs"));
    QDir(folder.path()).mkdir(QStringLiteral("other"));
    const QString inRun = writeFile(folder, QStringLiteral("songs/a.mid"), QByteArray("x"));
    const QString before = writeFile(folder, QStringLiteral("other/b.mid"), QByteArray("x"));
    // The list is set directly, as if a run over this folder were under way, without starting one.
    controller->folderFiles() = QStringList{inRun};

    // No song opened before or during the run: the run's folder.
    ASSERT_TRUE(controller->currentFile().isEmpty());
    // With no current file, the first entry of the run's list is what is left to give the folder.
    controller->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("songs/Error.log"))));

    // Otherwise beside the current song.
    controller->setCurrentFile(before);
    controller->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("other/Error.log"))));

    // A log that cannot be created says so, naming it; a log with nothing to say stays silent.
    QFile::remove(folder.filePath(QStringLiteral("other/Error.log")));
    // A folder of the same name stands in the way, so no file can be created there, and this works
    // for root too. The log of the previous step has to be removed first to free the name.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("other/Error.log")));
    view.seen.clear();
    controller->writeErrorLog(QStringLiteral("x\r\n"), false);
    EXPECT_EQ(view.seen, QStringList{QStringLiteral("box: Some error occurred.\r\n\"%1\" write error.")
                                         .arg(folder.filePath(QStringLiteral("other/Error.log")))});
    view.seen.clear();
    // This log would be due because the run was cancelled, and it fails in the same way. Without
    // any message there is nothing lost to report, so no box appears.
    controller->writeErrorLog(QString(), false);
    EXPECT_TRUE(view.seen.isEmpty());
}

TEST_F(ControllerTest, TheGuardEndsTheBusyStateUnlessAConversionStartedAndWritesTheLogWhenAsked)
{
    controller->setCurrentFile(writeFile(folder, QStringLiteral("a.mid"), QByteArray("x")));
    const QString errorLog = folder.filePath(QStringLiteral("Error.log"));
    // The guard works on this variable and not on a copy taken when it is made; that is why the
    // text added later inside the block has to reach the file.
    QString log;
    // enableWindow decides first: in the first case the log is asked for, yet nothing happens,
    // because a started conversion goes on and its end will deal with the state and the log.
    // writeLog counts only when the step really ends here, and runFinished then decides about the
    // cancel line.
    const struct {
        const char *what;
        bool enableWindow, writeLog, runFinished;
        bool enabled;
        QByteArray written;  // after the first line; empty: no file
    } cases[] = {
        {"conversion started", false, true, false, false, {}},
        {"step over", true, false, false, true, {}},
        {"cancelled run", true, true, false, true, "late\r\n\r\n>>> Canceled.\r\n"},
        {"finished run", true, true, true, true, "late\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(errorLog);
        view.busy = true;
        view.seen.clear();
        log.clear();
        {
            // The guard acts when it is destroyed at the end of this block, so every way out of a
            // step gets the same ending. The values checked first are the ones a step gets when it
            // leaves early without setting anything: the window is enabled and no log is written.
            EndOfRunGuard guard(*controller, log);
            EXPECT_TRUE(guard.enableWindow);
            EXPECT_FALSE(guard.writeLog);
            EXPECT_FALSE(guard.runFinished);
            guard.enableWindow = c.enableWindow;
            guard.writeLog = c.writeLog;
            guard.runFinished = c.runFinished;
            log = QStringLiteral("late\r\n");  // the log as it stands when the step is left
        }
        EXPECT_EQ(view.busy, !c.enabled);
        EXPECT_EQ(QFile::exists(errorLog), !c.written.isEmpty());
        if (!c.written.isEmpty()) {
            const QByteArray bytes = readFile(errorLog);
            EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.written);
            // The log has text in both written cases, so exactly one box must have appeared.
            EXPECT_EQ(view.seen.size(), 1);
        }
    }
}

namespace {

// A scripted conversion that hands back a song.
fake_core::Conversion converted(bool hold = false)
{
    // With hold set, the conversion waits inside the fake core until fake_core::Release is called.
    // That gives a test a fixed point in the middle of a run.
    fake_core::Conversion conversion;
    conversion.output = bassSong().toStdString();
    conversion.hold = hold;
    return conversion;
}

const QString ErrorBox = QStringLiteral("box: Some error occurred. Please confirm in Error.log file.");

// A folder of songs and the model Zentro5; runs go over the folder's entries.
class FolderRunTest : public ControllerTest {
protected:
    void SetUp() override
    {
        // The base comes first because choosing a model needs the controller it makes; Zentro5
        // then takes the place of the model chosen there.
        ControllerTest::SetUp();
        chooseModel(QStringLiteral("Zentro5"));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("songs")));
        // The songs have a folder of their own, so a test can put other files beside it without
        // their becoming part of the run.
        songs = folder.filePath(QStringLiteral("songs"));
    }

    QString song(const QString &name, std::uint16_t format = 0)
    {
        return writeFile(folder, QStringLiteral("songs/") + name, bassSong(format));
    }
    QString in(const QString &name) const { return songs + QLatin1Char('/') + name; }
    QStringList outputs() const
    {
        // The pattern also finds outputs of outputs, such as a name with the suffix twice. Links
        // to devices are not plain files and do not appear here.
        return QDir(songs).entryList({QStringLiteral("*_vexa*")}, QDir::Files, QDir::Name);
    }
    QByteArray errorLog() const { return readFile(in(QStringLiteral("Error.log"))); }
    // The log after its first line.
    std::string logText() const
    {
        const QByteArray bytes = errorLog();
        return bytes.mid(bytes.indexOf("\r\n") + 2).toStdString();
    }
    // Between two files of a run the thread is idle while the view is still busy, so the thread's
    // state alone would end the wait too early.
    bool runOver() const { return !view.busy && !controller->isConverting(); }
    // Lets the event loop run until the condition holds; false when it never did.
    static bool runUntil(const std::function<bool()> &done) { return QTest::qWaitFor(done, 60000); }
    void start(std::deque<View::Answer> answers, bool skipErrors)
    {
        view.script = std::move(answers);
        view.seen.clear();
        // The list of entries is taken once, here. Files that appear later, the run's own outputs
        // among them, are not converted in the same run.
        controller->startFolderRun(ConvertController::folderEntries(songs), skipErrors);
    }
    // Runs over the folder with the answers and waits until the run is over; what was asked.
    QStringList run(std::deque<View::Answer> answers = {}, bool skipErrors = true)
    {
        start(std::move(answers), skipErrors);
        // The wait keeps the event loop going, which the run needs in order to pass from one file
        // to the next.
        EXPECT_TRUE(runUntil([this] { return runOver(); }));
        return view.seen;
    }
    // Starts a run whose conversion number `held` (from 1) waits inside the core, and returns when
    // it does; finishHeld lets it go on to the end of the run.
    void startHeld(int held, std::deque<View::Answer> answers = {}, bool skipErrors = true)
    {
        // For held = 2 the script has two conversions: the first returns at once and the second
        // waits. Waiting for the call count to reach 2 means that the first file is done and the
        // second is inside the core, so what the test does next happens at a known moment.
        fake_core::Script core;
        for (int n = 1; n <= held; ++n)
            core.conversions.push_back(converted(n == held));
        fake_core::Reset(core);
        start(std::move(answers), skipErrors);
        EXPECT_TRUE(runUntil([&] { return conversions() == held; }));
    }
    void finishHeld()
    {
        // Everything a test wants to happen during the conversion has to be done before this call.
        fake_core::Release();
        EXPECT_TRUE(runUntil([this] { return runOver(); }));
    }
    static QString header(const QString &path) { return QStringLiteral("\r\n>>> ") + path + QStringLiteral("\r\n"); }
    QString unexpected(const QString &name) const
    {
        return header(in(name)) + QStringLiteral("    Warning : unexpected file.\r\n");
    }
    // The lines of one file with one message about its output.
    QString message(const QString &name, const QString &text, const QString &output) const
    {
        // The text has a %1 for the full path of the output, while the header names the input it
        // came from.
        return header(in(name)) + QStringLiteral("    Warning : ") + text.arg(in(output)) + QStringLiteral("\r\n");
    }
    QString replaceQuestion(const QString &name) const { return QStringLiteral("replace: ") + in(name); }

    QString songs;
};

}  // namespace

TEST_F(FolderRunTest, TheRunTakesFilesAndFoldersNamedMidSortedIgnoringCase)
{
    // Not listed: other names, and system entries (a link to a device, a pipe).
    writeFile(folder, QStringLiteral("songs/notes.txt"), QByteArray("x"));
    // Each of these entries misses the list for its own reason: the ending, the hidden name or the
    // kind of entry. Taking the last two would be harmful, as reading the device has no end and
    // opening a pipe without a writer blocks.
    writeFile(folder, QStringLiteral("songs/.hidden.mid"), bassSong());
    writeFile(folder, QStringLiteral("songs/e.midi"), bassSong());
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), in(QStringLiteral("zero.mid"))));
    ASSERT_EQ(mkfifo(in(QStringLiteral("pipe.mid")).toLocal8Bit().constData(), 0600), 0);
    EXPECT_TRUE(ConvertController::folderEntries(songs).isEmpty());

    // The ending counts in capitals too. In plain byte order "C.mid" would come before both
    // others, so the expected list also proves that the sorting ignores case.
    song(QStringLiteral("b.MID"));
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("C.mid"));
    // A folder with the right ending is listed as well; the run then reports it as an unexpected
    // file.
    ASSERT_TRUE(QDir(songs).mkdir(QStringLiteral("d.mid")));
    EXPECT_EQ(ConvertController::folderEntries(songs),
              QStringList({in(QStringLiteral("a.mid")), in(QStringLiteral("b.MID")), in(QStringLiteral("C.mid")),
                           in(QStringLiteral("d.mid"))}));
}

TEST_F(FolderRunTest, ThreeSongsWithSkipErrorsAreWrittenInTheirFormatsWithoutLogOrBox)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"), 1);
    song(QStringLiteral("c.mid"));
    EXPECT_EQ(run(), QStringList());
    EXPECT_EQ(conversions(), 3);
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid", "c_vexa.mid"}));
    // The first song was made in format 0 and the second in format 1, and each output has to keep
    // the format of its input.
    for (const auto &[name, format] : {std::pair{"a_vexa.mid", 0}, std::pair{"b_vexa.mid", 1}}) {
        CSmf written;
        ASSERT_EQ(written.Load(readFile(in(QString::fromLatin1(name)))), 0) << name;
        quint16 loaded = 9;
        ASSERT_EQ(written.GetFormat(&loaded), 0);
        EXPECT_EQ(loaded, format) << name;
    }
    EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
    // The run ends empty; the last song that loaded is current.
    EXPECT_FALSE(view.modified);
    EXPECT_TRUE(controller->song().GetTracks().empty());
    EXPECT_FALSE(view.songShown);
    EXPECT_EQ(view.shownSong, in(QStringLiteral("c.mid")));
    EXPECT_EQ(view.shownNumber, 3);
    EXPECT_EQ(view.shownCount, 3);
    EXPECT_EQ(controller->currentFile(), in(QStringLiteral("c.mid")));

    // The same folder again: the outputs are converted too, the replaced ones logged.
    fake_core::Reset();
    EXPECT_EQ(run(), QStringList{ErrorBox});
    EXPECT_EQ(conversions(), 6);
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "a_vexa_vexa.mid", "b_vexa.mid", "b_vexa_vexa.mid",
                                      "c_vexa.mid", "c_vexa_vexa.mid"}));
    QString expected;
    // Only the outputs that existed before are logged. The three names with the doubled suffix are
    // new and cause no message.
    for (const QString name : {"a", "b", "c"})
        expected += message(name + QStringLiteral(".mid"), QStringLiteral("The file \"%1\" was replaced."),
                            name + QStringLiteral("_vexa.mid"));
    expectFirstLine(errorLog());
    EXPECT_EQ(logText(), expected.toStdString());
}

TEST_F(FolderRunTest, FilesThatFailAreLoggedAndTheRunGoesOn)
{
    // Good songs stand first and last, so the final one proves that the run got past all the
    // failures between them.
    song(QStringLiteral("a.mid"));
    writeFile(folder, QStringLiteral("songs/b.mid"), QByteArray("not a song"));
    ASSERT_TRUE(QDir(songs).mkdir(QStringLiteral("c.mid")));
    // d converts nothing: its only channel is off.
    TrackBytes silent;
    silent.Program(0, 0, 33).End(480);
    writeFile(folder, QStringLiteral("songs/d.mid"), songOf(silent));
    // e is refused for its XG System On after the first note.
    TrackBytes late;
    late.Tempo(0, 500000).Program(0, 0, 33).NoteOn(480, 0, 40).XgSystemOn(481).NoteOff(720, 0, 40).End(960);
    writeFile(folder, QStringLiteral("songs/e.mid"), songOf(late));
    song(QStringLiteral("f.mid"));

    // The failures are collected: one box at the end stands for all of them.
    EXPECT_EQ(run(), QStringList{ErrorBox});
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "f_vexa.mid"}));
    expectFirstLine(errorLog());
    // The entries follow the order of the files. For e.mid the text about XGon comes first,
    // without the usual prefix, and the header and warning for the file come after it.
    EXPECT_EQ(logText(),
              (unexpected(QStringLiteral("b.mid")) + unexpected(QStringLiteral("c.mid")) +
               header(in(QStringLiteral("d.mid"))) + QStringLiteral("    Warning : There is no process channel\r\n") +
               QStringLiteral("The song file which has XGon after the first note event can't be converted.\r\n") +
               unexpected(QStringLiteral("e.mid")))
                  .toStdString());
    EXPECT_FALSE(view.modified);
}

TEST_F(FolderRunTest, CancelEndsTheRunAfterSavingTheCurrentFile)
{
    // In both cases the cancel comes during the second file. With five files three are left
    // undone, so the run counts as cancelled; with two nothing is left, and it ends like a
    // complete run without a log.
    const struct {
        const char *what;
        int files;
        bool cancelLines;  // false: the run ends as complete
    } cases[] = {{"second of five", 5, true}, {"last file", 2, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is made anew for each case, since outputs or a log from the case before would
        // change both the list of files and the checks.
        QDir(songs).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(songs));
        for (int n = 0; n < c.files; ++n)
            song(QString(QChar(u'a' + n)) + QStringLiteral(".mid"));
        startHeld(2);
        EXPECT_TRUE(view.busy);
        // While the second file converts, the song is marked as modified; the mark goes away when
        // the output has been saved.
        EXPECT_TRUE(view.modified);
        EXPECT_EQ(view.shownNumber, 2);
        EXPECT_EQ(view.shownCount, c.files);
        // The request arrives while the core holds the conversion. It does not break that
        // conversion off: the file is finished and saved, and the run stops before the next one.
        controller->cancel();
        finishHeld();
        EXPECT_TRUE(view.seen.isEmpty()) << view.seen.join(' ').toStdString();
        EXPECT_EQ(conversions(), 2);
        EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
        if (c.cancelLines) {
            // Written though empty, with the cancel lines; no box.
            const QByteArray log = errorLog();
            expectFirstLine(log);
            EXPECT_TRUE(log.endsWith(">\r\n\r\n>>> Canceled.\r\n"));
            EXPECT_EQ(logText(), std::string("\r\n>>> Canceled.\r\n"));
        } else {
            EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
        }
        EXPECT_FALSE(view.busy);
        EXPECT_FALSE(view.songShown);
    }
}

// Outputs written before the run are listed too: those that are not songs are unexpected files.
TEST_F(FolderRunTest, RenameInTheReplaceQuestionAsksForEveryLaterNewOutput)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    song(QStringLiteral("c.mid"));
    // The files are taken in the order a, a_vexa, b, c, c_vexa. The old outputs are not songs, so
    // each one read in that state would add a warning to the log.
    writeFile(folder, QStringLiteral("songs/a_vexa.mid"), QByteArray("old"));
    writeFile(folder, QStringLiteral("songs/c_vexa.mid"), QByteArray("old"));
    // The chosen names lie outside the songs folder, so they do not show up in outputs().
    const QString renamedA = folder.filePath(QStringLiteral("renamed_a.mid"));
    const QString renamedB = folder.filePath(QStringLiteral("renamed_b.mid"));
    // Save opens the dialog for a and is remembered: b has no old output, yet it gets a dialog
    // too. An output that does exist brings the question back, as c shows, and Yes then replaces
    // the remembered answer.
    EXPECT_EQ(run({View::button(View::Save), View::file(renamedA), View::file(renamedB), View::button(View::Yes)},
                  false),
              QStringList({replaceQuestion(QStringLiteral("a_vexa.mid")),
                           QStringLiteral("save: ") + in(QStringLiteral("a_vexa.mid")),
                           QStringLiteral("save: ") + in(QStringLiteral("b_vexa.mid")),
                           replaceQuestion(QStringLiteral("c_vexa.mid")), ErrorBox}));
    // a and b under the chosen names; c over its old output after Yes, and Yes stands for the
    // new c_vexa.mid, whose output is written without a dialog.
    EXPECT_TRUE(QFile::exists(renamedA));
    EXPECT_TRUE(QFile::exists(renamedB));
    EXPECT_EQ(readFile(in(QStringLiteral("a_vexa.mid"))), QByteArray("old"));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "c_vexa.mid", "c_vexa_vexa.mid"}));
    EXPECT_NE(readFile(in(QStringLiteral("c_vexa.mid"))), QByteArray("old"));
    // By the time c_vexa.mid is reached it holds the new song, so it converts without a warning.
    // Outputs saved under another name are not logged.
    EXPECT_EQ(logText(), (unexpected(QStringLiteral("a_vexa.mid")) +
                          message(QStringLiteral("c.mid"), QStringLiteral("The file \"%1\" was replaced."),
                                  QStringLiteral("c_vexa.mid")))
                             .toStdString());
    EXPECT_FALSE(view.modified);
}

TEST_F(FolderRunTest, NoInTheReplaceQuestionKeepsLaterNewOutputsUnwritten)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    writeFile(folder, QStringLiteral("songs/a_vexa.mid"), QByteArray("old"));
    // The one No also covers b, although b_vexa.mid does not exist and nothing would have been
    // replaced. b is logged with the same words as a.
    EXPECT_EQ(run({View::button(View::No)}, false),
              QStringList({replaceQuestion(QStringLiteral("a_vexa.mid")), ErrorBox}));
    EXPECT_EQ(outputs(), QStringList{"a_vexa.mid"});
    EXPECT_EQ(readFile(in(QStringLiteral("a_vexa.mid"))), QByteArray("old"));
    const QString canceled = QStringLiteral("Replacing \"%1\" was canceled.");
    EXPECT_EQ(logText(), (message(QStringLiteral("a.mid"), canceled, QStringLiteral("a_vexa.mid")) +
                          unexpected(QStringLiteral("a_vexa.mid")) +
                          message(QStringLiteral("b.mid"), canceled, QStringLiteral("b_vexa.mid")))
                             .toStdString());
    // The last song was not written: it stays marked for "Save document?".
    EXPECT_TRUE(view.modified);
}

TEST_F(FolderRunTest, CancelInTheReplaceQuestionOfTheLastFileEndsTheRunAsComplete)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    // The run is stopped inside the second conversion so that the old output can be placed at a
    // moment when the list of files is already fixed.
    startHeld(2, {View::button(View::Cancel)}, false);
    // b's output appears while b converts, so it is not in the run's list.
    writeFile(folder, QStringLiteral("songs/b_vexa.mid"), QByteArray("old"));
    finishHeld();
    EXPECT_EQ(view.seen, QStringList({replaceQuestion(QStringLiteral("b_vexa.mid")), ErrorBox}));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    EXPECT_EQ(readFile(in(QStringLiteral("b_vexa.mid"))), QByteArray("old"));
    // No cancel line follows, because no file was left to be skipped. The box appears all the
    // same, since the refused replacement is in the log.
    EXPECT_EQ(logText(), message(QStringLiteral("b.mid"), QStringLiteral("Replacing \"%1\" was canceled."),
                                 QStringLiteral("b_vexa.mid"))
                             .toStdString());
}

TEST_F(FolderRunTest, CancelInTheReplaceQuestionBeforeTheLastFileEndsTheRunAsCancelled)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    writeFile(folder, QStringLiteral("songs/a_vexa.mid"), QByteArray("old"));
    EXPECT_EQ(run({View::button(View::Cancel)}, false),
              QStringList({replaceQuestion(QStringLiteral("a_vexa.mid")), ErrorBox}));
    // The question comes after a has been converted. The two entries behind it, a_vexa.mid and
    // b.mid, are not touched, and this is what makes the run count as cancelled.
    EXPECT_EQ(conversions(), 1);
    EXPECT_EQ(outputs(), QStringList{"a_vexa.mid"});
    EXPECT_EQ(logText(), (message(QStringLiteral("a.mid"), QStringLiteral("Replacing \"%1\" was canceled."),
                                  QStringLiteral("a_vexa.mid")) +
                          QStringLiteral("\r\n>>> Canceled.\r\n"))
                             .toStdString());
}

TEST_F(FolderRunTest, WithoutSkipErrorsTheThreadsMessagesShowForEachFile)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    fake_core::Script failing;
    // The script covers the first conversion only; the second one finds the script used up and
    // succeeds, which is why b gets its output.
    failing.conversions = {fake_core::Conversion{}};
    failing.conversions[0].ok = false;
    fake_core::Reset(failing);
    // The box joins both messages in one text with a line break, while the log gives each a
    // warning line of its own.
    EXPECT_EQ(run({View::button(View::Ok)}, false),
              QStringList({QStringLiteral("box: Conversion Error!!\nThere is no process channel"), ErrorBox}));
    EXPECT_EQ(outputs(), QStringList{"b_vexa.mid"});
    EXPECT_EQ(logText(),
              (header(in(QStringLiteral("a.mid"))) +
               QStringLiteral("    Warning : Conversion Error!!\r\n    Warning : There is no process channel\r\n"))
                  .toStdString());
}

TEST_F(FolderRunTest, AnEmptyOrBrokenResultStopsTheRunWithoutALog)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    // An empty result and one that is no song are treated alike. This is unlike a conversion that
    // reports failure, after which the run goes on to the next file.
    for (const char *output : {"", "broken"}) {
        SCOPED_TRACE(output);
        fake_core::Script script;
        script.conversions = {fake_core::Conversion{}};
        script.conversions[0].output = output;
        fake_core::Reset(script);
        EXPECT_EQ(run(), QStringList());
        // The second song was not started, so the run really stopped and did not merely skip the
        // file.
        EXPECT_EQ(conversions(), 1);
        EXPECT_TRUE(outputs().isEmpty());
        EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
        EXPECT_FALSE(view.busy);
        EXPECT_TRUE(controller->song().GetTracks().empty());
        EXPECT_FALSE(view.songShown);
        // The result was not saved.
        EXPECT_TRUE(view.modified);
        // The next round must set the mark again by itself.
        view.modified = false;
    }
}

TEST_F(FolderRunTest, SkipErrorsDecidesTheGsQuestionAndTheDeletedNotesList)
{
    chooseModel(QStringLiteral("Lumare(Sendo)"));
    TrackBytes gs;
    gs.Tempo(0, 500000).GsReset(0).Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(960);
    // Channel 10 plays a standard kit whose notes 27 and 28 the kit drops.
    TrackBytes drums;
    // Channels count from 0 here, so 9 is the drum channel 10. Controller 0 is the bank select,
    // sent before the program change that it applies to.
    drums.Tempo(0, 500000).Control(0, 9, 0, 127).Program(0, 9, 0);
    // Note 36 is kept by the kit, so the song still has something to convert after 27 and 28 are
    // dropped.
    drums.NoteOn(480, 9, 27).NoteOff(600, 9, 27).NoteOn(720, 9, 28).NoteOff(840, 9, 28).NoteOn(960, 9, 36);
    drums.NoteOff(1080, 9, 36).End(1440);
    writeFile(folder, QStringLiteral("songs/a.mid"), songOf(gs));
    writeFile(folder, QStringLiteral("songs/b.mid"), songOf(drums));
    const QString gsWarning = QStringLiteral("    Warning : This file may be GS song.\r\n"
                                             "        This application does not work well for GS song.\r\n");

    // Skipping: no question and no list; both convert; the GS warning is logged.
    EXPECT_EQ(run(), QStringList{ErrorBox});
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    EXPECT_EQ(logText(), (header(in(QStringLiteral("a.mid"))) + gsWarning).toStdString());

    // Asking: No to the GS question and a declined list skip both files.
    for (const char *name : {"a_vexa.mid", "b_vexa.mid"})
        QFile::remove(in(QString::fromLatin1(name)));
    // The call record is cleared so that the 0 conversions checked below refer to the second run.
    fake_core::Reset();
    const QStringList seen = run({View::button(View::No), View::reject()}, false);
    // This has to be an ASSERT, because the entries are read by index right after it.
    ASSERT_EQ(seen.size(), 3) << seen.join(' ').toStdString();
    EXPECT_EQ(seen[0],
              QStringLiteral("box: This file may be GS song.\r\nThis application does not work well for GS song."));
    EXPECT_TRUE(seen[1].startsWith(QStringLiteral("deleted notes: Some Note will be deleted in this process.")))
        << seen[1].toStdString();
    EXPECT_EQ(seen[2], ErrorBox);
    EXPECT_EQ(conversions(), 0);
    EXPECT_TRUE(outputs().isEmpty());
    // Declining the GS question is logged, while declining the list of deleted notes leaves no
    // line for b.mid.
    EXPECT_EQ(logText(), (header(in(QStringLiteral("a.mid"))) + QStringLiteral("    Warning : canceled GS file.\r\n"))
                             .toStdString());
}

TEST_F(FolderRunTest, AWriteThatFailsIsLoggedTheOldOutputKeptAndTheRunGoesOn)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    writeFile(folder, QStringLiteral("songs/a_vexa.mid"), QByteArray("old"));
    // a's result is too long for the files of the process; b's is short.
    fake_core::Script script;
    script.conversions.push_back({true, longSong().toStdString(), false, {}});
    fake_core::Reset(script);
    {
        // 4096 bytes are too few for the result of a but enough for that of b and for the log
        // itself. The run is therefore able to report the failure in the usual way.
        FileSizeLimit limit(4096);
        start({}, true);
        EXPECT_TRUE(runUntil([this] { return runOver(); }));
    }
    EXPECT_EQ(view.seen, QStringList{ErrorBox});
    EXPECT_EQ(conversions(), 2);
    EXPECT_EQ(readFile(in(QStringLiteral("a_vexa.mid"))), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("b_vexa.mid"))).isFile());
    // The hidden and system entries are listed too, so that a temporary file left over from the
    // failed write would be noticed.
    EXPECT_EQ(QDir(songs).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              QStringList({"Error.log", "a.mid", "a_vexa.mid", "b.mid", "b_vexa.mid"}));
    // The replacement did not happen: only the failure is logged.
    const QString log = message(QStringLiteral("a.mid"), QStringLiteral("\"%1\" write error."), QStringLiteral("a_vexa.mid"));
    // The kept old output is the next entry of the list. As it is not a song, it adds a warning of
    // its own.
    EXPECT_EQ(logText(), (log + unexpected(QStringLiteral("a_vexa.mid"))).toStdString());
    // The last song was saved, and its mark is the one that counts at the end; the earlier failure
    // stays in the log alone.
    EXPECT_FALSE(view.modified);

    // A device is written in place; a link to a full disk fails the same way.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        return;
    // The second part starts from an empty folder, because the log and outputs of the first would
    // be in the way.
    QDir(songs).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(songs));
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    // The link counts as a system entry, so the run does not take it as an input. That is why the
    // log below has one line for a.mid and no warning about the output.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), in(QStringLiteral("a_vexa.mid"))));
    fake_core::Reset();
    EXPECT_EQ(run(), QStringList{ErrorBox});
    EXPECT_EQ(conversions(), 2);
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("b_vexa.mid"))).isFile());
    EXPECT_EQ(logText(),
              message(QStringLiteral("a.mid"), QStringLiteral("\"%1\" write error."), QStringLiteral("a_vexa.mid"))
                  .toStdString());
}

// When neither the songs nor the log can be written, the box says so: how many songs were not
// saved and where the log should have been. An old log stays as it was.
TEST_F(FolderRunTest, ARunThatCanWriteNeitherItsSongsNorItsLogSaysSo)
{
    enum Obstacle { FullDisk, ReadOnly };
    const struct {
        const char *what;
        Obstacle obstacle;
    } cases[] = {{"a full disk", FullDisk}, {"a read-only folder", ReadOnly}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(songs).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(songs));
        song(QStringLiteral("a.mid"));
        song(QStringLiteral("b.mid"));
        writeFile(folder, QStringLiteral("songs/Error.log"), QByteArray("old log"));
        fake_core::Reset();
        {
            std::optional<FileSizeLimit> limit;
            std::optional<ReadOnlyFolder> readOnly;
            // 16 bytes are too few for anything the run writes: a song needs 14 bytes for its
            // header and 8 more to begin a track, and the first line of the log is longer as well.
            // In the read-only folder it is the creation of files that fails.
            if (c.obstacle == FullDisk)
                limit.emplace(16);
            else
                readOnly.emplace(folder, songs);
            // The run has to end inside the block, since the log is written at its end and must
            // meet the same obstacle. The lost songs are reported by number, as there is no log to
            // list them in.
            EXPECT_EQ(run(), QStringList{QStringLiteral("box: 2 converted songs could not be saved.\r\n"
                                                        "\"%1\" write error.")
                                             .arg(in(QStringLiteral("Error.log")))});
        }
        // Both songs were converted, so the number in the box counts results that could not be
        // saved and not songs that failed to convert.
        EXPECT_EQ(conversions(), 2);
        EXPECT_TRUE(outputs().isEmpty());
        EXPECT_EQ(QDir(songs).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  QStringList({"Error.log", "a.mid", "b.mid"}));
        // The old log is kept whole, so a failed log does not cost the user the previous one.
        EXPECT_EQ(errorLog(), QByteArray("old log"));
        EXPECT_FALSE(view.busy);
    }
}
