// The program's only main window and the owner of everything the program works with: the
// engine client, the conversion context, the song, the conversion thread, the form's widgets, the
// beat-resolution chooser and the pop-up voice lists. It builds itself in a fixed order (a failure
// shows the reason and throws the integer -1), restores its settings at start and saves them
// when it is destroyed, keeps the model menu, the sixteen channel rows and the window's busy
// state. main constructs it once; the tests construct it against the fake core.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "ui/Ui_MainWindow.h"

class AfterNameListWidget;
class AfterNameListWidgetFilter;
class BeatMapWidget;
class QListWidgetItem;
class ConvertContext;
class ConvertThread;
class CoreClient;
class CSmf;
class QSettings;

// The eight widgets of one channel row, taken from the form.
struct ChannelRow {
    SimpleLabel *txtProgNo = nullptr;
    SimpleLabel *txtProgName = nullptr;
    IconPushButton *btnAfter = nullptr;
    SimpleLabel *lblIcon = nullptr;
    SimpleLabel *lblAfter = nullptr;
    SimpleLabel *txtAfter = nullptr;
    TransparentPushButton *cboAfter = nullptr;
    IconPushButton *btnRcmd = nullptr;
};

// Sets the keyboard-focus policy of the widget and of every widget below it.
void setFocusPolicyRecursive(QWidget *widget, Qt::FocusPolicy policy);

class MainWindow : public QMainWindow, public Ui::MainWindow {
    Q_OBJECT
    friend struct MainWindowInside;
    friend class EndOfRunGuard;

public:
    // modelFolder: where the keyboard models are loaded from; the program's folder when empty.
    explicit MainWindow(const QString &modelFolder = QString());
    ~MainWindow() override;

    void readSettings(QSettings &settings);
    void writeSettings(QSettings &settings) const;

    // Turns a stored model name into one the model menu holds: itself, else "Lumare", else the
    // first model with a name, else empty.
    void resolveModelName(QString &name) const;

    int updateProgramNames();
    int resetAllAfter();
    bool hasSeveralAfterNames(int ch) const;

    void setCurrentFile(const QString &path);
    int clearSong();
    int hideSongControls();

    // The steps of opening a song; each returns 0 or a failure code with the high bit set.
    int readSongFile(const QString &path, QByteArray &bytes);
    int loadSong(const QString &path, QByteArray &bytes);
    // declined: the user refused to open a GS song.
    int checkSong(const QString &path, bool &declined);
    int scanChannelVoices();
    // number and count: the file's place in a folder run, both 0 for a single song.
    int showSong(const QString &path, int number, int count);

    // Starting a conversion: the drum notes it deletes (asked unless skipErrors), then the drum
    // channels' edits removed from smf. 0 to go on, else a failure code (0x8000000F: declined).
    int confirmDeletedNotes();
    int prepareDrumChannels();

    // Saving a converted song, shared by the single save and the folder run.
    // The input path with outputSuffix before the first dot of the file name.
    QString makeOutputFileName(const QString &path) const;
    // May ask whether to replace an existing file and show the save dialog; answer and format are
    // the standard button and song format chosen; always 0.
    int askOutputFileName(QString &path, int &answer, quint16 &format, bool askReplace);
    static bool isSaveAnswer(int answer);
    // The song bytes in the format, converted from songFormat.
    int changeSongFormat(QByteArray &song, quint16 format) const;
    // The converted song normalised and serialised again, as it is written; 0 or CSmf's code.
    static int normalizeForSaving(QByteArray &song);
    // 0 only when every byte reached the file and it was flushed and closed.
    static int writeSongFile(const QString &path, const QByteArray &song);
    // The "Save document?" question; true while an unsaved converted song remains.
    bool maybeSave();

    // Writes "Error.log" into the folder of currentFile (of the run's folder when no song was
    // opened); runFinished false adds the cancel lines. A log with text ends in a warning box.
    void writeErrorLog(const QString &log, bool runFinished);

private slots:
    void about();
    void open();
    void openFile(QString inSmfPath);
    void openRecentFiles(int index);
    void openFolder();
    void convert();
    void convertFolder();
    void cancel();
    void convertStarted();
    void convertFinished();
    void save();
    void saveFolder();
    void setAfterNameList(int ch, QString text);
    void closeAllAfterNameList();
    void afterNameListClosed();
    void showAfterNameList1(int ch);
    void showAfterNameList2(int ch, int type);
    void showAfterNameList3(int ch);
    void clickAfterNameList1(QListWidgetItem *pItem);
    void clickAfterNameList2(QListWidgetItem *pItem);
    void clickAfterNameList3(QListWidgetItem *pItem);
    void openAfterNameList3(QListWidgetItem *pItem);
    void showBeatResolution();
    void setBeatResolution(int index);
    void modelChanged(QAction *pAction);
    void setModel(QString text);
    void setPopupCh(int ch);
    void clearPopupCh(int ch);
    void setMouseCh(int ch);
    void clearMouseCh(int ch);
    void updateAfterEnabled(int ch);
    void updateAfterOnOff(int ch);
    void setAfterOn(int ch);
    void setAfterOff(int ch);
    void resetAfter(int ch);
    void startMovie();
    void stopMovie();
    void enableGUI();
    void disableGUI();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static bool isChannel(int ch) { return ch >= 0 && ch < 16; }
    [[noreturn]] void failConstruction(const QString &text);
    void createAfterNameLists();
    // Moved onto the window's screen; a rectangle that would reach below it ends at bottomAbove.
    QRect placeOnScreen(QRect rect, int bottomAbove) const;
    QRect fieldListRect(int ch, const AfterNameListWidget *list) const;
    void popUpFieldList(AfterNameListWidget *list, int ch, bool arrows);
    void styleRows();
    void buildModelMenu();
    void limitSize();
    void setActionsEnabled(bool enabled);
    void setAfterLook(int ch, bool highlighted);
    void showAfterName(int ch, const QString &name);
    // A modal warning box titled "QUORVEL"; returns the button that closed it.
    QMessageBox::StandardButton warn(const QString &text, QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // Opens each argument that names a song file, in order.
    void openCommandLine(const QStringList &arguments);
    // Marks the window and starts the thread on the song at the chosen beat resolution (240 when
    // the choice is outside the table), after any earlier run has ended. runMode 1: a folder step.
    void startConversion(const QByteArray &song, int runMode);
    // The lines of one file in errorLog: its header, and the unexpected-file warning after it.
    static QString logHeader(const QString &path);
    void logUnexpectedFile(const QString &path);

    QString outputSuffix = QStringLiteral("_vexa");
    QString currentFile;
    QStringList folderFiles;
    std::shared_ptr<CoreClient> coreClient;
    std::shared_ptr<ConvertContext> convertContext;
    std::shared_ptr<CSmf> smf;
    ConvertThread *convertThread = nullptr;
    std::array<ChannelRow, 16> channelRows;
    AfterNameListWidgetFilter *afterNameListFilter = nullptr;
    AfterNameListWidget *afterNameList1 = nullptr;
    AfterNameListWidget *afterNameList2 = nullptr;
    AfterNameListWidget *afterNameList3 = nullptr;
    BeatMapWidget *beatMapWidget = nullptr;
    std::array<QAction *, 4> recentFileActs{};
    int mouseCh = -1;
    int popupCh = -1;
    int beatResolutionIndex = 4;
    int movieTimerId = 0;
    int movieFrame = 0;
    int folderIndex = 0;
    bool canceled = false;
    bool skipErrors = false;
    QString errorLog;
    int overwriteAnswer = 0x4000;
    quint16 songFormat = 0;
};
