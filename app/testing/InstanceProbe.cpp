// A first instance for the single-instance tests: the program's Application with one window that
// writes what happens to it on standard output, one line each: "first" once it runs as the first
// instance, "open <path>" for each file-open event, "state normal" when it is restored, and
// "box closed" after the slow box. Standard input "quit" or its end ends it normally.
// Environment: QV_PROBE_MINIMIZED starts the window minimised, QV_PROBE_HIDDEN never shows it,
// QV_PROBE_MODAL opens a modal dialog at start, QV_PROBE_SLOW_BOX answers each file-open event
// with a modal box that closes itself after 3.5 s.
// QV_PROBE_MAIN_WINDOW shows the program's MainWindow instead. Then "box shown" is written when a
// message box opens, followed by "box text <its text>" (line ends written as \r and \n), standard
// input "answer" presses its OK ("box answered"), and on quitting the
// window's state follows: "title <title>", "current <file>", "recent <entry>" for each shown
// recent-file entry in order, and "song shown" when the song's controls show.
#include <QDialog>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "testing/MainWindowInside.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

class Recorder : public QWidget {
protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::FileOpen)
            return QWidget::event(event);
        say(QStringLiteral("open ") + static_cast<QFileOpenEvent *>(event)->file());
        if (qEnvironmentVariableIsSet("QV_PROBE_SLOW_BOX")) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("probe"), QStringLiteral("slow"));
            QTimer::singleShot(3500, &box, &QMessageBox::accept);
            box.exec();
            say(QStringLiteral("box closed"));
        }
        event->accept();
        return true;
    }
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState)
            say(QStringLiteral("state normal"));
        QWidget::changeEvent(event);
    }
};

// Watches the application object for the main window: the file-open events it hands on and the
// message boxes that show.
class MainWindowWatcher : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FileOpen && watched == qApp)
            say(QStringLiteral("open ") + static_cast<QFileOpenEvent *>(event)->file());
        else if (event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
            say(QStringLiteral("box shown"));
            QString text = static_cast<QMessageBox *>(watched)->text();
            text.replace(QLatin1Char('\r'), QStringLiteral("\\r")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            say(QStringLiteral("box text ") + text);
        }
        return false;
    }
};

void answerBox()
{
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        say(QStringLiteral("box answered"));
        box->button(QMessageBox::Ok)->click();
    }
}

void reportState(MainWindow &window)
{
    say(QStringLiteral("title ") + window.windowTitle());
    say(QStringLiteral("current ") + MainWindowInside::currentFile(window));
    for (const QAction *entry : MainWindowInside::recentFiles(window))
        if (entry->isVisible())
            say(QStringLiteral("recent ") + entry->text());
    // The window has been closed by now: what counts is what was hidden.
    if (!window.btnConvert->isHidden() && !MainWindowInside::row(window, 0).txtProgNo->isHidden())
        say(QStringLiteral("song shown"));
}

}  // namespace

int main(int argc, char **argv)
{
    try {
        Application application(argc, argv);
        const bool mainWindow = qEnvironmentVariableIsSet("QV_PROBE_MAIN_WINDOW");
        MainWindowWatcher watcher;
        std::unique_ptr<QWidget> window;
        if (mainWindow) {
            application.installEventFilter(&watcher);
            window = std::make_unique<MainWindow>();
        } else {
            window = std::make_unique<Recorder>();
            window->resize(200, 100);
        }
        if (qEnvironmentVariableIsSet("QV_PROBE_MINIMIZED"))
            window->showMinimized();
        else if (!qEnvironmentVariableIsSet("QV_PROBE_HIDDEN"))
            window->show();
        QDialog dialog(window.get());
        if (qEnvironmentVariableIsSet("QV_PROBE_MODAL")) {
            dialog.setModal(true);
            dialog.show();
        }
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray pending;
        QObject::connect(&input, &QSocketNotifier::activated, [&input, &pending] {
            char buffer[64];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) {
                input.setEnabled(false);
                QApplication::quit();
                return;
            }
            pending += QByteArray(buffer, int(n));
            for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
                const QByteArray command = pending.left(end).trimmed();
                pending.remove(0, end + 1);
                if (command == "answer") {
                    answerBox();
                } else if (command == "quit") {
                    input.setEnabled(false);
                    QApplication::quit();
                    return;
                }
            }
        });
        QTimer::singleShot(0, [] { say(QStringLiteral("first")); });
        const int result = QApplication::exec();
        if (mainWindow)
            reportState(static_cast<MainWindow &>(*window));
        return result;
    } catch (...) {
        return -1;
    }
}
