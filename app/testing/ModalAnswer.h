// Answers the next modal message box in a GUI test.
//
// Armed on the GUI thread before the code that raises the box runs; when a QMessageBox becomes
// the active modal widget it records the box's title and text and whether the box lives on the
// GUI thread, then presses the chosen button. Native dialogs are off in tests.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(QMessageBox::StandardButton button = QMessageBox::Ok);

    int answered = 0;          // boxes answered so far
    QString title;             // of the last box answered
    QString text;
    bool onGuiThread = false;

private:
    void poll();

    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};
