// The ways a song comes into the window (the open dialog, the recent files, a drop, a file-open
// event, the command line) and its display; the controller reads, checks and prepares it.
#include "ui/MainWindow.h"

#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QMimeData>

#include "convert/ConvertController.h"
#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "song/SmfResult.h"
#include "ui/BeatMapWidget.h"
#include "ui/RowLook.h"

using smf::Nest;

// Blocks until the box is answered and returns the button pressed, as the value of its
// QMessageBox::StandardButton.
int MainWindow::warn(const QString &text, int buttons)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QUORVEL"), text, QMessageBox::StandardButtons(buttons),
                    this);
    return box.exec();
}

void MainWindow::open()
{
    // A true result from maybeSave means stop: the present song stays as it is.
    if (maybeSave())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("MIDI file"), controller->currentFile(),
                                                      QStringLiteral("Standard MIDI File (*.mid);;All Files (*)"));
    // A cancelled dialog gives an empty path, which must not reach openFile: there it would be
    // tried as a song and refused with a box.
    if (!path.isEmpty())
        openFile(path);
}

void MainWindow::openFile(QString inSmfPath)
{
    if (maybeSave())
        return;
    // The current file changes only after a successful open, so a refused song does not enter the
    // recent files.
    if (controller->openSong(inSmfPath) >= 0)
        setCurrentFile(inSmfPath);
}

void MainWindow::openRecentFiles(int index)
{
    if (maybeSave())
        return;
    if (index < 0 || index >= int(recentFileActs.size()))
        return;
    QAction *entry = recentFileActs[std::size_t(index)];
    // The path is copied out of the action first, because a successful open reorders the recent
    // entries and rewrites their texts.
    const QString path = entry->text();
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("File is not found."));
        // Only hidden, not cleared: the text stays in the action.
        entry->setVisible(false);
        return;
    }
    openFile(path);
}

// Each song replaces the one before, so the last one that opens remains. Arguments that are not
// song files are passed over without a box.
void MainWindow::openCommandLine(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (isSongFile(QFileInfo(argument)))
            openFile(argument);
}

// Shows the loaded song. number and count are both 0 for a single song; otherwise they give its
// place in a run. Returns the detection's result, or a negative code in which Nest marks the
// failed step.
int MainWindow::showSong(const QString &path, int number, int count)
{
    CSmf &smf = controller->song();
    if (smf.GetTracks().empty()) {
        // Without tracks the song controls go, but the title and the chosen beat resolution are
        // left as they were.
        hideSongControls();
        return 0;
    }
    std::uint8_t mask[16] = {};
    for (int ch = 0; ch < 16; ++ch) {
        bool wasOn = false, convertible = false, on = false;
        QString message;
        if (const int code = convertContext->isAfterOn(ch, wasOn); code < 0)
            return Nest(code, 1);
        // The mask takes the switch as it stood before checkChannel and before the resets further
        // down; the detection works on this snapshot. The widgets use the state read after the
        // check.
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
    const int result = smf.DetectBeatResolution(mask, resolution);
    if (result < 0)
        return Nest(result, 6);
    // The table is searched for the detected value; if it is not there, the present choice stays.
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
        // Qt replaces "[*]" with a marker when the window is flagged as modified, and with nothing
        // otherwise.
        setWindowTitle(name + QStringLiteral("[*] - QUORVEL V2.0"));
    } else {
        btnConvert->hide();
        btnCancel->show();
        btnExit->hide();
        // The second of five songs reads "name.mid[*] (2/5) - QUORVEL V2.0".
        setWindowTitle(name + QStringLiteral("[*] (%1/%2) - QUORVEL V2.0").arg(number).arg(count));
    }
    return result;
}

bool MainWindow::event(QEvent *event)
{
    // acceptDrops doubles as the gate for file-open events: while drops are off, the event goes to
    // the base class and no song is opened.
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
    // toLocalFile gives an empty string for a URL that is not a local file.
    const QString path = data->urls().front().toLocalFile();
    if (!isSongFile(QFileInfo(path)))
        return;
    openFile(path);
    // Reached only by a drop that passed the checks above; the others return without accepting the
    // event.
    event->acceptProposedAction();
}
