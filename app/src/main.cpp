#include "aboutdialog.h"
#include "commandline.h"
#include "mainwindow.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Qt's own options are single-dash words ("-platform", "-style"); the
// program's are not.
bool mayBeQtOption(const QString &argument)
{
    return argument.size() > 2 && argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"));
}

} // namespace

int main(int argc, char *argv[])
{
    Q_INIT_RESOURCE(resources);
    // Set before the application object exists.  The application name alone
    // names the per-user data folder (~/.local/share/vantordesk/), where the
    // saved connections have always been kept; the desktop file name lets the
    // desktop match the window to its launcher and icon.
    QCoreApplication::setApplicationName(QStringLiteral("vantordesk"));
    QCoreApplication::setApplicationVersion(QLatin1String(AboutDialog::kProgramVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.orv.vantordesk"));

    // Help, version and mistakes are answered before anything needs a
    // display.  Only Qt's own options (-platform and the like) can make a
    // right command line fail here; those are known once QApplication has
    // taken them out.
    StartOptions options;
    QString error;
    bool understood = true;
    if (argc > 1) {
        QCoreApplication probe(argc, argv);
        understood = parseStartOptions(QCoreApplication::arguments(), &options, &error);
        if (understood && options.action == StartOptions::Action::PrintAndExit) {
            print(stdout, options.text);
            return 0;
        }
        const QStringList arguments = QCoreApplication::arguments().mid(1);
        if (!understood && std::none_of(arguments.begin(), arguments.end(), mayBeQtOption)) {
            print(stderr, QStringLiteral("vantordesk: %1\n").arg(error));
            return 1;
        }
    }
    QApplication app(argc, argv);
    if (!understood && !parseStartOptions(QCoreApplication::arguments(), &options, &error)) {
        print(stderr, QStringLiteral("vantordesk: %1\n").arg(error));
        return 1;
    }
    if (options.action == StartOptions::Action::PrintAndExit) {
        print(stdout, options.text);
        return 0;
    }
    MainWindow window;
    window.show();
    // Once the window is up, as the user would press Connect.
    if (!options.host.isEmpty())
        QTimer::singleShot(0, &window, [&] { window.connectToAddress(options.host); });
    else if (options.usbPort >= 0)
        QTimer::singleShot(0, &window, [&] { window.connectToUsbPort(options.usbPort); });
    return app.exec();
}
