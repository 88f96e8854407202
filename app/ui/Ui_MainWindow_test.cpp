// The main window's form built on a plain window: widgets, stacking, menus and connections.
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

#include "ui/Ui_MainWindow.h"

namespace {

// A window with the slots the form connects to by name, counting the calls.
class SlotWindow : public QMainWindow {
    Q_OBJECT
public:
    // Holds one entry per slot call, in call order, so comparing the whole list catches a missing
    // call, a doubled connection and a wrong target alike.
    QStringList calls;
public slots:
    void open() { calls << QStringLiteral("open"); }
    void convert() { calls << QStringLiteral("convert"); }
    void openFolder() { calls << QStringLiteral("openFolder"); }
    void about() { calls << QStringLiteral("about"); }
    void cancel() { calls << QStringLiteral("cancel"); }
};

// One fresh window and form per test, so hidden widgets or recorded calls never carry over. The
// window is declared first and therefore destroyed last; as the root of the widget tree it deletes
// the widgets the form created under it.
struct Form {
    SlotWindow window;
    Ui_MainWindow ui;
    Form() { ui.setupUi(&window); }
};

// The eight widgets that repeat in each of the 16 rows. The order of entries matters: the geometry
// test derives the expected creation order from it, one whole kind after another. Neighbouring
// columns touch, for example 52 + 68 = 120 and 299 + 171 = 470. No y is stored because it follows
// from the row number.
const struct RowKind {
    const char *name, *className;
    int x, width, height;
} kRowKinds[] = {
    {"txtProgNo", "SimpleLabel", 52, 68, 26},
    {"txtProgName", "SimpleLabel", 120, 110, 26},
    {"btnAfter", "IconPushButton", 230, 30, 25},
    {"lblIcon", "SimpleLabel", 260, 39, 25},
    {"lblAfter", "SimpleLabel", 299, 171, 25},
    {"txtAfter", "SimpleLabel", 299, 151, 25},
    {"cboAfter", "TransparentPushButton", 299, 171, 25},
    {"btnRcmd", "IconPushButton", 470, 48, 25},
};

// The widgets that exist once. Order matters here too: lblModel is expected before the row widgets
// and the others after them in this sequence, with btnCancel behind lblMask. btnConvert and
// btnCancel share one rectangle, so which of them is hit depends on stacking and visibility alone.
const struct Placed {
    const char *name, *className;
    QRect geometry;
} kPlaced[] = {
    {"lblModel", "SimpleLabel", {24, 33, 181, 36}},
    {"btnConvert", "IconPushButton", {585, 40, 95, 43}},
    {"btnExit", "IconPushButton", {613, 84, 67, 34}},
    {"lblBeatReso", "SimpleLabel", {586, 151, 94, 13}},
    {"btnNoteSelect", "IconPushButton", {613, 164, 67, 43}},
    {"lblImage", "SimpleLabel", {539, 299, 133, 196}},
    {"lblNowConv", "SimpleLabel", {549, 326, 116, 16}},
    {"lblConvMovie", "SimpleLabel", {539, 371, 133, 51}},
    {"lblMask", "QLabel", {0, 0, 718, 535}},
    {"btnCancel", "IconPushButton", {585, 40, 95, 43}},
};

// Numbers start at 1 and are not padded: kind "btnAfter" with n = 7 gives "btnAfter7".
QString rowName(const RowKind &kind, int n)
{
    return QLatin1String(kind.name) + QString::number(n);
}

// Brings both sides of a comparison to one pixel format, so that it judges colours and not the way
// each pixmap happens to be stored.
QImage windowRgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(MainWindowForm, EveryWidgetHasItsNameClassParentAndGeometry)
{
    Form f;
    QLabel *background = f.ui.lblBackground;
    EXPECT_EQ(f.window.objectName(), QStringLiteral("MainWindow"));
    EXPECT_EQ(f.window.size(), QSize(718, 555));
    EXPECT_EQ(f.window.windowTitle(), QStringLiteral("QUORVEL"));
    EXPECT_EQ(f.window.centralWidget(), f.ui.centralwidget);
    EXPECT_EQ(f.ui.scrollArea->parentWidget(), f.ui.centralwidget);
    EXPECT_EQ(f.ui.scrollArea->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(f.ui.scrollArea->widget(), background);
    EXPECT_EQ(f.ui.gridLayout->indexOf(f.ui.scrollArea), 0);
    EXPECT_EQ(f.ui.gridLayout->spacing(), 0);
    EXPECT_EQ(f.ui.gridLayout->contentsMargins(), QMargins());
    EXPECT_EQ(background->objectName(), QStringLiteral("lblBackground"));
    EXPECT_EQ(background->geometry(), QRect(0, 0, 718, 535));
    EXPECT_EQ(windowRgb(background->pixmap()), windowRgb(QPixmap(QStringLiteral(":/res/Background.bmp"))));
    EXPECT_EQ(windowRgb(f.ui.lblBeatReso->pixmap()), windowRgb(QPixmap(QStringLiteral(":/res/BeatResoText.bmp"))));
    EXPECT_EQ(f.window.menuBar(), f.ui.menubar);
    EXPECT_EQ(f.ui.menubar->geometry(), QRect(0, 0, 718, 18));

    // Filled alongside the checks below in three parts: lblModel, the rows kind by kind, then the
    // remaining single widgets.
    QStringList expectedOrder;
    for (const Placed &p : kPlaced) {
        SCOPED_TRACE(p.name);
        // Only direct children count, because geometry is relative to the parent: a widget nested
        // deeper could have the right numbers and still stand elsewhere.
        auto *w = background->findChild<QWidget *>(QLatin1String(p.name), Qt::FindDirectChildrenOnly);
        // An assertion rather than an expectation, since the lines below dereference the pointer.
        ASSERT_NE(w, nullptr);
        // The meta object gives the exact class, so a subclass or a plain base class in its place
        // fails.
        EXPECT_STREQ(w->metaObject()->className(), p.className);
        EXPECT_EQ(w->geometry(), p.geometry);
    }
    expectedOrder << QStringLiteral("lblModel");
    for (const RowKind &kind : kRowKinds) {
        for (int n = 1; n <= 16; ++n) {
            SCOPED_TRACE(rowName(kind, n).toStdString());
            auto *w = background->findChild<QWidget *>(rowName(kind, n), Qt::FindDirectChildrenOnly);
            ASSERT_NE(w, nullptr);
            EXPECT_STREQ(w->metaObject()->className(), kind.className);
            // Rows are 26 pixels apart from y = 90: row 1 lies at 90, row 2 at 116 and row 16 at
            // 90 + 26 * 15 = 480.
            EXPECT_EQ(w->geometry(), QRect(kind.x, 90 + 26 * (n - 1), kind.width, kind.height));
            expectedOrder << rowName(kind, n);
        }
    }
    for (const Placed &p : kPlaced)
        if (QLatin1String(p.name) != QLatin1String("lblModel"))
            expectedOrder << QLatin1String(p.name);
    // Creation order is stacking order.
    QStringList order;
    // Takes in children of any kind, so an additional object under the background breaks the
    // comparison even if it is not a widget.
    for (QObject *child : background->children())
        order << child->objectName();
    EXPECT_EQ(order, expectedOrder);
    // Samples that the numbered pointers of the form refer to the same objects that the names
    // find.
    EXPECT_EQ(f.ui.txtAfter16, background->findChild<SimpleLabel *>(QStringLiteral("txtAfter16")));
    EXPECT_EQ(f.ui.btnRcmd1, background->findChild<IconPushButton *>(QStringLiteral("btnRcmd1")));

    const struct {
        IconPushButton *button;
        const char *off, *on;
    } icons[] = {{f.ui.btnConvert, ":/res/ConvBtnOff.bmp", ":/res/ConvBtnOn.bmp"},
                 {f.ui.btnExit, ":/res/ExitBtnOff.bmp", ":/res/ExitBtnOn.bmp"},
                 {f.ui.btnCancel, ":/res/CancelBtnOff.bmp", ":/res/CancelBtnOn.bmp"}};
    // The icon must fill its button. The Off and On pictures are requested at that same size, so
    // they can be compared with the resource files pixel by pixel.
    for (const auto &c : icons) {
        EXPECT_EQ(c.button->iconSize(), c.button->size());
        const QIcon icon = c.button->icon();
        EXPECT_EQ(windowRgb(icon.pixmap(c.button->size(), QIcon::Normal, QIcon::Off)), windowRgb(QPixmap(QLatin1String(c.off))));
        EXPECT_EQ(windowRgb(icon.pixmap(c.button->size(), QIcon::Normal, QIcon::On)), windowRgb(QPixmap(QLatin1String(c.on))));
    }
    // These widgets start out without content. The mask in particular paints no fill of its own,
    // so the controls beneath it stay visible while it lies over them.
    EXPECT_TRUE(f.ui.btnNoteSelect->icon().isNull());
    EXPECT_TRUE(f.ui.lblImage->pixmap().isNull());
    EXPECT_TRUE(f.ui.lblImage->text().isEmpty());
    EXPECT_TRUE(f.ui.lblMask->pixmap().isNull());
    EXPECT_TRUE(f.ui.lblMask->text().isEmpty());
    EXPECT_FALSE(f.ui.lblMask->autoFillBackground());
}

TEST(MainWindowForm, StackingRoutesPressesToTheRightWidget)
{
    Form f;
    f.window.show();
    QLabel *background = f.ui.lblBackground;
    // Names the topmost child at a point in background coordinates. An empty string means that no
    // child is there, which is unambiguous because every child has a name.
    auto at = [&](int x, int y) {
        QWidget *w = background->childAt(x, y);
        return w ? w->objectName() : QString();
    };
    // The mask covers every control but Cancel, created after it.
    EXPECT_EQ(at(235, 95), QStringLiteral("lblMask"));
    // Row 16 at y = 485. x = 460 lies right of txtAfter, which ends at 449, but still within
    // cboAfter, which ends at 469.
    EXPECT_EQ(at(460, 90 + 26 * 15 + 5), QStringLiteral("lblMask"));
    EXPECT_EQ(at(620, 90), QStringLiteral("lblMask"));
    EXPECT_EQ(at(620, 170), QStringLiteral("lblMask"));
    EXPECT_EQ(at(30, 40), QStringLiteral("lblMask"));
    EXPECT_EQ(at(600, 50), QStringLiteral("btnCancel"));

    // childAt passes over hidden widgets, so hiding these two exposes the controls beneath without
    // changing the stacking.
    f.ui.lblMask->hide();
    f.ui.btnCancel->hide();
    for (int n : {1, 8, 16}) {
        // Twelve pixels into a 25-pixel row, about its middle: row 8 starts at 272 and is probed
        // at 284.
        const int y = 90 + 26 * (n - 1) + 12;
        // x = 459 is covered by lblAfter and cboAfter, x = 305 by txtAfter as well. cboAfter is
        // created last of the three and has to win at both points.
        EXPECT_EQ(at(299 + 160, y), QStringLiteral("cboAfter%1").arg(n)) << "end beyond txtAfter";
        EXPECT_EQ(at(305, y), QStringLiteral("cboAfter%1").arg(n));
        EXPECT_EQ(at(240, y), QStringLiteral("btnAfter%1").arg(n));
        EXPECT_EQ(at(480, y), QStringLiteral("btnRcmd%1").arg(n));
    }
    EXPECT_EQ(at(620, 90), QStringLiteral("btnExit"));
    EXPECT_EQ(at(620, 170), QStringLiteral("btnNoteSelect"));
    EXPECT_EQ(at(600, 50), QStringLiteral("btnConvert"));
    // Between rows of 25-pixel widgets lies one pixel of background.
    EXPECT_EQ(at(240, 90 + 25), QString());
}

TEST(MainWindowForm, MenusActionsTextsAndShortcuts)
{
    Form f;
    QList<QAction *> bar = f.ui.menubar->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[0]->menu(), f.ui.menuFile);
    EXPECT_EQ(bar[1]->menu(), f.ui.menuPreference);
    EXPECT_EQ(bar[2]->menu(), f.ui.menuHelp);
    EXPECT_EQ(f.ui.menuRecentFiles->parent(), f.ui.menuFile);

    const QList<QAction *> file = f.ui.menuFile->actions();
    // Separators and the submenu count as actions too, hence six entries for three commands.
    ASSERT_EQ(file.size(), 6);
    EXPECT_EQ(file[0], f.ui.actionOpen);
    EXPECT_EQ(file[1], f.ui.actionConvertFilder);
    EXPECT_TRUE(file[2]->isSeparator());
    EXPECT_EQ(file[3]->menu(), f.ui.menuRecentFiles);
    EXPECT_TRUE(file[4]->isSeparator());
    EXPECT_EQ(file[5], f.ui.actionExit);
    EXPECT_EQ(f.ui.menuHelp->actions(), QList<QAction *>{f.ui.actionAbout});
    EXPECT_TRUE(f.ui.menuRecentFiles->actions().isEmpty());
    EXPECT_TRUE(f.ui.menuPreference->actions().isEmpty());
    // The action may be attached to other objects, for instance to a window that serves its
    // shortcut, but none of them may be a menu.
    for (QObject *user : f.ui.actionConvert->associatedObjects())
        EXPECT_EQ(qobject_cast<QMenu *>(user), nullptr) << "actionConvert stands in no menu";

    // An empty shortcut means an action without one. nullptr stands in the menu entries, whose
    // branch below never reads it.
    const struct {
        QObject *object;
        const char *text, *shortcut;
    } cases[] = {{f.ui.actionOpen, "&Open", "Ctrl+O"},
                 {f.ui.actionConvert, "&Convert", "Alt+C"},
                 {f.ui.actionConvertFilder, "Convert &Folder...", ""},
                 {f.ui.actionExit, "E&xit", "Ctrl+Q"},
                 {f.ui.actionAbout, "&About QUORVLE ...", ""},
                 {f.ui.menuFile, "&File", nullptr},
                 {f.ui.menuRecentFiles, "Recent Files", nullptr},
                 {f.ui.menuPreference, "Preference(&S)", nullptr},
                 {f.ui.menuHelp, "&Help", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        if (auto *action = qobject_cast<QAction *>(c.object)) {
            EXPECT_EQ(action->parent(), &f.window);
            EXPECT_EQ(action->text(), QString::fromUtf8(c.text));
            // An empty string yields an empty key sequence, which equals that of an action with no
            // shortcut set.
            EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromLatin1(c.shortcut)));
        } else {
            EXPECT_EQ(qobject_cast<QMenu *>(c.object)->title(), QString::fromUtf8(c.text));
        }
    }
}

TEST(MainWindowForm, TextsGoThroughTheTranslationContextMainWindow)
{
    class Marking : public QTranslator {
    public:
        // Wraps each text of the context in angle brackets, so an untranslated one is easy to
        // spot. Shortcuts and other contexts get a null string, on which Qt falls back to the
        // source text; "<Ctrl+O>" would no longer parse as a key sequence.
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            if (QByteArray(context) != "MainWindow" || QByteArray(source).startsWith("Ctrl") ||
                QByteArray(source).startsWith("Alt"))
                return {};
            return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
        }
        // The base class counts a translator without a loaded file as empty. This one makes its
        // texts in translate() and has to say that it has some.
        bool isEmpty() const override { return false; }
    } marking;
    // Installed only while the form is built, so the marked texts seen afterwards are the ones set
    // during setupUi.
    QCoreApplication::installTranslator(&marking);
    Form f;
    QCoreApplication::removeTranslator(&marking);
    EXPECT_EQ(f.window.windowTitle(), QStringLiteral("<QUORVEL>"));
    EXPECT_EQ(f.ui.actionAbout->text(), QStringLiteral("<&About QUORVLE ...>"));
    EXPECT_EQ(f.ui.menuPreference->title(), QStringLiteral("<Preference(&S)>"));
    EXPECT_EQ(f.ui.actionOpen->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST(MainWindowForm, ConnectsActionsAndButtonsToTheWindowSlotsByName)
{
    Form f;
    f.window.show();
    f.ui.actionOpen->trigger();
    f.ui.actionConvert->trigger();
    f.ui.actionConvertFilder->trigger();
    f.ui.actionAbout->trigger();
    // The test click is delivered straight to the given button, so the mask lying over btnConvert
    // does not intercept it.
    QTest::mouseClick(f.ui.btnConvert, Qt::LeftButton);
    QTest::mouseClick(f.ui.btnCancel, Qt::LeftButton);
    // "convert" appears twice, once from the action and once from the button. A signal connected
    // twice would add a further entry.
    EXPECT_EQ(f.window.calls, QStringList({"open", "convert", "openFolder", "about", "convert", "cancel"}));

    // Without this check the expectation after the click would also pass for a window that was
    // never shown.
    ASSERT_TRUE(f.window.isVisible());
    QTest::mouseClick(f.ui.btnExit, Qt::LeftButton);
    EXPECT_FALSE(f.window.isVisible());
    // Closing only hid the window, which lives in the form, so it can be shown again to try the
    // second way out.
    f.window.show();
    f.ui.actionExit->trigger();
    EXPECT_FALSE(f.window.isVisible());
}

#include "Ui_MainWindow_test.moc"
