/*
 * Shows a dialog of 15 note cells and returns the chosen cell's index, 0 to 14, or -1 for no
 * choice, as the dialog result. Hovering and the arrow keys both move the highlight through
 * setIndex, and index records the lit cell. Cells are numbered down columns of three, so cell 3
 * heads the second column. The closing paths here end in done() with one of these numbers, so
 * callers must not compare the result with QDialog::Accepted or Rejected.
 */
#include "ui/BeatMapWidget.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QSignalMapper>

#include "ui/RowLook.h"

namespace {

using U = Ui_BeatMapWidget;

// The position in this table is the cell index. setupUi stores the buttons through it and the
// constructor lists them in the same order.
IconPushButton *U::*const kNoteMembers[15] = {&U::btnNote1, &U::btnNote2, &U::btnNote3,
    &U::btnNote4, &U::btnNote5, &U::btnNote6, &U::btnNote7, &U::btnNote8, &U::btnNote9,
    &U::btnNote10, &U::btnNote11, &U::btnNote12, &U::btnNote13, &U::btnNote14, &U::btnNote15};

bool isNoteIndex(int i)
{
    return i >= 0 && i < 15;
}

QIcon singleImageIcon(const QPixmap &pixmap)
{
    return iconFromImages(pixmap, pixmap);
}

}  // namespace

void Ui_BeatMapWidget::setupUi(QWidget *BeatMapWidget)
{
    if (BeatMapWidget->objectName().isEmpty())
        BeatMapWidget->setObjectName("BeatMapWidget");
    BeatMapWidget->resize(136, 97);
    BeatMapWidget->setMinimumSize(QSize(136, 97));
    BeatMapWidget->setMaximumSize(QSize(136, 97));
    lblBackground = new SimpleLabel(BeatMapWidget);
    lblBackground->setObjectName("lblBackground");
    lblBackground->setGeometry(QRect(0, 0, 136, 97));
    lblBackground->setPixmap(QPixmap(QString::fromUtf8(":/res/BeatMap.bmp")));
    for (int k = 1; k <= 15; ++k) {
        auto *button = new IconPushButton(BeatMapWidget);
        button->setObjectName(QStringLiteral("btnNote%1").arg(k));
        // Five columns and three rows, with one pixel between the cells: k = 8 is column 2, row 1,
        // at (55, 33).
        button->setGeometry(QRect(1 + 27 * ((k - 1) / 3), 1 + 32 * ((k - 1) % 3), 26, 31));
        // The chooser keeps the keyboard focus while the user chooses.
        button->setFocusPolicy(Qt::NoFocus);
        this->*kNoteMembers[k - 1] = button;
    }
}

BeatMapWidget::BeatMapWidget(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    setupUi(this);
    for (IconPushButton *U::*member : kNoteMembers)
        buttons.append(this->*member);
    // The button signals carry no number, so a mapper for each kind of signal adds the cell index.
    auto *enterMapper = new QSignalMapper(this);
    auto *leaveMapper = new QSignalMapper(this);
    auto *pressMapper = new QSignalMapper(this);
    for (int i = 0; i < 15; ++i) {
        IconPushButton *button = buttons[i];
        button->setIcon(offIcon(i));
        button->setIconSize(button->size());
        connect(button, &IconPushButton::entered, enterMapper, qOverload<>(&QSignalMapper::map));
        connect(button, &IconPushButton::leaved, leaveMapper, qOverload<>(&QSignalMapper::map));
        connect(button, &QPushButton::pressed, pressMapper, qOverload<>(&QSignalMapper::map));
        enterMapper->setMapping(button, i);
        leaveMapper->setMapping(button, i);
        pressMapper->setMapping(button, i);
    }
    connect(enterMapper, &QSignalMapper::mappedInt, this, &BeatMapWidget::setIndex);
    connect(leaveMapper, &QSignalMapper::mappedInt, this, &BeatMapWidget::resetIndex);
    // A press ends the dialog at once with the pressed button's own index, whatever cell is lit.
    connect(pressMapper, &QSignalMapper::mappedInt, this, &QDialog::done);
}

QIcon BeatMapWidget::offIcon(int i)
{
    // Cuts out the part of the background that the button covers, so an unlit cell blends into it.
    return singleImageIcon(
        QPixmap(QStringLiteral(":/res/BeatMap.bmp")).copy(27 * (i / 3) + 1, 32 * (i % 3) + 1, 26, 31));
}

QIcon BeatMapWidget::onIcon(int i)
{
    // The lit pictures stand in one column, 31 pixels each: cell 2 starts at y = 62.
    return singleImageIcon(QPixmap(QStringLiteral(":/res/NoteOnArray.bmp")).copy(0, 31 * i, 26, 31));
}

void BeatMapWidget::setIndex(int newIndex)
{
    if (!isNoteIndex(newIndex) || newIndex == index)
        return;
    // The old cell is restored before index changes, since nothing else records which one is lit.
    if (isNoteIndex(index))
        buttons[index]->setIcon(offIcon(index));
    index = newIndex;
    buttons[index]->setIcon(onIcon(index));
}

void BeatMapWidget::resetIndex(int oldIndex)
{
    // The highlight may have moved on by key: with the pointer on cell 4, Right lights 7, and
    // leaving 4 must not clear that.
    if (!isNoteIndex(oldIndex) || oldIndex != index)
        return;
    buttons[index]->setIcon(offIcon(index));
    index = -1;
}

void BeatMapWidget::accept()
{
    done(index);
}

void BeatMapWidget::reject()
{
    // QDialog's own reject would give 0, which here means the first cell.
    done(-1);
}

void BeatMapWidget::keyPressEvent(QKeyEvent *event)
{
    // With nothing lit, any arrow key starts at cell 7, the middle one.
    const bool none = !isNoteIndex(index);
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        break;
    case Qt::Key_Left:
        if (none)
            setIndex(7);
        else if (index >= 3)
            setIndex(index - 3);
        break;
    case Qt::Key_Right:
        if (none)
            setIndex(7);
        else if (index <= 11)
            setIndex(index + 3);
        break;
    case Qt::Key_Up:
        // Stops at the top of a column: from cell 3, going up would otherwise reach 2, the bottom
        // of the column before.
        if (none)
            setIndex(7);
        else if (index % 3 != 0)
            setIndex(index - 1);
        break;
    case Qt::Key_Down:
        if (none)
            setIndex(7);
        else if (index % 3 != 2)
            setIndex(index + 1);
        break;
    default:
        break;
    }
}

void BeatMapWidget::focusOutEvent(QFocusEvent *event)
{
    // Hiding moves the focus away too; only a shown chooser ends on it.
    if (isVisible())
        reject();
    event->accept();
}

void BeatMapWidget::showEvent(QShowEvent *event)
{
    // The buttons refuse the focus, so the dialog must hold it for the arrow keys to work and for
    // focusOutEvent to notice its loss.
    setFocus();
    event->accept();
}
