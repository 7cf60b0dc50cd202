#include "mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    // Set before the application object exists: they name the per-user
    // settings and data folders (~/.config/Orv/, ~/.local/share/Orv/vantordesk/),
    // and the desktop file name lets the desktop match the window to its
    // launcher and icon.
    QCoreApplication::setOrganizationName(QStringLiteral("Orv"));
    QCoreApplication::setApplicationName(QStringLiteral("vantordesk"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orv.vantordesk"));
    QApplication app(argc, argv);
    MainWindow window;
    window.show();
    return app.exec();
}
