// Draws every picture of the window's resource bundle into a folder, together with the
// collection file (pictures.qrc) that the resource compiler reads. Run by the build under the
// offscreen platform: drawn text depends on the installed fonts, so the output is not committed.
// Usage: draw_pictures <output folder>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// The shared palette. kField is the default canvas fill and kDeep the fill of the recessed panels;
// pictures that lie on such a panel use kDeep as well, so their edges vanish into it.
const QColor kField(0, 56, 109);
const QColor kDeep(0, 30, 62);
const QColor kLine(40, 96, 150);
const QColor kCyan(0, 255, 255);
const QColor kGrey(162, 174, 186);
const QColor kDim(70, 92, 118);
const QColor kWhite(255, 255, 255);

// gOut must be set before the first save. gFiles grows by one path per saved picture and is what
// writeCollection lists, so the collection has to be written after the last picture.
QString gOut;
QStringList gFiles;

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed picture sizes
// whatever the screen resolution. The size must be above zero.
QFont font(int pixels, bool bold = true)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The format has no alpha channel, so every picture made from it is opaque and the fill shows
// wherever nothing is painted.
QImage canvas(int w, int h, const QColor &fill = kField)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Saves under res/<name>; BMP pictures of 32-bit images are written with 24 bits per pixel.
void save(const QImage &image, const QString &name)
{
    // The name may contain a folder, as in "AfterBtn/After1BtnOff.bmp". QImage does not create
    // folders, so the path is made first.
    const QString path = gOut + QStringLiteral("/res/") + name;
    QDir().mkpath(QFileInfo(path).path());
    const char *format = name.endsWith(QStringLiteral(".png")) ? "PNG" : "BMP";
    // Ends the whole program with a failure code, so the build stops instead of going on with an
    // incomplete bundle.
    if (!image.save(path, format)) {
        std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    // Recorded relative to the output folder, where the collection file lies as well. With the
    // prefix "/" the picture is then found as ":/res/<name>".
    gFiles << QStringLiteral("res/") + name;
}

void text(QPainter &p, const QRectF &r, const QString &s, const QColor &c, const QFont &f,
          int flags = Qt::AlignCenter)
{
    // Font and pen stay set on the painter afterwards, so a caller that goes on drawing lines has
    // to choose its own pen again.
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, flags, s);
}

// A rounded panel with a one-pixel border.
void panel(QPainter &p, const QRectF &r, const QColor &fill, const QColor &border, qreal radius = 3)
{
    // Antialiasing and the border pen remain in force after the call; only the brush is cleared,
    // so that later outlines are not filled by accident.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    // The half-pixel inset puts the centre of the border on pixel centres. For x = 20 and width
    // 189 the outline runs from 20.5 to 208.5 and fills columns 20 and 208 exactly, rather than
    // smearing over two columns each.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setBrush(Qt::NoBrush);
}

// Spreads the 16 channels around the colour circle. n runs from 1 to 16; multiplying before the
// integer division keeps the steps even: channel 2 gets hue 360 / 16 = 22, channel 16 gets 5400 /
// 16 = 337. The background and the text fields both use it, so a channel has the same colour in
// each.
QColor channelHue(int n)
{
    return QColor::fromHsv((n - 1) * 360 / 16, 170, 235);
}

// Small downward list arrow centred in r.
void listArrow(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The triangle is 10 pixels wide and 6 high, placed from 2.5 above the centre to 3.5 below it.
    const QPointF m = r.center();
    QPainterPath path;
    path.moveTo(m.x() - 5, m.y() - 2.5);
    path.lineTo(m.x() + 5, m.y() - 2.5);
    path.lineTo(m.x(), m.y() + 3.5);
    path.closeSubpath();
    p.fillPath(path, c);
}

// --- Notes ------------------------------------------------------------------------------

// Note value of a beat-resolution index: 0 sixteenth, 1 eighth, 2 quarter, 3 half, 4 whole;
// form 0 triplet, 1 plain, 2 dotted.
void drawNote(QPainter &p, QPointF head, qreal size, int value, int form, const QColor &c)
{
    // The outer save and restore keep the moved origin, pens and antialiasing away from the
    // caller; the cells draw their crisp frames with the same painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal rx = size * 0.32, ry = size * 0.22;
    const bool hollow = value >= 3;
    // From here on the head's centre is the origin and upward is negative y. All lengths are
    // fractions of size, so one routine serves both the cells and the buttons.
    p.translate(head);
    // A nested state for the tilt, so that it applies to the head alone and the stem stays
    // upright.
    p.save();
    p.rotate(-20);
    if (hollow) {
        // The lower bounds on line widths here and below keep thin strokes visible at small sizes.
        p.setPen(QPen(c, std::max<qreal>(1.2, size * 0.09)));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    }
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.restore();
    // The stem starts slightly inside the right edge of the head so that the two join. For size
    // 18, stemX is about 5.3 and stemTop is -20.7.
    const qreal stemX = rx * 0.92, stemTop = -size * 1.15;
    if (value < 4) {
        p.setPen(QPen(c, std::max<qreal>(1.1, size * 0.08)));
        p.drawLine(QPointF(stemX, -ry * 0.4), QPointF(stemX, stemTop));
        // Sixteenths carry two flags and eighths one. Each further flag hangs 0.28 of the size
        // lower on the stem.
        const int flags = value == 0 ? 2 : value == 1 ? 1 : 0;
        for (int i = 0; i < flags; ++i) {
            const qreal y = stemTop + i * size * 0.28;
            QPainterPath flag;
            flag.moveTo(stemX, y);
            flag.cubicTo(stemX + size * 0.1, y + size * 0.25, stemX + size * 0.55, y + size * 0.3,
                         stemX + size * 0.35, y + size * 0.7);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(c, std::max<qreal>(1.2, size * 0.1), Qt::SolidLine, Qt::RoundCap));
            p.drawPath(flag);
        }
    }
    if (form == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // d is a radius, not a diameter: size 13 gives the minimum of 1.6, size 18 gives 1.8.
        const qreal d = std::max<qreal>(1.6, size * 0.1);
        p.drawEllipse(QPointF(rx + size * 0.3, -ry * 0.2), d, d);
    }
    if (form == 0) {
        // Size 13 would give 7 pixels and is raised to 8; size 18 gives 9.
        QFont f = font(std::max(8, int(size * 0.55)));
        p.setFont(f);
        p.setPen(c);
        // The digit sits above the stem's end, even for a whole note that has no stem, so all
        // triplets line up. With size 13 the box reaches about 23 pixels above the head's centre,
        // which still fits the 31-pixel cell.
        const QRectF r(-size * 0.7, stemTop - size * 0.62, size * 1.2, size * 0.6);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("3"));
    }
    p.restore();
}

const char *const kNoteNames[5] = {"1/16", "1/8", "1/4", "1/2", "1"};

// The index counts three forms per note value, from 0 to 14. Index 0 gives "1/16T", 7 gives value
// 2 and form 1, thus "1/4", and 14 gives "1.". A larger index would read past the five names.
QString noteLabel(int index)
{
    const int value = index / 3, form = index % 3;
    QString s = QString::fromLatin1(kNoteNames[value]);
    if (form == 0)
        s += QStringLiteral("T");
    if (form == 2)
        s += QStringLiteral(".");
    return s;
}

// One chooser cell (26 x 31): the note of the index on its own.
void noteCell(QPainter &p, const QRect &r, int index, bool on)
{
    p.fillRect(r, on ? QColor(0, 110, 190) : kDeep);
    if (on) {
        p.setPen(kCyan);
        // A one-pixel outline is drawn one pixel wider and higher than its rectangle, so it is
        // reduced to keep the frame within the cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The head stays near the bottom left, which leaves room above for stem and triplet digit and
    // at the right for the dot.
    drawNote(p, QPointF(r.x() + 10, r.y() + r.height() - 5), 13, index / 3, index % 3,
             on ? kCyan : kGrey);
}

// One button picture of the note strip (67 x 43): the cell's note and its name.
void noteButton(QPainter &p, const QRect &r, int index, bool on)
{
    panel(p, r, on ? QColor(0, 110, 190) : kDeep, on ? kCyan : kLine, 4);
    const QColor c = on ? kCyan : kGrey;
    drawNote(p, QPointF(r.x() + 12, r.y() + 34), 18, index / 3, index % 3, c);
    // The name takes the space right of the note. Five characters, as in "1/16T", need the smaller
    // font; "1/16" still fits at 12 pixels.
    text(p, QRectF(r.x() + 30, r.y(), r.width() - 32, r.height()), noteLabel(index), c,
         font(noteLabel(index).size() > 4 ? 10 : 12));
}

// --- Root pictures ----------------------------------------------------------------------

void drawBackground()
{
    // Has the size of the window's background label. The positions below repeat the widget
    // geometry of the form, so a widget moved there has to be moved here too.
    QImage image = canvas(718, 535);
    QPainter p(&image);
    // Soft vertical shade.
    QLinearGradient g(0, 0, 0, 535);
    g.setColorAt(0, QColor(0, 64, 122));
    g.setColorAt(1, QColor(0, 42, 86));
    p.fillRect(image.rect(), g);
    // Title and model frame.
    text(p, QRectF(216, 24, 300, 34), QStringLiteral("QUORVEL"), kCyan, font(28),
         Qt::AlignLeft | Qt::AlignVCenter);
    text(p, QRectF(218, 56, 300, 14), QStringLiteral("articulation converter"), kGrey,
         font(10, false), Qt::AlignLeft | Qt::AlignVCenter);
    // Surrounds the model label at 24, 33 of size 181 x 36 with a margin of four pixels on each
    // side.
    panel(p, QRectF(20, 29, 189, 44), kDeep, kLine);
    // Channel table.
    panel(p, QRectF(20, 75, 502, 434), kDeep, kLine, 4);
    const QFont head = font(9);
    text(p, QRectF(22, 76, 30, 14), QStringLiteral("CH"), kGrey, head);
    text(p, QRectF(52, 76, 68, 14), QStringLiteral("PROGRAM"), kGrey, head);
    text(p, QRectF(120, 76, 110, 14), QStringLiteral("VOICE"), kGrey, head);
    text(p, QRectF(226, 76, 38, 14), QStringLiteral("CONV"), kGrey, head);
    text(p, QRectF(260, 76, 210, 14), QStringLiteral("TARGET VOICE"), kGrey, head);
    text(p, QRectF(470, 76, 48, 14), QStringLiteral("RCMD"), kGrey, head);
    for (int n = 1; n <= 16; ++n) {
        // The same row rule as the form's widgets: 26 pixels per row from y = 90, so the last row
        // ends at 506, within the table panel that ends at 509.
        const int y = 90 + 26 * (n - 1);
        // Even rows are lighter. The row button pictures use the same two fills behind their
        // rounded corners, so they blend into their row.
        if (n % 2 == 0)
            p.fillRect(QRect(22, y, 498, 26), QColor(0, 40, 80));
        // The song's program columns are a light strip, for the dark teal program texts.
        p.fillRect(QRect(52, y, 178, 26), n % 2 ? QColor(216, 228, 238) : QColor(200, 214, 228));
        // The channel's colour mark, left of its number.
        p.fillRect(QRect(24, y + 6, 3, 14), channelHue(n));
        text(p, QRectF(28, y, 22, 26), QString::number(n), kCyan, font(12));
    }
    // Buttons and status areas on the right.
    panel(p, QRectF(578, 34, 109, 90), kDeep, kLine, 4);
    panel(p, QRectF(578, 145, 109, 68), kDeep, kLine, 4);
    // Four pixels of margin around the large instrument picture at 539, 299 of size 133 x 196.
    panel(p, QRectF(535, 295, 141, 204), kDeep, kLine, 4);
    text(p, QRectF(539, 303, 133, 16), QStringLiteral("STATUS"), kDim, font(10));
    p.setPen(kLine);
    // The two lines enclose the animation area, which spans y 371 to 422, with nine pixels of
    // space above and below.
    p.drawLine(545, 362, 666, 362);
    p.drawLine(545, 431, 666, 431);
    text(p, QRectF(20, 512, 502, 14),
         QStringLiteral("Switch a channel on, choose its target voice, then convert."), kDim,
         font(10, false));
    save(image, QStringLiteral("Background.bmp"));
}

// The fill is that of the recessed panels, and w and h are the size of the label that shows the
// picture, so no scaling is needed.
void drawTextPicture(const QString &name, int w, int h, const QString &s, const QColor &c, int px)
{
    QImage image = canvas(w, h, kDeep);
    QPainter p(&image);
    text(p, image.rect(), s, c, font(px));
    save(image, name);
}

void drawWideButton(const QString &name, int w, int h, const QString &label, bool on)
{
    QImage image = canvas(w, h, kDeep);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, on ? QColor(60, 200, 230) : QColor(0, 96, 160));
    g.setColorAt(1, on ? QColor(0, 130, 180) : QColor(0, 56, 109));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(on ? kWhite : kCyan, 1.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 6, 6);
    // The height selects the font: the 43-pixel buttons get 15 pixels, the 34-pixel one 13.
    text(p, image.rect(), label, on ? kWhite : kCyan, font(h > 40 ? 15 : 13));
    save(image, name);
}

void drawNoteStrips()
{
    // Fifteen buttons of 43 pixels in one column make 645; the fifteen cells of 31 pixels in the
    // next strip make 465.
    QImage array = canvas(67, 645, kDeep);
    QImage onArray = canvas(26, 465, kDeep);
    // Five columns by three rows of cells, each with a one-pixel gap: 5 * 27 + 1 = 136 and 3 * 32
    // + 1 = 97. The fill is left showing in the gaps and forms the grid lines.
    QImage map = canvas(136, 97, kLine);
    QPainter pa(&array), po(&onArray), pm(&map);
    for (int i = 0; i < 15; ++i) {
        noteButton(pa, QRect(0, 43 * i, 67, 43), i, false);
        noteCell(po, QRect(0, 31 * i, 26, 31), i, true);
        // In the map the note value selects the column and the form the row: index 7 lies in
        // column 2, row 1, at x = 55, y = 33.
        noteCell(pm, QRect(1 + 27 * (i / 3), 1 + 32 * (i % 3), 26, 31), i, false);
    }
    // The painters are ended before the images they draw on are saved.
    pa.end();
    po.end();
    pm.end();
    save(array, QStringLiteral("NoteArray.bmp"));
    save(onArray, QStringLiteral("NoteOnArray.bmp"));
    save(map, QStringLiteral("BeatMap.bmp"));
}

void drawWindowIcon(int size)
{
    // Needs an alpha channel, since the corners outside the rounded panel stay transparent, and is
    // therefore saved as PNG.
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Corner radius and letter grow with the icon: 3.2 and 12 pixels at size 16, 6.4 and 24 at
    // size 32.
    panel(p, QRectF(0, 0, size, size), kField, kCyan, size / 5.0);
    text(p, image.rect(), QStringLiteral("Q"), kCyan, font(size * 3 / 4));
    p.end();
    save(image, QStringLiteral("Quorvel%1.png").arg(size));
}

void drawToolbar()
{
    // Three 16 x 15 tool pictures (open, convert, about) in 16 colours.
    QImage image = canvas(48, 15, kField);
    // Antialiasing stays off on purpose of the colour limit: blended edge pixels would add
    // colours, while these shapes use just five.
    QPainter p(&image);
    p.setPen(kGrey);
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(2, 5, 11, 7);
    p.drawLine(2, 5, 5, 2);
    p.drawLine(5, 2, 8, 2);
    p.setBrush(kCyan);
    const QPoint arrow[3] = {QPoint(20, 2), QPoint(29, 7), QPoint(20, 12)};
    p.drawPolygon(arrow, 3);
    p.setBrush(kWhite);
    p.drawEllipse(35, 1, 12, 12);
    p.setPen(kField);
    // Stem and dot of the letter i, drawn in the background colour so that they look cut out of
    // the white disc.
    p.drawLine(41, 6, 41, 10);
    p.drawPoint(41, 4);
    p.end();
    // Threshold dithering maps each pixel to a palette colour by itself, without scattering the
    // error over its neighbours. The resulting palette must not exceed 16 entries, or the program
    // ends with an error.
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    if (indexed.colorCount() > 16) {
        std::fprintf(stderr, "draw_pictures: toolbar needs more than 16 colours\n");
        std::exit(1);
    }
    save(indexed, QStringLiteral("Toolbar.bmp"));
}

// --- Row pictures -----------------------------------------------------------------------

enum class After { Off, On, Ent, Dis };

// Draws one state of a row's numbered switch at the 30 x 25 size of its button. The state's
// numeric value also selects the file name suffix at the end, so the enumerators and that list
// must keep the same order.
void drawAfterButton(int n, After state)
{
    QImage image = canvas(30, 25, n % 2 == 0 ? QColor(0, 40, 80) : kDeep);
    QPainter p(&image);
    QColor fill, border, digits;
    switch (state) {
    case After::Off: fill = kDeep; border = kGrey; digits = kGrey; break;
    case After::On: fill = QColor(0, 150, 170); border = kCyan; digits = kWhite; break;
    case After::Ent: fill = QColor(40, 220, 235); border = kWhite; digits = kDeep; break;
    case After::Dis: fill = QColor(0, 36, 70); border = kDim; digits = kDim; break;
    }
    panel(p, QRectF(2, 2, 26, 21), fill, border, 4);
    // This state gets a second ring at the very edge of the picture, outside the panel that all
    // states share.
    if (state == After::Ent) {
        p.setPen(QPen(kWhite, 1));
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 24), 5, 5);
    }
    text(p, QRectF(2, 2, 26, 21), QString::number(n), digits, font(12));
    // Channel 7 in state On becomes "AfterBtn/After7BtnOn.bmp".
    save(image, QStringLiteral("AfterBtn/After%1Btn%2.bmp")
                    .arg(n)
                    .arg(QStringList{"Off", "On", "Ent", "Dis"}[int(state)]));
}

void drawRcmdButton(int n, bool on)
{
    QImage image = canvas(48, 25, n % 2 == 0 ? QColor(0, 40, 80) : kDeep);
    QPainter p(&image);
    // The pressed look: the On box moves one pixel right and down, onto the place where the Off
    // picture has its shadow, and the shadow is left out.
    const QRectF box = on ? QRectF(3, 3, 43, 21) : QRectF(2, 2, 43, 21);
    if (!on) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 20, 40));
        p.drawRoundedRect(QRectF(3, 3, 43, 21), 4, 4);
    }
    panel(p, box, on ? QColor(0, 150, 170) : QColor(0, 80, 140), on ? kWhite : kCyan, 4);
    text(p, box.adjusted(2, 0, 0, 0), QStringLiteral("\u21BA%1").arg(n), on ? kWhite : kCyan,
         font(11), Qt::AlignCenter);
    save(image, QStringLiteral("RcmdBtn/Rcmd%1Btn%2.bmp").arg(n).arg(on ? "On" : "Off"));
}

void drawTextBase(int n, int kind)  // kind 0 Off, 1 OffMlt, 2 the highlighted On
{
    // The highlighted picture is shared by all channels. It ignores n, has no channel colour mark
    // and no number in its file name.
    const bool on = kind == 2;
    QImage image = canvas(171, 25, on ? QColor(0, 40, 80) : (n % 2 == 0 ? QColor(0, 40, 80) : kDeep));
    QPainter p(&image);
    panel(p, QRectF(0, 1, 171, 23), on ? QColor(0, 92, 160) : QColor(0, 48, 94),
          on ? kCyan : kLine, 3);
    if (!on)
        p.fillRect(QRect(1, 4, 2, 17), channelHue(n));
    // A single-choice field has nothing to open: no list box at its right end.
    if (kind != 0) {
        p.setPen(on ? kCyan : kLine);
        // The divider stands at x = 151, which is also the width of the text label over the field,
        // so the text ends where the list box begins.
        p.drawLine(151, 4, 151, 20);
        listArrow(p, QRectF(151, 1, 20, 23), on ? kCyan : kGrey);
    }
    // For n = 3, kind 0 gives "TextBase3Off.bmp" and kind 1 "TextBase3OffMlt.bmp".
    save(image, on ? QStringLiteral("TextBase/TextBaseOn.bmp")
                   : QStringLiteral("TextBase/TextBase%1%2.bmp").arg(n).arg(kind ? "OffMlt" : "Off"));
}

// --- Animation --------------------------------------------------------------------------

void drawMovieFrame(int frame)  // 0 = the empty back picture
{
    // The line in the middle belongs to every frame, the empty one included, so only the dots
    // change between pictures.
    QImage image = canvas(133, 51, kDeep);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kLine, 1));
    p.drawLine(QPointF(6, 25.5), QPointF(127, 25.5));
    if (frame > 0) {
        // Twelve dots on a travelling wave; one bright note runs along it.
        const double phase = 2 * M_PI * (frame - 1) / 30.0;
        for (int i = 0; i < 12; ++i) {
            const double x = 10 + i * 10.3;
            // y stays between 12.5 and 38.5, so even the larger bright dot fits the 51-pixel
            // height.
            const double y = 25.5 + 13 * std::sin(phase * 2 + i * 0.55);
            // Moves the bright dot along all twelve positions in one loop: frame 1 gives 0, frame
            // 4 gives 36 / 30 = 1 and frame 30 gives 348 / 30 = 11.
            const int lead = (frame - 1) * 12 / 30;
            const bool bright = i == lead;
            // Distance ahead of the bright dot, wrapped to 0 to 11. The dot just ahead has d = 1
            // and the strongest colour, green 230 and blue 225; the one just behind has d = 11 and
            // the weakest, 130 and 175.
            const int d = (i - lead + 12) % 12;
            QColor c = bright ? kCyan : QColor(0, 120 + 10 * (12 - d), 170 + 5 * (12 - d));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QPointF(x, y), bright ? 4.5 : 2.5, bright ? 4.5 : 2.5);
        }
    }
    // Frame numbers are padded to two digits, as in "MovieFrame07.bmp".
    save(image, frame ? QStringLiteral("Movie/MovieFrame%1.bmp").arg(frame, 2, 10, QLatin1Char('0'))
                      : QStringLiteral("Movie/MovieFrameBack.bmp"));
}

// --- Instruments ------------------------------------------------------------------------

struct Kind {
    const char *file;   // file name stem as the icon table spells it
    bool iconStyle;     // Icon_<stem>_off.bmp rather than <stem>Off.bmp
    const char *label;  // shown on the icon
    const char *name;   // full name, for the large picture
};

// The position in this table selects the family colour, so a new entry belongs within its family
// and shifts the limits in familyColour. The stems go into file names exactly as spelled here.
// Full names must stay distinct as well, because the large picture's file name is made from them.
const Kind kKinds[] = {
    {"NylonGtr", true, "NYL", "Nylon Guitar"},
    {"SteelG", false, "STL", "Steel Guitar"},
    {"12String", false, "12S", "12-String Guitar"},
    {"CleanG", false, "CLN", "Clean Guitar"},
    {"CleanGtr-A", true, "CL-A", "Clean Guitar A"},
    {"CleanGtr-B", true, "CL-B", "Clean Guitar B"},
    {"Strat", false, "STR", "Solid Body Guitar"},
    {"Tele1", false, "TL1", "Single Coil 1"},
    {"Tele2", false, "TL2", "Single Coil 2"},
    {"OrverD", false, "OD", "Overdrive Guitar"},
    {"Distortion", false, "DST", "Distortion Guitar"},
    {"JazzG", false, "JAZ", "Jazz Guitar"},
    {"EthnicGtr", true, "ETH", "Ethnic Guitar"},
    {"AcoB", false, "A.B", "Acoustic Bass"},
    {"FingerB", false, "F.B", "Finger Bass"},
    {"PrecRW", false, "RW", "Bass Round Wound"},
    {"PrecFW", false, "FW", "Bass Flat Wound"},
    {"PickB", false, "P.B", "Pick Bass"},
    {"PrecPick", false, "PPK", "Precision Pick Bass"},
    {"FretlessB", false, "FRL", "Fretless Bass"},
    {"StringsSmall", true, "STG-S", "Small Strings"},
    {"StringsLarge", true, "STG-L", "Large Strings"},
    {"Brass", true, "BRS", "Brass Section"},
    {"Trumpet", true, "TRP", "Trumpet"},
    {"TenorSax", true, "SAX", "Tenor Sax"},
    {"Choir1", false, "CH1", "Choir 1"},
    {"Choir2", false, "CH2", "Choir 2"},
    {"Choir3", false, "CH3", "Choir 3"},
    {"Choir5", false, "CH5", "Choir 5"},
    {"Drum", true, "DRUM", "Drum Kit"},
};

// Each limit is the last table index of its family: guitars 0 to 12, basses 13 to 19, strings and
// winds 20 to 24, choirs 25 to 28. Whatever follows gets the drum colour.
QColor familyColour(int index)
{
    if (index <= 12)
        return QColor(230, 170, 60);   // guitars
    if (index <= 19)
        return QColor(120, 210, 90);   // basses
    if (index <= 24)
        return QColor(220, 120, 200);  // strings and winds
    if (index <= 28)
        return QColor(150, 160, 255);  // choirs
    return QColor(255, 110, 90);       // drums
}

void drawIcon(const QString &name, int h, const QString &label, const QColor &accent, bool on)
{
    QImage image = canvas(39, h, kDeep);
    QPainter p(&image);
    panel(p, QRectF(1, 1, 37, h - 2), on ? QColor(0, 100, 170) : QColor(0, 44, 86),
          on ? accent.lighter(130) : accent.darker(170), 4);
    // A strip in the family colour along the bottom. The label is centred in the space above it,
    // which is why its box is five pixels shorter than the icon.
    p.fillRect(QRect(4, h - 6, 31, 2), on ? accent : accent.darker(200));
    // Labels over three characters, such as "STG-S", need the smaller font to fit the 37-pixel
    // panel.
    QFont f = font(label.size() > 3 ? 9 : 11);
    text(p, QRectF(1, 0, 37, h - 5), label, on ? kWhite : kGrey, f);
    save(image, QStringLiteral("InstIcon/") + name);
}

void drawInstruments()
{
    for (int i = 0; i < int(std::size(kKinds)); ++i) {
        const Kind &k = kKinds[i];
        const QString stem = QString::fromLatin1(k.file);
        // Two naming schemes exist side by side: "Icon_Brass_off.bmp" with iconStyle and
        // "SteelGOff.bmp" without it.
        const QString off = k.iconStyle ? QStringLiteral("Icon_%1_off.bmp").arg(stem)
                                        : QStringLiteral("%1Off.bmp").arg(stem);
        const QString on = k.iconStyle ? QStringLiteral("Icon_%1_on.bmp").arg(stem)
                                       : QStringLiteral("%1On.bmp").arg(stem);
        // The drum icon is the one that is taller than a 25-pixel row.
        const int h = stem == QLatin1String("Drum") ? 33 : 25;
        const QString label = QString::fromUtf8(k.label);
        drawIcon(off, h, label, familyColour(i), false);
        drawIcon(on, h, label, familyColour(i), true);

        // The large picture of the kind.
        QImage image = canvas(133, 196, kDeep);
        QPainter p(&image);
        panel(p, QRectF(0, 0, 133, 196), kField, familyColour(i), 6);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(familyColour(i).darker(160));
        p.drawEllipse(QPointF(66.5, 78), 44, 44);
        // The label box spans y 56 to 100, so its middle at 78 is the centre of the disc.
        text(p, QRectF(0, 56, 133, 44), label, kWhite, font(label.size() > 3 ? 20 : 26));
        text(p, QRectF(4, 140, 125, 44), QString::fromLatin1(k.name), kCyan, font(12),
             Qt::AlignCenter | Qt::TextWordWrap);
        p.end();
        // Spaces and hyphens are dropped for the file name: "12-String Guitar" becomes
        // "12StringGuitar.bmp".
        QString imageName = QString::fromLatin1(k.name).remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
        save(image, QStringLiteral("Image/%1.bmp").arg(imageName));
    }
    // An additional icon outside the table, drawn only in its highlighted state.
    drawIcon(QStringLiteral("DebugIOn.bmp"), 25, QStringLiteral("DBG"), QColor(255, 80, 80), true);
}

void writeCollection()
{
    QFile file(gOut + QStringLiteral("/pictures.qrc"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "draw_pictures: cannot write the collection file\n");
        std::exit(1);
    }
    // Declared after the file and so destroyed before it, which flushes the buffered text while
    // the file is still open.
    QTextStream out(&file);
    out << "<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n";
    // The paths are written without XML escaping, so picture names must not contain characters
    // such as & or <.
    for (const QString &f : gFiles)
        out << "  <file>" << f << "</file>\n";
    out << "</qresource>\n</RCC>\n";
}

}  // namespace

int main(int argc, char **argv)
{
    // Wrong usage returns 2, while a failed write ends with 1, so the two can be told apart.
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <output folder>\n");
        return 2;
    }
    // Fonts and text drawing need the application object, so it has to exist before the first
    // picture.
    QApplication app(argc, argv);
    gOut = QString::fromLocal8Bit(argv[1]);

    drawBackground();
    drawTextPicture(QStringLiteral("BeatResoText.bmp"), 94, 13, QStringLiteral("BEAT RESOLUTION"), kGrey, 9);
    drawTextPicture(QStringLiteral("NowConvText.bmp"), 116, 16, QStringLiteral("NOW CONVERTING..."), kCyan, 10);
    drawTextPicture(QStringLiteral("NowConvText2.bmp"), 116, 16, QStringLiteral("COMPLETE !!"), kCyan, 10);
    for (bool on : {false, true}) {
        const QString s = on ? QStringLiteral("On") : QStringLiteral("Off");
        drawWideButton(QStringLiteral("ConvBtn%1.bmp").arg(s), 95, 43, QStringLiteral("CONVERT"), on);
        drawWideButton(QStringLiteral("CancelBtn%1.bmp").arg(s), 95, 43, QStringLiteral("CANCEL"), on);
        drawWideButton(QStringLiteral("ExitBtn%1.bmp").arg(s), 67, 34, QStringLiteral("EXIT"), on);
    }
    drawNoteStrips();
    drawWindowIcon(16);
    drawWindowIcon(32);
    drawToolbar();
    for (int n = 1; n <= 16; ++n) {
        for (After s : {After::Off, After::On, After::Ent, After::Dis})
            drawAfterButton(n, s);
        drawRcmdButton(n, false);
        drawRcmdButton(n, true);
        drawTextBase(n, 0);
        drawTextBase(n, 1);
    }
    // The shared highlighted field is drawn once, outside the channel loop; the 0 is not used as a
    // channel.
    drawTextBase(0, 2);
    // Frame 0 is the empty back picture, so this makes 31 files.
    for (int frame = 0; frame <= 30; ++frame)
        drawMovieFrame(frame);
    drawInstruments();
    // Has to stay behind every drawing call, since a picture saved later would be missing from the
    // collection.
    writeCollection();
    // With the present tables this reports 267: 16 single pictures, 16 * 8 for the channels, 1
    // highlighted field, 31 frames and 30 * 3 + 1 for the instruments.
    std::printf("draw_pictures: %lld pictures\n", static_cast<long long>(gFiles.size()));
    return 0;
}
