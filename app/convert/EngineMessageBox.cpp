/*
 * Decodes an engine text from CP932 and shows it in a modal box on the GUI thread, holding the
 * calling thread until the box is closed. A process without a QApplication prints the text to
 * standard error instead. Either way the engine gets the OK answer.
 */
#include "convert/EngineMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <string>

#include <iconv.h>

namespace {

constexpr int IdOk = 1;

// The icon of a box by the engine's type flags (the icon bits 0xF0).
QMessageBox::Icon iconOf(unsigned type)
{
    switch (type & 0xF0u) {
    case 0x10: return QMessageBox::Critical;
    case 0x20: return QMessageBox::Question;
    case 0x30: return QMessageBox::Warning;
    case 0x40: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

void showOnThisThread(const QString& text, unsigned type)
{
    QMessageBox box(iconOf(type), QStringLiteral("QUORVEL"), text, QMessageBox::Ok);
    box.exec();
}

} // namespace

QString EngineMessageBox::decodeCp932(const char* text)
{
    if (!text)
        return {};
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // Without a CP932 converter the bytes are read as Latin-1, which keeps ASCII texts readable.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(text);
    std::string in(text);
    std::string out;
    char* src = in.data();
    size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // E2BIG only means the buffer is full: its bytes are already appended and the loop goes
        // on. Otherwise src stands on the offending byte. For "ok" followed by a lone 0x81, "ok"
        // is appended, then U+FFFD, and left drops from 1 to 0.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or cut-off sequence: one replacement character, then the next byte.
            out.append("\xEF\xBF\xBD");
            ++src;
            --left;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

int EngineMessageBox::show(const char* text, const char* /*caption*/, unsigned type)
{
    const QString message = decodeCp932(text);
    QCoreApplication* app = QCoreApplication::instance();
    // The cast also gives null when there is no application object at all.
    if (!qobject_cast<QApplication*>(app)) {
        // No widgets in this process: the text goes to standard error.
        std::fprintf(stderr, "[QUORVEL] %s\n", message.toLocal8Bit().constData());
        return IdOk;
    }
    // A blocking queued call to the own thread would deadlock, hence the direct call. From another
    // thread the lambda may capture by reference, because the caller waits until it has run.
    if (QThread::currentThread() == app->thread())
        showOnThisThread(message, type);
    else
        QMetaObject::invokeMethod(app, [&] { showOnThisThread(message, type); },
                                  Qt::BlockingQueuedConnection);
    return IdOk;
}
