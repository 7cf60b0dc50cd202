#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    // Set before the application object exists.  The application name alone
    // names the per-user data folder (~/.local/share/vantordesk/), where the
    // saved connections have always been kept; the desktop file name lets the
    // desktop match the window to its launcher and icon.
    QCoreApplication::setApplicationName(QStringLiteral("vantordesk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orv.vantordesk"));
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
