#include "ui/MainWindow.h"

// One converted song of a folder run; the folder conversion fills this in.
void MainWindow::saveFolder() {}
