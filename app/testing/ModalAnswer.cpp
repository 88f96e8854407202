/*
 * Drives dialogs from inside their own event loops: a timer started by the constructors calls
 * poll, which finds the active modal widget and hands it to answerBox or answerFileDialog,
 * according to the constructor used. Both copy what the dialog shows into the public fields before
 * closing it, since the blocked caller may destroy the dialog once it returns.
 */
#include "testing/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QThread>

void ModalAnswer::startPolling()
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswer::poll);
    m_timer.start();
}

ModalAnswer::ModalAnswer(QMessageBox::StandardButton button) : m_button(button)
{
    startPolling();
}

ModalAnswer::ModalAnswer(const QString& fileName) : m_fileDialog(true), m_fileName(fileName)
{
    startPolling();
}

void ModalAnswer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    if (m_fileDialog) {
        if (auto* dialog = qobject_cast<QFileDialog*>(modal))
            answerFileDialog(*dialog);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        answerBox(*box);
    }
}

void ModalAnswer::answerBox(QMessageBox& box)
{
    title = box.windowTitle();
    text = box.text();
    onGuiThread = box.thread() == QCoreApplication::instance()->thread();
    ++answered;
    // Without the chosen button the box is rejected, so the caller's event loop still ends instead
    // of hanging.
    if (QAbstractButton* b = box.button(m_button))
        b->click();
    else
        box.reject();
}

void ModalAnswer::answerFileDialog(QFileDialog& dialog)
{
    title = dialog.windowTitle();
    directory = dialog.directory().absolutePath();
    offeredFiles = dialog.selectedFiles();
    nameFilters = dialog.nameFilters();
    selectedFilter = dialog.selectedNameFilter();
    confirmsOverwrite = !dialog.testOption(QFileDialog::DontConfirmOverwrite);
    ++answered;
    if (m_fileName.isEmpty()) {
        dialog.reject();
        return;
    }
    if (!chooseFilter.isEmpty())
        dialog.selectNameFilter(chooseFilter);
    dialog.selectFile(m_fileName);
    // selectFile leaves the name field alone while it has the focus.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(m_fileName);
    // The cast is needed since accept is protected in QFileDialog; the call is virtual and still
    // runs the override.
    static_cast<QDialog&>(dialog).accept();  // the file dialog's own checks run
}
