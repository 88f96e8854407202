// The pop-up voice lists and their shared filter.
#include "ui/AfterNameListWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// Runs a chain of pop-up lists and steers mouse and key events to the right one. setParentList
// ties two lists together, the opener item marks where the child hangs on its parent, and closing
// travels down the chain while focus goes back up. The filter looks up the widget under the mouse
// and sends it a copy of the event through redirect. A press that is taken sets grabWidget, which
// then receives the moves until the release, or until it refuses one.
AfterNameListWidget::AfterNameListWidget(QWidget *parent) : QListWidget(parent)
{
    setWindowFlags(Qt::Popup);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setFocusPolicy(Qt::NoFocus);
}

void AfterNameListWidget::setParentList(AfterNameListWidget *list)
{
    if (list == this || list == parentList)
        return;
    parentList = list;
    if (list)
        list->childList = this;
}

void AfterNameListWidget::setOpenerItem(QListWidgetItem *item)
{
    if (item == openerItem)
        return;
    // The old item is needed for its rectangle, so this comes before the overwrite; update() only
    // schedules the painting, which then finds the new opener.
    if (parentList && openerItem)
        parentList->viewport()->update(parentList->visualItemRect(openerItem));
    openerItem = item;
    if (parentList && item)
        parentList->viewport()->update(parentList->visualItemRect(item));
}

bool AfterNameListWidget::deliverEvent(QEvent *event)
{
    // The scroll area's own event() does not handle these types; viewportEvent() is the way to the
    // mouse, wheel and drag handlers.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return viewportEvent(event);
    default:
        return QListWidget::event(event);
    }
}

void AfterNameListWidget::closeChild()
{
    // The child's closeEvent calls closeChild in turn, so the closing runs on down the chain.
    if (childList && childList->isVisible())
        childList->close();
}

void AfterNameListWidget::mouseMoveEvent(QMouseEvent *event)
{
    QListWidgetItem *under = itemAt(event->position().toPoint());
    if (under != currentItem())
        setCurrentItem(under);
    QListWidget::mouseMoveEvent(event);
}

void AfterNameListWidget::wheelEvent(QWheelEvent *event)
{
    closeChild();
    QListWidget::wheelEvent(event);
}

void AfterNameListWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (QListWidgetItem *item = currentItem()) {
            emit itemClicked(item);
            // Tested after the signal, because a slot connected to it may just have opened the
            // child.
            if (childList && childList->isVisible())
                childList->setFocus();
        }
        return;
    case Qt::Key_Right:
        if (QListWidgetItem *item = currentItem()) {
            emit itemSelected(item);
            if (childList && childList->isVisible())
                childList->setFocus();
        }
        return;
    case Qt::Key_Left:
        if (parentList && isVisible())
            close();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The current item is about to change, so the child opened from the old one goes first.
        closeChild();
        break;
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
}

// Shows the current item selected; the base handling would make a first item current.
void AfterNameListWidget::focusInEvent(QFocusEvent *)
{
    if (QListWidgetItem *item = currentItem()) {
        // Clearing first makes the next call a real change, although the item was already current.
        setCurrentItem(nullptr);
        setCurrentItem(item);
    }
}

void AfterNameListWidget::enterEvent(QEnterEvent *event)
{
    // The parent's leaveEvent has cleared its current item, or moves on the way changed it; this
    // brings the opener back.
    if (parentList && openerItem)
        parentList->setCurrentItem(openerItem);
    setFocus();
    QListWidget::enterEvent(event);
}

void AfterNameListWidget::leaveEvent(QEvent *event)
{
    setCurrentItem(nullptr);
    QListWidget::leaveEvent(event);
}

void AfterNameListWidget::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (!arrowVisible)
        return;
    QPainter painter(viewport());
    paintArrow(painter, currentItem(), event->region());
    if (childList)
        paintArrow(painter, childList->openerItem, event->region());
}

// A downward triangle at the item's right end.
void AfterNameListWidget::paintArrow(QPainter &painter, QListWidgetItem *item, const QRegion &region)
{
    if (!item)
        return;
    const QRect r = visualItemRect(item);
    if (!region.intersects(r))
        return;
    // With r.right() at 199 the background covers x 184 to 196, and the arrow, centred on 190,
    // covers 185 to 195.
    painter.fillRect(QRect(QPoint(r.right() - 15, r.top() + 1), QPoint(r.right() - 3, r.bottom() - 1)),
                     palette().color(QPalette::Base));
    painter.setPen(palette().color(item == currentItem() ? QPalette::HighlightedText : QPalette::Text));
    const int cx = r.right() - 9;
    const int cy = (r.top() + r.bottom()) / 2;
    for (int i = 0; i <= 5; ++i)
        painter.drawLine(cx - 5 + i, cy - 3 + i, cx + 5 - i, cy - 3 + i);
}

void AfterNameListWidget::closeEvent(QCloseEvent *event)
{
    QListWidget::closeEvent(event);
    // The rectangle is taken before the opener is cleared; the repaint comes later and draws no
    // arrow for a null opener.
    if (openerItem) {
        if (parentList)
            parentList->viewport()->update(parentList->visualItemRect(openerItem));
        openerItem = nullptr;
    }
    if (parentList && hasFocus())
        parentList->setFocus();
    closeChild();
    // Sent last, when the opener is cleared and the child closed; this list itself is hidden only
    // after the handler returns.
    emit closed();
}

AfterNameListWidgetFilter::AfterNameListWidgetFilter(QObject *parent) : QObject(parent) {}

void AfterNameListWidgetFilter::addWidget(QWidget *widget)
{
    if (!widget || widgets.contains(widget))
        return;
    widget->installEventFilter(this);
    // The viewport and the scroll bar get their own events, which a filter on the list alone would
    // miss.
    if (auto *list = qobject_cast<AfterNameListWidget *>(widget)) {
        list->viewport()->installEventFilter(this);
        list->verticalScrollBar()->installEventFilter(this);
    }
    // Queued, so the widgets close after eventFilter has returned and not in the midst of the
    // event.
    connect(this, &AfterNameListWidgetFilter::emitClose, widget, &QWidget::close, Qt::QueuedConnection);
    connect(widget, &QObject::destroyed, this, &AfterNameListWidgetFilter::widgetDestroyed);
    widgets.append(widget);
}

void AfterNameListWidgetFilter::widgetDestroyed(QObject *pObject)
{
    // At destroyed() the QWidget part is already gone and qobject_cast would give null; the
    // pointer is just compared.
    widgets.removeAll(static_cast<QWidget *>(pObject));
}

bool AfterNameListWidgetFilter::redirect(QWidget *target, const QMouseEvent &event, QEvent::Type type,
                                         Qt::MouseButton button, Qt::MouseButtons buttons,
                                         Qt::KeyboardModifiers modifiers)
{
    auto *list = qobject_cast<AfterNameListWidget *>(target);
    const QPointF global = event.globalPosition();
    // viewportEvent expects viewport coordinates, so a list's position is mapped to its viewport
    // and not to its frame.
    const QPointF local = (list ? list->viewport() : target)->mapFromGlobal(global);
    QMouseEvent copy(type, local, global, button, buttons, modifiers, event.pointingDevice());
    if (list)
        return list->deliverEvent(&copy);
    // Straight to the widget's handling, past this filter.
    static_cast<QObject *>(target)->event(&copy);
    // A mouse event starts out accepted, so false means that the handler ignored it.
    return copy.isAccepted();
}

bool AfterNameListWidgetFilter::redirect(QWidget *target, const QMouseEvent &event)
{
    return redirect(target, event, event.type(), event.button(), event.buttons(), event.modifiers());
}

bool AfterNameListWidgetFilter::eventFilter(QObject *watched, QEvent *event)
{
    const auto partOf = [](QWidget *widget, AfterNameListWidget *list) {
        return widget == list || widget == list->viewport() || widget == list->verticalScrollBar();
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto &mouse = *static_cast<QMouseEvent *>(event);
        // A grab left over from an earlier press gets a release without buttons, so its target
        // does not stay pressed.
        if (grabWidget) {
            redirect(grabWidget, mouse, QEvent::MouseButtonRelease, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            grabWidget = nullptr;
        }
        QWidget *under = QApplication::widgetAt(mouse.globalPosition().toPoint());
        for (QWidget *widget : widgets) {
            auto *list = qobject_cast<AfterNameListWidget *>(widget);
            if (!list || !under || !partOf(under, list))
                continue;
            // A press on the scroll bar or the frame closes the child; one on the items is left to
            // the list.
            if (under != list->viewport() && list->childListWidget() && list->childListWidget()->isVisible())
                list->childListWidget()->close();
            if (under == watched)
                return false;
            if (under == list->viewport() || under == list->verticalScrollBar()) {
                QWidget *target = under == list->viewport() ? static_cast<QWidget *>(list) : under;
                if (!redirect(target, mouse))
                    return false;
                grabWidget = target;
                return true;
            }
            return false;
        }
        // Reached when no registered list is under the mouse; the press itself is swallowed.
        emit emitClose();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!grabWidget)
            return false;
        QWidget *target = grabWidget;
        // Cleared before the redirect, since the release can run slots that open or close lists.
        grabWidget = nullptr;
        if (target == watched)
            return false;
        return redirect(target, *static_cast<QMouseEvent *>(event));
    }
    case QEvent::MouseMove: {
        const auto &mouse = *static_cast<QMouseEvent *>(event);
        if (grabWidget) {
            if (grabWidget == watched) {
                grabWidget = nullptr;
                return false;
            }
            const bool accepted = redirect(grabWidget, mouse);
            if (!accepted)
                grabWidget = nullptr;
            return accepted;
        }
        QWidget *under = QApplication::widgetAt(mouse.globalPosition().toPoint());
        for (QWidget *widget : widgets) {
            auto *list = qobject_cast<AfterNameListWidget *>(widget);
            if (!list || partOf(qobject_cast<QWidget *>(watched), list))
                continue;
            if (under && under == list->viewport()) {
                // Without buttons the copy is a plain hover, which makes the item under the mouse
                // current; the original move still goes on to the watched widget.
                redirect(list, mouse, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                break;
            }
        }
        return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        for (QWidget *widget : widgets) {
            auto *list = qobject_cast<AfterNameListWidget *>(widget);
            // When the watched widget is itself the focused list, the key takes its normal way and
            // is not handled twice.
            if (list && widget != watched && list->hasFocus())
                return list->deliverEvent(event);
        }
        return false;
    default:
        return false;
    }
}
