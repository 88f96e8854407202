// Converting and saving one song in the main window against the fake core: the save dialog and
// the replace question, the deleted drum notes question, the busy window during a held run, the
// "Save document?" question at every way in and the close request. The controller's own tests
// cover the output name, the song-file steps and the save road without a window.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileOpenEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "SmfBytes.h"
#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "song/EventFields.h"
#include "song/ModelFileWriter.h"
#include "song/ShippedModels.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "testing/TestFiles.h"
#include "ui/BeatMapWidget.h"
#include "convert/ConvertThread.h"
#include "ui/ScrollDialog.h"

namespace {

using In = MainWindowInside;
using apptest::writeFile;
using qvtest::Bytes;
using qvtest::SmfBytes;
using qvtest::TrackBytes;

const QString Format0Filter = QStringLiteral("Standard MIDI File format0(*.mid)");
const QString Format1Filter = QStringLiteral("Standard MIDI File format1(*.mid)");
const QString XfFilter = QStringLiteral("XF File(*.mid)");

// Channels 0 and 2 play a bass with notes.
TrackBytes bassTrack()
{
    // Each channel gets two notes, at ticks 480 to 720 and 960 to 1200, which is why tests expect
    // two note-on events per channel.
    TrackBytes t;
    t.Tempo(0, 500000).Program(0, 0, 33).Program(0, 2, 33);
    t.NoteOn(480, 0, 40).NoteOn(480, 2, 40).NoteOff(720, 0, 40).NoteOff(720, 2, 40);
    t.NoteOn(960, 0, 43).NoteOn(960, 2, 43).NoteOff(1200, 0, 43).NoteOff(1200, 2, 43);
    t.End(1440);
    return t;
}

// Channel 9 plays a standard kit with the given notes after a drum edit (level of note 36).
TrackBytes drumTrack(std::initializer_list<std::uint8_t> notes, std::uint8_t ch = 9)
{
    TrackBytes t;
    t.Tempo(0, 500000).Control(0, ch, 0, 127).Program(0, ch, 0);
    // Controllers 99 and 98 select a non-registered parameter and 6 sets its value; 0x24 is note
    // 36. These three events are what the stripping tests count.
    t.Control(0, ch, 99, 0x1A).Control(0, ch, 98, 0x24).Control(0, ch, 6, 0x40);
    std::uint32_t tick = 480;
    for (std::uint8_t note : notes) {
        // Each note lasts 120 ticks and starts 240 after the one before: {27, 28} gives 480 to 600
        // and 720 to 840, with the track ending at 1440.
        t.NoteOn(tick, ch, note).NoteOff(tick + 120, ch, note);
        tick += 240;
    }
    t.End(tick + 480);
    return t;
}

Bytes songOf(const TrackBytes &track)
{
    return SmfBytes().Header(0, 1, 480).Track(track).Data();
}

// How many events of the kind (0x90, 0xB0, ...) the song holds on the channel; -1 when it
// does not load.
int eventsOf(const QByteArray &song, std::uint8_t kind, std::uint8_t ch)
{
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

// Answers the next ScrollDialog with the given action and records its text.
class ScrollAnswer : public QObject {
public:
    explicit ScrollAnswer(std::function<void(ScrollDialog &)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The dialog runs in its own event loop inside the call under test, so a timer has to
            // find it there. A dialog that is not visible is left for a later tick.
            auto *dialog = qobject_cast<ScrollDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // The count, title and text are taken before the action runs, since the action usually
            // closes the dialog.
            ++answered;
            title = dialog->windowTitle();
            text = dialog->textEdit->toPlainText();
            m_action(*dialog);
        });
        m_timer.start(10);
    }
    int answered = 0;
    QString title;
    QString text;

private:
    std::function<void(ScrollDialog &)> m_action;
    QTimer m_timer;
};

class MainWindowConvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake core is reset and the settings file removed before the window is built, because
        // the window restores its settings at start and would otherwise carry over state from an
        // earlier test.
        fake_core::Reset();
        settings = In::settingsFile();
        QFile::remove(settings);
        ASSERT_TRUE(folder.isValid());
        window = std::make_unique<MainWindow>();
    }
    void TearDown() override
    {
        // The thread must have ended before the window that owns it goes away. The settings file
        // is removed last because the window writes it while being destroyed.
        In::thread(*window).wait();
        window.reset();
        QFile::remove(settings);
    }

    // Runs every event queued so far: a marker posted now is handled after all of them, so
    // whatever they would have shown has come by then.
    void processQueued()
    {
        bool handled = false;
        QMetaObject::invokeMethod(window.get(), [&handled] { handled = true; }, Qt::QueuedConnection);
        // The wait runs the event loop until the marker arrives, and a marker that never comes
        // fails the test after ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([&handled] { return handled; }, 10000));
    }
    // Opens the song; no box is expected.
    void open(const QString &path)
    {
        ModalAnswer box(QMessageBox::Ok);
        QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, path));
        EXPECT_EQ(box.answered, 0) << box.text.toStdString();
        // A failing ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(songLoaded());
    }
    void convert() { QMetaObject::invokeMethod(window.get(), "convert"); }
    // Waits until the run has ended and its save road has left the window enabled.
    bool finished()
    {
        // Both conditions are needed: the thread may already have stopped while the window is
        // still handling the end of the run, including the save dialog.
        return QTest::qWaitFor([&] { return !In::thread(*window).isRunning() && window->acceptDrops(); }, 20000);
    }
    bool songLoaded() const { return !In::song(*window).GetTracks().empty(); }
    // Most tests never show the window, so isVisible() would be false throughout. isHidden() tells
    // whether the button itself was hidden.
    bool songShown() const { return !window->btnConvert->isHidden(); }
    bool busy() const
    {
        // Asks whether the mask would be visible if the window were shown, so it also works on a
        // window that never is. All four signs must agree for the window to count as busy.
        return !window->acceptDrops() && window->lblMask->isVisibleTo(window.get()) &&
            !window->actionOpen->isEnabled() && !window->actionConvert->isEnabled();
    }
    std::vector<fake_core::Call> conversions() const
    {
        std::vector<fake_core::Call> found;
        for (const fake_core::Call &call : fake_core::Calls())
            if (call.op == "ConvertSmf")
                found.push_back(call);
        return found;
    }
    bool sendClose()
    {
        QCloseEvent event;
        // sendEvent handles the event before it returns, so the accepted flag already holds the
        // window's answer. Nothing closes or destroys the window, and a test can go on using it.
        QCoreApplication::sendEvent(window.get(), &event);
        return event.isAccepted();
    }

    // The drum kits need the newest model.
    void chooseDrumModel()
    {
        In::chooseModel(*window, QStringLiteral("Lumare(Sendo)"));
    }

    QString settings;
    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowConvertTest, TheSaveDialogPreselectsTheSongsFormatAndReturnsTheChosenOne)
{
    const QString proposal = folder.filePath(QStringLiteral("song_vexa.mid"));
    const struct {
        quint16 songFormat;
        QString preselected;
        QString chosen;  // empty: keep the preselection
        // The value expected back. In the fourth row the song is format 1, the dialog starts on
        // that filter, the XF filter is chosen and 3 comes out.
        quint16 format;
    } cases[] = {
        {0, Format0Filter, {}, 0},
        {1, Format1Filter, {}, 1},
        {3, XfFilter, {}, 3},
        {1, Format1Filter, XfFilter, 3},
        {3, XfFilter, Format0Filter, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.songFormat);
        In::setSongFormat(*window, c.songFormat);
        ModalAnswer dialog(folder.filePath(QStringLiteral("chosen.mid")));
        dialog.chooseFilter = c.chosen;
        QString path = proposal;
        int answer = QMessageBox::Save;
        // 7 is none of the formats the dialog can return, so a correct value afterwards proves
        // that the call wrote it.
        quint16 format = 7;
        // The Save answer passed in leads straight to the save dialog, and the false keeps the
        // replace question out of this test.
        EXPECT_EQ(In::controller(*window).askOutputFileName(path, answer, format, false), 0);
        EXPECT_EQ(dialog.answered, 1);
        EXPECT_EQ(dialog.title, QStringLiteral("MIDI file"));
        EXPECT_EQ(dialog.nameFilters, QStringList({Format0Filter, Format1Filter, XfFilter}));
        EXPECT_EQ(dialog.selectedFilter, c.preselected);
        EXPECT_EQ(dialog.offeredFiles, QStringList{proposal});
        EXPECT_TRUE(dialog.confirmsOverwrite);
        EXPECT_EQ(path, folder.filePath(QStringLiteral("chosen.mid")));
        EXPECT_EQ(answer, int(QMessageBox::Save));
        EXPECT_EQ(format, c.format);
    }

    // Cancelled: the answer becomes No, the path stays.
    In::setSongFormat(*window, 1);
    // A null path makes the answerer cancel the save dialog.
    ModalAnswer cancel{QString()};
    QString path = proposal;
    int answer = QMessageBox::Save;
    quint16 format = 7;
    In::controller(*window).askOutputFileName(path, answer, format, false);
    EXPECT_EQ(cancel.answered, 1);
    EXPECT_EQ(answer, int(QMessageBox::No));
    EXPECT_EQ(path, proposal);
    // The format is still written on cancel, because the preselected filter stays selected.
    EXPECT_EQ(format, 1);
}

TEST_F(MainWindowConvertTest, TheReplaceQuestionComesOnlyForAnExistingFile)
{
    In::setSongFormat(*window, 1);
    const QString existing = writeFile(folder, QStringLiteral("song_vexa.mid"), Bytes(10, 'x'));
    const QString fresh = folder.filePath(QStringLiteral("fresh_vexa.mid"));
    const QString renamed = folder.filePath(QStringLiteral("renamed.mid"));
    const struct {
        const char *name;
        QString path;
        int answerIn;
        bool askReplace;
        QMessageBox::StandardButton pressed;  // NoButton: no question expected; Escape: the Escape key
        int answerOut;
        QString pathOut;
        quint16 formatOut;
        // Whether the save dialog is expected to follow, which happens only after Rename. In the
        // rows that end in No or Cancel, formatOut stays at the initial 7; in the others it
        // becomes the song's format 1.
        bool dialog;
    } cases[] = {
        {"Yes", existing, QMessageBox::Yes, true, QMessageBox::Yes, QMessageBox::Yes, existing, 1, false},
        {"Rename", existing, QMessageBox::Yes, true, QMessageBox::Save, QMessageBox::Save, renamed, 1, true},
        {"No", existing, QMessageBox::Yes, true, QMessageBox::No, QMessageBox::No, existing, 7, false},
        {"Cancel", existing, QMessageBox::Yes, true, QMessageBox::Cancel, QMessageBox::Cancel, existing, 7, false},
        {"Escape", existing, QMessageBox::Save, true, QMessageBox::Escape, QMessageBox::Cancel, existing, 7, false},
        {"YesToAll", existing, QMessageBox::Yes, true, QMessageBox::YesToAll, QMessageBox::YesToAll, existing, 1,
         false},
        {"standing YesToAll", existing, QMessageBox::YesToAll, true, QMessageBox::NoButton, QMessageBox::YesToAll,
         existing, 1, false},
        {"no file", fresh, QMessageBox::Yes, true, QMessageBox::NoButton, QMessageBox::Yes, fresh, 1, false},
        {"not asked", existing, QMessageBox::Yes, false, QMessageBox::NoButton, QMessageBox::Yes, existing, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, escapeButton = QMessageBox::NoButton;
        int questions = 0;
        QTimer watch;
        // The box exists only while the call below is running, so its texts, buttons and roles are
        // checked or copied here, before the click or key press closes it.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            ++questions;
            EXPECT_EQ(box->windowTitle(), QStringLiteral("QUORVEL"));
            EXPECT_EQ(box->text(), QStringLiteral("\"%1\" already exists. Do you want to replace it ?").arg(c.path));
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            for (QAbstractButton *b : box->buttons())
                buttons.append(QString::number(box->standardButton(b), 16) + QLatin1Char('=') + b->text());
            defaultButton = box->standardButton(box->defaultButton());
            escapeButton = box->standardButton(box->escapeButton());
            if (c.pressed == QMessageBox::Escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.pressed)->click();
        });
        watch.start(10);
        // Stands ready with the new name for the Rename case; in the other cases its count must
        // stay at zero.
        ModalAnswer dialog(renamed);
        QString path = c.path;
        int answer = c.answerIn;
        quint16 format = 7;
        EXPECT_EQ(In::controller(*window).askOutputFileName(path, answer, format, c.askReplace), 0);
        EXPECT_EQ(questions, c.pressed == QMessageBox::NoButton ? 0 : 1);
        if (questions == 1) {
            buttons.sort();
            EXPECT_EQ(buttons.size(), 5);
            // The entries are hexadecimal button codes with their labels: 800 is Save, 4000 Yes,
            // 8000 YesToAll, 10000 No and 400000 Cancel. Only the label set by the window itself
            // is compared in full, as Qt supplies the others.
            EXPECT_TRUE(buttons.contains(QStringLiteral("800=&Rename"))) << buttons.join(' ').toStdString();
            for (const char *code : {"4000=", "8000=", "10000=", "400000="})
                EXPECT_EQ(buttons.filter(QLatin1String(code)).size(), 1) << code;
            EXPECT_EQ(defaultButton, QMessageBox::Yes);
            EXPECT_EQ(escapeButton, QMessageBox::Cancel);
        }
        EXPECT_EQ(dialog.answered, c.dialog ? 1 : 0);
        EXPECT_EQ(answer, c.answerOut);
        EXPECT_EQ(path, c.pathOut);
        EXPECT_EQ(format, c.formatOut);
    }
}

}  // namespace

namespace {

// A conversion held inside the engine until the test releases it; it hands back output.
fake_core::Script heldRun(const Bytes &output)
{
    fake_core::Script script;
    // The third value holds the conversion; the test with an unsaved result passes false there and
    // its run goes straight through.
    script.conversions.push_back({true, std::string(output.begin(), output.end()), true, {}});
    return script;
}

}  // namespace

TEST_F(MainWindowConvertTest, ASongWithoutDrumLossesStartsAtOnceAndTheWindowIsBusyDuringTheRun)
{
    const QString input = writeFile(folder, QStringLiteral("bass.mid"), songOf(bassTrack()));
    open(input);
    QByteArray expected;
    // Taken before the run as the reference for the bytes handed to the engine: without drum
    // losses the song must arrive there unchanged.
    ASSERT_EQ(In::song(*window).Save(&expected), 0);
    const int resolution = beatResolutionTable[In::beatResolutionIndex(*window)];
    // Resetting only after the song is open leaves just the calls of this run in the record.
    fake_core::Reset(heldRun(songOf(bassTrack())));

    ScrollAnswer scroll([](ScrollDialog &d) { d.reject(); });
    convert();
    fake_core::WaitUntilHeld();
    // The conversion being held in the engine does not mean that the window has handled the start
    // of the run, so the event loop runs until the animation timer exists.
    ASSERT_TRUE(QTest::qWaitFor([&] { return In::movieTimerId(*window) != 0; }, 10000));
    EXPECT_EQ(scroll.answered, 0);
    EXPECT_TRUE(busy());
    EXPECT_TRUE(window->isWindowModified());
    EXPECT_EQ(window->lblNowConv->text(), QStringLiteral("NOW CONVERTING..."));
    EXPECT_TRUE(window->lblConvMovie->isVisibleTo(window.get()));
    {
        // Closing is refused without a question while the run goes on.
        ModalAnswer box(QMessageBox::No);
        EXPECT_FALSE(sendClose());
        // Gives a question that was queued instead of shown at once the chance to appear before
        // the count is checked.
        processQueued();
        EXPECT_EQ(box.answered, 0);
    }
    ASSERT_EQ(conversions().size(), 1u);
    EXPECT_EQ(conversions()[0].bytes, expected.toStdString());
    for (const fake_core::Call &call : fake_core::Calls()) {
        if (call.op == "SetResolution") {
            EXPECT_EQ(call.number, resolution);
        }
    }
    EXPECT_EQ(In::thread(*window).runMode, 0);

    const QString output = folder.filePath(QStringLiteral("bass_vexa.mid"));
    // The answerer must exist before the release, because the save dialog opens from inside the
    // wait for the end of the run.
    ModalAnswer dialog(output);
    fake_core::Release();
    ASSERT_TRUE(finished());
    EXPECT_EQ(dialog.answered, 1);
    EXPECT_EQ(dialog.offeredFiles, QStringList{output});
    EXPECT_EQ(dialog.selectedFilter, Format0Filter);
    EXPECT_EQ(conversions().size(), 2u);  // channel 2 converted the result of channel 0
    // Reads the saved file back: the two bass notes of channel 0 show that the engine's output
    // reached the disk.
    EXPECT_EQ(eventsOf(apptest::readFile(output), 0x90, 0), 2);
    EXPECT_FALSE(window->isWindowModified());
    // A successful save also unloads the song and hides its controls, while the current file name
    // stays on the input.
    EXPECT_FALSE(songLoaded());
    EXPECT_FALSE(songShown());
    EXPECT_FALSE(busy());
    EXPECT_EQ(In::movieTimerId(*window), 0);
    EXPECT_EQ(window->lblNowConv->text(), QStringLiteral("COMPLETE !!"));
    EXPECT_EQ(In::currentFile(*window), input);
    EXPECT_TRUE(sendClose());
}

TEST_F(MainWindowConvertTest, WithoutASongConvertDoesNothing)
{
    convert();
    // A run or a box that was merely queued would show up here, so the checks below do not pass
    // too early.
    processQueued();
    EXPECT_FALSE(In::thread(*window).isRunning());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_TRUE(conversions().empty());
}

TEST_F(MainWindowConvertTest, DeletedDrumNotesAreListedAndDecliningLeavesTheSongAlone)
{
    // Channel 10 loses D#0 and E0 but keeps C1; channel 16 loses F#0; channel 1 is a bass.
    TrackBytes t = drumTrack({36, 28, 27, 36});
    // Note 30 is one the target kit lacks and 35 is one it has, so only the first may appear in
    // the list.
    TrackBytes t16 = drumTrack({30, 35}, 15);
    TrackBytes bass;
    bass.Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).End(1440);
    const QString input =
        writeFile(folder, QStringLiteral("drums.mid"), SmfBytes().Header(1, 3, 480).Track(t).Track(t16).Track(bass).Data());
    chooseDrumModel();
    open(input);
    for (int ch : {0, 9, 15}) {
        In::row(*window, ch).btnAfter->setChecked(true);
        ASSERT_TRUE(In::row(*window, ch).btnAfter->isChecked()) << ch;
    }
    QByteArray opened;
    // The song's bytes after the channels were switched on are the baseline for showing that
    // declining changes nothing.
    ASSERT_EQ(In::song(*window).Save(&opened), 0);
    // Each channel's notes are listed in ascending order, not in playing order: 28 is played
    // before 27, yet D#0 comes before E0. The heading gives bank 127-0 and the program counted
    // from one, so program 0 reads as 1.
    const QString expected = QStringLiteral("Some Note will be deleted in this process. continue or not?\n"
                                            "\n"
                                            "ch10 : 127-0-1 : Standard Kit\n"
                                            "note[D#0] : High Q\n"
                                            "note[E0] : Slap\n"
                                            "\n"
                                            "ch16 : 127-0-1 : Standard Kit\n"
                                            "note[F#0] : Scratch Pull\n");

    const struct {
        const char *name;
        std::function<void(ScrollDialog &)> act;
    } declines[] = {
        {"Cancel", [](ScrollDialog &d) { d.btnNo->click(); }},
        {"Escape", [](ScrollDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close button", [](ScrollDialog &d) { d.close(); }},
    };
    for (const auto &c : declines) {
        SCOPED_TRACE(c.name);
        ScrollAnswer scroll(c.act);
        // The question is modal, so this call returns only after it was answered and the results
        // can be checked without waiting.
        convert();
        EXPECT_EQ(scroll.answered, 1);
        EXPECT_EQ(scroll.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(scroll.text, expected);
        EXPECT_FALSE(window->isWindowModified());
        EXPECT_TRUE(window->acceptDrops());
        EXPECT_FALSE(In::thread(*window).isRunning());
        EXPECT_TRUE(songShown());
        QByteArray now;
        ASSERT_EQ(In::song(*window).Save(&now), 0);
        EXPECT_EQ(now, opened);  // the drum edits are still there
    }
    EXPECT_TRUE(conversions().empty());

    // A folder run goes on without asking.
    In::setSkipErrors(*window, true);
    {
        ScrollAnswer unasked([](ScrollDialog &d) { d.reject(); });
        // Zero means that the conversion may go on; with errors skipped it must come back without
        // showing the dialog.
        EXPECT_EQ(In::controller(*window).confirmDeletedNotes(), 0);
        processQueued();
        EXPECT_EQ(unasked.answered, 0);
    }
    // The flag has to be cleared again, or the last part of the test would never see the question.
    In::setSkipErrors(*window, false);

    // Continue: both drum channels lose their drum edits, the bass keeps its controllers.
    ScrollAnswer scroll([](ScrollDialog &d) { d.btnOk->click(); });
    // Cancels the save dialog at the end of the run, since only the bytes handed to the engine
    // matter here.
    ModalAnswer dialog{QString()};
    convert();
    ASSERT_TRUE(finished());
    EXPECT_EQ(scroll.answered, 1);
    ASSERT_FALSE(conversions().empty());
    const QByteArray handed = QByteArray::fromStdString(conversions()[0].bytes);
    // The difference of three is the drum edit: controllers 99, 98 and 6. The bank select on
    // controller 0 is not part of it and stays.
    EXPECT_EQ(eventsOf(opened, 0xB0, 9) - eventsOf(handed, 0xB0, 9), 3);
    EXPECT_EQ(eventsOf(opened, 0xB0, 15) - eventsOf(handed, 0xB0, 15), 3);
    EXPECT_EQ(eventsOf(handed, 0x90, 9), 4);  // the notes are left to the engine
}

TEST_F(MainWindowConvertTest, DrumVoiceNamesComeFromTheCurrentModel)
{
    QTemporaryDir models;
    for (const char *name : {"Alpha", "Beta"}) {
        ModelFileContent model = shippedModel(6);
        model.name = name;
        // Puts the model's name in front of the note number, so note 27 is called "Beta 27" in one
        // model and "Alpha 27" in the other, and the list reveals which model it was read from.
        for (ModelFileContent::DrumName &drum : model.drumNames)
            drum.name = QByteArray(name) + ' ' + QByteArray::number(drum.note);
        QFile file(models.filePath(QLatin1String(name) + QStringLiteral(".exm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeModelFile(model));
    }
    ASSERT_EQ(In::context(*window).loadModels((models.path() + QLatin1Char('/')).toLocal8Bit()), 0);
    const QString input = writeFile(folder, QStringLiteral("drums.mid"), songOf(drumTrack({27})));
    // With both models loaded, each is made current in turn, so names taken from a fixed model
    // would fail one of the two passes.
    for (const char *name : {"Beta", "Alpha"}) {
        SCOPED_TRACE(name);
        QMetaObject::invokeMethod(window.get(), "setModel", Q_ARG(QString, QLatin1String(name)));
        // The song is opened again after the model change. The previous pass declined its
        // conversion, so no unsaved result is in the way and no box appears.
        open(input);
        In::row(*window, 9).btnAfter->setChecked(true);
        ScrollAnswer scroll([](ScrollDialog &d) { d.reject(); });
        convert();
        EXPECT_EQ(scroll.answered, 1);
        EXPECT_TRUE(scroll.text.endsWith(QStringLiteral("\nnote[D#0] : %1 27\n").arg(QLatin1String(name))))
            << scroll.text.toStdString();
    }
}

TEST_F(MainWindowConvertTest, ChannelsThatAreOffOrNoDrumKitsAreNeitherListedNorStripped)
{
    // Channel 10 is a drum kit switched off; channel 16 is a bass that carries a drum edit.
    TrackBytes t = drumTrack({27, 28});
    TrackBytes t16;
    // Carries the same three edit controllers as a drum track, but program 33 without the drum
    // bank makes it a bass, so they must survive.
    t16.Program(0, 15, 33).Control(0, 15, 99, 0x1A).Control(0, 15, 98, 0x24).Control(0, 15, 6, 0x40);
    t16.NoteOn(480, 15, 27).NoteOff(600, 15, 27).NoteOn(720, 15, 40).NoteOff(960, 15, 40).End(1440);
    chooseDrumModel();
    open(writeFile(folder, QStringLiteral("mixed.mid"), SmfBytes().Header(1, 2, 480).Track(t).Track(t16).Data()));
    In::row(*window, 9).btnAfter->setChecked(false);
    ASSERT_TRUE(In::row(*window, 15).btnAfter->isChecked());
    QByteArray opened;
    // Saved before the run; if either channel were stripped, the bytes handed to the engine would
    // differ from these.
    ASSERT_EQ(In::song(*window).Save(&opened), 0);

    ScrollAnswer scroll([](ScrollDialog &d) { d.reject(); });
    ModalAnswer dialog{QString()};
    convert();
    ASSERT_TRUE(finished());
    EXPECT_EQ(scroll.answered, 0);
    // One conversion for one channel that is on: the switched-off drum channel causes no call, and
    // the only call is for channel index 15.
    ASSERT_EQ(conversions().size(), 1u);
    EXPECT_EQ(conversions()[0].bytes, opened.toStdString());
    EXPECT_EQ(conversions()[0].fields.ch, 15);
}

TEST_F(MainWindowConvertTest, AnUnsavedResultIsOfferedAgainByTheSaveDocumentQuestion)
{
    const QString input = writeFile(folder, QStringLiteral("bass.mid"), songOf(bassTrack()));
    const QString other = writeFile(folder, QStringLiteral("other.mid"), songOf(bassTrack()));
    const QString output = folder.filePath(QStringLiteral("bass_vexa.mid"));
    // The engine's result is a single drum note on channel 9, which the bass input does not
    // contain, so a saved file can be recognised as the converted song.
    const Bytes converted = songOf(drumTrack({40}));
    for (const QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        QFile::remove(output);
        // The second pass can open without a box because the first one ends with the modified mark
        // cleared.
        open(input);
        fake_core::Script script;
        script.conversions.push_back({true, std::string(converted.begin(), converted.end()), false, {}});
        fake_core::Reset(script);
        {
            // The scope matters: this answerer has to be gone before the next part, or it would
            // cancel the save dialog that Yes opens there.
            ModalAnswer cancel{QString()};
            convert();
            ASSERT_TRUE(finished());
            EXPECT_EQ(cancel.answered, 1);
        }
        // The cancelled save leaves the result pending: the window stays marked as modified
        // although the song's controls are already hidden.
        EXPECT_TRUE(window->isWindowModified());
        EXPECT_FALSE(songShown());
        EXPECT_FALSE(QFileInfo::exists(output));

        ModalAnswer question(answer);
        // Two answerers work side by side: the one above presses the button of the question, this
        // one fills in the save dialog if Yes brings it up.
        ModalAnswer dialog(output);
        QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, other));
        EXPECT_EQ(question.answered, 1);
        EXPECT_EQ(question.text, QStringLiteral("Save document?"));
        EXPECT_EQ(dialog.answered, answer == QMessageBox::Yes ? 1 : 0);
        EXPECT_EQ(QFileInfo::exists(output), answer == QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            // The same converted song, as the engine returned it, normalised.
            EXPECT_EQ(eventsOf(apptest::readFile(output), 0x90, 9), 1);
            EXPECT_EQ(dialog.offeredFiles, QStringList{output});
        }
        // Both answers clear the mark, Yes by saving and No by discarding, and only then is the
        // other song loaded.
        EXPECT_FALSE(window->isWindowModified());
        EXPECT_TRUE(songShown());
        EXPECT_EQ(In::currentFile(*window), other);
    }
}

TEST_F(MainWindowConvertTest, SaveDocumentGuardsEveryWayInAndTheCloseRequest)
{
    const QString shown = writeFile(folder, QStringLiteral("shown.mid"), songOf(bassTrack()));
    const QString next = writeFile(folder, QStringLiteral("next.mid"), songOf(bassTrack()));
    open(next);
    open(shown);  // recent entry 1 is next.mid
    const struct {
        const char *name;
        std::function<bool(MainWindow &)> act;  // true when the way in was taken
    } ways[] = {
        {"open dialog", [](MainWindow &w) { return QMetaObject::invokeMethod(&w, "open"); }},
        {"recent entry", [](MainWindow &w) { return QMetaObject::invokeMethod(&w, "openRecentFiles", Q_ARG(int, 1)); }},
        {"drop",
         [&](MainWindow &w) {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(next)});
             QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             In::drop(w, drop);
             return true;
         }},
        {"file-open event",
         [&](MainWindow &w) {
             QFileOpenEvent event(next);
             QCoreApplication::sendEvent(&w, &event);
             return true;
         }},
        {"close", [this](MainWindow &) { return !sendClose(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // Setting the mark by hand replaces a whole conversion, as the guard looks at nothing but
        // this flag.
        window->setWindowModified(true);
        ModalAnswer question(QMessageBox::Cancel);
        // Would answer the file dialog of the open action or of a save; its count must stay at
        // zero because Cancel stops before either.
        ModalAnswer dialog(next);
        // For the close row the value is true when the request was refused, so this also checks
        // that Cancel keeps the window open.
        ASSERT_TRUE(way.act(*window));
        EXPECT_EQ(question.answered, 1);
        EXPECT_EQ(question.text, QStringLiteral("Save document?"));
        EXPECT_EQ(question.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(dialog.answered, 0);
        EXPECT_TRUE(window->isWindowModified());
        // Each way in tries to bring up next.mid or to close, so the name staying on shown.mid
        // proves that nothing was opened.
        EXPECT_EQ(In::currentFile(*window), shown);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("shown.mid[*] - QUORVEL V2.0"));
    }

    // No discards the mark, and the window may close.
    ModalAnswer discard(QMessageBox::No);
    // The close event is only sent, so the window survives it and a second request can show that a
    // cleared mark brings no further question.
    EXPECT_TRUE(sendClose());
    EXPECT_EQ(discard.answered, 1);
    EXPECT_FALSE(window->isWindowModified());
    // Without a mark nothing is asked.
    EXPECT_TRUE(sendClose());
    EXPECT_EQ(discard.answered, 1);
}

TEST_F(MainWindowConvertTest, ScreenshotsOfTheConfirmationAndTheConvertingWindow)
{
    chooseDrumModel();
    open(writeFile(folder, QStringLiteral("drums.mid"), songOf(drumTrack({13, 20, 25, 26, 27, 28, 30, 36}))));
    In::row(*window, 9).btnAfter->setChecked(true);
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    fake_core::Reset(heldRun(songOf(drumTrack({36}))));
    ScrollAnswer scroll([](ScrollDialog &d) {
        d.show();
        // The picture is taken while the dialog is still open, and a file that cannot be written
        // fails the test.
        EXPECT_TRUE(d.grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/convert_confirmation.png")));
        d.accept();
    });
    convert();
    ASSERT_EQ(scroll.answered, 1);
    // Accepting the list has started the run, and holding it in the engine keeps the window in its
    // converting state for the second picture.
    fake_core::WaitUntilHeld();
    // A few frames of the animation under the mask.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->lblConvMovie->pixmap().cacheKey() != 0; }, 10000));
    QTest::qWait(200);
    EXPECT_TRUE(window->grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/converting.png")));
    // Ready before the release, so the save dialog at the end of the run is cancelled instead of
    // blocking the test.
    ModalAnswer dialog{QString()};
    fake_core::Release();
    ASSERT_TRUE(finished());
}
