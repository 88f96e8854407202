// The beat-resolution chooser: its form and pictures, highlight rules, keys and results.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "ui/BeatMapWidget.h"

namespace {

// Both sides of a comparison are brought to one format without alpha, because QImage counts images
// of different formats as unequal even when they look the same.
QImage rgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Reads the picture back from the button itself, so the tests judge what is displayed and not only
// the stored index.
QImage shown(const IconPushButton *button)
{
    return rgb(button->icon().pixmap(QSize(26, 31), QIcon::Normal, QIcon::Off));
}

// The event is delivered straight to the chooser and handled before sendEvent returns, so the
// result can be checked at once and does not depend on which window has the focus.
void press(BeatMapWidget &chooser, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&chooser, &event);
}

}  // namespace

TEST(BeatMapWidget, TableHoldsTheFifteenLengthsInColumnsOfThree)
{
    const int expected[15] = {80, 120, 180, 160, 240, 360, 320, 480, 720, 640, 960, 1440, 1280, 1920, 2880};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(beatResolutionTable[i], expected[i]) << i;
    // Checks the ratios with whole-number products to avoid rounding. Column 0 holds 80, 120 and
    // 180: 80 * 3 equals 120 * 2, and 180 * 2 equals 120 * 3.
    for (int c = 0; c < 5; ++c) {
        const int plain = beatResolutionTable[3 * c + 1];
        EXPECT_EQ(beatResolutionTable[3 * c] * 3, plain * 2) << "triplet";
        EXPECT_EQ(beatResolutionTable[3 * c + 2] * 2, plain * 3) << "dotted";
    }
}

TEST(BeatMapWidget, FormHasItsSizeButtonsAndPictures)
{
    BeatMapWidget chooser;
    EXPECT_STREQ(chooser.metaObject()->className(), "BeatMapWidget");
    EXPECT_EQ(chooser.objectName(), QStringLiteral("BeatMapWidget"));
    // The form is the second base class, so its address can differ from the dialog's; static_cast
    // yields the adjusted pointer that qt_metacast has to return for that name.
    EXPECT_EQ(chooser.qt_metacast("Ui::BeatMapWidget"), static_cast<Ui::BeatMapWidget *>(&chooser));
    EXPECT_EQ(chooser.size(), QSize(136, 97));
    EXPECT_EQ(chooser.minimumSize(), QSize(136, 97));
    EXPECT_EQ(chooser.maximumSize(), QSize(136, 97));
    EXPECT_TRUE(chooser.isWindow());
    EXPECT_FALSE(chooser.windowFlags() & Qt::WindowTitleHint);
    EXPECT_FALSE(chooser.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    EXPECT_EQ(chooser.currentIndex(), -1);
    EXPECT_EQ(chooser.lblBackground->geometry(), QRect(0, 0, 136, 97));

    const QMetaObject *meta = chooser.metaObject();
    const char *slotNames[] = {"setIndex(int)", "resetIndex(int)", "accept()", "reject()"};
    // methodOffset skips the methods inherited from QDialog, so s = 0 is the first one the class
    // declares itself. The order of the slots therefore counts: a new signal, or a slot put before
    // these, shifts the list.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(meta->method(meta->methodOffset() + s).methodSignature(), slotNames[s]);

    const QImage background = rgb(QPixmap(QStringLiteral(":/res/BeatMap.bmp")));
    EXPECT_EQ(rgb(chooser.lblBackground->pixmap()), background);
    const QImage onStrip = rgb(QPixmap(QStringLiteral(":/res/NoteOnArray.bmp")));
    ASSERT_EQ(chooser.noteButtons().size(), 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        IconPushButton *button = chooser.noteButtons()[i];
        EXPECT_EQ(button->objectName(), QStringLiteral("btnNote%1").arg(i + 1));
        // Buttons are numbered down the columns: i / 3 is the column and i % 3 the row, with a gap
        // of one pixel between the 26 x 31 cells. Button 7 lies in column 2, row 1, at (55, 33).
        const QRect place(1 + 27 * (i / 3), 1 + 32 * (i % 3), 26, 31);
        EXPECT_EQ(button->geometry(), place);
        EXPECT_EQ(button->iconSize(), QSize(26, 31));
        // A button without highlight shows the very piece of background it covers, so it blends
        // into the picture behind it.
        EXPECT_EQ(shown(button), background.copy(place)) << "the background under the button";
        // The highlighted pictures are stacked in one strip, 31 pixels each, so that of button 4
        // starts at y = 124.
        EXPECT_EQ(rgb(BeatMapWidget::onIcon(i).pixmap(QSize(26, 31), QIcon::Normal, QIcon::On)),
                  onStrip.copy(0, 31 * i, 26, 31));
    }
    // The named members and the list must be the same objects in the same order; the two ends are
    // compared.
    EXPECT_EQ(chooser.btnNote1, chooser.noteButtons()[0]);
    EXPECT_EQ(chooser.btnNote15, chooser.noteButtons()[14]);
}

TEST(BeatMapWidget, SetAndResetIndexMoveOneHighlight)
{
    BeatMapWidget chooser;
    const auto buttons = chooser.noteButtons();
    const QImage on4 = rgb(BeatMapWidget::onIcon(4).pixmap(QSize(26, 31)));
    const QImage off4 = rgb(BeatMapWidget::offIcon(4).pixmap(QSize(26, 31)));

    const struct {
        const char *step;
        bool set;
        int argument, expected;
    } steps[] = {
        {"out of range is ignored", true, 15, -1}, {"negative is ignored", true, -1, -1},
        {"highlight", true, 4, 4},                 {"same again", true, 4, 4},
        {"reset of another", false, 5, 4},         {"reset out of range", false, 20, 4},
        {"move", true, 9, 9},                      {"reset", false, 9, -1},
        {"reset without highlight", false, 9, -1},
    };
    // The steps share one chooser, so each expected index builds on the state left by the step
    // before and the order of the rows matters. Resetting 5 while 4 is highlighted, for example,
    // must leave 4.
    for (const auto &s : steps) {
        SCOPED_TRACE(s.step);
        if (s.set)
            chooser.setIndex(s.argument);
        else
            chooser.resetIndex(s.argument);
        EXPECT_EQ(chooser.currentIndex(), s.expected);
        // All fifteen pictures are compared after each step, so a highlight left on button 4 after
        // the move to 9 would be noticed.
        for (int i = 0; i < 15; ++i) {
            const QIcon expected = i == s.expected ? BeatMapWidget::onIcon(i) : BeatMapWidget::offIcon(i);
            EXPECT_EQ(shown(buttons[i]), rgb(expected.pixmap(QSize(26, 31)))) << i;
        }
    }
    // If both pictures were the same, the comparisons above could not tell a highlight from its
    // absence.
    EXPECT_NE(on4, off4);
}

TEST(BeatMapWidget, ArrowKeysMoveWithinTheGridAndStopAtItsEdges)
{
    // Left and right move by a column, which is 3, and up and down by 1 inside the column. So 2
    // stays on Down although 3 exists, because 3 is the top of the next column. Without a
    // highlight each arrow key goes to 7, the middle button.
    const struct {
        int from, key, to;
    } cases[] = {
        {-1, Qt::Key_Left, 7}, {-1, Qt::Key_Right, 7}, {-1, Qt::Key_Up, 7}, {-1, Qt::Key_Down, 7},
        {3, Qt::Key_Left, 0},  {2, Qt::Key_Left, 2},   {11, Qt::Key_Right, 14}, {12, Qt::Key_Right, 12},
        {14, Qt::Key_Right, 14}, {4, Qt::Key_Up, 3},   {3, Qt::Key_Up, 3},      {2, Qt::Key_Down, 2},
        {12, Qt::Key_Down, 13}, {7, Qt::Key_Space, 7}, {-1, Qt::Key_A, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
        BeatMapWidget chooser;
        // A start of -1 is ignored by setIndex, which leaves the new chooser without a highlight,
        // as those cases need.
        chooser.setIndex(c.from);
        QSignalSpy finished(&chooser, &QDialog::finished);
        press(chooser, c.key);
        EXPECT_EQ(chooser.currentIndex(), c.to);
        // Neither a move nor a key without a meaning here may end the dialog.
        EXPECT_EQ(finished.count(), 0);
    }
}

TEST(BeatMapWidget, EndsWithTheChosenIndexOrMinusOne)
{
    enum Way { PressButton, Escape, FocusLoss, Return, Enter };
    // The argument is the button to press and is used by PressButton alone. The btnNote3 row
    // highlights 7 and presses 2, which shows that the pressed button wins over the highlight.
    const struct {
        const char *name;
        Way way;
        int highlight, argument, result;
    } cases[] = {
        {"press btnNote1", PressButton, -1, 0, 0},   {"press btnNote3", PressButton, 7, 2, 2},
        {"press btnNote15", PressButton, -1, 14, 14}, {"escape", Escape, 5, 0, -1},
        {"focus loss", FocusLoss, 5, 0, -1},         {"return, nothing highlighted", Return, -1, 0, -1},
        {"return with a highlight", Return, 5, 0, 5}, {"enter with a highlight", Enter, 13, 0, 13},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeatMapWidget chooser;
        QSignalSpy finished(&chooser, &QDialog::finished);
        chooser.show();
        EXPECT_FALSE(chooser.isModal());
        chooser.setIndex(c.highlight);
        switch (c.way) {
        case PressButton:
            // There is no release: the press alone has to end the dialog.
            QTest::mousePress(chooser.noteButtons()[c.argument], Qt::LeftButton);
            break;
        case Escape:
            press(chooser, Qt::Key_Escape);
            break;
        case FocusLoss: {
            // A made-up focus event keeps the case independent of the window system's own focus
            // handling.
            QFocusEvent event(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(&chooser, &event);
            break;
        }
        case Return:
            press(chooser, Qt::Key_Return);
            break;
        case Enter:
            press(chooser, Qt::Key_Enter);
            break;
        }
        // Stops here on a wrong count, since the next line reads the first entry. Exactly one
        // signal also shows that closing does not report a second result.
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished[0][0].toInt(), c.result);
        EXPECT_FALSE(chooser.isVisible());
    }
}

TEST(BeatMapWidget, MouseOverAButtonHighlightsItAndLeavingRemovesIt)
{
    BeatMapWidget chooser;
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chooser.btnNote6, &enter);
    EXPECT_EQ(chooser.currentIndex(), 5);
    // The second button is entered before the first is left, so the highlight has to move without
    // waiting for a leave event.
    QApplication::sendEvent(chooser.btnNote9, &enter);
    EXPECT_EQ(chooser.currentIndex(), 8);
    QApplication::sendEvent(chooser.btnNote6, &leave);
    EXPECT_EQ(chooser.currentIndex(), 8) << "leaving another button keeps the highlight";
    QApplication::sendEvent(chooser.btnNote9, &leave);
    EXPECT_EQ(chooser.currentIndex(), -1);
}
