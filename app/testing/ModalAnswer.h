// Answers the next modal dialog in a GUI test: a message box or a file dialog.
//
// Armed on the GUI thread before the code that raises the dialog runs; it polls for the active
// modal widget, records what the dialog showed and answers it, and keeps answering every further
// dialog of its kind until it is destroyed. A message-box answer presses the chosen button and
// records whether the box lives on the GUI thread. A file-dialog answer fills in the given file
// name (and picks the filter chooseFilter names, if any) and accepts, or cancels for an empty
// name; a refusal the dialog shows itself (a missing file, an overwrite question) is a message
// box and needs a message-box answer armed as well.
// Native dialogs are off in tests.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFileDialog;

class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(QMessageBox::StandardButton button = QMessageBox::Ok);
    explicit ModalAnswer(const QString& fileName);

    int answered = 0;          // dialogs answered so far
    QString title;             // of the last dialog answered
    QString text;              // a message box's text
    bool onGuiThread = false;  // a message box's thread
    QString directory;         // a file dialog's folder when it showed
    QStringList offeredFiles;  // a file dialog's files before it was filled in
    QStringList nameFilters;   // a file dialog's filters
    QString selectedFilter;    // a file dialog's filter when it showed
    bool confirmsOverwrite = false;  // a file dialog asks before replacing a file
    QString chooseFilter;      // set before the dialog shows: the filter to pick, if any

private:
    void startPolling();
    void poll();
    void answerBox(QMessageBox& box);
    void answerFileDialog(QFileDialog& dialog);

    bool m_fileDialog = false;
    QMessageBox::StandardButton m_button = QMessageBox::Ok;
    QString m_fileName;
    QTimer m_timer;
};
