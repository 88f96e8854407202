// A folder run on the real engine library: two songs in formats 0 and 1 with "Skip Errors", each
// written in its own format with the converted channel.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "SmfBytes.h"
#include "SmfEvents.h"
#include "testing/DialogScript.h"
#include "testing/MainWindowInside.h"
#include "testing/MainWindowOnTheLibrary.h"
#include "ui/ConvertThread.h"

TEST_F(MainWindowOnTheLibrary, AFolderRunWritesEverySongInItsFormat)
{
    // Channel 1 plays a bass; the format-1 song has a conductor track first.
    qvtest::TrackBytes bass;
    // Channels count from 0 in these calls, so channel 1 is passed as 0. The track sets its own
    // tempo because a.mid has no conductor track.
    bass.Tempo(0, 500000).Program(0, 0, 33);
    bass.NoteOn(480, 0, 40).NoteOff(720, 0, 40).NoteOn(960, 0, 43).NoteOff(1200, 0, 43).End(1440);
    qvtest::TrackBytes conductor;
    conductor.Tempo(0, 500000).End(0);
    const struct {
        QString name;
        qvtest::SmfBytes smf;
    } songs[] = {
        {QStringLiteral("a.mid"), qvtest::SmfBytes().Header(0, 1, 480).Track(bass)},
        {QStringLiteral("b.mid"), qvtest::SmfBytes().Header(1, 2, 480).Track(conductor).Track(bass)},
    };
    for (const auto &song : songs)
        write(song.name, song.smf.Data().data(), song.smf.Data().size());

    {
        // The answers must be armed before the call below, since openFolder blocks in each dialog
        // until it is closed.
        DialogScript script({DialogScript::folder(folder.path()), DialogScript::confirm(true)});
        QMetaObject::invokeMethod(window.get(), "openFolder");
        // openFolder returns once the run is started, so the event loop has to turn until the
        // window accepts drops again and the thread has stopped. A timeout ends the test before
        // any output is read.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return window->acceptDrops() && !MainWindowInside::thread(*window).isRunning(); }, 120000));
        // Comparing the whole list also shows that no "Save document?" came first.
        EXPECT_EQ(script.seen, QStringList({QStringLiteral("QFileDialog: Folder"),
                                            QStringLiteral("ConfirmationDialog: Confirmation")}));
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Error.log"))));
    EXPECT_FALSE(window->isWindowModified());

    // Same order as songs: index 1 is b.mid, read back from b_vexa.mid and expected in format 1.
    const int formats[] = {0, 1};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        QFile file(folder.filePath(QStringLiteral("%1_vexa.mid").arg(QChar(u'a' + i))));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        const qvtest::SmfFile song =
            qvtest::ReadSmf(reinterpret_cast<const std::uint8_t *>(written.constData()), std::size_t(written.size()));
        ASSERT_TRUE(song.ok);
        EXPECT_EQ(song.format, formats[i]);
        int notes = 0;
        for (const qvtest::SmfEvent &ev : song.events)
            notes += ev.Channel() == 0 && ev.IsNoteOn() ? 1 : 0;
        // The bass has two note-ons, at ticks 480 and 960; a lower bound lets the converted
        // channel hold more.
        EXPECT_GE(notes, 2);
    }
}
