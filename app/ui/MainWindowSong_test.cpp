// Opening songs in the main window against the fake core: the ways in, the refusals, the GS
// question, the first display and the recent-file list. Songs are written to a private folder.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

#include "SmfBytes.h"
#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "ui/BeatMapWidget.h"

namespace {

using In = MainWindowInside;
using qvtest::Bytes;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

// The box and the error log are both compared with this whole text, its line end included.
const QString XgLateText = QStringLiteral("The song file which has XGon after the first note event can't be converted.\r\n");

// Channel 0 plays a bass with notes; channel 1 has its program but no note.
TrackBytes bassTrack(std::uint32_t noteTick = 480)
{
    TrackBytes t;
    // The tempo is in microseconds per quarter note, so 500000 is 120 beats a minute. Programs
    // count from 0: 33 is shown as 34.
    t.Tempo(0, 500000).Program(0, 0, 33).Program(0, 1, 33);
    // With the default noteTick the notes run from 480 to 720 and from 960 to 1200, and the track
    // ends at 1440. Every time moves along with noteTick, which makes songs with different bytes.
    t.NoteOn(noteTick, 0, 40).NoteOff(noteTick + 240, 0, 40).NoteOn(noteTick + 480, 0, 43);
    t.NoteOff(noteTick + 720, 0, 43).End(noteTick + 960);
    return t;
}

// Format 0 means one track carrying all channels; 480 is the number of ticks in a quarter note.
Bytes songBytesOf(const TrackBytes &track)
{
    return SmfBytes().Header(0, 1, 480).Track(track).Data();
}

// Gives each test a reset fake core, a settings file that does not exist yet, an empty folder and
// a new window. The tests drive the window through its slots, actions and events, with a
// ModalAnswer standing by wherever a box or dialog is expected.
class MainWindowSongTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_core::Reset();
        settings = In::settingsFile();
        // Removed before the window is built, so that recent files left by an earlier run cannot
        // be read in.
        QFile::remove(settings);
        // A fatal failure here skips the test body but not TearDown, where resetting the still
        // empty window pointer does nothing.
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
        In::chooseModel(*window, QStringLiteral("Zentro5"));
    }
    void TearDown() override
    {
        // The window goes before the settings file is removed, so anything it might write while
        // closing does not survive into the next test.
        window.reset();
        QFile::remove(settings);
    }

    QString write(const QString &name, const Bytes &bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void.
        // The file is flushed and closed when the QFile leaves scope, before the caller gets to
        // use the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        return path;
    }
    QString song(const QString &name, std::uint32_t noteTick = 480) { return write(name, songBytesOf(bassTrack(noteTick))); }

    // Opens with a box answer armed; returns how many boxes showed.
    int open(const QString &path, QMessageBox::StandardButton answer = QMessageBox::Ok, QString *text = nullptr)
    {
        // Must exist before the call: a message box blocks inside openFile until something answers
        // it.
        ModalAnswer box(answer);
        // Called by name through Qt's meta-object system. The window lives in this thread, so the
        // call is direct, and the song has been opened or refused when it returns.
        QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, path));
        if (text)
            *text = box.text;
        return box.answered;
    }
    QStringList recent() const
    {
        QStringList texts;
        // One text per action, with an empty string for a hidden one, so positions are kept: a
        // single opened song gives its path followed by three empty strings.
        for (QAction *entry : In::recentFiles(*window))
            texts.append(entry->isVisible() ? entry->text() : QString());
        return texts;
    }
    // isHidden tells whether the widget itself was hidden. isVisible would also need the whole
    // window to be on screen, which these tests do not rely on.
    bool songShown() const { return !In::row(*window, 0).txtProgNo->isHidden() && !window->btnConvert->isHidden(); }
    bool songLoaded() const { return !In::song(*window).GetTracks().empty(); }
    // windowTitle returns the text as it was set, so the "[*]" placeholder belongs to the expected
    // title.
    QString titleOf(const QString &path) const
    {
        return QFileInfo(path).fileName() + QStringLiteral("[*] - QUORVEL V2.0");
    }

    QString settings;
    QTemporaryDir folder;
    // Declared after the folder and so destroyed before it, should TearDown not have released it
    // already.
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowSongTest, AnOpenedSongShowsItsRowsTitleAndBeatResolution)
{
    const QString path = song(QStringLiteral("bass.mid"));
    // A title no song can give, so the check below proves that this open set it.
    window->setWindowTitle(QStringLiteral("before"));
    EXPECT_EQ(open(path), 0);
    EXPECT_EQ(window->windowTitle(), titleOf(path));
    EXPECT_EQ(In::currentFile(*window), path);
    EXPECT_TRUE(songLoaded());

    // Channel 0 converts; channel 1 has no note and is refused; channel 2 is silent.
    const ChannelRow &bass = In::row(*window, 0);
    EXPECT_TRUE(bass.btnAfter->isChecked());
    // The casts give the braced list a single element type; without them the loop could not deduce
    // one from the different widget classes.
    for (QWidget *widget : {static_cast<QWidget *>(bass.txtProgNo), static_cast<QWidget *>(bass.txtProgName),
                            static_cast<QWidget *>(bass.btnAfter), static_cast<QWidget *>(bass.txtAfter),
                            static_cast<QWidget *>(bass.btnRcmd)})
        EXPECT_TRUE(widget->isVisibleTo(window.get()) && widget->isEnabled()) << widget->objectName().toStdString();
    // Refused rows keep a visible, enabled button beside greyed program texts, while the fields
    // for the target voice are hidden.
    for (int ch : {1, 2}) {
        const ChannelRow &r = In::row(*window, ch);
        EXPECT_FALSE(r.btnAfter->isChecked()) << ch;
        EXPECT_TRUE(r.txtProgNo->isVisibleTo(window.get()) && !r.txtProgNo->isEnabled()) << ch;
        EXPECT_TRUE(r.btnAfter->isVisibleTo(window.get()) && r.btnAfter->isEnabled()) << ch;
        EXPECT_TRUE(r.txtAfter->isHidden() && r.cboAfter->isHidden() && r.btnRcmd->isHidden()) << ch;
    }
    EXPECT_EQ(bass.txtProgNo->text(), QStringLiteral("0-0-34"));
    for (QWidget *widget : {static_cast<QWidget *>(window->lblBeatReso), static_cast<QWidget *>(window->btnNoteSelect),
                            static_cast<QWidget *>(window->btnConvert), static_cast<QWidget *>(window->btnExit)})
        EXPECT_FALSE(widget->isHidden()) << widget->objectName().toStdString();
    EXPECT_TRUE(window->btnCancel->isHidden());
    EXPECT_TRUE(window->lblNowConv->isHidden());

    // The detection on the switched-on channel 0 chose the resolution.
    CSmf copy;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is loaded into a separate CSmf, so the expected resolution is worked out from the
    // bytes on disk and not from the window's own song.
    ASSERT_EQ(copy.Load(file.readAll()), 0);
    // Only element 0 is set; the rest are zero. This matches the one channel that the window
    // switched on.
    const std::uint8_t mask[16] = {1};
    std::int32_t detected = 0;
    ASSERT_EQ(copy.DetectBeatResolution(mask, detected), 0);
    // The window keeps an index into the table, while the detection yields the value itself, so
    // the index is looked up before comparing.
    EXPECT_EQ(beatResolutionTable[In::beatResolutionIndex(*window)], detected);

    // A song without note-ons on the switched-on channels selects 240, whatever was chosen.
    QMetaObject::invokeMethod(window.get(), "setBeatResolution", Q_ARG(int, 0));
    TrackBytes silent;
    silent.Program(0, 0, 33).End(480);
    EXPECT_EQ(open(write(QStringLiteral("silent.mid"), songBytesOf(silent))), 0);
    EXPECT_EQ(In::beatResolutionIndex(*window), 4);
}

TEST_F(MainWindowSongTest, RefusedFilesShowUnexpectedFileAndKeepTitleAndRecentFiles)
{
    const QString good = song(QStringLiteral("good.mid"));
    // Neither is a file: reading one whole would never end.
    const QString device = folder.filePath(QStringLiteral("zero.mid"));
    // The link has a song's name and exists, so the suffix alone cannot rule it out.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString pipe = folder.filePath(QStringLiteral("pipe.mid"));
    // Opening a pipe for reading normally waits for a writer, and there is none here: code that
    // opened it before looking at what kind of file it is would hang the test.
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const struct {
        const char *name;
        QString path;
    } cases[] = {
        {"missing", folder.filePath(QStringLiteral("gone.mid"))},
        {"empty", write(QStringLiteral("empty.mid"), {})},
        {"not a song", write(QStringLiteral("text.mid"), {'h', 'e', 'l', 'l', 'o'})},
        {"no track", write(QStringLiteral("header.mid"), SmfBytes().Header(0, 0, 480).Data())},
        {"a folder", folder.path()},
        {"a link to a device", device},
        {"a pipe", pipe},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The good song is loaded again for each case, so an absent song afterwards is the work of
        // this refusal and not of the one before.
        ASSERT_EQ(open(good), 0);
        // Set after the open, which chooses a resolution itself. The check for 9 at the end then
        // shows that a refusal leaves the user's choice alone.
        QMetaObject::invokeMethod(window.get(), "setBeatResolution", Q_ARG(int, 9));
        QString text;
        EXPECT_EQ(open(c.path, QMessageBox::Ok, &text), 1);
        EXPECT_EQ(text, QStringLiteral("Unexpected file."));
        EXPECT_FALSE(songLoaded());
        EXPECT_FALSE(songShown());
        EXPECT_TRUE(window->lblBeatReso->isHidden());
        // The refusal drops the song, but the title, current file and recent files still speak of
        // the last one that opened. Opening that one again and again leaves a single entry.
        EXPECT_EQ(window->windowTitle(), titleOf(good));
        EXPECT_EQ(In::currentFile(*window), good);
        EXPECT_EQ(recent(), QStringList({good, {}, {}, {}}));
        EXPECT_EQ(In::beatResolutionIndex(*window), 9);
    }
}

TEST_F(MainWindowSongTest, AnXgSystemOnAfterTheFirstNoteRefusesTheSong)
{
    // The boundary is tested from both sides: XG on the same tick as the first note is accepted, a
    // single tick later is refused. Without notes there is no first note to be late for.
    const struct {
        const char *name;
        std::uint32_t xgTick;
        std::uint32_t noteTick;  // 0: no notes
        bool opens;
    } cases[] = {
        {"at the first note", 480, 480, true},
        {"one tick later", 481, 480, false},
        {"no notes", 1000, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TrackBytes t;
        t.Tempo(0, 500000).Program(0, 0, 33);
        // Events in time order.
        if (c.noteTick != 0 && c.noteTick < c.xgTick)
            t.NoteOn(c.noteTick, 0, 40).XgSystemOn(c.xgTick).NoteOff(c.noteTick + 240, 0, 40);
        else if (c.noteTick != 0)
            t.XgSystemOn(c.xgTick).NoteOn(c.noteTick, 0, 40).NoteOff(c.noteTick + 240, 0, 40);
        else
            t.XgSystemOn(c.xgTick);
        // Later than the last event of any case, which is the XG message at tick 1000.
        t.End(2000);
        const QString path = write(QString::fromLatin1(c.name) + QStringLiteral(".mid"), songBytesOf(t));
        // The state is recorded for each case, because an accepted song changes it: the refused
        // second case must leave the first case's title, file and recent list in place.
        const QString titleBefore = window->windowTitle(), fileBefore = In::currentFile(*window);
        const QStringList recentBefore = recent();
        const int resolutionBefore = In::beatResolutionIndex(*window);
        QString text;
        const int boxes = open(path, QMessageBox::Ok, &text);
        EXPECT_EQ(songLoaded(), c.opens);
        if (c.opens) {
            EXPECT_EQ(boxes, 0);
            EXPECT_EQ(window->windowTitle(), titleOf(path));
            // The opened song carries its XG System On at tick 0.
            std::uint16_t division = 0;
            std::int32_t tempo = 0;
            std::uint8_t numerator = 0, denominator = 0;
            // xgTick starts at 1 so that the 0 expected below has to be written by GetSongInfo.
            // The messages were written at ticks 480 and 1000, so a 0 means that the open moved
            // them.
            std::uint32_t firstEvent = 0, firstNote = 0, xgTick = 1;
            bool hasXg = false;
            ASSERT_EQ(In::song(*window).GetSongInfo(division, tempo, numerator, denominator, firstEvent, firstNote,
                                                    xgTick, hasXg),
                      0);
            EXPECT_TRUE(hasXg);
            EXPECT_EQ(xgTick, 0u);
        } else {
            EXPECT_EQ(boxes, 1);
            EXPECT_EQ(text, XgLateText);
            // Compared as a whole: the log holds this text once and nothing else.
            EXPECT_EQ(In::errorLog(*window), XgLateText);
            EXPECT_FALSE(songShown());
            EXPECT_EQ(window->windowTitle(), titleBefore);
            EXPECT_EQ(In::currentFile(*window), fileBefore);
            EXPECT_EQ(recent(), recentBefore);
            EXPECT_EQ(In::beatResolutionIndex(*window), resolutionBefore);
        }
    }
}

TEST_F(MainWindowSongTest, AGsSongIsAskedAboutOnceAndOnlyOkOpensIt)
{
    TrackBytes t;
    // The GS reset stands at tick 0, ahead of the program and the notes.
    t.Tempo(0, 500000).GsReset(0).Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(960);
    const QString path = write(QStringLiteral("gs.mid"), songBytesOf(t));
    const QString fileLine = QStringLiteral("\r\n>>> ") + path + QStringLiteral("\r\n");
    const QString question = QStringLiteral("This file may be GS song.\r\nThis application does not work well for GS song.");
    const QString earlier = song(QStringLiteral("earlier.mid"));

    // No, or closing the box: no song, nothing more shown, the three pieces logged.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Cancel}) {
        SCOPED_TRACE(answer);
        // Opens a plain song first, so that there is a loaded song for the refusal to clear and a
        // title for it to keep.
        ASSERT_EQ(open(earlier), 0);
        QString text;
        EXPECT_EQ(open(path, answer, &text), 1);
        EXPECT_EQ(text, question);
        // The same text is expected in both passes, so the log must not pile up from one open to
        // the next.
        EXPECT_EQ(In::errorLog(*window), fileLine + QStringLiteral("    Warning : canceled GS file.\r\n"));
        EXPECT_FALSE(songLoaded());
        EXPECT_FALSE(songShown());
        EXPECT_EQ(window->windowTitle(), titleOf(earlier));
        EXPECT_EQ(recent(), QStringList({earlier, {}, {}, {}}));
    }

    // OK: the warning is logged, the open goes on and the GS reset is gone from the song.
    QString text;
    EXPECT_EQ(open(path, QMessageBox::Ok, &text), 1);
    EXPECT_EQ(text, question);
    EXPECT_EQ(In::errorLog(*window),
              fileLine + QStringLiteral("    Warning : This file may be GS song.\r\n"
                                        "        This application does not work well for GS song.\r\n"));
    EXPECT_TRUE(songShown());
    EXPECT_EQ(window->windowTitle(), titleOf(path));
    // The flags start as true, so the false expected for gs can only come from the search itself.
    bool inForce = true, gs = true, gm = true;
    ASSERT_EQ(In::song(*window).FindResetMessages(0x7FFFFFFF, inForce, gs, gm), 0);
    EXPECT_FALSE(gs);
}

TEST_F(MainWindowSongTest, RecentFilesMoveToTheFrontAndAGoneEntryIsHidden)
{
    QStringList paths;
    for (const char *name : {"a.mid", "b.mid", "c.mid", "d.mid", "e.mid"})
        paths.append(song(QString::fromLatin1(name)));
    // Only the first four are opened, which fills the list; e.mid is kept back to overflow it
    // later.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(open(paths[k]), 0);
    EXPECT_EQ(recent(), QStringList({paths[3], paths[2], paths[1], paths[0]}));
    EXPECT_TRUE(window->menuRecentFiles->isEnabled());

    // Entry 2 comes to the front; entry 3 stays.
    In::recentFiles(*window)[2]->trigger();
    EXPECT_EQ(window->windowTitle(), titleOf(paths[1]));
    // From d, c, b, a the entry at index 2 is b. It moves to the front, d and c each slip down one
    // place, and a keeps the last.
    EXPECT_EQ(recent(), QStringList({paths[1], paths[3], paths[2], paths[0]}));

    // A fifth new file drops the oldest.
    ASSERT_EQ(open(paths[4]), 0);
    // From b, d, c, a the new e pushes all of them down and a falls off the end. That leaves d at
    // index 2, the entry used next.
    EXPECT_EQ(recent(), QStringList({paths[4], paths[1], paths[3], paths[2]}));

    // An entry whose file has gone: a box, the entry hidden with its text kept, the song kept.
    ASSERT_TRUE(QFile::remove(paths[3]));
    {
        ModalAnswer box;
        In::recentFiles(*window)[2]->trigger();
        EXPECT_EQ(box.answered, 1);
        EXPECT_EQ(box.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(box.text, QStringLiteral("File is not found."));
    }
    EXPECT_FALSE(In::recentFiles(*window)[2]->isVisible());
    // The text is read from the action directly, because recent() reports a hidden entry as empty.
    EXPECT_EQ(In::recentFiles(*window)[2]->text(), paths[3]);
    EXPECT_TRUE(songLoaded());
    EXPECT_TRUE(songShown());
    EXPECT_EQ(window->windowTitle(), titleOf(paths[4]));
    EXPECT_EQ(In::currentFile(*window), paths[4]);
}

TEST_F(MainWindowSongTest, TheOpenDialogStartsAtTheCurrentFile)
{
    const QString first = song(QStringLiteral("first.mid"));
    const QString second = song(QStringLiteral("second.mid"));
    ASSERT_EQ(open(first), 0);
    {
        // Given a path instead of a button, the helper answers the file dialog with that file.
        ModalAnswer dialog(second);
        window->actionOpen->trigger();
        EXPECT_EQ(dialog.answered, 1);
        EXPECT_EQ(dialog.title, QStringLiteral("MIDI file"));
        // The dialog was handed the full path of the current song, and it opens in the folder that
        // holds it.
        EXPECT_EQ(dialog.directory, folder.path());
        EXPECT_EQ(dialog.nameFilters,
                  QStringList({QStringLiteral("Standard MIDI File (*.mid)"), QStringLiteral("All Files (*)")}));
    }
    EXPECT_EQ(window->windowTitle(), titleOf(second));
    {
        // Braces are needed: with round brackets the line would declare a function. The empty
        // string stands for a cancelled dialog, which open() ignores.
        ModalAnswer cancel{QString()};
        window->actionOpen->trigger();
        EXPECT_EQ(cancel.answered, 1);
    }
    EXPECT_EQ(window->windowTitle(), titleOf(second));
    EXPECT_TRUE(songShown());
}

TEST_F(MainWindowSongTest, DropsFileOpenEventsAndTheCommandLineOpenSongs)
{
    // The capital suffix checks that the test for song files does not depend on case.
    const QString upper = song(QStringLiteral("SONG.MID"));
    const QString other = song(QStringLiteral("other.mid"));
    const QString longSuffix = song(QStringLiteral("long.midi"));
    const QString text = write(QStringLiteral("notes.txt"), {'x'});

    // Only a single, existing file with the right suffix gets through; two good songs at once are
    // refused as a whole.
    const struct {
        const char *name;
        QList<QUrl> urls;
        bool opens;
    } drops[] = {
        {"one SONG.MID", {QUrl::fromLocalFile(upper)}, true},
        {"two songs", {QUrl::fromLocalFile(upper), QUrl::fromLocalFile(other)}, false},
        {"one .midi", {QUrl::fromLocalFile(longSuffix)}, false},
        {"a .mid that is not there", {QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.mid")))}, false},
    };
    for (const auto &d : drops) {
        SCOPED_TRACE(d.name);
        window->setWindowTitle(QStringLiteral("before"));
        // Declared before the event, which only points to it, so the data is still alive while the
        // drop is handled.
        QMimeData data;
        data.setUrls(d.urls);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Starts as not accepted, so a true value below must come from the window's own
        // acceptance.
        drop.setAccepted(false);
        ModalAnswer box;
        In::drop(*window, drop);
        // A refused drop is silent: no box, and the title set above stays.
        EXPECT_EQ(box.answered, 0);
        EXPECT_EQ(window->windowTitle(), d.opens ? titleOf(upper) : QStringLiteral("before"));
        EXPECT_EQ(drop.isAccepted(), d.opens);
    }

    // File-open events are tried whatever the suffix, but not while drops are refused.
    {
        QFileOpenEvent event(other);
        EXPECT_EQ(open(QString()), 1);  // clears the song: "Unexpected file."
        // sendEvent delivers at once, so the song is already open on the next line.
        QCoreApplication::sendEvent(window.get(), &event);
        EXPECT_EQ(window->windowTitle(), titleOf(other));
        EXPECT_TRUE(songShown());
    }
    {
        // The suffix is not checked on this way in: the text file reaches the reader and is
        // refused there with a box, whereas a drop of it would be turned away silently.
        QFileOpenEvent event(text);
        ModalAnswer box;
        QCoreApplication::sendEvent(window.get(), &event);
        EXPECT_EQ(box.answered, 1);
        EXPECT_EQ(box.text, QStringLiteral("Unexpected file."));
        EXPECT_FALSE(songShown());
    }
    {
        // The previous block left no song loaded, so the check below can tell an ignored event
        // from an opened one.
        QMetaObject::invokeMethod(window.get(), "disableGUI");
        QFileOpenEvent event(upper);
        QCoreApplication::sendEvent(window.get(), &event);
        EXPECT_FALSE(songLoaded());
        // Switched on again before the command-line part, so that the rest does not run with the
        // window disabled.
        QMetaObject::invokeMethod(window.get(), "enableGUI");
    }

    // The command line opens its songs in order; the last stays open.
    In::openCommandLine(*window, {text, upper, longSuffix, other});
    EXPECT_EQ(window->windowTitle(), titleOf(other));
    // The two songs stand side by side at the front, so neither notes.txt nor long.midi was opened
    // in between.
    EXPECT_EQ(recent().mid(0, 2), QStringList({other, upper}));
}

}  // namespace
