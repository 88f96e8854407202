// The main window's form: every widget of the window's fixed 718 x 535 picture with its object
// name, class, parent and place, the menus and actions with their texts and shortcuts, and the
// form's connections to the window's slots (made by slot name). Creation order is stacking
// order: a widget created later lies above its earlier siblings. MainWindow derives from it;
// tests build it on a plain QMainWindow.
#pragma once

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QWidget>

#include "ui/SmallWidgets.h"

class Ui_MainWindow {
public:
    QAction *actionOpen;
    QAction *actionConvert;
    QAction *actionConvertFilder;
    QAction *actionExit;
    QAction *actionAbout;
    QWidget *centralwidget;
    QGridLayout *gridLayout;
    QScrollArea *scrollArea;
    QLabel *lblBackground;
    SimpleLabel *lblModel;
    SimpleLabel *txtProgNo1, *txtProgNo2, *txtProgNo3, *txtProgNo4, *txtProgNo5, *txtProgNo6,
        *txtProgNo7, *txtProgNo8, *txtProgNo9, *txtProgNo10, *txtProgNo11, *txtProgNo12,
        *txtProgNo13, *txtProgNo14, *txtProgNo15, *txtProgNo16;
    SimpleLabel *txtProgName1, *txtProgName2, *txtProgName3, *txtProgName4, *txtProgName5,
        *txtProgName6, *txtProgName7, *txtProgName8, *txtProgName9, *txtProgName10,
        *txtProgName11, *txtProgName12, *txtProgName13, *txtProgName14, *txtProgName15,
        *txtProgName16;
    IconPushButton *btnAfter1, *btnAfter2, *btnAfter3, *btnAfter4, *btnAfter5, *btnAfter6,
        *btnAfter7, *btnAfter8, *btnAfter9, *btnAfter10, *btnAfter11, *btnAfter12, *btnAfter13,
        *btnAfter14, *btnAfter15, *btnAfter16;
    SimpleLabel *lblIcon1, *lblIcon2, *lblIcon3, *lblIcon4, *lblIcon5, *lblIcon6, *lblIcon7,
        *lblIcon8, *lblIcon9, *lblIcon10, *lblIcon11, *lblIcon12, *lblIcon13, *lblIcon14,
        *lblIcon15, *lblIcon16;
    SimpleLabel *lblAfter1, *lblAfter2, *lblAfter3, *lblAfter4, *lblAfter5, *lblAfter6,
        *lblAfter7, *lblAfter8, *lblAfter9, *lblAfter10, *lblAfter11, *lblAfter12, *lblAfter13,
        *lblAfter14, *lblAfter15, *lblAfter16;
    SimpleLabel *txtAfter1, *txtAfter2, *txtAfter3, *txtAfter4, *txtAfter5, *txtAfter6,
        *txtAfter7, *txtAfter8, *txtAfter9, *txtAfter10, *txtAfter11, *txtAfter12, *txtAfter13,
        *txtAfter14, *txtAfter15, *txtAfter16;
    TransparentPushButton *cboAfter1, *cboAfter2, *cboAfter3, *cboAfter4, *cboAfter5, *cboAfter6,
        *cboAfter7, *cboAfter8, *cboAfter9, *cboAfter10, *cboAfter11, *cboAfter12, *cboAfter13,
        *cboAfter14, *cboAfter15, *cboAfter16;
    IconPushButton *btnRcmd1, *btnRcmd2, *btnRcmd3, *btnRcmd4, *btnRcmd5, *btnRcmd6, *btnRcmd7,
        *btnRcmd8, *btnRcmd9, *btnRcmd10, *btnRcmd11, *btnRcmd12, *btnRcmd13, *btnRcmd14,
        *btnRcmd15, *btnRcmd16;
    IconPushButton *btnConvert;
    IconPushButton *btnExit;
    SimpleLabel *lblBeatReso;
    IconPushButton *btnNoteSelect;
    SimpleLabel *lblImage;
    SimpleLabel *lblNowConv;
    SimpleLabel *lblConvMovie;
    QLabel *lblMask;
    IconPushButton *btnCancel;
    QMenuBar *menubar;
    QMenu *menuFile;
    QMenu *menuRecentFiles;
    QMenu *menuPreference;
    QMenu *menuHelp;

    void setupUi(QMainWindow *MainWindow);
    void retranslateUi(QMainWindow *MainWindow);
};

namespace Ui {
class MainWindow : public Ui_MainWindow {};
}  // namespace Ui
