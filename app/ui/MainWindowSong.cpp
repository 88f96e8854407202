// The ways a song comes into the window (the open dialog, the recent files, a drop, a file-open
// event, the command line), its reading, checks and preparation, and its first display.
#include "ui/MainWindow.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMimeData>

#include "song/CSmf.h"
#include "song/ChannelVoiceRecord.h"
#include "song/ConvertContext.h"
#include "song/SmfResult.h"
#include "ui/BeatMapWidget.h"
#include "ui/RowLook.h"

using smf::Fail;
using smf::Nest;

namespace {

const QString UnexpectedFileText = QStringLiteral("Unexpected file.");

}  // namespace

QMessageBox::StandardButton MainWindow::warn(const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QUORVEL"), text, buttons, this);
    return QMessageBox::StandardButton(box.exec());
}

void MainWindow::open()
{
    if (maybeSave())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("MIDI file"), currentFile,
                                                      QStringLiteral("Standard MIDI File (*.mid);;All Files (*)"));
    if (!path.isEmpty())
        openFile(path);
}

void MainWindow::openFile(QString inSmfPath)
{
    errorLog.clear();
    if (maybeSave())
        return;
    skipErrors = false;
    QByteArray bytes;
    if (loadSong(inSmfPath, bytes) < 0) {
        warn(UnexpectedFileText);
        clearSong();
        hideSongControls();
        return;
    }
    bytes.clear();
    bool declined = false;
    if (checkSong(inSmfPath, declined) < 0) {
        warn(errorLog.isEmpty() ? UnexpectedFileText : errorLog);
        clearSong();
        hideSongControls();
        return;
    }
    if (declined) {
        clearSong();
        hideSongControls();
        return;
    }
    if (scanChannelVoices() < 0) {
        warn(UnexpectedFileText);
        clearSong();
        hideSongControls();
        return;
    }
    if (showSong(inSmfPath, 0, 0) >= 0)
        setCurrentFile(inSmfPath);
}

void MainWindow::openRecentFiles(int index)
{
    if (maybeSave())
        return;
    if (index < 0 || index >= int(recentFileActs.size()))
        return;
    QAction *entry = recentFileActs[std::size_t(index)];
    const QString path = entry->text();
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("File is not found."));
        entry->setVisible(false);
        return;
    }
    openFile(path);
}

void MainWindow::openCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (isSongFile(QFileInfo(argument)))
            openFile(argument);
}

int MainWindow::readSongFile(const QString &path, QByteArray &bytes)
{
    // Only a file: a device or a pipe would be read without end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return Fail(1);
    QByteArray read = file.readAll();
    if (read.isEmpty())
        return Fail(2);
    bytes = std::move(read);
    return 0;
}

int MainWindow::loadSong(const QString &path, QByteArray &bytes)
{
    if (readSongFile(path, bytes) < 0)
        return Fail(1);
    if (const int code = smf->Load(bytes); code < 0)
        return Nest(code, 2);
    const int result = smf->GetFormat(&songFormat);
    if (result < 0)
        return Nest(result, 3);
    if (smf->GetTracks().empty())
        return Fail(4);
    return result;
}

int MainWindow::checkSong(const QString &path, bool &declined)
{
    declined = false;
    std::uint16_t division = 960;
    std::int32_t tempo = 500000;
    std::uint8_t numerator = 4, denominator = 2;
    std::uint32_t firstEventTick = 0x7FFFFFFF, firstNoteTick = 0x7FFFFFFF, xgSystemOnTick = 0;
    bool hasXgSystemOn = false;
    if (const int code = smf->GetSongInfo(division, tempo, numerator, denominator, firstEventTick, firstNoteTick,
                                          xgSystemOnTick, hasXgSystemOn);
        code < 0)
        return Nest(code, 3);
    if (xgSystemOnTick > firstNoteTick) {
        errorLog += QStringLiteral("The song file which has XGon after the first note event can't be converted.\r\n");
        return Fail(5);
    }
    bool resetInForce = false, gsFound = false, gmFound = false;
    if (const int code = smf->FindResetMessages(firstNoteTick, resetInForce, gsFound, gmFound); code < 0)
        return Nest(code, 1);
    if (gsFound) {
        const QString fileLine = logHeader(path);
        if (!skipErrors &&
            warn(QStringLiteral("This file may be GS song.\r\nThis application does not work well for GS song."),
                 QMessageBox::Ok | QMessageBox::No) != QMessageBox::Ok) {
            errorLog += fileLine + QStringLiteral("    Warning : canceled GS file.\r\n");
            declined = true;
            return 0;
        }
        errorLog += fileLine + QStringLiteral("    Warning : This file may be GS song.\r\n"
                                              "        This application does not work well for GS song.\r\n");
    }
    const int mask = (gsFound || gmFound ? 3 : 0) | (resetInForce ? 4 : 0);
    if (mask != 0) {
        if (const int code = smf->RemoveEvents(mask); code < 0)
            return Nest(code, 2);
    }
    const int result = smf->PrepareForConversion(division, tempo, numerator, denominator, firstEventTick,
                                                 firstNoteTick, xgSystemOnTick, hasXgSystemOn);
    return result < 0 ? Nest(result, 4) : result;
}

int MainWindow::scanChannelVoices()
{
    int result = 0;
    for (int ch = 0; ch < 16; ++ch) {
        ChannelVoiceRecord record;
        if (ch == 9) {
            record.bankMsb = 127;
            record.partMode = 2;
        }
        if (const int code = smf->GetChannelVoice(std::uint8_t(ch), record); code < 0)
            return Nest(code, 1);
        result = convertContext->setChannelVoice(ch, record);
        if (result < 0)
            return Nest(result, 4);
    }
    return result;
}

int MainWindow::showSong(const QString &path, int number, int count)
{
    if (smf->GetTracks().empty())
        return hideSongControls();
    std::uint8_t mask[16] = {};
    for (int ch = 0; ch < 16; ++ch) {
        bool wasOn = false, convertible = false, on = false;
        QString message;
        if (const int code = convertContext->isAfterOn(ch, wasOn); code < 0)
            return Nest(code, 1);
        mask[ch] = wasOn ? 1 : 0;
        if (const int code = convertContext->checkChannel(ch, convertible, message); code < 0)
            return Nest(code, 2);
        if (const int code = convertContext->isAfterOn(ch, on); code < 0)
            return Nest(code, 3);
        const ChannelRow &row = channelRows[std::size_t(ch)];
        const auto set = [](QWidget *widget, bool visible, bool enabled) {
            widget->setVisible(visible);
            widget->setEnabled(enabled);
        };
        set(row.txtProgNo, true, convertible);
        set(row.txtProgName, true, convertible);
        set(row.btnAfter, true, true);
        set(row.lblIcon, false, true);
        set(row.lblAfter, false, true);
        set(row.txtAfter, convertible, on && convertible);
        set(row.cboAfter, on && convertible, false);
        set(row.btnRcmd, convertible, convertible);
    }
    if (const int code = updateProgramNames(); code < 0)
        return Nest(code, 4);
    for (int ch = 0; ch < 16; ++ch)
        resetAfter(ch);

    std::int32_t resolution = 0;
    const int result = smf->DetectBeatResolution(mask, resolution);
    if (result < 0)
        return Nest(result, 6);
    for (int index = 0; index < int(std::size(beatResolutionTable)); ++index)
        if (beatResolutionTable[index] == resolution)
            setBeatResolution(index);
    lblBeatReso->show();
    btnNoteSelect->show();

    const QString name = QFileInfo(path).fileName();
    if (number == 0 && count == 0) {
        lblNowConv->setText(QString());
        lblNowConv->hide();
        lblConvMovie->hide();
        btnConvert->show();
        btnCancel->hide();
        btnExit->show();
        setWindowTitle(name + QStringLiteral("[*] - QUORVEL V2.0"));
    } else {
        btnConvert->hide();
        btnCancel->show();
        btnExit->hide();
        setWindowTitle(name + QStringLiteral("[*] (%1/%2) - QUORVEL V2.0").arg(number).arg(count));
    }
    return result;
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() != QEvent::FileOpen || !acceptDrops())
        return QMainWindow::event(event);
    openFile(static_cast<QFileOpenEvent *>(event)->file());
    return event->isAccepted();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data->hasUrls() || data->urls().size() != 1)
        return;
    const QString path = data->urls().front().toLocalFile();
    if (!isSongFile(QFileInfo(path)))
        return;
    openFile(path);
    event->acceptProposedAction();
}
