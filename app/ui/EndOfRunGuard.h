// Ends one step of a folder run, or a save, however the step is left: unless the step started a
// conversion (enableWindow cleared) it enables the window again and then, when asked, writes the
// run's error log. The step creates it on entry and sets its flags on the way.
#pragma once

#include <QString>

class MainWindow;

class EndOfRunGuard {
public:
    EndOfRunGuard(MainWindow &window, const QString &log) : window(window), log(log) {}
    ~EndOfRunGuard();
    EndOfRunGuard(const EndOfRunGuard &) = delete;
    EndOfRunGuard &operator=(const EndOfRunGuard &) = delete;

    MainWindow &window;
    const QString &log;  // the window's log, read when the step is left
    bool enableWindow = true;
    bool writeLog = false;
    bool runFinished = false;
};
