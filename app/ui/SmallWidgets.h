// The three small widget classes of the main window and the beat-resolution chooser. Each
// reports the mouse entering and leaving it through entered() and leaved(), which the window
// uses to highlight the channel row under the mouse.
//   IconPushButton: a push button that is nothing but its icon (the on image while checked, or
//     while held down when not checkable), never shifted or framed.
//   TransparentPushButton: a push button that draws nothing and only catches the mouse.
//   SimpleLabel: a plain label.
#pragma once

#include <QLabel>
#include <QPushButton>

class IconPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit IconPushButton(QWidget *parent = nullptr);

signals:
    void entered();
    void leaved();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class TransparentPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit TransparentPushButton(QWidget *parent = nullptr);

signals:
    void entered();
    void leaved();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

class SimpleLabel : public QLabel {
    Q_OBJECT
public:
    explicit SimpleLabel(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

signals:
    void entered();
    void leaved();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
