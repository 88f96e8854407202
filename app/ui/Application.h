// The program's application object, which makes the program a single-instance program, and the
// two parts of the single-instance test.
//   InstanceMutex: a lock file "<prefix>.<program name>.mutex" in the user's run-time folder; the
//     process that holds it is the first instance.
//   InstanceMessage: the hand-off. The first instance listens on the local socket
//     "<prefix>.<program name>.message" beside the lock, for its own user only; a second start
//     sends its file list there and ends. A hand-off is L (32-bit little-endian) and a string
//     list of L bytes in the Qt 4.5 data-stream format; an accepted one is answered with
//     Acknowledgement (32-bit little-endian), and its files are opened after the answer, from
//     the event loop.
//   Application: builds both from the program's file name, makes the program's folder current,
//     collects the existing command-line files and, in a second instance, hands them over and
//     throws 0. Its event handler passes file-open events to the top-level windows.
// main builds it first; the single-instance tests build it in a probe program.
#pragma once

#include <QApplication>
#include <QLocalServer>
#include <QLockFile>
#include <QStringList>

#include <memory>

class QLocalSocket;

class InstanceMutex {
public:
    // Takes the lock when no running process holds it; a lock left by a killed process is taken.
    explicit InstanceMutex(const QString &programName);

    // False also when the lock could not be made (no usable run-time folder).
    bool isFirst() const { return first; }

private:
    std::unique_ptr<QLockFile> lock;
    bool first = false;
};

class InstanceMessage : public QObject {
    Q_OBJECT

public:
    static constexpr quint32 Acknowledgement = 0x4D795345;
    // The largest L a first instance accepts.
    static constexpr qint32 HandOffLimit = 1 << 20;
    // Connecting, waiting for the answer, and the receiver's limit for unfinished data.
    static constexpr int TimeoutMs = 3000;

    explicit InstanceMessage(const QString &programName);

    // Second instance: true when a first instance acknowledged the list.
    bool sendFiles(const QStringList &files) const;
    // First instance: replaces a leftover socket and listens for hand-offs.
    bool listen();

    // "<run-time folder>/<prefix>.<program name>.<suffix>", or empty without a usable run-time
    // folder (one line goes to standard error then).
    static QString instancePath(const QString &programName, const char *suffix);

private:
    void acceptConnection();
    void readHandOff(QLocalSocket *socket);
    void receiveFiles(const QByteArray &data, QLocalSocket *socket);

    QString path;
    QLocalServer server;
};

class Application : public QApplication {
public:
    // Throws 0 in a second instance, after handing its files to the first.
    Application(int &argc, char **argv);

    // The arguments after the program, made absolute against the folder the program started in.
    QStringList commandLine() const { return absoluteArguments; }

    QStringList startupFiles;

protected:
    bool event(QEvent *event) override;

private:
    InstanceMutex instanceMutex;
    InstanceMessage instanceMessage;
    QStringList absoluteArguments;
};

// Always false, and nothing is discarded: no widget of the program takes typed text, and item
// views skip Ctrl-modified keys in their keyboard search, so the character of a Shift+Ctrl press
// reaches nothing.
bool discardCharOnShiftCtrl(const QEvent *event);
