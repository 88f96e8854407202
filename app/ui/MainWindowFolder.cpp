// The folder conversion: the choice of the folder and its confirmation, one step per song file
// (open, check, prepare, convert on the thread, save under the default name), the cancel button
// and "Error.log".
#include "ui/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

#include "song/CSmf.h"
#include "ui/ConfirmationDialog.h"
#include "ui/ConvertThread.h"
#include "ui/EndOfRunGuard.h"

void MainWindow::openFolder()
{
    if (maybeSave())
        return;
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Folder"), currentFile, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return;
    // Files and folders alike; the name filter ignores case. A link to a device or a pipe is a
    // system entry too: reading one would never end.
    QStringList entries;
    for (const QFileInfo &entry :
         QDir(folder).entryInfoList({QStringLiteral("*.mid")}, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                    QDir::Name | QDir::IgnoreCase))
        if (entry.isFile() || entry.isDir())
            entries.append(entry.absoluteFilePath());
    if (entries.isEmpty())
        return;
    folderFiles = entries;

    ConfirmationDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    disableGUI();
    folderIndex = 0;
    canceled = false;
    skipErrors = dialog.btnSkip->isChecked();
    errorLog.clear();
    overwriteAnswer = skipErrors ? QMessageBox::YesToAll : QMessageBox::Yes;
    convertFolder();
}

void MainWindow::convertFolder()
{
    EndOfRunGuard guard(*this, errorLog);
    // One pass per file until a conversion starts or the run ends.
    for (;;) {
        clearSong();
        hideSongControls();
        if (folderIndex >= folderFiles.size()) {
            guard.writeLog = true;
            guard.runFinished = true;
            return;
        }
        if (canceled || overwriteAnswer == QMessageBox::Cancel) {
            guard.writeLog = true;
            return;
        }
        const QString path = folderFiles[folderIndex++];
        QByteArray song;
        if (loadSong(path, song) < 0) {
            logUnexpectedFile(path);
            continue;
        }
        currentFile = path;
        bool declined = false;
        if (checkSong(currentFile, declined) < 0) {
            logUnexpectedFile(currentFile);
            continue;
        }
        if (declined)
            continue;
        if (scanChannelVoices() < 0) {
            logUnexpectedFile(currentFile);
            continue;
        }
        // A failure from here on stops the run.
        if (showSong(currentFile, folderIndex, int(folderFiles.size())) < 0) {
            hideSongControls();
            return;
        }
        if (confirmDeletedNotes() != 0)
            continue;
        if (prepareDrumChannels() != 0 || smf->Save(&song) != 0) {
            hideSongControls();
            return;
        }
        guard.enableWindow = false;
        startConversion(song, 1);
        return;
    }
}

void MainWindow::saveFolder()
{
    QString output = makeOutputFileName(currentFile);
    QStringList messages = convertThread->messages;
    if (!messages.isEmpty() && !skipErrors)
        warn(messages.join(QLatin1Char('\n')));
    hideSongControls();
    if (!convertThread->converted) {
        setWindowModified(false);
    } else {
        QByteArray song = convertThread->songData;
        if (song.isEmpty()) {
            clearSong();
            enableGUI();
            return;
        }
        // Written in the format it was loaded in, whatever the file dialog offered.
        quint16 format = songFormat;
        askOutputFileName(output, overwriteAnswer, format, !skipErrors);
        if (normalizeForSaving(song) != 0) {
            clearSong();
            enableGUI();
            return;
        }
        if (isSaveAnswer(overwriteAnswer)) {
            if (QFileInfo::exists(output))
                messages.append(QStringLiteral("The file \"%1\" was replaced.").arg(output));
            if (writeSongFile(output, song) != 0)
                messages.append(QStringLiteral("\"%1\" write error.").arg(output));
            setWindowModified(false);
        } else {
            messages.append(QStringLiteral("Replacing \"%1\" was canceled.").arg(output));
        }
    }
    clearSong();
    if (!messages.isEmpty()) {
        errorLog += logHeader(currentFile);
        for (const QString &message : messages)
            errorLog += QStringLiteral("    Warning : ") + message + QStringLiteral("\r\n");
    }
    convertFolder();
}

void MainWindow::cancel()
{
    canceled = true;
}

QString MainWindow::logHeader(const QString &path)
{
    return QStringLiteral("\r\n>>> ") + QFileInfo(path).absoluteFilePath() + QStringLiteral("\r\n");
}

void MainWindow::logUnexpectedFile(const QString &path)
{
    errorLog += logHeader(path) + QStringLiteral("    Warning : unexpected file.\r\n");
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
