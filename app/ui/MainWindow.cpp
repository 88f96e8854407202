// Construction, settings, destruction, the model menu, the window's busy state, the animation,
// the about box and the window's own event handlers. The rows are in MainWindowRows.cpp, the
// opening of songs in MainWindowSong.cpp, the pop-up voice lists in MainWindowLists.cpp, the
// conversion's and saving's questions in MainWindowConvert.cpp and the folder run's in
// MainWindowFolder.cpp; the work itself is the conversion controller's.
#include "ui/MainWindow.h"

#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QSignalMapper>
#include <QTimerEvent>

#include "convert/ConvertController.h"
#include "convert/ConvertThread.h"
#include "convert/CoreClient.h"
#include "song/CSmf.h"
#include "song/ConvertContext.h"
#include "song/NameTables.h"
#include "song/VoiceTables.h"
#include "ui/Application.h"
#include "ui/BeatMapWidget.h"
#include "ui/RowLook.h"

namespace {

// Taken by resolveModelName when the stored name is empty or not among the loaded models.
const QString DefaultModelName = QStringLiteral("Lumare");
const QString MissingFilesText = QStringLiteral("Cannot find required file. \nMight not be correctly installed.");

// The constructor reads from this per-user store and the destructor writes back to it, so both
// must open it under the same names.
std::unique_ptr<QSettings> openSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QCoreApplication::organizationName(), QStringLiteral("QuorvelApp"));
}

}  // namespace

// Goes down one level of direct children at a time. It reaches only widgets that exist at the time
// of the call; those created later keep their own policy.
void setFocusPolicyRecursive(QWidget *widget, Qt::FocusPolicy policy)
{
    widget->setFocusPolicy(policy);
    for (QWidget *child : widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        setFocusPolicyRecursive(child, policy);
}

// The order of the steps matters: the voice tables are filled before the controller is made, the
// form exists before its rows are looked up, the models are loaded before their menu is built, and
// the settings are read once there is a menu entry to trigger. A step that fails leaves through
// failConstruction, which throws.
MainWindow::MainWindow(const QString &modelFolder)
{
    // Set before anything else because openSettings builds its store from the organisation name.
    QCoreApplication::setOrganizationName(QStringLiteral("Tavelo"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("tavelo.example"));
    QCoreApplication::setApplicationName(QStringLiteral("QUORVEL"));

    // Each returns true on failure.
    if (initDrumInformation())
        failConstruction(QStringLiteral("Drum information initializing failed!"));
    if (initVoiceTable())
        failConstruction(QStringLiteral("Algorithm initializing failed!"));
    if (initVexaVoiceTable())
        failConstruction(QStringLiteral("VexaVoice initializing failed!"));

    controller = std::make_unique<ConvertController>(*this);
    // Points to the context reached through the controller, which therefore has to outlive each
    // use of this pointer.
    convertContext = &controller->context();

    setupUi(this);
    setWindowTitle(QStringLiteral("QUORVEL V2.0"));
    setAcceptDrops(true);
    // Runs before the beat-resolution chooser is created, which thus keeps the focus policy it
    // needs for its keys.
    setFocusPolicyRecursive(this, Qt::NoFocus);

    // Channels count from 0 in the code and from 1 in the form's object names, so row 0 finds
    // txtProgNo1. findChild returns null when the name or the type does not match, and the rows
    // are used below without a test, so a widget renamed in the form must be renamed here too.
    for (int ch = 0; ch < 16; ++ch) {
        const QString n = QString::number(ch + 1);
        ChannelRow &row = channelRows[std::size_t(ch)];
        row.txtProgNo = findChild<SimpleLabel *>(QStringLiteral("txtProgNo") + n);
        row.txtProgName = findChild<SimpleLabel *>(QStringLiteral("txtProgName") + n);
        row.btnAfter = findChild<IconPushButton *>(QStringLiteral("btnAfter") + n);
        row.lblIcon = findChild<SimpleLabel *>(QStringLiteral("lblIcon") + n);
        row.lblAfter = findChild<SimpleLabel *>(QStringLiteral("lblAfter") + n);
        row.txtAfter = findChild<SimpleLabel *>(QStringLiteral("txtAfter") + n);
        row.cboAfter = findChild<TransparentPushButton *>(QStringLiteral("cboAfter") + n);
        row.btnRcmd = findChild<IconPushButton *>(QStringLiteral("btnRcmd") + n);
    }

    // Puts the actions on the window itself as well; setActionsEnabled goes through this list.
    addActions({actionOpen, actionConvert, actionConvertFilder, actionExit, actionAbout});

    // Comes before the resize, which takes its size from the maximum set here.
    limitSize();
    resize(maximumSize());

    // The widgets' signals carry no channel, so a mapper adds it: one mapper for each purpose,
    // shared by the sixteen rows, turns a sender into the number registered for it.
    auto *recentFileMapper = new QSignalMapper(this);
    auto *afterEnabledMapper = new QSignalMapper(this);
    auto *showListMapper = new QSignalMapper(this);
    auto *resetAfterMapper = new QSignalMapper(this);
    auto *mouseEnterMapper = new QSignalMapper(this);
    auto *mouseLeaveMapper = new QSignalMapper(this);
    connect(recentFileMapper, &QSignalMapper::mappedInt, this, &MainWindow::openRecentFiles);
    connect(afterEnabledMapper, &QSignalMapper::mappedInt, this, &MainWindow::updateAfterEnabled);
    connect(showListMapper, &QSignalMapper::mappedInt, this, &MainWindow::showAfterNameList1);
    connect(resetAfterMapper, &QSignalMapper::mappedInt, this, &MainWindow::resetAfter);
    connect(mouseEnterMapper, &QSignalMapper::mappedInt, this, &MainWindow::setMouseCh);
    connect(mouseLeaveMapper, &QSignalMapper::mappedInt, this, &MainWindow::clearMouseCh);

    // The menu stays disabled and its entries invisible until setCurrentFile puts a file into
    // them.
    menuRecentFiles->setEnabled(false);
    for (std::size_t k = 0; k < recentFileActs.size(); ++k) {
        QAction *act = recentFileActs[k] = new QAction(menuRecentFiles);
        act->setVisible(false);
        menuRecentFiles->addAction(act);
        connect(act, &QAction::triggered, recentFileMapper, qOverload<>(&QSignalMapper::map));
        recentFileMapper->setMapping(act, int(k));
    }

    // Makes btnAfter checkable, without which its toggled signal, connected below, would not be
    // sent.
    styleRows();
    for (int ch = 0; ch < 16; ++ch) {
        const ChannelRow &row = channelRows[std::size_t(ch)];
        connect(row.btnAfter, &QAbstractButton::toggled, afterEnabledMapper, qOverload<>(&QSignalMapper::map));
        afterEnabledMapper->setMapping(row.btnAfter, ch);
        connect(row.cboAfter, &QAbstractButton::pressed, showListMapper, qOverload<>(&QSignalMapper::map));
        showListMapper->setMapping(row.cboAfter, ch);
        connect(row.btnRcmd, &QAbstractButton::clicked, resetAfterMapper, qOverload<>(&QSignalMapper::map));
        resetAfterMapper->setMapping(row.btnRcmd, ch);
        // Generic because labels and buttons each declare their own entered and leaved signals.
        // Both signals of a widget are mapped to the same channel, one through each mapper.
        const auto hover = [&](auto *widget, auto entered, auto leaved) {
            connect(widget, entered, mouseEnterMapper, qOverload<>(&QSignalMapper::map));
            mouseEnterMapper->setMapping(widget, ch);
            connect(widget, leaved, mouseLeaveMapper, qOverload<>(&QSignalMapper::map));
            mouseLeaveMapper->setMapping(widget, ch);
        };
        hover(row.btnAfter, &IconPushButton::entered, &IconPushButton::leaved);
        hover(row.lblIcon, &SimpleLabel::entered, &SimpleLabel::leaved);
        hover(row.cboAfter, &TransparentPushButton::entered, &TransparentPushButton::leaved);
    }

    btnNoteSelect->setIcon(noteSelectIcon(beatResolutionChoice));
    btnNoteSelect->setIconSize(btnNoteSelect->size());
    lblNowConv->setAlignment(Qt::AlignCenter);
    lblNowConv->setFont(fontBold10());
    lblNowConv->setPalette(statusTextPalette());
    lblNowConv->hide();
    lblConvMovie->hide();
    lblMask->hide();
    hideSongControls();

    // The probe's processor and document are released whatever it finds.
    CoreClient &coreClient = controller->core();
    coreClient.createEngine();
    // The result is kept until the engine has been deleted, because failConstruction throws and
    // would skip the release.
    const int libraryChecked = coreClient.checkLibraryFiles();
    coreClient.deleteEngine();
    if (libraryChecked < 0)
        failConstruction(MissingFilesText);

    // A given folder is made absolute and ends in a slash: "models" below /opt/app becomes
    // "/opt/app/models/". Without one the context uses its own default.
    const int loaded = modelFolder.isEmpty()
        ? convertContext->loadModels()
        : convertContext->loadModels((QDir(modelFolder).absolutePath() + QLatin1Char('/')).toLocal8Bit());
    if (loaded < 0)
        failConstruction(MissingFilesText);
    buildModelMenu();
    createAfterNameLists();

    beatMapWidget = new BeatMapWidget(this);
    connect(btnNoteSelect, &QAbstractButton::pressed, this, &MainWindow::showBeatResolution);
    connect(beatMapWidget, &QDialog::finished, this, &MainWindow::setBeatResolution);

    readSettings(*openSettings());

    // When the application object is of another class, the arguments kept by Qt are used instead.
    // The command line comes last, when the model, the lists and the settings are in place.
    const auto *application = dynamic_cast<const Application *>(QCoreApplication::instance());
    openCommandLine(application ? application->commandLine() : QCoreApplication::arguments());
}

MainWindow::~MainWindow()
{
    // Blocks until a running conversion has ended, so that the worker is no longer active while
    // the settings are written and the members are destroyed. It returns at once when no thread is
    // running.
    controller->thread().wait();
    writeSettings(*openSettings());
}

// Does not return: after the message is closed it throws the int -1 out of the constructor. The
// members built so far are destroyed, but ~MainWindow does not run for an unfinished object, so no
// settings are written.
void MainWindow::failConstruction(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("QUORVEL"), text, QMessageBox::Ok, this);
    box.exec();
    throw -1;
}

// Needs the row pointers and the sizes given by setupUi, since each icon size is copied from its
// button in order to fill it.
void MainWindow::styleRows()
{
    for (int ch = 0; ch < 16; ++ch) {
        const ChannelRow &row = channelRows[std::size_t(ch)];
        for (SimpleLabel *label : {row.txtProgNo, row.txtProgName}) {
            label->setMargin(2);
            label->setIndent(1);
            label->setFont(fitLabelFont(label, QString()));
            label->setPalette(progTextPalette());
        }
        row.btnAfter->setCheckable(true);
        row.btnAfter->setIcon(afterButtonIcon(ch, false, false));
        row.btnAfter->setIconSize(row.btnAfter->size());
        row.lblAfter->setPixmap(afterBasePixmap(ch, false, false));
        row.txtAfter->setMargin(5);
        row.txtAfter->setIndent(0);
        row.txtAfter->setFont(fitLabelFont(row.txtAfter, QString()));
        row.txtAfter->setPalette(afterTextPalette());
        row.btnRcmd->setIcon(rcmdButtonIcon(ch));
        row.btnRcmd->setIconSize(row.btnRcmd->size());
    }
}

void MainWindow::readSettings(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("ModelSelName"));
    QString name = settings.value(QStringLiteral("ModelSelName")).toString();
    settings.endGroup();
    // May replace the name, so the entry looked for below is one of the loaded models whenever
    // there is a named one.
    resolveModelName(name);
    for (QAction *entry : menuPreference->actions()) {
        if (entry->text() == name) {
            // Triggering the entry moves the check mark and, through the action group, runs
            // modelChanged just as a click does.
            entry->trigger();
            break;
        }
    }

    // After the model change, which has reset the groups.
    std::array<int, 10> groups{};
    settings.beginGroup(QStringLiteral("AlgLastSel"));
    // A missing or unreadable value counts as 0.
    for (std::size_t g = 0; g < groups.size(); ++g)
        groups[g] = settings.value(QLatin1String(SelectionGroupKeys[g])).toInt();
    settings.endGroup();
    convertContext->setSelectionGroups(groups);

    QStringList files;
    settings.beginGroup(QStringLiteral("Recent File List"));
    for (int k = 1; k <= 4; ++k)
        files.append(settings.value(QStringLiteral("File%1").arg(k)).toString());
    settings.endGroup();
    // Goes backwards because setCurrentFile puts each file on top: File4 goes in first and File1
    // last, which leaves File1 at the head. Files that no longer exist drop out on the way.
    for (int k = 3; k >= 0; --k)
        setCurrentFile(files[k]);
}

// Uses the same groups and keys as readSettings; a change to one needs the same change in the
// other.
void MainWindow::writeSettings(QSettings &settings) const
{
    QString name;
    convertContext->getModelName(name);
    settings.beginGroup(QStringLiteral("ModelSelName"));
    settings.setValue(QStringLiteral("ModelSelName"), name);
    settings.endGroup();

    std::array<int, 10> groups{};
    convertContext->getSelectionGroups(groups);
    settings.beginGroup(QStringLiteral("AlgLastSel"));
    for (std::size_t g = 0; g < groups.size(); ++g)
        settings.setValue(QLatin1String(SelectionGroupKeys[g]), groups[g]);
    settings.endGroup();

    settings.beginGroup(QStringLiteral("Recent File List"));
    // Unused entries are stored as empty texts, which setCurrentFile ignores at the next start.
    for (std::size_t k = 0; k < recentFileActs.size(); ++k)
        settings.setValue(QStringLiteral("File%1").arg(k + 1), recentFileActs[k]->text());
    settings.endGroup();
}

// Turns a wish into a loaded model: the name itself if it is loaded, else the default model, else
// the first one with a name. The result is empty only when no loaded model has a name.
void MainWindow::resolveModelName(QString &name) const
{
    QStringList names;
    convertContext->getModelNames(names);
    if (!name.isEmpty() && names.contains(name))
        return;
    if (names.contains(DefaultModelName)) {
        name = DefaultModelName;
        return;
    }
    for (const QString &candidate : names) {
        if (!candidate.isEmpty()) {
            name = candidate;
            return;
        }
    }
    name.clear();
}

void MainWindow::buildModelMenu()
{
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    // Connected to the group, so one connection serves all the entries added below.
    connect(group, &QActionGroup::triggered, this, &MainWindow::modelChanged);
    QString current;
    if (convertContext->getModelName(current) < 0)
        failConstruction(QStringLiteral("Illegal model selection!"));
    QStringList names;
    convertContext->getModelNames(names);
    for (const QString &name : names) {
        // The group owns the entry and makes it exclusive; the menu only displays it.
        auto *entry = new QAction(name, group);
        entry->setCheckable(true);
        if (name == current) {
            entry->setChecked(true);
            // setChecked does not send triggered, so the window is brought in line with the
            // current model by a direct call.
            modelChanged(entry);
        }
        menuPreference->addAction(entry);
    }
}

void MainWindow::modelChanged(QAction *pAction)
{
    if (pAction)
        setModel(pAction->text());
}

void MainWindow::setModel(QString text)
{
    // A model the context refuses leaves the groups, names and picture as they were.
    if (convertContext->setModel(text) < 0)
        return;
    // The groups are reset before the names and the rows are updated. readSettings relies on this
    // and restores the stored groups only after the model change.
    convertContext->resetSelectionGroups();
    if (updateProgramNames() < 0 || resetAllAfter() < 0)
        return;
    QPixmap picture;
    // The old picture stays when the model has none to offer.
    if (convertContext->getModelImage(picture) >= 0)
        lblModel->setPixmap(picture);
}

// The window's own actions, then those of the File, Preference and Help menus.
void MainWindow::setActionsEnabled(bool enabled)
{
    for (const QList<QAction *> &actions :
         {this->actions(), menuFile->actions(), menuPreference->actions(), menuHelp->actions()})
        for (QAction *act : actions)
            act->setEnabled(enabled);
}

void MainWindow::setBusy(bool busy)
{
    if (busy)
        disableGUI();
    else
        enableGUI();
}

// Also stops drops, so that no song can be dragged in during a run.
void MainWindow::disableGUI()
{
    setAcceptDrops(false);
    lblMask->show();
    setActionsEnabled(false);
    btnConvert->hide();
    btnExit->hide();
}

// Not an exact mirror of disableGUI: btnConvert stays hidden and has to be shown separately.
void MainWindow::enableGUI()
{
    setAcceptDrops(true);
    lblMask->hide();
    setActionsEnabled(true);
    btnExit->show();
}

void MainWindow::startMovie()
{
    lblNowConv->setText(QStringLiteral("NOW CONVERTING..."));
    lblNowConv->show();
    lblConvMovie->show();
    // The first tick raises this to 1, the first frame shown.
    movieFrame = 0;
    // A tick every 50 milliseconds gives 20 frames a second.
    movieTimerId = startTimer(50);
}

void MainWindow::stopMovie()
{
    killTimer(movieTimerId);
    // Zero marks the animation as stopped for timerEvent. The final text stays visible until
    // hideStatus is called.
    movieTimerId = 0;
    lblNowConv->setText(QStringLiteral("COMPLETE !!"));
    lblConvMovie->hide();
}

void MainWindow::showConverting(bool running)
{
    if (running)
        startMovie();
    else
        stopMovie();
}

void MainWindow::hideStatus()
{
    lblNowConv->hide();
}

void MainWindow::setModified(bool modified)
{
    setWindowModified(modified);
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    // Timers other than the animation's belong to the base class.
    if (movieTimerId == 0 || event->timerId() != movieTimerId) {
        QMainWindow::timerEvent(event);
        return;
    }
    // Frames run from 1 to 30: after 30 the counter reaches 31 and goes back to 1, so one round
    // takes 1.5 seconds.
    if (++movieFrame > 30)
        movieFrame = 1;
    lblConvMovie->setPixmap(movieFramePixmap(movieFrame));
}

void MainWindow::about()
{
    QMessageBox::about(this, QStringLiteral("About QUORVEL V2.0"),
                       QStringLiteral("<p>QUORVEL Version 2.0.0</p>"
                                      "<p>Copyright &copy; the QUORVEL developers. All rights reserved. "
                                      "This program is provided as is, without warranty of any kind.</p>"));
}

void MainWindow::showBeatResolution()
{
    const QScreen *shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect s = shown->geometry();
    const QRect f = beatMapWidget->frameGeometry();
    const QPoint p = btnNoteSelect->mapToGlobal(QPoint(0, btnNoteSelect->height() - 1));
    // Starts at the button's left edge but moves left when the chooser would not fit: with a
    // screen width of 1920 and a frame width of 136, a button at 1850 gives 1784. The outer max
    // wins when the frame is wider than the screen. The next line does the same for the height.
    const int x = std::max(0, std::min(p.x(), s.width() - f.width()));
    const int y = std::max(0, std::min(p.y(), s.height() - f.height()));
    beatMapWidget->move(x, y);
    // Highlights the present choice, so that Return confirms it.
    beatMapWidget->setIndex(beatResolutionChoice);
    // Does not wait for an answer; the result arrives in setBeatResolution through finished.
    beatMapWidget->show();
}

void MainWindow::setBeatResolution(int index)
{
    // The -1 of a cancelled chooser fails this test and leaves the earlier choice in force.
    if (index >= 0 && index < 15)
        beatResolutionChoice = index;
    btnNoteSelect->setIcon(noteSelectIcon(beatResolutionChoice));
}

// No larger than the background and the menu bar.
void MainWindow::limitSize()
{
    setMaximumSize(lblBackground->width(), lblBackground->height() + menuBar()->sizeHint().height() + 1);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The limit depends on the menu bar's size hint, so it is worked out again after each resize.
    limitSize();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // The checks run from left to right, so front() is reached only with exactly one URL in the
    // list. A URL that is not a local file gives an empty path to isSongFile.
    if (data->hasUrls() && data->urls().size() == 1 && isSongFile(QFileInfo(data->urls().front().toLocalFile())))
        event->acceptProposedAction();
    else
        event->ignore();
}

// A maximised window keeps its maximum size and moves to the centre of the primary screen.
void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMaximized))
        return;
    // Clearing the flag can bring another state change into this method; that one ends at the test
    // above because the window is no longer maximised.
    setWindowState(windowState() & ~Qt::WindowMaximized);
    resize(maximumSize());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Adds the window's borders and title bar to the maximum size, since move places the frame. A
    // frame 816 wide on a screen 1920 wide starts 552 from the screen's left edge.
    const QSize frame = maximumSize() + (frameGeometry().size() - geometry().size());
    move(screen.x() + (screen.width() - frame.width()) / 2, screen.y() + (screen.height() - frame.height()) / 2);
}

void MainWindow::setCurrentFile(const QString &path)
{
    // One form of slashes lets the same file be recognised in the comparison below.
    const QString file = QDir::fromNativeSeparators(path);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    QString carriedText = file;
    bool carriedShown = true;
    // Puts the file on top and pushes the others down until the place it held before is filled.
    // With A, B, C, D in the list, C gives C, A, B, D, while a new E gives E, A, B, C and D falls
    // out. The visibility travels with the text, so unused entries stay hidden.
    for (QAction *entry : recentFileActs) {
        const QString oldText = entry->text();
        const bool oldShown = entry->isVisible();
        entry->setText(carriedText);
        entry->setVisible(carriedShown);
        if (oldText == file)
            break;
        carriedText = oldText;
        carriedShown = oldShown;
    }
    controller->setCurrentFile(file);
    menuRecentFiles->setEnabled(true);
}

int MainWindow::clearSong()
{
    return controller->clearSong();
}

// Disables the row widgets as well as hiding them, so code that brings a row back has to undo
// both. The four controls after the loop are only hidden.
void MainWindow::hideSongControls()
{
    for (const ChannelRow &row : channelRows) {
        // The casts give the list one element type; the widgets are of three different classes.
        for (QWidget *widget : {static_cast<QWidget *>(row.txtProgNo), static_cast<QWidget *>(row.txtProgName),
                                static_cast<QWidget *>(row.btnAfter), static_cast<QWidget *>(row.lblIcon),
                                static_cast<QWidget *>(row.lblAfter), static_cast<QWidget *>(row.txtAfter),
                                static_cast<QWidget *>(row.cboAfter), static_cast<QWidget *>(row.btnRcmd)}) {
            widget->hide();
            widget->setEnabled(false);
        }
    }
    btnConvert->hide();
    btnCancel->hide();
    lblBeatReso->hide();
    btnNoteSelect->hide();
}
