// The folder conversion: the choice of the folder and its confirmation, one step per song file
// (open, check, prepare, convert on the thread, save under the default name), the cancel button
// and "Error.log".
#include "ui/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

void MainWindow::cancel()
{
    canceled = true;
}

void MainWindow::writeErrorLog(const QString &log, bool runFinished)
{
    if (runFinished && log.isEmpty())
        return;
    // No song of the run opened and none before it: the run's own folder.
    const QString folder = !currentFile.isEmpty() ? QFileInfo(currentFile).absolutePath()
        : !folderFiles.isEmpty()                  ? QFileInfo(folderFiles.front()).absolutePath()
                                                  : QString();
    if (folder.isEmpty())
        return;
    QFile file(folder + QStringLiteral("/Error.log"));
    // Binary mode: the log's "\r\n" are written as they stand.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::System);
    const QDateTime now = QDateTime::currentDateTime();
    stream << "*** QUORVEL V2.0.0 <" << now.toString(QStringLiteral("yyyy/MM/dd")) << ' '
           << now.toString(QStringLiteral("hh:mm")) << ">\r\n";
    stream << log;
    if (!runFinished)
        stream << "\r\n>>> Canceled.\r\n";
    stream.flush();
    file.close();
    if (!log.isEmpty())
        warn(QStringLiteral("Some error occurred. Please confirm in Error.log file."));
}
