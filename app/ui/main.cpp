// QuorvelApp: one window, one running instance per program name. A second start hands its files
// to the first and ends; it and every failed construction of the window end with -1.
#include <QIcon>
#include <QPixmap>

#include "ui/Application.h"
#include "ui/MainStyle.h"
#include "ui/MainWindow.h"

int main(int argc, char **argv)
{
    try {
        Application application(argc, argv);
        QApplication::setStyle(new MainStyle);
        QIcon icon;
        icon.addPixmap(QPixmap(QStringLiteral(":/res/Quorvel16.png")));
        icon.addPixmap(QPixmap(QStringLiteral(":/res/Quorvel32.png")));
        QApplication::setWindowIcon(icon);
        MainWindow window;
        window.show();
        return QApplication::exec();
    } catch (...) {
        return -1;
    }
}
