// The program's only main window: the form's widgets, the beat-resolution chooser, the pop-up
// voice lists, the model menu, the sixteen channel rows, the busy state and the dialogs. The work
// on songs (engine client, conversion context, song, conversion thread, saving, folder run) is
// the conversion controller's; the window owns it, forwards the form's slots to it and answers its
// questions as its ConvertView. It builds itself in a fixed order (a failure shows the reason and
// throws the integer -1), restores its settings at start and saves them when it is destroyed.
// main constructs it once; the tests construct it against the fake core.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

#include "convert/ConvertView.h"
#include "ui/Ui_MainWindow.h"

class AfterNameListWidget;
class AfterNameListWidgetFilter;
class BeatMapWidget;
class QListWidgetItem;
class ConvertContext;
class ConvertController;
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

class MainWindow : public QMainWindow, public Ui::MainWindow, public ConvertView {
    Q_OBJECT
    friend struct MainWindowInside;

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

    // Records the file in the recent-file list and makes it the controller's current file.
    void setCurrentFile(const QString &path);
    // Always 0.
    int clearSong();
    // The "Save document?" question; true while an unsaved converted song remains.
    bool maybeSave();

    // ConvertView: the window's dialogs and widgets.
    int warn(const QString &text, int buttons = Ok) override;
    int askReplace(const QString &path) override;
    QString askSaveFileName(const QString &path, quint16 songFormat, quint16 &format) override;
    bool confirmDeletedNotes(const QString &text) override;
    int showSong(const QString &path, int number, int count) override;
    void hideSongControls() override;
    void setBusy(bool busy) override;
    void showConverting(bool running) override;
    void hideStatus() override;
    void setModified(bool modified) override;
    int beatResolutionIndex() const override { return beatResolutionChoice; }

private slots:
    void about();
    void open();
    void openFile(QString inSmfPath);
    void openRecentFiles(int index);
    void openFolder();
    // The form's slots of the conversion, the save and the folder run forward to the controller.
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
    // Opens each argument that names a song file, in order.
    void openCommandLine(const QStringList &arguments);

    std::unique_ptr<ConvertController> controller;
    ConvertContext *convertContext = nullptr;  // the controller's
    std::array<ChannelRow, 16> channelRows;
    AfterNameListWidgetFilter *afterNameListFilter = nullptr;
    AfterNameListWidget *afterNameList1 = nullptr;
    AfterNameListWidget *afterNameList2 = nullptr;
    AfterNameListWidget *afterNameList3 = nullptr;
    BeatMapWidget *beatMapWidget = nullptr;
    std::array<QAction *, 4> recentFileActs{};
    int mouseCh = -1;
    int popupCh = -1;
    int beatResolutionChoice = 4;
    int movieTimerId = 0;
    int movieFrame = 0;
};
