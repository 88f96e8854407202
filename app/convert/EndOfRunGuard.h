// Ends one step of a folder run, or a save, however the step is left: unless the step started a
// conversion (enableWindow cleared) it ends the view's busy state and then, when asked, writes
// the run's error log. The step creates it on entry and sets its flags on the way.
#pragma once

#include <QString>

class ConvertController;

class EndOfRunGuard {
public:
    EndOfRunGuard(ConvertController &controller, const QString &log) : controller(controller), log(log) {}
    ~EndOfRunGuard();
    EndOfRunGuard(const EndOfRunGuard &) = delete;
    EndOfRunGuard &operator=(const EndOfRunGuard &) = delete;

    ConvertController &controller;
    const QString &log;  // the controller's log, read when the step is left
    bool enableWindow = true;
    bool writeLog = false;
    bool runFinished = false;
};
