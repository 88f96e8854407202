/*
 * Exercises ConvertContext from model loading and selection through to channel voices, target
 * voice lists, icons and pictures. Most tests share a fixture that loads the shipped models into a
 * new context, then select a model before they store song voices in channels, because the default
 * target voice, the channel check and the lists are derived for the current model. Model files
 * with unusual names or pictures are written to a temporary folder and loaded by contexts of their
 * own. Where the public interface cannot produce a state, the tests reach through database() and
 * change the channel record directly. Outputs are often preset to a marker or to the opposite
 * value, so that an output left alone can be told from one that was written.
 */
#include "song/ConvertContext.h"

#include "song/CVexaChInfo.h"
#include "song/ModelDatabase.h"

#include "song/ModelFileWriter.h"
#include "song/NameTables.h"
#include "song/SelectionGroups.h"
#include "song/ShippedModels.h"
#include "song/VoiceTables.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

constexpr int NoChannel = ConvertContext::NoChannel;
constexpr int NotFound = ConvertContext::NotFound;
constexpr int BadEntry = ConvertContext::BadEntry;

// Builds a song voice from bank MSB and program alone; the other fields keep the record's
// defaults, and tests set flags such as noNote or partMode on the copy they get back. songVoice(0,
// 127) therefore means bank MSB 127, program 0.
ChannelVoiceRecord songVoice(int program, int msb = 0)
{
    ChannelVoiceRecord r;
    r.bankMsb = static_cast<std::uint8_t>(msb);
    r.program = static_cast<std::uint8_t>(program);
    return r;
}

// A model in a temporary program folder, with every category up to row 30 and this picture.
class ModelFolder {
public:
    // Returns void because ASSERT_TRUE leaves the function with a plain return. The file is
    // flushed and closed when the local QFile goes out of scope, so the folder can be loaded as
    // soon as add returns.
    void add(const QByteArray& name, const QByteArray& picture)
    {
        ModelFileContent m;
        m.name = name;
        // One flag byte for each row from 0 to 30, hence 31 bytes.
        m.categoryFlags = QByteArray(31, '\1');
        m.picture = picture;
        // The running number gives each model its own file, 1.exm, 2.exm and so on, whatever bytes
        // its name contains.
        QFile file(dir_.filePath(QString::number(++count_) + QStringLiteral(".exm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeModelFile(m));
    }
    // loadModels expects the folder in the local 8-bit encoding with a separator at its end, and
    // QTemporaryDir::path() has no such separator.
    QByteArray folder() const { return (dir_.path() + QLatin1Char('/')).toLocal8Bit(); }

private:
    // Deletes the folder with its files when the ModelFolder is destroyed, so loading has to
    // happen while that object is alive.
    QTemporaryDir dir_;
    int count_ = 0;
};

// A context with the shipped models of the program folder and the given model current.
class ConvertContextTest : public ::testing::Test {
protected:
    // Loads models but selects none, which the tests of the empty model name and of the missing
    // picture rely on. A failed assertion here makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_EQ(context.loadModels(), 0); }

    // A failed assertion returns from this helper and not from the test that called it; the test
    // is marked as failed but runs on with the earlier model.
    void select(const char* model) { ASSERT_EQ(context.setModel(QString::fromLatin1(model)), 0); }

    ConvertContext context;
};

// 259 is 0x103, so its low byte addresses channel 3, and the voice stored under 259 is read back
// under 3. The same rule must not turn a bad number into a good one: -1 becomes 255 and 272
// becomes 16, both still outside the channel range.
TEST_F(ConvertContextTest, ChannelArgumentsUseTheirLowByte)
{
    select("Lumare");
    EXPECT_EQ(context.setChannelVoice(259, songVoice(33)), 0);
    std::uint8_t msb = 9, lsb = 9, program = 9;
    EXPECT_EQ(context.getChannelProgram(3, msb, lsb, program), 0);
    EXPECT_EQ(program, 33);

    bool flag = true;
    QString text = QStringLiteral("kept");
    QStringList list;
    VoiceNoteTable table;
    int voice = 0;
    for (int channel : {16, 255, -1, 272}) {
        SCOPED_TRACE(channel);
        EXPECT_EQ(context.setChannelVoice(channel, songVoice(33)), NoChannel);
        EXPECT_EQ(context.getChannelProgram(channel, msb, lsb, program), NoChannel);
        EXPECT_EQ(context.getChannelPartMode(channel, msb), NoChannel);
        EXPECT_EQ(context.resetAfter(channel), NoChannel);
        EXPECT_EQ(context.checkChannel(channel, flag, text), NoChannel);
        // checkChannel clears its flag even when it fails, and so does isDrumVoice below. The flag
        // is set to true again in between, so that the second call has to clear it by itself.
        EXPECT_FALSE(flag);
        flag = true;
        EXPECT_EQ(context.isDrumVoice(channel, flag), NoChannel);
        EXPECT_FALSE(flag);
        EXPECT_EQ(context.isAfterOn(channel, flag), NoChannel);
        EXPECT_EQ(context.setAfterOnOff(channel, true), NoChannel);
        EXPECT_EQ(context.isVoiceMultiple(channel, flag), NoChannel);
        EXPECT_EQ(context.getVoiceNoteTable(channel, table), NoChannel);
        EXPECT_EQ(context.getConvertParams(channel, msb, lsb, program, voice, flag), NoChannel);
        EXPECT_EQ(context.getRecommendedAfterNames(channel, list), NoChannel);
        EXPECT_EQ(context.getAfterNames(channel, list), NoChannel);
        EXPECT_EQ(context.getAfterCategories(channel, list, 1), NoChannel);
        EXPECT_EQ(context.getAfterNamesOfCategory(channel, QStringLiteral("Strings"), list), NoChannel);
        EXPECT_EQ(context.getAfterName(channel, text), NoChannel);
        EXPECT_EQ(context.setAfterName(channel, QStringLiteral("ElectricBass(Normal)")), NoChannel);
        EXPECT_EQ(context.getAfterCategory(channel, text), NoChannel);
        EXPECT_EQ(context.getAfterIconOff(channel, text), NoChannel);
        EXPECT_EQ(context.getAfterIconOn(channel, text), NoChannel);
    }
    // Checked once after the loop: none of the failed calls for any of the four channel numbers
    // may have written a text or appended to a list.
    EXPECT_EQ(text, QStringLiteral("kept"));
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ConvertContextTest, SelectionGroupsStartAtTheirFirstMembers)
{
    std::array<int, 10> groups{};
    EXPECT_EQ(context.getSelectionGroups(groups), 0);
    EXPECT_EQ(groups, (std::array<int, 10>{0, 26, 33, 45, 52, 54, 82, 84, 120, 147}));
    // The defaults are not the starting values: groups 2, 4, 5, 8 and 9 move, for example group 2
    // from 33 to 38.
    context.resetSelectionGroups();
    context.getSelectionGroups(groups);
    EXPECT_EQ(groups, (std::array<int, 10>{0, 26, 38, 45, 53, 56, 82, 84, 128, 149}));
    // Stored settings: only members of their group are taken.
    EXPECT_EQ(context.setSelectionGroups({1, 27, 45, 46, 52, 71, 83, 85, 143, 153}), 0);
    // Groups 1, 2 and 9 were offered 27, 45 and 153, which are not their members, so they keep 26,
    // 38 and 149. The other seven values are taken, which shows that one bad value does not reject
    // the whole array.
    context.getSelectionGroups(groups);
    EXPECT_EQ(groups, (std::array<int, 10>{1, 26, 38, 46, 52, 71, 83, 85, 143, 149}));
}

TEST_F(ConvertContextTest, SelectsModelsByExactName)
{
    QStringList names{QStringLiteral("first")};
    EXPECT_EQ(context.getModelNames(names), 0);
    // The entry that was already there plus the seven shipped models.
    ASSERT_EQ(names.size(), 8);
    EXPECT_EQ(names.front(), QStringLiteral("first")); // appended to
    EXPECT_EQ(names[1], QStringLiteral("Zentro(1)"));
    EXPECT_EQ(names.back(), QStringLiteral("Lumare(Sendo)"));

    QString name = QStringLiteral("x");
    // Having no current model is not an error here: the call returns 0 and overwrites the text
    // with an empty name.
    EXPECT_EQ(context.getModelName(name), 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(context.setModel(QStringLiteral("lumare")), NotFound);
    select("Zentro2");
    // The beginning of a name is not enough, just as a different case was not above. A failed
    // selection also keeps the current model, so Zentro2 is still reported afterwards.
    EXPECT_EQ(context.setModel(QStringLiteral("Zentro")), NotFound);
    context.getModelName(name);
    EXPECT_EQ(name, QStringLiteral("Zentro2"));

    EXPECT_EQ(context.getProgramName(0, 0, 24, name), 0);
    EXPECT_EQ(name, QStringLiteral("Acoustic Guitar (nylon)"));
    // A bank without a name for the program returns 0 and clears the name, so callers have to test
    // the text and not the result.
    EXPECT_EQ(context.getProgramName(0, 1, 24, name), 0);
    EXPECT_EQ(name, QString());
    EXPECT_EQ(context.getDrumVoiceName(127, 0, 0, 42, name), 0);
    EXPECT_EQ(name, QStringLiteral("Closed Hi-Hat"));
}

// The byte E8 must become the one character that Latin-1 gives it, and must still match when the
// listed name is passed back to setModel. Alone it is not valid UTF-8, so decoding the name that
// way would lose it.
TEST(ConvertContextModels, NamesWithHighBytesCanBeSelected)
{
    ModelFolder folder;
    folder.add("Mod\xE8le", QByteArray());
    ConvertContext context;
    ASSERT_EQ(context.loadModels(folder.folder()), 0);
    QStringList names;
    context.getModelNames(names);
    ASSERT_EQ(names, QStringList{QString::fromLatin1("Mod\xE8le")});
    EXPECT_EQ(context.setModel(names.front()), 0);
    QString name;
    context.getModelName(name);
    EXPECT_EQ(name, names.front());

    ConvertContext empty;
    EXPECT_EQ(empty.loadModels(QByteArray("/nonexistent-folder/")), NotFound);
}

// Follows the conversion switch through three outcomes of the channel check: accepted, refused
// (off, and it cannot be switched on) and warned (off, but the user may switch it on). A message
// accompanies both the refusal and the warning, so ok and message have to be read together.
TEST_F(ConvertContextTest, SwitchesRefusedAndWarnedChannelsOff)
{
    select("Zentro5");
    ChannelVoiceRecord refused = songVoice(33);
    refused.noNote = 1;
    ChannelVoiceRecord warned = songVoice(48); // strings with low notes on a model without Kino strings
    warned.noteBelow36 = 1;
    context.setChannelVoice(0, songVoice(33));
    context.setChannelVoice(1, refused);
    context.setChannelVoice(2, warned);

    struct Case {
        int channel;
        bool on, ok;
        bool message;
    };
    const Case cases[] = {{0, true, true, false}, {1, false, false, true}, {2, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        // Start from the opposite of what is expected, so a call that returns 0 without writing
        // its output fails the test.
        bool on = !c.on, ok = !c.ok;
        QString message;
        EXPECT_EQ(context.isAfterOn(c.channel, on), 0);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(context.checkChannel(c.channel, ok, message), 0);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(message.isEmpty(), !c.message);
    }

    bool on = false;
    EXPECT_EQ(context.setAfterOnOff(1, true), NotFound);
    context.isAfterOn(1, on);
    EXPECT_FALSE(on);
    EXPECT_EQ(context.setAfterOnOff(2, true), 0); // a warning does not prevent it
    context.isAfterOn(2, on);
    EXPECT_TRUE(on);
    // Storing the song voice clears the snapshot's switch too; going back to the default voice
    // clears only the switch.
    const CVexaChInfo& warnedRecord = *context.database()->channel(2);
    // Still 0 although the channel has just been switched on by hand: setAfterOnOff does not carry
    // the switch into the snapshot. The record is held by reference, so the later check sees what
    // resetAfter changes.
    EXPECT_EQ(warnedRecord.snapshot.afterOn, 0);
    EXPECT_EQ(context.resetAfter(2), 0);
    context.isAfterOn(2, on);
    EXPECT_FALSE(on);
    EXPECT_EQ(warnedRecord.snapshot.afterOn, 1);
    EXPECT_EQ(context.setAfterOnOff(0, false), 0);
    context.isAfterOn(0, on);
    EXPECT_FALSE(on);
    // For a channel that is neither refused nor warned, going back to the default voice also
    // undoes a manual switch-off.
    EXPECT_EQ(context.resetAfter(0), 0);
    context.isAfterOn(0, on);
    EXPECT_TRUE(on);

    // Switching on a channel without voice takes the default voice.
    context.setChannelVoice(4, songVoice(0)); // a song voice without conversion record
    std::uint8_t msb = 0, lsb = 0, program = 0;
    int voice = 0;
    bool bend = true;
    // With voice -1 the request still gets a usable bank and program, 8/0/1. The voice number
    // itself stays -1 until the channel is switched on, which then selects voice 5.
    EXPECT_EQ(context.getConvertParams(4, msb, lsb, program, voice, bend), 0);
    EXPECT_EQ(voice, -1);
    EXPECT_EQ(std::vector<int>({msb, lsb, program}), std::vector<int>({8, 0, 1}));
    EXPECT_FALSE(bend);
    EXPECT_EQ(context.setAfterOnOff(4, true), 0);
    context.getConvertParams(4, msb, lsb, program, voice, bend);
    EXPECT_EQ(voice, 5);

    // Opening another song starts from reset channels.
    EXPECT_EQ(context.resetChannels(), 0);
    // Channel 0 was on just before the reset, so this shows that the switch is cleared and not
    // merely left off.
    context.isAfterOn(0, on);
    EXPECT_FALSE(on);
}

TEST_F(ConvertContextTest, ReportsTheSelectedVoice)
{
    select("Lumare(Sendo)");
    context.setChannelVoice(0, songVoice(33));
    context.setChannelVoice(9, songVoice(0, 127));
    ChannelVoiceRecord partMode = songVoice(33);
    partMode.partMode = 2;
    context.setChannelVoice(5, partMode);

    bool flag = false;
    std::uint8_t mode = 0;
    EXPECT_EQ(context.getChannelPartMode(5, mode), 0);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(context.isVoiceMultiple(0, flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(context.isDrumVoice(0, flag), 0);
    EXPECT_FALSE(flag);
    EXPECT_EQ(context.isDrumVoice(9, flag), 0);
    EXPECT_TRUE(flag);

    VoiceNoteTable table;
    // A drum kit counts as an ordinary voice here and has a note table. Row 120 is also the value
    // that selection group 8 starts with.
    EXPECT_EQ(context.getVoiceNoteTable(9, table), 0);
    EXPECT_EQ(table, voiceTableEntry(120)->noteTable);

    struct Case {
        int channel;
        const char* name;
        const char* kind;
        const char* off;
        const char* on;
    };
    const Case cases[] = {
        {0, "ElectricBass(Normal)", "ElectricBass", ":/res/InstIcon/FingerBOff.bmp", ":/res/InstIcon/FingerBOn.bmp"},
        {9, "RockDrumKit(FullOpen)", "StdDrum", ":/res/InstIcon/Icon_Drum_off.bmp", ":/res/InstIcon/Icon_Drum_on.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString name, kind, off, on;
        EXPECT_EQ(context.getAfterName(c.channel, name), 0);
        EXPECT_EQ(name, QString::fromLatin1(c.name));
        EXPECT_EQ(context.getAfterCategory(c.channel, kind), 0);
        EXPECT_EQ(kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(context.getAfterIconOff(c.channel, off), 0);
        EXPECT_EQ(off, QString::fromLatin1(c.off));
        EXPECT_EQ(context.getAfterIconOn(c.channel, on), 0);
        EXPECT_EQ(on, QString::fromLatin1(c.on));
    }
}

// Name, kind and icon fall back to the default voice when the channel has voice -1, but the note
// table does not and returns NotFound. The names refused at the end include one that the
// recommended list can show, because setAfterName searches the full list.
TEST_F(ConvertContextTest, VoicesWithoutAnEntryOfTheirOwn)
{
    select("Lumare");
    // Voice -1: the default voice (the steel guitar) answers.
    context.setChannelVoice(0, songVoice(0));
    QString name, kind = QStringLiteral("kept"), path;
    context.getAfterName(0, name);
    EXPECT_EQ(name, QStringLiteral("SteelGuitar"));
    EXPECT_EQ(context.getAfterCategory(0, kind), 0);
    EXPECT_EQ(kind, QStringLiteral("SteelGuitar"));
    EXPECT_EQ(context.getAfterIconOn(0, path), 0);
    EXPECT_EQ(path, QStringLiteral(":/res/InstIcon/SteelGOn.bmp"));
    VoiceNoteTable table;
    EXPECT_EQ(context.getVoiceNoteTable(0, table), NotFound);

    // The special voices have no entry in the full list.
    for (const char* special : {"Other Normal Voices", "Other Drum Kits", "* Other Drum Kits", ""})
        EXPECT_EQ(context.setAfterName(0, QString::fromLatin1(special)), NotFound) << special;
}

TEST_F(ConvertContextTest, SpecialVoicesHaveNoNoteTableOrIcon)
{
    select("Lumare(Sendo)");
    context.setChannelVoice(0, songVoice(33));
    CVexaChInfo& record = *context.database()->channel(0);
    for (int voice : {OtherNormalVoicesRow, OtherDrumKitsRow, 156, -2}) {
        SCOPED_TRACE(voice);
        // Written straight into the record, which stores the number unchecked; setAfterName cannot
        // select these rows.
        record.SetVoice(voice);
        EXPECT_EQ(record.voiceIndex, voice);
        VoiceNoteTable table;
        // Gives the table some content, so that the comparison would notice if the failing call
        // cleared or replaced it.
        table.insert(VoiceNoteTable::DeletedNotes, 5);
        const VoiceNoteTable before = table;
        EXPECT_EQ(context.getVoiceNoteTable(0, table), NotFound);
        EXPECT_EQ(table, before);
        QString path = QStringLiteral("kept");
        EXPECT_EQ(context.getAfterIconOff(0, path), NotFound);
        EXPECT_EQ(path, QStringLiteral("kept"));
        QString name;
        EXPECT_EQ(context.getAfterName(0, name), 0);
        // Song program 33 on this model normally leads to ElectricBass(Normal), so the name comes
        // from the fixed default voice and not from the channel's own song voice. The icon has no
        // such fallback for these numbers, unlike for voice -1.
        EXPECT_EQ(name, QStringLiteral("SteelGuitar")); // the default voice's name
    }
}

// Numbers 0 and 68 are the ends of the table and 69 is the first one past it. The function is
// static, so neither models nor a context are needed.
TEST(ConvertContextIcons, TableHoldsSixtyNineEntries)
{
    QString path = QStringLiteral("kept");
    EXPECT_EQ(ConvertContext::findIconPath(68, path), 0);
    EXPECT_EQ(path, QStringLiteral(":/res/InstIcon/DebugIOn.bmp"));
    EXPECT_EQ(ConvertContext::findIconPath(0, path), 0);
    EXPECT_EQ(path, QStringLiteral(":/res/InstIcon/Icon_NylonGtr_off.bmp"));
    EXPECT_EQ(ConvertContext::findIconPath(16, path), 0); // shares its picture with 14
    EXPECT_EQ(path, QStringLiteral(":/res/InstIcon/Tele1Off.bmp"));
    for (int number : {69, -1, 1000}) {
        path = QStringLiteral("kept");
        EXPECT_EQ(ConvertContext::findIconPath(number, path), BadEntry) << number;
        EXPECT_EQ(path, QStringLiteral("kept"));
    }
}

TEST_F(ConvertContextTest, AfterListsAppendWhatTheOutputLacks)
{
    select("Lumare(Sendo)");
    context.setChannelVoice(0, songVoice(48)); // strings
    QStringList names;
    EXPECT_EQ(context.getAfterNames(0, names), 0);
    const qsizetype count = names.size();
    // The output skips names it already has, so equal sizes also mean that no name occurs twice in
    // the full list. The second call then adds nothing.
    EXPECT_EQ(count, context.database()->channel(0)->fullList->size());
    EXPECT_EQ(context.getAfterNames(0, names), 0);
    EXPECT_EQ(names.size(), count);

    QStringList recommended;
    EXPECT_EQ(context.getRecommendedAfterNames(0, recommended), 0);
    EXPECT_EQ(recommended.front(), QStringLiteral("SmallStrings(Legato)"));
    EXPECT_EQ(recommended.back(), QStringLiteral("* Other Drum Kits"));
    QStringList strings;
    EXPECT_EQ(context.getAfterNamesOfCategory(0, QStringLiteral("Strings"), strings), 0);
    EXPECT_EQ(strings.size(), 39);
    QStringList none;
    // Kinds are compared with their case, and an unknown kind is not an error: the call returns 0
    // and appends nothing.
    EXPECT_EQ(context.getAfterNamesOfCategory(0, QStringLiteral("strings"), none), 0);
    EXPECT_TRUE(none.isEmpty());

    QStringList drums;
    EXPECT_EQ(context.getAfterCategories(0, drums, 1), 0);
    EXPECT_EQ(drums, (QStringList{QStringLiteral("StdDrum"), QStringLiteral("JazzBrushComp"),
                                  QStringLiteral("JazzBrushExp"), QStringLiteral("JazzStickKit")}));
    QStringList others;
    EXPECT_EQ(context.getAfterCategories(0, others, 0), 0);
    EXPECT_EQ(others.size(), 16);
    EXPECT_EQ(others.front(), QStringLiteral("NylonGuitar"));
    EXPECT_EQ(others.back(), QStringLiteral("PopVocal"));
    for (const QString& kind : drums)
        EXPECT_FALSE(others.contains(kind));
    QStringList alsoOthers;
    // Any filter other than 1 means the kinds that are not drums; 7 must give the same list as 0.
    context.getAfterCategories(0, alsoOthers, 7);
    EXPECT_EQ(alsoOthers, others);

    // A missing list and a null entry (the window never makes them).
    CVexaChInfo& record = *context.database()->channel(0);
    record.fullList->insert(record.fullList->begin() + 2, nullptr);
    QStringList partial;
    EXPECT_EQ(context.getAfterNames(0, partial), BadEntry);
    // The null stands at index 2, so the names at 0 and 1 were appended before the walk stopped.
    // Callers may be left with a partial list after BadEntry.
    EXPECT_EQ(partial.size(), 2);
    // The same null entry that makes the listing return BadEntry is reported as NotFound when a
    // voice is chosen by name.
    EXPECT_EQ(context.setAfterName(0, QStringLiteral("LargeStrings(Pop)")), NotFound);
    record.recommendedList.reset();
    EXPECT_EQ(context.getRecommendedAfterNames(0, partial), NotFound);
}

// The cases build on each other and must stay in this order. KinoSmall(Pop) moves group 2 to 93;
// the bass voice is then selected while the group keeps 93; LargeStrings(Active) moves it to 37;
// the unknown name changes neither voice nor group.
TEST_F(ConvertContextTest, ChoosingAVoiceRemembersItInItsGroup)
{
    select("Lumare");
    context.setChannelVoice(0, songVoice(48)); // the first strings voice, group 2
    std::uint8_t msb, lsb, program;
    int voice = 0;
    bool bend;

    struct Case {
        const char* name;
        int voice;
        std::vector<int> program;
        int group2;
        int result;
    };
    const Case cases[] = {
        {"KinoSmall(Pop)", 93, {8, 3, 48}, 93, 0},
        {"ActiveBassSlap", 86, {8, 0, 20}, 93, 0}, // not a member of the channel's group
        {"LargeStrings(Active)", 37, {8, 0, 49}, 37, 0},
        {"NoSuchVoice", 37, {8, 0, 49}, 37, NotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = context.setAfterName(0, QString::fromLatin1(c.name));
        EXPECT_EQ(result, c.result);
        context.getConvertParams(0, msb, lsb, program, voice, bend);
        EXPECT_EQ(voice, c.voice);
        EXPECT_EQ(std::vector<int>({msb, lsb, program}), c.program);
        // Read from SelectionGroups itself, without going through the context, since the
        // remembered choice is kept there.
        EXPECT_EQ(SelectionGroups::get(2), c.group2);
        QString name;
        context.getAfterName(0, name);
        // After the unknown name the earlier voice remains selected, so its name would not match
        // the one in the case.
        if (result == 0) {
            EXPECT_EQ(name, QString::fromLatin1(c.name));
        }
    }
}

TEST_F(ConvertContextTest, ModelPictureIsFlippedWithRedAndBlueSwapped)
{
    QPixmap pixmap;
    EXPECT_EQ(context.getModelImage(pixmap), NotFound); // no model selected
    EXPECT_TRUE(pixmap.isNull());

    select("Lumare");
    ASSERT_EQ(context.getModelImage(pixmap), 0);
    const QByteArray stored = modelPicture(5);
    const QImage image = pixmap.toImage();
    ASSERT_EQ(image.size(), QSize(PictureWidth, PictureHeight));
    int mismatches = 0;
    for (int y = 0; y < PictureHeight; ++y) {
        // Stored rows run from bottom to top: image row 0 is stored row PictureHeight - 1. The
        // step is PictureRowBytes and not 3 * PictureWidth, because each stored row may end in
        // padding. Within a pixel the bytes are blue, green, red, so red is read from offset 3 * x
        // + 2.
        const char* row = stored.constData() + (PictureHeight - 1 - y) * PictureRowBytes;
        for (int x = 0; x < PictureWidth; ++x) {
            const QRgb expected = qRgb(uchar(row[3 * x + 2]), uchar(row[3 * x + 1]), uchar(row[3 * x]));
            // Counted and compared once after the loops, so a wrong conversion gives one failure
            // instead of thousands.
            mismatches += image.pixel(x, y) != expected;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ConvertContextModels, ShortPicturesLeaveThePixmapAlone)
{
    // A picture whose first stored row is red and whose padding differs from the pixels.
    QByteArray exact(PictureBytes, '\x40');
    // Offset 2 of each pixel is red, so the first stored row becomes F0/40/40 while all other
    // bytes, padding included, stay 40. After the flip that row must be the bottom one, and the
    // top right pixel must be plain 40/40/40.
    for (int x = 0; x < PictureWidth; ++x)
        exact[3 * x + 2] = '\xF0';
    ModelFolder folder;
    folder.add("Exact", exact);
    // One byte too few is already enough to refuse the picture.
    folder.add("Short", exact.left(PictureBytes - 1));
    folder.add("Empty", QByteArray());
    ConvertContext context;
    ASSERT_EQ(context.loadModels(folder.folder()), 0);

    QPixmap pixmap;
    ASSERT_EQ(context.setModel(QStringLiteral("Exact")), 0);
    ASSERT_EQ(context.getModelImage(pixmap), 0);
    const QImage image = pixmap.toImage();
    EXPECT_EQ(image.pixel(0, PictureHeight - 1), qRgb(0xF0, 0x40, 0x40));
    EXPECT_EQ(image.pixel(PictureWidth - 1, 0), qRgb(0x40, 0x40, 0x40));
    // QPixmap changes its cache key when its contents are altered or replaced, so an equal key
    // shows that the failed calls did not touch it, without comparing pixels.
    const qint64 key = pixmap.cacheKey();
    for (const char* model : {"Short", "Empty"}) {
        SCOPED_TRACE(model);
        ASSERT_EQ(context.setModel(QString::fromLatin1(model)), 0);
        EXPECT_EQ(context.getModelImage(pixmap), NotFound);
        EXPECT_EQ(pixmap.cacheKey(), key);
    }
}

} // namespace
