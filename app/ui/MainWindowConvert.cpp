// The window's side of converting and saving one song: the Convert action, the deleted drum
// notes list, the replace question, the save dialog, the "Save document?" question and the
// close request. The controller does the work.
#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "convert/ConvertController.h"
#include "ui/ScrollDialog.h"

// The controller's answers are the message box's buttons.
static_assert(int(ConvertView::Ok) == int(QMessageBox::Ok) && int(ConvertView::Save) == int(QMessageBox::Save) &&
              int(ConvertView::Yes) == int(QMessageBox::Yes) && int(ConvertView::YesToAll) == int(QMessageBox::YesToAll) &&
              int(ConvertView::No) == int(QMessageBox::No) && int(ConvertView::Cancel) == int(QMessageBox::Cancel) &&
              int(ConvertView::NoButton) == int(QMessageBox::NoButton));

void MainWindow::convert()
{
    controller->convert();
}

void MainWindow::convertStarted()
{
    controller->convertStarted();
}

void MainWindow::convertFinished()
{
    controller->convertFinished();
}

void MainWindow::save()
{
    controller->save();
}

bool MainWindow::confirmDeletedNotes(const QString &text)
{
    // exec() returns Accepted only when the dialog is accepted, so its No button, the Escape key
    // and the close button all come back as false and count as declining.
    ScrollDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("QUORVEL"));
    dialog.textEdit->setPlainText(text);
    return dialog.exec() == QDialog::Accepted;
}

int MainWindow::askReplace(const QString &path)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QUORVEL"),
                    QStringLiteral("\"%1\" already exists. Do you want to replace it ?").arg(path),
                    QMessageBox::NoButton, this);
    QPushButton *yes = box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::YesToAll);
    // The Save button is relabelled, so choosing Rename returns Save and the controller goes on to
    // ask for another file name.
    box.addButton(QMessageBox::Save)->setText(QStringLiteral("&Rename"));
    box.addButton(QMessageBox::No);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    // A box that ends without a standard button gives NoButton, which is turned into Cancel so the
    // caller gets one of the five answers offered here.
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    return pressed == QMessageBox::NoButton ? Cancel : int(pressed);
}

QString MainWindow::askSaveFileName(const QString &path, quint16 songFormat, quint16 &format)
{
    const QString filters[] = {tr("Standard MIDI File format0(*.mid)"), tr("Standard MIDI File format1(*.mid)"),
                               tr("XF File(*.mid)")};
    // Format 1 preselects the second filter, 3 the XF filter, and any other value falls back to
    // format 0. The dialog then writes the user's choice back into this variable.
    QString selected = songFormat == 1 ? filters[1] : songFormat == 3 ? filters[2] : filters[0];
    const QString chosen = QFileDialog::getSaveFileName(
        this, tr("MIDI file"), path, QStringList(std::begin(filters), std::end(filters)).join(QStringLiteral(";;")),
        &selected);
    // Runs parallel to filters, so both must keep the same order: choosing the XF entry at index 2
    // yields 3. The loop also runs after a cancelled dialog, when an empty path is returned.
    const quint16 formats[] = {0, 1, 3};
    for (std::size_t i = 0; i < std::size(filters); ++i) {
        if (selected == filters[i]) {
            format = formats[i];
            break;
        }
    }
    return chosen;
}

bool MainWindow::maybeSave()
{
    // True tells the caller to stop. After Yes the mark is read again, so a save that was
    // cancelled and left the song modified still blocks the caller, just as Cancel does.
    if (!isWindowModified())
        return false;
    const int answer = warn(QStringLiteral("Save document?"), Yes | No | Cancel);
    if (answer == Yes)
        save();
    else if (answer == No)
        setWindowModified(false);
    return isWindowModified();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The running conversion is tested first, so the close is refused during a run without the
    // save question appearing.
    if (controller->isConverting() || maybeSave())
        event->ignore();
    else
        event->accept();
}
