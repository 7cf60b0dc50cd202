/*
 * Turns an argument list into StartOptions and leaves printing and exiting to the caller. The
 * checks run in a fixed order and the first one that fails sets the error text and returns false:
 * syntax, then stray arguments, then the host and usb conflict, then the value of each option. A
 * request for help or version is answered right after the syntax check, so it succeeds even beside
 * arguments that would otherwise be refused.
 */
#include "commandline.h"

#include "addresscheck.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

QString translated(const char *source)
{
    return QCoreApplication::translate("StartOptions", source);
}

// The choices of the window's USB port list.
constexpr int kLastUsbPort = 4;

bool takeUsbPort(const QString &text, int *port)
{
    // The flag is needed because toInt returns 0 for text that is no number, and 0 is a valid
    // port. The port is written only on success, so after a refusal usbPort keeps its -1.
    bool isNumber = false;
    const int value = text.toInt(&isNumber);
    if (!isNumber || value < 0 || value > kLastUsbPort)
        return false;
    *port = value;
    return true;
}

} // namespace

bool parseStartOptions(const QStringList &arguments, StartOptions *options, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(translated("Sets up and programs LED strobe controllers."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption host(QStringLiteral("host"), translated("Connect to the controller at <address>."),
                                  QStringLiteral("address"));
    const QCommandLineOption usb(
        QStringLiteral("usb"), translated("Connect to the controller on USB port <n> (0 to 4)."), QStringLiteral("n"));
    parser.addOption(host);
    parser.addOption(usb);

    *options = StartOptions();
    // parse reports a failure back, whereas process would print the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return false;
    }
    // Qt registers help-all as an option of its own, so isSet(help) does not cover it.
    const bool helpAsked = parser.isSet(help) || parser.isSet(QStringLiteral("help-all"));
    if (helpAsked || parser.isSet(version)) {
        options->action = StartOptions::Action::PrintAndExit;
        options->text = helpAsked ? parser.helpText()
                                  : QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                                  QCoreApplication::applicationVersion());
        return true;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = translated("Unexpected argument: %1").arg(parser.positionalArguments().first());
        return false;
    }
    if (parser.isSet(host) && parser.isSet(usb)) {
        *error = translated("--host and --usb cannot be combined");
        return false;
    }
    if (parser.isSet(host)) {
        // Trimmed before it is measured, so blanks around an address do not count towards the
        // limit. An empty value is refused because an empty host stands for no host asked for.
        options->host = parser.value(host).trimmed();
        if (options->host.isEmpty() || options->host.size() > kLongestControllerAddress) {
            *error = translated("--host takes an address of 1 to %1 characters").arg(kLongestControllerAddress);
            return false;
        }
    }
    if (parser.isSet(usb) && !takeUsbPort(parser.value(usb), &options->usbPort)) {
        *error = translated("--usb takes a port number from 0 to %1").arg(kLastUsbPort);
        return false;
    }
    return true;
}
