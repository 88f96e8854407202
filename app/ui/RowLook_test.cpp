// The row look: fonts, text fitting, palettes, picture sets and the song-file test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ui/RowLook.h"

namespace {

// A label styled as the window styles its row texts (geometry, margin, indent).
std::unique_ptr<QLabel> rowLabel(int width, int margin, int indent)
{
    // A QLabel has no frame by default, so its contents rectangle is the full width given here and
    // the expected widths can be worked out from margin and indent alone. The height plays no part
    // in the fitting.
    auto label = std::make_unique<QLabel>();
    label->setGeometry(0, 0, width, 26);
    label->setMargin(margin);
    label->setIndent(indent);
    return label;
}

// Uses the same measure as the code under test, so the texts built from it sit on the right side
// of the limit whatever fonts are installed.
int advance(const QFont &font, const QString &text)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// The shortest run of a repeated letter whose advance in font exceeds width.
QString widerThan(const QFont &font, int width, QChar letter = QLatin1Char('m'))
{
    // Starts from the empty text, whose advance is 0, so for a width of 0 or more the result has
    // at least one letter.
    QString text;
    while (advance(font, text) <= width)
        text += letter;
    return text;
}

// Both overloads convert to the same format because QImage's comparison treats images of different
// formats as unequal. A pixmap taken from an icon can then be compared with a picture read from
// its path.
QImage rowRgb(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage rowRgb(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TEST(RowLook, FontsAreTheDefaultFontInFourSizesAndWeights)
{
    // Each row pairs a font function with the size and weight it must give. Family and slant are
    // compared with the application font instead, so the test holds on any machine.
    const struct {
        QFont (*make)();
        int pixels;
        QFont::Weight weight;
    } cases[] = {{fontBold12, 12, QFont::Bold},
                 {fontNormal12, 12, QFont::Normal},
                 {fontNormal10, 10, QFont::Normal},
                 {fontBold10, 10, QFont::Bold}};
    for (const auto &c : cases) {
        const QFont font = c.make();
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.weight(), c.weight);
        EXPECT_EQ(font.family(), QApplication::font().family());
        EXPECT_EQ(font.italic(), QApplication::font().italic());
    }
}

TEST(RowLook, LabelTextWidthCountsMarginAndIndentOnly)
{
    // Worked through, the rows are 68 - 4 - 1 = 63, 110 - 4 - 1 = 105, 151 - 10 - 0 = 141, and 100
    // with nothing taken off.
    const struct {
        int width, margin, indent, expected;
    } cases[] = {
        {68, 2, 1, 63},    // txtProgNo
        {110, 2, 1, 105},  // txtProgName
        {151, 5, 0, 141},  // txtAfter
        {100, 0, -1, 100}, // the default indent counts as 0
    };
    for (const auto &c : cases) {
        auto label = rowLabel(c.width, c.margin, c.indent);
        EXPECT_EQ(labelTextWidth(label.get()), c.expected) << c.width;
        // Changes the font and the text after the first check and measures again, since a width
        // that depended on them would make the choice of font depend on the font already set.
        label->setFont(fontNormal10());
        label->setText(QStringLiteral("a long text that changes nothing"));
        EXPECT_EQ(labelTextWidth(label.get()), c.expected) << "text and font do not count";
    }
}

TEST(RowLook, FittingPicksTheLargestFontThatFitsThenElidesInTheMiddle)
{
    auto label = rowLabel(110, 2, 1);
    const int w = labelTextWidth(label.get());
    // Texts derived from the installed fonts: one that fits only in normal 12, one in neither.
    QString normalOnly;
    // Grows a run of W as long as it fits in normal 12 and remembers the latest one that is too
    // wide in bold 12. The result is the longest such run; it stays empty if bold is never wider
    // than the limit within that range.
    for (QString t = QStringLiteral("W"); advance(fontNormal12(), t) <= w; t += QLatin1Char('W'))
        if (advance(fontBold12(), t) > w)
            normalOnly = t;
    ASSERT_FALSE(normalOnly.isEmpty()) << "the fonts leave no text between the two widths";
    // Just past the limit in normal 12, so it may well fit in normal 10. That is why the table
    // works out its elided flag by measuring instead of fixing it.
    const QString tooWideFor12 = widerThan(fontNormal12(), w);
    // The middle part alone is wider than the label in normal 10, so this text has to be elided,
    // and the words at both ends show where the cut was made.
    const QString tooWideFor10 = QStringLiteral("Begin ") + widerThan(fontNormal10(), w) +
                                 QStringLiteral(" End");
    const QString fits = QStringLiteral("Vl");

    // One row for each outcome of the ladder. The empty text has advance 0 and so takes the first
    // font, bold 12.
    const struct {
        QString text;
        QFont expected;
        bool elided;
    } cases[] = {
        {QString(), fontBold12(), false},
        {fits, fontBold12(), false},
        {normalOnly, fontNormal12(), false},
        {tooWideFor12, fontNormal10(), advance(fontNormal10(), tooWideFor12) > w},
        {tooWideFor10, fontNormal10(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QFont font = fitLabelFont(label.get(), c.text);
        EXPECT_EQ(font, c.expected);
        // The font must be set before eliding, because elideLabelText measures with the label's
        // own font, not with the one returned above.
        label->setFont(font);
        const QString shown = elideLabelText(label.get(), c.text);
        if (!c.elided) {
            EXPECT_EQ(shown, c.text);
            continue;
        }
        EXPECT_LE(advance(font, shown), w);
        // U+2026 is the single ellipsis character that Qt puts in place of the removed text.
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_TRUE(shown.startsWith(QLatin1String("Begin")));
        EXPECT_TRUE(shown.endsWith(QLatin1String("End"))) << "elided in the middle";
    }
}

TEST(RowLook, ListItemsGetTheLargestFittingFontAndKeepTheirText)
{
    QListWidget list;
    list.resize(120, 200);
    // Items as wide as the list, as in the window's pop-up lists; not widened by a long text.
    list.setWordWrap(true);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list is shown before anything is measured, so that the viewport and item rectangles come
    // from a real layout.
    list.show();
    // The same margin as fitListItemFonts takes off each side, needed below to tell how much room
    // the text really had.
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    list.addItem(QStringLiteral("Vl"));
    list.addItem(QString());
    // Holds the place of the third item until its text can be built to suit the viewport's width.
    list.addItem(QStringLiteral("placeholder"));
    // Words, so that the list wraps the item rather than widening it.
    QString longText = QStringLiteral("Large");
    // Adds words until the text is wider than the whole viewport in normal 12, and so wider than
    // an item's text area, which is smaller by two margins.
    while (advance(fontNormal12(), longText) <= list.viewport()->width())
        longText += QStringLiteral(" Strings");
    list.item(2)->setText(longText);
    fitListItemFonts(&list);
    EXPECT_EQ(list.item(0)->font(), fontBold12());
    EXPECT_EQ(list.item(1)->font(), fontBold12());
    // This check and the next confirm the set-up: the item was not widened to suit its text, and
    // the text doesn't fit in normal 12. Without them the font expected below would prove little.
    EXPECT_LE(list.visualItemRect(list.item(2)).width(), list.viewport()->width());
    EXPECT_GT(advance(fontNormal12(), longText), list.visualItemRect(list.item(2)).width() - 2 * margin);
    EXPECT_EQ(list.item(2)->font(), fontNormal10());
    EXPECT_EQ(list.item(2)->text(), longText);
}

TEST(RowLook, PalettesSetExactlyTheirColours)
{
    using G = QPalette::ColorGroup;
    using R = QPalette::ColorRole;
    // One palette entry that a function is expected to set; combinations not listed must keep
    // their default.
    struct Entry {
        G group;
        R role;
        QColor colour;
    };
    const QColor light(255, 255, 255, 0);
    const struct {
        const char *name;
        QPalette (*make)();
        std::vector<Entry> entries;
    } cases[] = {
        {"progText", progTextPalette,
         {{G::Active, R::WindowText, {51, 102, 102}}, {G::Inactive, R::WindowText, {51, 102, 102}},
          {G::Disabled, R::WindowText, {150, 163, 179}}, {G::Active, R::Light, light},
          {G::Inactive, R::Light, light}, {G::Disabled, R::Light, light}}},
        {"afterText", afterTextPalette,
         {{G::Active, R::WindowText, {0, 255, 255}}, {G::Inactive, R::WindowText, {0, 255, 255}},
          {G::Disabled, R::WindowText, {162, 174, 186}}, {G::Active, R::Light, light},
          {G::Inactive, R::Light, light}, {G::Disabled, R::Light, light}}},
        {"afterList", afterListPalette,
         {{G::Active, R::Text, {162, 174, 186}}, {G::Inactive, R::Text, {162, 174, 186}},
          {G::Active, R::Base, {0, 56, 109}}, {G::Inactive, R::Base, {0, 56, 109}},
          {G::Active, R::Highlight, {0, 56, 109}}, {G::Inactive, R::Highlight, {0, 56, 109}},
          {G::Active, R::HighlightedText, {0, 255, 255}},
          {G::Inactive, R::HighlightedText, {0, 255, 255}}}},
        {"statusText", statusTextPalette,
         {{G::Active, R::WindowText, {0, 255, 255}}, {G::Inactive, R::WindowText, {0, 255, 255}}}},
    };
    // A default palette is the yardstick for the entries a function must leave alone.
    const QPalette standard;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPalette palette = c.make();
        // Goes through every group and role, not just the listed ones, so an extra colour set by
        // mistake fails as surely as a missing one. For statusText, for example, two entries are
        // looked up and the others must equal the default.
        for (G group : {G::Active, G::Inactive, G::Disabled}) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const R role = R(r);
                // Stays null when the combination is not in the table, which sends it to the
                // comparison with the default palette.
                const Entry *set = nullptr;
                for (const Entry &e : c.entries)
                    if (e.group == group && e.role == role)
                        set = &e;
                if (!set) {
                    EXPECT_EQ(palette.brush(group, role), standard.brush(group, role)) << group << ' ' << r;
                    continue;
                }
                EXPECT_EQ(palette.color(group, role), set->colour) << group << ' ' << r;
                EXPECT_EQ(palette.color(group, role).alpha(), set->colour.alpha());
                EXPECT_EQ(palette.brush(group, role).style(), Qt::SolidPattern);
                EXPECT_TRUE(palette.isBrushSet(group, role)) << "a widget keeps only set entries";
            }
        }
    }
}

TEST(RowLook, PictureSetsPickTheirPaths)
{
    // Filled in two steps: the first arg replaces %1 with the number and the second replaces %2
    // with the state, so 10 and "Ent" give "After10BtnEnt.bmp".
    const QString a = QStringLiteral(":/res/AfterBtn/After%1Btn%2.bmp");
    // off and on name the pictures expected for the unchecked and the checked button. The first
    // two rows show that a disabled button ignores highlighted, the others that highlighted
    // changes only the checked picture.
    const struct {
        int channel;
        bool highlighted, enabled;
        const char *off, *on;
    } afterCases[] = {
        {0, false, false, "Dis", "Dis"}, {9, true, false, "Dis", "Dis"},
        {0, true, true, "Off", "Ent"},   {9, false, true, "Off", "On"},
        {15, true, true, "Off", "Ent"},
    };
    for (const auto &c : afterCases) {
        SCOPED_TRACE(c.channel);
        const QIcon icon = afterButtonIcon(c.channel, c.highlighted, c.enabled);
        const QString n = QString::number(c.channel + 1);
        // Asking for the picture's natural size avoids scaling, which would make the exact pixel
        // comparison fail.
        EXPECT_EQ(rowRgb(icon.pixmap(QSize(30, 25), QIcon::Normal, QIcon::Off)), rowRgb(a.arg(n).arg(QLatin1String(c.off))));
        EXPECT_EQ(rowRgb(icon.pixmap(QSize(30, 25), QIcon::Normal, QIcon::On)), rowRgb(a.arg(n).arg(QLatin1String(c.on))));
    }
    // A disabled button looks the same checked and unchecked; channel 10 is not "010" or "9".
    EXPECT_NE(rowRgb(a.arg(10).arg(QLatin1String("Dis"))), rowRgb(a.arg(9).arg(QLatin1String("Dis"))));

    // The last two rows expect the same file although channel and multiple differ, because
    // highlighted takes precedence over both.
    const struct {
        int channel;
        bool highlighted, multiple;
        const char *path;
    } baseCases[] = {
        {0, false, false, ":/res/TextBase/TextBase1Off.bmp"},
        {9, false, true, ":/res/TextBase/TextBase10OffMlt.bmp"},
        {0, true, false, ":/res/TextBase/TextBaseOn.bmp"},
        {15, true, true, ":/res/TextBase/TextBaseOn.bmp"},
    };
    for (const auto &c : baseCases)
        EXPECT_EQ(rowRgb(afterBasePixmap(c.channel, c.highlighted, c.multiple)), rowRgb(QString::fromLatin1(c.path)))
            << c.path;

    // Channel 9 is the first with a two-digit number, so it checks both the step from 9 to 10 and
    // the unpadded form.
    const QIcon rcmd = rcmdButtonIcon(9);
    EXPECT_EQ(rowRgb(rcmd.pixmap(QSize(48, 25), QIcon::Normal, QIcon::Off)), rowRgb(QStringLiteral(":/res/RcmdBtn/Rcmd10BtnOff.bmp")));
    EXPECT_EQ(rowRgb(rcmd.pixmap(QSize(48, 25), QIcon::Normal, QIcon::On)), rowRgb(QStringLiteral(":/res/RcmdBtn/Rcmd10BtnOn.bmp")));

    const QImage strip = rowRgb(QStringLiteral(":/res/NoteArray.bmp"));
    // The first, an inner and the last cell; index 14 covers rows 602 to 644, the end of the
    // strip.
    for (int index : {0, 4, 14}) {
        const QIcon note = noteSelectIcon(index);
        EXPECT_EQ(rowRgb(note.pixmap(QSize(67, 43), QIcon::Normal, QIcon::Off)), strip.copy(0, 43 * index, 67, 43));
        EXPECT_EQ(rowRgb(note.pixmap(QSize(67, 43), QIcon::Normal, QIcon::On)), strip.copy(0, 43 * index, 67, 43));
    }
    // Frame 5 needs the leading zero and frame 30 doesn't, so the two together check the padding.
    EXPECT_EQ(rowRgb(movieFramePixmap(5)), rowRgb(QStringLiteral(":/res/Movie/MovieFrame05.bmp")));
    EXPECT_EQ(rowRgb(movieFramePixmap(30)), rowRgb(QStringLiteral(":/res/Movie/MovieFrame30.bmp")));
}

TEST(RowLook, SongFilesAreExistingNamesWithTheSuffixMid)
{
    // The folder and everything in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opening for writing creates empty files, which is enough because only the name and existence
    // count. The differently cased names also differ in their first letter, so they stay separate
    // files on a file system that ignores case.
    for (const char *name : {"a.MID", "b.Mid", "c.mid", "take.2.mid", "d.midi", "e.mid.bak", "noext"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.mid")));
    // "missing.mid" is never created and must fail despite its suffix, while "folder.mid" is a
    // directory and passes.
    const struct {
        const char *name;
        bool song;
    } cases[] = {{"a.MID", true},   {"b.Mid", true},      {"c.mid", true},  {"take.2.mid", true},
                 {"d.midi", false}, {"e.mid.bak", false}, {"noext", false}, {"missing.mid", false},
                 {"folder.mid", true}};
    for (const auto &c : cases)
        EXPECT_EQ(isSongFile(QFileInfo(dir.filePath(QLatin1String(c.name)))), c.song) << c.name;
}
