// The pop-up lists from which a channel's target voice is chosen, and the filter that makes the
// open lists behave as one cascading menu. MainWindow owns three lists (recommended voices,
// categories or full names, the voices of one category) and one filter watching all of them.
//   AfterNameListWidget: a list in a frameless pop-up window. The item under the mouse is the
//     current item; Escape closes it, Return/Enter click the current item, Right selects it
//     (opens the child list), Left closes a child list. closed() follows every close.
//   AfterNameListWidgetFilter: while a pop-up is open, the application's mouse input goes to
//     the top-most one; the filter hands each press, release and move to the list (or scroll
//     bar) really under the mouse, closes every list on a press outside them all, and passes
//     keys to the list that has the keyboard focus.
#pragma once

#include <QListWidget>
#include <QMouseEvent>
#include <QObject>
#include <QEvent>
#include <QList>
#include <QPointer>

class AfterNameListWidget : public QListWidget {
    Q_OBJECT

public:
    explicit AfterNameListWidget(QWidget *parent = nullptr);

    void setParentList(AfterNameListWidget *list);
    AfterNameListWidget *parentListWidget() const { return parentList; }
    AfterNameListWidget *childListWidget() const { return childList; }
    void setArrowVisible(bool visible) { arrowVisible = visible; }
    bool isArrowVisible() const { return arrowVisible; }
    // The parent list's item that opened this list; the parent repaints the old and the new one.
    void setOpenerItem(QListWidgetItem *item);
    QListWidgetItem *opener() const { return openerItem; }
    // Handles the event as if it had arrived here: mouse, wheel and drag events go to the item
    // area's handling, every other event to the widget's own.
    bool deliverEvent(QEvent *event);

signals:
    void closed();
    void itemSelected(QListWidgetItem *pItem);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void closeChild();
    void paintArrow(QPainter &painter, QListWidgetItem *item, const QRegion &region);

    AfterNameListWidget *parentList = nullptr;
    AfterNameListWidget *childList = nullptr;
    bool arrowVisible = false;
    QListWidgetItem *openerItem = nullptr;
};

class AfterNameListWidgetFilter : public QObject {
    Q_OBJECT

public:
    explicit AfterNameListWidgetFilter(QObject *parent = nullptr);

    void addWidget(QWidget *widget);
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void emitClose();

private slots:
    void widgetDestroyed(QObject *pObject);

private:
    // Delivers a copy of the mouse event, of the given type and buttons, to the target.
    bool redirect(QWidget *target, const QMouseEvent &event, QEvent::Type type, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    bool redirect(QWidget *target, const QMouseEvent &event);

    QList<QWidget *> widgets;  // in the order of registration
    QPointer<QWidget> grabWidget;
};
