// Single instance between real processes: qv_instance_probe runs the program's Application with a
// window that reports its file-open events. Every process of a test shares the test process's
// private run-time folder.
#include "ui/Application.h"

#include <gtest/gtest.h>

#include "SmfBytes.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <memory>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ProbePath = QStringLiteral(QV_INSTANCE_PROBE);

// One started probe and the lines it has written.
class Probe {
public:
    explicit Probe(const QStringList &arguments = {}, const QStringList &environment = {},
                   const QString &program = ProbePath, const QString &folder = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &setting : environment)
            env.insert(setting, QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setReadChannel(QProcess::StandardOutput);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!folder.isEmpty())
            process.setWorkingDirectory(folder);
        process.start(program, arguments);
    }
    ~Probe()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Waits until the probe has written line, up to ms.
    bool waitFor(const QString &line, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (!lines().contains(line)) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return lines().contains(line);
            process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return true;
    }
    QStringList lines()
    {
        output += QString::fromLocal8Bit(process.readAllStandardOutput());
        return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The rest of each line that starts with prefix.
    QStringList said(const QString &prefix)
    {
        QStringList rests;
        for (const QString &line : lines())
            if (line.startsWith(prefix))
                rests.append(line.mid(prefix.size()));
        return rests;
    }
    QStringList opened() { return said(QStringLiteral("open ")); }
    // Waits until count lines start with prefix, up to ms.
    bool waitForSaid(const QString &prefix, qsizetype count, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (said(prefix).size() < count) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return said(prefix).size() >= count;
            process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        }
        return true;
    }
    // The exit status of a probe that ends by itself.
    int finish(int ms = 15000)
    {
        if (!process.waitForFinished(ms))
            return -1000;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2000;
    }
    // Ends it through its standard input and returns its exit status.
    int quit()
    {
        process.write("quit\n");
        process.closeWriteChannel();
        return finish();
    }

    QProcess process;
    QString output;
};

QString messagePath()
{
    return InstanceMessage::instancePath(QFileInfo(ProbePath).fileName(), "message");
}

QByteArray handOff(const QStringList &files)
{
    QByteArray list;
    QDataStream out(&list, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_5);
    out << files;
    QByteArray length(4, '\0');
    qToLittleEndian(qint32(list.size()), length.data());
    return length + list;
}

// Sends bytes to the first instance and returns its answer, empty when it closed without one.
QByteArray exchange(const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(messagePath());
    if (!socket.waitForConnected(3000))
        return "not connected";
    socket.write(bytes);
    socket.waitForBytesWritten(3000);
    const QDeadlineTimer deadline(InstanceMessage::TimeoutMs + 3000);
    while (socket.state() == QLocalSocket::ConnectedState && socket.bytesAvailable() < 4 && !deadline.hasExpired())
        socket.waitForReadyRead(100);
    return socket.readAll();
}

QByteArray acknowledgement()
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(InstanceMessage::Acknowledgement, bytes.data());
    return bytes;
}

// Sends bytes from a child process running as user uid; the child's exit status is 0 when the
// connection closed without an answer, 1 when it was answered, 2 when it could not connect.
int exchangeAs(uid_t uid, const QByteArray &path, const QByteArray &bytes)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0)
            _exit(3);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(path.size()) >= sizeof address.sun_path)
            _exit(3);
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            _exit(2);
        // A peer that hangs up before the message is written gave no answer either.
        if (send(fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) != bytes.size())
            _exit(errno == EPIPE || errno == ECONNRESET ? 0 : 3);
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, InstanceMessage::TimeoutMs + 3000) <= 0)
            _exit(4);
        char answer[4];
        _exit(read(fd, answer, sizeof answer) > 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A one-track song with two bass notes on channel 1; gs puts a GS reset at its start.
QString writeSong(const QTemporaryDir &dir, const QString &name, bool gs = false)
{
    qvtest::TrackBytes track;
    track.Tempo(0, 500000);
    if (gs)
        track.GsReset(0);
    track.Program(0, 0, 33).NoteOn(480, 0, 40).NoteOff(720, 0, 40).NoteOn(960, 0, 43).NoteOff(1200, 0, 43).End(1440);
    const qvtest::Bytes bytes = qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    return path;
}

// The probe with the program's main window, on settings of its own (shared with this process).
const QStringList MainWindowProbe{QStringLiteral("QV_PROBE_MAIN_WINDOW")};

void removeWindowSettings()
{
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/Tavelo/QuorvelApp.conf"));
}

// The main-window probe ended showing recent's first song, with its title, and that recent list.
void expectShowing(Probe &probe, const QStringList &recent)
{
    const QString song = recent.front();
    const QString title = QFileInfo(song).fileName() + QStringLiteral("[*] - QUORVEL V2.0");
    EXPECT_EQ(probe.said(QStringLiteral("title ")), QStringList{title});
    EXPECT_EQ(probe.said(QStringLiteral("current ")), QStringList{song});
    EXPECT_EQ(probe.said(QStringLiteral("recent ")), recent);
    EXPECT_TRUE(probe.lines().contains(QStringLiteral("song shown")));
}

}  // namespace

TEST(SingleInstance, ASecondStartHandsItsExistingFilesToTheFirstInOrder)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid")), b = dir.filePath(QStringLiteral("b.txt")),
                  sub = dir.filePath(QStringLiteral("folder"));
    touch(a);
    touch(b);
    ASSERT_TRUE(QDir().mkdir(sub));
    Probe first;
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));

    // Relative names count from the folder the second start runs in.
    Probe second({QStringLiteral("b.txt"), QStringLiteral("missing.mid"), a, QStringLiteral("folder")}, {},
                 ProbePath, dir.path());
    EXPECT_EQ(second.finish(), 255);
    EXPECT_FALSE(second.lines().contains(QStringLiteral("first")));
    ASSERT_TRUE(first.waitFor(QStringLiteral("open ") + sub));
    EXPECT_EQ(first.opened(), (QStringList{b, a, sub}));
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, TheMainWindowOpensTwoHandedOverSongsAndShowsTheLast)
{
    QTemporaryDir dir;
    const QString a = writeSong(dir, QStringLiteral("a.mid")), b = writeSong(dir, QStringLiteral("b.mid"));
    removeWindowSettings();
    Probe first({}, MainWindowProbe);
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    Probe second({a, b});
    EXPECT_EQ(second.finish(), 255);
    EXPECT_EQ(first.quit(), 0);
    SCOPED_TRACE(first.lines().join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(first.opened(), (QStringList{a, b}));
    EXPECT_TRUE(first.said(QStringLiteral("box shown")).isEmpty());
    expectShowing(first, {b, a});
    removeWindowSettings();
}

// The first start opens its own command-line songs from the window's constructor, in order.
TEST(SingleInstance, TheMainWindowOpensItsCommandLineSongsAndShowsTheLast)
{
    QTemporaryDir dir;
    const QString a = writeSong(dir, QStringLiteral("a.mid")), b = writeSong(dir, QStringLiteral("b.mid"));
    touch(dir.filePath(QStringLiteral("notes.txt")));
    removeWindowSettings();
    Probe first({QStringLiteral("a.mid"), QStringLiteral("notes.txt"), QStringLiteral("b.mid")}, MainWindowProbe,
                ProbePath, dir.path());
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    EXPECT_EQ(first.quit(), 0);
    SCOPED_TRACE(first.lines().join(QLatin1Char('\n')).toStdString());
    EXPECT_TRUE(first.said(QStringLiteral("box shown")).isEmpty());
    expectShowing(first, {b, a});
    removeWindowSettings();
}

// The second start is answered before the song opens and ends; the GS question comes after it,
// and the song opens once the question is answered OK.
TEST(SingleInstance, AGsQuestionAnsweredAfterTheSecondStartEndedStillOpensTheSong)
{
    QTemporaryDir dir;
    const QString gs = writeSong(dir, QStringLiteral("gs.mid"), true);
    removeWindowSettings();
    Probe first({}, MainWindowProbe);
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    Probe second({gs});
    ASSERT_TRUE(first.waitFor(QStringLiteral("box shown")));
    EXPECT_EQ(second.finish(), 255);
    EXPECT_FALSE(first.lines().contains(QStringLiteral("box answered")));

    first.process.write("answer\n");
    EXPECT_TRUE(first.waitFor(QStringLiteral("box answered")));
    EXPECT_EQ(first.quit(), 0);
    SCOPED_TRACE(first.lines().join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(first.opened(), QStringList{gs});
    EXPECT_EQ(first.said(QStringLiteral("box shown")).size(), 1);
    expectShowing(first, {gs});
    removeWindowSettings();
}

// The songs open outside the hand-off, after its answer: its socket may close and go while a
// question waits. A hand-off is answered while the question of its song still waits. Then a
// second start hands over a GS song and a folder, each question answered only after it has
// ended: the song opens, then the folder is refused as "Unexpected file." and the window shows
// no song, with the title and the recent file of the song before it.
TEST(SingleInstance, QuestionsAnsweredAfterTheSecondStartEndedOpenTheSongThenRefuseTheFolder)
{
    QTemporaryDir dir;
    const QString gs = writeSong(dir, QStringLiteral("gs.mid"), true);
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkdir(folder));
    removeWindowSettings();
    Probe first({}, MainWindowProbe);
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    const QString box = QStringLiteral("box text ");
    const QString answered = QStringLiteral("box answered");

    EXPECT_EQ(exchange(handOff({gs})), acknowledgement());
    ASSERT_TRUE(first.waitForSaid(box, 1));
    first.process.write("answer\n");
    ASSERT_TRUE(first.waitForSaid(answered, 1));

    Probe second({gs, folder});
    EXPECT_EQ(second.finish(), 255);
    ASSERT_TRUE(first.waitForSaid(box, 2));
    first.process.write("answer\n");
    ASSERT_TRUE(first.waitForSaid(box, 3));
    first.process.write("answer\n");
    ASSERT_TRUE(first.waitForSaid(answered, 3));
    EXPECT_EQ(first.quit(), 0);
    SCOPED_TRACE(first.lines().join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(first.opened(), (QStringList{gs, gs, folder}));
    const QString gsText = QStringLiteral("This file may be GS song.\\r\\nThis application does not work well for GS song.");
    EXPECT_EQ(first.said(box), (QStringList{gsText, gsText, QStringLiteral("Unexpected file.")}));
    EXPECT_EQ(first.said(QStringLiteral("title ")), QStringList{QStringLiteral("gs.mid[*] - QUORVEL V2.0")});
    EXPECT_EQ(first.said(QStringLiteral("current ")), QStringList{gs});
    EXPECT_EQ(first.said(QStringLiteral("recent ")), QStringList{gs});
    EXPECT_FALSE(first.lines().contains(QStringLiteral("song shown")));
    removeWindowSettings();
}

TEST(SingleInstance, AnEmptyListRestoresTheWindowAndOpensNothing)
{
    Probe first({}, {QStringLiteral("QV_PROBE_MINIMIZED")});
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    Probe second;
    EXPECT_EQ(second.finish(), 255);
    EXPECT_TRUE(first.waitFor(QStringLiteral("state normal")));
    EXPECT_TRUE(first.opened().isEmpty());
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, AHiddenWindowAnswersNothing)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid"));
    touch(a);
    Probe first({}, {QStringLiteral("QV_PROBE_HIDDEN")});
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    EXPECT_EQ(exchange(handOff({a})), QByteArray());
    EXPECT_TRUE(first.opened().isEmpty());
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, WithAModalDialogOpenTheHandOffIsAnsweredButNothingOpens)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid"));
    touch(a);
    Probe first({}, {QStringLiteral("QV_PROBE_MODAL")});
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    EXPECT_EQ(exchange(handOff({a})), acknowledgement());
    Probe second({a});
    EXPECT_EQ(second.finish(), 255);
    EXPECT_TRUE(first.opened().isEmpty());
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, AFirstInstanceThatAnswersSlowlyGoesOnAfterTheSenderGaveUp)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid"));
    touch(a);
    Probe first({}, {QStringLiteral("QV_PROBE_SLOW_BOX")});
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    Probe second({a});
    EXPECT_EQ(second.finish(), 255);
    EXPECT_TRUE(first.waitFor(QStringLiteral("box closed")));
    EXPECT_EQ(first.opened(), QStringList{a});
    // It still takes hand-offs, and ends cleanly under the sanitizers.
    EXPECT_EQ(exchange(handOff({})), acknowledgement());
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, MalformedOrUnfinishedHandOffsGetNoAnswer)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid"));
    touch(a);
    Probe first;
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    const QByteArray valid = handOff({a});
    const auto withLength = [&](qint32 length) {
        QByteArray bytes = valid;
        qToLittleEndian(length, bytes.data());
        return bytes;
    };
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"negative length", withLength(-1)},
        {"length over the limit", withLength(InstanceMessage::HandOffLimit + 1)},
        {"a sender that stops early", valid.left(valid.size() - 3)},
        {"three bytes only", valid.left(3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exchange(c.bytes), QByteArray());
    }
    EXPECT_TRUE(first.opened().isEmpty());
    // A list of that length and contents is taken.
    EXPECT_EQ(exchange(valid), acknowledgement());
    EXPECT_TRUE(first.waitFor(QStringLiteral("open ") + a));
    EXPECT_EQ(first.quit(), 0);
}

TEST(SingleInstance, AKilledFirstInstanceIsReplacedButARunningOneNeverIs)
{
    auto first = std::make_unique<Probe>();
    ASSERT_TRUE(first->waitFor(QStringLiteral("first")));
    // However old its lock file, a running first instance keeps it.
    const QString lock = InstanceMessage::instancePath(QFileInfo(ProbePath).fileName(), "mutex");
    QFile lockFile(lock);
    ASSERT_TRUE(lockFile.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addYears(-2), QFileDevice::FileModificationTime));
    lockFile.close();
    EXPECT_EQ(Probe().finish(), 255);

    first->process.kill();
    first->process.waitForFinished();
    first.reset();
    Probe next;
    EXPECT_TRUE(next.waitFor(QStringLiteral("first")));
    EXPECT_EQ(next.quit(), 0);
}

TEST(SingleInstance, ProgramNamesSpelledDifferentlyDoNotSeeEachOther)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QFileInfo(ProbePath).fileName().toUpper());
    ASSERT_TRUE(QFile::link(ProbePath, other));
    Probe first;
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    Probe second({}, {}, other);
    EXPECT_TRUE(second.waitFor(QStringLiteral("first")));
    EXPECT_EQ(second.quit(), 0);
    EXPECT_EQ(first.quit(), 0);
}


TEST(SingleInstance, AHandOffFromAnotherUserGetsNoAnswer)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mid"));
    touch(a);
    Probe first;
    ASSERT_TRUE(first.waitFor(QStringLiteral("first")));
    // Open the folder and the socket to everybody, so that only the peer check stands.
    const QByteArray socketPath = QFile::encodeName(messagePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(messagePath()).absolutePath());
    ASSERT_EQ(chmod(folder.constData(), 0711), 0);
    ASSERT_EQ(chmod(socketPath.constData(), 0777), 0);
    const uid_t nobody = 65534;
    EXPECT_EQ(exchangeAs(nobody, socketPath, handOff({a})), 0);
    EXPECT_EQ(exchangeAs(geteuid(), socketPath, handOff({})), 1);
    chmod(folder.constData(), 0700);
    EXPECT_TRUE(first.opened().isEmpty());
    EXPECT_EQ(first.quit(), 0);
}
