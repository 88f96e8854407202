// Converting the open song and saving the result: the deleted drum notes question, the drum
// channels' preparation, the start of the conversion thread, the save road with its output name,
// format and file, the "Save document?" question and the close request.
#include "ui/MainWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "song/NameTables.h"
#include "song/SmfResult.h"
#include "song/VoiceNoteTable.h"
#include "ui/BeatMapWidget.h"
#include "ui/ConvertThread.h"
#include "ui/ScrollDialog.h"

using smf::Fail;
using smf::Nest;

namespace {

constexpr int SaveAnswer = QMessageBox::Save;
constexpr int YesAnswer = QMessageBox::Yes;
constexpr int YesToAllAnswer = QMessageBox::YesToAll;
constexpr int NoAnswer = QMessageBox::No;
constexpr int CancelAnswer = QMessageBox::Cancel;

// A channel's deleted-note set: note n is bit n % 32 of word n / 32.
using NoteSet = std::uint32_t[4];

bool isEmpty(const NoteSet &set)
{
    return (set[0] | set[1] | set[2] | set[3]) == 0;
}

bool contains(const NoteSet &set, int note)
{
    return (set[note / 32] >> (note % 32) & 1u) != 0;
}

// drum: the channel is switched on and converts to a drum kit. Failures are step 1 (the
// switch) or step 2 (the target voice) of the caller.
int isConvertedDrumChannel(const ConvertContext &context, int ch, bool &drum)
{
    drum = false;
    bool on = false;
    if (const int code = context.isAfterOn(ch, on); code < 0)
        return Nest(code, 1);
    if (!on)
        return 0;
    if (const int code = context.isDrumVoice(ch, drum); code < 0)
        return Nest(code, 2);
    return 0;
}

// With its octave: C-2 for note 0, C3 for note 60.
QString noteWithOctave(int note)
{
    return QLatin1String(noteName(note)) + QString::number(note / 12 - 2);
}

}  // namespace

void MainWindow::convert()
{
    if (currentFile.isEmpty())
        return;
    if (confirmDeletedNotes() != 0 || prepareDrumChannels() != 0)
        return;
    QByteArray song;
    if (smf->Save(&song) != 0)
        return;
    disableGUI();
    startConversion(song, 0);
}

void MainWindow::startConversion(const QByteArray &song, int runMode)
{
    const int resolution = beatResolutionIndex >= 0 && beatResolutionIndex < int(std::size(beatResolutionTable))
        ? beatResolutionTable[beatResolutionIndex]
        : 240;
    setWindowModified(true);
    convertThread->wait();
    convertThread->songData = song;
    convertThread->beatResolution = resolution;
    convertThread->runMode = runMode;
    convertThread->start(QThread::InheritPriority);
}

void MainWindow::convertStarted()
{
    startMovie();
}

int MainWindow::confirmDeletedNotes()
{
    NoteSet deleted[16] = {};
    for (int ch = 0; ch < 16; ++ch) {
        bool drum = false;
        if (const int code = isConvertedDrumChannel(*convertContext, ch, drum); code < 0)
            return code;
        if (!drum)
            continue;
        VoiceNoteTable table;
        if (const int code = convertContext->getVoiceNoteTable(ch, table); code < 0)
            return Nest(code, 3);
        if (const int code = smf->CollectDeletedNotes(std::uint8_t(ch), &table, deleted[ch]); code < 0)
            return Nest(code, 4);
    }
    if (std::all_of(std::begin(deleted), std::end(deleted), isEmpty))
        return 0;

    QString text = QStringLiteral("Some Note will be deleted in this process. continue or not?\r\n");
    for (int ch = 0; ch < 16; ++ch) {
        if (isEmpty(deleted[ch]))
            continue;
        std::uint8_t msb = 0, lsb = 0, program = 0;
        if (const int code = convertContext->getChannelProgram(ch, msb, lsb, program); code < 0)
            return Nest(code, 5);
        QString programName;
        if (const int code = convertContext->getProgramName(msb, lsb, program, programName); code < 0)
            return Nest(code, 6);
        const QString voice = QStringLiteral("%1-%2-%3").arg(int(msb)).arg(int(lsb)).arg(int(program) + 1);
        text += QStringLiteral("\r\nch") + QString::number(ch + 1) + QStringLiteral(" : ") + voice +
            QStringLiteral(" : ") + programName + QStringLiteral("\r\n");
        for (int note = 0; note < 128; ++note) {
            if (!contains(deleted[ch], note))
                continue;
            QString drumName;
            if (const int code = convertContext->getDrumVoiceName(msb, lsb, program, std::uint8_t(note), drumName);
                code < 0)
                return Nest(code, 7);
            text += QStringLiteral("note[") + noteWithOctave(note) + QStringLiteral("] : ") + drumName +
                QStringLiteral("\r\n");
        }
    }
    if (skipErrors)
        return 0;

    ScrollDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("QUORVEL"));
    dialog.textEdit->setPlainText(text);
    return dialog.exec() == QDialog::Accepted ? 0 : Fail(0xF);
}

int MainWindow::prepareDrumChannels()
{
    for (int ch = 0; ch < 16; ++ch) {
        bool drum = false;
        if (const int code = isConvertedDrumChannel(*convertContext, ch, drum); code < 0)
            return code;
        if (!drum)
            continue;
        std::uint8_t partMode = 0;
        if (const int code = convertContext->getChannelPartMode(ch, partMode); code < 0)
            return Nest(code, 3);
        VoiceNoteTable table;
        if (const int code = convertContext->getVoiceNoteTable(ch, table); code < 0)
            return Nest(code, 4);
        if (const int code = smf->RemoveDrumEdits(std::uint8_t(ch), partMode); code < 0)
            return Nest(code, 6);
    }
    return 0;
}

void MainWindow::convertFinished()
{
    convertThread->wait();
    stopMovie();
    if (convertThread->runMode == 1)
        saveFolder();
    else
        save();
}

void MainWindow::save()
{
    const QString proposal = makeOutputFileName(currentFile);
    QStringList messages = convertThread->messages;
    if (!messages.isEmpty())
        warn(messages.join(QLatin1Char('\n')));
    hideSongControls();
    if (!convertThread->converted) {
        setWindowModified(false);
        lblNowConv->hide();
        clearSong();
        enableGUI();
        return;
    }
    QByteArray song = convertThread->songData;
    if (song.isEmpty()) {
        clearSong();
        enableGUI();
        return;
    }
    QString path = proposal;
    int answer = SaveAnswer;
    quint16 format = songFormat;
    askOutputFileName(path, answer, format, false);
    if (format != songFormat && changeSongFormat(song, format) != 0) {
        clearSong();
        enableGUI();
        return;
    }
    if (normalizeForSaving(song) != 0) {
        clearSong();
        enableGUI();
        return;
    }
    if (isSaveAnswer(answer)) {
        // Kept with the run's messages only; a single save shows neither text.
        if (QFileInfo::exists(path))
            messages.append(QStringLiteral("The file \"%1\" was replaced.").arg(path));
        if (writeSongFile(path, song) == 0)
            setWindowModified(false);
    } else {
        messages.append(QStringLiteral("Replacing \"%1\" was canceled.").arg(path));
    }
    clearSong();
    enableGUI();
}

QString MainWindow::makeOutputFileName(const QString &path) const
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString rest = dot < 0 ? QString() : name.mid(dot + 1);
    return info.absolutePath() + QLatin1Char('/') + base + outputSuffix + QLatin1Char('.') + rest;
}

int MainWindow::askOutputFileName(QString &path, int &answer, quint16 &format, bool askReplace)
{
    if (answer != YesToAllAnswer && askReplace && QFileInfo::exists(path)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("QUORVEL"),
                        QStringLiteral("\"%1\" already exists. Do you want to replace it ?").arg(path),
                        QMessageBox::NoButton, this);
        QPushButton *yes = box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::YesToAll);
        box.addButton(QMessageBox::Save)->setText(QStringLiteral("&Rename"));
        box.addButton(QMessageBox::No);
        QPushButton *cancel = box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
        answer = pressed == QMessageBox::NoButton ? CancelAnswer : int(pressed);
        if (answer == NoAnswer || answer == CancelAnswer)
            return 0;
    }
    format = songFormat;
    if (answer == SaveAnswer) {
        const QString filters[] = {tr("Standard MIDI File format0(*.mid)"), tr("Standard MIDI File format1(*.mid)"),
                                   tr("XF File(*.mid)")};
        QString selected = songFormat == 1 ? filters[1] : songFormat == 3 ? filters[2] : filters[0];
        const QString chosen = QFileDialog::getSaveFileName(
            this, tr("MIDI file"), path, QStringList(std::begin(filters), std::end(filters)).join(QStringLiteral(";;")),
            &selected);
        if (chosen.isEmpty()) {
            answer = NoAnswer;
        } else {
            path = chosen;
            const quint16 formats[] = {0, 1, 3};
            for (std::size_t i = 0; i < std::size(filters); ++i) {
                if (selected == filters[i]) {
                    format = formats[i];
                    break;
                }
            }
        }
    }
    return 0;
}

bool MainWindow::isSaveAnswer(int answer)
{
    return answer == SaveAnswer || answer == YesAnswer || answer == YesToAllAnswer;
}

int MainWindow::changeSongFormat(QByteArray &song, quint16 format) const
{
    if (format == songFormat)
        return 0;
    CSmf changed;
    if (const int code = changed.Load(song); code != 0)
        return Nest(code, 1);
    if (const int code = changed.ConvertFormat(songFormat, format); code != 0)
        return Nest(code, 2);
    if (const int code = changed.Save(&song); code != 0)
        return Nest(code, 3);
    return 0;
}

int MainWindow::normalizeForSaving(QByteArray &song)
{
    CSmf normalized;
    if (const int code = normalized.NormalizeSong(song); code != 0)
        return code;
    return normalized.Save(&song);
}

int MainWindow::writeSongFile(const QString &path, const QByteArray &song)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(1);
    // A short write, or an error that shows only when the buffer is flushed or the file closed
    // (a full disk), is a failure too.
    const qint64 written = file.write(song);
    const bool flushed = file.flush();
    file.close();
    if (song.isEmpty() || written != song.size() || !flushed || file.error() != QFileDevice::NoError)
        return Fail(2);
    return 0;
}

bool MainWindow::maybeSave()
{
    if (!isWindowModified())
        return false;
    const QMessageBox::StandardButton answer =
        warn(QStringLiteral("Save document?"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        save();
    else if (answer == QMessageBox::No)
        setWindowModified(false);
    return isWindowModified();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (convertThread->isRunning() || maybeSave())
        event->ignore();
    else
        event->accept();
}
