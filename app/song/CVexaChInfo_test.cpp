/*
 * Checks the channel record against the shipped models: refusals and warnings, the derived default
 * voice, the two lists, the voice counts and Reset. Cases reach the record through onModel, which
 * switches the model, or through song, which also resets the record, stores a song program and
 * runs UpdateVoice. Cases within a test share channel 0 and the selection groups, so state carries
 * over from one to the next unless it is reset. The expected voices, programs and counts come from
 * the model files and voice tables, and change with them.
 */
#include "song/CVexaChInfo.h"

#include "song/ModelDatabase.h"
#include "song/SelectionGroups.h"
#include "song/VoiceTables.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Check's texts are compared byte for byte, including the carriage return and line feed inside the
// two warnings.
const char* const NoNoteText = "The Channel which has no note event can't be converted.";
const char* const SeveralText = "The Channel which has several program can't be converted.";
const char* const VexaBankText = "The Channel which has VexaVoice program can't be converted.";
const char* const StringsText =
    "Channels with strings parts containing notes lower than B0 should not be converted to a Strings Vexa "
    "Voice;\r\nthe resulting sound may not be realistic.";
const char* const PopVocalText =
    "Channels with parts containing notes lower than B-1 should not be converted to a PopVocal Vexa "
    "Voice;\r\nthe resulting sound may not be correct note.";

using Program = std::vector<int>;

Program programOf(const CVexaChInfo& ch)
{
    // Widening the bytes to int lets a failure print plain numbers and lets the cases write
    // programs such as {8, 0, 17}.
    return {ch.afterProgram[0], ch.afterProgram[1], ch.afterProgram[2]};
}

// Collects the names as values, so a result can be compared whole with an expected list.
std::vector<QByteArray> names(const AfterList& list)
{
    std::vector<QByteArray> out;
    for (const auto& entry : list)
        out.push_back(entry->name());
    return out;
}

// The shipped models from beside the test program, and channel 0 of the database. The
// selection groups are process-wide: each test starts from their start-up values.
class CVexaChInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectionGroups::setDefaults();
        SelectionGroups::setFirstMembers();
        // A fatal failure here keeps the test body from running, so the tests need not check for
        // loaded models themselves. The folder is passed with its trailing slash.
        ASSERT_EQ(db.loadModels((QCoreApplication::applicationDirPath() + QLatin1Char('/')).toLocal8Bit()), 0);
    }

    // Switches the model without resetting the channel itself; a caller that needs a fresh record
    // uses song or sets the fields it depends on.
    CVexaChInfo& onModel(const char* model)
    {
        db.setModelName(model);
        return *db.channel(0);
    }

    // The song voice of a channel that plays program on bank msb/0, then its default target.
    CVexaChInfo& song(const char* model, int program, int msb = 0)
    {
        CVexaChInfo& ch = onModel(model);
        // Clears the flags and the snapshot left by an earlier case; IsDrumChannel would otherwise
        // start from the old voice. It also leaves bank LSB at 0.
        ch.Reset();
        ch.songVoice.bankMsb = static_cast<std::uint8_t>(msb);
        ch.songVoice.program = static_cast<std::uint8_t>(program);
        // Has to follow the two assignments, because the conversion record is looked up by the
        // song voice.
        ch.UpdateVoice();
        return ch;
    }

    // GoogleTest builds a new fixture for each test, so the channel records start afresh, unlike
    // the process-wide selection groups.
    ModelDatabase db;
};

TEST_F(CVexaChInfoTest, ChecksRefuseInOrderAndWarnWithExactTexts)
{
    struct Case {
        const char* what;
        const char* model;
        int voice;
        ChannelVoiceRecord flags;
        int result;
        const char* message;
    };
    // Sets just the five fields that Check reads; bank, program and part mode stay 0.
    auto flags = [](int noNote, int several, int vexa, int below36, int below24) {
        ChannelVoiceRecord r;
        r.noNote = std::uint8_t(noNote);
        r.severalPrograms = std::uint8_t(several);
        r.vexaVoiceBank = std::uint8_t(vexa);
        r.noteBelow36 = std::uint8_t(below36);
        r.noteBelow24 = std::uint8_t(below24);
        return r;
    };
    // The first three cases drop one refusal flag after another, which shows the order of the
    // tests. Voice 26 is neither strings nor pop vocal, so both low-note flags together give no
    // text. Voice 33 on Zentro5 with just the below-24 flag also passes, since the strings warning
    // reads the below-36 flag.
    const Case cases[] = {
        {"no note comes first", "Lumare", 26, flags(1, 1, 1, 1, 1), 0, NoNoteText},
        {"then several programs", "Lumare", 26, flags(0, 1, 1, 0, 0), 0, SeveralText},
        {"then the keyboard's own bank", "Lumare", 26, flags(0, 0, 1, 0, 0), 0, VexaBankText},
        {"a plain channel", "Lumare", 26, flags(0, 0, 0, 1, 1), 1, ""},
        {"low strings, model with new strings", "Lumare", 33, flags(0, 0, 0, 1, 0), 1, ""},
        {"low strings, model without", "Zentro5", 33, flags(0, 0, 0, 1, 0), 1, StringsText},
        {"a Kino strings voice on an older model", "Zentro5", 91, flags(0, 0, 0, 1, 0), 1, StringsText},
        {"strings without low notes", "Zentro5", 33, flags(0, 0, 0, 0, 1), 1, ""},
        {"very low pop vocal", "Lumare", 65, flags(0, 0, 0, 1, 1), 1, PopVocalText},
        {"pop vocal, first of the range", "Lumare", 60, flags(0, 0, 0, 0, 1), 1, PopVocalText},
        {"pop vocal with notes above 24", "Lumare", 65, flags(0, 0, 0, 1, 0), 1, ""},
        {"very low choir", "Lumare", 54, flags(0, 0, 0, 1, 1), 1, ""},
        {"special voice", "Zentro5", 154, flags(0, 0, 0, 1, 1), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVexaChInfo& ch = onModel(c.model);
        ch.songVoice = c.flags;
        // Written directly instead of through SetVoice, so Check sees exactly this voice even when
        // the model does not hold it.
        ch.voiceIndex = c.voice;
        // A text left in the buffer shows that Check clears the message when it has nothing to
        // report.
        QByteArray message = "left over";
        EXPECT_EQ(ch.Check(message), c.result);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(CVexaChInfoTest, DerivesTheDefaultVoiceFromTheConversionTable)
{
    struct Case {
        const char* what;
        const char* model;
        int songMsb, songProgram;
        int group2;           // value of selection group 2 before, -1 to keep
        int voice, afterOn;
        Program program;
        int selectedGroup;
    };
    // Where no conversion record is found, the voice is -1 and the program {8, 0, 1} is that of
    // the steel guitar, the default voice. Voice 91 on Zentro2 is different: the record exists and
    // the group supplies 91, but the model lacks it, so the voice is kept while the switch stays
    // off and no group is selected.
    const Case cases[] = {
        {"finger bass", "Zentro(1)", 0, 33, -1, 26, 1, {8, 0, 17}, -1},
        {"nylon guitar from the second model on", "Zentro2", 0, 24, -1, 0, 1, {8, 0, 0}, 0},
        {"no nylon record on the first model", "Zentro(1)", 0, 24, -1, -1, 0, {8, 0, 1}, -1},
        {"unknown song program", "Lumare", 0, 0, -1, -1, 0, {8, 0, 1}, -1},
        {"group voice replaces the table's voice", "Lumare", 0, 48, 38, 38, 1, {8, 0, 49}, 2},
        {"group voice the model lacks", "Zentro2", 0, 48, 91, 91, 0, {8, 0, 1}, -1},
        {"drum kit", "Lumare(Sendo)", 127, 0, -1, 120, 1, {127, 8, 17}, 8},
        {"drum kit without drum categories", "Lumare", 127, 0, -1, -1, 0, {8, 0, 1}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the selection groups, since a case that sets group 2 would otherwise change the
        // cases after it.
        SetUp();
        // Must come before song, because UpdateVoice reads the group's last choice while deriving
        // the voice.
        if (c.group2 >= 0)
            SelectionGroups::set(2, c.group2);
        const CVexaChInfo& ch = song(c.model, c.songProgram, c.songMsb);
        EXPECT_EQ(ch.voiceIndex, c.voice);
        EXPECT_EQ(ch.afterOn, c.afterOn);
        EXPECT_EQ(programOf(ch), c.program);
        EXPECT_EQ(ch.selectedGroup, c.selectedGroup);
        // The snapshot has to equal the live fields here, as nothing has changed them since
        // SetVoice copied them.
        EXPECT_EQ(ch.snapshot.voice, c.voice);
        EXPECT_EQ(ch.snapshot.afterOn, c.afterOn);
        EXPECT_EQ(std::vector<int>(ch.snapshot.afterProgram.begin(), ch.snapshot.afterProgram.end()), c.program);
    }
}

TEST_F(CVexaChInfoTest, SpecialVoiceKeepsTheChannelOffWithTheDefaultProgram)
{
    CVexaChInfo& ch = song("Lumare", 33);
    // Makes sure the channel was on before, so the 0 below is the work of the special voice.
    ASSERT_EQ(ch.afterOn, 1);
    ch.SetVoice(OtherNormalVoicesRow);
    EXPECT_EQ(ch.afterOn, 0);
    EXPECT_EQ(ch.voiceIndex, OtherNormalVoicesRow);
    EXPECT_EQ(programOf(ch), (Program{8, 0, 1})); // the steel guitar, the default voice
    EXPECT_EQ(ch.typeMultiple, 0);
    // A voice without type recommends only the special entry.
    EXPECT_EQ(names(*ch.recommendedList), (std::vector<QByteArray>{"Other Normal Voices"}));
    // The full list depends on the model and not on the selected type, so it is filled even when
    // nothing ordinary is recommended.
    EXPECT_FALSE(ch.fullList->empty());
}

TEST_F(CVexaChInfoTest, RecommendedListsEndWithTheSpecialEntries)
{
    struct Case {
        const char* what;
        const char* model;
        int songMsb, songProgram;
        QByteArray first;
        std::vector<QByteArray> ending;
    };
    // In the last case the selected voice is -1, and the list opens with SteelGuitar because the
    // default voice supplies the type.
    const Case cases[] = {
        {"melodic, no drum categories", "Lumare", 0, 33, "ElectricBass(Normal)", {"Other Normal Voices"}},
        {"melodic, drum categories", "Lumare(Sendo)", 0, 33, "ElectricBass(Normal)",
         {"Other Normal Voices", "* Other Drum Kits"}},
        {"drum channel", "Lumare(Sendo)", 127, 0, "RockDrumKit(FullOpen)",
         {"Other Drum Kits", "* Other Normal Voices"}},
        {"unknown program: the default voice's type", "Lumare", 0, 0, "SteelGuitar", {"Other Normal Voices"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CVexaChInfo& ch = song(c.model, c.songProgram, c.songMsb);
        const std::vector<QByteArray> recommended = names(*ch.recommendedList);
        // Guarantees at least one ordinary entry, which front and the iterator subtraction below
        // rely on.
        ASSERT_GT(recommended.size(), c.ending.size());
        EXPECT_EQ(recommended.front(), c.first);
        EXPECT_EQ(std::vector<QByteArray>(recommended.end() - std::ptrdiff_t(c.ending.size()), recommended.end()),
                  c.ending);
        // Entries before the special ones share the selected voice's type.
        const CProgramAfter& firstEntry = *ch.recommendedList->front();
        // Adding to i avoids an unsigned subtraction. With 10 entries and an ending of 2, i runs
        // from 0 to 7.
        for (std::size_t i = 0; i + c.ending.size() < recommended.size(); ++i)
            EXPECT_EQ((*ch.recommendedList)[i]->typeName(), firstEntry.typeName());
        // The full list holds every ordinary voice the model has, in voice order, nothing else.
        int previous = -1;
        for (const auto& entry : *ch.fullList) {
            const int voice = entry->GetVoiceIndex();
            // Strictly rising numbers prove both the order and the absence of duplicates; starting
            // from -1 admits voice 0.
            EXPECT_GT(voice, previous);
            EXPECT_TRUE(db.currentModel()->HasCategory(unsigned(voiceTableEntry(voice)->category)));
            previous = voice;
        }
    }
    // Rebuilding replaces the lists rather than adding to them.
    CVexaChInfo& ch = song("Lumare", 33);
    const std::size_t full = ch.fullList->size();
    // Runs the same selection again; lists that were not cleared first would double in size.
    ch.UpdateVoice();
    EXPECT_EQ(ch.fullList->size(), full);
}

TEST_F(CVexaChInfoTest, CountsTheVoicesTheModelHas)
{
    // Read before a model name is set, so the record has to cope with a missing current model.
    const CVexaChInfo& none = *db.channel(0);
    EXPECT_EQ(none.CountVoicesOfType(13), 0); // no current model
    EXPECT_EQ(none.GetDefaultVoice(), -1);

    struct Case {
        const char* model;
        int type, typeCount, kind, kindCount;
    };
    // The same type gives different counts by model: type 13 has 39 voices on Lumare, 12 on
    // Zentro5 and none on Zentro(1). Type 23 lies just past the last drum type, 22, and matches no
    // entry.
    const Case cases[] = {
        {"Lumare", -1, 0, -1, 0},
        {"Lumare", 13, 39, 10, 39},   // strings: 12 older voices and 27 Kino voices
        {"Zentro5", 13, 12, 10, 12},
        {"Zentro(1)", 13, 0, 10, 0},
        {"Lumare", 19, 0, 16, 0},     // no drum categories
        {"Lumare(Sendo)", 19, 24, 16, 24},
        {"Lumare", 23, 0, 20, 0},     // past the tables
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const CVexaChInfo& ch = onModel(c.model);
        EXPECT_EQ(ch.CountVoicesOfType(c.type), c.typeCount) << c.type;
        EXPECT_EQ(ch.CountVoicesOfKind(c.kind), c.kindCount) << c.kind;
    }

    // The multiple flags follow the counts; the trumpet is alone of its type and kind.
    const CVexaChInfo& trumpet = song("Lumare", 56);
    EXPECT_EQ(trumpet.voiceIndex, 51);
    EXPECT_EQ(trumpet.typeMultiple, 0);
    EXPECT_EQ(trumpet.kindMultiple, 0);
    // Both references name channel 0, so this call overwrites the trumpet's record; the trumpet
    // expectations have to stand before it.
    const CVexaChInfo& bass = song("Lumare", 33);
    EXPECT_EQ(bass.typeMultiple, 1);
    EXPECT_EQ(bass.kindMultiple, 1);
}

TEST_F(CVexaChInfoTest, VoiceClassesAndReset)
{
    CVexaChInfo& ch = song("Lumare(Sendo)", 0, 127);
    EXPECT_EQ(ch.IsDrumVoice(), 1);
    EXPECT_TRUE(ch.IsDrumChannel());
    // On a drum channel the default is the last choice of group 8, the group that voice 127
    // belongs to.
    EXPECT_EQ(ch.GetDefaultVoice(), SelectionGroups::get(8));
    EXPECT_EQ(ch.GetVoiceName(155), "Other Drum Kits");
    EXPECT_EQ(ch.GetVoiceName(156), QByteArray());
    EXPECT_EQ(ch.GetVoiceName(-1), QByteArray());

    struct Case {
        int voice, strings, popVocal, drum;
    };
    // The values sit on the edges of the ranges: 59 and 60, 71 and 72 around pop vocal, 153 and
    // 154 around the end of the ordinary voices. -1 and 300 lie outside the tables and must answer
    // 0 three times.
    const Case cases[] = {
        {33, 1, 0, 0}, {117, 1, 0, 0}, {59, 0, 0, 0}, {60, 0, 1, 0}, {71, 0, 1, 0}, {72, 0, 0, 0},
        {120, 0, 0, 1}, {153, 0, 0, 1}, {154, 0, 0, 0}, {-1, 0, 0, 0}, {300, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ch.voiceIndex = c.voice;
        EXPECT_EQ(ch.IsStringsVoice(), c.strings) << c.voice;
        EXPECT_EQ(ch.IsPopVocalVoice(), c.popVocal) << c.voice;
        EXPECT_EQ(ch.IsDrumVoice(), c.drum) << c.voice;
    }

    // Values other than the defaults, so the zeros expected after Reset cannot be leftovers.
    ch.pitchBendFlag = 1;
    ch.channelNumber = 5;
    const std::size_t full = ch.fullList->size();
    ch.Reset();
    EXPECT_EQ(ch.channelNumber, 0);
    EXPECT_EQ(ch.songVoice.bankMsb, 0);
    EXPECT_EQ(ch.pitchBendFlag, 0);
    EXPECT_EQ(ch.afterOn, 0);
    EXPECT_EQ(ch.voiceIndex, 0);
    EXPECT_EQ(ch.selectedGroup, -1);
    EXPECT_EQ(programOf(ch), (Program{0, 0, 0}));
    EXPECT_EQ(ch.fullList->size(), full); // kept until the next rebuild

    // Without a current model nothing is selected.
    db.setModelName("Nothing");
    ch.SetVoice(26);
    EXPECT_EQ(ch.voiceIndex, 0);
    EXPECT_EQ(ch.afterOn, 0);
}

} // namespace
