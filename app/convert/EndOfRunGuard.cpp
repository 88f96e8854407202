/*
 * Undoes the busy state when a step is left, reading the guard's flags only then.
 */
#include "convert/EndOfRunGuard.h"

#include "convert/ConvertController.h"

EndOfRunGuard::~EndOfRunGuard()
{
    if (!enableWindow)
        return;
    controller.view.setBusy(false);
    if (writeLog)
        controller.writeErrorLog(log, runFinished);
}
