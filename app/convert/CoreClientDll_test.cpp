// The program's engine side on the real engine library.
#include "convert/ConvertThread.h"

#include "SmfBytes.h"
#include "SmfEvents.h"
#include "host/CQuorvelCoreIF.h"
#include "song/CVexaChInfo.h"
#include "song/ConvertContext.h"
#include "song/ModelDatabase.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "testing/ModalAnswer.h"
#include "convert/CoreClient.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A format-0 song at 480 ticks per quarter: the song's program at its start, then one bass note
// of channel 0 on the second beat.
QByteArray OneNoteSong()
{
    qvtest::TrackBytes track;
    // Tick 480 at 480 ticks per quarter is one quarter in. The program event at tick 0 carries 33,
    // the program the test below also gives the channel's song voice.
    track.Tempo(0, 500000).Program(0, 0, 33).NoteOn(480, 0, 40, 100).NoteOff(960, 0, 40).End(960);
    const qvtest::Bytes bytes = qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Scans the voice table in order and returns the first row whose kind has this name. Rows with a
// negative kind are skipped, since the kind indexes the name table. When nothing matches, the test
// is marked failed and 0 is returned so that the caller can go on.
int FirstVoiceOfKind(const char* kind)
{
    for (int v = 0; v < VoiceRowCount; ++v) {
        const int k = voiceTableEntry(v)->voiceKind;
        if (k >= 0 && std::string(VoiceKindNames[std::size_t(k)]) == kind)
            return v;
    }
    ADD_FAILURE() << "no voice of kind " << kind;
    return 0;
}

} // namespace

// Runs a whole conversion on its own thread with the real library, then parses the resulting bytes
// to see that program and note came through.
TEST(CoreClientOnTheLibrary, ARunConvertsAFormat0SongForTheBassOfItsChannel)
{
    initDrumInformation();
    initVoiceTable();
    initVexaVoiceTable();
    auto context = std::make_shared<ConvertContext>();
    ASSERT_EQ(context->loadModels(), 0);
    ASSERT_EQ(context->setModel(QStringLiteral("Lumare")), 0);
    ChannelVoiceRecord songVoice;
    songVoice.program = 33;
    ASSERT_EQ(context->setChannelVoice(0, songVoice), 0);
    CVexaChInfo& record = *context->database()->channel(0);
    record.afterOn = 1;
    record.voiceIndex = FirstVoiceOfKind("ElectricBass");
    // The target program 34 differs from the song's 33, so finding 34 in the output shows that the
    // conversion put it there.
    record.afterProgram = {0, 0, 34};

    ConvertThread thread(nullptr, std::make_shared<CoreClient>(), context);
    thread.songData = OneNoteSong();
    thread.beatResolution = 480;
    // The spy records through a direct connection, so the signal is counted even though no event
    // loop runs in this thread.
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    thread.wait();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(thread.converted);
    EXPECT_TRUE(thread.messages.isEmpty()) << thread.messages.join(QStringLiteral("; ")).toStdString();

    const qvtest::SmfFile song = qvtest::ReadSmf(reinterpret_cast<const std::uint8_t*>(thread.songData.constData()),
                                                 std::size_t(thread.songData.size()));
    ASSERT_TRUE(song.ok);
    EXPECT_EQ(song.format, 0);
    // The output has 960 ticks per quarter against the input's 480, so the note that started at
    // tick 480 is expected at 480 * 960 / 480 = 960.
    EXPECT_EQ(song.division, 960);
    bool targetProgram = false;
    int notes = 0;
    for (const qvtest::SmfEvent& ev : song.events) {
        if (ev.Channel() != 0) continue;
        targetProgram = targetProgram || (ev.IsProgram() && ev.data[0] == 34);
        // Adds 1 for each matching note-on; a total of 1 rules out both a lost and a doubled note.
        notes += ev.IsNoteOn() && ev.data[0] == 40 && ev.tick == 960;
    }
    EXPECT_TRUE(targetProgram);
    EXPECT_EQ(notes, 1);
}

TEST(CoreClientOnTheLibrary, TheLibrarysBoxShowsThroughTheProgramsRecord)
{
    CoreClient client;
    client.createEngine();
    CQVConvPrm* record = client.getConvParam();
    ASSERT_NE(record, nullptr);
    // Set directly in the library's parameter record, without going through setResolution().
    record->m_resolution = 480;
    client.clearRuleLines();  // no script: the library says so in a box

    // Must exist before the conversion: the box is modal, and convertSmf() does not return until
    // it has been answered.
    ModalAnswer answer;
    QByteArray song = OneNoteSong();
    // The missing script is reported by the box alone; the conversion still counts as a success.
    EXPECT_EQ(client.convertSmf(song), 0);
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.title, QStringLiteral("QUORVEL"));
    EXPECT_EQ(answer.text, QStringLiteral("algorithm error!"));
    EXPECT_TRUE(answer.onGuiThread);
    client.deleteEngine();
}
