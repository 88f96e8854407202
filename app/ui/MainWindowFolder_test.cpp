// The folder conversion against the fake core: the confirmation dialog, the error log and the
// guard that ends a step, and whole runs over private folders with held conversions, scripted
// answers to every dialog and the cancel button.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

#include "SmfBytes.h"
#include "song/CSmf.h"
#include "testing/DialogScript.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "ui/ConfirmationDialog.h"
#include "ui/ConvertThread.h"
#include "ui/EndOfRunGuard.h"

namespace {

using In = MainWindowInside;

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first line of "Error.log" without its line end; checks its form.
void expectFirstLine(const QByteArray &log)
{
    const qsizetype end = log.indexOf("\r\n");
    ASSERT_GT(end, 0);
    const QString first = QString::fromUtf8(log.left(end));
    const QRegularExpression form(
        QStringLiteral("^\\*\\*\\* QUORVEL V2\\.0\\.0 <(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d)>$"));
    const QRegularExpressionMatch match = form.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    // Local date and time of the write.
    const QDateTime stamp = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy/MM/dd hh:mm"));
    EXPECT_TRUE(stamp.isValid());
    EXPECT_LE(qAbs(stamp.secsTo(QDateTime::currentDateTime())), 24 * 3600);
}

class FolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_core::Reset();
        QFile::remove(In::settingsFile());
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        window.reset();
        QFile::remove(In::settingsFile());
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST(ConfirmationDialogTest, FormFollowsItsTable)
{
    ConfirmationDialog dialog;
    EXPECT_STREQ(dialog.metaObject()->className(), "ConfirmationDialog");
    EXPECT_EQ(dialog.metaObject()->methodOffset(), dialog.metaObject()->methodCount());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("ConfirmationDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirmation"));
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.size(), QSize(258, 90));
    EXPECT_EQ(dialog.minimumSize(), QSize(258, 90));
    EXPECT_EQ(dialog.maximumSize(), QSize(258, 90));

    EXPECT_EQ(dialog.lblText->text(), QStringLiteral("Are you sure to convert all files in this folder ?"));
    EXPECT_EQ(dialog.btnConvert->text(), QStringLiteral("Convert"));
    EXPECT_EQ(dialog.btnCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.btnSkip->text(), QStringLiteral("Skip Errors"));
    EXPECT_TRUE(dialog.btnSkip->isChecked());

    // Layouts: text, buttons between two expanding spacers, check box.
    EXPECT_EQ(dialog.layout(), dialog.layoutConfirmation);
    EXPECT_EQ(dialog.layoutConfirmation->objectName(), QStringLiteral("layoutConfirmation"));
    EXPECT_EQ(dialog.layoutConfirmation->spacing(), 8);
    EXPECT_EQ(dialog.layoutConfirmation->contentsMargins(), QMargins(8, 8, 8, 8));
    ASSERT_EQ(dialog.layoutConfirmation->count(), 3);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(0)->widget(), dialog.lblText);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(1)->layout(), dialog.layoutHorizontal);
    EXPECT_EQ(dialog.layoutConfirmation->itemAt(2)->widget(), dialog.btnSkip);
    EXPECT_EQ(dialog.layoutHorizontal->objectName(), QStringLiteral("layoutHorizontal"));
    EXPECT_EQ(dialog.layoutHorizontal->spacing(), 8);
    EXPECT_EQ(dialog.layoutHorizontal->contentsMargins(), QMargins(0, 0, 0, 0));
    ASSERT_EQ(dialog.layoutHorizontal->count(), 4);
    for (int i : {0, 3}) {
        QSpacerItem *spacer = dialog.layoutHorizontal->itemAt(i)->spacerItem();
        ASSERT_NE(spacer, nullptr) << i;
        EXPECT_EQ(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding) << i;
    }
    EXPECT_EQ(dialog.layoutHorizontal->itemAt(1)->widget(), dialog.btnConvert);
    EXPECT_EQ(dialog.layoutHorizontal->itemAt(2)->widget(), dialog.btnCancel);
}

TEST(ConfirmationDialogTest, TheQuestionFitsTheFixedWidth)
{
    ConfirmationDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QLabel *label = dialog.lblText;
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
}

TEST(ConfirmationDialogTest, ConvertAcceptsCancelAndClosingReject)
{
    const struct {
        const char *what;
        std::function<void(ConfirmationDialog &)> act;
        int result;
    } cases[] = {
        {"Convert", [](ConfirmationDialog &d) { d.btnConvert->click(); }, QDialog::Accepted},
        {"Cancel", [](ConfirmationDialog &d) { d.btnCancel->click(); }, QDialog::Rejected},
        {"close button", [](ConfirmationDialog &d) { d.close(); }, QDialog::Rejected},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ConfirmationDialog dialog;
        dialog.setResult(-1);
        dialog.show();
        c.act(dialog);
        EXPECT_EQ(dialog.result(), c.result);
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST_F(FolderTest, ErrorLogLinesCancelLinesAndTheBox)
{
    const QString song = write(QStringLiteral("a.mid"), "x");
    window->setCurrentFile(song);
    const QString log = QStringLiteral("\r\n>>> ") + song + QStringLiteral("\r\n    Warning : unexpected file.\r\n");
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
        QFile::remove(errorLog);
        ModalAnswer box;
        window->writeErrorLog(c.log, c.runFinished);
        ASSERT_EQ(QFile::exists(errorLog), c.written);
        EXPECT_EQ(box.answered, c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(box.title, QStringLiteral("QUORVEL"));
            EXPECT_EQ(box.text, QStringLiteral("Some error occurred. Please confirm in Error.log file."));
        }
        if (!c.written)
            continue;
        const QByteArray bytes = readAll(errorLog);
        expectFirstLine(bytes);
        EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.rest);
        EXPECT_FALSE(bytes.contains("\r\r"));
    }
}

TEST_F(FolderTest, ErrorLogGoesBesideTheCurrentSongOrIntoTheRunsFolder)
{
    QDir(folder.path()).mkdir(QStringLiteral("songs"));
    QDir(folder.path()).mkdir(QStringLiteral("other"));
    const QString inRun = write(QStringLiteral("songs/a.mid"), "x");
    const QString before = write(QStringLiteral("other/b.mid"), "x");
    In::folderFiles(*window) = QStringList{inRun};
    ModalAnswer box;

    // No song opened before or during the run: the run's folder.
    ASSERT_TRUE(In::currentFile(*window).isEmpty());
    window->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("songs/Error.log"))));

    // Otherwise beside the current song.
    window->setCurrentFile(before);
    window->writeErrorLog(QStringLiteral("x\r\n"), true);
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("other/Error.log"))));

    // A log that cannot be created: nothing, no box.
    QFile::remove(folder.filePath(QStringLiteral("other/Error.log")));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("other/Error.log")));
    const int answered = box.answered;
    window->writeErrorLog(QStringLiteral("x\r\n"), false);
    EXPECT_EQ(box.answered, answered);
}

TEST_F(FolderTest, TheGuardEnablesTheWindowUnlessAConversionStartedAndWritesTheLogWhenAsked)
{
    const QString song = write(QStringLiteral("a.mid"), "x");
    window->setCurrentFile(song);
    const QString errorLog = folder.filePath(QStringLiteral("Error.log"));
    QString log;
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
        QMetaObject::invokeMethod(window.get(), "disableGUI");
        log.clear();
        ModalAnswer box;
        {
            EndOfRunGuard guard(*window, log);
            EXPECT_TRUE(guard.enableWindow);
            EXPECT_FALSE(guard.writeLog);
            EXPECT_FALSE(guard.runFinished);
            guard.enableWindow = c.enableWindow;
            guard.writeLog = c.writeLog;
            guard.runFinished = c.runFinished;
            log = QStringLiteral("late\r\n");  // the log as it stands when the step is left
        }
        EXPECT_EQ(window->acceptDrops(), c.enabled);
        EXPECT_EQ(window->lblMask->isHidden(), c.enabled);
        EXPECT_EQ(QFile::exists(errorLog), !c.written.isEmpty());
        if (!c.written.isEmpty()) {
            const QByteArray bytes = readAll(errorLog);
            EXPECT_EQ(bytes.mid(bytes.indexOf("\r\n") + 2), c.written);
            EXPECT_EQ(box.answered, 1);
        }
    }
}

namespace {

using Script = DialogScript;

QByteArray bytesOf(const qvtest::SmfBytes &smf)
{
    const qvtest::Bytes bytes = smf.Data();
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// A format-0 song of one track.
QByteArray songOf(const qvtest::TrackBytes &track)
{
    return bytesOf(qvtest::SmfBytes().Header(0, 1, 480).Track(track));
}

// Channel 0 plays a bass with notes, which converts with the model Zentro5.
QByteArray bassSong(std::uint16_t format = 0)
{
    qvtest::TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 33);
    t.NoteOn(480, 0, 40).NoteOff(720, 0, 40).NoteOn(960, 0, 43).NoteOff(1200, 0, 43).End(1440);
    if (format == 0)
        return songOf(t);
    qvtest::TrackBytes conductor;
    conductor.Tempo(0, 500000).End(0);
    return bytesOf(qvtest::SmfBytes().Header(1, 2, 480).Track(conductor).Track(t));
}

// A scripted conversion that hands back a song.
fake_core::Conversion converted(bool hold = false)
{
    fake_core::Conversion conversion;
    conversion.output = bassSong().toStdString();
    conversion.hold = hold;
    return conversion;
}

// A folder of songs and a window with the model Zentro5; runs are started through openFolder.
class FolderRunTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        In::chooseModel(*window, QStringLiteral("Zentro5"));
        ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("songs")));
        songs = folder.filePath(QStringLiteral("songs"));
    }

    QString song(const QString &name, std::uint16_t format = 0)
    {
        return write(QStringLiteral("songs/") + name, bassSong(format));
    }
    QString in(const QString &name) const { return songs + QLatin1Char('/') + name; }
    QStringList outputs() const
    {
        return QDir(songs).entryList({QStringLiteral("*_vexa*")}, QDir::Files, QDir::Name);
    }
    QByteArray errorLog() const { return readAll(in(QStringLiteral("Error.log"))); }
    // The log after its first line.
    std::string logText() const
    {
        const QByteArray bytes = errorLog();
        return bytes.mid(bytes.indexOf("\r\n") + 2).toStdString();
    }
    int conversions() const
    {
        int n = 0;
        for (const std::string &name : fake_core::CallNames())
            n += name == "ConvertSmf";
        return n;
    }
    bool runOver() const { return window->acceptDrops() && !In::thread(*window).isRunning(); }
    // Lets the event loop run until the condition holds; false when it never did.
    static bool runUntil(const std::function<bool()> &done) { return QTest::qWaitFor(done, 60000); }
    // Starts a run with the script armed and waits until it is over.
    QStringList run(std::deque<Script::Step> steps)
    {
        Script script(std::move(steps));
        QMetaObject::invokeMethod(window.get(), "openFolder");
        EXPECT_TRUE(runUntil([this] { return runOver(); }));
        return script.seen;
    }
    // Starts a run whose conversion number `held` (from 1) waits inside the core, and returns when
    // it does; finishHeld lets it go on to the end of the run.
    std::unique_ptr<Script> startHeld(int held, std::deque<Script::Step> steps)
    {
        fake_core::Script core;
        for (int n = 1; n <= held; ++n)
            core.conversions.push_back(converted(n == held));
        fake_core::Reset(core);
        auto script = std::make_unique<Script>(std::move(steps));
        QMetaObject::invokeMethod(window.get(), "openFolder");
        EXPECT_TRUE(runUntil([&] { return conversions() == held; }));
        return script;
    }
    void finishHeld()
    {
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
        return header(in(name)) + QStringLiteral("    Warning : ") + text.arg(in(output)) + QStringLiteral("\r\n");
    }

    QString songs;
};

const QString FolderDialog = QStringLiteral("QFileDialog: Folder");
const QString Confirmation = QStringLiteral("ConfirmationDialog: Confirmation");
const QString ErrorBox = QStringLiteral("box: Some error occurred. Please confirm in Error.log file.");

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("box: \"%1\" already exists. Do you want to replace it ?").arg(path);
}

}  // namespace

TEST_F(FolderRunTest, AFolderWithoutSongsOrARejectedConfirmationChangesNothing)
{
    // Nothing matches: no dialog after the folder, nothing changes.
    write(QStringLiteral("songs/notes.txt"), "x");
    write(QStringLiteral("songs/.hidden.mid"), bassSong());
    write(QStringLiteral("songs/e.midi"), bassSong());
    // System entries: a link to a device and a pipe.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), in(QStringLiteral("zero.mid"))));
    ASSERT_EQ(mkfifo(in(QStringLiteral("pipe.mid")).toLocal8Bit().constData(), 0600), 0);
    In::folderFiles(*window) = QStringList{QStringLiteral("/before.mid")};
    // The dialog starts at the current song.
    const QString current = write(QStringLiteral("current.mid"), bassSong());
    window->setCurrentFile(current);
    QString shown;
    EXPECT_EQ(run({Script::folder(songs, &shown)}), QStringList{FolderDialog});
    EXPECT_EQ(shown, folder.path());
    EXPECT_EQ(In::folderFiles(*window), QStringList{QStringLiteral("/before.mid")});

    // Entries: files and folders, any case of ".mid", sorted by name ignoring case.
    song(QStringLiteral("b.MID"));
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("C.mid"));
    ASSERT_TRUE(QDir(songs).mkdir(QStringLiteral("d.mid")));
    const QStringList listed{in(QStringLiteral("a.mid")), in(QStringLiteral("b.MID")), in(QStringLiteral("C.mid")),
                             in(QStringLiteral("d.mid"))};
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "Cancel" : "closed");
        In::folderFiles(*window).clear();
        const Script::Step reject = byButton ? Script::confirm(false)
                                             : Script::Step([](QWidget &w) { w.close(); });
        EXPECT_EQ(run({Script::folder(songs), reject}), QStringList({FolderDialog, Confirmation}));
        EXPECT_EQ(In::folderFiles(*window), listed);
        EXPECT_TRUE(window->acceptDrops());
        EXPECT_TRUE(window->lblMask->isHidden());
        EXPECT_EQ(conversions(), 0);
        EXPECT_TRUE(outputs().isEmpty());
        EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
    }

    // An unsaved converted song: Cancel in "Save document?" asks for no folder; No discards it.
    window->setWindowTitle(QStringLiteral("song.mid[*] - QUORVEL V2.0"));
    window->setWindowModified(true);
    EXPECT_EQ(run({Script::button(QMessageBox::Cancel)}), QStringList{QStringLiteral("box: Save document?")});
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(run({Script::button(QMessageBox::No), Script::reject()}),
              QStringList({QStringLiteral("box: Save document?"), FolderDialog}));
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(FolderRunTest, ThreeSongsWithSkipErrorsAreWrittenInTheirFormatsWithoutLogOrBox)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"), 1);
    song(QStringLiteral("c.mid"));
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}), QStringList({FolderDialog, Confirmation}));
    EXPECT_EQ(conversions(), 3);
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid", "c_vexa.mid"}));
    for (const auto &[name, format] : {std::pair{"a_vexa.mid", 0}, std::pair{"b_vexa.mid", 1}}) {
        CSmf written;
        ASSERT_EQ(written.Load(readAll(in(QString::fromLatin1(name)))), 0) << name;
        quint16 loaded = 9;
        ASSERT_EQ(written.GetFormat(&loaded), 0);
        EXPECT_EQ(loaded, format) << name;
    }
    EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
    // The window ends enabled and empty; the last song that loaded is current, not recorded.
    EXPECT_TRUE(window->lblMask->isHidden());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(In::song(*window).GetTracks().empty());
    EXPECT_TRUE(In::row(*window, 0).txtProgNo->isHidden());
    EXPECT_TRUE(window->btnCancel->isHidden());
    EXPECT_FALSE(window->btnExit->isHidden());
    EXPECT_EQ(In::currentFile(*window), in(QStringLiteral("c.mid")));
    EXPECT_TRUE(In::recentFiles(*window)[0]->text().isEmpty());

    // The same folder again: the outputs are converted too, the replaced ones logged.
    fake_core::Reset();
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}),
              QStringList({FolderDialog, Confirmation, ErrorBox}));
    EXPECT_EQ(conversions(), 6);
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "a_vexa_vexa.mid", "b_vexa.mid", "b_vexa_vexa.mid",
                                      "c_vexa.mid", "c_vexa_vexa.mid"}));
    QString expected;
    for (const QString name : {"a", "b", "c"})
        expected += message(name + QStringLiteral(".mid"), QStringLiteral("The file \"%1\" was replaced."),
                            name + QStringLiteral("_vexa.mid"));
    expectFirstLine(errorLog());
    EXPECT_EQ(logText(), expected.toStdString());
}

TEST_F(FolderRunTest, FilesThatFailAreLoggedAndTheRunGoesOn)
{
    song(QStringLiteral("a.mid"));
    write(QStringLiteral("songs/b.mid"), "not a song");
    ASSERT_TRUE(QDir(songs).mkdir(QStringLiteral("c.mid")));
    // d converts nothing: its only channel is off.
    qvtest::TrackBytes silent;
    silent.Program(0, 0, 33).End(480);
    write(QStringLiteral("songs/d.mid"), songOf(silent));
    // e is refused for its XG System On after the first note.
    qvtest::TrackBytes late;
    late.Tempo(0, 500000).Program(0, 0, 33).NoteOn(480, 0, 40).XgSystemOn(481).NoteOff(720, 0, 40).End(960);
    write(QStringLiteral("songs/e.mid"), songOf(late));
    song(QStringLiteral("f.mid"));

    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}), QStringList({FolderDialog, Confirmation, ErrorBox}));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "f_vexa.mid"}));
    expectFirstLine(errorLog());
    EXPECT_EQ(logText(),
              (unexpected(QStringLiteral("b.mid")) + unexpected(QStringLiteral("c.mid")) +
               header(in(QStringLiteral("d.mid"))) + QStringLiteral("    Warning : There is no process channel\r\n") +
               QStringLiteral("The song file which has XGon after the first note event can't be converted.\r\n") +
               unexpected(QStringLiteral("e.mid")))
                  .toStdString());
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(FolderRunTest, CancelDuringTheSecondOfFiveEndsTheRunAfterSavingIt)
{
    for (const char *name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid"})
        song(QString::fromLatin1(name));
    const auto script = startHeld(2, {Script::folder(songs), Script::confirm(true)});

    // During the run: disabled and masked, the title counts, only Cancel answers.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("b.mid[*] (2/5) - QUORVEL V2.0"));
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_FALSE(window->acceptDrops());
    EXPECT_FALSE(window->lblMask->isHidden());
    EXPECT_FALSE(window->actionOpen->isEnabled());
    EXPECT_FALSE(window->btnCancel->isHidden());
    EXPECT_TRUE(window->btnConvert->isHidden());
    EXPECT_TRUE(window->btnExit->isHidden());
    window->btnCancel->click();
    finishHeld();

    EXPECT_EQ(script->seen, QStringList({FolderDialog, Confirmation}));
    EXPECT_EQ(conversions(), 2);
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    // Written though empty, with the cancel lines; no box.
    const QByteArray log = errorLog();
    expectFirstLine(log);
    EXPECT_TRUE(log.endsWith(">\r\n\r\n>>> Canceled.\r\n"));
    EXPECT_EQ(logText(), std::string("\r\n>>> Canceled.\r\n"));
    EXPECT_TRUE(window->lblMask->isHidden());
    EXPECT_TRUE(window->btnCancel->isHidden());
}

TEST_F(FolderRunTest, CancelDuringTheLastFileEndsTheRunAsComplete)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    const auto script = startHeld(2, {Script::folder(songs), Script::confirm(true)});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("b.mid[*] (2/2) - QUORVEL V2.0"));
    window->btnCancel->click();
    finishHeld();
    EXPECT_EQ(script->seen, QStringList({FolderDialog, Confirmation}));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
}

// Outputs written before the run are listed too: those that are not songs are unexpected files.
TEST_F(FolderRunTest, RenameInTheReplaceQuestionAsksForEveryLaterNewOutput)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    song(QStringLiteral("c.mid"));
    write(QStringLiteral("songs/a_vexa.mid"), "old");
    write(QStringLiteral("songs/c_vexa.mid"), "old");
    const QString renamedA = folder.filePath(QStringLiteral("renamed_a.mid"));
    const QString renamedB = folder.filePath(QStringLiteral("renamed_b.mid"));
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::Save),
                   Script::file(renamedA), Script::file(renamedB), Script::button(QMessageBox::Yes)}),
              QStringList({FolderDialog, Confirmation, replaceQuestion(in(QStringLiteral("a_vexa.mid"))),
                           QStringLiteral("QFileDialog: MIDI file"), QStringLiteral("QFileDialog: MIDI file"),
                           replaceQuestion(in(QStringLiteral("c_vexa.mid"))), ErrorBox}));
    // a and b under the chosen names; c over its old output after Yes, and Yes stands for the
    // new c_vexa.mid, whose output is written without a dialog.
    EXPECT_TRUE(QFile::exists(renamedA));
    EXPECT_TRUE(QFile::exists(renamedB));
    EXPECT_EQ(readAll(in(QStringLiteral("a_vexa.mid"))), QByteArray("old"));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "c_vexa.mid", "c_vexa_vexa.mid"}));
    EXPECT_NE(readAll(in(QStringLiteral("c_vexa.mid"))), QByteArray("old"));
    EXPECT_EQ(logText(), (unexpected(QStringLiteral("a_vexa.mid")) +
                          message(QStringLiteral("c.mid"), QStringLiteral("The file \"%1\" was replaced."),
                                  QStringLiteral("c_vexa.mid")))
                             .toStdString());
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(FolderRunTest, NoInTheReplaceQuestionKeepsLaterNewOutputsUnwritten)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    write(QStringLiteral("songs/a_vexa.mid"), "old");
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::No)}),
              QStringList({FolderDialog, Confirmation, replaceQuestion(in(QStringLiteral("a_vexa.mid"))), ErrorBox}));
    EXPECT_EQ(outputs(), QStringList{"a_vexa.mid"});
    EXPECT_EQ(readAll(in(QStringLiteral("a_vexa.mid"))), QByteArray("old"));
    const QString canceled = QStringLiteral("Replacing \"%1\" was canceled.");
    EXPECT_EQ(logText(), (message(QStringLiteral("a.mid"), canceled, QStringLiteral("a_vexa.mid")) +
                          unexpected(QStringLiteral("a_vexa.mid")) +
                          message(QStringLiteral("b.mid"), canceled, QStringLiteral("b_vexa.mid")))
                             .toStdString());
    // The last song was not written: it stays marked for "Save document?".
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(FolderRunTest, CancelInTheReplaceQuestionOfTheLastFileEndsTheRunAsComplete)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    const auto script =
        startHeld(2, {Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::Cancel)});
    // b's output appears while b converts, so it is not in the run's list.
    write(QStringLiteral("songs/b_vexa.mid"), "old");
    finishHeld();
    EXPECT_EQ(script->seen,
              QStringList({FolderDialog, Confirmation, replaceQuestion(in(QStringLiteral("b_vexa.mid"))), ErrorBox}));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    EXPECT_EQ(readAll(in(QStringLiteral("b_vexa.mid"))), QByteArray("old"));
    EXPECT_EQ(logText(), message(QStringLiteral("b.mid"), QStringLiteral("Replacing \"%1\" was canceled."),
                                 QStringLiteral("b_vexa.mid"))
                             .toStdString());
}

TEST_F(FolderRunTest, WithoutSkipErrorsTheThreadsMessagesShowForEachFile)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    fake_core::Script failing;
    failing.conversions = {fake_core::Conversion{}};
    failing.conversions[0].ok = false;
    fake_core::Reset(failing);
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::Ok)}),
              QStringList({FolderDialog, Confirmation,
                           QStringLiteral("box: Conversion Error!!\nThere is no process channel"), ErrorBox}));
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
    for (const char *output : {"", "broken"}) {
        SCOPED_TRACE(output);
        fake_core::Script script;
        script.conversions = {fake_core::Conversion{}};
        script.conversions[0].output = output;
        fake_core::Reset(script);
        EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}), QStringList({FolderDialog, Confirmation}));
        EXPECT_EQ(conversions(), 1);
        EXPECT_TRUE(outputs().isEmpty());
        EXPECT_FALSE(QFile::exists(in(QStringLiteral("Error.log"))));
        EXPECT_TRUE(window->lblMask->isHidden());
        EXPECT_TRUE(In::song(*window).GetTracks().empty());
        EXPECT_TRUE(In::row(*window, 0).txtProgNo->isHidden());
        // The result was not saved.
        EXPECT_TRUE(window->isWindowModified());
        window->setWindowModified(false);
    }
}

TEST_F(FolderRunTest, CancelInTheReplaceQuestionBeforeTheLastFileEndsTheRunAsCancelled)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    write(QStringLiteral("songs/a_vexa.mid"), "old");
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::Cancel)}),
              QStringList({FolderDialog, Confirmation, replaceQuestion(in(QStringLiteral("a_vexa.mid"))), ErrorBox}));
    EXPECT_EQ(conversions(), 1);
    EXPECT_EQ(outputs(), QStringList{"a_vexa.mid"});
    EXPECT_EQ(logText(), (message(QStringLiteral("a.mid"), QStringLiteral("Replacing \"%1\" was canceled."),
                                  QStringLiteral("a_vexa.mid")) +
                          QStringLiteral("\r\n>>> Canceled.\r\n"))
                             .toStdString());
}

TEST_F(FolderRunTest, ScreenshotsOfTheConvertingWindowAndTheConfirmation)
{
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    window->show();
    const auto script = startHeld(1, {Script::folder(songs), Script::confirm(true)});
    ASSERT_TRUE(runUntil([this] { return !window->lblConvMovie->isHidden(); }));
    // A few frames of the animation.
    QTest::qWait(200);
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    EXPECT_TRUE(window->grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/folder_converting.png")));
    window->btnCancel->click();
    finishHeld();

    ConfirmationDialog dialog(window.get());
    dialog.show();
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/folder_confirmation.png")));
}

TEST_F(FolderRunTest, SkipErrorsDecidesTheGsQuestionAndTheDeletedNotesList)
{
    In::chooseModel(*window, QStringLiteral("Lumare(Sendo)"));
    qvtest::TrackBytes gs;
    gs.Tempo(0, 500000).GsReset(0).Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(960);
    // Channel 10 plays a standard kit whose notes 27 and 28 the kit drops.
    qvtest::TrackBytes drums;
    drums.Tempo(0, 500000).Control(0, 9, 0, 127).Program(0, 9, 0);
    drums.NoteOn(480, 9, 27).NoteOff(600, 9, 27).NoteOn(720, 9, 28).NoteOff(840, 9, 28).NoteOn(960, 9, 36);
    drums.NoteOff(1080, 9, 36).End(1440);
    write(QStringLiteral("songs/a.mid"), songOf(gs));
    write(QStringLiteral("songs/b.mid"), songOf(drums));
    const QString gsWarning = QStringLiteral("    Warning : This file may be GS song.\r\n"
                                             "        This application does not work well for GS song.\r\n");

    // Skipping: no question and no list; both convert; the GS warning is logged.
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}), QStringList({FolderDialog, Confirmation, ErrorBox}));
    EXPECT_EQ(outputs(), QStringList({"a_vexa.mid", "b_vexa.mid"}));
    EXPECT_EQ(logText(), (header(in(QStringLiteral("a.mid"))) + gsWarning).toStdString());

    // Asking: No to the GS question and Cancel in the list skip both files.
    for (const char *name : {"a_vexa.mid", "b_vexa.mid"})
        QFile::remove(in(QString::fromLatin1(name)));
    fake_core::Reset();
    EXPECT_EQ(
        run({Script::folder(songs), Script::confirm(true, false), Script::button(QMessageBox::No), Script::reject()}),
        QStringList(
            {FolderDialog, Confirmation,
             QStringLiteral("box: This file may be GS song.\r\nThis application does not work well for GS song."),
             QStringLiteral("ScrollDialog: QUORVEL"), ErrorBox}));
    EXPECT_EQ(conversions(), 0);
    EXPECT_TRUE(outputs().isEmpty());
    EXPECT_EQ(logText(), (header(in(QStringLiteral("a.mid"))) + QStringLiteral("    Warning : canceled GS file.\r\n"))
                             .toStdString());
}

TEST_F(FolderRunTest, AWriteThatFailsIsLoggedAndTheRunGoesOn)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    song(QStringLiteral("a.mid"));
    song(QStringLiteral("b.mid"));
    // a's output is a full disk; a link to a device is not listed.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), in(QStringLiteral("a_vexa.mid"))));
    EXPECT_EQ(run({Script::folder(songs), Script::confirm(true)}), QStringList({FolderDialog, Confirmation, ErrorBox}));
    EXPECT_EQ(conversions(), 2);
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("b_vexa.mid"))).isFile());
    EXPECT_EQ(logText(),
              (header(in(QStringLiteral("a.mid"))) + QStringLiteral("    Warning : The file \"%1\" was replaced.\r\n"
                                                                    "    Warning : \"%1\" write error.\r\n")
                                                         .arg(in(QStringLiteral("a_vexa.mid"))))
                  .toStdString());
    EXPECT_FALSE(window->isWindowModified());
}
