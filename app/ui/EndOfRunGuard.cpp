/*
 * Enables the window before the log is written, if at all.
 */
#include "ui/EndOfRunGuard.h"

#include "ui/MainWindow.h"

EndOfRunGuard::~EndOfRunGuard()
{
    if (!enableWindow)
        return;
    window.enableGUI();
    if (writeLog)
        window.writeErrorLog(log, runFinished);
}
