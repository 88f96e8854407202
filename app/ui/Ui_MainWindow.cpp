/*
 * Builds the main window's form in code: actions, the picture with its widgets inside a scroll
 * area, then the menus, the texts and the connections. The sixteen rows come from tables of member
 * pointers, which makeRowKind walks to create one column of widgets at a time and store each in
 * its named field. The order in setupUi matters: parents come before children, covering widgets
 * after covered ones, texts after the objects they belong to, and the connection of slots by name
 * last, when the object names are set and the widgets hang below the window.
 */
#include "ui/Ui_MainWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPixmap>

#include "ui/RowLook.h"

namespace {

using MainU = Ui_MainWindow;

// The sixteen members of each row kind, row 1 first.
SimpleLabel *MainU::*const txtProgNoMembers[16] = {&MainU::txtProgNo1, &MainU::txtProgNo2, &MainU::txtProgNo3,
    &MainU::txtProgNo4, &MainU::txtProgNo5, &MainU::txtProgNo6, &MainU::txtProgNo7, &MainU::txtProgNo8, &MainU::txtProgNo9,
    &MainU::txtProgNo10, &MainU::txtProgNo11, &MainU::txtProgNo12, &MainU::txtProgNo13, &MainU::txtProgNo14,
    &MainU::txtProgNo15, &MainU::txtProgNo16};
SimpleLabel *MainU::*const txtProgNameMembers[16] = {&MainU::txtProgName1, &MainU::txtProgName2,
    &MainU::txtProgName3, &MainU::txtProgName4, &MainU::txtProgName5, &MainU::txtProgName6, &MainU::txtProgName7,
    &MainU::txtProgName8, &MainU::txtProgName9, &MainU::txtProgName10, &MainU::txtProgName11, &MainU::txtProgName12,
    &MainU::txtProgName13, &MainU::txtProgName14, &MainU::txtProgName15, &MainU::txtProgName16};
IconPushButton *MainU::*const btnAfterMembers[16] = {&MainU::btnAfter1, &MainU::btnAfter2, &MainU::btnAfter3,
    &MainU::btnAfter4, &MainU::btnAfter5, &MainU::btnAfter6, &MainU::btnAfter7, &MainU::btnAfter8, &MainU::btnAfter9,
    &MainU::btnAfter10, &MainU::btnAfter11, &MainU::btnAfter12, &MainU::btnAfter13, &MainU::btnAfter14, &MainU::btnAfter15,
    &MainU::btnAfter16};
SimpleLabel *MainU::*const lblIconMembers[16] = {&MainU::lblIcon1, &MainU::lblIcon2, &MainU::lblIcon3,
    &MainU::lblIcon4, &MainU::lblIcon5, &MainU::lblIcon6, &MainU::lblIcon7, &MainU::lblIcon8, &MainU::lblIcon9,
    &MainU::lblIcon10, &MainU::lblIcon11, &MainU::lblIcon12, &MainU::lblIcon13, &MainU::lblIcon14, &MainU::lblIcon15,
    &MainU::lblIcon16};
SimpleLabel *MainU::*const lblAfterMembers[16] = {&MainU::lblAfter1, &MainU::lblAfter2, &MainU::lblAfter3,
    &MainU::lblAfter4, &MainU::lblAfter5, &MainU::lblAfter6, &MainU::lblAfter7, &MainU::lblAfter8, &MainU::lblAfter9,
    &MainU::lblAfter10, &MainU::lblAfter11, &MainU::lblAfter12, &MainU::lblAfter13, &MainU::lblAfter14, &MainU::lblAfter15,
    &MainU::lblAfter16};
SimpleLabel *MainU::*const txtAfterMembers[16] = {&MainU::txtAfter1, &MainU::txtAfter2, &MainU::txtAfter3,
    &MainU::txtAfter4, &MainU::txtAfter5, &MainU::txtAfter6, &MainU::txtAfter7, &MainU::txtAfter8, &MainU::txtAfter9,
    &MainU::txtAfter10, &MainU::txtAfter11, &MainU::txtAfter12, &MainU::txtAfter13, &MainU::txtAfter14, &MainU::txtAfter15,
    &MainU::txtAfter16};
// The same order as in the other tables keeps index i on the same row in each column.
TransparentPushButton *MainU::*const cboAfterMembers[16] = {&MainU::cboAfter1, &MainU::cboAfter2,
    &MainU::cboAfter3, &MainU::cboAfter4, &MainU::cboAfter5, &MainU::cboAfter6, &MainU::cboAfter7, &MainU::cboAfter8,
    &MainU::cboAfter9, &MainU::cboAfter10, &MainU::cboAfter11, &MainU::cboAfter12, &MainU::cboAfter13, &MainU::cboAfter14,
    &MainU::cboAfter15, &MainU::cboAfter16};
IconPushButton *MainU::*const btnRcmdMembers[16] = {&MainU::btnRcmd1, &MainU::btnRcmd2, &MainU::btnRcmd3,
    &MainU::btnRcmd4, &MainU::btnRcmd5, &MainU::btnRcmd6, &MainU::btnRcmd7, &MainU::btnRcmd8, &MainU::btnRcmd9,
    &MainU::btnRcmd10, &MainU::btnRcmd11, &MainU::btnRcmd12, &MainU::btnRcmd13, &MainU::btnRcmd14, &MainU::btnRcmd15,
    &MainU::btnRcmd16};

// Creates the sixteen widgets of one row kind on the background, row n at y = 90 + 26 * (n - 1).
template <class W>
void makeRowKind(MainU &form, W *MainU::*const (&members)[16], const char *name, int x, int width,
                 int height)
{
    // The index starts at 0 but names start at 1: with "btnRcmd", i = 0 gives btnRcmd1 at y = 90
    // and i = 15 gives btnRcmd16 at y = 90 + 26 * 15 = 480.
    for (int i = 0; i < 16; ++i) {
        // lblBackground must exist by now; as the parent it owns the widget, and the coordinates
        // are relative to it.
        W *widget = new W(form.lblBackground);
        widget->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
        widget->setGeometry(QRect(x, 90 + 26 * i, width, height));
        // The index binds first, then the member pointer selects the field in form. Until this
        // assignment the field holds no valid pointer.
        form.*members[i] = widget;
    }
}

// Makes a button whose picture fills it. With an empty off path it gets no icon, and the on path
// is not looked at.
IconPushButton *makeIconButton(QLabel *parent, const char *name, const QRect &geometry,
                               const QString &off, const QString &on)
{
    auto *button = new IconPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    if (!off.isEmpty()) {
        button->setIcon(iconFromImages(QPixmap(off), QPixmap(on)));
        // The default icon size of the style would otherwise limit the picture; IconPushButton
        // draws no frame that needs room.
        button->setIconSize(geometry.size());
    }
    return button;
}

SimpleLabel *makeLabel(QLabel *parent, const char *name, const QRect &geometry)
{
    auto *label = new SimpleLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

}  // namespace

// Expects a window with the slots named in the connections at the end. On a plain QMainWindow only
// close() is found; the other connections fail with a warning at run time and the form is still
// built.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // A name already given by the caller is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(718, 555);

    actionOpen = new QAction(MainWindow);
    actionOpen->setObjectName("actionOpen");
    actionConvert = new QAction(MainWindow);
    actionConvert->setObjectName("actionConvert");
    actionConvertFilder = new QAction(MainWindow);
    actionConvertFilder->setObjectName("actionConvertFilder");
    actionExit = new QAction(MainWindow);
    actionExit->setObjectName("actionExit");
    actionAbout = new QAction(MainWindow);
    actionAbout->setObjectName("actionAbout");

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName("centralwidget");
    // Passing centralwidget installs the layout on it; with no spacing or margins the scroll area
    // reaches the edges.
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setObjectName("gridLayout");
    scrollArea = new QScrollArea(centralwidget);
    scrollArea->setObjectName("scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);

    // Has no parent yet; setWidget below hands it to the scroll area, which then owns it together
    // with its children.
    lblBackground = new QLabel();
    lblBackground->setObjectName("lblBackground");
    // A scroll area does not resize its widget by default, so the picture keeps this size and
    // scroll bars appear when the window is smaller.
    lblBackground->setGeometry(QRect(0, 0, 718, 535));
    lblBackground->setPixmap(QPixmap(QString::fromUtf8(":/res/Background.bmp")));

    lblModel = makeLabel(lblBackground, "lblModel", QRect(24, 33, 181, 36));
    // The columns touch: 52 + 68 = 120, 120 + 110 = 230, 230 + 30 = 260, 260 + 39 = 299, 299 + 171
    // = 470. Changing one width means moving the columns to its right. A height of 26 fills the
    // row step, while 25 leaves one pixel free.
    makeRowKind(*this, txtProgNoMembers, "txtProgNo", 52, 68, 26);
    makeRowKind(*this, txtProgNameMembers, "txtProgName", 120, 110, 26);
    makeRowKind(*this, btnAfterMembers, "btnAfter", 230, 30, 25);
    makeRowKind(*this, lblIconMembers, "lblIcon", 260, 39, 25);
    makeRowKind(*this, lblAfterMembers, "lblAfter", 299, 171, 25);
    makeRowKind(*this, txtAfterMembers, "txtAfter", 299, 151, 25);
    // Shares its place with lblAfter and comes after lblAfter and txtAfter, so this invisible
    // button catches the mouse for both. txtAfter ends at 299 + 151 = 450, 20 pixels before the
    // other two.
    makeRowKind(*this, cboAfterMembers, "cboAfter", 299, 171, 25);
    makeRowKind(*this, btnRcmdMembers, "btnRcmd", 470, 48, 25);

    btnConvert = makeIconButton(lblBackground, "btnConvert", QRect(585, 40, 95, 43),
                                ":/res/ConvBtnOff.bmp", ":/res/ConvBtnOn.bmp");
    btnExit = makeIconButton(lblBackground, "btnExit", QRect(613, 84, 67, 34),
                             ":/res/ExitBtnOff.bmp", ":/res/ExitBtnOn.bmp");
    lblBeatReso = makeLabel(lblBackground, "lblBeatReso", QRect(586, 151, 94, 13));
    lblBeatReso->setPixmap(QPixmap(QString::fromUtf8(":/res/BeatResoText.bmp")));
    btnNoteSelect = makeIconButton(lblBackground, "btnNoteSelect", QRect(613, 164, 67, 43), {}, {});
    // Encloses the next two labels: lblConvMovie spans y 371 to 422 inside 299 to 495. They are
    // created later and therefore lie above it.
    lblImage = makeLabel(lblBackground, "lblImage", QRect(539, 299, 133, 196));
    lblNowConv = makeLabel(lblBackground, "lblNowConv", QRect(549, 326, 116, 16));
    lblConvMovie = makeLabel(lblBackground, "lblConvMovie", QRect(539, 371, 133, 51));
    // Covers the whole picture and everything created so far. While it is visible, the widgets
    // beneath it get no mouse clicks.
    lblMask = new QLabel(lblBackground);
    lblMask->setObjectName("lblMask");
    lblMask->setGeometry(QRect(0, 0, 718, 535));
    // Has the same rectangle as btnConvert but is created after the mask, so it stays above the
    // mask and can be clicked while btnConvert is covered. Creating it earlier would put it out of
    // reach.
    btnCancel = makeIconButton(lblBackground, "btnCancel", QRect(585, 40, 95, 43),
                               ":/res/CancelBtnOff.bmp", ":/res/CancelBtnOn.bmp");

    scrollArea->setWidget(lblBackground);
    gridLayout->addWidget(scrollArea, 0, 0, 1, 1);
    MainWindow->setCentralWidget(centralwidget);

    menubar = new QMenuBar(MainWindow);
    menubar->setObjectName("menubar");
    menubar->setGeometry(QRect(0, 0, 718, 18));
    MainWindow->setMenuBar(menubar);
    menuFile = new QMenu(menubar);
    menuFile->setObjectName("menuFile");
    // This menu and menuPreference are created without entries.
    menuRecentFiles = new QMenu(menuFile);
    menuRecentFiles->setObjectName("menuRecentFiles");
    menuPreference = new QMenu(menubar);
    menuPreference->setObjectName("menuPreference");
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName("menuHelp");

    // The order of these calls is the order of the menus in the bar.
    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuPreference->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionConvertFilder);
    menuFile->addSeparator();
    // A submenu is inserted through its menuAction(), here between two separators.
    menuFile->addAction(menuRecentFiles->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionExit);
    menuHelp->addAction(actionAbout);

    // Writes through the action and menu pointers, so all of them must have been created.
    retranslateUi(MainWindow);

    // These connections look up the slots by name at run time, so the window's class need not be
    // known here. A renamed slot still compiles, but its connection fails.
    QObject::connect(actionOpen, SIGNAL(triggered()), MainWindow, SLOT(open()));
    QObject::connect(actionConvert, SIGNAL(triggered()), MainWindow, SLOT(convert()));
    QObject::connect(actionConvertFilder, SIGNAL(triggered()), MainWindow, SLOT(openFolder()));
    QObject::connect(actionExit, SIGNAL(triggered()), MainWindow, SLOT(close()));
    QObject::connect(actionAbout, SIGNAL(triggered()), MainWindow, SLOT(about()));
    QObject::connect(btnConvert, SIGNAL(clicked()), MainWindow, SLOT(convert()));
    QObject::connect(btnCancel, SIGNAL(clicked()), MainWindow, SLOT(cancel()));
    QObject::connect(btnExit, SIGNAL(clicked()), MainWindow, SLOT(close()));

    // Joins slots named on_, object name, _, signal to the children found below the window; a slot
    // on_btnRcmd3_clicked() would be called by btnRcmd3. Renaming an object therefore cuts such a
    // slot off, and a widget not yet attached to the window would be missed.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Sets texts and shortcuts only and creates nothing, so it can run again after a change of
// language. Each run overwrites the window title.
void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "QUORVEL", nullptr));
    actionOpen->setText(QCoreApplication::translate("MainWindow", "&Open", nullptr));
    // The shortcut passes through translate() as well, so a translation can change the key.
    actionOpen->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+O", nullptr)));
    actionConvert->setText(QCoreApplication::translate("MainWindow", "&Convert", nullptr));
    actionConvert->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Alt+C", nullptr)));
    actionConvertFilder->setText(QCoreApplication::translate("MainWindow", "Convert &Folder...", nullptr));
    actionExit->setText(QCoreApplication::translate("MainWindow", "E&xit", nullptr));
    actionExit->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Q", nullptr)));
    actionAbout->setText(QCoreApplication::translate("MainWindow", "&About QUORVLE ...", nullptr));
    menuFile->setTitle(QCoreApplication::translate("MainWindow", "&File", nullptr));
    menuRecentFiles->setTitle(QCoreApplication::translate("MainWindow", "Recent Files", nullptr));
    // The & marks S as the menu's access key, a letter the word itself does not contain.
    menuPreference->setTitle(QCoreApplication::translate("MainWindow", "Preference(&S)", nullptr));
    menuHelp->setTitle(QCoreApplication::translate("MainWindow", "&Help", nullptr));
}
