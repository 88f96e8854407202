// The window's side of the folder conversion against the fake core: the confirmation dialog, the
// folder and confirmation asked before a run, the window during a held run and its cancel
// button. The controller's own tests cover the runs, their saving and "Error.log".
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

#include "SmfBytes.h"
#include "convert/ConvertThread.h"
#include "song/CSmf.h"
#include "testing/DialogScript.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "testing/TestFiles.h"
#include "ui/ConfirmationDialog.h"

namespace {

using In = MainWindowInside;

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

namespace {

using Script = DialogScript;

using apptest::bytesOf;
using apptest::writeFile;

// A format-0 song of one track.
QByteArray folderSongOf(const qvtest::TrackBytes &track)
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
        return folderSongOf(t);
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
        return writeFile(folder, QStringLiteral("songs/") + name, bassSong(format));
    }
    QString in(const QString &name) const { return songs + QLatin1Char('/') + name; }
    QStringList outputs() const
    {
        return QDir(songs).entryList({QStringLiteral("*_vexa*")}, QDir::Files, QDir::Name);
    }
    QByteArray errorLog() const { return apptest::readFile(in(QStringLiteral("Error.log"))); }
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

    QString songs;
};

const QString FolderDialog = QStringLiteral("QFileDialog: Folder");
const QString Confirmation = QStringLiteral("ConfirmationDialog: Confirmation");

}  // namespace

TEST_F(FolderRunTest, AFolderWithoutSongsOrARejectedConfirmationChangesNothing)
{
    // Nothing matches: no dialog after the folder, nothing changes.
    writeFile(folder, QStringLiteral("songs/notes.txt"), "x");
    writeFile(folder, QStringLiteral("songs/.hidden.mid"), bassSong());
    writeFile(folder, QStringLiteral("songs/e.midi"), bassSong());
    // System entries: a link to a device and a pipe.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), in(QStringLiteral("zero.mid"))));
    ASSERT_EQ(mkfifo(in(QStringLiteral("pipe.mid")).toLocal8Bit().constData(), 0600), 0);
    In::folderFiles(*window) = QStringList{QStringLiteral("/before.mid")};
    // The dialog starts at the current song.
    const QString current = writeFile(folder, QStringLiteral("current.mid"), bassSong());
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
    // The cancel lines; no box.
    EXPECT_TRUE(errorLog().endsWith(">\r\n\r\n>>> Canceled.\r\n"));
    // The window ends enabled and empty; the songs of the run are not recorded.
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(window->lblMask->isHidden());
    EXPECT_TRUE(window->btnCancel->isHidden());
    EXPECT_FALSE(window->btnExit->isHidden());
    EXPECT_TRUE(In::row(*window, 0).txtProgNo->isHidden());
    EXPECT_EQ(In::currentFile(*window), in(QStringLiteral("b.mid")));
    EXPECT_TRUE(In::recentFiles(*window)[0]->text().isEmpty());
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

