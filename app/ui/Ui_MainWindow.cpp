#include "ui/Ui_MainWindow.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPixmap>

#include "ui/RowLook.h"

namespace {

using U = Ui_MainWindow;

// The sixteen members of each row kind, row 1 first.
SimpleLabel *U::*const txtProgNoMembers[16] = {&U::txtProgNo1, &U::txtProgNo2, &U::txtProgNo3,
    &U::txtProgNo4, &U::txtProgNo5, &U::txtProgNo6, &U::txtProgNo7, &U::txtProgNo8, &U::txtProgNo9,
    &U::txtProgNo10, &U::txtProgNo11, &U::txtProgNo12, &U::txtProgNo13, &U::txtProgNo14,
    &U::txtProgNo15, &U::txtProgNo16};
SimpleLabel *U::*const txtProgNameMembers[16] = {&U::txtProgName1, &U::txtProgName2,
    &U::txtProgName3, &U::txtProgName4, &U::txtProgName5, &U::txtProgName6, &U::txtProgName7,
    &U::txtProgName8, &U::txtProgName9, &U::txtProgName10, &U::txtProgName11, &U::txtProgName12,
    &U::txtProgName13, &U::txtProgName14, &U::txtProgName15, &U::txtProgName16};
IconPushButton *U::*const btnAfterMembers[16] = {&U::btnAfter1, &U::btnAfter2, &U::btnAfter3,
    &U::btnAfter4, &U::btnAfter5, &U::btnAfter6, &U::btnAfter7, &U::btnAfter8, &U::btnAfter9,
    &U::btnAfter10, &U::btnAfter11, &U::btnAfter12, &U::btnAfter13, &U::btnAfter14, &U::btnAfter15,
    &U::btnAfter16};
SimpleLabel *U::*const lblIconMembers[16] = {&U::lblIcon1, &U::lblIcon2, &U::lblIcon3,
    &U::lblIcon4, &U::lblIcon5, &U::lblIcon6, &U::lblIcon7, &U::lblIcon8, &U::lblIcon9,
    &U::lblIcon10, &U::lblIcon11, &U::lblIcon12, &U::lblIcon13, &U::lblIcon14, &U::lblIcon15,
    &U::lblIcon16};
SimpleLabel *U::*const lblAfterMembers[16] = {&U::lblAfter1, &U::lblAfter2, &U::lblAfter3,
    &U::lblAfter4, &U::lblAfter5, &U::lblAfter6, &U::lblAfter7, &U::lblAfter8, &U::lblAfter9,
    &U::lblAfter10, &U::lblAfter11, &U::lblAfter12, &U::lblAfter13, &U::lblAfter14, &U::lblAfter15,
    &U::lblAfter16};
SimpleLabel *U::*const txtAfterMembers[16] = {&U::txtAfter1, &U::txtAfter2, &U::txtAfter3,
    &U::txtAfter4, &U::txtAfter5, &U::txtAfter6, &U::txtAfter7, &U::txtAfter8, &U::txtAfter9,
    &U::txtAfter10, &U::txtAfter11, &U::txtAfter12, &U::txtAfter13, &U::txtAfter14, &U::txtAfter15,
    &U::txtAfter16};
TransparentPushButton *U::*const cboAfterMembers[16] = {&U::cboAfter1, &U::cboAfter2,
    &U::cboAfter3, &U::cboAfter4, &U::cboAfter5, &U::cboAfter6, &U::cboAfter7, &U::cboAfter8,
    &U::cboAfter9, &U::cboAfter10, &U::cboAfter11, &U::cboAfter12, &U::cboAfter13, &U::cboAfter14,
    &U::cboAfter15, &U::cboAfter16};
IconPushButton *U::*const btnRcmdMembers[16] = {&U::btnRcmd1, &U::btnRcmd2, &U::btnRcmd3,
    &U::btnRcmd4, &U::btnRcmd5, &U::btnRcmd6, &U::btnRcmd7, &U::btnRcmd8, &U::btnRcmd9,
    &U::btnRcmd10, &U::btnRcmd11, &U::btnRcmd12, &U::btnRcmd13, &U::btnRcmd14, &U::btnRcmd15,
    &U::btnRcmd16};

// Creates the sixteen widgets of one row kind on the background, row n at y = 90 + 26 * (n - 1).
template <class W>
void makeRowKind(U &form, W *U::*const (&members)[16], const char *name, int x, int width,
                 int height)
{
    for (int i = 0; i < 16; ++i) {
        W *widget = new W(form.lblBackground);
        widget->setObjectName(QString::fromLatin1(name) + QString::number(i + 1));
        widget->setGeometry(QRect(x, 90 + 26 * i, width, height));
        form.*members[i] = widget;
    }
}

IconPushButton *makeIconButton(QLabel *parent, const char *name, const QRect &geometry,
                               const QString &off, const QString &on)
{
    auto *button = new IconPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    if (!off.isEmpty()) {
        button->setIcon(iconFromImages(QPixmap(off), QPixmap(on)));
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

void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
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
    gridLayout = new QGridLayout(centralwidget);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setObjectName("gridLayout");
    scrollArea = new QScrollArea(centralwidget);
    scrollArea->setObjectName("scrollArea");
    scrollArea->setFrameShape(QFrame::NoFrame);

    lblBackground = new QLabel();
    lblBackground->setObjectName("lblBackground");
    lblBackground->setGeometry(QRect(0, 0, 718, 535));
    lblBackground->setPixmap(QPixmap(QString::fromUtf8(":/res/Background.bmp")));

    lblModel = makeLabel(lblBackground, "lblModel", QRect(24, 33, 181, 36));
    makeRowKind(*this, txtProgNoMembers, "txtProgNo", 52, 68, 26);
    makeRowKind(*this, txtProgNameMembers, "txtProgName", 120, 110, 26);
    makeRowKind(*this, btnAfterMembers, "btnAfter", 230, 30, 25);
    makeRowKind(*this, lblIconMembers, "lblIcon", 260, 39, 25);
    makeRowKind(*this, lblAfterMembers, "lblAfter", 299, 171, 25);
    makeRowKind(*this, txtAfterMembers, "txtAfter", 299, 151, 25);
    makeRowKind(*this, cboAfterMembers, "cboAfter", 299, 171, 25);
    makeRowKind(*this, btnRcmdMembers, "btnRcmd", 470, 48, 25);

    btnConvert = makeIconButton(lblBackground, "btnConvert", QRect(585, 40, 95, 43),
                                ":/res/ConvBtnOff.bmp", ":/res/ConvBtnOn.bmp");
    btnExit = makeIconButton(lblBackground, "btnExit", QRect(613, 84, 67, 34),
                             ":/res/ExitBtnOff.bmp", ":/res/ExitBtnOn.bmp");
    lblBeatReso = makeLabel(lblBackground, "lblBeatReso", QRect(586, 151, 94, 13));
    lblBeatReso->setPixmap(QPixmap(QString::fromUtf8(":/res/BeatResoText.bmp")));
    btnNoteSelect = makeIconButton(lblBackground, "btnNoteSelect", QRect(613, 164, 67, 43), {}, {});
    lblImage = makeLabel(lblBackground, "lblImage", QRect(539, 299, 133, 196));
    lblNowConv = makeLabel(lblBackground, "lblNowConv", QRect(549, 326, 116, 16));
    lblConvMovie = makeLabel(lblBackground, "lblConvMovie", QRect(539, 371, 133, 51));
    lblMask = new QLabel(lblBackground);
    lblMask->setObjectName("lblMask");
    lblMask->setGeometry(QRect(0, 0, 718, 535));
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
    menuRecentFiles = new QMenu(menuFile);
    menuRecentFiles->setObjectName("menuRecentFiles");
    menuPreference = new QMenu(menubar);
    menuPreference->setObjectName("menuPreference");
    menuHelp = new QMenu(menubar);
    menuHelp->setObjectName("menuHelp");

    menubar->addAction(menuFile->menuAction());
    menubar->addAction(menuPreference->menuAction());
    menubar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionOpen);
    menuFile->addAction(actionConvertFilder);
    menuFile->addSeparator();
    menuFile->addAction(menuRecentFiles->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionExit);
    menuHelp->addAction(actionAbout);

    retranslateUi(MainWindow);

    QObject::connect(actionOpen, SIGNAL(triggered()), MainWindow, SLOT(open()));
    QObject::connect(actionConvert, SIGNAL(triggered()), MainWindow, SLOT(convert()));
    QObject::connect(actionConvertFilder, SIGNAL(triggered()), MainWindow, SLOT(openFolder()));
    QObject::connect(actionExit, SIGNAL(triggered()), MainWindow, SLOT(close()));
    QObject::connect(actionAbout, SIGNAL(triggered()), MainWindow, SLOT(about()));
    QObject::connect(btnConvert, SIGNAL(clicked()), MainWindow, SLOT(convert()));
    QObject::connect(btnCancel, SIGNAL(clicked()), MainWindow, SLOT(cancel()));
    QObject::connect(btnExit, SIGNAL(clicked()), MainWindow, SLOT(close()));

    QMetaObject::connectSlotsByName(MainWindow);
}

void Ui_MainWindow::retranslateUi(QMainWindow *MainWindow)
{
    MainWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "QUORVEL", nullptr));
    actionOpen->setText(QCoreApplication::translate("MainWindow", "&Open", nullptr));
    actionOpen->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+O", nullptr)));
    actionConvert->setText(QCoreApplication::translate("MainWindow", "&Convert", nullptr));
    actionConvert->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Alt+C", nullptr)));
    actionConvertFilder->setText(QCoreApplication::translate("MainWindow", "Convert &Folder...", nullptr));
    actionExit->setText(QCoreApplication::translate("MainWindow", "E&xit", nullptr));
    actionExit->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", "Ctrl+Q", nullptr)));
    actionAbout->setText(QCoreApplication::translate("MainWindow", "&About QUORVLE ...", nullptr));
    menuFile->setTitle(QCoreApplication::translate("MainWindow", "&File", nullptr));
    menuRecentFiles->setTitle(QCoreApplication::translate("MainWindow", "Recent Files", nullptr));
    menuPreference->setTitle(QCoreApplication::translate("MainWindow", "Preference(&S)", nullptr));
    menuHelp->setTitle(QCoreApplication::translate("MainWindow", "&Help", nullptr));
}
