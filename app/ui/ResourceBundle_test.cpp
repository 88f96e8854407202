// The picture bundle: its file list, formats and sizes, and the paths the window builds.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtEndian>

#include "song/InstrumentIcons.h"
#include "ui/RowLook.h"

namespace {

// Takes a Latin-1 stem without folder or extension: "Choir2On" becomes
// ":/res/InstIcon/Choir2On.bmp".
QString iconPath(const char *stem)
{
    return QStringLiteral(":/res/InstIcon/%1.bmp").arg(QLatin1String(stem));
}

// Walks the resource tree recursively and returns full paths such as
// ":/res/Movie/MovieFrame01.bmp", which is the same form expectedNamedFiles builds, so the two
// lists can be matched as plain strings.
QStringList bundleFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/res"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Every file the bundle must hold, except the Image folder whose names are our own.
QSet<QString> expectedNamedFiles()
{
    QSet<QString> files;
    for (const char *name :
         {"Background.bmp", "BeatResoText.bmp", "ConvBtnOff.bmp", "ConvBtnOn.bmp", "CancelBtnOff.bmp",
          "CancelBtnOn.bmp", "ExitBtnOff.bmp", "ExitBtnOn.bmp", "NoteArray.bmp", "BeatMap.bmp",
          "NoteOnArray.bmp", "Quorvel16.png", "Quorvel32.png", "NowConvText.bmp",
          "NowConvText2.bmp", "Toolbar.bmp"})
        files << QStringLiteral(":/res/") + QLatin1String(name);
    // Each of the 16 numbers adds four AfterBtn, two RcmdBtn and two TextBase files, 128 in all.
    // The numbers are not padded, unlike those of the movie frames below.
    for (int n = 1; n <= 16; ++n) {
        for (const char *state : {"Off", "On", "Ent", "Dis"})
            files << QStringLiteral(":/res/AfterBtn/After%1Btn%2.bmp").arg(n).arg(QLatin1String(state));
        files << QStringLiteral(":/res/RcmdBtn/Rcmd%1BtnOff.bmp").arg(n)
              << QStringLiteral(":/res/RcmdBtn/Rcmd%1BtnOn.bmp").arg(n)
              << QStringLiteral(":/res/TextBase/TextBase%1Off.bmp").arg(n)
              << QStringLiteral(":/res/TextBase/TextBase%1OffMlt.bmp").arg(n);
    }
    files << QStringLiteral(":/res/TextBase/TextBaseOn.bmp");
    for (int frame = 1; frame <= 30; ++frame)
        files << QStringLiteral(":/res/Movie/MovieFrame%1.bmp").arg(frame, 2, 10, QLatin1Char('0'));
    files << QStringLiteral(":/res/Movie/MovieFrameBack.bmp");
    for (const char *path : InstrumentIconPaths)
        files << QLatin1String(path);
    // These two icons are added apart from InstrumentIconPaths. With the 16 root files, the 128
    // numbered ones, TextBaseOn and the 31 movie pictures, the total of 237 leaves 61 instrument
    // icons, these two included.
    files << iconPath("Choir2Off") << iconPath("Choir2On");
    return files;
}

// The few header fields the size and format test needs. valid stays false when the file can't be
// opened, is shorter than 30 bytes or doesn't start with "BM".
struct BmpHeader {
    bool valid = false;
    int width = 0, height = 0, bits = 0;
};

BmpHeader readBmpHeader(const QString &path)
{
    QFile file(path);
    BmpHeader h;
    if (!file.open(QIODevice::ReadOnly))
        return h;
    // 30 bytes reach just past the last field read, the two-byte bit count at offset 28.
    const QByteArray bytes = file.read(30);
    if (bytes.size() < 30 || !bytes.startsWith("BM"))
        return h;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    h.valid = true;
    h.width = qFromLittleEndian<qint32>(p + 18);
    // A BMP stored top row first has a negative height, so the sign is dropped before sizes are
    // compared.
    h.height = std::abs(qFromLittleEndian<qint32>(p + 22));
    h.bits = qFromLittleEndian<quint16>(p + 28);
    return h;
}

// Chooses the size by the folder name, and by the file name for pictures directly under :/res. A
// path it doesn't know gives a default QSize, which is invalid, so a new root picture fails the
// size test until it is entered in the table.
QSize expectedSize(const QString &path)
{
    // Section -1 is the part after the last slash and -2 the one before it:
    // ":/res/Movie/MovieFrame01.bmp" gives "MovieFrame01.bmp" and "Movie", while
    // ":/res/Toolbar.bmp" gives the folder "res" and falls through to the table.
    const QString name = path.section(QLatin1Char('/'), -1);
    const QString folder = path.section(QLatin1Char('/'), -2, -2);
    if (folder == QLatin1String("AfterBtn"))
        return {30, 25};
    if (folder == QLatin1String("RcmdBtn"))
        return {48, 25};
    if (folder == QLatin1String("TextBase"))
        return {171, 25};
    if (folder == QLatin1String("Movie"))
        return {133, 51};
    if (folder == QLatin1String("Image"))
        return {133, 196};
    // Drum icons are 8 pixels taller than the other instrument icons, and only the file name
    // prefix tells them apart.
    if (folder == QLatin1String("InstIcon"))
        return name.startsWith(QLatin1String("Icon_Drum_")) ? QSize(39, 33) : QSize(39, 25);
    static const QHash<QString, QSize> root = {
        {"Background.bmp", {718, 535}}, {"BeatResoText.bmp", {94, 13}}, {"ConvBtnOff.bmp", {95, 43}},
        {"ConvBtnOn.bmp", {95, 43}}, {"CancelBtnOff.bmp", {95, 43}}, {"CancelBtnOn.bmp", {95, 43}},
        {"ExitBtnOff.bmp", {67, 34}}, {"ExitBtnOn.bmp", {67, 34}}, {"NoteArray.bmp", {67, 645}},
        {"BeatMap.bmp", {136, 97}}, {"NoteOnArray.bmp", {26, 465}}, {"Quorvel16.png", {16, 16}},
        {"Quorvel32.png", {32, 32}}, {"NowConvText.bmp", {116, 16}}, {"NowConvText2.bmp", {116, 16}},
        {"Toolbar.bmp", {48, 15}}};
    return root.value(name);
}

}  // namespace

TEST(ResourceBundle, HoldsExactlyTheNamedFilesAndThirtyPicturesOfItsOwnNaming)
{
    const QStringList files = bundleFiles();
    EXPECT_EQ(files.size(), 267);
    QSet<QString> named = expectedNamedFiles();
    // Being a set, it would come out smaller if two expected names were equal. 237 named files and
    // the 30 of the Image folder make the 267 above.
    EXPECT_EQ(named.size(), 237);
    int images = 0;
    for (const QString &file : files) {
        // Each file found is struck off the set, so an unknown file fails here, and whatever
        // remains after the loop is an expected file the bundle lacks. Files under Image are only
        // counted.
        if (file.startsWith(QLatin1String(":/res/Image/")))
            ++images;
        else
            EXPECT_TRUE(named.remove(file)) << qPrintable(file) << " is not a file of the bundle";
    }
    EXPECT_EQ(images, 30);
    EXPECT_TRUE(named.isEmpty()) << qPrintable(QStringList(named.values()).join(QLatin1Char(' ')));
    // Six folders under the root, nothing outside it.
    EXPECT_EQ(QDir(QStringLiteral(":/res")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"AfterBtn", "Image", "InstIcon", "Movie", "RcmdBtn", "TextBase"}));
    // Only the entry "res" is counted, so other entries at the root of the resource system don't
    // affect the result.
    EXPECT_EQ(QDir(QStringLiteral(":/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).count(
                  QStringLiteral("res")),
              1);
}

TEST(ResourceBundle, EveryPictureHasItsSizeAndPixelFormat)
{
    for (const QString &file : bundleFiles()) {
        SCOPED_TRACE(file.toStdString());
        const QSize size = expectedSize(file);
        // An ASSERT leaves the whole test, so the pictures after the first one with no known size
        // are not looked at.
        ASSERT_TRUE(size.isValid());
        if (file.endsWith(QLatin1String(".png"))) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The hex escape ends before the P, which is no hex digit, so this compares byte 0x89
            // and the three letters.
            EXPECT_TRUE(f.read(8).startsWith("\x89PNG"));
            EXPECT_EQ(QImage(file).size(), size);
            continue;
        }
        // The header is read from the raw bytes because a loaded QImage may have another pixel
        // format than the file. Loading it as well, below, shows that Qt can decode the picture.
        const BmpHeader h = readBmpHeader(file);
        ASSERT_TRUE(h.valid);
        EXPECT_EQ(QSize(h.width, h.height), size);
        EXPECT_EQ(h.bits, file.endsWith(QLatin1String("/Toolbar.bmp")) ? 4 : 24);
        EXPECT_EQ(QImage(file).size(), size) << "the picture does not load";
    }
}

TEST(ResourceBundle, ThePathsTheWindowBuildsResolve)
{
    for (int channel = 0; channel < 16; ++channel) {
        SCOPED_TRACE(channel);
        for (bool first : {false, true}) {
            for (bool second : {false, true}) {
                // The two flags mean highlighted and enabled here, but highlighted and multiple
                // for the base pixmap below, so the loops cover all four combinations of both
                // functions for each channel.
                const QIcon after = afterButtonIcon(channel, first, second);
                EXPECT_FALSE(after.pixmap(QSize(30, 25), QIcon::Normal, QIcon::Off).isNull());
                EXPECT_FALSE(after.pixmap(QSize(30, 25), QIcon::Normal, QIcon::On).isNull());
                // A pixmap that failed to load has size 0 x 0, so comparing the size also catches
                // a wrong path.
                EXPECT_EQ(afterBasePixmap(channel, first, second).size(), QSize(171, 25));
            }
        }
        EXPECT_FALSE(rcmdButtonIcon(channel).pixmap(QSize(48, 25), QIcon::Normal, QIcon::On).isNull());
    }
    for (int frame = 1; frame <= 30; ++frame)
        EXPECT_EQ(movieFramePixmap(frame).size(), QSize(133, 51)) << frame;
    for (int index = 0; index < 15; ++index) {
        const QPixmap note = noteSelectIcon(index).pixmap(QSize(67, 43));
        EXPECT_EQ(note.size(), QSize(67, 43)) << index;
    }
    for (const char *path : InstrumentIconPaths)
        EXPECT_FALSE(QImage(QLatin1String(path)).isNull()) << path;
}

// A single-choice voice field has nothing at its right end (no number, no list box); a field
// with several voices shows its list arrow there.
TEST(ResourceBundle, OnlyMultipleVoiceFieldsMarkTheirRightEnd)
{
    const auto plain = [](const QImage &image) {
        // The rectangle covers x 148 to 167 and y 5 to 19, inside the 171 x 25 picture. QRect's
        // right and bottom are inclusive, hence the <= in the loops.
        const QRect end(148, 5, 20, 15);
        // The corner pixel serves as the reference, so the test asks for one uniform colour,
        // whichever it is.
        const QRgb fill = image.pixel(end.topLeft());
        for (int y = end.top(); y <= end.bottom(); ++y)
            for (int x = end.left(); x <= end.right(); ++x)
                if (image.pixel(x, y) != fill)
                    return false;
        return true;
    };
    for (int n = 1; n <= 16; ++n) {
        EXPECT_TRUE(plain(QImage(QStringLiteral(":/res/TextBase/TextBase%1Off.bmp").arg(n)))) << n;
        EXPECT_FALSE(plain(QImage(QStringLiteral(":/res/TextBase/TextBase%1OffMlt.bmp").arg(n)))) << n;
    }
}

TEST(ResourceBundle, PicturesThatMustDifferDoDiffer)
{
    // The four states of an after button, and the same state of two channels.
    QSet<QByteArray> after;
    // A set keeps one copy of equal contents, so its size is the number of pictures that differ;
    // two identical states would give 3.
    for (const char *state : {"Off", "On", "Ent", "Dis"}) {
        QFile f(QStringLiteral(":/res/AfterBtn/After3Btn%1.bmp").arg(QLatin1String(state)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        after << f.readAll();
    }
    EXPECT_EQ(after.size(), 4);
    EXPECT_NE(QImage(":/res/AfterBtn/After3BtnOn.bmp"), QImage(":/res/AfterBtn/After4BtnOn.bmp"));
    EXPECT_NE(QImage(":/res/TextBase/TextBase3Off.bmp"), QImage(":/res/TextBase/TextBase4Off.bmp"));
    EXPECT_NE(QImage(":/res/RcmdBtn/Rcmd3BtnOff.bmp"), QImage(":/res/RcmdBtn/Rcmd3BtnOn.bmp"));
    // The movie frames are all different, so the loop moves.
    QSet<QByteArray> frames;
    // Frame 0 stands for MovieFrameBack, which must differ from the 30 numbered frames too, hence
    // 31 below.
    for (int frame = 0; frame <= 30; ++frame) {
        QFile f(frame ? QStringLiteral(":/res/Movie/MovieFrame%1.bmp").arg(frame, 2, 10, QLatin1Char('0'))
                      : QStringLiteral(":/res/Movie/MovieFrameBack.bmp"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        frames << f.readAll();
    }
    EXPECT_EQ(frames.size(), 31);
    // The note strips hold fifteen different notes.
    QSet<QByteArray> notes, highlighted;
    const QImage strip(QStringLiteral(":/res/NoteArray.bmp"));
    const QImage onStrip(QStringLiteral(":/res/NoteOnArray.bmp"));
    // The strips are stacked from top to bottom: 15 cells of 43 rows make the 645 of NoteArray,
    // and 15 of 31 rows make the 465 of NoteOnArray.
    for (int i = 0; i < 15; ++i) {
        const QImage a = strip.copy(0, 43 * i, 67, 43);
        const QImage b = onStrip.copy(0, 31 * i, 26, 31);
        // This QByteArray constructor copies the pixels, so the set stays valid after a and b are
        // gone at the end of the pass.
        notes << QByteArray(reinterpret_cast<const char *>(a.constBits()), a.sizeInBytes());
        highlighted << QByteArray(reinterpret_cast<const char *>(b.constBits()), b.sizeInBytes());
    }
    EXPECT_EQ(notes.size(), 15);
    EXPECT_EQ(highlighted.size(), 15);
}
