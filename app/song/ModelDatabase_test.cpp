/*
 * Tests the model database against temporary folders of small generated files and against the
 * shipped models beside the test program. The folder tests pin down which files a pass takes, in
 * what order, and how single results combine into the result of a load. The other tests choose a
 * current model by name and then check look-ups, voice renaming and the state of the channel
 * records. A fixture resets the selection groups before each test, because they are static and
 * shared by the whole process.
 */
#include "song/ModelDatabase.h"

#include "song/CVexaChInfo.h"
#include "song/ModelFileWriter.h"
#include "song/NameTables.h"
#include "song/SelectionGroups.h"
#include "song/VoiceTables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A small model file: its name, every category row up to lastRow, a one-byte picture.
QByteArray smallModel(const QByteArray& name, int lastRow = 1)
{
    ModelFileContent m;
    m.name = name;
    // One zero flag for each category row; the loop then sets rows 0 to lastRow, so lastRow must
    // stay below VexaVoiceRowCount.
    m.categoryFlags = QByteArray(VexaVoiceRowCount, '\0');
    for (int row = 0; row <= lastRow; ++row)
        m.categoryFlags[row] = 1;
    m.picture = "P";
    return writeModelFile(m);
}

// Fewer bytes follow the length byte than it announces, so the model's name cannot be read in
// full.
const QByteArray Broken("\x05Bro", 4);

// A temporary program folder holding the given files; folder() ends in a separator.
class DatabaseModelFolder {
public:
    void add(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir_.filePath(name));
        // A failed assertion leaves only this function, not the calling test. The file is closed
        // when it goes out of scope, so its bytes are written before a database reads the folder.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The ending separator is needed because loadModels joins folder and pattern by plain
    // concatenation.
    QByteArray folder() const { return (dir_.path() + QLatin1Char('/')).toLocal8Bit(); }

private:
    // Removes the directory and its files when the test case ends.
    QTemporaryDir dir_;
};

QList<QByteArray> modelNames(const ModelDatabase& db)
{
    // Starts with an entry that getModelNames has to remove.
    QList<QByteArray> names{"stale"};
    db.getModelNames(names);
    return names;
}

QByteArray programFolder()
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/')).toLocal8Bit();
}

class ModelDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SelectionGroups::setDefaults();
        // Runs second because it overwrites the defaults of every group that has a member in the
        // voice table.
        SelectionGroups::setFirstMembers();
    }
};

TEST_F(ModelDatabaseTest, LoadsFamiliesInOrderThenTheOtherFiles)
{
    struct File {
        const char* name;
        QByteArray bytes;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        int result;
        QList<QByteArray> loaded;
    };
    // The loaded lists follow the family order Corta, Pelmo, Zentro, Lumare, then the rest. In the
    // damaged-file case the Corta pass gives 1 | 0 = 1, but the Lumare pass gives 0, so the load
    // succeeds. In the case of the folder named like a model, only the last pass finds entries:
    // the directory fails first with 1, Other.exm adds 0, and the result stays 1 although Other is
    // in the store.
    const Case cases[] = {
        {"families first, each file once",
         {{"Custom.exm", smallModel("Custom")}, {"Pelmo-3000.exm", smallModel("Pelmo-3000")},
          {"Corta-309.exm", smallModel("Corta-309")}},
         0, {"Corta-309", "Pelmo-3000", "Custom"}},
        {"family test ignores case", {{"corta-309.exm", smallModel("corta")}, {"Zz.exm", smallModel("Zz")}},
         0, {"corta", "Zz"}},
        {"names in case-blind order within a pass",
         {{"zentroB.exm", smallModel("b")}, {"ZentroA.exm", smallModel("a")}, {"ZENTROC.exm", smallModel("c")}},
         0, {"a", "b", "c"}},
        {"upper-case suffix is never loaded", {{"Model.EXM", smallModel("Model")}}, 1, {}},
        {"custom file alone", {{"Custom.exm", smallModel("Custom")}}, 0, {"Custom"}},
        {"custom file alone fails", {{"Custom.exm", Broken}}, 1, {}},
        {"a damaged file is skipped, the others load",
         {{"Corta-1.exm", Broken}, {"Corta-2.exm", smallModel("Corta-2")}, {"Lumare.exm", smallModel("L")}},
         0, {"Corta-2", "L"}},
        {"a folder named like a model fails to load",
         {{"Custom.exm/", {}}, {"Other.exm", smallModel("Other")}}, 1, {"Other"}},
        {"hidden files count", {{".Hidden.exm", smallModel("Hidden")}}, 0, {"Hidden"}},
        {"empty folder", {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DatabaseModelFolder folder;
        for (const File& f : c.files) {
            const QString name = QString::fromLatin1(f.name);
            // A name ending in a slash asks for a directory instead of a file; the slash is cut
            // off before it is made.
            if (name.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir(QString::fromLocal8Bit(folder.folder())).mkdir(name.chopped(1)));
            else
                folder.add(name, f.bytes);
        }
        ModelDatabase db;
        EXPECT_EQ(db.loadModels(folder.folder()), c.result);
        EXPECT_EQ(modelNames(db), c.loaded);
    }
}

TEST_F(ModelDatabaseTest, APassSucceedsOnlyWhenItsFirstEntryWasTakenAndEveryTakenFileLoaded)
{
    DatabaseModelFolder folder;
    folder.add("Corta-309.exm", smallModel("Corta-309"));
    folder.add("Custom.exm", smallModel("Custom"));
    ModelDatabase db;
    // The whole load succeeds through the family pass.
    EXPECT_EQ(db.loadModels(folder.folder()), 0);
    // Custom is loaded although the final pass returned 1, because the family pass for Corta had
    // already returned 0.
    EXPECT_EQ(modelNames(db), (QList<QByteArray>{"Corta-309", "Custom"}));
    // The final pass meets the family file first and skips it, so it fails although Custom loads.
    EXPECT_EQ(db.loadModelFiles(folder.folder(), folder.folder() + "*.exm", true), 1);
    // The narrower pattern lists Custom.exm alone, so the first entry is taken. Direct calls like
    // this one add to the store and do not empty it first.
    EXPECT_EQ(db.loadModelFiles(folder.folder(), folder.folder() + "Cu*.exm", true), 0);
    // A later damaged file fails the pass too.
    folder.add("Cz.exm", Broken);
    // The question mark stands for one character, so this pass lists Cz.exm alone and returns its
    // failure.
    EXPECT_EQ(db.loadModelFiles(folder.folder(), folder.folder() + "C?.exm", false), 1);
    // No entry matches, so the starting value 1 comes back.
    EXPECT_EQ(db.loadModelFiles(folder.folder(), folder.folder() + "Nothing*.exm", false), 1);

    for (const char* name : {"Corta-309.exm", "corta", "PELMO", "zentro2", "Lumare(Sendo)"})
        EXPECT_EQ(ModelDatabase::lacksFamilyPrefix(name), 0) << name;
    // "Cort" is one letter short of a family name, and "XCorta" contains one but does not begin
    // with it.
    for (const char* name : {"Custom.exm", "Cort", "", "XCorta"})
        EXPECT_EQ(ModelDatabase::lacksFamilyPrefix(name), 1) << name;
}

TEST_F(ModelDatabaseTest, ShippedModelsLoadInGenerationOrder)
{
    ModelDatabase db;
    // Before the first load there is no store at all, and the search must still answer null.
    EXPECT_EQ(db.findModel("Lumare"), nullptr);
    ASSERT_EQ(db.loadModels(programFolder()), 0);
    QList<QByteArray> expected;
    // ModelNames puts the Zentro names before the Lumare ones, which is also the order of the
    // family passes.
    for (const char* name : ModelNames)
        expected.append(name);
    EXPECT_EQ(modelNames(db), expected);

    // Loading again replaces the models.
    ASSERT_EQ(db.loadModels(programFolder()), 0);
    EXPECT_EQ(modelNames(db), expected);

    // Loading does not choose a model; that takes a call of setModelName.
    EXPECT_EQ(db.currentModel(), nullptr);
    EXPECT_EQ(db.getProgramName(0, 0, 33), QByteArray());
    db.setModelName("lumare"); // names are compared exactly
    EXPECT_EQ(db.currentModel(), nullptr);
    db.setModelName("Lumare");
    ASSERT_NE(db.currentModel(), nullptr);
    EXPECT_EQ(db.currentModel()->GetName(), "Lumare");
    EXPECT_EQ(db.getProgramName(0, 0, 33), "Electric Bass (finger)");
    // A current model without a record for these numbers gives the same empty answer as no model.
    EXPECT_EQ(db.getProgramName(1, 2, 3), QByteArray());
    EXPECT_EQ(db.getDrumVoiceName(127, 0, 0, 38), "Acoustic Snare");
    EXPECT_EQ(db.getDrumVoiceName(127, 0, 0, 100), QByteArray());
}

TEST_F(ModelDatabaseTest, NewStringsVoiceNeedsAStringsCategoryOfGenerationFive)
{
    ModelDatabase db;
    ASSERT_EQ(db.loadModels(programFolder()), 0);
    EXPECT_FALSE(db.hasNewStringsVoice()); // no current model
    // ModelNames is ordered by generation from 0, so Zentro5 stands at 4, just below the limit of
    // 5, and Lumare at 5, just on it.
    const std::pair<const char*, bool> cases[] = {
        {"Zentro(1)", false}, {"Zentro5", false}, {"Lumare", true}, {"Lumare(Sendo)", true}};
    for (const auto& [model, expected] : cases) {
        // Changing the name is enough to switch models; nothing is loaded again.
        db.setModelName(model);
        EXPECT_EQ(db.hasNewStringsVoice(), expected) << model;
    }
}

TEST_F(ModelDatabaseTest, RemapsVoiceNamesForOlderModels)
{
    ModelDatabase db;
    // A copy, not a reference, so it keeps the display names while the database rewrites its own
    // list.
    const QList<QByteArray> display = db.voiceNames();
    ASSERT_EQ(display.size(), VoiceRowCount);
    EXPECT_EQ(display[26], "ElectricBass(Normal)");
    EXPECT_EQ(display[155], "Other Drum Kits");

    struct Case {
        bool fingerBass;
        int generation;
        std::vector<std::pair<int, const char*>> changed;
    };
    // The order matters: the generation 5 case follows renamed ones on the same database, so it
    // also shows that the display names come back.
    const Case cases[] = {
        {false, 3, {{6, "SteelAcoustic"}, {12, "12StringGtr"}, {23, "DistortionGtr"},
                    {39, "ClassicalStr(Legato)"}, {44, "RealStr(Pop)"}}},
        {true, 3, {{6, "SteelAcoustic"}, {26, "FingerBass(Normal)"}, {27, "FingerBass(Slap)"}}},
        {true, 4, {{26, "FingerBass(Normal)"}, {42, "RealStr(Legato)"}}},
        {true, 5, {}},
        {true, 255, {}},
        {false, 0, {{17, "FingerGtr"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fingerBass << " " << c.generation);
        db.remapVoiceNames(c.fingerBass, static_cast<std::uint8_t>(c.generation));
        const QList<QByteArray>& names = db.voiceNames();
        ASSERT_EQ(names.size(), VoiceRowCount);
        int renamed = 0;
        for (int v = 0; v < VoiceRowCount; ++v)
            renamed += names[v] != display[v];
        // The table for older models renames 21 voices and the finger-bass flag adds voices 26 and
        // 27, which makes 23. The count also requires each new name to differ from its display
        // name.
        EXPECT_EQ(renamed, c.generation > 4 ? 0 : c.fingerBass ? 23 : 21);
        for (const auto& [voice, name] : c.changed)
            EXPECT_EQ(names[voice], name) << voice;
        if (!c.fingerBass) {
            EXPECT_EQ(names[26], display[26]);
        }
    }
}

TEST_F(ModelDatabaseTest, RenamingRebuildsTheChannelsAndSwitchesRefusedOnesOff)
{
    ModelDatabase db;
    ASSERT_EQ(db.loadModels(programFolder()), 0);
    db.resetChannels();
    for (unsigned ch = 0; ch < 16; ++ch)
        EXPECT_EQ(db.channel(ch)->channelNumber, ch);
    EXPECT_EQ(db.channel(16), nullptr);

    db.setModelName("Zentro5");
    // References to the records stay valid through the renaming, which changes them in place.
    CVexaChInfo& fine = *db.channel(0);
    fine.songVoice.program = 33; // finger bass
    CVexaChInfo& refused = *db.channel(1);
    refused.songVoice.program = 33;
    // Same voice as channel 0, so this field alone accounts for the different outcome.
    refused.songVoice.noNote = 1;
    CVexaChInfo& warned = *db.channel(2);
    warned.songVoice.program = 48; // strings, low notes
    warned.songVoice.noteBelow36 = 1;
    db.remapVoiceNames(false, 4);
    EXPECT_EQ(fine.voiceIndex, 26);
    // The renaming can only keep or clear the switch, so a 1 here means that resetChannels left it
    // on.
    EXPECT_EQ(fine.afterOn, 1);
    // The voice is still derived for a refused channel; only the switch changes.
    EXPECT_EQ(refused.voiceIndex, 26);
    EXPECT_EQ(refused.afterOn, 0);
    EXPECT_EQ(warned.afterOn, 1); // a warning leaves the switch as it is
    // The lists were built before the renaming, with the names valid then.
    const auto steel = std::find_if(fine.fullList->begin(), fine.fullList->end(),
                                    [](const auto& entry) { return entry->GetVoiceIndex() == -1; });
    // Stops the test before the iterator is used if the list has no such entry.
    ASSERT_NE(steel, fine.fullList->end());
    EXPECT_EQ((*steel)->name(), "SteelAcousticPick");
    EXPECT_EQ(db.voiceNames()[6], "SteelAcoustic");
}

} // namespace
