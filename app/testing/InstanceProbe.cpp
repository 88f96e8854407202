// A first instance for the single-instance tests: the program's Application with one window that
// writes what happens to it on standard output, one line each: "first" once it runs as the first
// instance, "open <path>" for each file-open event, "state normal" when it is restored, and
// "box closed" after the slow box. Standard input "quit" or its end ends it normally.
// Environment: QV_PROBE_MINIMIZED starts the window minimised, QV_PROBE_HIDDEN never shows it,
// QV_PROBE_MODAL opens a modal dialog at start, QV_PROBE_SLOW_BOX answers each file-open event
// with a modal box that closes itself after 3.5 s.
#include <QDialog>
#include <QFileOpenEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include <unistd.h>

#include "ui/Application.h"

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

}  // namespace

int main(int argc, char **argv)
{
    try {
        Application application(argc, argv);
        Recorder window;
        window.resize(200, 100);
        if (qEnvironmentVariableIsSet("QV_PROBE_MINIMIZED"))
            window.showMinimized();
        else if (!qEnvironmentVariableIsSet("QV_PROBE_HIDDEN"))
            window.show();
        QDialog dialog(&window);
        if (qEnvironmentVariableIsSet("QV_PROBE_MODAL")) {
            dialog.setModal(true);
            dialog.show();
        }
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            char buffer[64];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0 || QByteArray(buffer, int(n)).contains("quit")) {
                input.setEnabled(false);
                QApplication::quit();
            }
        });
        QTimer::singleShot(0, [] { say(QStringLiteral("first")); });
        return QApplication::exec();
    } catch (...) {
        return -1;
    }
}
