// Common ground of the window tests: private settings, lock and USB folders
// for the test process, a simulated controller of either generation served on
// loopback TCP and as a simulated USB device, and helpers that drive the real
// window the way a user does.
#pragma once

#include "jsonloader.h"
#include "mainwindow.h"

#include "vantorsim/gen1_model.h"
#include "vantorsim/gen2_model.h"
#include "vantorsim/simulator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QLabel>
#include <QPixmap>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Resources of a static library are registered by hand, at global scope.
inline void registerDeskResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace desk_test {

// Opcodes the tests look for in the request log.
namespace gen2op {
constexpr uint8_t kStatus = 0x02;
constexpr uint8_t kTrigger = 136;
constexpr uint8_t kCalcMaxCurrent = 0xA4;
constexpr uint8_t kSetPulseConfig = 173;
constexpr uint8_t kSavePulseConfig = 175;
} // namespace gen2op
namespace gen1op {
constexpr uint8_t kWriteEeprom = 0x11;
constexpr uint8_t kSetPulse = 0x21;
} // namespace gen1op

enum class Generation { First, Second };
enum class Link { Usb, Tcp };

// The libraries read these folders from the environment; one set per test
// process keeps parallel test programs apart.
inline const QString &configHome()
{
    static QTemporaryDir config;
    static QTemporaryDir runtime;
    static QTemporaryDir usb;
    static QTemporaryDir data;
    static const bool named = [] {
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // The window keeps its saved connections here, never in the user's.
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("VANTORSIM_HID_DIR", usb.path().toUtf8());
        // Discovery stays on an interface that does not exist: nothing is
        // ever sent on the machine's networks.
        qputenv("VANTOR_DISCOVERY_INTERFACES", "none");
        return true;
    }();
    Q_UNUSED(named);
    static const QString path = config.path();
    return path;
}

// No connections file and no legacy files: the state of a first start.
inline void forgetSavedConnections()
{
    QMutexLocker locker(&JsonLoader::connectionsFileLock());
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    QDir(configHome() + QStringLiteral("/Orvanel")).removeRecursively();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// An empty list of saved connections, so that no window of the test imports
// at its start and puts that in the status bar.
inline void startWithNoSavedConnections()
{
    writeFile(JsonLoader::newConnectionsFilePath(), "[]");
}

inline void prepareTestProcess()
{
    configHome();
    registerDeskResources();
    startWithNoSavedConnections();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both libraries take the controller's TCP port from this setting.
inline void writeTcpPortSetting(quint16 tcpPort)
{
    const QString folder = configHome() + QStringLiteral("/linkwerk/vantor58-command-set-toolkit");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/TCP Port"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const char bytes[4] = {static_cast<char>(tcpPort & 0xFF), static_cast<char>(tcpPort >> 8), 0, 0};
    file.write(bytes, sizeof bytes);
}

class SimulatedController
{
public:
    explicit SimulatedController(Generation generation, const vantorsim::Gen2Options &gen2Options = {})
        : generation_(generation)
    {
        vantorsim::SimulatorOptions options;
        options.usb = true;
        options.usb_directory = qEnvironmentVariable("VANTORSIM_HID_DIR").toStdString();
        options.usb_name = "device0";
        std::unique_ptr<vantorsim::Model> model;
        if (generation == Generation::Second)
            model = vantorsim::make_gen2_model(gen2Options);
        else
            model = vantorsim::make_gen1_model();
        sim_ = std::make_unique<vantorsim::Simulator>(std::move(model), options);
        writeTcpPortSetting(sim_->tcp_port());
    }

    vantorsim::Simulator &sim() { return *sim_; }
    vantorsim::Controller &controller() { return sim_->controller(); }
    vantorsim::Gen2Model &gen2() { return sim_->model<vantorsim::Gen2Model>(); }
    vantorsim::Gen1Model &gen1() { return sim_->model<vantorsim::Gen1Model>(); }

    // The opcode of every request received, in order.  TCP frames and the
    // second generation's USB reports carry it at byte 1; the first
    // generation's USB report puts its report ID before the frame.
    std::vector<uint8_t> opcodes() const
    {
        std::vector<uint8_t> result;
        for (const vantorsim::LoggedRequest &request : sim_->controller().requests()) {
            size_t at = 1;
            if (generation_ == Generation::First && request.transport == vantorsim::Transport::Usb)
                at = 2;
            if (request.bytes.size() > at)
                result.push_back(request.bytes[at]);
        }
        return result;
    }
    long count(uint8_t opcode) const
    {
        const std::vector<uint8_t> all = opcodes();
        return std::count(all.begin(), all.end(), opcode);
    }

private:
    Generation generation_;
    std::unique_ptr<vantorsim::Simulator> sim_;
};

template <class T>
T *child(QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (found == nullptr)
        qFatal("no child %s", name);
    return found;
}

// Enabled in its own right, whatever its disabled output group says.
inline bool ownEnabled(QWidget &window, const char *name)
{
    return !child<QWidget>(window, name)->testAttribute(Qt::WA_ForceDisabled);
}

inline QAction *action(QWidget &window, const char *name)
{
    return child<QAction>(window, name);
}

inline void connectOver(MainWindow &window, Link link, const QString &ipText = QStringLiteral("127.0.0.1"))
{
    if (link == Link::Tcp) {
        child<QAbstractButton>(window, "useIPBox")->click();
        child<QComboBox>(window, "ipBox")->setEditText(ipText);
    } else {
        child<QAbstractButton>(window, "useUSBBox")->click();
        child<QComboBox>(window, "portSelect")->setCurrentIndex(0);
    }
    child<QAbstractButton>(window, "connectButton")->click();
}

inline bool ledShows(MainWindow &window, const char *image)
{
    const QPixmap shown = child<QLabel>(window, "ledLabel")->pixmap(Qt::ReturnByValue);
    return !shown.isNull() && shown.toImage() == QPixmap(QLatin1String(image)).toImage();
}

inline QString statusText(MainWindow &window)
{
    return window.statusBar()->currentMessage();
}

// The window's error records in one line, for failure messages.
inline QString errorSummary(const MainWindow &window)
{
    QStringList records;
    for (const ErrorRecord *record : window.receivedErrors())
        records << QStringLiteral("%1 (%2 %3)").arg(record->source).arg(record->code).arg(record->name);
    return records.join(QStringLiteral(", "));
}

// Lets the debounced limit calculations that a connection or an edit
// started run to their end, however long the machine takes for them.  A
// macro, so that a wait that never ends fails the test where it stands.
#define WAIT_FOR_CALCULATIONS(window) QTRY_VERIFY(!(window).calculationsPending())

// Runs trigger, which opens modal dialogs, and closes each one once it is
// up; inspect sees it first and may close it itself (accept it, press one of
// its buttons), which then stands.  An inspect that opens a nested dialog
// (a button of the one it sees) gets that one too.  Returns how many were
// closed.  Polling waits for the dialog to exist instead of guessing when it
// appears.
inline int dismissModalDialogs(const std::function<void()> &trigger, const std::function<void(QWidget *)> &inspect = {})
{
    int closed = 0;
    QSet<QWidget *> inspecting;
    std::function<void()> poll;
    QObject pollingScope; // pending polls end with it
    poll = [&] {
        // A new timer for each poll: Qt does not run a timer again while its
        // handler is still running, and an inspect waits inside any nested
        // dialog it opens.
        QTimer::singleShot(20, &pollingScope, poll);
        QWidget *modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || inspecting.contains(modal))
            return;
        inspecting.insert(modal);
        if (inspect)
            inspect(modal);
        inspecting.remove(modal);
        ++closed;
        if (!modal->isVisible())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    };
    QTimer::singleShot(20, &pollingScope, poll);
    trigger();
    return closed;
}

} // namespace desk_test
