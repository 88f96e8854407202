// The conversion controller on the real engine library, with a scripted view and no window: a
// single song converted and saved in another format, and a folder run of two songs in formats 0
// and 1 with "Skip Errors", each written in its own format with the converted channel.
#include "convert/ConvertController.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "SmfBytes.h"
#include "SmfEvents.h"
#include "convert/ConvertThread.h"
#include "song/ConvertContext.h"
#include "song/VoiceTables.h"
#include "testing/ScriptedView.h"
#include "testing/TestFiles.h"

namespace {

using apptest::bytesOf;
using apptest::readFile;
using apptest::writeFile;

// Channel 1 plays a bass; the format-1 song has a conductor track first.
QByteArray bassSong(std::uint16_t format)
{
    qvtest::TrackBytes bass;
    bass.Tempo(0, 500000).Program(0, 0, 33);
    bass.NoteOn(480, 0, 40).NoteOff(720, 0, 40).NoteOn(960, 0, 43).NoteOff(1200, 0, 43).End(1440);
    if (format == 0)
        return bytesOf(qvtest::SmfBytes().Header(0, 1, 480).Track(bass));
    qvtest::TrackBytes conductor;
    conductor.Tempo(0, 500000).End(0);
    return bytesOf(qvtest::SmfBytes().Header(1, 2, 480).Track(conductor).Track(bass));
}

// The song's format and its notes on channel 1; format -1 when it does not read.
std::pair<int, int> formatAndNotes(const QByteArray &bytes)
{
    const qvtest::SmfFile song =
        qvtest::ReadSmf(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size()));
    if (!song.ok)
        return {-1, 0};
    int notes = 0;
    for (const qvtest::SmfEvent &ev : song.events)
        notes += ev.Channel() == 0 && ev.IsNoteOn() ? 1 : 0;
    return {song.format, notes};
}

// As at start-up: the program's folder current (the library finds its template files in "Lib"
// there), the shipped models, the default model; the current folder is put back afterwards.
class ControllerOnTheLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        ASSERT_FALSE(initDrumInformation() || initVoiceTable() || initVexaVoiceTable());
        controller = std::make_unique<ConvertController>(view);
        ASSERT_GE(controller->context().loadModels(), 0);
        ASSERT_GE(controller->context().setModel(QStringLiteral("Lumare")), 0);
        controller->context().resetSelectionGroups();
    }
    void TearDown() override
    {
        controller->thread().wait();
        controller.reset();
        QDir::setCurrent(startFolder);
    }
    bool over() { return QTest::qWaitFor([&] { return !view.busy && !controller->isConverting(); }, 120000); }

    const QString startFolder = QDir::currentPath();
    QTemporaryDir folder;
    ScriptedView view;
    std::unique_ptr<ConvertController> controller;
};

}  // namespace

TEST_F(ControllerOnTheLibrary, ASongIsConvertedAndSavedInTheChosenFormat)
{
    const QString input = writeFile(folder, QStringLiteral("bass.mid"), bassSong(0));
    ASSERT_GE(controller->openSong(input), 0);
    controller->setCurrentFile(input);
    const QString output = folder.filePath(QStringLiteral("bass_vexa.mid"));
    view.script = {ScriptedView::file(output, 1)};
    controller->convert();
    ASSERT_TRUE(over());
    EXPECT_TRUE(controller->thread().converted);
    EXPECT_EQ(view.seen, QStringList{QStringLiteral("save: ") + output});
    EXPECT_FALSE(view.modified);
    const auto [format, notes] = formatAndNotes(readFile(output));
    EXPECT_EQ(format, 1);
    EXPECT_GE(notes, 2);
}

TEST_F(ControllerOnTheLibrary, AFolderRunWritesEverySongInItsFormat)
{
    writeFile(folder, QStringLiteral("a.mid"), bassSong(0));
    writeFile(folder, QStringLiteral("b.mid"), bassSong(1));
    controller->startFolderRun(ConvertController::folderEntries(folder.path()), true);
    ASSERT_TRUE(over());
    EXPECT_TRUE(view.seen.isEmpty()) << view.seen.join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("Error.log"))));
    EXPECT_FALSE(view.modified);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto [format, notes] = formatAndNotes(readFile(folder.filePath(QStringLiteral("%1_vexa.mid").arg(QChar(u'a' + i)))));
        EXPECT_EQ(format, i);
        EXPECT_GE(notes, 2);
    }
}
