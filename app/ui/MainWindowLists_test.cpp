// The three pop-up voice lists of the main window against the fake core, on "Zentro5": channel 0
// plays strings (twelve recommended voices), channel 15 a bass. Events are sent to the lists
// directly at global positions; the offscreen platform has no pointer grab.
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>

#include "SmfBytes.h"
#include "song/ConvertContext.h"
#include "song/ModelFileWriter.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "testing/FakeCore.h"
#include "testing/MainWindowInside.h"
#include "ui/RowLook.h"

namespace {

using In = MainWindowInside;

class MainWindowListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake_core::Reset();
        settings = In::settingsFile();
        QFile::remove(settings);
        window = std::make_unique<MainWindow>();
        In::chooseModel(*window, QStringLiteral("Zentro5"));
        ChannelVoiceRecord strings;
        strings.program = 48;
        ChannelVoiceRecord bass;
        bass.program = 33;
        context().setChannelVoice(0, strings);
        context().setChannelVoice(15, bass);
        for (int ch = 0; ch < 16; ++ch) {
            In::row(*window, ch).cboAfter->show();
            In::row(*window, ch).cboAfter->setEnabled(true);
            QMetaObject::invokeMethod(window.get(), "resetAfter", Q_ARG(int, ch));
        }
        window->move(0, 0);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        QFile::remove(settings);
    }

    ConvertContext &context() { return In::context(*window); }
    AfterNameListWidget *list(int n) { return In::list(*window, n); }
    void call(const char *slot, int ch) { ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), slot, Q_ARG(int, ch))); }
    QStringList texts(int n)
    {
        QStringList out;
        for (int i = 0; i < list(n)->count(); ++i)
            out.append(list(n)->item(i)->text());
        return out;
    }
    QListWidgetItem *itemOf(int n, const QString &text)
    {
        const QList<QListWidgetItem *> found = list(n)->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }
    QPoint globalCentre(int n, QListWidgetItem *item)
    {
        return list(n)->viewport()->mapToGlobal(list(n)->visualItemRect(item).center());
    }
    QRect field(int ch)
    {
        const QWidget *f = In::row(*window, ch).cboAfter;
        return QRect(f->mapToGlobal(QPoint(0, 0)), f->size());
    }
    // Strings: list 1, "Other Normal Voices", then the category in list 2.
    void openCategory(const QString &category)
    {
        call("showAfterNameList1", 0);
        emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
        list(2)->setCurrentItem(itemOf(2, category));
        emit list(2)->itemClicked(list(2)->currentItem());
        ASSERT_TRUE(list(3)->isVisible());
    }
    // A model with the given category rows, written into modelFolder and made current; channel 0
    // reset.
    void useModel(const QByteArray &name, const QByteArray &categoryFlags)
    {
        ModelFileContent model;
        model.name = name;
        model.categoryFlags = categoryFlags;
        QFile file(modelFolder.filePath(QString::fromLatin1(name) + QStringLiteral(".exm")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeModelFile(model));
        file.close();
        ASSERT_EQ(context().loadModels((modelFolder.path() + QLatin1Char('/')).toLocal8Bit()), 0);
        ASSERT_EQ(context().setModel(QString::fromLatin1(name)), 0);
        call("resetAfter", 0);
    }
    // Every category row, drum kits among them.
    void useEverythingModel() { useModel("Everything", QByteArray(83, '\1')); }
    void key(QWidget *target, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    bool mouse(QWidget *target, QEvent::Type type, const QPoint &global,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), button,
                          type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : button,
                          Qt::NoModifier);
        return QCoreApplication::sendEvent(target, &event);
    }

    QString settings;
    QTemporaryDir modelFolder;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowListsTest, ListOneHoldsTheRecommendedVoicesBelowOrAboveItsField)
{
    call("showAfterNameList1", 0);
    QStringList recommended;
    ASSERT_EQ(context().getRecommendedAfterNames(0, recommended), 0);
    EXPECT_EQ(texts(1), recommended);
    QString current;
    context().getAfterName(0, current);
    ASSERT_NE(list(1)->currentItem(), nullptr);
    EXPECT_EQ(list(1)->currentItem()->text(), current);
    EXPECT_TRUE(list(1)->isVisible());
    EXPECT_EQ(In::popupCh(*window), 0);
    const int height = list(1)->sizeHintForRow(0) * int(recommended.size()) + 4;
    EXPECT_EQ(list(1)->geometry(), QRect(field(0).left(), field(0).bottom(), field(0).width(), height));

    // The lowest row's list would reach below the screen: it ends on the field's top row.
    const QRect screen = window->screen()->geometry();
    window->move(0, screen.bottom() - window->frameGeometry().height() + 1);
    call("showAfterNameList1", 15);
    EXPECT_EQ(In::popupCh(*window), 15);
    ASSERT_GT(field(15).bottom() + list(1)->height(), screen.bottom());
    EXPECT_EQ(list(1)->geometry().bottom(), field(15).top());
    EXPECT_EQ(list(1)->geometry().left(), field(15).left());

    // Channels outside the rows open nothing.
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "closeAllAfterNameList"));
    call("showAfterNameList1", 16);
    EXPECT_FALSE(list(1)->isVisible());
}

TEST_F(MainWindowListsTest, CategoriesOpenListThreeAndAChoiceClosesEveryList)
{
    call("showAfterNameList1", 0);
    emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
    EXPECT_FALSE(list(1)->isVisible());
    ASSERT_TRUE(list(2)->isVisible());
    QStringList categories;
    context().getAfterCategories(0, categories, 0);
    EXPECT_EQ(texts(2), categories);
    EXPECT_EQ(list(2)->currentItem()->text(), QStringLiteral("Strings"));
    EXPECT_TRUE(list(2)->isArrowVisible());
    EXPECT_EQ(In::popupCh(*window), 0);

    QListWidgetItem *brass = itemOf(2, QStringLiteral("Brass"));
    list(2)->setCurrentItem(brass);
    emit list(2)->itemClicked(brass);
    ASSERT_TRUE(list(3)->isVisible());
    QStringList voices;
    context().getAfterNamesOfCategory(0, QStringLiteral("Brass"), voices);
    EXPECT_EQ(texts(3), voices);
    EXPECT_EQ(list(3)->opener(), brass);
    const QRect a = field(0);
    const QRect b(list(2)->viewport()->mapToGlobal(list(2)->visualItemRect(brass).topLeft()),
                  list(2)->visualItemRect(brass).size());
    EXPECT_EQ(list(3)->geometry().topLeft(), QPoint((a.left() + a.right()) / 2, b.bottom() + 1));
    EXPECT_EQ(list(3)->width(), a.width());

    // The open category chosen again closes list 3; once more opens it.
    emit list(2)->itemClicked(brass);
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_TRUE(list(2)->isVisible());
    emit list(2)->itemClicked(brass);
    ASSERT_TRUE(list(3)->isVisible());

    // A voice of list 3: set, fitted into the field, every list closed, the highlight over.
    const QString chosen = voices.back();
    emit list(3)->itemClicked(itemOf(3, chosen));
    QString now;
    context().getAfterName(0, now);
    EXPECT_EQ(now, chosen);
    for (int n : {1, 2, 3})
        EXPECT_FALSE(list(n)->isVisible()) << n;
    EXPECT_EQ(In::popupCh(*window), -1);
    EXPECT_FALSE(In::row(*window, 0).txtAfter->text().isEmpty());
}

TEST_F(MainWindowListsTest, NearTheScreenBottomListThreeEndsAboveListTwosItem)
{
    const QRect screen = window->screen()->geometry();
    window->move(0, screen.bottom() - window->frameGeometry().height() + 1);
    call("showAfterNameList1", 15);
    emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
    ASSERT_TRUE(list(2)->isVisible());
    EXPECT_EQ(list(2)->geometry().bottom(), field(15).top());

    // The lowest category: list 3 below it would reach past the screen's bottom.
    QListWidgetItem *lowest = list(2)->item(list(2)->count() - 1);
    list(2)->setCurrentItem(lowest);
    emit list(2)->itemClicked(lowest);
    ASSERT_TRUE(list(3)->isVisible());
    EXPECT_EQ(list(3)->opener(), lowest);
    const QRect item = list(2)->visualItemRect(lowest);
    const QRect b(list(2)->viewport()->mapToGlobal(item.topLeft()), item.size());
    ASSERT_GT(b.bottom() + 1 + list(3)->height() - 1, screen.bottom());
    EXPECT_EQ(list(3)->geometry().bottom(), b.top() - 1);
    EXPECT_EQ(list(3)->geometry().left(), (field(15).left() + field(15).right()) / 2);
    EXPECT_GE(list(3)->geometry().top(), screen.top());
}

// A model written here with every category row, drum kits among them: some of list 3's categories
// hold more than 20 voices, and list 1 offers "* Other Drum Kits".
TEST_F(MainWindowListsTest, LongListsStopAtTwentyRowsAndDrumKitsOpenTheirCategories)
{
    ASSERT_NO_FATAL_FAILURE(useEverythingModel());

    // Each list: at most 20 rows high, the scroll bar only past 20, the current item in view.
    const auto rows = [this](int n) {
        SCOPED_TRACE(n);
        QCoreApplication::processEvents();
        const int shown = std::min(int(list(n)->count()), 20);
        EXPECT_EQ(list(n)->height(), list(n)->sizeHintForRow(0) * shown + 4);
        EXPECT_EQ(list(n)->verticalScrollBar()->isVisible(), list(n)->count() > 20);
        if (list(n)->currentItem()) {
            const QRect at = list(n)->visualItemRect(list(n)->currentItem());
            EXPECT_TRUE(list(n)->viewport()->rect().contains(at));
        }
        return int(list(n)->count());
    };
    call("showAfterNameList1", 0);
    const QStringList first = texts(1);
    rows(1);
    ASSERT_TRUE(first.contains(QStringLiteral("* Other Drum Kits")));

    emit list(1)->itemClicked(itemOf(1, QStringLiteral("* Other Drum Kits")));
    ASSERT_TRUE(list(2)->isVisible());
    QStringList kits;
    context().getAfterCategories(0, kits, 1);
    ASSERT_FALSE(kits.isEmpty());
    EXPECT_EQ(texts(2), kits);
    EXPECT_TRUE(list(2)->isArrowVisible());
    rows(2);

    call("showAfterNameList1", 0);
    emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
    ASSERT_TRUE(list(2)->isVisible());
    const int categories = rows(2);
    int longest = 0;
    for (int i = 0; i < categories; ++i) {
        list(2)->setCurrentItem(list(2)->item(i));
        emit list(2)->itemClicked(list(2)->item(i));
        ASSERT_TRUE(list(3)->isVisible());
        longest = std::max(longest, rows(3));
    }
    EXPECT_GT(longest, 20);
}

// The current voice late in a category of more than 20 names: list 3 opens scrolled just far
// enough to show it as its last full row.
TEST_F(MainWindowListsTest, TheCurrentVoiceOfALongCategoryIsScrolledIntoView)
{
    ASSERT_NO_FATAL_FAILURE(useEverythingModel());

    QStringList categories;
    ASSERT_EQ(context().getAfterCategories(0, categories, 0), 0);
    QString longest;
    QStringList voices;
    for (const QString &category : categories) {
        QStringList names;
        ASSERT_EQ(context().getAfterNamesOfCategory(0, category, names), 0);
        if (names.size() > voices.size()) {
            longest = category;
            voices = names;
        }
    }
    ASSERT_GT(voices.size(), 25);

    // A few rows past the first twenty, then the very last one.
    for (const int row : {24, int(voices.size()) - 1}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "setAfterNameList", Q_ARG(int, 0),
                                              Q_ARG(QString, voices[row])));
        call("showAfterNameList1", 0);
        emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
        ASSERT_TRUE(list(2)->isVisible());
        ASSERT_EQ(list(2)->currentItem()->text(), longest);
        emit list(2)->itemClicked(list(2)->currentItem());
        ASSERT_TRUE(list(3)->isVisible());
        QCoreApplication::processEvents();

        ASSERT_NE(list(3)->currentItem(), nullptr);
        EXPECT_EQ(list(3)->currentRow(), row);
        // Vertically: the item is the lowest row that shows whole.
        const int bottom = list(3)->viewport()->rect().bottom();
        const QRect at = list(3)->visualItemRect(list(3)->currentItem());
        EXPECT_GE(at.top(), 0);
        EXPECT_LE(at.bottom(), bottom);
        EXPECT_GT(at.bottom() + at.height(), bottom) << "scrolled " << list(3)->verticalScrollBar()->value();
        EXPECT_GT(list(3)->verticalScrollBar()->value(), 0);
        ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "closeAllAfterNameList"));
    }
}

// After a choice the name is fitted into the field and the row returns to the normal look, drawn
// with the chosen voice's pictures; a row the mouse went to while the list was open takes the
// highlight.
TEST_F(MainWindowListsTest, AChoiceRedrawsTheRowInItsNormalLookWithTheNewVoice)
{
    const struct {
        const char *name;
        int mouseRow;  // where the mouse is when the voice is chosen
    } cases[] = {{"mouse over no row", -1}, {"mouse over row 2", 1}, {"mouse over the row itself", 0}};
    const auto rgb = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_RGB32); };
    const auto looks = [&](int ch, bool highlighted) {
        bool multiple = false, convertible = false;
        QString icon, message;
        context().isVoiceMultiple(ch, multiple);
        context().checkChannel(ch, convertible, message);
        if (highlighted)
            context().getAfterIconOn(ch, icon);
        else
            context().getAfterIconOff(ch, icon);
        const ChannelRow &row = In::row(*window, ch);
        const QSize button = row.btnAfter->iconSize();
        return rgb(row.lblIcon->pixmap()) == rgb(QPixmap(icon)) &&
            rgb(row.lblAfter->pixmap()) == rgb(afterBasePixmap(ch, highlighted, multiple)) &&
            rgb(row.btnAfter->icon().pixmap(button)) == rgb(afterButtonIcon(ch, highlighted, convertible).pixmap(button));
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        call("resetAfter", 0);
        call("resetAfter", 1);
        QString before;
        context().getAfterIconOff(0, before);

        openCategory(QStringLiteral("Brass"));
        EXPECT_TRUE(looks(0, true));
        call("setMouseCh", c.mouseRow);
        EXPECT_EQ(In::mouseCh(*window), c.mouseRow);
        EXPECT_TRUE(looks(0, true));  // the open list keeps its row highlighted
        const QString chosen = list(3)->item(0)->text();
        emit list(3)->itemClicked(list(3)->item(0));
        ASSERT_EQ(In::popupCh(*window), -1);

        QString now;
        context().getAfterName(0, now);
        ASSERT_EQ(now, chosen);
        const SimpleLabel *field = In::row(*window, 0).txtAfter;
        EXPECT_EQ(field->text(), elideLabelText(field, chosen));
        EXPECT_EQ(field->font(), fitLabelFont(field, chosen));
        QString after;
        context().getAfterIconOff(0, after);
        ASSERT_NE(after, before);  // the chosen voice has its own picture
        // The row under the mouse stays highlighted, with the new voice's pictures.
        EXPECT_TRUE(looks(0, c.mouseRow == 0));
        if (c.mouseRow == 0) {
            QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
            EXPECT_TRUE(window->grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/voice_chosen_under_pointer.png")));
        }
        if (c.mouseRow == 1) {
            EXPECT_TRUE(looks(1, true));
        }
        call("clearMouseCh", c.mouseRow);
    }
}

// List 1 ends with the channel's own "Other" entry and the other kind's, marked "* "; either one
// opens list 2 with its kind's categories.
TEST_F(MainWindowListsTest, BothOtherEntriesOpenTheirCategoriesOnNormalAndDrumChannels)
{
    ASSERT_NO_FATAL_FAILURE(useEverythingModel());
    ChannelVoiceRecord kit;
    kit.bankMsb = 127;
    kit.partMode = 2;
    ASSERT_EQ(context().setChannelVoice(9, kit), 0);
    call("resetAfter", 9);

    const struct {
        int ch;
        const char *entry;
        int type;
    } cases[] = {
        {0, "Other Normal Voices", 0},
        {0, "* Other Drum Kits", 1},
        {9, "Other Drum Kits", 1},
        {9, "* Other Normal Voices", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << " " << c.entry);
        call("showAfterNameList1", c.ch);
        const QStringList first = texts(1);
        ASSERT_GE(first.size(), 2);
        const bool drum = c.ch == 9;
        EXPECT_EQ(first.mid(first.size() - 2),
                  drum ? QStringList({QStringLiteral("Other Drum Kits"), QStringLiteral("* Other Normal Voices")})
                       : QStringList({QStringLiteral("Other Normal Voices"), QStringLiteral("* Other Drum Kits")}));
        emit list(1)->itemClicked(itemOf(1, QString::fromLatin1(c.entry)));
        EXPECT_FALSE(list(1)->isVisible());
        ASSERT_TRUE(list(2)->isVisible());
        QStringList categories;
        ASSERT_EQ(context().getAfterCategories(c.ch, categories, c.type), 0);
        ASSERT_FALSE(categories.isEmpty());
        EXPECT_EQ(texts(2), categories);
        EXPECT_TRUE(list(2)->isArrowVisible());
        EXPECT_EQ(In::popupCh(*window), c.ch);
    }
}

// A model whose only category holds one voice: list 2 shows that voice itself, without arrows, and
// choosing it selects it.
TEST_F(MainWindowListsTest, AFullListOfOneNameIsChosenInListTwo)
{
    std::array<int, VexaVoiceRowCount> voices{};
    for (int v = 0; v < OtherNormalVoicesRow; ++v)
        if (const VoiceTableEntry *entry = voiceTableEntry(v);
            entry && entry->category >= 0 && entry->category < VexaVoiceRowCount && entry->voiceKind < FirstDrumVoiceKind)
            ++voices[std::size_t(entry->category)];
    const auto single = std::find(voices.begin(), voices.end(), 1);
    ASSERT_NE(single, voices.end());
    QByteArray flags(83, '\0');
    flags[qsizetype(single - voices.begin())] = 1;
    ASSERT_NO_FATAL_FAILURE(useModel("OneVoice", flags));
    QStringList names;
    ASSERT_EQ(context().getAfterNames(0, names), 0);
    ASSERT_EQ(names.size(), 1);

    call("showAfterNameList1", 0);
    EXPECT_FALSE(texts(1).contains(QStringLiteral("* Other Drum Kits")));
    emit list(1)->itemClicked(itemOf(1, QStringLiteral("Other Normal Voices")));
    ASSERT_TRUE(list(2)->isVisible());
    EXPECT_EQ(texts(2), names);
    EXPECT_FALSE(list(2)->isArrowVisible());

    emit list(2)->itemClicked(list(2)->item(0));
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_FALSE(list(2)->isVisible());
    QString now;
    context().getAfterName(0, now);
    EXPECT_EQ(now, names.front());
    EXPECT_EQ(In::popupCh(*window), -1);
}

TEST_F(MainWindowListsTest, KeysMoveBetweenListTwoAndListThree)
{
    openCategory(QStringLiteral("Brass"));
    // Keys sent to the top-most list 3 reach list 2 while it has the focus: Down moves list 2's
    // current item and closes list 3.
    EXPECT_TRUE(list(2)->hasFocus());
    key(list(3), Qt::Key_Down);
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_EQ(list(2)->currentItem()->text(), QStringLiteral("Trumpet"));

    // Right opens list 3 and moves the focus there; Left in it closes it and gives it back.
    key(list(2), Qt::Key_Right);
    ASSERT_TRUE(list(3)->isVisible());
    EXPECT_TRUE(list(3)->hasFocus());
    key(list(3), Qt::Key_Left);
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_TRUE(list(2)->hasFocus());

    // Return opens it too; Escape in list 3 closes only list 3.
    key(list(2), Qt::Key_Return);
    ASSERT_TRUE(list(3)->isVisible());
    EXPECT_TRUE(list(3)->hasFocus());
    key(list(3), Qt::Key_Escape);
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_TRUE(list(2)->isVisible());
    EXPECT_EQ(In::popupCh(*window), 0);

    // Up closes list 3 and moves list 2's current item; Enter opens list 3 like Return.
    key(list(2), Qt::Key_Right);
    ASSERT_TRUE(list(3)->isVisible());
    list(2)->setFocus();
    key(list(2), Qt::Key_Up);
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_EQ(list(2)->currentItem()->text(), QStringLiteral("Brass"));
    key(list(2), Qt::Key_Enter);
    ASSERT_TRUE(list(3)->isVisible());
    EXPECT_EQ(list(3)->opener(), list(2)->currentItem());

    // Escape in list 2 closes lists 2 and 3 and ends the row highlight.
    list(2)->setFocus();
    key(list(2), Qt::Key_Escape);
    EXPECT_FALSE(list(2)->isVisible());
    EXPECT_FALSE(list(3)->isVisible());
    EXPECT_EQ(In::popupCh(*window), -1);
}

TEST_F(MainWindowListsTest, TheMouseOverListTwoKeepsListThreeAndAPressOutsideClosesAll)
{
    openCategory(QStringLiteral("Brass"));
    QListWidgetItem *brass = list(2)->currentItem();
    QListWidgetItem *strings = itemOf(2, QStringLiteral("Strings"));

    // List 3 is the top-most list: a move over list 2 reaches list 2 through the filter.
    mouse(list(3), QEvent::MouseMove, globalCentre(2, strings));
    EXPECT_EQ(list(2)->currentItem(), strings);
    EXPECT_TRUE(list(3)->isVisible());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), list(3)->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(list(3), &enter);
    EXPECT_EQ(list(2)->currentItem(), brass);

    // A press on the main window is consumed and closes every list once it has been handled.
    const QPoint exit = window->btnExit->mapToGlobal(window->btnExit->rect().center());
    EXPECT_TRUE(mouse(list(3), QEvent::MouseButtonPress, exit));
    EXPECT_TRUE(list(2)->isVisible());
    QCoreApplication::processEvents();
    for (int n : {1, 2, 3})
        EXPECT_FALSE(list(n)->isVisible()) << n;
    EXPECT_EQ(In::popupCh(*window), -1);
}

TEST_F(MainWindowListsTest, ArrowMarksShowTheCurrentAndTheOpenCategory)
{
    openCategory(QStringLiteral("Brass"));
    QListWidgetItem *brass = list(2)->currentItem();
    QListWidgetItem *strings = itemOf(2, QStringLiteral("Strings"));
    list(2)->setCurrentItem(strings);
    const QImage image = list(2)->viewport()->grab().toImage();
    const auto tip = [](const QRect &r) { return QPoint(r.right() - 9, (r.top() + r.bottom()) / 2 - 3); };
    const QPalette palette = list(2)->palette();
    EXPECT_EQ(QColor(image.pixel(tip(list(2)->visualItemRect(strings)))), palette.color(QPalette::HighlightedText));
    EXPECT_EQ(QColor(image.pixel(tip(list(2)->visualItemRect(brass)))), palette.color(QPalette::Text));
    // Left of the triangle's top row, the box is the base colour.
    EXPECT_EQ(QColor(image.pixel(tip(list(2)->visualItemRect(brass)) - QPoint(6, 0))), palette.color(QPalette::Base));

    // Without arrows (list 1) nothing is drawn there.
    EXPECT_FALSE(list(1)->isArrowVisible());
}

// An opened song of three channels with lists 1, 2 and 3 open over row 1, for looking at.
TEST_F(MainWindowListsTest, ScreenshotOfASongWithItsThreeLists)
{
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).Program(0, 0, 48).Program(0, 1, 33).Program(0, 2, 24);
    for (std::uint8_t ch = 0; ch < 3; ++ch)
        track.NoteOn(480 + ch, ch, std::uint8_t(48 + ch));
    for (std::uint8_t ch = 0; ch < 3; ++ch)
        track.NoteOff(960 + ch, ch, std::uint8_t(48 + ch));
    track.End(1920);
    const qvtest::Bytes bytes = qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.mid"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    file.close();
    ASSERT_TRUE(QMetaObject::invokeMethod(window.get(), "openFile", Q_ARG(QString, path)));
    ASSERT_EQ(window->windowTitle(), QStringLiteral("three.mid[*] - QUORVEL V2.0"));

    const auto picture = [this](std::initializer_list<int> lists) {
        QImage image = window->grab().toImage();
        QPainter painter(&image);
        for (int n : lists)
            painter.drawPixmap(window->mapFromGlobal(list(n)->geometry().topLeft()), list(n)->grab());
        return image;
    };
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    EXPECT_TRUE(picture({}).save(QStringLiteral(QV_SCREENSHOT_DIR "/song_open.png")));
    openCategory(QStringLiteral("Strings"));
    EXPECT_TRUE(picture({2, 3}).save(QStringLiteral(QV_SCREENSHOT_DIR "/song_lists_2_3.png")));
    call("showAfterNameList1", 0);
    EXPECT_TRUE(picture({1}).save(QStringLiteral(QV_SCREENSHOT_DIR "/song_list_1.png")));
}

}  // namespace
