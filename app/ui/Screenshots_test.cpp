// Saves pictures of the styled form and of the chooser under the build's screenshots folder,
// for people to look at: rows in their normal, highlighted, multiple and disabled looks.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QPainter>

#include "ui/BeatMapWidget.h"
#include "ui/RowLook.h"
#include "ui/Ui_MainWindow.h"

namespace {

// The widgets of one numbered row. The pointers are borrowed from the form and are valid only
// while its window exists.
struct Row {
    SimpleLabel *progNo, *progName;
    IconPushButton *after;
    SimpleLabel *icon, *base, *afterText;
};

// Finds the widgets by object name, a fixed prefix plus the row number from 1 to 16, such as
// "btnAfter3". The casts are unchecked, so each name must belong to a widget of the type named
// here, and the order must match the fields of Row.
Row row(Ui_MainWindow &ui, int n)
{
    auto find = [&](const char *kind) {
        return ui.lblBackground->findChild<QWidget *>(QLatin1String(kind) + QString::number(n));
    };
    return {static_cast<SimpleLabel *>(find("txtProgNo")), static_cast<SimpleLabel *>(find("txtProgName")),
            static_cast<IconPushButton *>(find("btnAfter")), static_cast<SimpleLabel *>(find("lblIcon")),
            static_cast<SimpleLabel *>(find("lblAfter")), static_cast<SimpleLabel *>(find("txtAfter"))};
}

// Sets the font first, since elideLabelText measures with the label's current font. Margin and
// indent must already be set, as both steps depend on the text width they leave.
void fitText(QLabel *label, const QString &text)
{
    label->setFont(fitLabelFont(label, text));
    label->setText(elideLabelText(label, text));
}

bool save(const QImage &image, const QString &name)
{
    // mkpath also succeeds when the folder is already there, so each save can call it. The image
    // format follows from the suffix of the name.
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    return image.save(QStringLiteral(QV_SCREENSHOT_DIR "/") + name);
}

}  // namespace

TEST(Screenshots, MainWindowRowsInTheirLooks)
{
    QMainWindow window;
    Ui_MainWindow ui;
    ui.setupUi(&window);
    // Five sample voices shared by the 16 rows through ch % 5, so row 6 repeats the first one.
    const struct {
        const char *prog, *name, *icon, *target;
    } voices[] = {
        {"0-0-26", "Steel Guitar", "SteelG", "Steel Guitar Slide"},
        {"0-0-34", "Finger Bass", "FingerB", "Finger Bass Mute"},
        {"0-0-49", "Strings", "Icon_StringsLarge_", "Large Strings Section Legato Bow"},
        {"0-0-57", "Trumpet", "Icon_Trumpet_", "Trumpet Shake"},
        {"127-0-1", "Standard Kit", "Icon_Drum_", "Drum Kit Brush and Room Ambience Extra"},
    };
    for (int n = 1; n <= 16; ++n) {
        const int ch = n - 1;
        const Row r = row(ui, n);
        for (QLabel *label : {r.progNo, r.progName}) {
            label->setMargin(2);
            label->setIndent(1);
            label->setPalette(progTextPalette());
        }
        r.afterText->setMargin(5);
        r.afterText->setIndent(0);
        r.afterText->setPalette(afterTextPalette());
        r.after->setCheckable(true);
        // Without this the icon would be drawn at the style's default icon size instead of filling
        // the button.
        r.after->setIconSize(r.after->size());
        // Rows 1 to 9 are enabled and 10 to 16 disabled. Row 3 is highlighted, and rows 2, 4 and 6
        // have the look of several voices.
        const bool enabled = n <= 9;
        const bool highlighted = n == 3;
        const bool multiple = n == 2 || n == 4 || n == 6;
        r.after->setIcon(afterButtonIcon(ch, highlighted, enabled));
        // A checked button shows the On picture of its icon; row 3 is both checked and
        // highlighted, so it shows the Ent picture.
        r.after->setChecked(n % 2 == 1 || n == 4);
        r.base->setPixmap(afterBasePixmap(ch, highlighted, multiple));
        const auto &v = voices[ch % 5];
        fitText(r.progNo, QLatin1String(v.prog));
        fitText(r.progName, QLatin1String(v.name));
        fitText(r.afterText, QLatin1String(v.target));
        const QString stem = QLatin1String(v.icon);
        // The icon files follow two naming styles: a stem ending in an underscore takes a
        // lower-case state, others a capitalised one. Row 3 gives "Icon_StringsLarge_on.bmp" and
        // row 1 "SteelGOff.bmp".
        const bool iconStyle = stem.endsWith(QLatin1Char('_'));
        const QString state = iconStyle ? (highlighted ? "on" : "off") : (highlighted ? "On" : "Off");
        r.icon->setPixmap(QPixmap(QStringLiteral(":/res/InstIcon/") + stem + state + ".bmp"));
        // The casts give the braced list a single element type, which the loop needs.
        for (QWidget *w : {static_cast<QWidget *>(r.progNo), static_cast<QWidget *>(r.progName),
                           static_cast<QWidget *>(r.after), static_cast<QWidget *>(r.icon),
                           static_cast<QWidget *>(r.base), static_cast<QWidget *>(r.afterText)})
            w->setEnabled(enabled);
        ui.lblBackground->findChild<IconPushButton *>(QStringLiteral("btnRcmd%1").arg(n))
            ->setIcon(rcmdButtonIcon(ch));
        ui.lblBackground->findChild<IconPushButton *>(QStringLiteral("btnRcmd%1").arg(n))->setIconSize(QSize(48, 25));
    }
    ui.btnNoteSelect->setIcon(noteSelectIcon(4));
    ui.btnNoteSelect->setIconSize(QSize(67, 43));
    ui.lblNowConv->setAlignment(Qt::AlignCenter);
    ui.lblNowConv->setFont(fontBold10());
    ui.lblNowConv->setPalette(statusTextPalette());
    ui.lblNowConv->setText(QStringLiteral("NOW CONVERTING..."));
    ui.lblConvMovie->setPixmap(movieFramePixmap(7));
    // Widgets hidden explicitly stay hidden when the window is shown, so neither appears in the
    // picture.
    ui.lblMask->hide();
    ui.btnCancel->hide();
    window.show();
    // The menu bar takes its height from the window, so it is added to leave the background its
    // full 718 x 535, which the last check confirms.
    window.resize(718, 535 + ui.menubar->sizeHint().height());
    const QImage picture = window.grab().toImage();
    EXPECT_TRUE(save(picture, QStringLiteral("main_window.png")));
    EXPECT_EQ(ui.lblBackground->grab().size(), QSize(718, 535));
}

TEST(Screenshots, ChooserWithOneButtonHighlighted)
{
    BeatMapWidget chooser;
    chooser.setIndex(7);
    chooser.show();
    // Three times 136 x 97, the size of the BeatMap picture, gives 408 x 291.
    const QImage picture = chooser.grab().toImage().scaled(136 * 3, 97 * 3);
    EXPECT_TRUE(save(picture, QStringLiteral("beat_chooser.png")));
}

TEST(Screenshots, EveryPictureOfTheBundleOnOneSheet)
{
    // Small pictures at twice their size, for a close look; the window background is left out.
    QStringList files;
    QDirIterator it(QStringLiteral(":/res"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorting makes the layout independent of the order in which the iterator returns files.
    files.sort();
    QImage sheet(1400, 5600, QImage::Format_RGB32);
    sheet.fill(Qt::darkGray);
    QPainter p(&sheet);
    int x = 4, y = 4, rowHeight = 0;
    for (const QString &file : files) {
        const QImage image(file);
        if (image.width() > 200)
            continue;
        // Pictures up to 100 pixels wide are doubled: a 30 x 25 button takes 60 x 50 and moves x
        // on by 64.
        const QSize size = image.size() * (image.width() > 100 ? 1 : 2);
        // A picture that would cross the right edge starts a new row, placed below the tallest
        // picture of the current one.
        if (x + size.width() > sheet.width()) {
            x = 4;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        p.drawImage(QRect(QPoint(x, y), size), image);
        x += size.width() + 4;
        rowHeight = std::max(rowHeight, size.height());
    }
    // Painting has to be finished before the pages are copied from the sheet.
    p.end();
    // Pages of 1400 x 1400, for viewers that shrink tall pictures.
    const int height = y + rowHeight + 4;
    // The last page is cut to what is left: a height of 3000 gives pages of 1400, 1400 and 200.
    for (int page = 0; page * 1400 < height; ++page)
        EXPECT_TRUE(save(sheet.copy(0, page * 1400, 1400, std::min(1400, height - page * 1400)),
                         QStringLiteral("pictures_%1.png").arg(page + 1)));
}
