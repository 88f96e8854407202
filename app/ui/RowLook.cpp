/*
 * Supplies fonts, palettes, icons and pixmaps for the window's rows, and measures label and list
 * texts to choose a font for them. Texts go through one shared ladder of three fonts, tried from
 * the widest to the narrowest. For a label the caller picks the font, sets it, and only then
 * elides, because eliding measures with the font the label has at that moment. Pictures are loaded
 * from resource paths built from a number, where a zero-based channel becomes a one-based picture
 * number. Only the list function changes the widget it is given; the others return a value.
 */
#include "ui/RowLook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStyle>

#include <algorithm>

namespace {

// Starts from the application font, so family and slant follow it. The size is in pixels, which
// keeps the text in step with pictures of fixed pixel size.
QFont sizedFont(int pixels, QFont::Weight weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QFont fittingFont(const QString &text, int width)
{
    if (QFontMetrics(fontBold12()).horizontalAdvance(text) <= width)
        return fontBold12();
    if (QFontMetrics(fontNormal12()).horizontalAdvance(text) <= width)
        return fontNormal12();
    // This last step is not measured: the text may still be too wide and then needs eliding.
    return fontNormal10();
}

void setSolid(QPalette &palette, std::initializer_list<QPalette::ColorGroup> groups,
              QPalette::ColorRole role, const QColor &colour)
{
    for (QPalette::ColorGroup group : groups)
        palette.setBrush(group, role, QBrush(colour));
}

// Alpha 0 makes whatever is painted with the Light role invisible.
const QColor kTransparentLight(255, 255, 255, 0);

QPixmap picture(const QString &pattern, int number)
{
    return QPixmap(pattern.arg(number));
}

}  // namespace

QIcon iconFromImages(const QPixmap &off, const QPixmap &on)
{
    QIcon icon;
    icon.addPixmap(off, QIcon::Normal, QIcon::Off);
    icon.addPixmap(on, QIcon::Normal, QIcon::On);
    return icon;
}

QFont fontBold12()
{
    return sizedFont(12, QFont::Bold);
}

QFont fontNormal12()
{
    return sizedFont(12, QFont::Normal);
}

QFont fontNormal10()
{
    return sizedFont(10, QFont::Normal);
}

QFont fontBold10()
{
    return sizedFont(10, QFont::Bold);
}

int labelTextWidth(const QLabel *label)
{
    // Qt's default indent is -1, so negative values count as 0. A frameless label 110 wide with
    // margin 2 and indent 1 leaves 110 - 4 - 1 = 105.
    return label->contentsRect().width() - 2 * std::max(0, label->margin()) -
           std::max(0, label->indent());
}

QFont fitLabelFont(const QLabel *label, const QString &text)
{
    return fittingFont(text, labelTextWidth(label));
}

QString elideLabelText(const QLabel *label, const QString &text)
{
    return label->fontMetrics().elidedText(text, Qt::ElideMiddle, labelTextWidth(label));
}

void fitListItemFonts(QListWidget *list)
{
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        if (!item)
            continue;
        // The margin comes off both sides: with a margin of 3, an item 120 wide leaves 114 for its
        // text.
        const QRect rect = list->visualItemRect(item).adjusted(margin, 0, -margin, 0);
        item->setFont(fittingFont(item->text(), rect.width()));
    }
}

QPalette progTextPalette()
{
    QPalette palette;
    setSolid(palette, {QPalette::Active, QPalette::Inactive}, QPalette::WindowText, QColor(51, 102, 102));
    setSolid(palette, {QPalette::Disabled}, QPalette::WindowText, QColor(150, 163, 179));
    setSolid(palette, {QPalette::Active, QPalette::Inactive, QPalette::Disabled}, QPalette::Light,
             kTransparentLight);
    return palette;
}

QPalette afterTextPalette()
{
    QPalette palette;
    setSolid(palette, {QPalette::Active, QPalette::Inactive}, QPalette::WindowText, QColor(0, 255, 255));
    setSolid(palette, {QPalette::Disabled}, QPalette::WindowText, QColor(162, 174, 186));
    setSolid(palette, {QPalette::Active, QPalette::Inactive, QPalette::Disabled}, QPalette::Light,
             kTransparentLight);
    return palette;
}

QPalette afterListPalette()
{
    QPalette palette;
    // The list's backing array lives as long as this variable, so it can be passed to all four
    // calls.
    const auto both = {QPalette::Active, QPalette::Inactive};
    setSolid(palette, both, QPalette::Text, QColor(162, 174, 186));
    setSolid(palette, both, QPalette::Base, QColor(0, 56, 109));
    // Highlight equals Base, so a selected item stands out by its text colour alone.
    setSolid(palette, both, QPalette::Highlight, QColor(0, 56, 109));
    setSolid(palette, both, QPalette::HighlightedText, QColor(0, 255, 255));
    return palette;
}

QPalette statusTextPalette()
{
    QPalette palette;
    setSolid(palette, {QPalette::Active, QPalette::Inactive}, QPalette::WindowText, QColor(0, 255, 255));
    return palette;
}

QIcon afterButtonIcon(int channel, bool highlighted, bool enabled)
{
    const int n = channel + 1;
    // A disabled button ignores highlighted and shows one picture in both states. Otherwise
    // highlighted replaces only the On picture: channel 9 gives After10BtnOff with After10BtnEnt.
    if (!enabled) {
        const QPixmap disabled = picture(QStringLiteral(":/res/AfterBtn/After%1BtnDis.bmp"), n);
        return iconFromImages(disabled, disabled);
    }
    return iconFromImages(picture(QStringLiteral(":/res/AfterBtn/After%1BtnOff.bmp"), n),
                  picture(highlighted ? QStringLiteral(":/res/AfterBtn/After%1BtnEnt.bmp")
                                      : QStringLiteral(":/res/AfterBtn/After%1BtnOn.bmp"),
                          n));
}

QPixmap afterBasePixmap(int channel, bool highlighted, bool multiple)
{
    // One shared picture serves every highlighted row, so channel and multiple don't matter here.
    if (highlighted)
        return QPixmap(QStringLiteral(":/res/TextBase/TextBaseOn.bmp"));
    return picture(multiple ? QStringLiteral(":/res/TextBase/TextBase%1OffMlt.bmp")
                            : QStringLiteral(":/res/TextBase/TextBase%1Off.bmp"),
                   channel + 1);
}

QIcon rcmdButtonIcon(int channel)
{
    return iconFromImages(picture(QStringLiteral(":/res/RcmdBtn/Rcmd%1BtnOff.bmp"), channel + 1),
                  picture(QStringLiteral(":/res/RcmdBtn/Rcmd%1BtnOn.bmp"), channel + 1));
}

QIcon noteSelectIcon(int index)
{
    // Index 4 cuts rows 172 to 214 out of the strip.
    const QPixmap note = QPixmap(QStringLiteral(":/res/NoteArray.bmp")).copy(0, 43 * index, 67, 43);
    return iconFromImages(note, note);
}

QPixmap movieFramePixmap(int frame)
{
    return QPixmap(QStringLiteral(":/res/Movie/MovieFrame%1.bmp").arg(frame, 2, 10, QLatin1Char('0')));
}

bool isSongFile(const QFileInfo &info)
{
    // suffix() is the part after the last dot: "take.2.mid" passes, "e.mid.bak" doesn't.
    return info.exists() && info.suffix().compare(QLatin1String("mid"), Qt::CaseInsensitive) == 0;
}
