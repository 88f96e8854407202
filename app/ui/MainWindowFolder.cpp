// The window's side of the folder conversion: the choice of the folder, its confirmation and the
// cancel button. The controller runs it and writes "Error.log".
#include "ui/MainWindow.h"

#include <QFileDialog>

#include "convert/ConvertController.h"
#include "ui/ConfirmationDialog.h"

void MainWindow::openFolder()
{
    if (maybeSave())
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Folder"), controller->currentFile(),
                                                             QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    const QStringList entries = ConvertController::folderEntries(folder);
    if (entries.isEmpty())
        return;
    controller->folderFiles() = entries;

    ConfirmationDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    controller->startFolderRun(entries, dialog.btnSkip->isChecked());
}

void MainWindow::convertFolder()
{
    controller->convertFolder();
}

void MainWindow::saveFolder()
{
    controller->saveFolder();
}

void MainWindow::cancel()
{
    controller->cancel();
}
