/*
 * Lets one process per user and program name own the window and turns later starts into messages
 * to it. The Application constructor tries the lock first: the holder listens on the local socket,
 * while a process without the lock sends its file list and throws. A received connection goes
 * through acceptConnection, readHandOff and receiveFiles, which need a running event loop. The
 * files end as QFileOpenEvents sent to the application, whose event handler offers them to the
 * top-level windows.
 */
#include "ui/Application.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <clocale>
#include <cstdio>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const char *const NamePrefix = "example.tavelo";

QString programName(int argc, char **argv)
{
    return argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() : QString();
}

// Only a peer of this process's own user may hand over files.
bool peerIsOwnUser(const QLocalSocket *socket)
{
    // The kernel fills in these credentials, so they do not depend on what the peer sends. A
    // closed socket or a failed query counts as another user.
    ucred peer{};
    socklen_t size = sizeof peer;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
        peer.uid == geteuid();
}

// The main window: the first top-level window that is no dialog, tool or pop-up.
QWidget *mainWidget()
{
    // Qt::Dialog, Qt::Tool and Qt::Popup contain the Qt::Window bit, so the whole type is
    // compared; a bit test would match them too.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->windowType() == Qt::Window)
            return widget;
    return nullptr;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}  // namespace

QString InstanceMessage::instancePath(const QString &programName, const char *suffix)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        std::fputs("QuorvelApp: no usable run-time folder; running as a second instance\n", stderr);
        return {};
    }
    return folder + QLatin1Char('/') + QLatin1String(NamePrefix) + QLatin1Char('.') + programName +
        QLatin1Char('.') + QLatin1String(suffix);
}

InstanceMutex::InstanceMutex(const QString &programName)
{
    const QString path = InstanceMessage::instancePath(programName, "mutex");
    if (path.isEmpty())
        return;
    lock = std::make_unique<QLockFile>(path);
    // Never stale by age: only a lock whose owner process is gone is taken over.
    lock->setStaleLockTime(0);
    // Zero means one attempt without waiting. The lock is then held until this object is
    // destroyed.
    first = lock->tryLock(0);
}

InstanceMessage::InstanceMessage(const QString &programName) : path(instancePath(programName, "message"))
{
    // Must come before listen(), which creates the socket with these access rights.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server, &QLocalServer::newConnection, this, &InstanceMessage::acceptConnection);
}

bool InstanceMessage::listen()
{
    if (path.isEmpty())
        return false;
    // A killed process leaves its socket file behind, and listening on an existing name fails.
    // Call this only while holding the lock: otherwise it would take the name from a running first
    // instance.
    QLocalServer::removeServer(path);
    if (server.listen(path))
        return true;
    std::fprintf(stderr, "QuorvelApp: cannot listen for later starts: %s\n", qPrintable(server.errorString()));
    return false;
}

bool InstanceMessage::sendFiles(const QStringList &files) const
{
    if (path.isEmpty())
        return false;
    QByteArray list;
    {
        QDataStream out(&list, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_4_5);
        out << files;
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(TimeoutMs))
        return false;
    // An empty list is sent too, as it still brings the other window forward: its data is just a
    // 32-bit count of zero, so L is 4 and eight bytes go out.
    socket.write(littleEndian32(quint32(list.size())) + list);
    // One deadline covers both writing and waiting for the answer. Connecting has its own limit,
    // so the whole call can take about 6 seconds.
    const QDeadlineTimer deadline(TimeoutMs);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    while (socket.bytesAvailable() < 4)
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    return socket.read(4) == littleEndian32(Acknowledgement);
}

void InstanceMessage::acceptConnection()
{
    while (QLocalSocket *socket = server.nextPendingConnection()) {
        // Connected before the first possible abort, so that a refused socket is freed too. The
        // deletion is deferred because the signal can come while a handler still uses the socket.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsOwnUser(socket)) {
            socket->abort();
            continue;
        }
        // Exactly the length field plus the largest list, 1048580 bytes. A smaller buffer would
        // keep a hand-off at the limit from ever becoming complete.
        socket->setReadBufferSize(4 + HandOffLimit);
        // A child of the socket, which is how readHandOff finds it, and it goes when the socket
        // goes.
        auto *limit = new QTimer(socket);
        limit->setSingleShot(true);
        connect(limit, &QTimer::timeout, socket, &QLocalSocket::abort);
        limit->start(TimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readHandOff(socket); });
        // Data may have arrived before readyRead was connected, and no further signal need follow
        // for it.
        readHandOff(socket);
    }
}

void InstanceMessage::readHandOff(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    // Peeking leaves the length in the buffer, so each call starts from the same four bytes. With
    // L = 20 the calls return until 24 bytes are there.
    const qint32 length = qFromLittleEndian<qint32>(socket->peek(4).constData());
    if (length < 0 || length > HandOffLimit) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length))
        return;
    // Complete: no more reading, no time limit while the files are opened.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    qDeleteAll(socket->findChildren<QTimer *>());
    socket->read(4);
    receiveFiles(socket->read(length), socket);
}

void InstanceMessage::receiveFiles(const QByteArray &data, QLocalSocket *socket)
{
    QWidget *window = mainWidget();
    // Closing without an answer makes the sender's sendFiles return false.
    if (!window || !window->isVisible()) {
        socket->abort();
        return;
    }
    // disconnectFromServer closes only after the waiting bytes are written, so the answer is not
    // lost.
    const auto acknowledge = [socket] {
        socket->write(littleEndian32(Acknowledgement));
        socket->disconnectFromServer();
    };
    // The dialog blocks the main window, so the list is dropped unread, though it is acknowledged.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
        acknowledge();
        return;
    }

    QStringList files;
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_4_5);
    quint32 count = 0;
    in >> count;
    // The count comes from the sender, so the stream status ends the loop as well: a count of 3
    // with two whole strings gives two files.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString file;
        in >> file;
        if (in.status() == QDataStream::Ok)
            files.append(file);
    }

    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    acknowledge();
    // Opened once the socket's signal has returned: opening may ask a question, whose event
    // loop may close and delete the socket.
    QMetaObject::invokeMethod(
        this,
        [files] {
            // The lambda works on its own copy of the list, as receiveFiles has returned by the
            // time it runs.
            for (const QString &file : files) {
                QFileOpenEvent open(file);
                QCoreApplication::sendEvent(qApp, &open);
            }
        },
        Qt::QueuedConnection);
}

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv), instanceMutex(programName(argc, argv)), instanceMessage(programName(argc, argv))
{
    std::setlocale(LC_ALL, "");
    // Taken before the current folder changes, because relative arguments count from the starting
    // folder: "../a.mid" given in /music becomes /a.mid.
    const QDir startFolder = QDir::current();
    QDir::setCurrent(applicationDirPath());
    const QStringList args = arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString file = QDir::cleanPath(startFolder.absoluteFilePath(args[i]));
        absoluteArguments.append(file);
        if (QFileInfo::exists(file))
            startupFiles.append(file);
    }
    // The per-class fonts of the original platform have no counterpart here.
    if (instanceMutex.isFirst()) {
        instanceMessage.listen();
        return;
    }
    // The result is not used: this process ends whether or not the first instance answered.
    instanceMessage.sendFiles(startupFiles);
    throw 0;
}

bool Application::event(QEvent *event)
{
    if (event->type() != QEvent::FileOpen)
        return QApplication::event(event);
    // Events start out accepted, so without this the first window would seem to have taken the
    // file and the loop would stop there.
    event->setAccepted(false);
    for (QWidget *widget : topLevelWidgets()) {
        sendEvent(widget, event);
        if (event->isAccepted())
            break;
    }
    return event->isAccepted();
}

bool discardCharOnShiftCtrl(const QEvent *)
{
    return false;
}
