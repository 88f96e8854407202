// Answers the modal dialogs of a GUI test in order, one step of its script each, and records
// what each showed in `seen`: "box: <text>" for a message box, "<class>: <title>" for any other
// dialog. A dialog beyond the script is rejected and recorded too. Armed on the GUI thread before
// the code that raises the dialogs runs; it polls while any event loop runs until it is destroyed.
// Native dialogs are off in tests.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class DialogScript : public QObject {
public:
    using Step = std::function<void(QWidget &)>;

    explicit DialogScript(std::deque<Step> steps);

    // A folder dialog: checks that it shows folders only, records the folder it showed (when
    // shown is given) and chooses path.
    static Step folder(const QString &path, QString *shown = nullptr);
    // A save dialog: the given file, or cancelled for an empty name.
    static Step file(const QString &path);
    // A dialog with the check box btnSkip and the buttons btnConvert and btnCancel.
    static Step confirm(bool convert, bool skipErrors = true);
    static Step reject();
    // A message box: presses the button, which it must have.
    static Step button(QMessageBox::StandardButton button);

    QStringList seen;

private:
    void poll();

    std::deque<Step> m_steps;
    QTimer m_timer;
    bool m_busy = false;
};
