// The window's whole road on the real engine library: a song opened, one channel on, Alt+C and
// a save as format 1.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "SmfBytes.h"
#include "SmfEvents.h"
#include "song/ConvertContext.h"
#include "testing/MainWindowInside.h"
#include "testing/MainWindowOnTheLibrary.h"
#include "testing/ModalAnswer.h"
#include "testing/TestFiles.h"
#include "convert/ConvertThread.h"

TEST_F(MainWindowOnTheLibrary, AltCAndASaveAsFormat1WriteTheConvertedChannel)
{
    // Two bass channels; only channel 1 stays on.
    qvtest::TrackBytes track;
    // Both channels get the same program and the same two notes, so later differences between them
    // come from the conversion alone.
    track.Tempo(0, 500000).Program(0, 0, 33).Program(0, 1, 33);
    track.NoteOn(480, 0, 40).NoteOn(480, 1, 40).NoteOff(720, 0, 40).NoteOff(720, 1, 40);
    track.NoteOn(960, 0, 43).NoteOn(960, 1, 43).NoteOff(1200, 0, 43).NoteOff(1200, 1, 43);
    track.End(1440);
    const QString input =
        apptest::writeFile(folder, QStringLiteral("bass.mid"), qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data());
    {
        // Counts and answers any box that opening the song brings up; the scope ends it before the
        // save dialog gets its own answerer.
        ModalAnswer none;
        QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, input));
        ASSERT_EQ(none.answered, 0) << none.text.toStdString();
    }
    MainWindowInside::row(*window, 1).btnAfter->setChecked(false);
    ASSERT_TRUE(MainWindowInside::row(*window, 0).btnAfter->isChecked());
    std::uint8_t msb = 0, lsb = 0, program = 0;
    int voice = -1;
    bool pitchBend = false;
    // The target program is read before the run, while the song is still loaded, and is compared
    // with the written file at the end.
    ASSERT_EQ(MainWindowInside::context(*window).getConvertParams(0, msb, lsb, program, voice, pitchBend), 0);

    window->show();
    window->activateWindow();
    // Qt delivers the Alt+C shortcut only to an active window, so the key press must wait for
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const QString output = folder.filePath(QStringLiteral("bass_vexa.mid"));
    ModalAnswer dialog(output);
    dialog.chooseFilter = QStringLiteral("Standard MIDI File format1(*.mid)");
    QTest::keyClick(window.get(), Qt::Key_C, Qt::AltModifier);
    // An answered dialog alone is not enough: accepting drops again shows that the window has left
    // its busy state. The limit is a minute because the real engine does the work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.answered == 1 && window->acceptDrops(); }, 60000));
    const ConvertThread &thread = MainWindowInside::thread(*window);
    EXPECT_TRUE(thread.converted);
    EXPECT_TRUE(thread.messages.isEmpty()) << thread.messages.join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(window->isWindowModified());

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    const qvtest::SmfFile song =
        qvtest::ReadSmf(reinterpret_cast<const std::uint8_t *>(written.constData()), std::size_t(written.size()));
    ASSERT_TRUE(song.ok);
    EXPECT_EQ(song.format, 1);
    EXPECT_EQ(song.division, 960);  // the engine's result
    bool targetProgram = false;
    int notes[2] = {};
    for (const qvtest::SmfEvent &ev : song.events) {
        if (ev.Channel() < 0 || ev.Channel() > 1)
            continue;
        // One program change on channel 0 with the expected number is enough, wherever it stands
        // among the others.
        targetProgram = targetProgram || (ev.Channel() == 0 && ev.IsProgram() && ev.data[0] == program);
        notes[ev.Channel()] += ev.IsNoteOn() ? 1 : 0;
    }
    EXPECT_TRUE(targetProgram) << int(program);
    // The engine may add notes to the converted channel, so two is a lower bound there, while the
    // channel that is off must keep exactly its two.
    EXPECT_GE(notes[0], 2);
    EXPECT_EQ(notes[1], 2);
}
