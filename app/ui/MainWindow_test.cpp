// The main window against the fake core, with the shipped models beside the test program and a
// private settings folder per test process.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QMetaMethod>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimerEvent>
#include <QUrl>

#include "song/ConvertContext.h"
#include "song/ModelFileWriter.h"
#include "song/NameTables.h"
#include "song/SelectionGroups.h"
#include "song/VoiceTables.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "testing/ModalAnswer.h"
#include "ui/BeatMapWidget.h"
#include "ui/RowLook.h"

namespace {

using In = MainWindowInside;

// Each call opens a new store object that the caller owns. QSettings saves pending changes when it
// is destroyed, so a test that prepares settings lets the object go before it builds a window.
std::unique_ptr<QSettings> settingsStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tavelo"),
                                       QStringLiteral("QuorvelApp"));
}

// The slots are private, so the tests call them by name through the meta-object system.
// ASSERT_TRUE returns from this helper alone: a slot name that is not found marks the test as
// failed, but the test's next statements still run.
void invoke(QObject *object, const char *slot)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(object, slot)) << slot;
}

// Q_ARG passes the type name along with the value, and Qt looks the slot up by name and argument
// types. A slot whose parameter stops being an int is no longer found, although the test still
// compiles.
void invoke(QObject *object, const char *slot, int ch)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(object, slot, Q_ARG(int, ch))) << slot;
}

void invoke(QObject *object, const char *slot, int ch, const QString &text)
{
    ASSERT_TRUE(QMetaObject::invokeMethod(object, slot, Q_ARG(int, ch), Q_ARG(QString, text))) << slot;
}

// Returns the text of the first ticked entry in the model menu. With no entry ticked the result is
// a null string, so a comparison with a model's name fails instead of crashing.
QString checkedModel(const MainWindow &w)
{
    for (QAction *entry : w.menuPreference->actions())
        if (entry->isChecked())
            return entry->text();
    return {};
}

// Builds a channel's voice with a program that counts from zero, while the rows display it counted
// from one: songVoice(33) appears as "0-0-34". Fields not set here keep the record's defaults, and
// tests change noNote or noteBelow36 afterwards.
ChannelVoiceRecord songVoice(int program, int msb = 0)
{
    ChannelVoiceRecord r;
    r.bankMsb = std::uint8_t(msb);
    r.program = std::uint8_t(program);
    return r;
}

// Each test starts from a fresh fake core and no settings.
class MainWindowTest : public ::testing::Test {
protected:
    // The settings file is removed here as well as in TearDown because a fixture's members outlive
    // TearDown. The window held by MainWindowRowsTest writes its settings when it is destroyed,
    // after that removal, and the next test must not read them.
    void SetUp() override
    {
        fake_core::Reset();
        QFile::remove(In::settingsFile());
    }
    void TearDown() override { QFile::remove(In::settingsFile()); }
};

}  // namespace

TEST_F(MainWindowTest, ConstructionBuildsTheFormWithoutASong)
{
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("QUORVEL V2.0"));
    // The height is the form's 535 pixels plus the menu bar's preferred height and one more. A
    // menu bar hint of 22, for example, gives 535 + 22 + 1 = 558. The hint depends on the style
    // and font, so it is read at run time.
    const QSize full(718, 535 + w.menuBar()->sizeHint().height() + 1);
    EXPECT_EQ(w.size(), full);
    EXPECT_EQ(w.maximumSize(), full);
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
    // findChildren searches the whole tree below the window, so a widget added later at any depth
    // must also refuse the focus or this loop fails and prints its object name.
    for (QWidget *widget : w.findChildren<QWidget *>())
        EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus) << widget->objectName().toStdString();
    // The actions must belong to the window itself and not just to its menus.
    // DisableAndEnableFollowTheTable relies on the same list when it collects actions from the
    // window.
    for (QAction *act : {w.actionOpen, w.actionConvert, w.actionConvertFilder, w.actionExit, w.actionAbout})
        EXPECT_TRUE(w.actions().contains(act));

    // No song: every row widget hidden and disabled, the song controls hidden.
    for (int ch = 0; ch < 16; ++ch) {
        // Channels count from 0 but object names count from 1, so channel 0 owns txtProgNo1 and
        // channel 15 owns txtProgNo16.
        const ChannelRow &r = In::row(w, ch);
        EXPECT_EQ(r.txtProgNo->objectName(), QStringLiteral("txtProgNo%1").arg(ch + 1));
        EXPECT_EQ(r.btnRcmd->objectName(), QStringLiteral("btnRcmd%1").arg(ch + 1));
        // The casts give the braced list a single element type, which the loop needs. The checks
        // use isHidden, the widget's own state, because the window has not been shown and
        // isVisible would be false for every child.
        for (QWidget *widget : {static_cast<QWidget *>(r.txtProgNo), static_cast<QWidget *>(r.txtProgName),
                                static_cast<QWidget *>(r.btnAfter), static_cast<QWidget *>(r.lblIcon),
                                static_cast<QWidget *>(r.lblAfter), static_cast<QWidget *>(r.txtAfter),
                                static_cast<QWidget *>(r.cboAfter), static_cast<QWidget *>(r.btnRcmd)}) {
            EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
            EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
        }
        EXPECT_TRUE(r.btnAfter->isCheckable());
    }
    for (QWidget *widget : {static_cast<QWidget *>(w.btnConvert), static_cast<QWidget *>(w.btnCancel),
                            static_cast<QWidget *>(w.lblBeatReso), static_cast<QWidget *>(w.btnNoteSelect),
                            static_cast<QWidget *>(w.lblNowConv), static_cast<QWidget *>(w.lblConvMovie),
                            static_cast<QWidget *>(w.lblMask)})
        EXPECT_TRUE(widget->isHidden()) << widget->objectName().toStdString();
    EXPECT_FALSE(w.btnExit->isHidden());
    EXPECT_EQ(In::beatResolutionIndex(w), 4);
    // For both the mouse and the open list, -1 stands for no row.
    EXPECT_EQ(In::mouseCh(w), -1);
    EXPECT_EQ(In::popupCh(w), -1);

    // The probe created and deleted processor and document.
    const std::vector<std::string> probe{"CreateQuorvelCore", "CreateProcessor", "CreateDocument",
                                         "CheckLibraryFiles", "DeleteProcessor", "DeleteDocument"};
    // The whole list is compared, so an extra call or a changed order fails too. The core itself
    // is not released at this point, since the window is still alive.
    EXPECT_EQ(fake_core::CallNames(), probe);
}

TEST_F(MainWindowTest, SlotsKeepTheTableOrder)
{
    MainWindow w;
    // Reads the slot list from the class's meta-object and rebuilds each signature as text, with
    // parameter types and names, so that it can be compared with the table below.
    const QMetaObject *meta = w.metaObject();
    EXPECT_STREQ(meta->className(), "MainWindow");
    QStringList found;
    // Starting at methodOffset leaves out the methods inherited from the base classes, whose
    // number depends on Qt and not on this window.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Signals and invokable methods share the same index range, so they are filtered out by
        // type.
        if (method.methodType() == QMetaMethod::Slot) {
            EXPECT_EQ(method.access(), QMetaMethod::Private) << method.name().toStdString();
            QStringList parameters;
            for (int p = 0; p < method.parameterCount(); ++p)
                parameters.append(QString::fromLatin1(method.parameterTypeName(p)) + QLatin1Char(' ') +
                                  QString::fromLatin1(method.parameterNames().at(p)));
            found.append(QString::fromLatin1(method.name()) + QLatin1Char('(') + parameters.join(QStringLiteral(", ")) +
                         QLatin1Char(')'));
        }
    }
    // The meta-object numbers slots in the order of their declaration. Moving a slot in the
    // header, renaming a parameter or changing its type therefore alters the list found above and
    // must be matched here.
    const QStringList expected{"about()",
                               "open()",
                               "openFile(QString inSmfPath)",
                               "openRecentFiles(int index)",
                               "openFolder()",
                               "convert()",
                               "convertFolder()",
                               "cancel()",
                               "convertStarted()",
                               "convertFinished()",
                               "save()",
                               "saveFolder()",
                               "setAfterNameList(int ch, QString text)",
                               "closeAllAfterNameList()",
                               "afterNameListClosed()",
                               "showAfterNameList1(int ch)",
                               "showAfterNameList2(int ch, int type)",
                               "showAfterNameList3(int ch)",
                               "clickAfterNameList1(QListWidgetItem* pItem)",
                               "clickAfterNameList2(QListWidgetItem* pItem)",
                               "clickAfterNameList3(QListWidgetItem* pItem)",
                               "openAfterNameList3(QListWidgetItem* pItem)",
                               "showBeatResolution()",
                               "setBeatResolution(int index)",
                               "modelChanged(QAction* pAction)",
                               "setModel(QString text)",
                               "setPopupCh(int ch)",
                               "clearPopupCh(int ch)",
                               "setMouseCh(int ch)",
                               "clearMouseCh(int ch)",
                               "updateAfterEnabled(int ch)",
                               "updateAfterOnOff(int ch)",
                               "setAfterOn(int ch)",
                               "setAfterOff(int ch)",
                               "resetAfter(int ch)",
                               "startMovie()",
                               "stopMovie()",
                               "enableGUI()",
                               "disableGUI()"};
    EXPECT_EQ(expected.size(), 39);
    EXPECT_EQ(found, expected);
}

TEST_F(MainWindowTest, ConstructionFailuresShowTheMessageAndWriteNoSettings)
{
    // A folder that exists but stays empty, so the third case gets past the core and the library
    // check and fails at loading the models.
    QTemporaryDir noModels;
    // One way for construction to fail. The calls field leaves out a closing DeleteQuorvelCore,
    // which is taken off the recorded list before the comparison.
    struct Case {
        const char *what;
        fake_core::Script script;
        QString modelFolder;
        std::vector<std::string> calls;
    };
    fake_core::Script nullFactory;
    nullFactory.nullFactory = true;
    fake_core::Script missingFiles;
    missingFiles.libraryFilesMissing = true;
    const Case cases[] = {
        {"no core", nullFactory, {}, {"CreateQuorvelCore"}},
        // The failed probe still releases processor and document.
        {"missing template files", missingFiles, {},
         {"CreateQuorvelCore", "CreateProcessor", "CreateDocument", "CheckLibraryFiles", "DeleteProcessor",
          "DeleteDocument"}},
        {"no loadable model", {}, noModels.path(),
         {"CreateQuorvelCore", "CreateProcessor", "CreateDocument", "CheckLibraryFiles", "DeleteProcessor",
          "DeleteDocument"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting with the case's script also starts a new call list. Without it the calls of
        // the previous case would be counted here.
        fake_core::Reset(c.script);
        // The answerer has to exist before the window, because the message box opens inside the
        // constructor and would otherwise wait for a user.
        ModalAnswer answer;
        int thrown = 0;
        try {
            // C++ does not run the destructor of an object whose constructor throws. The settings
            // are written as the window is destroyed, so a failed start leaves no settings file,
            // as checked at the end of the loop.
            MainWindow w(c.modelFolder);
            ADD_FAILURE() << "constructed";
        } catch (int code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, -1);
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(answer.text, QStringLiteral("Cannot find required file. \nMight not be correctly installed."));
        std::vector<std::string> calls = fake_core::CallNames();
        // Tests for an empty list first, since back() on an empty vector is undefined. A list with
        // or without this last call is accepted.
        if (!calls.empty() && calls.back() == "DeleteQuorvelCore")
            calls.pop_back();  // the client's release of the core
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(QFile::exists(In::settingsFile()));
    }
}

TEST_F(MainWindowTest, FirstStartChoosesLumareAndACleanCloseWritesTheThreeGroups)
{
    {
        // The window lives in its own block so that it is destroyed, and its settings written,
        // before the store is read below.
        MainWindow w;
        QStringList names;
        In::context(w).getModelNames(names);
        QStringList entries;
        QActionGroup *group = nullptr;
        for (QAction *entry : w.menuPreference->actions()) {
            entries.append(entry->text());
            EXPECT_TRUE(entry->isCheckable());
            // The first entry supplies the action group and the others must share it. A single
            // exclusive group is what keeps two models from being ticked together.
            if (!group)
                group = entry->actionGroup();
            EXPECT_EQ(entry->actionGroup(), group);
        }
        EXPECT_EQ(entries, names);
        EXPECT_EQ(entries.size(), 7);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
        EXPECT_EQ(checkedModel(w), QStringLiteral("Lumare"));
        // The window's ten groups are copied out before setDefaults runs, so the values compared
        // are those of the start and not a product of this call.
        std::array<int, 10> groups{}, defaults{};
        In::context(w).getSelectionGroups(groups);
        SelectionGroups::setDefaults();
        for (int g = 0; g < 10; ++g)
            defaults[std::size_t(g)] = SelectionGroups::get(g);
        EXPECT_EQ(groups, defaults);
        EXPECT_FALSE(w.menuRecentFiles->isEnabled());
        for (QAction *act : In::recentFiles(w)) {
            EXPECT_FALSE(act->isVisible());
            EXPECT_TRUE(act->text().isEmpty());
        }
        // While the window is open there is no file yet. Together with the reads after the block,
        // this shows that closing is what writes the settings.
        EXPECT_FALSE(QFile::exists(In::settingsFile()));
    }
    auto settings = settingsStore();
    EXPECT_EQ(settings->value(QStringLiteral("ModelSelName/ModelSelName")).toString(), QStringLiteral("Lumare"));
    for (int g = 0; g < 10; ++g)
        EXPECT_EQ(settings->value(QStringLiteral("AlgLastSel/") + QLatin1String(SelectionGroupKeys[std::size_t(g)])).toInt(),
                  SelectionGroups::get(g));
    // The keys count from 1 to 4 and are written even for empty places. A missing key would also
    // read as an empty string, so contains is checked separately.
    for (int k = 1; k <= 4; ++k) {
        const QString key = QStringLiteral("Recent File List/File%1").arg(k);
        EXPECT_TRUE(settings->contains(key)) << k;
        EXPECT_TRUE(settings->value(key).toString().isEmpty());
    }
}

TEST_F(MainWindowTest, StoredSettingsComeBack)
{
    QTemporaryDir songs;
    const QString a = songs.filePath(QStringLiteral("a.mid")), b = songs.filePath(QStringLiteral("b.mid")),
                  gone = songs.filePath(QStringLiteral("gone.mid"));
    // Files a and b are created empty, while gone is just a name. The recent list needs the files
    // to exist, not to hold a song.
    for (const QString &path : {a, b}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The defaults, another member of the strings group (2), and a voice outside group 3.
    initDrumInformation();
    // No window exists yet at this point, so the test prepares the tables itself before it works
    // with SelectionGroups.
    initVoiceTable();
    initVexaVoiceTable();
    SelectionGroups::setDefaults();
    std::array<int, 10> stored{};
    for (int g = 0; g < 10; ++g)
        stored[std::size_t(g)] = SelectionGroups::get(g);
    std::array<int, 10> expected = stored;
    // Tries every voice number from 0 to 155 in group 2. If get returns the voice just set, the
    // group has accepted it; the loop ends with the last accepted voice that differs from the
    // default.
    for (int voice = 0; voice < 156; ++voice) {
        SelectionGroups::set(2, voice);
        if (SelectionGroups::get(2) == voice && voice != expected[2])
            stored[2] = voice;
    }
    // If group 2 had no second member, the stored value would equal the default and the test could
    // not tell a restored setting from a fresh one.
    ASSERT_NE(stored[2], expected[2]);
    expected[2] = stored[2];
    // Changed in stored but not in expected: the window must turn down this voice and keep the
    // default of group 3, while group 2 takes its stored value.
    stored[3] = 0;

    // Each pair holds the stored model name and the model that must end up chosen. A name that
    // matches no loaded model leads to the same choice as a first start.
    const struct {
        QString stored, chosen;
    } names[] = {{QStringLiteral("Zentro2"), QStringLiteral("Zentro2")},
                 {QStringLiteral("NoSuchModel"), QStringLiteral("Lumare")},
                 {QString(), QStringLiteral("Lumare")}};
    for (const auto &name : names) {
        SCOPED_TRACE(name.stored.toStdString());
        {
            auto settings = settingsStore();
            // The window of the previous round wrote its own settings when it was destroyed, so
            // the store is emptied before the next set is written.
            settings->clear();
            settings->setValue(QStringLiteral("ModelSelName/ModelSelName"), name.stored);
            for (int g = 0; g < 10; ++g)
                settings->setValue(QStringLiteral("AlgLastSel/") + QLatin1String(SelectionGroupKeys[std::size_t(g)]),
                                   stored[std::size_t(g)]);
            settings->setValue(QStringLiteral("Recent File List/File1"), b);
            settings->setValue(QStringLiteral("Recent File List/File2"), gone);
            settings->setValue(QStringLiteral("Recent File List/File3"), a);
            settings->setValue(QStringLiteral("Recent File List/File4"), QString());
        }
        MainWindow w;
        EXPECT_EQ(checkedModel(w), name.chosen);
        QString current;
        In::context(w).getModelName(current);
        EXPECT_EQ(current, name.chosen);
        std::array<int, 10> groups{};
        In::context(w).getSelectionGroups(groups);
        EXPECT_EQ(groups, expected);
        EXPECT_TRUE(w.menuRecentFiles->isEnabled());
        const auto &recent = In::recentFiles(w);
        // The stored places are b, gone, a and an empty one. The missing file is dropped and the
        // rest move up, which leaves b and a in the first two entries and the last two hidden.
        EXPECT_EQ(recent[0]->text(), b);
        EXPECT_EQ(recent[1]->text(), a);
        EXPECT_TRUE(recent[0]->isVisible());
        EXPECT_TRUE(recent[1]->isVisible());
        EXPECT_FALSE(recent[2]->isVisible());
        EXPECT_FALSE(recent[3]->isVisible());
    }
}

TEST_F(MainWindowTest, AModelNameWithHighBytesIsChosenThroughMenuAndSettings)
{
    // This folder replaces the shipped models with two small files made here, which lets the test
    // use a name with bytes above 127.
    QTemporaryDir folder;
    const QByteArray names[] = {QByteArray("Plain"), QByteArray("Caf\xe9 \xbd")};
    int n = 0;
    for (const QByteArray &name : names) {
        ModelFileContent m;
        m.name = name;
        m.categoryFlags = QByteArray(31, '\1');
        // The files are called 1.exm and 2.exm in the order of the names, which puts Plain first.
        QFile file(folder.filePath(QString::number(++n) + QStringLiteral(".exm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeModelFile(m));
    }
    // Latin-1 maps each byte to the character of the same number, so no byte of the name is lost.
    // The same text is expected in the menu, in the context and in the settings.
    const QString odd = QString::fromLatin1(names[1]);
    {
        MainWindow w(folder.path());
        EXPECT_EQ(checkedModel(w), QStringLiteral("Plain"));  // no "Lumare": the first model
        QAction *entry = nullptr;
        for (QAction *candidate : w.menuPreference->actions())
            if (candidate->text() == odd)
                entry = candidate;
        ASSERT_NE(entry, nullptr);
        // trigger does what a click on the menu entry does, so the choice passes through the
        // window's own handling and not straight into the context.
        entry->trigger();
        QString current;
        In::context(w).getModelName(current);
        EXPECT_EQ(current, odd);
    }
    // The first window is gone by now and has written the name. The second window then has to find
    // the same model from the stored text.
    EXPECT_EQ(settingsStore()->value(QStringLiteral("ModelSelName/ModelSelName")).toString(), odd);
    MainWindow again(folder.path());
    EXPECT_EQ(checkedModel(again), odd);
}

TEST_F(MainWindowTest, ChoosingTheCurrentModelAgainResetsGroupsAndRows)
{
    MainWindow w;
    ConvertContext &context = In::context(w);
    for (int ch = 0; ch < 16; ++ch)
        context.setChannelVoice(ch, songVoice(24));  // nylon guitar on every channel
    // setChannelVoice changes the context alone. resetAfter brings row 0 into line with it, which
    // switches the row on and gives the next step something to switch off.
    invoke(&w, "resetAfter", 0);
    ASSERT_TRUE(In::row(w, 0).btnAfter->isChecked());
    In::row(w, 0).btnAfter->setChecked(false);
    bool on = true;
    context.isAfterOn(0, on);
    ASSERT_FALSE(on);
    std::array<int, 10> groups{}, changed{};
    context.getSelectionGroups(groups);
    changed = groups;
    // Looks for a voice that group 0 takes in place of its current one. Each attempt starts from
    // the original groups, so no other group is altered, and the loop stops at the first voice
    // that changes the value read back.
    for (int voice = 0; voice < 156 && changed[0] == groups[0]; ++voice) {
        std::array<int, 10> attempt = groups;
        attempt[0] = voice;
        context.setSelectionGroups(attempt);
        context.getSelectionGroups(changed);
    }
    ASSERT_NE(changed[0], groups[0]);

    // In an exclusive group, triggering the entry that is already ticked emits triggered but not
    // toggled, as its state does not change. The reset must therefore hang on the trigger.
    for (QAction *entry : w.menuPreference->actions())
        if (entry->isChecked())
            entry->trigger();
    EXPECT_EQ(checkedModel(w), QStringLiteral("Lumare"));
    std::array<int, 10> after{};
    context.getSelectionGroups(after);
    EXPECT_EQ(after, groups);
    // Row 0 was switched off by hand above, so it shows that the switches are set anew and not
    // merely kept. Program 24 reads as 25 in the text.
    for (int ch = 0; ch < 16; ++ch) {
        context.isAfterOn(ch, on);
        EXPECT_TRUE(on) << ch;
        EXPECT_TRUE(In::row(w, ch).btnAfter->isChecked()) << ch;
        EXPECT_EQ(In::row(w, ch).txtProgNo->text(), QStringLiteral("0-0-25"));
    }
}

TEST_F(MainWindowTest, DisableAndEnableFollowTheTable)
{
    MainWindow w;
    // The button is hidden as long as no song is open. Showing it by hand gives disableGUI
    // something to hide.
    w.btnConvert->show();
    QList<QAction *> actions = w.actions();
    actions += w.menuFile->actions();
    actions += w.menuPreference->actions();
    actions += w.menuHelp->actions();
    // The recent files submenu is represented in the File menu by its menu action. Finding it in
    // the list means that the two loops below cover it as well.
    EXPECT_TRUE(actions.contains(w.menuRecentFiles->menuAction()));
    EXPECT_EQ(w.menuPreference->actions().size(), 7);

    invoke(&w, "disableGUI");
    EXPECT_FALSE(w.acceptDrops());
    EXPECT_FALSE(w.lblMask->isHidden());
    for (QAction *act : actions)
        EXPECT_FALSE(act->isEnabled()) << act->text().toStdString();
    EXPECT_TRUE(w.btnConvert->isHidden());
    EXPECT_TRUE(w.btnExit->isHidden());

    invoke(&w, "enableGUI");
    EXPECT_TRUE(w.acceptDrops());
    EXPECT_TRUE(w.lblMask->isHidden());
    for (QAction *act : actions)
        EXPECT_TRUE(act->isEnabled()) << act->text().toStdString();
    EXPECT_TRUE(w.btnConvert->isHidden());  // until a song is shown again
    EXPECT_FALSE(w.btnExit->isHidden());
}

// The test sends the timer events itself and never runs the event loop, so the real timer adds no
// ticks and each frame can be checked without waiting.
TEST_F(MainWindowTest, AnimationRunsThroughThirtyFramesAndStopsOnComplete)
{
    MainWindow w;
    invoke(&w, "startMovie");
    EXPECT_EQ(w.lblNowConv->text(), QStringLiteral("NOW CONVERTING..."));
    EXPECT_FALSE(w.lblNowConv->isHidden());
    EXPECT_FALSE(w.lblConvMovie->isHidden());
    // Zero is the value for no running timer, so a start that failed would show here before any
    // event is sent.
    const int id = In::movieTimerId(w);
    ASSERT_NE(id, 0);
    const auto frame = [&] { return w.lblConvMovie->pixmap().toImage(); };
    QTimerEvent other(id + 1000);
    QCoreApplication::sendEvent(&w, &other);
    EXPECT_TRUE(w.lblConvMovie->pixmap().isNull());  // another timer's tick changes nothing
    // Tick 1 shows frame 1 and tick 30 shows frame 30. Tick 31 goes past the end and must show
    // frame 1 again. The middle ticks are sent to advance the count, but their pictures are not
    // compared.
    for (int tick = 1; tick <= 31; ++tick) {
        QTimerEvent event(id);
        QCoreApplication::sendEvent(&w, &event);
        const int expected = tick > 30 ? 1 : tick;
        if (tick <= 2 || tick >= 29) {
            EXPECT_EQ(frame(), movieFramePixmap(expected).toImage()) << tick;
        }
    }
    invoke(&w, "stopMovie");
    EXPECT_EQ(In::movieTimerId(w), 0);
    EXPECT_EQ(w.lblNowConv->text(), QStringLiteral("COMPLETE !!"));
    EXPECT_FALSE(w.lblNowConv->isHidden());
    EXPECT_TRUE(w.lblConvMovie->isHidden());
    const QImage last = frame();
    // A tick that carries the old id arrives after the stop. The stored id is 0 by then, so it
    // matches nothing and the last picture stays.
    QTimerEvent stale(id);
    QCoreApplication::sendEvent(&w, &stale);
    EXPECT_EQ(frame(), last);
}

TEST_F(MainWindowTest, TheWindowCannotGrowAndAMaximisedOneIsCentred)
{
    MainWindow w;
    w.show();
    const QSize full = w.maximumSize();
    // The maximum size cuts the request back: a width of 718 + 300 = 1018 becomes 718 again. A
    // smaller size is accepted and leaves the maximum as it was.
    w.resize(full.width() + 300, full.height() + 300);
    EXPECT_EQ(w.size(), full);
    w.resize(300, 200);
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_EQ(w.maximumSize(), full);

    w.showMaximized();
    // Lets Qt deliver the change of window state, as the return to normal size and the centring
    // may happen only when that event is handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), full);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.frameGeometry().center(), screen.center());
}

TEST_F(MainWindowTest, ADragIsAcceptedForExactlyOneExistingSong)
{
    QTemporaryDir dir;
    // The mixed case in "take.Mid" makes the test depend on an extension check that ignores case.
    const QString song = dir.filePath(QStringLiteral("take.Mid")), other = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString &path : {song, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MainWindow w;
    // The same song given twice is refused, since the number of URLs counts and not the number of
    // different files. A web address is refused although it ends in .mid, because it names no
    // local file.
    const struct {
        QList<QUrl> urls;
        bool accepted;
    } cases[] = {
        {{QUrl::fromLocalFile(song)}, true},
        {{QUrl::fromLocalFile(song), QUrl::fromLocalFile(song)}, false},
        {{QUrl::fromLocalFile(other)}, false},
        {{QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.mid")))}, false},
        {{QUrl(QStringLiteral("https://example.org/take.mid"))}, false},
        {{}, false},
    };
    for (const auto &c : cases) {
        QMimeData data;
        // The empty case carries plain text that looks like a song's name. It must be refused
        // because the data holds no URL at all.
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        else
            data.setText(QStringLiteral("take.mid"));
        QDragEnterEvent event(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared beforehand so that an accepted event can be the work of the window alone and not
        // of the event's initial state.
        event.setAccepted(false);
        QCoreApplication::sendEvent(&w, &event);
        EXPECT_EQ(event.isAccepted(), c.accepted) << c.urls.size();
    }
}

TEST_F(MainWindowTest, AboutBoxHasItsTitleAndVersion)
{
    MainWindow w;
    ModalAnswer answer;
    invoke(&w, "about");
    EXPECT_EQ(answer.answered, 1);
    EXPECT_EQ(answer.title, QStringLiteral("About QUORVEL V2.0"));
    EXPECT_TRUE(answer.text.startsWith(QStringLiteral("<p>QUORVEL Version 2.0.0</p><p>"))) << answer.text.toStdString();
    EXPECT_FALSE(answer.text.contains(QStringLiteral("Tavelo")));
}

TEST_F(MainWindowTest, TheChooserOpensBelowTheButtonAndItsResultIsTaken)
{
    MainWindow w;
    // The window and the button must be shown to have real positions on the screen; the button is
    // hidden without a song. The places checked below are computed from them.
    w.show();
    w.btnNoteSelect->show();
    BeatMapWidget *chooser = In::chooser(w);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->parentWidget(), &w);

    const QRect desktop = w.screen()->geometry();
    // At the first place the chooser has room below the button. At the second the window starts
    // 100 pixels from the right and bottom edges, so the chooser would leave the screen and has to
    // be moved back.
    const struct {
        QPoint window;
        bool clamped;
    } places[] = {{QPoint(10, 10), false}, {QPoint(desktop.width() - 100, desktop.height() - 100), true}};
    for (const auto &place : places) {
        w.move(place.window);
        invoke(&w, "showBeatResolution");
        EXPECT_TRUE(chooser->isVisible());
        EXPECT_EQ(chooser->currentIndex(), 4);
        const QRect f = chooser->frameGeometry();
        // The height less one is the button's last row of pixels, so the chooser's frame begins on
        // that row and not under it.
        const QPoint below = w.btnNoteSelect->mapToGlobal(QPoint(0, w.btnNoteSelect->height() - 1));
        if (!place.clamped) {
            EXPECT_EQ(f.topLeft(), below);
        } else {
            // The right and bottom edges of a QRect are inclusive. On a screen 1920 pixels wide
            // the last permitted value is 1919.
            EXPECT_LE(f.right(), desktop.width() - 1);
            EXPECT_LE(f.bottom(), desktop.height() - 1);
            EXPECT_GE(f.left(), 0);
            EXPECT_GE(f.top(), 0);
        }
        chooser->hide();
    }

    // The order matters, as each pair starts from the index the one before it left. After 14 is
    // taken, -1 and 15 lie just outside the range and leave 14 in place; 0 is then accepted as the
    // lower end.
    for (const auto &[index, kept] : std::initializer_list<std::pair<int, int>>{{14, 14}, {-1, 14}, {15, 14}, {0, 0}}) {
        invoke(&w, "setBeatResolution", index);
        EXPECT_EQ(In::beatResolutionIndex(w), kept) << index;
        EXPECT_EQ(w.btnNoteSelect->icon().pixmap(67, 43).toImage(), noteSelectIcon(kept).pixmap(67, 43).toImage());
    }
    // A press on a chooser button ends it with that index.
    invoke(&w, "showBeatResolution");
    // Emitting the signal directly stands in for the mouse press. The button's place in the list
    // is the index that the window takes over.
    emit chooser->noteButtons()[7]->pressed();
    EXPECT_EQ(In::beatResolutionIndex(w), 7);
    EXPECT_FALSE(chooser->isVisible());
}

// Rows 0 to 2 with a plain, a refused (no note) and a warned channel on "Zentro5".
class MainWindowRowsTest : public MainWindowTest {
protected:
    // The base SetUp comes first because the window's constructor already uses the fake core and
    // the settings. The voices are set before the names are updated, and resetAfter runs last,
    // when the rows are visible and the context is complete.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window = std::make_unique<MainWindow>();
        In::chooseModel(*window, QStringLiteral("Zentro5"));
        ChannelVoiceRecord refused = songVoice(33);
        refused.noNote = 1;
        ChannelVoiceRecord warned = songVoice(48);  // strings with low notes
        // This mark does not refuse the channel. It makes the check return a warning, which the
        // user sees on switching the row on.
        warned.noteBelow36 = 1;
        context().setChannelVoice(0, songVoice(33));
        context().setChannelVoice(1, refused);
        context().setChannelVoice(2, warned);
        ChannelVoiceRecord high = songVoice(127, 127);
        context().setChannelVoice(3, high);
        // Shown as an opened song shows them.
        for (int ch = 0; ch < 16; ++ch) {
            // Without a song the rows start hidden and disabled. The icon, the picture label and
            // the list button are left out here because the row's switch decides whether they are
            // shown.
            const ChannelRow &r = row(ch);
            for (QWidget *widget : {static_cast<QWidget *>(r.txtProgNo), static_cast<QWidget *>(r.txtProgName),
                                    static_cast<QWidget *>(r.btnAfter), static_cast<QWidget *>(r.txtAfter),
                                    static_cast<QWidget *>(r.btnRcmd)}) {
                widget->show();
                widget->setEnabled(true);
            }
        }
        // A failed assertion in SetUp keeps the test body from running, so no test works on rows
        // without names.
        ASSERT_EQ(window->updateProgramNames(), 0);
        for (int ch = 0; ch < 16; ++ch)
            invoke(window.get(), "resetAfter", ch);
    }
    ConvertContext &context() { return In::context(*window); }
    ChannelRow &row(int ch) { return In::row(*window, ch); }
    // Reads the switch state from the context and not from the button. The tests compare both,
    // since a row is right only when the two agree.
    bool on(int ch)
    {
        bool value = false;
        context().isAfterOn(ch, value);
        return value;
    }
    // The name field is tested for being enabled but not for being visible, because it stays on
    // display when the row is switched off.
    bool voiceWidgetsShown(int ch)
    {
        const ChannelRow &r = row(ch);
        return !r.lblIcon->isHidden() && !r.lblAfter->isHidden() && !r.cboAfter->isHidden() &&
            r.txtAfter->isEnabled() && r.cboAfter->isEnabled();
    }
    // This is not the opposite of voiceWidgetsShown. A row with some widgets shown and others
    // hidden fails both, so a half-finished change is noticed.
    bool voiceWidgetsHidden(int ch)
    {
        const ChannelRow &r = row(ch);
        return r.lblIcon->isHidden() && r.lblAfter->isHidden() && r.cboAfter->isHidden() &&
            !r.txtAfter->isEnabled() && !r.cboAfter->isEnabled();
    }
    // The base picture tells the highlighted look from the normal one.
    bool highlighted(int ch)
    {
        // The base picture also depends on whether the channel has several voices to choose from.
        // The expected picture is made with the same flag, which leaves the highlight as the one
        // difference.
        bool multiple = false;
        context().isVoiceMultiple(ch, multiple);
        return row(ch).lblAfter->pixmap().toImage() == afterBasePixmap(ch, true, multiple).toImage();
    }
    // Looks at rows 0 to 3, the ones with voices of their own. Returning a list shows two
    // highlighted rows as clearly as none.
    QList<int> highlightedRows()
    {
        QList<int> rows;
        for (int ch = 0; ch < 4; ++ch)
            if (highlighted(ch))
                rows.append(ch);
        return rows;
    }

    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowRowsTest, ProgramTextsCountFromOneAndCarryTheFullName)
{
    EXPECT_EQ(row(0).txtProgNo->text(), QStringLiteral("0-0-34"));
    EXPECT_EQ(row(3).txtProgNo->text(), QStringLiteral("127-0-128"));
    // Channel 4 was given no voice by the fixture, so it shows the default program 0 counted from
    // one.
    EXPECT_EQ(row(4).txtProgNo->text(), QStringLiteral("0-0-1"));
    for (int ch : {0, 3}) {
        std::uint8_t msb = 0, lsb = 0, program = 0;
        context().getChannelProgram(ch, msb, lsb, program);
        QString name;
        context().getProgramName(msb, lsb, program, name);
        // The label may have to shorten a long name, so the tool tip carries it in full. The
        // expected text and font come from the same helpers the rows use, which keeps the test
        // independent of the fonts installed.
        EXPECT_EQ(row(ch).txtProgName->toolTip(), name) << ch;
        EXPECT_EQ(row(ch).txtProgName->text(), elideLabelText(row(ch).txtProgName, name)) << ch;
        EXPECT_EQ(row(ch).txtProgName->font(), fitLabelFont(row(ch).txtProgName, name)) << ch;
    }
    QString full;
    context().getAfterName(0, full);
    EXPECT_EQ(row(0).txtAfter->text(), elideLabelText(row(0).txtAfter, full));
}

TEST_F(MainWindowRowsTest, TheSwitchAppliesTheChannelCheck)
{
    // After opening: the plain channel on, the refused and the warned ones off.
    EXPECT_TRUE(row(0).btnAfter->isChecked());
    EXPECT_TRUE(on(0));
    EXPECT_TRUE(voiceWidgetsShown(0));
    for (int ch : {1, 2}) {
        EXPECT_FALSE(row(ch).btnAfter->isChecked()) << ch;
        EXPECT_FALSE(on(ch)) << ch;
    }

    {
        SCOPED_TRACE("refused: the reason once, the switch springs back");
        // Noted before the click because the refusal must leave the icon as it was, whichever
        // state that is.
        const bool iconShown = !row(1).lblIcon->isHidden();
        ModalAnswer answer;
        // Ticking the button runs the channel check, shows the reason and unticks the button
        // again. A count of one proves that this second change of state does not bring up another
        // box.
        row(1).btnAfter->setChecked(true);
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.title, QStringLiteral("QUORVEL"));
        EXPECT_EQ(answer.text, QStringLiteral("The Channel which has no note event can't be converted."));
        EXPECT_FALSE(row(1).btnAfter->isChecked());
        EXPECT_FALSE(on(1));
        EXPECT_EQ(!row(1).lblIcon->isHidden(), iconShown);  // the voice widgets are left alone
    }
    {
        SCOPED_TRACE("warned: the warning, then on");
        bool ok = false;
        QString warning;
        // The warning is fetched from the context first, so the box is compared with the check's
        // own text and not with a copy kept here.
        context().checkChannel(2, ok, warning);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(warning.isEmpty());
        ModalAnswer answer;
        row(2).btnAfter->setChecked(true);
        EXPECT_EQ(answer.answered, 1);
        EXPECT_EQ(answer.text, warning);
        EXPECT_TRUE(row(2).btnAfter->isChecked());
        EXPECT_TRUE(on(2));
        EXPECT_TRUE(voiceWidgetsShown(2));
    }
    {
        SCOPED_TRACE("unticked: off without a box, the name stays visible");
        ModalAnswer answer;
        row(2).btnAfter->setChecked(false);
        EXPECT_EQ(answer.answered, 0);
        EXPECT_FALSE(on(2));
        EXPECT_TRUE(voiceWidgetsHidden(2));
        EXPECT_FALSE(row(2).txtAfter->isHidden());
    }
    {
        SCOPED_TRACE("resetAfter on the warned channel switches it off again");
        ModalAnswer answer;
        // Switching on by hand accounts for the one answered box. The count must still be one
        // after resetAfter, which switches a warned channel off without asking.
        row(2).btnAfter->setChecked(true);
        EXPECT_EQ(answer.answered, 1);
        invoke(window.get(), "resetAfter", 2);
        EXPECT_EQ(answer.answered, 1);
        EXPECT_FALSE(row(2).btnAfter->isChecked());
        EXPECT_FALSE(on(2));
        EXPECT_TRUE(voiceWidgetsHidden(2));
    }
}

TEST_F(MainWindowRowsTest, TheActiveRowIsTheOpenListsElseTheMouses)
{
    MainWindow *w = window.get();
    EXPECT_TRUE(highlightedRows().isEmpty());
    invoke(w, "setMouseCh", 0);
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    invoke(w, "setMouseCh", 2);
    EXPECT_EQ(highlightedRows(), QList<int>{2});

    // A list opens on row 0 while the mouse is on row 2; moving the mouse highlights nothing.
    invoke(w, "setPopupCh", 0);
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    invoke(w, "setMouseCh", 3);
    EXPECT_EQ(In::mouseCh(*w), 3);
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    // Refreshing row 3, where the mouse is, must draw it in the normal look because the list on
    // row 0 is still open.
    invoke(w, "updateAfterOnOff", 3);
    EXPECT_EQ(highlightedRows(), QList<int>{0});
    invoke(w, "clearMouseCh", 3);
    EXPECT_EQ(In::mouseCh(*w), -1);
    invoke(w, "setMouseCh", 2);
    // A close is honoured only for the channel that holds the list. A late message from another
    // row thus cannot clear the one that is open.
    invoke(w, "clearPopupCh", 1);  // not the open list
    EXPECT_EQ(In::popupCh(*w), 0);
    // The list closes with the mouse on row 2.
    invoke(w, "clearPopupCh", 0);
    EXPECT_EQ(In::popupCh(*w), -1);
    EXPECT_EQ(highlightedRows(), QList<int>{2});

    // A list that closes while the mouse is on no row leaves none highlighted.
    invoke(w, "setPopupCh", 1);
    invoke(w, "clearMouseCh", 2);
    invoke(w, "clearPopupCh", 1);
    EXPECT_TRUE(highlightedRows().isEmpty());

    // The slots store what they are given; outside 0..15 is none.
    invoke(w, "setMouseCh", 1);
    // Setting -1 directly must also take the highlight off row 1, just as clearMouseCh would.
    invoke(w, "setMouseCh", -1);
    EXPECT_EQ(In::mouseCh(*w), -1);
    EXPECT_TRUE(highlightedRows().isEmpty());
    // The value 16 is kept as given but counts as no open list. The mouse on row 3 therefore still
    // gets its highlight.
    invoke(w, "setPopupCh", 16);
    EXPECT_EQ(In::popupCh(*w), 16);
    invoke(w, "setMouseCh", 3);
    EXPECT_EQ(highlightedRows(), QList<int>{3});
}

TEST_F(MainWindowRowsTest, ChannelSlotsIgnoreChannelsOutsideTheRows)
{
    MainWindow *w = window.get();
    QString before;
    context().getAfterName(0, before);
    // These are the two values next to the valid range of 0 to 15, where a wrong comparison would
    // read outside the sixteen rows.
    for (int ch : {-1, 16}) {
        ModalAnswer answer;
        for (const char *slot : {"updateAfterEnabled", "setAfterOn", "setAfterOff", "resetAfter"})
            invoke(w, slot, ch);
        // The name passed is a real voice of channel 0, so the call has to be ignored because of
        // its channel and not because of its text.
        invoke(w, "setAfterNameList", ch, before);
        EXPECT_EQ(answer.answered, 0);
    }
    EXPECT_TRUE(highlightedRows().isEmpty());
    EXPECT_TRUE(on(0));

    // A voice of the channel's full list is chosen and shown; another name changes nothing.
    QStringList names;
    context().getAfterNames(0, names);
    ASSERT_GT(names.size(), 1);
    EXPECT_TRUE(w->hasSeveralAfterNames(0));
    EXPECT_FALSE(w->hasSeveralAfterNames(16));
    // Takes the last name in the list, or the first if the last is already chosen. The list has at
    // least two names, as asserted above, so the choice is a real change.
    const QString other = names.back() == before ? names.front() : names.back();
    invoke(w, "setAfterNameList", 0, QStringLiteral("No such voice"));
    QString now;
    context().getAfterName(0, now);
    EXPECT_EQ(now, before);
    invoke(w, "setAfterNameList", 0, other);
    context().getAfterName(0, now);
    EXPECT_EQ(now, other);
    // The context was checked just before; this confirms that the row's label follows the new
    // choice without a separate refresh.
    EXPECT_EQ(row(0).txtAfter->text(), elideLabelText(row(0).txtAfter, other));
}
