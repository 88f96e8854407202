// The three small widgets: their meta-objects, enter and leave signals and what they draw.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

#include "ui/SmallWidgets.h"

namespace {

// One widget class under test: the names its meta-object must report, and a factory whose result
// the caller owns.
struct WidgetCase {
    const char *className;
    const char *baseName;
    std::function<QWidget *()> make;
};

const WidgetCase kWidgetCases[] = {
    {"IconPushButton", "QPushButton", [] { return new IconPushButton; }},
    {"TransparentPushButton", "QPushButton", [] { return new TransparentPushButton; }},
    {"SimpleLabel", "QLabel", [] { return new SimpleLabel; }},
};

// The default size is that of pictureButton's button, so one picture covers it completely.
QPixmap filled(const QColor &colour, QSize size = QSize(30, 25))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// The two pixmaps differ only in the On or Off state, so the colour drawn tells which state
// paintEvent chose.
QIcon twoStateIcon(const QPixmap &off, const QPixmap &on)
{
    QIcon icon;
    icon.addPixmap(off, QIcon::Normal, QIcon::Off);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    return icon;
}

// grab() renders through paintEvent even when the widget was never shown. The fixed format matters
// because QImage's comparison treats images of different formats as unequal.
QImage shot(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Stops at the first pixel that differs. An image without pixels would pass.
bool allPixels(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}

// A button filled by one picture, for the pictures' states.
std::unique_ptr<IconPushButton> pictureButton(const QIcon &icon, bool checkable)
{
    auto button = std::make_unique<IconPushButton>();
    button->setIcon(icon);
    // Icon and button have the same size, so no margin remains and allPixels can demand a single
    // colour.
    button->setIconSize(QSize(30, 25));
    button->setFixedSize(30, 25);
    button->setCheckable(checkable);
    return button;
}

}  // namespace

TEST(SmallWidgets, HaveTheirOwnMetaObjectWithTwoSignals)
{
    for (const WidgetCase &c : kWidgetCases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<QWidget> widget(c.make());
        const QMetaObject *meta = widget->metaObject();
        EXPECT_STREQ(meta->className(), c.className);
        EXPECT_STREQ(meta->superClass()->className(), c.baseName);
        // methodCount() includes inherited methods and methodOffset() is the index of the first
        // one of the class itself, so the difference counts its own.
        EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 2);
        // Own signals are numbered in the order of their declaration, which makes swapping them in
        // the header a failure here.
        EXPECT_EQ(meta->method(meta->methodOffset() + 0).methodSignature(), "entered()");
        EXPECT_EQ(meta->method(meta->methodOffset() + 1).methodSignature(), "leaved()");
        EXPECT_EQ(meta->method(meta->methodOffset()).methodType(), QMetaMethod::Signal);
        // Equal count and offset mean that the class adds no property of its own.
        EXPECT_EQ(meta->propertyCount(), meta->propertyOffset());
        // qt_metacast() returns the object for its own class name or that of a base, and null for
        // an unrelated one.
        EXPECT_EQ(widget->qt_metacast(c.className), widget.get());
        EXPECT_EQ(widget->qt_metacast(c.baseName), widget.get());
        for (const WidgetCase &other : kWidgetCases) {
            // Compares addresses to skip the case itself. The two button classes share a base, yet
            // neither may cast to the other.
            if (&other != &c) {
                EXPECT_EQ(widget->qt_metacast(other.className), nullptr) << other.className;
            }
        }
    }
}

TEST(SmallWidgets, EmitEnteredAndLeavedOnEachEnterAndLeave)
{
    for (const WidgetCase &c : kWidgetCases) {
        SCOPED_TRACE(c.className);
        std::unique_ptr<QWidget> widget(c.make());
        // The widget is held as a plain QWidget, which has no such signals, so the spies find them
        // by name at run time.
        QSignalSpy entered(widget.get(), SIGNAL(entered()));
        QSignalSpy leaved(widget.get(), SIGNAL(leaved()));
        for (int round = 1; round <= 2; ++round) {
            // The three points are the local, the window and the global position; the handlers
            // ignore them.
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            // sendEvent() delivers before it returns, so the counts can be read at once.
            QApplication::sendEvent(widget.get(), &enter);
            EXPECT_EQ(entered.count(), round);
            // Entering must not emit leaved(): in round 2, entered has reached 2 while leaved is
            // still 1.
            EXPECT_EQ(leaved.count(), round - 1);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(widget.get(), &leave);
            EXPECT_EQ(leaved.count(), round);
        }
    }
}

// Red is the off image and green the on image.
TEST(IconPushButton, ShowsTheOnImageWhileCheckedOrWhileHeldDown)
{
    const QIcon icon = twoStateIcon(filled(Qt::red), filled(Qt::green));
    auto checkable = pictureButton(icon, true);
    EXPECT_TRUE(allPixels(shot(checkable.get()), Qt::red));
    checkable->setChecked(true);
    EXPECT_TRUE(allPixels(shot(checkable.get()), Qt::green));
    checkable->setChecked(false);
    // Held down but unchecked: paintEvent asks isChecked() for a checkable button, so the off
    // image stays.
    checkable->setDown(true);
    EXPECT_TRUE(allPixels(shot(checkable.get()), Qt::red)) << "a checkable button ignores being held";

    auto plain = pictureButton(icon, false);
    plain->show();
    // The press leaves the button down until the release below, so the picture taken between them
    // shows the held state.
    QTest::mousePress(plain.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(allPixels(shot(plain.get()), Qt::green));
    QTest::mouseRelease(plain.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(allPixels(shot(plain.get()), Qt::red));
}

TEST(IconPushButton, PictureDoesNotShiftWhenPressedOrChecked)
{
    QPixmap pattern = filled(Qt::blue);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter p(&pattern);
        p.fillRect(0, 0, 3, 3, Qt::yellow);
        // The marks sit in opposite corners: 27 + 3 = 30 and 22 + 3 = 25 reach the far edges, so a
        // shift in either direction changes the image.
        p.fillRect(27, 22, 3, 3, Qt::white);
    }
    // The same picture serves both states, so a difference can only come from how it is placed.
    const QIcon same = twoStateIcon(pattern, pattern);
    const QImage expected = pattern.toImage().convertToFormat(QImage::Format_RGB32);
    auto checkable = pictureButton(same, true);
    EXPECT_EQ(shot(checkable.get()), expected);
    checkable->setChecked(true);
    EXPECT_EQ(shot(checkable.get()), expected);
    auto plain = pictureButton(same, false);
    plain->setDown(true);
    EXPECT_EQ(shot(plain.get()), expected);
}

TEST(TransparentPushButton, DrawsNothingOverALabelYetEmitsPressed)
{
    QWidget parent;
    parent.resize(40, 30);
    QLabel label(&parent);
    label.setGeometry(0, 0, 40, 30);
    label.setPixmap(filled(Qt::magenta, QSize(40, 30)));
    // Created after the label, so it lies above it and receives the click.
    TransparentPushButton button(&parent);
    // The text would show up in the picture if the button painted itself.
    button.setText(QStringLiteral("hidden"));
    button.setGeometry(0, 0, 40, 30);
    parent.show();
    EXPECT_TRUE(allPixels(shot(&parent), Qt::magenta));
    QSignalSpy pressed(&button, &QPushButton::pressed);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(35, 25));
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(clicked.count(), 1);
}
