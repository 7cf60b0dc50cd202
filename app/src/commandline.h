#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QString>
#include <QStringList>

// What the program was asked for on its command line.
struct StartOptions
{
    enum class Action { Run, PrintAndExit };

    Action action = Action::Run;
    // The help or version text for PrintAndExit.
    QString text;
    // Where to connect right after the window opens: an address, or a USB
    // port; neither when both are empty.
    QString host;
    int usbPort = -1;
};

// Parses the program's own options (Qt's have been taken out by then, or
// are not there).  Needs an application object, a QCoreApplication will do,
// for the program's name and version.  False with a message in error for
// anything it does not take.
bool parseStartOptions(const QStringList &arguments, StartOptions *options, QString *error);

#endif // COMMANDLINE_H
